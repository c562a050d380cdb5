#pragma once
// The Chinese texts of the search, in GBK, converted once from the UTF-8 spelled here.
#include <string>

namespace quelmora::searchtexts {

const std::string& HitPrefix();     // "在第 "
const std::string& HitInfix();      // " 条找到："
const std::string& NoHitMessage();  // 查找完毕，没有发现目标！程序将返回顶级父节点。
const std::string& PositionNote();  // the note behind the hyperlink 关于查找位置

}  // namespace quelmora::searchtexts
