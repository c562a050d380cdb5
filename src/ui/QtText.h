#pragma once
// The one crossing between the program's GBK byte strings and Qt's strings.
#include <QString>
#include <QStringView>
#include <optional>
#include <string>
#include <string_view>

namespace quelmora {

// Every interface text of the window is written once, in UTF-8, as UiText("…") where it is used.
inline QString UiText(const char* utf8) {
    return QString::fromUtf8(utf8);
}

QString ToQString(std::string_view gbk);
std::string FromQString(const QString& text);
// The first character of the text that FromQString cannot keep (GBK cannot hold it; it would become "?"); a lone
// surrogate counts as one.
std::optional<char32_t> FirstUnencodable(QStringView text);

}  // namespace quelmora
