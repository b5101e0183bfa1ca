#include "platform/controls/window_style.h"

#include "platform/controls/commandbutton.h"

#include "tests/support/qt_application.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QMainWindow>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

void processEvents()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

// A close as the window manager asks for it (its close button, Alt+F4).
bool closeFromOutside(QWidget *w)
{
    QCloseEvent close;
    QApplication::sendEvent(w->windowHandle(), &close);
    processEvents();
    return !w->isVisible();
}

TEST(WindowStyle, AFixedDialogWithoutControlBoxKeepsItsSizeStateAndWindow)
{
    test_support::application();
    QDialog dialog;
    controls::setWindowStyle(&dialog, controls::fixedDialog());
    dialog.resize(357, 267);
    dialog.show();
    processEvents();

    const Qt::WindowFlags flags = dialog.windowFlags();
    EXPECT_FALSE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(dialog.minimumSize(), QSize(357, 267));
    EXPECT_EQ(dialog.maximumSize(), QSize(357, 267));

    EXPECT_FALSE(closeFromOutside(&dialog));
    for (Qt::WindowState state : {Qt::WindowMinimized, Qt::WindowMaximized}) {
        dialog.setWindowState(state);
        processEvents();
        EXPECT_EQ(dialog.windowState(), Qt::WindowNoState) << state;
    }
    // The screen's own exit still closes it.
    EXPECT_TRUE(dialog.close());
}

TEST(WindowStyle, TheMainWindowClosesButIsNeitherMinimisedNorMaximised)
{
    test_support::application();
    QMainWindow main;
    controls::setWindowStyle(&main, controls::mainWindow());
    main.resize(648, 488);
    main.show();
    processEvents();
    EXPECT_TRUE(main.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(main.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_NE(main.minimumSize(), main.maximumSize());
    main.setWindowState(Qt::WindowMinimized);
    processEvents();
    EXPECT_EQ(main.windowState(), Qt::WindowNoState);
    EXPECT_TRUE(closeFromOutside(&main));
}

// Without a window manager a window has no frame: the main window's border that its place
// hides past the screen's edge would be its menu. A screen placed by its code keeps its place;
// one that is not is centred over the window that opens it, not over the bare screen.
TEST(WindowStyle, ScreensOpenAtTheirPlaceOrOverTheirOpener)
{
    test_support::application();
    QMainWindow main;
    controls::WindowStyle style;
    style.controlBox = true;
    style.inTaskbar = true;
    controls::setWindowStyle(&main, style);
    main.resize(648, 488);
    main.move(-4, -4);
    main.show();
    main.activateWindow();
    processEvents();
    EXPECT_EQ(main.pos(), QPoint(0, 0));

    controls::Form placed;
    controls::setWindowStyle(&placed, controls::fixedDialog());
    placed.resize(375, 192);
    placed.move(136, 111);
    placed.show();
    processEvents();
    EXPECT_EQ(placed.pos(), QPoint(136, 111));
    placed.hide();

    controls::Form unplaced;
    controls::setWindowStyle(&unplaced, controls::fixedDialog());
    unplaced.resize(354, 287);
    unplaced.show();
    processEvents();
    EXPECT_EQ(unplaced.pos(), QPoint((648 - 354) / 2, (488 - 287) / 2));
}

} // namespace
