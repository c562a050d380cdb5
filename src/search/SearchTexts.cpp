#include "SearchTexts.h"

#include "text/GbkCodec.h"

namespace quelmora::searchtexts {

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

#undef QUELMORA_GBK_TEXT

}  // namespace quelmora::searchtexts
