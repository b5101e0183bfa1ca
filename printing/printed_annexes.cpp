/*
 * Writes the annex lists that start on page 4: the prior-year losses in two column pairs, the
 * non-domiciled beneficiaries with their totals, and, when ImpRep's flags are set, the profit
 * distribution and the vehicles. pHoja5 passes one page counter by reference through the list
 * writers. Each writer adds pages as its rows overflow, and the final count goes back into
 * giHojaActual. Each list reads one table through r.tabla, r.filtro and r.filtroParams, and writes
 * texts and frames through pGrabaPos and pGrabaCuadro.
 */
#include "printing/printed_annexes.h"

#include "db/names.h"
#include "printing/printed_annex_util.h"

#include "shell/data_helpers.h"

namespace printing {

namespace {

using annex::derecha;
using annex::izquierda;
using annex::textOf;

// Font size of every text on these pages.
constexpr int kTamano = 8;

struct Texto {
    int x;
    int y;
    const char *texto;
};

struct Marco {
    int x1;
    int y1;
    int x2;
    int y2;
};

// The heading of one column pair of the loss list, `offset` twips to the right.
void pCabeceraPerdidas(ImpRep &r, int offset, int pagina)
{
    r.pGrabaPos(200 + offset, 620, "   Año", false, kTamano, pagina);
    // The heading frame runs from 570 to 1380, three text lines tall, and the year rows start at
    // its bottom.
    r.pGrabaCuadro(150 + offset, 570, 1350 + offset, 1380, pagina);
    r.pGrabaPos(1700 + offset, 620, "Importe consignado", false, kTamano, pagina);
    r.pGrabaPos(1700 + offset, 890, "en la DDJJ anual", false, kTamano, pagina);
    r.pGrabaCuadro(1350 + offset, 570, 3800 + offset, 1380, pagina);
}

void pPerdidas(ImpRep &r, int pagina)
{
    r.pGrabaPos(300, 350, "PERDIDA TRIBUTARIA COMPENSABLE DE EJERCICIOS ANTERIORES", true, kTamano,
                pagina);
    r.pGrabaCuadro(150, 300, 11000, 570, pagina);
    pCabeceraPerdidas(r, 0, pagina);

    auto rs = annex::baseDatos().OpenRecordset("SELECT * FROM " + r.tabla("F863PTCEA") + r.filtro()
                                                   + " ORDER BY ANHO",
                                               r.filtroParams());
    // The form has room for ten years.
    for (int k = 1; k <= 10 && !rs->EOF_(); ++k, rs->MoveNext()) {
        // Years 1 to 5 fill the left pair and 6 to 10 the right pair, 4000 over. The right heading
        // is drawn only when a sixth row exists.
        const int offset = k <= 5 ? 0 : 4000;
        if (k == 6)
            pCabeceraPerdidas(r, offset, pagina);
        // Rows restart at the top for the right pair. For k = 7, (7 − 1) % 5 = 1, which gives 1380
        // + 270 = 1650, the same row as k = 2.
        const int marco = 1380 + 270 * ((k - 1) % 5);
        r.pGrabaPos(250 + offset, marco + 50, izquierda(textOf(rs->field("Anho")), 8), false,
                    kTamano, pagina);
        r.pGrabaCuadro(150 + offset, marco, 1350 + offset, marco + 270, pagina);
        const std::string importe = numfmt::Format(textOf(rs->field("Importe")),
                                                   "###,###,###,##0");
        r.pGrabaPos(2100 + offset, marco + 50, izquierda(importe, 15), false, kTamano, pagina);
        r.pGrabaCuadro(1350 + offset, marco, 3800 + offset, marco + 270, pagina);
    }
    rs->Close();
}

void pCabeceraNoDomiciliados(ImpRep &r, int pagina)
{
    // Fixed position below the loss list, whose fifth row ends at 1380 + 5 × 270 = 2730.
    r.pGrabaPos(300, 2790,
                "GASTOS REALIZADOS CON NO DOMICILIADOS DEDUCIBLES DE LA RENTA NETA IMPONIBLE",
                true, kTamano, pagina);
    r.pGrabaCuadro(150, 2740, 11000, 3010, pagina);

    // Texts and frames alternate in the order the heading is drawn.
    struct Registro {
        // Picks which of the two members is drawn; the other stays value-initialized.
        bool esMarco;
        Texto texto;
        Marco marco;
    };
    const Registro registros[] = {
        {false, {700, 3060, "Beneficiario"}, {}},
        {true, {}, {150, 3010, 3350, 3550}},
        {false, {6500, 3060, "Domicilio"}, {}},
        {true, {}, {3350, 3010, 11000, 3550}},
        {true, {}, {3350, 3280, 11000, 3550}},
        {true, {}, {3350, 3280, 6500, 3550}},
        {false, {4400, 3330, "Pais"}, {}},
        {false, {8100, 3330, "Dirección"}, {}},
        {true, {}, {1500, 3550, 9300, 4630}},
        {false, {1900, 3600, "Identificación Tributaria"}, {}},
        {true, {}, {1500, 3550, 5000, 4090}},
        {false, {5500, 3600, "Gastos y/o costo Anual (solo"}, {}},
        {false, {6200, 3870, "mayores a S/.9,300)"}, {}},
        {false, {9450, 3870, "Monto Retenido"}, {}},
        {true, {}, {1500, 4090, 9300, 4630}},
        {true, {}, {1500, 4090, 3000, 4630}},
        {false, {2000, 4140, "Tipo"}, {}},
        {false, {1750, 4410, "Documento"}, {}},
        {false, {3350, 4140, "Nro. Documento"}, {}},
        {true, {}, {1500, 4090, 5000, 4630}},
        {true, {}, {1500, 4090, 7200, 4630}},
        {false, {5450, 4140, "No Sujeto a"}, {}},
        {false, {5450, 4410, "Retención S/."}, {}},
        {false, {7700, 4140, "Sujeto a"}, {}},
        {false, {7700, 4410, "Retención"}, {}},
        {true, {}, {9300, 3550, 11000, 4630}},
    };
    // Draws in array order. Several frames overlap and share edges, so each line is drawn as many
    // times as frames contain it.
    for (const Registro &reg : registros) {
        if (reg.esMarco)
            r.pGrabaCuadro(reg.marco.x1, reg.marco.y1, reg.marco.x2, reg.marco.y2, pagina);
        else
            r.pGrabaPos(reg.texto.x, reg.texto.y, reg.texto.texto, false, kTamano, pagina);
    }
}

// The amount as the totals add it: rounded to whole units, an empty amount adding 0.
double fImporteEntero(const std::string &importe)
{
    return numfmt::Val(numfmt::Format(importe, "##############0"));
}

void pNoDomiciliados(ImpRep &r, int &pagina)
{
    pCabeceraNoDomiciliados(r, pagina);

    auto rs = annex::baseDatos().OpenRecordset("SELECT * FROM " + r.tabla("F863NODOMIC")
                                                   + r.filtro() + " ORDER BY BENEFICIARIO",
                                               r.filtroParams());
    double totalNoRetencion = 0;
    double totalRetencion = 0;
    double totalRetenido = 0;
    int y = 4140; // text line of the first line of the last row written
    int n = 0;
    for (; !rs->EOF_(); rs->MoveNext()) {
        ++n;
        // Thirteen rows under the heading, then 24 a page without it.
        if (n == 14 || (n > 14 && (n - 14) % 24 == 0)) {
            // Row 14 opens a new page, and so does every 24th row after it (38, 62 and so on). y
            // is reset so that, after the += 540, the row lands at 620.
            ++pagina;
            r.pGrabaPos(0, 0, markup::kNuevaHoja, false, kTamano, pagina);
            y = 80;
        }
        // Each row takes two text lines, 540 in all: the names go at y, and the documents and
        // amounts at y + 270. The first row is at 4680, under the heading that ends at 4630.
        y += 540;
        // The country code is replaced by its name through fParametro, and the name is padded to
        // 25 like the other texts on this line.
        const std::string pais = fParametro(db::param::paises, textOf(rs->field("cod_pais")), 27,
                                            1);
        r.pGrabaPos(250, y, derecha(textOf(rs->field("Beneficiario")), 25), false, kTamano,
                    pagina);
        r.pGrabaPos(3400, y, derecha(pais, 25), false, kTamano, pagina);
        r.pGrabaPos(6700, y, derecha(textOf(rs->field("direccion")), 30), false, kTamano, pagina);

        const int y2 = y + 270;
        const std::string noRetencion = textOf(rs->field("No_retencion"));
        const std::string retencion = textOf(rs->field("retencion"));
        const std::string retenido = textOf(rs->field("mto_retenido"));
        r.pGrabaPos(1500, y2, derecha(textOf(rs->field("Tipo_doc")), 15), false, kTamano, pagina);
        r.pGrabaPos(3200, y2, derecha(textOf(rs->field("nro_doc")), 15), false, kTamano, pagina);
        const struct {
            int x;
            const std::string &importe;
        } importes[] = {{5300, noRetencion}, {7300, retencion}, {9100, retenido}};
        for (const auto &i : importes) {
            // Amounts are right-justified in 15 characters, each in its own column. The totals use
            // the same x positions.
            r.pGrabaPos(i.x, y2, izquierda(numfmt::Format(i.importe, "###,###,###,###"), 15),
                        false, kTamano, pagina);
        }
        // The totals add each amount rounded to whole units, rather than the printed text.
        totalNoRetencion += fImporteEntero(noRetencion);
        totalRetencion += fImporteEntero(retencion);
        totalRetenido += fImporteEntero(retenido);
    }
    rs->Close();

    // Totals go one blank line below the last row's second line. With no rows, y stays 4140, so
    // the totals land at 4140 + 270 + 540 = 4950.
    const int yTotal = y + 270 + 540;
    r.pGrabaPos(300, yTotal, "TOTALES:", false, kTamano, pagina);
    const struct {
        int x;
        double total;
    } totales[] = {{5300, totalNoRetencion}, {7300, totalRetencion}, {9100, totalRetenido}};
    for (const auto &t : totales) {
        r.pGrabaPos(t.x, yTotal, izquierda(numfmt::Format(t.total, "###,###,###,##0"), 15), false,
                    kTamano, pagina);
    }
}

// The name of a profit-distribution row: a natural person's surnames and names, else the
// business name, cut to 23 characters.
std::string fNombreDistribucion(const dao::Recordset &rs)
{
    std::string nombre;
    // Type "1", after trimming, selects the surnames-and-names form. Any other value, including an
    // empty one, uses des_razon.
    if (text::trim(textOf(rs.field("tipo_des"))) == "1") {
        nombre = textOf(rs.field("des_apellido_p")) + " " + textOf(rs.field("des_apellido_m"))
                 + " " + textOf(rs.field("des_nombres"));
    } else {
        nombre = textOf(rs.field("des_razon"));
    }
    return text::left(nombre, 23);
}

void pDistribucion(ImpRep &r, int &pagina)
{
    // The distribution list starts on a page of its own after the non-domiciled list.
    ++pagina;
    r.pGrabaPos(0, 0, markup::kNuevaHoja, false, kTamano, pagina);
    r.pCabeceraDistribucion(300, 350, kTamano, pagina);

    auto rs = annex::baseDatos().OpenRecordset("SELECT * FROM " + r.tabla("F863REDUIT")
                                                   + r.filtro(),
                                               r.filtroParams());
    int filas = 0;
    for (; !rs->EOF_(); rs->MoveNext()) {
        ++filas;
        // Fifty rows to a page. The 51st starts a new page, with its heading, and becomes row 1
        // there, so row 50 sits at 890 + 49 × 270 = 14120.
        if (filas > 50) {
            ++pagina;
            r.pGrabaPos(0, 0, markup::kNuevaHoja, false, kTamano, pagina);
            r.pCabeceraDistribucion(300, 350, kTamano, pagina);
            filas = 1;
        }
        const int y = 890 + 270 * (filas - 1);
        const std::string tipo = r.fTipoDocCorto(textOf(rs->field("tipo_doc")));
        r.pGrabaPos(190, y, derecha(tipo, 12), false, kTamano, pagina);
        r.pGrabaPos(1400, y, derecha(textOf(rs->field("nro_doc")), 15), false, kTamano, pagina);
        r.pGrabaPos(3000, y, derecha(fNombreDistribucion(*rs), 23), false, kTamano, pagina);
        // Dates are converted from the stored "yyyy-mm-dd" form to "dd/mm/yyyy", and any other
        // text prints unchanged.
        r.pGrabaPos(5300, y, izquierda(annex::fechaDMA(textOf(rs->field("fec_dist_div"))), 11),
                    false, kTamano, pagina);
        r.pGrabaPos(6600, y,
                    izquierda(numfmt::Format(textOf(rs->field("mto_imp_base")), "###,###,###,###"),
                              15),
                    false, kTamano, pagina);
        // The withheld amount keeps two decimals, so it is padded to 18 rather than 15.
        r.pGrabaPos(
            8200, y,
            izquierda(numfmt::Format(textOf(rs->field("mto_retenc")), "###,###,###,###.##"), 18),
            false, kTamano, pagina);
        r.pGrabaPos(10050, y, izquierda(annex::fechaDMA(textOf(rs->field("fec_pago"))), 11), false,
                    kTamano, pagina);
    }
    rs->Close();
}

} // namespace

void pHoja5(ImpRep &r)
{
    // The annex lists begin on page 4 whatever pages came before.
    int pagina = 4;
    // The page marker comes first, so the loss list starts on page 4.
    r.pGrabaPos(0, 0, markup::kNuevaHoja, false, kTamano, pagina);
    pPerdidas(r, pagina);
    pNoDomiciliados(r, pagina);
    // Each optional list starts on its own new page. For the vehicles, the counter is raised
    // before pAnexoTabla writes on that page.
    if (r.gbHayRetenciones)
        pDistribucion(r, pagina);
    if (r.gbHayVehiculos) {
        ++pagina;
        r.pAnexoTabla("F863VEHIC", "DECLARACION DE IDENTIFICACION DE VEHICULOS", pagina);
    }
    // Stored back so the pages written after the annexes continue from the last page used here.
    r.giHojaActual = static_cast<std::int16_t>(pagina);
}

} // namespace printing
