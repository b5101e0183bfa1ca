/*
 * Declares the About dialog, whose constructor builds and fills every widget; callers read the
 * Aceptar button and the version text through accessors.
 */
#pragma once
// The About box of the module.

#include "platform/controls/commandbutton.h"

class QLabel;

class frmAcercade : public controls::Form {
    Q_OBJECT
public:
    explicit frmAcercade(QWidget *parent = nullptr);

    controls::CommandButton *cmdAceptar() const { return m_cmdAceptar; }
    QString lblVersion() const;

private:
    void Form_Load();

    QLabel *m_lblVersion = nullptr;
    controls::CommandButton *m_cmdAceptar = nullptr;
};
