#pragma once
// Instruction counts of a stretch of a benchmark under callgrind (scripts/bench): the work
// between startCounting() and stopCounting(what) goes to a dump of its own whose description
// is `what`. Outside valgrind, or without its headers, both do nothing.

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define BENCH_HAS_CALLGRIND 1
#endif

#include <string>

namespace bench_support {

inline void startCounting()
{
#ifdef BENCH_HAS_CALLGRIND
    CALLGRIND_ZERO_STATS;
#endif
}

inline void stopCounting([[maybe_unused]] const std::string &what)
{
#ifdef BENCH_HAS_CALLGRIND
    CALLGRIND_DUMP_STATS_AT(what.c_str());
#endif
}

} // namespace bench_support
