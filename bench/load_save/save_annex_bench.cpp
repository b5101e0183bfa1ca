// Saving the demo return with N retention rows in its working copy, beside a baseline: the
// same INSERT statements for the same rows through the plain SQLite C API, prepared once, in
// one transaction, on the same file with the same settings. The ratio is the layer's cost.

#include "return_form/load_save/frm863_load_save.h"

#include "bench/support/retention_rows.h"
#include "famdb/famdb.h"
#include "platform/msg/msgbox.h"
#include "tests/support/demo_family.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using dao::Value;

// The form model and the load/save layer built on it, kept together. form is declared first
// because ls is constructed from it, and members are constructed in declaration order.
struct Abierta {
    boxcalc::Frm863Model form;
    loadsave::Frm863LoadSave ls{form};
};

// The demo family with `rows` retention rows in the open return's working copy.
struct Familia : test_support::DemoFamily {
    // The return is opened for the unsent demo RUC, which is the same key the baseline later
    // reads. TMPF863REDUIT is then emptied and refilled, so the working copy holds exactly `rows`
    // retention rows whatever the demo annexes put there.
    explicit Familia(int rows) : DemoFamily("savebench")
    {
        open();
        installModule(test_support::kOneTransferDefinition);
        addDemoAnnexes();
        abierta = std::make_unique<Abierta>();
        Abierta &a = *abierta;
        a.form.iAccion = 1;
        a.form.sRuc = famdb::kRucUnsent;
        a.ls.sRazon = "INDUSTRIAS ANDINAS DEL SUR S.A.";
        // A load that fails throws, so the benchmark stops instead of timing saves of a return
        // that never opened.
        if (!a.ls.Form_Load())
            throw std::runtime_error("the demo return did not open");
        a.form.setText(208, famdb::kRucSent);
        // The completeness check is replaced by one that always answers true.
        a.ls.DeclaracionCompleta = [] { return true; };

        db().Execute("DELETE FROM TMPF863REDUIT");
        // The document numbers are "4" followed by seven digits; for example, row 12 gets
        // "40000012".
        bench_support::addRetentionRows(db(), rows, "4", 7);
    }

    void save()
    {
        // Any end other than Grabado throws. A save that stops early is never timed as if it had
        // stored the rows.
        if (abierta->ls.CmdGrabar_Click().fin != loadsave::FinGrabar::Grabado)
            throw std::runtime_error("the demo return was not stored");
    }

    std::unique_ptr<Abierta> abierta;
};

// Throws with the connection's own error message. Prepare and exec calls expect SQLITE_OK, and
// steps that write expect SQLITE_DONE.
void check(sqlite3 *db, int rc, int expected)
{
    if (rc != expected)
        throw std::runtime_error(sqlite3_errmsg(db));
}

// The rows the save stored, replayed with the INSERT the layer runs for them.
class Baseline {
public:
    // Must be built after one save has run, because it copies the rows that save left in
    // F863REDUIT for the unsent RUC. It also builds an INSERT that names every column of that
    // table.
    explicit Baseline(Familia &familia)
    {
        // The same settings as the layer's connection, beside it on the same file.
        auto mode = familia.db().OpenRecordset("PRAGMA synchronous");
        const std::string synchronous = "PRAGMA synchronous=" + mode->field(0).toString();
        const std::string path = familia.dir() + famdb::kDatabaseName;
        // Opened read-write without SQLITE_OPEN_CREATE, so a missing database file makes this
        // throw instead of creating an empty file.
        check(m_db, sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE, nullptr),
              SQLITE_OK);
        // Waits up to 10 s for the layer's connection to release its lock, instead of failing at
        // once with SQLITE_BUSY.
        sqlite3_busy_timeout(m_db, 10000);
        check(m_db, sqlite3_exec(m_db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr),
              SQLITE_OK);
        check(m_db, sqlite3_exec(m_db, synchronous.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);

        sqlite3_stmt *read = nullptr;
        check(m_db,
              sqlite3_prepare_v2(m_db,
                                 "SELECT * FROM F863REDUIT WHERE tip_doc_d = 6"
                                 " AND doc_id_d = ?",
                                 -1, &read, nullptr),
              SQLITE_OK);
        sqlite3_bind_text(read, 1, famdb::kRucUnsent, -1, SQLITE_STATIC);
        const int columns = sqlite3_column_count(read);
        std::string names;
        std::string marks;
        for (int i = 0; i < columns; ++i) {
            // Every column name is quoted and gets one placeholder. Three columns a, b and c give
            // "a", "b", "c" and ?, ?, ?.
            names += std::string(i ? ", \"" : "\"") + sqlite3_column_name(read, i) + "\"";
            marks += i ? ", ?" : "?";
        }
        while (sqlite3_step(read) == SQLITE_ROW) {
            std::vector<sqlite3_value *> row;
            for (int i = 0; i < columns; ++i)
                row.push_back(sqlite3_value_dup(sqlite3_column_value(read, i)));
            m_rows.push_back(std::move(row));
        }
        sqlite3_finalize(read);
        const std::string insert = "INSERT INTO \"F863REDUIT\" (" + names + ") VALUES (" + marks
                                   + ")";
        check(m_db, sqlite3_prepare_v2(m_db, insert.c_str(), -1, &m_insert, nullptr), SQLITE_OK);
        // This DELETE is narrower than the SELECT: it removes only period 2003 of form 0863 for
        // the RUC.
        check(m_db,
              sqlite3_prepare_v2(m_db,
                                 "DELETE FROM F863REDUIT WHERE TIP_DOC_D=6"
                                 " AND DOC_ID_D=? AND PERIODO='2003'"
                                 " AND FORMULARIO='0863'",
                                 -1, &m_delete, nullptr),
              SQLITE_OK);
    }

    // Frees the duplicated values and finalizes both statements before the connection is closed.
    ~Baseline()
    {
        for (const auto &row : m_rows)
            for (sqlite3_value *v : row)
                sqlite3_value_free(v);
        sqlite3_finalize(m_insert);
        sqlite3_finalize(m_delete);
        sqlite3_close_v2(m_db);
    }

    // One IMMEDIATE transaction deletes the rows and inserts them again. The table ends each run
    // holding the same rows it started with, so the next save and the next run begin from the same
    // state.
    void run()
    {
        check(m_db, sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_bind_text(m_delete, 1, famdb::kRucUnsent, -1, SQLITE_STATIC);
        check(m_db, sqlite3_step(m_delete), SQLITE_DONE);
        sqlite3_reset(m_delete);
        for (const auto &row : m_rows) {
            // Every column is bound again for each row; sqlite3_reset keeps the earlier bindings,
            // but all of them are overwritten here.
            for (std::size_t i = 0; i < row.size(); ++i)
                sqlite3_bind_value(m_insert, static_cast<int>(i) + 1, row[i]);
            check(m_db, sqlite3_step(m_insert), SQLITE_DONE);
            sqlite3_reset(m_insert);
        }
        check(m_db, sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    }

    std::size_t rows() const { return m_rows.size(); }

private:
    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_insert = nullptr;
    sqlite3_stmt *m_delete = nullptr;
    std::vector<std::vector<sqlite3_value *>> m_rows;
};

// Wall-clock seconds taken from the monotonic steady_clock.
double seconds(const std::function<void()> &work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Save and baseline alternate in one loop, so both see the same machine load; the medians
// and their ratio are reported.
void BM_GrabarConRetenciones(benchmark::State &state)
{
    const int rows = static_cast<int>(state.range(0));
    msg::Script silencio;
    Familia familia(rows);
    // This first save fills F863REDUIT before the Baseline copies it, and it is left out of the
    // timings.
    familia.save();
    Baseline baseline(familia);
    std::vector<double> saves;
    std::vector<double> baselines;
    for (auto _ : state) {
        // Only the save's time becomes the iteration time. The baseline runs right after it in the
        // same iteration, so both see the same machine load.
        const double save = seconds([&] { familia.save(); });
        baselines.push_back(seconds([&] { baseline.run(); }));
        saves.push_back(save);
        state.SetIterationTime(save);
    }
    // Takes the vector by copy and returns the upper middle element. With 30 samples that is index
    // 15, the 16th smallest.
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    const double save = median(saves);
    const double base = median(baselines);
    state.counters["rows"] = static_cast<double>(baseline.rows());
    state.counters["save_ms"] = save * 1000;
    state.counters["baseline_ms"] = base * 1000;
    // For example, a 12 ms save median against a 3 ms baseline median gives a ratio of 4.
    state.counters["ratio"] = save / base;
}
// Each size runs 30 iterations on manual time, which is the save's time alone.
BENCHMARK(BM_GrabarConRetenciones)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30);

} // namespace
