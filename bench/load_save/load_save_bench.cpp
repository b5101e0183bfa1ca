// Opening and storing the demo return on the demo family database, a return with 1,000
// stored rows in each asset movement table opened and stored, and the demo return stored with
// 1,000 more retention rows, each with its user and system CPU time and page faults. Under
// callgrind (scripts/bench) each counts its own iterations: "open demo N", "save demo N",
// "open save 1000 N" and "save retentions 1000 N"; "save demo first" is the first save of the
// process, which prepares the statements. BENCH_ITERATIONS fixes the number of
// iterations, so that two runs with N and 2N count the system calls of N (scripts/bench-pair).
#include "return_form/load_save/frm863_load_save.h"

#include "bench/support/cpu_usage.h"
#include "bench/support/instructions.h"
#include "bench/support/retention_rows.h"
#include "db/control_number.h"
#include "famdb/famdb.h"
#include "platform/msg/msgbox.h"
#include "tests/support/demo_family.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

struct Abierta {
    boxcalc::Frm863Model form;
    loadsave::Frm863LoadSave ls{form};
};

std::unique_ptr<Abierta> abre()
{
    auto a = std::make_unique<Abierta>();
    a->form.iAccion = 1;
    a->form.sRuc = famdb::kRucUnsent;
    a->ls.sRazon = "INDUSTRIAS ANDINAS DEL SUR S.A.";
    if (!a->ls.Form_Load())
        throw std::runtime_error("the demo return did not open");
    // The demo accountant's number is no RUC; the save refuses it.
    a->form.setText(208, famdb::kRucSent);
    a->ls.DeclaracionCompleta = [] { return true; };
    return a;
}

// Under valgrind, or where BENCH_ITERATIONS says, a fixed number of iterations.
benchmark::internal::Benchmark *contado(benchmark::internal::Benchmark *b)
{
    b->Unit(benchmark::kMillisecond);
    if (const char *n = std::getenv("BENCH_ITERATIONS"); n && std::atoi(n) > 0)
        return b->Iterations(std::atoi(n));
    return bench_support::underValgrind() ? b->Iterations(5) : b;
}

void BM_AbrirDeclaracion(benchmark::State &state)
{
    test_support::sharedDemoFamily();
    msg::Script silencio;
    // The first opening prepares the statements every later one reuses.
    abre();
    const bench_support::CpuUsage cpu;
    bench_support::startCounting();
    for (auto _ : state) {
        auto a = abre();
        benchmark::DoNotOptimize(a->form.text(128));
    }
    bench_support::stopCounting("open demo " + std::to_string(state.iterations()));
    cpu.report(state);
}
benchmark::internal::Benchmark *const kAbrir = contado(
    benchmark::RegisterBenchmark("BM_AbrirDeclaracion", BM_AbrirDeclaracion));

void BM_GrabarDeclaracion(benchmark::State &state)
{
    test_support::sharedDemoFamily();
    msg::Script silencio;
    auto a = abre();
    // The first save prepares the statements every later one reuses.
    bench_support::startCounting();
    a->ls.CmdGrabar_Click();
    bench_support::stopCounting("save demo first");
    const bench_support::CpuUsage cpu;
    bench_support::startCounting();
    for (auto _ : state) {
        const loadsave::ResultadoGrabar r = a->ls.CmdGrabar_Click();
        if (r.fin != loadsave::FinGrabar::Grabado)
            state.SkipWithError("the demo return was not stored");
    }
    bench_support::stopCounting("save demo " + std::to_string(state.iterations()));
    cpu.report(state);
}
benchmark::internal::Benchmark *const kGrabar = contado(
    benchmark::RegisterBenchmark("BM_GrabarDeclaracion", BM_GrabarDeclaracion));

// 1,000 stored rows of the demo return in each asset movement table, with their control
// numbers; taken out again when the benchmark ends.
class Movimientos {
public:
    explicit Movimientos(dao::Database &db) : m_db(db)
    {
        dao::Transaction t(db);
        for (const char *tabla : kTablas) {
            auto rs = db.OpenRecordset(std::string("SELECT * FROM ") + tabla, {},
                                       dao::RecordsetType::Dynaset);
            for (int i = 0; i < 1000; ++i) {
                char clase[3];
                std::snprintf(clase, sizeof clase, "%02d", i % 100);
                rs->AddNew();
                rs->setField("tip_doc_d", dao::Value(6));
                rs->setField("doc_id_d", dao::Value(famdb::kRucUnsent));
                rs->setField("periodo", dao::Value("2003"));
                rs->setField("formulario", dao::Value("0863"));
                rs->setField("semana", dao::Value(i / 100));
                rs->setField("casilla",
                             dao::Value(std::string(tabla) == "F863MOV_IME" ? "317" : "328"));
                rs->setField("claseact", dao::Value(clase));
                rs->setField("saldoini", dao::Value(std::to_string(1000 + i)));
                rs->setField("SaldoFin", dao::Value(std::to_string(1000 + i)));
                rs->setField("cnumero", dao::Value(db::fNumeroControl(*rs, 7)));
                rs->Update();
            }
        }
        t.commit();
    }
    ~Movimientos()
    {
        for (const char *tabla : kTablas) {
            m_db.Execute(std::string("DELETE FROM ") + tabla + " WHERE doc_id_d=?",
                         {dao::Value(famdb::kRucUnsent)});
        }
    }
    Movimientos(const Movimientos &) = delete;
    Movimientos &operator=(const Movimientos &) = delete;

private:
    static constexpr const char *kTablas[] = {"F863MOV_IME", "F863MOVDA_IME"};
    dao::Database &m_db;
};

void BM_AbrirGrabar1000Movimientos(benchmark::State &state)
{
    test_support::DemoFamily &familia = test_support::sharedDemoFamily();
    msg::Script silencio;
    const Movimientos movimientos(familia.db());
    const auto abreGraba = [&state] {
        auto a = abre();
        if (a->ls.CmdGrabar_Click().fin != loadsave::FinGrabar::Grabado)
            state.SkipWithError("the return was not stored");
    };
    abreGraba();
    const bench_support::CpuUsage cpu;
    bench_support::startCounting();
    for (auto _ : state)
        abreGraba();
    bench_support::stopCounting("open save 1000 " + std::to_string(state.iterations()));
    cpu.report(state);
}
benchmark::internal::Benchmark *const kAbrirGrabar = contado(
    benchmark::RegisterBenchmark("BM_AbrirGrabar1000Movimientos", BM_AbrirGrabar1000Movimientos));

// 1,000 retention rows more in the open return's working copy (TMPF863REDUIT), each with a
// document number of its own; taken out of the copy and the stored table when the benchmark
// ends, the demo return's own rows kept.
class Retenciones {
public:
    explicit Retenciones(dao::Database &db) : m_db(db)
    {
        bench_support::addRetentionRows(db, 1000, kPrefijo, 5);
    }
    ~Retenciones()
    {
        for (const char *tabla : {"TMPF863REDUIT", "F863REDUIT"}) {
            m_db.Execute(std::string("DELETE FROM ") + tabla
                             + " WHERE doc_id_d=? AND nro_doc LIKE ?",
                         {dao::Value(famdb::kRucUnsent), dao::Value(std::string(kPrefijo) + "%")});
        }
    }
    Retenciones(const Retenciones &) = delete;
    Retenciones &operator=(const Retenciones &) = delete;

private:
    static constexpr const char *kPrefijo = "777";
    dao::Database &m_db;
};

void BM_Grabar1000Retenciones(benchmark::State &state)
{
    test_support::DemoFamily &familia = test_support::sharedDemoFamily();
    msg::Script silencio;
    auto a = abre();
    const Retenciones retenciones(familia.db());
    // The first save prepares the statements every later one reuses.
    a->ls.CmdGrabar_Click();
    const bench_support::CpuUsage cpu;
    bench_support::startCounting();
    for (auto _ : state) {
        if (a->ls.CmdGrabar_Click().fin != loadsave::FinGrabar::Grabado)
            state.SkipWithError("the return was not stored");
    }
    bench_support::stopCounting("save retentions 1000 " + std::to_string(state.iterations()));
    cpu.report(state);
}
benchmark::internal::Benchmark *const kGrabarRetenciones = contado(
    benchmark::RegisterBenchmark("BM_Grabar1000Retenciones", BM_Grabar1000Retenciones));

} // namespace
