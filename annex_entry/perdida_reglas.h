#pragma once
// The prior-year losses of a return in its working copy TMPF863PTCEA (the return's save
// stores them in F863PTCEA): the checks and the store of one year's loss.

#include "annex_entry/anexo_reglas.h"

namespace anexo {

Resultado fValidaPerdida(const std::string &sAnho, const std::string &sImporte);
// The amount as stored: a whole number without separators.
std::string fImportePerdida(const std::string &sImporte);
// New mode: false, writing nothing, when the year is stored already.
bool GrabarPerdidaNueva(const std::string &sRuc, const std::string &sAnho,
                        const std::string &sImporte);
// Modify mode: rewrites the amount of a stored year; a missing row is not recreated.
void GrabarPerdidaModifica(const std::string &sRuc, const std::string &sAnho,
                           const std::string &sImporte);

} // namespace anexo
