/*
 * Drives ImpRep end to end on the demo family. Each printout should yield one numbered .PRN file
 * in the RPT folder and one SPOOL row naming it. The tests compare cells at fixed coordinates on
 * each page, the messages shown through msg::Script, and how naming collisions and write failures
 * are handled. One test forks and kills a child mid-printout to check that rows and files still
 * agree afterwards. Other tests call formatting helpers, the page estimate, the annex tables and
 * the registered annex callbacks directly.
 */
#include "printout_fixture.h"

#include "printing/annex_pages.h"
#include "printing/markup_print.h"

#include "famdb/famdb.h"
#include "platform/files/files.h"
#include "platform/msg/msgbox.h"
#include "platform/printer/printer.h"
#include "shell/app_state.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/kill_steps.h"
#include "platform/dao/fault_points.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using markup::Kind;
using printing::ImpRep;

namespace {

std::string right(const std::string &text, std::size_t width)
{
    // The text must be no wider than width; right("85,000", 16) yields ten spaces followed by the
    // six characters.
    return std::string(width - text.size(), ' ') + text;
}

void setBox(dao::Database &db, const std::string &table, const std::string &ruc,
            const std::string &casilla, const std::string &valor, const char *correl = nullptr)
{
    // Deleting before inserting leaves exactly one row for the box in the 2003 period of form
    // 0863, whatever the demo data held.
    std::string sql = "DELETE FROM " + table
                      + " WHERE tip_doc_d=6 AND doc_id_d=? AND periodo='2003'"
                        " AND formulario='0863' AND casilla=?";
    dao::Params params{dao::Value(ruc), dao::Value(casilla)};
    // With a correlative, both the delete and the insert are limited to that copy, as HDET keeps
    // one set of boxes per sent copy.
    if (correl) {
        sql += " AND correl=?";
        params.emplace_back(correl);
    }
    db.Execute(sql, params);
    if (correl) {
        db.Execute("INSERT INTO " + table
                       + " (tip_doc_d, doc_id_d, periodo, formulario, correl, casilla, i_valor,"
                         " idcasilla) VALUES (6, ?, '2003', '0863', ?, ?, ?, '01')",
                   {dao::Value(ruc), dao::Value(correl), dao::Value(casilla), dao::Value(valor)});
    } else {
        db.Execute("INSERT INTO " + table
                       + " (tip_doc_d, doc_id_d, periodo, formulario, casilla, i_valor,"
                         " idcasilla) VALUES (6, ?, '2003', '0863', ?, ?, '01')",
                   {dao::Value(ruc), dao::Value(casilla), dao::Value(valor)});
    }
}

TEST_F(PrintoutTest, CurrentReturnIsRegisteredAndWrittenWhole)
{
    msg::Script script;
    ImpRep r(unsentContext());
    const std::string archivo = r.pImprimeReporte();
    EXPECT_TRUE(script.shown().empty());
    // The first report in an empty folder takes number 1, zero-padded to eight digits.
    ASSERT_EQ(archivo, "00000001.PRN");
    EXPECT_EQ(reportFiles(), std::vector<std::string>{archivo});
    EXPECT_EQ(r.giTotalHojas, 7) << "5 pages, one of retentions, one of vehicles";
    EXPECT_TRUE(r.gbHayRetenciones);
    EXPECT_TRUE(r.gbHayVehiculos);

    auto rs = db().OpenRecordset("SELECT * FROM SPOOL");
    ASSERT_EQ(rs->RecordCount(), 1);
    EXPECT_EQ(rs->field("CodRep").toString(), "RPJ010");
    EXPECT_EQ(rs->field("Secuencia").toString(), "000001");
    EXPECT_EQ(rs->field("Archivo").toString(), archivo);
    EXPECT_EQ(rs->field("Doc_id_d").toString(), famdb::kRucUnsent);
    EXPECT_EQ(rs->field("Usuario").toString(), famdb::kAdminUser);

    const auto bytes = files::readBytes(m_dir + "RPT/" + archivo);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->substr(0, 30), "<!font!>Courier New<!/font!>\r\n");
    // The literal is split so that \xED stops before the following "as"; otherwise the hex escape
    // would swallow the "a". The single byte 0xED shows the text was written in Windows-1252
    // rather than UTF-8.
    EXPECT_NE(bytes->find("Mercader\xED"
                          "as"),
              std::string::npos)
        << "Windows-1252 on disk";
    // The closing tags hold the page count, here 7, matching giTotalHojas.
    EXPECT_TRUE(bytes->ends_with("<!nHojas!>7<!/nHojas!>\r\n<!Color!>&H00FFFFC0&<!/Color!>\r\n"));

    const auto report = readWritten(archivo);
    ASSERT_FALSE(report.error);
    // The preview lays out 4 sheets, separated by the 3 NuevaHoja markers.
    EXPECT_EQ(markup::layoutPreview(report).pages.size(), 4u);
    EXPECT_EQ(countKind(report, Kind::NuevaHoja), 3);
}

TEST_F(PrintoutTest, PagesOfTheDemoReturnShowItsValues)
{
    msg::Script script;
    ImpRep r(unsentContext());
    const auto report = readWritten(r.pImprimeReporte());

    // Pages are zero-based. Amounts are right-aligned to 16 characters, and negatives in
    // parentheses take 17. A box with no value prints as blanks of the cell's width.
    const struct {
        int page;
        int x;
        int y;
        std::string text;
        bool bold;
        int size;
    } cases[] = {
        {0, 300, 350, "Orbana", true, 16},
        {0, 550, 1330, "863", true, 12},
        {0, 3500, 1170, famdb::kRucUnsent, true, 8},
        {0, 3500, 1450, "INDUSTRIAS ANDINAS DEL SUR S.A.", true, 8},
        {0, 8700, 1170, " N° DE TELEFONO", false, 8},
        {0, 9000, 1450, "215678", false, 8},
        {0, 300, 2540, "1.-  ESTADOS FINANCIEROS", true, 9},
        {0, 2600, 3080, "ACTIVO", false, 8},
        {0, 300, 3620, "Caja y Bancos", false, 8},
        {0, 6500, 3620, right("85,000", 16), false, 8},
        {0, 9000, 3890, right("120,000", 16), false, 8},
        {0, 6050, 4700, "303", false, 8},
        {0, 6500, 4700, std::string(16, ' '), false, 8},
        {0, 300, 9290, "TOTAL ACTIVO NETO", false, 8},
        {0, 2600, 9830, "PASIVO", false, 8},
        {0, 6500, 10370, right("95,000", 16), false, 8},
        {0, 300, 13070, "TOTAL PASIVO", false, 8},
        {1, 2600, 350, "PATRIMONIO", false, 8},
        {1, 6500, 890, right("250,000", 16), false, 8},
        {1, 300, 4670, "II.-Estado de Pérdidas y Ganancias-Valores Históricos", false, 8},
        {1, 6500, 5480, right("1,250,000", 16), false, 8},
        {1, 300, 12230, "Resultado del ejercicio              Utilidad", false, 8},
        {2, 300, 350, "2.-  DETERMINACION DEL IMPUESTO A LA RENTA", true, 9},
        {2, 9000, 620, right("100,000", 16), false, 8},
        {2, 9000, 3320, right("27,000", 16), false, 8},
        {2, 9000, 6290, right("(18,000)", 17), false, 8},
        {2, 300, 7100, "4.- DEUDA TRIBUTARIA", true, 9},
        {2, 7550, 7470, std::string(5, ' '), false, 8},
        {2, 3300, 9800, "IMPORTE A PAGAR", true, 8},
        {2, 9000, 9800, right("7,800", 16), false, 8},
        {2, 6050, 10070, " X ", false, 8},
        {3, 300, 350, "5.-  IDENTIFICACION", true, 9},
        {3, 9000, 890, right("NO", 16), false, 8},
        {3, 9000, 1160, std::string(16, ' '), false, 8},
        {3, 9000, 2780, right("DOMICILIADO", 16), false, 8},
        {3, 9000, 3590, right("NO", 16), false, 8},
        {3, 9000, 4400, right(" ", 16), false, 8},
        {3, 9000, 4670, right(" ", 16), false, 8},
        {3, 6700, 5210, std::string(40, ' '), false, 8},
        {3, 8950, 8180, right("PAREDES LUNA", 16), false, 8},
        {3, 9000, 8720, right("04", 16), false, 8},
        {3, 9000, 8990, right("10452187367", 16), false, 8},
        {3, 300, 11150, "Inversión en la Amazonía", true, 8},
        {3, 9000, 12770, std::string(16, ' '), false, 8},
    };
    for (const auto &c : cases) {
        const markup::Element *e = textAt(report, c.page, c.x, c.y);
        ASSERT_NE(e, nullptr) << c.page << " " << c.x << "," << c.y;
        EXPECT_EQ(e->text, c.text) << c.page << " " << c.x << "," << c.y;
        EXPECT_EQ(e->bold, c.bold) << c.text;
        EXPECT_EQ(e->size, c.size) << c.text;
    }
    // An unsent return has no control or order line, so nothing is drawn where a sent copy prints
    // "Nro. Control:".
    EXPECT_EQ(textAt(report, 0, 300, 2000), nullptr) << "no order line for a current return";
    // The demo return is paid in cash, so the cheque rows used by the sent copy are not drawn.
    EXPECT_EQ(textAt(report, 2, 300, 10340), nullptr) << "no cheque rows for cash";
}

// The balance rows: box 138 (in the taxpayer's favour) beside box 137's choice, box 139 (the
// treasury's) on the row below, each number and amount in its own cell.
TEST_F(PrintoutTest, BalanceBoxesPrintAtTheirPlaces)
{
    const struct {
        const char *what;
        const char *c138;
        const char *c139;
        std::string printed138;
        std::string printed139;
    } cases[] = {
        {"in favour", "5400", "0", right("5,400", 16), right("0", 16)},
        {"debt", "0", "12345", right("0", 16), right("12,345", 16)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case rewrites both boxes and prints a fresh report, so neither case sees the
        // other's values.
        setBox(db(), "DET", famdb::kRucUnsent, "138", c.c138);
        setBox(db(), "DET", famdb::kRucUnsent, "139", c.c139);
        msg::Script script;
        ImpRep r(unsentContext());
        const auto report = readWritten(r.pImprimeReporte());
        ASSERT_FALSE(report.error);
        const struct {
            int x;
            int y;
            std::string text;
        } cells[] = {
            {8550, 7470, "138"},
            {9000, 7470, c.printed138},
            {8550, 7910, "139"},
            {9000, 7910, c.printed139},
        };
        for (const auto &cell : cells) {
            // All four cells are on the third page, zero-based index 2.
            const markup::Element *e = textAt(report, 2, cell.x, cell.y);
            ASSERT_NE(e, nullptr) << cell.x << "," << cell.y;
            EXPECT_EQ(e->text, cell.text) << cell.x << "," << cell.y;
        }
    }
}

TEST_F(PrintoutTest, SentCopyIsReadWithItsCorrelative)
{
    msg::Script script;
    // The other sent copy carries different amounts: only copy 002 may show.
    setBox(db(), "HDET", famdb::kRucSent, "146", "99999", famdb::kCorrelFirst);

    // The sent context asks for the historic copy with the second correlative and with annexes.
    ImpRep r(sentContext(true));
    const std::string archivo = r.pImprimeReporte();
    ASSERT_FALSE(archivo.empty());
    EXPECT_TRUE(script.shown().empty());
    EXPECT_EQ(r.giTotalHojas, 12) << "11 with annexes, one of vehicles";
    EXPECT_FALSE(r.gbHayRetenciones);

    auto rs = db().OpenRecordset("SELECT CodRep, Doc_id_d FROM SPOOL");
    EXPECT_EQ(rs->field("CodRep").toString(), "RPJ012");
    EXPECT_EQ(rs->field("Doc_id_d").toString(), famdb::kRucSent);

    const auto report = readWritten(archivo);
    ASSERT_FALSE(report.error);
    // The order number derives from the control number. It is printed as an integer, so stoll and
    // to_string drop any leading zeros.
    const famdb::OrderNumber order = famdb::orderNumberFor("90316254");
    const struct {
        int page;
        int x;
        int y;
        std::string text;
    } cases[] = {
        {0, 300, 2000, "Nro. Control:"},
        {0, 1600, 2000, right("90316254", 10)},
        {0, 9800, 2000, right(std::to_string(std::stoll(order.first)), 10)},
        {0, 6500, 3620, right("64,000", 16)},
        {2, 9000, 9530, right("13,860", 16)},
        {2, 8550, 10070, " X "},
        {2, 9000, 10340, right("00457812", 16)},
        {2, 6500, 10610, right("02", 16)},
        {2, 9000, 10610, right("BCO PACIFICO", 16)},
    };
    for (const auto &c : cases) {
        const markup::Element *e = textAt(report, c.page, c.x, c.y);
        ASSERT_NE(e, nullptr) << c.text;
        EXPECT_EQ(e->text, c.text);
    }
    EXPECT_EQ(textAt(report, 2, 6050, 10070), nullptr);

    // With annexes the body goes on past the annex-list page on a portrait sheet.
    const auto tag = std::find_if(report.elements.begin(), report.elements.end(),
                                  [](const markup::Element &e) {
                                      return e.kind == Kind::Orientacion;
                                  });
    ASSERT_NE(tag, report.elements.end());
    EXPECT_EQ(tag->text, "V");
    EXPECT_EQ((tag - 1)->kind, Kind::NuevaHoja);
}

TEST_F(PrintoutTest, MissingOrForeignReturnPrintsNothing)
{
    const struct {
        const char *what;
        const char *ruc;
        const char *user;
    } cases[] = {
        {"taxpayer without a return", famdb::kRucGuest, famdb::kAdminUser},
        {"another user's taxpayer", famdb::kRucUnsent, famdb::kOtherUser},
    };
    for (const auto &c : cases) {
        // Setting the user before the printout is what lets the second case look up a taxpayer
        // that belongs to someone else.
        app_state().gsUsuario = c.user;
        msg::Script script;
        printing::PrintContext context = unsentContext();
        context.gsRuc = c.ruc;
        ImpRep r(context);
        // Both cases fail before anything is written: one critical message, no file, no SPOOL row.
        EXPECT_EQ(r.pImprimeReporte(), "") << c.what;
        ASSERT_EQ(script.shown().size(), 1u) << c.what;
        EXPECT_EQ(script.shown()[0].text, "No Existe Información a Imprimir.Verifique.");
        EXPECT_EQ(script.shown()[0].title, "Impresión");
        EXPECT_EQ(script.shown()[0].icon, msg::Icon::Critical);
        EXPECT_TRUE(reportFiles().empty()) << c.what;
        EXPECT_EQ(db().OpenRecordset("SELECT * FROM SPOOL")->RecordCount(), 0) << c.what;
    }
}

// Whatever stands under the next report's name, a link to anything included, is left alone
// and so is what a link points at: the report takes the next free number, and the next report
// numbers on from it.
TEST_F(PrintoutTest, ANameInTheWayOfTheReportIsSteppedPast)
{
    const std::string rpt = m_dir + "RPT/";
    const std::string ajeno = m_dir + "ajeno.txt";
    const std::string nada = m_dir + "nada.txt";
    using Plant = std::function<void(const std::string &path)>;
    // Each Plant puts something of one kind under a name. The cases mix folders, a regular file, a
    // FIFO and symlinks, some dangling and some pointing at a real file.
    const Plant folder = [](const std::string &path) { std::filesystem::create_directory(path); };
    const Plant file = [](const std::string &path) { std::ofstream(path) << "ajeno"; };
    const struct {
        const char *what;
        std::vector<std::string> planted;
        Plant plant;
        const char *archivo;
    } cases[] = {
        {"a folder", {"00000001.PRN"}, folder, "00000002.PRN"},
        {"a folder named in other case", {"00000001.prn"}, folder, "00000002.PRN"},
        {"a file no row names", {"00000001.PRN"}, file, "00000002.PRN"},
        {"a pipe",
         {"00000001.PRN"},
         [](const std::string &path) { ::mkfifo(path.c_str(), 0600); },
         "00000002.PRN"},
        {"a link to nothing",
         {"00000001.PRN"},
         [&](const std::string &path) { std::filesystem::create_symlink(nada, path); },
         "00000002.PRN"},
        {"a link to a file",
         {"00000001.PRN"},
         [&](const std::string &path) { std::filesystem::create_symlink(ajeno, path); },
         "00000002.PRN"},
        {"two folders in a row", {"00000001.PRN", "00000002.PRN"}, folder, "00000003.PRN"},
    };
    for (const auto &c : cases) {
        // Each case starts with an empty SPOOL and an empty RPT folder; remove_all also clears
        // folders planted by earlier cases.
        db().Execute("DELETE FROM SPOOL");
        for (const std::string &name : reportFiles())
            std::filesystem::remove_all(rpt + name);
        std::ofstream(ajeno) << "no tocar";
        // What stands there: its kind, and a file's bytes or a link's target.
        const auto state = [&rpt](const std::string &name) {
            // symlink_status does not follow links, so a link is recorded by its target and never
            // by what it points at.
            const auto kind = std::filesystem::symlink_status(rpt + name).type();
            if (kind == std::filesystem::file_type::symlink)
                return std::pair(kind, std::filesystem::read_symlink(rpt + name).string());
            return std::pair(kind, kind == std::filesystem::file_type::regular
                                       ? files::readBytes(rpt + name).value_or("")
                                       : std::string());
        };
        std::vector<std::pair<std::filesystem::file_type, std::string>> before;
        for (const std::string &name : c.planted) {
            c.plant(rpt + name);
            // The state is captured right after planting so any later change made by the printout
            // shows up as a difference.
            before.push_back(state(name));
        }

        msg::Script script;
        ImpRep r(unsentContext());
        // With 00000001 taken, the report becomes 00000002. With two names taken it steps to
        // 00000003.
        EXPECT_EQ(r.pImprimeReporte(), c.archivo) << c.what;
        EXPECT_TRUE(script.shown().empty()) << c.what;
        EXPECT_FALSE(readWritten(c.archivo).error) << c.what;
        auto rs = db().OpenRecordset("SELECT Archivo FROM SPOOL");
        ASSERT_EQ(rs->RecordCount(), 1) << c.what;
        EXPECT_EQ(rs->field(0).toString(), c.archivo) << c.what;
        rs->Close();
        for (std::size_t i = 0; i < c.planted.size(); ++i)
            EXPECT_EQ(state(c.planted[i]), before[i]) << c.what << ": " << c.planted[i];
        EXPECT_EQ(files::readBytes(ajeno), "no tocar") << c.what;
        // The dangling link's target must still not exist, so the report was not written through
        // the link.
        EXPECT_FALSE(std::filesystem::exists(nada)) << c.what;

        const std::string siguiente = ImpRep(unsentContext()).pImprimeReporte();
        // Names have a fixed width of twelve characters with zero-padded digits, so a string
        // comparison orders them by number.
        EXPECT_GT(siguiente, c.archivo) << c.what;
        EXPECT_EQ(siguiente.size(), 12u) << c.what;
    }
}

// A report that cannot be written says which file or folder and why, and leaves neither a
// SPOOL row nor a file; the next printout, the folder mended, takes the same number.
TEST_F(PrintoutTest, AReportThatCannotBeWrittenNamesTheFileAndWhy)
{
    const std::string rpt = m_dir + "RPT";
    {
        // Without the folder, the printout fails with technical error 75 naming the missing
        // folder.
        std::filesystem::remove_all(rpt);
        msg::Script script;
        ImpRep r(unsentContext());
        EXPECT_EQ(r.pImprimeReporte(), "");
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].text,
                  "Error Técnico : ( 75) No existe la carpeta de reportes " + rpt);
        EXPECT_EQ(db().OpenRecordset("SELECT * FROM SPOOL")->RecordCount(), 0);
        // The folder is created again so the next block reaches the writing step itself.
        std::filesystem::create_directory(rpt);
    }
    {
        msg::Script script;
        ImpRep r(unsentContext());
        {
            // The report (tens of kilobytes) is cut part-way, as in a folder that fills.
            const test_support::FileSizeLimit limit(4096);
            EXPECT_EQ(r.pImprimeReporte(), "");
        }
        ASSERT_EQ(script.shown().size(), 1u);
        // The failure message gives the full path and the system's reason for EFBIG, the error the
        // size limit produces.
        EXPECT_EQ(script.shown()[0].text, "Error Técnico : ( 75) No se pudo escribir el reporte "
                                              + rpt
                                              + "/00000001.PRN: " + files::systemReason(EFBIG));
        // The partly written file is removed, so no file is left without a row.
        EXPECT_TRUE(reportFiles().empty());
        EXPECT_EQ(db().OpenRecordset("SELECT * FROM SPOOL")->RecordCount(), 0);
    }
    msg::Script script;
    // Nothing was registered by the failures, so number 1 is still free.
    EXPECT_EQ(ImpRep(unsentContext()).pImprimeReporte(), "00000001.PRN");
    EXPECT_TRUE(script.shown().empty());
}

// A printout ended by a kill -9 at any of its steps leaves every SPOOL row with its whole report
// and no report outside its row but one the next printout removes; the next numbers on.
TEST_F(PrintoutTest, APrintoutKilledAtAnyStepLeavesEveryRowWithItsWholeReport)
{
    const std::string rpt = m_dir + "RPT/";
    // The size of a whole report comes from one clean printout, which is then removed so the loop
    // starts from an empty folder and SPOOL.
    std::size_t size = 0;
    {
        msg::Script script;
        const std::string archivo = ImpRep(unsentContext()).pImprimeReporte();
        size = std::filesystem::file_size(rpt + archivo);
        db().Execute("DELETE FROM SPOOL");
        std::filesystem::remove(rpt + archivo);
    }
    // Collects the file names that SPOOL rows point at.
    const auto rows = [this] {
        std::set<std::string> names;
        auto rs = db().OpenRecordset("SELECT Archivo FROM SPOOL");
        for (; !rs->EOF_(); rs->MoveNext())
            names.insert(rs->field(0).toString());
        return names;
    };
    bool done = false;
    // Each pass kills the child one step later. The loop stops once a child exits normally, or
    // after 399 passes.
    for (int step = 1; !done && step < 400; ++step) {
        SCOPED_TRACE("killed at step " + std::to_string(step));
        // The parent closes its database before forking so the child opens its own connection; the
        // parent reopens once the child is gone.
        m_family.close();
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            m_family.open();
            msg::Script script;
            // The child arms the statement hook with the step number. It either dies by SIGKILL
            // part-way through or, once the step lies past the printout's work, exits normally.
            dao::faults::setStatementHook(test_support::kill_steps::atStatement);
            test_support::kill_steps::left = step;
            const bool printed = !ImpRep(unsentContext()).pImprimeReporte().empty();
            // _exit ends the child without running atexit handlers or gtest's teardown, which
            // belong to the parent.
            _exit(printed ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        m_family.open();
        // A normal exit must mean a report was printed. Any other end must be SIGKILL.
        done = WIFEXITED(status);
        if (done)
            ASSERT_EQ(WEXITSTATUS(status), 0);
        else
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

        const std::set<std::string> before = rows();
        // Every row left by the killed child must point at a file of the full size.
        for (const std::string &row : before)
            EXPECT_EQ(std::filesystem::file_size(rpt + row), size) << row;
        for (const std::string &name : reportFiles())
            EXPECT_TRUE(before.count(name) || name.front() == '.'
                        || std::filesystem::exists(rpt + "." + name + ".pendiente"))
                << name << " stands under no row";

        msg::Script script;
        ASSERT_FALSE(ImpRep(unsentContext()).pImprimeReporte().empty());
        const std::set<std::string> after = rows();
        // The next printout adds exactly one row. After it, the folder holds exactly the files the
        // rows name, so leftovers were removed.
        EXPECT_EQ(after.size(), before.size() + 1);
        const std::vector<std::string> files = reportFiles();
        EXPECT_EQ(std::set<std::string>(files.begin(), files.end()), after);
        for (const std::string &row : after)
            EXPECT_EQ(std::filesystem::file_size(rpt + row), size) << row;

        // Rows and files are cleared so each step starts from empty.
        db().Execute("DELETE FROM SPOOL");
        for (const std::string &name : files)
            std::filesystem::remove(rpt + name);
    }
    EXPECT_TRUE(done);
}

TEST_F(PrintoutTest, ErrorInAPageKeepsThePagesBeforeItAndTheClosingTags)
{
    // Box 200 gets a value that the fourth page cannot take as a date, so printing fails there.
    setBox(db(), "DET", famdb::kRucUnsent, "200", "20031345");
    msg::Script script;
    ImpRep r(unsentContext());
    const std::string archivo = r.pImprimeReporte();
    ASSERT_FALSE(archivo.empty());
    ASSERT_EQ(script.shown().size(), 1u);
    // The type error is shown without a title, yet a file name is still returned.
    EXPECT_EQ(script.shown()[0].text, "No coinciden los tipos");
    EXPECT_EQ(script.shown()[0].title, "");

    const auto report = readWritten(archivo);
    ASSERT_FALSE(report.error);
    EXPECT_NE(textAt(report, 2, 6050, 10070), nullptr) << "page 3 complete";
    // Page 4 keeps the cells drawn before the failing field but none after it.
    EXPECT_NE(textAt(report, 3, 9000, 890), nullptr) << "page 4 up to the failing date";
    EXPECT_EQ(textAt(report, 3, 9000, 1160), nullptr);
    ASSERT_GE(report.elements.size(), 2u);
    // Even after the error, the report ends with the page-count tag and then the color tag.
    EXPECT_EQ(report.elements[report.elements.size() - 2].kind, Kind::NHojas);
    EXPECT_EQ(report.elements.back().kind, Kind::Color);
}

TEST_F(PrintoutTest, ValuesAreEmptiedBetweenPrintouts)
{
    // Boxes 950 and 899 are set only on the unsent return, so the second query must not keep them.
    setBox(db(), "DET", famdb::kRucUnsent, "950", "1");
    setBox(db(), "DET", famdb::kRucUnsent, "899", "7");
    ImpRep r(unsentContext());
    r.pConsulta();
    EXPECT_EQ(r.cas(899), "7");
    EXPECT_EQ(r.cas(300), "85000");
    EXPECT_EQ(r.gsTelefono, "215678");

    r.gsRuc = famdb::kRucSent;
    r.gsCorrel = famdb::kCorrelFirst;
    r.gbHistorico = true;
    // A second pConsulta on the same object, now for sent copy 001, must empty every value the
    // first one loaded.
    r.pConsulta();
    EXPECT_EQ(r.cas(899), "");
    EXPECT_EQ(r.cas(300), "64000");
    // The order number read for the first return must not survive when copy 001 has none.
    EXPECT_EQ(r.gsNroOrden, "") << "copy 001 has no order number";
}

// fImporte(n) reads aCas[n - 1]: storing at index 99 prints box 100. It adds thousands separators,
// puts negatives in parentheses at width 17, and prints an empty value as 16 blanks.
TEST(AmountCell, FormatsAndAlignsAsThePrintedForm)
{
    const struct {
        const char *stored;
        std::string printed;
    } cases[] = {
        {"1500", right("1,500", 16)},
        {"-1500", right("(1,500)", 17)},
        {"0", right("0", 16)},
        {"", std::string(16, ' ')},
        {"123456789012", right("123,456,789,012", 16)},
    };
    // A default context is enough, because only the stored value is read.
    ImpRep r(printing::PrintContext{});
    for (const auto &c : cases) {
        r.aCas[99] = c.stored;
        EXPECT_EQ(r.fImporte(100), c.printed) << c.stored;
    }
}

TEST(PageEstimate, CountsAnnexPages)
{
    const struct {
        int d;
        int v;
        int w;
        bool anexos;
        int casillas;
        int hojas;
    } cases[] = {
        {0, 0, 0, false, 0, 5},  {0, 0, 0, true, 0, 11},  {13, 0, 0, false, 0, 5},
        {14, 0, 0, false, 0, 6}, {37, 0, 0, false, 0, 6}, {38, 0, 0, false, 0, 7},
        {62, 0, 0, false, 0, 8}, {0, 50, 0, false, 0, 6}, {0, 51, 0, false, 0, 7},
        {0, 0, 23, false, 0, 6}, {0, 0, 24, false, 0, 7}, {0, 0, 47, false, 0, 7},
        {0, 0, 48, false, 0, 8}, {0, 0, 0, true, 3, 14},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(ImpRep::fEstimaHojas(c.d, c.v, c.w, c.anexos, c.casillas), c.hojas)
            << c.d << " " << c.v << " " << c.w << " " << c.anexos;
    }
}

TEST(PrintedPages, EquityPageIsAlwaysWhole)
{
    ImpRep r(printing::PrintContext{});
    // begin() must come before a page is drawn; the text is then parsed without writing a file.
    r.begin();
    r.pHoja2();
    const auto report = markup::readReport(r.text());
    ASSERT_FALSE(report.error);
    // The equity page starts with its own page break, so its cells count as page 1.
    EXPECT_EQ(report.elements.front().kind, Kind::NuevaHoja);
    EXPECT_EQ(countKind(report, Kind::NuevaHoja), 1);
    EXPECT_EQ(countKind(report, Kind::Pos, 1), 154);
    EXPECT_EQ(countKind(report, Kind::Cuadro, 1), 152);
    EXPECT_EQ(countKind(report, Kind::Pos), 154);
    // The last element drawn ends at y 12720, so the page is written out completely.
    EXPECT_EQ(report.elements.back().y2, 12720);
}

TEST(AnnexTables, TextHelpers)
{
    EXPECT_EQ(ImpRep::fCategoriaVehiculo("A2"), "A2 : 1051 a 1500 cc");
    // An unknown category code gives an empty string.
    EXPECT_EQ(ImpRep::fCategoriaVehiculo("A4"), "A4 : más de 2000 cc");
    EXPECT_EQ(ImpRep::fCategoriaVehiculo("B1"), "");
    EXPECT_EQ(ImpRep::fCompletaDerecha("12.50", 15), std::string(10, ' ') + "12.50");
    // fCompletaDerecha pads on the left to the width, and leaves longer text untouched.
    EXPECT_EQ(ImpRep::fCompletaDerecha("12345678901234567890", 15), "12345678901234567890");
}

class AnnexTableTest : public PrintoutTest {
protected:
    // Replaces every vehicle row with n rows of category A3, each with its own plate.
    void addVehicles(int n)
    {
        db().Execute("DELETE FROM F863VEHIC");
        for (int i = 0; i < n; ++i) {
            db().Execute("INSERT INTO F863VEHIC (tip_doc_d, doc_id_d, periodo, formulario,"
                         " semana, cod_categ, des_placa, des_marca, anho_adquisic, por_deprec,"
                         " cnumero) VALUES (6, ?, '2003', '0863', 0, 'A3', ?, 'KIA', '2002',"
                         " '12.5', '000000')",
                         {dao::Value(famdb::kRucUnsent), dao::Value("P-" + std::to_string(i))});
        }
    }
};

TEST_F(AnnexTableTest, VehiclesFill23RowsThen24APage)
{
    const struct {
        int vehicles;
        int lastPage;
    } cases[] = {{0, 5}, {1, 5}, {23, 5}, {24, 6}, {47, 6}, {48, 7}, {71, 7}, {72, 8}};
    for (const auto &c : cases) {
        addVehicles(c.vehicles);
        ImpRep r(unsentContext());
        r.begin();
        // The table starts on page 5. The passed counter and giHojaActual both end on the last
        // page used.
        int pagina = 5;
        r.pAnexoTabla("F863VEHIC", "DECLARACION DE IDENTIFICACION DE VEHICULOS", pagina);
        EXPECT_EQ(pagina, c.lastPage) << c.vehicles;
        EXPECT_EQ(r.giHojaActual, c.lastPage) << c.vehicles;

        const auto report = markup::readReport(r.text());
        ASSERT_FALSE(report.error);
        // Each page the table opens adds one break beyond the four pages before it.
        EXPECT_EQ(countKind(report, Kind::NuevaHoja), c.lastPage - 4);
        // The page estimate counts the table's pages as printed (none without vehicles).
        if (c.vehicles > 0) {
            // The estimate, minus its base of 5, must match the pages the table actually used.
            EXPECT_EQ(ImpRep::fEstimaHojas(0, 0, c.vehicles, false, 0) - 5, c.lastPage - 4)
                << c.vehicles;
        }
        // With 24 vehicles, 23 fill page 5. The 24th is the first row of page 6 at y 2830, under
        // the column header at y 2560.
        if (c.vehicles == 24) {
            const markup::Element *row = textAt(report, 6, 300, 2830);
            ASSERT_NE(row, nullptr);
            EXPECT_EQ(row->text, "A3 : 1501 a 2000 cc");
            EXPECT_NE(textAt(report, 5, 300, 8810), nullptr);
            EXPECT_EQ(textAt(report, 6, 13200, 2830)->text, std::string(10, ' ') + "12.50");
            EXPECT_EQ(textAt(report, 6, 300, 2560)->text, "Categoría");
        }
    }
}

TEST_F(AnnexTableTest, BoxDetailPagesCountOnlyThatBox)
{
    ImpRep r(unsentContext());
    // The demo annexes fill one page for box 301 and none for box 304.
    EXPECT_EQ(r.fHojasAnexoCasilla(301), 1);
    EXPECT_EQ(r.fHojasAnexoCasilla(304), 0);
    for (int i = 0; i < 50; ++i) {
        db().Execute("INSERT INTO F863CASEF (tip_doc_d, doc_id_d, periodo, formulario, semana,"
                     " Casilla, tipo_doc, nro_doc, tipo_des, des_razon, saldo, cnumero)"
                     " VALUES (6, ?, '2003', '0863', 0, '301', 6, ?, '0', 'X', '1', '000000')",
                     {dao::Value(famdb::kRucUnsent), dao::Value("2010" + std::to_string(i))});
    }
    // Fifty more rows for box 301 bring it to two pages, and the other boxes' rows do not count.
    EXPECT_EQ(r.fHojasAnexoCasilla(301), 2);
    // The document type is compared as a number, so "6" and "06" name the same type.
    EXPECT_EQ(r.fTipoDocCorto("6"), r.fTipoDocCorto("06"));
    EXPECT_EQ(r.fTipoDocCorto("77"), "");
}

// The short document-type names are read once per report, on first use.
TEST_F(AnnexTableTest, ShortDocumentTypesAreReadOncePerReport)
{
    // The short name from position 32, shown where position 82 holds "1".
    const auto funcion = [](const std::string &corto, char muestra) {
        // Funcion is a 90-character string. Index 31 holds the short name and index 81 the flag.
        std::string f(90, ' ');
        f.replace(31, corto.size(), corto);
        f[81] = muestra;
        return f;
    };
    const char *insert = "INSERT INTO PARAM (Numero, Argumento, Funcion, Correl_param)"
                         " VALUES ('044', ?, ?, '')";
    db().Execute("DELETE FROM PARAM WHERE Numero = '044'");
    db().Execute(insert, {dao::Value("6"), dao::Value(funcion("RUC", '1'))});
    db().Execute(insert, {dao::Value("1"), dao::Value(funcion("DNI", '0'))});

    ImpRep r(unsentContext());
    EXPECT_EQ(r.fTipoDocCorto("6"), "RUC");
    EXPECT_EQ(r.fTipoDocCorto(" 06 "), "RUC");
    // The DNI entry's flag is '0', so no short name is given for it.
    EXPECT_EQ(r.fTipoDocCorto("1"), "");
    db().Execute("DELETE FROM PARAM WHERE Numero = '044'");
    // The names were read on first use, so deleting PARAM rows does not change this object's
    // answers.
    EXPECT_EQ(r.fTipoDocCorto("06"), "RUC");
    EXPECT_EQ(r.fTipoDocCorto("77"), "");
    // A new ImpRep reads PARAM again and finds nothing.
    EXPECT_EQ(ImpRep(unsentContext()).fTipoDocCorto("06"), "");
}

TEST_F(PrintoutTest, RegisteredAnnexPagesAreCalledInOrder)
{
    std::vector<std::string> calls;
    printing::AnnexPages pages;
    pages.pHoja5 = [&calls](ImpRep &r) {
        calls.push_back("pHoja5");
        // Setting the page to 4 here shows, by the "1@5" call that follows, that the page number
        // advances before ReporteAnexos1 runs.
        r.giHojaActual = 4;
    };
    pages.ReporteAnexos1 = [&calls](ImpRep &r) {
        calls.push_back("1@" + std::to_string(r.giHojaActual));
    };
    pages.ReporteAnexos = [&calls](ImpRep &, const std::string &x) { calls.push_back(x); };
    pages.pDetalleAnexoCasilla = [&calls](ImpRep &, int c) { calls.push_back(std::to_string(c)); };
    printing::registerAnnexPages(pages);

    msg::Script script;
    ImpRep sinAnexos(unsentContext(false));
    EXPECT_FALSE(sinAnexos.pImprimeReporte().empty());
    ImpRep conAnexos(unsentContext(true));
    EXPECT_FALSE(conAnexos.pImprimeReporte().empty());
    // Registering an empty set matters because these lambdas hold a reference to a local vector
    // that dies when the test ends.
    printing::registerAnnexPages({});

    // Without annexes only pHoja5 runs. With annexes, pHoja5 is followed by ReporteAnexos1 on page
    // 5, then ReporteAnexos and the box detail pages in this order.
    const std::vector<std::string> expected{"pHoja5", "pHoja5", "1@5", "317", "328",
                                            "417",    "126",    "128", "301"};
    EXPECT_EQ(calls, expected);
}

TEST_F(PrintoutTest, PrintedReturnGoesToPaperSheetBySheet)
{
    msg::Script script;
    ImpRep r(unsentContext());
    const auto report = readWritten(r.pImprimeReporte());
    printer::RecordingPrinter paper;
    // The parsed report is laid out for printing and sent to a printer that records each page,
    // text and line.
    markup::printSheets(paper, markup::layoutPrint(report));
    EXPECT_TRUE(paper.ended());
    EXPECT_EQ(paper.pageCount(), 4);
    bool found = false;
    for (const auto &item : paper.texts()) {
        if (item.text == QStringLiteral("Orbana")) {
            found = true;
            // Printer pages count from 1, whereas page 0 in the markup is the first sheet.
            EXPECT_EQ(item.page, 1);
            EXPECT_EQ(item.points, 16);
            EXPECT_TRUE(item.bold);
            EXPECT_EQ(item.family, QStringLiteral("Courier New"));
        }
    }
    EXPECT_TRUE(found);
    EXPECT_EQ(paper.lines().size() % 4, 0u) << "each rectangle is four lines";
}

} // namespace
