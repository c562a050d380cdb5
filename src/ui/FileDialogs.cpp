/*
 * Implements the platform file dialogs with QFileDialog, each opening in its default directory
 * with the given filter. It also turns a chosen folder into the std::string the folder commands
 * take. An empty QString, or an empty std::string from ChooseFolder, stands for a cancelled
 * dialog.
 */
#include "ui/FileDialogs.h"

#include <QFile>
#include <QFileDialog>

#include "ui/QtText.h"

namespace quelmora {

QString SystemFileDialogs::OpenFileName(QWidget* parent, const QString& title, const QString& filter) {
    return QFileDialog::getOpenFileName(parent, title, QString(), filter);
}

QStringList SystemFileDialogs::OpenFileNames(QWidget* parent, const QString& title, const QString& filter) {
    return QFileDialog::getOpenFileNames(parent, title, QString(), filter);
}

QString SystemFileDialogs::SaveFileName(QWidget* parent, const QString& title, const QString& filter,
                                        const QString& defaultSuffix) {
    // The save dialog is built as an object rather than through a static getter, so that the
    // default suffix can be set on it.
    QFileDialog dialog(parent, title, QString(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(defaultSuffix);
    // A rejected dialog, or an accepted one with no selection, gives an empty name.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().constFirst();
}

QString SystemFileDialogs::ExistingDirectory(QWidget* parent, const QString& title) {
    return QFileDialog::getExistingDirectory(parent, title);
}

std::string DialogFolderChooser::ChooseFolder(const std::string& title) {
    const QString folder = dialogs_.ExistingDirectory(owner_, ToQString(title));
    // QFile::encodeName gives the folder in Qt's local 8-bit file name encoding.
    return folder.isEmpty() ? std::string() : QFile::encodeName(folder).toStdString();
}

}  // namespace quelmora
