// The clipboard commands and the clip area: built over the shell's tree and library once the tree is bound, and
// taken down before the shell goes.
#include "clip/ClipArea.h"
#include "clip/ClipAreaCommands.h"
#include "clip/ClipTexts.h"
#include "clip/ClipboardCommands.h"
#include "ui/ClipAreaList.h"
#include "ui/CodeTextEdit.h"
#include "ui/MainWindow.h"
#include "ui/QtClipboard.h"

namespace quelmora {

void MainWindow::BuildClipboard() {
    clipboard_ = std::make_unique<QtClipboard>();
    clipArea_ = std::make_unique<ClipArea>();
    clipboardCommands_ = std::make_unique<ClipboardCommands>(shell_->Tree(), shell_->Store(), shell_->Commands(),
                                                             *clipboard_, *textPane_, shell_->Flash());
    clipAreaCommands_ = std::make_unique<ClipAreaCommands>(shell_->Tree(), shell_->Store(), *clipArea_, *clipboard_,
                                                           Prompts(), shell_->Flash());
    clipAreaList_ = new ClipAreaList(*clipArea_, clipList_, tabs_, this);
    // The pane's own paste (Ctrl + V while it has the focus) refuses what the paste command refuses, as it says.
    connect(textPane_, &CodeTextEdit::UnencodableRefused, this, [this](int line, uint character) {
        shell_->Flash().ShowStatusMessage(cliptexts::UnencodableClipboardText(line, character));
    });
    connect(textPane_, &CodeTextEdit::NotUnicodeRefused, this,
            [this] { shell_->Flash().ShowStatusMessage(cliptexts::NotUnicodeClipboardText()); });
    connect(textPane_, &CodeTextEdit::UnencodableTyped, this,
            [this](uint character) { shell_->Flash().ShowStatusMessage(cliptexts::UnencodableInputText(character)); });
}

void MainWindow::DropClipboard() {
    delete clipAreaList_;
    clipAreaList_ = nullptr;
    clipAreaCommands_.reset();
    clipboardCommands_.reset();
    clipArea_.reset();
    clipboard_.reset();
}

}  // namespace quelmora
