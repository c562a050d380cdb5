// Pages that the renderer writes to their end stay byte for byte what they were when the recorded files in
// golden/ were made: every text the renderer's tests and the fuzz seed corpus hand it, texts written for it, and
// a few thousand texts put together at random from lines of every kind. The recorded pages were made once and
// are never remade: a difference is a change of the page.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "render/IdePageRenderer.h"
#include "text/GbkCodec.h"

using namespace quelmora;

namespace {

namespace fs = std::filesystem;

const fs::path GoldenFolder = QUELMORA_RENDER_GOLDEN;

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// golden/pages.golden: records of "case NAME INPUT_BYTES PAGE_BYTES\n", the input, the page and "\n".
struct GoldenPage {
    std::string name, input, page;
};

std::vector<GoldenPage> ReadGoldenPages(const std::string& bytes) {
    std::vector<GoldenPage> pages;
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::size_t headerEnd = bytes.find('\n', at);
        if (headerEnd == std::string::npos) break;
        std::istringstream header(bytes.substr(at, headerEnd - at));
        std::string word;
        GoldenPage golden;
        std::size_t inputBytes = 0, pageBytes = 0;
        header >> word >> golden.name >> inputBytes >> pageBytes;
        if (word != "case" || headerEnd + 1 + inputBytes + pageBytes + 1 > bytes.size()) {
            ADD_FAILURE() << "unreadable record at byte " << at;
            break;
        }
        golden.input = bytes.substr(headerEnd + 1, inputBytes);
        golden.page = bytes.substr(headerEnd + 1 + inputBytes, pageBytes);
        pages.push_back(std::move(golden));
        at = headerEnd + 1 + inputBytes + pageBytes + 1;
    }
    return pages;
}

TEST(PageGolden, RecordedPagesAreWrittenAsBefore) {
    const std::vector<GoldenPage> pages = ReadGoldenPages(ReadFile(GoldenFolder / "pages.golden"));
    ASSERT_FALSE(pages.empty());
    IdePageRenderer renderer;  // one renderer for all, as the page pane uses it
    for (const GoldenPage& golden : pages) {
        renderer.Convert(golden.input);
        ASSERT_FALSE(renderer.fatal) << golden.name;
        EXPECT_EQ(renderer.BuildPage(), golden.page) << golden.name << "\n" << GbkToUtf8(golden.input);
    }
}

// Lines of every kind the renderer tells apart, with their indentation variants. Several of them stop the page;
// texts that stop are left out of the recording.
constexpr std::string_view LinePool[] = {
    ".版本 2",
    ".支持库 krnln",
    ".支持库 iext3  ",
    ".支持库 未知库",
    ".程序集 窗口程序集1",
    ".程序集 集, , , 集说明",
    ".程序集变量 计数, 整数型",
    ".程序集变量 名单, 文本型, , \"10\", 名单说明",
    ".子程序 _按钮1_被单击",
    ".子程序 取值, 整数型, 公开, 取一个值",
    ".子程序 内部, 文本型, , 说明",
    ".参数 参数1, 整数型",
    ".参数 参数2, 文本型, 参考 可空 数组, 说明",
    ".参数 参数3",
    ".局部变量 i, 整数型",
    ".局部变量 表, 文本型, 静态, \"0\", 局部说明",
    ".局部变量 临时, 字节集, , ",
    ".数据类型 坐标, 公开, 点",
    ".数据类型 空类型",
    "    .成员 x, 整数型, 传址, \"2\", 横",
    "    .成员 y",
    ".DLL命令 取窗口, 整数型, \"user32\", \"GetWindow\", 公开, 说明",
    ".DLL命令 空命令",
    "    .参数 句柄, 整数型, 传址 数组, 句柄说明",
    "    .参数 长度",
    ".常量 常量1, \"100\", 公开, 常量说明",
    ".常量 常量2, \"<b>&\"",
    "i ＝ 1",
    "    信息框 (“你好”, 0, )",
    "结果 ＝ “a” ＋ “a” ＋ “b”  ' 同一文本两次",
    "a ＝ b & c < d > e",
    "' 注释行 “文本”",
    "    ' 缩进的注释",
    ".'点注释",
    ".如果 (i ＞ 1)",
    "    返回 (i)",
    ".否则",
    "    .否则",
    "　.否则",
    ".如果结束",
    "    .如果真 (a ＝ “<b>”)  ' 备注",
    "    .如果真结束",
    ".计次循环首 (10, i)",
    ".计次循环尾 ()",
    ".判断开始 (a)",
    ".判断 (b)",
    ".默认",
    ".判断结束",
    ".判断循环首 (真)",
    ".判断循环尾 ()",
    "",
    "",
    "    ",
    "　　",
    "\t",
    "\t返回 (0)",
    "\t.局部变量 t, 整数型",
    "\t.子程序 t",
    "\t.参数 t",
    "  \t.版本 2",
    "    .局部变量 i, 整数型 ' .如果 真",
    ".全局变量 g, 整数型 ' .判断 (1)",
    "    .子程序 内, , , .如果真 ",
    "    .参数 p, 整数型",
    "    .局部变量 j, 整数型",
    "    .子程序 缩进",
    ".全局变量 全局1, 整数型",
    "　.版本 2",
    "\t.支持库 iext",
    ".未知 x",
    ".子程序子",
};

// Which lines stop the page whatever comes before them are kept rare, so that most texts run to their end.
bool OftenStops(std::string_view line) {
    return line == "    .局部变量 j, 整数型" || line == "    .参数 p, 整数型" || line == ".程序集变量 计数, 整数型" ||
           line == "    .子程序 缩进" || line == ".全局变量 全局1, 整数型" || line == "　.版本 2" ||
           line == "\t.支持库 iext" || line == ".未知 x" || line == ".子程序子";
}

// A random text: mostly a subroutine first, then lines from the pool, ended by CR LF (sometimes a lone LF, and
// sometimes no final line break). std::mt19937 gives the same numbers everywhere.
std::string RandomText(std::mt19937& random) {
    static const std::vector<std::string> pool = [] {
        std::vector<std::string> converted;
        for (std::string_view line : LinePool) converted.push_back(Utf8ToGbk(line));
        return converted;
    }();
    std::string text;
    if (random() % 20 < 17) text += Utf8ToGbk(".子程序 子\r\n");
    const unsigned lineCount = 1 + random() % 16;
    for (unsigned n = 0; n < lineCount; ++n) {
        std::size_t pick = random() % pool.size();
        if (OftenStops(LinePool[pick]) && random() % 4 != 0) pick = random() % pool.size();
        text += pool[pick];
        const unsigned end = random() % 40;
        text += end == 0 ? "\n" : "\r\n";
    }
    if (random() % 8 == 0 && text.ends_with("\r\n")) text.resize(text.size() - 2);
    return text;
}

std::uint64_t Fnv1a(std::string_view bytes) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

std::string Hex(std::uint64_t value) {
    char buffer[17];
    std::snprintf(buffer, sizeof buffer, "%016llx", static_cast<unsigned long long>(value));
    return buffer;
}

// golden/random-pages.golden: one line per random text, in order: the FNV-1a hash of its page, or "-" for a
// text that stopped. The hash stands for the page's bytes; the failure message shows the text to look at.
TEST(PageGolden, RandomTextsThatRanToTheirEndAreWrittenAsBefore) {
    std::istringstream recorded(ReadFile(GoldenFolder / "random-pages.golden"));
    std::mt19937 random(16);
    IdePageRenderer renderer;
    std::string expected;
    int index = 0, compared = 0;
    while (std::getline(recorded, expected)) {
        const std::string text = RandomText(random);
        ++index;
        if (expected == "-") continue;
        renderer.Convert(text);
        ++compared;
        EXPECT_EQ(Hex(Fnv1a(renderer.BuildPage())), expected) << "random text " << index << ":\n" << GbkToUtf8(text);
    }
    EXPECT_GT(compared, 0);
}

// Written in pieces while it is made, a page has the bytes of the page built whole: for the recorded texts, for
// random texts (those that stop included) and for one long text made of them all, which takes many pieces. No
// piece ends inside a character, so each piece can be converted on its own.
TEST(PageGolden, PagesWrittenInPiecesAreTheSame) {
    IdePageRenderer whole;
    IdePageRenderer streamed;  // one for all texts, as a caller that writes many pages would keep it
    auto expectSame = [&](const std::string& text, const std::string& what) {
        whole.Convert(text);
        std::string page;
        int pieces = 0;
        const bool written = streamed.WritePage(text, [&](std::string_view piece) {
            EXPECT_EQ(DecodableLength(piece), piece.size()) << what;
            page += piece;
            ++pieces;
            return true;
        });
        EXPECT_TRUE(written) << what;
        EXPECT_EQ(page, whole.BuildPage()) << what;
        return pieces;
    };
    for (const GoldenPage& golden : ReadGoldenPages(ReadFile(GoldenFolder / "pages.golden"))) {
        expectSame(golden.input, golden.name);
    }
    std::mt19937 random(16);
    for (int i = 0; i < 300; ++i) expectSame(RandomText(random), "random text " + std::to_string(i + 1));

    // Subroutines with literals, quotes, a remark and bytes that are not GBK, then constants and a data type.
    std::string all = Utf8ToGbk(".版本 2\r\n.支持库 iext\r\n.程序集 窗口程序集1\r\n");
    for (int i = 0; all.size() < 2'000'000; ++i) {
        all += Utf8ToGbk(".子程序 子程序" + std::to_string(i) +
                         ", 整数型\r\n.局部变量 甲, 文本型\r\n甲 ＝ “a<b>&c” ' 备注\r\n.如果真 (甲 ≠ “”)\r\n"
                         "    返回 (1)\r\n.如果真结束\r\n") +
               "\x81<\x80\xFF\r\n\r\n";
    }
    all += Utf8ToGbk(".常量 常量1, \"1\"\r\n.数据类型 类\r\n    .成员 m, 整数型\r\n");
    EXPECT_GT(expectSame(all, "a long text"), 20);
    EXPECT_FALSE(whole.fatal);

    // A writer that refuses a piece gets no more.
    int calls = 0;
    EXPECT_FALSE(streamed.WritePage(all, [&](std::string_view) { return ++calls < 2; }));
    EXPECT_EQ(calls, 2);
}

}  // namespace
