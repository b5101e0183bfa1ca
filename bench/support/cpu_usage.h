#pragma once
// The CPU time of a benchmark's iterations split into user and system time, with the page
// faults they take, as counters beside Google Benchmark's own columns: the kernel's work
// (memory taken from and handed back to the system) shows apart from the program's.

#include <benchmark/benchmark.h>

#include <sys/resource.h>

namespace bench_support {

class CpuUsage {
public:
    CpuUsage() { getrusage(RUSAGE_SELF, &m_start); }

    // Per iteration: "usr_us" and "sys_us" microseconds, "faults" minor page faults.
    void report(benchmark::State &state) const
    {
        rusage end{};
        getrusage(RUSAGE_SELF, &end);
        const auto us = [](const timeval &a, const timeval &b) {
            return static_cast<double>(b.tv_sec - a.tv_sec) * 1e6
                   + static_cast<double>(b.tv_usec - a.tv_usec);
        };
        const auto perIteration = benchmark::Counter::kAvgIterations;
        state.counters["usr_us"] = benchmark::Counter(us(m_start.ru_utime, end.ru_utime),
                                                      perIteration);
        state.counters["sys_us"] = benchmark::Counter(us(m_start.ru_stime, end.ru_stime),
                                                      perIteration);
        state.counters["faults"] = benchmark::Counter(static_cast<double>(end.ru_minflt
                                                                          - m_start.ru_minflt),
                                                      perIteration);
    }

private:
    rusage m_start{};
};

} // namespace bench_support
