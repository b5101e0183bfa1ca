#pragma once
// The steps of a report's write as points where a test ends the process as a kill -9 would:
// a test executable's own stand-ins for the system calls, and its statement hook, count them.

#include <signal.h>
#include <string>
#include <string_view>
#include <unistd.h>

namespace test_support::kill_steps {

// Steps left before the kill; 0: none is counted.
inline int left = 0;
// Every write into the report folder meets a full disk (where report_steps.cpp is linked).
inline bool diskFull = false;

inline void step()
{
    if (left > 0 && --left == 0)
        ::kill(::getpid(), SIGKILL);
}

// The descriptor is the report folder `RPT` or a file in it.
inline bool inReportFolder(int fd)
{
    char path[4096] = {};
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = ::readlink(link.c_str(), path, sizeof path - 1);
    const std::string_view p(path, n > 0 ? static_cast<std::size_t>(n) : 0);
    return p.find("/RPT/") != std::string_view::npos || p.ends_with("/RPT");
}

// A call on the report folder or a file in it is a step.
inline void stepIn(int fd)
{
    if (left > 0 && inReportFolder(fd))
        step();
}

// Every statement of the database layer is a step (its hook's signature).
inline void atStatement(std::string_view, bool)
{
    step();
}

} // namespace test_support::kill_steps
