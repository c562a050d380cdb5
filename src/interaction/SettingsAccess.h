#pragma once
// Reading and writing keys of the settings file, and the value forms it uses: integers as decimal text,
// booleans as "真" or "假", texts as they are. All texts are GBK.
#include <string>

namespace quelmora {

class SettingsAccess {
public:
    virtual ~SettingsAccess() = default;
    // A missing key or file gives defaultValue. Section and key names compare without regard to ASCII case.
    virtual std::string Read(const std::string& section, const std::string& key,
                             const std::string& defaultValue = {}) const = 0;
    // Creates the file and the section when missing. False when the file could not be written.
    virtual bool Write(const std::string& section, const std::string& key, const std::string& value) = 0;
};

// The number at the start of a text (leading blanks skipped; a text that does not start with a number gives 0).
double SettingsNumber(const std::string& text);
// That number cut toward zero, clamped into the 32-bit range.
int SettingsInteger(const std::string& text);
// True exactly when the text is "真" (GBK).
bool SettingsBoolean(const std::string& text);
std::string SettingsText(int value);
std::string SettingsText(bool value);  // "真" or "假" in GBK

}  // namespace quelmora
