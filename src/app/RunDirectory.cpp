#include "app/RunDirectory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "app/AppTexts.h"
#include "store/LibraryFiles.h"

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

// The folder with links resolved (/bin is /usr/bin on a merged system), or its absolute path when it is missing.
QString Resolved(const QString& folder) {
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return canonical.isEmpty() ? Absolute(folder) : canonical;
}

bool IsOneOf(const QString& folder, const QStringList& folders) {
    const QString resolved = Resolved(folder);
    for (const QString& f : folders) {
        if (Resolved(f) == resolved) return true;
    }
    return false;
}

// A program installed with any prefix (cmake --install --prefix DIR, a package) has its menu entry beside it in
// PREFIX/share/applications; a program in a build folder has not.
bool IsInstalledProgramFolder(const QString& folder) {
    return QFileInfo::exists(folder + QStringLiteral("/../share/applications/quelmora.desktop"));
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
        } else if (argument == QStringLiteral("--verbose")) {
            continue;  // read before the application starts (main.cpp)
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
    return QStringLiteral("usage: quelmora [--dir DIR] [--verbose] [--help] [--version]");
}

QStringList SystemProgramFolders() {
    QStringList folders = {
        QStringLiteral("/usr/bin"),        QStringLiteral("/usr/local/bin"), QStringLiteral("/bin"),
        QStringLiteral("/usr/sbin"),       QStringLiteral("/sbin"),          QStringLiteral("/usr/games"),
        QStringLiteral("/usr/local/games")};
    folders << QDir::homePath() + QStringLiteral("/.local/bin");  // cmake --install --prefix ~/.local
#ifdef QUELMORA_INSTALL_BINDIR
    folders << QStringLiteral(QUELMORA_INSTALL_BINDIR);
#endif
    return folders;
}

QString ChooseRunDirectory(const QString& programFolder, const QString& chosen, const QStringList& systemFolders) {
    if (!chosen.isEmpty()) {
        // A folder that cannot be created is still the one the user asked for: the library's creation failure
        // then says what is wrong, rather than a library appearing somewhere else.
        QDir().mkpath(chosen);
        return Absolute(chosen);
    }
    if (HoldsLibrary(programFolder)) return Absolute(programFolder);
    // An installed program keeps its files with the user, never beside itself, even when root may write there.
    if (MayWrite(QFile::encodeName(programFolder).toStdString()) && !IsOneOf(programFolder, systemFolders) &&
        !IsInstalledProgramFolder(programFolder))
        return Absolute(programFolder);
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (data.isEmpty()) return Absolute(programFolder);
    QDir().mkpath(data);
    return Absolute(data);
}

}  // namespace quelmora
