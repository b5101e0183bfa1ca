// The retention import measured beside what SQLite allows, in one run on one database:
//
//  - baseline: a tight loop on the plain SQLite C API over the same lines and the same table
//    TMPF863REDUIT (its key, case rules and triggers as tabload made them), with the connection
//    settings, collations and functions of the database layer: each line split in place, one
//    keyed SELECT and one INSERT, both prepared once, the texts bound where they lie, one
//    transaction, no checks;
//  - engine: ImportadorRetenciones::ImportarArchivo, every check, the error report;
//  - screen: the same import through frmImportarU41's Aceptar, offscreen.
//
// Every line is a new, valid record, so the three store the same rows. Each figure is the
// best of a few runs over an emptied table, the three ways taking turns, by wall time and by CPU
// time (user and system), which the load of the machine moves less. Targets: engine >= 0.7 x
// baseline lines a second; screen >= 0.8 x engine.

#include "bench/support/instructions.h"
#include "famdb/famdb.h"
#include "imports/frmimportartexto.h"
#include "imports/importador_retenciones.h"
#include "platform/controls/commandbutton.h"
#include "platform/dao/dao_text.h"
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
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <sys/resource.h>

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
        // The collations and functions the database layer gives each of its connections, so
        // that the table's case rules and triggers cost here what they cost the engine.
        dao::detail::registerJetFunctions(m_db);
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

    // Splits each line in place and binds the pieces where they lie: the key's fixed values
    // once a run, no string built, no value copied by the loop.
    void importar(const std::string &texto)
    {
        m_buffer = texto;
        char *p = m_buffer.data();
        char *const fin = p + m_buffer.size();
        for (sqlite3_stmt *stmt : {m_select, m_insert}) {
            texto_(stmt, 1, kRuc.c_str());
            texto_(stmt, 2, app_state().gsPeriodo.c_str());
            texto_(stmt, 3, app_state().gsFormulario.c_str());
        }
        comprobar(sqlite3_exec(m_db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK, "begin");
        char acuerdo[20] = "0000-00-00 00:00:00";
        char pago[20] = "0000-00-00 00:00:00";
        char nombre[256];
        char *campo[10];
        size_t largo[10];
        while (p < fin) {
            char *const eol = static_cast<char *>(std::memchr(p, '\r', fin - p));
            char *const finLinea = eol ? eol : fin;
            for (int i = 0; i < 10; ++i) {
                char *q = static_cast<char *>(std::memchr(p, '|', finLinea - p));
                campo[i] = p;
                largo[i] = q - p;
                *q = '\0';
                p = q + 1;
            }
            p = eol ? eol + 2 : fin;
            fecha(acuerdo, campo[7]);
            fecha(pago, campo[9]);
            const long long tipoDoc = std::strtoll(campo[0], nullptr, 10);

            sqlite3_bind_int64(m_select, 4, tipoDoc);
            texto_(m_select, 5, campo[1]);
            texto_(m_select, 6, acuerdo);
            texto_(m_select, 7, pago);
            const bool existe = sqlite3_step(m_select) == SQLITE_ROW;
            sqlite3_reset(m_select);
            if (existe)
                continue;

            size_t n = 0;
            const auto pon = [&](const char *z, size_t l) {
                std::memcpy(nombre + n, z, l);
                n += l;
            };
            pon(campo[3], largo[3]);
            pon(" ", 1);
            pon(campo[4], largo[4]);
            pon(", ", 2);
            pon(campo[5], largo[5]);
            nombre[n] = '\0';

            sqlite3_bind_int64(m_insert, 4, tipoDoc);
            texto_(m_insert, 5, campo[1]);
            texto_(m_insert, 6, acuerdo);
            texto_(m_insert, 7, pago);
            texto_(m_insert, 8, campo[2]);
            texto_(m_insert, 9, nombre);
            texto_(m_insert, 10, campo[3]);
            texto_(m_insert, 11, campo[4]);
            texto_(m_insert, 12, campo[5]);
            texto_(m_insert, 13, campo[8]);
            texto_(m_insert, 14, campo[8]);
            comprobar(sqlite3_step(m_insert) == SQLITE_DONE, sqlite3_errmsg(m_db));
            sqlite3_reset(m_insert);
        }
        comprobar(sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK, "commit");
        sqlite3_clear_bindings(m_select);
        sqlite3_clear_bindings(m_insert);
    }

private:
    void prepare(const char *sql, sqlite3_stmt **stmt)
    {
        comprobar(sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr)
                      == SQLITE_OK,
                  sqlite3_errmsg(m_db));
    }
    // Every text bound lies NUL-terminated in the buffer or in a local array; bound as such
    // (length -1), the rule triggers read it without SQLite copying it to terminate it.
    static void texto_(sqlite3_stmt *stmt, int i, const char *z)
    {
        sqlite3_bind_text(stmt, i, z, -1, SQLITE_STATIC);
    }
    // "yyyymmdd" into "yyyy-mm-dd 00:00:00".
    static void fecha(char *out, const char *yyyymmdd)
    {
        std::memcpy(out, yyyymmdd, 4);
        std::memcpy(out + 5, yyyymmdd + 4, 2);
        std::memcpy(out + 8, yyyymmdd + 6, 2);
    }

    std::string m_buffer;
    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_select = nullptr;
    sqlite3_stmt *m_insert = nullptr;
};

struct Figura {
    double segundos = 0;
    double cpu = 0; // user and system seconds, which the machine's load moves less
    double lineasPorSegundo(int lineas) const { return lineas / segundos; }
};

const char *const kManeras[] = {"baseline", "engine", "screen"};

double cpuSegundos()
{
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    const auto s = [](const timeval &t) { return t.tv_sec + t.tv_usec / 1e6; };
    return s(r.ru_utime) + s(r.ru_stime);
}

// One run of `correr` over an emptied table; its seconds, wall and CPU.
Figura correrUnaVez(int lineas, const std::function<void()> &correr, const char *manera)
{
    app_state().gdbBase->Execute("DELETE FROM TMPF863REDUIT");
    const double cpu0 = cpuSegundos();
    const auto t0 = Clock::now();
    bench_support::startCounting();
    correr();
    bench_support::stopCounting(std::string("import ") + manera + " " + std::to_string(lineas));
    const Figura f{std::chrono::duration<double>(Clock::now() - t0).count(), cpuSegundos() - cpu0};
    const auto rs = app_state().gdbBase->OpenRecordset("SELECT count(*) FROM TMPF863REDUIT");
    comprobar(rs->field(0).toInt() == lineas, "the run did not store every line");
    return f;
}

// The best of `veces` runs of each way. The ways take turns, so that a burst of load from
// other programs falls on all of them alike.
std::vector<Figura> medir(int veces, int lineas, const std::vector<std::function<void()>> &maneras)
{
    std::vector<Figura> mejores(maneras.size(), Figura{1e30, 1e30});
    for (int i = 0; i < veces; ++i) {
        for (size_t m = 0; m < maneras.size(); ++m) {
            const Figura f = correrUnaVez(lineas, maneras[m], kManeras[m]);
            mejores[m].segundos = std::min(mejores[m].segundos, f.segundos);
            mejores[m].cpu = std::min(mejores[m].cpu, f.cpu);
        }
    }
    return mejores;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    test_support::application();
    msg::setHandler([](const msg::Message &m) { return msg::defaultAnswer(m); });

    // imports_bench [lines [runs]]
    std::vector<int> tamanos{1000, 10000, 100000};
    if (argc > 1)
        tamanos = {std::atoi(argv[1])};
    const int vecesPedidas = argc > 2 ? std::atoi(argv[2]) : 0;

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

    std::printf("%8s  %22s  %22s  %7s  %22s  %7s  %20s  %7s\n", "lines", "baseline (ms, lines/s)",
                "engine (ms, lines/s)", "eng/bl", "screen (ms, lines/s)", "scr/eng",
                "CPU ms: bl eng scr", "eng/bl");
    for (int lineas : tamanos) {
        const std::string texto = archivoDe(lineas);
        comprobar(static_cast<bool>(files::writeTextAtomic(archivo, texto)),
                  "cannot write the file");
        const std::string bytes = *files::readBytes(archivo);
        const int veces = vecesPedidas > 0 ? vecesPedidas : lineas >= 100000 ? 3 : 5;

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
        std::printf("%8d  %22s  %22s  %7.2f  %22s  %7.2f  %6.1f %6.1f %6.1f  %7.2f\n", lineas,
                    celda(base).c_str(), celda(motor).c_str(), base.segundos / motor.segundos,
                    celda(pantalla).c_str(), motor.segundos / pantalla.segundos, base.cpu * 1000,
                    motor.cpu * 1000, pantalla.cpu * 1000, base.cpu / motor.cpu);
        std::fflush(stdout);
    }
    return 0;
}
