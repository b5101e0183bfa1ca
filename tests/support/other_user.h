#pragma once
// A step run as another Unix user of the office ("nobody"), in a child process: permissions do
// not stop root, so what they refuse shows only under another uid.

#include <functional>
#include <optional>
#include <string>

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace test_support {

constexpr uid_t kOtherUser = 65534;

// What `step` returned, run as that user; nullopt when this process may not change its uid
// (it is not root). The step must not touch the test framework: it runs in the child.
inline std::optional<std::string> asAnotherUser(const std::function<std::string()> &step)
{
    if (::geteuid() != 0)
        return std::nullopt;
    int said[2];
    if (::pipe(said) != 0)
        return "no pipe";
    const pid_t child = ::fork();
    if (child == -1)
        return "no child";
    if (child == 0) {
        ::close(said[0]);
        if (::setgroups(0, nullptr) != 0 || ::setgid(kOtherUser) != 0 || ::setuid(kOtherUser) != 0)
            ::_exit(2);
        std::string text;
        try {
            text = step();
        } catch (...) {
            text = "the step raised";
        }
        const bool written = ::write(said[1], text.data(), text.size())
                             == static_cast<ssize_t>(text.size());
        ::_exit(written ? 0 : 3);
    }
    ::close(said[1]);
    std::string text;
    char buffer[1024];
    for (ssize_t n; (n = ::read(said[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    ::close(said[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "the other user's step failed, status " + std::to_string(status);
    return text;
}

} // namespace test_support
