// libFuzzer target for the regular-expression wrapper: pattern, flags, subject and replacement come from the
// input. Nothing may crash or run away (the engine's limits end a catastrophic pattern), every match lies
// within the subject, a refused pattern gives no matches and leaves the subject as it was, and replacing every
// match by itself gives the subject back. Built and run by scripts/test.d/fuzz.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "search/RegexMatcher.h"

namespace {

[[noreturn]] void Fail(const char* what, const std::string& pattern) {
    std::fprintf(stderr, "regex fuzz: %s (pattern %s)\n", what, pattern.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const bool ignoreCase = input.ConsumeBool();
    const bool multiline = input.ConsumeBool();
    const bool global = input.ConsumeBool();
    const std::string pattern = input.ConsumeRandomLengthString(256);
    const std::string replacement = input.ConsumeRandomLengthString(64);
    const std::string subject = input.ConsumeRemainingBytesAsString();

    quelmora::RegexMatcher matcher;
    matcher.Create(pattern, ignoreCase, multiline, global);
    const int count = matcher.Match(subject);
    if (count != matcher.MatchCount() || count < 0) Fail("the match count disagrees", pattern);
    if (!matcher.PatternAccepted()) {
        if (count != 0) Fail("a refused pattern matched", pattern);
        if (matcher.ReplaceMatches(subject, replacement) != subject) Fail("a refused pattern replaced", pattern);
        return 0;
    }
    if (!global && count > 1) Fail("more than one match without global", pattern);
    const int groups = matcher.SubmatchCount();
    if (groups < 0) Fail("a negative group count", pattern);
    // Characters never outnumber bytes.
    const int limit = static_cast<int>(subject.size());
    for (int i = 1; i <= count; ++i) {
        const int start = matcher.MatchIndex(i);
        const int length = matcher.MatchLength(i);
        if (start < 0 || length < 0 || start + length > limit) Fail("a match outside the subject", pattern);
        const std::string value = matcher.MatchValue(i);
        if (value.size() < static_cast<std::size_t>(length)) Fail("a match value shorter than its length", pattern);
        for (int g = 1; g <= groups; ++g) {
            if (matcher.SubmatchValue(i, g).size() > subject.size()) Fail("a group longer than the subject", pattern);
        }
    }
    if (matcher.MatchIndex(count + 1) != -1 || matcher.MatchIndex(0) != -1)
        Fail("a match that does not exist", pattern);
    if (!matcher.MatchValue(count + 1).empty()) Fail("a value of a match that does not exist", pattern);

    // Matches found in a valid run replace by themselves to the subject, byte for byte.
    if (matcher.ReplaceMatches(subject, "$&") != subject)
        Fail("replacing matches by themselves changed the text", pattern);
    matcher.ReplaceMatches(subject, replacement);
    // A copy shares the pattern and the matches.
    quelmora::RegexMatcher copy = matcher.Copy();
    if (copy.MatchCount() != count || copy.CurrentPattern() != matcher.CurrentPattern())
        Fail("a copy differs", pattern);
    return 0;
}
