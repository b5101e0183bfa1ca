// Which key presses the hold takes for repeats of a key held down, from the key events as the X
// server sends them: a repeat goes only to the window its key was typed into, and only a real
// repeat is taken for one.

#include "platform/controls/key_hold.h"
#include "tests/support/qt_application.h"

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <vector>

using namespace controls;

namespace {

// A key event of the X server: pressed or released, into one of two windows, at a moment; or
// the keyboard leaving the program.
struct XKey {
    enum What { Press, Release, KeyboardLeaves } what;
    bool intoTheWindowWithTheKeyboard;
    xcb_timestamp_t time;
};

constexpr xcb_keycode_t kSeven = 16;

class KeyHoldTest : public ::testing::Test {
protected:
    void SetUp() override { test_support::application(); }
};

} // namespace

TEST_F(KeyHoldTest, APressIsARepeatOnlyWhenItIsOneAndGoesOnlyWhereItsKeyWasTyped)
{
    using K = XKey;
    const struct {
        const char *what;
        std::vector<XKey> before; // the events before the last press, into the window with the
                                  // keyboard
        xcb_timestamp_t lastPressAt;
        bool dropped;
    } cases[] = {
        {"a repeat of a key typed there",
         {{K::Press, true, 100}, {K::Release, true, 600}},
         600,
         false},
        // A key held on a screen it closed, repeating into the window below.
        {"a repeat of a key typed into another window",
         {{K::Press, false, 100}, {K::Release, false, 600}},
         600,
         true},
        {"a key typed again after its release",
         {{K::Press, false, 100}, {K::Release, false, 150}},
         300,
         false},
        {"a key whose release went to another program, typed again",
         {{K::Press, false, 100}},
         300,
         false},
        {"a key with no moment, typed again",
         {{K::Press, false, 0}, {K::Release, false, 0}},
         0,
         false},
        // Typed there once, then held down in another program while the keyboard moved here.
        {"the repeats of a key typed there before and pressed since in another program",
         {{K::Press, true, 100}, {K::Release, true, 150}, {K::Release, true, 800}},
         800,
         true},
        // Its release may have gone to another program, and a press there followed: whatever
        // repeats now is no key typed here.
        {"a repeat after the keyboard left the program and came back",
         {{K::Press, true, 100}, {K::KeyboardLeaves, true, 0}, {K::Release, true, 600}},
         600,
         true},
    };
    QWidget screen;
    screen.show();
    QApplication::setActiveWindow(&screen);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&screen));
    ASSERT_NE(QGuiApplication::focusWindow(), nullptr);
    const auto withTheKeyboard = static_cast<xcb_window_t>(
        QGuiApplication::focusWindow()->winId());
    const xcb_window_t another = withTheKeyboard + 1000;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        KeyHold hold(nullptr);
        const auto send = [&](const XKey &k) {
            const xcb_window_t window = k.intoTheWindowWithTheKeyboard ? withTheKeyboard : another;
            if (k.what == XKey::KeyboardLeaves) {
                xcb_focus_out_event_t out{};
                out.response_type = XCB_FOCUS_OUT;
                out.detail = XCB_NOTIFY_DETAIL_NONLINEAR;
                out.event = window;
                hold.nativeEventFilter("xcb_generic_event_t", &out, nullptr);
                return false;
            }
            xcb_key_press_event_t event{};
            event.response_type = k.what == XKey::Press ? XCB_KEY_PRESS : XCB_KEY_RELEASE;
            event.detail = kSeven;
            event.time = k.time;
            event.event = window;
            const bool dropped = hold.nativeEventFilter("xcb_generic_event_t", &event, nullptr);
            // The key let through reaches the toolkit before the next is read.
            QApplication::processEvents();
            return dropped;
        };
        for (const XKey &k : c.before)
            EXPECT_FALSE(send(k));
        EXPECT_EQ(send({XKey::Press, true, c.lastPressAt}), c.dropped);
    }
}
