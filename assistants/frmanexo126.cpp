/*
 * Builds the box-126 payment screen on FrmAnexoPagos. Each index from 5 to 16 gets a row with a
 * month label, an editable payment cell and a computed updated cell, followed by the two totals
 * and the buttons. A payment change refreshes the payment total and that row's updated amount,
 * which is the payment times the row's factor. A change in an updated cell refreshes the updated
 * total. The FilaPago overrides carry only saluti, the one amount that kind "7" rows store.
 */
#include "assistants/frmanexo126.h"

#include "assistants/celda_monto.h"
#include "assistants/pagos_layout.h"
#include "platform/controls/screen_compat.h"
#include "platform/format/numfmt.h"
#include "shell/app_state.h"

using namespace asistentes;

namespace {

// Row i sits at 1260 + (i - 5) * 300 twips, so index 5 is at 1260 and index 16 at 4560.
constexpr int kPrimerFila = 1260;
constexpr int kPaso = 300;

QString fEtiqueta(int index)
{
    return QString::fromStdString(fEtiquetaMes(index, app_state().gsPeriodo));
}

} // namespace

FrmAnexo126::FrmAnexo126(QWidget *parent) : FrmAnexoPagos(true, parent)
{
    pTamanoVentana(4860, 5820);
    auto *titulo = new controls::Label(
        QStringLiteral("Anticipo Adicional del Impuesto a la Renta del ejercicio 2003 :"), this);
    titulo->setWordWrap(true);
    controls::placeTwips(titulo, 120, 60, 4500, 405);
    fCabecera(this, QStringLiteral("Mes en que efectuó el Pago"), 120, 480, 1335, 735);
    fCabecera(this, QStringLiteral("Pago  Efectivo Cuota Anticipo (No incluye intereses)"), 1455,
              480, 1455, 735);
    fCabecera(this, QStringLiteral("Actualizado al  31/12/2003"), 2910, 480, 1455, 735);

    QWidget *previo = nullptr;
    for (int i = 5; i <= 16; ++i) {
        const int top = kPrimerFila + (i - 5) * kPaso;
        auto *mes = new controls::Label(fEtiqueta(i), this);
        mes->setAlignment(Qt::AlignCenter);
        controls::placeTwips(mes, 120, top, 1335, 285);
        controls::TextBox *celda = fCeldaPago(this, 1455, top, 1455, 285);
        celda->setObjectName(QStringLiteral("TxtUtilSaldo_%1").arg(i));
        TxtUtilSaldo.add(i, celda);
        TxtActual.add(i, fCeldaCalculada(this, 2910, top, 1455, 285));
        // This chains only the payment cells, in month order; the computed cells are not put into
        // this chain.
        if (previo)
            setTabOrder(previo, celda);
        previo = celda;
    }
    // The totals sit below the last row: 1260 + 12 * 300 + 60 = 4920.
    const int filaTotal = kPrimerFila + 12 * kPaso + 60;
    TxtTotal = fCeldaCalculada(this, 1455, filaTotal, 1455, 285);
    TxtTotalAct = fCeldaCalculada(this, 2910, filaTotal, 1455, 285);
    pCreaBotones(filaTotal + 420, 240, 1755, 3270);
    // After the last payment cell, Tab goes to Importar, then Grabar, then Cerrar.
    setTabOrder(previo, CmdImportar);
    setTabOrder(CmdImportar, CmdGrabar);
    setTabOrder(CmdGrabar, cmdCerrar);

    connect(&TxtUtilSaldo, &controls::TextBoxArray::Change, this,
            &FrmAnexo126::TxtUtilSaldo_Change);
    connect(&TxtActual, &controls::TextBoxArray::Change, this, &FrmAnexo126::TxtActual_Change);
}

void FrmAnexo126::TxtUtilSaldo_Change(int Index)
{
    double total = 0;
    for (int i : TxtUtilSaldo.indexes())
        total += fMonto(TxtUtilSaldo(i)->Text());
    // The total sums every payment cell and is shown as 0 if negative; the changed row's updated
    // amount is redone afterwards.
    TxtTotal->setText(fMontoMostrado(total < 0 ? 0 : total));
    CalcularTotal(Index);
}

void FrmAnexo126::CalcularTotal(int Index)
{
    const QString pago = TxtUtilSaldo(Index)->Text();
    // A blank payment clears the updated cell instead of computing an amount for it.
    if (pago.trimmed().isEmpty()) {
        TxtActual(Index)->setText(QString());
        return;
    }
    // Example: a payment of 1,000 with factor 1.025 gives 1,025, rounded to whole units.
    TxtActual(Index)->setText(
        fMontoMostrado(numfmt::MultiplyRounded(fMonto(pago), factor(Index), 0)));
}

void FrmAnexo126::TxtActual_Change(int Index)
{
    double total = 0;
    for (int i : TxtActual.indexes())
        total += fMonto(TxtActual(i)->Text());
    TxtTotalAct->setText(fMontoMostrado(total < 0 ? 0 : total));
}

void FrmAnexo126::pMuestraMes(int Index, const FilaPago &fila)
{
    // Only saluti is shown; the other FilaPago fields are filled by the box-128 screen.
    TxtUtilSaldo(Index)->setText(QString::fromStdString(fila.saluti));
}

FilaPago FrmAnexo126::fFilaMes(int Index) const
{
    FilaPago fila;
    // The other three fields stay empty, in line with the engine writing only saluti for kind "7".
    fila.saluti = TxtUtilSaldo(Index)->Text().toStdString();
    return fila;
}

void FrmAnexo126::pBloquea()
{
    for (int i : TxtUtilSaldo.indexes())
        pBloqueaCelda(TxtUtilSaldo(i));
}
