/*
 * Builds the find dialog from fixed-position controls and keeps the shared SearchOptions in step
 * with them. ShowOptions copies the options into the controls once, BindControls then writes every
 * click or edit straight back, and the destructor saves them. Find all runs in slices:
 * StartOrStopFindAll creates the FindAll run, a zero-interval timer calls StepFindAll until the
 * run stops, and EndFindAll restores the button and reports the status. FoundListModel shows the
 * run's hits as they grow. FindWindowOpener keeps at most one window. During a long search it
 * installs LongSearchGuard on the whole application, so only Escape and the find button act.
 */
#include "ui/FindWindow.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <chrono>

#include "search/SearchOptions.h"
#include "ui/FoundList.h"
#include "ui/GbkInputValidator.h"
#include "ui/QtText.h"
#include "ui/ShownTextLog.h"

namespace quelmora {
namespace {

// Creates a widget whose constructor takes a caption and a parent, names it and fixes its
// geometry. The parent owns the widget, so the returned pointer is never deleted by the caller.
template <typename Widget>
Widget* Place(QWidget* parent, const char* name, const QString& caption, int left, int top, int width, int height) {
    auto* widget = new Widget(caption, parent);
    widget->setObjectName(UiText(name));
    widget->setGeometry(left, top, width, height);
    return widget;
}

// The window's size once it shows the list of find all, and the room the list takes below the controls.
constexpr int ListedWidth = 640;
// ShowFoundList grows the 370 by 140 window to at least 640 by 460. ListTop lies just below the
// lowest control, which ends at 113 + 24 = 137.
constexpr int ListedHeight = 460;
constexpr int ListTop = 146;
constexpr int StatusHeight = 32;  // two lines: a refused pattern is quoted in it

// The application's event filter while a long search runs between the windows' events: input would run other
// commands inside the search, so it is dropped, except Escape, which stops the search, and the find button.
class LongSearchGuard : public QObject {
public:
    // window_ is a QPointer, so if the find window is deleted during the search, the guard sees
    // null rather than a dangling pointer.
    LongSearchGuard(FindCommands& find, QPointer<FindWindow> window) : find_(find), window_(std::move(window)) {}

protected:
    // Because the guard is installed on the application, returning true drops the event for every
    // object of every window; returning false lets it through.
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::ShortcutOverride:
                event->accept();  // the key goes to the widget as a key press, not to a command's shortcut
                return true;
            case QEvent::KeyPress:
                // Every key press returns true, so Escape stops the search and no key at all
                // reaches a widget.
                if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) find_.StopSearch();
                return true;
            case QEvent::KeyRelease:
            case QEvent::Shortcut:
            case QEvent::Wheel:
            case QEvent::ContextMenu:
            case QEvent::Drop:
                return true;
            case QEvent::Close:
                event->ignore();  // the program ends after the search, not inside it
                return true;
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
                // A window passes the click on to its widgets, where it is judged.
                if (watched->isWindowType()) return false;
                // A click reaches a widget only if that widget is the find window's find button,
                // looked up by object name on each click. Clicks on every other widget are
                // dropped, and so are all clicks once the window is gone.
                return !(window_ && watched == window_->findChild<QPushButton*>(QStringLiteral("按钮查找")));
            default:
                return false;
        }
    }

private:
    FindCommands& find_;
    QPointer<FindWindow> window_;
};

}  // namespace

// The options are shown before any signal is connected. Filling the text box therefore emits
// textChanged with nothing listening, and nothing is written back into the options.
FindWindow::FindWindow(QWidget* owner, FindCommands& find, SettingsAccess& settings)
    : QDialog(owner), find_(find), settings_(settings) {
    setObjectName(UiText("FindWindow"));
    setWindowTitle(UiText("查找"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // The size stays fixed until ShowFoundList lifts the limits.
    setFixedSize(ClientWidth, ClientHeight);
    BuildControls();
    BuildFoundList();
    ShowOptions();
    BindControls();
    textBox_->setFocus();
}

// The timer is stopped and the model detached before the run is freed, because the model holds a
// raw pointer to the run. The options are saved last.
FindWindow::~FindWindow() {
    findAllTimer_->stop();
    foundModel_->SetFind(nullptr);
    findAll_.reset();
    WriteSearchOptions(settings_, find_.Options());
}

void FindWindow::BuildControls() {
    QFont font = this->font();
    // The font is set on the dialog before the children exist, so every control created below
    // inherits the 12-pixel size.
    font.setPixelSize(12);
    setFont(font);

    Place<QLabel>(this, "标签1", UiText("查找对象："), 8, 8, 60, 20);
    namesBox_ = Place<QCheckBox>(this, "选择框项目", UiText("节点(&X)"), 80, 8, 64, 20);
    codeBox_ = Place<QCheckBox>(this, "选择框代码", UiText("代码(&D)"), 184, 8, 72, 20);
    Place<QLabel>(this, "标签3", UiText("查找模式："), 8, 34, 60, 20);
    plainButton_ = Place<QRadioButton>(this, "单选框常规", UiText("常规(&C)"), 80, 34, 72, 20);
    wildcardButton_ = Place<QRadioButton>(this, "单选框通配符", UiText("通配符(&T)"), 184, 34, 98, 20);
    regexButton_ = Place<QRadioButton>(this, "单选框正则", UiText("正则(&Z)"), 281, 34, 72, 20);
    Place<QLabel>(this, "标签2", UiText("查找内容："), 8, 60, 60, 20);
    textBox_ = new QLineEdit(this);
    textBox_->setObjectName(UiText("编辑框内容"));
    textBox_->setGeometry(80, 60, 176, 20);
    auto* guard = new GbkInputValidator(textBox_);
    textBox_->setValidator(guard);
    // The validator is parented to the text box. Its signal is connected to the window's own
    // signal, so the window re-emits every refused character.
    connect(guard, &GbkInputValidator::UnencodableTyped, this, &FindWindow::UnencodableTyped);
    findButton_ = Place<QPushButton>(this, "按钮查找", UiText("查找(&K)"), 280, 58, 64, 24);
    findButton_->setDefault(true);  // Enter in the text box searches
    Place<QLabel>(this, "标签4", UiText("查找选项："), 8, 88, 60, 20);
    caseBox_ = Place<QCheckBox>(this, "选择框区分大小写", UiText("区分大小写(&Q)"), 80, 88, 104, 20);
    exactBox_ = Place<QCheckBox>(this, "选择框精确匹配", UiText("精确匹配(&P)"), 184, 88, 93, 20);
    Place<QLabel>(this, "标签5", UiText("通配正则："), 8, 117, 60, 20);
    multilineBox_ = Place<QCheckBox>(this, "选择框匹配多行", UiText("匹配多行(&P)"), 80, 117, 104, 20);
    globalBox_ = Place<QCheckBox>(this, "选择框全局匹配", UiText("全局匹配(&J)"), 184, 117, 93, 20);
    positionLink_ = Place<QLabel>(this, "超级链接框1", UiText("<a href=\"#\">关于查找位置</a>"), 280, 113, 80, 24);
    positionLink_->setTextFormat(Qt::RichText);
    positionLink_->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    allButton_ = Place<QPushButton>(this, "按钮全部", UiText("全部(&A)"), 280, 86, 64, 24);
    // Without auto-default, focusing the all button does not take the default role from the find
    // button, so Enter keeps searching.
    allButton_->setAutoDefault(false);
}

void FindWindow::BuildFoundList() {
    foundModel_ = new FoundListModel(this);
    foundView_ = new QTreeView(this);
    foundView_->setObjectName(UiText("列表框全部"));
    foundView_->setModel(foundModel_);
    foundView_->setItemDelegate(new MarkedTextDelegate(foundView_));
    foundView_->setRootIsDecorated(false);
    foundView_->setUniformRowHeights(true);
    foundView_->setAllColumnsShowFocus(true);
    foundView_->setSelectionMode(QAbstractItemView::SingleSelection);
    foundView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    foundView_->header()->setStretchLastSection(true);
    foundView_->setColumnWidth(FoundListModel::ItemColumn, 56);
    foundView_->setColumnWidth(FoundListModel::NameColumn, 170);
    foundView_->setColumnWidth(FoundListModel::LineNumberColumn, 40);
    foundView_->installEventFilter(this);
    foundView_->hide();
    foundStatus_ = new QLabel(this);
    foundStatus_->setObjectName(UiText("标签全部状态"));
    foundStatus_->setTextFormat(Qt::PlainText);
    foundStatus_->setWordWrap(true);
    foundStatus_->hide();
    findAllTimer_ = new QTimer(this);
    findAllTimer_->setInterval(0);  // the next slice as soon as the window's pending events are done
}

// The list appears below the controls the first time it is needed; the window can then be resized.
void FindWindow::ShowFoundList() {
    // Only the first call resizes; later calls keep whatever size the user has chosen.
    if (foundView_->isVisible()) return;
    // With a minimum height of 146 + 120 = 266, the list keeps 266 - 146 - 32 - 8 = 80 pixels of
    // rows.
    setMinimumSize(ClientWidth, ListTop + 120);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // std::max keeps a window that is already larger than 640 by 460.
    resize(std::max(width(), ListedWidth), std::max(height(), ListedHeight));
    foundView_->show();
    foundStatus_->show();
}

void FindWindow::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    const int w = width() - 16;
    // The status takes the bottom 32 pixels above a 4-pixel margin, and the list gets the rest. At
    // a height of 460 the list is 460 - 146 - 32 - 8 = 274 high and 16 pixels narrower than the
    // window.
    foundView_->setGeometry(8, ListTop, w, std::max(0, height() - ListTop - StatusHeight - 8));
    foundStatus_->setGeometry(8, height() - StatusHeight - 4, w, StatusHeight);
}

// Enter on a row selects its node; it must not reach the dialog, whose default button would search.
bool FindWindow::eventFilter(QObject* watched, QEvent* event) {
    // This filter is installed on foundView_ in BuildFoundList. Other events and watched objects
    // go to QDialog.
    if (watched == foundView_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter with no current row is still swallowed.
            if (foundView_->currentIndex().isValid()) ShowFoundRow(foundView_->currentIndex().row());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void FindWindow::StartOrStopFindAll() {
    // A press while a run is going stops it. Otherwise a fresh run replaces the previous one.
    if (findAll_ && findAll_->Running()) {
        findAll_->Stop();
        EndFindAll();
        return;
    }
    ShowFoundList();
    // The model is detached before findAll_ is reassigned, because the assignment frees the old
    // run that the model still points to.
    foundModel_->SetFind(nullptr);
    findAll_ = find_.StartFindAll();
    // A change to hits already listed repaints every row. New rows are announced separately
    // through TakeNewHits.
    findAll_->SetHitsChangedHandler([this] { foundModel_->RefreshAll(); });
    foundModel_->SetFind(findAll_.get());
    foundStatus_->setText(ToQString(findAll_->StatusText()));
    // A run that is already over right after it starts is ended at once; the timer never starts.
    if (!findAll_->Running()) {
        EndFindAll();
        return;
    }
    allButton_->setText(UiText("停止(&S)"));
    findAllTimer_->start();
}

void FindWindow::StepFindAll() {
    if (!findAll_) return;
    // Each step searches for about slice_ before returning. Hits it added are then announced as
    // new rows.
    findAll_->Step(slice_);
    foundModel_->TakeNewHits();
    if (!findAll_->Running()) {
        EndFindAll();
        return;
    }
    foundStatus_->setText(ToQString(findAll_->StatusText()));
}

// Both stopping and finishing end here. TakeNewHits picks up rows found in the last slice, the
// final status is shown and logged, and the button reads the find-all caption again.
void FindWindow::EndFindAll() {
    findAllTimer_->stop();
    foundModel_->TakeNewHits();
    foundStatus_->setText(ToQString(findAll_->StatusText()));
    LogShownText(QStringLiteral("found"), foundStatus_->text());
    allButton_->setText(UiText("全部(&A)"));
    emit FindAllEnded();
}

// Any column would serve for the index, because the model returns ItemRole for every column. A row
// out of range gives an invalid index and does nothing.
void FindWindow::ShowFoundRow(int row) {
    const QModelIndex index = foundModel_->index(row, 0);
    if (!index.isValid()) return;
    const int item = index.data(FoundListModel::ItemRole).toInt();
    // A hit whose node has been deleted reports so in the status instead of selecting anything.
    if (item == NoItem) {
        foundStatus_->setText(UiText("这个节点已不在树中。"));
        return;
    }
    find_.ShowFound(item);
}

void FindWindow::ShowSearching(bool searching) {
    findButton_->setText(searching ? UiText("停止(&S)") : UiText("查找(&K)"));
}

void FindWindow::ShowOptions() {
    const SearchOptions& o = find_.Options();
    namesBox_->setChecked(NamesBoxChecked(o.target));
    codeBox_->setChecked(CodeBoxChecked(o.target));
    // Any mode other than Regex or Wildcard is shown as plain.
    if (o.mode == SearchMode::Regex) {
        regexButton_->setChecked(true);
    } else if (o.mode == SearchMode::Wildcard) {
        wildcardButton_->setChecked(true);
    } else {
        plainButton_->setChecked(true);
    }
    textBox_->setText(ToQString(o.text));
    caseBox_->setChecked(o.caseSensitive);
    exactBox_->setChecked(o.exactMatch);
    multilineBox_->setChecked(o.multiline);
    globalBox_->setChecked(o.globalMatch);
}

void FindWindow::BindControls() {
    SearchOptions& o = find_.Options();
    // Either box recomputes the target from both boxes. o is a reference to the options held by
    // find_, so these lambdas write into the options directly.
    auto target = [this, &o] { o.target = TargetFromBoxes(namesBox_->isChecked(), codeBox_->isChecked()); };
    connect(namesBox_, &QCheckBox::clicked, this, target);
    connect(codeBox_, &QCheckBox::clicked, this, target);
    auto mode = [this, &o] {
        // Regex is chosen when neither of the first two buttons is checked.
        o.mode = plainButton_->isChecked()      ? SearchMode::Plain
                 : wildcardButton_->isChecked() ? SearchMode::Wildcard
                                                : SearchMode::Regex;
    };
    for (QRadioButton* button : {plainButton_, wildcardButton_, regexButton_}) {
        connect(button, &QRadioButton::clicked, this, mode);
    }
    // The pointer to member lets one helper bind all four boolean options. Each click re-reads
    // find_.Options() and sets the named field.
    auto option = [this](QCheckBox* box, bool SearchOptions::*field) {
        connect(box, &QCheckBox::clicked, this, [this, field](bool checked) { find_.Options().*field = checked; });
    };
    option(caseBox_, &SearchOptions::caseSensitive);
    option(exactBox_, &SearchOptions::exactMatch);
    option(multilineBox_, &SearchOptions::multiline);
    option(globalBox_, &SearchOptions::globalMatch);
    // Every edit, including each keystroke, replaces o.text with the converted text.
    connect(textBox_, &QLineEdit::textChanged, this, [&o](const QString& text) { o.text = FromQString(text); });
    // During a long search the guard lets this click through, and RunFind is called again while
    // the search runs.
    connect(findButton_, &QPushButton::clicked, this, [this] { find_.RunFind(); });
    connect(positionLink_, &QLabel::linkActivated, this, [this] { find_.ShowPositionNote(); });
    connect(allButton_, &QPushButton::clicked, this, &FindWindow::StartOrStopFindAll);
    connect(findAllTimer_, &QTimer::timeout, this, &FindWindow::StepFindAll);
    connect(foundView_, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) { ShowFoundRow(index.row()); });
}

// Closing here deletes the window, so its destructor still writes the settings.
FindWindowOpener::~FindWindowOpener() {
    Close();
}

void FindWindowOpener::ShowFindWindow(bool modal) {
    // Nothing opens until Attach has been called.
    if (find_ == nullptr) return;
    if (window_) {
        if (window_->isMinimized()) window_->showNormal();
        window_->show();
        window_->raise();
        window_->activateWindow();
        return;
    }
    window_ = new FindWindow(owner_, *find_, settings_);
    // On close the window deletes itself and window_ turns null, so the next call builds a new
    // window from the current options.
    window_->setAttribute(Qt::WA_DeleteOnClose);
    // The window is the connection's context, so the relay goes with the window. The relay
    // forwards only while a handler is set.
    QObject::connect(window_.data(), &FindWindow::UnencodableTyped, window_.data(), [this](uint character) {
        if (unencodable_) unencodable_(static_cast<char32_t>(character));
    });
    if (modal) {
        window_->exec();  // deletes the window as it ends
    } else {
        window_->show();
    }
}

void FindWindowOpener::Close() {
    // Deleting a null QPointer's data does nothing when no window is open.
    delete window_.data();
}

void FindWindowOpener::BeginLongSearch() {
    // Without a guard, EndLongSearch returns before restoring the cursor, so the override cursor
    // pushed below is only ever popped after it was pushed here.
    if (find_ == nullptr) return;
    // The guard takes window_ as it is now, for its check on the find button.
    inputGuard_ = std::make_unique<LongSearchGuard>(*find_, window_);
    QCoreApplication::instance()->installEventFilter(inputGuard_.get());
    QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    if (window_) window_->ShowSearching(true);
}

void FindWindowOpener::LetEventsRun() {
    // Pending events run here, each one passing through the guard installed by BeginLongSearch.
    QCoreApplication::processEvents();
}

void FindWindowOpener::EndLongSearch() {
    if (!inputGuard_) return;
    QCoreApplication::instance()->removeEventFilter(inputGuard_.get());
    inputGuard_.reset();
    QGuiApplication::restoreOverrideCursor();
    if (window_) window_->ShowSearching(false);
}

}  // namespace quelmora
