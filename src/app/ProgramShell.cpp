#include "app/ProgramShell.h"

#include <algorithm>
#include <utility>

#include "app/AppTexts.h"
#include "library/LibraryFiles.h"
#include "library/NodeRecord.h"
#include "library/SettingsKeys.h"
#include "render/PageFile.h"
#include "text/GbkText.h"

namespace quelmora {
ProgramShell::ProgramShell(std::string runDirectory, ShellViews views, PagePane::PageContent pageContent)
    : runDirectory_(std::move(runDirectory)),
      views_(views),
      settings_(PathInDirectory(runDirectory_, texts::SettingsFileName)),
      library_(store_, tree_, views.prompts),
      layout_(views.layout, settings_),
      pagePane_(PathInDirectory(runDirectory_, PageFileName), std::move(pageContent), views.pageView) {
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
    views_.window.ShareImageList();
    SelectStoredTab();
    SelectStoredTreeItem();
    ReadFindOptions();
    TieNavigation();
    layout_.ApplySettings();
    views_.window.ShowTrayIcon();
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
    const std::string stored(CutAtBoundary(name, NameWidth));
    tree_.SetText(item, stored);
    if (store_.ReachRecord(tree_.RecordNumber(item))) store_.WriteField(FieldName, stored);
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
