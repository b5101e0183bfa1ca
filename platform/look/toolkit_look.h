#pragma once
// The screens are laid out in fixed pixels and colours for one base style and its light
// palette: they keep both whatever the desktop's colour scheme, platform theme or style
// override, so that no text is drawn in its own background's colour and no caption is cut.
// Every program that shows a window starts its toolkit through here.

#include "platform/runtime/held_variable.h"

class QPalette;
class QStyle;

namespace look {

// Held around the application's construction. The toolkit then takes no colours, fonts or
// native dialogs from the desktop (a dark scheme, a theme plugin) and no style from
// QT_STYLE_OVERRIDE, which would also print its own warning in English for a style that is
// not installed.
class ToolkitLook {
public:
    ToolkitLook();

    // Once the application stands: the base style and the screens' palette become the
    // application's, and the session gets its own settings back, so that a viewer the program
    // opens keeps the desktop's look.
    void started();

private:
    HeldVariable m_platformTheme;
    HeldVariable m_styleOverride;
};

// A new copy of the base style the screens were measured with.
QStyle *createBaseStyle();
// The base style's standard light palette.
const QPalette &screenPalette();
// Makes `style`, built over the base style, and the screens' palette the application's; with
// no style, the base style itself.
void applyScreenLook(QStyle *style = nullptr);

} // namespace look
