#include "shell/lock_wait_pointer.h"

#include "platform/controls/screen_compat.h"
#include "platform/dao/dao.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

void pRelojEnEsperas()
{
    dao::setLockWaitObserver([](const dao::LockWait &w) {
        QCoreApplication *app = QCoreApplication::instance();
        if (!w.starting || !app || QThread::currentThread() != app->thread())
            return;
        // A screen that shows the hourglass already also takes it away.
        if (controls::mousePointer() == controls::MousePointer::Hourglass)
            return;
        controls::setMousePointer(controls::MousePointer::Hourglass);
        // The waiting statement ends before the event loop runs again.
        QTimer::singleShot(0, app,
                           [] { controls::setMousePointer(controls::MousePointer::Default); });
    });
}
