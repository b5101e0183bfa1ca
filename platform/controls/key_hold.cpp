#include "platform/controls/key_hold.h"

#include "platform/controls/beep.h"
#include "platform/controls/server_clock.h"
#include "platform/controls/window_style.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XI2.h>

#include <cstring>
#include <utility>

// Xlib's names of the key events clash with the toolkit's.
constexpr int kXKeyPress = KeyPress;
constexpr int kXKeyRelease = KeyRelease;
constexpr int kXButtonPress = ButtonPress;
constexpr int kXButtonRelease = ButtonRelease;
#undef KeyPress
#undef KeyRelease
#undef ButtonPress
#undef ButtonRelease

namespace controls {

namespace {

// A screen that never takes the keyboard (a window manager that refuses it) lets the keys go
// to the modal screen of the moment after this long; a key sent again that never comes back
// (its window went) holds the others up no longer.
constexpr int kMaxWaitMs = 2000;

bool belongsTo(QObject *receiver, const QWidget *screen)
{
    if (!screen)
        return false;
    if (receiver->isWidgetType())
        return static_cast<QWidget *>(receiver)->window() == screen;
    return receiver == screen->windowHandle();
}

bool isButtonEvent(const xcb_key_press_event_t &event)
{
    const int type = event.response_type & ~0x80;
    return type == XCB_BUTTON_PRESS || type == XCB_BUTTON_RELEASE;
}

// The toolkit reads the mouse through the input extension where the server has it: a button
// event of it, as the core event that stands for it (the toolkit takes either).
std::optional<xcb_key_press_event_t> coreButtonOf(const xcb_generic_event_t *generic)
{
    static const int opcode = [] {
        int major = -1;
        int event = 0;
        int error = 0;
        Display *display = x11Display();
        if (!display || !XQueryExtension(display, "XInputExtension", &major, &event, &error))
            return -1;
        return major;
    }();
    const auto *bytes = reinterpret_cast<const uint8_t *>(generic);
    if (opcode < 0 || bytes[1] != opcode)
        return std::nullopt;
    // The device event as the xcb library lays it out: its full sequence number sits at byte
    // 32, ahead of the rest of the wire format.
    const auto u16 = [bytes](int at) {
        uint16_t v = 0;
        std::memcpy(&v, bytes + at, sizeof v);
        return v;
    };
    const auto u32 = [bytes](int at) {
        uint32_t v = 0;
        std::memcpy(&v, bytes + at, sizeof v);
        return v;
    };
    const int type = u16(8);
    if (type != XI_ButtonPress && type != XI_ButtonRelease)
        return std::nullopt;
    // A press the server made up from a touch is the touch's; the master pointer's event is
    // the one that counts, not its source device's copy.
    if ((u32(60) & XIPointerEmulated) || u16(10) == u16(56))
        return std::nullopt;
    const auto pixel = [&u32](int at) {
        return static_cast<int16_t>(static_cast<int32_t>(u32(at)) >> 16);
    };
    xcb_key_press_event_t core{};
    core.response_type = type == XI_ButtonPress ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE;
    core.detail = static_cast<uint8_t>(u32(16));
    core.time = u32(12);
    core.root = u32(20);
    core.event = u32(24);
    core.child = u32(28);
    core.root_x = pixel(36);
    core.root_y = pixel(40);
    core.event_x = pixel(44);
    core.event_y = pixel(48);
    // The buttons held before this one, then the modifiers in effect.
    uint16_t state = static_cast<uint16_t>(u32(76) & 0xff);
    const int buttonWords = u16(52);
    if (buttonWords > 0) {
        const uint32_t held = u32(84);
        for (int b = 1; b <= 5; ++b)
            if (held & (1U << b))
                state |= static_cast<uint16_t>(Button1Mask << (b - 1));
    }
    core.state = state;
    core.same_screen = 1;
    return core;
}

} // namespace

bool isModifierKey(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock: return true;
    default: return false;
    }
}

std::optional<quint32> xServerTime()
{
    Display *program = x11Display();
    if (!program)
        return std::nullopt;
    static ServerClock clock;
    return clock.now(DisplayString(program));
}

bool fromXServer(const QKeyEvent *key)
{
    return key->nativeScanCode() != 0 && QGuiApplication::platformName() == QLatin1String("xcb");
}

bool stampedByXServer(const QKeyEvent *key)
{
    return key->timestamp() != 0 && fromXServer(key);
}

void KeyHold::holdFor(QWidget *screen)
{
    m_screen = screen;
    m_holdingSince.start();
    // Gives up waiting for a screen that is never activated.
    QTimer::singleShot(kMaxWaitMs + 10, this, [this] { scheduleHandOn(); });
}

bool KeyHold::gaveUpWaiting() const
{
    return m_holdingSince.isValid() && m_holdingSince.elapsed() >= kMaxWaitMs;
}

bool KeyHold::screenOpening() const
{
    return m_screen && m_screen->isVisible() && !m_screen->isActiveWindow() && !gaveUpWaiting();
}

bool KeyHold::xEventOnItsWay() const
{
    return m_xEventSentTo && m_xEventSentAt.elapsed() < kMaxWaitMs;
}

// A modal screen the handler opens runs a loop of its own, a level deeper: the keys go to it.
bool KeyHold::waiting() const
{
    return std::find(m_waits.begin(), m_waits.end(), QThread::currentThread()->loopLevel())
           != m_waits.end();
}

int KeyHold::beginWait()
{
    m_waits.push_back(QThread::currentThread()->loopLevel());
    return m_waits.back();
}

void KeyHold::endWait(int level)
{
    const auto wait = std::find(m_waits.begin(), m_waits.end(), level);
    if (wait != m_waits.end())
        m_waits.erase(wait);
    scheduleHandOn();
}

// Keys meant for the screen that opens, with none held before them, are its own.
bool KeyHold::forTheScreenOpening(QObject *watched) const
{
    return m_keys.empty() && belongsTo(watched, m_screen);
}

QWidget *KeyHold::receiver() const
{
    if (QWidget *popup = QApplication::activePopupWidget())
        return popup->focusWidget() ? popup->focusWidget() : popup;
    QWidget *window = QApplication::activeWindow();
    QWidget *modal = QApplication::activeModalWidget();
    if (modal && window != modal) {
        // The modal screen has not the keyboard yet: its activation hands the keys on.
        if (!gaveUpWaiting())
            return nullptr;
        window = modal;
    }
    if (!window || !window->isVisible())
        return nullptr;
    return window->focusWidget() ? window->focusWidget() : window;
}

void KeyHold::holdKey(const HeldKey &key, bool letThrough)
{
    // A modifier alone does nothing in a screen (it would only wake a menu bar).
    if (isModifierKey(key.key))
        return;
    // A key let through came from the X server before every key it has held untranslated since,
    // even when a handler that began before the toolkit delivered it holds it only now.
    auto at = m_keys.end();
    if (letThrough)
        at = std::find_if(m_keys.begin(), m_keys.end(),
                          [](const HeldKey &k) { return k.xEvent.has_value(); });
    m_keys.insert(at, key);
}

// An X key event goes again to the window of `to`, now the toolkit's focus window, which
// translates it as any key typed there.
bool KeyHold::sendXEventAgain(xcb_key_press_event_t event, QWidget *to)
{
    Display *display = x11Display();
    if (!display)
        return false;
    if (isButtonEvent(event))
        return sendXButtonAgain(event, display);
    // The screen that never took the keyboard takes it now: the toolkit translates keys for
    // the window that has it.
    if (!QApplication::activePopupWidget()
        && QGuiApplication::focusWindow() != to->window()->windowHandle())
        to->window()->activateWindow();
    const auto window = static_cast<Window>(to->window()->winId());
    XEvent x{};
    const bool press = (event.response_type & ~0x80) == XCB_KEY_PRESS;
    x.xkey.type = press ? kXKeyPress : kXKeyRelease;
    x.xkey.display = display;
    x.xkey.window = window;
    x.xkey.root = event.root;
    x.xkey.subwindow = None;
    x.xkey.time = event.time;
    x.xkey.state = event.state;
    x.xkey.keycode = event.detail;
    x.xkey.same_screen = event.same_screen;
    if (!XSendEvent(display, window, False, press ? KeyPressMask : KeyReleaseMask, &x))
        return false;
    sentXEvent(window, event);
    return true;
}

// A click goes again to the window it was made in, at the point it was made.
bool KeyHold::sendXButtonAgain(xcb_key_press_event_t event, Display *display)
{
    const auto window = static_cast<Window>(event.event);
    XEvent x{};
    const bool press = (event.response_type & ~0x80) == XCB_BUTTON_PRESS;
    x.xbutton.type = press ? kXButtonPress : kXButtonRelease;
    x.xbutton.display = display;
    x.xbutton.window = window;
    x.xbutton.root = event.root;
    x.xbutton.subwindow = event.child;
    x.xbutton.time = event.time;
    x.xbutton.x = event.event_x;
    x.xbutton.y = event.event_y;
    x.xbutton.x_root = event.root_x;
    x.xbutton.y_root = event.root_y;
    x.xbutton.state = event.state;
    x.xbutton.button = event.detail;
    x.xbutton.same_screen = True;
    // To the client that made the window, whatever events it asked for.
    if (!XSendEvent(display, window, False, NoEventMask, &x))
        return false;
    sentXEvent(window, event);
    return true;
}

void KeyHold::sentXEvent(unsigned long window, const xcb_key_press_event_t &event)
{
    XFlush(x11Display());
    m_xEventSentTo = static_cast<xcb_window_t>(window);
    m_xEventSentIsButton = isButtonEvent(event);
    m_xEventSentAt.start();
    // One that never comes back holds the others up no longer than this.
    QTimer::singleShot(kMaxWaitMs + 10, this, [this] { scheduleHandOn(); });
}

// The toolkit reads every X event that has come before it delivers the first: an X key event
// goes to it alone, and the next waits until the event loop runs again, after the work this one
// started (or inside the screen it opened, which holds the keys until it has the keyboard).
void KeyHold::letXKeyThrough()
{
    m_xKeyBeingDelivered = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_xKeyBeingDelivered = false;
            scheduleHandOn();
        },
        Qt::QueuedConnection);
}

namespace {

// The screen a key was typed into. X names the window under the pointer, which may be a native
// part of the screen (a strip's page, a button): its repeats go to the screen all the same.
xcb_window_t screenOf(xcb_window_t window)
{
    if (const QWidget *part = QWidget::find(static_cast<WId>(window)))
        return static_cast<xcb_window_t>(part->window()->winId());
    return window;
}

// Whether the X server holds `key` down now.
bool serverHoldsDown(xcb_keycode_t key)
{
    Display *display = x11Display();
    if (!display)
        return false;
    char keys[32] = {};
    XQueryKeymap(display, keys);
    return (keys[key / 8] & (1 << (key % 8))) != 0;
}

} // namespace

void KeyHold::noteKey(const xcb_key_press_event_t &event, HeldKey &key)
{
    const auto down = m_down.find(event.detail);
    if ((event.response_type & ~0x80) == XCB_KEY_RELEASE) {
        const xcb_window_t typedInto = down != m_down.end() ? down->second
                                                            : xcb_window_t{XCB_WINDOW_NONE};
        m_lastRelease = Release{event.detail, event.time, typedInto};
        if (down != m_down.end())
            m_down.erase(down);
        return;
    }
    // X sends a repeat as a release and a press within the same millisecond, which no clerk can
    // type; keys stamped with no moment (XCB_CURRENT_TIME) are never taken for one by it.
    const std::optional<Release> release = std::exchange(m_lastRelease, std::nullopt);
    if (release && release->key == event.detail && release->time == event.time
        && event.time != XCB_CURRENT_TIME) {
        key.repeat = true;
        key.typedInto = release->typedInto;
        if (key.typedInto != XCB_WINDOW_NONE)
            m_down[event.detail] = key.typedInto;
        return;
    }
    // A press with no release between is a repeat only while the server holds the key down: the
    // release of one typed quickly may have gone to another program.
    if (down != m_down.end() && serverHoldsDown(event.detail)) {
        key.repeat = true;
        key.typedInto = down->second;
        return;
    }
    m_down[event.detail] = screenOf(event.event);
}

void KeyHold::keyboardLeft()
{
    m_down.clear();
    m_lastRelease.reset();
}

bool KeyHold::repeatGoesTo(const HeldKey &key, xcb_window_t window)
{
    return !key.repeat || key.typedInto == window;
}

namespace {

std::pair<bool, int> keyOf(const HeldKey &key)
{
    return {key.xEvent.has_value(), key.xEvent ? key.xEvent->detail : key.key};
}

} // namespace

bool KeyHold::releaseGoesNowhere(const HeldKey &key)
{
    const auto pressed = m_pressedInto.find(keyOf(key));
    if (pressed == m_pressedInto.end())
        return false;
    const bool gone = !pressed->second || !pressed->second->isVisible();
    m_pressedInto.erase(pressed);
    return gone;
}

void KeyHold::dropReleasesFor(const QWidget *window)
{
    std::erase_if(m_keys, [this, window](const HeldKey &key) {
        if (key.type != QEvent::KeyRelease)
            return false;
        const auto pressed = m_pressedInto.find(keyOf(key));
        if (pressed == m_pressedInto.end() || pressed->second != window)
            return false;
        m_pressedInto.erase(pressed);
        return true;
    });
    if (m_keys.empty())
        m_pressedInto.clear();
}

void KeyHold::scheduleHandOn()
{
    if (m_handOnScheduled || m_keys.empty())
        return;
    m_handOnScheduled = true;
    QMetaObject::invokeMethod(
        this, [this] { handOn(); }, Qt::QueuedConnection);
}

void KeyHold::handOn()
{
    m_handOnScheduled = false;
    const int level = QThread::currentThread()->loopLevel();
    // Already handing on at this level: that loop goes on with these keys.
    if (m_handOnLevel == level)
        return;
    const int outer = m_handOnLevel;
    m_handOnLevel = level;
    while (!m_keys.empty() && !screenOpening() && !xEventOnItsWay() && !m_xKeyBeingDelivered
           && !waiting()) {
        // A click needs no receiver: it goes to the window it was made in.
        const bool click = m_keys.front().xEvent && isButtonEvent(*m_keys.front().xEvent);
        QWidget *to = receiver();
        if (!to && !click)
            break;
        const HeldKey key = m_keys.front();
        m_keys.pop_front();
        if (key.type == QEvent::KeyRelease && releaseGoesNowhere(key))
            continue;
        if (key.type == QEvent::KeyPress && to)
            m_pressedInto[keyOf(key)] = to->window();
        if (key.xEvent) {
            if (!repeatGoesTo(key, static_cast<xcb_window_t>(to->window()->winId())))
                continue;
            // The next key goes once this one has come back and been delivered; one that cannot
            // go is refused aloud, as every refused key is.
            if (!sendXEventAgain(*key.xEvent, to) && key.type == QEvent::KeyPress)
                Beep();
            continue;
        }
        QKeyEvent event(key.type, key.key, key.modifiers, key.scanCode, key.virtualKey,
                        key.nativeModifiers, key.text);
        event.setTimestamp(key.timestamp);
        const QKeyEvent *before = m_handingOn;
        m_handingOn = &event;
        QCoreApplication::sendEvent(to, &event);
        m_handingOn = before;
        // What the key queued (the focus move of an Enter) is done before the next key.
        QCoreApplication::sendPostedEvents();
    }
    if (m_keys.empty())
        m_pressedInto.clear();
    m_handOnLevel = outer;
}

bool KeyHold::filter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Hide:
        // Closed before it took the keyboard: the window activated next takes the keys.
        if (watched == m_screen) {
            m_screen = nullptr;
            m_holdingSince.start();
        }
        if (watched->isWidgetType() && static_cast<QWidget *>(watched)->isWindow())
            dropReleasesFor(static_cast<QWidget *>(watched));
        break;
    case QEvent::WindowActivate:
        // The window that takes the keyboard next takes the keys, whichever it is.
        if (watched->isWidgetType() && static_cast<QWidget *>(watched)->isWindow()) {
            m_screen = nullptr;
            scheduleHandOn();
        }
        break;
    case QEvent::InputMethod: {
        // A letter composed from a dead key reaches the window left behind as a text of its own.
        if (!holding() || (!waiting() && (m_xKeyBeingDelivered || forTheScreenOpening(watched))))
            break;
        const QString composed = static_cast<QInputMethodEvent *>(event)->commitString();
        if (!composed.isEmpty())
            holdKey({QEvent::KeyPress, 0, Qt::NoModifier, composed, 0, 0, 0, 0, {}},
                    m_xKeyBeingDelivered);
        return true;
    }
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        // The program's own keys, the held keys handed on and the X key let through go their
        // way, unless a handler runs: an X key let through then waits ahead of every key held
        // after it.
        if (!event->spontaneous() || !holding()
            || (!waiting() && (m_xKeyBeingDelivered || forTheScreenOpening(watched))))
            break;
        auto *key = static_cast<QKeyEvent *>(event);
        if (event->type() == QEvent::ShortcutOverride) {
            // The shortcut check of the key being handed on.
            if (m_handingOn && key->key() == m_handingOn->key()
                && key->modifiers() == m_handingOn->modifiers())
                break;
            // No shortcut of the window left behind takes a held key.
            event->accept();
            return true;
        }
        // A key from the X server reaches the toolkit only once let through: one it delivers
        // only now came before the X keys held since, stamped or not (a key another client
        // sends may carry no moment).
        holdKey({event->type(),
                 key->key(),
                 key->modifiers(),
                 key->text(),
                 key->nativeScanCode(),
                 key->nativeVirtualKey(),
                 key->nativeModifiers(),
                 key->timestamp(),
                 {}},
                fromXServer(key));
        return true;
    }
    default: break;
    }
    return false;
}

// Keys that the X server sends while others wait, or while a screen opens (the window left
// behind would drop them once the new screen blocks it), are held untranslated and sent again,
// one at a time, to the window that has the keyboard: the toolkit then translates them there
// as it does every key (the keypad, dead keys, any symbol).
bool KeyHold::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result)
{
    (void)result;
    if (eventType != "xcb_generic_event_t")
        return false;
    auto *generic = static_cast<xcb_generic_event_t *>(message);
    const int type = generic->response_type & ~0x80;
    if (type == XCB_BUTTON_PRESS || type == XCB_BUTTON_RELEASE)
        return holdClick(*reinterpret_cast<const xcb_key_press_event_t *>(generic));
    if (type == XCB_GE_GENERIC) {
        const std::optional<xcb_key_press_event_t> click = coreButtonOf(generic);
        return click && holdClick(*click);
    }
    if (type == XCB_FOCUS_OUT) {
        // Within a window of the program's, the keyboard has not left it.
        const auto *out = reinterpret_cast<const xcb_focus_out_event_t *>(generic);
        if (out->detail != XCB_NOTIFY_DETAIL_INFERIOR && out->detail != XCB_NOTIFY_DETAIL_POINTER)
            keyboardLeft();
        return false;
    }
    if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE)
        return false;
    const auto *x = reinterpret_cast<const xcb_key_press_event_t *>(generic);
    const bool sentAgain = (generic->response_type & 0x80) != 0 && m_xEventSentTo
                           && !m_xEventSentIsButton && x->event == *m_xEventSentTo;
    HeldKey key{
        type == XCB_KEY_PRESS ? QEvent::KeyPress : QEvent::KeyRelease, 0, {}, {}, 0, 0, 0, 0, *x};
    if (sentAgain) {
        m_xEventSentTo.reset();
        // Unless a screen opened or a handler began meanwhile, for which it waits first in line.
        if (!screenOpening() && !waiting()) {
            letXKeyThrough();
            return false;
        }
        m_keys.push_front(key);
        return true;
    }
    noteKey(*x, key);
    if (!holding() && !m_xKeyBeingDelivered) {
        // The toolkit sends a key to its focus window, else to the window it was typed into.
        const QWindow *focus = QGuiApplication::focusWindow();
        const auto to = focus ? static_cast<xcb_window_t>(focus->winId()) : x->event;
        if (!repeatGoesTo(key, to))
            return true;
        letXKeyThrough();
        return false;
    }
    // A modifier alone does nothing in a screen; the keys typed with it carry its state.
    Display *display = x11Display();
    if (display && IsModifierKey(XkbKeycodeToKeysym(display, x->detail, 0, 0)))
        return true;
    m_keys.push_back(key);
    return true;
}

// A click the X server sent after keys that still wait for their turn waits behind them, so
// that they reach the control they were typed in, and goes again once they have; one sent
// again comes through as a key sent again does.
bool KeyHold::holdClick(const xcb_key_press_event_t &click)
{
    const bool sentAgain = (click.response_type & 0x80) != 0 && m_xEventSentTo
                           && m_xEventSentIsButton && click.event == *m_xEventSentTo;
    if (sentAgain) {
        m_xEventSentTo.reset();
        if (!screenOpening() && !waiting()) {
            letXKeyThrough();
            return false;
        }
        m_keys.push_front({QEvent::MouseButtonPress, 0, {}, {}, 0, 0, 0, 0, click});
        return true;
    }
    // Keys held for a screen that opens or a handler that runs wait for those; a click may be
    // what they wait for.
    const bool keysAhead = m_xKeyBeingDelivered || xEventOnItsWay()
                           || std::any_of(m_keys.begin(), m_keys.end(),
                                          [](const HeldKey &k) { return k.xEvent.has_value(); });
    if (!keysAhead || screenOpening() || waiting())
        return false;
    m_keys.push_back({QEvent::MouseButtonPress, 0, {}, {}, 0, 0, 0, 0, click});
    scheduleHandOn();
    return true;
}

} // namespace controls
