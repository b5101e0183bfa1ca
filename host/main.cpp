// Stand-in for the family's host program: a top-level window captioned "Kalvari" until it
// is closed. --caption TEXT shows another caption; --hidden creates the window unmapped.
// Prints "ready" on standard output once the window exists. The toolkit's own options
// (-platform, -style, ...) are accepted and ignored: the window shows on X11 all the same.

#include "platform/look/toolkit_start.h"
#include "platform/runtime/toolkit_folder.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QLabel>
#include <QMainWindow>
#include <QTimer>

#include <cstdio>

int main(int argc, char *argv[])
{
    const std::optional<std::string> platform = look::toolkitPlatform("kalvari-host");
    if (!platform)
        return 1;
    ToolkitFolder runtime("kalvari-host");
    runtime.settle();
    look::Toolkit<QApplication> toolkit(*platform, "kalvari-host", argc > 0 ? argv[0] : nullptr);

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
    return toolkit.application().exec();
}
