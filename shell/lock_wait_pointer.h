#pragma once
// While a statement of rentform waits for another program's lock, the mouse pointer is the
// hourglass; it goes back when the program returns to its event loop. The screens are drawn
// as they stand when the wait begins: a question answered just before it is gone from view.
// A wait that passes a second is also told on the terminal (standard error, or `err`).

#include <iosfwd>

void pRelojEnEsperas();
void pRelojEnEsperas(std::ostream &err);
