#include "ui/MainWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QFontDatabase>
#include <QHeaderView>
#include <QLayout>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QQuickWidget>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>
#include <functional>

#include "app/AppTexts.h"
#include "app/CurrentNode.h"
#include "clip/ClipTexts.h"
#include "ui/ActionTable.h"
#include "ui/ChineseInterface.h"
#include "ui/ClipAreaList.h"
#include "ui/CodeTextEdit.h"
#include "ui/CodeTreeModel.h"
#include "ui/FileDialogs.h"
#include "ui/FindWindow.h"
#include "ui/HistoryBackupsDialog.h"
#include "ui/Icons.h"
#include "ui/Menus.h"
#include "ui/MessageBoxPrompts.h"
#include "ui/PageBrowser.h"
#include "ui/PageExport.h"
#include "ui/QtClipboard.h"
#include "ui/QtText.h"
#include "ui/StatusPanels.h"
#include "ui/TextInputWindow.h"
#include "ui/TreeBranchStyle.h"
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

QFont TreeFont() {
    // "宋体" where it is installed, else the CJK font the system has.
    QFont font;
    font.setFamilies({UiText("宋体"), QStringLiteral("SimSun"), QStringLiteral("NSimSun"),
                      QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Serif CJK SC"),
                      QStringLiteral("WenQuanYi Zen Hei"), QStringLiteral("AR PL UMing CN")});
    font.setPixelSize(12);
    return font;
}

QString WindowCaption(bool readOnly = false) {
    return QStringLiteral("%1 %2  ").arg(QLatin1String(texts::ProductName), QLatin1String(texts::ProductVersion())) +
           (readOnly ? UiText("（只读）  ") : QString()) +
           UiText("—— 制作：林墨舟  IDE仿真模块：苏晓岩  https://quelmora.example/");
}

}  // namespace

MainWindow::MainWindow(const QString& runDirectory, PagePane::PageContent pageContent, UserPrompts* prompts,
                       FileDialogs* dialogs)
    : runDirectory_(runDirectory), prompts_(prompts), messageBoxes_(std::make_unique<MessageBoxPrompts>(this)) {
    // A close asked for while a message box waits for an answer happens once it has been answered.
    messageBoxes_->SetAnsweredHandler([this] {
        if (!closePending_) return;
        closePending_ = false;
        QTimer::singleShot(0, this, &QWidget::close);
    });
    BuildWidgets();
    shell_ = std::make_unique<ProgramShell>(QFile::encodeName(runDirectory_).toStdString(),
                                            ShellViews{*this, *this, *textPane_, *panels_, *this, *this, Prompts()},
                                            std::move(pageContent));
    BindTree();
    BuildCommands(dialogs);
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
    delete clipAreaList_;
    clipAreaList_ = nullptr;
    findWindows_.reset();  // an open find window writes its settings while the settings file still stands
    tree_->setModel(nullptr);
    delete treeModel_;
    treeModel_ = nullptr;
    pageExport_ = nullptr;
    commands_.reset();
    shell_.reset();
}

void MainWindow::BuildWidgets() {
    setWindowTitle(WindowCaption());
    setWindowIcon(WindowIcon());
    resize(DesignedWindowWidth, DesignedWindowHeight);

    toolbar_ = addToolBar(UiText("工具条"));
    toolbar_->setObjectName(UiText("工具条"));
    toolbar_->setMovable(false);
    toolbar_->setFloatable(false);
    toolbar_->setIconSize(QSize(16, 16));
    toolbar_->toggleViewAction()->setEnabled(false);  // shown and hidden by the layout only

    statusBar()->setObjectName(UiText("状态条"));
    statusBar()->setSizeGripEnabled(false);
    panels_ = std::make_unique<StatusPanels>(statusBar());

    client_ = new QWidget(this);
    setCentralWidget(client_);
    client_->installEventFilter(this);

    tree_ = new QTreeView(client_);
    tree_->setObjectName(UiText("树型框"));
    tree_->setHeaderHidden(true);
    tree_->setRootIsDecorated(true);
    tree_->setUniformRowHeights(true);
    tree_->setIconSize(QSize(16, 16));
    tree_->setFont(TreeFont());
    tree_->setSelectionMode(QAbstractItemView::SingleSelection);
    tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Connecting lines, and names never shortened to "…": a deep or long item widens the column and the tree
    // scrolls sideways.
    tree_->setStyle(new TreeBranchStyle(tree_));
    tree_->setTextElideMode(Qt::ElideNone);
    tree_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    tree_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    tree_->header()->setStretchLastSection(false);
    tree_->header()->setSectionResizeMode(QHeaderView::Fixed);
    tree_->viewport()->installEventFilter(this);
    treeColumnTimer_ = new QTimer(this);
    treeColumnTimer_->setSingleShot(true);
    treeColumnTimer_->setInterval(0);
    connect(treeColumnTimer_, &QTimer::timeout, this, &MainWindow::FitTreeColumn);

    splitter_ = new SplitterBar(client_, [this](int left) { OnSplitterDragged(left); });
    splitter_->setObjectName(UiText("分隔条"));

    tabs_ = new QTabWidget(client_);
    tabs_->setObjectName(UiText("选择夹"));
    textPane_ = new CodeTextEdit();
    textPane_->setObjectName(UiText("编辑框"));
    textPane_->setReadOnly(true);  // until a node or the root item is shown: typing would reach no node
    textPane_->setFont(WithChineseFace(textPane_->font()));  // lines with Chinese as high as the others
    // The page view itself comes once the window has been painted (MakePageBrowser). A web view draws into a
    // texture where the platform has OpenGL, which the whole window must be made for: this hidden stand-in of the
    // same kind has the window made so from the start, else adding the view later would make the window anew, and
    // the window manager would place it again.
    pageTab_ = new QWidget();
    auto* pageLayout = new QVBoxLayout(pageTab_);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageStandIn_ = new QQuickWidget(pageTab_);
    pageStandIn_->hide();
    clipList_ = new QListWidget();
    clipList_->setObjectName(UiText("列表框"));
    clipList_->setFont(WithChineseFace(clipList_->font()));  // one row height for Latin and Chinese names
    clipList_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    clipList_->setFlow(QListView::TopToBottom);  // fills column after column, as a multi-column list box
    clipList_->setWrapping(true);
    clipList_->setResizeMode(QListView::Adjust);
    tabs_->addTab(textPane_, UiText("文本显示"));
    tabs_->addTab(pageTab_, UiText("网页显示"));
    tabs_->addTab(clipList_, UiText("剪辑区"));
}

void MainWindow::BindTree() {
    treeModel_ = new CodeTreeModel(shell_->Tree(), this);
    treeModel_->SetRenameHandler(
        [this](int item, const std::string& text) { shell_->Commands().OnNodeRenamed(item, text); });
    treeModel_->SetMoveHandler(
        [this](int item, int newParent, int row) { return shell_->Commands().MoveNode(item, newParent, row); });
    tree_->setModel(treeModel_);
    tree_->setDragDropMode(QAbstractItemView::InternalMove);
    tree_->setDropIndicatorShown(true);
    auto* labels = new TreeLabelDelegate(tree_);
    tree_->setItemDelegate(labels);
    connect(labels, &TreeLabelDelegate::EditCancelled, this, [this](const QModelIndex& index) {
        shell_->Commands().OnNodeRenameCancelled(treeModel_->ItemIndex(index));
    });
    connect(labels, &TreeLabelDelegate::UnencodableTyped, this,
            [this](uint character) { shell_->Flash().ShowStatusMessage(cliptexts::UnencodableInputText(character)); });
    // The view's current row is the selection once it is selected too. The view makes its first row current,
    // unselected, when it gets the focus with nothing selected, which is no choice of the user's and must not
    // select the root; a click makes its row current first and selects it right after.
    auto selectionFromView = [this] {
        if (syncingSelection_) return;
        const QModelIndex current = tree_->selectionModel()->currentIndex();
        if (current.isValid() && !tree_->selectionModel()->isSelected(current)) return;
        const int item = treeModel_->ItemIndex(current);
        if (item != shell_->Tree().Selected()) shell_->Tree().Select(item);
    };
    connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this, selectionFromView);
    connect(tree_->selectionModel(), &QItemSelectionModel::selectionChanged, this, selectionFromView);
    connect(treeModel_, &CodeTreeModel::SelectionRequested, this, [this](const QModelIndex& index) {
        syncingSelection_ = true;
        if (index.isValid()) {
            tree_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
            tree_->scrollTo(index);
            revealSelection_ = true;  // sideways too, once the column has its width
            treeColumnTimer_->start();
        } else {
            tree_->selectionModel()->clear();
        }
        syncingSelection_ = false;
    });
    // A node moved up or down keeps its selection; it stays in view as it goes.
    connect(treeModel_, &QAbstractItemModel::rowsMoved, this, [this] {
        const QModelIndex current = tree_->selectionModel()->currentIndex();
        if (current.isValid()) tree_->scrollTo(current);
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
    // What the tree shows changed: its column is fitted again once the change is over.
    auto refit = [this] { treeColumnTimer_->start(); };
    connect(tree_, &QTreeView::expanded, treeColumnTimer_, refit);
    connect(tree_, &QTreeView::collapsed, treeColumnTimer_, refit);
    connect(treeModel_, &QAbstractItemModel::rowsInserted, treeColumnTimer_, refit);
    connect(treeModel_, &QAbstractItemModel::rowsRemoved, treeColumnTimer_, refit);
    connect(treeModel_, &QAbstractItemModel::modelReset, treeColumnTimer_, refit);
    connect(treeModel_, &QAbstractItemModel::dataChanged, treeColumnTimer_, refit);
    connect(tree_->verticalScrollBar(), &QScrollBar::valueChanged, treeColumnTimer_, refit);
}

void MainWindow::BuildCommands(FileDialogs* dialogs) {
    if (dialogs == nullptr) {
        systemDialogs_ = std::make_unique<SystemFileDialogs>();
        dialogs = systemDialogs_.get();
    }
    clipboard_ = std::make_unique<QtClipboard>();
    findWindows_ = std::make_unique<FindWindowOpener>(this, shell_->Settings());
    textInput_ = std::make_unique<WindowTextInput>(this, *dialogs, Prompts());
    folderChooser_ = std::make_unique<DialogFolderChooser>(this, *dialogs);
    // The page-file commands lay the page out with the web engine: made here, from what the assembly feeds them.
    auto makePageFile = [this](PageFeed feed) -> std::unique_ptr<PageFileCommands> {
        auto askPath = [this](const QString& suggested, const QString& filter) {
            return QFileDialog::getSaveFileName(this, QString(), runDirectory_ + QLatin1Char('/') + suggested, filter);
        };
        std::unique_ptr<PageExport> made = MakePageExport(std::move(feed), std::move(askPath));
        pageExport_ = made.get();
        return made;
    };
    commands_ = std::make_unique<CommandAssembly>(
        *shell_, CommandViews{*this, *textPane_, *clipboard_, Prompts(), *textInput_, *findWindows_, *folderChooser_,
                              std::move(makePageFile)});
    BindCommandWidgets();
}

void MainWindow::BindCommandWidgets() {
    findWindows_->Attach(commands_->Find());
    // Characters GBK cannot hold are refused where they are entered; panel 2 names them, as for a paste.
    findWindows_->SetUnencodableHandler(
        [this](char32_t character) { shell_->Flash().ShowStatusMessage(cliptexts::UnencodableInputText(character)); });
    textInput_->SetRefusedInputHandler(
        [this](const std::string& message) { shell_->Flash().ShowStatusMessage(message); });

    clipAreaList_ = new ClipAreaList(commands_->Clips(), clipList_, tabs_, this);
    // The pane's own paste (Ctrl + V while it has the focus) refuses what the paste command refuses, as it says.
    connect(textPane_, &CodeTextEdit::UnencodableRefused, this, [this](int line, uint character) {
        shell_->Flash().ShowStatusMessage(cliptexts::UnencodableClipboardText(line, character));
    });
    connect(textPane_, &CodeTextEdit::NotUnicodeRefused, this,
            [this] { shell_->Flash().ShowStatusMessage(cliptexts::NotUnicodeClipboardText()); });
    connect(textPane_, &CodeTextEdit::UnencodableTyped, this,
            [this](uint character) { shell_->Flash().ShowStatusMessage(cliptexts::UnencodableInputText(character)); });

    actions_ = new ActionTable(commands_->Router(), this);
    menus_ = new WindowMenus(*actions_, this);
    menus_->FillToolbar(toolbar_);
    // What a menu shows is brought up to date as it opens, whatever changed the state since.
    connect(menus_->FileMenu(), &QMenu::aboutToShow, actions_, &ActionTable::Refresh);
    treeInput_ = new TreeInput(tree_, clipList_, *actions_, *menus_, this);
    treeInput_->WatchTextPane(textPane_);
    treeInput_->SetDoubleClickHandler([this] { commands_->ClipCommands().OnTreeDoubleClick(); });
}

TextInput& MainWindow::TextInputs() {
    return *textInput_;
}

UserPrompts& MainWindow::Prompts() {
    return prompts_ != nullptr ? *prompts_ : *messageBoxes_;
}

void MainWindow::Start() {
    // Where the window opens when no place is stored: big enough for the whole toolbar and a useful page.
    toolbar_->adjustSize();
    constexpr int FrameAllowance = 16;
    SetOuterRect(FirstStartRect(ScreenAreas(), toolbar_->sizeHint().width() + FrameAllowance));
    shell_->OnMainWindowCreated();
    LayoutMainWindow();
    actions_->Refresh();  // the check marks as the settings left them
}

void MainWindow::EndSession() {
    if (ending_ || shell_->IsShutDown()) return;
    ending_ = true;
    // An open text input window is cancelled without its question about a changed text; the remark stays as it was.
    textInput_->Abandon();
    if (messageBoxes_->Waiting()) {
        // The handler that asked goes on with the answer that changes nothing, then the window closes.
        closePending_ = true;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<QDialog*>(widget); dialog != nullptr && dialog->isVisible())
                dialog->reject();
        }
        return;
    }
    close();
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

PageBrowser* MainWindow::PagePaneWidget() {
    MakePageBrowser();
    return pageBrowser_;
}

void MainWindow::MakePageBrowser() {
    if (pageBrowser_ != nullptr || shell_ == nullptr || shell_->IsShutDown()) return;
    pageBrowser_ = new PageBrowser(pageTab_);
    pageBrowser_->setObjectName(UiText("网页框"));
    pageTab_->layout()->addWidget(pageBrowser_);
    if (actions_ != nullptr)
        pageBrowser_->SetContextActions({actions_->Action(Command::SavePage), actions_->Action(Command::CopyPageAsHtml),
                                         actions_->Action(Command::ExportPagePdf)});
    delete pageStandIn_;
    pageStandIn_ = nullptr;
    if (!pageFile_.empty()) pageBrowser_->PageFileChanged(pageFile_);
}

void MainWindow::PageComing(const std::string& code) {
    if (pageBrowser_ != nullptr) pageBrowser_->PageComing(code);
}

void MainWindow::PageFileChanged(const std::string& path) {
    pageFile_ = path;
    if (pageBrowser_ != nullptr) pageBrowser_->PageFileChanged(path);
}

void MainWindow::FitTreeColumn() {
    const QAbstractItemView* view = tree_;  // the tree's own size hint, reached through its public base
    const int wanted = std::max(tree_->viewport()->width(), view->sizeHintForColumn(0));
    if (tree_->header()->sectionSize(0) != wanted) tree_->header()->resizeSection(0, wanted);
    if (!std::exchange(revealSelection_, false)) return;
    // A selected item deep in the tree is scrolled to sideways, as a tree control shows it: its icon near the
    // left edge when it lies out of sight. The view sets the same scroll range a moment later.
    QScrollBar* sideways = tree_->horizontalScrollBar();
    sideways->setRange(0, std::max(wanted - tree_->viewport()->width(), 0));
    const QRect item = tree_->visualRect(tree_->currentIndex());
    if (!item.isEmpty() && (item.left() < 0 || item.left() > tree_->viewport()->width() * 2 / 3)) {
        sideways->setValue(sideways->value() + item.left() - tree_->indentation());
    }
}

void MainWindow::OpenRunDirectory() {
    QDesktopServices::openUrl(QUrl::fromLocalFile(runDirectory_));
}

void MainWindow::OpenHistoryBackups() {
    HistoryBackupsDialog::Open(shell_->Backups(), this);
}

void MainWindow::LayoutMainWindow() {
    const MainLayoutGeometry g = quelmora::LayoutMainWindow(client_->width(), client_->height(), 0, 0, splitterLeft_);
    auto place = [](QWidget* widget, const LayoutRect& r) { widget->setGeometry(r.left, r.top, r.width, r.height); };
    place(splitter_, g.splitter);
    place(tree_, g.tree);
    place(tabs_, g.tabs);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == client_ && event->type() == QEvent::Resize) {
        LayoutMainWindow();
        // Back from maximised to the size it opened with: the stored outer rectangle is matched now.
        if (wantedFrame_ && painted_ && State() == WindowState::Normal)
            QTimer::singleShot(0, this, &MainWindow::MatchWantedFrame);
    }
    if (event->type() == QEvent::Resize && tree_ != nullptr && watched == tree_->viewport()) treeColumnTimer_->start();
    if (watched == client_ && event->type() == QEvent::Paint && !painted_) {
        // The window is on the screen: its frame is known now, and the web engine may start.
        painted_ = true;
        QTimer::singleShot(0, this, [this] {
            MatchWantedFrame();
            MakePageBrowser();
        });
    }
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
    libraryReadOnly_ = true;
    if (actions_ != nullptr) actions_->Refresh();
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
    if (!ending_ && !shell_->ConfirmClose()) {
        event->ignore();
        return;
    }
    findWindows_->Close();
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
    // Changing the flags makes the window anew, and hides it. A maximised or minimised window is made anew at its
    // normal place first and then put back in its state, so the window manager knows where to restore it to.
    const Qt::WindowStates states = windowState();
    const bool notNormal = (states & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen)) != 0;
    const QRect normal = normalGeometry();
    setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    if (notNormal && normal.isValid()) {
        setWindowState(Qt::WindowNoState);
        setGeometry(normal);
        if (wasVisible) show();
        setWindowState(states);
        return;
    }
    if (wasVisible) show();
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
    // Until the window manager has framed the window, its outer rectangle is the one it was given; a window resized
    // since has the rectangle it shows.
    const bool matching = wantedFrame_ && (State() != WindowState::Normal || size() == sizeGiven_);
    const QRect frame = matching ? *wantedFrame_ : frameGeometry();
    return {frame.x(), frame.y(), frame.width(), frame.height()};
}

void MainWindow::SetOuterRect(const LayoutRect& rect) {
    const QRect frame(rect.left, rect.top, std::max(rect.width, 1), std::max(rect.height, 1));
    if (painted_) {
        wantedFrame_ = frame;
        sizeGiven_ = size();
        MatchWantedFrame();
        return;
    }
    // Not on the screen yet: the window manager is asked to put the frame's corner at the stored place, and the
    // inner size is the outer one less the frame as far as it is known now. Under X the frame is known only once
    // the window manager has framed the window; the size is matched exactly then (MatchWantedFrame).
    QMargins margins;
    if (QWindow* handle = windowHandle(); handle != nullptr && testAttribute(Qt::WA_WState_Created)) {
        margins = handle->frameMargins();
        handle->setFramePosition(frame.topLeft());
    } else {
        move(frame.topLeft());  // before the platform window exists, a move places the frame
    }
    resize(std::max(frame.width() - margins.left() - margins.right(), 1),
           std::max(frame.height() - margins.top() - margins.bottom(), 1));
    sizeGiven_ = size();
    wantedFrame_ = frame;
}

void MainWindow::MatchWantedFrame() {
    // Opened maximised: the stored rectangle is matched once the window is restored to it.
    if (wantedFrame_ && State() == WindowState::Maximised) return;
    // Resized since (by the user, or the program): that size holds.
    if (!wantedFrame_ || State() != WindowState::Normal || size() != sizeGiven_) {
        wantedFrame_.reset();
        return;
    }
    const QRect wanted = *wantedFrame_;
    wantedFrame_.reset();
    const QRect frame = frameGeometry();
    if (frame == wanted) return;
    const QRect inner = geometry();
    const QMargins margins(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                           frame.bottom() - inner.bottom());
    const QRect target = wanted.marginsRemoved(margins);
    setGeometry(target.x(), target.y(), std::max(target.width(), 1), std::max(target.height(), 1));
}

std::vector<LayoutRect> MainWindow::ScreenAreas() const {
    std::vector<LayoutRect> areas;
    auto add = [&areas](const QScreen* screen) {
        const QRect r = screen->availableGeometry();
        areas.push_back({r.x(), r.y(), r.width(), r.height()});
    };
    if (const QScreen* primary = QGuiApplication::primaryScreen()) add(primary);
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen != QGuiApplication::primaryScreen()) add(screen);
    }
    return areas;
}

void MainWindow::SetLabelEditingAllowed(bool allowed) {
    tree_->setEditTriggers(allowed ? (QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked)
                                   : QAbstractItemView::NoEditTriggers);
}

void MainWindow::FocusTree() {
    tree_->setFocus();
}

}  // namespace quelmora
