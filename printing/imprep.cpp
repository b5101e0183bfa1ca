/*
 * Builds the printout of one return as report markup and registers it with its file in SPOOL.
 * pImprimeReporte drives the run: pGeneraReporte checks that the return exists and is reachable,
 * pCuentaHojas counts the annex rows and estimates the pages, and pCargar loads the box values
 * with pConsulta before writing the pages. Every query reads the current or the "H" table through
 * tabla and narrows it with filtro and filtroParams. The annex pages are optional procedures
 * registered once through registerAnnexPages, and each one is skipped when it is empty.
 */
#include "printing/imprep.h"

#include "printing/annex_pages.h"

#include "platform/format/text.h"
#include "platform/dao/file_layer.h"
#include "db/names.h"
#include "db/spool.h"
#include "platform/files/files.h"
#include "platform/format/numfmt.h"
#include "platform/msg/msgbox.h"
#include "shell/app_state.h"
#include "shell/data_helpers.h"
#include "shell/mensajes.h"
#include "platform/log/log.h"

#include <cctype>
#include <cstdio>
#include <stdexcept>

namespace printing {

namespace {

// Thousands separators with negatives in parentheses: -1500 gives "(1,500)", which is one
// character wider than the positive form.
constexpr const char *kImporte = "###,###,###,##0;(###,###,###,##0)";

// Errors keep the platform's numbers so the handlers below keep their tables.
enum : int {
    errSubscript = 9,
    errInvalidUseOfNull = 94,
    errNoPrinter = 482,
    errPrinterDriver = 484,
    errNoInformation = 380,
};

struct Failure {
    int number = 0;
    std::string description;
};

// Turns the exception in flight into the number and text the handlers switch on. Database errors
// are also logged, and the standard argument and overflow errors get fixed numbers and texts.
Failure failureOf(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const dao::DaoError &e) {
        rlog::databaseError("printout", e.number(), e.description());
        return {e.number(), e.description()};
    } catch (const markup::ReportError &e) {
        return {e.number(), e.description()};
    } catch (const std::invalid_argument &e) {
        return {markup::errTypeMismatch, "No coinciden los tipos"};
    } catch (const std::overflow_error &e) {
        return {markup::errOverflow, "Desbordamiento"};
    } catch (const std::exception &e) {
        return {markup::errInvalidCall, e.what()};
    }
}

// A function-local static, so the table exists on first use whichever of the two accessors below
// runs first.
AnnexPages &registeredAnnexPages()
{
    static AnnexPages pages;
    return pages;
}

// The annex table name is pasted into the SQL text rather than bound. Only non-empty names made of
// letters, digits and underscores pass.
bool isTableName(const std::string &name)
{
    if (name.empty())
        return false;
    for (unsigned char c : name) {
        if (!std::isalnum(c) && c != '_')
            return false;
    }
    return true;
}

std::string textOf(const dao::Value &value)
{
    return value.isNull() ? std::string() : value.toString();
}

} // namespace

// Replaces the whole table of annex procedures; any procedure left empty is skipped by pCargar.
void registerAnnexPages(AnnexPages pages)
{
    registeredAnnexPages() = std::move(pages);
}

const AnnexPages &annexPages()
{
    return registeredAnnexPages();
}

ImpRep::ImpRep(const PrintContext &context)
    : gsRuc(context.gsRuc)
    , gsRaSoc(context.gsRaSoc)
    , gsPeriodo(context.gsPeriodo)
    , gsFormulario(context.gsFormulario)
    , gsCorrel(context.gsCorrel)
    , gsControl(context.gsControl)
    , gbHistorico(context.gbHistorico)
    , gbConAnexos(context.gbConAnexos)
    , giTipoReporte(context.giTipoReporte)
{
    gsCodReporte = gbConAnexos ? db::report::declaracionAnexos : db::report::declaracion;
}

dao::Database &ImpRep::database() const
{
    // Raised as a DaoError so the catch blocks of pImprimeReporte and pCargar report it like any
    // other database failure.
    if (!app_state().gdbBase)
        throw dao::DaoError(dao::errCouldNotOpen, "No hay una base de datos abierta.");
    return *app_state().gdbBase;
}

std::string ImpRep::tabla(const std::string &name) const
{
    // For example, "CAB" becomes "HCAB" for a sent return.
    return gbHistorico ? "H" + name : name;
}

std::string ImpRep::filtro() const
{
    // Sent returns can share RUC, period and form, so only they are told apart by CORREL.
    std::string sql = " WHERE DOC_ID_D=? AND TIP_DOC_D=6 AND PERIODO=? AND FORMULARIO=?";
    if (gbHistorico)
        sql += " AND CORREL=?";
    return sql;
}

dao::Params ImpRep::filtroParams() const
{
    // The values must follow the placeholders of filtro in order, with CORREL last.
    dao::Params params{dao::Value(gsRuc), dao::Value(gsPeriodo), dao::Value(gsFormulario)};
    if (gbHistorico)
        params.emplace_back(gsCorrel);
    return params;
}

int ImpRep::contar(const std::string &sql)
{
    auto rs = database().OpenRecordset(sql, filtroParams());
    // Reads the first column of the first row, and 0 when the query returns no row.
    const int n = rs->EOF_() ? 0 : static_cast<int>(rs->field(0).toInt());
    rs->Close();
    return n;
}

const std::string &ImpRep::cas(int n) const
{
    // The reference stays valid after return because the empty value is static; n of 0 or 900 both
    // yield "".
    static const std::string empty;
    if (n < 1 || n > static_cast<int>(aCas.size()))
        return empty;
    return aCas[static_cast<std::size_t>(n - 1)];
}

void ImpRep::ponCasilla(int n, const std::string &valor)
{
    // Unchecked index: callers keep n within 1 to 899, which pConsulta ensures before calling.
    aCas[static_cast<std::size_t>(n - 1)] = valor;
    // A negative update of the balance is stored as row 142, its own row holding 0.
    if (n == 142 && valor.find('-') != std::string::npos)
        aCas[140 - 1] = valor;
}

std::string ImpRep::fImporte(int n) const
{
    const std::string &valor = cas(n);
    // A negative amount gains its parentheses, so the width grows to 17 to keep the digits in the
    // same columns.
    const int ancho = numfmt::Val(valor) < 0 ? 17 : 16;
    return app_state().gUtilitarios.RellenaIzquierda(numfmt::Format(valor, kImporte), ancho);
}

// ---------------------------------------------------------------------------------------
// Driver

std::string ImpRep::pImprimeReporte()
{
    // Cleared first so that every failure path below returns "".
    lineWidth = 104;
    gsArchivo.clear();
    // Only type 2 produces anything; any other type returns "" without a message.
    if (giTipoReporte != 2)
        return {};
    try {
        pGeneraReporte();

        // The SPOOL row and its file belong together: the row is kept only once the file
        // stands whole in the report folder.
        dao::Database &db = database();
        const std::string &carpeta = app_state().gsRutaRpt;
        std::string archivo;
        // Writes the file and its SPOOL row under type 6 and the user; the chosen file name comes
        // back in archivo.
        const files::WriteResult escrito = db::fGrabaArchivoSpool(db, carpeta, gsCodReporte,
                                                                  dao::Value(6), gsRuc,
                                                                  app_state().gsUsuario,
                                                                  fileBytes(), archivo);
        // Falls back to plain concatenation when joinInside gives no path.
        const std::string path = files::joinInside(carpeta, archivo).value_or(carpeta + archivo);
        // A file that was not written is raised as a file-access error, so the switch below shows
        // it.
        if (!escrito.written)
            throw markup::ReportError(markup::errFileAccess,
                                      markup::textoNoEscrito(carpeta, path, escrito));
        gsArchivo = archivo;
        // The report stands written: the disk's failure to confirm it is told after.
        if (!escrito)
            msg::show(dao::writeProblemText(path, escrito), msg::Buttons::Ok, msg::Icon::Critical,
                      "Impresión");
        return gsArchivo;
    } catch (...) {
        const Failure f = failureOf(std::current_exception());
        std::string texto;
        // The numbers 2055 and 55 end quietly, three numbers get fixed messages, and any other
        // positive number is shown with its description.
        switch (f.number) {
        case 2055:
        case 55: return {};
        case 20545: texto = mensajes::kImpresionCancelada; break;
        case errNoPrinter: texto = mensajes::kSinImpresora; break;
        case errNoInformation: texto = mensajes::kSinInformacion; break;
        default:
            if (f.number <= 0)
                return {};
            texto = "Error Técnico : ( " + std::to_string(f.number) + ") " + f.description;
        }
        msg::show(texto, msg::Buttons::Ok, msg::Icon::Critical, "Impresión");
        return {};
    }
}

void ImpRep::pGeneraReporte()
{
    // Resets the page counter so that a second run on the same object numbers its pages from 0
    // again.
    giHojaActual = 0;
    begin();
    leftMargin = "  ";
    // The writer's own copies of the taxpayer and period are set before any page is drawn.
    markup::ReportWriter::gsRuc = gsRuc;
    markup::ReportWriter::gsRaSoc = gsRaSoc;
    markup::ReportWriter::gsPeriodo = gsPeriodo;

    // A return that is not there (or whose taxpayer the user may not reach) has nothing to
    // print; printing its empty form would pass for a printout of it.
    if (contar("SELECT count(*) FROM " + tabla("CAB") + filtro()) == 0)
        throw markup::ReportError(errNoInformation, "No Existe Información a Imprimir");
    // Users whose type is not "0" need a CONT row that links them to this taxpayer. A count query
    // always returns a row, so the field is read without an EOF check.
    if (fTipoUsuario() != "0") {
        auto rs = database().OpenRecordset(
            "SELECT count(*) FROM CONT WHERE Doc_id_d=? AND Tip_doc_d=6 AND Usuario=?",
            {dao::Value(gsRuc), dao::Value(app_state().gsUsuario)});
        if (rs->field(0).toInt() == 0)
            throw markup::ReportError(errNoInformation, "No Existe Información a Imprimir");
    }

    // The page-count tag follows the body, because the estimate is known only after pCuentaHojas,
    // which also writes the body through pCargar.
    pGrabaLinea(markup::kFontTag);
    pCuentaHojas();
    pGrabaLinea(markup::nHojasTag(giEstimado > 1 ? giEstimado : 1));
    pGrabaLinea(markup::kColorTag);
    // An estimate of 0 still counts as one page, just as the tag above writes at least 1.
    giTotalHojas = giEstimado == 0 ? 1 : giEstimado;
}

void ImpRep::pCuentaHojas()
{
    // These counts are taken before pCargar, so the pages can read gbHayRetenciones and
    // gbHayVehiculos.
    const int d = contar("SELECT count(*) as NoDomic FROM " + tabla("F863NODOMIC") + filtro());
    const int v = contar("SELECT count(*) as NumReg FROM " + tabla("F863REDUIT") + filtro());
    gbHayRetenciones = v > 0;
    const int w = contar("SELECT count(*) as NumReg FROM " + tabla("F863VEHIC") + filtro());
    gbHayVehiculos = w > 0;
    int hojasCasillas = 0;
    if (gbConAnexos) {
        // These detail boxes add pages only when annexes are printed.
        for (int casilla : {301, 304, 335, 337})
            hojasCasillas += fHojasAnexoCasilla(casilla);
    }
    giEstimado = fEstimaHojas(d, v, w, gbConAnexos, hojasCasillas);
    pCargar();
}

int ImpRep::fEstimaHojas(int d, int v, int w, bool conAnexos, int hojasCasillas)
{
    // Retention rows fit 50 to a page, rounded up: 120 rows take 3 pages.
    const int hojasRetencion = v / 50 + (v % 50 ? 1 : 0);
    // The vehicle table puts 23 rows on its first page and 24 on each later one: rows 24, 48,
    // ... begin a page.
    const int hojasVehiculo = w > 0 ? 1 + w / 24 : 0;
    int hojasNoDomic = 0;
    // Up to 13 beneficiaries add no page, 14 to 37 add one, and from 38 on every 24 more add
    // another. For example, d=40 gives (40-14)/24+1 = 2.
    if (d >= 14 && d <= 37)
        hojasNoDomic = 1;
    else if (d >= 38)
        hojasNoDomic = (d - 14) / 24 + 1;
    // Worked example: d=40, v=120 and w=30 give 2+3+2+5 = 12 pages, and with annexes and 2 box
    // pages, 12+6+2 = 20.
    int hojas = hojasNoDomic + hojasRetencion + hojasVehiculo + 5;
    if (conAnexos)
        hojas += 6 + hojasCasillas;
    return hojas;
}

void ImpRep::pCargar()
{
    try {
        pConsulta();
        pHoja1();
        pHoja2();
        pHoja3();
        pHoja4();
        // Page 5 and every annex procedure are optional; an empty slot is simply not called.
        const AnnexPages &anexos = annexPages();
        if (anexos.pHoja5)
            anexos.pHoja5(*this);
        if (gbConAnexos) {
            fIncrementa(giHojaActual, 1);
            pGrabaPos(0, 0, markup::kNuevaHoja, false, 8, giHojaActual);
            pGrabaLinea(markup::kPortraitTag);
            if (anexos.ReporteAnexos1)
                anexos.ReporteAnexos1(*this);
            if (anexos.ReporteAnexos) {
                // Each listed box goes to ReporteAnexos in this fixed order.
                for (const char *casilla : {"317", "328", "417", "126", "128"})
                    anexos.ReporteAnexos(*this, casilla);
            }
            for (int casilla : {301, 304, 335, 337}) {
                // Only boxes with at least one detail row get a detail section.
                if (fHojasAnexoCasilla(casilla) > 0 && anexos.pDetalleAnexoCasilla)
                    anexos.pDetalleAnexoCasilla(*this, casilla);
            }
        }
    } catch (...) {
        const Failure f = failureOf(std::current_exception());
        // Errors in the body are shown here and not raised. The body stops, but pGeneraReporte
        // still writes its closing tags.
        const std::string texto = (f.number == errNoPrinter || f.number == errPrinterDriver)
                                      ? "Error - " + f.description
                                      : f.description;
        msg::show(texto, msg::Buttons::Ok, msg::Icon::Critical, std::string());
    }
}

void ImpRep::pConsulta()
{
    // Cleared so that values from a previous return on the same object do not leak into this one.
    aCas.fill(std::string());
    gsTelefono.clear();
    gsNroOrden.clear();
    gsBanco.clear();
    gsNroCheque.clear();

    dao::Database &db = database();
    // The order number is read only for sent returns; a current return leaves it empty.
    if (gbHistorico) {
        auto rs = db.OpenRecordset("SELECT * FROM HCAB" + filtro(), filtroParams());
        if (!rs->EOF_())
            gsNroOrden = textOf(rs->field("norden"));
        rs->Close();
    }

    auto rs = db.OpenRecordset("SELECT * FROM " + tabla("DET") + filtro() + " ORDER BY Casilla",
                               filtroParams());
    // Ascending box order matters: box 140's own row is read before box 142, so a negative 142
    // written into 140 is not overwritten afterwards.
    for (; !rs->EOF_(); rs->MoveNext()) {
        const double n = numfmt::Val(textOf(rs->field("casilla")));
        // Box numbers are truncated toward zero. A number below 1 raises a subscript error, and
        // numbers of 900 or more are skipped.
        if (n < 1)
            throw markup::ReportError(errSubscript, "Subíndice fuera del intervalo");
        if (n < 900)
            ponCasilla(static_cast<int>(n), textOf(rs->field("i_valor")));
    }
    rs->Close();
    // The telephone is read from box 28 only after all boxes are loaded.
    gsTelefono = cas(28);
}

// ---------------------------------------------------------------------------------------
// Payment look-ups

bool ImpRep::fCargaPago()
{
    auto rs = database().OpenRecordset("SELECT * FROM " + tabla("CAB") + filtro(), filtroParams());
    if (!rs->EOF_()) {
        const dao::Value banco = rs->field("bcolibrad");
        // A single space in the bank column counts as no bank, and then the cheque number is not
        // read either.
        if (!banco.isNull() && banco.toString() != " ") {
            gsBanco = banco.toString();
            gsNroCheque = textOf(rs->field("nrocheque"));
        }
    }
    rs->Close();
    // True only when a bank was found; gsBanco is not cleared here, only by pConsulta.
    return !gsBanco.empty();
}

std::string ImpRep::GetBanco(const std::string &codigo)
{
    auto rs = database().OpenRecordset("SELECT Funcion FROM PARAM WHERE Numero=? AND Argumento=?",
                                       {dao::Value(db::param::bancos), dao::Value(codigo)});
    std::string nombre;
    if (!rs->EOF_())
        nombre = text::trim(text::mid(textOf(rs->field(0)), 38, 12));
    rs->Close();
    return nombre;
}

// ---------------------------------------------------------------------------------------
// Annex tables

void ImpRep::pAnexoTabla(const std::string &tablaAnexo, const std::string &titulo, int &pagina)
{
    if (!isTableName(tablaAnexo))
        throw markup::ReportError(markup::errInvalidCall, "Tabla no válida: " + tablaAnexo);
    const std::string sql = "SELECT * FROM " + tabla(tablaAnexo)
                            + " WHERE tip_doc_d =6 AND doc_id_d=? AND periodo =?"
                              " AND formulario =?"
                            + std::string(gbHistorico ? " AND correl =?" : "");
    dao::Params params{dao::Value(gsRuc), dao::Value(gsPeriodo), dao::Value(gsFormulario)};
    if (gbHistorico)
        params.emplace_back(gsCorrel);

    // Works on a local page number, then hands the last page used back through pagina and
    // giHojaActual.
    int p = pagina;
    pGrabaPos(0, 0, markup::kNuevaHoja, false, 8, p);
    pGrabaLinea(markup::kLandscapeTag);
    pGrabaCuadro(290, 2160, 15200, 2530, p);
    pGrabaPos(4800, 2260, titulo, true, 13, p);

    auto rs = database().OpenRecordset(sql, params);
    if (!rs->EOF_()) {
        pGrabaCuadro(290, 2530, 15200, 2800, p);
        pAnexoTitulos(p, 2530, 7);
        // The first data row is drawn at 2870, one step of 270 below the headings.
        int y = 2600;
        int filas = 0;
        for (; !rs->EOF_(); rs->MoveNext()) {
            y += 270;
            ++filas;
            // The first page takes 23 rows. The 24th row opens a new page, is drawn at 2830, and
            // resets the count, so each later page holds 24 rows, matching fEstimaHojas.
            if (filas == 24) {
                ++p;
                pGrabaPos(0, 0, markup::kNuevaHoja, false, 8, p);
                pGrabaLinea(markup::kLandscapeTag);
                pGrabaCuadro(290, 2160, 15200, 2560, p);
                pGrabaPos(4800, 2260, titulo, true, 13, p);
                pGrabaCuadro(290, 2560, 15200, 2830, p);
                pAnexoTitulos(p, 2560, 7);
                filas = 0;
                y = 2830;
            }
            pAnexoFila(p, y, *rs, 7);
        }
    }
    rs->Close();
    giHojaActual = static_cast<std::int16_t>(p);
    pagina = p;
}

void ImpRep::pAnexoTitulos(int pagina, int y, int tamano)
{
    pGrabaPos(300, y, "Categoría", true, tamano, pagina);
    pGrabaPos(4400, y, "Placa", true, tamano, pagina);
    pGrabaPos(7300, y, "Marca", true, tamano, pagina);
    pGrabaPos(10100, y, "Año Adquisición", true, tamano, pagina);
    pGrabaPos(13200, y, "% de Depreciación", true, tamano, pagina);
}

void ImpRep::pAnexoFila(int pagina, int y, dao::Recordset &rs, int tamano)
{
    const Utilitarios &u = app_state().gUtilitarios;
    // Category, plate and brand must be present; a null in any of them raises "Uso no válido de
    // Null" and ends the body.
    auto required = [&rs](const char *column) {
        const dao::Value v = rs.field(column);
        if (v.isNull())
            throw markup::ReportError(errInvalidUseOfNull, "Uso no válido de Null");
        return v.toString();
    };
    const std::string categoria = required("cod_categ");
    const std::string placa = required("des_placa");
    const std::string marca = required("des_marca");
    // Year and depreciation may be null and then print blank.
    const std::string deprec = textOf(rs.field("por_deprec"));

    pGrabaPos(300, y, u.Rellena(fCategoriaVehiculo(categoria), 17, ' '), false, tamano, pagina);
    pGrabaPos(4400, y, u.Rellena(placa, 20, ' '), false, tamano, pagina);
    pGrabaPos(7300, y, u.Rellena(marca, 40, ' '), false, tamano, pagina);
    pGrabaPos(10100, y, u.Rellena(textOf(rs.field("anho_adquisic")), 4, ' '), false, tamano,
              pagina);
    // Depreciation takes two decimals and is right-aligned to 15 characters by fCompletaDerecha.
    pGrabaPos(13200, y,
              fCompletaDerecha(deprec.empty() ? std::string()
                                              : numfmt::Format(deprec, "###,##0.00"),
                               15),
              false, tamano, pagina);
}

void ImpRep::pCabeceraDistribucion(int yMarco, int yTexto, int tamano, int pagina)
{
    pGrabaPos(250, yTexto - 270, "DISTRIBUCION DE UTILIDADES", false, tamano, pagina);
    // All rectangles share the left edge and height, so their overlapping right edges draw the
    // column dividers.
    for (int x2 : {11200, 1250, 3000, 5350, 6500, 8200, 10100})
        pGrabaCuadro(200, yMarco, x2, yMarco + 540, pagina);
    // Two-line headings take a second row 270 twips below the first.
    const int y2 = yTexto + 270;
    const struct {
        int x;
        int y;
        const char *texto;
    } titulos[] = {
        {500, yTexto, "Tipo"},
        {250, y2, "Documento"},
        {1350, yTexto, "Nro. Documento"},
        {3100, yTexto, "Nombre o Razon Social"},
        {5400, yTexto, "  Fecha"},
        {5450, y2, " Acuerdo "},
        {6600, yTexto, "Base Imponible"},
        {8300, yTexto, "  Retención del"},
        {8300, y2, "      4.1 %"},
        {10150, yTexto, "Fecha Pago"},
        {10200, y2, "Retención"},
    };
    for (const auto &t : titulos)
        pGrabaPos(t.x, t.y, t.texto, false, tamano, pagina);
}

void ImpRep::pCabeceraAnexoCasilla(int yMarco, int yTexto, int tamano, int pagina, int casilla)
{
    pGrabaPos(250, yTexto - 270, "Anexo Casilla  " + std::to_string(casilla), false, tamano,
              pagina);
    // The same overlapping-rectangle layout as pCabeceraDistribucion, here with four columns.
    for (int x2 : {11200, 2300, 4700, 8800})
        pGrabaCuadro(200, yMarco, x2, yMarco + 540, pagina);
    pGrabaPos(250, yTexto, "Tipo de documento", false, tamano, pagina);
    pGrabaPos(2500, yTexto, "Número de documento", false, tamano, pagina);
    pGrabaPos(4800, yTexto, "Nombre o Razón Social", false, tamano, pagina);
    pGrabaPos(9100, yTexto, "Saldo al 31/12/2003", false, tamano, pagina);
}

int ImpRep::fHojasAnexoCasilla(int casilla)
{
    // The placeholders follow filtro, with the box number last; here the RUC is trimmed before
    // binding.
    dao::Params params{dao::Value(text::trim(gsRuc)), dao::Value(gsPeriodo),
                       dao::Value(gsFormulario)};
    if (gbHistorico)
        params.emplace_back(gsCorrel);
    params.emplace_back(casilla);
    auto rs = database().OpenRecordset("SELECT count(*) as NumReg FROM " + tabla("F863CASEF")
                                           + filtro() + " AND VAL(CASILLA) = ?",
                                       params);
    const int n = rs->EOF_() ? 0 : static_cast<int>(rs->field(0).toInt());
    rs->Close();
    // 50 rows to a page, rounded up: 101 rows give 3 pages and 0 rows give none.
    return n / 50 + (n % 50 ? 1 : 0);
}

std::string ImpRep::fTipoDocCorto(const std::string &codigo)
{
    // The document types are read once per report: the annex lists ask for every row.
    if (!m_tiposDocCortos) {
        std::map<std::string, std::string> tipos;
        auto rs = database().OpenRecordset(" SELECT format(trim(Par1.Argumento),'00') as Codigo,"
                                           " mid(Par1.Funcion,32,11) as TipoDoc "
                                           " FROM Param as Par1 "
                                           " WHERE Par1.Numero = ? and mid(Funcion,82,1)='1' ",
                                           {dao::Value(db::param::tiposDocumento)});
        for (; !rs->EOF_(); rs->MoveNext())
            tipos.emplace(textOf(rs->field("Codigo")), text::trim(textOf(rs->field("TipoDoc"))));
        rs->Close();
        m_tiposDocCortos = std::move(tipos);
    }
    // The code is normalised to two digits before the look-up, so "6" matches "06"; an unknown
    // code gives "".
    const auto found = m_tiposDocCortos->find(
        numfmt::Format(std::string_view(text::trim(codigo)), "00"));
    return found == m_tiposDocCortos->end() ? std::string() : found->second;
}

std::string ImpRep::fCategoriaVehiculo(const std::string &codigo)
{
    if (codigo == "A2")
        return codigo + " : 1051 a 1500 cc";
    if (codigo == "A3")
        return codigo + " : 1501 a 2000 cc";
    if (codigo == "A4")
        return codigo + " : más de 2000 cc";
    // Only A2, A3 and A4 have labels; any other code prints blank.
    return {};
}

std::string ImpRep::fCompletaDerecha(const std::string &texto, int ancho)
{
    const auto n = static_cast<int>(text::length(texto));
    if (n >= ancho)
        return texto;
    // Left-pads the text to the given width with at most 80 spaces; text that already fills the
    // width is returned unchanged. For example, "1,234.50" at width 15 gets 7 spaces.
    return std::string(static_cast<std::size_t>(std::min(ancho - n, 80)), ' ') + texto;
}

} // namespace printing
