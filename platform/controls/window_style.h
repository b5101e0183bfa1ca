#pragma once
// A window's border and caption buttons as a screen's design gives them. Window managers
// may draw caption buttons whatever a program asks (openbox keeps minimise, maximise and
// close), so the rules are also kept when the button is used: a window without a control
// box ignores a close from outside (Alt+F4 included), one without a minimise or maximise
// button comes back to its normal state, and a fixed border keeps its size.

#include <functional>

class QWidget;
struct _XDisplay;

namespace controls {

// The X display of the program's windows; null on another platform (offscreen).
_XDisplay *x11Display();

struct WindowStyle {
    bool controlBox = false;
    bool minButton = false;
    bool maxButton = false;
    bool fixedBorder = true;
    bool inTaskbar = false;
    // False: the window stays where it opened (the window manager is told it cannot move it,
    // and a move it makes anyway is undone).
    bool movable = true;
};

// Sets the window flags and installs the rules. A fixed border keeps the size the window has
// when it is shown.
void setWindowStyle(QWidget *window, const WindowStyle &style);

// The screen's own way out (its Salir, its Cancelar), which a close from the window manager
// (its close button, Alt+F4) runs, once the current event is over, instead of closing the
// window past it.
void setExitPath(QWidget *window, std::function<void()> exit);

// Decides a close from the window manager: true when the window closes at once (a window
// whose style has a control box and no exit path); otherwise the close does nothing but run
// the exit path, where the screen has one.
bool closeFromOutside(QWidget *window);

// The window that `window` opens over: its owner, else the modal screen or the active window
// of the moment, else the main window.
QWidget *openerOf(QWidget *window);

// Where a top-level window opens. Its position is that of its outer window, as a window
// manager frames it; without a window manager it has no frame, and it stays inside the screen.
// A window that was not `placed` (before QDialog's own placement, which centres a dialog
// without owner on the bare screen) is centred over its owner, else over the window that
// opens it. A screen without a style of its own stays out of the taskbar. A dialog grows to
// show the buttons, scroll bars, toolbars and tab strips that its size leaves out; one placed
// within its opener's sides stays within them. Every screen then stands within the main
// window's sides and above its status bar, rising for it no higher than the main window's
// client area. Call from the window's show event, before the window is mapped.
void placeOnShow(QWidget *window, bool placed);

// A fixed dialog without control box, minimise or maximise button, out of the taskbar.
inline WindowStyle fixedDialog()
{
    return WindowStyle{};
}

// The main window: close only (no minimise or maximise box), a sizable border, in the taskbar.
inline WindowStyle mainWindow()
{
    WindowStyle style;
    style.controlBox = true;
    style.fixedBorder = false;
    style.inTaskbar = true;
    return style;
}

} // namespace controls
