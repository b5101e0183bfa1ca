#include "platform/controls/window_style.h"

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
    controls::WindowStyle style;
    style.controlBox = true;
    style.fixedBorder = false;
    style.inTaskbar = true;
    controls::setWindowStyle(&main, style);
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

} // namespace
