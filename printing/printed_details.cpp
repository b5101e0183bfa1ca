/*
 * Prints the detail listing of one box of the annexes: each record of the F863CASEF table that
 * matches the report filter and the box number becomes one row holding document type, document
 * number, name and balance. A sheet takes at most 50 rows, and each new sheet opens with the box
 * heading. The last sheet used is written back to r.giHojaActual, so later printing continues
 * after it.
 */
#include "printing/printed_annexes.h"

#include "printing/printed_annex_util.h"

namespace printing {

namespace {

using annex::derecha;
using annex::izquierda;
using annex::requiredText;
using annex::textOf;

// Rows per sheet; the 51st record opens the next sheet.
constexpr int kLineasPorHoja = 50;

// Writes markup::kNuevaHoja at the origin of sheet pagina, then the pCabeceraAnexoCasilla heading
// with the box number.
void pNuevaHojaCasilla(ImpRep &r, int pagina, int casilla)
{
    r.pGrabaPos(0, 0, markup::kNuevaHoja, false, 8, pagina);
    r.pCabeceraAnexoCasilla(300, 350, 8, pagina, casilla);
}

// A natural person's surnames and names cut to 30 characters; else the business name whole.
std::string fNombreDetalle(const dao::Recordset &rs)
{
    if (text::trim(textOf(rs.field("tipo_des"))) == "1") {
        return text::left(textOf(rs.field("des_apellido_p")) + " "
                              + textOf(rs.field("des_apellido_m")) + " "
                              + textOf(rs.field("des_nombres")),
                          30);
    }
    return requiredText(rs.field("des_razon"));
}

} // namespace

void pDetalleAnexoCasilla(ImpRep &r, int casilla)
{
    int pagina = r.giHojaActual + 1;
    pNuevaHojaCasilla(r, pagina, casilla);
    // Each row adds 270 before printing, so the first row sits at 890 and the 50th at 14120.
    int y = 620;

    dao::Params params = annex::filtroParamsRucRecortado(r);
    params.emplace_back(casilla);
    auto rs = annex::baseDatos().OpenRecordset("SELECT * FROM " + r.tabla("F863CASEF") + r.filtro()
                                                   + " AND VAL(CASILLA) = ?",
                                               params);
    int lineas = 0;
    for (; !rs->EOF_(); rs->MoveNext()) {
        ++lineas;
        if (lineas > kLineasPorHoja) {
            ++pagina;
            pNuevaHojaCasilla(r, pagina, casilla);
            y = 620;
            // The record that overflowed is the first row of the new sheet, hence 1 and not 0.
            lineas = 1;
        }
        y += 270;
        const std::string tipo = r.fTipoDocCorto(textOf(rs->field("Tipo_doc")));
        const std::string nroDoc = requiredText(rs->field("nro_doc"));
        const std::string nombre = fNombreDetalle(*rs);
        const std::string saldo = requiredText(rs->field("saldo"));
        r.pGrabaPos(250, y, derecha(tipo, 12), false, 8, pagina);
        r.pGrabaPos(2500, y, derecha(nroDoc, 15), false, 8, pagina);
        r.pGrabaPos(4800, y, derecha(nombre, 30), false, 8, pagina);
        r.pGrabaPos(9400, y, izquierda(numfmt::Format(saldo, "###,###,###,###"), 15), false, 8,
                    pagina);
    }
    rs->Close();
    r.giHojaActual = static_cast<std::int16_t>(pagina);
}

} // namespace printing
