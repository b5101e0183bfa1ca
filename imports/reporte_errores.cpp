/*
 * Builds the paged error report of a text import through the report writer and stores it with the
 * spool routine. Reiniciar clears the state before an import, Iniciar writes the first page
 * header, InsertaLineaRep places each line and opens a new page when one fills, and Terminar
 * registers the written bytes. A line that cannot be written is lost, and only the first such
 * failure is kept.
 */
#include "imports/reporte_errores.h"

#include "db/names.h"
#include "platform/dao/file_layer.h"
#include "db/spool.h"
#include "imports/texto_importacion.h"
#include "platform/dao/dao.h"
#include "platform/dao/field_value.h"
#include "platform/files/files.h"
#include "platform/format/numfmt.h"
#include "platform/msg/msgbox.h"
#include "platform/utilitarios/utilitarios.h"

namespace imports {

namespace {

// Lines per page, counted from 1 and header lines included: the seven header lines leave 43 for
// records.
constexpr int kLineasPorHoja = 50;
constexpr int kX = 100;
constexpr int kTamano = 8;

const char kEncabezado[] = "Tipo Documento   Numero Documento    Descripcion Error";

std::string guiones()
{
    return std::string(14, '-') + "   " + std::string(17, '-') + "   " + std::string(77, '-');
}

} // namespace

std::string fLineaError(const std::string &sTipoDoc, const std::string &sNumDoc,
                        const std::string &sMensaje)
{
    const Utilitarios util;
    // Five blanks, then the document type in a 12-character column and the number in a
    // 20-character column, then the message.
    return "     " + util.RellenaDerecha(sTipoDoc, 12) + util.RellenaDerecha(sNumDoc, 20)
           + sMensaje;
}

ReporteErrores::ReporteErrores(std::string titulo, bool conNumeroHojas)
    : m_titulo(std::move(titulo))
    , m_conNumeroHojas(conNumeroHojas)
{}

void ReporteErrores::Reiniciar()
{
    iLinea = 1;
    iHoja = 0;
    m_archivo.clear();
    m_ruta.clear();
    m_problema.clear();
    // The writer starts over, so the bytes of an earlier import are not carried into this report.
    m_writer.begin();
    m_falla.reset();
}

void ReporteErrores::Iniciar(const std::string &sRuc, const std::string &gsUsuario,
                             const std::string &gsRutaRpt)
{
    // A missing report folder stops the import before any line is read.
    if (!files::folderExists(gsRutaRpt))
        throw errorDeArchivo(errRutaNoEncontrada);
    m_sRuc = sRuc;
    m_usuario = gsUsuario;
    m_carpeta = gsRutaRpt;
    // The first header gets page "0000", which the header prints as "Pag . 1".
    CabeceraReporte(sRuc, numfmt::ZeroPad(iHoja, 4));
}

void ReporteErrores::pGrabaLinea(const std::string &tag)
{
    m_writer.pGrabaLinea(tag);
}

void ReporteErrores::CabeceraReporte(const std::string &sRuc, const std::string &sPagina)
{
    std::tm t{};
    // A set `hora` fixes the printed date and time; otherwise the local clock is read.
    if (hora) {
        t = *hora;
    } else {
        const std::time_t now = std::time(nullptr);
        localtime_r(&now, &t);
    }
    char fecha[16];
    char reloj[16];
    std::strftime(fecha, sizeof fecha, "%d/%m/%Y", &t);
    std::strftime(reloj, sizeof reloj, "%H:%M:%S", &t);
    // The page number is the zero-padded sheet index plus one.
    const long pagina = static_cast<long>(ValorNumerico(sPagina)) + 1;

    pGrabaLinea(std::string(markup::kFontTag));
    if (m_conNumeroHojas)
        pGrabaLinea(markup::nHojasTag(1));
    pGrabaLinea("<!fontsize!>8<!/fontsize!>");
    pGrabaLinea("<!bold!>");
    InsertaLineaRep(std::string(fecha) + std::string(90, ' ') + "Pag . " + std::to_string(pagina));
    InsertaLineaRep(reloj);
    InsertaLineaRep(std::string(10, ' ') + m_titulo);
    InsertaLineaRep("RUC :" + sRuc);
    InsertaLineaRep("");
    InsertaLineaRep(kEncabezado);
    InsertaLineaRep(guiones());
    pGrabaLinea("<!/bold!>");
}

void ReporteErrores::InsertaLineaRep(const std::string &sTexto)
{
    // A line that cannot be written is lost and the import goes on.
    try {
        m_writer.pGrabaPos(kX, iLinea * 270 + 700, "     " + sTexto, false, kTamano, iHoja);
    } catch (const markup::ReportError &e) {
        if (!m_falla)
            m_falla = ErrorImportacion(e.number(), e.what());
    }
    ++iLinea;
    if (iLinea > kLineasPorHoja) {
        m_writer.pGrabaPos(0, 0, markup::kNuevaHoja, false, 0, 0);
        ++iHoja;
        iLinea = 1;
        CabeceraReporte(m_sRuc, numfmt::ZeroPad(iHoja, 4));
    }
}

bool ReporteErrores::Terminar(dao::Database &database)
{
    m_problema.clear();
    std::string archivo;
    // The full path of the spool file, or the report folder when the two cannot be joined.
    const auto ruta = [&] { return files::joinInside(m_carpeta, archivo).value_or(m_carpeta); };
    files::WriteResult escrito;
    try {
        escrito = db::fGrabaArchivoSpool(database, m_carpeta, db::report::erroresImportacion,
                                         dao::Value(6), m_sRuc, m_usuario, m_writer.fileBytes(),
                                         archivo);
    } catch (const dao::DaoError &e) {
        // When the record cannot be registered, the reason is kept in m_problema and false is
        // returned, with the name and path left empty.
        m_problema = "No se pudo registrar el reporte " + ruta() + ": "
                     + dao::numberedMessage(e.number(), e.description());
        return false;
    }
    if (!escrito.written) {
        m_problema = markup::textoNoEscrito(m_carpeta, ruta(), escrito);
        return false;
    }
    m_archivo = archivo;
    m_ruta = files::resolvePath(ruta());
    // A report that stands written but that the disk did not confirm is told, as written.
    if (!escrito)
        msg::show(dao::writeProblemText(m_ruta, escrito), msg::Buttons::Ok, msg::Icon::Critical,
                  "Importación");
    return true;
}

} // namespace imports
