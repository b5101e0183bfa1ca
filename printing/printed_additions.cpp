/*
 * Writes the two pages that reproduce the box-103 and box-105 assistants. ReporteAnexos1 reads the
 * stored amounts of boxes 520 to 545 into one array of cells with fLeeImportes. It prints boxes
 * 520 to 538 on the current page and 539 to 545 with the additions total on the next. It then
 * refills the same array with boxes 546 to 552 and prints the deductions below on that second
 * page. HojaPartidas keeps a running top coordinate, so each title, header and item block stacks
 * under the one before, and kPartidas gives the text of each box in print order.
 */
#include "printing/printed_annexes.h"

#include "printing/printed_annex_util.h"

#include "shell/data_helpers.h"

#include <array>
#include <vector>

namespace printing {

namespace {

using annex::izquierda;
using annex::textOf;

// One item of the box-103 or box-105 assistant: its box and the lines printed for it, the
// description first and then its legal basis.
struct Partida {
    int casilla;
    // Each entry gets its own 270-twip line, and pBloque gives an item at least two lines of
    // height.
    std::vector<const char *> lineas;
};

// Ascending box order is the print order, because pPartidas walks this list and only selects
// entries by box range. Boxes 520 to 545 are the additions and 546 to 552 the deductions, as the
// constants below bound them.
const std::vector<Partida> kPartidas = {
    {520,
     {"Mayor depreciación como consecuencia de revaluaciones ", "voluntarias.",
      "Base Legal : Inc. I) del Artículo 44"}},
    {521,
     {"Depreciaciones de activo fijo en exceso.",
      "Base Legal : Inc f) del Artículo 37, 39 y 40 de la Ley del ",
      "Imp. a la Renta y Artículo 22 del Reglamento"}},
    {522,
     {"Mermas y desmedros de existencias no sustentados.",
      "Base Legal:Inc f) del Artículo 37 de la Ley del Imp.a la Renta"}},
    {523, {"Adiciones por arrendamiento financiero.", "Base Legal : D.Leg 299 y modificatorias"}},
    {524,
     {"La amortización de llaves, marcas,patentes,procedimientos de ",
      "fabricación, juanillos y otros activos intangibles similares.",
      "Base Legal:Inc.g) del Artículo 44 de la Ley del Imp.a la Renta"}},
    {525,
     {"Agregados para lo señalado en el Artículo 63 en empresas de ", "construcción o similares.",
      "Base Legal : Artículo 63 de la Ley del Imp. a la Renta"}},
    {526,
     {"Gastos Personales y de sustento del contribuyente y sus famil.",
      "Base Legal:Inc.a) del Artículo 44 de la Ley de Imp.a la Renta"}},
    {527,
     {"El Impuesto a la Renta.",
      "Base Legal:Inc.b) del Artículo 44 de la Ley del Imp.a la Renta"}},
    {528,
     {"Multas, recargos, intereses moratorios y sanciones.",
      "Base Legal:Inc.c) del Artículo 44 de la Ley del Imp.a la Renta"}},
    {529,
     {"Donaciones y cualquier acto de liberalidad.",
      "Base Legal:Inc.d) del Artículo 44 de la Ley del Imp.a la Renta"}},
    {530,
     {"Sumas Invertidas en adquisición de bienes o mejoras de ",
      "carácter permanente cargado a gastos.",
      "Base Legal : Inc. e) del Artículo 44 y Artículo 41 ", "de la Ley del Imp. a la Renta"}},
    {531,
     {"Las asignaciones destinadas a la constitución de reservas o",
      "provisiones cuya deducción no admite la Ley del Imp.a la Renta",
      "Base Legal:Inc.f) del Artículo 44 de la Ley del Imp.a la Renta"}},
    {532,
     {"Parte que exceda el porcentaje usual de comisiones ",
      "mercantiles originadas en el exterior",
      "Base Legal:Inc.h) del Artículo 44 de la ley del Imp.a la Renta"}},
    {533,
     {"Gastos cuya documentación sustentatoria no cumpla con los ",
      "requisitos y caract. establecidas en el Regl. de Comp. de Pago",
      "Base Legal:Inc j) del Artículo 44 de la Ley del Imp.a la Renta"}},
    {534,
     {"El Impuesto General a las Ventas que grava el retiro de bienes",
      "Base Legal:Inc k) del Artículo 44 de la Ley del Imp.a la Renta"}},
    {535,
     {"Impuesto a la Renta de Terceros asumido por el contribuyente.",
      "Base Legal : Artículo 47 de la Ley del Imp. a la Renta"}},
    {536,
     {"La parte de los intereses que no excede el monto de ",
      "los ingresos por intereses exonerados.",
      "Base Legal:Inc.a) del Artículo 37 de la Ley del Imp.a la Renta"}},
    {537,
     {"Castigos por deudas incobrables que incumplen con", "los requisitos legales.",
      "Base Legal : Inc. i) del Artículo 37 de la Ley del ",
      "Imp. a la Renta  e Inc. g) del Artículo 21 del Reglamento"}},
    {538,
     {"Provisiones por deudas de cobranza dudosa que incumplen con ", "los requisitos legales.",
      "Base Legal : Inc. i) del Artículo 37 de la Ley del  ",
      "Imp. a la Renta e Inc. f) del Artículo 21 del Reglamento"}},
    {539,
     {"Exceso de remuneraciones al Directorio(6% de la ", "utilidad comercial)",
      "Base Legal : Inc. m) del Artículo 37 de la Ley del Imp.",
      "a la Renta e Inc. l) del Artículo 21 del Reglamento"}},
    {540,
     {"Exceso de gastos de Representación (0.5% ingresos  brutos,", "límite 40 UIT)",
      "Base Legal : Inc. q) del Artículo 37 de la Ley del Imp. a la ",
      "Renta e Inc. m) del Artículo 21 del Reglamento"}},
    {541,
     {"Exceso de viáticos cargados a gastos.",
      "Base Legal : Inc. r) del Artículo 37 de la Ley del ",
      "Imp. a la Renta y  Artículo 21 del Reglamento"}},
    {542,
     {"Exceso de Gastos sustentados con boleta de venta.",
      "Base Legal : Artículo 37 de la Ley de Imp. a la Renta e ",
      "Inc. ñ) del Artículo 21 del Reglamento"}},
    {543,
     {"Gastos no devengados cargados a resultados.",
      "Base Legal:Inc.a) del Artículo 57 de la Ley del Imp.a la Renta"}},
    {544,
     {"Gastos de ejercicios anteriores.",
      "Base Legal:Inc.a) del Artículo 57 de la Ley del Imp.a la Renta"}},
    {545, {"Otros"}},
    {546,
     {"Depreciaciones de activo fijo.", "Base Legal : Inc. f) del Artículo 37, 39 y 40 de la ",
      "Ley del Imp. a la Renta y Artículo 22 del Reglamento"}},
    {547,
     {"Deducciones por arrendamiento financiero.",
      "Base Legal : Artículo 19 del D.Leg 299 y D.S. 559-84-EFC"}},
    {548,
     {"La amortización de llaves, marcas,patentes,procedimientos de",
      "fabricación,juanillos y otros activos intangibles similares.",
      "Base Legal :  Inc. g) del Artículo 44 de la Ley del",
      "Imp. a la Renta e Inc. a) del Artículo 25 del Reglamento"}},
    {549,
     {"Deducciones  para lo señalado en el Artículo 63 ",
      "en empresas de construcción o similares.",
      "Base Legal : Artículo 63 de la Ley del Imp. a la ", "Renta  y Artículo 36 del Reglamento"}},
    {550,
     {"Dividendos percibidos.", "Base Legal:Inc.a) del Artículo 25 de la Ley del Imp.a la Renta"}},
    {551,
     {"Ingresos financieros exonerados neto.",
      "Base Legal : Artículo 37 de la Ley del Imp. a la Renta ",
      "e Inc. p) del Artículo 21 del Reglamento"}},
    {552, {"Otros"}},
};

constexpr int kPrimeraAdicion = 520;
constexpr int kUltimaAdicion = 545;
constexpr int kPrimeraDeduccion = 546;
constexpr int kUltimaDeduccion = 552;
// Last addition on the first page; 539 to 545 go to the second. Celdas has 26 cells, enough for
// 520 to 545, and the deductions use only the first seven.
constexpr int kUltimaHoja1 = 538;

using Celdas = std::array<std::string, 26>;

// The stored amounts of the boxes from `desde` to `hasta` into `celdas` (indexed from
// `desde`); returns their sum rounded box by box to whole numbers.
double fLeeImportes(const ImpRep &r, int desde, int hasta, Celdas &celdas)
{
    // Cleared because the same array is reused for the deductions, and a box with no stored row
    // must print as empty rather than keep an addition's text.
    celdas.fill(std::string());
    // The trimmed-RUC filter values come first, then the two box bounds for the two placeholders
    // appended after r.filtro().
    dao::Params params = annex::filtroParamsRucRecortado(r);
    params.emplace_back(desde);
    params.emplace_back(hasta);
    auto rs = annex::baseDatos().OpenRecordset("SELECT * FROM " + r.tabla("DET") + r.filtro()
                                                   + " AND VAL(CASILLA) >= ?"
                                                     " AND VAL(CASILLA) <= ?",
                                               params);
    double total = 0;
    for (; !rs->EOF_(); rs->MoveNext()) {
        // Index relative to `desde`: box 523 read with desde 520 lands in cell 3. A box outside
        // the cells is not stored, but its amount still adds to the total below.
        const int indice = static_cast<int>(numfmt::Val(textOf(rs->field("Casilla")))) - desde;
        // A Null i_valor throws ReportError 94 and stops the printout, as the shared helper
        // documents.
        const std::string valor = annex::requiredText(rs->field("i_valor"));
        if (indice >= 0 && indice < static_cast<int>(celdas.size()))
            celdas[static_cast<std::size_t>(indice)] = numfmt::Format(valor, "#,###,###,##0");
        // Each amount is rounded to whole units before adding. For example, two boxes of 10.6 add
        // up to 22, not 21.2.
        total += numfmt::Val(numfmt::Format(valor, "#########0"));
    }
    rs->Close();
    return total;
}

// Lays out one page of item blocks from top to bottom. m_t is the top of the next block, and each
// method draws below it and moves it down. The page number is fixed for the object's life, so a
// new page needs a new HojaPartidas.
class HojaPartidas {
public:
    HojaPartidas(ImpRep &r, int pagina) : m_r(r), m_pagina(pagina) {}

    void pTitulo(const char *titulo)
    {
        // Title text sits 50 below its frame's top, and it is the only bold text on these pages.
        m_r.pGrabaPos(300, m_t + 50, titulo, true, 9, m_pagina);
        m_r.pGrabaCuadro(150, m_t, 11000, m_t + 270, m_pagina);
        m_t += 270;
        // A zero-height box draws a single rule across the page at the new top.
        m_r.pGrabaCuadro(150, m_t, 11000, m_t, m_pagina);
    }

    void pCabeceraMonto()
    {
        // This header frames only the amount column (8900 to 11000), so the description area is
        // left open.
        m_r.pGrabaPos(9400, m_t + 50, "    Monto", true, 8, m_pagina);
        m_r.pGrabaCuadro(8900, m_t, 11000, m_t + 270, m_pagina);
        m_t += 270;
    }

    void pBloque(const std::vector<const char *> &lineas, const std::string &importe)
    {
        const int n = static_cast<int>(lineas.size());
        // At least two lines high: a one-line item or a total gets 540, and a four-line item gets
        // 1080.
        const int alto = 270 * (n > 2 ? n : 2);
        for (int k = 0; k < n; ++k) {
            m_r.pGrabaPos(300, m_t + 50 + 270 * k, lineas[static_cast<std::size_t>(k)], false, 8,
                          m_pagina);
        }
        m_r.pGrabaCuadro(150, m_t, 11000, m_t + alto, m_pagina);
        // The amount is right-justified in 16 characters on the first line of the block, then
        // framed alone inside the full-width row frame.
        m_r.pGrabaPos(9000, m_t + 50, izquierda(importe, 16), false, 8, m_pagina);
        m_r.pGrabaCuadro(8900, m_t, 11000, m_t + alto, m_pagina);
        m_t += alto;
    }

    void pPartidas(int desde, int hasta, int primera, const Celdas &celdas)
    {
        for (const Partida &p : kPartidas) {
            if (p.casilla < desde || p.casilla > hasta)
                continue;
            // Cell index is relative to `primera`, the box the cells were read from: box 540 with
            // primera 520 uses cell 20.
            const std::string &celda = celdas[static_cast<std::size_t>(p.casilla - primera)];
            // The cell already holds text formatted with thousands separators, which is formatted
            // again with this mask. An empty cell is passed as is.
            pBloque(p.lineas, numfmt::Format(celda, "###,###,###,##0"));
        }
    }

    void pTotal(const char *etiqueta, double total)
    {
        // A total is a one-line block, so it gets the two-line minimum of 540.
        pBloque({etiqueta}, numfmt::Format(total, "###,###,###,##0"));
    }

private:
    ImpRep &m_r;
    int m_pagina;
    // The first block starts 300 down the page.
    int m_t = 300;
};

} // namespace

void ReporteAnexos1(ImpRep &r)
{
    Celdas celdas;
    // This total covers all of 520 to 545, including the boxes printed on the second page.
    const double totalAdiciones = fLeeImportes(r, kPrimeraAdicion, kUltimaAdicion, celdas);

    HojaPartidas hoja1(r, r.giHojaActual);
    hoja1.pTitulo("I.-  ASISTENTE DE LA CASILLA 103 (Adiciones para determinar la Renta "
                  "Imponible)");
    hoja1.pCabeceraMonto();
    hoja1.pPartidas(kPrimeraAdicion, kUltimaHoja1, kPrimeraAdicion, celdas);

    // Advances the shared page counter and writes the new-page marker at (0, 0) on that page
    // before anything else is written to it.
    fIncrementa(r.giHojaActual, 1);
    r.pGrabaPos(0, 0, markup::kNuevaHoja, false, 8, r.giHojaActual);
    // A fresh HojaPartidas, so the second page starts again at 300, with no title, under the
    // amount header.
    HojaPartidas hoja2(r, r.giHojaActual);
    hoja2.pCabeceraMonto();
    // `primera` stays kPrimeraAdicion because the cells still hold the additions read from box
    // 520.
    hoja2.pPartidas(kUltimaHoja1 + 1, kUltimaAdicion, kPrimeraAdicion, celdas);
    hoja2.pTotal("TOTAL ADICIONES", totalAdiciones);

    // This must come after the additions are printed, because it clears and refills the cells they
    // were read from.
    const double totalDeducciones = fLeeImportes(r, kPrimeraDeduccion, kUltimaDeduccion, celdas);
    // The deductions title follows directly below the additions total on the same page.
    hoja2.pTitulo("II.-  ASISTENTE DE LA CASILLA 105 (Deducciones para determinar la Renta "
                  "Imponible)");
    hoja2.pCabeceraMonto();
    hoja2.pPartidas(kPrimeraDeduccion, kUltimaDeduccion, kPrimeraDeduccion, celdas);
    hoja2.pTotal("TOTAL DEDUCCIONES", totalDeducciones);
}

} // namespace printing
