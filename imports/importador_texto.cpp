/*
 * Drives a pipe-separated text import for the subclasses. ImportarArchivo reads and decodes the
 * file, splits it into lines and runs fPreverifica over all of them before touching the database.
 * Inside one transaction, each line is split by campos and checked by the subclass's
 * ValidaRegistro, which reports failures and ends in fFinValidacion → ExisteRegistro. Valid lines
 * are then written by GrabarRegistro. fBuscaFila records the rowid it finds in m_filaValidada, and
 * fFilaParaGrabar reuses it only while m_grabaValidado is set for that line's write. Counters,
 * progress notices and the error report follow each run.
 */
#include "imports/importador_texto.h"

#include "imports/texto_importacion.h"
#include "imports/validaciones.h"
#include "platform/dao/dao.h"
#include "platform/files/files.h"
#include "platform/format/text.h"
#include "platform/msg/msgbox.h"
#include "shell/app_state.h"
#include "platform/log/log.h"

#include <algorithm>

namespace imports {

namespace {

// Positions within a line were 8-bit: a separator past this one overflows.
constexpr size_t kUltimaPosicion = 255;

const char kSinSeparadorFinal[] = "Cada línea del archivo debe terminar con el separardor |";
const char kCamposIncorrectos[]
    = "El archivo de Importación no tiene el número de campos correctos";
const char kNoListados[] = "Los registros rechazados o actualizados no quedaron listados.";

} // namespace

void pMensajeErrorGeneral(int number, const std::string &description, const std::string &sTitulo)
{
    msg::show("Error Número  " + std::to_string(number) + " - " + description, msg::Buttons::Ok,
              msg::Icon::Critical, sTitulo);
}

// The period and form are copied from the application state once, so this importer keeps them even
// if that state changes later.
ImportadorTexto::ImportadorTexto(std::string tituloReporte, bool conNumeroHojas, int numCampos,
                                 bool separadoresExactos, bool recortar)
    : m_reporte(std::move(tituloReporte), conNumeroHojas)
    , m_numCampos(numCampos)
    , m_separadoresExactos(separadoresExactos)
    , m_recortar(recortar)
{
    const AppState &st = app_state();
    gsPeriodo = st.gsPeriodo;
    gsFormulario = st.gsFormulario;
}

std::vector<std::string> ImportadorTexto::campos(const std::string &linea) const
{
    std::vector<std::string> f;
    f.reserve(static_cast<size_t>(m_numCampos));
    const std::string_view texto(linea);
    size_t start = 0;
    for (int i = 0; i < m_numCampos; ++i) {
        const size_t p = texto.find('|', start);
        // Missing fields become empty strings and anything past the last field is ignored: "a|b"
        // with three fields gives "a", "b" and "".
        const std::string_view campo = p == std::string::npos
                                           ? texto.substr(std::min(start, texto.size()))
                                           : texto.substr(start, p - start);
        f.push_back(m_recortar ? Trim(campo) : std::string(campo));
        start = p == std::string::npos ? texto.size() : p + 1;
    }
    return f;
}

bool ImportadorTexto::fPreverifica(const std::vector<std::string> &lineas)
{
    for (const std::string &linea : lineas) {
        const std::string recortada = Trim(linea);
        // A line that is blank after trimming, or lacks a final separator, stops the whole import
        // before anything is written.
        if (recortada.empty() || recortada.back() != '|') {
            msg::show(kSinSeparadorFinal, msg::Buttons::Ok, msg::Icon::Critical, sTitulo);
            return false;
        }
        // The retention import needs exactly its separators, so one more is looked for.
        const size_t buscados = static_cast<size_t>(m_numCampos) + (m_separadoresExactos ? 1 : 0);
        size_t encontrados = 0;
        size_t p = 0;
        size_t posicion = 0; // in characters, as a Windows-1252 line counts its bytes
        // A line of no more bytes than the last position has no more characters either.
        const bool corta = linea.size() <= kUltimaPosicion;
        while (encontrados < buscados) {
            const size_t q = linea.find('|', p);
            if (q == std::string::npos)
                break;
            // Short lines keep position 0, since they cannot pass the limit; long ones add each
            // field's character count plus its separator.
            if (!corta)
                posicion += text::length(std::string_view(linea).substr(p, q - p)) + 1;
            // A separator past position 255 ends the check of the whole file with the overflow
            // error.
            if (posicion > kUltimaPosicion)
                throw errorDeArchivo(errDesbordamiento);
            ++encontrados;
            p = q + 1;
        }
        const bool bien = m_separadoresExactos ? encontrados == static_cast<size_t>(m_numCampos)
                                               : encontrados >= static_cast<size_t>(m_numCampos);
        if (!bien) {
            msg::show(kCamposIncorrectos, msg::Buttons::Ok, msg::Icon::Critical, sTitulo);
            return false;
        }
    }
    return true;
}

void ImportadorTexto::pLineaReporte(const std::vector<std::string> &f, const std::string &sMensaje)
{
    // The report line is keyed by the first two fields, the type and the number.
    m_reporte.InsertaLineaRep(fLineaError(f[0], f[1], sMensaje));
}

bool ImportadorTexto::fFinValidacion(const std::vector<std::string> &f, bool bValido, bool &bNuevo)
{
    if (!bValido)
        return false;
    // Only a valid record is looked up, and an existing one is counted as modified and listed
    // before it is written.
    if (ExisteRegistro(f)) {
        ++m_contadores.modificados;
        bNuevo = false;
        pLineaReporte(f, kYaExiste);
    } else {
        bNuevo = true;
    }
    return true;
}

ResultadoImportacion ImportadorTexto::ImportarArchivo(const std::string &ruta)
{
    ResultadoImportacion r;
    // Every run starts from cleared counters, report, type table and remembered rowid, so one
    // importer can run more than once.
    m_contadores = {};
    m_reporte.Reiniciar();
    m_tipos.reset();
    m_filaValidada.reset();
    m_grabaValidado = false;
    dao::Database &db = *app_state().gdbBase;

    std::vector<std::string> lineas;
    try {
        const std::optional<std::string> bytes = files::readBytes(ruta);
        if (!bytes && files::isSpecialFile(ruta)) {
            msg::show(files::notAFileText("El archivo de Importación", ruta), msg::Buttons::Ok,
                      msg::Icon::Critical, sTitulo);
            return r;
        }
        // The error number depends on whether the file exists at all.
        if (!bytes)
            throw errorDeArchivo(files::fileExists(ruta) ? errAccesoArchivo
                                                         : errArchivoNoEncontrado);
        const files::DecodedText leido = files::decodeText(*bytes);
        if (const std::optional<std::string> m = fMensajeDanado(*bytes, leido, ruta)) {
            msg::show(*m, msg::Buttons::Ok, msg::Icon::Critical, sTitulo);
            return r;
        }
        lineas = lineasDe(leido.text);
        if (!fPreverifica(lineas))
            return r;
        // The report starts only once every line has passed the preverification.
        m_reporte.Iniciar(sRuc, app_state().gsUsuario, app_state().gsRutaRpt);
    } catch (const dao::DaoError &e) {
        rlog::databaseError("text import", e.number(), e.description());
        pMensajeErrorGeneral(e.number(), e.description(), sTitulo);
        return r;
    } catch (const ErrorImportacion &e) {
        pMensajeErrorGeneral(e.number(), e.description(), sTitulo);
        return r;
    }

    // The counts of the lines treated whole: what the screen shows when a line stops the
    // import.
    Contadores hechos;
    bool lineaTratada = false;
    // The progress notice's step is one per cent of the lines, at least 1: 250 lines give a step
    // of 2.
    AvisoAvance aviso(lineas.size());
    std::optional<dao::DaoError> fallo;
    try {
        // One transaction for speed; the rows stored before a failing line stay.
        dao::Transaction transaccion(db);
        try {
            for (const std::string &linea : lineas) {
                std::vector<std::string> f = campos(linea);
                bool bNuevo = false;
                bool bValido = false;
                try {
                    bValido = ValidaRegistro(f, bNuevo);
                } catch (const dao::DaoError &e) {
                    rlog::databaseError("text import line", e.number(), e.description());
                    msg::show(" " + std::to_string(e.number()) + " - " + e.description(),
                              msg::Buttons::Ok, msg::Icon::Critical, sTitulo);
                    bValido = false;
                }
                if (bValido) {
                    if (bNuevo)
                        ++m_contadores.adicionados;
                    // The flag lets GrabarRegistro reuse the rowid found while validating; it is
                    // cleared after each line so a stale rowid is never reused.
                    m_grabaValidado = true;
                    GrabarRegistro(f);
                } else {
                    ++m_contadores.rechazados;
                }
                m_grabaValidado = false;
                m_filaValidada.reset();
                // A line that fails while writing has already moved the counters; hechos keeps the
                // counts of the last line finished, which replace them below.
                hechos = m_contadores;
                lineaTratada = true;
                if (alAvanzar && aviso.toca())
                    alAvanzar(m_contadores);
            }
        } catch (const dao::DaoError &e) {
            fallo = e;
            m_grabaValidado = false;
        }
        // The transaction is committed even after a failed line, and a failing commit is caught
        // below just like a line's failure.
        transaccion.commit();
    } catch (const dao::DaoError &e) {
        fallo = e;
    }

    m_contadores = hechos;
    // The screen's counters change only with a line: a file without one leaves them as
    // they were.
    if (alAvanzar && lineaTratada)
        alAvanzar(m_contadores);
    r.contadores = m_contadores;
    // The report is kept once the rows are: its row and its file together, or neither.
    const bool hayQueMostrar = m_contadores.rechazados > 0 || m_contadores.modificados > 0;
    const bool guardado = m_reporte.Terminar(db);
    if (guardado)
        r.archivoReporte = m_reporte.archivo();
    const auto sinReporte = [&] {
        // The clerk learns that the records the report would list are listed nowhere.
        if (!guardado && hayQueMostrar)
            msg::show(m_reporte.problema() + "\n" + kNoListados, msg::Buttons::Ok,
                      msg::Icon::Critical, sTitulo);
    };
    // After a database failure the result is not marked complete and the report is not shown.
    if (fallo) {
        rlog::databaseError("text import", fallo->number(), fallo->description());
        // The report is kept as far as it got, registered and not shown.
        pMensajeErrorGeneral(fallo->number(), fallo->description(), sTitulo);
        sinReporte();
        return r;
    }

    r.completada = true;
    if (!guardado) {
        sinReporte();
        return r;
    }
    // A report that failed while its lines were written is not shown and raises the error instead.
    if (hayQueMostrar && m_reporte.falla()) {
        // A report that lacks lines would hide rejected records.
        pMensajeErrorGeneral(m_reporte.falla()->number(), m_reporte.falla()->description(),
                             sTitulo);
        return r;
    }
    r.mostrarReporte = hayQueMostrar;
    return r;
}

const TiposDocumento &ImportadorTexto::tipos()
{
    // The document types are read once per run, at the first validation that needs them.
    if (!m_tipos)
        m_tipos = TiposDocumento::leer();
    return *m_tipos;
}

std::optional<std::int64_t> ImportadorTexto::fBuscaFila(const char *sql, const dao::Params &clave)
{
    auto rs = app_state().gdbBase->OpenRecordset(sql, clave);
    std::optional<std::int64_t> rowid;
    if (!rs->EOF_())
        rowid = rs->field(0).toInt();
    // The lookup's result, even an empty one, replaces the remembered rowid.
    m_filaValidada = rowid;
    return rowid;
}

std::optional<std::int64_t>
ImportadorTexto::fFilaParaGrabar(const char *sql, const std::function<dao::Params()> &clave)
{
    // The remembered rowid serves only the write of the line just validated and only if one was
    // found; otherwise the key is looked up again.
    if (m_grabaValidado && m_filaValidada)
        return *m_filaValidada;
    auto rs = app_state().gdbBase->OpenRecordset(sql, clave());
    return rs->EOF_() ? std::nullopt : std::optional<std::int64_t>(rs->field(0).toInt());
}

ImportadorTexto::AvisoAvance::AvisoAvance(size_t lineas)
    : m_paso(std::max<size_t>(1, lineas / 100))
    , m_ultimo(std::chrono::steady_clock::now())
{}

bool ImportadorTexto::AvisoAvance::toca()
{
    ++m_hechas;
    // A notice needs both a full step of lines since the last one and the interval elapsed, which
    // limits how often the screen is refreshed.
    if (m_hechas - m_ultimaVez < m_paso)
        return false;
    const auto ahora = std::chrono::steady_clock::now();
    if (ahora - m_ultimo < kIntervalo)
        return false;
    m_ultimo = ahora;
    m_ultimaVez = m_hechas;
    return true;
}

} // namespace imports
