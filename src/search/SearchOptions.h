#pragma once
// What the search looks for and how, and its place in the settings file.
#include <string>
#include <string_view>

namespace quelmora {

class SettingsAccess;

enum SearchTarget : int { TargetNames = 0, TargetCode = 1, TargetNamesAndCode = 2 };
enum SearchMode : int { ModePlain = 0, ModeWildcard = 1, ModeRegex = 2 };

struct SearchOptions {
    int target = TargetNames;
    int mode = ModePlain;
    std::string text;  // GBK
    bool caseSensitive = false;
    bool exactMatch = false;
    bool multiline = false;
    bool globalMatch = false;
};

// The find window's two target boxes: names are searched when neither is checked.
int TargetFromBoxes(bool namesChecked, bool codeChecked);
bool NamesBoxChecked(int target);
bool CodeBoxChecked(int target);

// The seven settings of section "查找" (settings::Find…); target and mode outside 0 … 2 read as 0, a boolean is
// true only for "真".
SearchOptions ReadSearchOptions(const SettingsAccess& settings);
// Writes the seven keys in their fixed order; false when a write failed (the rest are still written).
bool WriteSearchOptions(SettingsAccess& settings, const SearchOptions& options);

// "." becomes "\.", then "*" becomes ".*", then "?" becomes ".?"; nothing else is escaped, no anchors added.
std::string WildcardToRegex(std::string_view wildcard);

}  // namespace quelmora
