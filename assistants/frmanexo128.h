/*
 * Declares the box-128 payments form on top of FrmAnexoPagos. It adds four per-month cell arrays
 * and a total box, and overrides the hooks that show and read one month's FilaPago, lock the cells
 * and recompute totals. fTotalResultado hands the base TxtTotalImp, and fPrimerMes makes months
 * start at 1.
 */
#pragma once
// FrmAnexo128: the payments on account of January 2003 to March 2004 behind box 128,
// TMPACTA rows of kind "4".

#include "assistants/frmanexopagos.h"

class FrmAnexo128 : public asistentes::FrmAnexoPagos {
    Q_OBJECT
public:
    explicit FrmAnexo128(QWidget *parent = nullptr);

    void CalcularTotal(int Index) override;

    controls::TextBoxArray TxtCompen;
    controls::TextBoxArray TxtOtrosCred;
    controls::TextBoxArray TxtPagos;
    controls::TextBoxArray TxtTotal;
    controls::TextBox *TxtTotalImp = nullptr;

protected:
    void pMuestraMes(int Index, const asistentes::FilaPago &fila) override;
    asistentes::FilaPago fFilaMes(int Index) const override;
    controls::TextBox *fTotalResultado() const override { return TxtTotalImp; }
    void pBloquea() override;
    int fPrimerMes() const override { return 1; }

private:
    void TxtActual_Change(int Index);
};
