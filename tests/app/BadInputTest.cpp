// Input the program cannot use as it stands, headless over a real library: a huge clipboard, a clipboard of
// characters GBK cannot hold, code with zero bytes and bytes that are not GBK, a pattern that does not compile, a
// full disk. Each case says what it does (a message, a quiet no-op, or the input taken whole) and ends with the
// same check: every record of the library, all fields and marks, is as it was, apart from the nodes the case
// legitimately added, which hold exactly what was given.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/FindCommands.h"
#include "clip/ClipFixture.h"
#include "clip/ClipTexts.h"
#include "library/LibraryTexts.h"
#include "library/NodeTreeFixture.h"
#include "render/IdePageRenderer.h"
#include "render/PageFile.h"
#include "search/NodeMatcher.h"
#include "support/ChildProcess.h"
#include "support/StoredNodes.h"

namespace quelmora::testing {
namespace {

// The system clipboard as the window sees it: Unicode text offered as UTF-8 plain text, a lone surrogate as the
// three bytes that stand for it (which is not well-formed UTF-8).
class UnicodeClipboard : public Clipboard {
public:
    std::u16string text;
    std::vector<ClipboardFormat> Formats() const override {
        std::string utf8;
        for (std::size_t i = 0; i < text.size(); ++i) {
            char32_t c = text[i];
            if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
                c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
            AppendUtf8(utf8, c);
        }
        return {{"text/plain", utf8}};
    }
    void SetText(const std::string& gbk) override { text = ClipboardTextFromGbk(gbk); }
};

class NoFindWindow : public FindWindowHost {
public:
    void ShowFindWindow(bool) override {}
};

constexpr std::size_t HugeSize = 50u << 20;

// A subroutine of about `size` bytes whose name is `name`.
std::string Subroutine(const std::string& name, std::size_t size) {
    std::string code = Utf8ToGbk(".子程序 " + name + ", 整数型\r\n");
    const std::string line = Utf8ToGbk("' 注释注释注释 0123456789 abcdefghij\r\n");
    while (code.size() + line.size() <= size) code += line;
    return code + Utf8ToGbk("返回 (0)\r\n");
}

class BadInput : public NodeTreeTest {
public:
    // The cases below are plain functions of the fixture.
    using NodeTreeTest::commands;
    using NodeTreeTest::dir;
    using NodeTreeTest::library;
    using NodeTreeTest::prompts;
    using NodeTreeTest::Select;
    using NodeTreeTest::selectionChanges;
    using NodeTreeTest::tree;

    UnicodeClipboard clipboard;
    RecordingPane pane;
    ClipboardCommands paste{tree, store, commands, clipboard, pane, flash};
    SearchOptions findOptions;
    NoFindWindow findWindow;
    FindCommands find{tree, store, findOptions, prompts, flash, findWindow};

    // The standard tree with code and remarks in some nodes, so a change to any field would show.
    void OpenLibrary() {
        Open(StandardTree());
        for (int item : {M, K, C, X}) {
            ASSERT_TRUE(store.ReachRecord(tree.RecordNumber(item)));
            ASSERT_TRUE(
                store.WriteField(FieldCode, Utf8ToGbk(".子程序 节点" + std::to_string(item) + "\r\n返回 (1)\r\n")));
            ASSERT_TRUE(store.WriteField(FieldRemark, Utf8ToGbk("备注" + std::to_string(item))));
        }
    }

    StoredLibrary Stored() const { return ReadStoredLibrary(dir / "Quelmora.edb"); }
    std::string Message() const { return GbkToUtf8(panel.text); }
    void ClearMessage() {
        panel.text.clear();
        panel.shown.clear();
    }
};

// A record as a paste writes it: name, parent, kind and code; the other fields keep their empty defaults.
StoredNode PastedNode(const std::string& name, int parent, int kind, const std::string& code) {
    return {false, name, parent, kind, code, false, std::string()};
}

// What a case made: the records it legitimately added, in order.
using Act = std::function<std::vector<StoredNode>(BadInput&)>;

struct BadInputCase {
    const char* name;
    Act act;
    bool onAFullDisk = false;
};

// The 50 MB clipboard, three ways. Each is taken whole: the pane, the new node or the batch's nodes hold every byte.
std::vector<StoredNode> HugePasteCode(BadInput& t) {
    t.Select(C);
    const std::string text = Subroutine("大", HugeSize);
    t.clipboard.SetText(text);
    t.paste.PasteCode();
    EXPECT_TRUE(t.pane.text == text) << t.pane.text.size() << " bytes in the pane";
    EXPECT_EQ(t.Message(), "");
    return {};  // the pane's text reaches the node only when the selection moves on
}

std::vector<StoredNode> HugePasteAsNew(BadInput& t) {
    t.Select(C);
    const std::string text = Subroutine("大", HugeSize);
    t.clipboard.SetText(text);
    const int item = t.paste.PasteAsNew(AutomaticKind);
    EXPECT_NE(item, NoItem);
    EXPECT_EQ(t.tree.Selected(), item);
    EXPECT_EQ(t.Message(), "");
    return {PastedNode(Utf8ToGbk("大"), Root, KindCommand, text)};
}

std::vector<StoredNode> HugeBatchPaste(BadInput& t) {
    t.Select(C);
    constexpr int pieces = 10000;
    std::string text = Utf8ToGbk(".版本 2\r\n\r\n");
    std::vector<StoredNode> made;
    for (int i = 0; i < pieces; ++i) {
        const std::string name = "子" + std::to_string(i);
        const std::string code = Subroutine(name, HugeSize / pieces + 64);
        text += code;
        made.push_back(PastedNode(Utf8ToGbk(name), Root, KindCommand, code));
    }
    EXPECT_GE(text.size(), HugeSize);
    t.clipboard.SetText(text);
    const BatchPasteResult result = t.paste.BatchPaste(BatchVariant::Subroutine);
    EXPECT_TRUE(result.stored);
    EXPECT_EQ(result.count, pieces);
    EXPECT_EQ(t.tree.Selected(), C);
    EXPECT_EQ(t.Message(), "批量添加子程序完毕。");
    return made;
}

// Characters GBK cannot hold would be stored as "?": every paste refuses the text and names the first of them.
std::vector<StoredNode> UnencodableClipboard(BadInput& t) {
    struct Text {
        std::u16string text;
        const char* message;
    };
    const Text texts[] = {
        {u".子程序 表情, 整数型\r\n' 笑 😀\r\n返回 (0)\r\n", "剪辑板第 2 行有 GBK 不能表示的字符 U+1F600，粘贴不成立！"},
        {u".子程序 甲\r\n\r\n\r\n.子程序 Ελληνικά\r\n",  // GBK has the Greek letters, not the accented one
         "剪辑板第 4 行有 GBK 不能表示的字符 U+03AC，粘贴不成立！"},
        {u".子程序 乙\r\n' 한국어\r\n", "剪辑板第 2 行有 GBK 不能表示的字符 U+D55C，粘贴不成立！"},
        {std::u16string(u".子程序 丙\r\n") + char16_t(0xD83D) + u"\r\n",  // a lone surrogate is no Unicode text
         "剪辑板中的文本不是有效的 Unicode 文本，粘贴不成立！"},
    };
    t.Select(K);
    t.pane.text = "shown";
    for (const Text& c : texts) {
        SCOPED_TRACE(c.message);
        t.clipboard.text = c.text;
        t.ClearMessage();
        t.paste.PasteCode();
        EXPECT_EQ(t.pane.text, "shown");
        EXPECT_EQ(t.Message(), c.message);
        t.ClearMessage();
        EXPECT_EQ(t.paste.PasteAsNew(AutomaticKind), NoItem);
        EXPECT_EQ(t.Message(), c.message);
        t.ClearMessage();
        const BatchPasteResult result = t.paste.BatchPaste(BatchVariant::Subroutine);
        EXPECT_EQ(result.count, 0);
        EXPECT_EQ(t.Message(), c.message);
        EXPECT_EQ(t.tree.Selected(), K);
        EXPECT_EQ(t.selectionChanges, 0);
    }
    return {};
}

// Zero bytes and bytes that are not GBK (a lone lead byte, 0xFF, a lead byte before a line break) are code like any
// other: stored byte for byte, rendered to the end, and found by the text around them.
std::vector<StoredNode> ZeroBytesAndInvalidGbk(BadInput& t) {
    const std::string code = Utf8ToGbk(".子程序 怪, 整数型\r\n") + std::string("a\0b \xFF\x81\r\n", 9) +
                             Utf8ToGbk("' 注释\r\n") + std::string("\x80\xA1\0", 3) + "after\r\n";
    t.Select(Root);
    t.clipboard.SetText(code);
    EXPECT_EQ(t.clipboard.Text(), code);  // the clipboard's Unicode carries every byte
    const int item = t.paste.PasteAsNew(AutomaticKind);
    EXPECT_NE(item, NoItem);

    IdePageRenderer renderer;
    const std::string page = PageFileContent(renderer, code);
    EXPECT_NE(page.find("after"), std::string::npos) << "the page stops early";

    struct Find {
        SearchMode mode;
        const char* text;
    };
    // After the zero and invalid bytes, and across a zero byte.
    for (const Find& f :
         {Find{SearchMode::Plain, "after"}, Find{SearchMode::Wildcard, "aft*r"}, Find{SearchMode::Regex, "aft[e]r"},
          Find{SearchMode::Wildcard, "a?b"}, Find{SearchMode::Regex, "^a.b "}}) {
        SCOPED_TRACE(f.text);
        t.findOptions.target = SearchTarget::Code;
        t.findOptions.mode = f.mode;
        t.findOptions.multiline = true;
        t.findOptions.text = f.text;
        t.tree.Select(Root);
        EXPECT_EQ(t.find.RunFind(), item);
    }
    return {PastedNode(Utf8ToGbk("怪"), Root, KindCommand, code)};
}

// A wildcard or regular expression that does not compile: a warning says why, nothing is searched, the selection
// stays.
std::vector<StoredNode> PatternThatDoesNotCompile(BadInput& t) {
    struct Pattern {
        SearchMode mode;
        const char* text;
    };
    for (const Pattern& p : {Pattern{SearchMode::Regex, "节点("}, Pattern{SearchMode::Regex, "[z-a]"},
                             Pattern{SearchMode::Regex, "a{3,1}"}, Pattern{SearchMode::Regex, "\\"},
                             Pattern{SearchMode::Wildcard, "节点(*"}, Pattern{SearchMode::Wildcard, "*[z-a]"}}) {
        SCOPED_TRACE(p.text);
        t.findOptions.target = SearchTarget::NamesAndCode;
        t.findOptions.mode = p.mode;
        t.findOptions.text = Utf8ToGbk(p.text);
        const std::string problem = NodeMatcher(t.findOptions).Problem();
        EXPECT_NE(problem, "");
        t.Select(K);
        t.prompts.asked.clear();
        EXPECT_EQ(t.find.RunFind(), NoItem);
        EXPECT_EQ(t.prompts.asked.size(), 1u);
        if (t.prompts.asked.empty()) continue;
        EXPECT_EQ(t.prompts.asked[0].text, problem);
        EXPECT_EQ(t.prompts.asked[0].icon, MessageIcon::Exclamation);
        EXPECT_EQ(t.tree.Selected(), K);
        EXPECT_EQ(t.selectionChanges, 0);
    }
    return {};
}

// The disk is full: every command that would store something says that it did not, and the tree shows nothing
// the library does not hold. (An edit of the text pane on a full disk is CurrentNodeTest's.)
std::vector<StoredNode> FullDisk(BadInput& t) {
    FillDisk(t.dir / "filler");
    t.Select(G);
    t.clipboard.SetText(Subroutine("满", 200000));
    t.ClearMessage();
    EXPECT_EQ(t.paste.PasteAsNew(AutomaticKind), NoItem);
    EXPECT_EQ(t.Message(), GbkToUtf8(cliptexts::PasteNotStoredText()));
    t.ClearMessage();
    t.clipboard.SetText(Subroutine("甲", 100000) + Subroutine("乙", 100000));
    EXPECT_FALSE(t.paste.BatchPaste(BatchVariant::Subroutine).stored);
    EXPECT_EQ(t.Message(), GbkToUtf8(cliptexts::PasteNotStoredText()));
    t.ClearMessage();
    t.commands.OnNodeRenamed(K, std::string(90, 'n'));
    EXPECT_EQ(t.Message(), GbkToUtf8(texts::NameNotStoredText()));
    EXPECT_EQ(GbkToUtf8(t.tree.Text(K)), "K");
    // The node commands: nothing changes, and each says so.
    const std::function<bool()> changes[] = {
        [&] { return t.commands.CreateNode(KindCode) != NoItem; },
        [&] { return t.commands.ConvertNode(KindConstant); },
        [&] { return t.commands.DeleteNode(); },
        [&] { return t.commands.MoveNodeUp(); },
    };
    for (const auto& change : changes) {
        t.Select(K);
        t.ClearMessage();
        EXPECT_FALSE(change());
        EXPECT_EQ(t.Message(), GbkToUtf8(texts::ChangeNotStoredText()));
        EXPECT_EQ(t.tree.Selected(), K);
    }
    EXPECT_EQ(t.tree.ItemCount(), 10);
    return {};
}

void PrintTo(const BadInputCase& c, std::ostream* out) {
    *out << c.name;
}

const BadInputCase Cases[] = {
    {"HugeClipboardPastedIntoThePane", HugePasteCode},
    {"HugeClipboardPastedAsNew", HugePasteAsNew},
    {"HugeClipboardBatchPasted", HugeBatchPaste},
    {"ClipboardOfCharactersGbkCannotHold", UnencodableClipboard},
    {"CodeWithZeroBytesAndInvalidGbk", ZeroBytesAndInvalidGbk},
    {"PatternThatDoesNotCompile", PatternThatDoesNotCompile},
    {"LibraryOnAFullDisk", FullDisk, true},
};

class BadInputCases : public BadInput, public ::testing::WithParamInterface<BadInputCase> {
protected:
    void Run(const BadInputCase& c) {
        OpenLibrary();
        const StoredLibrary before = Stored();
        ASSERT_TRUE(before.opened);
        const std::vector<StoredNode> added = c.act(*this);
        StoredLibrary expected = before;
        expected.nodes.insert(expected.nodes.end(), added.begin(), added.end());
        EXPECT_EQ(Stored(), expected);
        ExpectRestartShowsWhatWasSeen();
    }
};

TEST_P(BadInputCases, SaysSoOrTakesItWholeAndChangesNoStoredNode) {
    const BadInputCase& c = GetParam();
    if (!c.onAFullDisk) {
        Run(c);
        return;
    }
    if (!MaySmallDiskBeMounted())
        GTEST_SKIP() << "a full disk is staged on a small tmpfs, which only root may mount (and only where mounting is "
                        "permitted)";
    EXPECT_TRUE(PassesInChild([&] {
        ASSERT_TRUE(MountSmallDisk(dir.Path(), 4 << 20));
        Run(c);
    }));
}

INSTANTIATE_TEST_SUITE_P(Inputs, BadInputCases, ::testing::ValuesIn(Cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Start-up on a pair whose companion belongs to another library: both files are set aside under new names, byte
// for byte, a message says where, and the program goes on with an empty library.
TEST_F(BadInput, ACompanionOfAnotherLibraryIsSetAsideWithBothFilesKept) {
    OpenLibrary();
    library.CloseLibrary();
    const std::string main = dir / "Quelmora.edb", companion = dir / "Quelmora.edt";
    const StoredLibrary before = Stored();
    const std::string ownCompanion = ReadFileBytes(companion);
    {
        TempDir other;
        RecordStore foreign;
        ASSERT_TRUE(foreign.CreateDatabase(other / "Quelmora.edb", NodeRecordFields()));
        ASSERT_TRUE(foreign.OpenDatabase(other / "Quelmora.edb"));
        ASSERT_TRUE(foreign.AppendRecord({std::string("foreign"), 0, KindCode, std::string("foreign code")}));
        foreign.CloseDatabase();
        std::filesystem::copy_file(other / "Quelmora.edt", companion,
                                   std::filesystem::copy_options::overwrite_existing);
    }
    const std::string mainBytes = ReadFileBytes(main), companionBytes = ReadFileBytes(companion);
    EXPECT_FALSE(Stored().opened);
    prompts.asked.clear();

    library.EnsureLibrary();

    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked[0].text, texts::LibraryRenamedText("Quelmora.edb.broken", "Quelmora.edt.broken"));
    EXPECT_EQ(ReadFileBytes(main + ".broken"), mainBytes);
    EXPECT_EQ(ReadFileBytes(companion + ".broken"), companionBytes);
    EXPECT_EQ(Stored(), (StoredLibrary{true, {}}));
    EXPECT_EQ(tree.ItemCount(), 1);
    library.CloseLibrary();
    // Put beside its own companion again, the main file set aside still holds every node as it was.
    TempDir again;
    std::filesystem::copy_file(main + ".broken", again / "Quelmora.edb");
    WriteFileBytes(again / "Quelmora.edt", ownCompanion);
    EXPECT_EQ(ReadStoredLibrary(again / "Quelmora.edb"), before);
}

}  // namespace
}  // namespace quelmora::testing
