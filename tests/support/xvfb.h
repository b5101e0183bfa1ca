#pragma once
// An X server of a suite's own, started without a window manager.

#include <QByteArray>

#include <string>

class QProcess;

namespace test_support {

// Starts Xvfb (1024x768, no network) in `server` and returns its display name (":N"), or an
// empty name with `failure` saying why.
QByteArray startXvfb(QProcess &server, std::string &failure);

} // namespace test_support
