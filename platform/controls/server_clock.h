#pragma once
// The X server's clock, by which it stamps each key with the moment it was typed, read on an
// xcb connection of its own so that the toolkit's never waits: a property changed on a window
// of the connection comes back stamped with the server's time. xcb reports an X error there as
// an answer, where Xlib's default handler would end the program, and every wait for the server
// has a deadline. A clock that could not be read (no answer in time, a connection lost, no
// thread to open it) is tried again later: never sooner than a pause that doubles with each
// failure up to a cap, and with one thread at most opening a connection.

#include <QtGlobal>

#include <xcb/xcb.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace controls {

class ServerClock {
public:
    using Clock = std::chrono::steady_clock;
    // How it runs work on a side thread (it may throw std::system_error, as std::thread does),
    // and the time it goes by: the tests' ways in.
    struct Seams {
        std::function<void(std::function<void()> work)> startThread;
        std::function<Clock::time_point()> now;
    };
    static constexpr std::chrono::milliseconds kFirstPause{3000};
    static constexpr std::chrono::milliseconds kLongestPause{60000};

    ServerClock();
    explicit ServerClock(Seams seams);
    ~ServerClock();
    ServerClock(const ServerClock &) = delete;
    ServerClock &operator=(const ServerClock &) = delete;

    // The server's clock now, in milliseconds, on the display named; none when the server does
    // not answer in time or refuses, or while the pause after a failure lasts.
    std::optional<quint32> now(const char *display);

private:
    struct Opening;

    bool open(const char *display);
    void answered(const std::function<bool()> &done);
    void closeConnection();
    void failed();

    Seams m_seams;
    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_probe = XCB_WINDOW_NONE;
    xcb_atom_t m_stamp = XCB_ATOM_NONE;
    // A connection being opened on the side thread, kept until it is done.
    std::shared_ptr<Opening> m_opening;
    std::optional<Clock::time_point> m_nextTry;
    std::chrono::milliseconds m_pause = kFirstPause;
};

} // namespace controls
