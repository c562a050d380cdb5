#pragma once
// The Chinese texts of the search, in GBK, converted once from the UTF-8 spelled here.
#include <string>

namespace quelmora::searchtexts {

const std::string& HitPrefix();     // "在第 "
const std::string& HitInfix();      // " 条找到："
const std::string& NoHitMessage();  // 查找完毕，没有发现目标！程序将返回顶级父节点。
const std::string& PositionNote();  // the note behind the hyperlink 关于查找位置
// A search that gave up: prefix + the item number (1-based, as in the hit message) + suffix.
const std::string& TooCostlyPrefix();  // 查找内容过于复杂：在第 …
const std::string& TooCostlySuffix();
const std::string& StoppedPrefix();  // 查找用时超出了限度，已停止在第 …
const std::string& StoppedSuffix();

// The status line of find all, with the number of hits and of nodes examined (of `total`).
const std::string& Ellipsis();  // "…", where a long code line is cut
std::string FindAllRunningText(int hits, int examined, int total);
std::string FindAllFinishedText(int hits);
std::string FindAllStoppedText(bool treeChanged, int hits, int examined, int total);

// The status of a find next that takes long, at item `item` of `count`, and of one the user stopped before item
// `item` (0-based items, shown 1-based as in the hit message).
std::string FindNextRunningText(int item, int count);
std::string CancelledText(int item);

// A pattern that does not compile: "查找内容“…”不是有效的正则表达式（通配符）：" + reason + "。"
std::string InvalidPatternText(bool wildcard, const std::string& pattern, const std::string& reason);
// The reason for a PatternFault (by its number) found at a 1-based character position.
std::string PatternFaultText(int fault, int position);
const std::string& PatternTooLargeText();    // the engine cannot hold so large a pattern
const std::string& EngineRefusedText();      // followed by the engine's own message
const std::string& EngineUnavailableText();  // the engine could not be prepared

}  // namespace quelmora::searchtexts
