#pragma once
// Turns a pattern written for the scripting regular-expression object into an equivalent PCRE2 pattern (UTF-8,
// to be compiled with PCRE2_UTF and without PCRE2_UCP, so that \d \s \w \b stay ASCII while caseless matching
// still folds every letter). Constructs the scripting object does not know are refused.
#include <optional>
#include <string>
#include <string_view>

namespace quelmora {

// std::nullopt when the pattern is not valid for the scripting object. multiline decides what ^ and $ become.
std::optional<std::string> TranslatePattern(std::u32string_view pattern, bool multiline);

}  // namespace quelmora
