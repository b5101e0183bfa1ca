#pragma once
// The text imports of the open return's annexes: one record a line, fields ended by "|".
// Every record is checked; an accepted one is added to the working copy or updates the row
// of its key there; each failed check and each update is a line of the error report.
// An error that stops the import keeps the rows stored before the failing line.
//
// The importers work on the program-wide database and values (app_state()).

#include "imports/reporte_errores.h"
#include "platform/dao/dao.h"
#include "shell/shared_helpers.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace imports {

struct Contadores {
    int adicionados = 0;
    int modificados = 0;
    int rechazados = 0;
};

struct ResultadoImportacion {
    bool completada = false;     // every line was treated and the rows are stored
    bool mostrarReporte = false; // something was rejected or modified
    std::string archivoReporte;  // the report's file name; "" when none was registered
    Contadores contadores;
};

class ImportadorTexto {
public:
    virtual ~ImportadorTexto() = default;

    std::string sRuc;
    // The screen's caption: the title of the import's messages.
    std::string sTitulo;

    // The counts as they grow, so that the screen can paint them: at most once per 50 ms
    // and once per hundredth of the file's lines, and once more with the final counts.
    std::function<void(const Contadores &)> alAvanzar;

    // One import of the file at `ruta`: pre-check, error report, every line. Messages go
    // through msg::show. The report is not shown here: the caller previews it when the
    // result says so.
    ResultadoImportacion ImportarArchivo(const std::string &ruta);

    // The value found at load (retention rate or UIT).
    virtual void pObtieneValor() = 0;

    // The fields of a line as this import splits them (10 untrimmed, or 8 trimmed).
    std::vector<std::string> campos(const std::string &linea) const;

    // Checks one record; report lines go to the open report. Public for the tests.
    virtual bool ValidaRegistro(std::vector<std::string> &campos, bool &bNuevo) = 0;
    virtual void GrabarRegistro(const std::vector<std::string> &campos) = 0;
    // True when the working copy already holds a row of the record's key.
    virtual bool ExisteRegistro(const std::vector<std::string> &campos) = 0;

    ReporteErrores &reporte() { return m_reporte; }
    const Contadores &contadores() const { return m_contadores; }

protected:
    ImportadorTexto(std::string tituloReporte, bool conNumeroHojas, int numCampos,
                    bool separadoresExactos, bool recortar);

    void pLineaReporte(const std::vector<std::string> &campos, const std::string &sMensaje);
    // The end of every check: a valid record whose key is stored updates that row, which the
    // report tells; bNuevo says which. Returns bValido.
    bool fFinValidacion(const std::vector<std::string> &campos, bool bValido, bool &bNuevo);

    // The document types, read once per import.
    const TiposDocumento &tipos();
    // The row of a record's key (the first column of `sql` is the rowid), or none. Within an
    // import the key is looked up once a line: the store of the record just checked takes
    // the answer of its check.
    std::optional<std::int64_t> fBuscaFila(const char *sql, const dao::Params &clave);
    std::optional<std::int64_t> fFilaParaGrabar(const char *sql,
                                                const std::function<dao::Params()> &clave);

    std::string gsPeriodo;
    std::string gsFormulario;
    Contadores m_contadores;

private:
    // When the screen's counts are due again.
    class AvisoAvance {
    public:
        explicit AvisoAvance(size_t lineas);
        bool toca();

    private:
        static constexpr std::chrono::milliseconds kIntervalo{50};
        size_t m_paso;
        size_t m_hechas = 0;
        size_t m_ultimaVez = 0;
        std::chrono::steady_clock::time_point m_ultimo;
    };

    // False (after its message) when a line fails the pre-check.
    bool fPreverifica(const std::vector<std::string> &lineas);

    ReporteErrores m_reporte;
    std::optional<TiposDocumento> m_tipos;
    // The answer of the last look-up, while the store of that record is due.
    std::optional<std::optional<std::int64_t>> m_filaValidada;
    bool m_grabaValidado = false;
    int m_numCampos;
    bool m_separadoresExactos;
    bool m_recortar;
};

// "Error Número " & " " & number & " - " & description, critical, under the caption.
void pMensajeErrorGeneral(int number, const std::string &description, const std::string &sTitulo);

} // namespace imports
