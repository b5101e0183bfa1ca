#pragma once
// The message-box service on screen: a modal box with the message's icon, buttons, title
// and default button, over the window that asked. Programs with windows install it at start.

#include "platform/msg/msgbox.h"

class QMessageBox;
class QWidget;

namespace controls {

// The window a message belongs to: the modal screen that is up, else the main window.
QWidget *messageOwner();

// Installs the on-screen handler; returns the one it replaced. A box is centred over its
// owner, at least as wide as its title, and once it closes the owner and its control have the
// keyboard again. A question that no command asked for refuses keys typed before it could be
// read (keyboard.h).
msg::Handler installMessageBoxHandler();

// Builds the box a message shows (for the handler and its tests).
QMessageBox *buildMessageBox(const msg::Message &message, QWidget *parent = nullptr);

// The answer of the button that closed the box.
msg::Answer answerOf(const QMessageBox &box);

} // namespace controls
