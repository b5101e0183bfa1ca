#pragma once
// Look-up of banks, countries or UIT values, chosen by the menu option giOpcion
// (1 banks, 2 countries, 3 UIT).

#include "platform/controls/commandbutton.h"

namespace controls {
class DataControl;
class DBGrid;
} // namespace controls

class FrmConsultas : public controls::Form {
    Q_OBJECT
public:
    explicit FrmConsultas(QWidget *parent = nullptr);
    ~FrmConsultas() override;

    controls::DBGrid *grdConsulta() const { return m_grdConsulta; }
    controls::DataControl *dtaConsulta() const { return m_dtaConsulta; }
    controls::CommandButton *cmdSalir() const { return m_cmdSalir; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void Form_Load();
    void cmdSalir_Click();

    controls::DataControl *m_dtaConsulta = nullptr;
    controls::DBGrid *m_grdConsulta = nullptr;
    controls::CommandButton *m_cmdSalir = nullptr;
};
