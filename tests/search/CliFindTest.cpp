// quelmora-cli find against the search run in-process on the same library.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "SearchFixture.h"
#include "library/UserPrompts.h"
#include "search/RegexMatcher.h"
#include "search/Search.h"

namespace quelmora {
namespace {

using testing::FixtureNode;
using testing::LibraryFixture;

struct CliResult {
    int status = -1;
    std::string out;
};

// Runs the cli with an argument vector (no shell) and collects its standard output.
CliResult RunCli(const std::vector<std::string>& args) {
    std::vector<std::string> all{QUELMORA_CLI_PATH, "find"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return {};
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipeFds[1], STDOUT_FILENO);
        int devNull = ::open("/dev/null", O_WRONLY);
        ::dup2(devNull, STDERR_FILENO);
        ::close(pipeFds[0]);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    CliResult result;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0) result.out.append(buffer, static_cast<std::size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

class NoPrompts : public UserPrompts {
public:
    MessageAnswer ShowMessage(const std::string&, MessageButtons, MessageIcon, const std::string&) override {
        return MessageAnswer::Ok;
    }
};

// What the window shows when the user selects the root and presses the find button until the search ends.
std::string RepeatedRunSearch(LibraryFixture& f, const SearchOptions& options) {
    RegexMatcher matcher;
    NoPrompts prompts;
    std::string lines;
    f.tree.Select(0);
    while (RunSearch(f.tree, f.store, options, matcher, prompts, nullptr) != NoItem) {
        lines += std::to_string(f.tree.Selected() + 1) + "\t" + f.tree.Text(f.tree.Selected()) + "\n";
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
        CliResult r = RunCli(args);
        EXPECT_EQ(r.out, expected) << c.textUtf8;
        EXPECT_EQ(r.status, expected.empty() ? 1 : 0) << c.textUtf8;
    }
    EXPECT_EQ(testing::Snapshot(f.dir.Path()), before);  // the cli never changes the files
}

TEST(CliFind, PrintsItemNumbersAndNamesInGbkOrUtf8) {
    LibraryFixture f(CliNodes());
    f.store.CloseDatabase();
    CliResult gbk = RunCli({f.dir.Path(), "--code", Utf8ToGbk("窗口")});
    EXPECT_EQ(gbk.status, 0);
    EXPECT_EQ(gbk.out, "8\tHelloWorld\n");
    CliResult utf8 = RunCli({f.dir.Path(), "--utf8", "--both", "子代码"});
    EXPECT_EQ(utf8.status, 0);
    EXPECT_EQ(utf8.out, "5\tHello子\n");
    CliResult none = RunCli({f.dir.Path(), "--utf8", "删除"});
    EXPECT_EQ(none.status, 1);  // a deleted record is not in the tree
    EXPECT_EQ(none.out, "");
}

TEST(CliFind, ErrorsExitWithTwo) {
    LibraryFixture f;
    f.store.CloseDatabase();
    testing::TempDir empty;
    const std::vector<std::vector<std::string>> bad = {
        {},
        {f.dir.Path()},
        {f.dir.Path(), "a", "b"},
        {f.dir.Path(), "--bogus", "a"},
        {empty.Path(), "a"},
        {f.dir.Path(), "--regex", "(a"},
    };
    for (const auto& args : bad) {
        CliResult r = RunCli(args);
        EXPECT_EQ(r.status, 2) << (args.empty() ? "" : args.back());
        EXPECT_EQ(r.out, "");
    }
}

}  // namespace
}  // namespace quelmora
