#include "xvfb.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>

#include <vector>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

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

namespace {

// Ended by the system's calls alone: the toolkit may be gone by then.
class KeptPrograms {
public:
    void add(pid_t pid) { m_pids.push_back(pid); }
    ~KeptPrograms()
    {
        for (auto pid = m_pids.rbegin(); pid != m_pids.rend(); ++pid) {
            ::kill(*pid, SIGTERM);
            for (int i = 0; i < 150 && ::waitpid(*pid, nullptr, WNOHANG) == 0; ++i)
                ::usleep(20000);
        }
    }

private:
    std::vector<pid_t> m_pids;
};

KeptPrograms &keptPrograms()
{
    static KeptPrograms kept;
    return kept;
}

} // namespace

void endWithTheProcess(const QProcess &program)
{
    if (const qint64 pid = program.processId())
        keptPrograms().add(static_cast<pid_t>(pid));
}

const ProcessDisplay &processXvfb()
{
    static const ProcessDisplay display = [] {
        auto *server = new QProcess; // kept to the end
        ProcessDisplay started;
        started.name = startXvfb(*server, started.failure);
        started.server = static_cast<pid_t>(server->processId());
        endWithTheProcess(*server);
        return started;
    }();
    return display;
}

} // namespace test_support
