#include "platform/controls/keyboard.h"

#include "platform/controls/beep.h"
#include "platform/controls/window_style.h"

#include <QAbstractNativeEventFilter>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <xcb/xcb.h>

#include <deque>
#include <memory>
#include <optional>
#include <vector>

// Xlib's names of the key events clash with the toolkit's.
constexpr int kXKeyPress = KeyPress;
constexpr int kXKeyRelease = KeyRelease;
#undef KeyPress
#undef KeyRelease

namespace controls {

namespace {

// A screen that never takes the keyboard (a window manager that refuses it) lets the keys go
// to the modal screen of the moment after this long.
constexpr int kMaxWaitMs = 2000;

// A held key: as the toolkit delivered it, or as the X server sent it, untranslated.
struct Tecla {
    QEvent::Type type;
    int key;
    Qt::KeyboardModifiers modifiers;
    QString text;
    quint32 scanCode = 0;
    quint32 virtualKey = 0;
    quint32 nativeModifiers = 0;
    std::optional<xcb_key_press_event_t> raw;
};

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

class TypeAhead : public QObject, public QAbstractNativeEventFilter {
public:
    explicit TypeAhead(QObject *parent) : QObject(parent) {}

    void hold(QWidget *screen)
    {
        m_screen = screen;
        m_since.start();
        // Gives up waiting for a screen that is never activated.
        QTimer::singleShot(kMaxWaitMs + 10, this, [this] { schedule(); });
    }

    bool held() const { return waiting() || !m_keys.empty() || inFlight(); }

    bool filter(QObject *watched, QEvent *event);
    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    // One that never comes back (its window went) holds nothing up for long.
    bool inFlight() const { return !m_inFlight.empty() && m_sentAt.elapsed() < kMaxWaitMs; }
    bool timedOut() const { return m_since.isValid() && m_since.elapsed() >= kMaxWaitMs; }
    bool waiting() const
    {
        return m_screen && m_screen->isVisible() && !m_screen->isActiveWindow() && !timedOut();
    }
    QWidget *target() const;
    void keep(const Tecla &tecla);
    bool resend(xcb_key_press_event_t raw, QWidget *to);
    void schedule();
    void handOn();

    QPointer<QWidget> m_screen;
    QElapsedTimer m_since;
    std::deque<Tecla> m_keys;
    bool m_scheduled = false;
    // The held key being handed on, whose shortcut check passes; and the event loop level
    // at which keys are being handed on.
    const QKeyEvent *m_sending = nullptr;
    int m_level = -1;
    // The windows of the held X key events sent again that are still on their way, in order.
    std::deque<xcb_window_t> m_inFlight;
    QElapsedTimer m_sentAt;
};

bool isOf(QObject *receiver, const QWidget *screen)
{
    if (!screen)
        return false;
    if (receiver->isWidgetType())
        return static_cast<QWidget *>(receiver)->window() == screen;
    return receiver == screen->windowHandle();
}

QWidget *TypeAhead::target() const
{
    if (QWidget *popup = QApplication::activePopupWidget())
        return popup->focusWidget() ? popup->focusWidget() : popup;
    QWidget *window = QApplication::activeWindow();
    QWidget *modal = QApplication::activeModalWidget();
    if (modal && window != modal) {
        // The modal screen has not the keyboard yet: its activation hands the keys on.
        if (!timedOut())
            return nullptr;
        window = modal;
    }
    if (!window || !window->isVisible())
        return nullptr;
    return window->focusWidget() ? window->focusWidget() : window;
}

void TypeAhead::keep(const Tecla &tecla)
{
    // A modifier alone does nothing in a screen (it would only wake a menu bar).
    if (!isModifierKey(tecla.key))
        m_keys.push_back(tecla);
}

// An X key event goes again to the window of `to`, now the toolkit's focus window, which
// translates it as any key typed there.
bool TypeAhead::resend(xcb_key_press_event_t raw, QWidget *to)
{
    Display *display = x11Display();
    if (!display)
        return false;
    // The screen that never took the keyboard takes it now: the toolkit translates keys for
    // the window that has it.
    if (!QApplication::activePopupWidget()
        && QGuiApplication::focusWindow() != to->window()->windowHandle())
        to->window()->activateWindow();
    const auto window = static_cast<Window>(to->window()->winId());
    XEvent x{};
    const bool press = (raw.response_type & ~0x80) == XCB_KEY_PRESS;
    x.xkey.type = press ? kXKeyPress : kXKeyRelease;
    x.xkey.display = display;
    x.xkey.window = window;
    x.xkey.root = raw.root;
    x.xkey.subwindow = None;
    x.xkey.time = raw.time;
    x.xkey.state = raw.state;
    x.xkey.keycode = raw.detail;
    x.xkey.same_screen = raw.same_screen;
    if (!XSendEvent(display, window, False, press ? KeyPressMask : KeyReleaseMask, &x))
        return false;
    XFlush(display);
    if (!inFlight())
        m_inFlight.clear();
    m_inFlight.push_back(static_cast<xcb_window_t>(window));
    m_sentAt.start();
    return true;
}

void TypeAhead::schedule()
{
    if (m_scheduled || m_keys.empty())
        return;
    m_scheduled = true;
    QMetaObject::invokeMethod(
        this, [this] { handOn(); }, Qt::QueuedConnection);
}

void TypeAhead::handOn()
{
    m_scheduled = false;
    const int level = QThread::currentThread()->loopLevel();
    // Already handing on at this level: that loop goes on with these keys.
    if (m_level == level)
        return;
    const int outer = m_level;
    m_level = level;
    while (!m_keys.empty() && !waiting()) {
        QWidget *to = target();
        if (!to)
            break;
        const Tecla tecla = m_keys.front();
        m_keys.pop_front();
        if (tecla.raw) {
            if (resend(*tecla.raw, to) && !m_keys.empty() && !m_keys.front().raw)
                break; // the keys held as delivered wait until it has come back
            continue;
        }
        QKeyEvent event(tecla.type, tecla.key, tecla.modifiers, tecla.scanCode, tecla.virtualKey,
                        tecla.nativeModifiers, tecla.text);
        const QKeyEvent *before = m_sending;
        m_sending = &event;
        QCoreApplication::sendEvent(to, &event);
        m_sending = before;
        // What the key queued (the focus move of an Enter) is done before the next key.
        QCoreApplication::sendPostedEvents();
    }
    m_level = outer;
}

bool TypeAhead::filter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Hide:
        // Closed before it took the keyboard: the window activated next takes the keys.
        if (watched == m_screen) {
            m_screen = nullptr;
            m_since.start();
        }
        break;
    case QEvent::WindowActivate:
        // The window that takes the keyboard next takes the keys, whichever it is.
        if (watched->isWidgetType() && static_cast<QWidget *>(watched)->isWindow()) {
            m_screen = nullptr;
            schedule();
        }
        break;
    case QEvent::InputMethod: {
        // A letter composed from a dead key reaches the window left behind as a text of its own.
        if (!held() || (m_keys.empty() && isOf(watched, m_screen)))
            break;
        const QString composed = static_cast<QInputMethodEvent *>(event)->commitString();
        if (!composed.isEmpty())
            keep({QEvent::KeyPress, 0, Qt::NoModifier, composed, 0, 0, 0, {}});
        return true;
    }
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        // The program's own keys and the held keys handed on go their way.
        if (!event->spontaneous() || !held())
            break;
        // Keys meant for the screen that opens, with none held before them, are its own.
        if (m_keys.empty() && isOf(watched, m_screen))
            break;
        auto *key = static_cast<QKeyEvent *>(event);
        if (event->type() == QEvent::ShortcutOverride) {
            // The shortcut check of the key being handed on.
            if (m_sending && key->key() == m_sending->key()
                && key->modifiers() == m_sending->modifiers())
                break;
            // No shortcut of the window left behind takes a held key.
            event->accept();
            return true;
        }
        keep({event->type(),
              key->key(),
              key->modifiers(),
              key->text(),
              key->nativeScanCode(),
              key->nativeVirtualKey(),
              key->nativeModifiers(),
              {}});
        return true;
    }
    default: break;
    }
    return false;
}

// Keys that the X server sends to the window left behind, which the toolkit would drop once
// the new screen blocks it, are held untranslated and sent again to the screen once it has the
// keyboard: the toolkit then translates them there as it does every key (the keypad, dead
// keys, any symbol). Those coming back go their way, and keys typed meanwhile queue behind.
bool TypeAhead::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result)
{
    (void)result;
    if (eventType != "xcb_generic_event_t" || !held())
        return false;
    auto *generic = static_cast<xcb_generic_event_t *>(message);
    const int type = generic->response_type & ~0x80;
    if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE)
        return false;
    const auto *k = reinterpret_cast<const xcb_key_press_event_t *>(generic);
    const bool sent = (generic->response_type & 0x80) != 0;
    if (sent && !m_inFlight.empty() && k->event == m_inFlight.front()) {
        m_inFlight.pop_front();
        // Unless a key before it opened a screen meanwhile, for which it waits in turn.
        if (!waiting()) {
            if (m_inFlight.empty())
                schedule();
            return false;
        }
    } else {
        // A modifier alone does nothing in a screen; the keys typed with it carry its state.
        Display *display = x11Display();
        if (display && IsModifierKey(XkbKeycodeToKeysym(display, k->detail, 0, 0)))
            return true;
    }
    Tecla tecla{
        type == XCB_KEY_PRESS ? QEvent::KeyPress : QEvent::KeyRelease, 0, {}, {}, 0, 0, 0, *k};
    m_keys.push_back(tecla);
    return true;
}

// The Tab that Enter asked for, until it has run.
struct PendingTab {
    bool pending = false;
    QPointer<QWidget> window;
};

PendingTab &pendingTab()
{
    static PendingTab tab;
    return tab;
}

void runPendingTab()
{
    PendingTab &tab = pendingTab();
    if (!tab.pending)
        return;
    tab.pending = false;
    // Right after a message box, without a window manager, the window may not be active
    // again yet: its own focus control moves on all the same.
    QWidget *target = QApplication::focusWidget();
    if (!target && tab.window)
        target = tab.window->focusWidget();
    if (!target)
        return;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
    QApplication::sendEvent(target, &press);
    if (QPointer<QWidget> now = QApplication::focusWidget()) {
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
        QApplication::sendEvent(now, &release);
    }
}

// Keys typed ahead reach the window before the queued Tab runs: the Tab runs first, and the
// key goes to the control the Tab reached, as if it had been typed after the move.
bool keyAfterPendingTab(QObject *watched, QEvent *event)
{
    const PendingTab &tab = pendingTab();
    if (!tab.pending || event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    auto *from = static_cast<QWidget *>(watched);
    if (!tab.window || from->window() != tab.window)
        return false;
    runPendingTab();
    QWidget *now = QApplication::focusWidget();
    if (!now || now == from)
        return false;
    std::unique_ptr<QKeyEvent> copy(static_cast<QKeyEvent *>(event)->clone());
    QApplication::sendEvent(now, copy.get());
    return true;
}

// The epoch of the screens: it moves on each time a screen opens. A command is the clerk's
// for the epoch in which it began.
int g_epoch = 0;
int g_commandEpoch = -1;

// Questions that refuse keys typed before they could be read.
class Questions {
public:
    void guard(QWidget *box)
    {
        QElapsedTimer rest;
        rest.start();
        m_boxes.push_back({box, rest});
    }

    bool filter(QObject *watched, QEvent *event)
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::KeyRelease
            && type != QEvent::ShortcutOverride && type != QEvent::Show
            && type != QEvent::WindowActivate)
            return false;
        Guarded *question = of(watched);
        if (!question)
            return false;
        if (type == QEvent::Show || type == QEvent::WindowActivate) {
            // The moment to read it begins when it shows, and again when it takes the keyboard.
            if (watched == question->box)
                question->rest.start();
            return false;
        }
        auto *key = static_cast<QKeyEvent *>(event);
        if (isModifierKey(key->key()) || question->rest.elapsed() >= kQuestionRestMs)
            return false;
        if (type == QEvent::ShortcutOverride) {
            // Its KeyPress comes, and is refused, instead of a button's access key.
            event->accept();
            return true;
        }
        if (type == QEvent::KeyPress) {
            Beep();
            question->rest.start();
        }
        return true;
    }

private:
    struct Guarded {
        QPointer<QWidget> box;
        QElapsedTimer rest;
    };

    Guarded *of(QObject *watched)
    {
        std::erase_if(m_boxes, [](const Guarded &g) { return !g.box; });
        if (m_boxes.empty())
            return nullptr;
        const QWidget *window = nullptr;
        if (watched->isWidgetType())
            window = static_cast<QWidget *>(watched)->window();
        for (Guarded &g : m_boxes) {
            if (g.box == window || g.box->windowHandle() == watched)
                return &g;
        }
        return nullptr;
    }

    std::vector<Guarded> m_boxes;
};

bool takesText(const QObject *watched)
{
    if (qobject_cast<const QLineEdit *>(watched) || qobject_cast<const QAbstractSpinBox *>(watched)
        || qobject_cast<const QTextEdit *>(watched)
        || qobject_cast<const QPlainTextEdit *>(watched))
        return true;
    const auto *combo = qobject_cast<const QComboBox *>(watched);
    return combo && combo->isEditable();
}

// An Alt chord that reached a box was taken by no control: it types nothing there.
bool altChordInABox(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !takesText(watched))
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    const Qt::KeyboardModifiers mods = key->modifiers();
    if (!(mods & Qt::AltModifier) || (mods & (Qt::ControlModifier | Qt::MetaModifier))
        || key->text().isEmpty() || !key->text().at(0).isPrint())
        return false;
    Beep();
    return true;
}

// The keyboard's one application-wide filter: its rules run in this order.
class Keyboard : public QObject {
public:
    explicit Keyboard(QObject *parent) : QObject(parent), typeAhead(new TypeAhead(this)) {}

    TypeAhead *typeAhead;
    Questions questions;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (typeAhead->filter(watched, event))
            return true;
        if (questions.filter(watched, event))
            return true;
        if (keyAfterPendingTab(watched, event))
            return true;
        return altChordInABox(watched, event);
    }
};

QPointer<Keyboard> g_keyboard;

} // namespace

void installKeyboard()
{
    if (g_keyboard || !qApp)
        return;
    g_keyboard = new Keyboard(qApp);
    qApp->installNativeEventFilter(g_keyboard->typeAhead);
    qApp->installEventFilter(g_keyboard);
}

void screenOpens(QWidget *screen)
{
    ++g_epoch;
    holdKeysFor(screen);
}

void holdKeysFor(QWidget *screen)
{
    if (g_keyboard)
        g_keyboard->typeAhead->hold(screen);
}

bool keysHeld()
{
    return g_keyboard && g_keyboard->typeAhead->held();
}

void pEnterTab(const QString &text)
{
    if (text != QLatin1String("TAB") || !qApp)
        return;
    // The keystroke is queued: the focus moves once the current event is over, to the
    // control that follows the one focused at that moment.
    PendingTab &tab = pendingTab();
    tab.pending = true;
    QWidget *focus = QApplication::focusWidget();
    tab.window = focus ? focus->window() : QApplication::activeModalWidget();
    QMetaObject::invokeMethod(qApp, &runPendingTab, Qt::QueuedConnection);
}

bool enterTabPending()
{
    return pendingTab().pending;
}

void computedCell(QWidget *cell)
{
    cell->setFocusPolicy(Qt::ClickFocus);
}

CommandScope::CommandScope() : m_outer(g_commandEpoch)
{
    g_commandEpoch = g_epoch;
}

CommandScope::~CommandScope()
{
    g_commandEpoch = m_outer;
}

bool askedByCommand()
{
    return g_commandEpoch == g_epoch;
}

void guardQuestion(QWidget *box)
{
    if (g_keyboard)
        g_keyboard->questions.guard(box);
}

} // namespace controls
