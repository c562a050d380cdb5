// quelmora-cli as a terminal user meets it: help, version, unknown commands, the locale's encoding, one message
// form for a library that cannot be opened, and one item numbering across commands.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/CliRun.h"
#include "support/LibraryTestSupport.h"
#include "text/GbkCodec.h"

using namespace quelmora;
using namespace quelmora::testing;

namespace {

// Every command the general help must list and that must answer --help on its own.
const std::vector<std::string> CommandNames = {"tree", "render", "find", "import", "export", "import-tree", "check"};

struct UsageCase {
    const char* name;
    std::vector<std::string> args;
    int status;
    std::string out;  // a text standard output holds ("" for none)
    std::string err;  // a text standard error holds ("" for an empty standard error)
};

TEST(CliUsage, HelpVersionAndUnknownCommands) {
    // Help and version exit 0, and usage errors exit 2. Each case pins a telling part of the text
    // rather than all of it.
    const UsageCase cases[] = {
        {"--help", {"--help"}, 0, "usage: quelmora-cli COMMAND", ""},
        {"-h", {"-h"}, 0, "import-tree  rebuild an exported folder", ""},
        {"version", {"--version"}, 0, "quelmora-cli " QUELMORA_VERSION "\n", ""},
        {"a command's help", {"find", "--help"}, 0, "usage: quelmora-cli find DIR", ""},
        {"help among other arguments", {"import", "/nowhere", "-h"}, 0, "--under INDEX", ""},
        {"a near miss", {"tre"}, 2, "", "quelmora-cli: unknown command 'tre'; did you mean 'tree'?"},
        {"another near miss", {"exprot", "a", "b"}, 2, "", "did you mean 'export'?"},
        {"nothing near", {"frobnicate"}, 2, "", "quelmora-cli: unknown command 'frobnicate'\n"},
        {"no command", {}, 2, "", "usage: quelmora-cli COMMAND"},
        {"an unknown option", {"find", "/nowhere", "--bogus", "a"}, 2, "", "quelmora-cli find: unknown option --bogus"},
    };
    for (const UsageCase& c : cases) {
        SCOPED_TRACE(c.name);
        const CliResult result = RunCli(c.args);
        EXPECT_EQ(result.status, c.status);
        if (c.out.empty()) {
            EXPECT_EQ(result.out, "");
        } else {
            // Substring match, so a case need not repeat the whole help text.
            EXPECT_NE(result.out.find(c.out), std::string::npos) << result.out;
        }
        if (c.err.empty()) {
            EXPECT_EQ(result.err, "");
        } else {
            EXPECT_NE(result.err.find(c.err), std::string::npos) << result.err;
        }
    }
    // The list names every command, and every command has its own help.
    const std::string list = RunCli({"--help"}).out;
    for (const std::string& name : CommandNames) {
        SCOPED_TRACE(name);
        // A leading newline and two blanks before the name, plus a blank after it. Because of the
        // blank after, "import" cannot be found in the "import-tree" line.
        EXPECT_NE(list.find("\n  " + name + " "), std::string::npos) << list;
        const CliResult help = RunCli({name, "--help"});
        EXPECT_EQ(help.status, 0);
        // rfind(prefix, 0) == 0 is a starts-with check: the command's help opens with its own
        // usage line.
        EXPECT_EQ(help.out.rfind("usage: quelmora-cli " + name + " ", 0), 0u) << help.out;
    }
}

class CliLibraryTest : public ::testing::Test {
protected:
    void SetUp() override {
        RecordStore store;
        ASSERT_TRUE(store.CreateDatabase(dir / "Quelmora.edb", NodeRecordFields()));
        ASSERT_TRUE(store.OpenDatabase(dir / "Quelmora.edb"));
        // Record 1 is the expanded folder 窗口 under the root, and 按钮 is its code child (parent 1).
        // Texts are stored in GBK.
        ASSERT_TRUE(store.AppendRecord({Utf8ToGbk("窗口"), 0, KindFolder, std::string(), true}));
        ASSERT_TRUE(store.AppendRecord({Utf8ToGbk("按钮"), 1, KindCode, Utf8ToGbk("按钮1.标题 ＝ “好”")}));
    }
    TempDir dir;
};

TEST_F(CliLibraryTest, TextsFollowTheLocaleUnlessForced) {
    struct Case {
        const char* name;
        std::string locale;
        std::vector<std::string> options;
        bool utf8;
    };
    const Case cases[] = {
        {"C locale", "C", {}, false},
        {"UTF-8 locale", "C.UTF-8", {}, true},
        {"UTF-8 locale, --gbk", "C.UTF-8", {"--gbk"}, false},
        {"C locale, --utf8", "C", {"--utf8"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Turns the expected UTF-8 text into the encoding this case expects: the locale's, unless
        // --utf8 or --gbk overrides it.
        auto encoded = [&c](const char* utf8) { return c.utf8 ? std::string(utf8) : Utf8ToGbk(utf8); };
        std::vector<std::string> tree = {"tree", dir.Path()};
        tree.insert(tree.end(), c.options.begin(), c.options.end());
        const CliResult shown = RunCli(tree, c.locale);
        EXPECT_EQ(shown.status, 0) << shown.err;
        // Each tree line ends with a tab, the node's name and a newline.
        EXPECT_NE(shown.out.find("\t" + encoded("按钮") + "\n"), std::string::npos) << shown.out;
        // The argument is read in the same encoding as the output is written.
        std::vector<std::string> find = {"find", dir.Path(), "--code"};
        find.insert(find.end(), c.options.begin(), c.options.end());
        find.push_back(encoded("标题"));
        const CliResult found = RunCli(find, c.locale);
        EXPECT_EQ(found.status, 0) << found.err;
        // find prints the item index, a tab and the name. 按钮 is item 2, one below its folder.
        EXPECT_EQ(found.out, "2\t" + encoded("按钮") + "\n");
    }
}

TEST_F(CliLibraryTest, ItemsAreTheTreesIndexesEverywhere) {
    // tree's first column is the index find prints and import --under and check take.
    const CliResult tree = RunCli({"tree", dir.Path(), "--utf8"});
    // The line's first column, 2, is the index that find prints below.
    EXPECT_NE(tree.out.find("2\t1\t2\t1\t0\t按钮\n"), std::string::npos) << tree.out;
    EXPECT_EQ(RunCli({"find", dir.Path(), "--names", "--utf8", "按钮"}).out, "2\t按钮\n");
    EXPECT_EQ(RunCli({"find", dir.Path(), "--names", "--utf8", "窗口"}).out, "1\t窗口\n");
    TempDir files;
    // A GBK program text with CRLF line ends, holding one subroutine.
    WriteFileBytes(files / "code.txt", Utf8ToGbk(".版本 2\r\n\r\n.子程序 新子程序\r\n信息框 (“新”, 0, )\r\n"));
    const CliResult imported = RunCli({"import", dir.Path(), "--under", "1", files / "code.txt"});
    EXPECT_EQ(imported.status, 0) << imported.err;
    const CliResult after = RunCli({"tree", dir.Path(), "--utf8"});
    // The new node is the folder's (item 1's) last child: item 3, parent 1.
    EXPECT_NE(after.out.find("\n3\t1\t"), std::string::npos) << after.out;
    // import opens its output with the new node's index, which tree then shows at the same place.
    EXPECT_EQ(imported.out.rfind("3\t", 0), 0u) << imported.out;
}

TEST(CliLibraryOpen, EveryCommandSaysSoOneWayAndExitsTwo) {
    TempDir missing;
    TempDir out;
    const std::string nowhere = missing / "none";
    const std::vector<std::vector<std::string>> runs = {
        {"tree", nowhere}, {"find", nowhere, "x"}, {"check", nowhere}, {"export", nowhere, out / "o"}};
    for (const auto& args : runs) {
        SCOPED_TRACE(args[0]);
        const CliResult result = RunCli(args);
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.out, "");
        // The message starts with the command's own name, so each command words the failure the
        // same way.
        EXPECT_EQ(result.err.rfind("quelmora-cli " + args[0] + ": cannot open the library ", 0), 0u) << result.err;
        // The only newline is the last character, so the message is one line.
        EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
    }
}

}  // namespace
