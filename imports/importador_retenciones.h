#pragma once
// The import of the 4.1 % retentions on profit distribution into TMPF863REDUIT, from the
// file "0863" & RUC & "RETENC41.TXT": ten fields a line.

#include "imports/importador_texto.h"

#include <cstdint>

namespace imports {

class ImportadorRetenciones : public ImportadorTexto {
public:
    ImportadorRetenciones();

    static std::string fNombreArchivo(const std::string &sRuc);

    // The retention rate in force (PARAM 916), in ten-thousandths: 410 is 0.041.
    void pObtieneTasa();
    void pObtieneValor() override { pObtieneTasa(); }
    std::int64_t tasa() const { return m_tasa; }
    void setTasa(std::int64_t diezmilesimas) { m_tasa = diezmilesimas; }

    bool ValidaRegistro(std::vector<std::string> &campos, bool &bNuevo) override;
    bool ExisteRegistro(const std::vector<std::string> &campos) override;
    void GrabarRegistro(const std::vector<std::string> &campos) override;

    // The retention of a base at the rate, exact: "1234" at 410 gives "50.594".
    static std::string fRetencion(const std::string &base, std::int64_t tasa);

private:
    std::int64_t m_tasa = 0;
};

} // namespace imports
