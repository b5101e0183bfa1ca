#include "imports/validaciones.h"

#include "imports/texto_importacion.h"
#include "platform/utilitarios/utilitarios.h"
#include "shell/data_helpers.h"

#include <unordered_map>

namespace imports {

namespace {

const char kNumeroEnBlanco[] = "El número de documento está en blanco";
const char kNumeroInvalido[] = "El número de documento es inválido";
const char kRucInvalido[] = "El número de RUC es inválido";
const char kSinNombres[] = "Si el tipo de documento es diferente de RUC debe registrar por lo "
                           "menos Apellido Paterno y Nombres.";
const char kIndicador[] = "Debe registar 1 o 0 según vaya a consignar : 1=Nombres  0=Razón Social";
const char kSinRazonSocial[] = "Si indicó 0 debe registrar Razón Social.";
const char kIndicoNombres[]
    = "Si indicó 1 debe registrar por lo menos Apellido Paterno y Nombres.";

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

void pValidaNumero(const TiposDocumento &tipos, const std::vector<std::string> &f, long long tipo,
                   const Falla &falla)
{
    const Utilitarios util;
    if (EnBlanco(f[1]))
        falla(kNumeroEnBlanco);
    if (!tipos.fValidaDocumento(Trim(f[0]), Trim(f[1])))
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

void pAsignaNombres(Columnas &columnas, const std::vector<std::string> &f, long long tipo)
{
    // The indicator passed its check trimmed; stored untrimmed it would not fit its column.
    const std::string indicador = Trim(f[2]);
    const bool razonSocial = conIndicador(tipo) && indicador == "0";
    columnas.emplace_back("tipo_des", conIndicador(tipo) ? indicador : std::string("1"));
    if (razonSocial) {
        const std::string razon = UCase(f[6]);
        columnas.emplace_back("des_nom_razon", razon);
        columnas.emplace_back("des_razon", Left(razon, 40));
    } else {
        std::string paterno = UCase(f[3]);
        std::string materno = UCase(f[4]);
        std::string nombres = UCase(f[5]);
        columnas.emplace_back("des_nom_razon", Left(paterno + " " + materno + ", " + nombres, 60));
        columnas.emplace_back("des_apellido_p", std::move(paterno));
        columnas.emplace_back("des_apellido_m", std::move(materno));
        columnas.emplace_back("des_nombres", std::move(nombres));
    }
}

void pGrabaFila(dao::Database &db, std::string_view tabla, std::optional<std::int64_t> rowid,
                Columnas clave, Columnas resto)
{
    // Only column names enter the text; each value is a parameter. The texts repeat line
    // after line, so each is made once.
    static std::unordered_map<std::string, std::string> textos;
    std::string firma(tabla);
    firma += rowid ? "|U" : "|I";
    for (const Columnas *parte : {&clave, &resto}) {
        for (const auto &columna : *parte) {
            firma += '|';
            firma += columna.first;
        }
    }
    auto texto = textos.find(firma);
    if (texto == textos.end()) {
        std::string sql;
        if (rowid) {
            sql = "UPDATE " + std::string(tabla) + " SET ";
            for (size_t i = 0; i < resto.size(); ++i)
                sql += (i ? ", " : "") + std::string(resto[i].first) + "=?";
            sql += " WHERE rowid=?";
        } else {
            sql = "INSERT INTO " + std::string(tabla) + " (";
            std::string marcas;
            for (const Columnas *parte : {&clave, &resto}) {
                for (const auto &columna : *parte) {
                    sql += (marcas.empty() ? "" : ", ") + std::string(columna.first);
                    marcas += marcas.empty() ? "?" : ", ?";
                }
            }
            sql += ") VALUES (" + marcas + ")";
        }
        texto = textos.emplace(std::move(firma), std::move(sql)).first;
    }
    dao::Params valores;
    valores.reserve(clave.size() + resto.size() + 1);
    if (!rowid) {
        for (auto &columna : clave)
            valores.push_back(std::move(columna.second));
    }
    for (auto &columna : resto)
        valores.push_back(std::move(columna.second));
    if (rowid)
        valores.emplace_back(*rowid);
    db.Execute(texto->second, valores);
}

} // namespace imports
