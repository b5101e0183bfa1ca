#pragma once
// Menus and the toolbar of the main window. Menu items are named actions whose captions
// keep their access letters; "-" is a separator. Toolbar buttons are numbered from 1, may
// be empty placeholders, and report clicks with their index.

#include <QIcon>
#include <QToolBar>

class QAction;
class QMenu;
class QMenuBar;
class QToolButton;

namespace controls {

QMenu *addMenu(QMenuBar *bar, const QString &name, const QString &caption);
// Adds an item, or a separator for the caption "-"; the item's object name is `name`.
QAction *addMenuItem(QMenu *menu, const QString &name, const QString &caption);

class Toolbar : public QToolBar {
    Q_OBJECT
public:
    explicit Toolbar(QWidget *parent = nullptr);

    // Adds the next button (index Count() + 1).
    int addButton(const QIcon &picture, const QString &toolTip);
    // Adds an empty placeholder, a button without picture or text that does nothing.
    int addPlaceholder();
    int Count() const { return int(m_buttons.size()); }
    QToolButton *button(int index) const;
    bool ButtonEnabled(int index) const;
    void setButtonEnabled(int index, bool enabled);
    // A button's place in twips within the toolbar.
    int ButtonLeft(int index) const;
    int ButtonWidth(int index) const;

signals:
    void ButtonClick(int Index);
    void MouseMove(int Button, int Shift, double X, double Y);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    QList<QToolButton *> m_buttons;
};

} // namespace controls
