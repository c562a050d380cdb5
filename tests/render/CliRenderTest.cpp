// quelmora-cli render writes the same bytes as the page pane.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "RenderTestSupport.h"
#include "render/IdePageRenderer.h"
#include "render/PageFile.h"
#include "text/GbkCodec.h"

extern char** environ;

using namespace quelmora;
using namespace quelmora::test;

namespace {

namespace fs = std::filesystem;

struct RunResult {
    int exitCode = -1;
    std::string out, err;
};

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

class CliRender : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "quelmora-cli-render-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs the program with an argument vector; standard input comes from stdinFile when given.
    RunResult Run(const std::vector<std::string>& args, const fs::path& stdinFile = "/dev/null") {
        const fs::path outFile = dir / "stdout", errFile = dir / "stderr";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, stdinFile.c_str(), O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        std::vector<std::string> all = {QUELMORA_CLI_PATH, "render"};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        RunResult result;
        pid_t pid = 0;
        const int spawned = posix_spawn(&pid, QUELMORA_CLI_PATH, &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) return result;
        int status = 0;
        waitpid(pid, &status, 0);
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        result.out = ReadFile(outFile);
        result.err = ReadFile(errFile);
        return result;
    }

    // Runs the program with its address space limited to limitBytes (0: no limit) and standard output into
    // outFile; gives the exit code, standard error and, in peakKiB, the most memory the program held at once.
    RunResult RunLimited(const std::vector<std::string>& args, rlim_t limitBytes, const fs::path& outFile,
                         long& peakKiB) {
        const fs::path errFile = dir / "stderr";
        std::vector<std::string> all = {QUELMORA_CLI_PATH, "render"};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        RunResult result;
        const pid_t pid = ::fork();
        if (pid == 0) {
            const rlimit limit{limitBytes, limitBytes};
            if (limitBytes != 0 && ::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(126);
            const int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (out < 0 || err < 0 || ::dup2(out, STDOUT_FILENO) < 0 || ::dup2(err, STDERR_FILENO) < 0) ::_exit(126);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        int status = 0;
        rusage usage{};
        if (pid < 0 || ::wait4(pid, &status, 0, &usage) != pid) return result;
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        result.err = ReadFile(errFile);
        peakKiB = usage.ru_maxrss;
        return result;
    }

    fs::path dir;
};

// Declarations, statements, literals, a remark, an escaped "&", a library and invalid GBK bytes.
std::string SampleCode() {
    return CodeLines({".版本 2", ".支持库 iext", ".程序集 窗口程序集1", ".子程序 _启动, 整数型, 公开, 入口",
                      ".局部变量 甲, 文本型", "甲 ＝ “a<b>&c” ' 备注", ".如果真 (甲 ≠ “”)", "    返回 (1)",
                      ".如果真结束", ".常量 常量1, \"1\"", ".数据类型 类", "    .成员 m, 整数型"}) +
           "\x81<\x80\xFF\r\n";
}

TEST_F(CliRender, WritesExactlyThePageFileBytes) {
    const std::string code = SampleCode();
    WriteFile(dir / "code.e.txt", code);
    IdePageRenderer renderer;
    const std::string expected = PageFileContent(renderer, code);

    const RunResult fromFile = Run({(dir / "code.e.txt").string()});
    EXPECT_EQ(fromFile.exitCode, 0) << fromFile.err;
    EXPECT_EQ(fromFile.out, expected);
    EXPECT_EQ(fromFile.err, "");

    const RunResult fromStdin = Run({"-"}, dir / "code.e.txt");
    EXPECT_EQ(fromStdin.exitCode, 0) << fromStdin.err;
    EXPECT_EQ(fromStdin.out, expected);
}

TEST_F(CliRender, Utf8ModeConvertsBothWays) {
    const std::string utf8Code = ".子程序 子\r\n输出 (“中文”) ' 注释\r\n";
    WriteFile(dir / "code.txt", utf8Code);
    IdePageRenderer renderer;
    const std::string expected = GbkToUtf8(PageFileContent(renderer, Utf8ToGbk(utf8Code)));
    const RunResult result = Run({"--utf8", (dir / "code.txt").string()});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, expected);
    EXPECT_NE(result.out.find("“中文”"), std::string::npos);
}

TEST_F(CliRender, Utf8ModeDropsTheByteOrderMark) {
    const std::string utf8Code = ".版本 2\r\n.子程序 子\r\n    返回 ()\r\n";
    WriteFile(dir / "plain.txt", utf8Code);
    WriteFile(dir / "marked.txt", "\xEF\xBB\xBF" + utf8Code);
    const RunResult plain = Run({"--utf8", (dir / "plain.txt").string()});
    const RunResult marked = Run({"--utf8", (dir / "marked.txt").string()});
    EXPECT_EQ(marked.exitCode, 0) << marked.err;
    EXPECT_EQ(marked.out, plain.out);
    EXPECT_NE(marked.out.find("<textarea style='width: 500px; height: 200px' rows=3 cols=23>.版本 2"),
              std::string::npos);
}

// The page as a file to keep: a whole UTF-8 document that says its charset, holds the pane's page and names
// nothing outside itself, from GBK and from UTF-8 input alike.
TEST_F(CliRender, StandaloneIsOneSelfContainedUtf8Document) {
    const std::string code = SampleCode();
    WriteFile(dir / "a<b>.e.txt", code);
    WriteFile(dir / "utf8.txt", GbkToUtf8(code));
    IdePageRenderer renderer;
    const struct {
        std::vector<std::string> args;
        std::string code;  // as the renderer gets it
    } cases[] = {{{"--standalone", (dir / "a<b>.e.txt").string()}, code},
                 {{"--utf8", "--standalone", (dir / "utf8.txt").string()}, Utf8ToGbk(GbkToUtf8(code))}};
    for (const auto& c : cases) {
        const std::string body = GbkToUtf8ForOutput(PageFileContent(renderer, c.code));
        const RunResult result = Run(c.args);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        const std::string& page = result.out;
        EXPECT_EQ(page.rfind("<html><head><meta charset=\"utf-8\"><title>", 0), 0u) << page;
        EXPECT_NE(page.find(body), std::string::npos);
        EXPECT_NE(page.find("“a&lt;b&gt;&amp;c”"), std::string::npos);
        EXPECT_EQ(page.substr(page.size() - 8), "</html>\n");
        for (const char* outside : {"src=", "href=", "<link", "<script", "@import", "url(", "http:", "https:"})
            EXPECT_EQ(page.find(outside), std::string::npos) << outside;
    }
    EXPECT_NE(Run({"--standalone", (dir / "a<b>.e.txt").string()}).out.find("<title>a&lt;b&gt;.e.txt</title>"),
              std::string::npos);
}

TEST_F(CliRender, UnreadableInputIsOneLineAndExitOne) {
    for (const fs::path& path : {dir / "missing.txt", dir}) {
        const RunResult result = Run({path.string()});
        EXPECT_EQ(result.exitCode, 1) << path;
        EXPECT_EQ(result.out, "") << path;
        ASSERT_FALSE(result.err.empty()) << path;
        EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
        EXPECT_NE(result.err.find(path.string()), std::string::npos) << result.err;
    }
}

// Far more input than the memory allowed: a one-line error and exit 2, never an abort.
TEST_F(CliRender, InputBeyondTheMemoryLimitIsOneLineAndExitTwo) {
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer maps terabytes of address space for its shadow memory at start-up, so a program built with
    // it cannot start at all under an address-space limit, and the limit is what this test is about.
    GTEST_SKIP() << "no address-space limit can hold a program built with AddressSanitizer";
#endif
    const fs::path huge = dir / "huge.e.txt";
    { std::ofstream(huge, std::ios::binary) << ""; }
    fs::resize_file(huge, std::uintmax_t{1} << 30);  // sparse: no disk is used
    long peak = 0;
    const RunResult result = RunLimited({huge.string()}, rlim_t{512} << 20, "/dev/null", peak);
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.err.find("not enough memory"), std::string::npos) << result.err;
    EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
}

// A page is several times its code; it is written while it is made, so the program holds little more than the
// code, and the bytes are those of the page made whole. The same in UTF-8.
TEST_F(CliRender, ALargePageIsWrittenWithoutBeingHeld) {
    std::string code;
    while (code.size() < 10'000'000) code += SampleCode();
    WriteFile(dir / "large.e.txt", code);
    IdePageRenderer renderer;
    long small = 0, large = 0;
    WriteFile(dir / "small.e.txt", SampleCode());
    ASSERT_EQ(RunLimited({(dir / "small.e.txt").string()}, 0, "/dev/null", small).exitCode, 0);
    const RunResult gbk = RunLimited({(dir / "large.e.txt").string()}, 0, dir / "page", large);
    ASSERT_EQ(gbk.exitCode, 0) << gbk.err;
    EXPECT_TRUE(ReadFile(dir / "page") == PageFileContent(renderer, code));
    EXPECT_LT((large - small) * 1024, 3 * static_cast<long>(code.size())) << "peak KiB " << large << " vs " << small;

    // Text that is not GBK comes in as private-use characters and goes out as U+FFFD.
    const std::string utf8Code = GbkToUtf8(code);
    WriteFile(dir / "large.txt", utf8Code);
    const RunResult utf8 = RunLimited({"--utf8", (dir / "large.txt").string()}, 0, dir / "page", large);
    ASSERT_EQ(utf8.exitCode, 0) << utf8.err;
    EXPECT_TRUE(ReadFile(dir / "page") == GbkToUtf8ForOutput(PageFileContent(renderer, Utf8ToGbk(utf8Code))));
}

TEST_F(CliRender, Utf8ModeRefusesATextThatIsNotUtf8) {
    WriteFile(dir / "gbk.txt", Utf8ToGbk(".子程序 子\r\n"));
    const RunResult result = Run({"--utf8", (dir / "gbk.txt").string()});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find("not valid UTF-8"), std::string::npos) << result.err;
}

TEST_F(CliRender, WrongArgumentsShowUsage) {
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{}, {"a", "b"}, {"--bogus", "a"}}) {
        const RunResult result = Run(args);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_NE(result.err.find("usage"), std::string::npos);
    }
}

}  // namespace
