#pragma once
// What the search looks for and how, and its place in the settings file.
#include <string>
#include <string_view>

namespace quelmora {

class SettingsAccess;

// The numbers are those of the settings file ("查找对象", "查找模式").
enum class SearchTarget { Names = 0, Code = 1, NamesAndCode = 2 };
enum class SearchMode { Plain = 0, Wildcard = 1, Regex = 2 };

struct SearchOptions {
    SearchTarget target = SearchTarget::Names;
    SearchMode mode = SearchMode::Plain;
    std::string text;  // GBK
    bool caseSensitive = false;
    bool exactMatch = false;
    bool multiline = false;
    bool globalMatch = false;
};

// The find window's two target boxes: names are searched when neither is checked.
SearchTarget TargetFromBoxes(bool namesChecked, bool codeChecked);
bool NamesBoxChecked(SearchTarget target);
bool CodeBoxChecked(SearchTarget target);

// The seven settings of section "查找" (settings::Find…); target and mode outside 0 … 2 read as 0, a boolean is
// true only for "真".
SearchOptions ReadSearchOptions(const SettingsAccess& settings);
// Writes the seven keys in their fixed order; false when a write failed (the rest are still written).
bool WriteSearchOptions(SettingsAccess& settings, const SearchOptions& options);

// "." becomes "\.", then "*" becomes ".*", then "?" becomes ".?"; nothing else is escaped, no anchors added. A run
// of stars becomes one ".*" (the same matches: each further ".*" only multiplied the backtracking).
std::string WildcardToRegex(std::string_view wildcard);

}  // namespace quelmora
