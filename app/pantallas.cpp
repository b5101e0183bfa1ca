/*
 * Registers every screen set with the dispatcher and wires the return form's loss-entry opener and
 * the two payment imports. It also warms up the return form once the main window has first
 * painted. PrimeraApertura is an event filter parented to the main window. The window's first
 * paint schedules a queued, hidden render of a Frm863, after which the filter deletes itself.
 */
#include "app/pantallas.h"

#include "annex_entry/frmperdidaejercant.h"
#include "annex_entry/registro.h"
#include "assistants/frmanexopagos.h"
#include "assistants/registro.h"
#include "imports/frmimportar.h"
#include "imports/registro.h"
#include "printing/printed_annexes.h"
#include "printing/registro_impresion.h"
#include "return_form/pages/frm863.h"
#include "shell/app_state.h"
#include "shell/dispatcher.h"

#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QTimer>

#include <algorithm>

void pRegistraPantallas()
{
    pRegistraListas();
    pRegistraAsistentes();
    anexo::pRegistraAnexos();
    imports::pRegistraImportaciones();
    printing::pRegistraPaginasAnexos();
    pRegistraImpresion();
    pRegistraFrm863();
    // The return form opens the loss entry directly, with the row in the program-wide values.
    Frm863::abreFrmPerdidaEjercAnt() = [] {
        const AppState &st = app_state();
        // Mode "1" is modify: only then are the stored document type and number passed, and a new
        // entry gets empty ones.
        const bool modifica = st.gsModoAnexo == "1";
        anexo::pAbrePerdidaEjercAnt(st.gsRucAnexo, st.gsModoAnexo,
                                    modifica ? st.gsAnexoTipoDoc : std::string(),
                                    modifica ? st.gsAnexoNumDoc : std::string());
    };
    asistentes::pRegistraImportacionPagos("4", [](const std::string &sRuc) {
        return imports::fImportarPagosACuenta(sRuc);
    });
    asistentes::pRegistraImportacionPagos("7", [](const std::string &sRuc) {
        return imports::fImportarAnticipoAdicional(sRuc);
    });
}

namespace {

// Waits for the window's first paint, then has the return form drawn once, hidden, unless the
// user has opened a screen by then.
class PrimeraApertura : public QObject {
public:
    // Being parented to the window, the filter is destroyed with it even if no paint ever arrives.
    explicit PrimeraApertura(QWidget *ventana) : QObject(ventana), m_ventana(ventana) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint)
            return false;
        // The filter removes itself at once, so only the first paint triggers the work.
        watched->removeEventFilter(this);
        // Queued, so that the paint that shows the window ends first.
        QTimer::singleShot(0, this, [this] {
            if (!otraVentana()) {
                // The form is built on the stack and never shown. It is rendered into an
                // off-screen image and destroyed at the end of the block.
                Frm863 form;
                QImage imagen(form.size(), QImage::Format_ARGB32_Premultiplied);
                form.render(&imagen);
            }
            // The filter deletes itself whether or not the render ran.
            deleteLater();
        });
        // Returning false lets the paint reach the window.
        return false;
    }

private:
    bool otraVentana() const
    {
        const QWidgetList ventanas = QApplication::topLevelWidgets();
        // Any visible top-level widget other than the main window counts as a screen the user
        // opened.
        return std::any_of(ventanas.begin(), ventanas.end(),
                           [this](const QWidget *w) { return w != m_ventana && w->isVisible(); });
    }

    QWidget *m_ventana;
};

} // namespace

QObject *pPreparaPrimeraApertura(QWidget *ventana)
{
    auto *preparacion = new PrimeraApertura(ventana);
    ventana->installEventFilter(preparacion);
    return preparacion;
}
