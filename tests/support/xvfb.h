#pragma once
// An X server of a suite's own, started without a window manager.

#include <QByteArray>
#include <QStringList>

#include <string>

class QProcess;

namespace test_support {

// Starts Xvfb (1024x768, no network, and `options` besides) in `server` and returns its display
// name (":N"), or an empty name with `failure` saying why.
QByteArray startXvfb(QProcess &server, std::string &failure, const QStringList &options = {});

} // namespace test_support
