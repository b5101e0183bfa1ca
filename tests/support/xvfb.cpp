#include "xvfb.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>

namespace test_support {

QByteArray startXvfb(QProcess &server, std::string &failure)
{
    server.start(QStringLiteral("Xvfb"),
                 {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                  QStringLiteral("0"), QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"),
                  QStringLiteral("tcp")});
    if (!server.waitForStarted(20000)) {
        failure = "Xvfb cannot be started";
        return {};
    }
    // It names the display it took once it is ready for clients.
    QByteArray number;
    QElapsedTimer timer;
    timer.start();
    while (!number.contains('\n') && timer.elapsed() < 20000) {
        server.waitForReadyRead(200);
        number += server.readAllStandardOutput();
    }
    if (!number.contains('\n')) {
        failure = "Xvfb names no display";
        return {};
    }
    return ":" + number.trimmed();
}

} // namespace test_support
