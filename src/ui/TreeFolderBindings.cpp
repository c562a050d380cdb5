// The tree as a folder of files: the folder chooser of "&E.导出到文件夹..." and "&I.从文件夹导入..." is the file
// dialogs' folder dialog.
#include <QFile>
#include <memory>

#include "app/TreeFolderCommands.h"
#include "ui/FileDialogs.h"
#include "ui/MainWindow.h"
#include "ui/QtText.h"

namespace quelmora {
namespace {

class DialogFolderChooser : public FolderChooser {
public:
    DialogFolderChooser(QWidget* owner, FileDialogs& dialogs) : owner_(owner), dialogs_(dialogs) {}
    std::string ChooseFolder(const std::string& title) override {
        const QString folder = dialogs_.ExistingDirectory(owner_, ToQString(title));
        return folder.isEmpty() ? std::string() : QFile::encodeName(folder).toStdString();
    }

private:
    QWidget* owner_;
    FileDialogs& dialogs_;
};

}  // namespace

void MainWindow::BuildTreeFolders(FileDialogs& dialogs) {
    folderChooser_ = std::make_unique<DialogFolderChooser>(this, dialogs);
    treeFolders_ =
        std::make_unique<TreeFolderCommands>(shell_->Tree(), shell_->Store(), Prompts(), shell_->Flash(),
                                             *folderChooser_, [this] { return shell_->Current().WriteShownNode(); });
}

}  // namespace quelmora
