#include "printing/annex_pages.h"
#include "printing/printed_annexes.h"

namespace printing {

// Fills an AnnexPages with the four page procedures from printed_annexes.h and registers it,
// replacing any earlier registration.
void pRegistraPaginasAnexos()
{
    AnnexPages pages;
    pages.pHoja5 = pHoja5;
    pages.ReporteAnexos1 = ReporteAnexos1;
    pages.ReporteAnexos = ReporteAnexos;
    pages.pDetalleAnexoCasilla = pDetalleAnexoCasilla;
    registerAnnexPages(std::move(pages));
}

} // namespace printing
