// quelmora-cli find: the program's search over a library, from the root down, printing every hit.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "CliCommands.h"
#include "library/CodeTree.h"
#include "library/LibraryDatabase.h"
#include "library/NodeRecord.h"
#include "search/NodeMatcher.h"
#include "search/Search.h"
#include "search/SearchOptions.h"
#include "store/LibraryFiles.h"
#include "store/RecordStore.h"
#include "text/GbkCodec.h"
#include "text/GbkText.h"

namespace quelmora::cli {
namespace {

// Error lines quote no more of a pattern than this many characters.
constexpr std::size_t QuotedCharacters = 80;

// The parsed command line. options.text always holds the pattern in GBK; utf8 only decides how the
// text argument is read and how names and quotes are printed. timeLimit starts at SearchTimeLimit
// unless --time-limit is given.
struct FindRequest {
    std::string directory;
    SearchOptions options;
    bool utf8 = false;
    std::chrono::milliseconds timeLimit = SearchTimeLimit;
};

// Every error of find exits with 2, apart from 1 for "no hit" and 0 for "hits printed".
int Fail(const std::string& message) {
    std::fprintf(stderr, "quelmora-cli find: %s\n", message.c_str());
    return 2;
}

// At most 19 digits, so std::stoull can neither throw nor overflow: 9999999999999999999 is below
// 18446744073709551615. An empty text, a sign or any other non-digit is refused.
bool ParseCount(const std::string& digits, std::uint64_t& value) {
    if (digits.empty() || digits.size() > 19 || digits.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    value = std::stoull(digits);
    return true;
}

// Options may stand anywhere; "--" ends them, so a text that starts with a dash can still be searched.
bool ParseArguments(const std::vector<std::string>& args, FindRequest& request, std::string& error) {
    std::vector<std::string> positional;
    bool optionsEnded = false;
    const std::string timeLimitOption = "--time-limit=";
    for (const std::string& arg : args) {
        // An argument is an option only if it starts with "--" and comes before a bare "--". A
        // lone "-" or "-x" is positional. Repeated flags overwrite earlier ones, so the last of
        // --names/--code/--both wins.
        if (optionsEnded || arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
            positional.push_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--names") {
            request.options.target = SearchTarget::Names;
        } else if (arg == "--code") {
            request.options.target = SearchTarget::Code;
        } else if (arg == "--both") {
            request.options.target = SearchTarget::NamesAndCode;
        } else if (arg == "--plain") {
            request.options.mode = SearchMode::Plain;
        } else if (arg == "--wildcard") {
            request.options.mode = SearchMode::Wildcard;
        } else if (arg == "--regex") {
            request.options.mode = SearchMode::Regex;
        } else if (arg == "--case") {
            request.options.caseSensitive = true;
        } else if (arg == "--exact") {
            request.options.exactMatch = true;
        } else if (arg == "--multiline") {
            request.options.multiline = true;
        } else if (arg == "--utf8") {
            request.utf8 = true;
        } else if (arg.starts_with(timeLimitOption)) {
            std::uint64_t milliseconds = 0;
            if (!ParseCount(arg.substr(timeLimitOption.size()), milliseconds)) {
                error = "the time limit must be a whole number of milliseconds: " + arg;
                return false;
            }
            // Clamped to the largest count milliseconds holds, since a 19-digit value such as
            // 9999999999999999999 exceeds the signed 64-bit maximum.
            request.timeLimit = std::chrono::milliseconds(
                std::min<std::uint64_t>(milliseconds, std::chrono::milliseconds::max().count()));
        } else {
            error = "unknown option " + arg;
            return false;
        }
    }
    // Exactly two positionals: the library folder first, then the text.
    if (positional.size() != 2) {
        error =
            "usage: quelmora-cli find DIR [--names|--code|--both] [--plain|--wildcard|--regex] [--case] "
            "[--exact] [--multiline] [--utf8] [--time-limit=MS] TEXT";
        return false;
    }
    request.directory = positional[0];
    // Checked before conversion, so bytes that are not UTF-8 are refused rather than converted
    // into something else.
    if (request.utf8 && !IsValidUtf8(positional[1])) {
        error = "the text is not valid UTF-8 (leave out --utf8 for a GBK text)";
        return false;
    }
    request.options.text = request.utf8 ? Utf8ToGbk(positional[1]) : positional[1];
    return true;
}

// The pattern as an error line quotes it: its first characters only, line breaks as \r and \n, in the output's
// encoding.
std::string Quoted(const FindRequest& request) {
    const std::string& text = request.options.text;
    std::size_t end = 0;
    // Steps by CharWidthAt, so the limit counts characters, not bytes, and a multibyte GBK
    // character is not split. A 100-character pattern shows its first 80 followed by "...".
    for (std::size_t n = 0; n < QuotedCharacters && end < text.size(); ++n) end += CharWidthAt(text, end);
    std::string shown = ReplaceText(ReplaceText(text.substr(0, end), "\r", "\\r"), "\n", "\\n");  // one line
    if (request.utf8) shown = GbkToUtf8ForOutput(shown);
    return "\"" + shown + (end < text.size() ? "\"..." : "\"");
}

// False when fewer bytes were written than the line holds.
bool Print(const std::string& line) {
    return std::fwrite(line.data(), 1, line.size(), stdout) == line.size();
}

}  // namespace

int RunFind(const std::vector<std::string>& args) {
    FindRequest request;
    std::string error;
    if (!ParseArguments(args, request, error)) return Fail(error);

    // The pattern is checked before the library is opened, so a bad pattern fails with no file
    // opened.
    NodeMatcher matcher(request.options);
    if (!matcher.Problem().empty()) {
        return Fail(
            (matcher.Refusal() == PatternProblem::TooLarge ? "the pattern is too large: " : "not a valid pattern: ") +
            Quoted(request));
    }

    RecordStore store;
    const std::string path = LibraryPair::InRunDirectory(request.directory).main;
    if (!store.OpenDatabaseReadOnly(path)) {
        return Fail("cannot open the library " + path + ": " + OpenFailureReason(store.LastOpenError(), path));
    }
    CodeTree tree;
    // The store is open read-only, so the tree is filled without a purge. Item numbers are
    // therefore those the store holds now.
    FillTreeWithoutPurge(store, tree);

    // From the root down, as the program does with the root selected, resuming after every hit; the whole walk
    // is one search with one time budget.
    MatchBudget budget(request.timeLimit);
    bool found = false;
    bool written = true;
    // Item 0 is the root. Each later call starts after the last hit's item and reuses the same
    // budget.
    SearchResult result = FindNextHit(tree, store, matcher, 0, budget);
    for (; result.outcome == SearchOutcome::Hit; result = FindNextHit(tree, store, matcher, result.item, budget)) {
        found = true;
        const std::string& name = tree.Text(result.item);
        // Print comes first in the &&, so it is still called for every later hit after a write has
        // failed.
        written = Print(std::to_string(result.item) + "\t" + (request.utf8 ? GbkToUtf8ForOutput(name) : name) + "\n") &&
                  written;
    }
    // A write failure exits 2 even when hits were found, before any non-hit outcome is reported.
    if (std::fflush(stdout) != 0 || !written) return Fail("cannot write the output");
    // After the loop, result.item is the item where the search ended without a hit: the one that
    // was too costly or where time ran out.
    const std::string item = std::to_string(result.item);
    if (result.outcome == SearchOutcome::TooCostly) {
        return Fail("the pattern is too costly: matching it on item " + item +
                    " took more work than one match may take: " + Quoted(request));
    }
    if (result.outcome == SearchOutcome::Stopped) {
        return Fail("the search was stopped at item " + item +
                    ": it took longer than one search may take: " + Quoted(request));
    }
    // 0 when at least one hit was printed, 1 when the walk ended with none.
    return found ? 0 : 1;
}

}  // namespace quelmora::cli
