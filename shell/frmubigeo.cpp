/*
 * Lets the user pick a location code, exchanged through app_state(). The constructor builds the
 * picker and the Aceptar/Cancelar buttons, then calls Form_Load. Form_Load loads the picker from
 * the database, applies the zone mask for gsModoUbigeo and preselects gsUbigeo. Aceptar writes the
 * picked code into gsUbigeo and accepts; Cancelar and the exit path reject and leave gsUbigeo as
 * it was.
 */
#include "shell/frmubigeo.h"

#include "platform/controls/window_style.h"
#include "platform/controls/ubigeozrv.h"
#include "platform/controls/screen_compat.h"
#include "platform/msg/msgbox.h"
#include "shell/app_state.h"
#include "shell/shared_helpers.h"

frmUbigeo::frmUbigeo(QWidget *parent) : controls::Form(parent)
{
    setObjectName(QStringLiteral("frmUbigeo"));
    controls::setWindowStyle(this, controls::fixedDialog());
    controls::resizeTwips(this, 5880, 2805);

    m_UbigeoZRV1 = new controls::UbigeoZRV(this);
    m_UbigeoZRV1->setObjectName(QStringLiteral("UbigeoZRV1"));
    controls::placeTwips(m_UbigeoZRV1, 120, 120, 5520, 1380);

    const QString captions[2] = {QStringLiteral("&Aceptar"), QStringLiteral("&Cancelar")};
    for (int i = 0; i < 2; ++i) {
        m_cmdAccion[i] = new controls::CommandButton(captions[i], this);
        m_cmdAccion[i]->setObjectName(QStringLiteral("cmdAccion_%1").arg(i));
        // The buttons sit at 1440 and 3000 twips, 1560 apart.
        controls::placeTwips(m_cmdAccion[i], 1440 + i * 1560, 1740, 1335, 405);
        connect(m_cmdAccion[i], &controls::CommandButton::Click, this,
                [this, i] { cmdAccion_Click(i); });
    }
    // Closing the window goes through Cancelar, so it always ends in reject().
    controls::setExitPath(this, [this] { m_cmdAccion[1]->click(); });
    // Runs from the constructor, so gsModoUbigeo and gsUbigeo must be set before the screen is
    // created.
    Form_Load();
}

void frmUbigeo::Form_Load()
{
    AppState &st = app_state();
    // With no open database the picker is not loaded.
    if (st.gdbBase)
        m_UbigeoZRV1->Carga(*st.gdbBase);
    QString mascara;
    // Values of gsModoUbigeo other than "1" and "2" leave the picker's zone settings untouched.
    if (st.gsModoUbigeo == "1")
        mascara = QStringLiteral("1000000000");
    else if (st.gsModoUbigeo == "2")
        mascara = QStringLiteral("0100000000");
    if (!mascara.isEmpty()) {
        m_UbigeoZRV1->setRegionamazonia(mascara);
        m_UbigeoZRV1->setZonafrontera(mascara);
        m_UbigeoZRV1->setSelamazonia(QStringLiteral("A"));
        m_UbigeoZRV1->setSelfrontera(QStringLiteral("A"));
        m_UbigeoZRV1->setRegionamazonia(mascara);
        m_UbigeoZRV1->setZonafrontera(mascara);
    }
    if (!st.gsUbigeo.empty())
        m_UbigeoZRV1->setCodigoubigeo(QString::fromStdString(st.gsUbigeo));
}

void frmUbigeo::cmdAccion_Click(int Index)
{
    AppState &st = app_state();
    if (Index == 0) {
        st.gsUbigeo = m_UbigeoZRV1->codigoubigeo().toStdString();
        // gsUbigeo has already been overwritten with the empty code, and the dialog stays open for
        // another choice.
        if (st.gsUbigeo.empty()) {
            msg::show(fMensajeError(39), msg::Buttons::Ok, msg::Icon::Critical,
                      windowTitle().toStdString());
            return;
        }
        accept();
    } else if (Index == 1) {
        reject();
    }
}
