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

inline constexpr const char* LibraryFileName = "Quelmora.edb";
inline constexpr const char* SettingsFileName = "Quelmora.ini";

// Settings sections and keys.
QUELMORA_GBK_TEXT(TabSection, "选择夹")
QUELMORA_GBK_TEXT(TreeSection, "树型框")
QUELMORA_GBK_TEXT(FindSection, "查找")
QUELMORA_GBK_TEXT(LayoutSection, "布局")
QUELMORA_GBK_TEXT(CurrentItemKey, "现行选中项")
QUELMORA_GBK_TEXT(ToolbarKey, "工具栏")
QUELMORA_GBK_TEXT(StatusBarKey, "状态栏")
QUELMORA_GBK_TEXT(KeepOnTopKey, "保持前端")
QUELMORA_GBK_TEXT(SplitterLeftKey, "分隔条左边")
QUELMORA_GBK_TEXT(WindowStateKey, "位置")
QUELMORA_GBK_TEXT(WindowLeftKey, "左边")
QUELMORA_GBK_TEXT(WindowTopKey, "顶边")
QUELMORA_GBK_TEXT(WindowWidthKey, "宽度")
QUELMORA_GBK_TEXT(WindowHeightKey, "高度")

QUELMORA_GBK_TEXT(TrayTip, "Quelmora，易语言代码管理的好帮手！")

#undef QUELMORA_GBK_TEXT

}  // namespace quelmora::texts
