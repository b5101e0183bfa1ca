#include "platform/controls/locked_click.h"

#include "platform/controls/beep.h"
#include "platform/controls/key_hold.h"
#include "platform/controls/textbox.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace controls {

namespace {

// A box whose text the clerk cannot type into. A greyed list counts: the click leaves the focus
// where it was all the same. An open box that shows another screen's total takes its keys,
// which open that screen.
bool takesNoTyping(const QWidget *w)
{
    if (const auto *box = qobject_cast<const TextBox *>(w); box && box->isDerived())
        return !box->isEnabled();
    if (const auto *line = qobject_cast<const QLineEdit *>(w))
        return !line->isEnabled() || line->isReadOnly();
    if (const auto *spin = qobject_cast<const QAbstractSpinBox *>(w))
        return !spin->isEnabled() || spin->isReadOnly();
    if (const auto *text = qobject_cast<const QTextEdit *>(w))
        return !text->isEnabled() || text->isReadOnly();
    if (const auto *plain = qobject_cast<const QPlainTextEdit *>(w))
        return !plain->isEnabled() || plain->isReadOnly();
    const auto *combo = qobject_cast<const QComboBox *>(w);
    return combo && !combo->isEnabled();
}

// A key that may take the clerk somewhere: it goes its way, and the focus it moves or the
// command it runs ends the refusal.
bool mayMoveOn(const QKeyEvent *key)
{
    if (isMenuKey(key))
        return false;
    const Qt::KeyboardModifiers mods = key->modifiers();
    if ((mods & Qt::AltModifier) && !(mods & (Qt::ControlModifier | Qt::MetaModifier)))
        return true;
    switch (key->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Escape: return true;
    default: return key->key() >= Qt::Key_F1 && key->key() <= Qt::Key_F35;
    }
}

// The keys of a closed box's own menu (Copiar, Seleccionar todo), which change nothing.
bool closedBoxMenuKey(const QKeyEvent *key)
{
    return key->matches(QKeySequence::Copy) || key->matches(QKeySequence::SelectAll);
}

// No key yet: a modifier alone, or a dead key still composing.
bool changesNothing(const QKeyEvent *key)
{
    return isModifierKey(key->key())
           || (key->key() >= Qt::Key_Dead_Grave && key->key() <= Qt::Key_Dead_Longsolidusoverlay);
}

// A key the clerk typed, or an input method's text, that is more than a modifier or a dead key.
bool isKeyTyped(const QEvent *event)
{
    if (event->type() == QEvent::InputMethod)
        return !static_cast<const QInputMethodEvent *>(event)->commitString().isEmpty();
    // A shortcut's key comes as its override alone.
    return (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)
           && !changesNothing(static_cast<const QKeyEvent *>(event));
}

} // namespace

bool isMenuKey(const QKeyEvent *key)
{
    if (key->key() == Qt::Key_Menu)
        return true;
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    return key->key() == Qt::Key_F10 && mods == Qt::ShiftModifier;
}

bool LockedClick::filter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    // An access key, a menu item's key: a command runs, whichever object takes it.
    if (type == QEvent::Shortcut) {
        m_armed = false;
        return false;
    }
    if (!watched->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
        // The press is seen again by each parent a disabled box hands it to: what counts is
        // the box under it. The toolkit gives the focus before the press arrives here.
        const QPoint at = static_cast<QMouseEvent *>(event)->position().toPoint();
        QWidget *hit = widget->childAt(at);
        if (!hit)
            hit = widget;
        m_armed = takesNoTyping(hit);
        m_window = hit->window();
        m_focus = QApplication::focusWidget();
        m_focusInClickedBox = m_focus == hit;
        return false;
    }
    if (!m_armed)
        return false;
    if (!m_window) {
        m_armed = false;
        return false;
    }
    if (type == QEvent::FocusIn) {
        // The focus back in the control that kept it (its window taking the keyboard again) is
        // no move, nor is the focus of a note that opens and closes over the window: only what
        // the clerk types there ends the refusal.
        if (widget != m_focus && widget->window() == m_window)
            m_armed = false;
        return false;
    }
    if (widget->window() != m_window) {
        // Only the clerk ends it there: a paint, a timer or a tool tip of another window is no
        // key.
        if (isKeyTyped(event))
            m_armed = false;
        return false;
    }
    if (type == QEvent::InputMethod) {
        const auto *im = static_cast<QInputMethodEvent *>(event);
        if (im->commitString().isEmpty() && im->preeditString().isEmpty())
            return false;
        if (!im->commitString().isEmpty())
            Beep();
        return true;
    }
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    if (changesNothing(key) || mayMoveOn(key) || (m_focusInClickedBox && closedBoxMenuKey(key)))
        return false;
    if (type == QEvent::ShortcutOverride) {
        // Its KeyPress comes, and is refused, instead of a shortcut.
        event->accept();
        return true;
    }
    Beep();
    return true;
}

} // namespace controls
