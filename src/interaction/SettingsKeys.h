#pragma once
// Every setting the program keeps in its settings file, declared once: its section, its key, its default and
// how a value out of range reads. Every reader and writer goes through these.
#include <climits>
#include <string>

#include "interaction/SettingsAccess.h"

namespace quelmora {

// Where a setting lives. The names are written here in UTF-8 and handed out as GBK.
struct SettingKey {
    const char* sectionUtf8;
    const char* keyUtf8;

    std::string Section() const;
    std::string Key() const;
    // The stored text, or fallback when the key is absent.
    std::string ReadText(const SettingsAccess& settings, const std::string& fallback = {}) const;
    bool WriteText(SettingsAccess& settings, const std::string& value) const;
};

// An integer read as SettingsInteger reads it (absent or not a number: the default, resp. 0). A value outside
// min … max is clamped into range (Clamp) or reads as the default (Reject).
struct IntegerSetting {
    enum class OutOfRange { Clamp, Reject };

    SettingKey where;
    int defaultValue = 0;
    int min = INT_MIN;
    int max = INT_MAX;
    OutOfRange outOfRange = OutOfRange::Clamp;

    int Read(const SettingsAccess& settings) const { return Read(settings, defaultValue); }
    // For settings whose default is only known at run time (the window's present place and size).
    int Read(const SettingsAccess& settings, int fallback) const;
    bool Write(SettingsAccess& settings, int value) const { return where.WriteText(settings, SettingsText(value)); }
};

// "真" or "假". Any stored text other than the word opposite to the default reads as the default, so a
// setting that is on unless switched off stays on for a text it does not know.
struct BooleanSetting {
    SettingKey where;
    bool defaultValue = false;

    bool Read(const SettingsAccess& settings) const;
    bool Write(SettingsAccess& settings, bool value) const { return where.WriteText(settings, SettingsText(value)); }
};

struct TextSetting {
    SettingKey where;

    std::string Read(const SettingsAccess& settings) const { return where.ReadText(settings); }
    bool Write(SettingsAccess& settings, const std::string& value) const { return where.WriteText(settings, value); }
};

namespace settings {

using Range = IntegerSetting::OutOfRange;

// "选择夹": the current tab, 0 "文本显示", 1 "网页显示", 2 "剪辑区".
inline constexpr IntegerSetting CurrentTab{{"选择夹", "现行选中项"}, 0, 0, 2, Range::Clamp};
// "树型框": the selected tree item's index; one that names no item selects nothing.
inline constexpr IntegerSetting CurrentTreeItem{{"树型框", "现行选中项"}};

// "查找": the find window's options. Target 0 names, 1 code, 2 both; mode 0 plain, 1 wildcard, 2 regex.
inline constexpr IntegerSetting FindTarget{{"查找", "查找对象"}, 0, 0, 2, Range::Reject};
inline constexpr IntegerSetting FindMode{{"查找", "查找模式"}, 0, 0, 2, Range::Reject};
inline constexpr TextSetting FindText{{"查找", "查找内容"}};
inline constexpr BooleanSetting FindCaseSensitive{{"查找", "区分大小写"}};
inline constexpr BooleanSetting FindExactMatch{{"查找", "精确匹配"}};
inline constexpr BooleanSetting FindMultiline{{"查找", "匹配多行"}};
inline constexpr BooleanSetting FindGlobalMatch{{"查找", "全局匹配"}};

// "布局": the main window.
inline constexpr BooleanSetting ToolbarShown{{"布局", "工具栏"}, true};
inline constexpr BooleanSetting StatusBarShown{{"布局", "状态栏"}, true};
inline constexpr BooleanSetting KeepOnTop{{"布局", "保持前端"}};
// Read as text: an empty value or one of -1 and below leaves the splitter where it is.
inline constexpr SettingKey SplitterLeft{"布局", "分隔条左边"};
inline constexpr IntegerSetting WindowState{{"布局", "位置"}};  // the WindowState number
inline constexpr IntegerSetting WindowLeft{{"布局", "左边"}};
inline constexpr IntegerSetting WindowTop{{"布局", "顶边"}};
inline constexpr IntegerSetting WindowWidth{{"布局", "宽度"}};
inline constexpr IntegerSetting WindowHeight{{"布局", "高度"}};

}  // namespace settings
}  // namespace quelmora
