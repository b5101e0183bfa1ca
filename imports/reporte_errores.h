#pragma once
// The error report of the text imports (report code "RPJ013"): pages of 50 lines, seven of
// them the page header, in the report markup, gathered in memory while the import runs and
// then written whole into the report folder under the name its SPOOL registration gives.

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
    // Begins the report in memory with the first page header; it is kept by Terminar. Raises
    // ErrorImportacion when the report folder `gsRutaRpt` is not there: the import would end
    // with its records listed nowhere.
    void Iniciar(const std::string &sRuc, const std::string &gsUsuario,
                 const std::string &gsRutaRpt);
    // One text line on the current line (five blanks before it); breaks the page after the
    // 50th line.
    void InsertaLineaRep(const std::string &sTexto);
    // One page header; the page number shown is the page text's value plus one.
    void CabeceraReporte(const std::string &sRuc, const std::string &sPagina);
    // Registers the report in SPOOL and writes its file whole, outside any transaction
    // (db::fGrabaArchivoSpool): its row stands exactly when its file does. False when it could
    // not be kept (problema() says why, naming the file); a file that stands written but that
    // the disk did not confirm is kept and told at once.
    bool Terminar(dao::Database &database);
    // Why the last Terminar kept nothing; "" when it kept the report.
    const std::string &problema() const { return m_problema; }
    // The first error that lost a line or the file; none while the report is whole.
    const std::optional<ErrorImportacion> &falla() const { return m_falla; }

    // The file name SPOOL gave ("00000042.PRN") and its path; "" until Terminar kept it.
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
    std::string m_usuario;
    std::string m_carpeta;
    std::string m_problema;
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
