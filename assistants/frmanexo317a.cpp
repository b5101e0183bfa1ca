/*
 * Builds the box-317 asset-movement grid on top of FrmAnexoActivos. A twip layout table from
 * diseno317 is passed to the base, and the base places titles, class captions and the total cells
 * with it. The constructor then creates nine columns of nine cells and records each one in
 * m_columnas, so the base's load and save read and write cells by column key. Any edit in a row
 * calls CalcularTotal for that class, which rewrites its TxtTotal cell. Tab order and custom Enter
 * steps carry the user across the part of the grid hidden behind the horizontal scroll.
 */
#include "assistants/frmanexo317a.h"

#include "assistants/pagos_layout.h"
#include "platform/controls/screen_compat.h"
#include "platform/format/numfmt.h"

#include <cmath>

using namespace asistentes;

namespace {

// filaTop and filaAlto are indexed by class minus one, so entry 2 (height 675) is the row for
// class 3. The base uses the same arrays for the captions in Frame1, so both grids stay level.
DisenoActivos diseno317()
{
    DisenoActivos d;
    d.filaTop = {1320, 1590, 2130, 2790, 3060, 3330, 3600, 3870, 4140};
    d.filaAlto = {285, 555, 675, 285, 285, 285, 285, 285, 285};
    d.totalTop = 4530;
    d.frameAlto = 4935;
    d.frame2Ancho = 13305;
    d.frame1Top = 615;
    d.frame1TopAjustado = 840;
    d.scrollTop = 5700;
    d.titulo = QStringLiteral("RESUMEN DEL MOVIMIENTO DE INMUEBLES, MAQUINARIA Y  EQUIPO");
    d.tituloLeft = 1800;
    d.tituloAncho = 9135;
    d.tituloAjustado = blanks(7) + QStringLiteral("INMUEBLES, MAQUINARIA Y  EQUIPO");
    d.tituloAjustadoLeft = 840;
    d.tituloAjustadoAncho = 3975;
    d.tituloAjustadoAlto = 285;
    d.subtituloLeft = 2835;
    d.subtituloTopAjustado = 360;
    d.cabeceraClase = blanks(45) + QStringLiteral("CLASE DE ACTIVO  FIJO");
    d.cabeceraClaseAlto = 1095;
    d.etiquetaTotalTop = 4560;
    d.totalLeft = 11895;
    d.totalAncho = 1335;
    return d;
}

} // namespace

FrmAnexo317A::FrmAnexo317A(QWidget *parent) : FrmAnexoActivos(false, diseno317(), parent)
{
    // One entry per grid column: the target array, the object-name prefix, the key used for that
    // column in the engine's rows, how loaded values are formatted, the cell type, and the twip
    // left edge and width.
    struct Col {
        controls::TextBoxArray *celdas;
        const char *nombre;
        const char *columna;
        Presentacion presentacion;
        TipoCelda tipo;
        int left;
        int width;
    };
    const Col cols[] = {
        {&TxtSaldoIni, "TxtSaldoIni", "SaldoIni", Presentacion::Monto, TipoCelda::Ancha, 75, 1335},
        {&TxtAdiCompMej, "TxtAdiCompMej", "AdiCompMej", Presentacion::Monto, TipoCelda::Estandar,
         1410, 1335},
        {&TxtAdiAportes, "TxtAdiAportes", "AdiAportes", Presentacion::Monto, TipoCelda::Estandar,
         2745, 1335},
        {&TxtAdiCosto, "TxtAdiCosto", "AdiCosto", Presentacion::Monto, TipoCelda::Estandar, 4080,
         1335},
        {&TxtAdiIncMayorVal, "TxtAdiIncMayorVal", "AdiIncMayorVal", Presentacion::Monto,
         TipoCelda::Estandar, 5400, 1335},
        {&TxtAdiIncRevVol, "TxtAdiIncRevVol", "AdiIncRevVol", Presentacion::Monto,
         TipoCelda::Estandar, 6720, 1335},
        {&TxtAdiOtras, "TxtAdiOtras", "AdiOtras", Presentacion::Monto, TipoCelda::Estandar, 8040,
         1215},
        {&TxtRetVentas, "TxtRetVentas", "RetVentas", Presentacion::Retiro, TipoCelda::Retiro, 9240,
         1335},
        {&TxtRetOtros, "TxtRetOtros", "RetOtros", Presentacion::Retiro, TipoCelda::Retiro, 10560,
         1335},
    };
    for (const Col &c : cols) {
        pCreaColumna(*c.celdas, QString::fromLatin1(c.nombre), c.left, c.width);
        m_columnas.push_back({c.columna, c.celdas, c.presentacion});
        // Only two columns get a custom Enter step; every other cell passes an empty PasoEnter to
        // pConfiguraCelda.
        for (int clase = 1; clase <= 9; ++clase) {
            PasoEnter enter;
            // This is the fifth column, the last one visible before scrolling. Enter sets HScroll1
            // to 45, its maximum, so the right part of the grid shows, then moves focus to the
            // sixth column of the same class.
            if (c.celdas == &TxtAdiIncMayorVal) {
                enter = [this, clase] {
                    HScroll1->setValue(45);
                    TxtAdiIncRevVol(clase)->SetFocus();
                };
            } else if (c.celdas == &TxtRetOtros && clase < 9) {
                enter = [this, clase] {
                    HScroll1->setValue(0);
                    TxtSaldoIni(clase + 1)->SetFocus();
                };
            }
            pConfiguraCelda(c.celdas->item(clase), c.tipo, FiltroCelda::Digitos, enter);
        }
        // Change carries the row index, so only that class's final balance is recomputed.
        connect(c.celdas, &controls::TextBoxArray::Change, this, &FrmAnexo317A::CalcularTotal);
    }

    pCabecera(blanks(29) + QStringLiteral("SALDOS INICIALES al  01/01/2003"), 75, 150, 1335, 1095);
    pCabecera(QStringLiteral("ADICIONES"), 1410, 150, 7860, 285);
    pCabecera(QStringLiteral("Compras y mejoras"), 1410, 435, 1335, 810);
    pCabecera(QStringLiteral("Aportes"), 2745, 435, 1335, 810);
    pCabecera(QStringLiteral("Reorganización de sociedades"), 4080, 435, 2655, 300);
    pCabecera(QStringLiteral("Costo"), 4080, 735, 1320, 510);
    pCabecera(QStringLiteral("Incremento por el mayor valor"), 5400, 735, 1320, 510);
    pCabecera(QStringLiteral("Incremento por Revaluación Voluntaria"), 6720, 435, 1320, 810);
    pCabecera(blanks(26) + QStringLiteral("Otras"), 8040, 435, 1215, 810);
    pCabecera(QStringLiteral("RETIROS"), 9240, 150, 2655, 285);
    pCabecera(blanks(32) + QStringLiteral("Ventas"), 9240, 435, 1335, 810);
    pCabecera(blanks(32) + QStringLiteral("Otros"), 10560, 435, 1335, 810);
    pCabecera(blanks(29) + QStringLiteral("SALDOS FINALES al 31/12/2003"), 11895, 150, 1335, 1095);

    // Box 417's balances; then the grid class by class, its five left columns before its
    // four right ones; then the buttons.
    QWidget *previo = nullptr;
    // previo is captured by reference, so each call links the new widget after the one from the
    // previous call, building one continuous tab chain.
    auto chain = [this, &previo](QWidget *w) {
        if (previo)
            setTabOrder(previo, w);
        previo = w;
    };
    for (int clase = 1; clase <= 9; ++clase)
        chain(TxtTotalA(clase));
    // The two loops follow the same split as the Enter jumps above: a class's fifth cell is
    // followed by the next class's first cell, not by the scrolled-off columns.
    for (int clase = 1; clase <= 9; ++clase) {
        for (auto *a :
             {&TxtSaldoIni, &TxtAdiCompMej, &TxtAdiAportes, &TxtAdiCosto, &TxtAdiIncMayorVal})
            chain(a->item(clase));
    }
    for (int clase = 1; clase <= 9; ++clase) {
        for (auto *a : {&TxtAdiIncRevVol, &TxtAdiOtras, &TxtRetVentas, &TxtRetOtros})
            chain(a->item(clase));
    }
    chain(CmdGrabar);
    chain(HScroll1);
    chain(cmdCerrar);
}

// Adds the initial balance to the six addition columns and subtracts both withdrawals as absolute
// values, so a withdrawal reduces the balance whether its text reads as positive or negative. A
// negative result is shown as 0. Example: 1,000 + 500 − |200| − |−300| = 1,000.
void FrmAnexo317A::CalcularTotal(int Index)
{
    double total = v(TxtSaldoIni(Index)) + v(TxtAdiCompMej(Index)) + v(TxtAdiAportes(Index))
                   + v(TxtAdiCosto(Index)) + v(TxtAdiIncMayorVal(Index))
                   + v(TxtAdiIncRevVol(Index)) + v(TxtAdiOtras(Index));
    total = total - std::fabs(v(TxtRetVentas(Index))) - std::fabs(v(TxtRetOtros(Index)));
    if (total < 0)
        total = 0;
    TxtTotal(Index)->setText(QString::fromStdString(numfmt::Format(total, "##,###,###,##0")));
}
