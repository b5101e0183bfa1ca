#pragma once
// FrmAnexo126: the additional advance payments of May 2003 to April 2004 behind box 126,
// TMPACTA rows of kind "7".

#include "assistants/frmanexopagos.h"

class FrmAnexo126 : public asistentes::FrmAnexoPagos {
    Q_OBJECT
public:
    explicit FrmAnexo126(QWidget *parent = nullptr);

    void CalcularTotal(int Index) override;

    controls::TextBox *TxtTotal = nullptr;
    controls::TextBox *TxtTotalAct = nullptr;

protected:
    void pMuestraMes(int Index, const asistentes::FilaPago &fila) override;
    asistentes::FilaPago fFilaMes(int Index) const override;
    controls::TextBox *fTotalResultado() const override { return TxtTotalAct; }
    void pBloquea() override;
    int fPrimerMes() const override { return 5; }

private:
    void TxtUtilSaldo_Change(int Index);
    void TxtActual_Change(int Index);
};
