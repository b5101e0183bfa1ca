#pragma once
// The investments in trusts (TMPF863FIDEICO): checks and store of one trust.

#include "annex_entry/anexo_reglas.h"

namespace anexo {

struct DatosFideicomiso {
    std::string sEntradaFide; // chosen list entries
    std::string sNumDocFide;
    Persona fide;
    std::string sEntradaFidu;
    std::string sRazonFidu;
    std::string sEntradaBen;
    std::string sNumDocBen;
    Persona ben;
    std::string sEntradaPat;
    std::string sSaldo;
};

Resultado fValidaFideicomiso(const DatosFideicomiso &d);
bool ExisteFideicomiso(const std::string &sRuc, const DatosFideicomiso &d);
void GrabarFideicomiso(const std::string &sRuc, const DatosFideicomiso &d);
// The key of a row as the members name it (document types as stored numbers).
Claves fClavesFideicomiso(const std::string &sTipoDocFide, const std::string &sNroDocFide,
                          const std::string &sTipoEmpFidu, const std::string &sRazonFidu,
                          const std::string &sTipoDocBen, const std::string &sNroDocBen,
                          const std::string &sCodPatFide);

} // namespace anexo
