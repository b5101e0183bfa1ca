#pragma once
// Whether a program can show its windows: on the X11 display that DISPLAY names, where the
// host window is looked for too. Told before the toolkit starts, which would end the program
// with an abort and a text in English.

#include <string>

// What `program` says on standard error before it ends with status 1, when it cannot show its
// windows ("" when it can, or when QT_QPA_PLATFORM names the toolkit's offscreen or minimal
// platform, which need no display).
std::string displayProblem(const std::string &program);
