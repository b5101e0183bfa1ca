#pragma once
// frmFideicomiso: one investment in a trust in TMPF863FIDEICO: settlor, trust company,
// beneficiary, patrimony and balance. iAccion 0 new, 1 modify (the row by its seven key
// members).

#include "annex_entry/anexo_form.h"
#include "annex_entry/fideicomiso_reglas.h"

namespace anexo {

class frmFideicomiso : public AnexoForm {
    Q_OBJECT
public:
    explicit frmFideicomiso(QWidget *parent = nullptr);

    std::string sTipoDocFide;
    std::string sNroDocFide;
    std::string sTipoEmpFidu;
    std::string sRazonFidu;
    std::string sTipoDocBen;
    std::string sNroDocBen;
    std::string sCodPatFide;

    void setMiembro(std::string_view sNombre, const std::string &sValor) override;
    void Form_Load() override;
    void Form_Activate() override;
    bool fModoNuevo() const override { return iAccion == 0; }

    BloqueDocumento *fide;
    controls::Combo *cboTipoFid;
    controls::TextBox *txtDescTipoEmpFidu;
    controls::TextBox *txtRazonFidu;
    BloqueDocumento *ben;
    controls::Combo *cboPatrimonio;
    controls::TextBox *txtDescTipoPat;
    controls::TextBox *txtSaldo;

    bool Valida() override;
    DatosFideicomiso fDatos() const;

protected:
    bool fExiste() override;
    void pGrabar() override;
    void pLimpiar() override;
    std::string fMensajeDuplicado() const override { return "Ya se registró el dato."; }
    QWidget *fPrimerControl() override { return fide->cboDocumento; }

private:
    void pCargaListas();
    void CargarFideicomiso();
};

} // namespace anexo
