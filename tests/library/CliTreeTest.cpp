// Runs the real quelmora-cli tree on small libraries.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/CliRun.h"
#include "support/LibraryTestSupport.h"
#include "text/GbkCodec.h"

using namespace quelmora;
using namespace quelmora::testing;

namespace {

class CliTreeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(store.CreateDatabase(mainPath, NodeRecordFields()));
        ASSERT_TRUE(store.OpenDatabase(mainPath));
        // Record 2 is deleted: after the purge F becomes record 2 and C record 3. C's 上级 2 is F's index.
        ASSERT_TRUE(store.AppendRecord({Utf8ToGbk("代码甲"), 0, KindCode}));
        ASSERT_TRUE(store.AppendRecord({std::string("gone"), 0, KindCode}));
        ASSERT_TRUE(store.MarkDeleted());
        ASSERT_TRUE(store.AppendRecord({Utf8ToGbk("父夹"), 0, KindFolder, std::string("code"), true}));
        ASSERT_TRUE(store.AppendRecord({std::string("C"), 2, KindCommand}));
    }

    TempDir dir;
    std::string mainPath = dir / "Quelmora.edb";
    RecordStore store;
    const std::string expectedUtf8 =
        "0\t-1\t0\t0\t1\t易语言代码\n"
        "1\t0\t1\t1\t0\t代码甲\n"
        "2\t0\t2\t0\t1\t父夹\n"
        "3\t2\t3\t2\t0\tC\n";
};

TEST_F(CliTreeTest, PrintsTheTreeOfTheNextStartWithoutChangingTheFiles) {
    // The program still has the library open: the tool reads it all the same.
    auto before = Snapshot(dir.Path());
    CliResult gbk = RunCli({"tree", dir.Path()});
    EXPECT_EQ(gbk.status, 0) << gbk.err;
    EXPECT_EQ(gbk.out, Utf8ToGbk(expectedUtf8));
    CliResult utf8 = RunCli({"tree", "--utf8", dir.Path()});
    EXPECT_EQ(utf8.status, 0);
    EXPECT_EQ(utf8.out, expectedUtf8);
    EXPECT_TRUE(utf8.err.empty());
    EXPECT_EQ(Snapshot(dir.Path()), before);
    store.CloseDatabase();
    before = Snapshot(dir.Path());
    EXPECT_EQ(RunCli({"tree", dir.Path()}).out, Utf8ToGbk(expectedUtf8));
    EXPECT_EQ(Snapshot(dir.Path()), before);
}

TEST_F(CliTreeTest, AMissingOrUnreadableLibraryIsOneLineOnStderr) {
    store.CloseDatabase();
    TempDir empty;
    TempDir damaged;
    WriteFileBytes(damaged / "Quelmora.edb", std::string(4096, '\x01'));
    WriteFileBytes(damaged / "Quelmora.edt", "");
    for (const std::string& where : {empty.Path(), damaged.Path(), dir / "nowhere"}) {
        SCOPED_TRACE(where);
        CliResult result = RunCli({"tree", where, "--utf8"});
        EXPECT_EQ(result.status, 2);
        EXPECT_TRUE(result.out.empty());
        ASSERT_FALSE(result.err.empty());
        EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
    }
    EXPECT_EQ(RunCli({"tree"}).status, 2);
    EXPECT_EQ(RunCli({"tree", dir.Path(), "--bogus"}).status, 2);
}

}  // namespace

// The reading commands while another process imports node after node: each reads one state of the library, so
// none of them crashes or reports damage, whatever the writer commits in the meantime.
TEST(CliReadersUnderAWriter, NeverCrashWhileImportsCommit) {
    TempDir dir;
    {
        RecordStore store;
        ASSERT_TRUE(store.CreateDatabase(dir / "Quelmora.edb", NodeRecordFields()));
    }
    const std::string code = dir / "code.txt";
    WriteFileBytes(code, Utf8ToGbk(".子程序 甲\r\n") + std::string(3000, 'x') + "\r\n");
    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        for (;;) RunCli({"import", dir.Path(), "--kind", "1", code});
    }
    std::vector<std::string> crashes;
    for (int round = 0; round < 15; ++round) {
        const std::string out = dir / ("export" + std::to_string(round));
        const std::vector<std::vector<std::string>> commands = {{"check", dir.Path()},
                                                                {"tree", dir.Path()},
                                                                {"find", dir.Path(), "--both", "x"},
                                                                {"export", dir.Path(), out}};
        for (const auto& command : commands) {
            const CliResult result = RunCli(command);
            // 0, or 1 for a find without hits; a crash or "damaged" is the failure looked for.
            if (result.status < 0 || result.status > 1 || result.out.find("damaged\t") != std::string::npos)
                crashes.push_back(command[0] + " " + std::to_string(result.status) + " " + result.err);
        }
    }
    ::kill(writer, SIGKILL);
    ::waitpid(writer, nullptr, 0);
    EXPECT_TRUE(crashes.empty()) << crashes.size() << " runs failed, the first: " << crashes.front();
}
