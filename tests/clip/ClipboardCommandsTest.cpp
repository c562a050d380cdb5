// Copy, paste, paste as new and batch paste, headless: the clipboard in memory, the answers scripted, and a
// restart (shutdown, then quelmora-cli tree) showing that the library holds what the tree shows.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "ClipFixture.h"
#include "clip/ClipTexts.h"

namespace quelmora::testing {
namespace {

constexpr const char* Subroutine = ".版本 2\r\n\r\n.子程序 取值, 整数型\r\n返回 (1)\r\n";

struct PlacementCase {
    const char* what;
    int selected;
    int parent;
};

class PasteAsNewPlacement : public ClipTest, public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(PasteAsNewPlacement, GoesLastUnderTheInsertionParentSelectedAndStored) {
    const PlacementCase& c = GetParam();
    Open(StandardTree());
    Select(c.selected);
    SetClipboard(Subroutine);
    const int records = store.RecordCount();

    const int index = paste.PasteAsNew(AutomaticKind);

    ASSERT_NE(index, NoItem);
    EXPECT_EQ(tree.Parent(index), c.parent);
    EXPECT_EQ(index, c.parent + tree.SubtreeSize(c.parent) - 1);  // the last child
    EXPECT_EQ(tree.Selected(), index);
    EXPECT_EQ(selectionChanges, 1);
    EXPECT_EQ(GbkToUtf8(tree.Text(index)), "取值");
    EXPECT_EQ(tree.Kind(index), KindCommand);
    const int record = tree.RecordNumber(index);
    EXPECT_EQ(record, records + 1);
    EXPECT_EQ(GbkToUtf8(StoredName(record)), "取值");
    EXPECT_EQ(StoredKind(record), KindCommand);
    EXPECT_EQ(StoredCode(record), Subroutine);  // the whole clipboard text, header lines and all
    store.GoToRecord(record);
    EXPECT_EQ(store.ReadInteger(FieldParent), c.parent);
    ExpectRestartShowsWhatWasSeen();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PasteAsNewPlacement,
    ::testing::Values(PlacementCase{"a leaf in a folder", M, F}, PlacementCase{"a leaf under the root", C, Root},
                      PlacementCase{"an empty folder", E, E}, PlacementCase{"a folder with children", G, G},
                      PlacementCase{"the root", Root, Root}, PlacementCase{"nothing", NoItem, Root}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// A leaf hidden in collapsed folders: the new node beside it is selected and shown, so its folders open, as the
// user's expansion would open them, and stay open at the next start.
TEST_F(ClipTest, PasteAsNewShowsANodeInACollapsedFolder) {
    Open(StandardTree());
    Select(X);
    SetClipboard(Subroutine);
    const int index = paste.PasteAsNew(AutomaticKind);
    ASSERT_EQ(tree.Parent(index), H);
    EXPECT_TRUE(tree.IsExpanded(H));
    EXPECT_TRUE(tree.IsExpanded(G));
    EXPECT_TRUE(StoredExpanded(tree.RecordNumber(H)));
    ExpectRestartShowsWhatWasSeen();
}

struct DetectedCase {
    const char* text;  // UTF-8
    const char* name;  // UTF-8
    int kind;
};

class PasteAsNewDetection : public ClipTest, public ::testing::WithParamInterface<DetectedCase> {};

TEST_P(PasteAsNewDetection, TakesNameAndKindFromTheFirstDeclaration) {
    Open(StandardTree());
    SetClipboard(GetParam().text);
    const int index = paste.PasteAsNew(AutomaticKind);
    ASSERT_NE(index, NoItem);
    EXPECT_EQ(GbkToUtf8(tree.Text(index)), GetParam().name);
    EXPECT_EQ(tree.Kind(index), GetParam().kind);
    EXPECT_EQ(StoredKind(tree.RecordNumber(index)), GetParam().kind);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PasteAsNewDetection,
    ::testing::Values(
        // A program set stays one code node, named by the program set, whatever follows it.
        DetectedCase{".版本 2\r\n\r\n.程序集 窗口程序集1\r\n\r\n.子程序 甲\r\n", "窗口程序集1", KindCode},
        // Without a comma the name runs to the line end, and the CR of a CR LF line end is not part of it.
        DetectedCase{".子程序 __启动窗口_创建完毕\r\n.局部变量 b, 文本型\r\n", "__启动窗口_创建完毕", KindCommand},
        DetectedCase{".DLL命令 MessageBoxA, 整数型, \"user32\", \"MessageBoxA\"\r\n", "MessageBoxA", KindInterface},
        DetectedCase{".数据类型 坐标\r\n.成员 x, 整数型\r\n", "坐标", KindType},
        DetectedCase{".常量 圆周率, \"3.14\"\r\n", "圆周率", KindConstant}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// A chosen kind is kept, but even a chosen kind needs a declaration: without one nothing is written and the
// selection stays.
TEST_F(ClipTest, PasteAsNewWithAChosenKind) {
    Open(StandardTree());
    Select(C);
    SetClipboard(".数据类型 坐标, 公开\r\n");
    for (int kind = KindFolder; kind <= KindType; ++kind) {
        Select(C);
        const int index = paste.PasteAsNew(kind);
        ASSERT_NE(index, NoItem) << kind;
        EXPECT_EQ(tree.Kind(index), kind);
        EXPECT_EQ(StoredKind(tree.RecordNumber(index)), kind);
        EXPECT_EQ(GbkToUtf8(tree.Text(index)), "坐标");
    }
    const int items = tree.ItemCount();
    const int records = store.RecordCount();
    SetClipboard("调试输出 (“没有声明”)\r\n.局部变量 a, 整数型\r\n");
    for (int kind : {int(KindFolder), int(KindMethod), AutomaticKind}) {
        Select(C);
        panel.text.clear();
        EXPECT_EQ(paste.PasteAsNew(kind), NoItem) << kind;
        EXPECT_EQ(Message(), "剪辑板格式不正确，粘贴不成立！");
        EXPECT_EQ(tree.ItemCount(), items);
        EXPECT_EQ(store.RecordCount(), records);
        EXPECT_EQ(tree.Selected(), C);
        EXPECT_EQ(selectionChanges, 0);
    }
}

TEST_F(ClipTest, AnEmptyClipboardPastesNothing) {
    Open(StandardTree());
    Select(G);
    const std::string before = Seen();
    SetClipboard("");
    EXPECT_EQ(paste.PasteAsNew(AutomaticKind), NoItem);
    EXPECT_EQ(Message(), "剪辑板为空，不能粘贴为新建项目！");
    EXPECT_EQ(panel.fits, 1);
    const BatchPasteResult batch = paste.BatchPaste(BatchVariant::Subroutine);
    EXPECT_EQ(batch.count, 0);
    EXPECT_EQ(Message(), "剪辑板为空，不能批量粘贴！");
    EXPECT_EQ(Seen(), before);  // not even the collapsed folder G opens
    EXPECT_EQ(store.RecordCount(), 9);
}

// A paste that failed says why until a later paste works; a message of something else stays.
TEST_F(ClipTest, APasteThatWorksTakesAwayTheMessageOfOneThatFailed) {
    Open(StandardTree());
    struct Case {
        const char* failing;  // the clipboard of the paste that fails
        const char* message;
        bool asNew;  // the paste that works: as a new node, or into the pane
    };
    const Case cases[] = {
        {"没有声明的文本\r\n", "剪辑板格式不正确，粘贴不成立！", true},
        {"", "剪辑板为空，不能粘贴为新建项目！", true},
        {"没有声明的文本\r\n", "剪辑板格式不正确，粘贴不成立！", false},
    };
    for (const Case& c : cases) {
        Select(C);
        SetClipboard(c.failing);
        EXPECT_EQ(paste.PasteAsNew(AutomaticKind), NoItem);
        EXPECT_EQ(Message(), c.message);
        SetClipboard(".子程序 好的\r\n");
        if (c.asNew) {
            EXPECT_NE(paste.PasteAsNew(AutomaticKind), NoItem);
        } else {
            paste.PasteCode();
        }
        EXPECT_EQ(Message(), "") << c.message;
    }
    // Another command's message is not the paste's to take away.
    flash.ShowStatusMessage(Utf8ToGbk("已复制。"));
    paste.PasteCode();
    EXPECT_EQ(Message(), "已复制。");
}

TEST_F(ClipTest, CopyAndPasteTheWholePane) {
    Open(StandardTree());
    SetClipboard("旧的内容");
    pane.text.clear();
    paste.CopyCode();
    EXPECT_EQ(clipboard.Text(), "");  // an empty pane leaves an empty text

    pane.text = Utf8ToGbk(".子程序 甲\r\n返回 (1)\r\n");
    paste.CopyCode();
    EXPECT_EQ(ClipboardUtf8(), ".子程序 甲\r\n返回 (1)\r\n");

    SetClipboard("");
    paste.PasteCode();
    EXPECT_EQ(pane.text, "");  // no text on the clipboard empties the pane
    SetClipboard("新的\r\n代码");
    paste.PasteCode();
    EXPECT_EQ(GbkToUtf8(pane.text), "新的\r\n代码");
    EXPECT_EQ(pane.pastes, 2);  // both as the user's edit, so the node takes them at the next selection change
}

// The subroutines of a program set copied from the IDE, into a leaf hidden in a collapsed folder: one node per
// subroutine after the leaf, in text order, each with its own declaration, body and nothing of the header; the
// folder opens and stays open; the selection does not move.
TEST_F(ClipTest, BatchPasteOfAProgramSetCopiedFromTheIde) {
    Open(StandardTree());
    Select(X);
    SetClipboard(IdeProgramSet());
    const int records = store.RecordCount();

    const BatchPasteResult made = paste.BatchPaste(BatchVariant::Subroutine);

    ASSERT_EQ(made.count, 3);
    EXPECT_EQ(made.first, X + 1);
    const char* const names[] = {"取值", "__启动窗口_创建完毕", "清零"};
    const char* const codes[] = {
        ".子程序 取值, 整数型, , 取得计数\r\n.参数 a, 整数型\r\n返回 (a ＋ 计数)\r\n\r\n",
        ".子程序 __启动窗口_创建完毕\r\n.局部变量 b, 文本型\r\nb ＝ “你好”\r\n\r\n",
        ".子程序 清零\r\n计数 ＝ 0\r\n",
    };
    for (int i = 0; i < 3; ++i) {
        const int item = made.first + i;
        EXPECT_EQ(tree.Parent(item), H);
        EXPECT_EQ(GbkToUtf8(tree.Text(item)), names[i]);
        EXPECT_EQ(tree.Kind(item), KindCommand);
        EXPECT_EQ(tree.RecordNumber(item), records + 1 + i);
        EXPECT_EQ(StoredCode(records + 1 + i), codes[i]);
        EXPECT_EQ(GbkToUtf8(StoredName(records + 1 + i)), names[i]);
    }
    EXPECT_EQ(tree.Selected(), X);
    EXPECT_EQ(selectionChanges, 0);
    EXPECT_TRUE(tree.IsExpanded(H));
    EXPECT_TRUE(StoredExpanded(tree.RecordNumber(H)));
    EXPECT_EQ(Message(), "批量添加子程序完毕。");
    ExpectRestartShowsWhatWasSeen();
}

struct VariantCase {
    const char* what;
    BatchVariant variant;
    const char* text;  // UTF-8
    std::vector<std::string> names;
    int kind;
    const char* message;
};

class BatchPasteVariants : public ClipTest, public ::testing::WithParamInterface<VariantCase> {};

TEST_P(BatchPasteVariants, CutTheirOwnDeclarations) {
    const VariantCase& c = GetParam();
    Open(StandardTree());
    Select(E);
    SetClipboard(c.text);
    const BatchPasteResult made = paste.BatchPaste(c.variant);
    ASSERT_EQ(made.count, static_cast<int>(c.names.size()));
    for (int i = 0; i < made.count; ++i) {
        EXPECT_EQ(GbkToUtf8(tree.Text(made.first + i)), c.names[static_cast<std::size_t>(i)]);
        EXPECT_EQ(tree.Kind(made.first + i), c.kind);
        EXPECT_EQ(tree.Parent(made.first + i), E);
    }
    EXPECT_TRUE(tree.IsExpanded(E));  // even when nothing was made
    EXPECT_EQ(Message(), c.message);
    ExpectRestartShowsWhatWasSeen();
}

INSTANTIATE_TEST_SUITE_P(Cases, BatchPasteVariants,
                         ::testing::Values(
                             VariantCase{
                                 "DLL commands",
                                 BatchVariant::DllCommand,
                                 ".版本 2\r\n\r\n.DLL命令 MessageBoxA, 整数型, \"user32\"\r\n    .参数 窗口, 整数型\r\n"
                                 ".DLL命令 GetTickCount, 整数型, \"kernel32\"\r\n",
                                 {"MessageBoxA", "GetTickCount"},
                                 KindInterface,
                                 "批量添加DLL命令完毕。"},
                             VariantCase{"data types become class modules",
                                         BatchVariant::DataType,
                                         ".版本 2\r\n\r\n.数据类型 坐标\r\n.成员 x, 整数型\r\n.数据类型 矩形, 公开\r\n",
                                         {"坐标", "矩形"},
                                         KindClassModule,
                                         "批量添加数据类型完毕。"},
                             VariantCase{"a text without the delimiter",
                                         BatchVariant::Subroutine,
                                         ".版本 2\r\n\r\n.程序集 窗口程序集1\r\n",
                                         {},
                                         KindCommand,
                                         "批量添加子程序完毕。"}),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

// A library that cannot take the record (closed, or opened for reading only): no item appears, none is linked to
// another node's record, and the status panel says so.
TEST_F(ClipTest, ARecordThatCannotBeWrittenGivesNoItem) {
    Open(StandardTree());
    const std::string before = Seen();
    for (bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly);
        store.CloseDatabase();
        if (readOnly) {
            ASSERT_TRUE(store.OpenDatabaseReadOnly(dir / "Quelmora.edb"));
        }
        Select(G);
        SetClipboard(IdeProgramSet());
        panel.text.clear();
        EXPECT_EQ(paste.PasteAsNew(AutomaticKind), NoItem);
        EXPECT_EQ(Message(), "无法写入数据库，粘贴未完成。");
        panel.text.clear();
        const BatchPasteResult made = paste.BatchPaste(BatchVariant::Subroutine);
        EXPECT_FALSE(made.stored);
        EXPECT_EQ(made.count, 0);
        EXPECT_EQ(Message(), "无法写入数据库，粘贴未完成。");
        EXPECT_EQ(Seen(), before);
        EXPECT_EQ(tree.Selected(), G);
    }
    store.CloseDatabase();
    ASSERT_TRUE(store.OpenDatabaseReadOnly(dir / "Quelmora.edb"));
    EXPECT_EQ(store.RecordCount(), 9);
}

// The store refuses the second of three records half-way through a batch (a trigger in the companion file stands
// in for a full disk): the first record goes too, no item appears, and the next start shows none of them.
TEST_F(ClipTest, ABatchThatFailsHalfWayAddsNothing) {
    Open(StandardTree());
    store.CloseDatabase();
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((dir / "Quelmora.edt").c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db,
                               "CREATE TRIGGER refuse BEFORE INSERT ON memos WHEN instr(NEW.f4, 'FAIL') > 0 "
                               "BEGIN SELECT RAISE(ABORT, 'disk full'); END",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    ASSERT_TRUE(store.OpenDatabase(dir / "Quelmora.edb"));
    const std::string before = Seen();
    Select(X);
    SetClipboard(".子程序 甲\r\n返回 (1)\r\n.子程序 乙\r\n' FAIL\r\n.子程序 丙\r\n");
    const BatchPasteResult made = paste.BatchPaste(BatchVariant::Subroutine);
    EXPECT_FALSE(made.stored);
    EXPECT_EQ(made.count, 0);
    EXPECT_EQ(Message(), "无法写入数据库，粘贴未完成。");
    EXPECT_EQ(Seen(), before);  // the collapsed folder H stays closed too
    EXPECT_EQ(store.RecordCount(), 9);
    EXPECT_EQ(tree.Selected(), X);

    SetClipboard(".子程序 丁\r\n' FAIL\r\n");
    EXPECT_EQ(paste.PasteAsNew(AutomaticKind), NoItem);
    EXPECT_EQ(Seen(), before);
    // What the store took afterwards still lands where it should.
    SetClipboard(".子程序 戊\r\n");
    EXPECT_EQ(paste.BatchPaste(BatchVariant::Subroutine).count, 1);
    EXPECT_EQ(GbkToUtf8(tree.Text(X + 1)), "戊");
    ExpectRestartShowsWhatWasSeen();
}

// Nodes pasted into the first folder come before every later item: a run killed right after the paste starts
// again with them where they were, and every later node in its place too.
TEST_F(ClipTest, PastedNodesKeepTheirPlaceThroughAKill) {
    for (bool batch : {false, true}) {
        SCOPED_TRACE(batch);
        Open(StandardTree());
        Select(F);
        SetClipboard(IdeProgramSet());
        if (batch) {
            ASSERT_EQ(paste.BatchPaste(BatchVariant::Subroutine).count, 3);
        } else {
            ASSERT_NE(paste.PasteAsNew(AutomaticKind), NoItem);
        }
        const std::string seen = Seen();
        EXPECT_EQ(RestartAfterKill(), seen);
    }
}

// The clipboard's Unicode text crosses to GBK without its byte-order mark, and what GBK cannot hold becomes "?".
TEST(ClipboardText, CrossesToGbkThroughTheCodec) {
    EXPECT_EQ(GbkToUtf8(ClipboardTextToGbk(u"\uFEFF.子程序 甲")), ".子程序 甲");
    EXPECT_EQ(GbkToUtf8(ClipboardTextToGbk(u"a\uFEFFb")), "a?b");  // only a leading one is a byte-order mark
    EXPECT_EQ(GbkToUtf8(ClipboardTextToGbk(u"😀 €")), "? €");
    EXPECT_EQ(ClipboardTextFromGbk(Utf8ToGbk("你好\r\n")), u"你好\r\n");
    EXPECT_EQ(ClipboardTextToGbk(ClipboardTextFromGbk(Utf8ToGbk("宋体"))), Utf8ToGbk("宋体"));
}

// The first character GBK cannot hold and its line; a leading byte-order mark, the escape points of bytes that are
// not GBK and every character GBK has are kept, so they do not count.
TEST(ClipboardText, FindsTheFirstCharacterGbkCannotHold) {
    struct Case {
        std::u16string text;
        char32_t character;  // 0: none
        int line;
    };
    const Case cases[] = {
        {u"\uFEFF.子程序 甲\r\n€ \uEF81\uEFFF 　", 0, 0},
        {u"", 0, 0},
        {u"a\r\nb\r\n\r\nc😀d😁", U'😀', 4},
        {u"\u0E01", 0x0E01, 1},                                      // a Thai letter
        {u"x\uFEFF", 0xFEFF, 1},                                     // a byte-order mark inside the text is a character
        {u"x\ny" + std::u16string(1, char16_t(0xDE00)), 0xDE00, 2},  // a lone low surrogate
        {std::u16string(1, char16_t(0xD83D)), 0xD83D, 1},            // a lone high surrogate at the end
    };
    for (const Case& c : cases) {
        const std::optional<UnencodableCharacter> found = FindUnencodable(c.text);
        EXPECT_EQ(found.has_value(), c.character != 0) << GbkToUtf8(ClipboardTextToGbk(c.text));
        if (!found) continue;
        EXPECT_EQ(found->character, c.character);
        EXPECT_EQ(found->line, c.line);
    }
}

// What the offered formats hold: GBK bytes where the charset says GBK or a relative of it (any case, quoted or
// not, before a UTF-8 form wherever it stands), else the first UTF-8 plain text; bytes of another encoding offered
// as UTF-8 (or the U+FFFD the system put for them) are no Unicode text; other formats and charsets are passed over.
TEST(ClipboardText, ReadsTheOfferedFormats) {
    const std::string gbk = "\xC4\xE3\xBA\xC3 GBK";  // 你好 GBK
    struct Case {
        const char* what;
        std::vector<ClipboardFormat> formats;
        std::string text;  // GBK
        bool notUnicode = false;
        char32_t unencodable = 0;  // 0: none
    };
    const Case cases[] = {
        {"GBK", {{"text/plain;charset=GBK", gbk}}, gbk},
        {"gb2312, spaces", {{"text/plain; charset=gb2312", gbk}}, gbk},
        {"CP936 quoted, upper case", {{"TEXT/PLAIN;CHARSET=\"CP936\"", gbk}}, gbk},
        {"GB18030 within GBK, trailing NUL", {{"text/plain;charset=GB18030", gbk + '\0'}}, gbk},
        {"GB18030 beyond GBK", {{"text/plain;charset=gb18030", "a\x94\x39\xFC\x36"}}, "a?", false, U'😀'},
        {"GBK before UTF-8", {{"text/plain", "\xE4\xBD\xA0"}, {"text/plain;charset=GBK", gbk}}, gbk},
        {"UTF-8 without charset", {{"text/plain", "\xEF\xBB\xBF\xE4\xBD\xA0\xE5\xA5\xBD"}}, "\xC4\xE3\xBA\xC3"},
        {"UTF-8 named", {{"text/html", "<b>x</b>"}, {"text/plain;charset=utf-8", "x\xE2\x82\xAC"}}, "x\x80"},
        {"UTF-8 with an emoji", {{"text/plain", "a\n\xF0\x9F\x98\x80"}}, "a\n?", false, U'😀'},
        {"GBK bytes as UTF-8", {{"text/plain", gbk}}, "", true},
        {"U+FFFD put for them", {{"text/plain", "\xEF\xBF\xBD\xEF\xBF\xBD GBK"}}, "", true},
        {"another charset", {{"text/plain;charset=big5", "\xA7\x41"}}, ""},
        {"no text", {{"image/png", "\x89PNG"}}, ""},
        {"nothing", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ClipboardReading read = ReadClipboardFormats(c.formats);
        EXPECT_EQ(read.text, c.text);
        EXPECT_EQ(read.notUnicode, c.notUnicode);
        EXPECT_EQ(read.unencodable ? read.unencodable->character : 0, c.unencodable);
    }
    EXPECT_TRUE(MayHoldClipboardText("text/plain;charset=GBK"));
    EXPECT_FALSE(MayHoldClipboardText("image/png"));
}

// The paste commands take GBK offered as such, and refuse bytes that are no Unicode text with a message that says
// so, not with the character the system put for them; nothing changes then.
TEST_F(ClipTest, PastesTakeGbkAndRefuseTextThatIsNotUnicode) {
    Open(StandardTree());
    Select(K);
    const std::string gbk = Utf8ToGbk(".子程序 你好\r\n返回 (1)\r\n");
    pane.text = "shown";
    clipboard.SetFormats({{"text/plain", gbk}});
    const std::string before = Seen();
    paste.PasteCode();
    EXPECT_EQ(pane.text, "shown");
    EXPECT_EQ(Message(), "剪辑板中的文本不是有效的 Unicode 文本，粘贴不成立！");
    panel.text.clear();
    EXPECT_EQ(paste.PasteAsNew(AutomaticKind), NoItem);
    EXPECT_EQ(Message(), "剪辑板中的文本不是有效的 Unicode 文本，粘贴不成立！");
    panel.text.clear();
    EXPECT_EQ(paste.BatchPaste(BatchVariant::Subroutine).count, 0);
    EXPECT_EQ(Message(), "剪辑板中的文本不是有效的 Unicode 文本，粘贴不成立！");
    EXPECT_EQ(Seen(), before);

    clipboard.SetFormats({{"text/plain;charset=GBK", gbk}});
    paste.PasteCode();
    EXPECT_EQ(pane.text, gbk);
    const int made = paste.PasteAsNew(AutomaticKind);
    ASSERT_NE(made, NoItem);
    EXPECT_EQ(GbkToUtf8(tree.Text(made)), "你好");
    EXPECT_EQ(StoredCode(tree.RecordNumber(made)), ".子程序 你好\r\n返回 (1)\r\n");
}

}  // namespace
}  // namespace quelmora::testing
