#pragma once
// Reads the display itself, apart from the toolkit (kept apart: Xlib's macros clash with the
// test framework's names).

#include <cstdint>
#include <optional>

// The colour shown at (x, y) of the screen of the display named by DISPLAY, as 0xRRGGBB;
// nullopt when it cannot be read.
std::optional<std::uint32_t> screenColourAt(int x, int y);
