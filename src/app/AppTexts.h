#pragma once
// The application shell's own texts: file names, settings sections and keys, captions. Kept in UTF-8 here and
// converted to GBK once, on first use.
#include <string>

#include "library/LibraryTexts.h"  // MessageCaption, RootItemText
#include "text/GbkCodec.h"

namespace quelmora::texts {

#define QUELMORA_GBK_TEXT(name, utf8)                     \
    inline const std::string& name() {                    \
        static const std::string value = Utf8ToGbk(utf8); \
        return value;                                     \
    }

inline constexpr const char* ProductName = "Quelmora";
inline constexpr const char* ProductVersion = "1.4.3";

inline constexpr const char* SettingsFileName = "Quelmora.ini";

// The text pane of the root item, and the about box.
QUELMORA_GBK_TEXT(
    AboutText,
    "本工具是专为管理易语言代码而编写的，\r\n"
    "适用于易语言代码的收集、整理，并提供模拟易语言IDE环境显示代码的功能，是易语言代码管理的好帮手。\r\n\r\n"
    "程序作者：林墨舟（联系电话：000-0000-0000）　IDE仿真模块作者：苏晓岩"
    "\r\n\r\n同时也欢迎有更好的IDE仿真效果者提供代码转网页功能以增强本工具。 \r\n\r\n"
    "有关更多信息或需要升级此程序请访问："
    "https://quelmora.example/"
    "\r\n\r\n")
// Status bar panel 1 for the root item.
QUELMORA_GBK_TEXT(RootRemarkText, "这是一个顶级父节点，其他所有节点均建立在其下。")

QUELMORA_GBK_TEXT(TrayTip, "Quelmora，易语言代码管理的好帮手！")

#undef QUELMORA_GBK_TEXT

}  // namespace quelmora::texts
