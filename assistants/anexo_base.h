#pragma once
// What the six box assistants share without widgets: the opening context, the box-row writer
// GrabarCasilla and the report of a failed store. Texts are UTF-8. The assistants of a return
// being prepared write only its working copies; the return's save stores them.

#include "platform/dao/dao.h"

#include <string>

namespace asistentes {

// The public members the dispatcher sets, as the engines read them.
struct ContextoAnexo {
    std::string sRuc;
    int iAccion = 0;         // 0: the return form holds a return opened as new
    bool bHistorico = false; // a sent return: read the H tables, write nothing
    std::string sCorrel;     // the sent return's correlative
    std::string gsPeriodo = "2003";
    std::string gsFormulario = "0863";

    // The RUC as every key uses it, without surrounding blanks.
    std::string ruc() const;
};

// Box-row writer: no row for a blank amount; otherwise adds (or edits) the box's row in the
// working copy TMPDET with i_valor the amount as a whole number without separators,
// idcasilla "01" and a fresh control number. The return's save stores it into DET.
void GrabarCasilla(dao::Database &db, const ContextoAnexo &ctx, int casilla,
                   const std::string &monto);

// Deletes the return's TMPDET rows of boxes primera..ultima.
void pBorraCasillas(dao::Database &db, const ContextoAnexo &ctx, int primera, int ultima);

// The three-digit text of a box number ("520").
std::string fTextoCasilla(int casilla);

// Shows a failed database operation: its number and description, critical icon.
void pMuestraErrorBD(const std::exception &error);

} // namespace asistentes
