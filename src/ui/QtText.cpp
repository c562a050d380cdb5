/*
 * Converts between GBK byte strings and QString through the codec's UTF-16 functions, and finds
 * the first character GBK cannot hold.
 */
#include "ui/QtText.h"

#include "text/GbkCodec.h"

namespace quelmora {

QString ToQString(std::string_view gbk) {
    const std::u16string utf16 = GbkToUtf16(gbk);
    return QString(reinterpret_cast<const QChar*>(utf16.data()), static_cast<qsizetype>(utf16.size()));
}

std::string FromQString(const QString& text) {
    return Utf16ToGbk(
        std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())));
}

std::optional<char32_t> FirstUnencodable(QStringView text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        // A proper surrogate pair is checked as one code point and both halves are stepped over;
        // an unpaired surrogate is checked as its own value.
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        if (!IsGbkEncodable(c)) return c;
    }
    return std::nullopt;
}

}  // namespace quelmora
