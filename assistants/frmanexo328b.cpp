/*
 * Builds the box-328 accumulated-depreciation grid on top of FrmAnexoActivos, following the same
 * pattern as the 317 form. It has ten columns: a percentage column with its own key handling, six
 * charge columns, a locked total-charges column, and one withdrawal column. Editing an amount
 * recomputes the class final balance in TxtTotal, and editing a charge column also recomputes
 * TxtCarDPTotCarPer. Percentages are kept out of every total and are capped at 100 both while
 * typing and after each change.
 */
#include "assistants/frmanexo328b.h"

#include "assistants/pagos_layout.h"
#include "platform/controls/keyboard.h"
#include "platform/controls/screen_compat.h"
#include "platform/format/numfmt.h"
#include "shell/app_state.h"

#include <cmath>

using namespace asistentes;

namespace {

// Same layout table as the 317 form, moved down and widened for the taller headers. Rows are again
// indexed by class minus one.
DisenoActivos diseno328()
{
    DisenoActivos d;
    d.filaTop = {1560, 1830, 2370, 3030, 3300, 3570, 3840, 4110, 4380};
    d.filaAlto = {285, 555, 675, 285, 285, 285, 285, 285, 285};
    d.totalTop = 4770;
    d.frameAlto = 5175;
    d.frame2Ancho = 13590;
    d.frame1Top = 570;
    d.frame1TopAjustado = 760;
    d.scrollTop = 5780;
    d.titulo = QStringLiteral("RESUMEN DEL MOVIMIENTO DE LA DEPRECIACION ACUMULADA DE "
                              "INMUEBLES, MAQUINARIA Y  EQUIPO");
    d.tituloLeft = 285;
    d.tituloAncho = 9255;
    d.tituloAjustado = blanks(7) + QStringLiteral("DEPRECIACION ACUMULADA DE INMUEBLES,")
                       + blanks(35) + QStringLiteral("MAQUINARIA Y  EQUIPO");
    d.tituloAjustadoLeft = 480;
    d.tituloAjustadoAncho = 4575;
    d.tituloAjustadoAlto = 495;
    d.subtituloLeft = 2760;
    d.subtituloTopAjustado = 500;
    d.cabeceraClase = blanks(44) + QStringLiteral("CLASE DE ACTIVO    FIJO");
    d.cabeceraClaseAlto = 1335;
    d.etiquetaTotalTop = 4800;
    d.totalLeft = 12255;
    d.totalAncho = 1335;
    return d;
}

// Used by the percentage filter to allow at most one decimal point.
bool hasPoint(const QString &text)
{
    return text.contains(QLatin1Char('.'));
}

} // namespace

FrmAnexo328B::FrmAnexo328B(QWidget *parent) : FrmAnexoActivos(true, diseno328(), parent)
{
    // Unlike the 317 form, each column carries its own key filter, so the percentage cells can
    // take FiltroCelda::Propio and the computed total cells FiltroCelda::Ninguno.
    struct Col {
        controls::TextBoxArray *celdas;
        const char *nombre;
        const char *columna;
        Presentacion presentacion;
        TipoCelda tipo;
        FiltroCelda filtro;
        int left;
        int width;
    };
    // The two eleven-digit columns beside the percentage are 30 twips wider than the design
    // (taken from the percentage, which needs far less), so that their longest amounts show
    // every digit.
    const Col cols[] = {
        {&TxtSaldoIni, "TxtSaldoIni", "SaldoIni", Presentacion::Monto, TipoCelda::Ancha,
         FiltroCelda::Digitos, 75, 1245},
        {&TxtDeprec, "TxtDeprec", "Deprec", Presentacion::Porcentaje, TipoCelda::Porcentaje,
         FiltroCelda::Propio, 1320, 675},
        {&TxtCarDPSaldoIni, "TxtCarDPSaldoIni", "CarDPSaldoIni", Presentacion::MontoCorto,
         TipoCelda::Ancha, FiltroCelda::Digitos, 1995, 1245},
        {&TxtCarDPCompMej, "TxtCarDPCompMej", "CarDPCompMej", Presentacion::MontoCorto,
         TipoCelda::Estandar, FiltroCelda::Digitos, 3240, 1335},
        {&TxtCarDPCosto, "TxtCarDPCosto", "CarDPCosto", Presentacion::MontoCorto,
         TipoCelda::Estandar, FiltroCelda::Digitos, 4560, 1215},
        {&TxtCarDPIncMayorVal, "TxtCarDPIncMayorVal", "CarDPIncMayorVal", Presentacion::MontoCorto,
         TipoCelda::Estandar, FiltroCelda::Digitos, 5760, 1215},
        {&TxtCarDPIncRevVol, "TxtCarDPIncRevVol", "CarDPIncRevVol", Presentacion::MontoCorto,
         TipoCelda::Estandar, FiltroCelda::Digitos, 6960, 1335},
        {&TxtCarDPOtras, "TxtCarDPOtras", "CarDPOtras", Presentacion::MontoCorto,
         TipoCelda::Estandar, FiltroCelda::Digitos, 8280, 1335},
        {&TxtCarDPTotCarPer, "TxtCarDPTotCarPer", "CarDPTotCarPer", Presentacion::MontoCorto,
         TipoCelda::Ancha, FiltroCelda::Ninguno, 9600, 1335},
        {&TxtRetVentas, "TxtRetVentas", "RetVentas", Presentacion::Retiro, TipoCelda::Retiro,
         FiltroCelda::Digitos, 10935, 1335},
    };
    // Columns whose edits also refresh TxtCarDPTotCarPer for the same class.
    const std::vector<controls::TextBoxArray *> cargos{&TxtCarDPSaldoIni,  &TxtCarDPCompMej,
                                                       &TxtCarDPCosto,     &TxtCarDPIncMayorVal,
                                                       &TxtCarDPIncRevVol, &TxtCarDPOtras,
                                                       &TxtCarDPTotCarPer};
    for (const Col &c : cols) {
        pCreaColumna(*c.celdas, QString::fromLatin1(c.nombre), c.left, c.width);
        m_columnas.push_back({c.columna, c.celdas, c.presentacion});
        for (int clase = 1; clase <= 9; ++clase) {
            PasoEnter enter;
            // Fifth amount column: Enter scrolls to 45 and continues in the same class's sixth
            // charge column, which sits in the scrolled part.
            if (c.celdas == &TxtCarDPIncMayorVal) {
                enter = [this, clase] {
                    HScroll1->setValue(45);
                    TxtCarDPIncRevVol(clase)->SetFocus();
                };
            } else if (c.celdas == &TxtRetVentas && clase < 9) {
                enter = [this, clase] {
                    HScroll1->setValue(0);
                    TxtSaldoIni(clase + 1)->SetFocus();
                };
            }
            pConfiguraCelda(c.celdas->item(clase), c.tipo, c.filtro, enter);
        }
        // The percentage feeds no total, so it gets no recalculation hook here; its own KeyPress
        // and Change handlers are connected below.
        if (c.celdas == &TxtDeprec)
            continue;
        // Worked out once per column and captured by value, so the lambda does not search the
        // vector on every keystroke.
        const bool esCargo = std::find(cargos.begin(), cargos.end(), c.celdas) != cargos.end();
        connect(c.celdas, &controls::TextBoxArray::Change, this, [this, esCargo](int Index) {
            CalcularTotal(Index);
            if (esCargo)
                CalcularTotCarPer(Index);
        });
    }
    // TxtCarDPTotCarPer is always derived from the six charge columns, so it is locked and shown
    // in the button face colour.
    for (int clase = 1; clase <= 9; ++clase) {
        TxtDeprec(clase)->setKeypadPoint(true);
        TxtCarDPTotCarPer(clase)->setLocked(true);
        TxtCarDPTotCarPer(clase)->setBackColor(controls::sysButtonFace);
        controls::computedCell(TxtCarDPTotCarPer(clase));
    }
    connect(&TxtDeprec, &controls::TextBoxArray::KeyPress, this,
            &FrmAnexo328B::TxtDeprec_KeyPress);
    connect(&TxtDeprec, &controls::TextBoxArray::Change, this, &FrmAnexo328B::TxtDeprec_Change);

    const QString cargo = QStringLiteral("CARGO POR DEPRECIACION DEL PERIODO");
    pCabecera(blanks(27) + QStringLiteral("SALDOS INICIALES al 01/01/2003"), 75, 150, 1215, 1335);
    pCabecera(blanks(21) + QStringLiteral("%       DEPRE CIACION"), 1290, 150, 735, 1335);
    pCabecera(cargo, 2025, 150, 8940, 285);
    pCabecera(QStringLiteral("De Saldos Iniciales"), 2025, 435, 1215, 1050);
    pCabecera(QStringLiteral("ADICIONES"), 3225, 435, 6420, 285);
    pCabecera(blanks(3) + QStringLiteral("Compras, mejoras y aportes"), 3240, 720, 1335, 765);
    pCabecera(QStringLiteral("Reorganización de sociedades"), 4560, 720, 2415, 300);
    pCabecera(QStringLiteral("Costo"), 4560, 1020, 1215, 465);
    pCabecera(QStringLiteral("Incremento por el mayor valor"), 5760, 1020, 1215, 465);
    pCabecera(QStringLiteral("Incremento por Revaluación Voluntaria"), 6960, 720, 1335, 765);
    pCabecera(blanks(31) + QStringLiteral("Otras"), 8280, 720, 1335, 765);
    pCabecera(blanks(25) + QStringLiteral("TOTAL CARGOS DEL PERIODO"), 9600, 435, 1335, 1050);
    pCabecera(blanks(29) + QStringLiteral("RETIRO POR VENTAS Y OTROS"), 10935, 150, 1335, 1335);
    pCabecera(blanks(29) + QStringLiteral("SALDOS FINALES al 31/12/2003"), 12255, 150, 1335, 1335);

    // Unlike the 317 form, the chain also passes through the locked TxtCarDPTotCarPer cells and
    // then through every TxtTotal cell before the buttons.
    QWidget *previo = nullptr;
    auto chain = [this, &previo](QWidget *w) {
        if (previo)
            setTabOrder(previo, w);
        previo = w;
    };
    for (int clase = 1; clase <= 9; ++clase)
        chain(TxtTotalA(clase));
    for (int clase = 1; clase <= 9; ++clase) {
        for (auto *a : {&TxtSaldoIni, &TxtDeprec, &TxtCarDPSaldoIni, &TxtCarDPCompMej,
                        &TxtCarDPCosto, &TxtCarDPIncMayorVal})
            chain(a->item(clase));
    }
    for (int clase = 1; clase <= 9; ++clase) {
        for (auto *a : {&TxtCarDPIncRevVol, &TxtCarDPOtras, &TxtCarDPTotCarPer, &TxtRetVentas})
            chain(a->item(clase));
    }
    for (int clase = 1; clase <= 9; ++clase)
        chain(TxtTotal(clase));
    chain(CmdGrabar);
    chain(HScroll1);
    chain(cmdCerrar);
}

// Adds the six charge columns of one class. Unlike CalcularTotal, the result is not clamped at
// zero. Example: 100 + 200 + 0 + 50 + 0 + 0 = 350.
void FrmAnexo328B::CalcularTotCarPer(int Index)
{
    const double suma = v(TxtCarDPSaldoIni(Index)) + v(TxtCarDPCompMej(Index))
                        + v(TxtCarDPCosto(Index)) + v(TxtCarDPIncMayorVal(Index))
                        + v(TxtCarDPIncRevVol(Index)) + v(TxtCarDPOtras(Index));
    TxtCarDPTotCarPer(Index)->setText(
        QString::fromStdString(numfmt::Format(suma, "##,###,###,##0")));
}

// Adds the initial balance and the six charge columns and subtracts |RetVentas|. TxtCarDPTotCarPer
// is left out because it already is the sum of those six charges. A result below zero is shown as
// 0. Example: 5,000 + 1,200 − 7,000 = −800, shown as 0.
void FrmAnexo328B::CalcularTotal(int Index)
{
    double total = v(TxtSaldoIni(Index)) + v(TxtCarDPSaldoIni(Index)) + v(TxtCarDPCompMej(Index))
                   + v(TxtCarDPCosto(Index)) + v(TxtCarDPIncMayorVal(Index))
                   + v(TxtCarDPIncRevVol(Index)) + v(TxtCarDPOtras(Index));
    total -= std::fabs(v(TxtRetVentas(Index)));
    if (total < 0)
        total = 0;
    TxtTotal(Index)->setText(QString::fromStdString(numfmt::Format(total, "##,###,###,##0")));
}

// Enter is turned into a TAB, and every key then goes through FiltraNumero. The checks below use
// the text as it was before this key.
void FrmAnexo328B::TxtDeprec_KeyPress(int Index, int &KeyAscii)
{
    controls::TextBox *celda = TxtDeprec(Index);
    if (KeyAscii == 13)
        controls::pEnterTab(QStringLiteral("TAB"));
    KeyAscii = app_state().gUtilitarios.FiltraNumero(KeyAscii, -1, 0, 0);
    const QString texto = celda->Text();
    // A second point is dropped by setting the key to 0.
    if (KeyAscii == '.' && hasPoint(texto)) {
        KeyAscii = 0;
        return;
    }
    // Up to 3 characters before a point (for example "100") and 6 once there is one (for example
    // "100.00"). The limit rises as soon as the point is typed, so "100" plus "." still fits.
    if (KeyAscii == '.')
        celda->setMaxLength(6);
    else
        celda->setMaxLength(hasPoint(texto) ? 6 : 3);
    // This sees only the earlier text. A value that goes over 100 because of this key is caught by
    // TxtDeprec_Change.
    if (!texto.isEmpty() && numfmt::Val(texto.toStdString()) > 100)
        celda->setText(QStringLiteral("100.00"));
}

// Caps the cell after every change. For example, "150" becomes "100.00". The change that setText
// causes then reads 100, which is not above 100, so the cap runs only once.
void FrmAnexo328B::TxtDeprec_Change(int Index)
{
    controls::TextBox *celda = TxtDeprec(Index);
    const QString texto = celda->Text();
    if (!texto.isEmpty() && numfmt::Val(texto.toStdString()) > 100)
        celda->setText(QStringLiteral("100.00"));
}
