// Characters GBK cannot hold, typed or committed by an input method where text is entered: the text pane, a
// node's label, the find box and the remark window each refuse them (panel 2 names the character), keep what was
// there and go on taking the characters that follow.
#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

#include "WindowTestSupport.h"
#include "clip/ClipTexts.h"
#include "search/SearchOptions.h"
#include "ui/CodeTextEdit.h"
#include "ui/CodeTreeModel.h"
#include "ui/FindWindow.h"
#include "ui/StatusPanels.h"

using namespace quelmora;
using namespace quelmora::testing;

namespace {

// Where the character is entered and how it arrives; each data row picks one of each.
enum EntryPoint { InTextPane, InLabel, InFindBox, InRemarkWindow };
enum Way { TypedKey, InputMethod };

QString Text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// The character as a key whose text it is (a keyboard layout or xdotool gives such a key), or as the text an
// input method commits after composing.
void Enter(QWidget* widget, Way way, const QString& character) {
    if (way == TypedKey) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, character);
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, character);
        QApplication::sendEvent(widget, &release);
        return;
    }
    QInputMethodEvent composing(QStringLiteral("g"), {});
    QApplication::sendEvent(widget, &composing);
    QInputMethodEvent commit;
    commit.setCommitString(character);
    QApplication::sendEvent(widget, &commit);
}

}  // namespace

class GbkInputTest : public QObject {
    Q_OBJECT
private slots:
    void refusedWhereEntered_data();
    void refusedWhereEntered();
};

void GbkInputTest::refusedWhereEntered_data() {
    QTest::addColumn<int>("entry");
    QTest::addColumn<int>("way");
    QTest::addColumn<QString>("character");
    QTest::addColumn<uint>("code");
    // Each entry point is tried both ways, U+1F600 as a typed key and U+1100 through an input
    // method, giving eight rows; code is the code point the expected message names.
    const struct {
        const char* name;
        EntryPoint entry;
    } entries[] = {{"text pane", InTextPane}, {"label", InLabel}, {"find box", InFindBox}, {"remark", InRemarkWindow}};
    for (const auto& e : entries) {
        QTest::addRow("%s, key 😀", e.name) << int(e.entry) << int(TypedKey) << Text("😀") << 0x1F600u;
        QTest::addRow("%s, input method ᄀ", e.name) << int(e.entry) << int(InputMethod) << Text("ᄀ") << 0x1100u;
    }
}

void GbkInputTest::refusedWhereEntered() {
    QFETCH(int, entry);
    QFETCH(int, way);
    QFETCH(QString, character);
    QFETCH(uint, code);
    TempDir dir;
    Program program(dir);
    QVERIFY(program.started);
    // The node 甲 carries old code and an old remark that each case appends to; other is a second
    // node to move the selection to.
    const int node = program.AddNode(0, Gbk("甲"), KindCode, Gbk("旧代码"), Gbk("旧备注"));
    const int other = program.AddNode(0, "other", KindCode);
    program.Tree().Select(node);
    RecordStore& store = program.Shell().Store();
    // The panel text expected for the refused character, built from its code point.
    const std::string refused = cliptexts::UnencodableInputText(code);
    // The refused character, then one GBK holds: only the second one goes in.
    std::string message;
    // The panel text is taken right after the refused character, before 乙 goes in.
    auto enter = [&](QWidget* widget) {
        widget->setFocus();
        Enter(widget, static_cast<Way>(way), character);
        message = program.window->Panels().PanelText(2);
        Enter(widget, TypedKey, Text("乙"));
    };

    switch (entry) {
        case InTextPane: {
            CodeTextEdit* pane = program.window->TextPaneWidget();
            // With the cursor at the end, 乙 is appended to the old code; the selection then moves
            // to the other node before the record is read back from the store.
            pane->moveCursor(QTextCursor::End);
            enter(pane);
            QCOMPARE(pane->toPlainText(), Text("旧代码乙"));
            program.Tree().Select(other);
            store.GoToRecord(program.Tree().RecordNumber(node));
            QCOMPARE(store.ReadText(FieldCode), Gbk("旧代码乙"));
            break;
        }
        case InLabel: {
            QTreeView* view = program.window->Tree();
            // edit opens the label editor, a QLineEdit inside the view; end(false) puts the cursor
            // after 甲 without selecting anything.
            view->edit(program.window->TreeModel()->ModelIndex(node));
            auto* editor = view->findChild<QLineEdit*>();
            QVERIFY(editor != nullptr);
            editor->end(false);
            enter(editor);
            QCOMPARE(editor->text(), Text("甲乙"));
            QTest::keyClick(editor, Qt::Key_Return);
            QTRY_COMPARE(program.Tree().Text(node), Gbk("甲乙"));  // the view commits a moment later
            store.GoToRecord(program.Tree().RecordNumber(node));
            QCOMPARE(store.ReadText(FieldName), Gbk("甲乙"));
            break;
        }
        case InFindBox: {
            program.window->Router().Run(Command::OpenFind);
            FindWindow* window = program.window->FindWindows().Window();
            QVERIFY(window != nullptr);
            auto* box = window->findChild<QLineEdit*>(Text("编辑框内容"));
            // The box is cleared first, so both it and the find options hold only 乙, the options
            // in GBK.
            box->clear();
            enter(box);
            QCOMPARE(box->text(), Text("乙"));
            QCOMPARE(program.Shell().FindOptions().text, Gbk("乙"));
            break;
        }
        case InRemarkWindow: {
            QString shown;
            // In the modal remark window the area is filled and its text taken before 按钮确认 closes
            // the window and the remark is read from the store.
            const bool opened = WithModalWindow([&] { program.window->Router().Run(Command::EditRemark); },
                                                [&](QWidget* modal) {
                                                    auto* area = modal->findChild<CodeTextEdit*>(Text("编辑框输入区"));
                                                    area->moveCursor(QTextCursor::End);
                                                    enter(area);
                                                    shown = area->toPlainText();
                                                    modal->findChild<QPushButton*>(Text("按钮确认"))->click();
                                                });
            QVERIFY(opened);
            QCOMPARE(shown, Text("旧备注乙"));
            store.GoToRecord(program.Tree().RecordNumber(node));
            QCOMPARE(store.ReadText(FieldRemark), Gbk("旧备注乙"));
            break;
        }
        default:
            QFAIL("no such entry point");
    }
    // In every case panel 2 named the refused character with the same text.
    QCOMPARE(message, refused);
}

QTEST_MAIN(GbkInputTest)
#include "GbkInputTest.moc"
