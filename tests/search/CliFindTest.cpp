// quelmora-cli find against the search run in-process on the same library.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "SearchFixture.h"
#include "interaction/UserPrompts.h"
#include "search/Search.h"
#include "support/ChildProcess.h"
#include "support/CliRun.h"
#include "support/ScriptedPrompts.h"

namespace quelmora {
namespace {

using testing::CliResult;
using testing::FixtureNode;
using testing::LibraryFixture;

// quelmora-cli find with an argument vector (no shell).
CliResult RunFind(std::vector<std::string> args) {
    args.insert(args.begin(), "find");
    return testing::RunCli(std::move(args));
}

// What the window shows when the user selects the root and presses the find button until the search ends.
std::string RepeatedRunSearch(LibraryFixture& f, const SearchOptions& options) {
    testing::ScriptedPrompts prompts{testing::ScriptedPrompts::Always(MessageAnswer::Ok)};
    std::string lines;
    f.tree.Select(0);
    while (RunSearch(f.tree, f.store, options, prompts, nullptr) != NoItem) {
        lines += std::to_string(f.tree.Selected()) + "\t" + f.tree.Text(f.tree.Selected()) + "\n";
    }
    return lines;
}

// A record under a node further up (so later records' saved parents shift) and a deleted record, which
// the program's start-up purge would remove.
std::vector<FixtureNode> CliNodes() {
    std::vector<FixtureNode> nodes = testing::StandardNodes();
    nodes.push_back({"Hello子", 3, 1, "子代码 hello"});
    nodes.push_back({"Hello删除", 0, 1, "hello", true});
    nodes.push_back({"末尾", 8, 6, "HELLO"});
    nodes.push_back({"坏\uEFFF", 0, 1, "bad"});  // the escape point of the byte 0xFF: the name holds that byte
    return nodes;
}

struct CliCase {
    std::vector<std::string> flags;
    std::string textUtf8;
    SearchOptions options;  // text filled from textUtf8
};

SearchOptions Opt(SearchTarget target, SearchMode mode, bool caseSensitive = false, bool exact = false,
                  bool multiline = false) {
    SearchOptions o;
    o.target = target;
    o.mode = mode;
    o.caseSensitive = caseSensitive;
    o.exactMatch = exact;
    o.multiline = multiline;
    return o;
}

TEST(CliFind, ShowsTheHitsOfRepeatedSearchesFromTheRoot) {
    const CliCase cases[] = {
        {{}, "hello", Opt(SearchTarget::Names, SearchMode::Plain)},
        {{"--names", "--plain", "--case"}, "Hello", Opt(SearchTarget::Names, SearchMode::Plain, true)},
        {{"--code"}, "hello", Opt(SearchTarget::Code, SearchMode::Plain)},
        {{"--both"}, "据x", Opt(SearchTarget::NamesAndCode, SearchMode::Plain)},
        {{"--both", "--exact"}, "末尾HELLO", Opt(SearchTarget::NamesAndCode, SearchMode::Plain, false, true)},
        {{"--wildcard"}, "h*o", Opt(SearchTarget::Names, SearchMode::Wildcard)},
        {{"--regex", "--code", "--multiline"}, "^返回", Opt(SearchTarget::Code, SearchMode::Regex, false, false, true)},
        {{"--regex", "--exact", "--case"}, "H\\w+", Opt(SearchTarget::Names, SearchMode::Regex, true, true)},
        {{"--code"}, "", Opt(SearchTarget::Code, SearchMode::Plain)},
        {{"--code", "--"}, "--none", Opt(SearchTarget::Code, SearchMode::Plain)},
    };
    LibraryFixture f(CliNodes());
    f.store.CloseDatabase();
    auto before = testing::Snapshot(f.dir.Path());
    for (const CliCase& c : cases) {
        SearchOptions o = c.options;
        o.text = Utf8ToGbk(c.textUtf8);
        LibraryFixture view(CliNodes());  // same tree, its own store; the cli reads f's files
        std::string expected = RepeatedRunSearch(view, o);

        std::vector<std::string> args{f.dir.Path()};
        args.insert(args.end(), c.flags.begin(), c.flags.end());
        args.push_back(o.text);
        CliResult r = RunFind(args);
        EXPECT_EQ(r.out, expected) << c.textUtf8;
        EXPECT_EQ(r.status, expected.empty() ? 1 : 0) << c.textUtf8;
    }
    EXPECT_EQ(testing::Snapshot(f.dir.Path()), before);  // the cli never changes the files
}

TEST(CliFind, PrintsItemNumbersAndNamesInGbkOrUtf8) {
    LibraryFixture f(CliNodes());
    f.store.CloseDatabase();
    CliResult gbk = RunFind({f.dir.Path(), "--code", Utf8ToGbk("窗口")});
    EXPECT_EQ(gbk.status, 0);
    EXPECT_EQ(gbk.out, "7\tHelloWorld\n");
    CliResult utf8 = RunFind({f.dir.Path(), "--utf8", "--both", "子代码"});
    EXPECT_EQ(utf8.status, 0);
    EXPECT_EQ(utf8.out, "4\tHello子\n");
    // A byte that is not GBK is written as it is, or in UTF-8 as U+FFFD.
    EXPECT_EQ(RunFind({f.dir.Path(), Utf8ToGbk("坏")}).out, "10\t" + Utf8ToGbk("坏") + "\xFF\n");
    EXPECT_EQ(RunFind({f.dir.Path(), "--utf8", "坏"}).out, "10\t坏\uFFFD\n");
    CliResult none = RunFind({f.dir.Path(), "--utf8", "删除"});
    EXPECT_EQ(none.status, 1);  // a deleted record is not in the tree
    EXPECT_EQ(none.out, "");
}

TEST(CliFind, RunsOfStarsFindWhatOneStarFinds) {
    LibraryFixture f(CliNodes());
    f.store.CloseDatabase();
    for (const char* wildcard : {"h*o", "*o", "H*W*d"}) {
        std::string stars = wildcard;
        for (std::size_t at = stars.find('*'); at != std::string::npos; at = stars.find('*', at + 5)) {
            stars.insert(at, "****");
        }
        const CliResult one = RunFind({f.dir.Path(), "--both", "--wildcard", wildcard});
        const CliResult many = RunFind({f.dir.Path(), "--both", "--wildcard", stars});
        EXPECT_EQ(one.status, 0) << wildcard;
        EXPECT_EQ(many.status, one.status) << stars;
        EXPECT_EQ(many.out, one.out) << stars;
    }
}

// Nodes on which some patterns need more work than any one match may take: long lines of "a" that end in "!",
// and a "Q" after them, so that the engine cannot rule out "(.*)*Q" by looking for the letter.
std::vector<FixtureNode> CostlyNodes() {
    std::vector<FixtureNode> nodes = testing::StandardNodes();
    std::string lines;
    for (int i = 0; i < 3; ++i) lines += std::string(4000, 'a') + "!\r\n";
    lines += "Q";
    nodes.push_back({"长行", 0, 1, lines});
    nodes.push_back({"长行之后", 0, 1, "after"});
    return nodes;
}

struct ErrorCase {
    const char* what;
    std::vector<std::string> args;  // "LIB" stands for the library's folder, "DIR" for a folder made for the case
    int status;
    std::string out;
    std::string errHas;  // part of the one error line
};

// Every failure is one line on standard error and exit status 2; hits found before a search gave up are still
// printed.
TEST(CliFind, FailuresNameTheirCauseAndExitWithTwo) {
    LibraryFixture f(CostlyNodes());
    f.store.CloseDatabase();
    const std::string longPattern = "(" + std::string(100, 'a');
    const std::string quotedLong = "\"(" + std::string(79, 'a') + "\"...";
    const ErrorCase cases[] = {
        {"usage", {"LIB"}, 2, "", "usage:"},
        {"two texts", {"LIB", "a", "b"}, 2, "", "usage:"},
        {"unknown option", {"LIB", "--bogus", "a"}, 2, "", "unknown option --bogus"},
        {"time limit not a number", {"LIB", "--time-limit=x", "a"}, 2, "", "whole number"},
        {"invalid pattern", {"LIB", "--regex", "(a"}, 2, "", "not a valid pattern: \"(a\""},
        {"invalid pattern on two lines", {"LIB", "--regex", "(a\r\nb"}, 2, "", "pattern: \"(a\\r\\nb\""},
        {"invalid pattern quoted short", {"LIB", "--regex", longPattern}, 2, "", "not a valid pattern: " + quotedLong},
        {"too large pattern", {"LIB", "--regex", "(?:abcdefgh){9000}"}, 2, "", "too large: \"(?:abcdefgh){9000}\""},
        {"too large count", {"LIB", "--regex", "a{70000}"}, 2, "", "too large"},
        {"not UTF-8", {"LIB", "--utf8", "\xD2\xD7"}, 2, "", "not valid UTF-8"},
        {"stray UTF-8 byte", {"LIB", "--utf8", "--code", "a\xFF"}, 2, "", "not valid UTF-8"},
        {"nested repeats, multiline",
         {"LIB", "--regex", "--code", "--multiline", "^(a+)+$"},
         2,
         "",
         "too costly: matching it on item 8 took more work than one match may take: \"^(a+)+$\""},
        {"repeated star group", {"LIB", "--regex", "--code", "(.*)*Q"}, 2, "", "too costly"},
        {"hits before the costly node",
         {"LIB", "--regex", "--both", "--multiline", "^(工具|(a+)+$)"},
         2,
         "1\t工具\n",
         "too costly"},
        {"no time",
         {"LIB", "--regex", "--time-limit=0", "x"},
         2,
         "",
         "stopped at item 1: it took longer than one search may take: \"x\""},
        {"time enough", {"LIB", "--regex", "--code", "--time-limit=60000", "after"}, 0, "9\t长行之后\n", ""},
        {"no bound", {"LIB", "--regex", "--code", "--time-limit=9999999999999999999", "after"}, 0, "9\t长行之后\n", ""},
        {"no library", {"DIR", "a"}, 2, "", "no library file"},
        {"folder is a file", {"DIR/file", "a"}, 2, "", "Not a directory"},
        {"symlink loop", {"DIR/loop", "a"}, 2, "", "Too many levels of symbolic links"},
        {"not a library", {"DIR/damaged", "a"}, 2, "", "not a library or damaged"},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.what);
        testing::TempDir dir;
        testing::WriteFileBytes(dir / "file", "x");
        ASSERT_EQ(::mkdir((dir / "loop").c_str(), 0755), 0);
        ASSERT_EQ(::symlink("Quelmora.edb", (dir / "loop/Quelmora.edb").c_str()), 0);
        ASSERT_EQ(::mkdir((dir / "damaged").c_str(), 0755), 0);
        testing::WriteFileBytes(dir / "damaged/Quelmora.edb", std::string(4096, '\x01'));
        testing::WriteFileBytes(dir / "damaged/Quelmora.edt", "");
        // Texts go to the cli in GBK, except with --utf8, where the bytes are the case's own.
        const bool utf8 = std::find(c.args.begin(), c.args.end(), "--utf8") != c.args.end();
        std::vector<std::string> args;
        for (std::string arg : c.args) {
            if (arg == "LIB") arg = f.dir.Path();
            if (arg.starts_with("DIR")) arg = dir.Path() + arg.substr(3);
            args.push_back(utf8 ? arg : Utf8ToGbk(arg));
        }
        const CliResult r = RunFind(args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(GbkToUtf8(r.out), c.out);
        if (c.errHas.empty()) {
            EXPECT_EQ(r.err, "");
        } else {
            EXPECT_NE(r.err.find(Utf8ToGbk(c.errHas)), std::string::npos) << r.err;
            EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
        }
    }
}

// Files this user may not read: the reason is the system's, not an interrupted write.
TEST(CliFind, AnUnreadableLibraryNamesThePermission) {
    LibraryFixture f;
    f.store.CloseDatabase();
    ASSERT_EQ(::chmod(f.path.c_str(), 0), 0);
    EXPECT_TRUE(testing::PassesInChild([&] {
        ASSERT_TRUE(testing::BecomeUnprivileged(f.dir.Path()));
        const CliResult r = RunFind({f.dir.Path(), "a"});
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("Permission denied"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("interrupted"), std::string::npos) << r.err;
    }));
}

}  // namespace
}  // namespace quelmora
