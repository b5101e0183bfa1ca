#pragma once
// A click into a box that takes no typing (disabled, as a computed cell or total is, or
// locked) leaves the focus where it was, so the clerk's next key would type into the box
// left before the click. From that click on, keys that would edit (a character, Backspace,
// Delete, a paste, a cut, an undo, an input method's text) beep and go nowhere. A key that
// moves (Tab, Enter, an arrow, Esc, an Alt chord, a function key), a key typed into another
// window or a click elsewhere ends the refusal and does what it always does; nothing else that
// reaches another window (a paint, a timer, a tool tip) ends it.

#include <QPointer>
#include <QWidget>

class QEvent;
class QObject;

namespace controls {

class LockedClick {
public:
    // Whether `event` is a key refused after such a click; part of the keyboard's filter.
    bool filter(QObject *watched, QEvent *event);

private:
    bool m_armed = false;
    QPointer<QWidget> m_window; // the clicked box's window
};

} // namespace controls
