#include "SearchOptions.h"

#include "library/SettingsKeys.h"
#include "text/GbkText.h"

namespace quelmora {

int TargetFromBoxes(bool namesChecked, bool codeChecked) {
    if (namesChecked && codeChecked) return TargetNamesAndCode;
    return codeChecked ? TargetCode : TargetNames;
}

bool NamesBoxChecked(int target) {
    return target == TargetNames || target == TargetNamesAndCode;
}
bool CodeBoxChecked(int target) {
    return target == TargetCode || target == TargetNamesAndCode;
}

SearchOptions ReadSearchOptions(const SettingsAccess& settings) {
    SearchOptions options;
    options.target = settings::FindTarget.Read(settings);
    options.mode = settings::FindMode.Read(settings);
    options.text = settings::FindText.Read(settings);
    options.caseSensitive = settings::FindCaseSensitive.Read(settings);
    options.exactMatch = settings::FindExactMatch.Read(settings);
    options.multiline = settings::FindMultiline.Read(settings);
    options.globalMatch = settings::FindGlobalMatch.Read(settings);
    return options;
}

bool WriteSearchOptions(SettingsAccess& settings, const SearchOptions& options) {
    bool ok = settings::FindTarget.Write(settings, options.target);
    ok = settings::FindMode.Write(settings, options.mode) && ok;
    ok = settings::FindText.Write(settings, options.text) && ok;
    ok = settings::FindCaseSensitive.Write(settings, options.caseSensitive) && ok;
    ok = settings::FindExactMatch.Write(settings, options.exactMatch) && ok;
    ok = settings::FindMultiline.Write(settings, options.multiline) && ok;
    ok = settings::FindGlobalMatch.Write(settings, options.globalMatch) && ok;
    return ok;
}

std::string WildcardToRegex(std::string_view wildcard) {
    std::string regex = ReplaceText(wildcard, ".", "\\.");
    regex = ReplaceText(regex, "*", ".*");
    return ReplaceText(regex, "?", ".?");
}

}  // namespace quelmora
