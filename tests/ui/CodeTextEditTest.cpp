// The text pane gives back the bytes of a node: unedited exactly, and after an edit everything but what was typed
// the same, bytes that are not GBK included.
#include <QTest>
#include <QTextCursor>
#include <string>

#include "text/GbkCodec.h"
#include "ui/CodeTextEdit.h"

namespace quelmora {

class CodeTextEditTest : public QObject {
    Q_OBJECT

private slots:
    void AnEditChangesOnlyWhatWasTyped() {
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
};

}  // namespace quelmora

QTEST_MAIN(quelmora::CodeTextEditTest)
#include "CodeTextEditTest.moc"
