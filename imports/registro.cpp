/*
 * Registers the two text import screens with the dispatcher; each factory call makes a new screen.
 */
#include "imports/registro.h"

#include "imports/frmimportartexto.h"
#include "shell/dispatcher.h"

namespace imports {

void pRegistraImportaciones()
{
    pRegistraAnexo("frmImportarU41", [] { return std::make_unique<frmImportarU41>(); });
    pRegistraAnexo("frasiscasillasefimp", [] { return std::make_unique<frmImportarCasEF>(); });
}

} // namespace imports
