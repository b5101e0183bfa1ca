#pragma once
// The keypad's decimal key. The toolkit marks a key as the keypad's only where its layout gives
// it a keypad symbol; a layout that gives it a plain comma or point (kpdl:comma) types that as
// the main row does, so on X the key is known by its name in the keyboard's map.

class QKeyEvent;

namespace controls {

// True for the keypad's decimal key typing a character, whatever character its layout gives
// it.
bool isKeypadDecimal(const QKeyEvent *event);

} // namespace controls
