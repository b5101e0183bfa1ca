#pragma once
// The annex pages of the printout: the annex lists that every printout carries, the pages
// that reproduce the box assistants and the detail lines of the financial-statement boxes.
// Each writes into the report of the ImpRep it is given and continues its page counter
// (giHojaActual). They read the live tables, or the sent copies with the correlative.

#include <string>

namespace printing {

class ImpRep;

// From page 4: prior-year losses, non-domiciled beneficiaries, and, when the page estimate
// found rows, the profit distribution and the vehicles. Leaves giHojaActual at its last page.
void pHoja5(ImpRep &r);
// Two pages: the items of the box-103 assistant, then those of the box-105 assistant.
// Starts on page giHojaActual and leaves it one higher.
void ReporteAnexos1(ImpRep &r);
// The assistant page of one box: "317", "328", "417" (with 428) and "126" begin a page;
// "128" writes on the page of "126". Any other value writes nothing.
void ReporteAnexos(ImpRep &r, const std::string &xAnexos);
// The detail lines of box 301, 304, 335 or 337, fifty to a page, from giHojaActual + 1.
void pDetalleAnexoCasilla(ImpRep &r, int casilla);

// Hands the procedures above to the report driver. The program calls it once at start-up.
void pRegistraPaginasAnexos();

} // namespace printing
