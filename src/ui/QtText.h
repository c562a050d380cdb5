#pragma once
// The one crossing between the program's GBK byte strings and Qt's strings.
#include <QString>
#include <string>
#include <string_view>

namespace quelmora {

QString ToQString(std::string_view gbk);
std::string FromQString(const QString& text);

}  // namespace quelmora
