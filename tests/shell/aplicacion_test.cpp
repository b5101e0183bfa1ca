/*
 * Checks that when an event handler throws, the Aplicacion object shows the error in a message box
 * and keeps delivering the events still queued. Falla throws a numbered database error for one
 * user event type and a standard exception for the next, and counts the third. The test posts all
 * three, runs the queue once and reads what msg::Script recorded.
 */
#include "shell/aplicacion.h"

#include "platform/dao/dao.h"
#include "platform/msg/msgbox.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <cstdlib>
#include <stdexcept>

namespace {

// A receiver whose handler fails the way a screen's handler can.
class Falla : public QObject {
public:
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::User)
            throw dao::DaoError(3343, "Formato de base de datos no reconocido.");
        if (e->type() == QEvent::User + 1)
            throw std::runtime_error("sin memoria");
        if (e->type() == QEvent::User + 2)
            ++atendidos;
        return QObject::event(e);
    }
    int atendidos = 0;
};

// An exception out of an event handler is shown and the event loop goes on.
TEST(Aplicacion, AnExceptionInAHandlerIsShownAndTheLoopGoesOn)
{
    // Qt allows only one application object per process, so the test skips rather than build a
    // second.
    if (QCoreApplication::instance())
        GTEST_SKIP() << "another application object runs in this process";
    // The final 0 keeps any platform already chosen in the environment; offscreen lets the
    // application start without a display.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    int argc = 1;
    char name[] = "rentform";
    char *argv[] = {name, nullptr};
    Aplicacion app(argc, argv);
    Falla receptor;
    msg::Script script;
    QCoreApplication::postEvent(&receptor, new QEvent(QEvent::User));
    QCoreApplication::postEvent(&receptor, new QEvent(QEvent::Type(QEvent::User + 1)));
    QCoreApplication::postEvent(&receptor, new QEvent(QEvent::Type(QEvent::User + 2)));
    QCoreApplication::processEvents();
    ASSERT_EQ(script.shown().size(), 2u);
    EXPECT_EQ(script.shown()[0].text,
              "Error Número : 3343\nFormato de base de datos no reconocido.");
    EXPECT_EQ(script.shown()[0].icon, msg::Icon::Critical);
    EXPECT_EQ(script.shown()[1].text, "Error Técnico : sin memoria");
    EXPECT_EQ(receptor.atendidos, 1);
}

} // namespace
