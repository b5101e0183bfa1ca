#pragma once
// What the payment assistants of boxes 126 and 128 share: one row per month with its
// price-index factor, the activation focus on the first month, Importar and Aceptar.

#include "assistants/anexo_pagos_engine.h"
#include "assistants/frmasistente.h"
#include "platform/controls/controlarray.h"
#include "platform/controls/label.h"

#include <functional>
#include <map>

namespace asistentes {

// Opens the payment import screen of the RUC modally and returns gbImportado: true once it
// has replaced the kind's TMPACTA rows by the payment file.
using AbridorImportacionPagos = std::function<bool(const std::string &sRuc)>;
// Kind "7" (frmImportAnticipo) or "4" (FrmImportar).
void pRegistraImportacionPagos(const std::string &sTipoAsist, AbridorImportacionPagos abridor);

class FrmAnexoPagos : public FrmAsistente {
    Q_OBJECT
public:
    void Form_Load() override;

    controls::TextBoxArray TxtUtilSaldo;
    controls::TextBoxArray TxtActual;
    controls::CommandButton *CmdImportar = nullptr;
    controls::CommandButton *CmdGrabar = nullptr;
    controls::CommandButton *cmdCerrar = nullptr;

    // The factor of a row as computed by the last load (0 before).
    double factor(int Index) const;
    // Recomputes the derived cells of one row.
    virtual void CalcularTotal(int Index) = 0;

protected:
    FrmAnexoPagos(bool esAnticipo, QWidget *parent);

    // Builds the buttons and chains the tab order.
    void pCreaBotones(int top, int leftImportar, int leftGrabar, int leftCerrar);
    AnexoPagosEngine fEngine() const;
    // Shows a loaded month in the row's input cells.
    virtual void pMuestraMes(int Index, const FilaPago &fila) = 0;
    virtual FilaPago fFilaMes(int Index) const = 0;
    virtual controls::TextBox *fTotalResultado() const = 0;
    virtual void pBloquea() = 0;
    virtual int fPrimerMes() const = 0;
    double fMontoTotal() const;

    void changeEvent(QEvent *event) override;

    bool m_esAnticipo;
    std::map<int, double> m_factor;

private:
    void CmdGrabar_Click();
    void CmdImportar_Click();
    void cmdCerrar_Click();
};

} // namespace asistentes
