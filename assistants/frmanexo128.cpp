/*
 * Builds the box-128 payment screen on FrmAnexoPagos with fifteen month rows, indexes 1 to 15.
 * Each row has four editable amount cells, a row total and the row's updated amount, and below
 * them come one grand updated total and the buttons. Editing any of the four amounts recomputes
 * that row's total and its updated amount, which is the total times the row's factor. A change in
 * an updated cell recomputes the grand total. pMuestraMes and fFilaMes move the four amounts
 * between a row and a FilaPago, the shape the engine stores for kind "4".
 */
#include "assistants/frmanexo128.h"

#include "assistants/celda_monto.h"
#include "assistants/pagos_layout.h"
#include "platform/controls/screen_compat.h"
#include "platform/format/numfmt.h"
#include "shell/app_state.h"

using namespace asistentes;

namespace {

// Row i sits at 1230 + (i - 1) * 270 twips, so index 15 is at 5010.
constexpr int kPrimerFila = 1230;
constexpr int kPaso = 270;
constexpr int kAncho = 1305;
constexpr int kAlto = 255;

} // namespace

FrmAnexo128::FrmAnexo128(QWidget *parent) : FrmAnexoPagos(false, parent)
{
    setWindowTitle(QStringLiteral("Asistente de Cálculo de Casilla"));
    pTamanoVentana(9495, 5925);
    auto *titulo = new controls::Label(
        QStringLiteral("Pagos a cuenta del Impuesto a la Renta del ejercicio 2003 :"), this);
    controls::placeTwips(titulo, 120, 120, 9000, 285);
    // The column lefts step by 1305, which is kAncho, so the six cells of a row sit edge to edge
    // from 1215.
    const int left[] = {1215, 2520, 3825, 5130, 6435, 7740};
    fCabecera(this, QStringLiteral("Mes en que efectuó el Pago"), 120, 480, 1095, 735);
    fCabecera(this, QStringLiteral("Utilización del saldo a favor"), left[0], 480, kAncho, 735);
    fCabecera(this, QStringLiteral("compensación  SFMB"), left[1], 480, kAncho, 735);
    fCabecera(this, QStringLiteral("Otros créditos "), left[2], 480, kAncho, 735);
    fCabecera(this, QStringLiteral("       Monto       Pagado"), left[3], 480, kAncho, 735);
    fCabecera(this, QStringLiteral("Total"), left[4], 480, kAncho, 735);
    fCabecera(this, QStringLiteral("Actualizado al  31/12/2003"), left[5], 480, kAncho, 735);

    for (int i = 1; i <= 15; ++i) {
        const int top = kPrimerFila + (i - 1) * kPaso;
        auto *mes = new controls::Label(QString::fromStdString(
                                            fEtiquetaMes(i, app_state().gsPeriodo)),
                                        this);
        mes->setAlignment(Qt::AlignCenter);
        controls::placeTwips(mes, 120, top, 1095, kAlto);
        TxtUtilSaldo.add(i, fCeldaPago(this, left[0], top, kAncho, kAlto));
        TxtCompen.add(i, fCeldaPago(this, left[1], top, kAncho, kAlto));
        TxtOtrosCred.add(i, fCeldaPago(this, left[2], top, kAncho, kAlto));
        TxtPagos.add(i, fCeldaPago(this, left[3], top, kAncho, kAlto));
        TxtTotal.add(i, fCeldaCalculada(this, left[4], top, kAncho, kAlto));
        TxtActual.add(i, fCeldaCalculada(this, left[5], top, kAncho, kAlto));
        // Only the saluti cells are given object names.
        TxtUtilSaldo(i)->setObjectName(QStringLiteral("TxtUtilSaldo_%1").arg(i));
    }
    // The total row sits below the last one: 1230 + 15 * 270 + 30 = 5310.
    const int filaTotal = kPrimerFila + 15 * kPaso + 30;
    auto *etiqueta = new controls::Label(QStringLiteral("Total importe actualizado :"), this);
    etiqueta->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    controls::placeTwips(etiqueta, left[3], filaTotal, 2500, kAlto);
    // 30 twips wider than the cells above it, so that the longest total shows every digit.
    TxtTotalImp = fCeldaCalculada(this, left[5], filaTotal, kAncho + 30, kAlto);
    TxtTotalImp->setObjectName(QStringLiteral("TxtTotalImp"));
    pCreaBotones(filaTotal + 20, 120, 1545, 2970);

    // Across each month, the first one too: Enter walks a row from its first cell, and the
    // buttons come after the last month.
    QWidget *previo = nullptr;
    for (int i = 1; i <= 15; ++i) {
        for (controls::TextBox *celda :
             {TxtUtilSaldo(i), TxtCompen(i), TxtOtrosCred(i), TxtPagos(i)}) {
            if (previo)
                setTabOrder(previo, celda);
            previo = celda;
        }
    }
    // Unlike the box-126 screen, Importar comes last here, after Grabar and Cerrar.
    setTabOrder(previo, CmdGrabar);
    setTabOrder(CmdGrabar, cmdCerrar);
    setTabOrder(cmdCerrar, CmdImportar);

    for (controls::TextBoxArray *columna : {&TxtUtilSaldo, &TxtCompen, &TxtOtrosCred, &TxtPagos})
        connect(columna, &controls::TextBoxArray::Change, this, &FrmAnexo128::CalcularTotal);
    connect(&TxtActual, &controls::TextBoxArray::Change, this, &FrmAnexo128::TxtActual_Change);
}

void FrmAnexo128::CalcularTotal(int Index)
{
    // Each amount goes through fMonto, so a blank cell counts as 0 and parentheses make an amount
    // negative. Example: 100 + 200 + 0 + 700 = 1,000, and with factor 1.100 the updated amount is
    // 1,100.
    const double suma = fMonto(TxtUtilSaldo(Index)->Text()) + fMonto(TxtCompen(Index)->Text())
                        + fMonto(TxtOtrosCred(Index)->Text()) + fMonto(TxtPagos(Index)->Text());
    // Unlike box 126, the row total and updated amount are written even when all four cells are
    // blank.
    TxtTotal(Index)->setText(fMontoMostrado(suma));
    TxtActual(Index)->setText(fMontoMostrado(numfmt::MultiplyRounded(suma, factor(Index), 0)));
}

void FrmAnexo128::TxtActual_Change(int Index)
{
    double total = 0;
    for (int i : TxtActual.indexes())
        total += fMonto(TxtActual(i)->Text());
    // Row totals may be negative, but the grand total is shown as 0 when the sum is below zero.
    TxtTotalImp->setText(fMontoMostrado(total < 0 ? 0 : total));
}

void FrmAnexo128::pMuestraMes(int Index, const FilaPago &fila)
{
    TxtUtilSaldo(Index)->setText(QString::fromStdString(fila.saluti));
    TxtCompen(Index)->setText(QString::fromStdString(fila.compen));
    TxtOtrosCred(Index)->setText(QString::fromStdString(fila.otrcre));
    TxtPagos(Index)->setText(QString::fromStdString(fila.pago_r));
}

FilaPago FrmAnexo128::fFilaMes(int Index) const
{
    FilaPago fila;
    fila.saluti = TxtUtilSaldo(Index)->Text().toStdString();
    fila.compen = TxtCompen(Index)->Text().toStdString();
    fila.otrcre = TxtOtrosCred(Index)->Text().toStdString();
    fila.pago_r = TxtPagos(Index)->Text().toStdString();
    return fila;
}

void FrmAnexo128::pBloquea()
{
    // Locks only the four input columns; the total and updated columns are left as fCeldaCalculada
    // made them.
    for (controls::TextBoxArray *columna : {&TxtUtilSaldo, &TxtCompen, &TxtOtrosCred, &TxtPagos}) {
        for (int i : columna->indexes())
            pBloqueaCelda(columna->item(i));
    }
}
