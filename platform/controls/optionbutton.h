#pragma once
// Option buttons: the options of one container exclude each other, yet a group may have
// none selected. Selecting one by code (setValue(true)) always runs its Click, also when it
// was selected already; unselecting runs nothing. Rules hang on Click, never on toggled.
// The options of one container are one tab stop: the focused one, else the selected one, else
// the first in tab order. The arrow keys move the choice inside the group, running Click as a
// user's click does; Tab leaves the group.

#include "platform/controls/focus.h"

#include <QMap>
#include <QObject>
#include <QRadioButton>

namespace controls {

class OptionButton : public QRadioButton, public FocusEvents {
    Q_OBJECT
public:
    explicit OptionButton(QWidget *parent = nullptr);
    explicit OptionButton(const QString &caption, QWidget *parent = nullptr);

    bool Value() const { return isChecked(); }
    void setValue(bool value);

    QString Caption() const { return text(); }
    void setCaption(const QString &caption) { setText(caption); }

    void SetFocus() { setFocus(Qt::OtherFocusReason); }

    void raiseGotFocus() override { emit GotFocus(); }
    void raiseLostFocus() override { emit LostFocus(); }

signals:
    void Click();
    void GotFocus();
    void LostFocus();
    void MouseMove(int Button, int Shift, double X, double Y);

protected:
    void nextCheckState() override;
    void checkStateSet() override;
    void keyPressEvent(QKeyEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void init();
    void clearSiblings();
};

// An array of option buttons addressed by index; Click carries the index.
class OptionArray : public QObject {
    Q_OBJECT
public:
    explicit OptionArray(QObject *parent = nullptr);

    void add(int index, OptionButton *button);
    OptionButton *operator()(int index) const { return m_items.value(index); }
    OptionButton *item(int index) const { return m_items.value(index); }
    bool contains(int index) const { return m_items.contains(index); }
    QList<int> indexes() const { return m_items.keys(); }
    // The index of the selected option, -1 when none is.
    int selected() const;

signals:
    void Click(int Index);
    void GotFocus(int Index);
    void LostFocus(int Index);

private:
    QMap<int, OptionButton *> m_items;
};

// Sets each option group's one tab stop just before Tab moves the focus, whatever sent it (a key,
// Enter as Tab); met by the keyboard's filter (keyboard.h).
void setOptionTabStopsBeforeTab(QObject *watched, QEvent *event);

} // namespace controls
