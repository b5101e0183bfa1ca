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
};

// Sets the window flags and installs the rules. A fixed border keeps the size the window has
// when it is shown.
void setWindowStyle(QWidget *window, const WindowStyle &style);

// A fixed dialog without control box, minimise or maximise button, out of the taskbar.
inline WindowStyle fixedDialog()
{
    return WindowStyle{};
}

} // namespace controls
