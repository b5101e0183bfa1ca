#pragma once
// The keyboard's hold of typed keys (its rules are in keyboard.h): keys typed while a screen
// opens, and keys that reach the program together after it was busy, go on one at a time, each
// once the one before it was delivered and the screen it opened or uncovered has the keyboard;
// keys typed while a handler runs wait until it has ended.

#include <QAbstractNativeEventFilter>
#include <QElapsedTimer>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QString>

#include <xcb/xcb.h>

#include <deque>
#include <map>
#include <optional>
#include <vector>

class QKeyEvent;
class QWidget;
struct _XDisplay;

namespace controls {

// Shift, Ctrl, Alt and the other keys that only change the keys typed with them.
bool isModifierKey(int key);

// The X server's clock now, in milliseconds: the clock by which it stamps each key with the
// moment it was typed. None without an X display, when the server does not answer in time (a
// quarter of a second) or refuses, or until it is tried again after a failure (ServerClock): it
// never ends the program nor holds it.
std::optional<quint32> xServerTime();
// Whether the toolkit translated `key` from a key event of the X server's.
bool fromXServer(const QKeyEvent *key);
// Whether `key` came from the X server with the moment it was typed, so that its timestamp is
// on the X server's clock.
bool stampedByXServer(const QKeyEvent *key);

// A held key: as the toolkit delivered it, or as the X server sent it, untranslated; or a click
// the X server sent after held keys (its button event in the key event's layout, which is the
// same).
struct HeldKey {
    QEvent::Type type;
    int key;
    Qt::KeyboardModifiers modifiers;
    QString text;
    quint32 scanCode = 0;
    quint32 virtualKey = 0;
    quint32 nativeModifiers = 0;
    quint64 timestamp = 0;
    std::optional<xcb_key_press_event_t> xEvent;
    // An X key press that repeats a key held down, and the window that key was typed into (none
    // when it was typed into another program).
    bool repeat = false;
    xcb_window_t typedInto = XCB_WINDOW_NONE;
};

class KeyHold : public QObject, public QAbstractNativeEventFilter {
public:
    explicit KeyHold(QObject *parent) : QObject(parent) {}

    // From now until `screen` is the active window, typed keys are held for it.
    void holdFor(QWidget *screen);
    // True while typed keys are held, or one of them is on its way to the program.
    bool holding() const
    {
        return screenOpening() || !m_keys.empty() || xEventOnItsWay() || waiting();
    }

    // A handler begins to run at the event loop's current level, which it returns: until
    // endWait with that level, keys are held while the loop runs at that level.
    int beginWait();
    void endWait(int level);

    // The toolkit's events, before any other rule meets them.
    bool filter(QObject *watched, QEvent *event);
    // The X server's key events, before the toolkit translates them.
    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    bool screenOpening() const;
    bool gaveUpWaiting() const;
    bool xEventOnItsWay() const;
    bool waiting() const;
    bool forTheScreenOpening(QObject *watched) const;
    QWidget *receiver() const;
    // Holds a key the toolkit delivered; one the X server sent, `letThrough` before the hold
    // there began, goes before the keys held untranslated.
    void holdKey(const HeldKey &key, bool letThrough);
    bool sendXEventAgain(xcb_key_press_event_t event, QWidget *to);
    bool sendXButtonAgain(xcb_key_press_event_t event, _XDisplay *display);
    void sentXEvent(unsigned long window, const xcb_key_press_event_t &event);
    // A button event of the X server (a core one, or the input extension's as its core
    // equivalent): true when it is held.
    bool holdClick(const xcb_key_press_event_t &click);
    void letXKeyThrough();
    // Notes an X key event from the server; a press, `key`, says whether it repeats a key held
    // down and where that key was typed.
    void noteKey(const xcb_key_press_event_t &event, HeldKey &key);
    // The keyboard left the program: the keys down then are released elsewhere, or not at all.
    void keyboardLeft();
    // A repeat goes only to the window its key was typed into: once that window has left the
    // keyboard (closed by the key itself, say), the repeats do nothing and sound nothing there
    // or elsewhere.
    static bool repeatGoesTo(const HeldKey &key, xcb_window_t window);
    // A held release goes only where the hold handed on its press: once that window has closed
    // (the key closed it), the release is dropped, and the next screen holds none of its keys.
    bool releaseGoesNowhere(const HeldKey &key);
    void dropReleasesFor(const QWidget *window);
    void scheduleHandOn();
    void handOn();

    QPointer<QWidget> m_screen;
    QElapsedTimer m_holdingSince;
    std::deque<HeldKey> m_keys;
    bool m_handOnScheduled = false;
    // The held key being handed on, whose shortcut check passes; and the event loop level
    // at which keys are being handed on.
    const QKeyEvent *m_handingOn = nullptr;
    int m_handOnLevel = -1;
    // The window of the held X key event sent again, until it comes back.
    std::optional<xcb_window_t> m_xEventSentTo;
    bool m_xEventSentIsButton = false;
    QElapsedTimer m_xEventSentAt;
    // An X key event went to the toolkit and the work it started has not yet let the event
    // loop run again.
    bool m_xKeyBeingDelivered = false;
    // The event loop levels of the handlers running, one entry each.
    std::vector<int> m_waits;
    // The keys down since the program saw them typed, each with the window it was typed into;
    // and the last key released, with its moment and that window (X sends each repeat as a
    // release and a press stamped alike).
    struct Release {
        xcb_keycode_t key;
        xcb_timestamp_t time;
        xcb_window_t typedInto;
    };
    std::map<xcb_keycode_t, xcb_window_t> m_down;
    std::optional<Release> m_lastRelease;
    // While keys are held: the window each press handed on went to, by X keycode or Qt key.
    std::map<std::pair<bool, int>, QPointer<QWidget>> m_pressedInto;
};

} // namespace controls
