// Adding rows through a dynaset, one transaction around all of them or none.

#include "platform/dao/dao.h"
#include "tests/support/temp_folder.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

namespace {

// Rows added in each pass; it also scales the items-processed figure.
constexpr int kRows = 10000;

std::unique_ptr<dao::Database> freshDatabase()
{
    // A folder of this run's own, removed as the program ends: another user's run leaves
    // nothing in the way of this one.
    static const test_support::TempFolder folder("dao_bench_");
    // The folder is static, so every pass reuses the same path. Removing the file and any -wal and
    // -shm files beside it gives each pass an empty database.
    const std::string path = folder.path() + "bench.db";
    for (const char *suffix : {"", "-wal", "-shm"})
        std::filesystem::remove(path + suffix);
    auto db = dao::Database::CreateDatabase(path);
    // The key has five columns. addRows changes doc_id_d once every 1,000 rows and cycles casilla
    // from 0 to 999, so all 10,000 keys differ: i=1234 gives "20100000001" and "234".
    db->CreateTable({"DET",
                     {{"tip_doc_d", dao::FieldType::Byte},
                      {"doc_id_d", dao::FieldType::Text, 11},
                      {"periodo", dao::FieldType::Text, 4},
                      {"formulario", dao::FieldType::Text, 4},
                      {"casilla", dao::FieldType::Text, 3},
                      {"valor", dao::FieldType::Text, 15},
                      {"cnumero", dao::FieldType::Text, 6}},
                     "PK_DET",
                     {"tip_doc_d", "doc_id_d", "periodo", "formulario", "casilla"}});
    return db;
}

void addRows(dao::Database &db)
{
    // One dynaset serves all rows; each row goes through AddNew, the field writes and Update.
    auto rs = db.OpenRecordset("SELECT * FROM DET", {}, dao::RecordsetType::Dynaset);
    for (int i = 0; i < kRows; ++i) {
        rs->AddNew();
        rs->setField("tip_doc_d", 6);
        rs->setField("doc_id_d", std::to_string(20100000000LL + i / 1000));
        rs->setField("periodo", "2003");
        rs->setField("formulario", "0863");
        rs->setField("casilla", std::to_string(i % 1000));
        rs->setField("valor", std::to_string(i * 7));
        rs->setField("cnumero", "000000");
        rs->Update();
    }
}

void BM_DynasetInsertInTransaction(benchmark::State &state)
{
    for (auto _ : state) {
        // Building the database is left out of the time; only the inserts and the commit are
        // measured.
        state.PauseTiming();
        auto db = freshDatabase();
        state.ResumeTiming();
        // The transaction is opened before the first AddNew and committed after the last Update,
        // so all 10,000 rows go in at one commit, unlike the benchmark below.
        dao::Transaction transaction(*db);
        addRows(*db);
        transaction.commit();
    }
    // Reporting rows instead of passes turns the result into rows per second.
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_DynasetInsertInTransaction)->Unit(benchmark::kMillisecond);

void BM_DynasetInsertWithoutTransaction(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto db = freshDatabase();
        state.ResumeTiming();
        addRows(*db);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_DynasetInsertWithoutTransaction)->Unit(benchmark::kMillisecond);

} // namespace
