#pragma once
// A click into a box that takes no typing (disabled, as a computed cell or total is, a greyed
// list, or locked) leaves the focus where it was, so the clerk's next key would act in the box
// left before the click. From that click on, every key beeps and goes nowhere (a character,
// Backspace, Delete, End, Home, Insert, Ctrl+A, Ctrl+C, a paste, an input method's text, the
// Menu key or Shift+F10, whose menu would act on the box left) until the clerk really moves on:
// the focus goes to another control, or a command runs (an access key, a button's Click or a
// menu item, a page chosen, F1's note). Tab, Enter, an arrow, Esc, an Alt chord or a function
// key does what it always does, and ends the refusal only where that moves the focus or runs a
// command: Esc, F5 or an Alt chord that no control takes moves nothing, and the character after
// it is refused too. Where the click put the focus into the closed box itself, Ctrl+A and Ctrl+C
// act on it, as its menu offers. A modifier alone or a dead key still composing is no key yet. A
// key typed into another window (an access key there too) or a click elsewhere ends the
// refusal; nothing else that reaches another window (a paint, a timer, a tool tip, the focus of a
// note that opens and closes over it) ends it.

#include <QPointer>
#include <QWidget>

class QEvent;
class QKeyEvent;
class QObject;

namespace controls {

// The keys that open the focused control's menu: the Menu key, and Shift+F10 for a keyboard
// without one.
bool isMenuKey(const QKeyEvent *key);

class LockedClick {
public:
    // Whether `event` is a key refused after such a click; part of the keyboard's filter.
    bool filter(QObject *watched, QEvent *event);
    // A command of the clerk's runs: the refusal ends.
    void commandRuns() { m_armed = false; }

private:
    bool m_armed = false;
    QPointer<QWidget> m_window; // the clicked box's window
    QPointer<QWidget> m_focus;  // the control that kept the focus, or took it by the click
    bool m_focusInClickedBox = false;
};

} // namespace controls
