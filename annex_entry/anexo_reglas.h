#pragma once
// What the annex entry screens share without widgets: the selection of one row of an annex
// table by its key, its existence test and its store (add or edit, in one transaction), the
// person columns, the document checks and the readings of list entries and dates.
// Texts are UTF-8. Every value reaches SQL as a bound parameter.

#include "platform/dao/dao.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace anexo {

// The first failed check: its message and the name of the control that takes the focus
// ("" leaves the focus where it is).
struct Falla {
    std::string sMensaje;
    std::string sControl;
};
using Resultado = std::optional<Falla>;

// One key column of a row: document types compare as numbers, dates through their
// dd/mm/yyyy text, everything else as text.
enum class TipoClave { Numero, Texto, Fecha };
struct ColumnaClave {
    std::string sColumna;
    TipoClave tipo = TipoClave::Texto;
    std::string sValor;
};
using Claves = std::vector<ColumnaClave>;

// The row of `tabla` of the open return of `sRuc` (tax year and form from app_state) with
// the given key; semana takes no part unless `bConSemana`.
struct Seleccion {
    std::string sql;
    dao::Params params;
};
Seleccion fSeleccion(std::string_view tabla, const std::string &sRuc, const Claves &claves,
                     bool bConSemana = false);

bool fExisteFila(std::string_view tabla, const std::string &sRuc, const Claves &claves);
// Snapshot of the row; EOF when there is none.
std::unique_ptr<dao::Recordset> fLeeFila(std::string_view tabla, const std::string &sRuc,
                                         const Claves &claves);

// How a store ends the row: "000000" for a working copy, or the control number over the
// given count of leading columns for a live table.
struct Cierre {
    int iColumnasControl = 0; // 0: "000000"
};

// Adds the row (return key, semana 0 when the table has it, the key columns) when the
// selection finds none, else edits the one found leaving its key alone; `escribe` sets the
// other columns; cnumero last; all in one transaction. Returns true when a row was added.
// Raises dao::DaoError (nothing written) on a database failure.
bool fGrabaFila(std::string_view tabla, const std::string &sRuc, const Claves &claves,
                const std::function<void(dao::Recordset &)> &escribe, Cierre cierre = {},
                bool bConSemana = true);

// The person block of a row.
struct Persona {
    int iOpcion = -1; // 0 "Razón Social", 1 "Nombre ", -1 neither
    std::string sRazon;
    std::string sApePat;
    std::string sApeMat;
    std::string sNombres;
};
// The display name of a natural person: the first 60 characters of paternal surname, a
// blank, maternal surname, ", " and first names.
std::string fNombreCompleto(const Persona &p);
// tipo_des, des_nom_razon (when `bNomRazon`), and des_razon or the three name columns, each
// column name followed by `sufijo`. The other form's columns are left as they are.
void pEscribePersona(dao::Recordset &rs, const Persona &p, const std::string &sufijo = {},
                     bool bNomRazon = true);

// Characters `inicio`..`inicio + largo - 1` (1-based) of a text, as Mid reads them.
std::string fMid(std::string_view texto, int inicio, int largo = -1);
// Blanks removed at both ends.
std::string fTrim(std::string_view texto);
bool fVacio(std::string_view texto);

// The document block's checks, in their order (number, type, number against type, RUC).
// `sEntrada` is the chosen type list entry ("" when none). `sFallaRazon` is the screen's own
// text for an empty company name; `sSufijoNombre` follows the ERROR text for a missing name.
struct ControlesDocumento {
    std::string sNumero = "TxtNumDoc";
    std::string sTipo = "cboDocumento";
    std::string sRazon = "TxtRazon";
    std::string sApePat = "TxtApePat";
};
Resultado fValidaBloqueDocumento(const std::string &sEntrada, const std::string &sNumero,
                                 const ControlesDocumento &c = {});
// The name check runs for "Nombre " selected, or with `bNombreSinRazon` whenever
// "Razón Social" is not selected.
Resultado fValidaPersona(const Persona &p, const std::string &sFallaRazon,
                         const ControlesDocumento &c = {}, const std::string &sSufijoNombre = {},
                         bool bNombreSinRazon = false);

// A complete dd/mm/yyyy text that names a real date.
bool fEsFecha(std::string_view sFecha);
// A stored date ("yyyy-mm-dd ...") as dd/mm/yyyy; "" for an empty one.
std::string fFormatoFecha(const std::string &sGuardada);
// The date as yyyymmdd ("" when not a date).
std::string fFechaAMD(std::string_view sFecha);

} // namespace anexo
