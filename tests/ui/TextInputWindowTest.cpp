// The text input window offscreen: what AskText returns, the question on a close by the frame, its layout,
// its keys and buttons, reading and saving files, and the remark command that uses it.
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "WindowTestSupport.h"
#include "interaction/TextInput.h"
#include "library/NodeRemarks.h"
#include "ui/CodeTextEdit.h"
#include "ui/MessageBoxPrompts.h"
#include "ui/QtText.h"
#include "ui/StatusPanels.h"
#include "ui/TextInputWindow.h"

using namespace quelmora;
using namespace quelmora::testing;

namespace {

// Looks up a child of the given type by its object name, searching the whole widget tree below
// `window`. The names are UTF-8 literals, so they are converted with `fromUtf8`. The result is
// null when no child of that type carries the name.
template <typename Widget>
Widget* Control(QWidget* window, const char* name) {
    return window->findChild<Widget*>(QString::fromUtf8(name));
}

// The text area is looked up as a `CodeTextEdit`. In password mode the control with this name is a
// `QLineEdit` (see `readOnlyAndPasswordInput`), so this returns null there, and those checks use
// `Control<QLineEdit>` instead.
CodeTextEdit* TextArea(QWidget* window) {
    return Control<CodeTextEdit>(window, "编辑框输入区");
}

// Left click by default. The right button matters for the open button, which then chooses file
// names in normal mode and reads a file in select mode.
void Click(QWidget* window, const char* button, Qt::MouseButton mouse = Qt::LeftButton) {
    QTest::mouseClick(Control<QPushButton>(window, button), mouse);
}

// Typed at the cursor, as an input method hands over Chinese text.
void Type(QWidget* window, const QString& text) {
    // `insertPlainText` inserts at the current cursor and replaces any selection, without going
    // through key events. Tests that mean to append to the initial text move the cursor to the end
    // first.
    TextArea(window)->insertPlainText(text);
}

// A window on its own (not waited for), with scripted boxes and dialogs.
struct Shown {
    // The window keeps references to `dialogs` and `boxes`. These members are declared before
    // `window`, so they are built before it and outlive it, since members are constructed in
    // declaration order and destroyed in reverse.
    explicit Shown(TextInputRequest request = {}) : window(nullptr, request, dialogs, boxes) {
        window.show();
        // Kept as a flag because a constructor cannot fail a test; callers check it with `QVERIFY`
        // where exposure matters.
        exposed = QTest::qWaitForWindowExposed(&window);
    }
    // Tests may put answers in front of the agreeing default. After `{MessageAnswer::No}` is used
    // up, the next question lets the window close.
    ScriptedPrompts boxes{ScriptedPrompts::Agreeing()};
    ScriptedDialogs dialogs;
    TextInputWindow window;
    bool exposed = false;
};

// `initialText` holds GBK bytes, so the UTF-8 literal is converted. Every other field keeps its
// default, including the default prompt text checked in `theDesignedLayout`.
TextInputRequest Request(const char* initialUtf8) {
    TextInputRequest request;
    request.initialText = Gbk(initialUtf8);
    return request;
}

}  // namespace

// Every private slot runs as a test function. A slot ending in `_data` supplies the rows for the
// slot of the same name.
class TextInputWindowTest : public QObject {
    Q_OBJECT
private slots:
    void askTextReturnsWhatTheWindowEndedWith_data();
    void askTextReturnsWhatTheWindowEndedWith();
    void aChangedTextAsksBeforeAFrameClose();
    void theDesignedLayout();
    void theRequestedClientWidthAndTextAreaHeight();
    void promptHeightFollowsItsMeasuredLines();
    void itsMessageBoxesBelongToItAndGiveTheKeyboardBack();
    void theOpenButtonReadsAFileUpToItsFirstZeroByte();
    void chosenFileNamesGoOnePerLine();
    void saveWritesTheBytesAndSaysHowItWent();
    void keysWithCtrlAlone();
    void readOnlyAndPasswordInput();
    void staysOnTopWithItsOwner();
    void aRemarkEditedInTheWindow();
};

// Each row appends `typed` to the initial "旧的", then ends the window. For example, "confirm" gives
// "旧的" + "备注" = "旧的备注" and AskText returns true. "cancel" types "x" yet returns false with an
// empty result.
void TextInputWindowTest::askTextReturnsWhatTheWindowEndedWith_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("ending");  // confirm, cancel, frame, escape
    QTest::addColumn<bool>("confirmed");
    QTest::addColumn<QString>("result");
    QTest::newRow("confirm") << QString::fromUtf8("备注") << "confirm" << true << QString::fromUtf8("旧的备注");
    // This row clears the area before confirming, so a confirmed empty text can be told apart from
    // a cancelled one: confirmed is true and the result is empty.
    QTest::newRow("confirm empty") << QString() << "confirm empty" << true << QString();
    QTest::newRow("ctrl enter") << QString::fromUtf8("行") << "ctrl enter" << true << QString::fromUtf8("旧的行");
    QTest::newRow("cancel") << QString::fromUtf8("x") << "cancel" << false << QString();
    QTest::newRow("frame close") << QString() << "frame" << false << QString();
    QTest::newRow("escape") << QString() << "escape" << false << QString();
}

void TextInputWindowTest::askTextReturnsWhatTheWindowEndedWith() {
    QFETCH(QString, typed);
    QFETCH(QString, ending);
    QFETCH(bool, confirmed);
    QFETCH(QString, result);
    ScriptedPrompts boxes{ScriptedPrompts::Agreeing()};
    ScriptedDialogs dialogs;
    QWidget owner;
    // Built on `owner` with the same scripted dialogs and boxes, so any question the window asks
    // lands in `boxes.asked`.
    WindowTextInput input(&owner, dialogs, boxes);
    bool wasTheWindow = false;
    bool answered = false;
    // `AskText` blocks in the modal window. The second lambda runs against that window, and the
    // return value says whether a modal window appeared at all.
    const bool opened = WithModalWindow([&] { answered = input.AskText(Request("旧的")); },
                                        [&](QWidget* modal) {
                                            wasTheWindow = qobject_cast<TextInputWindow*>(modal) != nullptr;
                                            // Moves to the end so the typed text is appended. For
                                            // example, "旧的" plus "行" gives "旧的行" for the ctrl
                                            // enter row.
                                            TextArea(modal)->moveCursor(QTextCursor::End);
                                            Type(modal, typed);
                                            if (ending == "confirm") Click(modal, "按钮确认");
                                            if (ending == "confirm empty") {
                                                TextArea(modal)->clear();
                                                Click(modal, "按钮确认");
                                            }
                                            if (ending == "ctrl enter")
                                                QTest::keyClick(TextArea(modal), Qt::Key_Return, Qt::ControlModifier);
                                            if (ending == "cancel") Click(modal, "按钮取消");
                                            // A close by the frame. In these rows nothing was
                                            // typed, so the text is unchanged and no question is
                                            // asked.
                                            if (ending == "frame") modal->close();
                                            if (ending == "escape") QTest::keyClick(TextArea(modal), Qt::Key_Escape);
                                        });
    QVERIFY(opened);
    QVERIFY(wasTheWindow);
    QCOMPARE(answered, confirmed);
    QCOMPARE(ToQString(input.TextInputResult()), result);
    QVERIFY(boxes.asked.empty());  // nothing changed at a frame close, and the buttons never ask
}

// A frame close on a changed text asks Yes/No. No keeps the window and its text; Yes closes it
// unconfirmed.
void TextInputWindowTest::aChangedTextAsksBeforeAFrameClose() {
    Shown shown(Request("旧的"));
    QVERIFY(shown.exposed);
    TextInputWindow& window = shown.window;
    TextArea(&window)->moveCursor(QTextCursor::End);
    Type(&window, QString::fromUtf8("改"));
    // Set before the close so the first question is answered No.
    shown.boxes.answers = {MessageAnswer::No};
    window.close();
    QCOMPARE(shown.boxes.asked.size(), std::size_t{1});
    QCOMPARE(shown.boxes.LastText(), Gbk("您已经对文档做了修改，请问真的要放弃吗？"));
    QCOMPARE(shown.boxes.asked[0].buttons, MessageButtons::YesNo);
    QCOMPARE(shown.boxes.asked[0].icon, MessageIcon::Question);
    // The No answer kept the window open and the edit intact: "旧的" plus "改".
    QVERIFY(window.isVisible());
    QCOMPARE(window.Text(), Gbk("旧的改"));

    // Escape is a close by the frame too; Yes lets the window go with nothing confirmed.
    QTest::keyClick(TextArea(&window), Qt::Key_Escape);
    QCOMPARE(shown.boxes.asked.size(), std::size_t{2});
    QVERIFY(!window.isVisible());
    QVERIFY(!window.Confirmed());
    // `Text()` still reads the area, but `Result()` stays empty because nothing was confirmed.
    QCOMPARE(window.Result(), std::string());
}

// The checked numbers fit together: the window is 477 wide and the button container spans 5 to 472
// (467 wide). The container sits at y 272, and 272 + 34 = 306 is the window height. Cancel at 379
// is 467 − 88, and confirm at 284 is 379 − 5 − 90.
void TextInputWindowTest::theDesignedLayout() {
    Shown shown(Request(""));
    TextInputWindow& window = shown.window;
    QCOMPARE(window.windowTitle(), QString::fromUtf8("输入："));
    QCOMPARE(window.size(), QSize(477, 306));
    QCOMPARE(Control<QWidget>(&window, "外形框按钮容器")->geometry(), QRect(5, 272, 467, 34));
    struct Button {
        const char* name;
        const char* caption;
        QRect rect;
    };
    for (const Button& b :
         {Button{"按钮打开文件", "打开(&D)...", {0, 5, 75, 25}},
          Button{"按钮另存文件", "另存到(&L)...", {83, 5, 96, 25}}, Button{"按钮确认", "确认(&1)", {284, 5, 90, 25}},
          Button{"按钮取消", "取消(&2)", {379, 5, 88, 25}}}) {
        QPushButton* button = Control<QPushButton>(&window, b.name);
        QCOMPARE(button->geometry(), b.rect);
        QCOMPARE(button->text(), QString::fromUtf8(b.caption));
        QVERIFY(button->isVisible());
    }
    // The tag is "1" in normal mode and "0" in select mode (checked below).
    QCOMPARE(window.OpenButtonTag(), QStringLiteral("1"));
    QPlainTextEdit* prompt = Control<QPlainTextEdit>(&window, "编辑框提示");
    QCOMPARE(prompt->toPlainText(), QString::fromUtf8("请输入文本，或读入文本，编辑完毕后请按下 Ctrl + 回车键返回："));
    QVERIFY(prompt->isReadOnly());
    // One line, as high as the font's line (not the 12 pixels of a bitmap font).
    const int line = prompt->height();
    QVERIFY(line >= QFontMetrics(prompt->font()).height());
    QCOMPARE(prompt->geometry(), QRect(5, 4, 467, line));
    // The text area starts below the prompt's top of 4, its height, and a 7-pixel gap, and reaches
    // down to the container at 272. With a 20-pixel line, for example, it would start at 31 and be
    // 241 high.
    QCOMPARE(TextArea(&window)->geometry(), QRect(5, 4 + line + 7, 467, 272 - (4 + line + 7)));

    // Resizing keeps the buttons on the right and the text area down to them.
    window.resize(600, 400);
    QCOMPARE(Control<QWidget>(&window, "外形框按钮容器")->geometry(), QRect(5, 366, 590, 34));
    QCOMPARE(Control<QPushButton>(&window, "按钮取消")->x(), 590 - 88);
    QCOMPARE(Control<QPushButton>(&window, "按钮确认")->x(), 590 - 88 - 5 - 90);
    QCOMPARE(TextArea(&window)->geometry(), QRect(5, 4 + line + 7, 590, 366 - (4 + line + 7)));

    // Select mode: the open button chooses file names and the save button is hidden.
    TextInputRequest select = Request("");
    select.selectMode = true;
    select.prompt.clear();
    select.caption = Gbk("选择：");
    Shown chooser(select);
    QCOMPARE(Control<QPushButton>(&chooser.window, "按钮打开文件")->text(), QString::fromUtf8("选择(&X)..."));
    QCOMPARE(chooser.window.OpenButtonTag(), QStringLiteral("0"));
    QVERIFY(Control<QPushButton>(&chooser.window, "按钮另存文件")->isHidden());
    QCOMPARE(chooser.window.windowTitle(), QString::fromUtf8("选择："));
    // An empty prompt: no prompt box, and the text area starts 7 pixels below the top.
    QVERIFY(Control<QPlainTextEdit>(&chooser.window, "编辑框提示")->isHidden());
    // With the prompt hidden, the 4 pixels and the prompt's height drop out and only the 7-pixel
    // gap remains.
    QCOMPARE(TextArea(&chooser.window)->y(), 7);
}

// The window is 300 + 10 wide and prompt + 100 + 34 + 10 high. For example, with a 40-pixel prompt
// it is 310×184. The container is at 150, and the text area runs from 51 to 150, so it is 99 high.
void TextInputWindowTest::theRequestedClientWidthAndTextAreaHeight() {
    TextInputRequest request = Request("");
    request.prompt = Gbk("汉字") + std::string(60, 'p');  // wider than 300 pixels: two lines in 300
    request.clientWidth = 300;
    request.textAreaHeight = 100;
    Shown shown(request);
    const int prompt = Control<QPlainTextEdit>(&shown.window, "编辑框提示")->height();
    // At least two font lines, because the prompt wraps at 300 pixels.
    QVERIFY(prompt >= 2 * QFontMetrics(shown.window.font()).height());
    QCOMPARE(shown.window.size(), QSize(310, prompt + 100 + 34 + 10));
    // The text area reaches from below the prompt down to the buttons.
    QCOMPARE(TextArea(&shown.window)->geometry(),
             QRect(5, 4 + prompt + 7, 300, (prompt + 100 + 10) - (4 + prompt + 7)));
}

// The prompt is measured with the font it is drawn in: as many lines as the box wraps it into, each the font's
// line high, so its last line shows whole ("“名称”的备注信息：" and a second line lost it at 12 pixels a line).
void TextInputWindowTest::promptHeightFollowsItsMeasuredLines() {
    // A prompt as GBK bytes and the number of lines the box should show for it.
    struct Case {
        std::string prompt;
        int lines;
    };
    std::string wide;  // 50 characters of 12 pixels or more: wider than the box's 466
    for (int i = 0; i < 50; ++i) wide += Gbk("汉");
    int oneLine = 0;
    for (const Case& c :
         {Case{Gbk("短"), 1}, Case{Gbk("“新代码”的备注信息：\r\n第二行"), 2}, Case{"a\r\n\r\nb", 3}, Case{wide, 2}}) {
        TextInputRequest request = Request("");
        request.prompt = c.prompt;
        Shown shown(request);
        QPlainTextEdit* prompt = Control<QPlainTextEdit>(&shown.window, "编辑框提示");
        // The first case is a single line, so its height becomes the unit that the later cases are
        // multiples of.
        if (oneLine == 0) oneLine = prompt->height();
        QVERIFY(oneLine >= QFontMetrics(prompt->font()).height());
        // The height is exactly `lines` times one line, with no extra padding per added line.
        QCOMPARE(prompt->height(), c.lines * oneLine);
        QCOMPARE(TextArea(&shown.window)->y(), 4 + prompt->height() + 7);
        // A cursor at the document's end. Its rectangle must end inside the viewport, otherwise
        // the last line is clipped.
        QTextCursor end(prompt->document());
        end.movePosition(QTextCursor::End);
        QVERIFY2(prompt->cursorRect(end).bottom() < prompt->viewport()->height(),
                 qPrintable(QStringLiteral("the last line of %1 is cut off").arg(prompt->toPlainText())));
    }
}

// A question of the window (a changed text closed by its frame) belongs to the window, which has the keyboard
// again once the question is answered.
void TextInputWindowTest::itsMessageBoxesBelongToItAndGiveTheKeyboardBack() {
    // Real message boxes here, not scripted ones. The box that appears is a modal window, and its
    // parent and the later focus can be checked.
    MessageBoxPrompts boxes(nullptr);
    ScriptedDialogs dialogs;
    TextInputWindow window(nullptr, Request("old"), dialogs, boxes);
    window.show();
    // Waits for activation, not just exposure, because the keyboard focus is checked after the box
    // closes.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // Inserted at wherever the cursor is. Any insertion counts as a change, which makes the close
    // ask.
    Type(&window, QStringLiteral(" changed"));
    QWidget* owner = nullptr;
    QVERIFY(WithModalWindow([&] { window.close(); },
                            [&](QWidget* modal) {
                                owner = modal->parentWidget();
                                QTest::keyClick(modal, Qt::Key_Escape);  // No: the window stays
                            }));
    QCOMPARE(owner, static_cast<QWidget*>(&window));
    QVERIFY(window.isVisible());
    // Polled, because activation returns to the window only after the box has closed.
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(&window));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(TextArea(&window)));
    // Ends through `Cancel` rather than `close()`, which with the changed text would raise the
    // real question again.
    window.Cancel();
}

// The length-taking string constructor keeps the zero byte and "tail" in the file. The window must
// stop reading at that zero byte.
void TextInputWindowTest::theOpenButtonReadsAFileUpToItsFirstZeroByte() {
    TempDir dir;
    WriteFileBytes(dir / "zero.txt", std::string("ab\r\n") + Gbk("中文") + std::string("\0tail", 5));
    Shown shown(Request("old"));
    // Three answers, used one per click: the file, an empty list meaning the dialog was cancelled,
    // and a path that does not exist.
    shown.dialogs.answers = {{QString::fromStdString(dir / "zero.txt")}, {}, {QString::fromStdString(dir / "none")}};
    Click(&shown.window, "按钮打开文件");
    QCOMPARE(shown.window.Text(), "ab\r\n" + Gbk("中文"));
    QCOMPARE(shown.dialogs.titles.back(), QString::fromUtf8("读入文本："));
    // Cancelling the dialog changes nothing; a file that cannot be read empties the text area.
    Click(&shown.window, "按钮打开文件");
    QCOMPARE(shown.window.Text(), "ab\r\n" + Gbk("中文"));
    Click(&shown.window, "按钮打开文件");
    // The unreadable file empties the area without showing any message box.
    QCOMPARE(shown.window.Text(), std::string());
    QVERIFY(shown.boxes.asked.empty());

    // In select mode a right click reads a file, under its own title.
    TextInputRequest select = Request("");
    select.selectMode = true;
    Shown chooser(select);
    chooser.dialogs.answers = {{QString::fromStdString(dir / "zero.txt")}};
    // In select mode the right button reads the file's content instead of choosing names.
    Click(&chooser.window, "按钮打开文件", Qt::RightButton);
    // Exactly one dialog was shown, under the read title of select mode.
    QCOMPARE(chooser.dialogs.titles, std::vector<QString>{QString::fromUtf8("选择文件名：")});
    QCOMPARE(chooser.window.Text(), "ab\r\n" + Gbk("中文"));
}

// Chosen names are joined with CRLF. A later choice is appended after another CRLF instead of
// replacing the text.
void TextInputWindowTest::chosenFileNamesGoOnePerLine() {
    TextInputRequest select = Request("");
    select.selectMode = true;
    Shown shown(select);
    shown.dialogs.answers = {{"/a/one.txt", "/b/two", "/c/three.txt"}, {}, {"/d/four"}};
    Click(&shown.window, "按钮打开文件");
    QCOMPARE(shown.dialogs.titles.back(), QString::fromUtf8("请选择文件名（允许多个连选）："));
    QCOMPARE(shown.window.Text(), std::string("/a/one.txt\r\n/b/two\r\n/c/three.txt"));
    Click(&shown.window, "按钮打开文件");  // cancelled
    Click(&shown.window, "按钮打开文件");
    QCOMPARE(shown.window.Text(), std::string("/a/one.txt\r\n/b/two\r\n/c/three.txt\r\n/d/four"));

    // In normal mode the right click chooses names and leaves the files unread.
    Shown normal(Request(""));
    normal.dialogs.answers = {{"/x/y.txt"}};
    Click(&normal.window, "按钮打开文件", Qt::RightButton);
    QCOMPARE(normal.window.Text(), std::string("/x/y.txt"));
}

// Longer old content is written first, so an exact byte match shows that the file was truncated
// and not just overwritten at its start.
void TextInputWindowTest::saveWritesTheBytesAndSaysHowItWent() {
    TempDir dir;
    Shown shown(Request("行一\r\n行二"));
    WriteFileBytes(dir / "out.txt", "a much longer old content");
    shown.dialogs.answers = {
        {QString::fromStdString(dir / "out.txt")}, {QString::fromStdString(dir / "no/out.txt")}, {}};
    Click(&shown.window, "按钮另存文件");
    QCOMPARE(shown.dialogs.titles.back(), QString::fromUtf8("另存编辑框中的文本数据到文件："));
    QCOMPARE(ReadFileBytes(dir / "out.txt"), Gbk("行一\r\n行二"));
    QCOMPARE(shown.boxes.LastText(), Gbk("写出成功！"));
    QCOMPARE(shown.boxes.asked.back().icon, MessageIcon::Information);
    // Ctrl + S acts as the save button and uses the second answer, which fails. The text is left
    // as it was.
    QTest::keyClick(TextArea(&shown.window), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(shown.boxes.LastText(), Gbk("写出失败！"));
    QCOMPARE(shown.window.Text(), Gbk("行一\r\n行二"));
    Click(&shown.window, "按钮另存文件");  // cancelled
    // The cancelled save showed no box, so the count stays at the two results.
    QCOMPARE(shown.boxes.asked.size(), std::size_t{2});

    // Ctrl + S does nothing while the save button is hidden.
    TextInputRequest select = Request("x");
    select.selectMode = true;
    Shown chooser(select);
    QTest::keyClick(TextArea(&chooser.window), Qt::Key_S, Qt::ControlModifier);
    QVERIFY(chooser.dialogs.titles.empty());
}

// Only Ctrl with no other modifier triggers the window's shortcuts. The keypad modifier does not
// count as another modifier, since Ctrl + keypad Enter still confirms.
void TextInputWindowTest::keysWithCtrlAlone() {
    TempDir dir;
    WriteFileBytes(dir / "in.txt", "from file");
    Shown shown(Request("some text"));
    CodeTextEdit* area = TextArea(&shown.window);
    QTest::keyClick(area, Qt::Key_A, Qt::ControlModifier);
    // Ctrl + A is the text area's select-all.
    QCOMPARE(area->textCursor().selectedText(), QStringLiteral("some text"));
    // With another modifier held, the keys are the text area's own.
    QTest::keyClick(area, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(area, Qt::Key_Return, Qt::ControlModifier | Qt::AltModifier);
    QVERIFY(shown.dialogs.titles.empty());
    QVERIFY(!shown.window.Confirmed());
    shown.dialogs.answers = {{QString::fromStdString(dir / "in.txt")}};
    QTest::keyClick(area, Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(shown.window.Text(), std::string("from file"));
    // Confirms with the text just read from the file and closes the window.
    QTest::keyClick(area, Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier);
    QVERIFY(shown.window.Confirmed());
    QCOMPARE(shown.window.Result(), std::string("from file"));
    QVERIFY(!shown.window.isVisible());
}

// A read-only area ignores typed keys. Password mode swaps the text area for a line edit with
// hidden echo.
void TextInputWindowTest::readOnlyAndPasswordInput() {
    TextInputRequest readOnly = Request("fixed");
    readOnly.inputMode = TextInputMode::ReadOnly;
    Shown shown(readOnly);
    QVERIFY(TextArea(&shown.window)->isReadOnly());
    QTest::keyClicks(TextArea(&shown.window), "typed");
    QCOMPARE(shown.window.Text(), std::string("fixed"));

    TextInputRequest password = Request("");
    password.inputMode = TextInputMode::Password;
    Shown secret(password);
    // Under the text area's own name, but a `QLineEdit`.
    auto* box = Control<QLineEdit>(&secret.window, "编辑框输入区");
    QVERIFY(box != nullptr);
    QCOMPARE(box->echoMode(), QLineEdit::Password);
    const int top = 4 + Control<QPlainTextEdit>(&secret.window, "编辑框提示")->height() + 7;
    // Placed exactly where the text area would be.
    QCOMPARE(box->geometry(), QRect(5, top, 467, 272 - top));
    QTest::keyClicks(box, "s3cret");
    // Ctrl + Return confirms from the line edit as well.
    QTest::keyClick(box, Qt::Key_Return, Qt::ControlModifier);
    QVERIFY(secret.window.Confirmed());
    QCOMPARE(secret.window.Result(), std::string("s3cret"));
}

// The window copies its owner's stay-on-top flag, both when it is set and when it is not, and uses
// the owner as its parent.
void TextInputWindowTest::staysOnTopWithItsOwner() {
    ScriptedPrompts boxes{ScriptedPrompts::Agreeing()};
    ScriptedDialogs dialogs;
    for (const bool onTop : {false, true}) {
        // A fresh owner each turn. The window is declared after it, so the window is destroyed
        // first.
        QWidget owner;
        owner.setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
        TextInputWindow window(&owner, Request(""), dialogs, boxes);
        QCOMPARE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint), onTop);
        QCOMPARE(window.parentWidget(), &owner);
    }
}

// The remark command opens the window on the selected node. The confirmed text goes to the node's
// record and to status panel 1.
void TextInputWindowTest::aRemarkEditedInTheWindow() {
    TempDir dir;
    WriteFileBytes(dir / "remark.txt", Gbk("文件里的备注"));
    Program program(dir);
    QVERIFY(program.started);
    const int node = program.AddNode(0, Gbk("新代码"), KindCode, "code", Gbk("旧备注"));
    const int other = program.AddNode(0, "other", KindCode);
    program.Tree().Select(node);
    QCOMPARE(program.window->Panels().PanelText(1), Gbk("旧备注"));
    // One answer, used by the open button inside the modal window.
    program.dialogs.answers = {{QString::fromStdString(dir / "remark.txt")}};

    QString prompt;
    QString initial;
    // Inside the modal window: record the prompt and initial text, replace the text from the file,
    // then confirm.
    const bool opened = WithModalWindow([&] { program.window->Router().Run(Command::EditRemark); },
                                        [&](QWidget* modal) {
                                            prompt = Control<QPlainTextEdit>(modal, "编辑框提示")->toPlainText();
                                            initial = TextArea(modal)->toPlainText();
                                            QVERIFY(modal->parentWidget() == program.window.get());
                                            Click(modal, "按钮打开文件");
                                            Click(modal, "按钮确认");
                                        });
    QVERIFY(opened);
    // The prompt quotes the node's name.
    QCOMPARE(prompt, QString::fromUtf8("“新代码”的备注信息："));
    QCOMPARE(initial, QString::fromUtf8("旧备注"));
    RecordStore& store = program.Shell().Store();
    // Reads the remark field of the record behind the node, to show that the confirmed text was
    // stored.
    store.GoToRecord(program.Tree().RecordNumber(node));
    QCOMPARE(store.ReadText(FieldRemark), Gbk("文件里的备注"));
    // The status bar shows the new remark at once, and again when the node is selected again.
    QCOMPARE(program.window->Panels().PanelText(1), Gbk("文件里的备注"));
    // Selecting away and back reloads the panel from the stored record.
    program.Tree().Select(other);
    program.Tree().Select(node);
    QCOMPARE(program.window->Panels().PanelText(1), Gbk("文件里的备注"));

    // With the root selected the command opens no window.
    program.Tree().Select(0);
    QVERIFY(
        !WithModalWindow([&] { program.window->Router().Run(Command::EditRemark); }, [](QWidget* m) { m->close(); }));
}

// Generates `main` for the test class. The `.moc` include is needed because `Q_OBJECT` is declared
// in this `.cpp` file.
QTEST_MAIN(TextInputWindowTest)
#include "TextInputWindowTest.moc"
