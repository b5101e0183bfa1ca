#pragma once
// The report module: the printout of one return, current or sent, into a report file of the
// report markup registered in SPOOL. The four pages of the printed return, the page estimate,
// the box values the pages read and the annex table writers live here; the annex pages join
// through the procedures of annex_pages.h.
//
// Reads the shared database and the utility component of app_state(); every value travels to
// SQL as a bound parameter. Writes nothing to the database but the report's SPOOL row.

#include "printing/report_markup.h"

#include "platform/dao/dao.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>

namespace printing {

struct FilaBalance;

// The printout context the print chooser sets before each printout.
struct PrintContext {
    std::string gsRuc;
    std::string gsRaSoc;
    std::string gsPeriodo = "2003";
    std::string gsFormulario = "0863";
    std::string gsCorrel;  // a sent return's correlative, "" for a current one
    std::string gsControl; // a sent return's control number (HCAB.CONTROL)
    bool gbHistorico = false;
    bool gbConAnexos = false;
    int giTipoReporte = 2; // 2 asks for the printed return
};

class ImpRep : public markup::ReportWriter {
public:
    explicit ImpRep(const PrintContext &context);

    // The whole printout: registers the report in SPOOL ("RPJ012" with annexes, "RPJ010"
    // without) and writes its file into the report folder, both or neither. Returns the
    // file name (gsArchivo), or "" when nothing was written; failures are shown.
    std::string pImprimeReporte();

    // Writes the report into memory (text()): font tag, body, page-count and colour tags.
    // Errors outside the body raise; errors in the body are shown and end the body.
    void pGeneraReporte();
    void pCuentaHojas();
    void pCargar();
    void pConsulta();
    // The page estimate for d non-domiciled beneficiaries, v retention rows and w vehicles,
    // with the detail pages of the financial-statement boxes when annexes are printed.
    static int fEstimaHojas(int d, int v, int w, bool conAnexos, int hojasCasillas);

    // Pages of the printed return (page numbers 0 to 3).
    void pHoja1();
    void pHoja1_1(int y, int top);
    void pHoja2();
    void pHoja3();
    void pHoja4();

    // Payment look-ups of page 3.
    bool fCargaPago();
    std::string GetBanco(const std::string &codigo);

    // Annex tables of the printout.
    void pAnexoTabla(const std::string &tabla, const std::string &titulo, int &pagina);
    void pAnexoTitulos(int pagina, int y, int tamano);
    void pAnexoFila(int pagina, int y, dao::Recordset &rs, int tamano);
    void pCabeceraDistribucion(int yMarco, int yTexto, int tamano, int pagina);
    void pCabeceraAnexoCasilla(int yMarco, int yTexto, int tamano, int pagina, int casilla);
    int fHojasAnexoCasilla(int casilla);
    std::string fTipoDocCorto(const std::string &codigo);
    static std::string fCategoriaVehiculo(const std::string &codigo);
    static std::string fCompletaDerecha(const std::string &texto, int ancho);

    // The table a query of this printout reads: the sent copy ("H" prefix) for a sent return.
    std::string tabla(const std::string &name) const;
    // The return filter: " WHERE DOC_ID_D=? AND TIP_DOC_D=6 AND PERIODO=? AND FORMULARIO=?"
    // (and " AND CORREL=?") with its values.
    std::string filtro() const;
    dao::Params filtroParams() const;

    // Takes the stored row of box n (1 to 899), in ascending box order.
    void ponCasilla(int n, const std::string &valor);
    // Text of box n as loaded by pConsulta ("" when the return has no row for it).
    const std::string &cas(int n) const;
    // The amount cell of box n: its value formatted with thousands separators and negative
    // amounts in parentheses, right-justified to 16 (17 when negative).
    std::string fImporte(int n) const;

    // Printout context.
    std::string gsRuc;
    std::string gsRaSoc;
    std::string gsPeriodo;
    std::string gsFormulario;
    std::string gsCorrel;
    std::string gsControl;
    bool gbHistorico = false;
    bool gbConAnexos = false;
    int giTipoReporte = 2;
    std::string gsCodReporte;
    std::string gsArchivo;

    // Results and values of the printout.
    int giTotalHojas = 1;
    int giEstimado = 0; // page estimate of pCuentaHojas
    bool gbHayRetenciones = false;
    bool gbHayVehiculos = false;
    std::array<std::string, 899> aCas;
    std::string gsTelefono;
    std::string gsNroOrden;
    std::string gsBanco;
    std::string gsNroCheque;

private:
    dao::Database &database() const;
    int contar(const std::string &sql);
    // Short document-type names by code, the first row of a code winning; read on first use.
    std::optional<std::map<std::string, std::string>> m_tiposDocCortos;
    void pCabeceraBalance(int y, int top, const std::string &titulo, int page);
    void pFilaBalance(int y, int top, const std::string &label, int boxH, int boxA, int page);
    // A balance section: its heading, then one row each, `y` and `top` left below the last.
    void pSeccionBalance(int &y, int &top, const std::string &titulo,
                         std::span<const FilaBalance> filas, int page);
    void pFilaTitulo(int y, int top, const std::string &texto, int page);
    void pFilaTexto(int y, int top, const std::string &texto, bool bold, int page);
    void pFilaValor(int y, int top, const std::string &label, int box, const std::string &valor,
                    int page);
    void pFilaRespuesta(int y, int top, const std::string &label, const std::string &valor, int x,
                        int page);
};

} // namespace printing
