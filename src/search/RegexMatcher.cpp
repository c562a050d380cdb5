#include "RegexMatcher.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "PatternTranslation.h"
#include "text/GbkCodec.h"
#include "text/GbkText.h"

namespace quelmora {
namespace {

// Limits that stop a catastrophic pattern within well under a second at one starting position; hitting one makes
// the run "too costly". They count afresh at every starting position, so they do not bound a whole subject: a
// MatchBudget does. The JIT honours only the match limit; the interpreter also the depth and heap limits.
constexpr std::uint32_t MatchLimit = 10'000'000;
constexpr std::uint32_t DepthLimit = 1'000'000;
// The JIT stack is reserved, not touched, up to its largest size; the heap grows as the interpreter needs it.
constexpr std::uint32_t HeapLimitKiB = 256 * 1024;
constexpr PCRE2_SIZE JitStackStart = 32 * 1024;
constexpr PCRE2_SIZE JitStackMax = 64 * 1024 * 1024;

std::atomic<long> compiledPatterns{0};

std::size_t Utf8Width(unsigned char lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    return 2;
}

// Bytes of GBK text that the codec decodes as the one character at pos. Mirrors the codec exactly (invalid
// bytes included) by asking it: two bytes that decode to one character are one character.
std::size_t DecodedWidth(std::string_view gbk, std::size_t pos) {
    if (static_cast<unsigned char>(gbk[pos]) < 0x80 || pos + 1 >= gbk.size()) return 1;
    std::string decoded = GbkToUtf8(gbk.substr(pos, 2));
    return Utf8Width(static_cast<unsigned char>(decoded[0])) == decoded.size() ? 2 : 1;
}

// Compile errors of a pattern that is valid but more than the engine takes.
bool TooLargeError(int error) {
    switch (error) {
        case PCRE2_ERROR_QUANTIFIER_TOO_BIG:
        case PCRE2_ERROR_PARENTHESES_NEST_TOO_DEEP:
        case PCRE2_ERROR_PATTERN_TOO_LARGE:
        case PCRE2_ERROR_HEAP_FAILED:
        case PCRE2_ERROR_PATTERN_TOO_COMPLICATED:
        case PCRE2_ERROR_TOO_MANY_CAPTURES:
        case PCRE2_ERROR_SUBPATTERN_NUMBER_TOO_BIG:
            return true;
        default:
            return false;
    }
}

struct Span {
    std::size_t start = 0;  // GBK bytes
    std::size_t end = 0;
    bool set = false;
};

bool IsLimitError(int rc) {
    return rc == PCRE2_ERROR_MATCHLIMIT || rc == PCRE2_ERROR_DEPTHLIMIT || rc == PCRE2_ERROR_HEAPLIMIT ||
           rc == PCRE2_ERROR_JIT_STACKLIMIT || rc == PCRE2_ERROR_NOMEMORY;
}

std::int64_t CoarseNow() {
    // The coarse clock costs a few nanoseconds, cheap enough to read before every attempt.
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// Called by the engine before each attempt at a starting position (the pattern starts with a callout).
int CheckBudget(pcre2_callout_block*, void* budget) {
    return static_cast<const MatchBudget*>(budget)->Spent() ? PCRE2_ERROR_CALLOUT : 0;
}

// One pcre2_match from start, within the engine's limit and, when there is one, the budget.
int MatchOnce(const pcre2_code* code, pcre2_match_context* context, pcre2_match_data* data, std::string_view subject,
              PCRE2_SIZE start, MatchBudget* budget, MatchStop& stop) {
    if (budget != nullptr && budget->Spent()) {
        stop = MatchStop::OutOfBudget;
        return PCRE2_ERROR_CALLOUT;
    }
    pcre2_set_callout(context, budget != nullptr ? CheckBudget : nullptr, budget);
    const int rc = pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), start,
                               PCRE2_NO_UTF_CHECK, data, context);
    if (rc == PCRE2_ERROR_CALLOUT) stop = MatchStop::OutOfBudget;
    if (IsLimitError(rc)) stop = MatchStop::TooCostly;
    return rc;
}

// Runs the pattern over a UTF-8 subject: every match when global, else the first. Fills `offsets` with
// 2 × (groups + 1) UTF-8 offsets per match (PCRE2_UNSET for a group that took no part). When a limit stops the
// engine there are no matches, and the result says which limit.
MatchStop RunPattern(const pcre2_code* code, pcre2_match_context* context, pcre2_match_data* data, bool global,
                     std::string_view subject, std::uint32_t groups, std::vector<PCRE2_SIZE>& offsets,
                     MatchBudget* budget) {
    offsets.clear();
    const auto* s = reinterpret_cast<PCRE2_SPTR>(subject.data());
    const PCRE2_SIZE length = subject.size();
    PCRE2_SIZE start = 0;
    const std::size_t pairs = groups + 1;
    while (start <= length) {
        MatchStop stop = MatchStop::None;
        const int rc = MatchOnce(code, context, data, subject, start, budget, stop);
        if (rc == PCRE2_ERROR_NOMATCH) break;
        if (rc < 0) {
            offsets.clear();
            // Any other failure (none is expected of a checked subject) is taken as a limit too: never a miss.
            return stop == MatchStop::None ? MatchStop::TooCostly : stop;
        }
        const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(data);
        for (std::size_t g = 0; g < pairs; ++g) {
            bool used = g < static_cast<std::size_t>(rc) && ov[2 * g] != PCRE2_UNSET;
            offsets.push_back(used ? ov[2 * g] : PCRE2_UNSET);
            offsets.push_back(used ? ov[2 * g + 1] : PCRE2_UNSET);
        }
        if (!global) break;
        if (ov[1] > ov[0]) {
            start = ov[1];
        } else {
            // After an empty match the next attempt starts one character further on.
            if (ov[1] >= length) break;
            start = ov[1] + Utf8Width(s[ov[1]]);
        }
    }
    return MatchStop::None;
}

// Maps the UTF-8 offsets of a run back to GBK byte offsets and character indices in one walk.
struct OffsetMap {
    std::vector<PCRE2_SIZE> utf8;
    std::vector<std::size_t> gbk;
    std::vector<int> chars;

    OffsetMap(std::string_view gbkText, std::string_view utf8Text, const std::vector<PCRE2_SIZE>& offsets) {
        for (PCRE2_SIZE o : offsets) {
            if (o != PCRE2_UNSET) utf8.push_back(o);
        }
        std::sort(utf8.begin(), utf8.end());
        utf8.erase(std::unique(utf8.begin(), utf8.end()), utf8.end());
        gbk.reserve(utf8.size());
        chars.reserve(utf8.size());
        std::size_t u = 0, g = 0;
        int c = 0;
        for (PCRE2_SIZE target : utf8) {
            while (u < target && u < utf8Text.size() && g < gbkText.size()) {
                u += Utf8Width(static_cast<unsigned char>(utf8Text[u]));
                g += DecodedWidth(gbkText, g);
                ++c;
            }
            gbk.push_back(g);
            chars.push_back(c);
        }
    }

    std::size_t Index(PCRE2_SIZE o) const {
        return static_cast<std::size_t>(std::lower_bound(utf8.begin(), utf8.end(), o) - utf8.begin());
    }
    std::size_t Gbk(PCRE2_SIZE o) const { return gbk[Index(o)]; }
    int Char(PCRE2_SIZE o) const { return chars[Index(o)]; }
};

// Expands the $ forms of a replacement for one match. spans[0] is the match, spans[g] group g.
void AppendExpansion(std::string& out, std::string_view replacement, std::string_view subject,
                     const std::vector<Span>& spans) {
    const int groups = static_cast<int>(spans.size()) - 1;
    auto appendSpan = [&](const Span& span) {
        if (span.set) out.append(subject.substr(span.start, span.end - span.start));
    };
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    std::size_t i = 0;
    while (i < replacement.size()) {
        std::size_t width = CharWidthAt(replacement, i);
        if (width != 1 || replacement[i] != '$' || i + 1 >= replacement.size()) {
            out.append(replacement.substr(i, width));
            i += width;
            continue;
        }
        char next = replacement[i + 1];
        if (next == '$') {
            out.push_back('$');
            i += 2;
        } else if (next == '&') {
            appendSpan(spans[0]);
            i += 2;
        } else if (next == '`') {
            out.append(subject.substr(0, spans[0].start));
            i += 2;
        } else if (next == '\'') {
            out.append(subject.substr(spans[0].end));
            i += 2;
        } else if (isDigit(next)) {
            int one = next - '0';
            bool twoDigits = i + 2 < replacement.size() && isDigit(replacement[i + 2]);
            int two = twoDigits ? one * 10 + (replacement[i + 2] - '0') : 0;
            if (twoDigits && two >= 1 && two <= groups) {
                appendSpan(spans[static_cast<std::size_t>(two)]);
                i += 3;
            } else if (one >= 1 && one <= groups) {
                appendSpan(spans[static_cast<std::size_t>(one)]);
                i += 2;
            } else {
                out.push_back('$');
                i += 1;
            }
        } else {
            out.push_back('$');
            i += 1;
        }
    }
}

}  // namespace

MatchBudget::MatchBudget(std::chrono::milliseconds allowed) {
    const std::int64_t now = CoarseNow();
    const std::int64_t most = (std::numeric_limits<std::int64_t>::max() - now) / 1'000'000;  // no overflow
    deadline_ = now + std::clamp<std::int64_t>(allowed.count(), 0, most) * 1'000'000;
}

bool MatchBudget::Spent() const {
    return CoarseNow() >= deadline_;
}

struct RegexMatcher::Engine {
    std::string pattern;  // GBK, as given
    bool ignoreCase = true;
    bool multiline = true;
    bool global = true;
    GroupUse groupUse = GroupUse::Read;
    pcre2_code* code = nullptr;  // null when the pattern was refused
    PatternProblem problem = PatternProblem::None;
    PatternFaultAt fault;  // why the translation refused the pattern
    int engineError = 0;   // why the engine refused the translated pattern
    pcre2_match_context* context = nullptr;
    pcre2_jit_stack* jitStack = nullptr;
    std::uint32_t groups = 0;

    Engine() = default;
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
    ~Engine() {
        pcre2_jit_stack_free(jitStack);
        pcre2_match_context_free(context);
        pcre2_code_free(code);
    }

    void Compile() {
        ++compiledPatterns;
        std::optional<std::string> translated = TranslatePattern(GbkToUtf32(pattern), multiline, &fault, groupUse);
        if (!translated) {
            problem = PatternProblem::Invalid;
            return;
        }
        // A callout before every attempt lets a budget stop the run; without a budget it is not called.
        translated = "(?C1)(?:" + *translated + ")";
        std::uint32_t options = PCRE2_UTF | PCRE2_MATCH_UNSET_BACKREF | PCRE2_NEVER_BACKSLASH_C;
        if (ignoreCase) options |= PCRE2_CASELESS;
        int error = 0;
        PCRE2_SIZE errorOffset = 0;
        code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(translated->data()), translated->size(), options, &error,
                             &errorOffset, nullptr);
        if (code == nullptr) {
            problem = TooLargeError(error) ? PatternProblem::TooLarge : PatternProblem::Invalid;
            engineError = error;
            return;
        }
        pcre2_pattern_info(code, PCRE2_INFO_CAPTURECOUNT, &groups);
        context = pcre2_match_context_create(nullptr);
        if (context == nullptr) {
            pcre2_code_free(code);
            code = nullptr;
            problem = PatternProblem::TooLarge;
            return;
        }
        pcre2_set_match_limit(context, MatchLimit);
        pcre2_set_depth_limit(context, DepthLimit);
        pcre2_set_heap_limit(context, HeapLimitKiB);
        // Without its own stack the JIT can fail on long subjects; when it cannot be had, the interpreter runs.
        if (pcre2_jit_compile(code, PCRE2_JIT_COMPLETE) == 0) {
            jitStack = pcre2_jit_stack_create(JitStackStart, JitStackMax, nullptr);
            if (jitStack != nullptr) pcre2_jit_stack_assign(context, nullptr, jitStack);
        }
    }
};

struct RegexMatcher::MatchSet {
    std::string subject;          // GBK, kept for the match and group texts
    std::size_t pairs = 1;        // groups + 1
    std::vector<Span> spans;      // pairs per match
    std::vector<int> charStart;   // per match
    std::vector<int> charLength;  // per match
};

struct RegexMatcher::MatchScratch {
    const Engine* engine = nullptr;
    pcre2_match_data* data = nullptr;
    std::vector<PCRE2_SIZE> offsets;
    std::string utf8;  // the decoded subject, its room reused from one Match to the next

    ~MatchScratch() { pcre2_match_data_free(data); }
};

RegexMatcher::RegexMatcher() = default;
RegexMatcher::~RegexMatcher() = default;
RegexMatcher::RegexMatcher(RegexMatcher&&) noexcept = default;
RegexMatcher& RegexMatcher::operator=(RegexMatcher&&) noexcept = default;

void RegexMatcher::Destroy() {
    engine_.reset();
    matches_.reset();
    lastCount_ = 0;
    lastStop_ = MatchStop::None;
    scratch_.reset();
}

RegexMatcher RegexMatcher::Copy() const {
    RegexMatcher copy;
    copy.engine_ = engine_;
    copy.matches_ = matches_;
    copy.lastCount_ = lastCount_;
    copy.lastStop_ = lastStop_;
    return copy;
}

bool RegexMatcher::Create(const std::string& pattern, bool ignoreCase, bool multiline, bool global, GroupUse groups) {
    matches_.reset();
    engine_.reset();
    scratch_.reset();
    auto engine = std::make_shared<Engine>();
    engine->pattern = pattern;
    engine->ignoreCase = ignoreCase;
    engine->multiline = multiline;
    engine->global = global;
    engine->groupUse = groups;
    engine->Compile();
    engine_ = std::move(engine);
    lastCount_ = 0;
    lastStop_ = MatchStop::None;
    return true;
}

std::string RegexMatcher::CurrentPattern() const {
    return engine_ ? engine_->pattern : std::string();
}

bool RegexMatcher::PatternAccepted() const {
    return engine_ && engine_->code != nullptr;
}

PatternProblem RegexMatcher::Problem() const {
    return engine_ ? engine_->problem : PatternProblem::None;
}

PatternFaultAt RegexMatcher::Fault() const {
    return engine_ ? engine_->fault : PatternFaultAt{};
}

std::string RegexMatcher::EngineMessage() const {
    if (!engine_ || engine_->problem != PatternProblem::Invalid || engine_->engineError == 0) return {};
    PCRE2_UCHAR message[256] = {};
    pcre2_get_error_message(engine_->engineError, message, sizeof message);
    return Utf8ToGbk(reinterpret_cast<const char*>(message));
}

long RegexMatcher::CompiledPatterns() {
    return compiledPatterns;
}

MatchStop RegexMatcher::LastStop() const {
    return lastStop_;
}

int RegexMatcher::Match(std::string_view text) {
    return Run(text, nullptr);
}

int RegexMatcher::Match(std::string_view text, MatchBudget& budget) {
    return Run(text, &budget);
}

int RegexMatcher::Run(std::string_view text, MatchBudget* budget) {
    matches_.reset();
    lastCount_ = 0;
    lastStop_ = MatchStop::None;
    if (!PatternAccepted()) return 0;
    if (!scratch_ || scratch_->engine != engine_.get()) {
        scratch_ = std::make_unique<MatchScratch>();
        scratch_->engine = engine_.get();
        scratch_->data = pcre2_match_data_create_from_pattern(engine_->code, nullptr);
        if (scratch_->data == nullptr) return 0;
    }
    // One decoding per subject; the GBK text is copied only when there is something to keep.
    std::string& utf8 = scratch_->utf8;
    GbkToUtf8Into(text, utf8);
    std::vector<PCRE2_SIZE>& offsets = scratch_->offsets;
    lastStop_ = RunPattern(engine_->code, engine_->context, scratch_->data, engine_->global, utf8, engine_->groups,
                           offsets, budget);
    if (lastStop_ != MatchStop::None || offsets.empty()) return 0;
    auto set = std::make_shared<MatchSet>();
    set->subject.assign(text);
    set->pairs = engine_->groups + 1;
    OffsetMap map(text, utf8, offsets);
    set->spans.reserve(offsets.size() / 2);
    for (std::size_t k = 0; k < offsets.size(); k += 2) {
        Span span;
        if (offsets[k] != PCRE2_UNSET) span = Span{map.Gbk(offsets[k]), map.Gbk(offsets[k + 1]), true};
        set->spans.push_back(span);
        if ((k / 2) % set->pairs == 0) {
            int start = map.Char(offsets[k]);
            set->charStart.push_back(start);
            set->charLength.push_back(map.Char(offsets[k + 1]) - start);
        }
    }
    lastCount_ = static_cast<int>(set->charStart.size());
    matches_ = std::move(set);
    return lastCount_;
}

int RegexMatcher::MatchCount() const {
    return lastCount_;
}

std::string RegexMatcher::MatchValue(int index) const {
    return SubmatchValue(index, 0);
}

std::string RegexMatcher::SubmatchValue(int matchIndex, int groupIndex) const {
    if (!matches_ || matchIndex < 1 || matchIndex > lastCount_ || groupIndex < 0 ||
        static_cast<std::size_t>(groupIndex) >= matches_->pairs) {
        return {};
    }
    const Span& span =
        matches_
            ->spans[static_cast<std::size_t>(matchIndex - 1) * matches_->pairs + static_cast<std::size_t>(groupIndex)];
    if (!span.set) return {};
    return matches_->subject.substr(span.start, span.end - span.start);
}

int RegexMatcher::SubmatchCount() const {
    if (lastCount_ == 0 || !matches_) return 0;
    return static_cast<int>(matches_->pairs) - 1;
}

int RegexMatcher::MatchIndex(int index) const {
    if (!matches_ || index < 1 || index > lastCount_) return -1;
    return matches_->charStart[static_cast<std::size_t>(index - 1)];
}

int RegexMatcher::MatchLength(int index) const {
    if (!matches_ || index < 1 || index > lastCount_) return -1;
    return matches_->charLength[static_cast<std::size_t>(index - 1)];
}

int RegexMatcher::MatchByteStart(int index) const {
    if (!matches_ || index < 1 || index > lastCount_) return -1;
    return static_cast<int>(matches_->spans[static_cast<std::size_t>(index - 1) * matches_->pairs].start);
}

int RegexMatcher::MatchByteLength(int index) const {
    if (!matches_ || index < 1 || index > lastCount_) return -1;
    const Span& span = matches_->spans[static_cast<std::size_t>(index - 1) * matches_->pairs];
    return static_cast<int>(span.end - span.start);
}

std::string RegexMatcher::ReplaceMatches(std::string_view text, std::string_view replacement) const {
    if (!PatternAccepted()) return std::string(text);
    pcre2_match_data* data = pcre2_match_data_create_from_pattern(engine_->code, nullptr);
    if (data == nullptr) return std::string(text);
    std::string utf8 = GbkToUtf8(text);
    std::vector<PCRE2_SIZE> offsets;
    bool ran = RunPattern(engine_->code, engine_->context, data, engine_->global, utf8, engine_->groups, offsets,
                          nullptr) == MatchStop::None;
    pcre2_match_data_free(data);
    if (!ran || offsets.empty()) return std::string(text);

    OffsetMap map(text, utf8, offsets);
    const std::size_t pairs = engine_->groups + 1;
    std::string out;
    out.reserve(text.size());
    std::vector<Span> spans(pairs);
    std::size_t copied = 0;
    for (std::size_t m = 0; m < offsets.size(); m += 2 * pairs) {
        for (std::size_t g = 0; g < pairs; ++g) {
            PCRE2_SIZE s = offsets[m + 2 * g];
            spans[g] = s == PCRE2_UNSET ? Span{} : Span{map.Gbk(s), map.Gbk(offsets[m + 2 * g + 1]), true};
        }
        out.append(text.substr(copied, spans[0].start - copied));
        AppendExpansion(out, replacement, text, spans);
        copied = spans[0].end;
    }
    out.append(text.substr(copied));
    return out;
}

}  // namespace quelmora
