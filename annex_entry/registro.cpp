/*
 * Registers each annex entry screen with the dispatcher under a key text, handing it a factory
 * that builds a new instance of the screen type.
 */
#include "annex_entry/registro.h"

#include "annex_entry/frmasiscasillasef.h"
#include "annex_entry/frmasiscasillasefing.h"
#include "annex_entry/frmasistgastossujret.h"
#include "annex_entry/frmdetvehiculos.h"
#include "annex_entry/frmfideicomiso.h"
#include "annex_entry/frmgastosnodomdet.h"
#include "annex_entry/frminverextranjero.h"
#include "annex_entry/frmnodomic.h"
#include "annex_entry/frmretdistribucionutil.h"
#include "shell/dispatcher.h"

namespace anexo {

namespace {

template<typename Pantalla>
void registra(const char *sClave)
{
    // The lambda captures nothing, so each call of the factory builds and owns a separate screen
    // through make_unique.
    pRegistraAnexo(sClave, [] { return std::make_unique<Pantalla>(); });
}

} // namespace

void pRegistraAnexos()
{
    // The keys are given as written and are not derived from the class names: the first two start
    // with "frasis", not "frmasis".
    registra<frmAsisCasillasEF>("frasiscasillasef");
    registra<frmAsisCasillasEFIng>("frasiscasillasefing");
    registra<frmRetDistribucionUtil>("frmRetDistribucionUtil");
    registra<frmInverExtranjero>("frmInverExtranjero");
    registra<frmDetVehiculos>("frmDetVehiculos");
    registra<frmNoDomic>("frmNoDomic");
    registra<frmAsistGastosSujRet>("frmAsistGastosSujRet");
    registra<frmGastosNoDomDet>("frmGastosNoDomDet");
    registra<frmFideicomiso>("frmFideicomiso");
}

} // namespace anexo
