#pragma once
// A step run in a child process, for what must not last beyond it (another uid, a mount of its
// own): it returns its text through a pipe. The step must not touch the test framework.

#include <functional>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace test_support {

struct ChildOutcome {
    // False where `enter` said why the child could not be made ready; `text` then tells it.
    bool entered = false;
    std::string text;
};

// `enter` readies the child and returns an empty text, or why it could not; then `step` runs
// there, and its text comes back.
inline ChildOutcome runInChild(const std::function<std::string()> &enter,
                               const std::function<std::string()> &step)
{
    int said[2];
    if (::pipe(said) != 0)
        return {true, "no pipe"};
    const pid_t child = ::fork();
    if (child == -1)
        return {true, "no child"};
    if (child == 0) {
        ::close(said[0]);
        std::string text = enter();
        const bool entered = text.empty();
        if (entered) {
            try {
                text = step();
            } catch (...) {
                text = "the step raised";
            }
        }
        const bool written = ::write(said[1], text.data(), text.size())
                             == static_cast<ssize_t>(text.size());
        ::_exit(!written ? 3 : entered ? 0 : 4);
    }
    ::close(said[1]);
    std::string text;
    char buffer[1024];
    for (ssize_t n; (n = ::read(said[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    ::close(said[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 4)
        return {false, text};
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {true, "the child's step failed, status " + std::to_string(status)};
    return {true, text};
}

} // namespace test_support
