/*
 * Declares the price-index look-up dialog: a data control feeding a grid, and a Salir button.
 * Accessors expose the three widgets, and showEvent is overridden to focus the grid when it holds
 * rows.
 */
#pragma once
// Look-up of the monthly price index of the tax year.

#include "platform/controls/commandbutton.h"

namespace controls {
class DataControl;
class DBGrid;
} // namespace controls

class FrmConsFac : public controls::Form {
    Q_OBJECT
public:
    explicit FrmConsFac(QWidget *parent = nullptr);
    ~FrmConsFac() override;

    controls::DBGrid *grdFactores() const { return m_grdFactores; }
    controls::DataControl *dtaFactores() const { return m_dtaFactores; }
    controls::CommandButton *cmdSalir() const { return m_cmdSalir; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void Form_Load();
    void cmdSalir_Click();

    controls::DataControl *m_dtaFactores = nullptr;
    controls::DBGrid *m_grdFactores = nullptr;
    controls::CommandButton *m_cmdSalir = nullptr;
};
