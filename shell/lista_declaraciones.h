#pragma once
// The queries and deletes behind the lists of returns: the returns being prepared (CAB) and
// the sent copies (HCAB), each with the taxpayer's name, and the delete of one return with
// all its rows. A user whose type is not "0" reaches only the taxpayers registered under
// that user, in the lists and in the deletes. Uses the program-wide values (app_state()).

#include "shell/shared_helpers.h"

#include <stdexcept>
#include <string>

// The list of unsent returns: DOC_ID_D, NOMBRE, PERIODO, FORMULARIO, ESTADO by RUC.
SqlStatement fSqlDeclaraciones();
// The list of sent copies: DOC_ID_D, NOMBRE, PERIODO, FORMULARIO, NORDEN, FEC_ENV, CONTROL,
// CORREL, by RUC and, for each taxpayer, the latest sending first.
SqlStatement fSqlDeclaracionesEnviadas();

// A delete refused because the taxpayer is not the user's.
class AccesoDenegado : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// True when the user may reach the taxpayer's returns: a user of type "0", or a taxpayer
// registered under the user.
bool fContribuyenteDelUsuario(const std::string &sRuc);

// Deletes the return of `sRuc` (as stored) for the period and form: its rows in the ten
// module tables, ACTA, DET and CAB, all or nothing. Working copies and sent copies stay.
// Raises AccesoDenegado, deleting nothing, for another user's taxpayer, and dao::DaoError
// when a statement fails (nothing is deleted then).
void pEliminaDeclaracion(const std::string &sRuc);

// Deletes the sent copy `sCorrel` of `sRuc`: its rows in HACTA, HDET, HCAB and the ten
// module tables' sent copies, all or nothing; other copies and the return being prepared
// stay. Raises as pEliminaDeclaracion.
void pEliminaDeclaracionEnviada(const std::string &sRuc, const std::string &sCorrel);
