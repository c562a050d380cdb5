#pragma once
// The system clipboard (QClipboard) as the commands' Clipboard: its Unicode text crosses to GBK through the one
// codec.
#include "clip/Clipboard.h"

namespace quelmora {

class QtClipboard : public Clipboard {
public:
    std::string Text() const override;
    void SetText(const std::string& text) override;
    std::optional<UnencodableCharacter> FirstUnencodable() const override;
};

}  // namespace quelmora
