#include "ui/MainWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFile>
#include <QFontDatabase>
#include <QHeaderView>
#include <QLayout>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <QUrl>
#include <functional>

#include "app/AppTexts.h"
#include "app/CurrentNode.h"
#include "clip/ClipArea.h"
#include "clip/ClipAreaCommands.h"
#include "clip/ClipboardCommands.h"
#include "ui/ActionTable.h"
#include "ui/ClipAreaList.h"
#include "ui/CodeTextEdit.h"
#include "ui/CodeTreeModel.h"
#include "ui/Icons.h"
#include "ui/Menus.h"
#include "ui/MessageBoxPrompts.h"
#include "ui/PageBrowser.h"
#include "ui/QtClipboard.h"
#include "ui/QtText.h"
#include "ui/StatusPanels.h"
#include "ui/TreeInput.h"
#include "ui/TreeLabelDelegate.h"

namespace quelmora {

// The splitter "分隔条": a thin bar between the tree and the tabs that reports where it is dragged to.
class SplitterBar : public QWidget {
public:
    SplitterBar(QWidget* parent, std::function<void(int)> dragged) : QWidget(parent), dragged_(std::move(dragged)) {
        setCursor(Qt::SplitHCursor);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) grabOffset_ = event->position().toPoint().x();
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (!(event->buttons() & Qt::LeftButton)) return;
        const int left = mapToParent(event->position().toPoint()).x() - grabOffset_;
        dragged_(std::max(left, 0));
    }

private:
    std::function<void(int)> dragged_;
    int grabOffset_ = 0;
};

namespace {

QString Text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

QFont TreeFont() {
    // "宋体" where it is installed, else the CJK font the system has.
    QFont font;
    font.setFamilies({Text("宋体"), QStringLiteral("SimSun"), QStringLiteral("NSimSun"),
                      QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Serif CJK SC"),
                      QStringLiteral("WenQuanYi Zen Hei"), QStringLiteral("AR PL UMing CN")});
    font.setPixelSize(12);
    return font;
}

QString WindowCaption(bool readOnly = false) {
    return QStringLiteral("%1 %2  ").arg(QLatin1String(texts::ProductName), QLatin1String(texts::ProductVersion)) +
           (readOnly ? Text("（只读）  ") : QString()) +
           Text("—— 制作：林墨舟  IDE仿真模块：苏晓岩  https://quelmora.example/");
}

}  // namespace

MainWindow::MainWindow(const QString& runDirectory, PagePane::PageContent pageContent, UserPrompts* prompts)
    : runDirectory_(runDirectory), prompts_(prompts), messageBoxes_(std::make_unique<MessageBoxPrompts>(this)) {
    // A close asked for while a message box waits for an answer happens once it has been answered.
    messageBoxes_->SetAnsweredHandler([this] {
        if (!closePending_) return;
        closePending_ = false;
        QTimer::singleShot(0, this, &QWidget::close);
    });
    BuildWidgets();
    shell_ = std::make_unique<ProgramShell>(
        QFile::encodeName(runDirectory_).toStdString(),
        ShellViews{*this, *this, *textPane_, *panels_, *this, *pageBrowser_, Prompts()}, std::move(pageContent));
    BindTree();
    BuildClipboard();
    BuildCommands();
    connect(textPane_, &CodeTextEdit::ContentChanged, this, [this] { shell_->OnTextPaneChanged(); });
    connect(tabs_, &QTabWidget::tabBarClicked, this, [this](int index) {
        if (index >= 0) shell_->OnTabClicked(index);
    });
}

MainWindow::~MainWindow() {
    // The shell owns the code tree the model watches and the library the widgets write to: both go first.
    disconnect(textPane_, nullptr, this, nullptr);
    delete treeInput_;  // no key or click reaches a command while the widgets go
    treeInput_ = nullptr;
    DropClipboard();
    tree_->setModel(nullptr);
    delete treeModel_;
    treeModel_ = nullptr;
    shell_.reset();
}

void MainWindow::BuildWidgets() {
    setWindowTitle(WindowCaption());
    setWindowIcon(WindowIcon());
    resize(DesignedWindowWidth, DesignedWindowHeight);

    toolbar_ = addToolBar(Text("工具条"));
    toolbar_->setObjectName(Text("工具条"));
    toolbar_->setMovable(false);
    toolbar_->setFloatable(false);
    toolbar_->setIconSize(QSize(16, 16));
    toolbar_->toggleViewAction()->setEnabled(false);  // shown and hidden by the layout only

    statusBar()->setObjectName(Text("状态条"));
    statusBar()->setSizeGripEnabled(false);
    panels_ = std::make_unique<StatusPanels>(statusBar());

    client_ = new QWidget(this);
    setCentralWidget(client_);
    client_->installEventFilter(this);

    tree_ = new QTreeView(client_);
    tree_->setObjectName(Text("树型框"));
    tree_->setHeaderHidden(true);
    tree_->setRootIsDecorated(true);
    tree_->setUniformRowHeights(true);
    tree_->setIconSize(QSize(16, 16));
    tree_->setFont(TreeFont());
    tree_->setSelectionMode(QAbstractItemView::SingleSelection);
    tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);

    splitter_ = new SplitterBar(client_, [this](int left) { OnSplitterDragged(left); });
    splitter_->setObjectName(Text("分隔条"));

    tabs_ = new QTabWidget(client_);
    tabs_->setObjectName(Text("选择夹"));
    textPane_ = new CodeTextEdit();
    textPane_->setObjectName(Text("编辑框"));
    pageBrowser_ = new PageBrowser();
    pageBrowser_->setObjectName(Text("网页框"));
    clipList_ = new QListWidget();
    clipList_->setObjectName(Text("列表框"));
    clipList_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    clipList_->setFlow(QListView::TopToBottom);  // fills column after column, as a multi-column list box
    clipList_->setWrapping(true);
    clipList_->setResizeMode(QListView::Adjust);
    tabs_->addTab(textPane_, Text("文本显示"));
    tabs_->addTab(pageBrowser_, Text("网页显示"));
    tabs_->addTab(clipList_, Text("剪辑区"));
}

void MainWindow::BindTree() {
    treeModel_ = new CodeTreeModel(shell_->Tree(), this);
    treeModel_->SetRenameHandler(
        [this](int item, const std::string& text) { shell_->Commands().OnNodeRenamed(item, text); });
    tree_->setModel(treeModel_);
    auto* labels = new TreeLabelDelegate(tree_);
    tree_->setItemDelegate(labels);
    connect(labels, &TreeLabelDelegate::EditCancelled, this, [this](const QModelIndex& index) {
        shell_->Commands().OnNodeRenameCancelled(treeModel_->ItemIndex(index));
    });
    connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
        if (syncingSelection_) return;
        const int item = treeModel_->ItemIndex(current);
        if (item != shell_->Tree().Selected()) shell_->Tree().Select(item);
    });
    connect(treeModel_, &CodeTreeModel::SelectionRequested, this, [this](const QModelIndex& index) {
        syncingSelection_ = true;
        if (index.isValid()) {
            tree_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
            tree_->scrollTo(index);
        } else {
            tree_->selectionModel()->clear();
        }
        syncingSelection_ = false;
    });
    connect(treeModel_, &CodeTreeModel::ExpandRequested, this,
            [this](const QModelIndex& index, bool expanded) { tree_->setExpanded(index, expanded); });
    connect(treeModel_, &CodeTreeModel::LabelEditRequested, this, [this](const QModelIndex& index) {
        // The label opens where it is: a new node under a folder is edited while the selection stays put.
        tree_->setFocus();
        tree_->scrollTo(index);
        tree_->edit(index);
    });
    connect(tree_, &QTreeView::expanded, this,
            [this](const QModelIndex& index) { shell_->Commands().OnNodeExpanding(treeModel_->ItemIndex(index)); });
    connect(tree_, &QTreeView::collapsed, this,
            [this](const QModelIndex& index) { shell_->Commands().OnNodeCollapsing(treeModel_->ItemIndex(index)); });
}

void MainWindow::BuildCommands() {
    BindCommands();
    actions_ = new ActionTable(router_, this);
    menus_ = new WindowMenus(*actions_, this);
    menus_->FillToolbar(toolbar_);
    // What a menu shows is brought up to date as it opens, whatever changed the state since.
    connect(menus_->FileMenu(), &QMenu::aboutToShow, actions_, &ActionTable::Refresh);
    treeInput_ = new TreeInput(tree_, clipList_, *actions_, *menus_, this);
    treeInput_->SetDoubleClickHandler([this] { clipAreaCommands_->OnTreeDoubleClick(); });
}

UserPrompts& MainWindow::Prompts() {
    return prompts_ != nullptr ? *prompts_ : *messageBoxes_;
}

void MainWindow::Start() {
    shell_->OnMainWindowCreated();
    LayoutMainWindow();
    actions_->Refresh();  // the check marks as the settings left them
}

void MainWindow::BringToFront() {
    if (isMinimized()) showNormal();
    show();
    raise();
    activateWindow();
}

QWidget* MainWindow::SplitterWidget() const {
    return splitter_;
}

void MainWindow::ShowAbout() {
    Prompts().ShowMessage(texts::AboutText(), MessageButtons::Ok, MessageIcon::None);
}

void MainWindow::OpenRunDirectory() {
    QDesktopServices::openUrl(QUrl::fromLocalFile(runDirectory_));
}

void MainWindow::LayoutMainWindow() {
    const MainLayoutGeometry g = quelmora::LayoutMainWindow(client_->width(), client_->height(), 0, 0, splitterLeft_);
    auto place = [](QWidget* widget, const LayoutRect& r) { widget->setGeometry(r.left, r.top, r.width, r.height); };
    place(splitter_, g.splitter);
    place(tree_, g.tree);
    place(tabs_, g.tabs);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == client_ && event->type() == QEvent::Resize) LayoutMainWindow();
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::SelectTab(int index) {
    tabs_->setCurrentIndex(index);
}

void MainWindow::ShareImageList() {
    // The tree, the status bar, the menus and the toolbar all draw from the one ImageList(); nothing to hand on.
}

void MainWindow::ShowLibraryReadOnly() {
    setWindowTitle(WindowCaption(true));
}

void MainWindow::ShowTrayIcon() {
    if (tray_ != nullptr || !QSystemTrayIcon::isSystemTrayAvailable()) return;
    tray_ = new QSystemTrayIcon(WindowIcon(), this);
    tray_->setToolTip(ToQString(texts::TrayTip()));
    connect(tray_, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) { OnTrayActivated(static_cast<int>(reason)); });
    tray_->show();
}

void MainWindow::OnTrayActivated(int reason) {
    switch (static_cast<QSystemTrayIcon::ActivationReason>(reason)) {
        case QSystemTrayIcon::Trigger:
            shell_->OnTrayEvent(TrayLeftClick);
            break;
        case QSystemTrayIcon::DoubleClick:
            shell_->OnTrayEvent(TrayDoubleClick);
            break;
        case QSystemTrayIcon::Context:
            shell_->OnTrayEvent(TrayRightClick);
            break;
        default:
            break;
    }
}

void MainWindow::SetWindowVisible(bool visible) {
    setVisible(visible);
}

void MainWindow::DestroyWindow() {
    close();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (messageBoxes_->Waiting()) {
        // A message box is waiting for an answer inside some handler: shut down once it has returned.
        closePending_ = true;
        event->ignore();
        return;
    }
    if (!shell_->ConfirmClose()) {
        event->ignore();
        return;
    }
    shell_->OnMainWindowDestroying();
    if (tray_ != nullptr) tray_->hide();
    event->accept();
    emit ShutDownFinished();
}

void MainWindow::SetToolbarVisible(bool visible) {
    toolbar_->setVisible(visible);
    if (layout() != nullptr) layout()->activate();
    LayoutMainWindow();
}

void MainWindow::SetStatusBarVisible(bool visible) {
    statusBar()->setVisible(visible);
    if (layout() != nullptr) layout()->activate();
    LayoutMainWindow();
}

void MainWindow::SetKeepOnTop(bool onTop) {
    keepOnTop_ = onTop;
    if (KeptOnTop() == onTop) return;
    const bool wasVisible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    if (wasVisible) show();  // changing the flags hides a window
}

bool MainWindow::KeptOnTop() const {
    return windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

void MainWindow::SetSplitterLeft(int left) {
    splitterLeft_ = left;
    LayoutMainWindow();
}

WindowState MainWindow::State() const {
    if (isMinimized()) return WindowState::Minimised;
    if (isMaximized()) return WindowState::Maximised;
    return WindowState::Normal;
}

void MainWindow::SetState(WindowState state) {
    Qt::WindowStates states = windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
    if (state == WindowState::Maximised) states |= Qt::WindowMaximized;
    if (state == WindowState::Minimised) states |= Qt::WindowMinimized;
    setWindowState(states);
}

LayoutRect MainWindow::OuterRect() const {
    const QRect frame = frameGeometry();
    return {frame.x(), frame.y(), frame.width(), frame.height()};
}

void MainWindow::SetOuterRect(const LayoutRect& rect) {
    // The frame's size is known only once the platform window exists.
    if (!testAttribute(Qt::WA_WState_Created)) create();
    const QRect frame = frameGeometry();
    const int frameWidth = frame.width() - width();
    const int frameHeight = frame.height() - height();
    move(rect.left, rect.top);
    resize(std::max(rect.width - frameWidth, 1), std::max(rect.height - frameHeight, 1));
}

void MainWindow::SetLabelEditingAllowed(bool allowed) {
    tree_->setEditTriggers(allowed ? (QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked)
                                   : QAbstractItemView::NoEditTriggers);
}

void MainWindow::FocusTree() {
    tree_->setFocus();
}

}  // namespace quelmora
