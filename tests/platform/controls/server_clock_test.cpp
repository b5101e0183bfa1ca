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
            try {
                done->set_value(clock->now(display.constData()));
            } catch (...) {
                done->set_exception(std::current_exception());
            }
        }).detach();
        if (time.wait_for(10s) != std::future_status::ready)
            return {};
        // Thrown on its thread, it would end the whole suite: it fails the case that read.
        try {
            return {true, time.get()};
        } catch (const std::exception &e) {
            ADD_FAILURE() << "the read threw: " << e.what();
        } catch (...) {
            ADD_FAILURE() << "the read threw";
        }
        return {true, std::nullopt};
    }

    // Holds the server still for one read of `clock`, which times out on its open connection;
    // returns once the server answers again (a loaded machine may wake it late).
    static void readWhileTheServerIsHeld(const std::shared_ptr<ServerClock> &clock)
    {
        const auto server = static_cast<pid_t>(s_xvfb->processId());
        ::kill(server, SIGSTOP);
        const Read held = read(clock);
        ::kill(server, SIGCONT);
        EXPECT_TRUE(held.returned) << "a read waited for the server";
        EXPECT_FALSE(held.time) << "a server held still answered";
        auto seam = std::make_shared<Seam>();
        const std::shared_ptr<ServerClock> witness = clockOf(seam);
        for (int tries = 0; !read(witness).time && tries < 20; ++tries) {
            QThread::msleep(200);
            seam->now += ServerClock::kLongestPause;
        }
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

// A read that gets no answer in time on a connection that stays open is a failure like any
// other: the clock is not read again before its pause is over, and a good read starts the next
// failure's pause from the first again.
TEST_F(ServerClockTest, AReadWithoutAnAnswerOnAnOpenConnectionPausesTheClock)
{
    auto seam = std::make_shared<Seam>();
    const std::shared_ptr<ServerClock> clock = clockOf(seam);
    // Two failures to open: a later failure would pause the clock for 12 s, unless a good read
    // starts the pauses again.
    seam->threadsFail = true;
    EXPECT_FALSE(read(clock).time);
    seam->now += ServerClock::kFirstPause;
    EXPECT_FALSE(read(clock).time);
    seam->threadsFail = false;
    seam->now += 2 * ServerClock::kFirstPause;
    ASSERT_TRUE(read(clock).time) << "the clock stayed off";

    // Each row: how many reads go unanswered in a row, then the pause after the last of them.
    const struct {
        int unanswered;
        std::chrono::milliseconds pause;
    } rows[] = {{1, ServerClock::kFirstPause},
                {2, 2 * ServerClock::kFirstPause},
                {1, ServerClock::kFirstPause}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.unanswered);
        readWhileTheServerIsHeld(clock);
        std::chrono::milliseconds previousPause = ServerClock::kFirstPause;
        for (int i = 1; i < row.unanswered; ++i, previousPause *= 2) {
            seam->now += previousPause;
            readWhileTheServerIsHeld(clock);
        }
        seam->now += row.pause - 1ms;
        EXPECT_FALSE(read(clock).time) << "read again before its pause was over";
        seam->now += 1ms;
        const Read after = read(clock);
        ASSERT_TRUE(after.returned) << "the read never returned";
        EXPECT_TRUE(after.time) << "not read once its pause was over";
        EXPECT_EQ(seam->threadsAsked, 3) << "the open connection was not kept";
    }
}

} // namespace
