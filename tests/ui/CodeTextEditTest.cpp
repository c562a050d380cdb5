// The text pane gives back the bytes of a node: unedited exactly, and after an edit everything but what was typed
// the same, bytes that are not GBK included. Long lines are shown in pieces and joined again; big code is loaded
// a chunk at a time.
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <string>

#include "text/GbkCodec.h"
#include "ui/CodeTextEdit.h"

using namespace quelmora;

namespace {

std::string Repeat(const std::string& piece, std::size_t bytes) {
    std::string out;
    while (out.size() < bytes) out += piece;
    return out;
}

void WaitUntilLoaded(CodeTextEdit& pane) {
    QTRY_VERIFY_WITH_TIMEOUT(!pane.IsLoading(), 20000);
}

// An edit that changes nothing: the pane then gives back what it shows, not the bytes it was given.
void TypeAndUndoAtEnd(CodeTextEdit& pane) {
    pane.moveCursor(QTextCursor::End);
    QTest::keyClick(&pane, Qt::Key_X);
    QTest::keyClick(&pane, Qt::Key_Backspace);
}

}  // namespace

class CodeTextEditTest : public QObject {
    Q_OBJECT
private slots:
    void anEditChangesOnlyWhatWasTyped();
    void whatIsShownComesBackWhole_data();
    void whatIsShownComesBackWhole();
    void typingInALongLineEditsThatLine();
    void copyingJoinsThePieces();
    void bigCodeLoadsAChunkAtATime();
};

void CodeTextEditTest::anEditChangesOnlyWhatWasTyped() {
    const struct {
        const char* what;
        std::string code;
        std::string afterTyping;  // with "X" typed at the end
    } cases[] = {
        {"bytes that are not GBK", Utf8ToGbk("甲 ＝ 1\r\n") + "\xFF\x41\xA1\x45\r\n\x81\xFF" + Utf8ToGbk("乙"),
         Utf8ToGbk("甲 ＝ 1\r\n") + "\xFF\x41\xA1\x45\r\n\x81\xFF" + Utf8ToGbk("乙") + "X"},
        {"a lead byte at the end", "a\r\n\xB0", "a\r\n\xB0X"},
        {"a lead byte before a line end", "\xB0\r\nz", "\xB0\r\nzX"},
        {"a lone line feed becomes CR LF", "a\nb", "a\r\nbX"},
    };
    for (const auto& c : cases) {
        CodeTextEdit edit;
        edit.SetText(c.code);
        QCOMPARE(edit.Text(), c.code);  // unedited: the very bytes
        edit.moveCursor(QTextCursor::End);
        QTest::keyClicks(&edit, "X");
        QVERIFY2(edit.IsEdited(), c.what);
        QVERIFY2(edit.Text() == c.afterTyping, c.what);
    }
}

void CodeTextEditTest::whatIsShownComesBackWhole_data() {
    QTest::addColumn<QByteArray>("code");
    const std::string chinese = Utf8ToGbk("字节12, 34, abc; ");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("lines") << QByteArray("a\r\nb\r\n\r\nc");
    QTest::newRow("one long line") << QByteArray::fromStdString(Repeat(chinese, 50000));
    QTest::newRow("exactly one piece long") << QByteArray(CodeTextEdit::LongLineLength, 'a');
    QTest::newRow("a piece and one more") << QByteArray(CodeTextEdit::LongLineLength + 1, 'a');
    QTest::newRow("long lines among short ones") << QByteArray::fromStdString(
        "short\r\n" + Repeat("0123456789", 20000) + "\r\n\r\n" + Repeat(chinese, 9000) + "\r\nend\r\n");
    QTest::newRow("many lines, loaded in chunks")
        << QByteArray::fromStdString(Repeat(Utf8ToGbk("    调试输出 (“第一行”)\r\n"), 400000));
}

void CodeTextEditTest::whatIsShownComesBackWhole() {
    QFETCH(QByteArray, code);
    CodeTextEdit pane;
    pane.SetText(code.toStdString());
    WaitUntilLoaded(pane);
    QVERIFY(!pane.IsEdited());
    TypeAndUndoAtEnd(pane);
    QVERIFY(pane.IsEdited());
    QCOMPARE(QByteArray::fromStdString(pane.Text()), code);
}

// A character typed into the middle of a long line lands there, and a line break typed there splits that line
// there; the pieces around it stay one line.
void CodeTextEditTest::typingInALongLineEditsThatLine() {
    const std::string line = Repeat("0123456789", 3 * CodeTextEdit::LongLineLength);
    CodeTextEdit pane;
    pane.SetText("first\r\n" + line + "\r\nlast");
    WaitUntilLoaded(pane);
    QVERIFY(pane.document()->blockCount() > 3);  // the long line is in pieces
    // In the document, each piece before the place adds one block separator.
    const std::size_t at = line.size() / 2 + 3;
    QTextCursor cursor = pane.textCursor();
    cursor.setPosition(static_cast<int>(6 + at + at / CodeTextEdit::LongLineLength));
    pane.setTextCursor(cursor);
    QTest::keyClick(&pane, Qt::Key_A);
    const std::string typed = line.substr(0, at) + "a" + line.substr(at);
    QCOMPARE(pane.Text(), "first\r\n" + typed + "\r\nlast");
    // Enter at the start of a piece: the line ends where the piece began.
    const int pieceStart = pane.document()->findBlockByNumber(2).position();
    cursor.setPosition(pieceStart);
    pane.setTextCursor(cursor);
    QTest::keyClick(&pane, Qt::Key_Return);
    const std::size_t cut = CodeTextEdit::LongLineLength;
    QCOMPARE(pane.Text(), "first\r\n" + typed.substr(0, cut) + "\r\n" + typed.substr(cut) + "\r\nlast");
    // An undo would bring a deleted piece break back as a line end: there is none for code in pieces.
    QVERIFY(!pane.document()->isUndoRedoEnabled());
}

void CodeTextEditTest::copyingJoinsThePieces() {
    const std::string line = Repeat("abcdefghij", 2 * CodeTextEdit::LongLineLength + 50);
    CodeTextEdit pane;
    pane.SetText("x\r\n" + line + "\r\ny");
    WaitUntilLoaded(pane);
    QVERIFY(pane.document()->blockCount() > 3);
    pane.selectAll();
    pane.copy();
    QCOMPARE(QApplication::clipboard()->text(), QString::fromStdString("x\n" + line + "\ny"));
}

// Code of many chunks: the first is there at once, the rest follows turn by turn while the pane is read-only;
// a new text while loading replaces the old one; the change is told once.
void CodeTextEditTest::bigCodeLoadsAChunkAtATime() {
    const std::string big = Repeat("line of code\r\n", 20 * CodeTextEdit::LoadChunkLength);
    CodeTextEdit pane;
    QSignalSpy changes(&pane, &CodeTextEdit::ContentChanged);
    pane.SetText(big);
    QCOMPARE(changes.count(), 1);
    QVERIFY(pane.IsLoading());
    QVERIFY(pane.isReadOnly());
    QVERIFY(pane.document()->characterCount() > 0);
    QCOMPARE(pane.Text(), big);  // unedited: the bytes as given, loaded or not
    QTest::qWait(1);
    pane.SetText("small");
    QVERIFY(!pane.IsLoading());
    QCOMPARE(pane.toPlainText(), QStringLiteral("small"));
    QVERIFY(!pane.isReadOnly());

    pane.SetReadOnly(true);
    pane.SetText(big);
    WaitUntilLoaded(pane);
    QVERIFY(pane.isReadOnly());  // as asked, after loading too
    pane.SetReadOnly(false);
    QVERIFY(!pane.isReadOnly());
    QCOMPARE(changes.count(), 3);
}

QTEST_MAIN(CodeTextEditTest)
#include "CodeTextEditTest.moc"
