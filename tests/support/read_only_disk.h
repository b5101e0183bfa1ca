#pragma once
// A step run where a folder is a disk mounted read-only: in a child process with a mount
// namespace of its own, the folder bound read-only over itself. Nothing outside the child sees
// the mount, and it ends with the child.

#include "tests/support/child_step.h"

#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace test_support {

namespace read_only_detail {

inline bool writeProc(const std::string &name, const std::string &text)
{
    std::ofstream out(name);
    out << text;
    out.close();
    return static_cast<bool>(out);
}

// A namespace of the child's own: root's as it is, another user's inside a user namespace that
// maps it to itself.
inline std::string enterMountNamespace()
{
    if (::geteuid() == 0)
        return ::unshare(CLONE_NEWNS) == 0 ? "" : "no mount namespace";
    const std::string uid = std::to_string(::geteuid());
    const std::string gid = std::to_string(::getegid());
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
        return "no user namespace for a user other than root";
    if (!writeProc("/proc/self/setgroups", "deny")
        || !writeProc("/proc/self/uid_map", uid + " " + uid + " 1")
        || !writeProc("/proc/self/gid_map", gid + " " + gid + " 1"))
        return "the user namespace could not map this user";
    return {};
}

inline std::string mountReadOnly(const std::string &folder)
{
    if (const std::string why = enterMountNamespace(); !why.empty())
        return why;
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
        || ::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND | MS_REC, nullptr) != 0)
        return "the folder could not be bound over itself";
    // A remount keeps the flags the folder's disk already has (a user namespace may not drop
    // them).
    struct statvfs disk {};
    if (::statvfs(folder.c_str(), &disk) != 0)
        return "the folder's disk could not be read";
    unsigned long flags = MS_REMOUNT | MS_BIND | MS_RDONLY;
    const std::pair<unsigned long, unsigned long> kept[]
        = {{ST_NOSUID, MS_NOSUID},   {ST_NODEV, MS_NODEV},           {ST_NOEXEC, MS_NOEXEC},
           {ST_NOATIME, MS_NOATIME}, {ST_NODIRATIME, MS_NODIRATIME}, {ST_RELATIME, MS_RELATIME}};
    for (const auto &[has, keep] : kept) {
        if (disk.f_flag & has)
            flags |= keep;
    }
    if (::mount(nullptr, folder.c_str(), nullptr, flags, nullptr) != 0)
        return "the folder could not be made read-only";
    return {};
}

} // namespace read_only_detail

// What `step` returned, run where `folder` is read-only; nullopt with `why` set when this
// system lets the child mount nothing. The step must not touch the test framework.
inline std::optional<std::string> onReadOnlyDisk(const std::string &folder,
                                                 const std::function<std::string()> &step,
                                                 std::string &why)
{
    const ChildOutcome outcome
        = runInChild([&] { return read_only_detail::mountReadOnly(folder); }, step);
    if (!outcome.entered) {
        why = outcome.text;
        return std::nullopt;
    }
    return outcome.text;
}

} // namespace test_support
