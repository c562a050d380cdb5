// The window's commands as the command assembly builds and routes them, headless: the shell on a temporary run
// directory, with fake views where the window's widgets would be.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/AppTexts.h"
#include "app/CommandAssembly.h"
#include "app/ProgramShell.h"
#include "app/TreeFolderCommands.h"
#include "library/LibraryTexts.h"
#include "library/NodeRecord.h"
#include "support/ScriptedPrompts.h"
#include "support/TestFiles.h"
#include "text/GbkCodec.h"

namespace quelmora {
namespace {

std::vector<MessageButtons> Buttons(const quelmora::testing::ScriptedPrompts& prompts) {
    std::vector<MessageButtons> buttons;
    for (const quelmora::testing::AskedBox& box : prompts.asked) buttons.push_back(box.buttons);
    return buttons;
}

using testing::TempDir;

QCoreApplication& Application() {
    static int argc = 1;
    static char name[] = "test_app_commands";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// Everything the window would be to the shell and the commands, as plain state; what the window-side views were
// asked to do goes into `log`.
class FakeWindow : public ShellWindow,
                   public WindowLayoutView,
                   public TreeControl,
                   public PageView,
                   public TextPane,
                   public CodePane,
                   public StatusBar,
                   public CommandWindow,
                   public TextInput,
                   public FindWindowHost,
                   public FolderChooser {
public:
    std::vector<std::string> log;
    std::function<void()> textChanged;  // the pane's content changed, as the widget's signal tells the shell
    std::function<void()> destroying;   // the window closes: the shell's shutdown
    bool visible = true;
    bool readOnly = false;
    bool toolbar = true;
    bool statusBar = true;
    bool onTop = false;
    int splitter = 200;
    LayoutRect rect{10, 10, 600, 400};
    std::string text;
    bool edited = false;

    // The user types into the pane.
    void Type(const std::string& more) {
        text += more;
        edited = true;
        if (textChanged) textChanged();
    }

    // ShellWindow
    void SelectTab(int) override {}
    void ShareImageList() override {}
    void ShowLibraryReadOnly() override { readOnly = true; }
    void ShowTrayIcon() override {}
    bool IsWindowVisible() const override { return visible; }
    void SetWindowVisible(bool v) override { visible = v; }
    void DestroyWindow() override {
        visible = false;
        if (destroying) destroying();
    }
    // WindowLayoutView
    void SetToolbarVisible(bool v) override { toolbar = v; }
    void SetStatusBarVisible(bool v) override { statusBar = v; }
    void SetKeepOnTop(bool v) override { onTop = v; }
    int SplitterLeft() const override { return splitter; }
    void SetSplitterLeft(int left) override { splitter = left; }
    WindowState State() const override { return WindowState::Normal; }
    void SetState(WindowState) override {}
    LayoutRect OuterRect() const override { return rect; }
    void SetOuterRect(const LayoutRect& r) override { rect = r; }
    // TreeControl
    void SetLabelEditingAllowed(bool) override {}
    void FocusTree() override {}
    // PageView
    void PageFileChanged(const std::string&) override {}
    // TextPane and CodePane
    void SetText(const std::string& t) override {
        text = t;
        edited = false;
        if (textChanged) textChanged();
    }
    std::string Text() const override { return text; }
    bool IsEdited() const override { return edited; }
    void SetReadOnly(bool) override {}
    void PasteText(const std::string& t) override {
        text.clear();
        Type(t);
    }
    // StatusBar
    void SetPanel(int panel, int, const std::string& t) override { panels[panel] = t; }
    std::string PanelText(int panel) const override { return panels[panel]; }
    void SetPanelWidth(int, int) override {}
    // CommandWindow
    void OpenRunDirectory() override { log.push_back("run directory"); }
    void OpenHistoryBackups() override { log.push_back("history backups"); }
    bool LibraryReadOnly() const override { return readOnly; }
    // TextInput
    bool AskText(const TextInputRequest&) override {
        log.push_back("text input");
        return false;
    }
    const std::string& TextInputResult() const override { return noText; }
    // FindWindowHost
    void ShowFindWindow(bool modal) override { log.push_back(modal ? "find window modal" : "find window"); }
    // FolderChooser
    std::string ChooseFolder(const std::string& title) override {
        log.push_back("folder " + GbkToUtf8(title));
        return {};
    }

private:
    std::string panels[StatusPanelCount];
    std::string noText;
};

class FakePageFile : public PageFileCommands {
public:
    explicit FakePageFile(std::vector<std::string>& log) : log_(log) {}
    bool SavePage() override {
        log_.push_back("save page");
        return false;
    }
    void CopyPageAsHtml() override { log_.push_back("copy page"); }
    bool ExportPdf() override {
        log_.push_back("export pdf");
        return false;
    }

private:
    std::vector<std::string>& log_;
};

// One run of the program without its window: start-up in the constructor, the window's close in Close().
class Program {
public:
    explicit Program(const TempDir& dir) {
        Application();
        shell = std::make_unique<ProgramShell>(dir.Path(),
                                               ShellViews{window, window, window, window, window, window, prompts},
                                               [](std::string_view) { return std::string("page"); });
        commands = std::make_unique<CommandAssembly>(
            *shell, CommandViews{window, window, clipboard, prompts, window, window, window, [this](PageFeed feed) {
                                     this->feed = std::move(feed);
                                     return std::make_unique<FakePageFile>(window.log);
                                 }});
        window.textChanged = [this] { shell->OnTextPaneChanged(); };
        window.destroying = [this] { shell->OnMainWindowDestroying(); };
        shell->OnMainWindowCreated();
    }
    ~Program() { Close(); }
    void Close() {
        if (!shell) return;
        if (shell->ConfirmClose()) shell->OnMainWindowDestroying();
        window.textChanged = nullptr;
        commands.reset();
        shell.reset();
    }

    CodeTree& Tree() { return shell->Tree(); }
    CommandRouter& Router() { return commands->Router(); }
    int AddNode(int parent, const char* utf8Name, int kind, const char* utf8Code = "") {
        const std::string name = Utf8ToGbk(utf8Name);
        if (!shell->Store().AppendRecord({name, parent, kind, Utf8ToGbk(utf8Code), false, {}})) {
            ADD_FAILURE() << "the record could not be appended";
            return NoItem;
        }
        return Tree().AddLastChild(parent, {name, kind, shell->Store().CurrentRecordNumber()});
    }
    bool Run(Command command) { return Router().Run(command); }

    FakeWindow window;
    quelmora::testing::ScriptedPrompts prompts{quelmora::testing::ScriptedPrompts::Agreeing()};
    MemoryClipboard clipboard;
    PageFeed feed;
    std::unique_ptr<ProgramShell> shell;
    std::unique_ptr<CommandAssembly> commands;
};

bool Exists(const std::string& path) {
    return std::filesystem::exists(path);
}

// Every command of the table runs a routine: none is left unbound by the assembly.
TEST(CommandAssemblyTest, BindsEveryCommand) {
    TempDir dir;
    Program program(dir);
    for (const CommandEntry& entry : Commands()) EXPECT_TRUE(program.Router().IsBound(entry.command)) << entry.text;
}

// The node commands with the real tree and library behind them: convert, new, go to, delete with its question.
TEST(CommandAssemblyTest, NodeCommandsChangeTheRealTree) {
    TempDir dir;
    Program program(dir);
    CodeTree& tree = program.Tree();
    const int folder = program.AddNode(0, "文件夹", KindFolder);
    program.AddNode(folder, "子节点", KindCode);
    const int node = program.AddNode(0, "代码节点", KindCode);
    tree.Select(node);

    EXPECT_TRUE(program.Run(ConvertNodeCommand(KindConstant)));
    EXPECT_EQ(tree.Kind(node), int(KindConstant));
    program.shell->Store().GoToRecord(tree.RecordNumber(node));
    EXPECT_EQ(program.shell->Store().ReadInteger(FieldKind), int(KindConstant));

    // A 命令 node beside the selected one, selected.
    const int count = tree.ItemCount();
    program.Run(NewNodeCommand(KindCommand));
    ASSERT_EQ(tree.ItemCount(), count + 1);
    const int created = tree.Selected();
    EXPECT_EQ(tree.Parent(created), 0);
    EXPECT_EQ(tree.Kind(created), int(KindCommand));
    EXPECT_EQ(tree.Text(created), Utf8ToGbk("新命令"));

    program.Run(Command::GoToFirstNode);
    EXPECT_EQ(tree.Selected(), 0);

    // Delete on a folder asks first; No keeps it, Yes deletes it with its child.
    tree.Select(folder);
    program.prompts.answers = {MessageAnswer::No, MessageAnswer::Yes};
    program.Run(Command::DeleteNode);
    ASSERT_EQ(program.prompts.asked.size(), 1U);
    EXPECT_EQ(program.prompts.LastText(), texts::DeleteSubtreeQuestionText());
    EXPECT_EQ(program.prompts.asked.back().buttons, MessageButtons::YesNo);
    EXPECT_EQ(tree.Text(folder), Utf8ToGbk("文件夹"));
    program.Run(Command::DeleteNode);
    EXPECT_EQ(program.prompts.asked.size(), 2U);
    EXPECT_EQ(tree.ItemCount(), count - 1);
}

// Delete, then undo: the node and its code come back, an edit typed just before included; "撤销删除" shows only
// while there is a deletion to take back.
TEST(CommandAssemblyTest, UndoBringsTheDeletedNodeBackWithItsEdit) {
    TempDir dir;
    Program program(dir);
    CodeTree& tree = program.Tree();
    const int folder = program.AddNode(0, "文件夹", KindFolder);
    const int node = program.AddNode(folder, "甲", KindCode, "甲的代码");
    program.AddNode(folder, "乙", KindCode);
    tree.Select(node);
    EXPECT_EQ(program.window.text, Utf8ToGbk("甲的代码"));
    EXPECT_FALSE(program.Router().IsVisible(Command::UndoDeletion));

    program.window.Type("1");
    program.Run(Command::DeleteNode);
    EXPECT_EQ(tree.ChildCount(folder), 1);
    EXPECT_NE(program.window.text, Utf8ToGbk("甲的代码1"));
    EXPECT_TRUE(program.Router().IsVisible(Command::UndoDeletion));

    program.Run(Command::UndoDeletion);
    EXPECT_EQ(tree.ChildCount(folder), 2);
    EXPECT_EQ(tree.Selected(), node);
    EXPECT_EQ(tree.ChildAt(folder, 0), node);
    EXPECT_EQ(program.window.text, Utf8ToGbk("甲的代码1"));
    EXPECT_FALSE(program.Router().IsVisible(Command::UndoDeletion));

    // A folder with its child comes back whole; with nothing left to take back, undo changes nothing.
    tree.Select(folder);
    program.prompts.answers = {MessageAnswer::Yes};
    program.Run(Command::DeleteNode);
    EXPECT_EQ(tree.ItemCount(), 1);
    program.Run(Command::UndoDeletion);
    EXPECT_EQ(tree.ItemCount(), 4);
    EXPECT_EQ(tree.Selected(), folder);
    EXPECT_EQ(tree.Text(tree.ChildAt(folder, 1)), Utf8ToGbk("乙"));
    program.Run(Command::UndoDeletion);
    EXPECT_EQ(tree.ItemCount(), 4);
}

// The commands that reach the window's side each reach their own view, and nothing else.
TEST(CommandAssemblyTest, WindowSideCommandsReachTheirViews) {
    const struct {
        Command command;
        std::vector<std::string> log;
    } cases[] = {
        {Command::SavePage, {"save page"}},
        {Command::CopyPageAsHtml, {"copy page"}},
        {Command::ExportPagePdf, {"export pdf"}},
        {Command::OpenRunDirectory, {"run directory"}},
        {Command::HistoryBackups, {"history backups"}},
        {Command::OpenFind, {"find window"}},
        {Command::FindNext, {"find window modal"}},  // no text to find yet
        {Command::ExportTreeFolder, {std::string("folder ") + treefoldertexts::ExportTitle}},
        {Command::ImportTreeFolder, {std::string("folder ") + treefoldertexts::ImportTitle}},
        {Command::EditRemark, {"text input"}},
    };
    TempDir dir;
    Program program(dir);
    program.Tree().Select(program.AddNode(0, "甲", KindCode));
    for (const auto& c : cases) {
        program.window.log.clear();
        EXPECT_TRUE(program.Run(c.command)) << CommandInfo(c.command).text;
        EXPECT_EQ(program.window.log, c.log) << CommandInfo(c.command).text;
    }
}

// The page commands are fed the text pane's code and the shown node's name, the root item's when none is shown.
TEST(CommandAssemblyTest, PageFileFeedFollowsThePaneAndTheSelection) {
    TempDir dir;
    Program program(dir);
    program.Tree().Select(0);
    EXPECT_EQ(program.feed.title(), texts::RootItemText());
    program.Tree().Select(program.AddNode(0, "甲", KindCode, "代码"));
    EXPECT_EQ(program.feed.title(), Utf8ToGbk("甲"));
    EXPECT_EQ(program.feed.code(), Utf8ToGbk("代码"));
    EXPECT_FALSE(program.feed.content(program.feed.code()).empty());
    program.feed.message(Utf8ToGbk("已保存"));
    EXPECT_EQ(program.window.PanelText(2), Utf8ToGbk("已保存"));
}

// Copy and paste go through the clipboard handed in; the clip area's commands through the clip area built here.
TEST(CommandAssemblyTest, ClipboardAndClipAreaCommands) {
    TempDir dir;
    Program program(dir);
    const int node = program.AddNode(0, "甲", KindCode, "甲的代码");
    program.Tree().Select(node);

    program.Run(Command::CopyCode);
    EXPECT_EQ(program.clipboard.Text(), Utf8ToGbk("甲的代码"));
    program.clipboard.SetText(Utf8ToGbk("新代码"));
    program.Run(Command::PasteCode);
    EXPECT_EQ(program.window.text, Utf8ToGbk("新代码"));

    program.Run(Command::AddToClipArea);
    ASSERT_EQ(program.commands->Clips().Count(), 1);
    EXPECT_EQ(program.commands->Clips().Entry(0).text, Utf8ToGbk("甲"));
    program.Run(Command::ClipSelectAll);
    EXPECT_TRUE(program.commands->Clips().IsSelected(0));
    program.Run(Command::ClipInvertSelection);
    EXPECT_FALSE(program.commands->Clips().IsSelected(0));
    program.Run(Command::ClipClear);
    EXPECT_EQ(program.commands->Clips().Count(), 0);
}

// "关于" shows the about text with an Ok button; a library opened for reading only greys out the commands that
// change it, and those do not run.
TEST(CommandAssemblyTest, AboutAndTheReadOnlyLibrary) {
    TempDir dir;
    Program program(dir);
    EXPECT_TRUE(program.Run(Command::ShowAbout));
    EXPECT_EQ(program.prompts.Texts(), std::vector<std::string>{texts::AboutText()});
    EXPECT_EQ(Buttons(program.prompts), std::vector<MessageButtons>{MessageButtons::Ok});

    const int node = program.AddNode(0, "甲", KindCode);
    program.Tree().Select(node);
    program.window.readOnly = true;
    EXPECT_FALSE(program.Router().IsEnabled(Command::DeleteNode));
    EXPECT_FALSE(program.Run(Command::DeleteNode));
    EXPECT_EQ(program.Tree().ItemCount(), 2);
    EXPECT_TRUE(program.Router().IsEnabled(Command::ShowAbout));
}

// The bars and keep-on-top follow their commands, their check marks show it, and the next start keeps it.
TEST(CommandAssemblyTest, LayoutTogglesAndTheirCheckMarks) {
    TempDir dir;
    {
        Program program(dir);
        CommandRouter& r = program.Router();
        EXPECT_TRUE(r.IsChecked(Command::ToggleToolbar));
        EXPECT_TRUE(r.IsChecked(Command::ToggleStatusBar));
        EXPECT_FALSE(r.IsChecked(Command::ToggleKeepOnTop));
        program.Run(Command::ToggleToolbar);
        EXPECT_FALSE(r.IsChecked(Command::ToggleToolbar));
        EXPECT_FALSE(program.window.toolbar);
        program.Run(Command::ToggleStatusBar);
        EXPECT_FALSE(r.IsChecked(Command::ToggleStatusBar));
        EXPECT_FALSE(program.window.statusBar);
        program.Run(Command::ToggleToolbar);
        EXPECT_TRUE(r.IsChecked(Command::ToggleToolbar));
        EXPECT_TRUE(program.window.toolbar);
        program.Run(Command::ToggleKeepOnTop);
        EXPECT_TRUE(r.IsChecked(Command::ToggleKeepOnTop));
        EXPECT_TRUE(program.window.onTop);
    }
    Program again(dir);
    EXPECT_TRUE(again.window.onTop);
    EXPECT_TRUE(again.Router().IsChecked(Command::ToggleKeepOnTop));
    EXPECT_FALSE(again.window.statusBar);
    again.Run(Command::ToggleKeepOnTop);
    EXPECT_FALSE(again.window.onTop);
    EXPECT_FALSE(again.Router().IsChecked(Command::ToggleKeepOnTop));
}

// "退出程序" closes the window with the whole shutdown: the page file and the lock go, and the next start shows
// the tree as it was left.
TEST(CommandAssemblyTest, ExitShutsDown) {
    TempDir dir;
    int node = 0;
    {
        Program program(dir);
        node = program.AddNode(0, "甲", KindCode, "代码");
        program.Tree().Select(node);
        program.shell->WaitForPageFile();
        ASSERT_TRUE(Exists(dir.File("$ide.Html")));
        program.Run(Command::ExitProgram);
        EXPECT_TRUE(program.shell->IsShutDown());
        EXPECT_FALSE(program.window.visible);
        EXPECT_FALSE(Exists(dir.File("$ide.Html")));
        EXPECT_FALSE(Exists(dir.File("Quelmora.edb.lock")));
    }
    Program again(dir);
    EXPECT_EQ(again.Tree().ItemCount(), 2);
    EXPECT_EQ(again.Tree().Selected(), node);
}

}  // namespace
}  // namespace quelmora
