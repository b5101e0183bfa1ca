// Time from the start of the rentform process to its main window shown, on the demo family,
// beside kalvari-host on an Xvfb of its own. rentform ends by itself once the window is up
// (RENTFORM_QUIT_WHEN_SHOWN), so each iteration also counts its exit.

#include "tests/support/demo_family.h"
#include "tests/support/xvfb.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QProcess>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// RENTFORM_BUILD_DIR, when set, replaces the default compiled into the program.
std::string buildDir()
{
    const char *dir = std::getenv("RENTFORM_BUILD_DIR");
    return dir ? std::string(dir) : std::string(RENTFORM_BUILD_DIR_DEFAULT);
}

// The environment that every rentform run gets: the display, the family directory and the host's
// runtime directory. It is prepared once for all runs.
struct Scene {
    test_support::DemoFamily family{"startup_bench"};
    // Initialized after family because it is declared after it.
    const std::string dir = family.dir();
    QProcess xvfb;
    QProcess host;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    bool ready = false;

    Scene()
    {
        // The runtime directory is owner-only and lives in the family directory. It is passed to
        // the host and to rentform as XDG_RUNTIME_DIR.
        std::filesystem::create_directory(dir + "run");
        std::filesystem::permissions(dir + "run", std::filesystem::perms::owner_all);

        std::string failure;
        const QByteArray display = test_support::startXvfb(xvfb, failure);
        // Without a display, ready stays false and the benchmark skips.
        if (display.isEmpty())
            return;
        env.insert("DISPLAY", QString::fromLatin1(display));
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("TRIVOX_WINDIR", QString::fromStdString(dir));
        env.insert("XDG_RUNTIME_DIR", QString::fromStdString(dir + "run"));
        host.setProcessEnvironment(env);
        host.start(QString::fromStdString(buildDir() + "/host/kalvari-host"),
                   {QStringLiteral("--ready")});
        QByteArray out;
        // Reads until "ready" appears or 5 s pass with no new output. Each chunk that arrives
        // restarts the 5 s wait.
        while (!out.contains("ready") && host.waitForReadyRead(5000))
            out += host.readAllStandardOutput();
        // Added after the host has already started, so only the rentform runs see it.
        env.insert("RENTFORM_QUIT_WHEN_SHOWN", "1");
        ready = out.contains("ready");
    }

    // Stops the host first and then Xvfb, waiting up to 3 s for each to exit.
    ~Scene()
    {
        host.terminate();
        host.waitForFinished(3000);
        xvfb.terminate();
        xvfb.waitForFinished(3000);
    }
};

void BM_StartToMainWindow(benchmark::State &state)
{
    // Built on the first call and shared by every run. It is destroyed when the program exits.
    static Scene scene;
    if (!scene.ready) {
        state.SkipWithError("no Xvfb or kalvari-host");
        return;
    }
    const QString program = QString::fromStdString(buildDir() + "/app/rentform");
    for (auto _ : state) {
        QProcess rentform;
        rentform.setProcessEnvironment(scene.env);
        rentform.start(program);
        // A run that takes longer than 20 s, or exits with a nonzero code, stops the benchmark
        // with an error.
        if (!rentform.waitForFinished(20000) || rentform.exitCode() != 0) {
            state.SkipWithError("rentform did not start");
            return;
        }
    }
}
// Runs 20 iterations on real time, since the work happens in the child process.
BENCHMARK(BM_StartToMainWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
