#pragma once
// List of the sent copies of returns: opens one in the return form to register the order
// number that the administration assigned (giOpcion 1) or deletes one with all its rows
// (giOpcion 3). One taxpayer may have several copies, told apart by CORREL.

#include "platform/controls/commandbutton.h"
#include "platform/controls/controlarray.h"

namespace controls {
class DataControl;
class DBGrid;
class Frame;
class Label;
}

class FrmContAbrirEnv : public controls::Form {
    Q_OBJECT
public:
    explicit FrmContAbrirEnv(QWidget *parent = nullptr);
    ~FrmContAbrirEnv() override;

    void Form_Load();
    void Form_Activate();
    void CmdOpciones_Click(int Index);
    void grdContrib_DblClick();
    void grdContrib_RowColChange();

    controls::DBGrid *grdContrib() const { return m_grdContrib; }
    controls::DataControl *DtaNew() const { return m_DtaNew; }
    controls::CommandButton *CmdOpciones(int Index) const { return m_CmdOpciones(Index); }
    controls::Label *Label1(int Index) const { return m_Label1(Index); }

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void pConsulta();
    void pError(int numero, const std::string &descripcion);
    bool filaActual() const;

    controls::Frame *m_Frame1 = nullptr;
    controls::ControlArray<controls::Label> m_Label1;
    controls::DBGrid *m_grdContrib = nullptr;
    controls::DataControl *m_DtaNew = nullptr;
    controls::ControlArray<controls::CommandButton> m_CmdOpciones;
    int m_iPosicion = 0; // remembered row, zero-based
    bool m_bCargado = false;
    bool m_bSaliendo = false;
    bool m_bIgnorarActivacion = false;
};
