/*
 * Reads and writes settings through SettingsAccess, using section and key names converted from
 * UTF-8 to GBK on every access. IntegerSetting and BooleanSetting pass their fallback as settings
 * text, so a missing key parses back to the fallback value.
 */
#include "interaction/SettingsKeys.h"

#include <algorithm>

#include "text/GbkCodec.h"

namespace quelmora {

std::string SettingKey::Section() const {
    return Utf8ToGbk(sectionUtf8);
}
std::string SettingKey::Key() const {
    return Utf8ToGbk(keyUtf8);
}

std::string SettingKey::ReadText(const SettingsAccess& settings, const std::string& fallback) const {
    return settings.Read(Section(), Key(), fallback);
}

bool SettingKey::WriteText(SettingsAccess& settings, const std::string& value) const {
    return settings.Write(Section(), Key(), value);
}

int IntegerSetting::Read(const SettingsAccess& settings, int fallback) const {
    const int value = SettingsInteger(where.ReadText(settings, SettingsText(fallback)));
    if (value >= min && value <= max) return value;
    // With min 1 and max 10, a stored 15 gives 10 under Clamp and defaultValue otherwise.
    return outOfRange == OutOfRange::Clamp ? std::clamp(value, min, max) : defaultValue;
}

bool BooleanSetting::Read(const SettingsAccess& settings) const {
    // Only the opposite value's exact text changes the result: with defaultValue true, stored
    // FalseText reads false, and any other or missing text reads true.
    return where.ReadText(settings, SettingsText(defaultValue)) != SettingsText(!defaultValue) ? defaultValue
                                                                                               : !defaultValue;
}

}  // namespace quelmora
