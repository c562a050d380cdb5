/*
 * Supplies the clipboard subsystem's keywords, messages, questions and declaration pattern as GBK
 * strings, each converted by Utf8ToGbk from a UTF-8 literal. Fixed texts are converted on first
 * call into a function-local static and returned by reference; texts that take a word, a line or a
 * character are built afresh on every call.
 */
#include "ClipTexts.h"

#include <cstdio>

#include "text/GbkCodec.h"

namespace quelmora::cliptexts {

const std::string& ProgramSetKeyword() {
    // The static is initialized once, on the first call, and the returned reference stays valid
    // for the program's life; C++ makes that first initialization safe under concurrent calls.
    static const std::string text = Utf8ToGbk("程序集");
    return text;
}

const std::string& SubroutineKeyword() {
    static const std::string text = Utf8ToGbk("子程序");
    return text;
}

const std::string& DllCommandKeyword() {
    static const std::string text = Utf8ToGbk("DLL命令");
    return text;
}

const std::string& DataTypeKeyword() {
    static const std::string text = Utf8ToGbk("数据类型");
    return text;
}

const std::string& ConstantKeyword() {
    static const std::string text = Utf8ToGbk("常量");
    return text;
}

const std::string& EmptyClipboardForNewNodeText() {
    static const std::string text = Utf8ToGbk("剪辑板为空，不能粘贴为新建项目！");
    return text;
}

const std::string& NoDeclarationText() {
    static const std::string text = Utf8ToGbk("剪辑板格式不正确，粘贴不成立！");
    return text;
}

const std::string& EmptyClipboardForBatchText() {
    static const std::string text = Utf8ToGbk("剪辑板为空，不能批量粘贴！");
    return text;
}

// Only the two fixed halves are cached; word is appended unconverted between them, so it must
// already be GBK.
std::string BatchDoneText(const std::string& word) {
    static const std::string before = Utf8ToGbk("批量添加");
    static const std::string after = Utf8ToGbk("完毕。");
    return before + word + after;
}

const std::string& PasteNotStoredText() {
    static const std::string text = Utf8ToGbk("无法写入数据库，粘贴未完成。");
    return text;
}

namespace {

// At least four upper-case hex digits: 0xE9 gives "U+00E9" and 0x1F600 gives "U+1F600"; 16 bytes
// hold even "U+FFFFFFFF" and its NUL.
std::string CodePointName(char32_t character) {
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(character));
    return code;
}

}  // namespace

// The whole message, digits and code-point name included, is assembled in UTF-8 and converted once
// at the end.
std::string UnencodableClipboardText(int line, char32_t character) {
    return Utf8ToGbk("剪辑板第 " + std::to_string(line) + " 行有 GBK 不能表示的字符 " + CodePointName(character) +
                     "，粘贴不成立！");
}

std::string UnencodableInputText(char32_t character) {
    return Utf8ToGbk("输入中有 GBK 不能表示的字符 " + CodePointName(character) + "，输入不成立！");
}

const std::string& NotUnicodeClipboardText() {
    static const std::string text = Utf8ToGbk("剪辑板中的文本不是有效的 Unicode 文本，粘贴不成立！");
    return text;
}

const std::string& AddFolderQuestionText() {
    static const std::string text = Utf8ToGbk(
        "您确定要将该父节点下的全部子节点添加到剪辑区吗？\r\n"
        "点【是】则将其下全部子节点加入到剪辑区，点【否】则仅加入该父节点，点【取消】放弃操作");
    return text;
}

const std::string& CopiedText() {
    static const std::string text = Utf8ToGbk("已复制。");
    return text;
}

const std::string& NothingSelectedToCopyText() {
    static const std::string text = Utf8ToGbk("剪辑区中没有选中的条目，没有复制。");
    return text;
}

const std::string& OnlyDeletedNodesSelectedText() {
    static const std::string text = Utf8ToGbk("选中的条目的节点都已删除，没有复制。");
    return text;
}

const std::string& ClearClipAreaQuestionText() {
    static const std::string text = Utf8ToGbk("您确定要清空列表吗？（清空列表不会导致对应记录被删除）");
    return text;
}

// Converted to GBK like the texts so its keywords match GBK clipboard text byte for byte; the
// doubled backslashes are C++ escapes that leave \. and \s for the regex.
const std::string& DeclarationPattern() {
    static const std::string text = Utf8ToGbk("\\.(程序集|子程序|DLL命令|数据类型|常量)\\s([^,\\n]*)");
    return text;
}

}  // namespace quelmora::cliptexts
