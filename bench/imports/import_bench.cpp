// The retention import measured beside what SQLite allows, in one run on one database:
//
//  - baseline: a plain SQLite loop over the same lines and the same table TMPF863REDUIT (its
//    key, case rules and triggers as tabload made them), with the connection settings of the
//    database layer: split the line, one keyed SELECT and one INSERT, both prepared once, one
//    transaction, no checks;
//  - engine: ImportadorRetenciones::ImportarArchivo, every check, the error report;
//  - screen: the same import through frmImportarU41's Aceptar, offscreen.
//
// Every line is a new, valid record, so the three store the same rows. Each figure is the
// best of a few runs over an emptied table, the three ways taking turns. Targets: engine >= 0.8 x
// baseline lines a second; screen >= 0.8 x engine.

#include "famdb/famdb.h"
#include "imports/frmimportartexto.h"
#include "imports/importador_retenciones.h"
#include "platform/controls/commandbutton.h"
#include "platform/files/files.h"
#include "platform/msg/msgbox.h"
#include "shell/app_state.h"
#include "tests/support/demo_family.h"
#include "tests/support/qt_application.h"

#include <QString>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

const std::string kRuc = famdb::kRucUnsent;

std::string archivoDe(int lineas)
{
    std::string texto;
    for (int i = 0; i < lineas; ++i) {
        const std::string dni = std::to_string(40000000 + i);
        texto += "1|" + dni + "|1|Pérez|Díaz|Ana María||20030131|" + std::to_string(1000 + i)
                 + "|20030410|\r\n";
    }
    return texto;
}

void comprobar(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "import_bench: %s\n", what);
        std::exit(1);
    }
}

// The baseline: the same file, parsed and stored with nothing between the loop and SQLite.
class Baseline {
public:
    Baseline(const std::string &dbPath, const std::string &ajustes)
    {
        comprobar(sqlite3_open_v2(dbPath.c_str(), &m_db, SQLITE_OPEN_READWRITE, nullptr)
                      == SQLITE_OK,
                  "cannot open the database");
        comprobar(sqlite3_exec(m_db, ajustes.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK,
                  "pragmas");
        prepare("SELECT rowid FROM TMPF863REDUIT WHERE tip_doc_d=6 AND doc_id_d=?1"
                " AND periodo=?2 AND formulario=?3 AND semana=0 AND tipo_doc=?4"
                " AND nro_doc=?5 AND fec_dist_div=?6 AND fec_pago=?7",
                &m_select);
        prepare("INSERT INTO TMPF863REDUIT (tip_doc_d, doc_id_d, periodo, formulario, semana,"
                " tipo_doc, nro_doc, fec_dist_div, fec_pago, tipo_des, des_nom_razon,"
                " des_apellido_p, des_apellido_m, des_nombres, mto_imp_base, mto_retenc,"
                " cnumero) VALUES (6, ?1, ?2, ?3, 0, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12,"
                " ?13, ?14, '000000')",
                &m_insert);
    }
    ~Baseline()
    {
        sqlite3_finalize(m_select);
        sqlite3_finalize(m_insert);
        sqlite3_close(m_db);
    }

    void importar(const std::string &texto)
    {
        sqlite3_exec(m_db, "BEGIN", nullptr, nullptr, nullptr);
        std::vector<std::string> f(10);
        size_t inicio = 0;
        while (inicio < texto.size()) {
            size_t fin = texto.find("\r\n", inicio);
            if (fin == std::string::npos)
                fin = texto.size();
            size_t p = inicio;
            for (std::string &campo : f) {
                const size_t q = texto.find('|', p);
                campo.assign(texto, p, q - p);
                p = q + 1;
            }
            inicio = fin + 2;
            const std::string acuerdo = fecha(f[7]);
            const std::string pago = fecha(f[9]);

            bindClave(m_select, f, acuerdo, pago);
            const bool existe = sqlite3_step(m_select) == SQLITE_ROW;
            sqlite3_reset(m_select);
            if (existe)
                continue;
            bindClave(m_insert, f, acuerdo, pago);
            texto_(m_insert, 8, f[2]);
            texto_(m_insert, 9, f[3] + " " + f[4] + ", " + f[5]);
            texto_(m_insert, 10, f[3]);
            texto_(m_insert, 11, f[4]);
            texto_(m_insert, 12, f[5]);
            texto_(m_insert, 13, f[8]);
            texto_(m_insert, 14, f[8]);
            comprobar(sqlite3_step(m_insert) == SQLITE_DONE, sqlite3_errmsg(m_db));
            sqlite3_reset(m_insert);
        }
        comprobar(sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK, "commit");
    }

private:
    void prepare(const char *sql, sqlite3_stmt **stmt)
    {
        comprobar(sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr)
                      == SQLITE_OK,
                  sqlite3_errmsg(m_db));
    }
    static void texto_(sqlite3_stmt *stmt, int i, const std::string &v)
    {
        sqlite3_bind_text(stmt, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    }
    static std::string fecha(const std::string &yyyymmdd)
    {
        return yyyymmdd.substr(0, 4) + "-" + yyyymmdd.substr(4, 2) + "-" + yyyymmdd.substr(6, 2)
               + " 00:00:00";
    }
    void bindClave(sqlite3_stmt *stmt, const std::vector<std::string> &f,
                   const std::string &acuerdo, const std::string &pago)
    {
        texto_(stmt, 1, kRuc);
        texto_(stmt, 2, app_state().gsPeriodo);
        texto_(stmt, 3, app_state().gsFormulario);
        sqlite3_bind_int64(stmt, 4, std::atoll(f[0].c_str()));
        texto_(stmt, 5, f[1]);
        texto_(stmt, 6, acuerdo);
        texto_(stmt, 7, pago);
    }

    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_select = nullptr;
    sqlite3_stmt *m_insert = nullptr;
};

struct Figura {
    double segundos = 0;
    double lineasPorSegundo(int lineas) const { return lineas / segundos; }
};

// One run of `correr` over an emptied table; its seconds.
double correrUnaVez(int lineas, const std::function<void()> &correr)
{
    app_state().gdbBase->Execute("DELETE FROM TMPF863REDUIT");
    const auto t0 = Clock::now();
    correr();
    const double segundos = std::chrono::duration<double>(Clock::now() - t0).count();
    const auto rs = app_state().gdbBase->OpenRecordset("SELECT count(*) FROM TMPF863REDUIT");
    comprobar(rs->field(0).toInt() == lineas, "the run did not store every line");
    return segundos;
}

// The best of `veces` runs of each way. The ways take turns, so that a burst of load from
// other programs falls on all of them alike.
std::vector<Figura> medir(int veces, int lineas, const std::vector<std::function<void()>> &maneras)
{
    std::vector<Figura> mejores(maneras.size(), Figura{1e30});
    for (int i = 0; i < veces; ++i) {
        for (size_t m = 0; m < maneras.size(); ++m)
            mejores[m].segundos = std::min(mejores[m].segundos, correrUnaVez(lineas, maneras[m]));
    }
    return mejores;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    test_support::application();
    msg::setHandler([](const msg::Message &m) { return msg::defaultAnswer(m); });

    std::vector<int> tamanos{1000, 10000, 100000};
    if (argc > 1)
        tamanos = {std::atoi(argv[1])};

    test_support::DemoFamily family{"imports_bench_"};
    family.open();
    app_state().gsRutaRpt = family.dir() + "RPT";
    family.createModuleTablesWithReferenceRows();
    const std::string carpeta = family.dir() + "entrada";
    std::filesystem::create_directory(carpeta);
    const std::string archivo = carpeta + "/"
                                + imports::ImportadorRetenciones::fNombreArchivo(kRuc);
    // The settings the database layer gave its own connection.
    auto pragma = [](const char *nombre) {
        return app_state()
            .gdbBase->OpenRecordset(std::string("PRAGMA ") + nombre)
            ->field(0)
            .toString();
    };
    const std::string ajustes = "PRAGMA journal_mode=" + pragma("journal_mode")
                                + "; PRAGMA synchronous=" + pragma("synchronous");
    std::printf("connection settings: %s\n", ajustes.c_str());
    Baseline baseline(family.dir() + famdb::kDatabaseName, ajustes);

    std::printf("%8s  %22s  %22s  %7s  %22s  %7s\n", "lines", "baseline (ms, lines/s)",
                "engine (ms, lines/s)", "eng/bl", "screen (ms, lines/s)", "scr/eng");
    for (int lineas : tamanos) {
        const std::string texto = archivoDe(lineas);
        comprobar(files::writeText(archivo, texto), "cannot write the file");
        const std::string bytes = *files::readBytes(archivo);
        const int veces = lineas >= 100000 ? 3 : 5;

        // The screen is loaded once, as the user opens it; each of its runs is one Aceptar.
        imports::frmImportarU41 frm;
        frm.sRuc = kRuc;
        frm.sCarpetaInicial = QString::fromStdString(carpeta);
        frm.Form_Load();
        const std::vector<Figura> figuras = medir(
            veces, lineas,
            {[&] { baseline.importar(bytes); },
             [&] {
                 imports::ImportadorRetenciones importador;
                 importador.sRuc = kRuc;
                 importador.pObtieneTasa();
                 comprobar(importador.ImportarArchivo(archivo).completada, "engine import");
             },
             [&] { frm.cmdTransferir->click(); }});
        const Figura &base = figuras[0];
        const Figura &motor = figuras[1];
        const Figura &pantalla = figuras[2];

        auto celda = [&](const Figura &f) {
            char s[64];
            std::snprintf(s, sizeof s, "%9.1f %12.0f", f.segundos * 1000,
                          f.lineasPorSegundo(lineas));
            return std::string(s);
        };
        std::printf("%8d  %22s  %22s  %7.2f  %22s  %7.2f\n", lineas, celda(base).c_str(),
                    celda(motor).c_str(), base.segundos / motor.segundos, celda(pantalla).c_str(),
                    motor.segundos / pantalla.segundos);
        std::fflush(stdout);
    }
    return 0;
}
