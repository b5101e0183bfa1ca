#pragma once
// Registers the print chooser and the report viewer with the dispatcher's openers. The
// program's main calls it once, before the main window is created.

void pRegistraImpresion();
