#pragma once
// A step run as another Unix user of the office ("nobody"), in a child process: permissions do
// not stop root, so what they refuse shows only under another uid.

#include "tests/support/child_step.h"

#include <functional>
#include <optional>
#include <string>

#include <grp.h>
#include <unistd.h>

namespace test_support {

constexpr uid_t kOtherUser = 65534;

// What `step` returned, run as that user; nullopt when this process may not change its uid
// (it is not root). The step must not touch the test framework: it runs in the child.
inline std::optional<std::string> asAnotherUser(const std::function<std::string()> &step)
{
    if (::geteuid() != 0)
        return std::nullopt;
    const auto becomeTheOther = []() -> std::string {
        if (::setgroups(0, nullptr) != 0 || ::setgid(kOtherUser) != 0 || ::setuid(kOtherUser) != 0)
            return "the other user could not be taken";
        return {};
    };
    return runInChild(becomeTheOther, step).text;
}

} // namespace test_support
