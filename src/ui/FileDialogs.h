#pragma once
// The file dialogs of the program's windows, behind an interface so tests can answer them from a script.
// Filters are in Qt's form ("描述 (*.txt);;描述 (*)").
#include <QString>
#include <QStringList>
#include <string>

#include "app/TreeFolderCommands.h"

class QWidget;

namespace quelmora {

class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    // One existing file; an empty name when the user cancelled.
    virtual QString OpenFileName(QWidget* parent, const QString& title, const QString& filter) = 0;
    // Several existing files at once, in the order the dialog gives them; empty when cancelled.
    virtual QStringList OpenFileNames(QWidget* parent, const QString& title, const QString& filter) = 0;
    // A file name to write; the suffix is added to a name typed without one. Empty when cancelled.
    virtual QString SaveFileName(QWidget* parent, const QString& title, const QString& filter,
                                 const QString& defaultSuffix) = 0;
    // An existing folder (a new one may be made in the dialog); empty when cancelled.
    virtual QString ExistingDirectory(QWidget* parent, const QString& title) {
        (void)parent;
        (void)title;
        return {};
    }
};

// The platform's dialogs.
class SystemFileDialogs : public FileDialogs {
public:
    QString OpenFileName(QWidget* parent, const QString& title, const QString& filter) override;
    QStringList OpenFileNames(QWidget* parent, const QString& title, const QString& filter) override;
    QString SaveFileName(QWidget* parent, const QString& title, const QString& filter,
                         const QString& defaultSuffix) override;
    QString ExistingDirectory(QWidget* parent, const QString& title) override;
};

// The folder chooser of "&E.导出到文件夹..." and "&I.从文件夹导入...": the dialogs' folder dialog over owner.
class DialogFolderChooser : public FolderChooser {
public:
    DialogFolderChooser(QWidget* owner, FileDialogs& dialogs) : owner_(owner), dialogs_(dialogs) {}
    std::string ChooseFolder(const std::string& title) override;

private:
    QWidget* owner_;
    FileDialogs& dialogs_;
};

}  // namespace quelmora
