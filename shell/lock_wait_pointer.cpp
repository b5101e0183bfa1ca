#include "shell/lock_wait_pointer.h"

#include "platform/controls/screen_compat.h"
#include "platform/dao/dao.h"

#include <QApplication>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <iostream>

namespace {

// The event loop stands still while a statement waits: what it would draw is drawn now (a
// repaint goes to the display at once), so a question just answered leaves the screen and the
// hourglass shows for the whole wait. Nothing else of the event loop runs meanwhile.
void pMuestraPantalla()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->isVisible())
            w->repaint();
    }
}

} // namespace

void pRelojEnEsperas()
{
    pRelojEnEsperas(std::cerr);
}

void pRelojEnEsperas(std::ostream &err)
{
    // The terminal hears of a long wait as the programs without a window tell it.
    const dao::LockWaitObserver aviso = dao::lockWaitNotice(err, "rentform");
    dao::setLockWaitObserver([aviso](const dao::LockWait &w) {
        aviso(w);
        QCoreApplication *app = QCoreApplication::instance();
        if (!w.starting || !app || QThread::currentThread() != app->thread())
            return;
        // A screen that shows the hourglass already also takes it away.
        if (controls::mousePointer() != controls::MousePointer::Hourglass) {
            controls::setMousePointer(controls::MousePointer::Hourglass);
            // The waiting statement ends before the event loop runs again.
            QTimer::singleShot(0, app,
                               [] { controls::setMousePointer(controls::MousePointer::Default); });
        }
        pMuestraPantalla();
    });
}
