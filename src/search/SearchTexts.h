#pragma once
// The Chinese texts of the search, in GBK, converted once from the UTF-8 spelled here.
#include <string>

namespace quelmora::searchtexts {

const std::string& SettingsSection();  // 查找
const std::string& TargetKey();        // 查找对象
const std::string& ModeKey();          // 查找模式
const std::string& TextKey();          // 查找内容
const std::string& CaseKey();          // 区分大小写
const std::string& ExactKey();         // 精确匹配
const std::string& MultilineKey();     // 匹配多行
const std::string& GlobalKey();        // 全局匹配

const std::string& HitPrefix();     // "在第 "
const std::string& HitInfix();      // " 条找到："
const std::string& NoHitMessage();  // 查找完毕，没有发现目标！程序将返回顶级父节点。
const std::string& PositionNote();  // the note behind the hyperlink 关于查找位置

}  // namespace quelmora::searchtexts
