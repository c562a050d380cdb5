#pragma once
// The system clipboard (QClipboard) as the commands' Clipboard: it hands over the offered formats as they are,
// and takes GBK text through the one codec.
#include "clip/Clipboard.h"

class QMimeData;

namespace quelmora {

class QtClipboard : public Clipboard {
public:
    std::vector<ClipboardFormat> Formats() const override;
    void SetText(const std::string& text) override;
};

// The formats of data that may hold text, with their bytes, in its order; none for no data.
std::vector<ClipboardFormat> ClipboardFormatsOf(const QMimeData* data);

}  // namespace quelmora
