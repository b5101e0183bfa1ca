#pragma once
// frmRetDistribucionUtil: one retention of 4.1 % on a distribution of profit, in the working
// copy TMPF863REDUIT. iAccion 1 new, 2 modify (the row by sTipoDoc, sNumDoc, sFecDist,
// sFecPago).

#include "annex_entry/anexo_form.h"
#include "annex_entry/retencion_reglas.h"

namespace anexo {

class frmRetDistribucionUtil : public AnexoForm {
    Q_OBJECT
public:
    explicit frmRetDistribucionUtil(QWidget *parent = nullptr);

    std::string sTipoDoc;
    std::string sNumDoc;
    std::string sFecDist;
    std::string sFecPago;
    double cTasaRetencion = 0;

    void setMiembro(std::string_view sNombre, const std::string &sValor) override;
    void Form_Load() override;
    void Form_Activate() override;
    bool fModoNuevo() const override { return iAccion == 1; }

    BloqueDocumento *documento;
    controls::MaskEdBox *mkeFecDistrib;
    controls::TextBox *txtBaseImponible;
    controls::TextBox *mkeRetencion;
    controls::MaskEdBox *mkeFecPago;

    bool Valida() override;
    DatosRetencion fDatos() const;

protected:
    bool fExiste() override;
    void pGrabar() override;
    void pLimpiar() override;
    std::string fMensajeDuplicado() const override { return "La retención ya existe"; }
    QWidget *fPrimerControl() override { return documento->cboDocumento; }

private:
    void CargaComboTipoDocThis();
    void CargarRetencion();
    void pFecha_Change(controls::MaskEdBox *box, bool bAcuerdo);
};

} // namespace anexo
