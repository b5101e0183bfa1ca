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

// A key event of the X server: pressed or released, into the window with the keyboard, into a
// native child of it (the one under the pointer, as X names it) or into another window, at a
// moment; or the keyboard leaving the program.
struct XKey {
    enum What { Press, Release, KeyboardLeaves } what;
    enum Into { Elsewhere, Here, HereUnderThePointer } into;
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
        std::vector<XKey> before;
        xcb_timestamp_t lastPressAt; // into the window with the keyboard
        bool dropped;
        XKey::Into lastPressInto = XKey::Here;
    } cases[] = {
        {"a repeat of a key typed there",
         {{K::Press, K::Here, 100}, {K::Release, K::Here, 600}},
         600,
         false},
        // A key held on a screen it closed, repeating into the window below.
        {"a repeat of a key typed into another window",
         {{K::Press, K::Elsewhere, 100}, {K::Release, K::Elsewhere, 600}},
         600,
         true},
        {"a key typed again after its release",
         {{K::Press, K::Elsewhere, 100}, {K::Release, K::Elsewhere, 150}},
         300,
         false},
        {"a key whose release went to another program, typed again",
         {{K::Press, K::Elsewhere, 100}},
         300,
         false},
        {"a key with no moment, typed again",
         {{K::Press, K::Elsewhere, 0}, {K::Release, K::Elsewhere, 0}},
         0,
         false},
        // Typed there once, then held down in another program while the keyboard moved here.
        {"the repeats of a key typed there before and pressed since in another program",
         {{K::Press, K::Here, 100}, {K::Release, K::Here, 150}, {K::Release, K::Here, 800}},
         800,
         true},
        // Its release may have gone to another program, and a press there followed: whatever
        // repeats now is no key typed here.
        {"a repeat after the keyboard left the program and came back",
         {{K::Press, K::Here, 100}, {K::KeyboardLeaves, K::Here, 0}, {K::Release, K::Here, 600}},
         600,
         true},
        // The pointer over a native child of the screen: X names the child, the screen is one.
        {"a repeat of a key typed there with the pointer over a part of its own",
         {{K::Press, K::HereUnderThePointer, 100}, {K::Release, K::HereUnderThePointer, 600}},
         600,
         false,
         K::HereUnderThePointer},
    };
    QWidget screen;
    QWidget part(&screen);
    part.setAttribute(Qt::WA_NativeWindow);
    screen.show();
    QApplication::setActiveWindow(&screen);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&screen));
    ASSERT_NE(QGuiApplication::focusWindow(), nullptr);
    const auto withTheKeyboard = static_cast<xcb_window_t>(
        QGuiApplication::focusWindow()->winId());
    const auto underThePointer = static_cast<xcb_window_t>(part.winId());
    ASSERT_NE(underThePointer, withTheKeyboard);
    const xcb_window_t another = withTheKeyboard + 1000;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        KeyHold hold(nullptr);
        const auto send = [&](const XKey &k) {
            const xcb_window_t window = k.into == XKey::Here                  ? withTheKeyboard
                                        : k.into == XKey::HereUnderThePointer ? underThePointer
                                                                              : another;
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
        EXPECT_EQ(send({XKey::Press, c.lastPressInto, c.lastPressAt}), c.dropped);
    }
}
