/*
 * Holds the search's Chinese texts, written here in UTF-8 and handed out in GBK. Each fixed text
 * is converted on its first call and kept in a function-local static; texts that contain numbers
 * are built and converted on every call. Item numbers arrive 0-based and are shown 1-based.
 */
#include "SearchTexts.h"

#include "text/GbkCodec.h"

namespace quelmora::searchtexts {

// Each accessor returns a reference to its static, valid for the life of the program; C++ makes
// the first-call initialization thread-safe.
#define QUELMORA_GBK_TEXT(Name, Utf8)                    \
    const std::string& Name() {                          \
        static const std::string text = Utf8ToGbk(Utf8); \
        return text;                                     \
    }

QUELMORA_GBK_TEXT(HitPrefix, "在第 ")
QUELMORA_GBK_TEXT(HitInfix, " 条找到：")
QUELMORA_GBK_TEXT(NoHitMessage, "查找完毕，没有发现目标！程序将返回顶级父节点。")
QUELMORA_GBK_TEXT(PositionNote,
                  "这里的查找位置是以当前选定的项目位置为基点的，程序会从此位置向下查找。\r\n"
                  "如果想要查找全部，请将顶级父节点选中。")

QUELMORA_GBK_TEXT(TooCostlyPrefix, "查找内容过于复杂：在第 ")
QUELMORA_GBK_TEXT(TooCostlySuffix, " 条上的匹配超出了限度，查找已停止。请改用更简单的查找内容。")
QUELMORA_GBK_TEXT(StoppedPrefix, "查找用时超出了限度，已停止在第 ")
QUELMORA_GBK_TEXT(StoppedSuffix, " 条，其后的节点没有查找。请改用更简单的查找内容。")
QUELMORA_GBK_TEXT(PatternTooLargeText, "模式太大或嵌套太深，正则表达式引擎无法容纳")
QUELMORA_GBK_TEXT(EngineRefusedText, "正则表达式引擎拒绝了它：")
QUELMORA_GBK_TEXT(EngineUnavailableText, "正则表达式引擎无法准备该模式")
QUELMORA_GBK_TEXT(Ellipsis, "…")

#undef QUELMORA_GBK_TEXT

std::string FindAllRunningText(int hits, int examined, int total) {
    // The numbers are ASCII digits, so building the text in UTF-8 and converting it whole leaves
    // them unchanged.
    return Utf8ToGbk("正在查找：已找到 " + std::to_string(hits) + " 处（已查 " + std::to_string(examined) + " / " +
                     std::to_string(total) + " 个节点）");
}

std::string FindAllFinishedText(int hits) {
    // Zero hits gets its own wording instead of "共 0 处。".
    return Utf8ToGbk(hits == 0 ? std::string("共 0 处：没有发现目标。") : "共 " + std::to_string(hits) + " 处。");
}

std::string FindAllStoppedText(bool treeChanged, int hits, int examined, int total) {
    // treeChanged selects only the opening clause; the counts follow in both cases.
    return Utf8ToGbk(std::string(treeChanged ? "节点有了变动，查找已停止" : "查找已停止") + "：找到 " +
                     std::to_string(hits) + " 处（已查 " + std::to_string(examined) + " / " + std::to_string(total) +
                     " 个节点）。");
}

std::string FindNextRunningText(int item, int count) {
    // The item is shown 1-based: item 0 of 12 reads as "第 1 条（共 12 条）".
    return Utf8ToGbk("正在查找第 " + std::to_string(item + 1) + " 条（共 " + std::to_string(count) +
                     " 条），按 Esc 停止……");
}

std::string CancelledText(int item) {
    return Utf8ToGbk("查找已停止，第 " + std::to_string(item + 1) + " 条及其后的节点没有查找。");
}

std::string InvalidPatternText(bool wildcard, const std::string& pattern, const std::string& reason) {
    // The pattern is already GBK, so only the fixed parts around it are converted; converting the
    // pattern as well would garble it.
    return Utf8ToGbk("查找内容“") + pattern +
           Utf8ToGbk(wildcard ? "”不是有效的通配符（转换为正则表达式后无效）：" : "”不是有效的正则表达式：") + reason +
           Utf8ToGbk("。\r\n没有进行查找。");
}

std::string PatternFaultText(int fault, int position) {
    // In PatternFault order; "%" stands for the position.
    static const char* const reasons[] = {
        "模式无效",
        "模式以单独的反斜杠“\\”结尾",
        "第 % 个字符处的转义序列不受支持",
        "第 % 个字符处的分组形式不受支持（只能用“(?:”“(?=”“(?!”）",
        "第 % 个字符处的右括号“)”没有对应的左括号",
        "左括号“(”缺少对应的右括号“)”",
        "字符集缺少右方括号“]”",
        "第 % 个字符处字符集中的范围顺序颠倒",
        "第 % 个字符处的量词前面没有可重复的内容",
        "第 % 个字符处的量词范围顺序颠倒（{n,m} 中 m 小于 n）",
    };
    constexpr int count = static_cast<int>(sizeof reasons / sizeof reasons[0]);
    // A fault number outside the table falls back to entry 0, the general "invalid pattern".
    std::string reason = reasons[fault >= 0 && fault < count ? fault : 0];
    const std::size_t mark = reason.find('%');
    // Only the first '%' is replaced, and the position is printed exactly as received.
    if (mark != std::string::npos) reason.replace(mark, 1, std::to_string(position));
    return Utf8ToGbk(reason);
}

}  // namespace quelmora::searchtexts
