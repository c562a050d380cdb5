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

// Status messages of the paste commands.
const std::string& EmptyClipboardForNewNodeText();   // 剪辑板为空，不能粘贴为新建项目！
const std::string& NoDeclarationText();              // 剪辑板格式不正确，粘贴不成立！
const std::string& EmptyClipboardForBatchText();     // 剪辑板为空，不能批量粘贴！
std::string BatchDoneText(const std::string& word);  // 批量添加<word>完毕。
const std::string& PasteNotStoredText();             // 无法写入数据库，粘贴未完成。
// 剪辑板第 <line> 行有 GBK 不能表示的字符 U+<hex>，粘贴不成立！
std::string UnencodableClipboardText(int line, char32_t character);
const std::string& NotUnicodeClipboardText();  // 剪辑板中的文本不是有效的 Unicode 文本，粘贴不成立！
// The same refusal for a character typed or entered through an input method (the text pane, a label, the find
// box, the text input window): 输入中有 GBK 不能表示的字符 U+<hex>，输入不成立！
std::string UnencodableInputText(char32_t character);

// The clip area.
const std::string& AddFolderQuestionText();  // 您确定要将该父节点下的全部子节点添加到剪辑区吗？…
const std::string& CopiedText();             // 已复制。
const std::string& NothingSelectedToCopyText();     // 剪辑区中没有选中的条目，没有复制。
const std::string& OnlyDeletedNodesSelectedText();  // 选中的条目的节点都已删除，没有复制。
const std::string& ClearClipAreaQuestionText();     // 您确定要清空列表吗？…

// The first declaration line: a dot, one of the keywords, one white-space character, then the name up to a
// comma or a line feed.
const std::string& DeclarationPattern();

}  // namespace quelmora::cliptexts
