#pragma once
// The text box of the screens, over QLineEdit:
// - Change is raised when the text really differs, also when code sets it, before the
//   setter returns; setting the same text raises nothing;
// - MaxLength limits typing and pasting only; a longer text set by code stays whole;
// - KeyPress hands the key's character code to the handlers, who may replace it or drop
//   it (0); KeyDown does the same with the key code;
// - every character reaches the box as a typed key does, through KeyPress: a key, a letter
//   composed from a dead key, an input method's text; one refused there, or one a locked or
//   full box cannot take, beeps;
// - a filtered box (one whose KeyPress filters the keys) takes no paste by any path, and
//   beeps for one;
// - Enter presses the window's default button when it has one, Esc its cancel button;
//   otherwise both reach KeyPress only;
// - a locked box changes nothing for a key, whatever its KeyPress does (keyboard.h);
// - every closed box (locked, or showing another screen's total) offers one menu: Copiar and
//   Seleccionar todo, nothing that edits; Ctrl+A selects the text in every box, as that menu
//   says, whatever KeyPress does with its character;
// - the focus arriving other than by a click selects the whole text (raiseGotFocus).

#include "platform/controls/focus.h"

#include <QLineEdit>

#include <cstdint>

namespace controls {

class TextBox : public QLineEdit, public FocusEvents {
    Q_OBJECT
public:
    explicit TextBox(QWidget *parent = nullptr);

    // The text as the screens read it; setText raises Change only when the text differs.
    virtual QString Text() const;

    // Hides QLineEdit's own limit, which would cut the text: 0 is no limit.
    int MaxLength() const { return m_maxLength; }
    int maxLength() const { return m_maxLength; }
    void setMaxLength(int length) { m_maxLength = length < 0 ? 0 : length; }

    bool Locked() const { return isReadOnly(); }
    void setLocked(bool locked) { setReadOnly(locked); }

    // The text is another screen's total (a box assistant's), which no edit of the clerk's
    // changes for long: its menu is a closed box's.
    void setDerived(bool derived) { m_derived = derived; }
    bool isDerived() const { return m_derived; }

    void setFiltered(bool filtered);

    // A box that takes a decimal point: the keypad's decimal key types the point, whatever
    // character its layout gives it; the main row's comma stays a comma.
    void setKeypadPoint(bool point) { m_keypadPoint = point; }

    void setBackColor(std::uint32_t oleColor);
    void setForeColor(std::uint32_t oleColor);

    void SetFocus() { setFocus(Qt::OtherFocusReason); }

    // After the handlers of GotFocus, which may rewrite the text, a box reached by the
    // keyboard, by code or by its window's opening or coming back selects its whole text, so
    // that typing replaces the value; a click leaves the caret where it falls.
    void raiseGotFocus() override;
    void raiseLostFocus() override { emit LostFocus(); }

signals:
    void Change();
    void KeyPress(int &KeyAscii);
    void KeyDown(int &KeyCode, int Shift);
    void KeyUp(int &KeyCode, int Shift);
    void GotFocus();
    void LostFocus();
    void MouseDown(int Button, int Shift, double X, double Y);
    void MouseUp(int Button, int Shift, double X, double Y);
    void MouseMove(int Button, int Shift, double X, double Y);
    void DblClick();

protected:
    void focusInEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;

    // Inserts text from outside (a paste or a drop) within the length limit.
    void insertExternal(const QString &text);
    // Inserts one typed character; false when the box refused it (locked or full), with a
    // beep.
    virtual bool insertTyped(const QString &text);
    // One character typed, as a key or composed: KeyPress rules it, then it is inserted.
    // `event` is the key that typed it, if any.
    void typeCharacter(int original, QKeyEvent *event);
    virtual bool roomFor(int characters) const;
    void noteText();

private:
    void onTextChanged();

    QString m_lastText;
    int m_userEdit = 0; // above 0 while a key, paste or drop of the user is handled
    int m_maxLength = 0;
    bool m_filtered = false;
    bool m_keypadPoint = false;
    bool m_derived = false;
    Qt::FocusReason m_focusReason = Qt::OtherFocusReason;
};

// Default and cancel buttons of a window: Enter and Esc press them.
bool pressDefaultButton(QWidget *from);
bool pressCancelButton(QWidget *from);

} // namespace controls
