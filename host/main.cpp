// Stand-in for the family's host program: a top-level window captioned "Kalvari" until it
// is closed (host_options.h says what it reads from its command line).

#include "host/host_options.h"
#include "platform/look/toolkit_start.h"
#include "platform/runtime/toolkit_folder.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QTimer>

#include <cstdio>

int main(int argc, char *argv[])
{
    const HostOptions options = readHostOptions(argc, argv);
    if (!options.problem.empty()) {
        std::fprintf(stderr, "%s\n", options.problem.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(kHostHelp, stdout);
        return 0;
    }
    const std::optional<std::string> platform = look::toolkitPlatform("kalvari-host");
    if (!platform)
        return 1;
    ToolkitFolder runtime("kalvari-host");
    runtime.settle();
    look::Toolkit<QApplication> toolkit(*platform, "kalvari-host", argc > 0 ? argv[0] : nullptr);

    QMainWindow window;
    window.setWindowTitle(QString::fromLocal8Bit(options.caption));
    auto *label = new QLabel(QStringLiteral("Kalvari"), &window);
    label->setAlignment(Qt::AlignCenter);
    window.setCentralWidget(label);
    window.resize(480, 320);
    if (options.hidden)
        window.winId(); // the native window exists, captioned, but is never mapped
    else
        window.show();

    // Only for whoever asked: the tests wait for it before they look for the window.
    if (options.ready) {
        QTimer::singleShot(0, [] {
            std::printf("ready\n");
            std::fflush(stdout);
        });
    }
    return toolkit.application().exec();
}
