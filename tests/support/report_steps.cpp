// Each write, flush, rename and removal in the report folder is a step where a test can end the
// process (kill_steps), and a write there meets a full disk while kill_steps::diskFull holds:
// the program's calls reach these first. Linked into a test executable as an object library.

#include "tests/support/kill_steps.h"
#include "tests/support/next_call.h"

#include <cerrno>
#include <cstdio>
#include <unistd.h>

using test_support::nextCall;
namespace kill_steps = test_support::kill_steps;

extern "C" ssize_t write(int fd, const void *data, size_t size)
{
    kill_steps::stepIn(fd);
    if (kill_steps::diskFull && kill_steps::inReportFolder(fd)) {
        errno = ENOSPC;
        return -1;
    }
    return nextCall<ssize_t (*)(int, const void *, size_t)>("write")(fd, data, size);
}

extern "C" int fsync(int fd)
{
    kill_steps::stepIn(fd);
    return nextCall<int (*)(int)>("fsync")(fd);
}

extern "C" int renameat2(int fromFolder, const char *from, int toFolder, const char *to,
                         unsigned int flags)
{
    kill_steps::stepIn(toFolder);
    using Renameat2 = int (*)(int, const char *, int, const char *, unsigned int);
    return nextCall<Renameat2>("renameat2")(fromFolder, from, toFolder, to, flags);
}

extern "C" int unlinkat(int folder, const char *path, int flags)
{
    kill_steps::stepIn(folder);
    return nextCall<int (*)(int, const char *, int)>("unlinkat")(folder, path, flags);
}
