/*
 * A dialog that asks for a text, a password or a list of file names, built from a
 * TextInputRequest. The constructor places the controls at design positions, fills them from the
 * request, sizes the window and then lays it out; LayOut runs again on each resize, measuring the
 * prompt with PromptHeight so the input area takes the room between it and the button row.
 * Confirm, Cancel and closes by the frame all end in done, which keeps Text() as the result only
 * when confirmed. WindowTextInput runs one such window per AskText and turns its
 * unencodable-character reports into messages; Abandon cancels the window it has open.
 */
#include "ui/TextInputWindow.h"

#include <QCloseEvent>
#include <QFile>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

#include "clip/ClipTexts.h"
#include "library/LibraryTexts.h"
#include "store/LibraryFiles.h"
#include "text/GbkText.h"
#include "ui/CodeTextEdit.h"
#include "ui/FileDialogs.h"
#include "ui/MessageBoxPrompts.h"
#include "ui/QtText.h"

namespace quelmora {
namespace {

QTextOption PromptWrapping() {
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);  // as the prompt box wraps
    return option;
}

// One line of the prompt as the font draws it: Chinese falls back to a face whose lines may be taller than the
// font's own, so the taller of the two counts, for every line alike.
int PromptLineHeight(const QFont& font) {
    QTextLayout layout(UiText("汉Ag"), font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    // With no valid line the font's own metrics decide; the height is rounded up so a fractional
    // line never loses a pixel.
    const qreal chinese = line.isValid() ? line.height() : 0;
    return static_cast<int>(std::ceil(std::max<qreal>(chinese, QFontMetrics(font).height())));
}

// The prompt's height in the prompt box: its lines, wrapped at limit pixels as the box wraps them, each
// PromptLineHeight high. An empty line still counts as one.
int PromptHeight(const QString& prompt, const QFont& font, int limit) {
    int lines = 0;
    // Each '\n' starts a paragraph laid out on its own; "a\nb" gives at least two lines, and a
    // trailing '\n' adds an empty paragraph that still counts as one.
    for (const QString& paragraph : prompt.split(QLatin1Char('\n'))) {
        QTextLayout layout(paragraph, font);
        layout.setTextOption(PromptWrapping());
        layout.beginLayout();
        int count = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // The width is kept at least 1 pixel even when the window's inner width is 0.
            line.setLineWidth(std::max(limit, 1));
            ++count;
        }
        layout.endLayout();
        lines += std::max(count, 1);
    }
    return lines * PromptLineHeight(font);
}

// The prompt box: read-only text at exactly PromptLineHeight pixels a line, as the layout measures it.
class PromptBox : public QPlainTextEdit {
public:
    explicit PromptBox(QWidget* parent) : QPlainTextEdit(parent) {}

    void SetPrompt(const QString& text) {
        setPlainText(text);
        QTextCursor cursor(document());
        cursor.select(QTextCursor::Document);
        QTextBlockFormat format;
        // Every block gets this fixed height so the drawn lines match what PromptHeight counted;
        // it must follow setPlainText, as it formats the blocks that exist.
        format.setLineHeight(PromptLineHeight(font()), QTextBlockFormat::FixedHeight);
        cursor.mergeBlockFormat(format);
    }
};

// Paths reach the file functions in the local file system's encoding from QFile::encodeName, not
// in GBK.
std::string PathBytes(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

}  // namespace

// When the prompts are message boxes, the Over(this) result is used so its boxes sit over this
// dialog; any other UserPrompts is used as given. prompts_ reads ownPrompts_, so ownPrompts_ must
// be initialised first.
TextInputWindow::TextInputWindow(QWidget* owner, const TextInputRequest& request, FileDialogs& dialogs,
                                 UserPrompts& prompts)
    : QDialog(owner),
      request_(request),
      dialogs_(dialogs),
      ownPrompts_(dynamic_cast<MessageBoxPrompts*>(&prompts) != nullptr
                      ? dynamic_cast<MessageBoxPrompts*>(&prompts)->Over(this)
                      : nullptr),
      prompts_(ownPrompts_ != nullptr ? *ownPrompts_ : prompts) {
    setObjectName(UiText("TextInputWindow"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    resize(DesignClientWidth, DesignClientHeight);
    BuildControls();

    // CRLF becomes a single '\n' so PromptHeight's split on '\n' sees no stray '\r'.
    static_cast<PromptBox*>(promptBox_)->SetPrompt(ToQString(ReplaceText(request_.prompt, "\r\n", "\n")));
    setWindowTitle(ToQString(request_.caption));
    // The password box must take the text area's place before SetAreaText, which writes into
    // whichever of the two is in use.
    if (request_.inputMode == TextInputMode::Password) UsePasswordArea();
    SetAreaText(request_.initialText);
    textArea_->SetReadOnly(request_.inputMode == TextInputMode::ReadOnly);

    if (request_.selectMode) {
        openButton_->setText(UiText("选择(&X)..."));
        // The tag decides what a left click on the open button does: "1" reads a file into the
        // area, "0" chooses file names; a right click does the other.
        openTag_ = QStringLiteral("0");
    } else {
        openButton_->setText(UiText("打开(&D)..."));
        openTag_ = QStringLiteral("1");
    }
    saveButton_->setVisible(!request_.selectMode);
    confirmed_ = false;
    // SizeFromRequest measures the prompt box's text, so the prompt must already be set; LayOut
    // then places the controls in the final size.
    SizeFromRequest();
    if (owner != nullptr && owner->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) {
        setWindowFlag(Qt::WindowStaysOnTopHint, true);
    }
    LayOut();
    Area()->setFocus();
}

void TextInputWindow::BuildControls() {
    QFont font = this->font();
    font.setPixelSize(12);
    setFont(font);

    promptBox_ = new PromptBox(this);
    promptBox_->setObjectName(UiText("编辑框提示"));
    promptBox_->setReadOnly(true);
    promptBox_->setFrameShape(QFrame::NoFrame);
    promptBox_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    promptBox_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    promptBox_->document()->setDocumentMargin(0);
    promptBox_->setFocusPolicy(Qt::ClickFocus);
    QPalette palette = promptBox_->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    promptBox_->setPalette(palette);
    // These positions are the design layout; LayOut replaces the prompt's and the area's once the
    // window's size is known.
    promptBox_->setGeometry(5, PromptTop, DesignPromptWidth, 40);

    textArea_ = new CodeTextEdit(this);
    textArea_->setObjectName(UiText("编辑框输入区"));
    textArea_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    textArea_->setFrameShape(QFrame::StyledPanel);
    textArea_->setFrameShadow(QFrame::Sunken);
    textArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QPalette white = textArea_->palette();
    white.setColor(QPalette::Base, Qt::white);
    textArea_->setPalette(white);
    textArea_->setGeometry(5, 50, 467, 222);
    // The filter lets HandleTextAreaKey take the Ctrl shortcuts before the text area sees them.
    textArea_->installEventFilter(this);
    connect(textArea_, &CodeTextEdit::UnencodableRefused, this, &TextInputWindow::UnencodableRefused);
    connect(textArea_, &CodeTextEdit::UnencodableTyped, this,
            [this](uint character) { emit UnencodableRefused(0, character); });

    container_ = new QWidget(this);
    container_->setObjectName(UiText("外形框按钮容器"));
    container_->setGeometry(5, 272, 467, ContainerHeight);

    auto button = [this](const char* name, const QString& caption, int left, int width) {
        auto* b = new QPushButton(caption, container_);
        b->setObjectName(UiText(name));
        b->setGeometry(left, 5, width, 25);
        b->setAutoDefault(false);
        return b;
    };
    openButton_ = button("按钮打开文件", UiText("打开(&D)..."), 0, 75);
    saveButton_ = button("按钮另存文件", UiText("另存到(&L)..."), 83, 96);
    confirmButton_ = button("按钮确认", UiText("确认(&1)"), 282, 90);
    cancelButton_ = button("按钮取消", UiText("取消(&2)"), 379, 88);
    // Right clicks on the open button are caught in eventFilter, as clicked is connected for the
    // left button only.
    openButton_->installEventFilter(this);

    connect(openButton_, &QPushButton::clicked, this, [this] { OpenButtonClicked(false); });
    connect(saveButton_, &QPushButton::clicked, this, [this] { Save(); });
    connect(confirmButton_, &QPushButton::clicked, this, [this] { Confirm(); });
    connect(cancelButton_, &QPushButton::clicked, this, [this] { Cancel(); });
}

// The window's own size from the request's client width and text area height, when they are given.
void TextInputWindow::SizeFromRequest() {
    int width = DesignClientWidth;
    int height = DesignClientHeight;
    const int w = request_.clientWidth;
    // The 10 is a 5-pixel margin on each side: a client width of 400 gives a 410-wide window.
    if (w != 0) width = w + 10;
    if (request_.textAreaHeight != 0) {
        // Without a client width the prompt wraps at the design width. Example: a prompt of two
        // 14-pixel lines and an area of 200 give 28 + 200 + ContainerHeight + 10.
        const int limit = w != 0 ? w : DesignPromptWidth;
        height = PromptHeight(promptBox_->toPlainText(), promptBox_->font(), limit) + request_.textAreaHeight +
                 ContainerHeight + 10;
    }
    resize(std::max(width, 1), std::max(height, 1));
}

void TextInputWindow::LayOut() {
    const int W = width();
    const int H = height();
    const int inner = std::max(W - 10, 0);
    const int containerTop = H - ContainerHeight;
    container_->setGeometry(5, containerTop, inner, ContainerHeight);
    // Buttons keep their own width and y: cancel is right-aligned in the container, confirm sits 5
    // pixels left of it, open and save stay where they were built.
    const int cancelLeft = inner - cancelButton_->width();
    cancelButton_->move(cancelLeft, cancelButton_->y());
    confirmButton_->move(cancelLeft - 5 - confirmButton_->width(), confirmButton_->y());

    const QString prompt = promptBox_->toPlainText();
    const int promptHeight = PromptHeight(prompt, promptBox_->font(), inner);
    promptBox_->setGeometry(5, PromptTop, inner, promptHeight);
    // An empty prompt is hidden and the area starts 7 pixels from the top; otherwise 7 pixels
    // below the prompt. Its height is floored at 0 when the window is shorter than prompt and
    // button row.
    const int t = prompt.isEmpty() ? 0 : PromptTop + promptHeight;
    Area()->setGeometry(5, t + 7, inner, std::max(containerTop - (t + 7), 0));
    promptBox_->setVisible(!prompt.isEmpty());
}

void TextInputWindow::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    LayOut();
}

std::string TextInputWindow::Text() const {
    // The password box's QString goes through FromQString; the text area gives its GBK text
    // itself.
    return passwordArea_ != nullptr ? FromQString(passwordArea_->text()) : textArea_->Text();
}

// A password is typed into a one-line box that shows a mark for every character; it takes the text area's place.
void TextInputWindow::UsePasswordArea() {
    passwordArea_ = new QLineEdit(this);
    passwordArea_->setEchoMode(QLineEdit::Password);
    passwordArea_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    passwordArea_->installEventFilter(this);
    auto* guard = new GbkInputValidator(passwordArea_);
    passwordArea_->setValidator(guard);
    connect(guard, &GbkInputValidator::UnencodableTyped, this,
            [this](uint character) { emit UnencodableRefused(0, character); });
    textArea_->hide();
    // The input area's object name moves to the widget in use, so that name always finds the box
    // that takes the text.
    textArea_->setObjectName(QString());
    passwordArea_->setObjectName(UiText("编辑框输入区"));
}

QWidget* TextInputWindow::Area() const {
    return passwordArea_ != nullptr ? static_cast<QWidget*>(passwordArea_) : textArea_;
}

void TextInputWindow::SetAreaText(const std::string& text) {
    if (passwordArea_ != nullptr) {
        passwordArea_->setText(ToQString(text));
        return;
    }
    textArea_->SetText(text);
}

void TextInputWindow::OpenButtonClicked(bool rightButton) {
    // Tag "1" with a left click, or tag "0" with a right click, reads a file; the other two cases
    // choose file names.
    const bool readsFile = (openTag_ == QStringLiteral("1")) != rightButton;
    if (readsFile) {
        ReadFile();
    } else {
        ChooseFileNames();
    }
}

void TextInputWindow::ReadFile() {
    const QString title = openTag_ == QStringLiteral("1") ? UiText("读入文本：") : UiText("选择文件名：");
    const QString path = dialogs_.OpenFileName(this, title, UiText("Win文本(*.txt);;所有文档(*)"));
    if (path.isEmpty()) return;
    std::string content;
    if (!ReadWholeFile(PathBytes(path), content)) content.clear();  // an unreadable file gives the empty text
    // The text stops at the first NUL byte, so a binary file shows only what comes before it.
    const std::size_t zero = content.find('\0');
    if (zero != std::string::npos) content.resize(zero);
    SetAreaText(content);
}

void TextInputWindow::ChooseFileNames() {
    const QStringList paths =
        dialogs_.OpenFileNames(this, UiText("请选择文件名（允许多个连选）："), UiText("全部文件(*);;TXT文件(*.txt)"));
    if (paths.isEmpty()) return;
    std::string text = Text();
    for (const QString& path : paths) {
        // Names are added after the text already there, each on its own CRLF-separated line; no
        // separator comes first when the area was empty.
        if (!text.empty()) text += "\r\n";
        text += FromQString(path);
    }
    SetAreaText(text);
    // The cursor goes to the end so the last added name is in view.
    if (passwordArea_ == nullptr) textArea_->moveCursor(QTextCursor::End);
}

void TextInputWindow::Save() {
    // Ctrl+S also reaches here, so a hidden save button in select mode must stop the save.
    if (saveButton_->isHidden()) return;
    const QString path = dialogs_.SaveFileName(this, UiText("另存编辑框中的文本数据到文件："),
                                               UiText("Win文本(*.txt);;所有文档(*)"), QStringLiteral("txt"));
    if (path.isEmpty()) return;
    const bool written = ReplaceFile(PathBytes(path), Text(), Durability::Synced);
    prompts_.ShowMessage(FromQString(written ? UiText("写出成功！") : UiText("写出失败！")), MessageButtons::Ok,
                         MessageIcon::Information, texts::MessageCaption());
}

void TextInputWindow::Confirm() {
    // finishing_ marks the end as chosen, so a close event that comes afterwards does not ask
    // about discarding changes.
    confirmed_ = true;
    finishing_ = true;
    done(Accepted);
}

void TextInputWindow::Cancel() {
    finishing_ = true;
    done(Rejected);
}

void TextInputWindow::done(int result) {
    // The result is taken while the widgets still exist; a cancel or close leaves it empty even
    // when the text was changed.
    result_ = confirmed_ ? Text() : std::string();
    QDialog::done(result);
}

// Escape and the window manager's close come here: both are closes by the frame, which ask.
void TextInputWindow::reject() {
    close();
}

void TextInputWindow::closeEvent(QCloseEvent* event) {
    // The question is asked only when the text differs from the request's initial text; any answer
    // but Yes keeps the window open.
    if (!finishing_ && Text() != request_.initialText &&
        prompts_.ShowMessage(FromQString(UiText("您已经对文档做了修改，请问真的要放弃吗？")), MessageButtons::YesNo,
                             MessageIcon::Question, texts::MessageCaption()) != MessageAnswer::Yes) {
        event->ignore();
        return;
    }
    finishing_ = true;
    event->accept();
    done(Rejected);
}

bool TextInputWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == openButton_ && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // A release counts only inside the button, as a click would; the event is eaten so the
        // button does nothing more with it.
        if (mouse->button() == Qt::RightButton && openButton_->rect().contains(mouse->position().toPoint())) {
            OpenButtonClicked(true);
            return true;
        }
    }
    // Comparing with Area() routes keys from the password box when it is in use, and ignores the
    // hidden text area.
    if (watched == Area() && event->type() == QEvent::KeyPress) {
        if (HandleTextAreaKey(static_cast<QKeyEvent*>(event))) return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Ctrl + A, S, O and Enter, with Ctrl the only modifier held.
bool TextInputWindow::HandleTextAreaKey(QKeyEvent* event) {
    // The keypad flag is masked so Ctrl with the keypad's Enter still confirms, while
    // Ctrl+Shift+S, for one, is passed on.
    if ((event->modifiers() & ~Qt::KeypadModifier) != Qt::ControlModifier) return false;
    switch (event->key()) {
        case Qt::Key_A:
            if (passwordArea_ != nullptr) {
                passwordArea_->selectAll();
            } else {
                textArea_->selectAll();
            }
            return true;
        case Qt::Key_S:
            Save();
            return true;
        case Qt::Key_O:
            OpenButtonClicked(false);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            Confirm();
            return true;
        default:
            return false;
    }
}

WindowTextInput::WindowTextInput(QWidget* owner, FileDialogs& dialogs, UserPrompts& prompts)
    : owner_(owner), dialogs_(dialogs), prompts_(prompts) {}

bool WindowTextInput::AskText(const TextInputRequest& request) {
    result_.clear();
    // An invisible request returns false with an empty result and shows no window.
    if (!request.visible) return false;
    TextInputWindow window(owner_.data(), request, dialogs_, prompts_);
    // A modal request blocks only the owner's window chain; any other blocks the whole
    // application.
    window.setWindowModality(request.modal ? Qt::WindowModal : Qt::ApplicationModal);
    // open_ points at the window only while exec runs, so Abandon can reach it from code run
    // inside that loop.
    open_ = &window;
    QObject::connect(&window, &TextInputWindow::UnencodableRefused, &window, [this](int line, uint character) {
        if (!refused_) return;
        refused_(line == 0 ? cliptexts::UnencodableInputText(character)
                           : cliptexts::UnencodableClipboardText(line, character));
    });
    window.exec();
    open_ = nullptr;
    // Result and Confirmed are read after exec returns, before the window on the stack is
    // destroyed.
    result_ = window.Result();
    return window.Confirmed();
}

bool WindowTextInput::Abandon() {
    // With no window open, or one already hidden, nothing happens; otherwise it is cancelled as
    // the cancel button does, without asking.
    if (open_ == nullptr || !open_->isVisible()) return false;
    open_->Cancel();
    return true;
}

}  // namespace quelmora
