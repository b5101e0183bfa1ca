#pragma once
// An X server of a suite's own, started without a window manager.

#include <QByteArray>
#include <QStringList>

#include <string>

#include <sys/types.h>

class QProcess;

namespace test_support {

// Starts Xvfb (1024x768, no network, and `options` besides) in `server` and returns its display
// name (":N"), or an empty name with `failure` saying why.
QByteArray startXvfb(QProcess &server, std::string &failure, const QStringList &options = {});

// The X server of this process: started on first use, ended as the process ends. A test
// executable's one application connects once and for good, so every suite on a display of its
// own, and every repeat of the run (--gtest_repeat), uses this one.
struct ProcessDisplay {
    QByteArray name;     // ":N"; empty when there is none
    std::string failure; // why there is none
    pid_t server = 0;
};
const ProcessDisplay &processXvfb();

// `program`, started, is ended (terminated, then waited for a moment) as this process ends,
// after every program handed over later: a server kept for the whole run.
void endWithTheProcess(const QProcess &program);

} // namespace test_support
