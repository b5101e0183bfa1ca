/*
 * Keeps, for each top-level window, the widget that last took its focus, and raises LostFocus on
 * the old holder and GotFocus on the new one when QApplication reports focus arriving in that
 * window. One tracker, made on first use, maps registered widgets to their owners. It connects to
 * focusChanged lazily, on the first registration made while a QApplication exists.
 */
#include "platform/controls/focus.h"

#include <QApplication>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace controls {

namespace {

class FocusTracker : public QObject {
public:
    static FocusTracker &instance()
    {
        static FocusTracker *tracker = new FocusTracker;
        return *tracker;
    }

    void track(QWidget *target, FocusEvents *owner)
    {
        ensureConnected();
        // A second registration of the same widget replaces its owner. Each call adds one more
        // destroyed connection, and a repeated remove is harmless.
        m_owners.insert(target, owner);
        QObject::connect(target, &QObject::destroyed, this,
                         [this, target] { m_owners.remove(target); });
    }

    void untrack(QWidget *target) { m_owners.remove(target); }

    QWidget *current(const QWidget *window) const
    {
        return m_current.value(const_cast<QWidget *>(window)).data();
    }

private:
    void ensureConnected()
    {
        // With no QApplication yet, m_connected stays false, so a later track call tries again.
        if (m_connected || !qApp)
            return;
        m_connected = true;
        QObject::connect(qApp, &QApplication::focusChanged, this,
                         [this](QWidget *, QWidget *now) { onFocusChanged(now); });
    }

    // Only the arrival of the focus in a window matters: the control that held that
    // window's focus before loses it, whatever happened in other windows meanwhile.
    void onFocusChanged(QWidget *now)
    {
        // Focus leaving for no widget changes nothing: the window's slot keeps its holder, so
        // focus coming back to that same widget raises no events.
        if (!now)
            return;
        QWidget *window = now->window();
        // A destroyed holder reads back as null through the QPointer, so no LostFocus reaches a
        // dead widget. A window seen for the first time gets an empty slot here.
        QPointer<QWidget> &slot = m_current[window];
        QWidget *previous = slot.data();
        if (previous == now)
            return;
        slot = now;
        if (previous) {
            if (FocusEvents *owner = m_owners.value(previous))
                owner->raiseLostFocus();
        }
        // A LostFocus handler may have moved the focus on already.
        if (slot.data() != now)
            return;
        if (FocusEvents *owner = m_owners.value(now))
            owner->raiseGotFocus();
    }

    bool m_connected = false;
    QHash<QWidget *, FocusEvents *> m_owners;
    QHash<QWidget *, QPointer<QWidget>> m_current;
};

} // namespace

void trackFocus(QWidget *target, FocusEvents *owner)
{
    FocusTracker::instance().track(target, owner);
}

void untrackFocus(QWidget *target)
{
    FocusTracker::instance().untrack(target);
}

QWidget *windowFocus(const QWidget *widget)
{
    return widget ? FocusTracker::instance().current(widget->window()) : nullptr;
}

bool windowTakesFocusFrom(const QWidget *control)
{
    QWidget *window = control->window();
    const QWidget *focus = window->focusWidget();
    // When the focus lies outside the control, the focus is left where it is and the result is
    // false.
    if (!focus || (focus != control && !control->isAncestorOf(focus)))
        return false;
    window->setFocus(Qt::OtherFocusReason);
    return true;
}

} // namespace controls
