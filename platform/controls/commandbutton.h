#pragma once
// A command button: Space, Enter (either key) while it has the focus, a click or code press
// it. Enter with the focus elsewhere presses it only when the screen made it the default
// button, Esc only when it is the cancel button.

#include "platform/controls/focus.h"

#include <QDialog>
#include <QPointer>
#include <QPushButton>

namespace controls {

class CommandButton : public QPushButton, public FocusEvents {
    Q_OBJECT
public:
    explicit CommandButton(QWidget *parent = nullptr);
    explicit CommandButton(const QString &caption, QWidget *parent = nullptr);

    QString Caption() const { return text(); }
    void setCaption(const QString &caption) { setText(caption); }

    bool Default() const { return m_default; }
    void setDefault_(bool isDefault);
    bool Cancel() const { return m_cancel; }
    void setCancel(bool isCancel) { m_cancel = isCancel; }

    void SetFocus() { setFocus(Qt::OtherFocusReason); }
    // Runs the button's Click as a user's press does.
    void Value() { click(); }

    void raiseGotFocus() override { emit GotFocus(); }
    void raiseLostFocus() override { emit LostFocus(); }

signals:
    void Click();
    void GotFocus();
    void LostFocus();
    void MouseMove(int Button, int Shift, double X, double Y);

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void init();

    bool m_default = false;
    bool m_cancel = false;
};

// A screen: a modal dialog on which Esc closes nothing and Enter presses only the default
// button the screen chose. A close from the window manager runs the screen's exit path or
// nothing (closeFromOutside); once the screen has closed, the window it opened over has the
// keyboard again, also where no window manager hands it back.
class Form : public QDialog {
    Q_OBJECT
public:
    explicit Form(QWidget *parent = nullptr);

    // While the screen is being activated: the keyboard comes back from another program, with
    // no other window of the program active since it left. Such a return is no Activate: the
    // clerk finds the screen as it was left.
    bool backFromOutside() const { return m_backFromOutside; }

signals:
    void MouseMove(int Button, int Shift, double X, double Y);

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    // Opens the screen at its place (controls::placeOnShow).
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QPointer<QWidget> m_below;
    bool m_leftProgram = false;
    bool m_backFromOutside = false;
};

} // namespace controls
