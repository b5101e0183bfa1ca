#include "imports/validaciones.h"

#include "imports/texto_importacion.h"
#include "platform/utilitarios/utilitarios.h"
#include "shell/data_helpers.h"

namespace imports {

namespace {

const char kNumeroEnBlanco[] = "El número de documento está en blanco";
const char kNumeroInvalido[] = "El número de documento es inválido";
const char kRucInvalido[] = "El número de RUC es inválido";
const char kSinNombres[] = "Si el tipo de documento es diferente de RUC debe registrar por lo "
                           "menos Apellido Paterno y Nombres.";
const char kIndicador[] =
    "Debe registar 1 o 0 según vaya a consignar : 1=Nombres  0=Razón Social";
const char kSinRazonSocial[] = "Si indicó 0 debe registrar Razón Social.";
const char kIndicoNombres[] =
    "Si indicó 1 debe registrar por lo menos Apellido Paterno y Nombres.";

bool conIndicador(long long tipo)
{
    return tipo == 6 || tipo == 0;
}

} // namespace

long long fTipo(const std::string &campo)
{
    const double v = ValorNumerico(campo);
    return v > 1e9 ? 1000000000LL : static_cast<long long>(v);
}

void pValidaNumero(const std::vector<std::string> &f, long long tipo, const Falla &falla)
{
    const Utilitarios util;
    if (EnBlanco(f[1]))
        falla(kNumeroEnBlanco);
    if (!fValidaDocumento(Trim(f[0]), Trim(f[1])))
        falla(kNumeroInvalido);
    else if (tipo == 6 && !util.ValidaRUC(Trim(f[1])))
        falla(kRucInvalido);
}

void pValidaNombres(const std::vector<std::string> &f, long long tipo, const Falla &falla)
{
    const bool sinNombres = EnBlanco(f[3]) || EnBlanco(f[5]);
    if (!conIndicador(tipo)) {
        if (sinNombres)
            falla(kSinNombres);
        return;
    }
    const std::string indicador = Trim(f[2]);
    if (indicador.empty()) {
        falla(kIndicador);
        return;
    }
    if (indicador != "1" && indicador != "0") {
        falla(kIndicador);
        return;
    }
    if (indicador == "0" && EnBlanco(f[6]))
        falla(kSinRazonSocial);
    if (indicador == "1" && sinNombres)
        falla(kIndicoNombres);
}

void pAsignaNombres(dao::Recordset &rs, const std::vector<std::string> &f, long long tipo)
{
    // The indicator passed its check trimmed; stored untrimmed it would not fit its column.
    const std::string indicador = Trim(f[2]);
    const bool razonSocial = conIndicador(tipo) && indicador == "0";
    rs.setField("tipo_des", conIndicador(tipo) ? indicador : std::string("1"));
    if (razonSocial) {
        rs.setField("des_nom_razon", UCase(f[6]));
        rs.setField("des_razon", Left(UCase(f[6]), 40));
    } else {
        rs.setField("des_nom_razon", Left(UCase(f[3] + " " + f[4] + ", " + f[5]), 60));
        rs.setField("des_apellido_p", UCase(f[3]));
        rs.setField("des_apellido_m", UCase(f[4]));
        rs.setField("des_nombres", UCase(f[5]));
    }
}

} // namespace imports
