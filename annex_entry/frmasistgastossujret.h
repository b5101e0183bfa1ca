#pragma once
// frmAsistGastosSujRet: the services of one non-domiciled beneficiary in a grid, with Nuevo,
// Modificar and Eliminar, and the two totals handed back (lblTotBase, lblTotMtoRet).

#include "platform/controls/commandbutton.h"
#include "platform/controls/controlarray.h"
#include "platform/controls/datacontrol.h"
#include "platform/controls/dbgrid.h"
#include "platform/controls/label.h"
#include "shell/dispatcher.h"

namespace anexo {

class frmAsistGastosSujRet : public controls::Form, public PantallaAnexo {
    Q_OBJECT
public:
    explicit frmAsistGastosSujRet(QWidget *parent = nullptr);

    std::string sTipoDoc;
    std::string sNumeroDoc;

    void setMiembro(std::string_view sNombre, const std::string &sValor) override;
    void ShowModal() override;
    std::string TextoResultado(std::string_view sControl) const override;
    void Form_Load();
    bool Descargado() const { return m_descargado; }

    controls::DataControl *dtaDatos;
    controls::DBGrid *grdPerdidaTributaria;
    controls::Label *lblTotBase;
    controls::Label *lblTotMtoRet;
    controls::CommandButtonArray cmdAccion;

    void cmdAccion_Click(int Index);

private:
    void CargaDenominaciones();
    void pTotales();
    void pRefresca();

    bool m_descargado = false;
};

} // namespace anexo
