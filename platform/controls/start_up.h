#pragma once
// What a program with screens installs on its application before the first screen shows: the
// screens' look, the toolkit's texts in Spanish and the keyboard's filters, in that order. The
// program's start-up and the tests' application share this one step, so that the tests run the
// program's own.

namespace controls {

// Once the application exists; later calls change nothing.
void installScreenRules();

} // namespace controls
