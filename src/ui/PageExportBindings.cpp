// The page as a file: where the saved page, the copy and the PDF get their code, name and file names.
#include <QFileDialog>
#include <memory>

#include "library/LibraryTexts.h"
#include "render/IdePageRenderer.h"
#include "render/PageFile.h"
#include "ui/CodeTextEdit.h"
#include "ui/MainWindow.h"
#include "ui/PageExport.h"

namespace quelmora {

void MainWindow::BuildPageExport() {
    PageExport::Source source;
    source.code = [this] { return textPane_->Text(); };
    source.title = [this] {
        const CodeTree& tree = shell_->Tree();
        return tree.IsValid(tree.Selected()) ? tree.Text(tree.Selected()) : texts::RootItemText();
    };
    // A renderer of its own: the page pane's renders on the page thread, one call at a time.
    source.content = [renderer = std::make_shared<IdePageRenderer>()](std::string_view code) {
        return PageFileContent(*renderer, code);
    };
    auto askPath = [this](const QString& suggested, const QString& filter) {
        return QFileDialog::getSaveFileName(this, QString(), runDirectory_ + QLatin1Char('/') + suggested, filter);
    };
    auto message = [this](const std::string& text) { shell_->Flash().FlashStatusMessage(text); };
    auto progress = [this](const std::string& text) { shell_->Flash().ShowStatusMessage(text); };
    pageExport_ = new PageExport(std::move(source), std::move(askPath), std::move(message), std::move(progress), this);
}

}  // namespace quelmora
