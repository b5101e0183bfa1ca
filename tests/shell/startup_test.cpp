// Start-up against a real X display: the host window comes from kalvari-host, the second
// copy from a lock the test holds. The suite runs its own Xvfb.

#include "family_fixture.h"

#include "famdb/famdb.h"
#include "platform/controls/barradeestadozrv.h"
#include "platform/dao/dao.h"
#include "platform/msg/msgbox.h"
#include "platform/profile/profile.h"
#include "platform/winfind/cwindows.h"
#include "platform/winfind/instance_lock.h"
#include "return_form/box_calc/frm863_model.h"
#include "return_form/load_save/frm863_load_save.h"
#include "shell/app_state.h"
#include "shell/main_start.h"
#include "shell/mdifrm.h"
#include "shell/shared_helpers.h"
#include "tests/platform/winfind/x11_windows.h"
#include "tests/support/qt_application.h"
#include "tests/support/readback.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <sqlite3.h>
#include <sys/stat.h>
#include <vector>

namespace {

std::string buildDir()
{
    const char *dir = std::getenv("RENTFORM_BUILD_DIR");
    return dir ? std::string(dir) : std::string(RENTFORM_BUILD_DIR_DEFAULT);
}

// A display of our own for the host window, so that hosts of tests running beside us on a
// shared display never answer for ours; the given display only when Xvfb cannot start.
class XDisplay {
public:
    void start()
    {
        if (const char *display = std::getenv("DISPLAY"))
            m_given = display;
        m_xvfb.setProgram("Xvfb");
        m_xvfb.setArguments(
            {"-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
        m_xvfb.start();
        if (!m_xvfb.waitForStarted(5000))
            return;
        QByteArray number;
        QElapsedTimer timer;
        timer.start();
        while (!number.contains('\n') && timer.elapsed() < 10000) {
            m_xvfb.waitForReadyRead(200);
            number += m_xvfb.readAllStandardOutput();
        }
        if (number.contains('\n')) {
            setenv("DISPLAY", (":" + number.trimmed()).constData(), 1);
            m_own = true;
        }
    }

    void stop()
    {
        if (m_xvfb.state() != QProcess::NotRunning) {
            m_xvfb.terminate();
            m_xvfb.waitForFinished(3000);
        }
        if (m_own) {
            if (m_given.empty())
                unsetenv("DISPLAY");
            else
                setenv("DISPLAY", m_given.c_str(), 1);
        }
        m_own = false;
    }

private:
    QProcess m_xvfb;
    bool m_own = false;
    std::string m_given;
};

XDisplay &xDisplay()
{
    static XDisplay *display = new XDisplay;
    return *display;
}

// kalvari-host on the display, as the test asks for it.
class Host {
public:
    explicit Host(const QStringList &arguments = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "xcb");
        m_process.setProcessEnvironment(env);
        m_process.start(QString::fromStdString(buildDir() + "/host/kalvari-host"), arguments);
        m_process.waitForStarted(5000);
        QByteArray out;
        QElapsedTimer timer;
        timer.start();
        while (!out.contains("ready") && timer.elapsed() < 10000) {
            m_process.waitForReadyRead(100);
            out += m_process.readAllStandardOutput();
        }
        m_ready = out.contains("ready");
    }
    ~Host()
    {
        m_process.terminate();
        m_process.waitForFinished(3000);
    }
    bool ready() const { return m_ready; }

    // The window may be mapped a moment after the host says it is ready.
    static bool waitForHost()
    {
        return waitFor([] { return cWindows().CorreApp("Kalvari"); });
    }

    static bool waitFor(const std::function<bool()> &done)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 20000) {
            if (done())
                return true;
            QThread::msleep(20);
        }
        return done();
    }

private:
    QProcess m_process;
    bool m_ready = false;
};

using Tables = std::map<std::string, std::vector<std::string>>;

// Every row of every table of the file, each row as one line of its columns, in order.
Tables everyRow(const std::string &file)
{
    Tables all;
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return all;
    }
    std::vector<std::string> tables;
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type='table'", -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW)
        tables.emplace_back(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    for (const std::string &table : tables) {
        std::vector<std::string> &rows = all[table];
        sqlite3_prepare_v2(db, ("SELECT * FROM \"" + table + "\"").c_str(), -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) {
            std::string row;
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                const auto *text = sqlite3_column_text(st, c);
                row += (text ? reinterpret_cast<const char *>(text) : "<null>") + std::string("|");
            }
            rows.push_back(row);
        }
        sqlite3_finalize(st);
        std::sort(rows.begin(), rows.end());
    }
    sqlite3_close(db);
    return all;
}

// The rows of `b` that `a` lacks and those of `a` that `b` lacks, table by table.
std::string differences(const Tables &a, const Tables &b)
{
    std::string out;
    auto missing = [&out](const Tables &from, const Tables &in, const char *sign) {
        for (const auto &[table, rows] : from) {
            const auto other = in.find(table);
            for (const std::string &row : rows) {
                if (other == in.end()
                    || !std::binary_search(other->second.begin(), other->second.end(), row))
                    out += std::string(sign) + table + ": " + row + "\n";
            }
        }
    };
    missing(a, b, "- ");
    missing(b, a, "+ ");
    return out;
}

class StartupTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!std::getenv("QT_QPA_PLATFORM"))
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
        test_support::application();
        xDisplay().start();
    }
    static void TearDownTestSuite() { xDisplay().stop(); }

    void SetUp() override
    {
        test_support::application();
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "no X display";
        m_cwd = QDir::currentPath();
        m_family = std::make_unique<test_support::DemoFamily>("startup_test");
        m_dir = m_family->dir();
        m_runtime = m_dir + "run";
        std::filesystem::create_directory(m_runtime);
        std::filesystem::permissions(m_runtime, std::filesystem::perms::owner_all);
        m_family->pointSettingsHere();
        setenv("XDG_RUNTIME_DIR", m_runtime.c_str(), 1);
    }

    void TearDown() override
    {
        m_window.reset();
        app_state().gdbBase.reset();
        screen_state().MDIFrm = nullptr;
        QDir::setCurrent(m_cwd);
        unsetenv("TRIVOX_DBPASSWORD");
        m_family.reset();
    }

    void setOption(const std::string &key, const std::string &value)
    {
        ASSERT_TRUE(profile::WritePrivateProfileString("Options", key, value, "Trivox.INI"));
    }

    // Runs the start routine; returns the one message it showed ("" when none).
    msg::Message start(bool *running = nullptr)
    {
        msg::Script script;
        InstanceLock instancia("rentform");
        m_window = Main(instancia);
        if (running)
            *running = m_window != nullptr;
        EXPECT_LE(script.shown().size(), 1u);
        return script.shown().empty() ? msg::Message{} : script.shown().front();
    }

    std::unique_ptr<test_support::DemoFamily> m_family;
    std::string m_dir;
    std::string m_runtime;
    QString m_cwd;
    std::unique_ptr<MDIFrm> m_window;
};

TEST_F(StartupTest, RefusedWithoutTheHostWindow)
{
    bool running = true;
    const msg::Message m = start(&running);
    EXPECT_FALSE(running);
    EXPECT_EQ(m.text, "Debe ejecutar este módulo desde el Velmorin del ZRV");
    EXPECT_EQ(m.title, "Error al ejecutar el módulo");
    EXPECT_EQ(m.icon, msg::Icon::Critical);
    EXPECT_EQ(m.buttons, msg::Buttons::Ok);
}

TEST_F(StartupTest, RefusedBesideAHiddenOrMisnamedHost)
{
    // Each host window is there (unmapped, or shown under its own caption) before the start.
    const struct {
        QStringList arguments;
        std::function<bool()> windowThere;
    } cases[] = {
        {{"--hidden"}, [] { return anyWindowNamed("Kalvari"); }},
        {{"--caption", "kalvari"}, [] { return cWindows().CorreApp("kalvari"); }},
        {{"--caption", "Kalvari "}, [] { return cWindows().CorreApp("Kalvari "); }},
        {{"--caption", "Kalvari 2003"}, [] { return cWindows().CorreApp("Kalvari 2003"); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        Host host(c.arguments);
        ASSERT_TRUE(host.ready() && Host::waitFor(c.windowThere));
        bool running = true;
        const msg::Message m = start(&running);
        EXPECT_FALSE(running);
        EXPECT_EQ(m.text, "Debe ejecutar este módulo desde el Velmorin del ZRV");
    }
}

TEST_F(StartupTest, RefusedAsASecondCopy)
{
    Host host;
    ASSERT_TRUE(host.ready() && Host::waitForHost());
    InstanceLock primera("rentform");
    ASSERT_TRUE(primera.acquire());
    bool running = true;
    const msg::Message m = start(&running);
    EXPECT_FALSE(running);
    EXPECT_EQ(m.text, "La Aplicación ya se encuentra en ejecución");
    EXPECT_EQ(m.title, "Declaración Pago Anual Impuesto a la Renta");
    EXPECT_EQ(m.icon, msg::Icon::Information);
}

TEST_F(StartupTest, RefusedWhileAnotherCopyEditsTheDatabase)
{
    Host host;
    ASSERT_TRUE(host.ready() && Host::waitForHost());
    // Another user's copy, reaching the database through a link and another case.
    std::filesystem::create_directory(m_dir + "enlace");
    std::filesystem::create_symlink(m_dir + famdb::kDatabaseName, m_dir + "enlace/Familia.DB");
    DatabaseLock otra(m_dir + "enlace/familia.db");
    ASSERT_TRUE(otra.acquire());
    bool running = true;
    const msg::Message m = start(&running);
    EXPECT_FALSE(running);
    EXPECT_EQ(m.text, "La base de datos " + m_dir + famdb::kDatabaseName
                          + " ya está abierta en otra copia de la Aplicación; se podrá usar"
                            " cuando esa copia termine.");
    EXPECT_EQ(m.title, "Declaración Pago Anual Impuesto a la Renta");
    EXPECT_EQ(m.icon, msg::Icon::Information);
    EXPECT_EQ(app_state().gdbBase, nullptr);

    // The lock goes with the copy that held it.
    otra.release();
    ASSERT_TRUE(start(&running).text.empty());
    EXPECT_TRUE(running);
    EXPECT_FALSE(DatabaseLock(m_dir + famdb::kDatabaseName).acquire());
    m_window.reset();
    EXPECT_TRUE(DatabaseLock(m_dir + famdb::kDatabaseName).acquire());
}

// ADMIN edits a return in this process; CONTADOR starts a copy of his own, with his own
// settings and runtime folder, on the same database. That copy is refused, with a message and
// a status, before it touches anything, and ADMIN's next save stores what it stored before.
TEST_F(StartupTest, ASecondUserCopyOnTheDatabaseNeverTouchesTheFirstOnesWork)
{
    m_family->open();
    ASSERT_EQ(m_family->installModule(test_support::kOneTransferDefinition).failures, 0);
    ASSERT_TRUE(m_family->addDemoAnnexes());
    m_family->close();
    const std::string base = m_dir + famdb::kDatabaseName;

    Host host;
    ASSERT_TRUE(host.ready() && Host::waitForHost());
    bool running = false;
    ASSERT_TRUE(start(&running).text.empty());
    ASSERT_TRUE(running);
    boxcalc::Frm863Model form;
    loadsave::Frm863LoadSave admin(form);
    form.iAccion = 1;
    form.sRuc = famdb::kRucUnsent;
    admin.sRazon = "RAZON";
    ASSERT_TRUE(admin.Form_Load());
    // What a save alone stores (its date and the taxpayer's rows among them); the return
    // stays open, its working copies filled.
    msg::Script script;
    ASSERT_EQ(admin.CmdGrabar_Click().fin, loadsave::FinGrabar::Grabado)
        << testing::PrintToString(test_support::shownTexts(script));
    const auto opened = everyRow(base);
    ASSERT_FALSE(opened.at("TMPACTA").empty());

    const std::string settings = m_dir + "contador/";
    const std::string runtime = m_dir + "run2";
    std::filesystem::create_directory(settings);
    std::filesystem::create_directory(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    std::filesystem::copy_file(m_dir + "Trivox.INI", settings + "Trivox.INI");
    ASSERT_TRUE(profile::WritePrivateProfileString("Options", "SysUser", famdb::kOtherUser,
                                                   settings + "Trivox.INI"));
    QProcess contador;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("TRIVOX_WINDIR", QString::fromStdString(settings));
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime));
    contador.setProcessEnvironment(env);
    contador.start(QString::fromStdString(buildDir() + "/app/rentform"));
    ASSERT_TRUE(contador.waitForStarted(5000));
    const std::string titulo = "Declaración Pago Anual Impuesto a la Renta";
    const bool told = Host::waitFor(
        [&] { return contador.state() == QProcess::NotRunning || anyWindowNamed(titulo); });
    EXPECT_TRUE(told && anyWindowNamed(titulo)) << "the second copy said nothing";
    closeWindowNamed(titulo);
    if (!contador.waitForFinished(20000)) {
        contador.kill();
        contador.waitForFinished(3000);
        ADD_FAILURE() << "the second copy kept running";
    }
    EXPECT_EQ(contador.exitStatus(), QProcess::NormalExit);
    EXPECT_NE(contador.exitCode(), 0);
    EXPECT_EQ(differences(opened, everyRow(base)), "");

    // ADMIN's next save with nothing typed stores the same rows, in every table.
    ASSERT_EQ(admin.CmdGrabar_Click().fin, loadsave::FinGrabar::Grabado)
        << testing::PrintToString(test_support::shownTexts(script));
    EXPECT_EQ(differences(opened, everyRow(base)), "");
}

TEST_F(StartupTest, ASecondCopyWithoutTheHostGetsTheHostMessage)
{
    InstanceLock primera("rentform");
    ASSERT_TRUE(primera.acquire());
    const msg::Message m = start();
    EXPECT_EQ(m.text, "Debe ejecutar este módulo desde el Velmorin del ZRV");
}

TEST_F(StartupTest, RefusedOnALockedDatabase)
{
    Host host;
    ASSERT_TRUE(host.ready() && Host::waitForHost());
    ::chmod((m_dir + famdb::kDatabaseName).c_str(), 0444);
    bool running = true;
    const msg::Message m = start(&running);
    EXPECT_FALSE(running);
    EXPECT_EQ(m.text, " 3051- Base esta bloqueda");
    EXPECT_EQ(m.title, "Error de Conección");
    EXPECT_EQ(m.icon, msg::Icon::None);
    EXPECT_EQ(m.buttons, msg::Buttons::Ok);
    EXPECT_EQ(app_state().gdbBase, nullptr);
}

TEST_F(StartupTest, OtherOpenFailuresShowTheStandardTextAndTheNumber)
{
    Host host;
    ASSERT_TRUE(host.ready() && Host::waitForHost());
    struct Case {
        const char *name;
        int number;
        std::function<void()> prepare;
        std::string standardText; // the engine's text, naming the file where it has one
    };
    const std::string folder = m_dir;
    const Case cases[] = {
        {"settings without DBName", dao::errCouldNotOpen, [&] { setOption("DBName", ""); },
         dao::standardMessage(dao::errCouldNotOpen, folder)},
        {"wrong workgroup account", dao::errNotWorkgroupAccount,
         [] { setenv("TRIVOX_DBPASSWORD", "otraclave", 1); },
         dao::standardMessage(dao::errNotWorkgroupAccount)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        bool running = true;
        const msg::Message m = start(&running);
        EXPECT_FALSE(running);
        EXPECT_EQ(m.text, c.standardText + "\n " + std::to_string(c.number));
        EXPECT_EQ(m.title, "Error de Conección");
        QDir::setCurrent(m_cwd);
        setOption("DBName", famdb::kDatabaseName);
        unsetenv("TRIVOX_DBPASSWORD");
    }
}

TEST_F(StartupTest, AMissingOrEmptySysPathEndsCleanly)
{
    Host host;
    ASSERT_TRUE(host.ready() && Host::waitForHost());
    for (const std::string &sysPath : {std::string(), m_dir + "no_existe/"}) {
        SCOPED_TRACE(sysPath);
        setOption("SysPath", sysPath);
        bool running = true;
        const msg::Message m = start(&running);
        EXPECT_FALSE(running);
        EXPECT_NE(m.text.find("SysPath"), std::string::npos);
        EXPECT_EQ(app_state().gdbBase, nullptr);
    }
}

TEST_F(StartupTest, AGoodStartWritesTheTrimmedWorkgroupPathAndOpensTheDatabase)
{
    Host host;
    ASSERT_TRUE(host.ready() && Host::waitForHost());
    setOption("SysPath", "   " + m_dir + "  ");
    bool running = false;
    const msg::Message m = start(&running);
    ASSERT_TRUE(running) << m.text;
    EXPECT_EQ(profile::GetPrivateProfileString("Options", "SystemDB", "", "Trivox.INI"),
              m_dir + "Trivox.MDW");

    const AppState &st = app_state();
    EXPECT_EQ(st.gsFormulario, "0863");
    EXPECT_EQ(st.gsPeriodo, "2003");
    EXPECT_EQ(st.gsSysPath, m_dir);
    EXPECT_EQ(st.gsBaseDatos, m_dir + famdb::kDatabaseName);
    EXPECT_EQ(st.gsRutaRpt, m_dir + "RPT");
    EXPECT_EQ(st.gsUsuario, famdb::kAdminUser);
    EXPECT_NE(st.gdbBase, nullptr);
    EXPECT_EQ(screen_state().MDIFrm, m_window.get());
    EXPECT_EQ(std::filesystem::current_path().string() + "/", m_dir);
    EXPECT_EQ(m_window->HelpFile(), m_dir + "0863/rentform.hlp");
    EXPECT_TRUE(m_window->isVisible());
    EXPECT_EQ(m_window->BarradeEstadoZRV1()->periodo_ejercicio(), "2003");
    EXPECT_EQ(m_window->BarradeEstadoZRV1()->formulario(), "0863");
    EXPECT_EQ(m_window->BarradeEstadoZRV1()->numdoc(), "");
}

TEST_F(StartupTest, TheProgramStartsBesideTheHostAndEnds)
{
    Host host;
    ASSERT_TRUE(host.ready() && Host::waitForHost());
    QProcess rentform;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("RENTFORM_QUIT_WHEN_SHOWN", "1");
    rentform.setProcessEnvironment(env);
    rentform.start(QString::fromStdString(buildDir() + "/app/rentform"));
    ASSERT_TRUE(rentform.waitForFinished(20000));
    EXPECT_EQ(rentform.exitCode(), 0) << rentform.readAllStandardError().toStdString();
    EXPECT_EQ(profile::GetPrivateProfileString("Options", "SystemDB", "", "Trivox.INI"),
              m_dir + "Trivox.MDW");
}

} // namespace
