#pragma once
// A clerk typing without looking: real key events at a human pace, sent from the event loop to
// whatever has the keyboard at each moment, questions included, also while the key before still
// runs (a question it raised waits for its answer).

#include <QtCore/qnamespace.h>

#include <QObject>
#include <QString>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class QLineEdit;
class QWidget;

namespace test_support {

struct Key {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    int pauseBefore = 80; // ms
    // Typed only once a question is up, `pauseBefore` after it appeared.
    bool onceAsked = false;
};

// The keys of `text` ('\r' Enter, '\t' Tab), one every `pace` ms.
std::vector<Key> typedKeys(const std::string &text, int pace = 80);

// Each character of `text` typed at once as the one key a layout has for it ("ñ", "Á", "ü" as
// a Spanish layout types them), which QTest::keyClicks cannot send.
void typeCharacters(QWidget *to, const QString &text);

// 12, a decimal key and 5 typed into `box`, a box that takes a decimal point, for each decimal
// key: the keypad's types the point whichever character its layout gives it (the keypad's comma
// as kpdl:comma has it), and the main row's comma leaves `mainRowComma`.
void expectKeypadPoint(QLineEdit *box, const char *mainRowComma);

class Clerk {
public:
    explicit Clerk(std::vector<Key> keys);
    ~Clerk();

    // Types every key; returns once the last one has been handled.
    void type();
    // Begins to type and returns at once (the caller then opens what the keys go to); wait()
    // returns once the last key has been handled. Keys still untyped `deadlineMs` past their pace
    // fail the case, and the screens left up are closed.
    void start();
    void wait();

    // How long past the keys' pace the clerk waits before a case fails as blocked.
    int deadlineMs = 20000;

    // Whether a message box was up as each key went.
    std::vector<bool> questionUpAtKey;

private:
    void schedule();
    void send();
    void giveUp();

    std::vector<Key> m_keys;
    std::size_t m_next = 0;
    std::size_t m_done = 0;
    std::unique_ptr<QObject> m_deadline;
    bool m_blocked = false;
};

} // namespace test_support
