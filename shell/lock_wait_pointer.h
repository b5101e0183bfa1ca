#pragma once
// While a statement of rentform waits for another program's lock, the mouse pointer is the
// hourglass; it goes back when the program returns to its event loop.

void pRelojEnEsperas();
