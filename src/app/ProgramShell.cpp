#include "app/ProgramShell.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <utility>

#include "app/AppTexts.h"
#include "library/LibraryFiles.h"
#include "library/NodeRecord.h"
#include "library/SettingsKeys.h"
#include "render/PageFile.h"
#include "text/GbkText.h"

namespace quelmora {
namespace {

// The page file lies in the run directory. A run directory the program may not write (a read-only library there
// still opens) would leave the page pane empty, so the page file then goes to the temporary folder, named for
// this process.
std::string PageFilePathFor(const std::string& runDirectory) {
    if (MayWrite(runDirectory)) return PathInDirectory(runDirectory, PageFileName);
    std::error_code error;
    const std::string temporary = std::filesystem::temp_directory_path(error).string();
    return PathInDirectory(error ? std::string("/tmp") : temporary,
                           "quelmora-" + std::to_string(::getpid()) + "-" + PageFileName);
}

}  // namespace

ProgramShell::ProgramShell(std::string runDirectory, ShellViews views, PagePane::PageContent pageContent)
    : runDirectory_(std::move(runDirectory)),
      views_(views),
      settings_(PathInDirectory(runDirectory_, texts::SettingsFileName)),
      library_(store_, tree_, views.prompts),
      layout_(views.layout, settings_),
      pagePane_(PageFilePathFor(runDirectory_), std::move(pageContent), views.pageView) {
    currentNode_ =
        std::make_unique<CurrentNode>(tree_, store_, settings_, views.textPane, views.statusBar, views.treeControl);
}

ProgramShell::~ProgramShell() = default;

std::string ProgramShell::LibraryPath() const {
    return LibraryPair::InRunDirectory(runDirectory_).main;
}

void ProgramShell::OnMainWindowCreated() {
    if (started_) return;
    started_ = true;
    MakeStartupCopies();
    library_.SetLibraryPath(LibraryPath());
    library_.EnsureLibrary();
    if (library_.IsReadOnly()) {
        currentNode_->SetLibraryReadOnly(true);
        views_.window.ShowLibraryReadOnly();
    }
    views_.window.ShareImageList();
    SelectStoredTab();
    SelectStoredTreeItem();
    ReadFindOptions();
    TieNavigation();
    layout_.ApplySettings();
    views_.window.ShowTrayIcon();
}

bool ProgramShell::ConfirmClose() {
    if (!started_ || shutDown_ || currentNode_->WriteShownNode()) return true;
    return views_.prompts.ShowMessage(texts::CloseWithUnstoredCodeText(), MessageButtons::OkCancel,
                                      MessageIcon::Question, texts::MessageCaption()) == MessageAnswer::Ok;
}

void ProgramShell::OnMainWindowDestroying() {
    if (!started_ || shutDown_) return;
    // An edit made since the last selection change is stored like one, before the tree's shape is saved.
    currentNode_->WriteShownNode();
    library_.SaveTreeParents();
    library_.CloseLibrary();
    shutDown_ = true;  // from here on the page file stays deleted, whatever the closing window does
    pagePane_.DeletePageFile();
    layout_.WriteSettings();
}

void ProgramShell::ExitProgram() {
    views_.window.DestroyWindow();
}

void ProgramShell::OnTrayEvent(int kind) {
    switch (kind) {
        case TrayLeftClick:
            views_.window.SetWindowVisible(!views_.window.IsWindowVisible());
            break;
        case TrayRightClick:
            views_.window.DestroyWindow();
            break;
        default:
            break;
    }
}

void ProgramShell::OnTabClicked(int index) {
    settings::CurrentTab.Write(settings_, index);
}

void ProgramShell::OnTextPaneChanged() {
    if (shutDown_) return;
    pagePane_.ShowPage(views_.textPane.Text());
}

void ProgramShell::OnNodeRenamed(int item, const std::string& name) {
    if (item <= 0 || !tree_.IsValid(item)) return;
    if (library_.IsReadOnly()) return;
    const std::string stored(CutAtBoundary(name, NameWidth));
    if (!store_.ReachRecord(tree_.RecordNumber(item)) || !store_.WriteField(FieldName, stored)) {
        // The item keeps the name its record has, and the user learns why.
        views_.statusBar.SetPanel(2, NoIcon, texts::NameNotStoredText());
        currentNode_->FitStatusPanels();
        return;
    }
    tree_.SetText(item, stored);
}

void ProgramShell::OnNodeExpandedChanged(int item, bool expanded) {
    if (!tree_.IsValid(item) || tree_.IsExpanded(item) == expanded) return;
    tree_.SetExpanded(item, expanded);
    if (item > 0 && store_.ReachRecord(tree_.RecordNumber(item))) {
        store_.WriteField(FieldExpanded, expanded);
    }
}

void ProgramShell::MakeStartupCopies() {}

void ProgramShell::ReadFindOptions() {
    findOptions_ = ReadSearchOptions(settings_);
}

void ProgramShell::TieNavigation() {}

void ProgramShell::SelectStoredTab() {
    static_assert(settings::CurrentTab.max == TabCount - 1);
    views_.window.SelectTab(settings::CurrentTab.Read(settings_));
}

void ProgramShell::SelectStoredTreeItem() {
    tree_.Select(settings::CurrentTreeItem.Read(settings_));
}

}  // namespace quelmora
