#pragma once
// A file system with neither a rename that keeps what stands under a name nor hard links (some
// shared-folder, 9p and FUSE mounts), and so no unnamed files either, which only a hard link
// could name. A test executable's own stand-ins for renameat2 and linkat (and openat, where it
// has one) ask it whether the call fails there.

#include <cerrno>
#include <cstdio>
#include <fcntl.h>

namespace test_support::no_hard_links {

// While set, the process writes on such a file system.
inline bool on = false;

// Sets `on` for its life, so that a test ended early leaves the next on the usual one.
class Scope {
public:
    explicit Scope(bool noHardLinks = true) { on = noHardLinks; }
    ~Scope() { on = false; }
    Scope(const Scope &) = delete;
    Scope &operator=(const Scope &) = delete;
};

// Each is true, errno set as such a file system sets it, where the call fails there.
inline bool refusesRename(unsigned int flags)
{
    if (!on || (flags & RENAME_NOREPLACE) == 0)
        return false;
    errno = EINVAL;
    return true;
}

inline bool refusesLink()
{
    if (!on)
        return false;
    errno = EPERM;
    return true;
}

inline bool refusesOpen(int flags)
{
    if (!on || (flags & __O_TMPFILE) != __O_TMPFILE)
        return false;
    errno = EOPNOTSUPP;
    return true;
}

} // namespace test_support::no_hard_links
