#pragma once
// The run directory: the folder that holds every file the program keeps (the library pair, the settings, the page
// file). The program's own folder when it may write there, as a portable copy does; the user's data folder when
// the program is installed where it cannot write; or the folder the user names with --dir.
#include <QString>
#include <QStringList>

namespace quelmora {

struct ProgramArguments {
    QString runDirectory;  // from --dir DIR; empty when not given
    QString error;         // not empty when the arguments cannot be used
};

// Reads the program's arguments, without the program name: nothing, "--dir DIR" or "--dir=DIR".
ProgramArguments ParseProgramArguments(const QStringList& arguments);

// The usage line printed with an argument error.
QString ProgramUsage();

// The folders that installed programs live in (/usr/bin, /usr/local/bin, ..., ~/.local/bin, and the folder this
// build installs its programs to). A program there is an installed one, even when its user (root) may write there.
QStringList SystemProgramFolders();

// The run directory for a program in programFolder, given the folder chosen with --dir (or an empty text):
// - the chosen folder, created when missing;
// - else programFolder when it already holds a library (a copy on a read-only medium then opens read-only),
//   or when the program may write there, it is none of systemFolders, and it is not the bin folder of an
//   installation (one with share/applications/quelmora.desktop beside it, whatever the prefix);
// - else the user's data folder (QStandardPaths::AppDataLocation), created when missing.
// The result is an absolute path.
QString ChooseRunDirectory(const QString& programFolder, const QString& chosen,
                           const QStringList& systemFolders = SystemProgramFolders());

}  // namespace quelmora
