#pragma once
// The Chinese texts of the clipboard subsystem, in GBK, converted once from the UTF-8 spelled here.
#include <string>

namespace quelmora::cliptexts {

// Declaration keywords of the IDE's copy format.
const std::string& ProgramSetKeyword();  // 程序集
const std::string& SubroutineKeyword();  // 子程序
const std::string& DllCommandKeyword();  // DLL命令
const std::string& DataTypeKeyword();    // 数据类型
const std::string& ConstantKeyword();    // 常量

// The first declaration line: a dot, one of the keywords, one white-space character, then the name up to a
// comma or a line feed.
const std::string& DeclarationPattern();

}  // namespace quelmora::cliptexts
