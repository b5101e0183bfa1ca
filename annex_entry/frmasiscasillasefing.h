/*
 * Declares a detail form built on AnexoForm. The caller sets the key strings through setMiembro,
 * and Form_Load and Form_Activate prepare the screen. The AnexoForm overrides then work in turn:
 * Valida validates, fExiste tests for a duplicate, pGrabar saves and pLimpiar clears. fDatos
 * gathers the document block and the balance box into one DatosDetalle for those steps.
 */
#pragma once
// frmAsisCasillasEFIng: one detail line of box 301, 304, 335 or 337 in TMPF863CASEF.
// iAccion 1 new, 2 modify (the line by sTipoDoc and sNumDoc).

#include "annex_entry/anexo_form.h"
#include "annex_entry/casillaef_reglas.h"

namespace anexo {

class frmAsisCasillasEFIng : public AnexoForm {
    Q_OBJECT
public:
    explicit frmAsisCasillasEFIng(QWidget *parent = nullptr);

    std::string sCasilla;
    std::string sTipoDoc;
    std::string sNumDoc;
    std::string sUIT;

    void setMiembro(std::string_view sNombre, const std::string &sValor) override;
    void Form_Load() override;
    void Form_Activate() override;
    bool fModoNuevo() const override { return iAccion == 1; }

    BloqueDocumento *documento;
    controls::TextBox *txtSaldo;

    bool Valida() override;
    DatosDetalle fDatos() const;

protected:
    bool fExiste() override;
    void pGrabar() override;
    void pLimpiar() override;
    std::string fMensajeDuplicado() const override { return "Ya se registró el dato."; }
    QWidget *fPrimerControl() override { return documento->cboDocumento; }

private:
    void pCargaLista();
    void CargarDetalle();
    void pTipoElegido(const QString &codigo);
};

} // namespace anexo
