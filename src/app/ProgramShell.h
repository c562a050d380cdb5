#pragma once
// Start-up and shutdown of the program, and the handlers of the main window that are not the tree's: tabs, tray
// icon, exit. Owns the library, the code tree, the settings file, the current node, the layout and the page pane;
// talks to the window only through the small interfaces below.
#include <QTimer>
#include <memory>
#include <string>
#include <string_view>

#include "app/CurrentNode.h"
#include "app/DamagedNodeRepair.h"
#include "app/DatedBackups.h"
#include "app/MainLayout.h"
#include "app/PagePane.h"
#include "app/QtBlinkTimer.h"
#include "app/SettingsFile.h"
#include "app/StartupCopies.h"
#include "interaction/StatusFlash.h"
#include "interaction/UserPrompts.h"
#include "library/CodeTree.h"
#include "library/LibraryDatabase.h"
#include "library/Navigation.h"
#include "library/NodeCommands.h"
#include "search/SearchOptions.h"
#include "store/RecordStore.h"

namespace quelmora {

inline constexpr int TabCount = 3;  // "文本显示", "网页显示", "剪辑区"

// The rest of what start-up and shutdown need of the main window.
class ShellWindow {
public:
    virtual ~ShellWindow() = default;
    virtual void SelectTab(int index) = 0;
    // Gives the tree's image list to the status bar, the toolbar and the menus.
    virtual void ShareImageList() = 0;
    // The library was opened for reading only: the caption says "只读".
    virtual void ShowLibraryReadOnly() = 0;
    virtual void ShowTrayIcon() = 0;
    virtual bool IsWindowVisible() const = 0;
    virtual void SetWindowVisible(bool visible) = 0;
    // Closes the main window; its closing runs OnMainWindowDestroying.
    virtual void DestroyWindow() = 0;
};

struct ShellViews {
    ShellWindow& window;
    WindowLayoutView& layout;
    TextPane& textPane;
    StatusBar& statusBar;
    TreeControl& treeControl;
    PageView& pageView;
    UserPrompts& prompts;
};

// Mouse actions the tray icon reports.
enum TrayEvent { TrayLeftClick = 1, TrayDoubleClick = 2, TrayRightClick = 3 };

class ProgramShell {
public:
    // runDirectory holds every file the program keeps; pageContent renders the text pane into the page file.
    ProgramShell(std::string runDirectory, ShellViews views, PagePane::PageContent pageContent);
    ~ProgramShell();
    ProgramShell(const ProgramShell&) = delete;
    ProgramShell& operator=(const ProgramShell&) = delete;

    void OnMainWindowCreated();
    // The window is about to close (its close button, the exit command, the tray icon): true to go on. The text
    // pane's edit is stored first; when that fails (a full disk), the user is asked before it is dropped.
    bool ConfirmClose();
    // Runs once, however the window is closed or the program is ended (a signal, the end of the desktop session);
    // later calls do nothing.
    void OnMainWindowDestroying();
    void ExitProgram();
    void OnTrayEvent(int kind);
    // The user clicked tab `index` (tabs the program selects itself do not come here).
    void OnTabClicked(int index);
    // The text pane's content changed, by typing or by the program. A node's code put into the pane is rendered
    // at once; typing renders once the keys rest a moment, and is stored into the node as a selection change
    // would store it once they rest for StoreDelayMs, so a crash loses no more than that.
    void OnTextPaneChanged();
    static constexpr int StoreDelayMs = 2000;
    static constexpr int TypingPageDelayMs = 150;
    // Blocks until the start-up copy and this start's dated backup, made on a worker beside the open library,
    // are done; true when the copy was made. For tests and tools: the program itself never waits for it (its
    // first write does, in the store).
    bool WaitForStartupCopy() { return startupBackups_->Wait(); }
    // Blocks until the page file holds the text pane's latest content that has been handed to the renderer.
    void WaitForPageFile() { pagePane_.WaitUntilWritten(); }

    const std::string& RunDirectory() const { return runDirectory_; }
    std::string LibraryPath() const;
    const std::string& PageFilePath() const { return pagePane_.PageFilePath(); }
    bool IsShutDown() const { return shutDown_; }

    CodeTree& Tree() { return tree_; }
    RecordStore& Store() { return store_; }
    SettingsFile& Settings() { return settings_; }
    CurrentNode& Current() { return *currentNode_; }
    MainLayout& Layout() { return layout_; }
    LibraryDatabase& Library() { return library_; }
    // The node commands and the tree handlers for label edits, expansion and collapse.
    NodeCommands& Commands() { return *nodeCommands_; }
    // The commands of "&Z.转到节点"; null until start-up has tied them to the tree.
    Navigation* Navigator() { return navigation_.get(); }
    // The status bar's blinking message (panel 2).
    StatusFlash& Flash() { return *flash_; }
    // The commands of "&S.数据库": the restore of the start-up copies and the notes about backing up.
    StartupCopies& Copies() { return *startupCopies_; }
    // The dated backups in "backup" and their restore ("&H.历史备份...").
    DatedBackups& Backups() { return *datedBackups_; }
    // The find options, read at start-up; the find window edits them and writes them back when it closes.
    SearchOptions& FindOptions() { return findOptions_; }

private:
    // Steps that later work fills in.
    // The start-up copy and the dated backup of the library files: their snapshot before the library opens, the
    // rest on a worker (BackgroundStartupBackups).
    void MakeStartupCopies();
    void ReadFindOptions();  // the "查找" section into the find options
    void TieNavigation();    // the level-neighbour search to this tree

    void SelectStoredTab();
    void SelectStoredTreeItem();

    std::string runDirectory_;
    ShellViews views_;
    RecordStore store_;
    CodeTree tree_;
    SettingsFile settings_;
    LibraryDatabase library_;
    MainLayout layout_;
    PagePane pagePane_;
    std::unique_ptr<CurrentNode> currentNode_;
    std::unique_ptr<MessagePanel> messagePanel_;
    QtBlinkTimer blinkTimer_;
    std::unique_ptr<StatusFlash> flash_;
    std::unique_ptr<NodeCommands> nodeCommands_;
    std::unique_ptr<Navigation> navigation_;
    std::unique_ptr<StartupCopies> startupCopies_;
    std::unique_ptr<RunDirectoryBackups> backups_;
    std::unique_ptr<DamagedNodeRepair> damagedNodeRepair_;
    std::unique_ptr<DatedBackups> datedBackups_;
    std::unique_ptr<BackgroundStartupBackups> startupBackups_;
    SearchOptions findOptions_;
    QTimer storeTimer_;  // typing rested: store the text pane into its node
    QTimer pageTimer_;   // typing rested: render the page
    bool started_ = false;
    bool shutDown_ = false;
};

}  // namespace quelmora
