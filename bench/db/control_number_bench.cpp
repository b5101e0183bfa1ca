// The row control number over a row being added through a dynaset, as every writer calls it.

#include "db/control_number.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

// Sets only the name, type and size; every other member keeps its default. Byte fields take the
// default size of 0.
dao::FieldDef field(const char *name, dao::FieldType type, int size = 0)
{
    dao::FieldDef f;
    f.name = name;
    f.type = type;
    f.size = size;
    return f;
}

void BM_NumeroControlVehicleRow(benchmark::State &state)
{
    // mkdtemp replaces the XXXXXX in place in the string's own buffer with a unique folder name,
    // and returns null if it fails.
    std::string folder = (fs::temp_directory_path() / "dbbenchXXXXXX").string();
    if (!mkdtemp(folder.data()))
        std::abort();
    {
        auto database = dao::Database::CreateDatabase(folder + "/bench.db");
        using T = dao::FieldType;
        dao::TableDef def;
        def.name = "F863VEHIC";
        def.fields = {field("tip_doc_d", T::Byte),        field("doc_id_d", T::Text, 15),
                      field("periodo", T::Text, 6),       field("formulario", T::Text, 4),
                      field("semana", T::Byte),           field("cod_categ", T::Text, 2),
                      field("des_placa", T::Text, 20),    field("des_marca", T::Text, 40),
                      field("anho_adquisic", T::Text, 4), field("por_deprec", T::Text, 6),
                      field("cnumero", T::Text, 6)};
        database->CreateTable(def);

        auto rs = database->OpenRecordset("SELECT * FROM F863VEHIC", {},
                                          dao::RecordsetType::Dynaset);
        // The row stays pending under AddNew with every field but cnumero set. Each pass computes
        // the number on that same pending row with argument 7.
        rs->AddNew();
        rs->setField("tip_doc_d", 6);
        rs->setField("doc_id_d", "20111222333");
        rs->setField("periodo", "2003");
        rs->setField("formulario", "0863");
        rs->setField("semana", 0);
        rs->setField("cod_categ", "A2");
        rs->setField("des_placa", "XY123");
        rs->setField("des_marca", "FORD");
        rs->setField("anho_adquisic", "1999");
        rs->setField("por_deprec", "20");
        for (auto _ : state)
            benchmark::DoNotOptimize(db::fNumeroControl(*rs, 7));
        // Discards the pending row, so the table is never written.
        rs->CancelUpdate();
        rs->Close();
        database->Close();
    }
    fs::remove_all(folder);
}
BENCHMARK(BM_NumeroControlVehicleRow);

} // namespace
