#include "platform/controls/keyboard.h"

#include "platform/controls/beep.h"
#include "platform/controls/key_hold.h"
#include "platform/controls/locked_click.h"
#include "platform/controls/optionbutton.h"
#include "platform/controls/screen_compat.h"
#include "platform/controls/tabstrip.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QVariant>
#include <QWidget>
#include <QWindow>

#include <memory>
#include <optional>
#include <vector>

namespace controls {

namespace {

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

// The screens up, each with the epoch it opened in; the epoch moves on each time a screen
// opens and goes back to the one below when it closes. A command is the clerk's for the epoch
// in which it began.
struct ScreenUp {
    QPointer<QWidget> screen;
    int epoch;
};
std::vector<ScreenUp> g_screensUp;
int g_lastEpoch = 0;
int g_commandEpoch = -1;

int currentEpoch()
{
    std::erase_if(g_screensUp,
                  [](const ScreenUp &up) { return !up.screen || !up.screen->isVisible(); });
    return g_screensUp.empty() ? 0 : g_screensUp.back().epoch;
}

// Questions that refuse keys typed before they could be read. The rest is measured by when
// each key was typed where the X server says so (a key read late, after the program was busy,
// was still typed early), else by when it arrives.
class QuestionGuard {
public:
    void guard(QWidget *box)
    {
        m_boxes.push_back({box, {}, {}});
        m_boxes.back().restFromNow();
    }

    bool filter(QObject *watched, QEvent *event)
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::KeyRelease
            && type != QEvent::ShortcutOverride && type != QEvent::Show
            && type != QEvent::WindowActivate)
            return false;
        Guarded *question = guardedQuestionOf(watched);
        if (!question)
            return false;
        if (type == QEvent::Show || type == QEvent::WindowActivate) {
            // The moment to read it begins when it shows, and again when it takes the keyboard.
            if (watched == question->box)
                question->restFromNow();
            return false;
        }
        auto *key = static_cast<QKeyEvent *>(event);
        if (isModifierKey(key->key()) || question->rested(key))
            return false;
        if (type == QEvent::ShortcutOverride) {
            // Its KeyPress comes, and is refused, instead of a button's access key.
            event->accept();
            return true;
        }
        if (type == QEvent::KeyPress) {
            Beep();
            question->restFrom(key);
        }
        return true;
    }

private:
    struct Guarded {
        QPointer<QWidget> box;
        QElapsedTimer sinceArrival;
        std::optional<quint32> sinceTyped; // on the X server's clock

        void restFromNow()
        {
            sinceArrival.start();
            sinceTyped = xServerTime();
        }
        void restFrom(const QKeyEvent *key)
        {
            sinceArrival.start();
            if (sinceTyped && stampedByXServer(key) && typedAfter(key, *sinceTyped))
                sinceTyped = static_cast<quint32>(key->timestamp());
        }
        bool rested(const QKeyEvent *key) const
        {
            if (sinceTyped && stampedByXServer(key))
                return msSince(key, *sinceTyped) >= kQuestionRestMs;
            return sinceArrival.elapsed() >= kQuestionRestMs;
        }
        // The X server's clock wraps around: the difference is taken as signed.
        static qint32 msSince(const QKeyEvent *key, quint32 moment)
        {
            return static_cast<qint32>(static_cast<quint32>(key->timestamp()) - moment);
        }
        static bool typedAfter(const QKeyEvent *key, quint32 moment)
        {
            return msSince(key, moment) > 0;
        }
    };

    Guarded *guardedQuestionOf(QObject *watched)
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

constexpr char kTakesCharacters[] = "rentformTakesCharacters";

// A control in which a typed character lands: a box, a list chosen by typing, a control whose
// KeyPress takes the character (takesCharacters).
bool takesTyping(const QObject *watched)
{
    return takesText(watched) || qobject_cast<const QComboBox *>(watched)
           || watched->property(kTakesCharacters).toBool();
}

// A key that would type a character. With Ctrl too, X turns a letter into its control
// character (Ctrl+Alt+H would be a Backspace) and leaves a digit as it is.
bool typesACharacter(const QKeyEvent *key)
{
    const QString text = key->text();
    if (text.isEmpty())
        return false;
    return text.at(0).isPrint()
           || (key->key() >= Qt::Key_Space && key->key() <= Qt::Key_ydiaeresis);
}

// An Alt chord that reached a box was taken by no control: it types nothing there, with Ctrl
// or Shift as without. AltGr is no Alt: X reports it as a modifier of its own, and what it
// types goes in.
bool altChordInABox(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !takesTyping(watched))
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    if (!(key->modifiers() & Qt::AltModifier) || !typesACharacter(key))
        return false;
    Beep();
    return true;
}

// The Menu key and Shift+F10 open the focused control's menu, as a right click does. The menu
// the platform raises for the Menu key ahead of the key itself is dropped: it would open before
// the hold and the refusals had met the key.
bool menuKey(QObject *watched, QEvent *event)
{
    if (!watched->isWidgetType())
        return false;
    if (event->type() == QEvent::ContextMenu)
        return event->spontaneous()
               && static_cast<QContextMenuEvent *>(event)->reason() == QContextMenuEvent::Keyboard;
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    auto *control = static_cast<QWidget *>(watched);
    if (!isMenuKey(key) || control->window()->windowType() == Qt::Popup)
        return false;
    const QRect caret = control->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    const QPoint at = caret.isValid() ? caret.center() : control->rect().center();
    QContextMenuEvent menu(QContextMenuEvent::Keyboard, at, control->mapToGlobal(at),
                           key->modifiers());
    QApplication::sendEvent(control, &menu);
    return true;
}

// The keyboard's one application-wide filter: its rules run in this order.
class Keyboard : public QObject {
public:
    explicit Keyboard(QObject *parent) : QObject(parent), hold(new KeyHold(this)) {}

    KeyHold *hold;
    QuestionGuard questions;
    LockedClick lockedClick;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (hold->filter(watched, event))
            return true;
        if (questions.filter(watched, event))
            return true;
        // A key typed ahead of Enter's Tab goes where the Tab took the focus, which may end
        // the refusal after a click into a closed box.
        if (keyAfterPendingTab(watched, event))
            return true;
        if (lockedClick.filter(watched, event))
            return true;
        setOptionTabStopsBeforeTab(watched, event);
        if (stripKey(watched, event) || helpKey(watched, event)) {
            lockedClick.commandRuns();
            return true;
        }
        if (menuKey(watched, event))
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
    qApp->installNativeEventFilter(g_keyboard->hold);
    qApp->installEventFilter(g_keyboard);
}

void screenOpens(QWidget *screen)
{
    currentEpoch();
    g_screensUp.push_back({screen, ++g_lastEpoch});
    holdKeysFor(screen);
}

void holdKeysFor(QWidget *screen)
{
    if (g_keyboard)
        g_keyboard->hold->holdFor(screen);
}

bool keysHeld()
{
    return g_keyboard && g_keyboard->hold->holding();
}

KeysWait::KeysWait()
{
    if (g_keyboard)
        m_level = g_keyboard->hold->beginWait();
}

KeysWait::~KeysWait()
{
    if (g_keyboard && m_level >= 0)
        g_keyboard->hold->endWait(m_level);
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

void computedCell(QWidget *cell)
{
    cell->setFocusPolicy(Qt::ClickFocus);
}

void takesCharacters(QWidget *control)
{
    control->setProperty(kTakesCharacters, true);
}

CommandScope::CommandScope() : m_outer(g_commandEpoch)
{
    g_commandEpoch = currentEpoch();
    if (g_keyboard)
        g_keyboard->lockedClick.commandRuns();
}

CommandScope::~CommandScope()
{
    g_commandEpoch = m_outer;
}

bool askedByCommand()
{
    return g_commandEpoch == currentEpoch();
}

void guardQuestion(QWidget *box)
{
    if (g_keyboard)
        g_keyboard->questions.guard(box);
}

} // namespace controls
