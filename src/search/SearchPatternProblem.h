#pragma once
// Why the search cannot run a pattern: a wildcard or regular expression that does not compile is reported to
// the user with its reason, instead of passing for a search that found nothing.
#include <string>

#include "SearchOptions.h"

namespace quelmora {

// The message for the user (GBK) when the options' pattern is refused: which pattern, and why, in Chinese for
// the faults this program finds and in the engine's words for the rest. Empty when the pattern compiles, and
// always in plain mode.
std::string SearchPatternProblem(const SearchOptions& options);

}  // namespace quelmora
