#pragma once
// Registers the six box assistants with the screen dispatcher under their keys. The program
// calls it once at start-up, before the main window is created.

void pRegistraAsistentes();
