#pragma once
// A benchmark's library must be set up as asked, or its figures measure something else: a step that fails stops
// the run and says where.
#include <cstdio>
#include <cstdlib>
#include <source_location>

namespace quelmora::bench {

inline void Require(bool ok, std::source_location where = std::source_location::current()) {
    if (ok) return;
    std::fprintf(stderr, "%s:%u: a step of the set-up failed\n", where.file_name(),
                 static_cast<unsigned>(where.line()));
    std::abort();
}

}  // namespace quelmora::bench
