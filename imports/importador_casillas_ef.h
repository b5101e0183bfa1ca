#pragma once
// The import of the detail lines of one financial-statement box into TMPF863CASEF, from the
// file "0863" & RUC & box & ".TXT": eight fields a line, each trimmed. Type 99 is the
// consolidated line of the balances of at most three UIT.

#include "imports/importador_texto.h"

namespace imports {

class ImportadorCasillasEF : public ImportadorTexto {
public:
    explicit ImportadorCasillasEF(std::string sCasilla);

    static std::string fNombreArchivo(const std::string &sRuc, const std::string &sCasilla);

    // The UIT in force up to the tax year (PARAM 404), as text; "" without a row.
    void pObtieneUIT();
    void pObtieneValor() override { pObtieneUIT(); }
    const std::string &uit() const { return m_uit; }
    void setUit(std::string uit) { m_uit = std::move(uit); }

    bool ValidaRegistro(std::vector<std::string> &campos, bool &bNuevo) override;
    bool ExisteRegistro(const std::vector<std::string> &campos) override;
    void GrabarRegistro(const std::vector<std::string> &campos) override;

    const std::string sCasilla;

private:
    // The record's key as the selection binds it.
    dao::Params fClave(const std::vector<std::string> &campos) const;

    std::string m_uit = "0";
};

} // namespace imports
