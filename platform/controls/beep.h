#pragma once
// The platform's warning sound, for a key a control refuses: nothing the clerk types is
// dropped without a sound.

namespace controls {

void Beep();
// How many sounds the program has made; tests compare it before and after a key.
int beepCount();

} // namespace controls
