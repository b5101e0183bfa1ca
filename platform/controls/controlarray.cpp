/*
 * Each add stores the control under its index and relays the control's signals as the array's own,
 * with the index captured by value in every lambda, so one slot can serve the whole array and
 * still learn which box or button raised the event. For KeyPress and KeyDown, TextBoxArray passes
 * the box's int reference straight on, so a slot that changes KeyAscii or KeyCode changes the
 * box's own variable.
 */
#include "platform/controls/controlarray.h"

namespace controls {

TextBoxArray::TextBoxArray(QObject *parent) : QObject(parent) {}

void TextBoxArray::add(int index, TextBox *box)
{
    // If an index is already in use, the new control replaces the old one in the map, but the old
    // control's connections stay and keep emitting under that index.
    m_items.add(index, box);
    connect(box, &TextBox::Change, this, [this, index] { emit Change(index); });
    connect(box, &TextBox::KeyPress, this,
            [this, index](int &keyAscii) { emit KeyPress(index, keyAscii); });
    connect(box, &TextBox::KeyDown, this,
            [this, index](int &keyCode, int shift) { emit KeyDown(index, keyCode, shift); });
    connect(box, &TextBox::GotFocus, this, [this, index] { emit GotFocus(index); });
    connect(box, &TextBox::LostFocus, this, [this, index] { emit LostFocus(index); });
    connect(box, &TextBox::MouseDown, this,
            [this, index](int button, int shift, double x, double y) {
                emit MouseDown(index, button, shift, x, y);
            });
    connect(box, &TextBox::MouseMove, this,
            [this, index](int button, int shift, double x, double y) {
                emit MouseMove(index, button, shift, x, y);
            });
}

CommandButtonArray::CommandButtonArray(QObject *parent) : QObject(parent) {}

void CommandButtonArray::add(int index, CommandButton *button)
{
    m_items.add(index, button);
    connect(button, &CommandButton::Click, this, [this, index] { emit Click(index); });
    connect(button, &CommandButton::GotFocus, this, [this, index] { emit GotFocus(index); });
    connect(button, &CommandButton::LostFocus, this, [this, index] { emit LostFocus(index); });
}

} // namespace controls
