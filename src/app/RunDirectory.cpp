#include "app/RunDirectory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "app/AppTexts.h"
#include "library/LibraryFiles.h"
#include "library/WriteAccess.h"

namespace quelmora {
namespace {

const QString DirOption = QStringLiteral("--dir");

bool HoldsLibrary(const QString& folder) {
    const LibraryPair pair = LibraryPair::InRunDirectory(QFile::encodeName(folder).toStdString());
    return FileExists(pair.main) || FileExists(pair.companion);
}

QString Absolute(const QString& folder) {
    return QDir::cleanPath(QDir(folder).absolutePath());
}

}  // namespace

ProgramArguments ParseProgramArguments(const QStringList& arguments) {
    ProgramArguments result;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        QString value;
        if (argument == DirOption) {
            if (i + 1 >= arguments.size()) {
                result.error = QStringLiteral("--dir needs a folder");
                return result;
            }
            value = arguments[++i];
        } else if (argument.startsWith(DirOption + QLatin1Char('='))) {
            value = argument.mid(DirOption.size() + 1);
        } else {
            result.error = QStringLiteral("unknown argument: ") + argument;
            return result;
        }
        if (value.isEmpty()) {
            result.error = QStringLiteral("--dir needs a folder");
            return result;
        }
        result.runDirectory = value;
    }
    return result;
}

QString ProgramUsage() {
    return QStringLiteral("usage: quelmora [--dir DIR]");
}

QString ChooseRunDirectory(const QString& programFolder, const QString& chosen) {
    if (!chosen.isEmpty()) {
        // A folder that cannot be created is still the one the user asked for: the library's creation failure
        // then says what is wrong, rather than a library appearing somewhere else.
        QDir().mkpath(chosen);
        return Absolute(chosen);
    }
    if (MayWrite(QFile::encodeName(programFolder).toStdString()) || HoldsLibrary(programFolder))
        return Absolute(programFolder);
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (data.isEmpty()) return Absolute(programFolder);
    QDir().mkpath(data);
    return Absolute(data);
}

}  // namespace quelmora
