#include "platform/look/toolkit_look.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

namespace look {

ToolkitLook::ToolkitLook()
    : m_platformTheme("QT_QPA_PLATFORMTHEME", nullptr)
    , m_styleOverride("QT_STYLE_OVERRIDE", nullptr)
{
    // Without the desktop's settings the toolkit asks for no theme but its plain built-in one,
    // whatever XDG_CURRENT_DESKTOP names and whichever theme plugins are installed.
    QGuiApplication::setDesktopSettingsAware(false);
}

void ToolkitLook::started()
{
    applyScreenLook();
    m_platformTheme.restore();
    m_styleOverride.restore();
}

QStyle *createBaseStyle()
{
    return QStyleFactory::create(QStringLiteral("Fusion"));
}

const QPalette &screenPalette()
{
    static const QPalette palette = [] {
        QStyle *base = createBaseStyle();
        QPalette p = base->standardPalette();
        delete base;
        return p;
    }();
    return palette;
}

void applyScreenLook(QStyle *style)
{
    QApplication::setStyle(style ? style : createBaseStyle());
    QApplication::setPalette(screenPalette());
}

} // namespace look
