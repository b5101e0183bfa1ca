/*
 * Plays the toolkit's warning sound and counts each one for tests.
 */
#include "platform/controls/beep.h"

#include <QApplication>

namespace controls {

namespace {
int g_beeps = 0;
} // namespace

void Beep()
{
    ++g_beeps;
    QApplication::beep();
}

int beepCount()
{
    return g_beeps;
}

} // namespace controls
