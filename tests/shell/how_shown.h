#pragma once
// How a running program shows its screens, as "name: value" lines: the start-up probe prints
// them from inside the real program, and the start-up test reads its own the same way.

#include <QApplication>
#include <QFont>
#include <QPalette>
#include <QProxyStyle>
#include <QStyle>

#include <map>
#include <string>

namespace how_shown {

inline std::string colours(const QPalette &palette)
{
    std::string told;
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Disabled}) {
        for (QPalette::ColorRole role :
             {QPalette::Window, QPalette::WindowText, QPalette::Base, QPalette::Text,
              QPalette::Button, QPalette::ButtonText, QPalette::Highlight}) {
            told += (told.empty() ? "" : " ") + palette.color(group, role).name().toStdString();
        }
    }
    return told;
}

inline std::map<std::string, std::string> ofThisProgram()
{
    const QStyle *style = QApplication::style();
    const auto *proxy = qobject_cast<const QProxyStyle *>(style);
    const QFont font = QApplication::font();
    return {
        {"estilo", style->metaObject()->className()},
        {"estilo de base", (proxy ? proxy->baseStyle() : style)->name().toStdString()},
        {"letra",
         QStringLiteral("%1 %2 px").arg(font.family()).arg(font.pixelSize()).toStdString()},
        {"Cancel", QCoreApplication::translate("QPlatformTheme", "Cancel").toStdString()},
        {"colores", colours(QApplication::palette())},
        // A theme may give a class of widgets colours of its own.
        {"colores de una casilla", colours(QApplication::palette("QLineEdit"))},
    };
}

} // namespace how_shown
