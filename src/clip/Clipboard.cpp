#include "clip/Clipboard.h"

#include "text/GbkCodec.h"

namespace quelmora {

std::string ClipboardTextToGbk(std::u16string_view text) {
    return Utf16ToGbk(DropByteOrderMark(text));
}

std::optional<UnencodableCharacter> FindUnencodable(std::u16string_view text) {
    text = DropByteOrderMark(text);
    int line = 1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c == u'\n') ++line;
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        if (!IsGbkEncodable(c)) return UnencodableCharacter{c, line};
    }
    return std::nullopt;
}

std::u16string ClipboardTextFromGbk(std::string_view text) {
    return GbkToUtf16(text);
}

}  // namespace quelmora
