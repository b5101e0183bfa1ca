/*
 * Tests cWindows::CorreApp against real X windows. Each fixture case starts its own Xvfb, points
 * DISPLAY at it, launches the host program with options such as a caption or hidden mode, and
 * waits for its "ready" line before asking the finder. Child wraps fork and exec with a pipe on
 * the child's stdout. Xvfb uses that pipe to report its display number and the host uses it to
 * report readiness. Lookups that expect success are polled with waitUntil rather than made once.
 * TearDown ends the hosts before the server and puts DISPLAY back, so later tests in the process
 * see the environment they started with.
 */
#include "platform/winfind/cwindows.h"

#include "x11_windows.h"

#include "tests/support/case_name.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Calls done every 50 ms until it returns true or the limit passes. After the deadline it makes
// one last call, so a condition that turned true during the final sleep still counts. It returns
// false only when that last call fails too.
bool waitUntil(const std::function<bool()> &done, std::chrono::seconds limit)
{
    const auto deadline = Clock::now() + limit;
    while (Clock::now() < deadline) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return done();
}

// A child process started by the test, ended by its own pid.
class Child {
public:
    Child() = default;
    // A Child owns a pid and a file descriptor that the destructor kills and closes; a copy would
    // end the same process and close the same descriptor twice.
    Child(const Child &) = delete;
    Child &operator=(const Child &) = delete;
    ~Child() { stop(); }

    // Starts argv with `env` added to the environment; the child's stdout is readable
    // through readLine().
    bool start(const std::vector<std::string> &argv,
               const std::vector<std::pair<std::string, std::string>> &env)
    {
        // The write end becomes the child's stdout and the read end stays here for readLine.
        int pipeFds[2];
        if (pipe(pipeFds) != 0)
            return false;
        m_pid = fork();
        if (m_pid < 0)
            return false;
        // In the child, dup2 runs before both pipe ends are closed so stdout stays attached to the
        // pipe. setenv with overwrite runs after fork, so only the child's environment changes.
        if (m_pid == 0) {
            dup2(pipeFds[1], STDOUT_FILENO);
            close(pipeFds[0]);
            close(pipeFds[1]);
            for (const auto &[name, value] : env)
                setenv(name.c_str(), value.c_str(), 1);
            std::vector<char *> args;
            for (const std::string &a : argv)
                args.push_back(const_cast<char *>(a.c_str()));
            args.push_back(nullptr);
            execvp(args[0], args.data());
            // _exit skips the test program's atexit handlers in the forked copy. The parent then
            // sees end of file on the pipe, so readLine returns nothing.
            _exit(127);
        }
        // The parent drops its copy of the write end so that end of file arrives once the child,
        // the only remaining writer, exits.
        close(pipeFds[1]);
        m_out = pipeFds[0];
        return true;
    }

    // The first line the child writes, or nothing when it writes none in time.
    std::optional<std::string> readLine(std::chrono::seconds limit)
    {
        // Reads one byte at a time only after poll reports data, so nothing past the newline is
        // taken and later lines stay in the pipe. Each poll waits at most 100 ms, so the deadline
        // is checked at least that often.
        std::string line;
        const auto deadline = Clock::now() + limit;
        while (Clock::now() < deadline) {
            pollfd p{m_out, POLLIN, 0};
            // A poll timeout or error just loops until the deadline. A read error or end of file
            // returns nothing at once, and so does text that ends without a newline.
            if (poll(&p, 1, 100) <= 0)
                continue;
            char c = 0;
            if (read(m_out, &c, 1) != 1)
                return std::nullopt;
            if (c == '\n')
                return line;
            line += c;
        }
        return std::nullopt;
    }

    // SIGTERM then a blocking waitpid reaps the child. Both fields are reset, so a second call
    // (the destructor after TearDown) does nothing.
    void stop()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            int status = 0;
            waitpid(m_pid, &status, 0);
            m_pid = -1;
        }
        if (m_out >= 0) {
            close(m_out);
            m_out = -1;
        }
    }

private:
    // -1 in either field means there is nothing to stop or close.
    pid_t m_pid = -1;
    int m_out = -1;
};

// Every case gets an X server of its own, so the host windows of other tests running at the
// same time never answer for ours.
class CorreAppTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // DISPLAY is saved before it is overwritten so TearDown can restore it, or unset it if it
        // was absent.
        if (const char *d = std::getenv("DISPLAY"))
            m_savedDisplay = d;
        // Xvfb writes its display number to stdout (-displayfd 1) once it accepts clients.
        if (!m_xvfb.start({"Xvfb", "-displayfd", "1", "-screen", "0", "800x600x24", "-nolisten",
                           "tcp", "-noreset"},
                          {})) {
            // GTEST_SKIP in SetUp skips the test body as well.
            GTEST_SKIP() << "Xvfb cannot be started";
        }
        const std::optional<std::string> number = m_xvfb.readLine(std::chrono::seconds(20));
        // An empty first line is treated like no line: there is no display number to use.
        if (!number || number->empty())
            GTEST_SKIP() << "Xvfb is not available";
        // A display number such as 5 becomes ":5".
        m_display = ":" + *number;
        setenv("DISPLAY", m_display.c_str(), 1);
    }

    void TearDown() override
    {
        // The hosts go first, each terminated and reaped by its Child destructor while their X
        // server still runs; then Xvfb is stopped.
        m_hosts.clear();
        m_xvfb.stop();
        if (m_savedDisplay)
            setenv("DISPLAY", m_savedDisplay->c_str(), 1);
        else
            unsetenv("DISPLAY");
    }

    void startHost(const std::vector<std::string> &options)
    {
        std::vector<std::string> argv{KALVARI_HOST_PATH, "--ready"};
        argv.insert(argv.end(), options.begin(), options.end());
        auto host = std::make_unique<Child>();
        // DISPLAY is passed explicitly as well as inherited. An ASSERT failing here returns only
        // from startHost, while the test is marked failed.
        ASSERT_TRUE(host->start(argv, {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", m_display}}));
        ASSERT_EQ(host->readLine(std::chrono::seconds(30)), std::optional<std::string>("ready"));
        // The host stays alive in m_hosts until TearDown.
        m_hosts.push_back(std::move(host));
    }

    std::string m_display;
    std::optional<std::string> m_savedDisplay;
    Child m_xvfb;
    std::vector<std::unique_ptr<Child>> m_hosts;
};

TEST_F(CorreAppTest, FindsTheVisibleHostWindow)
{
    startHost({});
    cWindows finder;
    EXPECT_TRUE(waitUntil([&] { return finder.CorreApp("Kalvari"); }, std::chrono::seconds(20)));
}

TEST_F(CorreAppTest, NothingIsFoundOnAnEmptyDisplay)
{
    // No host is started, so the private server has no window with this caption, and an empty
    // caption finds nothing either.
    EXPECT_FALSE(cWindows().CorreApp("Kalvari"));
    EXPECT_FALSE(cWindows().CorreApp(""));
}

// The window shows one caption; only that exact text finds it.
struct CaptionCase {
    const char *name;
    const char *shown;
    const char *sought;
};

class CaptionMismatchTest : public CorreAppTest,
                            public ::testing::WithParamInterface<CaptionCase> {};

TEST_P(CaptionMismatchTest, OnlyTheWholeExactCaptionMatches)
{
    // Each instance first proves the window exists under the caption it shows, so the later false
    // result can only come from the mismatch.
    const CaptionCase c = GetParam();
    startHost({"--caption", c.shown});
    cWindows finder;
    // The window is there: its own caption finds it ...
    ASSERT_TRUE(waitUntil([&] { return finder.CorreApp(c.shown); }, std::chrono::seconds(20)));
    // ... and a caption that differs in case, blanks or length does not.
    EXPECT_FALSE(finder.CorreApp(c.sought));
}

INSTANTIATE_TEST_SUITE_P(
    Captions, CaptionMismatchTest,
    ::testing::Values(CaptionCase{"ShownLowerCase", "kalvari", "Kalvari"},
                      CaptionCase{"ShownUpperCase", "KALVARI", "Kalvari"},
                      CaptionCase{"ShownWithTrailingBlank", "Kalvari ", "Kalvari"},
                      CaptionCase{"SoughtWithTrailingBlank", "Kalvari", "Kalvari "},
                      CaptionCase{"SoughtLowerCase", "Kalvari", "kalvari"},
                      CaptionCase{"ShownLonger", "Kalvari - Menú", "Kalvari"},
                      CaptionCase{"SoughtShorter", "Kalvari", "Kalv"}),
    test_support::CaseName());

TEST_F(CorreAppTest, HiddenHostWindowIsNotFound)
{
    startHost({"--hidden"});
    // anyWindowNamed sees top-level windows whether mapped or not. This shows the hidden window
    // exists, so the false result rests on its not being shown.
    ASSERT_TRUE(waitUntil([] { return anyWindowNamed("Kalvari"); }, std::chrono::seconds(20)));
    EXPECT_FALSE(cWindows().CorreApp("Kalvari"));
}

TEST_F(CorreAppTest, CaptionWithAccentsIsComparedAsText)
{
    // The accented caption reaches the finder as UTF-8 text, and the unaccented spelling must not
    // match it.
    startHost({"--caption", "Declaración"});
    cWindows finder;
    EXPECT_TRUE(
        waitUntil([&] { return finder.CorreApp("Declaración"); }, std::chrono::seconds(20)));
    EXPECT_FALSE(finder.CorreApp("Declaracion"));
}

TEST(CorreAppNoDisplay, NoDisplayMeansNoHost)
{
    // Uses no fixture and so starts no Xvfb. It covers both DISPLAY being unset and DISPLAY naming
    // a display where no server listens, then restores DISPLAY.
    std::optional<std::string> saved;
    if (const char *d = std::getenv("DISPLAY"))
        saved = d;
    unsetenv("DISPLAY");
    EXPECT_FALSE(cWindows().CorreApp("Kalvari"));
    setenv("DISPLAY", ":9876", 1); // no server there
    EXPECT_FALSE(cWindows().CorreApp("Kalvari"));
    if (saved)
        setenv("DISPLAY", saved->c_str(), 1);
    else
        unsetenv("DISPLAY");
}

} // namespace
