#include "platform/look/toolkit_look.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

#include <cstdlib>

namespace look {

namespace {

const char kPlatformTheme[] = "QT_QPA_PLATFORMTHEME";
const char kStyleOverride[] = "QT_STYLE_OVERRIDE";

std::optional<std::string> takeVariable(const char *name)
{
    const char *value = std::getenv(name);
    if (!value)
        return std::nullopt;
    std::string kept = value;
    unsetenv(name);
    return kept;
}

void putBack(const char *name, const std::optional<std::string> &value)
{
    if (value)
        setenv(name, value->c_str(), 1);
}

} // namespace

ToolkitLook::ToolkitLook()
    : m_platformTheme(takeVariable(kPlatformTheme))
    , m_styleOverride(takeVariable(kStyleOverride))
{
    // Without the desktop's settings the toolkit asks for no theme but its plain built-in one,
    // whatever XDG_CURRENT_DESKTOP names and whichever theme plugins are installed.
    QGuiApplication::setDesktopSettingsAware(false);
}

ToolkitLook::~ToolkitLook()
{
    restoreSession();
}

void ToolkitLook::started()
{
    applyScreenLook();
    restoreSession();
}

void ToolkitLook::restoreSession()
{
    if (m_restored)
        return;
    m_restored = true;
    putBack(kPlatformTheme, m_platformTheme);
    putBack(kStyleOverride, m_styleOverride);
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
