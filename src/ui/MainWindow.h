#pragma once
// The main window: toolbar "工具条", status bar "状态条", tree "树型框", splitter "分隔条" and the tab control
// "选择夹" with the text pane, the page pane and the clip area. The widgets only bind their events to the shell.
#include <QMainWindow>
#include <QString>
#include <memory>

#include "app/CommandRouter.h"
#include "app/MainLayout.h"
#include "app/ProgramShell.h"
#include "library/UserPrompts.h"

class QListWidget;
class QSystemTrayIcon;
class QTabWidget;
class QToolBar;
class QTreeView;

namespace quelmora {

class ActionTable;
class ClipArea;
class ClipAreaCommands;
class ClipAreaList;
class ClipboardCommands;
class QtClipboard;
class CodeTextEdit;
class CodeTreeModel;
class MessageBoxPrompts;
class PageBrowser;
class SplitterBar;
class StatusPanels;
class TreeInput;
class WindowMenus;

class MainWindow : public QMainWindow, public ShellWindow, public WindowLayoutView, public TreeControl {
    Q_OBJECT
public:
    // prompts answers the message boxes instead of the user when given (tests).
    MainWindow(const QString& runDirectory, PagePane::PageContent pageContent, UserPrompts* prompts = nullptr);
    ~MainWindow() override;

    // Start-up once the window exists; show the window afterwards.
    void Start();
    void BringToFront();

    ProgramShell& Shell() { return *shell_; }
    QTreeView* Tree() const { return tree_; }
    CodeTreeModel* TreeModel() const { return treeModel_; }
    CodeTextEdit* TextPaneWidget() const { return textPane_; }
    PageBrowser* PagePaneWidget() const { return pageBrowser_; }
    QTabWidget* Tabs() const { return tabs_; }
    QToolBar* Toolbar() const { return toolbar_; }
    StatusPanels& Panels() { return *panels_; }
    QWidget* SplitterWidget() const;
    QSystemTrayIcon* TrayIcon() const { return tray_; }
    // The commands of the menus, the toolbar and the keys, and what shows them.
    CommandRouter& Router() { return router_; }
    ActionTable& Actions() { return *actions_; }
    WindowMenus& Menus() { return *menus_; }
    UserPrompts& Prompts();
    // The clipboard commands and the clip area with its commands.
    ClipboardCommands& CopyPaste() { return *clipboardCommands_; }
    ClipArea& Clips() { return *clipArea_; }
    ClipAreaCommands& ClipCommands() { return *clipAreaCommands_; }
    QListWidget* ClipList() const { return clipList_; }

    // Commands of the window; the menus, toolbar and keys bind to these.
    void ExitProgram() { shell_->ExitProgram(); }
    void ToggleToolbar() { shell_->Layout().ToggleToolbar(); }
    void ToggleStatusBar() { shell_->Layout().ToggleStatusBar(); }
    void ToggleKeepOnTop() { shell_->Layout().ToggleKeepOnTop(); }
    void OnSplitterDragged(int left) { shell_->Layout().OnSplitterDragged(left); }
    void ShowAbout();
    void OpenRunDirectory();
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

    // TreeControl
    void SetLabelEditingAllowed(bool allowed) override;
    void FocusTree() override;

signals:
    // Shutdown has run; the program may end.
    void ShutDownFinished();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildWidgets();
    void BindTree();
    void BuildCommands();
    void BindCommands();    // CommandBindings.cpp
    void BuildClipboard();  // ClipboardBindings.cpp
    void DropClipboard();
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
    PageBrowser* pageBrowser_ = nullptr;
    QListWidget* clipList_ = nullptr;
    std::unique_ptr<StatusPanels> panels_;
    QSystemTrayIcon* tray_ = nullptr;
    std::unique_ptr<ProgramShell> shell_;
    CodeTreeModel* treeModel_ = nullptr;
    CommandRouter router_;
    ActionTable* actions_ = nullptr;
    WindowMenus* menus_ = nullptr;
    TreeInput* treeInput_ = nullptr;
    std::unique_ptr<QtClipboard> clipboard_;
    std::unique_ptr<ClipArea> clipArea_;
    std::unique_ptr<ClipboardCommands> clipboardCommands_;
    std::unique_ptr<ClipAreaCommands> clipAreaCommands_;
    ClipAreaList* clipAreaList_ = nullptr;
    int splitterLeft_ = DesignedSplitterLeft;
    bool keepOnTop_ = false;
    bool syncingSelection_ = false;
    bool closePending_ = false;
};

}  // namespace quelmora
