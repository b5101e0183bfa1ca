/*
 * Runs the look, Spanish texts and keyboard installers in turn; a failed translation load is
 * ignored and the toolkit's texts stay English.
 */
#include "platform/controls/start_up.h"

#include "platform/controls/keyboard.h"
#include "platform/controls/screen_compat.h"
#include "platform/controls/spanish_texts.h"

namespace controls {

void installScreenRules()
{
    installScreenLook();
    installSpanishTexts();
    installKeyboard();
}

} // namespace controls
