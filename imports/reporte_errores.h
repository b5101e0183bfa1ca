#pragma once
// The error report of the text imports (report code "RPJ013"): pages of 50 lines, seven of
// them the page header, in the report markup, in the report folder under the name its
// SPOOL registration gives.

#include "imports/texto_importacion.h"
#include "printing/report_markup.h"

#include <ctime>
#include <optional>
#include <string>

namespace dao {
class Database;
}

namespace imports {

class ReporteErrores {
public:
    // `titulo` is the import's title line; the retention import's pages also carry the
    // page-count tag.
    ReporteErrores(std::string titulo, bool conNumeroHojas);

    // Line counter 1, page index 0, nothing written: the state at the start of an import.
    void Reiniciar();
    // Registers the report in SPOOL, creates its file in `gsRutaRpt` and writes the first page
    // header. Raises dao::DaoError or ErrorImportacion; a registered row stays.
    void Iniciar(dao::Database &database, const std::string &sRuc, const std::string &gsUsuario,
                 const std::string &gsRutaRpt);
    // One text line on the current line (five blanks before it); breaks the page after the
    // 50th line.
    void InsertaLineaRep(const std::string &sTexto);
    // One page header; the page number shown is the page text's value plus one.
    void CabeceraReporte(const std::string &sRuc, const std::string &sPagina);
    // Writes what was written so far into the report file. A write failure loses the lines.
    void Terminar();
    // The first error that lost a line or the file; none while the report is whole.
    const std::optional<ErrorImportacion> &falla() const { return m_falla; }

    // The file name SPOOL gave ("00000042.PRN") and its path; "" before Iniciar.
    const std::string &archivo() const { return m_archivo; }
    const std::string &ruta() const { return m_ruta; }
    const std::string &texto() const { return m_writer.text(); }

    // Line counter (1 to 51) and page index (from 0), reset by each import.
    int iLinea = 1;
    int iHoja = 0;
    // The time the headers show; the current local time when not set (tests set it).
    std::optional<std::tm> hora;

private:
    void pGrabaLinea(const std::string &tag);

    std::string m_titulo;
    bool m_conNumeroHojas;
    std::string m_sRuc;
    std::string m_archivo;
    std::string m_ruta;
    markup::ReportWriter m_writer;
    std::optional<ErrorImportacion> m_falla;
};

// The body line of a rejected or updated record: the type in 12 and the number in 20
// characters, then the message.
std::string fLineaError(const std::string &sTipoDoc, const std::string &sNumDoc,
                        const std::string &sMensaje);

} // namespace imports
