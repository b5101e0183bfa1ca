#include "platform/controls/server_clock.h"

#include <QDeadlineTimer>

#include <poll.h>
#include <xcb/xcbext.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

namespace controls {

namespace {

// How long the X server may take to open a connection for its clock, and to answer a read of
// it; past that a guarded question times keys by their arrival instead.
constexpr std::chrono::milliseconds kClockOpenMs{2000};
constexpr int kClockAnswerMs = 250;

} // namespace

// xcb_connect waits for the server without a deadline: it runs aside, and the connection it
// makes is taken up by the try that finds it done, or closed there when the clock has gone.
struct ServerClock::Opening {
    std::mutex lock;
    std::condition_variable done;
    xcb_connection_t *connection = nullptr;
    bool opened = false;
    bool abandoned = false;
};

ServerClock::ServerClock()
    : ServerClock(Seams{[](std::function<void()> work) { std::thread(std::move(work)).detach(); },
                        [] { return Clock::now(); }})
{}

ServerClock::ServerClock(Seams seams) : m_seams(std::move(seams)) {}

ServerClock::~ServerClock()
{
    if (m_connection)
        xcb_disconnect(m_connection);
    if (m_opening) {
        const std::lock_guard<std::mutex> guard(m_opening->lock);
        m_opening->abandoned = true;
        if (m_opening->opened)
            xcb_disconnect(m_opening->connection);
    }
}

std::optional<quint32> ServerClock::now(const char *display)
{
    if (m_nextTry && m_seams.now() < *m_nextTry)
        return std::nullopt;
    if (!m_connection && !open(display)) {
        failed();
        return std::nullopt;
    }
    if (m_probe == XCB_WINDOW_NONE) {
        m_probe = xcb_generate_id(m_connection);
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_probe, screen->root, -10, -10, 1,
                          1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT,
                          XCB_CW_EVENT_MASK, &events);
    }
    const xcb_void_cookie_t change = xcb_change_property(m_connection, XCB_PROP_MODE_APPEND,
                                                         m_probe, m_stamp, XCB_ATOM_STRING, 8, 0,
                                                         nullptr);
    // The change's own answer: its stamp, or its error. Answers that came too late for an
    // earlier read carry that read's request number.
    const auto request = static_cast<uint16_t>(change.sequence);
    std::optional<quint32> time;
    bool refused = false;
    answered([&] {
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
            const int type = event->response_type & ~0x80;
            if (event->sequence == request && type == 0) {
                refused = true;
            } else if (event->sequence == request && type == XCB_PROPERTY_NOTIFY) {
                const auto *stamped = reinterpret_cast<xcb_property_notify_event_t *>(event);
                if (stamped->window == m_probe)
                    time = stamped->time;
            }
            std::free(event);
        }
        return time || refused;
    });
    // Its window went (another client can destroy it): the next read makes another.
    if (refused)
        m_probe = XCB_WINDOW_NONE;
    if (xcb_connection_has_error(m_connection)) {
        closeConnection();
        failed();
    } else if (time) {
        m_pause = kFirstPause;
    } else if (!refused) {
        // A server held up keeps the connection open: without a pause every read would wait
        // its whole deadline again.
        failed();
    }
    return time;
}

bool ServerClock::open(const char *display)
{
    if (!m_opening) {
        auto opening = std::make_shared<Opening>();
        try {
            m_seams.startThread([opening, name = std::string(display)] {
                xcb_connection_t *connection = xcb_connect(name.c_str(), nullptr);
                const std::lock_guard<std::mutex> guard(opening->lock);
                if (opening->abandoned) {
                    xcb_disconnect(connection);
                    return;
                }
                opening->connection = connection;
                opening->opened = true;
                opening->done.notify_one();
            });
        } catch (const std::system_error &) {
            // No thread to open it: the clock is unreadable, as when the server is silent.
            return false;
        }
        m_opening = std::move(opening);
    }
    {
        std::unique_lock<std::mutex> guard(m_opening->lock);
        // One still under way is waited for again at the next try, never opened twice.
        if (!m_opening->done.wait_for(guard, kClockOpenMs, [&] { return m_opening->opened; }))
            return false;
    }
    m_connection = std::exchange(m_opening, nullptr)->connection;
    static const char name[] = "RENTFORM_TIME";
    const xcb_intern_atom_cookie_t atom = xcb_intern_atom(m_connection, 0, sizeof name - 1, name);
    xcb_intern_atom_reply_t *reply = nullptr;
    answered([&] {
        void *answer = nullptr;
        xcb_generic_error_t *error = nullptr;
        if (!xcb_poll_for_reply(m_connection, atom.sequence, &answer, &error))
            return false;
        reply = static_cast<xcb_intern_atom_reply_t *>(answer);
        std::free(error);
        return true;
    });
    if (reply) {
        m_stamp = reply->atom;
        std::free(reply);
    }
    if (m_stamp == XCB_ATOM_NONE) {
        closeConnection();
        return false;
    }
    return true;
}

void ServerClock::answered(const std::function<bool()> &done)
{
    QDeadlineTimer deadline(kClockAnswerMs);
    xcb_flush(m_connection);
    while (!done() && !xcb_connection_has_error(m_connection) && !deadline.hasExpired()) {
        pollfd readable{xcb_get_file_descriptor(m_connection), POLLIN, 0};
        ::poll(&readable, 1, static_cast<int>(deadline.remainingTime()));
    }
}

void ServerClock::closeConnection()
{
    if (m_connection)
        xcb_disconnect(m_connection);
    m_connection = nullptr;
    m_probe = XCB_WINDOW_NONE;
    m_stamp = XCB_ATOM_NONE;
}

void ServerClock::failed()
{
    m_nextTry = m_seams.now() + m_pause;
    m_pause = std::min(m_pause * 2, kLongestPause);
}

} // namespace controls
