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
