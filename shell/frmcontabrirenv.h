#pragma once
// List of the sent copies of returns: opens one in the return form to register the order
// number that the administration assigned (giOpcion 1) or deletes one with all its rows
// (giOpcion 3). One taxpayer may have several copies, told apart by CORREL.

#include "shell/lista_declaraciones_form.h"

namespace controls {
class Frame;
class Label;
} // namespace controls

class FrmContAbrirEnv : public ListaDeclaracionesForm {
    Q_OBJECT
public:
    explicit FrmContAbrirEnv(QWidget *parent = nullptr);
    ~FrmContAbrirEnv() override;

    void Form_Load() override;
    void Form_Activate() override;
    void CmdOpciones_Click(int Index);
    void grdContrib_DblClick() override;

    controls::DataControl *DtaNew() const { return datos(); }
    controls::CommandButton *CmdOpciones(int Index) const { return m_CmdOpciones(Index); }
    controls::Label *Label1(int Index) const { return m_Label1(Index); }

private:
    void pConsulta();
    void pError(int numero, const std::string &descripcion);

    controls::Frame *m_Frame1 = nullptr;
    controls::ControlArray<controls::Label> m_Label1;
    controls::ControlArray<controls::CommandButton> m_CmdOpciones;
};
