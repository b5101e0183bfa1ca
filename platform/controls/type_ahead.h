#pragma once
// Keys typed ahead: what the user types while a screen opens waits for the window that takes
// the keyboard next and reaches it in order, as on the original platform. The toolkit would
// hand those keys to the window that had the keyboard before (which drops them once the new
// modal screen blocks it). Keys typed while a message box is up still go to the box.

class QWidget;

namespace controls {

// From now until `screen` is the active window, every key typed is held; then the held keys
// go, one by one and in order, to the control with the focus (each after the work that the
// one before it queued). Keys typed while held keys wait queue up behind them. A screen that
// closes before it is activated hands the keys on to the window activated next. Called by
// every screen as it begins to show.
void holdKeysFor(QWidget *screen);

// True while typed keys are held or being handed on.
bool keysHeld();

} // namespace controls
