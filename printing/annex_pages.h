#pragma once
// The annex pages of the printout, written in their own files and registered here. The
// report driver calls them in their order; a procedure not registered writes nothing.
//
//   pHoja5                 every printout: the page of annex lists, from page 4; leaves
//                          giHojaActual at its own last page
//   ReporteAnexos1         with annexes: the assistant pages of boxes 103 and 105
//   ReporteAnexos          with annexes: the assistant pages of one box ("317", "328",
//                          "417", "126", "128"), continuing from giHojaActual
//   pDetalleAnexoCasilla   with annexes: the detail pages of box 301, 304, 335 or 337 when
//                          fHojasAnexoCasilla of the box is above 0

#include <functional>
#include <string>

namespace printing {

class ImpRep;

struct AnnexPages {
    std::function<void(ImpRep &)> pHoja5;
    std::function<void(ImpRep &)> ReporteAnexos1;
    std::function<void(ImpRep &, const std::string &xAnexos)> ReporteAnexos;
    std::function<void(ImpRep &, int casilla)> pDetalleAnexoCasilla;
};

// Replaces the registered procedures (an empty member leaves that page out).
void registerAnnexPages(AnnexPages pages);
const AnnexPages &annexPages();

} // namespace printing
