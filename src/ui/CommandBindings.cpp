// Which routine each command of the command table runs: one line a command.
#include "app/FindCommands.h"
#include "clip/ClipAreaCommands.h"
#include "clip/ClipboardCommands.h"
#include "library/Navigation.h"
#include "library/NodeRecord.h"
#include "library/NodeRemarks.h"
#include "ui/HistoryBackupsDialog.h"
#include "ui/MainWindow.h"
#include "ui/PageExport.h"

namespace quelmora {

// Registers one handler per command with router_, plus the rules the router consults for enabling,
// visibility and check marks. Each handler calls shell_->Commands(), shell_->Navigator() and the
// like every time it runs, rather than keeping what they return now.
void MainWindow::BindCommands() {
    CommandRouter& r = router_;
    // layout is captured by reference in the three check rules at the end, so those rules read
    // this same layout object each time the router asks them.
    MainLayout& layout = shell_->Layout();
    // libraryReadOnly_ is read whenever the router asks, so a later change of that flag needs no
    // rebinding.
    r.BindEnableRule(EnableRule::LibraryWritable, [this] { return !libraryReadOnly_; });

    // One new-node command and one convert command for every kind from KindFolder through KindType
    // inclusive. kind is captured by value, so each lambda keeps its own kind.
    for (int kind = KindFolder; kind <= KindType; ++kind) {
        r.Bind(NewNodeCommand(kind), [this, kind] { shell_->Commands().CreateNode(kind); });
        r.Bind(ConvertNodeCommand(kind), [this, kind] { shell_->Commands().ConvertNode(kind); });
    }
    r.Bind(Command::DeleteNode, [this] { shell_->Commands().DeleteNode(); });
    r.Bind(Command::UndoDeletion, [this] { shell_->Commands().UndoDeletion(); });
    // Whether UndoDeletion is shown follows CanUndoDeletion, which is asked again on each check.
    r.BindVisibleRule(Command::UndoDeletion, [this] { return shell_->Commands().CanUndoDeletion(); });
    r.Bind(Command::MoveNodeLeft, [this] { shell_->Commands().MoveNodeLeft(); });
    r.Bind(Command::MoveNodeRight, [this] { shell_->Commands().MoveNodeRight(); });
    r.Bind(Command::MoveNodeUp, [this] { shell_->Commands().MoveNodeUp(); });
    r.Bind(Command::MoveNodeDown, [this] { shell_->Commands().MoveNodeDown(); });

    // Navigation exists once start-up has tied it to the tree.
    auto navigate = [this](auto step) {
        return [this, step] {
            if (Navigation* navigation = shell_->Navigator()) step(*navigation);
        };
    };
    r.Bind(Command::GoToParentNode, navigate([](Navigation& n) { n.GoToParentNode(); }));
    // Level above and level below share FindLevelNeighbour and differ only in the direction
    // passed.
    r.Bind(Command::GoToLevelAbove, navigate([](Navigation& n) { n.FindLevelNeighbour(LevelDirection::Up); }));
    r.Bind(Command::GoToLevelBelow, navigate([](Navigation& n) { n.FindLevelNeighbour(LevelDirection::Down); }));
    r.Bind(Command::GoToFirstNode, navigate([](Navigation& n) { n.GoToFirstNode(); }));
    r.Bind(Command::GoToLastNode, navigate([](Navigation& n) { n.GoToLastNode(); }));
    r.Bind(Command::GoToPreviousNode, navigate([](Navigation& n) { n.GoToPreviousNode(); }));
    r.Bind(Command::GoToNextNode, navigate([](Navigation& n) { n.GoToNextNode(); }));

    r.Bind(Command::CopyCode, [this] { clipboardCommands_->CopyCode(); });
    r.Bind(Command::PasteCode, [this] { clipboardCommands_->PasteCode(); });
    // The automatic variant passes AutomaticKind. The loop below binds one paste-as-new command
    // for every explicit kind.
    r.Bind(Command::PasteAsNewAuto, [this] { clipboardCommands_->PasteAsNew(AutomaticKind); });
    for (int kind = KindFolder; kind <= KindType; ++kind)
        r.Bind(PasteAsNewCommand(kind), [this, kind] { clipboardCommands_->PasteAsNew(kind); });
    // The three batch pastes share BatchPaste and differ only in the variant.
    r.Bind(Command::BatchPasteSubroutines, [this] { clipboardCommands_->BatchPaste(BatchVariant::Subroutine); });
    r.Bind(Command::BatchPasteDllCommands, [this] { clipboardCommands_->BatchPaste(BatchVariant::DllCommand); });
    r.Bind(Command::BatchPasteDataTypes, [this] { clipboardCommands_->BatchPaste(BatchVariant::DataType); });

    r.Bind(Command::AddToClipArea, [this] { clipAreaCommands_->AddToClipArea(); });
    r.Bind(Command::ClipCopy, [this] { clipAreaCommands_->CopyClipCode(); });
    r.Bind(Command::ClipRemove, [this] { clipAreaCommands_->RemoveClipEntries(); });
    r.Bind(Command::ClipClear, [this] { clipAreaCommands_->ClearClipArea(); });
    r.Bind(Command::ClipSelectAll, [this] { clipAreaCommands_->SelectAllClip(); });
    r.Bind(Command::ClipSelectNone, [this] { clipAreaCommands_->SelectNoneClip(); });
    r.Bind(Command::ClipInvertSelection, [this] { clipAreaCommands_->InvertClipSelection(); });

    // Only when EditNodeRemark returns true is the current view given the text that TextInputs()
    // holds as its result. A false return leaves the shown remark alone.
    r.Bind(Command::EditRemark, [this] {
        if (EditNodeRemark(shell_->Tree(), shell_->Store(), TextInputs()))
            shell_->Current().ShowRemark(TextInputs().TextInputResult());
    });
    r.Bind(Command::OpenFind, [this] { find_->OpenFind(); });
    r.Bind(Command::FindNext, [this] { find_->FindNext(); });
    r.Bind(Command::RestoreStartupCopy, [this] { shell_->Copies().RestoreStartupCopies(); });
    r.Bind(Command::AboutStartupCopy, [this] { shell_->Copies().ShowRestoreInfo(); });
    r.Bind(Command::AboutManualBackup, [this] { shell_->Copies().ShowManualBackupInfo(); });
    // The history backups dialog is given this main window as its owner.
    r.Bind(Command::HistoryBackups, [this] { HistoryBackupsDialog::Open(shell_->Backups(), this); });

    r.Bind(Command::ToggleKeepOnTop, [this] { ToggleKeepOnTop(); });
    r.Bind(Command::ToggleToolbar, [this] { ToggleToolbar(); });
    r.Bind(Command::ToggleStatusBar, [this] { ToggleStatusBar(); });
    r.Bind(Command::OpenRunDirectory, [this] { OpenRunDirectory(); });
    r.Bind(Command::SavePage, [this] { pageExport_->SavePage(); });
    r.Bind(Command::CopyPageAsHtml, [this] { pageExport_->CopyPageAsHtml(); });
    r.Bind(Command::ExportPagePdf, [this] { pageExport_->ExportPdf(); });
    r.Bind(Command::ExportTreeFolder, [this] { treeFolders_->ExportToFolder(); });
    r.Bind(Command::ImportTreeFolder, [this] { treeFolders_->ImportFromFolder(); });
    r.Bind(Command::ShowAbout, [this] { ShowAbout(); });
    r.Bind(Command::ExitProgram, [this] { ExitProgram(); });

    // The check marks mirror the layout's own checked states for the toolbar, the status bar and
    // keep-on-top.
    r.BindCheckRule(CheckRule::ToolbarShown, [&layout] { return layout.ToolbarChecked(); });
    r.BindCheckRule(CheckRule::StatusBarShown, [&layout] { return layout.StatusBarChecked(); });
    r.BindCheckRule(CheckRule::KeptOnTop, [&layout] { return layout.KeepOnTopChecked(); });
}

}  // namespace quelmora
