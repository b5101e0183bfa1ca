#pragma once
// A step run where a folder is a disk of its own of a few bytes, as one that fills: in a child
// process with a mount namespace of its own, a memory disk of that size mounted on the folder.
// Nothing outside the child sees the mount, and it ends with the child.

#include "tests/support/read_only_disk.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include <sys/mount.h>

namespace test_support {

// What `step` returned, run where `folder` (which must exist) is an empty disk of `bytes`;
// nullopt with `why` set when this system lets the child mount nothing. The step must not touch
// the test framework.
inline std::optional<std::string> onSmallDisk(const std::string &folder, std::size_t bytes,
                                              const std::function<std::string()> &step,
                                              std::string &why)
{
    const auto enter = [&]() -> std::string {
        if (const std::string failed = read_only_detail::enterMountNamespace(); !failed.empty())
            return failed;
        const std::string size = "size=" + std::to_string(bytes);
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
            || ::mount("tmpfs", folder.c_str(), "tmpfs", 0, size.c_str()) != 0)
            return "no memory disk could be mounted";
        return {};
    };
    const ChildOutcome outcome = runInChild(enter, step);
    if (!outcome.entered) {
        why = outcome.text;
        return std::nullopt;
    }
    return outcome.text;
}

// Gives the memory disk on `folder` another size, inside onSmallDisk's step.
inline bool resizeSmallDisk(const std::string &folder, std::size_t bytes)
{
    const std::string size = "size=" + std::to_string(bytes);
    return ::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT, size.c_str()) == 0;
}

} // namespace test_support
