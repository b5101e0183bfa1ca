#pragma once
// Registers the text import screens with the screen dispatcher ("frmImportarU41",
// "frasiscasillasefimp"). The program's main calls it once, before the main window.

namespace imports {
void pRegistraImportaciones();
}
