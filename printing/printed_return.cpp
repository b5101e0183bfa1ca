// The four pages of the printed return: a fixed form in which every row is written whatever
// its values; only the amounts, the answers in words and the payment vary.

#include "printing/imprep.h"

#include "platform/format/text.h"
#include "platform/format/numfmt.h"
#include "shell/app_state.h"
#include "shell/data_helpers.h"

#include <string>

namespace printing {

// One row of the balance sheet: its caption and the two box numbers whose amounts fill the
// historic and the adjusted column.
struct FilaBalance {
    const char *label;
    int historico;
    // Zero leaves the row without an adjusted column; pFilaBalance returns after drawing the
    // historic cells.
    int ajustado;
};

namespace {

// Height of one printed row. y and top always advance together, with the text 50 units below the
// top of its box; for example y 3080 against top 3030.
constexpr int kFila = 270;

// Pads text to ancho through the shared utilities' RellenaIzquierda. This file-local helper is
// separate from the annex::derecha used by the detail listing.
std::string derecha(const std::string &texto, int ancho)
{
    return app_state().gUtilitarios.RellenaIzquierda(texto, ancho);
}

// Only exactly "1" reads SI; an empty answer or any other answer prints NO.
std::string siNo(const std::string &v)
{
    return v == "1" ? "SI" : "NO";
}

// An unanswered box prints a single space instead of NO.
std::string siNoBlanco(const std::string &v)
{
    if (v.empty())
        return " ";
    return siNo(v);
}

// Empty prints blank, "0" gives ZONA 1, and any other non-empty code gives ZONA 2.
std::string zona(const std::string &v)
{
    if (v.empty())
        return " ";
    return v == "0" ? "ZONA 1" : "ZONA 2";
}

// The 22 asset rows in printed order. The box numbers do not ascend (303 follows 304, 328 follows
// 317), so the order here is the form's layout and not the numbering of the boxes.
const FilaBalance kActivo[] = {
    {"Caja y Bancos", 300, 400},
    {"Clientes", 301, 401},
    {"Cuentas por cobrar accionistas y personal", 302, 402},
    {"Cuentas por cobrar diversas", 304, 404},
    {"Provision de Cuentas por Cobranza Dudosa", 303, 403},
    {"Mercaderías", 305, 405},
    {"Productos terminados", 306, 406},
    {"Subproductos, desechos y desperdicios", 307, 407},
    {"Productos en proceso", 308, 408},
    {"Materia prima y Auxiliares", 310, 410},
    {"Envases y embalajes", 311, 411},
    {"Suministros diversos", 313, 413},
    {"Existencias por recibir", 314, 414},
    {"Otras cuentas del activo corriente", 315, 415},
    {"Valores", 316, 416},
    {"Inmuebles, Maquinarias y Equipos", 317, 417},
    {"Depreciación de Inmueble Maquinaria y Equipo", 328, 428},
    {"Intangibles", 325, 425},
    {"Amortización de Intangibles", 326, 426},
    {"Cargas Diferidas", 327, 427},
    {"Otras cuentas del activo no corriente", 329, 429},
    {"TOTAL ACTIVO NETO", 330, 430},
};

// The 11 liability rows, drawn on the first page below the assets.
const FilaBalance kPasivo[] = {
    {"Sobregiros bancarios", 331, 431},
    {"Tributos por pagar", 332, 432},
    {"Remuneraciones y participaciones por pagar", 333, 433},
    {"Proveedores", 335, 435},
    {"Dividendos por pagar", 336, 436},
    {"Cuentas por pagar diversas", 337, 437},
    {"Beneficios sociales de los trabajadores", 338, 438},
    {"Provisiones diversas", 339, 439},
    {"Ganancias diferidas", 340, 440},
    {"Otras cuentas del pasivo", 341, 441},
    {"TOTAL PASIVO", 342, 442},
};

// The 13 equity rows, which open the second page.
const FilaBalance kPatrimonio[] = {
    {"Capital", 344, 444},
    {"Accionariado laboral", 345, 445},
    {"Capital adicional", 346, 446},
    {"Excedente de revaluación", 347, 447},
    {"Utilidades Reinvertidas - Ley 27394", 348, 448},
    {"Reservas", 349, 449},
    {"Otras cuentas del patrimonio neto", 350, 450},
    {"Resultados acumulados positivo", 352, 452},
    {"Resultados acumulados negativo", 353, 453},
    {"Utilidad de ejercicio", 354, 454},
    {"Pérdida del ejercicio", 355, 455},
    {"TOTAL PATRIMONIO", 356, 456},
    {"TOTAL PASIVO Y PATRIMONIO", 358, 458},
};

// A captioned row with one box. In kCreditos a box of 0 marks a caption-only row.
struct FilaValor {
    const char *label;
    int casilla;
};

// Captions padded so that the word of the result stands from the 38th character.
const FilaValor kResultados[] = {
    {"Ventas Netas o ingresos por servicios", 461},
    {"(-) Descuentos, rebajas y bonificaciones concedidas", 462},
    {"Ventas Netas", 463},
    {"(-) Costo de Ventas", 464},
    {"Resultado Bruto                      Utilidad", 466},
    {"                                     Pérdida", 467},
    {"(-) Gastos de venta", 468},
    {"(-) Gastos de administración", 469},
    {"Resultado de operación               Utilidad", 470},
    {"                                     Pérdida", 471},
    {"(-) Gastos financieros", 472},
    {"(+) Ingresos financieros gravados", 473},
    {"(+) Otros ingresos gravados", 475},
    {"(+) Otros ingresos no gravados", 476},
    {"(+) Enajenación de valores y bienes del activo fijo", 477},
    {"(-) Costo enajenación de valores y bienes activo fijo", 478},
    {"(-) Gastos diversos", 480},
    {"REI del ejercicio                    Positivo", 481},
    {"                                     Negativo", 483},
    {"Resultado antes de participaciones   Utilidad", 484},
    {"                                     Pérdida", 485},
    {"(-) Distribución legal de la renta", 486},
    {"Resultado antes del impuesto         Utilidad", 487},
    {"                                     Pérdida", 489},
    {"(-) Impuesto a la Renta", 490},
    {"Resultado del ejercicio              Utilidad", 492},
    {"                                     Pérdida", 493},
};

// The tax determination rows of the third page, each printed with its box number and the amount
// fImporte gives for that box.
const FilaValor kImpuesto[] = {
    {"Utilidad antes del impuesto", 100},
    {"Pérdida del ejercicio", 101},
    {"(+) Adiciones para determinar la renta imponible", 103},
    {"(-) Deducciones para determinar la renta imponible", 105},
    {"Renta neta del ejercicio", 106},
    {"Pérdida del ejercicio", 107},
    {"(-) Pérdida tributaria compensable de ejercicios anteriores", 108},
    {"Inversión en la Amazonía", 150},
    {"Renta Neta Imponible", 110},
    {"Pérdida tributaria del ejercicio", 111},
    {"Impuesto a la Renta", 113},
};

// Casilla 0 marks a sub-heading row.
const FilaValor kCreditos[] = {
    {"Créditos sin devolución", 0},
    {"(-) Crédito por impuesto a la Renta de fuente extranjera", 123},
    {"(-) Crédito por reinversiones", 136},
    {"(-) Otros créditos sin derecho a devolución", 125},
    {"SUBTOTAL (Cas. 113 - (123+136+125))", 504},
    {"Créditos con devolución", 0},
    {"(-) Pagos Anticipo Adicional del Impuesto a la Renta", 126},
    {"(-) Saldo a favor del ejercicio anterior", 127},
    {"(-) Pagos a cuenta mensuales del ejercicio", 128},
    {"(-) Otros créditos con derecho a devolución", 129},
};

// The debt rows, printed after the three-row balance block of the third page.
const FilaValor kDeuda[] = {
    {"(+) Actualización del saldo", 140},
    {"Total Deuda Tributaria (Cas. 139 + 140)", 505},
    {"(-) Saldo a favor del exportador", 141},
    {"(-) Pagos realizados antes de presentar este formulario", 144},
    {"(+) Interés moratorio", 145},
    {"SALDO DE LA DEUDA TRIBUTARIA (Cas. 505 - 141 - 144 + 145)", 146},
};

// Label for the box-number cell printed before each amount, made with numfmt::ZeroPad at width 3.
std::string numeroCasilla(int casilla)
{
    return numfmt::ZeroPad(casilla, 3);
}

} // namespace

// ---------------------------------------------------------------------------------------
// Rows shared by the pages

void ImpRep::pCabeceraBalance(int y, int top, const std::string &titulo, int page)
{
    // Draws a two-row heading: all three boxes are 540 tall, with the column titles on the first
    // line and the year captions one row lower. It does not move y or top, so the caller must then
    // skip 2 * kFila.
    pGrabaPos(2600, y, titulo, false, 8, page);
    pGrabaCuadro(150, top, 6000, top + 540, page);
    pGrabaPos(6400, y, "Valor Histórico", false, 8, page);
    pGrabaCuadro(6000, top, 8500, top + 540, page);
    pGrabaPos(9000, y, "Valor Ajustado", false, 8, page);
    pGrabaCuadro(8500, top, 11000, top + 540, page);
    pGrabaPos(6250, y + kFila, "Al 31 Dic. de 2003", false, 8, page);
    pGrabaPos(8750, y + kFila, "Al 31 Dic. de 2003", false, 8, page);
}

// Prints the heading and then one row per entry. It takes y and top by reference and leaves them
// on the row after the last entry. For the assets, y starts at 3080, is 3620 after the heading,
// and is 9560 after the 22 rows.
void ImpRep::pSeccionBalance(int &y, int &top, const std::string &titulo,
                             std::span<const FilaBalance> filas, int page)
{
    pCabeceraBalance(y, top, titulo, page);
    y += 2 * kFila;
    top += 2 * kFila;
    for (const FilaBalance &f : filas) {
        pFilaBalance(y, top, f.label, f.historico, f.ajustado, page);
        y += kFila;
        top += kFila;
    }
}

// Draws the caption box from 150 to 6000, then the box number and amount in the historic column
// from 6000 to 8500. When boxA is not zero, it draws the same pair in the adjusted column from
// 8500 to 11000.
void ImpRep::pFilaBalance(int y, int top, const std::string &label, int boxH, int boxA, int page)
{
    const int bottom = top + kFila;
    pGrabaPos(300, y, label, false, 8, page);
    pGrabaCuadro(150, top, 6000, bottom, page);
    pGrabaPos(6050, y, numeroCasilla(boxH), false, 8, page);
    pGrabaCuadro(6000, top, 6400, bottom, page);
    pGrabaPos(6500, y, fImporte(boxH), false, 8, page);
    pGrabaCuadro(6400, top, 8500, bottom, page);
    // Profit and loss rows pass 0 here, so they end at 8500, under the single Importe column.
    if (boxA == 0)
        return;
    pGrabaPos(8550, y, numeroCasilla(boxA), false, 8, page);
    pGrabaCuadro(8500, top, 8900, bottom, page);
    pGrabaPos(9000, y, fImporte(boxA), false, 8, page);
    pGrabaCuadro(8900, top, 11000, bottom, page);
}

// Full-width bold row at size 9, used for the numbered section titles.
void ImpRep::pFilaTitulo(int y, int top, const std::string &texto, int page)
{
    pGrabaPos(300, y, texto, true, 9, page);
    pGrabaCuadro(150, top, 11000, top + kFila, page);
}

// Full-width row holding a caption only. pFilaValor and pFilaRespuesta draw it first and then draw
// their own cells over its right end.
void ImpRep::pFilaTexto(int y, int top, const std::string &texto, bool bold, int page)
{
    pGrabaPos(300, y, texto, bold, 8, page);
    pGrabaCuadro(150, top, 11000, top + kFila, page);
}

// Caption row plus a box-number cell from 8500 to 8900 and a value cell from 8900 to 11000. The
// caller passes the value already formatted.
void ImpRep::pFilaValor(int y, int top, const std::string &label, int box,
                        const std::string &valor, int page)
{
    pFilaTexto(y, top, label, false, page);
    pGrabaPos(8550, y, numeroCasilla(box), false, 8, page);
    pGrabaCuadro(8500, top, 8900, top + kFila, page);
    pGrabaPos(9000, y, valor, false, 8, page);
    pGrabaCuadro(8900, top, 11000, top + kFila, page);
}

// Caption row with a value cell from 8900 to 11000 and no box-number cell; x lets the caller start
// the text at 9000 or at 8950.
void ImpRep::pFilaRespuesta(int y, int top, const std::string &label, const std::string &valor,
                            int x, int page)
{
    pFilaTexto(y, top, label, false, page);
    pGrabaPos(x, y, valor, false, 8, page);
    pGrabaCuadro(8900, top, 11000, top + kFila, page);
}

// ---------------------------------------------------------------------------------------
// Page 1: heading and assets

void ImpRep::pHoja1()
{
    // Page index 0. Unlike pHoja2 to pHoja4, it writes no markup::kNuevaHoja mark.
    const int page = 0;
    pGrabaPos(300, 350, "Orbana", true, 16, page);
    pGrabaPos(300, 750, "DECLARACION", false, 8, page);
    pGrabaPos(550, 1100, "PAGO", false, 8, page);
    pGrabaPos(550, 1330, "863", true, 12, page);
    pGrabaCuadro(150, 300, 1700, 1640, page);
    pGrabaPos(3000, 400, "DECLARACION PAGO ANUAL IMPUESTO A LA RENTA", true, 9, page);
    pGrabaPos(4100, 600, "TERCERA CATEGORIA", true, 11, page);
    pGrabaPos(4300, 850, "Ejercicio gravable 2003", false, 7, page);
    pGrabaCuadro(1700, 300, 8500, 1100, page);
    pGrabaPos(1750, 1170, "RUC", false, 8, page);
    pGrabaPos(3500, 1170, gsRuc, true, 8, page);
    pGrabaCuadro(1700, 1100, 3400, 1370, page);
    pGrabaCuadro(3400, 1100, 8500, 1370, page);
    pGrabaPos(1750, 1450, "RAZON SOCIAL", false, 8, page);
    pGrabaPos(3500, 1450, gsRaSoc, true, 8, page);
    pGrabaCuadro(1700, 1370, 3400, 1640, page);
    pGrabaCuadro(3400, 1370, 8500, 1640, page);
    pGrabaPos(9000, 400, "Copia para el", false, 8, page);
    pGrabaPos(9000, 700, "Contribuyente", false, 9, page);
    pGrabaCuadro(8500, 300, 11000, 1100, page);
    pGrabaCuadro(8500, 1100, 11000, 1640, page);
    pGrabaPos(8700, 1170, " N° DE TELEFONO", false, 8, page);
    pGrabaPos(9000, 1450, gsTelefono, false, 8, page);
    pGrabaCuadro(8500, 1100, 11000, 1370, page);

    // The control number and order number are printed only when gbHistorico is set.
    if (gbHistorico) {
        pGrabaPos(300, 2000, "Nro. Control:", false, 8, page);
        pGrabaCuadro(150, 1950, 2800, 2220, page);
        pGrabaPos(1600, 2000, derecha(gsControl, 10), false, 8, page);
        pGrabaPos(8700, 2000, "Nro. Orden:", false, 8, page);
        pGrabaPos(9800, 2000, derecha(gsNroOrden, 10), false, 8, page);
        pGrabaCuadro(8500, 1950, 11000, 2220, page);
    }

    pGrabaPos(300, 2540, "1.-  ESTADOS FINANCIEROS", true, 9, page);
    pGrabaCuadro(150, 2490, 11000, 2760, page);
    pGrabaPos(300, 2810, "I.-Balance General Ajustado ", false, 8, page);
    pGrabaCuadro(150, 2760, 11000, 3030, page);

    // The balance starts just below the Balance General Ajustado row, whose box ends at 3030.
    int y = 3080;
    int top = 3030;
    pSeccionBalance(y, top, "ACTIVO", kActivo, page);
    // One empty row before the liabilities.
    pHoja1_1(y + kFila, top + kFila);
}

// Page 1: liabilities

void ImpRep::pHoja1_1(int y, int top)
{
    // Continues page 0 at the y and top it is given; from pHoja1 these are 9830 and 9780, and the
    // heading plus the 11 rows end at y 13340.
    const int page = 0;
    pSeccionBalance(y, top, "PASIVO", kPasivo, page);
}

// ---------------------------------------------------------------------------------------
// Page 2: equity and profit and loss

void ImpRep::pHoja2()
{
    const int page = 1;
    // Page index 1 opens with the markup::kNuevaHoja mark, and y and top restart at 350 and 300.
    pGrabaPos(0, 0, markup::kNuevaHoja, false, 8, page);
    int y = 350;
    int top = 300;
    pSeccionBalance(y, top, "PATRIMONIO", kPatrimonio, page);

    // One empty row follows the equity section: from y 350 the heading and 13 rows reach 4400, so
    // the caption prints at 4670.
    y += kFila;
    top += kFila;
    pGrabaPos(300, y, "II.-Estado de Pérdidas y Ganancias-Valores Históricos", false, 8, page);
    pGrabaCuadro(150, top, 8500, top + kFila, page);
    y += kFila;
    top += kFila;

    // Single-column heading, two rows tall, spanning 6000 to 8500, which matches pFilaBalance
    // called with no adjusted box.
    pGrabaPos(6900, y, "Importe", false, 8, page);
    pGrabaCuadro(150, top, 6000, top + 2 * kFila, page);
    pGrabaCuadro(6000, top, 8500, top + 2 * kFila, page);
    pGrabaPos(6250, y + kFila, "Al 31 Dic. de 2003", false, 8, page);
    y += 2 * kFila;
    top += 2 * kFila;

    // These 27 rows start at y 5480 and end at 12770.
    for (const FilaValor &f : kResultados) {
        pFilaBalance(y, top, f.label, f.casilla, 0, page);
        y += kFila;
        top += kFila;
    }
}

// ---------------------------------------------------------------------------------------
// Page 3: tax determination and payment

void ImpRep::pHoja3()
{
    // Page index 2 opens with the markup::kNuevaHoja mark, and y and top again start at 350 and
    // 300.
    const int page = 2;
    pGrabaPos(0, 0, markup::kNuevaHoja, false, 8, page);
    int y = 350;
    int top = 300;
    // Moves y and top together so the 50-unit gap between text and box never changes.
    auto avanza = [&y, &top](int paso) {
        y += paso;
        top += paso;
    };

    pFilaTitulo(y, top, "2.-  DETERMINACION DEL IMPUESTO A LA RENTA", page);
    avanza(kFila);
    for (const FilaValor &f : kImpuesto) {
        pFilaValor(y, top, f.label, f.casilla, fImporte(f.casilla), page);
        avanza(kFila);
    }
    // An empty row separates each section from the next.
    avanza(kFila);

    pFilaTitulo(y, top,
                "3.-  DETERMINACION DE LA DEUDA TRIBUTARIA-CREDITOS CONTRA EL IMPUESTO A LA RENTA",
                page);
    avanza(kFila);
    for (const FilaValor &f : kCreditos) {
        // Sub-heading rows print their caption alone, with no box-number or amount cells.
        if (f.casilla == 0)
            pFilaTexto(y, top, f.label, false, page);
        else
            pFilaValor(y, top, f.label, f.casilla, fImporte(f.casilla), page);
        avanza(kFila);
    }
    avanza(kFila);

    pFilaTitulo(y, top, "4.- DEUDA TRIBUTARIA", page);
    avanza(kFila);

    // The balance: the taxpayer's choice for a balance in its favour (box 137) beside its
    // amount (138), and the balance in favour of the treasury (139).
    const int t = top;
    // Three-row block: the left box spans all three rows, the taxpayer part covers the first two,
    // and the treasury part takes the third, starting at t2.
    pGrabaPos(300, t + 50, " SALDO POR", false, 8, page);
    pGrabaCuadro(150, t, 1500, t + 3 * kFila, page);
    pGrabaPos(1600, t + 50, " A FAVOR DEL", false, 8, page);
    pGrabaCuadro(1500, t, 3200, t + 2 * kFila, page);
    pGrabaPos(3300, t + 50, "1.- Devolución", false, 8, page);
    pGrabaCuadro(3200, t, 7200, t + 2 * kFila, page);
    pGrabaPos(7250, t + 150, "137", false, 8, page);
    pGrabaCuadro(7200, t, 7600, t + 2 * kFila, page);
    // Box 137 prints its raw answer padded to 5 characters, not an amount.
    pGrabaPos(7550, t + 150, derecha(cas(137), 5), false, 8, page);
    pGrabaCuadro(7600, t, 8500, t + 2 * kFila, page);
    pGrabaPos(8550, t + 150, "138", false, 8, page);
    pGrabaCuadro(8500, t, 8900, t + 2 * kFila, page);
    pGrabaPos(9000, t + 150, fImporte(138), false, 8, page);
    pGrabaCuadro(8900, t, 11000, t + 2 * kFila, page);
    pGrabaPos(300, t + 320, "REGULARIZAR", false, 8, page);
    pGrabaPos(1600, t + 320, "CONTRIBUYENTE", false, 8, page);
    pGrabaPos(3300, t + 320, "2.- Aplicación contra futuros pagos", false, 8, page);
    // The treasury line sits two rows below t, inside the three-row left box.
    const int t2 = t + 2 * kFila;
    pGrabaPos(1600, t2 + 50, " A FAVOR DEL FISCO", false, 8, page);
    pGrabaCuadro(1500, t2, 8500, t2 + kFila, page);
    pGrabaPos(8550, t2 + 50, "139", false, 8, page);
    pGrabaCuadro(8500, t2, 8900, t2 + kFila, page);
    pGrabaPos(9000, t2 + 50, fImporte(139), false, 8, page);
    pGrabaCuadro(8900, t2, 11000, t2 + kFila, page);
    // Skips the whole block at once, since it was drawn from t without moving y.
    avanza(3 * kFila);

    for (const FilaValor &f : kDeuda) {
        pFilaValor(y, top, f.label, f.casilla, fImporte(f.casilla), page);
        avanza(kFila);
    }
    // The amount to pay, its caption in bold further right.
    pGrabaPos(3300, y, "IMPORTE A PAGAR", true, 8, page);
    // The box spans the full width, and the box-number and amount cells are drawn over its right
    // end.
    pGrabaCuadro(150, top, 11000, top + kFila, page);
    pGrabaPos(8550, y, "180", false, 8, page);
    pGrabaCuadro(8500, top, 8900, top + kFila, page);
    pGrabaPos(9000, y, fImporte(180), false, 8, page);
    pGrabaCuadro(8900, top, 11000, top + kFila, page);
    avanza(kFila);

    // Payment row: the empty cells at 6000 to 6400 and 8500 to 8900 take the X that marks cash or
    // cheque.
    const int bottom = top + kFila;
    pGrabaPos(300, y, "Forma de Pago", false, 8, page);
    pGrabaCuadro(150, top, 6000, bottom, page);
    pGrabaCuadro(6000, top, 6400, bottom, page);
    pGrabaPos(6500, y, "EFECTIVO", false, 8, page);
    pGrabaCuadro(6400, top, 8500, bottom, page);
    pGrabaCuadro(8500, top, 8900, bottom, page);
    pGrabaPos(9000, y, "CHEQUE", false, 8, page);
    pGrabaCuadro(8900, top, 11000, bottom, page);

    // When fCargaPago returns false, the X goes in the cell before EFECTIVO and the page ends
    // here; otherwise the cheque is marked and the cheque number and bank rows follow.
    if (!fCargaPago()) {
        pGrabaPos(6050, y, " X ", false, 8, page);
        return;
    }
    // The X goes in the 8500 to 8900 cell, just before CHEQUE.
    pGrabaPos(8550, y, " X ", false, 8, page);
    avanza(kFila);
    pGrabaPos(300, y, "Número de Cheque", false, 8, page);
    pGrabaCuadro(150, top, 6000, top + kFila, page);
    pGrabaPos(8550, y, "012", false, 8, page);
    pGrabaCuadro(8500, top, 8900, top + kFila, page);
    pGrabaPos(9000, y, derecha(gsNroCheque, 16), false, 8, page);
    pGrabaCuadro(8900, top, 11000, top + kFila, page);
    avanza(kFila);
    pGrabaPos(300, y, "Banco", false, 8, page);
    pGrabaCuadro(150, top, 6000, top + kFila, page);
    pGrabaPos(6050, y, "015", false, 8, page);
    pGrabaCuadro(6000, top, 6400, top + kFila, page);
    pGrabaPos(6500, y, derecha(gsBanco, 16), false, 8, page);
    pGrabaCuadro(6400, top, 8500, top + kFila, page);
    // The right column shows what GetBanco returns for gsBanco, beside the code itself printed in
    // the middle.
    pGrabaPos(9000, y, derecha(GetBanco(gsBanco), 16), false, 8, page);
    pGrabaCuadro(8500, top, 11000, top + kFila, page);
}

// ---------------------------------------------------------------------------------------
// Page 4: identification and complementary information

void ImpRep::pHoja4()
{
    // Page index 3 opens with the markup::kNuevaHoja mark.
    const int page = 3;
    pGrabaPos(0, 0, markup::kNuevaHoja, false, 8, page);
    int y = 350;
    // Box tops are derived from y, so each helper below only has to advance y, and the order of
    // the calls is the order of the printed rows.
    auto top = [&y] { return y - 50; };
    auto titulo = [&](const char *texto) {
        pFilaTitulo(y, top(), texto, page);
        y += kFila;
    };
    auto encabezado = [&](const char *texto, bool bold) {
        pFilaTexto(y, top(), texto, bold, page);
        y += kFila;
    };
    // Caption, box number and value padded to 16 characters.
    auto valor = [&](const char *label, int casilla, const std::string &texto) {
        pFilaValor(y, top(), label, casilla, derecha(texto, 16), page);
        y += kFila;
    };
    // An answer in words at x 9000, with no box-number cell.
    auto respuesta = [&](const char *label, const std::string &palabra) {
        pFilaRespuesta(y, top(), label, derecha(palabra, 16), 9000, page);
        y += kFila;
    };
    // A name taken from the given box and started at 8950 rather than 9000.
    auto nombre = [&](const char *label, int casilla) {
        pFilaRespuesta(y, top(), label, derecha(cas(casilla), 16), 8950, page);
        y += kFila;
    };

    titulo("5.-  IDENTIFICACION");
    encabezado("DATOS GENERALES", true);
    respuesta("Está acogido a la Ley promoción del sector agrario 27360", siNo(cas(802)));
    valor("Fecha de Presentación del formulario de acogimiento", 200, fFechaDMA(cas(200)));
    respuesta("Está exonerado totalmente del Impuesto a la Renta por alguna norma legal",
              siNo(cas(803)));
    valor("Base Legal de la Exoneración", 210, cas(210));
    valor("Número de Orden del Formulario", 220, cas(220));
    respuesta("Convenio de Estabilidad", siNo(cas(804)));
    valor("Número de Orden del Formulario con el que comunica el convenio", 224, cas(224));
    // Only "1" gives DOMICILIADO; an empty box also prints NO DOMICILIADO.
    respuesta("Condición de domicilio", cas(807) == "1" ? "DOMICILIADO" : "NO DOMICILIADO");
    respuesta("La presente declaración rectifica o sustituye a otra", siNo(cas(5)));
    encabezado("REGIMEN DE LA AMAZONIA", true);
    respuesta("Acogimiento a la Ley de la Amazonía", siNoBlanco(cas(810)));
    respuesta("Contribuyente Ubicado en la Amazonía", siNoBlanco(cas(809)));
    encabezado("Domicilio Fiscal", true);
    respuesta("Domicilio Fiscal ubicado en la Amazonía junto con su Administración y "
              "Contabilidad",
              siNoBlanco(cas(860)));
    respuesta("Zona a la que corresponde la ubicación de su domicilio", zona(cas(811)));
    // Kept so the description row below is built from the same location code.
    const std::string ubigeo = cas(812);
    valor("Ubicación Geográfica de su Domicilio Fiscal", 812, ubigeo);

    std::string descripcion;
    // The description is built only for a non-blank location; otherwise an empty text is padded to
    // 40 characters and the row prints blank.
    if (!text::trim(ubigeo).empty()) {
        // The province name is cut to 25 characters before trimming, and the joined text is cut to
        // 40 when printed.
        descripcion = text::trim(fNombreDepartamento(ubigeo)) + " - "
                      + text::trim(text::left(fNombreProvincia(ubigeo), 25)) + " - "
                      + text::trim(fNombreDistrito(ubigeo));
    }
    pFilaTexto(y, top(), "Descripción de Ubicación Geográfica de su Domicilio Fiscal", false,
               page);
    // Printed from 6700, wider than the 16-character value rows.
    pGrabaPos(6700, y, derecha(text::left(descripcion, 40), 40), false, 8, page);
    y += kFila;

    encabezado("Registros Públicos", true);
    valor("Oficina Registral", 280, cas(280));
    valor("Tomo o Ficha", 281, cas(281));
    valor("Folio", 282, cas(282));
    valor("Asiento", 283, cas(283));
    encabezado("Activos Fijos", true);
    valor("Monto de Activos Fijos al 31/12/2003 ubicados en la Amazonía", 223, cas(223));

    // Section 6 follows directly, with no empty row, unlike the sections of the third page.
    titulo("6.-  INFORMACION COMPLEMENTARIA");
    encabezado("INFORMACION GENERAL", true);
    encabezado("Datos del Contador", false);
    nombre("Apellidos", 815);
    nombre("Nombres", 814);
    valor("Código de zona de la colegiatura o registro", 209, numfmt::Format(cas(209), "0#"));
    valor("RUC", 208, cas(208));
    valor("C. P. C.  Nro.", 211, cas(211));
    valor("C. M. A.  Nro.", 212, cas(212));
    encabezado("Datos del Representante Legal", true);
    valor("Tipo de Documento", 225, cas(225));
    valor("Número de Documento", 226, cas(226));
    nombre("Apellidos", 817);
    nombre("Nombres", 818);

    // The investment in the Amazon with its two principal beneficiaries.
    pGrabaPos(300, y, "Inversión en la Amazonía", true, 8, page);
    // The heading box is two rows tall, so it also encloses the RUC and MONTO captions printed on
    // the next row, whose boxes cover only the right part of the page.
    pGrabaCuadro(150, top(), 11000, top() + 2 * kFila, page);
    y += kFila;
    pGrabaPos(7000, y, "RUC", false, 8, page);
    pGrabaCuadro(6000, top(), 8500, top() + kFila, page);
    pGrabaPos(9500, y, "MONTO", false, 8, page);
    pGrabaCuadro(8500, top(), 11000, top() + kFila, page);
    y += kFila;

    pGrabaPos(300, y, "TOTAL INVERSION", false, 8, page);
    pGrabaCuadro(150, top(), 6000, top() + kFila, page);
    pGrabaPos(8550, y, "230", false, 8, page);
    pGrabaCuadro(8500, top(), 8900, top() + kFila, page);
    pGrabaPos(9000, y, fImporte(230), false, 8, page);
    pGrabaCuadro(8900, top(), 11000, top() + kFila, page);
    y += kFila;

    // Two beneficiaries, each a RUC box paired with an amount box: 231 with 234, and 232 with 235.
    // The RUC prints as text and the amount through fImporte.
    for (const auto &[ruc, monto] : {std::pair{231, 234}, std::pair{232, 235}}) {
        const int t = top();
        pGrabaPos(300, y, "RUC principales beneficiarios y Monto invertido", false, 8, page);
        pGrabaCuadro(150, t, 6000, t + kFila, page);
        pGrabaPos(6050, y, numeroCasilla(ruc), false, 8, page);
        pGrabaCuadro(6000, t, 6400, t + kFila, page);
        pGrabaPos(6500, y, derecha(cas(ruc), 16), false, 8, page);
        pGrabaCuadro(6400, t, 8500, t + kFila, page);
        pGrabaPos(8550, y, numeroCasilla(monto), false, 8, page);
        pGrabaCuadro(8500, t, 8900, t + kFila, page);
        pGrabaPos(9000, y, fImporte(monto), false, 8, page);
        pGrabaCuadro(8900, t, 11000, t + kFila, page);
        y += kFila;
    }

    // The income total prints as the box's raw text, not through fImporte.
    encabezado("Ingresos Anuales Atribuidos", true);
    valor("Total de ingresos anuales", 215, cas(215));
}

} // namespace printing
