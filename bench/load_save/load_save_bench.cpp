// Opening and storing the demo return on the demo family database.
#include "return_form/load_save/frm863_load_save.h"

#include "db/connection.h"
#include "famdb/famdb.h"
#include "installer/tabload.h"
#include "platform/msg/msgbox.h"
#include "shell/app_state.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

namespace {

// The demo family with the module's tables, prepared once for the whole run.
class Familia {
public:
    Familia()
    {
        std::string pattern
            = (std::filesystem::temp_directory_path() / "loadsavebenchXXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("no temporary folder");
        m_dir = pattern + "/";
        famdb::createFamily(m_dir);
        std::filesystem::create_directories(m_dir + "tmp");
        std::ofstream(m_dir + "tmp/env863.txt", std::ios::binary)
            << "|  T1 |T2||1|0|6|1|2|3|4|5|6|\r\n";
        AppState &app = app_state();
        app.gdbBase = db::openShared(m_dir, m_dir + famdb::kDatabaseName);
        app.gsSysPath = m_dir;
        app.gsUsuario = famdb::kAdminUser;
        std::ostringstream err;
        installer::Tabload tabload(err);
        tabload.setDatabase(app.gdbBase.get());
        tabload.setSysPath(m_dir);
        tabload.pActualizaModulo();
        famdb::addDemoAnnexes(*app.gdbBase);
    }
    ~Familia()
    {
        app_state().gdbBase->Close();
        app_state().gdbBase.reset();
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }

private:
    std::string m_dir;
};

Familia &familia()
{
    static Familia f;
    return f;
}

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

void BM_AbrirDeclaracion(benchmark::State &state)
{
    familia();
    msg::Script silencio;
    for (auto _ : state) {
        auto a = abre();
        benchmark::DoNotOptimize(a->form.text(128));
    }
}
BENCHMARK(BM_AbrirDeclaracion)->Unit(benchmark::kMillisecond);

void BM_GrabarDeclaracion(benchmark::State &state)
{
    familia();
    msg::Script silencio;
    auto a = abre();
    for (auto _ : state) {
        const loadsave::ResultadoGrabar r = a->ls.CmdGrabar_Click();
        if (r.fin != loadsave::FinGrabar::Grabado)
            state.SkipWithError("the demo return was not stored");
    }
}
BENCHMARK(BM_GrabarDeclaracion)->Unit(benchmark::kMillisecond);

} // namespace
