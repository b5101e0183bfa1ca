#include "clerk.h"

#include <QApplication>
#include <QChar>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

namespace test_support {

std::vector<Key> typedKeys(const std::string &text, int pace)
{
    std::vector<Key> keys;
    for (const char c : text) {
        auto key = static_cast<Qt::Key>(QChar(c).toUpper().unicode());
        if (c == '\r')
            key = Qt::Key_Return;
        else if (c == '\t')
            key = Qt::Key_Tab;
        keys.push_back({key, Qt::NoModifier, pace});
    }
    return keys;
}

Clerk::Clerk(std::vector<Key> keys) : m_keys(std::move(keys)) {}

void Clerk::type()
{
    start();
    wait();
}

void Clerk::start()
{
    m_next = 0;
    m_done = 0;
    questionUpAtKey.clear();
    schedule();
}

void Clerk::wait()
{
    if (!QTest::qWaitFor([this] { return m_done == m_keys.size(); }, 30000))
        qWarning("the clerk could not type every key");
    QTest::qWait(50);
}

namespace {

bool questionUp()
{
    return qobject_cast<QMessageBox *>(QApplication::activeModalWidget()) != nullptr;
}

} // namespace

void Clerk::schedule()
{
    if (m_next >= m_keys.size())
        return;
    if (m_keys[m_next].onceAsked && !questionUp()) {
        QTimer::singleShot(5, [this] { schedule(); });
        return;
    }
    QTimer::singleShot(m_keys[m_next].pauseBefore, [this] { send(); });
}

void Clerk::send()
{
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
    ++m_done;
}

} // namespace test_support
