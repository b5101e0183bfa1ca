#pragma once
// GotFocus and LostFocus as the screens expect them: only for moves of the focus between
// controls of one window. A message box, another window or a deactivation takes the keyboard
// away without a LostFocus, and giving it back raises no GotFocus.

class QWidget;

namespace controls {

class FocusEvents {
public:
    virtual ~FocusEvents() = default;
    virtual void raiseGotFocus() = 0;
    virtual void raiseLostFocus() = 0;
};

// Raises the owner's events when `target` gains or loses the focus within its window.
// The registration ends when target is destroyed.
void trackFocus(QWidget *target, FocusEvents *owner);
void untrackFocus(QWidget *target);

// The control that holds the focus of the widget's window as its events see it.
QWidget *windowFocus(const QWidget *widget);

// Before a screen greys or hides `control` while it, or a control inside it, holds its window's
// focus: the window itself takes the keys, which press and type nothing, rather than the next
// stop in tab order. True when it took them.
bool windowTakesFocusFrom(const QWidget *control);

} // namespace controls
