// Preloaded into the real program by the start-up test: the first time the program's event
// loop turns, its start-up done, it writes on its output how the toolkit shows its screens
// (the style, the font, a standard button's text). It changes nothing in the program.

#include <QApplication>
#include <QFont>
#include <QStyle>
#include <QTimer>

#include <cstdio>

namespace {

void tellsHowTheProgramShows()
{
    QTimer::singleShot(0, qApp, [] {
        const QFont font = QApplication::font();
        std::printf("estilo: %s\nletra: %s %d px\nCancel: %s\n",
                    QApplication::style()->metaObject()->className(), qPrintable(font.family()),
                    font.pixelSize(),
                    qPrintable(QCoreApplication::translate("QPlatformTheme", "Cancel")));
        std::fflush(stdout);
    });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(tellsHowTheProgramShows)
