// Stand-in for the family's host program: a top-level window captioned "Kalvari" until it
// is closed. --caption TEXT shows another caption; --hidden creates the window unmapped.
// Prints "ready" on standard output once the window exists. The toolkit's own options
// (-platform, -style, ...) are accepted and ignored: the window shows on X11 all the same.

#include "platform/look/toolkit_look.h"
#include "platform/runtime/display.h"
#include "platform/runtime/toolkit_folder.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QLabel>
#include <QMainWindow>
#include <QTimer>

#include <cstdio>
#include <string>

int main(int argc, char *argv[])
{
    const DisplayChoice display = chooseDisplay("kalvari-host");
    if (!display.problem.empty()) {
        std::fprintf(stderr, "%s\n", display.problem.c_str());
        return 1;
    }
    ToolkitFolder runtime("kalvari-host");
    runtime.settle();
    ToolkitPlatform platform(display.platform);
    look::ToolkitLook toolkitLook;
    ToolkitArguments toolkitArguments(argc > 0 ? argv[0] : "kalvari-host");
    QApplication app(toolkitArguments.argc(), toolkitArguments.argv());
    platform.restore();
    toolkitLook.started();
    QApplication::setApplicationName("kalvari-host");

    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    QCommandLineParser parser;
    // The toolkit's own options ("-platform wayland"), read as long options, are taken and
    // ignored: the toolkit is never given them.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addHelpOption();
    const QCommandLineOption captionOption("caption", "Window caption.", "text", "Kalvari");
    const QCommandLineOption hiddenOption("hidden", "Create the window without showing it.");
    parser.addOption(captionOption);
    parser.addOption(hiddenOption);
    for (const char *name :
         {"platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry",
          "qwindowicon", "qwindowtitle", "geometry", "title", "icon", "display", "name", "style",
          "stylesheet", "session", "qmljsdebugger"}) {
        QCommandLineOption ignored(QString::fromLatin1(name), {}, QStringLiteral("value"));
        ignored.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(ignored);
    }
    for (const char *name : {"reverse", "widgetcount", "nograb", "dograb", "sync"}) {
        QCommandLineOption ignored(QString::fromLatin1(name));
        ignored.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(ignored);
    }
    parser.process(arguments);

    QMainWindow window;
    window.setWindowTitle(parser.value(captionOption));
    auto *label = new QLabel(QStringLiteral("Kalvari"), &window);
    label->setAlignment(Qt::AlignCenter);
    window.setCentralWidget(label);
    window.resize(480, 320);
    if (parser.isSet(hiddenOption))
        window.winId(); // the native window exists, captioned, but is never mapped
    else
        window.show();

    QTimer::singleShot(0, [] {
        std::printf("ready\n");
        std::fflush(stdout);
    });
    return app.exec();
}
