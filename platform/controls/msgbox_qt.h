#pragma once
// The message-box service on screen: a modal box with the message's icon, buttons, title
// and default button, over the active window. Programs with windows install it at start.

#include "platform/msg/msgbox.h"

class QMessageBox;
class QWidget;

namespace controls {

// Installs the on-screen handler; returns the one it replaced.
msg::Handler installMessageBoxHandler();

// Builds the box a message shows (for the handler and its tests).
QMessageBox *buildMessageBox(const msg::Message &message, QWidget *parent = nullptr);

// The answer of the button that closed the box.
msg::Answer answerOf(const QMessageBox &box);

} // namespace controls
