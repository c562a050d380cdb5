#include "clip/Clipboard.h"

#include "text/GbkCodec.h"

namespace quelmora {

std::string ClipboardTextToGbk(std::u16string_view text) {
    return Utf16ToGbk(DropByteOrderMark(text));
}

std::u16string ClipboardTextFromGbk(std::string_view text) {
    return GbkToUtf16(text);
}

}  // namespace quelmora
