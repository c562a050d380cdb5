/*
 * Converts between settings-file text and numbers or booleans. Parsing never fails: malformed text
 * reads as zero and booleans compare against a fixed GBK text.
 */
#include "interaction/SettingsAccess.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace quelmora {
namespace {
const std::string TrueText = "\xD5\xE6";   // 真
const std::string FalseText = "\xBC\xD9";  // 假
}  // namespace

// "  -3.5abc" yields "-3.5", so -3.5, and "5." yields 5. A lone sign, a lone dot or a letter first
// gives 0. Exponents are not read: "1e3" gives 1.
double SettingsNumber(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    std::size_t start = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t digitsStart = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    bool intDigits = i > digitsStart;
    if (i < text.size() && text[i] == '.') {
        std::size_t fracStart = ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
        if (!intDigits && i == fracStart) return 0;
    } else if (!intDigits) {
        return 0;
    }
    std::string number = text.substr(start, i - start);
    return std::strtod(number.c_str(), nullptr);
}

int SettingsInteger(const std::string& text) {
    // Truncation comes first, so -2.7 gives -2; values at or beyond either int limit give that
    // limit.
    double value = std::trunc(SettingsNumber(text));
    if (value >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (value <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

bool SettingsBoolean(const std::string& text) {
    // Only an exact match with TrueText is true; surrounding blanks or any other text give false.
    return text == TrueText;
}

std::string SettingsText(int value) {
    return std::to_string(value);
}

std::string SettingsText(bool value) {
    return value ? TrueText : FalseText;
}

}  // namespace quelmora
