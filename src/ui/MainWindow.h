#pragma once
// The main window: toolbar "工具条", status bar "状态条", tree "树型框", splitter "分隔条" and the tab control
// "选择夹" with the text pane, the page pane and the clip area. The widgets only bind their events to the shell and
// to the commands the command assembly (app/CommandAssembly) builds from the views the window hands it.
#include <QMainWindow>
#include <QRect>
#include <QSize>
#include <QString>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/CommandAssembly.h"
#include "app/MainLayout.h"
#include "app/ProgramShell.h"
#include "interaction/UserPrompts.h"

class QListWidget;
class QSystemTrayIcon;
class QTabWidget;
class QTimer;
class QToolBar;
class QTreeView;

namespace quelmora {

class ActionTable;
class ClipAreaList;
class QtClipboard;
class CodeTextEdit;
class CodeTreeModel;
class DialogFolderChooser;
class FileDialogs;
class FindWindowOpener;
class MessageBoxPrompts;
class PageBrowser;
class PageExport;
class SplitterBar;
class StatusPanels;
class TextInput;
class TreeInput;
class WindowMenus;
class WindowTextInput;

class MainWindow : public QMainWindow,
                   public ShellWindow,
                   public WindowLayoutView,
                   public TreeControl,
                   public PageView,
                   public CommandWindow {
    Q_OBJECT
public:
    // prompts answers the message boxes, and dialogs the file dialogs, instead of the user when given (tests).
    MainWindow(const QString& runDirectory, PagePane::PageContent pageContent, UserPrompts* prompts = nullptr,
               FileDialogs* dialogs = nullptr);
    ~MainWindow() override;

    // Start-up once the window exists; show the window afterwards.
    void Start();
    void BringToFront();
    // The program is ended from outside (a signal, the end of the desktop session): the same shutdown as the
    // close button, without a question, since nobody may be there to answer it. A message box that waits is
    // answered as its Escape key would.
    void EndSession();

    ProgramShell& Shell() { return *shell_; }
    QTreeView* Tree() const { return tree_; }
    CodeTreeModel* TreeModel() const { return treeModel_; }
    CodeTextEdit* TextPaneWidget() const { return textPane_; }
    // The page view is made once the window has been painted for the first time (starting the web engine takes a
    // while); asking for it makes it at once.
    PageBrowser* PagePaneWidget();
    QTabWidget* Tabs() const { return tabs_; }
    QToolBar* Toolbar() const { return toolbar_; }
    StatusPanels& Panels() { return *panels_; }
    QWidget* SplitterWidget() const;
    QSystemTrayIcon* TrayIcon() const { return tray_; }
    // The commands of the menus, the toolbar and the keys, and what shows them.
    CommandRouter& Router() { return commands_->Router(); }
    ActionTable& Actions() { return *actions_; }
    WindowMenus& Menus() { return *menus_; }
    // The shown node's page saved, copied or printed as a file of its own.
    PageExport& PageExporter() { return *pageExport_; }
    UserPrompts& Prompts();
    // The clipboard commands and the clip area with its commands.
    ClipboardCommands& CopyPaste() { return commands_->CopyPaste(); }
    ClipArea& Clips() { return commands_->Clips(); }
    ClipAreaCommands& ClipCommands() { return commands_->ClipCommands(); }
    QListWidget* ClipList() const { return clipList_; }
    // The find commands and the find window ("查找"), and the text input window's AskText.
    FindCommands& Find() { return commands_->Find(); }
    FindWindowOpener& FindWindows() { return *findWindows_; }
    TextInput& TextInputs();
    // "&E.导出到文件夹..." and "&I.从文件夹导入...".
    TreeFolderCommands& TreeFolders() { return commands_->TreeFolders(); }

    // Commands of the window; the menus, toolbar and keys bind to these.
    void ExitProgram() { shell_->ExitProgram(); }
    void ToggleToolbar() { shell_->Layout().ToggleToolbar(); }
    void ToggleStatusBar() { shell_->Layout().ToggleStatusBar(); }
    void ToggleKeepOnTop() { shell_->Layout().ToggleKeepOnTop(); }
    void OnSplitterDragged(int left) { shell_->Layout().OnSplitterDragged(left); }
    void ShowAbout() { commands_->ShowAbout(); }
    void LayoutMainWindow();

    // ShellWindow
    void SelectTab(int index) override;
    void ShareImageList() override;
    void ShowLibraryReadOnly() override;
    void ShowTrayIcon() override;
    bool IsWindowVisible() const override { return isVisible(); }
    void SetWindowVisible(bool visible) override;
    void DestroyWindow() override;

    // WindowLayoutView
    void SetToolbarVisible(bool visible) override;
    void SetStatusBarVisible(bool visible) override;
    void SetKeepOnTop(bool onTop) override;
    bool KeptOnTop() const;
    int SplitterLeft() const override { return splitterLeft_; }
    void SetSplitterLeft(int left) override;
    WindowState State() const override;
    void SetState(WindowState state) override;
    LayoutRect OuterRect() const override;
    void SetOuterRect(const LayoutRect& rect) override;
    std::vector<LayoutRect> ScreenAreas() const override;

    // TreeControl
    void SetLabelEditingAllowed(bool allowed) override;
    void FocusTree() override;

    // PageView: handed on to the page view, or kept for it until it is made.
    void PageComing(const std::string& code) override;
    void PageFileChanged(const std::string& path) override;

    // CommandWindow
    void OpenRunDirectory() override;
    void OpenHistoryBackups() override;
    bool LibraryReadOnly() const override { return libraryReadOnly_; }

signals:
    // Shutdown has run; the program may end.
    void ShutDownFinished();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildWidgets();
    void MakePageBrowser();
    // The tree's one column as wide as its widest item in view (and at least the view), so nothing is cut off
    // and the tree scrolls sideways instead.
    void FitTreeColumn();
    // Once the window manager has framed the window, the frame is known: the stored outer rectangle is then
    // matched exactly.
    void MatchWantedFrame();
    void BindTree();
    // The services the commands talk to the user through, then the commands themselves (made by the command
    // assembly), and the widgets bound to them.
    void BuildCommands(FileDialogs* dialogs);
    void BindCommandWidgets();
    void OnTrayActivated(int reason);

    QString runDirectory_;
    UserPrompts* prompts_;
    std::unique_ptr<MessageBoxPrompts> messageBoxes_;
    QToolBar* toolbar_ = nullptr;
    QWidget* client_ = nullptr;
    QTreeView* tree_ = nullptr;
    SplitterBar* splitter_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    CodeTextEdit* textPane_ = nullptr;
    QWidget* pageTab_ = nullptr;
    QWidget* pageStandIn_ = nullptr;
    PageBrowser* pageBrowser_ = nullptr;
    std::string pageFile_;  // the page file the view was last told of
    QListWidget* clipList_ = nullptr;
    std::unique_ptr<StatusPanels> panels_;
    QSystemTrayIcon* tray_ = nullptr;
    std::unique_ptr<ProgramShell> shell_;
    std::unique_ptr<FileDialogs> systemDialogs_;
    std::unique_ptr<FindWindowOpener> findWindows_;
    std::unique_ptr<WindowTextInput> textInput_;
    std::unique_ptr<QtClipboard> clipboard_;
    std::unique_ptr<DialogFolderChooser> folderChooser_;
    std::unique_ptr<CommandAssembly> commands_;
    CodeTreeModel* treeModel_ = nullptr;
    ActionTable* actions_ = nullptr;
    WindowMenus* menus_ = nullptr;
    TreeInput* treeInput_ = nullptr;
    PageExport* pageExport_ = nullptr;  // owned by the command assembly
    ClipAreaList* clipAreaList_ = nullptr;
    int splitterLeft_ = DesignedSplitterLeft;
    bool keepOnTop_ = false;
    bool libraryReadOnly_ = false;  // commands that change the library are greyed out
    bool syncingSelection_ = false;
    bool closePending_ = false;
    bool ending_ = false;
    bool painted_ = false;
    std::optional<QRect> wantedFrame_;  // the outer rectangle still to be matched once the frame is known
    QSize sizeGiven_;                   // the inner size given with it
    bool revealSelection_ = false;
    QTimer* treeColumnTimer_ = nullptr;
};

}  // namespace quelmora
