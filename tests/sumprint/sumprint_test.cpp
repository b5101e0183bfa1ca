#include "sumprint/espera.h"
#include "sumprint/sumprint.h"

#include "db/connection.h"
#include "platform/dao/fault_points.h"
#include "famdb/famdb.h"
#include "installer/tabload.h"
#include "platform/files/files.h"
#include "platform/msg/msgbox.h"
#include "platform/profile/profile.h"
#include "platform/runtime/instance_lock.h"
#include "tests/support/demo_family.h"
#include "tests/support/disk_faults.h"
#include "tests/support/kill_steps.h"
#include "tests/support/next_call.h"
#include "tests/support/log_capture.h"
#include "tests/support/not_a_file.h"
#include "tests/support/plain_sqlite.h"
#include "tests/support/program_run.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cstdarg>
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>
#include <set>
#include <sstream>
#include <streambuf>

// A disk under the program's own file writes (the engine writes its files otherwise): full, or
// failing to flush a folder.
namespace disco {
bool lleno = false;
bool carpetaSinVolcar = false;
bool rptLlenoUnaVez = false; // the next write into a file of the report folder meets a full disk
// Run once, as the trace is opened the second time: between the run's two reads of the header.
std::function<void()> entreLasLecturas;
int trazas = 0;

bool enRpt(int fd)
{
    char ruta[4096] = {};
    const std::string enlace = "/proc/self/fd/" + std::to_string(fd);
    return ::readlink(enlace.c_str(), ruta, sizeof ruta - 1) > 0
           && std::string_view(ruta).find("/RPT/") != std::string_view::npos;
}

} // namespace disco

using test_support::nextCall;

extern "C" ssize_t write(int fd, const void *data, size_t size)
{
    test_support::kill_steps::stepIn(fd);
    if (disco::rptLlenoUnaVez && disco::enRpt(fd)) {
        disco::rptLlenoUnaVez = false;
        errno = ENOSPC;
        return -1;
    }
    struct stat st;
    if (disco::lleno && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        errno = ENOSPC;
        return -1;
    }
    return nextCall<ssize_t (*)(int, const void *, size_t)>("write")(fd, data, size);
}

extern "C" int open(const char *path, int flags, ...)
{
    mode_t mode = 0;
    if (flags & (O_CREAT | __O_TMPFILE)) {
        va_list args;
        va_start(args, flags);
        mode = static_cast<mode_t>(va_arg(args, int));
        va_end(args);
    }
    if (disco::entreLasLecturas && std::string_view(path).ends_with("/Trace.txt")
        && ++disco::trazas == 2) {
        const std::function<void()> accion = std::move(disco::entreLasLecturas);
        disco::entreLasLecturas = nullptr;
        accion();
    }
    return nextCall<int (*)(const char *, int, mode_t)>("open")(path, flags, mode);
}

extern "C" int fsync(int fd)
{
    test_support::kill_steps::stepIn(fd);
    struct stat st;
    if (disco::carpetaSinVolcar && ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        errno = EIO;
        return -1;
    }
    return nextCall<int (*)(int)>("fsync")(fd);
}

namespace {

using sumprint::Sumprint;

const std::string kDemoArg = "0620451789032    08632003001X0000123";
const std::string kDemoBase = "08632003001X0000123";

std::vector<std::string> lines(const std::string &path)
{
    const std::optional<std::string> text = files::readText(path);
    std::vector<std::string> out;
    if (!text)
        return out;
    std::size_t pos = 0;
    while (pos < text->size()) {
        const std::size_t end = text->find("\r\n", pos);
        EXPECT_NE(end, std::string::npos) << "line without CR LF in " << path;
        if (end == std::string::npos)
            break;
        out.push_back(text->substr(pos, end - pos));
        pos = end + 2;
    }
    return out;
}

namespace fs = std::filesystem;

// A demo family with the module's tables in a fresh folder, its settings in force.
class SumprintTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_family.open();
        m_family.createModuleTables();
        m_family.close();
    }

    // The program's own connection, for the writer and the renderer.
    Sumprint &abierto()
    {
        if (m_s.gdbBase)
            return m_s;
        EXPECT_TRUE(m_s.pLeeConfiguracion());
        std::tm t{};
        t.tm_mday = 5;
        t.tm_mon = 3;
        t.tm_year = 104;
        t.tm_hour = 9;
        t.tm_min = 7;
        t.tm_sec = 3;
        m_s.ahora = t;
        return m_s;
    }

    void exec(const std::string &sql, const dao::Params &params = {})
    {
        abierto().gdbBase->Execute(sql, params);
    }

    void setUser(const std::string &user)
    {
        ASSERT_TRUE(
            profile::WritePrivateProfileString("Options", "SysUser", user, dir() + "Trivox.INI"));
    }

    int spoolRows(const std::string &codRep)
    {
        auto db = db::openShared(dir(), dir() + famdb::kDatabaseName);
        auto rs = db->OpenRecordset("SELECT count(*) FROM SPOOL WHERE CodRep=?",
                                    {dao::Value(codRep)});
        const int n = static_cast<int>(rs->field(0).toInt());
        rs->Close();
        db->Close();
        return n;
    }

    std::string dir() const { return m_family.dir(); }
    std::string rpt(const std::string &name) const { return dir() + "RPT/" + name; }

    test_support::ScopedEnv m_user{"TRIVOX_DBUSER", nullptr};
    test_support::ScopedEnv m_password{"TRIVOX_DBPASSWORD", nullptr};
    test_support::DemoFamily m_family{"sumprint_test"};
    test_support::ScopedEnv m_windir{"TRIVOX_WINDIR", m_family.dir().c_str()};
    test_support::ScopedEnv m_runtime{"XDG_RUNTIME_DIR", m_family.dir().c_str()};
    Sumprint m_s;
};

// ---------------------------------------------------------------------------------------
// Command line and helpers

TEST(SumprintArgument, CutByFixedColumns)
{
    const struct {
        std::string text;
        std::string tip, doc, form, periodo, indicador, nc;
    } cases[] = {
        {kDemoArg, "06", "20451789032    ", "0863", "200300", "1", "X0000123"},
        // 30 characters: the NC number keeps two.
        {kDemoArg.substr(0, 30), "06", "20451789032    ", "0863", "200300", "1", "X0"},
        // 40 characters: the last four are ignored.
        {kDemoArg + "ZZZZ", "06", "20451789032    ", "0863", "200300", "1", "X0000123"},
        {"", "", "", "", "", "", ""},
        // Accented letters count one column each, as in the code page.
        {"06ÑANDÚ          08632003121ÁB", "06", "ÑANDÚ          ", "0863", "200312", "1", "ÁB"},
    };
    for (const auto &c : cases) {
        const sumprint::Argumento a = sumprint::fCortaArgumento(c.text);
        EXPECT_EQ(a.tip_doc_d, c.tip) << c.text;
        EXPECT_EQ(a.doc_id_d, c.doc) << c.text;
        EXPECT_EQ(a.formulario, c.form) << c.text;
        EXPECT_EQ(a.periodo, c.periodo) << c.text;
        EXPECT_EQ(a.sIndicador, c.indicador) << c.text;
        EXPECT_EQ(a.sNumeroNC, c.nc) << c.text;
    }
}

TEST(SumprintArgument, MalformedArgumentsAreNamed)
{
    const std::string noTexto = " un carácter que no es texto válido.";
    const struct {
        std::string text;
        bool valid;
        std::string said = {}; // the whole message, where the case fixes it
    } cases[] = {
        {kDemoArg, true},
        {kDemoArg.substr(0, 27), true},
        {kDemoArg.substr(0, 26), false},                 // the period is cut
        {"XX" + kDemoArg.substr(2), false},              // the type is no number
        {"06               08632003001X0000123", false}, // no document number
        {"0620451789032    08632003AB1X0000123", false}, // the period is no number
        {"0620451789032    0863200300/../../x", false},  // the base name leaves its folder
        {"0620451789032    08632003001X00\n0123", false, // a line break
         "El argumento contiene en la columna 32 un carácter de control."},
        {"0620451789032    08632003001X00\xFFZ23", false, // a byte that is no text
         "El argumento contiene en la columna 32" + noTexto},
        {"0620451789032    08632003001X00\xE6\xBC\xA2Z23", false, // a letter of no code page
         "El argumento contiene en la columna 32" + noTexto},
        // An accented letter takes one column: the bad byte after it is in column 33.
        {"0620451789032    08632003001X00\xC3\x91\xFF"
         "23",
         false, "El argumento contiene en la columna 33" + noTexto},
        {"\xFF" + kDemoArg.substr(1), false, "El argumento contiene en la columna 1" + noTexto},
        {kDemoArg.substr(0, 35) + "\xFF", false,
         "El argumento contiene en la columna 36" + noTexto},
        {"0620451789032    08632003001X00\xC3\x91Z23", true}, // a letter of its own
        // Past column 36 nothing is looked at.
        {kDemoArg + "\xFF", true},
        {kDemoArg + "\xE6\xBC\xA2\n", true},
    };
    for (const auto &c : cases) {
        const auto error = sumprint::fArgumentoInvalido(c.text, sumprint::fCortaArgumento(c.text));
        EXPECT_EQ(!error.has_value(), c.valid) << c.text << ": " << error.value_or("");
        if (!c.said.empty()) {
            EXPECT_EQ(error.value_or(""), c.said) << c.text;
        }
    }
}

TEST(SumprintHelpers, RightAlignment)
{
    const struct {
        std::string text;
        int width;
        std::string expected;
    } cases[] = {
        {"12", 5, "   12"},
        {"123456", 5, "123456"},
        {"12345", 100, std::string(80, ' ') + "12345"},
        {"", 100, std::string(80, ' ')},
        {"ñu", 4, "  ñu"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(sumprint::fCompletaDerecha(c.text, c.width), c.expected) << c.text;
}

TEST(SumprintHelpers, Periods)
{
    EXPECT_EQ(sumprint::fPeriodoConsulta("200300"), "2003");
    EXPECT_EQ(sumprint::fPeriodoMuestra("200300"), "2003");
    EXPECT_EQ(sumprint::fPeriodoConsulta("200312"), "200312");
    EXPECT_EQ(sumprint::fPeriodoMuestra("200312"), "12/2003");
}

TEST(SumprintHelpers, FileExistence)
{
    test_support::TempFolder folder;
    ASSERT_TRUE(files::writeTextAtomic(folder.path() + "a.txt", "x"));
    EXPECT_TRUE(sumprint::fExisteArchivo(folder.path() + "a.txt"));
    EXPECT_TRUE(sumprint::fExisteArchivo(folder.path() + "A.TXT")); // case is no matter
    EXPECT_FALSE(sumprint::fExisteArchivo(folder.path() + "missing/a.txt"));
    EXPECT_FALSE(sumprint::fExisteArchivo(folder.path())); // a folder is no file
    EXPECT_FALSE(sumprint::fExisteArchivo("no-such-file-anywhere.txt"));
}

// ---------------------------------------------------------------------------------------
// The renderer

TEST_F(SumprintTest, RendererCopiesTextAndDropsTags)
{
    Sumprint &s = abierto();
    const struct {
        const char *name;
        std::string input;
        std::vector<std::string> output;
    } cases[] = {
        {"plain.PRN", "uno\r\n\r\n   \r\n  dos  \r\n", {"uno", " ", " ", "  dos  "}},
        {"empty.PRN", "", {}},
        {"np.PRN",
         "<!np!>\r\nuno\r\n<!np!>\r\n<!np!>\r\ndos\r\n<!np!>\r\n\r\n",
         {"\x0F", "uno", "\x0F", "dos", "\x0F", " "}},
        {"tags.PRN",
         "<!font!>Courier New<!/font!>\r\n<!nHojas!>1<!/nHojas!>\r\nantes<!bold!>despues\r\n"
         "<!>\r\n<!NP!>\r\npPos|300|350|x|False|10|0|\r\nNOMBRE <!/bold!> X\r\nfin",
         {"pPos|300|350|x|False|10|0|", "fin"}},
        {"lone_cr.PRN", "uno\rdos\r\ntres", {"uno", "dos", "tres"}},
    };
    for (const auto &c : cases) {
        s.gbSaltoPendiente = false;
        ASSERT_TRUE(files::writeBytesAtomic(rpt(c.name), c.input));
        msg::Script script;
        EXPECT_TRUE(s.fImprimeArchivo(c.name)) << c.name;
        const std::string base = std::string(c.name).substr(0, std::string(c.name).find('.'));
        EXPECT_EQ(s.gsArchivoTexto, rpt(base + ".txt"));
        EXPECT_EQ(lines(rpt(base + ".txt")), c.output) << c.name;
        EXPECT_TRUE(script.shown().empty()) << c.name;
    }
}

TEST_F(SumprintTest, RendererFailures)
{
    Sumprint &s = abierto();
    {
        // A missing input leaves an empty text file and says so.
        msg::Script script;
        EXPECT_FALSE(s.fImprimeArchivo("NADA.PRN"));
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].text, "Archivo Físico del Reporte no Existe");
        EXPECT_EQ(script.shown()[0].title, "Error al Imprimir");
        EXPECT_EQ(files::readBytes(rpt("NADA.txt")), std::string());
    }
    {
        // Two dots: the text file takes the name up to the first.
        ASSERT_TRUE(files::writeTextAtomic(rpt("A.B.PRN"), "x\r\n"));
        EXPECT_TRUE(s.fImprimeArchivo("A.B.PRN"));
        EXPECT_EQ(lines(rpt("A.txt")), std::vector<std::string>{"x"});
    }
    {
        // A font tag without its closing form ends the rendering with a technical message;
        // what came before stays.
        ASSERT_TRUE(files::writeTextAtomic(rpt("F.PRN"), "uno\r\n<!font!>Arial\r\ndos\r\n"));
        msg::Script script;
        EXPECT_TRUE(s.fImprimeArchivo("F.PRN"));
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].title, "Impresión");
        EXPECT_EQ(script.shown()[0].text.rfind("Error Técnico : ( 5) ", 0), 0u);
        EXPECT_EQ(lines(rpt("F.txt")), std::vector<std::string>{"uno"});
    }
    {
        // "<!" without "!>" ends the rendering the same way.
        ASSERT_TRUE(files::writeTextAtomic(rpt("G.PRN"), "uno\r\nNOMBRE <!raro\r\ndos\r\n"));
        msg::Script script;
        EXPECT_TRUE(s.fImprimeArchivo("G.PRN"));
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].text.rfind("Error Técnico : ( 6) ", 0), 0u);
        EXPECT_EQ(lines(rpt("G.txt")), std::vector<std::string>{"uno"});
    }
    {
        // A name that leads out of the report folder reads and writes nothing.
        msg::Script script;
        EXPECT_FALSE(s.fImprimeArchivo("../Trivox.INI"));
        EXPECT_FALSE(files::fileExists(dir() + "Trivox.txt"));
    }
}

// ---------------------------------------------------------------------------------------
// The writer

TEST_F(SumprintTest, DemoReturnWritesBothSummariesAndSpoolRow)
{
    Sumprint &s = abierto();
    const std::string base = s.fResumenEnvio("06", "20451789032    ", "0863", "200300", "X0000123",
                                             "1");
    EXPECT_EQ(base, kDemoBase);
    EXPECT_EQ(s.gsArchivo, "00000001.PRN");

    const std::vector<std::string> tagged{
        "<!font!>Courier New<!/font!>",
        "<!nHojas!>1<!/nHojas!>",
        "<!Orientacion!>V<!/Orientacion!>",
        "<!Color!>&H80000005&<!/Color!>",
        "pPos|300|350|05/04/2004|False|10|0|",
        "pPos|5500|350|Pag. 01/01|False|10|0|",
        "pPos|300|600|09:07:03|false|10|0|",
        "pPos|1300|1100|Resumen de envío - Formulario 0863|false|10|0|",
        "pPos|300|1500|DOCUMENTO       : RUC  20451789032|False|10|0|",
        "pPos|300|1750|RAZON SOCIAL    : INDUSTRIAS ANDINAS DEL SUR S.A.|False|10|0|",
        "pPos|300|2000|FORMULARIO      : 0863-ZRV Renta Anual 2003|False|10|0|",
        "pPos|300|2250|PERIODO         : 2003|False|10|0|",
        "pPos|300|2500|FORMA DE PAGO   : EFECTIVO|False|10|0|",
        "pPos|300|3250|RECTIFICATORIA  : NO|False|10|0|",
        "pPos|300|3750|TRIBUTO          IMP.RESULT.     MONTO PAGO|False|10|0|",
        "pPos|500|4000|" + std::string(19, ' ') + "7,800" + std::string(13, ' ')
            + "7,800|False|10|0|",
        "pPos|300|4500|NC X0000123  Fec.Generación: 05/04/2004|False|10|0|",
    };
    EXPECT_EQ(lines(rpt("00000001.PRN")), tagged);

    const std::vector<std::string> plain{
        "DOCUMENTO      : RUC  20451789032",
        "RAZON SOCIAL   : INDUSTRIAS ANDINAS DEL SUR S.A.",
        "FORMULARIO     : 0863-ZRV Renta Anual 2003",
        "PERIODO        : 2003",
        "FORMA DE PAGO  : EFECTIVO",
        "RECTIFICATORIA : NO",
        " ",
        "TRIBUTO    IMP.RESULT.     MONTO PAGO",
        std::string(17, ' ') + "7,800" + std::string(11, ' ') + "7,800",
        " ",
        "NC X0000123  Fec.Generación: 05/04/2004",
    };
    EXPECT_EQ(lines(rpt(kDemoBase + ".PRN")), plain);

    // The files are Windows-1252 on disk.
    const std::string bytes = files::readBytes(rpt(kDemoBase + ".PRN")).value();
    EXPECT_NE(bytes.find("Generaci\xF3n"), std::string::npos);

    auto rs = s.gdbBase->OpenRecordset("SELECT * FROM SPOOL WHERE CodRep='RPJ011'");
    ASSERT_FALSE(rs->EOF_());
    EXPECT_EQ(rs->RecordCount(), 1);
    EXPECT_EQ(rs->field("Secuencia").toString(), "000001");
    EXPECT_EQ(rs->field("Archivo").toString(), "00000001.PRN");
    EXPECT_EQ(rs->field("Usuario").toString(), famdb::kAdminUser);
    EXPECT_EQ(rs->field("TIP_DOC_D").toInt(), 6);
    EXPECT_EQ(rs->field("Doc_id_d").toString(), "20451789032    ");

    // Two identical trace lines, each the header query with its values; nothing else.
    const std::string cab = "SELECT * FROM CAB WHERE Tip_doc_d= 6 AND Doc_id_d='20451789032'"
                            "  AND PERIODO='2003' AND Formulario='0863'";
    EXPECT_EQ(lines(dir() + "Trace.txt"), (std::vector<std::string>{cab, cab}));
}

// A save committed between the run's two reads of the header: both summaries show the return as
// the run began to read it, and the next run shows the saved one.
TEST_F(SumprintTest, OneRunReadsOneReturn)
{
    Sumprint &s = abierto();
    exec("UPDATE CAB SET rectifica = '0' WHERE doc_id_d = ?", {dao::Value(famdb::kRucUnsent)});
    const std::string file = dir() + famdb::kDatabaseName;
    bool guardada = false;
    disco::trazas = 0;
    disco::entreLasLecturas = [&] {
        guardada = test_support::plainSql(file, "UPDATE CAB SET rectifica = '1'"
                                                " WHERE doc_id_d = '20451789032'")
                   == "";
    };
    auto rectificatoria = [this](const std::string &archivo) {
        std::vector<std::string> encontradas;
        for (const std::string &linea : lines(rpt(archivo)))
            if (linea.find("RECTIFICATORIA") != std::string::npos)
                encontradas.push_back(linea);
        return encontradas;
    };
    for (const char *esperada : {"NO", "SI"}) {
        SCOPED_TRACE(esperada);
        const std::string base = s.fResumenEnvio("06", famdb::kRucUnsent, "0863", "200300",
                                                 std::string("R") + esperada, "1");
        EXPECT_EQ(rectificatoria(s.gsArchivo),
                  (std::vector<std::string>{"pPos|300|3250|RECTIFICATORIA  : "
                                            + std::string(esperada) + "|False|10|0|"}));
        EXPECT_EQ(rectificatoria(base + ".PRN"),
                  (std::vector<std::string>{"RECTIFICATORIA : " + std::string(esperada)}));
    }
    disco::entreLasLecturas = nullptr;
    EXPECT_TRUE(guardada);
}

TEST_F(SumprintTest, PaymentAndRectifyingLines)
{
    Sumprint &s = abierto();
    const struct {
        dao::Value efectivo, cheque, rectifica;
        std::vector<std::string> expected; // plain lines 5 to the RECTIFICATORIA line
    } cases[] = {
        {"1500", " ", "1", {"FORMA DE PAGO  : EFECTIVO", "RECTIFICATORIA : SI"}},
        {" ",
         "18500",
         "0",
         {"FORMA DE PAGO  : CHEQUE", "BANCO          : 02 - BCO PACIFICO",
          "NUMERO CHEQUE  : 00457812", "RECTIFICATORIA : NO"}},
        {" ", " ", "", {"FORMA DE PAGO  : EFECTIVO", "RECTIFICATORIA : SI"}},
        {"100",
         "200",
         dao::Value(),
         {"FORMA DE PAGO  : EFECTIVO", "FORMA DE PAGO  : CHEQUE",
          "BANCO          : 02 - BCO PACIFICO", "NUMERO CHEQUE  : 00457812",
          "RECTIFICATORIA : NO"}},
        {dao::Value(), " ", "0", {"RECTIFICATORIA : NO"}},
    };
    int n = 0;
    for (const auto &c : cases) {
        s.gdbBase->Execute("UPDATE CAB SET efectivo=?, cheque=?, rectifica=?, bcolibrad='02',"
                           " nrocheque='00457812' WHERE doc_id_d=?",
                           {c.efectivo, c.cheque, c.rectifica, dao::Value(famdb::kRucUnsent)});
        const std::string nc = "N" + std::to_string(++n);
        const std::string base = s.fResumenEnvio("06", famdb::kRucUnsent, "0863", "200312", nc,
                                                 "1");
        // 200312 asks for that period, which the demo return does not have.
        EXPECT_TRUE(lines(rpt(base + ".PRN")).empty());
        s.fResumenEnvio("06", famdb::kRucUnsent, "0863", "200300", nc, "2");
        const std::vector<std::string> all = lines(rpt("08632003002" + nc + ".PRN"));
        ASSERT_GE(all.size(), 4 + c.expected.size());
        EXPECT_EQ(std::vector<std::string>(all.begin() + 4,
                                           all.begin() + 4 + static_cast<long>(c.expected.size())),
                  c.expected)
            << nc;
    }
}

TEST_F(SumprintTest, ShortDocumentTypeNameComesFromItsRow)
{
    Sumprint &s = abierto();
    auto rs = s.gdbBase->OpenRecordset("SELECT Funcion FROM PARAM WHERE Numero='044' AND "
                                       "Argumento='6'");
    ASSERT_FALSE(rs->EOF_());
    std::string funcion = rs->field(0).toString();
    rs->Close();
    ASSERT_EQ(funcion.substr(31, 12), "RUC         ");
    funcion.replace(31, 12, "R.U.C.      ");
    exec("UPDATE PARAM SET Funcion=? WHERE Numero='044' AND Argumento='6'", {funcion});

    s.fResumenEnvio("06", famdb::kRucUnsent, "0863", "200300", "X0", "1");
    const std::vector<std::string> tagged = lines(rpt(s.gsArchivo));
    EXPECT_NE(std::find(tagged.begin(), tagged.end(),
                        std::string("pPos|300|1500|DOCUMENTO       : R.U.C.  ") + famdb::kRucUnsent
                            + "|False|10|0|"),
              tagged.end());
}

TEST_F(SumprintTest, AmountsAndMissingReferenceRows)
{
    Sumprint &s = abierto();
    exec("UPDATE DET SET i_valor='12345' WHERE casilla='146' AND doc_id_d=?",
         {dao::Value(famdb::kRucUnsent)});
    exec("DELETE FROM DET WHERE casilla='180' AND doc_id_d=?", {dao::Value(famdb::kRucUnsent)});
    exec("UPDATE CAB SET efectivo=' ', cheque='100', bcolibrad='02' WHERE doc_id_d=?",
         {dao::Value(famdb::kRucUnsent)});
    exec("DELETE FROM PARAM WHERE (Numero='004' AND Argumento='02')"
         " OR (Numero='044' AND Argumento='6')");

    s.fResumenEnvio("06", famdb::kRucUnsent, "0863", "200300", "X0", "1");
    const std::vector<std::string> tagged = lines(rpt(s.gsArchivo));
    auto has = [&tagged](const std::string &line) {
        return std::find(tagged.begin(), tagged.end(), line) != tagged.end();
    };
    EXPECT_TRUE(has("pPos|500|4000|" + std::string(18, ' ') + "12,345" + std::string(17, ' ')
                    + "0|False|10|0|"));
    EXPECT_TRUE(has("pPos|300|2750|BANCO           : 02 - |False|10|0|"));
    EXPECT_TRUE(has(std::string("pPos|300|1500|DOCUMENTO       : RUC  ") + famdb::kRucUnsent
                    + "|False|10|0|"));
    const std::vector<std::string> plain = lines(rpt("08632003001X0.PRN"));
    EXPECT_NE(std::find(plain.begin(), plain.end(),
                        std::string(16, ' ') + "12,345" + std::string(15, ' ') + "0"),
              plain.end());

    // A negative amount keeps its sign, right-aligned.
    exec("UPDATE DET SET i_valor='-500' WHERE casilla='146' AND doc_id_d=?",
         {dao::Value(famdb::kRucUnsent)});
    s.fResumenEnvio("06", famdb::kRucUnsent, "0863", "200300", "X1", "1");
    const std::vector<std::string> negative = lines(rpt("08632003001X1.PRN"));
    EXPECT_NE(std::find(negative.begin(), negative.end(),
                        std::string(18, ' ') + "-500" + std::string(15, ' ') + "0"),
              negative.end());
}

// ---------------------------------------------------------------------------------------
// The program

// Standard error that hands each line, as it ends, to `onLine`.
class Lines : public std::streambuf {
public:
    std::function<void()> onLine;
    std::vector<std::string> lines;

protected:
    int overflow(int c) override
    {
        if (c == '\n') {
            lines.push_back(m_current);
            m_current.clear();
            if (onLine)
                onLine();
        } else if (c != traits_type::eof()) {
            m_current += static_cast<char>(c);
        }
        return c;
    }

private:
    std::string m_current;
};

TEST_F(SumprintTest, WaitForAnotherProgramsLockIsToldOnceItPassesASecond)
{
    // Another program holds the write lock until sumprint says that it waits.
    auto other = db::openShared(dir(), dir() + famdb::kDatabaseName);
    other->BeginTrans();
    other->Execute("UPDATE CLAVES SET Nombre = Nombre");
    Lines err;
    std::ostream errStream(&err);
    err.onLine = [&] { other->CommitTrans(); };
    sumprint::pAvisaEsperas(errStream);
    msg::Script script;
    EXPECT_EQ(sumprint::Main({kDemoArg}), sumprint::salidaCorrecta);
    dao::setLockWaitObserver(nullptr);
    EXPECT_TRUE(script.shown().empty());
    EXPECT_EQ(err.lines, std::vector<std::string>{"sumprint: la base de datos está bloqueada "
                                                  "por otro programa; esperando..."});
    EXPECT_EQ(spoolRows("RPJ011"), 1);
}

// Another program's plain exclusive transaction, begun through the engine's own interface: the
// program waits for it as long as the engine waits, then says that the database is locked,
// ends with the database's status and writes nothing.
TEST_F(SumprintTest, ProgramUnderAnotherProgramsExclusiveTransaction)
{
    sqlite3 *other = nullptr;
    ASSERT_EQ(sqlite3_open((dir() + famdb::kDatabaseName).c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

    const char *buildDir = std::getenv("RENTFORM_BUILD_DIR");
    const std::string program = std::string(buildDir ? buildDir : RENTFORM_BUILD_DIR_DEFAULT)
                                + "/sumprint/sumprint";
    const std::string errors = dir() + "stderr.txt";
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        const int fd = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, 2);
        execl(program.c_str(), "sumprint", kDemoArg.c_str(), static_cast<char *>(nullptr));
        _exit(127);
    }
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() - start > std::chrono::seconds(60)) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            ADD_FAILURE() << "still waiting after a minute";
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), sumprint::salidaConfiguracion);
    const std::string said = files::readBytes(errors).value_or("");
    EXPECT_NE(said.find("Error de Conección:  3051- Base esta bloqueda\n"), std::string::npos)
        << said;
    EXPECT_EQ(spoolRows("RPJ011"), 0);
    EXPECT_FALSE(files::fileExists(dir() + "Trace.txt"));
    EXPECT_TRUE(fs::is_empty(dir() + "RPT"));
}

// A disk that fails to read is told as a disk error, at the open as later.
TEST_F(SumprintTest, FailingReadsAreADiskError)
{
    DiskFaults disk;
    disk.failReads(SQLITE_IOERR_READ);
    msg::Script script;
    EXPECT_EQ(sumprint::Main({kDemoArg}), sumprint::salidaConfiguracion);
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(script.shown()[0].text, "Error de disco o de red en el archivo '" + dir()
                                          + famdb::kDatabaseName + "'.\n 3043");
    EXPECT_EQ(script.shown()[0].title, "Error de Conección");

    // The database opens and the return is found; the disk fails as the report is registered.
    static DiskFaults *failing = nullptr;
    failing = &disk;
    disk.failReads(0);
    dao::faults::setStatementHook([](std::string_view sql, bool) {
        if (sql == "BEGIN IMMEDIATE")
            failing->failReads(SQLITE_IOERR_READ);
    });
    script.clear();
    EXPECT_EQ(sumprint::Main({kDemoArg}), sumprint::salidaConfiguracion);
    dao::faults::setStatementHook(nullptr);
    disk.failReads(0);
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_NE(script.shown()[0].text.find("error 3043 - "), std::string::npos)
        << script.shown()[0].text;
    EXPECT_EQ(spoolRows("RPJ011"), 0);
}

// The database's header, read before the engine opens the file, on a disk that fails it:
// /proc/self/mem is a file whose first bytes the kernel refuses with EIO.
TEST_F(SumprintTest, AFailingReadOfTheHeaderIsADiskError)
{
    ASSERT_TRUE(profile::WritePrivateProfileString("Options", "DBPath", "/proc/self/",
                                                   dir() + "Trivox.INI"));
    ASSERT_TRUE(
        profile::WritePrivateProfileString("Options", "DBName", "mem", dir() + "Trivox.INI"));
    msg::Script script;
    EXPECT_EQ(sumprint::Main({kDemoArg}), sumprint::salidaConfiguracion);
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(script.shown()[0].text, "Error de disco o de red en el archivo '/proc/self/mem':"
                                      " falla de lectura o escritura en el disco.\n 3043");
    EXPECT_EQ(script.shown()[0].title, "Error de Conección");
}

// A read the operating system fails, wherever it falls, is told as a disk error and never as
// a damaged file, whatever the engine made of it.
TEST_F(SumprintTest, ReadsTheSystemFailsAreNeverADamagedFile)
{
    FailingOsReads disk(-1);
    int told = 0;
    for (int after = 0; after < 120; after += 3) {
        disk.failAfter(after);
        msg::Script script;
        const int status = sumprint::Main({kDemoArg});
        disk.failAfter(-1);
        for (const msg::Message &m : script.shown()) {
            EXPECT_EQ(m.text.find("3343"), std::string::npos) << after << ": " << m.text;
            EXPECT_EQ(m.text.find("no reconocido"), std::string::npos) << after << ": " << m.text;
            told += m.text.find("3043") != std::string::npos;
        }
        if (status == sumprint::salidaConfiguracion) {
            EXPECT_FALSE(script.shown().empty()) << after;
        }
    }
    EXPECT_GT(told, 5);
}

// Each wait is told once, the first time the observer hears it has passed a second.
TEST(SumprintWait, OneLinePerWaitOnceItPassesASecond)
{
    const std::string aviso = "sumprint: la base de datos está bloqueada por otro programa;"
                              " esperando...\n";
    const struct {
        bool starting;
        int waitedMs;
        bool told;
    } events[] = {
        {true, 0, false},
        {false, 500, false},
        {false, 999, false},
        {false, 1000, true},
        {false, 1500, false},
        // A second wait, told again once it passes a second.
        {true, 0, false},
        {false, 200, false},
        {false, 1200, true},
    };
    std::ostringstream err;
    const dao::LockWaitObserver observer = dao::lockWaitNotice(err, "sumprint");
    std::size_t before = 0;
    for (const auto &e : events) {
        observer(dao::LockWait{e.starting, e.waitedMs});
        EXPECT_EQ(err.str().substr(before), e.told ? aviso : "")
            << e.starting << " " << e.waitedMs;
        before = err.str().size();
    }
}

TEST_F(SumprintTest, ProgramRunsTheDemoReturn)
{
    msg::Script script;
    EXPECT_EQ(sumprint::Main({kDemoArg}), sumprint::salidaCorrecta);
    EXPECT_TRUE(script.shown().empty());
    EXPECT_TRUE(files::fileExists(rpt("00000001.PRN")));
    const std::vector<std::string> plain = lines(rpt(kDemoBase + ".PRN"));
    ASSERT_EQ(plain.size(), 11u);
    EXPECT_EQ(lines(rpt(kDemoBase + ".txt")), plain);
    // The TMP folder is found whatever the case of its name; a former copy is replaced.
    EXPECT_EQ(lines(dir() + "tmp/" + kDemoBase + ".TXT"), plain);
    EXPECT_EQ(spoolRows("RPJ011"), 1);
    EXPECT_EQ(sumprint::Main({kDemoArg}), sumprint::salidaCorrecta);
    EXPECT_EQ(spoolRows("RPJ011"), 2);
    EXPECT_TRUE(files::fileExists(rpt("00000002.PRN")));

    // No secret of the database account reaches the trace.
    const std::string trace = files::readText(dir() + "Trace.txt").value();
    EXPECT_EQ(trace.find(db::workgroupAccount().password), std::string::npos);
    EXPECT_EQ(lines(dir() + "Trace.txt").size(), 4u);
}

TEST_F(SumprintTest, ProgramRefusals)
{
    const struct {
        std::vector<std::string> args;
        const char *user;
        int exit;
        const char *words; // part of the message
    } cases[] = {
        {{}, famdb::kAdminUser, sumprint::salidaArgumento, "Uso: sumprint"},
        {{"06", "20451789032"}, famdb::kAdminUser, sumprint::salidaArgumento, "Uso: sumprint"},
        {{"0620451789032"}, famdb::kAdminUser, sumprint::salidaArgumento, "27 caracteres"},
        {{"0620451789032    08632003001\xFF"},
         famdb::kAdminUser,
         sumprint::salidaArgumento,
         "El argumento contiene en la columna 29 un carácter que no es texto válido."},
        {{"0699999999999    08632003001X0000123"},
         famdb::kAdminUser,
         sumprint::salidaDesconocida,
         "No existe la declaración"},
        {{"0620451789032    08632002001X0000123"},
         famdb::kAdminUser,
         sumprint::salidaDesconocida,
         "No existe la declaración"},
        // CONTADOR is restricted to its own taxpayers; the demo return is ADMIN's.
        {{kDemoArg}, famdb::kOtherUser, sumprint::salidaRestringida, "no tiene acceso"},
        // A user without a CLAVES row counts as restricted.
        {{kDemoArg}, "NADIE", sumprint::salidaRestringida, "no tiene acceso"},
        // A restricted user learns nothing of another user's taxpayer, not even whether it
        // has a return: the right is checked before the return.
        {{"0620451789032    08632002001X0000123"},
         famdb::kOtherUser,
         sumprint::salidaRestringida,
         "no tiene acceso"},
        {{"0699999999999    08632003001X0000123"},
         famdb::kOtherUser,
         sumprint::salidaRestringida,
         "no tiene acceso"},
        // Its own taxpayer without a return is unknown, as for anyone.
        {{std::string("06") + famdb::kRucOtherUser + "    08632003001X0000123"},
         famdb::kOtherUser,
         sumprint::salidaDesconocida,
         "No existe la declaración"},
    };
    for (const auto &c : cases) {
        setUser(c.user);
        msg::Script script;
        EXPECT_EQ(sumprint::Main(c.args), c.exit) << c.words;
        ASSERT_EQ(script.shown().size(), 1u) << c.words;
        EXPECT_NE(script.shown()[0].text.find(c.words), std::string::npos)
            << script.shown()[0].text;
    }
    // Nothing was registered or written.
    EXPECT_EQ(spoolRows("RPJ011"), 0);
    EXPECT_FALSE(files::fileExists(dir() + "Trace.txt"));
    EXPECT_FALSE(files::fileExists(rpt(kDemoBase + ".PRN")));
}

TEST_F(SumprintTest, RestrictedUserReachesItsOwnTaxpayer)
{
    exec("INSERT INTO CAB (tip_doc_d, doc_id_d, periodo, formulario, efectivo, cheque,"
         " rectifica) VALUES (6, ?, '2003', '0863', '100', ' ', '0')",
         {dao::Value(famdb::kRucOtherUser)});
    // The user is stored in SPOOL as the settings hold it, its trailing blank included.
    setUser(famdb::kOtherUser + std::string(" "));
    msg::Script script;
    EXPECT_EQ(sumprint::Main({std::string("06") + famdb::kRucOtherUser + "    08632003001X1"}),
              sumprint::salidaCorrecta);
    EXPECT_TRUE(script.shown().empty());
    EXPECT_EQ(spoolRows("RPJ011"), 1);
    auto db = db::openShared(dir(), dir() + famdb::kDatabaseName);
    auto rs = db->OpenRecordset("SELECT Usuario FROM SPOOL WHERE CodRep='RPJ011'");
    EXPECT_EQ(rs->field("Usuario").toString(), famdb::kOtherUser + std::string(" "));
    rs->Close();
    db->Close();
}

TEST_F(SumprintTest, SecondCopyAndDatabaseFailure)
{
    {
        InstanceLock running("sumprint");
        ASSERT_TRUE(running.acquire());
        msg::Script script;
        EXPECT_EQ(sumprint::Main({kDemoArg}), sumprint::salidaSegundaCopia);
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].text, "La aplicación ya se encuentra en Ejecución");
        EXPECT_EQ(script.shown()[0].icon, msg::Icon::Information);
        EXPECT_EQ(script.shown()[0].title, "sumprint");
    }
    {
        ASSERT_TRUE(profile::WritePrivateProfileString("Options", "DBName", "otra.db",
                                                       dir() + "Trivox.INI"));
        msg::Script script;
        EXPECT_EQ(sumprint::Main({kDemoArg}), sumprint::salidaConfiguracion);
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].title, "Error de Conección");
        EXPECT_FALSE(files::fileExists(dir() + "Trace.txt"));
    }
}

// A refused second copy is told on standard error under the program's name, as its other
// refusals are, whether another copy runs or the lock that tells cannot be set up.
TEST_F(SumprintTest, ASecondCopyIsToldUnderTheProgramsName)
{
    const struct {
        const char *name;
        std::string runtime;
        std::string said; // the start of standard error
    } cases[] = {
        {"another copy runs", dir(), "sumprint: La aplicación ya se encuentra en Ejecución\n"},
        {"a runtime folder refused", dir() + "no-existe/",
         "sumprint: la carpeta que indica XDG_RUNTIME_DIR"},
    };
    InstanceLock running("sumprint");
    ASSERT_TRUE(running.acquire());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        test_support::ScopedEnv runtime("XDG_RUNTIME_DIR", c.runtime.c_str());
        const test_support::ProgramRun run = test_support::runProgram(
            test_support::builtProgram("sumprint/sumprint"), {kDemoArg}, dir() + "stderr.txt");
        EXPECT_EQ(run.status, sumprint::salidaSegundaCopia) << run.errors;
        EXPECT_EQ(run.errors.rfind(c.said, 0), 0u) << run.errors;
    }
    EXPECT_EQ(spoolRows("RPJ011"), 0);
}

// ---------------------------------------------------------------------------------------
// Failures of a run

// Overwrites the first page of a table's rows, as a damaged disk would: the database still
// opens, and the table fails when it is read.
void damageTable(const std::string &database, const std::string &table)
{
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(database.c_str(), &db), SQLITE_OK);
    sqlite3_stmt *st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db,
                                 "SELECT rootpage, (SELECT page_size FROM pragma_page_size())"
                                 " FROM sqlite_master WHERE type='table'"
                                 " AND name=? COLLATE NOCASE",
                                 -1, &st, nullptr),
              SQLITE_OK);
    sqlite3_bind_text(st, 1, table.c_str(), -1, SQLITE_TRANSIENT);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW) << table;
    const std::int64_t root = sqlite3_column_int64(st, 0);
    const std::int64_t size = sqlite3_column_int64(st, 1);
    sqlite3_finalize(st);
    sqlite3_close(db); // the last connection: the write-ahead log is folded into the file
    ASSERT_FALSE(fs::exists(database + "-wal"));
    std::fstream f(database, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp((root - 1) * size);
    const std::string garbage(static_cast<std::size_t>(size), '\xFF');
    f.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
}

class SumprintFailure;

struct FalloCaso {
    const char *name;
    std::function<void(SumprintFailure &)> damage;
    int exit;
    std::string words; // part of one message shown
    bool copied;       // the rendered plain summary reached the TMP folder
};

void PrintTo(const FalloCaso &c, std::ostream *os)
{
    *os << c.name;
}

class SumprintFailure : public SumprintTest, public ::testing::WithParamInterface<FalloCaso> {
public:
    using SumprintTest::dir;
    using SumprintTest::exec;
    using SumprintTest::rpt;
    std::string database() const { return dir() + famdb::kDatabaseName; }
};

// A run that could not do one of its steps says what failed and never ends with 0.
TEST_P(SumprintFailure, SaysWhatFailedAndExitsNonZero)
{
    const FalloCaso &c = GetParam();
    c.damage(*this);
    msg::Script script;
    EXPECT_EQ(sumprint::Main({kDemoArg}), c.exit);
    std::string shown;
    for (const auto &m : script.shown())
        shown += m.text + "\n";
    EXPECT_NE(shown.find(c.words), std::string::npos) << shown;
    // Both summaries read the same rows; a failure of theirs is told once.
    std::vector<std::string> lines;
    for (const auto &m : script.shown())
        lines.push_back(m.text);
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(std::adjacent_find(lines.begin(), lines.end()), lines.end()) << shown;
    EXPECT_EQ(files::fileExists(dir() + "TMP/" + kDemoBase + ".TXT"), c.copied) << shown;
}

INSTANTIATE_TEST_SUITE_P(
    Runs, SumprintFailure,
    ::testing::Values(
        // A database the user may not write is told as such, naming the file.
        FalloCaso{"database_read_only",
                  [](SumprintFailure &t) {
                      fs::permissions(t.database(), fs::perms::owner_read | fs::perms::group_read
                                                        | fs::perms::others_read);
                  },
                  sumprint::salidaConfiguracion,
                  "No tiene permiso para escribir en la base de datos '", false},
        FalloCaso{"spool_number",
                  [](SumprintFailure &t) {
                      t.exec("INSERT INTO SPOOL (CodRep, Secuencia, Archivo)"
                             " VALUES ('RPX001', '000001', 'ZZZZZZZZ.PRN')");
                  },
                  sumprint::salidaConfiguracion, "SPOOL", false},
        FalloCaso{"det_missing", [](SumprintFailure &t) { t.exec("DROP TABLE DET"); },
                  sumprint::salidaConfiguracion, "(DET)", true},
        FalloCaso{"cont_missing", [](SumprintFailure &t) { t.exec("DROP TABLE CONT"); },
                  sumprint::salidaConfiguracion, "No se pudo leer la declaración", true},
        FalloCaso{"tagged_unwritable", [](SumprintFailure &) { disco::rptLlenoUnaVez = true; },
                  sumprint::salidaArchivo, "00000001.PRN", true},
        FalloCaso{"plain_unwritable",
                  [](SumprintFailure &t) { fs::create_directories(t.rpt(kDemoBase + ".PRN")); },
                  sumprint::salidaArchivo, kDemoBase + ".PRN", false},
        FalloCaso{"tmp_copy_unwritable",
                  [](SumprintFailure &t) {
                      fs::create_directories(t.dir() + "tmp/" + kDemoBase + ".TXT");
                  },
                  sumprint::salidaArchivo, "No se pudo copiar", false},
        // The renderer's error is shown and its text still copied; the run fails.
        FalloCaso{"renderer_error",
                  [](SumprintFailure &t) {
                      t.exec("UPDATE CONT SET Nombre='ACME <!X' WHERE Doc_id_d='20451789032'");
                  },
                  sumprint::salidaArchivo, "Error Técnico", true},
        // Damaged pages after a good open end the run with the database status.
        FalloCaso{"cab_damaged", [](SumprintFailure &t) { damageTable(t.database(), "CAB"); },
                  sumprint::salidaConfiguracion, "error", true},
        FalloCaso{"cont_damaged", [](SumprintFailure &t) { damageTable(t.database(), "CONT"); },
                  sumprint::salidaConfiguracion, "error", true},
        FalloCaso{"det_damaged", [](SumprintFailure &t) { damageTable(t.database(), "DET"); },
                  sumprint::salidaConfiguracion, "(DET)", true},
        FalloCaso{"spool_damaged", [](SumprintFailure &t) { damageTable(t.database(), "SPOOL"); },
                  sumprint::salidaConfiguracion, "SPOOL", false}),
    [](const ::testing::TestParamInfo<FalloCaso> &info) { return std::string(info.param.name); });

// A full disk under the summaries is named as such; a folder the disk did not flush leaves the
// files written, and says so before the error. Either way the run fails.
TEST_F(SumprintTest, AFullOrFailingDiskUnderTheFilesIsNamed)
{
    const std::string lleno = "No hay suficiente espacio en el disco.\n 3026";
    const std::string noConfirmado = " quedó grabado, pero el disco no confirmó la grabación:"
                                     " Error de disco o de red.\n 3043";
    const struct {
        const char *name;
        bool *falla;
        std::vector<std::string> texts;
        bool written;
    } cases[] = {
        {"full disk",
         &disco::lleno,
         {"No se pudo escribir el resumen " + dir() + "RPT/00000001.PRN: " + lleno,
          "No se pudo escribir el resumen " + dir() + "RPT/" + kDemoBase + ".PRN: " + lleno},
         false},
        {"folder not flushed",
         &disco::carpetaSinVolcar,
         // The summary the full disk refused kept no row: its number is taken again.
         {"El archivo " + dir() + "RPT/00000001.PRN" + noConfirmado,
          "El archivo " + dir() + "RPT/" + kDemoBase + ".PRN" + noConfirmado,
          "El archivo " + dir() + "RPT/" + kDemoBase + ".txt" + noConfirmado},
         true},
    };
    {
        // The rendered text alone meets the full disk.
        Sumprint &s = abierto();
        ASSERT_TRUE(files::writeTextAtomic(rpt("R.PRN"), "x\r\n"));
        msg::Script script;
        disco::lleno = true;
        s.fImprimeArchivo("R.PRN");
        disco::lleno = false;
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].text,
                  "Error Técnico : ( 61) No hay suficiente espacio en el disco.");
        EXPECT_TRUE(s.gbErrorRender);
    }
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir() + "RPT");
        fs::create_directory(dir() + "RPT");
        msg::Script script;
        *c.falla = true;
        const int salida = sumprint::Main({kDemoArg});
        *c.falla = false;
        EXPECT_EQ(salida, sumprint::salidaArchivo);
        std::vector<std::string> shown;
        for (const auto &m : script.shown())
            shown.push_back(m.text);
        ASSERT_GE(shown.size(), c.texts.size());
        EXPECT_EQ(std::vector<std::string>(shown.begin(), shown.begin() + c.texts.size()),
                  c.texts);
        for (const std::string &text : shown)
            EXPECT_EQ(text.find("Error de acceso"), std::string::npos) << text;
        EXPECT_EQ(files::fileExists(rpt(kDemoBase + ".PRN")), c.written);
        EXPECT_EQ(files::fileExists(dir() + "tmp/" + kDemoBase + ".TXT"), c.written);
        // A row names a file that stands; a file that could not be written has no row.
        EXPECT_EQ(spoolRows("RPJ011"), c.written ? 1 : 0);
        EXPECT_EQ(files::fileExists(rpt("00000001.PRN")), c.written);
    }
}

// Without a settings file that can be read the run names the file looked for and how to point
// at another, and never waits on a pipe planted under its name.
TEST_F(SumprintTest, ASettingsFileThatCannotBeReadIsNamed)
{
    const std::string ini = dir() + "Trivox.INI";
    const std::string como = " Indique la carpeta que lo contiene en la variable de entorno"
                             " TRIVOX_WINDIR (por ejemplo TRIVOX_WINDIR=/ruta/de/la/familia/);"
                             " sin ella se busca en ~/.config/trivox/.";
    fs::remove(ini);
    const struct {
        const char *name;
        std::function<void()> prepare;
        std::string text;
    } cases[] = {
        {"missing", [] {}, "No se encuentra el archivo de configuración " + ini + "."},
        {"a pipe", [&] { ASSERT_EQ(::mkfifo(ini.c_str(), 0600), 0); },
         "El archivo de configuración " + ini
             + " no es un archivo común (es una carpeta, una tubería o un dispositivo)."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        msg::Script script;
        EXPECT_EQ(sumprint::Main({kDemoArg}), sumprint::salidaConfiguracion);
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].text, c.text + como);
    }
}

// A commit of the summary's row that fails leaves no summary under its name, and says why; one
// whose flush the disk fails may stand, so its summary stays until the next run, which decides
// by the row. Either way the next run writes its summary whole under a name no other holds.
TEST_F(SumprintTest, AFailedCommitLeavesNoSummaryAndTheNextRunWritesItsOwn)
{
    const struct {
        const char *name;
        bool incierto;
        std::string reason; // the failure's own words, in the text shown
    } cases[] = {
        {"refused", false, "No hay suficiente espacio en el disco"},
        {"not flushed", true,
         "Error de disco o de red en el archivo '" + dir() + famdb::kDatabaseName + "'"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir() + "RPT");
        fs::create_directory(dir() + "RPT");
        exec("DELETE FROM SPOOL");
        msg::Script script;
        {
            DiskFaults disco;
            if (c.incierto) {
                disco.failSyncs(SQLITE_IOERR_FSYNC);
            } else {
                dao::faults::setStatementHook([](std::string_view sql, bool) {
                    if (sql == "COMMIT")
                        throw dao::DaoError(3026, "No hay suficiente espacio en el disco.");
                });
            }
            EXPECT_NE(sumprint::Main({kDemoArg}), sumprint::salidaCorrecta);
            dao::faults::setStatementHook(nullptr);
        }
        std::string shown;
        for (const auto &m : script.shown())
            shown += m.text + "\n";
        EXPECT_NE(shown.find("00000001.PRN"), std::string::npos) << shown;
        EXPECT_NE(shown.find(c.reason), std::string::npos) << shown;
        EXPECT_EQ(spoolRows("RPJ011"), 0);
        EXPECT_EQ(fs::exists(rpt("00000001.PRN")), c.incierto);

        msg::Script again;
        EXPECT_EQ(sumprint::Main({kDemoArg}), sumprint::salidaCorrecta);
        EXPECT_EQ(spoolRows("RPJ011"), 1);
        const std::vector<std::string> l = lines(rpt("00000001.PRN"));
        ASSERT_FALSE(l.empty());
        EXPECT_NE(l.back().find("NC X0000123"), std::string::npos) << l.back();
        EXPECT_FALSE(fs::exists(rpt(".00000001.PRN.pendiente")));
        EXPECT_FALSE(fs::exists(rpt("00000002.PRN")));
    }
}

// A failed registration is the first step: the run writes nothing at all.
TEST_F(SumprintTest, FailedRegistrationWritesNothing)
{
    exec("INSERT INTO SPOOL (CodRep, Secuencia, Archivo) VALUES ('RPX001', '000001',"
         " 'ZZZZZZZZ.PRN')");
    msg::Script script;
    EXPECT_EQ(sumprint::Main({kDemoArg}), sumprint::salidaConfiguracion);
    EXPECT_EQ(spoolRows("RPJ011"), 0);
    EXPECT_FALSE(files::fileExists(dir() + "Trace.txt"));
    EXPECT_TRUE(fs::is_empty(dir() + "RPT"));
}

// Links planted under the names the argument fixes are replaced; what they point at is not
// written.
TEST_F(SumprintTest, FilesReplaceLinksPlantedUnderTheirNames)
{
    const std::string outside = dir() + "fuera.txt";
    ASSERT_TRUE(files::writeTextAtomic(outside, "no tocar"));
    const std::string planted[] = {rpt(kDemoBase + ".PRN"), rpt(kDemoBase + ".txt"),
                                   dir() + "tmp/" + kDemoBase + ".TXT", dir() + "Trace.txt"};
    for (const std::string &name : planted)
        fs::create_symlink(outside, name);
    msg::Script script;
    EXPECT_EQ(sumprint::Main({kDemoArg}), sumprint::salidaCorrecta);
    EXPECT_EQ(files::readText(outside), "no tocar");
    for (const std::string &name : planted) {
        EXPECT_FALSE(fs::is_symlink(name)) << name;
        EXPECT_FALSE(lines(name).empty()) << name;
    }

    // The trace appended by a later run never creates the file a link names.
    const std::string trace = dir() + "Trace.txt";
    const std::string missing = dir() + "creado.txt";
    fs::remove(trace);
    fs::create_symlink(missing, trace);
    EXPECT_EQ(sumprint::Main({kDemoArg}), sumprint::salidaCorrecta);
    EXPECT_FALSE(fs::exists(missing));
    EXPECT_EQ(lines(trace).size(), 2u);
}

// Whatever stands under the name SPOOL gives the tagged summary, a link to anything included,
// is left as it was, and so is what a link points at: the summary and its row take the next
// free number.
TEST_F(SumprintTest, TheTaggedSummaryStepsPastWhateverStandsUnderItsName)
{
    const std::string taken = rpt("00000001.PRN");
    const std::string outside = dir() + "fuera.txt";
    const std::string missing = dir() + "nada.txt";
    for (const test_support::Taken &c : test_support::takenNameKinds(outside, missing)) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(test_support::plainSql(dir() + famdb::kDatabaseName, "DELETE FROM SPOOL"), "");
        fs::remove_all(dir() + "RPT");
        fs::create_directory(dir() + "RPT");
        ASSERT_TRUE(files::writeTextAtomic(outside, "no tocar"));
        test_support::plantTaken(c, taken);
        msg::Script script;
        EXPECT_EQ(sumprint::Main({kDemoArg}), sumprint::salidaCorrecta);
        EXPECT_TRUE(script.shown().empty());
        EXPECT_TRUE(test_support::standsAsPlanted(c, taken));
        EXPECT_EQ(files::readText(outside), "no tocar");
        EXPECT_FALSE(fs::exists(missing));
        const std::vector<std::string> tagged = lines(rpt("00000002.PRN"));
        ASSERT_FALSE(tagged.empty());
        EXPECT_EQ(tagged.front(), "<!font!>Courier New<!/font!>");
        auto rs = abierto().gdbBase->OpenRecordset("SELECT Archivo FROM SPOOL");
        ASSERT_EQ(rs->RecordCount(), 1);
        EXPECT_EQ(rs->field(0).toString(), "00000002.PRN");
        rs->Close();
    }
}

// A trace that cannot be written (a folder under its name) does not stop the run, but it is one
// of the run's files: it is said once, with why, and the run ends with a file's status.
TEST_F(SumprintTest, ALostTraceIsSaidOnceAndTheRunGoesOn)
{
    std::filesystem::create_directory(dir() + "Trace.txt");
    const std::string said = "No se pudo escribir la traza en " + dir()
                             + "Trace.txt: es una carpeta";
    {
        msg::Script script;
        EXPECT_EQ(sumprint::Main({kDemoArg}), sumprint::salidaArchivo);
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].text, said);
        EXPECT_FALSE(lines(rpt(kDemoBase + ".PRN")).empty());
        EXPECT_FALSE(lines(dir() + "tmp/" + kDemoBase + ".TXT").empty());
        EXPECT_EQ(spoolRows("RPJ011"), 1);
    }
    // The program itself, as a user runs it.
    const test_support::ProgramRun run = test_support::runProgram(
        test_support::builtProgram("sumprint/sumprint"), {kDemoArg}, dir() + "stderr.txt");
    EXPECT_EQ(run.status, sumprint::salidaArchivo);
    EXPECT_EQ(run.errors, "sumprint: " + said + "\n");
    EXPECT_EQ(spoolRows("RPJ011"), 2);
}

// A run ended by a kill -9 at any of its steps leaves every SPOOL row with its whole summary
// and no summary outside its row but one the next run removes; the next run numbers on.
TEST_F(SumprintTest, ARunKilledAtAnyStepLeavesEveryRowWithItsWholeSummary)
{
    const std::string taggedEnd = "pPos|300|4500|NC X0000123  Fec.Generación: ";
    auto filas = [this] {
        std::set<std::string> nombres;
        auto db = db::openShared(dir(), dir() + famdb::kDatabaseName);
        auto rs = db->OpenRecordset("SELECT Archivo FROM SPOOL WHERE CodRep='RPJ011'");
        for (; !rs->EOF_(); rs->MoveNext())
            nombres.insert(rs->field(0).toString());
        rs->Close();
        db->Close();
        return nombres;
    };
    // The numbered files of the report folder, and those with a mark beside them.
    auto numerados = [this](bool soloMarcados) {
        std::set<std::string> nombres;
        for (const auto &e : fs::directory_iterator(dir() + "RPT")) {
            const std::string nombre = e.path().filename().string();
            if (nombre.size() == 12 && nombre.substr(8) == ".PRN"
                && (!soloMarcados || fs::exists(rpt("." + nombre + ".pendiente"))))
                nombres.insert(nombre);
        }
        return nombres;
    };
    auto entero = [&](const std::string &nombre) {
        const std::vector<std::string> l = lines(rpt(nombre));
        return l.size() == 17 && l.back().starts_with(taggedEnd);
    };
    bool terminado = false;
    for (int paso = 1; !terminado && paso < 400; ++paso) {
        SCOPED_TRACE("killed at step " + std::to_string(paso));
        const pid_t hijo = fork();
        ASSERT_GE(hijo, 0);
        if (hijo == 0) {
            msg::Script script;
            dao::faults::setStatementHook(test_support::kill_steps::atStatement);
            test_support::kill_steps::left = paso;
            const int salida = sumprint::Main({kDemoArg});
            _exit(salida);
        }
        int estado = 0;
        ASSERT_EQ(waitpid(hijo, &estado, 0), hijo);
        terminado = WIFEXITED(estado);
        if (terminado)
            ASSERT_EQ(WEXITSTATUS(estado), sumprint::salidaCorrecta);
        else
            ASSERT_TRUE(WIFSIGNALED(estado) && WTERMSIG(estado) == SIGKILL);

        const std::set<std::string> registrados = filas();
        for (const std::string &fila : registrados)
            EXPECT_TRUE(entero(fila)) << fila;
        for (const std::string &nombre : numerados(false))
            EXPECT_TRUE(registrados.count(nombre) || numerados(true).count(nombre))
                << nombre << " stands under no row";

        msg::Script script;
        EXPECT_EQ(sumprint::Main({kDemoArg}), sumprint::salidaCorrecta);
        const std::set<std::string> despues = filas();
        EXPECT_EQ(despues.size(), registrados.size() + 1);
        EXPECT_EQ(numerados(false), despues);
        for (const std::string &fila : despues)
            EXPECT_TRUE(entero(fila)) << fila;
        for (const auto &e : fs::directory_iterator(dir() + "RPT"))
            EXPECT_NE(e.path().filename().string().front(), '.') << e.path();

        ASSERT_EQ(test_support::plainSql(dir() + famdb::kDatabaseName, "DELETE FROM SPOOL"), "");
        fs::remove_all(dir() + "RPT");
        fs::create_directory(dir() + "RPT");
    }
    EXPECT_TRUE(terminado);
}

// A copy that cannot be written names the folder as the disk has it, and says why.
TEST_F(SumprintTest, AFailedCopyNamesTheTemporaryFolderAsTheDiskHasIt)
{
    const std::string texto = rpt(kDemoBase + ".txt");
    const struct {
        const char *name;
        std::function<void()> prepare;
        std::string said;
    } cases[] = {
        {"a folder under the copy's name",
         [&] { fs::create_directories(dir() + "tmp/" + kDemoBase + ".TXT"); },
         "No se pudo copiar " + texto + " en la carpeta " + dir() + "tmp/: es una carpeta"},
        {"no temporary folder", [&] { fs::remove_all(dir() + "tmp"); },
         "No se pudo copiar " + texto + " en la carpeta " + dir() + "TMP/: no existe"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        msg::Script script;
        EXPECT_EQ(sumprint::Main({kDemoArg}), sumprint::salidaArchivo);
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].text, c.said);
    }
}

// A commit that fails after the summary is written says why: the engine's text, which names
// the database; one the disk did not confirm says that the row may stand or not.
TEST_F(SumprintTest, AFailedCommitOfTheSummarysRowSaysWhy)
{
    static DiskFaults *disk = nullptr;
    static int fallo = 0;
    const std::string base = dir() + famdb::kDatabaseName;
    const std::string resumen = rpt("00000001.PRN");
    const struct {
        int code;
        std::string said;
    } cases[] = {
        {SQLITE_IOERR_WRITE, "No se pudo registrar en SPOOL el resumen " + resumen
                                 + ": error 3043 - Error de disco o de red en el archivo '" + base
                                 + "'."},
        {SQLITE_IOERR_FSYNC, "No se puede saber si el resumen " + resumen
                                 + " quedó registrado en SPOOL: el disco no confirmó la"
                                   " grabación: error 3043 - Error de disco o de red en el"
                                   " archivo '"
                                 + base + "'."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        DiskFaults faults;
        disk = &faults;
        fallo = c.code;
        dao::faults::setStatementHook([](std::string_view sql, bool) {
            if (sql != "COMMIT" || !disk)
                return;
            if (fallo == SQLITE_IOERR_FSYNC)
                disk->failSyncs(fallo);
            else
                disk->failWrites(fallo);
        });
        msg::Script script;
        const int salida = sumprint::Main({kDemoArg});
        dao::faults::setStatementHook(nullptr);
        disk = nullptr;
        EXPECT_EQ(salida, sumprint::salidaConfiguracion);
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].text, c.said);
    }
}

} // namespace
