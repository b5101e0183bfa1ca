/*
 * Checks the document number and the names of a text-import record, builds the person columns of
 * an accepted one, and writes rows through statement texts built from column names and reused.
 * Checks report through the Falla callback and go on after calling it unless they return, so one
 * record may gather several messages. pAsignaNombres reads the indicator with the same trimming
 * pValidaNombres checks it with. pGrabaFila takes its text from textoGrabacion and binds the
 * values in that text's column order.
 */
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
const char kIndicador[] = "Debe registar 1 o 0 según vaya a consignar : 1=Nombres  0=Razón Social";
const char kSinRazonSocial[] = "Si indicó 0 debe registrar Razón Social.";
const char kIndicoNombres[]
    = "Si indicó 1 debe registrar por lo menos Apellido Paterno y Nombres.";

bool conIndicador(long long tipo)
{
    // Types 6 and 0 carry the 1/0 indicator choosing names or company name; any other type must
    // have names.
    return tipo == 6 || tipo == 0;
}

} // namespace

long long fTipo(const std::string &campo)
{
    const double v = ValorNumerico(campo);
    // The cap keeps the cast from overflowing: a field of eleven nines gives 1000000000; a field
    // without leading digits gives 0.
    return v > 1e9 ? 1000000000LL : static_cast<long long>(v);
}

void pValidaNumero(const TiposDocumento &tipos, const std::vector<std::string> &f, long long tipo,
                   const Falla &falla)
{
    const Utilitarios util;
    // A blank number is reported and still passed to fValidaDocumento, whose answer may add a
    // second message.
    if (EnBlanco(f[1]))
        falla(kNumeroEnBlanco);
    if (!tipos.fValidaDocumento(Trim(f[0]), Trim(f[1])))
        falla(kNumeroInvalido);
    else if (tipo == 6 && !util.ValidaRUC(Trim(f[1])))
        falla(kRucInvalido);
}

void pValidaNombres(const std::vector<std::string> &f, long long tipo, const Falla &falla)
{
    // Names need the paternal surname (field 3) and the given names (field 5); the maternal
    // surname (field 4) may be blank.
    const bool sinNombres = EnBlanco(f[3]) || EnBlanco(f[5]);
    if (!conIndicador(tipo)) {
        if (sinNombres)
            falla(kSinNombres);
        return;
    }
    const std::string indicador = Trim(f[2]);
    // An empty indicator and any value other than 1 or 0 give the same message and end this
    // record's name checks.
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
    // Types without the indicator are stored as names, with tipo_des 1.
    columnas.emplace_back("tipo_des", conIndicador(tipo) ? indicador : std::string("1"));
    if (razonSocial) {
        const std::string razon = UCase(f[6]);
        columnas.emplace_back("des_nom_razon", razon);
        // des_nom_razon keeps the whole upper-cased company name, des_razon only its first 40
        // characters.
        columnas.emplace_back("des_razon", Left(razon, 40));
    } else {
        std::string paterno = UCase(f[3]);
        std::string materno = UCase(f[4]);
        std::string nombres = UCase(f[5]);
        // Fields X, Y and Z give "X Y, Z", cut to 60 characters; with a blank maternal surname, X
        // and Z give "X , Z".
        columnas.emplace_back("des_nom_razon", Left(paterno + " " + materno + ", " + nombres, 60));
        // Moved only after the display name has been built from them.
        columnas.emplace_back("des_apellido_p", std::move(paterno));
        columnas.emplace_back("des_apellido_m", std::move(materno));
        columnas.emplace_back("des_nombres", std::move(nombres));
    }
}

namespace {

// A statement text made for one table, one kind of write and one list of columns.
struct TextoGrabacion {
    std::string tabla;
    bool actualiza = false;
    std::vector<std::string> columnas;
    std::string sql;

    // By length, then by bytes: both lengths are known, so no name is measured a line.
    bool mismaColumna(size_t i, std::string_view nombre) const { return columnas[i] == nombre; }

    // An update's text holds no key columns, since the row is found by rowid, so only the other
    // columns are compared; names must match in order, as the values are bound in that order.
    bool sirve(std::string_view t, bool a, const Columnas &clave, const Columnas &resto) const
    {
        if (a != actualiza || t != tabla)
            return false;
        const size_t n = (a ? 0 : clave.size()) + resto.size();
        if (n != columnas.size())
            return false;
        size_t i = 0;
        if (!a) {
            for (const auto &columna : clave) {
                if (!mismaColumna(i++, columna.first))
                    return false;
            }
        }
        for (const auto &columna : resto) {
            if (!mismaColumna(i++, columna.first))
                return false;
        }
        return true;
    }
};

const std::string &textoGrabacion(std::string_view tabla, bool actualiza, const Columnas &clave,
                                  const Columnas &resto)
{
    // The texts repeat line after line: the last one used is looked at first, and nothing is
    // allocated to find a text made before.
    static std::vector<TextoGrabacion> textos;
    static size_t ultimo = 0;
    if (ultimo < textos.size() && textos[ultimo].sirve(tabla, actualiza, clave, resto))
        return textos[ultimo].sql;
    for (size_t i = 0; i < textos.size(); ++i) {
        if (textos[i].sirve(tabla, actualiza, clave, resto)) {
            ultimo = i;
            return textos[i].sql;
        }
    }
    TextoGrabacion t;
    t.tabla = std::string(tabla);
    t.actualiza = actualiza;
    if (!actualiza) {
        for (const auto &columna : clave)
            t.columnas.emplace_back(columna.first);
    }
    for (const auto &columna : resto)
        t.columnas.emplace_back(columna.first);
    std::string &sql = t.sql;
    // Example: table T, key a, others b and c give "UPDATE T SET b=?, c=? WHERE rowid=?" when
    // updating and "INSERT INTO T (a, b, c) VALUES (?, ?, ?)" when adding.
    if (actualiza) {
        sql = "UPDATE " + t.tabla + " SET ";
        for (size_t i = 0; i < t.columnas.size(); ++i)
            sql += (i ? ", " : "") + t.columnas[i] + "=?";
        sql += " WHERE rowid=?";
    } else {
        sql = "INSERT INTO " + t.tabla + " (";
        std::string marcas;
        for (size_t i = 0; i < t.columnas.size(); ++i) {
            sql += (i ? ", " : "") + t.columnas[i];
            marcas += i ? ", ?" : "?";
        }
        sql += ") VALUES (" + marcas + ")";
    }
    // A returned reference holds only until a later call adds a text, since push_back may move the
    // stored texts.
    textos.push_back(std::move(t));
    ultimo = textos.size() - 1;
    return textos[ultimo].sql;
}

} // namespace

void pGrabaFila(dao::Database &db, std::string_view tabla, std::optional<std::int64_t> rowid,
                Columnas clave, Columnas resto)
{
    // Only column names enter the text; each value is a parameter.
    const std::string &texto = textoGrabacion(tabla, rowid.has_value(), clave, resto);
    dao::Params valores;
    valores.reserve(clave.size() + resto.size() + 1);
    // Values go in the order textoGrabacion named the columns: key values only when adding, then
    // the others, and the rowid last for the WHERE.
    if (!rowid) {
        for (auto &columna : clave)
            valores.push_back(std::move(columna.second));
    }
    for (auto &columna : resto)
        valores.push_back(std::move(columna.second));
    if (rowid)
        valores.emplace_back(*rowid);
    db.Execute(texto, valores);
}

} // namespace imports
