#pragma once
// The shared services that need no widgets, so that the engines call them too: SQL
// execution with its error box, the user's rights and the taxpayer list, message texts,
// dates and counters, reference look-ups on PARAM and the document number check. They keep
// no state and use the program-wide values (app_state()). Every value travels to SQL as a
// bound parameter.

#include "platform/dao/dao.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

// An SQL text with "?" placeholders and the values bound to them, in order.
struct SqlStatement {
    std::string sql;
    dao::Params params;
};

// Runs a statement on gdbBase. A failure shows "Error al Ejecutar Sentencia SQL" with its
// number and description; the caller is not told and goes on.
void pEjecutaSQL(const std::string &sql, const dao::Params &params = {});

// Tipo of the configured user in CLAVES; "1" when the user has no row. Type "0" sees every
// taxpayer, any other type only the taxpayers registered under its own user.
std::string fTipoUsuario();

// DescError of the ERROR row whose code is `codigo` written "0000"; "" when there is none.
std::string fMensajeError(std::int16_t codigo);

// The taxpayer list of the return form: RUC taxpayers (of length 11 when the RUC document
// type says so), restricted to the user's own unless the user is of type "0".
SqlStatement fSqlContribuyentes(const std::string &sFormulario);

// "yyyymmdd" as "dd/mm/yyyy"; "" stays "". Raises std::invalid_argument for a text that is
// not a date.
std::string fFechaDMA(const std::string &sFecha);
// 1-based position (in characters) of the last `caracter` in `texto`; 0 when absent.
int fUltimaPosicion(std::string_view texto, std::string_view caracter);
// Adds `paso` to the counter and returns the new value as text. Raises std::overflow_error
// beyond the 16-bit range, leaving the counter as it was.
std::string fIncrementa(std::int16_t &contador, std::int16_t paso);

// Reference look-ups on PARAM.
std::string fNombreDepartamento(const std::string &sUbigeo);
std::string fNombreProvincia(const std::string &sUbigeo);
std::string fNombreDistrito(const std::string &sUbigeo);
// `longitud` characters of Funcion from `inicio` (1-based); "" when the row is absent.
std::string fParametro(std::string_view sNumero, const std::string &sArgumento, int longitud,
                       int inicio);

// True when PARAM 044 holds the trimmed type and, for a column above 0, "1" at that column.
bool fExisteTipoDoc(const std::string &sTipoDoc, int columna);
// True when the number fits the document type's length and kind of characters.
bool fValidaDocumento(const std::string &sTipoDoc, const std::string &sNumDoc);

// The PARAM 044 rows read once, for work that checks many documents: the same answers as
// fExisteTipoDoc and fValidaDocumento without a query each.
class TiposDocumento {
public:
    static TiposDocumento leer();

    bool fExisteTipoDoc(const std::string &sTipoDoc, int columna) const;
    bool fValidaDocumento(const std::string &sTipoDoc, const std::string &sNumDoc) const;

    // What a type's Funcion says of its numbers.
    struct Regla {
        std::u32string funcion; // by characters
        int largo = 0;
        bool largoExacto = false;
        bool soloDigitos = false;
    };
    static Regla reglaDe(const std::u32string &funcion);

private:
    const Regla *regla(const std::string &argumento) const;

    // Argumento upper-cased (the column compares without regard to case).
    std::unordered_map<std::string, Regla> m_regla;
};

// The open shared database; raises error 91 before the main window opened it.
dao::Database &baseDatos();
