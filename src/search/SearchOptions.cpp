#include "SearchOptions.h"

#include "SearchTexts.h"
#include "library/SettingsAccess.h"
#include "text/GbkText.h"

namespace quelmora {
namespace {

int ChoiceOf(const std::string& value) {
    int n = SettingsInteger(value);
    return n >= 0 && n <= 2 ? n : 0;
}

}  // namespace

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
    using namespace searchtexts;
    const std::string& section = SettingsSection();
    SearchOptions options;
    options.target = ChoiceOf(settings.Read(section, TargetKey()));
    options.mode = ChoiceOf(settings.Read(section, ModeKey()));
    options.text = settings.Read(section, TextKey());
    options.caseSensitive = SettingsBoolean(settings.Read(section, CaseKey()));
    options.exactMatch = SettingsBoolean(settings.Read(section, ExactKey()));
    options.multiline = SettingsBoolean(settings.Read(section, MultilineKey()));
    options.globalMatch = SettingsBoolean(settings.Read(section, GlobalKey()));
    return options;
}

bool WriteSearchOptions(SettingsAccess& settings, const SearchOptions& options) {
    using namespace searchtexts;
    const std::string& section = SettingsSection();
    bool ok = settings.Write(section, TargetKey(), SettingsText(options.target));
    ok = settings.Write(section, ModeKey(), SettingsText(options.mode)) && ok;
    ok = settings.Write(section, TextKey(), options.text) && ok;
    ok = settings.Write(section, CaseKey(), SettingsText(options.caseSensitive)) && ok;
    ok = settings.Write(section, ExactKey(), SettingsText(options.exactMatch)) && ok;
    ok = settings.Write(section, MultilineKey(), SettingsText(options.multiline)) && ok;
    ok = settings.Write(section, GlobalKey(), SettingsText(options.globalMatch)) && ok;
    return ok;
}

std::string WildcardToRegex(std::string_view wildcard) {
    std::string regex = ReplaceText(wildcard, ".", "\\.");
    regex = ReplaceText(regex, "*", ".*");
    return ReplaceText(regex, "?", ".?");
}

}  // namespace quelmora
