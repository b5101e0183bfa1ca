// The X server's clock on a display of the suite's own (no window manager), its side thread and
// its time replaced where a case needs to fail them or to move on.

#include "platform/controls/server_clock.h"

#include "tests/support/xvfb.h"

#include <QProcess>

#include <QThread>

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <future>
#include <iterator>
#include <memory>
#include <optional>
#include <system_error>
#include <thread>

namespace {

using controls::ServerClock;
using namespace std::chrono_literals;

// What the clock's seams do, and how often it asked for a side thread.
struct Seam {
    ServerClock::Clock::time_point now = ServerClock::Clock::now();
    int threadsAsked = 0;
    bool threadsFail = false;
};

// A clock whose side thread and time are `seam`'s.
std::shared_ptr<ServerClock> clockOf(const std::shared_ptr<Seam> &seam)
{
    return std::make_shared<ServerClock>(
        ServerClock::Seams{[seam](std::function<void()> work) {
                               ++seam->threadsAsked;
                               if (seam->threadsFail)
                                   throw std::system_error(std::make_error_code(
                                       std::errc::resource_unavailable_try_again));
                               std::thread(std::move(work)).detach();
                           },
                           [seam] { return seam->now; }});
}

// A read, run aside so that one that never returns fails the case instead of hanging the suite.
struct Read {
    bool returned = false;
    std::optional<quint32> time;
};

class ServerClockTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_xvfb = new QProcess;
        s_display = test_support::startXvfb(*s_xvfb, s_failure);
    }
    static void TearDownTestSuite()
    {
        if (s_xvfb->state() != QProcess::NotRunning) {
            s_xvfb->terminate();
            s_xvfb->waitForFinished(3000);
        }
        delete s_xvfb;
        s_xvfb = nullptr;
    }
    void SetUp() override { ASSERT_FALSE(s_display.isEmpty()) << s_failure; }

    static Read read(const std::shared_ptr<ServerClock> &clock)
    {
        auto done = std::make_shared<std::promise<std::optional<quint32>>>();
        std::future<std::optional<quint32>> time = done->get_future();
        std::thread([done, clock, display = s_display] {
            done->set_value(clock->now(display.constData()));
        }).detach();
        if (time.wait_for(10s) != std::future_status::ready)
            return {};
        return {true, time.get()};
    }

    static QProcess *s_xvfb;
    static QByteArray s_display;
    static std::string s_failure;
};

QProcess *ServerClockTest::s_xvfb = nullptr;
QByteArray ServerClockTest::s_display;
std::string ServerClockTest::s_failure;

// No thread to open the connection is an unreadable clock, not the program's end; it is tried
// again after a pause that doubles with each failure up to its cap, never sooner.
TEST_F(ServerClockTest, NoThreadForTheClockIsAnUnreadableClockTriedAgainAfterAPause)
{
    auto seam = std::make_shared<Seam>();
    seam->threadsFail = true;
    const std::shared_ptr<ServerClock> clock = clockOf(seam);
    const Read first = read(clock);
    ASSERT_TRUE(first.returned) << "the read never returned";
    EXPECT_FALSE(first.time);
    EXPECT_EQ(seam->threadsAsked, 1);

    const std::chrono::milliseconds pauses[] = {3s, 6s, 12s, 24s, 48s, 60s, 60s};
    for (int i = 0; i < int(std::size(pauses)); ++i) {
        SCOPED_TRACE(pauses[i].count());
        seam->now += pauses[i] - 1ms;
        EXPECT_FALSE(read(clock).time);
        EXPECT_EQ(seam->threadsAsked, 1 + i) << "tried before its pause was over";
        seam->now += 1ms;
        EXPECT_FALSE(read(clock).time);
        EXPECT_EQ(seam->threadsAsked, 2 + i) << "not tried once its pause was over";
    }

    seam->threadsFail = false;
    seam->now += ServerClock::kLongestPause;
    const Read later = read(clock);
    ASSERT_TRUE(later.returned) << "the read never returned";
    EXPECT_TRUE(later.time) << "the clock stayed off";
}

// A server held still while the connection opens leaves the clock unread; once the server
// answers again and the pause is over, the clock is read on the connection that the same side
// thread opened meanwhile: one thread at most, however long the server stays silent.
TEST_F(ServerClockTest, AClockThatTimedOutIsReadAgainOnceTheServerAnswers)
{
    auto seam = std::make_shared<Seam>();
    const std::shared_ptr<ServerClock> clock = clockOf(seam);
    const auto server = static_cast<pid_t>(s_xvfb->processId());
    ::kill(server, SIGSTOP);
    const Read held = read(clock);
    seam->now += ServerClock::kFirstPause;
    const Read stillHeld = read(clock);
    ::kill(server, SIGCONT);
    ASSERT_TRUE(held.returned && stillHeld.returned) << "a read waited for the server";
    EXPECT_FALSE(held.time);
    EXPECT_FALSE(stillHeld.time);

    // The pause after the second failure still runs.
    EXPECT_FALSE(read(clock).time);
    seam->now += 2 * ServerClock::kFirstPause;
    // A loaded machine may wake the server too late for the first try after the pause: each
    // later pause ends too, and the clock is read again.
    Read answered = read(clock);
    EXPECT_EQ(seam->threadsAsked, 1);
    for (int tries = 0; answered.returned && !answered.time && tries < 10; ++tries) {
        QThread::msleep(200);
        seam->now += ServerClock::kLongestPause;
        answered = read(clock);
    }
    ASSERT_TRUE(answered.returned) << "the read never returned";
    EXPECT_TRUE(answered.time) << "the clock stayed off";
}

} // namespace
