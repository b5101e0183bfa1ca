#pragma once
// The combo box of the screens. Items are whole texts, also the hidden tails that the
// screens read back by position (a code at the right of a long entry); the box and its list
// show each entry without its tail, cut at their width, never elided. Selecting an entry by
// code (setListIndex) raises Click every time, as the user's choice does.

#include "platform/controls/focus.h"

#include <QComboBox>
#include <QElapsedTimer>

namespace controls {

class Combo : public QComboBox, public FocusEvents {
    Q_OBJECT
public:
    explicit Combo(QWidget *parent = nullptr);

    void AddItem(const QString &item);
    void AddItem(const QString &item, int index);
    void RemoveItem(int index);
    void Clear();
    int ListCount() const { return count(); }
    QString List(int index) const;
    // The index of the last added entry, -1 before any.

    // -1 when no entry is selected; selecting raises Click, also for the entry already
    // selected; -1 clears the selection without an event.
    int ListIndex() const { return currentIndex(); }
    void setListIndex(int index);

    // The selected entry's whole text (a drop-down list), or the typed text.
    QString Text() const;
    void setText(const QString &text);

    // Width of the open list in pixels; 0 keeps it as wide as the box.
    int droppedWidth() const { return m_droppedWidth; }
    void setDroppedWidth(int pixels) { m_droppedWidth = pixels; }

    // Entries show their first `characters` characters only, whatever the font: the rest
    // is a hidden tail. 0 shows them whole.
    int ShownLength() const { return m_shownLength; }
    void setShownLength(int characters);
    // What the box and the list show of an entry.
    QString shownText(const QString &entry) const;

    bool Locked() const { return m_locked; }
    void setLocked(bool locked) { m_locked = locked; }

    void SetFocus() { setFocus(Qt::OtherFocusReason); }
    void showPopup() override;

    void raiseGotFocus() override { emit GotFocus(); }
    void raiseLostFocus() override { emit LostFocus(); }

signals:
    void Click();
    void Change();
    void KeyPress(int &KeyAscii);
    void KeyDown(int &KeyCode, int Shift);
    void GotFocus();
    void LostFocus();
    void MouseMove(int Button, int Shift, double X, double Y);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // A printable key typed into the closed list: the entry that begins with the keys typed so
    // far is chosen, the chosen one kept while it does.
    void typeAhead(const QString &key);

    QString m_typed;
    QElapsedTimer m_typedAt;
    int m_droppedWidth = 0;
    int m_shownLength = 0;
    bool m_locked = false;
};

} // namespace controls
