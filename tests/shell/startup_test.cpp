// Start-up against a real X display: the host window comes from kalvari-host, the second
// copy from a lock the test holds. The suite runs its own Xvfb.

#include "family_fixture.h"

#include "db/connection.h"
#include "famdb/famdb.h"
#include "platform/controls/barradeestadozrv.h"
#include "platform/dao/dao.h"
#include "platform/msg/msgbox.h"
#include "platform/profile/profile.h"
#include "platform/winfind/cwindows.h"
#include "platform/files/database_lock.h"
#include "platform/runtime/instance_lock.h"
#include "return_form/box_calc/frm863_model.h"
#include "return_form/load_save/frm863_load_save.h"
#include "shell/app_state.h"
#include "shell/main_start.h"
#include "shell/mdifrm.h"
#include "shell/mensajes.h"
#include "shell/shared_helpers.h"
#include "tests/platform/winfind/x11_windows.h"
#include "tests/shell/how_shown.h"
#include "tests/support/dark_desktop.h"
#include "tests/support/not_a_file.h"
#include "tests/support/other_user.h"
#include "tests/support/plazo.h"
#include "tests/support/qt_application.h"
#include "tests/support/readback.h"
#include "tests/support/temp_folder.h"
#include "tests/support/xvfb.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFont>
#include <QStandardPaths>
#include <QLibraryInfo>
#include <QFileInfo>
#include <QProcess>
#include <QStyle>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <dlfcn.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <functional>
#include <grp.h>
#include <map>
#include <poll.h>
#include <pwd.h>
#include <regex>
#include <set>
#include <sqlite3.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Run once at the next rename in a folder (every whole write of a file ends in one), before it.
std::function<void()> gAntesDeRenombrar;

extern "C" int renameat(int fromFolder, const char *from, int toFolder, const char *to)
{
    if (gAntesDeRenombrar) {
        const std::function<void()> una = std::move(gAntesDeRenombrar);
        gAntesDeRenombrar = nullptr;
        una();
    }
    using Renameat = int (*)(int, const char *, int, const char *);
    static const auto siguiente = reinterpret_cast<Renameat>(::dlsym(RTLD_NEXT, "renameat"));
    return siguiente(fromFolder, from, toFolder, to);
}

namespace {

// The refusals that name the database stand under the main window's caption.
const char kTituloVentana[]
    = "863 Declaración Pago Anual Impuesto a la Renta 3ra. Categoría 2003 - v 1.1";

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
        std::string failure;
        const QByteArray display = test_support::startXvfb(m_xvfb, failure);
        if (!display.isEmpty()) {
            setenv("DISPLAY", display.constData(), 1);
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
    explicit Host(const QStringList &arguments = {}) : Host(arguments, xcbEnvironment()) {}

    Host(const QStringList &arguments, const QProcessEnvironment &env)
    {
        m_process.setProcessEnvironment(env);
        m_process.start(QString::fromStdString(buildDir() + "/host/kalvari-host"),
                        QStringList{QStringLiteral("--ready")} + arguments);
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
    static QProcessEnvironment xcbEnvironment()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "xcb");
        return env;
    }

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

// Another Unix user of the office: uid and group of "nobody", the group sharing the family's
// folder as an office shares one.
constexpr uid_t kOtraPersona = 65534;
constexpr gid_t kGrupoOficina = 65534;

// Shares the family's folder and database with the office's group, as a set-group-id folder
// does: the database keeps the group's write permission whatever umask its users run under.
void compartirConLaOficina(const std::string &folder, const std::string &database)
{
    for (const std::string &path : {folder, database}) {
        ASSERT_EQ(::chown(path.c_str(), 0, kGrupoOficina), 0) << path;
    }
    ASSERT_EQ(::chmod(folder.c_str(), 02770), 0);
    ASSERT_EQ(::chmod(database.c_str(), 0660), 0);
}

std::string userName()
{
    const passwd *pw = ::getpwuid(::geteuid());
    return pw ? pw->pw_name : std::to_string(::geteuid());
}

std::string hostName()
{
    char name[256] = {};
    ::gethostname(name, sizeof name - 1);
    return name;
}

// The start-up's lock step of another user's copy, in a child process under that user's uid
// (under ours where `deOtroUsuario` is false) and umask 077: it takes the lock on `database` or
// is refused, says which, and holds what it took until this object goes (or until it ends, as
// a copy killed would).
class OtraCopia {
public:
    explicit OtraCopia(const std::string &database, bool deOtroUsuario = true)
    {
        int respuesta[2];
        int espera[2];
        if (::pipe(respuesta) != 0 || ::pipe(espera) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(respuesta[0]);
            ::close(espera[1]);
            const gid_t grupos[] = {kGrupoOficina};
            if (deOtroUsuario
                && (::setgroups(1, grupos) != 0 || ::setgid(kGrupoOficina) != 0
                    || ::setuid(kOtraPersona) != 0))
                ::_exit(2);
            ::umask(077);
            // The database this process may have open is not this copy's to touch.
            (void)app_state().gdbBase.release();
            app_state().gsBaseDatos = database;
            DatabaseLock bloqueo(database);
            const auto rechazo = db::lockDatabase(bloqueo, false);
            const std::string informe = rechazo ? "0" + rechazo->text : "1";
            if (::write(respuesta[1], informe.data(), informe.size()) < 0)
                ::_exit(3);
            ::close(respuesta[1]);
            char c;
            while (::read(espera[0], &c, 1) > 0) {}
            ::_exit(0);
        }
        ::close(respuesta[1]);
        ::close(espera[0]);
        m_espera = espera[1];
        // The child answers at once; a copy that hangs fails the case by its name.
        std::string informe;
        pollfd pfd{respuesta[0], POLLIN, 0};
        while (::poll(&pfd, 1, 10000) > 0) {
            char buffer[1024];
            const ssize_t n = ::read(respuesta[0], buffer, sizeof buffer);
            if (n <= 0)
                break;
            informe.append(buffer, static_cast<size_t>(n));
        }
        ::close(respuesta[0]);
        m_respondio = !informe.empty();
        m_corre = m_respondio && informe[0] == '1';
        m_texto = m_respondio ? informe.substr(1) : std::string();
    }
    ~OtraCopia() { termina(); }
    OtraCopia(const OtraCopia &) = delete;
    OtraCopia &operator=(const OtraCopia &) = delete;

    bool respondio() const { return m_respondio; }
    bool corre() const { return m_corre; }
    const std::string &texto() const { return m_texto; }

    void termina()
    {
        if (m_espera >= 0)
            ::close(m_espera);
        m_espera = -1;
        if (m_pid <= 0)
            return;
        for (int i = 0; i < 500; ++i) {
            if (::waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
                m_pid = -1;
                return;
            }
            ::usleep(20000);
        }
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
    int m_espera = -1;
    bool m_respondio = false;
    bool m_corre = false;
    std::string m_texto;
};

// The refusal of a copy that finds the database in use: the file, and the holder when known;
// without the holder's note nothing tells that it is a copy of the program.
std::string yaAbierta(const std::string &archivo, const std::string &usuario = {})
{
    if (usuario.empty())
        return "La base de datos " + archivo
               + " está en uso por otro programa\\. Ciérrelo o espere a que termine \\(si no"
                 " responde, termínelo en su máquina\\) y vuelva a intentarlo\\.";
    return "La base de datos " + archivo + " ya está abierta en otra copia de la Aplicación"
           + ", del usuario " + usuario + " en la máquina " + hostName()
           + " desde el [0-9]{2}/[0-9]{2}/[0-9]{4} [0-9]{2}:[0-9]{2}"
           + "\\. Cierre esa copia \\(si no responde, termínela en su máquina\\) y vuelva a"
             " intentarlo\\.";
}

std::string readFileText(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool coincide(const std::string &texto, const std::string &patron)
{
    return std::regex_match(texto, std::regex(patron));
}

std::string regexLiteral(const std::string &text)
{
    static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
    return std::regex_replace(text, special, R"(\$&)");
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
        m_runtimeSet.emplace("XDG_RUNTIME_DIR", m_runtime.c_str());
    }

    void TearDown() override
    {
        m_window.reset();
        app_state().gdbBase.reset();
        screen_state().MDIFrm = nullptr;
        QDir::setCurrent(m_cwd);
        unsetenv("TRIVOX_DBPASSWORD");
        m_runtimeSet.reset();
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
    std::optional<test_support::ScopedEnv> m_runtimeSet;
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

// A one-copy lock that cannot be set up cannot tell whether another copy runs.
TEST_F(StartupTest, RefusedWhenTheOneCopyLockCannotBeSetUp)
{
    Host host;
    ASSERT_TRUE(host.ready() && Host::waitForHost());
    std::filesystem::create_directory(m_runtime + "/rentform.lock");
    bool running = true;
    const msg::Message m = start(&running);
    EXPECT_FALSE(running);
    EXPECT_EQ(m.text.rfind("No se puede comprobar si la Aplicación ya se encuentra en ejecución: ",
                           0),
              0u)
        << m.text;
    EXPECT_EQ(m.icon, msg::Icon::Critical);
    EXPECT_EQ(app_state().gdbBase, nullptr);
}

TEST_F(StartupTest, RefusedWhileAnotherCopyEditsTheDatabase)
{
    Host host;
    ASSERT_TRUE(host.ready() && Host::waitForHost());
    // Another user's copy, reaching the database through a link and another case.
    std::filesystem::create_directory(m_dir + "enlace");
    std::filesystem::create_symlink(m_dir + famdb::kDatabaseName, m_dir + "enlace/Familia.DB");
    DatabaseLock otra(m_dir + "enlace/familia.db");
    ASSERT_EQ(otra.acquire(), DatabaseLock::Result::Held);
    bool running = true;
    const msg::Message m = start(&running);
    EXPECT_FALSE(running);
    EXPECT_PRED2(coincide, m.text,
                 yaAbierta(regexLiteral(m_dir + famdb::kDatabaseName), userName()));
    EXPECT_EQ(m.title, kTituloVentana);
    EXPECT_EQ(m.icon, msg::Icon::Information);
    EXPECT_EQ(app_state().gdbBase, nullptr);

    // The lock goes with the copy that held it.
    otra.release();
    ASSERT_TRUE(start(&running).text.empty());
    EXPECT_TRUE(running);
    EXPECT_EQ(DatabaseLock(m_dir + famdb::kDatabaseName).acquire(),
              DatabaseLock::Result::HeldByAnother);
    m_window.reset();
    EXPECT_EQ(DatabaseLock(m_dir + famdb::kDatabaseName).acquire(), DatabaseLock::Result::Held);
}

// Start-up over the states of the lock and of the database: each start runs as one copy or is
// refused with its message, and never do two copies hold the database. Our copy starts under
// umask 077; another user's copy (a child process under another uid, umask 077) takes the lock
// before ours where the case says, and a late one tries after ours, so the lock is held by
// exactly the copy that runs. Without root no uid can be changed: the cases that need another
// user are left out, and the late copy is one of ours (it meets the rest alike).
TEST_F(StartupTest, StartUpOutcomesOverTheStatesOfTheLockAndTheDatabase)
{
    const bool root = ::geteuid() == 0;
    Host host;
    ASSERT_TRUE(host.ready() && Host::waitForHost());
    const std::string base = m_dir + famdb::kDatabaseName;
    const std::string registro = base + ".lock";
    const std::string victima = m_dir + "victima.txt";
    if (root)
        compartirConLaOficina(m_dir, base);
    const std::string texto = "no tocar";
    auto plantaVictima = [&] { std::ofstream(victima, std::ios::trunc) << texto; };
    const auto enlaceAlLado = [&](const std::string &nombre) {
        return regexLiteral("El archivo '" + base + nombre
                            + "', que la base de datos usa a su lado, es un enlace o no es un"
                              " archivo común: no se escribe a través de él. Revíselo y vuelva a"
                              " intentarlo.\n 3043");
    };
    const std::string dosNombres = regexLiteral(
        "El archivo de base de datos '" + base
        + "' tiene más de un nombre (un enlace duro): un programa que lo abra por otro nombre"
          " perdería o dañaría sus datos. Deje un solo nombre (borre los demás enlaces) y vuelva"
          " a intentarlo.\n 3043");

    struct Esperado {
        bool corre;
        std::string patron; // of the one message ("" when none)
    };
    const Esperado corre{true, ""};
    struct Case {
        const char *name;
        std::function<void()> prepare; // before any copy starts
        bool otraPrimero;              // another user's copy holds the database before ours
        std::function<void()> despues; // after that copy, before ours
        Esperado nuestra;
        Esperado tardia; // another user's copy started after ours (ours without root)
        // Another user's file or copy, or a permission only another user lacks, makes the case.
        bool otroUsuario = false;
    };
    const std::string yo = userName();
    const std::string otro = "nobody";
    const std::string b = regexLiteral(base);
    const Case cases[] = {
        {"no lock file", [] {}, false, [] {}, corre, {false, yaAbierta(b, yo)}},
        {"another user's file under the note's name, made under umask 077",
         [&] {
             std::ofstream(registro) << "usuario=nobody\n";
             ASSERT_EQ(::chown(registro.c_str(), kOtraPersona, kGrupoOficina), 0);
             ASSERT_EQ(::chmod(registro.c_str(), 0600), 0);
         },
         false,
         [] {},
         corre,
         {false, yaAbierta(b)},
         true},
        {"another user's note made under umask 077, its copy gone",
         [&] {
             std::ofstream(registro) << "archivo=1:2\nusuario=nobody\nmaquina=" << hostName()
                                     << "\nproceso=4194305\ndesde=01/02/2026 08:30\n";
             ASSERT_EQ(::chown(registro.c_str(), kOtraPersona, kGrupoOficina), 0);
             ASSERT_EQ(::chmod(registro.c_str(), 0600), 0);
         },
         false,
         [] {},
         corre,
         {false, yaAbierta(b, yo)},
         true},
        // The holder cannot replace that note, nor may a refusal name it.
        {"another user's stale note in the folder shared with the sticky bit",
         [&] {
             struct stat st {};
             ASSERT_EQ(::stat(base.c_str(), &st), 0);
             std::ofstream(registro) << "archivo=" << st.st_dev << ":" << st.st_ino
                                     << "\nusuario=CONTADOR\nmaquina=pc-caja2\nproceso=4242"
                                        "\ndesde=01/02/2026 08:30\n";
             ASSERT_EQ(::chown(registro.c_str(), kOtraPersona - 1, kGrupoOficina), 0);
             ASSERT_EQ(::chmod(m_dir.c_str(), 03770), 0);
         },
         true,
         [] {},
         {false, yaAbierta(b)},
         {false, yaAbierta(b)},
         true},
        {"another user's copy under umask 077 holds it",
         [] {},
         true,
         [] {},
         {false, yaAbierta(b, otro)},
         {false, yaAbierta(b, otro)}},
        {"lock path a symbolic link",
         [&] {
             plantaVictima();
             std::filesystem::create_symlink(victima, registro);
         },
         false,
         [] {},
         corre,
         {false, yaAbierta(b)}},
        {"lock path a folder",
         [&] { std::filesystem::create_directory(registro); },
         false,
         [] {},
         corre,
         {false, yaAbierta(b)}},
        {"lock path a pipe",
         [&] { ASSERT_EQ(::mkfifo(registro.c_str(), 0666), 0); },
         false,
         [] {},
         corre,
         {false, yaAbierta(b)}},
        {"lock path a pipe while another user's copy holds it",
         [] {},
         true,
         [&] {
             std::filesystem::remove(registro);
             ASSERT_EQ(::mkfifo(registro.c_str(), 0666), 0);
         },
         {false, yaAbierta(b)},
         {false, yaAbierta(b)}},
        {"lock file of another user with mode 000",
         [&] {
             std::ofstream(registro) << "";
             ASSERT_EQ(::chown(registro.c_str(), kOtraPersona, kGrupoOficina), 0);
             ASSERT_EQ(::chmod(registro.c_str(), 0), 0);
         },
         false,
         [] {},
         corre,
         {false, yaAbierta(b)},
         true},
        {"lock file deleted while held",
         [] {},
         true,
         [&] { ASSERT_TRUE(std::filesystem::remove(registro)); },
         {false, yaAbierta(b)},
         {false, yaAbierta(b)}},
        {"database reached through a hard link under another name",
         [] {},
         true,
         [&] {
             std::filesystem::create_hard_link(base, m_dir + "otra.db");
             setOption("DBName", "otra.db");
         },
         {false, yaAbierta(regexLiteral(m_dir + "otra.db"))},
         {false, yaAbierta(b, otro)}},
        {"database reached through a hard link in another folder",
         [] {},
         true,
         [&] {
             std::filesystem::create_directory(m_dir + "copia");
             std::filesystem::create_hard_link(base, m_dir + "copia/" + famdb::kDatabaseName);
             setOption("DBPath", m_dir + "copia/");
         },
         {false, yaAbierta(regexLiteral(m_dir + "copia/" + famdb::kDatabaseName))},
         {false, yaAbierta(b, otro)}},
        {"database with a second name that nobody holds",
         [&] { std::filesystem::create_hard_link(base, m_dir + "otra.db"); },
         false,
         [] {},
         {false, dosNombres},
         corre},
        {"log a hard link to another file",
         [&] {
             plantaVictima();
             std::filesystem::create_hard_link(victima, base + "-wal");
         },
         false,
         [] {},
         {false, enlaceAlLado("-wal")},
         corre},
        {"index a hard link to another file",
         [&] {
             plantaVictima();
             std::filesystem::create_hard_link(victima, base + "-shm");
         },
         false,
         [] {},
         {false, enlaceAlLado("-shm")},
         corre},
        {"database a pipe",
         [&] {
             ASSERT_EQ(::mkfifo((m_dir + "tubo.db").c_str(), 0666), 0);
             setOption("DBName", "tubo.db");
         },
         false,
         [] {},
         {false, "No se puede asegurar que la base de datos " + regexLiteral(m_dir + "tubo.db")
                     + " se use en una sola copia de la Aplicación: no es un archivo de base de"
                       " datos\\. Revise DBPath y DBName en Trivox\\.INI\\."},
         corre},
        {"database the other user may not write",
         [&] { ASSERT_EQ(::chmod(base.c_str(), 0640), 0); },
         false,
         [] {},
         corre,
         {false, "No se puede asegurar que la base de datos " + b
                     + " se use en una sola copia de la Aplicación: no tiene permiso para"
                       " escribir en ella\\..*"},
         true},
    };
    const mode_t umaskAntes = ::umask(077);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (!root && (c.otraPrimero || c.otroUsuario)) {
            std::printf("skipped \"%s\": another user's copy or file needs root\n", c.name);
            continue;
        }
        c.prepare();
        std::optional<OtraCopia> primera;
        if (c.otraPrimero) {
            primera.emplace(base);
            ASSERT_TRUE(primera->respondio());
            ASSERT_TRUE(primera->corre()) << primera->texto();
        }
        c.despues();

        bool running = false;
        msg::Message m;
        {
            test_support::Plazo plazo(c.name);
            m = start(&running);
        }
        EXPECT_EQ(running, c.nuestra.corre) << m.text;
        EXPECT_PRED2(coincide, m.text, c.nuestra.patron);

        OtraCopia tardia(base, root);
        EXPECT_TRUE(tardia.respondio()) << "the late copy never answered";
        EXPECT_EQ(tardia.corre(), c.tardia.corre) << tardia.texto();
        EXPECT_PRED2(coincide, tardia.texto(), c.tardia.patron);
        EXPECT_FALSE(tardia.corre() && (running || primera)) << "two copies on one database";
        if (std::filesystem::exists(victima)) {
            EXPECT_TRUE(readFileText(victima) == texto) << "written through a link";
        }

        tardia.termina();
        primera.reset();
        m_window.reset();
        app_state().gdbBase.reset();
        QDir::setCurrent(m_cwd);
        setOption("DBPath", m_dir);
        setOption("DBName", famdb::kDatabaseName);
        ASSERT_EQ(::chmod(base.c_str(), 0660), 0);
        ASSERT_EQ(::chmod(m_dir.c_str(), 02770), 0);
        for (const std::string &resto : {registro, victima, base + "-wal", base + "-shm",
                                         m_dir + "otra.db", m_dir + "tubo.db"})
            std::filesystem::remove(resto);
        std::filesystem::remove_all(m_dir + "copia");
    }
    ::umask(umaskAntes);
}

// ADMIN edits a return in this process under umask 077; CONTADOR starts a copy of his own,
// with his own settings and runtime folder, on the same database. That copy is refused, with a
// message and a status, before it touches anything or shows any other window, and ADMIN's next
// save stores what it stored before.
TEST_F(StartupTest, ASecondUserCopyOnTheDatabaseNeverTouchesTheFirstOnesWork)
{
    m_family->open();
    ASSERT_EQ(m_family->installModule(test_support::kOneTransferDefinition).failures, 0);
    ASSERT_TRUE(m_family->addDemoAnnexes());
    m_family->close();
    const std::string base = m_dir + famdb::kDatabaseName;

    Host host;
    ASSERT_TRUE(host.ready() && Host::waitForHost());
    const mode_t umaskAntes = ::umask(077);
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

    // CONTADOR is the same Unix user, then a Unix user of his own under umask 002 while ADMIN
    // runs under 077, both sharing the family's folder through its group.
    const struct {
        const char *name;
        bool otroUsuario;
    } cases[] = {{"the same Unix user", false}, {"another Unix user", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.otroUsuario && ::geteuid() != 0) {
            std::printf("skipped \"%s\": changing the uid needs root\n", c.name);
            continue;
        }
        const std::string cuenta = m_dir + (c.otroUsuario ? "beto/" : "contador/");
        const std::string settings = cuenta + "ini/";
        const std::string runtime = cuenta + "run";
        std::filesystem::create_directories(settings);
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
        if (c.otroUsuario) {
            compartirConLaOficina(m_dir, base);
            for (const auto &entry : std::filesystem::recursive_directory_iterator(cuenta))
                ASSERT_EQ(::chown(entry.path().c_str(), kOtraPersona, kGrupoOficina), 0);
            ASSERT_EQ(::chown(cuenta.c_str(), kOtraPersona, kGrupoOficina), 0);
            env.insert("HOME", QString::fromStdString(cuenta));
            contador.setChildProcessModifier([] {
                const gid_t grupos[] = {kGrupoOficina};
                if (::setgroups(1, grupos) != 0 || ::setgid(kGrupoOficina) != 0
                    || ::setuid(kOtraPersona) != 0)
                    ::_exit(2);
                ::umask(002);
            });
        }
        contador.setProcessEnvironment(env);
        contador.start(QString::fromStdString(buildDir() + "/app/rentform"));
        ASSERT_TRUE(contador.waitForStarted(5000));
        // Under the main window's caption, as the only window it shows (this process draws
        // offscreen).
        const std::string titulo = kTituloVentana;
        const bool told = Host::waitFor(
            [&] { return contador.state() == QProcess::NotRunning || anyWindowNamed(titulo); });
        EXPECT_TRUE(told && anyWindowNamed(titulo)) << "the second copy said nothing";
        EXPECT_EQ(countWindowsNamed(titulo), 1);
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
    ::umask(umaskAntes);
}

TEST_F(StartupTest, ASecondCopyWithoutTheHostGetsTheHostMessage)
{
    InstanceLock primera("rentform");
    ASSERT_TRUE(primera.acquire());
    const msg::Message m = start();
    EXPECT_EQ(m.text, "Debe ejecutar este módulo desde el Velmorin del ZRV");
}

// A database another program holds exclusively is "bloqueda"; one the user may not write is
// told as such, whatever lets this user take its lock.
TEST_F(StartupTest, RefusedOnALockedDatabase)
{
    Host host;
    ASSERT_TRUE(host.ready() && Host::waitForHost());
    const std::string base = m_dir + famdb::kDatabaseName;
    sqlite3 *holder = nullptr;
    ASSERT_EQ(sqlite3_open(base.c_str(), &holder), SQLITE_OK);
    const struct {
        const char *name;
        std::function<void()> lock;
        std::function<void()> unlock;
        std::string text;
    } cases[] = {
        {"held exclusively by another program",
         [&] {
             ASSERT_EQ(sqlite3_exec(holder, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;",
                                    nullptr, nullptr, nullptr),
                       SQLITE_OK);
         },
         [&] { sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr); },
         " 3051- Base esta bloqueda"},
        {"read-only", [&] { ASSERT_EQ(::chmod(base.c_str(), 0444), 0); },
         [&] { ASSERT_EQ(::chmod(base.c_str(), 0644), 0); },
         "No tiene permiso para escribir en la base de datos '" + base
             + "'. Pida al administrador permiso de lectura y escritura sobre el archivo.\n"
               " 3051"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        c.lock();
        bool running = true;
        const msg::Message m = start(&running);
        c.unlock();
        EXPECT_FALSE(running);
        EXPECT_EQ(m.text, c.text);
        EXPECT_EQ(m.title, "Error de Conección");
        EXPECT_EQ(m.icon, msg::Icon::None);
        EXPECT_EQ(m.buttons, msg::Buttons::Ok);
        EXPECT_EQ(app_state().gdbBase, nullptr);
        m_window.reset();
        QDir::setCurrent(m_cwd);
    }
    sqlite3_close(holder);
}

// A user who may write the database but not its folder, where the engine makes its log and
// index, would find every write refused: the start refuses it, before the main window shows,
// in the words of the open, naming the file and the folder.
TEST_F(StartupTest, ADatabaseWhoseFolderTheUserMayNotWriteIsRefusedAtStart)
{
    AppState &st = app_state();
    st.gsSysPath = m_dir;
    st.gsBaseDatos = m_dir + famdb::kDatabaseName;
    ASSERT_EQ(::chmod(st.gsBaseDatos.c_str(), 0666), 0);
    ASSERT_EQ(::chmod(m_dir.c_str(), 0755), 0);
    const auto said = test_support::asAnotherUser([] {
        msg::Script script;
        std::unique_ptr<DatabaseLock> bloqueo;
        bool mostrada = false;
        std::string out = fAbreBaseDatos(bloqueo, [&] { mostrada = true; }) ? "abierta " : "";
        if (mostrada)
            out += "ventana mostrada ";
        for (const msg::Message &m : script.shown())
            out += m.title + ": " + m.text;
        return out;
    });
    if (!said)
        GTEST_SKIP() << "another user's start needs root to change its uid";
    EXPECT_EQ(*said, "Error de Conección: No tiene permiso para escribir en la base de datos '"
                         + st.gsBaseDatos + "': no puede crear en su carpeta " + m_dir
                         + " los archivos -wal y -shm, donde se guardan sus cambios. Pida al"
                           " administrador permiso de escritura sobre la carpeta.\n 3051");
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

// Something else planted under the workgroup file's name is named in the open's refusal.
TEST_F(StartupTest, AWorkgroupFileThatIsNoFileIsNamedInTheRefusal)
{
    Host host;
    ASSERT_TRUE(host.ready() && Host::waitForHost());
    const std::string grupo = m_dir + "Trivox.MDW";
    std::filesystem::rename(grupo, m_dir + "guardado.mdw");
    for (const auto &c : test_support::notAFileKinds()) {
        SCOPED_TRACE(c.name);
        c.plant(grupo);
        bool running = true;
        msg::Message m;
        {
            test_support::Plazo plazo(c.name);
            m = start(&running);
        }
        EXPECT_FALSE(running);
        EXPECT_EQ(m.text, "El archivo de información del grupo de trabajo " + grupo
                              + " no es un archivo común (es una carpeta, una tubería o un"
                                " dispositivo).\n 3028");
        EXPECT_EQ(m.title, "Error de Conección");
        QDir::setCurrent(m_cwd);
        std::filesystem::remove_all(grupo);
    }
    std::filesystem::rename(m_dir + "guardado.mdw", grupo);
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

// Without a settings file that can be read the start names the file looked for and how to
// point at another, and never waits on a pipe planted under its name.
TEST_F(StartupTest, ASettingsFileThatCannotBeReadIsNamed)
{
    Host host;
    ASSERT_TRUE(host.ready() && Host::waitForHost());
    const std::string otra = m_dir + "otra/";
    std::filesystem::create_directory(otra);
    ::setenv("TRIVOX_WINDIR", otra.c_str(), 1);
    const std::string como = " Indique la carpeta que lo contiene en la variable de entorno"
                             " TRIVOX_WINDIR (por ejemplo TRIVOX_WINDIR=/ruta/de/la/familia/);"
                             " sin ella se busca en ~/.config/trivox/.";
    const struct {
        const char *name;
        std::function<void()> prepare;
        std::string text;
    } cases[] = {
        {"missing", [] {}, "No se encuentra el archivo de configuración " + otra + "Trivox.INI."},
        {"a pipe", [&] { ASSERT_EQ(::mkfifo((otra + "trivox.ini").c_str(), 0600), 0); },
         "El archivo de configuración " + otra
             + "trivox.ini no es un archivo común (es una carpeta, una tubería o un"
               " dispositivo)."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        bool running = true;
        const msg::Message m = start(&running);
        EXPECT_FALSE(running);
        EXPECT_EQ(m.text, c.text + como);
        EXPECT_EQ(m.title, "Error al ejecutar el módulo");
        EXPECT_EQ(app_state().gdbBase, nullptr);
    }
    m_family->pointSettingsHere();
}

// A database that another copy holds, put in place between the check before the open and the
// open itself: the lock is taken again once the file is open, and the start refused.
TEST_F(StartupTest, ADatabaseHeldThatAppearsBeforeTheOpenIsRefused)
{
    Host host;
    ASSERT_TRUE(host.ready() && Host::waitForHost());
    const std::string base = m_dir + famdb::kDatabaseName;
    std::filesystem::rename(base, base + ".aparte");
    DatabaseLock otra(base);
    // The start writes SystemDB into the settings just before the open.
    gAntesDeRenombrar = [&] {
        std::filesystem::rename(base + ".aparte", base);
        ASSERT_EQ(otra.acquire(), DatabaseLock::Result::Held);
    };
    bool running = true;
    const msg::Message m = start(&running);
    gAntesDeRenombrar = nullptr;
    ASSERT_TRUE(otra.held()) << "the database never appeared";
    EXPECT_FALSE(running);
    EXPECT_PRED2(coincide, m.text, yaAbierta(regexLiteral(base), userName()));
    EXPECT_EQ(app_state().gdbBase, nullptr);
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

// Started for real beside the host, the program shows its main window and ends. Its own
// start-up runs the step that the tests' application runs: its screens show with their look and
// the toolkit's texts in Spanish, as a probe preloaded into it tells once its event loop turns.
// What the probe preloaded into a program told on its output ("name: value" lines); the
// program's own lines ("ready") stay out.
std::map<std::string, std::string> toldByTheProbe(const QByteArray &output)
{
    std::map<std::string, std::string> told;
    for (const QString &line : QString::fromUtf8(output).split('\n', Qt::SkipEmptyParts)) {
        const qsizetype colon = line.indexOf(QLatin1String(": "));
        if (colon > 0)
            told[line.left(colon).toStdString()] = line.mid(colon + 2).toStdString();
    }
    return told;
}

std::string sessionValue(const QProcessEnvironment &env, const char *name)
{
    return env.contains(name) ? env.value(name).toStdString() : "(sin valor)";
}

std::string probePath()
{
    return buildDir() + "/tests/shell/start_up_probe.so";
}

TEST_F(StartupTest, TheProgramStartsBesideTheHostAndEnds)
{
    Host host;
    ASSERT_TRUE(host.ready() && Host::waitForHost());
    QProcess rentform;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("RENTFORM_QUIT_WHEN_SHOWN", "1");
    env.insert("LD_PRELOAD", QString::fromStdString(probePath()));
    rentform.setProcessEnvironment(env);
    rentform.start(QString::fromStdString(buildDir() + "/app/rentform"));
    ASSERT_TRUE(rentform.waitForFinished(20000));
    EXPECT_EQ(rentform.exitCode(), 0) << rentform.readAllStandardError().toStdString();
    EXPECT_EQ(profile::GetPrivateProfileString("Options", "SystemDB", "", "Trivox.INI"),
              m_dir + "Trivox.MDW");

    std::map<std::string, std::string> ours = how_shown::ofThisProgram();
    EXPECT_EQ(ours["estilo de base"], "fusion");
    EXPECT_EQ(ours["Cancel"], "Cancelar");
    for (const char *name : {"QT_STYLE_OVERRIDE", "QT_QPA_PLATFORMTHEME"})
        ours[name] = sessionValue(env, name);
    EXPECT_EQ(toldByTheProbe(rentform.readAllStandardOutput()), ours);
}

// A dark colour scheme, a platform theme and a style override of the clerk's session: the
// program and the host show their screens in the style and colours they were laid out for,
// print nothing of it, and hand the session's own settings on to what they start (the help
// viewer).
TEST_F(StartupTest, TheProgramsKeepTheirLookWhateverTheDesktopsSchemeAndStyle)
{
    const std::string config = m_dir + "escritorio";
    std::filesystem::create_directories(config);
    ASSERT_TRUE(test_support::writeDarkKdeglobals(config));
    const std::map<std::string, std::string> ours = how_shown::ofThisProgram();
    const struct {
        const char *name;
        std::vector<std::pair<const char *, const char *>> session;
    } sessions[] = {
        {"a dark Plasma desktop, the Windows style",
         {{"XDG_CURRENT_DESKTOP", "KDE"},
          {"KDE_SESSION_VERSION", "5"},
          {"QT_STYLE_OVERRIDE", "Windows"}}},
        {"its theme named, a style that is not installed",
         {{"XDG_CURRENT_DESKTOP", "KDE"},
          {"KDE_SESSION_VERSION", "5"},
          {"QT_QPA_PLATFORMTHEME", "kde"},
          {"QT_STYLE_OVERRIDE", "Breeze"}}},
        {"a dark GNOME desktop through the toolkit's GTK theme plugin",
         {{"XDG_CURRENT_DESKTOP", "GNOME"},
          {"QT_QPA_PLATFORMTHEME", "gtk3"},
          {"GTK_THEME", "Adwaita:dark"},
          {"QT_STYLE_OVERRIDE", "windows"}}},
    };
    for (const auto &s : sessions) {
        SCOPED_TRACE(s.name);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("XDG_CONFIG_HOME", QString::fromStdString(config));
        env.insert("LD_PRELOAD", QString::fromStdString(probePath()));
        for (const char *name : {"QT_STYLE_OVERRIDE", "QT_QPA_PLATFORMTHEME"})
            env.remove(name);
        for (const auto &[name, value] : s.session)
            env.insert(name, value);

        QProcess host;
        host.setProcessEnvironment(env);
        host.start(QString::fromStdString(buildDir() + "/host/kalvari-host"),
                   {QStringLiteral("--ready")});
        ASSERT_TRUE(host.waitForStarted(5000));
        QByteArray hostOutput;
        while (!hostOutput.contains("ready") && host.waitForReadyRead(20000))
            hostOutput += host.readAllStandardOutput();
        ASSERT_TRUE(Host::waitForHost()) << host.readAllStandardError().toStdString();

        QProcess rentform;
        env.insert("RENTFORM_QUIT_WHEN_SHOWN", "1");
        rentform.setProcessEnvironment(env);
        rentform.start(QString::fromStdString(buildDir() + "/app/rentform"));
        ASSERT_TRUE(rentform.waitForFinished(20000));
        EXPECT_EQ(rentform.exitCode(), 0);
        EXPECT_EQ(rentform.readAllStandardError().toStdString(), "");
        std::map<std::string, std::string> expected = ours;
        for (const char *name : {"QT_STYLE_OVERRIDE", "QT_QPA_PLATFORMTHEME"})
            expected[name] = sessionValue(env, name);
        EXPECT_EQ(toldByTheProbe(rentform.readAllStandardOutput()), expected);

        host.terminate();
        ASSERT_TRUE(host.waitForFinished(10000));
        EXPECT_EQ(host.readAllStandardError().toStdString(), "");
        const std::map<std::string, std::string> hostTold = toldByTheProbe(hostOutput);
        for (const char *name : {"estilo de base", "colores", "colores de una casilla"})
            EXPECT_EQ(hostTold.count(name) ? hostTold.at(name) : "", ours.at(name)) << name;
        for (const char *name : {"QT_STYLE_OVERRIDE", "QT_QPA_PLATFORMTHEME"})
            EXPECT_EQ(hostTold.count(name) ? hostTold.at(name) : "", expected.at(name)) << name;
    }
}

// A copy that must not start: its refusal `titulo` shows and no main window does; `mientras`
// looks at what stands while the refusal shows; closed, the copy ends with status 1.
void esperaRechazo(QProcess &rentform, const std::string &titulo,
                   const std::function<void()> &mientras = {})
{
    Host::waitFor([&] {
        return rentform.state() == QProcess::NotRunning || anyWindowNamed(titulo)
               || anyWindowNamed(kTituloVentana);
    });
    const bool said = anyWindowNamed(titulo);
    EXPECT_FALSE(anyWindowNamed(kTituloVentana));
    if (mientras)
        mientras();
    closeWindowNamed(titulo);
    if (!rentform.waitForFinished(20000)) {
        rentform.kill();
        rentform.waitForFinished(3000);
        ADD_FAILURE() << "the copy kept running";
    }
    EXPECT_TRUE(said) << "the copy said nothing: "
                      << rentform.readAllStandardError().toStdString();
    EXPECT_EQ(rentform.exitCode(), 1);
}

// The toolkit makes a missing $XDG_RUNTIME_DIR as it starts: the program looks at the folder
// before, so a folder named but not there still refuses the start, and no main window shows.
TEST_F(StartupTest, TheProgramRefusesARuntimeFolderNamedButNotThere)
{
    Host host;
    ASSERT_TRUE(host.ready() && Host::waitForHost());
    QProcess rentform;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString(m_dir + "no_existe"));
    rentform.setProcessEnvironment(env);
    rentform.start(QString::fromStdString(buildDir() + "/app/rentform"));
    ASSERT_TRUE(rentform.waitForStarted(5000));
    esperaRechazo(rentform, mensajes::kTituloModulo);
}

// Showing that refusal starts the toolkit, which makes a missing runtime folder: the refused
// start leaves nothing behind (neither the folder named nor the toolkit's own), so the same
// command is refused again.
TEST_F(StartupTest, ARefusedStartLeavesNoRuntimeFolderBehind)
{
    Host host;
    ASSERT_TRUE(host.ready() && Host::waitForHost());
    const std::string missing = m_dir + "no_existe";
    const std::string temporal = m_dir + "tmp";
    std::filesystem::create_directory(temporal);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString(missing));
    env.insert("TMPDIR", QString::fromStdString(temporal));
    const std::string titulo = mensajes::kTituloModulo;
    for (const char *vez : {"first start", "same command again"}) {
        SCOPED_TRACE(vez);
        QProcess rentform;
        rentform.setProcessEnvironment(env);
        rentform.start(QString::fromStdString(buildDir() + "/app/rentform"));
        ASSERT_TRUE(rentform.waitForStarted(5000));
        esperaRechazo(rentform, titulo, [&] {
            EXPECT_FALSE(std::filesystem::exists(missing)) << "made while the refusal shows";
        });
        EXPECT_FALSE(std::filesystem::exists(missing));
        EXPECT_TRUE(std::filesystem::is_empty(temporal));
    }
}

// The toolkit folders of `program` in /tmp that the running process `pid` holds open: the ones
// it made, whatever other copies (of other tests, of other users) make meanwhile.
std::set<std::string> toolkitFoldersOf(qint64 pid, const std::string &program)
{
    std::set<std::string> held;
    const std::string prefix = "/tmp/" + program + "-toolkit-";
    std::error_code ec;
    for (std::filesystem::directory_iterator it("/proc/" + std::to_string(pid) + "/fd", ec), end;
         !ec && it != end; it.increment(ec)) {
        std::error_code gone; // a descriptor closed meanwhile
        const std::string target = std::filesystem::read_symlink(it->path(), gone).string();
        if (target.rfind(prefix, 0) == 0)
            held.insert(target);
    }
    return held;
}

// A copy's environment on the display with $XDG_RUNTIME_DIR naming no private folder of the
// user's, one case each; TMPDIR names the empty folder `dir` + "tmp", and the folders named
// are made in `dir` ("ajena" another user's, where the test runs as root).
std::vector<std::pair<std::string, QProcessEnvironment>> unusableRuntimes(const std::string &dir)
{
    const std::string temporal = dir + "tmp";
    const std::string ajena = dir + "ajena";
    const std::string abierta = dir + "abierta";
    std::filesystem::create_directory(temporal);
    std::filesystem::create_directory(ajena);
    std::filesystem::create_directory(abierta);
    EXPECT_EQ(::chmod(abierta.c_str(), 0755), 0);
    std::vector<std::pair<std::string, std::optional<std::string>>> runtimes = {
        {"unset", std::nullopt},
        {"empty", std::string()},
        {"not there", dir + "no_existe"},
        {"the user's own folder open to others (0755)", abierta},
    };
    if (::geteuid() != 0)
        std::printf("skipped \"another user's folder\": giving a folder away needs root\n");
    else if (::chown(ajena.c_str(), 65534, 65534) == 0)
        runtimes.emplace_back("another user's folder", ajena);
    else
        ADD_FAILURE() << "could not give " << ajena << " away";
    std::vector<std::pair<std::string, QProcessEnvironment>> cases;
    for (const auto &[name, runtime] : runtimes) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("TMPDIR", QString::fromStdString(temporal));
        if (runtime)
            env.insert("XDG_RUNTIME_DIR", QString::fromStdString(*runtime));
        else
            env.remove("XDG_RUNTIME_DIR");
        cases.emplace_back(name, env);
    }
    return cases;
}

// Whatever $XDG_RUNTIME_DIR says, a refused start leaves nothing in the temporary folder: the
// toolkit works in a private folder of the run, which goes with it.
TEST_F(StartupTest, ARefusedStartLeavesNothingWhateverTheRuntimeFolder)
{
    // Where the lock goes without the variable; the run takes away what it made.
    const std::string sinVariable = "/tmp/rentform-" + std::to_string(::getuid());
    const bool habia = std::filesystem::exists(std::filesystem::symlink_status(sinVariable));
    for (const auto &[name, env] : unusableRuntimes(m_dir)) {
        SCOPED_TRACE(name);
        // No host window: refused before it looks for another copy.
        QProcess rentform;
        rentform.setProcessEnvironment(env);
        rentform.start(QString::fromStdString(buildDir() + "/app/rentform"));
        ASSERT_TRUE(rentform.waitForStarted(5000));
        std::set<std::string> held;
        esperaRechazo(rentform, "Error al ejecutar el módulo",
                      [&] { held = toolkitFoldersOf(rentform.processId(), "rentform"); });
        EXPECT_TRUE(std::filesystem::is_empty(m_dir + "tmp"));
        EXPECT_EQ(held.size(), 1u);
        for (const std::string &folder : held)
            EXPECT_FALSE(std::filesystem::exists(folder)) << folder;
        EXPECT_TRUE(std::filesystem::is_empty(m_dir + "ajena"));
        EXPECT_TRUE(std::filesystem::is_empty(m_dir + "abierta"));
    }
    if (!habia)
        std::filesystem::remove_all(sinVariable);
}

// The host stand-in takes its runtime folder as the program does: whatever $XDG_RUNTIME_DIR
// says, the toolkit says nothing in English about it and works in a private folder of the run,
// which goes with it when it is ended; nothing else is made in the temporary folder.
TEST_F(StartupTest, TheHostStandInLeavesNothingWhateverTheRuntimeFolder)
{
    // Where a lock would go; the toolkit's own folder would go under TMPDIR.
    const std::string lockFolder = "/tmp/kalvari-host-" + std::to_string(::getuid());
    const bool there = std::filesystem::exists(std::filesystem::symlink_status(lockFolder));
    for (const auto &[name, env] : unusableRuntimes(m_dir)) {
        SCOPED_TRACE(name);
        QProcess host;
        host.setProcessEnvironment(env);
        host.start(QString::fromStdString(buildDir() + "/host/kalvari-host"),
                   {QStringLiteral("--ready")});
        ASSERT_TRUE(host.waitForStarted(5000));
        QByteArray out;
        while (!out.contains("ready") && host.waitForReadyRead(20000))
            out += host.readAllStandardOutput();
        ASSERT_TRUE(out.contains("ready")) << host.readAllStandardError().toStdString();
        const std::set<std::string> held = toolkitFoldersOf(host.processId(), "kalvari-host");
        EXPECT_EQ(held.size(), 1u);
        host.terminate();
        ASSERT_TRUE(host.waitForFinished(10000));
        EXPECT_EQ(host.readAllStandardError().toStdString(), "");
        for (const std::string &folder : held)
            EXPECT_FALSE(std::filesystem::exists(folder)) << folder;
        if (!there) {
            EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(lockFolder)));
        }
        EXPECT_FALSE(std::filesystem::exists(m_dir + "no_existe"));
        EXPECT_TRUE(std::filesystem::is_empty(m_dir + "tmp"));
        EXPECT_TRUE(std::filesystem::is_empty(m_dir + "ajena"));
        EXPECT_TRUE(std::filesystem::is_empty(m_dir + "abierta"));
    }
}

// Without a display to show its windows on, the program and the host stand-in say what they
// need and end with a status, rather than the toolkit's abort: a display unset or not there,
// whatever platform the session names; on a Wayland desktop, what it lacks is its X server.
// An X server that admits only clients with its cookie, which the programs here lack: its
// refusal ("Authorization required, ...") reaches the client as it connects.
class GuardedDisplay {
public:
    explicit GuardedDisplay(const std::string &folder)
    {
        // One entry of an X authority file: family (local), address, display, name, cookie.
        std::string entry("\x01\x00", 2);
        for (const std::string &field :
             {hostName(), std::string("0"), std::string("MIT-MAGIC-COOKIE-1"),
              std::string(16, '\x5a')}) {
            entry += static_cast<char>(field.size() >> 8);
            entry += static_cast<char>(field.size() & 0xff);
            entry += field;
        }
        const std::string cookies = folder + "cookies";
        std::ofstream(cookies, std::ios::binary) << entry;
        std::string failure;
        m_name = QString::fromLatin1(
            test_support::startXvfb(m_server, failure,
                                    {QStringLiteral("-auth"), QString::fromStdString(cookies)}));
    }
    ~GuardedDisplay()
    {
        m_server.terminate();
        m_server.waitForFinished(3000);
    }
    const QString &name() const { return m_name; }

private:
    QProcess m_server;
    QString m_name;
};

TEST_F(StartupTest, WithoutADisplayTheProgramSaysSoAndEnds)
{
    const std::string elsewhere = ". Ejecútelo en una sesión de escritorio, o entre a esta"
                                  " máquina con ssh -X desde una que la tenga.";
    const std::string xwayland = ". El programa se muestra en X11: en un escritorio Wayland,"
                                 " active XWayland, que define DISPLAY.";
    const GuardedDisplay guarded(m_dir);
    ASSERT_FALSE(guarded.name().isEmpty());
    const std::string refusing = guarded.name().toStdString();
    const struct {
        const char *name;
        std::optional<QString> platform; // nullopt: unset
        std::optional<QString> display;  // nullopt: unset
        bool wayland;                    // a Wayland desktop's session
        std::string why;                 // after "<program> necesita una pantalla gráfica: "
    } cases[] = {
        {"unset", std::nullopt, std::nullopt, false,
         "la variable DISPLAY no está definida" + elsewhere},
        {"empty", std::nullopt, QString(), false,
         "la variable DISPLAY no está definida" + elsewhere},
        {"one that is not there", std::nullopt, QStringLiteral(":4093"), false,
         "no se puede abrir la pantalla \":4093\" que indica la variable DISPLAY" + elsewhere},
        {"Wayland, without XWayland", std::nullopt, std::nullopt, true,
         "la variable DISPLAY no está definida" + xwayland},
        {"Wayland then X11, without XWayland", QStringLiteral("wayland;xcb"), std::nullopt, true,
         "la variable DISPLAY no está definida" + xwayland},
        {"one that refuses the program's cookie", std::nullopt, guarded.name(), false,
         "no se puede abrir la pantalla \"" + refusing + "\" que indica la variable DISPLAY"
             + elsewhere},
    };
    ASSERT_FALSE(std::filesystem::exists("/tmp/.X11-unix/X4093"));
    for (const auto &c : cases) {
        for (const std::string program : {"rentform", "kalvari-host"}) {
            SCOPED_TRACE(std::string(c.name) + ", " + program);
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            if (c.platform)
                env.insert("QT_QPA_PLATFORM", *c.platform);
            else
                env.remove("QT_QPA_PLATFORM");
            env.remove("WAYLAND_DISPLAY");
            env.insert("XAUTHORITY", QString::fromStdString(m_dir + "no-cookies"));
            env.insert("XDG_SESSION_TYPE", c.wayland ? "wayland" : "x11");
            if (c.display)
                env.insert("DISPLAY", *c.display);
            else
                env.remove("DISPLAY");
            QProcess started;
            started.setProcessEnvironment(env);
            started.start(QString::fromStdString(
                buildDir() + (program == "rentform" ? "/app/rentform" : "/host/kalvari-host")));
            ASSERT_TRUE(started.waitForFinished(20000));
            EXPECT_EQ(started.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(started.exitCode(), 1);
            EXPECT_EQ(started.readAllStandardError().toStdString(),
                      program + " necesita una pantalla gráfica: " + c.why + "\n");
        }
    }
}

// A Wayland compositor of the test's own, with no screen, in `runtime`; empty when it cannot
// run here, with `why`.
class Compositor {
public:
    Compositor(const std::string &runtime, std::string &why)
    {
        const QString weston = QStandardPaths::findExecutable(QStringLiteral("weston"));
        const QString plugin = QLibraryInfo::path(QLibraryInfo::PluginsPath)
                               + QStringLiteral("/platforms/libqwayland-generic.so");
        if (weston.isEmpty() || !QFileInfo::exists(plugin)) {
            why = "weston or the toolkit's Wayland plugin is not installed (scripts/install-deps)";
            return;
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime));
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(weston, {QStringLiteral("--backend=headless-backend.so"),
                                 QStringLiteral("--socket=wayland-rentform"),
                                 QStringLiteral("--idle-time=0")});
        const std::string socket = runtime + "/wayland-rentform";
        if (!Host::waitFor([&] {
                return std::filesystem::exists(socket)
                       || m_process.state() == QProcess::NotRunning;
            })
            || m_process.state() == QProcess::NotRunning) {
            why = "weston did not start: " + m_process.readAll().toStdString();
            return;
        }
        m_socket = "wayland-rentform";
    }
    ~Compositor()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(3000);
    }
    const char *socket() const { return m_socket.c_str(); }
    bool running() const { return !m_socket.empty(); }

private:
    QProcess m_process;
    std::string m_socket;
};

// A Wayland desktop with XWayland beside it, as such sessions leave the environment (the
// toolkit's Wayland plugin installed, so left to itself it would pick it): the host and the
// program show their windows on X11, where the program finds the host's, whatever the
// platform list says.
TEST_F(StartupTest, OnAWaylandDesktopTheWindowsShowOnX11)
{
    std::string why;
    const Compositor compositor(m_runtime, why);
    if (!compositor.running())
        GTEST_SKIP() << why;
    for (const std::optional<QString> &platforms :
         {std::optional<QString>(), std::optional<QString>(QStringLiteral("wayland;xcb")),
          std::optional<QString>(QStringLiteral("xcb")),
          std::optional<QString>(QStringLiteral("wayland"))}) {
        SCOPED_TRACE(platforms.value_or(QStringLiteral("(unset)")).toStdString());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_SESSION_TYPE", "wayland");
        env.insert("WAYLAND_DISPLAY", compositor.socket());
        if (platforms)
            env.insert("QT_QPA_PLATFORM", *platforms);
        else
            env.remove("QT_QPA_PLATFORM");
        const Host host({}, env);
        ASSERT_TRUE(host.ready());
        EXPECT_TRUE(Host::waitForHost());
        QProcess rentform;
        rentform.setProcessEnvironment(env);
        rentform.start(QString::fromStdString(buildDir() + "/app/rentform"));
        ASSERT_TRUE(rentform.waitForStarted(5000));
        EXPECT_TRUE(Host::waitFor([&] {
            return anyWindowNamed(kTituloVentana) || rentform.state() == QProcess::NotRunning;
        }));
        EXPECT_TRUE(anyWindowNamed(kTituloVentana));
        EXPECT_FALSE(anyWindowNamed("Error al ejecutar el módulo"));
        closeWindowNamed("Error al ejecutar el módulo");
        rentform.terminate();
        EXPECT_TRUE(rentform.waitForFinished(10000));
        EXPECT_EQ(rentform.readAllStandardError().toStdString(), "");
    }
}

// F1 hands the help file to the desktop's viewer, which starts with the session's own platform
// setting, set or unset, not the one the program's toolkit was started on: a viewer of a
// Wayland desktop shows there. A stand-in viewer on PATH writes down what it was given.
TEST_F(StartupTest, TheHelpViewerGetsTheSessionsOwnPlatformSetting)
{
    const std::string visores = m_dir + "visores/";
    std::filesystem::create_directory(visores);
    const std::string visto = visores + "visto";
    {
        std::ofstream visor(visores + "xdg-open");
        visor << "#!/bin/sh\nprintf '%s|%s' \"${QT_QPA_PLATFORM-(unset)}\" \"$1\" > '" << visto
              << ".tmp' && mv '" << visto << ".tmp' '" << visto << "'\n";
    }
    std::filesystem::permissions(visores + "xdg-open", std::filesystem::perms::owner_all);
    const std::string ayuda = m_dir + "0863/rentform.hlp";
    std::filesystem::create_directories(m_dir + "0863");
    std::ofstream(ayuda) << "ayuda";
    for (const std::optional<QString> &sesion :
         {std::optional<QString>(), std::optional<QString>(QStringLiteral("wayland;xcb"))}) {
        SCOPED_TRACE(sesion.value_or(QStringLiteral("(unset)")).toStdString());
        std::filesystem::remove(visto);
        Host host;
        ASSERT_TRUE(host.ready() && Host::waitForHost());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("PATH", QString::fromStdString(visores) + ":" + env.value("PATH"));
        if (sesion)
            env.insert("QT_QPA_PLATFORM", *sesion);
        else
            env.remove("QT_QPA_PLATFORM");
        QProcess rentform;
        rentform.setProcessEnvironment(env);
        rentform.start(QString::fromStdString(buildDir() + "/app/rentform"));
        ASSERT_TRUE(rentform.waitForStarted(5000));
        EXPECT_TRUE(Host::waitFor([] { return keyboardIsWithWindowNamed(kTituloVentana); }));
        EXPECT_TRUE(typeKeyNamed("F1"));
        EXPECT_TRUE(Host::waitFor([&] { return std::filesystem::exists(visto); }))
            << "no viewer started: " << rentform.readAllStandardError().toStdString();
        EXPECT_EQ(readFileText(visto),
                  sesion.value_or(QStringLiteral("(unset)")).toStdString() + "|file://" + ayuda);
        rentform.terminate();
        EXPECT_TRUE(rentform.waitForFinished(10000));
    }
}

// The toolkit's own options on the command line are no way around the display either: both
// programs show their windows on X11, beside each other, whatever they are given.
TEST_F(StartupTest, TheToolkitsOwnOptionsChangeNothing)
{
    for (const QStringList &options :
         {QStringList{QStringLiteral("-platform"), QStringLiteral("wayland")},
          QStringList{QStringLiteral("--platform"), QStringLiteral("offscreen")},
          QStringList{QStringLiteral("-style"), QStringLiteral("Windows")},
          QStringList{QStringLiteral("-platform"), QStringLiteral("minimal"),
                      QStringLiteral("-display"), QStringLiteral(":4093")}}) {
        SCOPED_TRACE(options.join(' ').toStdString());
        const Host host(options);
        ASSERT_TRUE(host.ready());
        EXPECT_TRUE(Host::waitForHost());
        QProcess rentform;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "xcb");
        rentform.setProcessEnvironment(env);
        rentform.start(QString::fromStdString(buildDir() + "/app/rentform"), options);
        ASSERT_TRUE(rentform.waitForStarted(5000));
        EXPECT_TRUE(Host::waitFor([&] {
            return anyWindowNamed(kTituloVentana) || rentform.state() == QProcess::NotRunning;
        }));
        EXPECT_TRUE(anyWindowNamed(kTituloVentana));
        closeWindowNamed("Error al ejecutar el módulo");
        rentform.terminate();
        EXPECT_TRUE(rentform.waitForFinished(10000));
        EXPECT_EQ(rentform.readAllStandardError().toStdString(), "");
    }
}

// The host stand-in takes every option of the toolkit's, as a host started with the toolkit's
// command line is given them, and shows its window all the same; rentform finds it there.
TEST_F(StartupTest, TheHostTakesEveryOptionOfTheToolkitsAndShowsItsWindow)
{
    const std::vector<QStringList> options = {
        {"-style", "Windows"},
        {"--style=Windows"},
        {"-stylesheet", "oscuro.qss"},
        {"-platform", "wayland"},
        {"-platformpluginpath", "/nada"},
        {"-platformtheme", "gtk3"},
        {"-plugin", "evdevkeyboard"},
        {"-qwindowgeometry", "100x100+0+0"},
        {"-qwindowicon", "icono.png"},
        {"-qwindowtitle", "Otro"},
        {"-geometry", "100x100+0+0"},
        {"-title", "Otro"},
        {"-icon", "icono.png"},
        {"-display", ":4093"},
        {"-name", "otro"},
        {"-session", "sesion"},
        {"-qmljsdebugger", "port:3768"},
        {"-reverse"},
        {"-widgetcount"},
        {"-nograb"},
        {"-dograb"},
        {"-sync"},
    };
    for (const QStringList &given : options) {
        SCOPED_TRACE(given.join(' ').toStdString());
        const Host host(given);
        EXPECT_TRUE(host.ready() && Host::waitForHost());
    }
}

// Started by hand, the host stand-in writes nothing on the terminal: its "ready" goes only to a
// caller that asks for it. Asked for help, or given an option it does not know or one without
// its value, it answers in Spanish and offers only the options it reads.
TEST_F(StartupTest, TheHostSaysOnlyWhatItIsAskedInSpanish)
{
    const QString program = QString::fromStdString(buildDir() + "/host/kalvari-host");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "xcb");
    {
        QProcess host;
        host.setProcessEnvironment(env);
        host.start(program);
        ASSERT_TRUE(host.waitForStarted(5000));
        EXPECT_TRUE(Host::waitForHost());
        host.terminate();
        ASSERT_TRUE(host.waitForFinished(10000));
        EXPECT_EQ(host.readAllStandardOutput().toStdString(), "");
        EXPECT_EQ(host.readAllStandardError().toStdString(), "");
    }
    const std::string seeHelp = " (kalvari-host --help muestra las que lee).\n";
    const struct {
        QStringList arguments;
        int status;
        std::string error;
    } cases[] = {
        {{"--help"}, 0, ""},
        {{"-h"}, 0, ""},
        {{"--caption", "Otro", "--help"}, 0, ""},
        {{"--help-all"}, 2, "kalvari-host: no conoce la opción \"--help-all\"" + seeHelp},
        {{"-x"}, 2, "kalvari-host: no conoce la opción \"-x\"" + seeHelp},
        {{"--hidden", "--visible"},
         2,
         "kalvari-host: no conoce la opción \"--visible\"" + seeHelp},
        {{"--caption"}, 2, "kalvari-host: a la opción \"--caption\" le falta su valor" + seeHelp},
        {{"--ready=1"}, 2, "kalvari-host: la opción \"--ready=1\" no lleva valor" + seeHelp},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        QProcess host;
        host.setProcessEnvironment(env);
        host.start(program, c.arguments);
        ASSERT_TRUE(host.waitForFinished(10000));
        EXPECT_EQ(host.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(host.exitCode(), c.status);
        EXPECT_EQ(host.readAllStandardError().toStdString(), c.error);
        const std::string out = host.readAllStandardOutput().toStdString();
        if (c.status != 0) {
            EXPECT_EQ(out, "");
            continue;
        }
        EXPECT_TRUE(out.starts_with("Uso: kalvari-host [--caption TEXTO] [--hidden] [--ready]\n"))
            << out;
        // The options offered, one a line: those it reads, and nothing of the toolkit's.
        std::vector<std::string> offered;
        for (const QString &line : QString::fromStdString(out).split('\n'))
            if (line.startsWith(QLatin1String("  -")))
                offered.push_back(line.trimmed().section(QLatin1String("  "), 0, 0).toStdString());
        EXPECT_EQ(offered, (std::vector<std::string>{"--caption TEXTO", "--hidden", "--ready",
                                                     "-h, --help"}));
    }
}

// run.sh on a tree of stand-ins (installing, building and preparing the demo do nothing; the
// program says it ran) beside the real host: it refuses a platform list only where its first
// entry, by its name before any options, shows no window, saying why once, and the host's
// "ready", which is for the tests, never reaches the terminal.
TEST_F(StartupTest, RunShRefusesOnlyAPlatformThatShowsNoWindow)
{
    namespace fs = std::filesystem;
    const fs::path tree = m_dir + "tree";
    for (const char *folder : {"scripts", "build/host", "build/app"})
        fs::create_directories(tree / folder);
    fs::copy_file(fs::path(SHELL_TEST_FIXTURES) / "../../run.sh", tree / "run.sh");
    const auto script = [&](const char *name, const std::string &body) {
        std::ofstream(tree / name) << "#!/bin/sh\n" << body << "\n";
        fs::permissions(tree / name, fs::perms::owner_all);
    };
    for (const char *step : {"scripts/install-deps", "scripts/build", "scripts/demo"})
        script(step, "exit 0");
    script("build/app/rentform", "echo rentform ran");
    fs::create_symlink(buildDir() + "/host/kalvari-host", tree / "build/host/kalvari-host");

    const struct {
        const char *platforms;
        bool shows;
    } cases[] = {
        {"offscreen", false},    {"minimal", false},        {"offscreen:fontengine=x", false},
        {"minimal;xcb", false},  {"offscreenx", true},      {"minimalegl", true},
        {"xcb;offscreen", true}, {"wayland;minimal", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.platforms);
        QProcess run;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", c.platforms);
        run.setProcessEnvironment(env);
        run.start(QStringLiteral("bash"), {QString::fromStdString((tree / "run.sh").string())});
        ASSERT_TRUE(run.waitForFinished(60000));
        const std::string out = run.readAllStandardOutput().toStdString();
        const std::string err = run.readAllStandardError().toStdString();
        if (c.shows) {
            EXPECT_EQ(run.exitCode(), 0) << err;
            EXPECT_EQ(out, "rentform ran\n");
            EXPECT_EQ(err, "");
        } else {
            const std::string why = "QT_QPA_PLATFORM is \"" + std::string(c.platforms)
                                    + "\", which shows no window: unset it.";
            EXPECT_EQ(run.exitCode(), 1);
            EXPECT_EQ(out, "");
            // Said once, before the build.
            EXPECT_EQ(err,
                      why + " This run installs, builds and prepares the demo, then stops.\n");
        }
    }
}

// The suite's display has no window manager to give the keyboard to a window as it opens: the
// main window takes it itself, so that the clerk's first keys (Alt+D) reach its menus.
TEST_F(StartupTest, TheMainWindowHasTheKeyboardWithoutAWindowManager)
{
    Host host;
    ASSERT_TRUE(host.ready() && Host::waitForHost());
    QProcess rentform;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "xcb");
    rentform.setProcessEnvironment(env);
    rentform.start(QString::fromStdString(buildDir() + "/app/rentform"));
    ASSERT_TRUE(rentform.waitForStarted(5000));
    EXPECT_TRUE(Host::waitFor([] { return anyWindowNamed(kTituloVentana); }));
    EXPECT_TRUE(Host::waitFor([] { return keyboardIsWithWindowNamed(kTituloVentana); }));
    rentform.terminate();
    EXPECT_TRUE(rentform.waitForFinished(10000));
}

} // namespace
