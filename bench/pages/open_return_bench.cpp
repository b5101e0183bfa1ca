// Opening the return form on a return with 1,000 stored retention rows, as the user opens it
// from the main window: the form built, its working copies made, the form shown and painted.
//   BM_OpenReturn1000Rows       in this process, the main window up and a return opened
//                               before (the first opening is counted on its own under
//                               callgrind: "open1000 first")
//   BM_FirstOpenReturn1000Rows  the first opening after the program starts: each iteration
//                               is a process of its own (this program with --first-open)
//                               that brings up the main window as rentform does and opens
//                               the return once
// Offscreen unless QT_QPA_PLATFORM says otherwise.
#include "app/pantallas.h"
#include "return_form/pages/frm863.h"

#include "bench/support/instructions.h"
#include "db/control_number.h"
#include "famdb/famdb.h"
#include "platform/msg/msgbox.h"
#include "shell/app_state.h"
#include "shell/mdifrm.h"
#include "shell/shared_helpers.h"
#include "tests/support/demo_family.h"
#include "tests/support/qt_application.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QProcess>
#include <QTest>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

const char *const kRazon = "INDUSTRIAS ANDINAS DEL SUR S.A.";

// Stored retention rows of the unsent demo return, each with its control number.
void addRetentions(dao::Database &db, int rows)
{
    dao::Transaction t(db);
    auto rs = db.OpenRecordset("SELECT * FROM F863REDUIT", {}, dao::RecordsetType::Dynaset);
    for (int i = 0; i < rows; ++i) {
        char doc[16];
        std::snprintf(doc, sizeof doc, "4%07d", i);
        rs->AddNew();
        rs->setField("tip_doc_d", dao::Value(6));
        rs->setField("doc_id_d", dao::Value(famdb::kRucUnsent));
        rs->setField("periodo", dao::Value("2003"));
        rs->setField("formulario", dao::Value("0863"));
        rs->setField("semana", dao::Value(0));
        rs->setField("tipo_doc", dao::Value(1));
        rs->setField("nro_doc", dao::Value(doc));
        rs->setField("tipo_des", dao::Value("1"));
        rs->setField("des_apellido_p", dao::Value("RAMIREZ"));
        rs->setField("des_apellido_m", dao::Value("TORRES"));
        rs->setField("des_nombres", dao::Value("ANA LUCIA"));
        rs->setField("fec_dist_div", dao::Value("2003-06-30 00:00:00"));
        rs->setField("mto_imp_base", dao::Value("50000"));
        rs->setField("mto_retenc", dao::Value("2050"));
        rs->setField("fec_pago", dao::Value("2003-07-15 00:00:00"));
        rs->setField("cnumero", dao::Value(db::fNumeroControl(*rs, 9)));
        rs->Update();
    }
    rs->Close();
    t.commit();
}

// The main window as rentform brings it up on the family that TRIVOX_WINDIR names, with the
// preparation the program makes once it shows; null when it did not load.
std::unique_ptr<MDIFrm> mainWindow()
{
    auto window = std::make_unique<MDIFrm>();
    if (!window->Form_Load())
        return nullptr;
    // The user's click comes after the program has prepared the first opening.
    const QPointer<QObject> preparation = pPreparaPrimeraApertura(window.get());
    if (!QTest::qWaitFor([&] { return preparation.isNull(); }, 60000))
        return nullptr;
    return window;
}

// The return opened as the dispatcher opens it (shown modeless here), painted, and closed.
void openReturn()
{
    app_state().giOpcion = 1;
    DatosDeclaracion d;
    d.iAccion = 1;
    d.sRuc = famdb::kRucUnsent;
    d.sRazon = kRazon;
    Frm863 form(screen_state().MDIFrm);
    form.setDatos(d);
    form.show();
    QApplication::processEvents();
    form.close();
}

int firstOpen()
{
    msg::Script silence;
    const auto window = mainWindow();
    if (!window)
        return 1;
    QElapsedTimer timer;
    timer.start();
    openReturn();
    std::printf("%lld\n", static_cast<long long>(timer.nsecsElapsed()));
    return 0;
}

void BM_FirstOpenReturn1000Rows(benchmark::State &state)
{
    if (bench_support::underValgrind()) {
        state.SkipWithError("counted in this process as \"open1000 first\"");
        return;
    }
    for (auto _ : state) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {"--first-open"});
        bool ok = false;
        const double ns = child.waitForFinished(60000) && child.exitCode() == 0
                              ? child.readAllStandardOutput().trimmed().toDouble(&ok)
                              : 0;
        if (!ok) {
            state.SkipWithError("the child did not open the return");
            return;
        }
        state.SetIterationTime(ns / 1e9);
    }
}
BENCHMARK(BM_FirstOpenReturn1000Rows)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(10);

// This process's main window for the repeated openings. It is made after the first openings'
// children have run: each of them takes the database's lock, which a main window holds.
std::unique_ptr<MDIFrm> s_window;

void BM_OpenReturn1000Rows(benchmark::State &state)
{
    if (!s_window) {
        s_window = mainWindow();
        if (!s_window) {
            state.SkipWithError("the main window did not load");
            return;
        }
        // Again and again: the first opening after start is measured apart.
        openReturn();
    }
    bench_support::startCounting();
    for (auto _ : state)
        openReturn();
    bench_support::stopCounting("open1000 " + std::to_string(state.iterations()));
}
// Under valgrind, five openings.
benchmark::internal::Benchmark *const kOpen = [] {
    auto *b = benchmark::RegisterBenchmark("BM_OpenReturn1000Rows", BM_OpenReturn1000Rows)
                  ->Unit(benchmark::kMillisecond);
    return bench_support::underValgrind() ? b->Iterations(5) : b;
}();

} // namespace

int main(int argc, char **argv)
{
    test_support::application();
    if (argc > 1 && std::strcmp(argv[1], "--first-open") == 0)
        return firstOpen();

    msg::Script silence;
    test_support::DemoFamily family("openbench");
    family.open();
    family.installModule(test_support::kOneTransferDefinition);
    family.addDemoAnnexes();
    addRetentions(family.db(), 1000);
    family.close();
    // The children find the family here too.
    qputenv("TRIVOX_WINDIR", QByteArray::fromStdString(family.dir()));
    {
        const auto window = mainWindow();
        if (!window)
            return 1;
        bench_support::startCounting();
        openReturn();
        bench_support::stopCounting("open1000 first");
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    s_window.reset();
    family.close();
    return 0;
}
