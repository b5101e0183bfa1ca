/*
 * ControlArray is a sparse map from index to control pointer, kept in ascending index order by
 * QMap. TextBoxArray and CommandButtonArray each wrap one and add the signals their add wires up.
 * No array owns its controls: deleting an array leaves the controls alone, and a control destroyed
 * elsewhere stays in the map.
 */
#pragma once
// Control arrays: controls addressed by an index, such as the boxes of the return form by
// box number, whose events carry the index of the control that raised them.

#include "platform/controls/commandbutton.h"
#include "platform/controls/textbox.h"

#include <QMap>
#include <QObject>

namespace controls {

// Plain arrays of frames, labels and the like, without events of their own.
template<typename T>
class ControlArray {
public:
    // insert replaces any control already under that index; indexes need not be contiguous or
    // start at 0.
    void add(int index, T *control) { m_items.insert(index, control); }
    // An index with no control yields nullptr, the default value QMap::value returns for a
    // pointer.
    T *operator()(int index) const { return m_items.value(index); }
    T *item(int index) const { return m_items.value(index); }
    bool contains(int index) const { return m_items.contains(index); }
    // Keys come back in ascending order: boxes added as 5, 1, 3 give [1, 3, 5].
    QList<int> indexes() const { return m_items.keys(); }
    // The number of entries, not the highest index plus one: with only indexes 0 and 7, Count is
    // 2.
    int Count() const { return int(m_items.size()); }
    // A linear scan in index order, so a control stored under two indexes reports the lower one; a
    // control not stored gives -1.
    int indexOf(const T *control) const
    {
        for (auto it = m_items.cbegin(); it != m_items.cend(); ++it) {
            if (it.value() == control)
                return it.key();
        }
        return -1;
    }

private:
    QMap<int, T *> m_items;
};

class TextBoxArray : public QObject {
    Q_OBJECT
public:
    explicit TextBoxArray(QObject *parent = nullptr);

    void add(int index, TextBox *box);
    TextBox *operator()(int index) const { return m_items.item(index); }
    TextBox *item(int index) const { return m_items.item(index); }
    bool contains(int index) const { return m_items.contains(index); }
    QList<int> indexes() const { return m_items.indexes(); }
    int indexOf(const TextBox *box) const { return m_items.indexOf(box); }

signals:
    void Change(int Index);
    void KeyPress(int Index, int &KeyAscii);
    void KeyDown(int Index, int &KeyCode, int Shift);
    void GotFocus(int Index);
    void LostFocus(int Index);
    void MouseDown(int Index, int Button, int Shift, double X, double Y);
    void MouseMove(int Index, int Button, int Shift, double X, double Y);

private:
    ControlArray<TextBox> m_items;
};

class CommandButtonArray : public QObject {
    Q_OBJECT
public:
    explicit CommandButtonArray(QObject *parent = nullptr);

    void add(int index, CommandButton *button);
    CommandButton *operator()(int index) const { return m_items.item(index); }
    CommandButton *item(int index) const { return m_items.item(index); }
    bool contains(int index) const { return m_items.contains(index); }
    QList<int> indexes() const { return m_items.indexes(); }

signals:
    void Click(int Index);
    void GotFocus(int Index);
    void LostFocus(int Index);

private:
    ControlArray<CommandButton> m_items;
};

} // namespace controls
