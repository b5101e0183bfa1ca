/*
 * Reproduces the box assistants on printed pages: the monthly payment tables of boxes 126 and 128,
 * and the fixed-asset movement tables of boxes 317, 328, 417 and 428. ReporteAnexos picks the
 * section from a box name. For each box but 128 it opens a new page through fNuevaHoja and passes
 * that page to a writer. The payment writers read one ACTA row per month with fLeeMeses. The asset
 * writers are table-driven: a Seccion lists its blocks, pSeccion reads all their columns for the
 * nine asset classes with fLeeSeccion, and pBloque draws each block below the previous one.
 */
#include "printing/printed_annexes.h"

#include "printing/printed_annex_util.h"

#include "shell/data_helpers.h"

#include <array>
#include <cmath>
#include <vector>

namespace printing {

namespace {

using annex::izquierda;
using annex::textOf;

constexpr int kTamano = 8;
// Whole numbers with thousands separators, used for the amounts and totals of both payment and
// asset tables.
constexpr const char *kMiles = "#,###,###,##0";

// ---------------------------------------------------------------------------------------
// Payment assistants (boxes 126 and 128)

struct MesPago {
    std::string etiqueta;
    // With soloSaldo only the first is filled, and the rest stay empty.
    std::array<std::string, 4> importes; // saluti, compen, otrcre, pago_r
    // Defaults of "0", so a month without a row prints 0 and adds nothing to the grand total.
    std::string total = "0";
    std::string actualizado = "0";
};

// Month numbers above 12 are the months of the following year.
std::string fClaveMes(const ImpRep &r, int mes)
{
    // Months 1 to 12 use the period followed by a two-digit month, such as gsPeriodo + "05". Month
    // 14 becomes "2004" + "02".
    if (mes <= 12)
        return r.gsPeriodo + numfmt::ZeroPad(mes, 2);
    return "2004" + numfmt::ZeroPad(mes - 12, 2);
}

std::string fEtiquetaMes(int mes)
{
    // Labels read mm-yyyy: month 5 prints "05-2003", and month 13 prints "01-2004".
    if (mes <= 12)
        return numfmt::Format(static_cast<double>(mes), "#00") + "-2003";
    return numfmt::Format(static_cast<double>(mes - 12), "#00") + "-2004";
}

// The months from `desde` to `hasta` of one kind of payment row, and their adjusted total.
std::vector<MesPago> fLeeMeses(const ImpRep &r, int desde, int hasta, const char *tipoAsist,
                               bool soloSaldo, double &granTotal)
{
    // The query is built once. Each month appends its key and the assistant type after the
    // filter's own parameters.
    const std::string sql = "SELECT * FROM " + r.tabla("ACTA") + r.filtro()
                            + " AND PER_PAG=? AND TIPO_ASIST=?";
    std::vector<MesPago> meses;
    // Reset here, so the caller's starting value is ignored.
    granTotal = 0;
    for (int mes = desde; mes <= hasta; ++mes) {
        dao::Params params = r.filtroParams();
        params.emplace_back(fClaveMes(r, mes));
        params.emplace_back(tipoAsist);
        auto rs = annex::baseDatos().OpenRecordset(sql, params);

        MesPago m;
        m.etiqueta = fEtiquetaMes(mes);
        // Only the first matching row is read, and a month without one keeps its defaults.
        if (!rs->EOF_()) {
            double suma = 0;
            if (soloSaldo) {
                m.importes[0] = numfmt::Format(text::trim(textOf(rs->field("saluti"))), kMiles);
                // The sum is built from the formatted text read back through BoxAmount, so it adds
                // whole units.
                suma = numfmt::BoxAmount(m.importes[0]);
            } else {
                const char *columnas[] = {"saluti", "compen", "otrcre", "pago_r"};
                for (std::size_t i = 0; i < 4; ++i) {
                    m.importes[i] = numfmt::Format(textOf(rs->field(columnas[i])), kMiles);
                    suma += numfmt::BoxAmount(m.importes[i]);
                }
            }
            const dao::Value f = rs->field("factor");
            // A Null factor makes the adjusted amount 0. Otherwise the factor is rounded to four
            // decimals; for example, a total of 1,000 with factor 1.05 gives 1,050.
            const double factor = f.isNull() ? 0.0 : numfmt::RoundDecimal(f.toDouble(), 4);
            m.total = numfmt::Format(suma, kMiles);
            // The adjusted amount multiplies the formatted total, not the raw sum.
            m.actualizado = numfmt::Format(numfmt::BoxAmount(m.total) * factor, kMiles);
        }
        rs->Close();
        granTotal += numfmt::BoxAmount(m.actualizado);
        meses.push_back(std::move(m));
    }
    // A negative grand total prints as 0. The month rows still show their own values.
    if (granTotal < 0)
        granTotal = 0;
    return meses;
}

void pTexto(ImpRep &r, int x, int y, std::string_view texto, bool bold, int pagina)
{
    r.pGrabaPos(x, y, texto, bold, kTamano, pagina);
}

void pAnexo126(ImpRep &r, int pagina)
{
    double granTotal = 0;
    // Months 5 to 16, twelve rows labelled 05-2003 to 04-2004, reading only saluti. The rows end
    // at 1920 + 12 × 270 = 5160, where the total frame starts.
    const std::vector<MesPago> meses = fLeeMeses(r, 5, 16, "7", true, granTotal);

    pTexto(r, 350, 890,
           "VII.-  ASISTENTE DE LA CASILLA 126 (Anticipo Adicional del Impuesto a la Renta)", true,
           pagina);
    r.pGrabaCuadro(300, 840, 11000, 1110, pagina);
    pTexto(r, 370, 1160, "ANTICIPO ADICIONAL DEL IMPUESTO A LA RENTA DEL EJERCICIO 2003", true,
           pagina);
    r.pGrabaCuadro(300, 1110, 11000, 1380, pagina);
    pTexto(r, 350, 1430, " Mes de", false, pagina);
    pTexto(r, 350, 1700, "  Pago", false, pagina);
    r.pGrabaCuadro(300, 1380, 1250, 1920, pagina);
    pTexto(r, 1300, 1430, "Pago Efectivo", false, pagina);
    pTexto(r, 1300, 1700, "Cuota Anticipo", false, pagina);
    r.pGrabaCuadro(1250, 1380, 2900, 1920, pagina);
    pTexto(r, 3100, 1430, "Total Actualizado", false, pagina);
    r.pGrabaCuadro(2900, 1380, 4950, 1920, pagina);
    pTexto(r, 3100, 1700, "al 31/12/2003", false, pagina);
    r.pGrabaCuadro(300, 1380, 4950, 1920, pagina);

    for (std::size_t k = 0; k < meses.size(); ++k) {
        const int marco = 1920 + 270 * static_cast<int>(k);
        pTexto(r, 400, marco + 50, meses[k].etiqueta, false, pagina);
        // The "Pago Efectivo" column shows the month total, which here is saluti alone.
        pTexto(r, 1300, marco + 50, izquierda(meses[k].total, 14), false, pagina);
        pTexto(r, 3250, marco + 50, izquierda(meses[k].actualizado, 14), false, pagina);
        r.pGrabaCuadro(300, marco, 1250, marco + 270, pagina);
        r.pGrabaCuadro(2900, marco, 4950, marco + 270, pagina);
        r.pGrabaCuadro(300, marco, 4950, marco + 270, pagina);
    }

    pTexto(r, 350, 5210, izquierda("TOTAL IMPORTE ACTUALIZADO", 14), true, pagina);
    pTexto(r, 2700, 5210, izquierda(numfmt::Format(granTotal, kMiles), 19), true, pagina);
    r.pGrabaCuadro(300, 5160, 4950, 5430, pagina);
}

void pAnexo128(ImpRep &r, int pagina)
{
    double granTotal = 0;
    // Months 1 to 15, fifteen rows: 8420 + 15 × 270 = 12470, where the total frame starts.
    const std::vector<MesPago> meses = fLeeMeses(r, 1, 15, "4", false, granTotal);

    // Starts at 7340 on the page of box 126, below that section's total, which ends at 5430.
    pTexto(r, 350, 7390,
           "VIII.-  ASISTENTE DE LA CASILLA 128 (Pagos a cuenta mensuales del Ejercicio)", true,
           pagina);
    r.pGrabaCuadro(300, 7340, 11000, 7610, pagina);
    pTexto(r, 370, 7660, "PAGOS A CUENTA DEL IMPUESTO A LA RENTA DEL EJERCICIO 2003", true,
           pagina);
    r.pGrabaCuadro(300, 7610, 11000, 7880, pagina);
    const struct {
        int x;
        const char *linea1;
        const char *linea2; // nullptr: one line only
        int x1;
        int x2;
    } columnas[] = {
        {350, " Mes de", "  Pago", 300, 1250},
        {1300, "Utilización del", "saldo a favor", 1250, 2900},
        {3100, "Compensación", "    SFMB", 2900, 4550},
        {4650, "Otros créditos.", "No incluye IEAN", 4550, 6200},
        {6700, "Monto", "Pagado", 6200, 7750},
        {8250, "Total", nullptr, 7750, 9400},
    };
    for (const auto &c : columnas) {
        pTexto(r, c.x, 7930, c.linea1, false, pagina);
        if (c.linea2)
            pTexto(r, c.x, 8200, c.linea2, false, pagina);
        // Each header column gets its own frame, 540 tall, under the title frames.
        r.pGrabaCuadro(c.x1, 7880, c.x2, 8420, pagina);
    }
    pTexto(r, 9600, 7930, "Actualizado", false, pagina);
    pTexto(r, 9600, 8200, "al 31/12/2003", false, pagina);
    r.pGrabaCuadro(300, 7880, 11000, 8420, pagina);

    for (std::size_t k = 0; k < meses.size(); ++k) {
        const MesPago &m = meses[k];
        const int marco = 8420 + 270 * static_cast<int>(k);
        const int y = marco + 50;
        pTexto(r, 400, y, m.etiqueta, false, pagina);
        // The x positions of saluti, compen, otrcre and pago_r, in the order of importes.
        const int xs[] = {1300, 2950, 4600, 6250};
        for (std::size_t i = 0; i < 4; ++i)
            pTexto(r, xs[i], y, izquierda(m.importes[i], 14), false, pagina);
        pTexto(r, 7900, y, izquierda(m.total, 14), false, pagina);
        pTexto(r, 9500, y, izquierda(m.actualizado, 14), false, pagina);
        // Row frames cover only some column borders; together with the header frames they draw the
        // grid lines.
        r.pGrabaCuadro(300, marco, 1250, marco + 270, pagina);
        r.pGrabaCuadro(2900, marco, 4550, marco + 270, pagina);
        r.pGrabaCuadro(6200, marco, 7750, marco + 270, pagina);
        r.pGrabaCuadro(7750, marco, 9400, marco + 270, pagina);
        r.pGrabaCuadro(300, marco, 11000, marco + 270, pagina);
    }

    pTexto(r, 4650, 12520, izquierda("TOTAL IMPORTE ACTUALIZADO", 14), true, pagina);
    pTexto(r, 9000, 12520, izquierda(numfmt::Format(granTotal, kMiles), 19), true, pagina);
    r.pGrabaCuadro(300, 12470, 11000, 12740, pagina);
}

// ---------------------------------------------------------------------------------------
// Asset-movement assistants (boxes 317, 328, 417 and 428)

// Offsets of a header's text lines from its top.
constexpr int L0 = 50;
constexpr int L1 = 320;
constexpr int L2 = 590;
constexpr int L3 = 860;

// A header record: a text at (x1, H + y1), or, without text, a box (x1, H + y1)-(x2, H + y2).
struct Cabecera {
    // A null text makes the record a box that uses x2 and y2; a text record leaves them 0.
    const char *texto;
    int x1;
    int y1;
    int x2 = 0;
    int y2 = 0;
};

const std::vector<Cabecera> &fCabecera317A()
{
    // Header of the first 317 block. Its lowest boxes end at 1080, which is that block's
    // alturaCabecera.
    static const std::vector<Cabecera> c{
        {"Clase de Activo", 350, L1},
        {"     Fijo", 350, L2},
        {nullptr, 300, 0, 2050, 1080},
        {" Saldos inic.", 2150, L1},
        {"al 01/01/2003", 2150, L2},
        {nullptr, 2050, 0, 3550, 1080},
        {"ADICIONES", 5800, L0},
        {nullptr, 3550, 0, 9550, 270},
        {"  Compras y  ", 3650, L2},
        {"   Mejoras  ", 3650, L3},
        {"   Aportes", 5150, L3},
        {nullptr, 5050, 270, 6550, 1080},
        {" Reorganiz. de Sociedades", 6650, L1},
        {nullptr, 6550, 270, 9550, 540},
        {"    Costo", 6650, L3},
        {nullptr, 6550, 540, 8050, 1080},
        {" Incremento", 8150, L2},
        {" Mayor valor", 8150, L3},
        {nullptr, 8050, 540, 9550, 1080},
    };
    return c;
}

// Records 1 to 12 of the second block, shared by pages 317 and 328.
std::vector<Cabecera> fCabeceraBloque2()
{
    return {
        {"Clase de Activo", 350, L1},  {"     Fijo", 350, L2},
        {nullptr, 300, 0, 2050, 1080}, {"ADICIONES", 2950, L0},
        {nullptr, 2050, 0, 5050, 270}, {nullptr, 2050, 0, 9550, 270},
        {"Incremento ", 2150, L1},     {"por revaluac.", 2150, L2},
        {"voluntaria", 2150, L3},      {nullptr, 2050, 270, 3550, 1080},
        {"    Otras", 3650, L3},       {nullptr, 2050, 270, 5050, 1080},
    };
}

const std::vector<Cabecera> &fCabecera317B()
{
    // Built once, on first use, by appending the 317 retirement and final-balance columns to the
    // shared records.
    static const std::vector<Cabecera> c = [] {
        std::vector<Cabecera> v = fCabeceraBloque2();
        const std::vector<Cabecera> resto{
            {"RETIROS", 6100, L0},
            {nullptr, 5050, 0, 8050, 270},
            {"   Ventas", 5150, L3},
            {"    Otros", 6650, L3},
            {nullptr, 6550, 270, 8050, 1080},
            {"  Saldos   ", 8150, L1},
            {" Finales al ", 8150, L2},
            {" 31/12/2003 ", 8150, L3},
            {nullptr, 8050, 270, 9550, 1080},
        };
        v.insert(v.end(), resto.begin(), resto.end());
        return v;
    }();
    return c;
}

const std::vector<Cabecera> &fCabecera328A()
{
    static const std::vector<Cabecera> c{
        {"Clase de Activo", 350, L1},     {"     Fijo", 350, L2},
        {nullptr, 300, 0, 2050, 1080},    {" Saldos inic.", 2150, L1},
        {"al 01/01/2003", 2150, L2},      {nullptr, 2050, 0, 3550, 1080},
        {"ADICIONES", 8000, L0},          {nullptr, 6550, 0, 11000, 270},
        {"  % Deprec.", 3650, L3},        {nullptr, 3550, 0, 5050, 1080},
        {"De Saldos ", 5150, 620},        {"Iniciales ", 5150, L3},
        {nullptr, 5050, 0, 6550, 1080},   {" Reorganiz. de Sociedades", 8150, L1},
        {"Compras  Mej.", 6650, L2},      {"y Aportes", 6650, L3},
        {nullptr, 6550, 270, 8050, 1080}, {nullptr, 8050, 270, 11000, 540},
        {"   Costo   ", 8150, L2},        {nullptr, 9550, 540, 11000, 1080},
        {" Incremento", 9650, L2},        {" Mayor valor", 9650, L3},
    };
    return c;
}

const std::vector<Cabecera> &fCabecera328B()
{
    static const std::vector<Cabecera> c = [] {
        std::vector<Cabecera> v = fCabeceraBloque2();
        const std::vector<Cabecera> resto{
            {" Total", 5150, L1},
            {"Cargos del", 5150, L2},
            {" periodo", 5150, L3},
            {" Retiros", 6650, L1},
            {"por Ventas", 6650, L2},
            {" y otros", 6650, L3},
            {nullptr, 6550, 270, 8050, 1080},
            {"  Saldos   ", 8150, L1},
            {" Finales al ", 8150, L2},
            {" 31/12/2003 ", 8150, L3},
            {nullptr, 8050, 270, 9550, 1080},
        };
        v.insert(v.end(), resto.begin(), resto.end());
        return v;
    }();
    return c;
}

const std::vector<Cabecera> &fCabeceraSaldoFinal()
{
    // This header is 810 tall, matching the alturaCabecera used by fSeccionSaldoFinal.
    static const std::vector<Cabecera> c{
        {"Clase de Activo", 350, L0},  {"     Fijo", 350, L1},   {nullptr, 300, 0, 2050, 810},
        {" Saldos", 2150, L0},         {"Finales al", 2150, L1}, {"31/12/2003", 2150, L2},
        {nullptr, 2050, 0, 3550, 810},
    };
    return c;
}

struct Clase {
    std::vector<const char *> lineas;
    // Offset of the band from the top of the bands, equal to the sum of the heights before it: 0,
    // 540, 1080, 1890 and so on.
    int arriba;
    int alto;
};

// Nine classes, where index c is CLASEACT c + 1 as fLeeSeccion reads them. Their bands end at 4590
// + 540 = 5130.
const std::array<Clase, 9> kClases = {{
    {{"Terrenos"}, 0, 540},
    {{"Edificios y", "otras construc."}, 540, 540},
    {{"Maquinaria,", "Equipo y otras", "unid. de explot."}, 1080, 810},
    {{"Unidades de", "Transporte"}, 1890, 540},
    {{"Muebles y", "Enseres"}, 2430, 540},
    {{"Equipos Diversos"}, 2970, 540},
    {{"Unidades de", "Reemplazo"}, 3510, 540},
    {{"Unidades", "por recibir"}, 4050, 540},
    {{"Trabajos", "en curso"}, 4590, 540},
}};

// Bottom of the last class band, measured from the top of the bands.
constexpr int kFinBandas = 5130;

struct Columna {
    const char *nombre;
    int x;
    // A retirement prints as its absolute value in parentheses, and only when the cell is not
    // empty.
    bool retiro = false;
    // A rate prints with two decimals instead of kMiles.
    bool tasa = false;
};

struct Bloque {
    const std::vector<Cabecera> *cabecera;
    int alturaCabecera;
    // The x pairs framed in each class band.
    std::vector<std::pair<int, int>> cajas;
    std::vector<Columna> columnas;
    // When set, the first line of the machinery class prints as "Maquinaria".
    bool maquinariaSinComa = false;
};

using TextosClase = std::array<std::vector<std::string>, 9>;

struct Seccion {
    const char *tabla;
    const char *casilla;
    const char *titulo;
    const char *subtitulo;
    int xSubtitulo;
    int arriba; // T
    std::vector<Bloque> bloques;
    const char *etiquetaTotal;
    int xEtiqueta;
    int xTotal;
    int bordeTotal;
};

// Shared by both 317 blocks and the second 328 block.
const std::vector<std::pair<int, int>> kCajas317 = {{300, 2050},  {2050, 3550}, {3550, 5050},
                                                    {5050, 6550}, {5050, 8050}, {300, 9550}};

// Record coordinates are relative to h, the top of the block.
void pCabecera(ImpRep &r, const std::vector<Cabecera> &cabecera, int h, int pagina)
{
    for (const Cabecera &c : cabecera) {
        if (c.texto)
            pTexto(r, c.x1, h + c.y1, c.texto, false, pagina);
        else
            r.pGrabaCuadro(c.x1, h + c.y1, c.x2, h + c.y2, pagina);
    }
}

// One text per column of the bloque, for each class; a class without a row stays empty.
TextosClase fLeeSeccion(const ImpRep &r, const Seccion &s, const std::vector<Columna> &columnas)
{
    const std::string sql = "SELECT * FROM " + r.tabla(s.tabla) + r.filtro()
                            + " AND CASILLA=? AND CLASEACT=?";
    TextosClase textos;
    // One query per class, 1 to 9, with CLASEACT bound as text.
    for (int c = 1; c <= 9; ++c) {
        std::vector<std::string> &fila = textos[static_cast<std::size_t>(c - 1)];
        // Sized to the columns of all blocks together, so each block reads its own slice by
        // offset.
        fila.assign(columnas.size(), std::string());
        dao::Params params = r.filtroParams();
        params.emplace_back(s.casilla);
        params.emplace_back(std::to_string(c));
        auto rs = annex::baseDatos().OpenRecordset(sql, params);
        if (!rs->EOF_()) {
            for (std::size_t i = 0; i < columnas.size(); ++i) {
                const std::string valor = textOf(rs->field(columnas[i].nombre));
                // An empty value stays empty and prints as blanks.
                if (!valor.empty())
                    fila[i] = numfmt::Format(valor, columnas[i].tasa ? "###,##0.00" : kMiles);
            }
        }
        rs->Close();
    }
    return textos;
}

void pBloque(ImpRep &r, const Bloque &b, const TextosClase &textos, std::size_t primeraColumna,
             int h, int pagina)
{
    pCabecera(r, *b.cabecera, h, pagina);
    const int bandas = h + b.alturaCabecera;
    for (std::size_t c = 0; c < kClases.size(); ++c) {
        const Clase &clase = kClases[c];
        for (std::size_t k = 0; k < clase.lineas.size(); ++k) {
            const char *linea = clase.lineas[k];
            // Index 2 is the machinery class, the only three-line band.
            if (c == 2 && k == 0 && b.maquinariaSinComa)
                linea = "Maquinaria";
            pTexto(r, 350, bandas + clase.arriba + 50 + 270 * static_cast<int>(k), linea, false,
                   pagina);
        }
    }
    for (std::size_t c = 0; c < kClases.size(); ++c) {
        const Clase &clase = kClases[c];
        const int arriba = bandas + clase.arriba;
        for (const auto &[x1, x2] : b.cajas)
            r.pGrabaCuadro(x1, arriba, x2, arriba + clase.alto, pagina);
        // Values sit on the second text line of a band (320 below its top). The three-line
        // machinery band uses its third line (590).
        const int y = arriba + (c == 2 ? 590 : 320);
        for (std::size_t i = 0; i < b.columnas.size(); ++i) {
            const Columna &col = b.columnas[i];
            // primeraColumna skips the columns of the earlier blocks in the shared row.
            const std::string &texto = textos[c][primeraColumna + i];
            if (!col.retiro) {
                pTexto(r, col.x, y, izquierda(texto, 14), false, pagina);
            } else if (!texto.empty()) {
                // The sign is dropped, so −1500 and 1500 both print as (1500).
                const double importe = std::fabs(numfmt::BoxAmount(texto));
                pTexto(r, col.x, y, izquierda(numfmt::Format(importe, "(##########)"), 14), false,
                       pagina);
            }
        }
    }
}

void pSeccion(ImpRep &r, const Seccion &s, int pagina)
{
    std::vector<Columna> columnas;
    // Concatenated so that one query per class reads the columns of all blocks.
    for (const Bloque &b : s.bloques)
        columnas.insert(columnas.end(), b.columnas.begin(), b.columnas.end());
    const TextosClase textos = fLeeSeccion(r, s, columnas);

    // SaldoFin is the last column of every section.
    double total = 0;
    for (const auto &fila : textos)
        total += numfmt::BoxAmount(fila.back());
    // A negative total prints as 0.
    if (total < 0)
        total = 0;

    const int t = s.arriba;
    pTexto(r, 350, t + 50, s.titulo, true, pagina);
    r.pGrabaCuadro(300, t, 11000, t + 270, pagina);
    pTexto(r, s.xSubtitulo, t + 320, s.subtitulo, true, pagina);
    r.pGrabaCuadro(300, t + 270, 11000, t + 540, pagina);

    // The first block starts under the title and subtitle rows, 540 below t.
    int h = t + 540;
    std::size_t primera = 0;
    int fin = h;
    for (const Bloque &b : s.bloques) {
        pBloque(r, b, textos, primera, h, pagina);
        primera += b.columnas.size();
        // For 317: t = 570, h = 1110, fin = 1110 + 1080 + 5130 = 7320, and the next block starts
        // at 7860 and ends at 14070, where the total row goes.
        fin = h + b.alturaCabecera + kFinBandas;
        h = fin + 540;
    }

    pTexto(r, s.xEtiqueta, fin + 50, izquierda(s.etiquetaTotal, 14), true, pagina);
    pTexto(r, s.xTotal, fin + 50, izquierda(numfmt::Format(total, kMiles), 19), true, pagina);
    // The total frame runs from 300 to bordeTotal, so the saldo-final sections frame only their
    // two columns.
    r.pGrabaCuadro(300, fin, s.bordeTotal, fin + 270, pagina);
}

const Seccion &fSeccion317()
{
    // Two blocks of five columns. The second block's retirement columns print in parentheses, and
    // it uses "Maquinaria".
    static const Seccion s{
        "F863MOV_IME",
        "317",
        "III.-  ASISTENTE DE LA CASILLA 317 (MOVIMIENTO DE INMUEBLES, MAQUINARIA Y  EQUIPO)",
        "Valor Histórico al 31/12/2003",
        370,
        570,
        {{&fCabecera317A(),
          1080,
          kCajas317,
          {{"SaldoIni", 2050},
           {"AdiCompMej", 3550},
           {"AdiAportes", 5050},
           {"AdiCosto", 6500},
           {"AdiIncMayorVal", 8050}}},
         {&fCabecera317B(),
          1080,
          kCajas317,
          {{"AdiIncRevVol", 2050},
           {"AdiOtras", 3550},
           {"RetVentas", 5050, true},
           {"RetOtros", 6500, true},
           {"SaldoFin", 8050}},
          true}},
        "TOTAL Casilla 317",
        4650,
        7550,
        9550};
    // Built once on first use; its blocks point at the static headers.
    return s;
}

const Seccion &fSeccion328()
{
    // The first block has seven frames per band and a rate column for Deprec. The second block has
    // one retirement column.
    static const Seccion s{
        "F863MOVDA_IME",
        "328",
        "IV.-  ASISTENTE DE LA CASILLA 328 (MOV. DE LA DEPREC. ACUMULADA INMUEBLES, MAQUINARIA"
        " Y  EQUIPO)",
        "Valor Histórico al 31/12/2003",
        370,
        570,
        {{&fCabecera328A(),
          1080,
          {{300, 2050},
           {2050, 3550},
           {3550, 5050},
           {5050, 6550},
           {5050, 8050},
           {5050, 9550},
           {300, 11000}},
          {{"SaldoIni", 2050},
           {"Deprec", 3550, false, true},
           {"CarDPSaldoIni", 5050},
           {"CarDPCompMej", 6500},
           {"CarDPCosto", 8050},
           {"CarDPIncMayorVal", 9500}}},
         {&fCabecera328B(),
          1080,
          kCajas317,
          {{"CarDPIncRevVol", 2050},
           {"CarDPOtras", 3550},
           {"CarDPTotCarPer", 5050},
           {"RetVentas", 6500, true},
           {"SaldoFin", 8050}}}},
        "TOTAL Casilla 328",
        4650,
        7550,
        9550};
    return s;
}

// One block with one column, SaldoFin, which is also the column the total adds.
Seccion fSeccionSaldoFinal(const char *tabla, const char *casilla, const char *titulo, int arriba,
                           const char *etiqueta)
{
    return Seccion{
        tabla,
        casilla,
        titulo,
        "Valor Ajustado al 31/12/2003",
        350,
        arriba,
        {{&fCabeceraSaldoFinal(), 810, {{300, 2050}, {2050, 3550}}, {{"SaldoFin", 2050}}}},
        etiqueta,
        400,
        1550,
        3550};
}

const Seccion &fSeccion417()
{
    // Bands from 1110 + 810 = 1920 to 7050, with the total row from 7050 to 7320.
    static const Seccion s = fSeccionSaldoFinal(
        "F863MOV_IME", "417",
        "V.-  ASISTENTE DE LA CASILLA 417 (MOVIMIENTO DE INMUEBLES, MAQUINARIA Y  EQUIPO)", 570,
        "TOTAL Cas. 417");
    return s;
}

const Seccion &fSeccion428()
{
    // Starts at 7590, 270 below the 417 total row, so both sections fit one page.
    static const Seccion s = fSeccionSaldoFinal(
        "F863MOVDA_IME", "428",
        "VI.-  ASISTENTE DE LA CASILLA 428 (MOV. DE LA DEPREC. ACUMULADA INMUEBLES, MAQUINARIA"
        " Y  EQUIPO)",
        7590, "TOTAL Cas. 428");
    return s;
}

int fNuevaHoja(ImpRep &r)
{
    // Advances giHojaActual and writes the new-page marker at (0, 0), then returns the new page
    // for the caller to write on.
    fIncrementa(r.giHojaActual, 1);
    r.pGrabaPos(0, 0, markup::kNuevaHoja, false, kTamano, r.giHojaActual);
    return r.giHojaActual;
}

} // namespace

void ReporteAnexos(ImpRep &r, const std::string &xAnexos)
{
    if (xAnexos == "317") {
        // Each of these boxes starts a page of its own.
        pSeccion(r, fSeccion317(), fNuevaHoja(r));
    } else if (xAnexos == "328") {
        pSeccion(r, fSeccion328(), fNuevaHoja(r));
    } else if (xAnexos == "417") {
        // One new page holds both 417 and 428, with 428 at its fixed top of 7590.
        const int pagina = fNuevaHoja(r);
        pSeccion(r, fSeccion417(), pagina);
        pSeccion(r, fSeccion428(), pagina);
    } else if (xAnexos == "126") {
        // Box 126 advances giHojaActual, and the "128" branch writes on that same page without
        // advancing.
        pAnexo126(r, fNuevaHoja(r));
    } else if (xAnexos == "128") {
        // Shares the page the box-126 section began.
        pAnexo128(r, r.giHojaActual);
    }
}

} // namespace printing
