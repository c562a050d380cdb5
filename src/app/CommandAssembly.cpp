/*
 * Builds the program's command layer and binds each command to a routine. The constructor makes
 * the clip area and each command group from the shell's tree, store, flash and the given views.
 * BindCommands then ties command table entries, plus enable, visible and check rules, to lambdas
 * on the router. Those lambdas hold references to groups this object owns, to the shell and views
 * it holds by reference, or to `this`, so they are valid only while all of these live.
 */
#include "app/CommandAssembly.h"

#include <utility>

#include "app/AppTexts.h"
#include "library/LibraryTexts.h"
#include "library/Navigation.h"
#include "library/NodeRecord.h"
#include "library/NodeRemarks.h"
#include "render/IdePageRenderer.h"
#include "render/PageFile.h"

namespace quelmora {

CommandAssembly::CommandAssembly(ProgramShell& shell, CommandViews views) : shell_(shell), views_(std::move(views)) {
    // The clip area is made first because its commands below take it by reference.
    clipArea_ = std::make_unique<ClipArea>();
    clipboardCommands_ = std::make_unique<ClipboardCommands>(shell_.Tree(), shell_.Store(), shell_.Commands(),
                                                             views_.clipboard, views_.codePane, shell_.Flash());
    clipAreaCommands_ = std::make_unique<ClipAreaCommands>(shell_.Tree(), shell_.Store(), *clipArea_, views_.clipboard,
                                                           views_.prompts, shell_.Flash());
    // The page file commands come from the views' own factory and get a feed that reads the code
    // pane and shell state live.
    pageFile_ = views_.makePageFile(MakePageFeed());
    find_ = std::make_unique<FindCommands>(shell_.Tree(), shell_.Store(), shell_.FindOptions(), views_.prompts,
                                           shell_.Flash(), views_.findWindow);
    // Besides the shared tree, store and prompts, the folder commands get a callback that asks the
    // shell's current view to write the shown node. When to call it is left to them.
    treeFolders_ = std::make_unique<TreeFolderCommands>(shell_.Tree(), shell_.Store(), views_.prompts, shell_.Flash(),
                                                        views_.folderChooser,
                                                        [this] { return shell_.Current().WriteShownNode(); });
    // Binding must come last: it dereferences every command group made above, and before that
    // point those pointers are still empty.
    BindCommands();
}

// The clip area's commands watch the tree and the clip area: they go before either.
CommandAssembly::~CommandAssembly() = default;

// Every part of the feed is a callback, so code, title and status are read when the page is made,
// not when the feed is built.
PageFeed CommandAssembly::MakePageFeed() {
    PageFeed feed;
    CodePane& pane = views_.codePane;
    // The pane is captured by reference, so each call returns its text at that moment, edits
    // included.
    feed.code = [&pane] { return pane.Text(); };
    feed.title = [this] {
        const CodeTree& tree = shell_.Tree();
        // When no valid item is selected, the title falls back to the root item's text.
        return tree.IsValid(tree.Selected()) ? tree.Text(tree.Selected()) : texts::RootItemText();
    };
    // A renderer of its own: the page pane's renders on the page thread, one call at a time.
    feed.content = [renderer = std::make_shared<IdePageRenderer>()](std::string_view code) {
        // The renderer sits in a shared_ptr, so every copy of this lambda uses the same renderer
        // object.
        return PageFileContent(*renderer, code);
    };
    // Messages go through FlashStatusMessage, while progress goes through ShowStatusMessage.
    feed.message = [this](const std::string& text) { shell_.Flash().FlashStatusMessage(text); };
    feed.progress = [this](const std::string& text) { shell_.Flash().ShowStatusMessage(text); };
    return feed;
}

void CommandAssembly::ShowAbout() {
    views_.prompts.ShowMessage(texts::AboutText(), MessageButtons::Ok, MessageIcon::None);
}

// Which routine each command of the command table runs: one line a command.
void CommandAssembly::BindCommands() {
    CommandRouter& r = router_;
    MainLayout& layout = shell_.Layout();
    NodeCommands& nodes = shell_.Commands();
    CommandWindow& window = views_.window;
    // The LibraryWritable rule is true only while the window does not report the library as
    // read-only.
    r.BindEnableRule(EnableRule::LibraryWritable, [&window] { return !window.LibraryReadOnly(); });

    // Kinds run from KindFolder to KindType inclusive. Each lambda copies its own kind, so the
    // commands stay distinct after the loop ends.
    for (int kind = KindFolder; kind <= KindType; ++kind) {
        r.Bind(NewNodeCommand(kind), [&nodes, kind] { nodes.CreateNode(kind); });
        r.Bind(ConvertNodeCommand(kind), [&nodes, kind] { nodes.ConvertNode(kind); });
    }
    r.Bind(Command::DeleteNode, [&nodes] { nodes.DeleteNode(); });
    r.Bind(Command::UndoDeletion, [&nodes] { nodes.UndoDeletion(); });
    // Undo deletion is shown only while the node commands report that there is something to undo.
    r.BindVisibleRule(Command::UndoDeletion, [&nodes] { return nodes.CanUndoDeletion(); });
    r.Bind(Command::MoveNodeLeft, [&nodes] { nodes.MoveNodeLeft(); });
    r.Bind(Command::MoveNodeRight, [&nodes] { nodes.MoveNodeRight(); });
    r.Bind(Command::MoveNodeUp, [&nodes] { nodes.MoveNodeUp(); });
    r.Bind(Command::MoveNodeDown, [&nodes] { nodes.MoveNodeDown(); });

    // Navigation exists once start-up has tied it to the tree.
    auto navigate = [this](auto step) {
        // The step is copied into the returned command, and the navigator is looked up on each
        // run. While it is null the command does nothing.
        return [this, step] {
            if (Navigation* navigation = shell_.Navigator()) step(*navigation);
        };
    };
    r.Bind(Command::GoToParentNode, navigate([](Navigation& n) { n.GoToParentNode(); }));
    r.Bind(Command::GoToLevelAbove, navigate([](Navigation& n) { n.FindLevelNeighbour(LevelDirection::Up); }));
    r.Bind(Command::GoToLevelBelow, navigate([](Navigation& n) { n.FindLevelNeighbour(LevelDirection::Down); }));
    r.Bind(Command::GoToFirstNode, navigate([](Navigation& n) { n.GoToFirstNode(); }));
    r.Bind(Command::GoToLastNode, navigate([](Navigation& n) { n.GoToLastNode(); }));
    r.Bind(Command::GoToPreviousNode, navigate([](Navigation& n) { n.GoToPreviousNode(); }));
    r.Bind(Command::GoToNextNode, navigate([](Navigation& n) { n.GoToNextNode(); }));

    ClipboardCommands& clipboard = *clipboardCommands_;
    r.Bind(Command::CopyCode, [&clipboard] { clipboard.CopyCode(); });
    r.Bind(Command::PasteCode, [&clipboard] { clipboard.PasteCode(); });
    // This paste uses AutomaticKind, while the loop below binds one paste command for each
    // explicit kind.
    r.Bind(Command::PasteAsNewAuto, [&clipboard] { clipboard.PasteAsNew(AutomaticKind); });
    for (int kind = KindFolder; kind <= KindType; ++kind)
        r.Bind(PasteAsNewCommand(kind), [&clipboard, kind] { clipboard.PasteAsNew(kind); });
    r.Bind(Command::BatchPasteSubroutines, [&clipboard] { clipboard.BatchPaste(BatchVariant::Subroutine); });
    r.Bind(Command::BatchPasteDllCommands, [&clipboard] { clipboard.BatchPaste(BatchVariant::DllCommand); });
    r.Bind(Command::BatchPasteDataTypes, [&clipboard] { clipboard.BatchPaste(BatchVariant::DataType); });

    ClipAreaCommands& clips = *clipAreaCommands_;
    r.Bind(Command::AddToClipArea, [&clips] { clips.AddToClipArea(); });
    r.Bind(Command::ClipCopy, [&clips] { clips.CopyClipCode(); });
    r.Bind(Command::ClipRemove, [&clips] { clips.RemoveClipEntries(); });
    r.Bind(Command::ClipClear, [&clips] { clips.ClearClipArea(); });
    r.Bind(Command::ClipSelectAll, [&clips] { clips.SelectAllClip(); });
    r.Bind(Command::ClipSelectNone, [&clips] { clips.SelectNoneClip(); });
    r.Bind(Command::ClipInvertSelection, [&clips] { clips.InvertClipSelection(); });

    r.Bind(Command::EditRemark, [this] {
        // The status shows the new remark only when editing reports success, and the text is taken
        // from the input's result.
        if (EditNodeRemark(shell_.Tree(), shell_.Store(), views_.textInput))
            shell_.Current().ShowRemark(views_.textInput.TextInputResult());
    });
    FindCommands& find = *find_;
    r.Bind(Command::OpenFind, [&find] { find.OpenFind(); });
    r.Bind(Command::FindNext, [&find] { find.FindNext(); });
    r.Bind(Command::RestoreStartupCopy, [this] { shell_.Copies().RestoreStartupCopies(); });
    r.Bind(Command::AboutStartupCopy, [this] { shell_.Copies().ShowRestoreInfo(); });
    r.Bind(Command::AboutManualBackup, [this] { shell_.Copies().ShowManualBackupInfo(); });
    r.Bind(Command::HistoryBackups, [&window] { window.OpenHistoryBackups(); });

    r.Bind(Command::ToggleKeepOnTop, [&layout] { layout.ToggleKeepOnTop(); });
    r.Bind(Command::ToggleToolbar, [&layout] { layout.ToggleToolbar(); });
    r.Bind(Command::ToggleStatusBar, [&layout] { layout.ToggleStatusBar(); });
    r.Bind(Command::OpenRunDirectory, [&window] { window.OpenRunDirectory(); });
    PageFileCommands& page = *pageFile_;
    r.Bind(Command::SavePage, [&page] { page.SavePage(); });
    r.Bind(Command::CopyPageAsHtml, [&page] { page.CopyPageAsHtml(); });
    r.Bind(Command::ExportPagePdf, [&page] { page.ExportPdf(); });
    TreeFolderCommands& treeFolders = *treeFolders_;
    r.Bind(Command::ExportTreeFolder, [&treeFolders] { treeFolders.ExportToFolder(); });
    r.Bind(Command::ImportTreeFolder, [&treeFolders] { treeFolders.ImportFromFolder(); });
    // The about box shows the product text with only an Ok button and no icon.
    r.Bind(Command::ShowAbout, [this] { ShowAbout(); });
    r.Bind(Command::ExitProgram, [this] { shell_.ExitProgram(); });

    // Check rules report the layout's current state, so the marks follow the toggles bound above.
    r.BindCheckRule(CheckRule::ToolbarShown, [&layout] { return layout.ToolbarChecked(); });
    r.BindCheckRule(CheckRule::StatusBarShown, [&layout] { return layout.StatusBarChecked(); });
    r.BindCheckRule(CheckRule::KeptOnTop, [&layout] { return layout.KeepOnTopChecked(); });
}

}  // namespace quelmora
