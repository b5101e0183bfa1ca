#pragma once
// A window's border and caption buttons as a screen's design gives them. Window managers
// may draw caption buttons whatever a program asks (openbox keeps minimise, maximise and
// close), so the rules are also kept when the button is used: a window without a control
// box ignores a close from outside (Alt+F4 included), one without a minimise or maximise
// button comes back to its normal state, and a fixed border keeps its size.

class QWidget;

namespace controls {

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

// Where a top-level window opens. Its position is that of its outer window, as a window
// manager frames it; without a window manager it has no frame, and it stays inside the screen.
// A window that was not `placed` (before QDialog's own placement, which centres a dialog
// without owner on the bare screen) is centred over its owner, else over the window that
// opens it. A screen without a style of its own stays out of the taskbar. Call from the
// window's show event, before the window is mapped.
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
