#pragma once
// frmInverExtranjero: one investment in a company abroad, in TMPF863INVEXT. iAccion 0 new,
// 1 modify (the row by sEmpresa, sPais, sVinculo and sOperacion).

#include "annex_entry/anexo_form.h"
#include "annex_entry/inversion_reglas.h"

#include <string_view>

namespace anexo {

// The countries of PARAM `sNumParm` but the home country 9589, ordered by name: code to 12,
// five blanks, `iLenFuncion` characters of Funcion from `iDesde`.
void CargaComboPais(controls::Combo *cboCombo, std::string_view sNumParm, const std::string &slike,
                    int iLenFuncion, int iDesde, bool pbElementoBlanco);

class frmInverExtranjero : public AnexoForm {
    Q_OBJECT
public:
    explicit frmInverExtranjero(QWidget *parent = nullptr);

    std::string sEmpresa;
    std::string sPais;
    std::string sVinculo;
    std::string sOperacion;

    void setMiembro(std::string_view sNombre, const std::string &sValor) override;
    void Form_Load() override;
    void Form_Activate() override;
    bool fModoNuevo() const override { return iAccion == 0; }

    controls::TextBox *TxtBeneficiario;
    controls::Combo *cboPais;
    controls::Label *lblPais;
    controls::Combo *cboVinculacion;
    controls::TextBox *txtDescVinc;
    controls::TextBox *txtPorcentaje;
    controls::Combo *cboTipoOper;
    controls::TextBox *txtDesTipoOper;
    controls::TextBox *txtSaldo;

    bool Valida() override;
    DatosInversion fDatos() const;

protected:
    bool fExiste() override;
    void pGrabar() override;
    void pLimpiar() override;
    std::string fMensajeDuplicado() const override { return "Ya se registró esta información"; }
    QWidget *fPrimerControl() override { return TxtBeneficiario; }

private:
    void pCargaListas();
    void CargarInversion();
};

} // namespace anexo
