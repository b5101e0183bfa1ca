/*
 * Turns text into keys and types them into whatever widget holds the keyboard, paced by
 * single-shot timers on the event loop. start() resets the counters, arms one deadline timer for
 * the whole run and calls schedule(). schedule() times send() for the next key, and send()
 * schedules the key after before it clicks its own. Because of that order, a click that opens a
 * modal question does not stop the keys behind it. wait() runs the event loop until every key is
 * done or giveUp() has fired.
 */
#include "clerk.h"

#include <QApplication>
#include <QChar>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace test_support {

std::vector<Key> typedKeys(const std::string &text, int pace)
{
    std::vector<Key> keys;
    for (const char c : text) {
        // Qt::Key_A to Qt::Key_Z equal the codes of 'A' to 'Z', so upper-casing gives the key;
        // '\r' and '\t' have other key codes and are mapped below.
        auto key = static_cast<Qt::Key>(QChar(c).toUpper().unicode());
        if (c == '\r')
            key = Qt::Key_Return;
        else if (c == '\t')
            key = Qt::Key_Tab;
        keys.push_back({key, Qt::NoModifier, pace});
    }
    return keys;
}

void typeCharacters(QWidget *to, const QString &text)
{
    for (const QChar c : text) {
        const auto key = static_cast<Qt::Key>(c.toUpper().unicode());
        // The character itself goes in as the event's text, so a key Qt has no code for still
        // types it.
        QTest::sendKeyEvent(QTest::Click, to, key, QString(c), Qt::NoModifier);
    }
}

void expectKeypadPoint(QLineEdit *box, const char *mainRowComma)
{
    const struct {
        const char *what;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char *left;
    } cases[] = {
        {"the main row's comma", Qt::Key_Comma, Qt::NoModifier, mainRowComma},
        {"the main row's point", Qt::Key_Period, Qt::NoModifier, "12.5"},
        {"the keypad's point", Qt::Key_Period, Qt::KeypadModifier, "12.5"},
        {"the keypad's comma", Qt::Key_Comma, Qt::KeypadModifier, "12.5"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        box->setFocus();
        // Each case starts from an empty box, so no case sees the text an earlier one left.
        box->setText(QString());
        QTest::keyClicks(box, QStringLiteral("12"));
        QTest::keyClick(box, c.key, c.modifiers);
        QTest::keyClick(box, Qt::Key_5);
        EXPECT_EQ(box->text().toStdString(), c.left);
    }
}

Clerk::Clerk(std::vector<Key> keys) : m_keys(std::move(keys)) {}

Clerk::~Clerk() = default;

void Clerk::type()
{
    start();
    wait();
}

void Clerk::start()
{
    m_next = 0;
    m_done = 0;
    m_blocked = false;
    questionUpAtKey.clear();
    // Three keys at 80 ms with the default 20000 give a deadline of 20240 ms.
    int deadline = deadlineMs;
    for (const Key &key : m_keys)
        deadline += key.pauseBefore;
    // Dies with this clerk, or with the next start.
    m_deadline = std::make_unique<QObject>();
    QTimer::singleShot(deadline, m_deadline.get(), [this] {
        // A run that has already finished ignores the timer.
        if (m_done < m_keys.size())
            giveUp();
    });
    schedule();
}

void Clerk::wait()
{
    // The deadline's giveUp() ends the wait long before this bound.
    if (!QTest::qWaitFor([this] { return m_done == m_keys.size() || m_blocked; },
                         24 * 3600 * 1000))
        ADD_FAILURE() << "the clerk never ended";
    // Events set off by the last key are handled before the caller checks the outcome.
    QTest::qWait(50);
}

// Something blocks the keys (a screen that never closes, a key that never returns): the case
// fails by name, and every screen left up is closed so that the test goes on.
void Clerk::giveUp()
{
    m_blocked = true;
    ADD_FAILURE() << "the clerk was blocked: " << m_done << " of " << m_keys.size()
                  << " keys went";
    // Each round closes the topmost modal or popup, up to 50 of them, and lets 20 ms of events run
    // before looking again.
    for (int i = 0; i < 50; ++i) {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            modal = QApplication::activePopupWidget();
        if (!modal)
            break;
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->done(0);
        else
            modal->close();
        QTest::qWait(20);
    }
}

namespace {

bool questionUp()
{
    return qobject_cast<QMessageBox *>(QApplication::activeModalWidget()) != nullptr;
}

} // namespace

void Clerk::schedule()
{
    // Scheduling stops once every key has gone or the clerk has given up.
    if (m_next >= m_keys.size() || m_blocked)
        return;
    // A key that waits for a question polls every 5 ms; its pause counts only from when a message
    // box is modal.
    if (m_keys[m_next].onceAsked && !questionUp()) {
        QTimer::singleShot(5, [this] { schedule(); });
        return;
    }
    QTimer::singleShot(m_keys[m_next].pauseBefore, [this] { send(); });
}

void Clerk::send()
{
    if (m_blocked)
        return;
    const Key key = m_keys[m_next++];
    // The next key comes at its pace whatever this one starts.
    schedule();
    questionUpAtKey.push_back(qobject_cast<QMessageBox *>(QApplication::activeModalWidget())
                              != nullptr);
    QWidget *target = QApplication::focusWidget();
    if (!target)
        target = QApplication::activeModalWidget();
    if (!target)
        target = QApplication::activeWindow();
    if (target)
        QTest::keyClick(target, key.key, key.modifiers);
    // The count rises only once keyClick returns, so a key that raised a question counts only
    // after that question is answered.
    ++m_done;
}

} // namespace test_support
