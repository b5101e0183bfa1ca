#include "shell/lock_wait_pointer.h"

#include "family_fixture.h"
#include "x11_pixel.h"
#include "db/connection.h"
#include "famdb/famdb.h"
#include "platform/msg/msgbox.h"
#include "shell/shared_helpers.h"
#include "tests/support/qt_application.h"
#include "tests/support/xvfb.h"

#include <QApplication>
#include <QWidget>

#include <memory>
#include <optional>

namespace {

// On a display of the process's own, without a window manager: what the X server shows.
class LockWaitDisplayTest : public FamilyTest {
protected:
    static void SetUpTestSuite()
    {
        const test_support::ProcessDisplay &display = test_support::processXvfb();
        s_failure = display.failure;
        if (!display.name.isEmpty())
            s_ready = test_support::applicationOnDisplay(display.name, s_failure);
    }

    void SetUp() override
    {
        ASSERT_TRUE(s_ready) << s_failure;
        FamilyTest::SetUp();
    }

    static inline std::string s_failure;
    static inline bool s_ready = false;
};

std::unique_ptr<QWidget> solidWindow(const QRect &place, Qt::GlobalColor colour)
{
    auto window = std::make_unique<QWidget>();
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, colour);
    window->setPalette(palette);
    window->setAutoFillBackground(true);
    window->setGeometry(place);
    window->show();
    return window;
}

// A question answered just before a statement waits for another program's lock: its window
// is gone from the screen while the wait lasts, the screen under it drawn again, though the
// event loop stands still.
TEST_F(LockWaitDisplayTest, AQuestionClosedBeforeTheWaitLeavesTheScreen)
{
    const std::unique_ptr<QWidget> screen = solidWindow(QRect(0, 0, 500, 400), Qt::green);
    std::unique_ptr<QWidget> question = solidWindow(QRect(150, 150, 200, 100), Qt::red);
    ASSERT_TRUE(test_support::waitFor(
        [] { return screenColourAt(250, 200) == std::optional<std::uint32_t>(0xFF0000); }, 10000));
    ASSERT_EQ(screenColourAt(50, 50), std::optional<std::uint32_t>(0x00FF00));

    auto other = db::openShared(m_dir, m_dir + famdb::kDatabaseName);
    other->BeginTrans();
    other->Execute("UPDATE CLAVES SET Nombre = Nombre");
    pRelojEnEsperas();
    const dao::LockWaitObserver hourglass = dao::setLockWaitObserver(nullptr);
    std::optional<std::uint32_t> shownInTheWait;
    dao::setLockWaitObserver([&](const dao::LockWait &w) {
        hourglass(w);
        if (w.starting) {
            shownInTheWait = screenColourAt(250, 200);
            other->CommitTrans();
        }
    });
    question.reset();
    msg::Script script;
    pEjecutaSQL("UPDATE CLAVES SET Nombre = Nombre WHERE Usuario = ?",
                {dao::Value(famdb::kAdminUser)});
    dao::setLockWaitObserver(nullptr);
    EXPECT_TRUE(script.shown().empty());
    EXPECT_EQ(shownInTheWait, std::optional<std::uint32_t>(0x00FF00));
}

} // namespace
