/*
 * Appends one UTF-8 line per shown text to the file named by the variable, opening and closing it
 * on each call.
 */
#include "ui/ShownTextLog.h"

#include <QFile>

namespace quelmora {

void LogShownText(const QString& where, const QString& text) {
    // Read once per process, so a later change of the variable is not seen.
    static const QString path = qEnvironmentVariable("QUELMORA_SHOWN_TEXT_LOG");
    if (path.isEmpty()) return;
    QString line = text;
    line.replace(QLatin1String("\r\n"), QLatin1String(" ")).replace(QLatin1Char('\r'), QLatin1Char(' '));
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    QFile log(path);
    if (!log.open(QIODevice::WriteOnly | QIODevice::Append)) return;
    log.write((where + QLatin1Char('\t') + line + QLatin1Char('\n')).toUtf8());
}

}  // namespace quelmora
