/*
 * Builds the message shown for a wildcard or regular expression that RegexMatcher refuses. The
 * converted pattern is tried in RegexMatcher first; on refusal, the reason is either a pattern too
 * large, a fault that TranslatePattern reports itself, or a translated pattern that PCRE2 refuses.
 * In the last case, compiling the pattern again here supplies PCRE2's error text. The message
 * quotes the user's own text, not the converted regex.
 */
#include "SearchPatternProblem.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <optional>

#include "PatternTranslation.h"
#include "RegexMatcher.h"
#include "SearchTexts.h"
#include "text/GbkCodec.h"
#include "text/GbkText.h"

namespace quelmora {
namespace {

// How much of a long pattern the message quotes.
constexpr std::size_t QuotedBytes = 80;

std::string Quoted(const std::string& pattern) {
    // CutAtBoundary limits the quote to QuotedBytes; "..." is added only when something was cut.
    std::string_view shown = CutAtBoundary(pattern, QuotedBytes);
    std::string quoted(shown);
    if (shown.size() < pattern.size()) quoted += "...";
    return quoted;
}

std::string FaultReason(const PatternFaultAt& fault) {
    using searchtexts::PatternFaultText;
    // PatternFaultText gets the enum values as plain ints and falls back to its first reason for a
    // number outside its table.
    return PatternFaultText(static_cast<int>(fault.fault), static_cast<int>(fault.position));
}

// The engine's own words for a translated pattern it refuses.
std::string EngineReason(const std::string& translated, bool ignoreCase) {
    // This compile is done only to get PCRE2's error code; the flags must agree with the
    // translated pattern for that error to be the one that matters.
    std::uint32_t options = PCRE2_UTF | PCRE2_MATCH_UNSET_BACKREF | PCRE2_NEVER_BACKSLASH_C;
    if (ignoreCase) options |= PCRE2_CASELESS;
    int error = 0;
    PCRE2_SIZE offset = 0;
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(translated.data()), translated.size(), options,
                                     &error, &offset, nullptr);
    // The pattern compiles here, so RegexMatcher refused it for some other reason and only the
    // generic text fits.
    if (code != nullptr) {
        pcre2_code_free(code);
        return searchtexts::EngineUnavailableText();
    }
    PCRE2_UCHAR message[256] = {};
    pcre2_get_error_message(error, message, sizeof message);
    // PCRE2's message is UTF-8; it is converted so the whole message stays GBK.
    return searchtexts::EngineRefusedText() + Utf8ToGbk(reinterpret_cast<const char*>(message));
}

}  // namespace

std::string SearchPatternProblem(const SearchOptions& options) {
    const bool wildcard = options.mode == SearchMode::Wildcard;
    // Plain mode compiles nothing, so it never has a problem.
    if (!wildcard && options.mode != SearchMode::Regex) return {};
    const std::string pattern = wildcard ? WildcardToRegex(options.text) : options.text;
    RegexMatcher matcher;
    matcher.Create(pattern, !options.caseSensitive, options.multiline, options.globalMatch);
    if (matcher.PatternAccepted()) return {};
    if (matcher.Problem() == PatternProblem::TooLarge) {
        return searchtexts::InvalidPatternText(wildcard, Quoted(options.text), searchtexts::PatternTooLargeText());
    }

    PatternFaultAt fault;
    // The pattern goes from GBK to UTF-32 before translation; `fault` is filled when no
    // translation comes back.
    std::optional<std::string> translated = TranslatePattern(GbkToUtf32(pattern), options.multiline, &fault);
    const std::string reason = translated ? EngineReason(*translated, !options.caseSensitive) : FaultReason(fault);
    return searchtexts::InvalidPatternText(wildcard, Quoted(options.text), reason);
}

}  // namespace quelmora
