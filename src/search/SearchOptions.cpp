/*
 * Converts between the find window's check boxes and SearchTarget, loads and stores the seven find
 * settings, and turns a wildcard into a regular expression. Read and write use the same keys, and
 * the numeric values of the enums are stored directly. WildcardToRegex walks the pattern one GBK
 * character at a time and rewrites only single-byte '.', '?' and '*'.
 */
#include "SearchOptions.h"

#include "interaction/SettingsKeys.h"
#include "text/GbkText.h"

namespace quelmora {

SearchTarget TargetFromBoxes(bool namesChecked, bool codeChecked) {
    if (namesChecked && codeChecked) return SearchTarget::NamesAndCode;
    // Neither box checked comes out as Names, because the code box is false.
    return codeChecked ? SearchTarget::Code : SearchTarget::Names;
}

bool NamesBoxChecked(SearchTarget target) {
    return target == SearchTarget::Names || target == SearchTarget::NamesAndCode;
}
bool CodeBoxChecked(SearchTarget target) {
    return target == SearchTarget::Code || target == SearchTarget::NamesAndCode;
}

SearchOptions ReadSearchOptions(const SettingsAccess& settings) {
    SearchOptions options;
    // The settings keep only 0 … 2 (anything else reads as 0), so every number read is an enumerator.
    options.target = static_cast<SearchTarget>(settings::FindTarget.Read(settings));
    options.mode = static_cast<SearchMode>(settings::FindMode.Read(settings));
    options.text = settings::FindText.Read(settings);
    options.caseSensitive = settings::FindCaseSensitive.Read(settings);
    options.exactMatch = settings::FindExactMatch.Read(settings);
    options.multiline = settings::FindMultiline.Read(settings);
    options.globalMatch = settings::FindGlobalMatch.Read(settings);
    return options;
}

bool WriteSearchOptions(SettingsAccess& settings, const SearchOptions& options) {
    bool ok = settings::FindTarget.Write(settings, static_cast<int>(options.target));
    // Putting `&& ok` after each write means that write still runs after an earlier one failed.
    ok = settings::FindMode.Write(settings, static_cast<int>(options.mode)) && ok;
    ok = settings::FindText.Write(settings, options.text) && ok;
    ok = settings::FindCaseSensitive.Write(settings, options.caseSensitive) && ok;
    ok = settings::FindExactMatch.Write(settings, options.exactMatch) && ok;
    ok = settings::FindMultiline.Write(settings, options.multiline) && ok;
    ok = settings::FindGlobalMatch.Write(settings, options.globalMatch) && ok;
    return ok;
}

std::string WildcardToRegex(std::string_view wildcard) {
    std::string regex;
    // Each rewritten character becomes at most two bytes, so twice the input length usually avoids
    // a reallocation.
    regex.reserve(wildcard.size() * 2);
    std::size_t backslashes = 0;  // directly before the character at i
    for (std::size_t i = 0; i < wildcard.size();) {
        const std::size_t width = CharWidthAt(wildcard, i);
        // A multibyte character gets c = '\0', so a trailing byte that equals '.', '?', '*' or '\'
        // is copied as part of its character, not rewritten.
        const char c = width == 1 ? wildcard[i] : '\0';
        if (c == '.') {
            regex += "\\.";
        } else if (c == '?') {
            regex += ".?";
        } else if (c == '*') {
            std::size_t run = 1;
            while (i + run < wildcard.size() && wildcard[i + run] == '*') ++run;
            // After an odd number of backslashes the first ".*" reads as "\.*" (dots), so it stays apart.
            regex += ".*";
            // For "\**" the backslash is copied, then the run of two stars gives ".*.*", making
            // "\.*.*": the first part repeats literal dots and the second is still a wildcard.
            if (backslashes % 2 == 1 && run > 1) regex += ".*";
            i += run;
            // The star run ends any backslash run, so the count starts again from zero.
            backslashes = 0;
            continue;
        } else {
            regex.append(wildcard.substr(i, width));
        }
        // Counts consecutive backslashes; any other character resets the count to zero.
        backslashes = c == '\\' ? backslashes + 1 : 0;
        i += width;
    }
    return regex;
}

}  // namespace quelmora
