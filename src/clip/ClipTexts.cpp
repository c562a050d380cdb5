#include "ClipTexts.h"

#include "text/GbkCodec.h"

namespace quelmora::cliptexts {

const std::string& ProgramSetKeyword() {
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

const std::string& DeclarationPattern() {
    static const std::string text = Utf8ToGbk("\\.(程序集|子程序|DLL命令|数据类型|常量)\\s([^,\\n]*)");
    return text;
}

}  // namespace quelmora::cliptexts
