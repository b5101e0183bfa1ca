#pragma once
// The screen dispatcher's registrations last as long as the process: a fixture that registers
// screens drops them again, so that the next case finds none registered, as a fresh process
// does, and no factory outlives what it points to.

#include "shell/dispatcher.h"

namespace test_support {

inline void dropDispatchedScreens()
{
    for (const char *clave :
         {"frmAnexo103", "frmAnexo105", "frmanexo126", "frmanexo131", "frmanexo317A",
          "frmanexo328B", "frasiscasillasef", "frasiscasillasefing", "frasiscasillasefimp",
          "frmRetDistribucionUtil", "frmImportarU41", "frmNoDomic", "frmAsistGastosSujRet",
          "frmGastosNoDomDet", "frmInverExtranjero", "frmFideicomiso", "frmDetVehiculos"})
        pRegistraAnexo(clave, nullptr);
    pRegistraDeclaracion(nullptr);
    pRegistraTipoImpresion(nullptr);
    pRegistraPreview(nullptr);
}

// Drops them as it goes, however the case ends.
struct DispatchedScreensDropped {
    DispatchedScreensDropped() = default;
    DispatchedScreensDropped(const DispatchedScreensDropped &) = delete;
    DispatchedScreensDropped &operator=(const DispatchedScreensDropped &) = delete;
    ~DispatchedScreensDropped() { dropDispatchedScreens(); }
};

} // namespace test_support
