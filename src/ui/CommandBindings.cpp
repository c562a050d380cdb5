// Which routine each command of the command table runs: one line a command. Commands whose routines come with
// later work stay unbound, and so do nothing, until then:
// - clipboard exchange and the clip area (issue 11): CopyCode, PasteCode, PasteAsNewAuto, PasteAsNew0..7,
//   BatchPasteSubroutines, BatchPasteDllCommands, BatchPasteDataTypes, AddToClipArea, ClipCopy, ClipRemove,
//   ClipClear, ClipSelectAll, ClipSelectNone, ClipInvertSelection;
// - remarks, the find window and the start-up copies (issue 12): EditRemark, OpenFind, FindNext,
//   RestoreStartupCopy, AboutStartupCopy, AboutManualBackup.
#include "ui/MainWindow.h"

namespace quelmora {

void MainWindow::BindCommands() {
    CommandRouter& r = router_;
    MainLayout& layout = shell_->Layout();

    r.Bind(Command::ToggleKeepOnTop, [this] { ToggleKeepOnTop(); });
    r.Bind(Command::ToggleToolbar, [this] { ToggleToolbar(); });
    r.Bind(Command::ToggleStatusBar, [this] { ToggleStatusBar(); });
    r.Bind(Command::OpenRunDirectory, [this] { OpenRunDirectory(); });
    r.Bind(Command::ShowAbout, [this] { ShowAbout(); });
    r.Bind(Command::ExitProgram, [this] { ExitProgram(); });

    r.BindCheckRule(CheckRule::ToolbarShown, [&layout] { return layout.ToolbarChecked(); });
    r.BindCheckRule(CheckRule::StatusBarShown, [&layout] { return layout.StatusBarChecked(); });
    r.BindCheckRule(CheckRule::KeptOnTop, [&layout] { return layout.KeepOnTopChecked(); });
}

}  // namespace quelmora
