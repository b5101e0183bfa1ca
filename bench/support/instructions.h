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

// True under valgrind, where a benchmark runs a fixed number of iterations so that its count
// does not depend on the time valgrind takes.
inline bool underValgrind()
{
#ifdef BENCH_HAS_CALLGRIND
    return RUNNING_ON_VALGRIND != 0;
#else
    return false;
#endif
}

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
