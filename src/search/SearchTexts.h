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

}  // namespace quelmora::searchtexts
