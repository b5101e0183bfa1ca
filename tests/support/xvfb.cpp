#include "xvfb.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>

namespace test_support {

QByteArray startXvfb(QProcess &server, std::string &failure, const QStringList &options)
{
    // -noreset: a server resets as its last client goes, and a client that connects meanwhile
    // is refused; a test that looks for a window between the program's connections makes it so.
    server.start(QStringLiteral("Xvfb"),
                 QStringList{QStringLiteral("-displayfd"), QStringLiteral("1"),
                             QStringLiteral("-screen"), QStringLiteral("0"),
                             QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"),
                             QStringLiteral("tcp"), QStringLiteral("-noreset")}
                     + options);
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
