#pragma once
// Registers the annex entry screens and their two lists with the screen dispatcher. The
// program's main calls it once, before the main window is created.

namespace anexo {

void pRegistraAnexos();

} // namespace anexo
