// The lists of unsent and sent returns on a demo family database with the module's tables.

#include "family_fixture.h"

#include "famdb/famdb.h"
#include "platform/controls/commandbutton.h"
#include "platform/controls/datacontrol.h"
#include "platform/controls/dbgrid.h"
#include "platform/dao/dao.h"
#include "platform/format/text.h"
#include "platform/msg/msgbox.h"
#include "shell/app_state.h"
#include "shell/dispatcher.h"
#include "shell/frmcontabrir.h"
#include "shell/frmcontabrirenv.h"
#include "shell/lista_declaraciones.h"

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QScrollBar>
#include <QString>
#include <QTest>

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using dao::Value;

// The tables that hold an unsent return's rows; deleting that return must leave none of its rows
// in any of them.
const char *const kLiveTables[] = {"F863VEHIC",  "F863FIDEICO", "F863INVEXT",  "F863GNDOMRRTA",
                                   "F863REDUIT", "F863CASEF",   "F863MOV_IME", "F863MOVDA_IME",
                                   "F863PTCEA",  "F863NODOMIC", "ACTA",        "DET",
                                   "CAB"};
// The sent-copy counterparts, keyed also by correlative; deleting one copy must clear that copy
// from each of them.
const char *const kSentTables[] = {"HACTA",          "HDET",           "HCAB",
                                   "HF863NODOMIC",   "HF863PTCEA",     "HF863MOV_IME",
                                   "HF863MOVDA_IME", "HF863VEHIC",     "HF863FIDEICO",
                                   "HF863INVEXT",    "HF863GNDOMRRTA", "HF863REDUIT",
                                   "HF863CASEF"};

// A RUC with a return in CAB but no taxpayer row.
const char kRucSinCont[] = "20999999990";

// Builds on the demo family database. It adds the module's tables, the demo annexes, three more
// unsent returns, a sent copy of another user's taxpayer and a working-copy row, then resets the
// menu option.
class ListasTest : public FamilyTest {
protected:
    void SetUp() override
    {
        FamilyTest::SetUp();
        m_family.createModuleTables();
        ASSERT_TRUE(famdb::addDemoAnnexes(db()));

        // Returns of the other user's taxpayers and one without a taxpayer row.
        for (const char *ruc : {famdb::kRucOtherUser2, famdb::kRucOtherUser, kRucSinCont})
            addReturn(ruc);
        // A sent copy of the other user's taxpayer.
        db().Execute("INSERT INTO HCAB (tip_doc_d, doc_id_d, periodo, formulario, correl,"
                     " fec_env, control, estado) VALUES (6, ?, '2003', '0863', '001',"
                     " '2004-03-25 09:00:00', '11112222', 0)",
                     {Value(famdb::kRucOtherUser)});
        // The working copies hold the open return's rows; a delete leaves them.
        db().Execute("INSERT INTO TMPF863VEHIC (tip_doc_d, doc_id_d, periodo, formulario,"
                     " semana, cod_categ, des_placa) VALUES (6, ?, '2003', '0863', 0, 'M1',"
                     " 'AB-1234')",
                     {Value(famdb::kRucUnsent)});
        // Option 0 here; the sent-list tests set 1 (register) or 3 (delete) before building their
        // form.
        app_state().giOpcion = 0;
    }

    void TearDown() override
    {
        // A declaration opener registered by a test would otherwise stay registered for the next
        // one.
        pRegistraDeclaracion(nullptr);
        FamilyTest::TearDown();
    }

    // One header, one box and one payment row for the RUC in period 2003 of form 0863.
    void addReturn(const std::string &ruc)
    {
        db().Execute("INSERT INTO CAB (tip_doc_d, doc_id_d, periodo, formulario, estado)"
                     " VALUES (6, ?, '2003', '0863', 0)",
                     {Value(ruc)});
        db().Execute("INSERT INTO DET (tip_doc_d, doc_id_d, periodo, formulario, casilla,"
                     " i_valor) VALUES (6, ?, '2003', '0863', '100', '500')",
                     {Value(ruc)});
        db().Execute("INSERT INTO ACTA (tip_doc_d, doc_id_d, periodo, formulario, per_pag,"
                     " tipo_asist, saluti) VALUES (6, ?, '2003', '0863', '200301', '4', '5')",
                     {Value(ruc)});
    }

    // Counts the table's rows for a RUC, narrowed to one correlative when correl is not empty; the
    // table name is pasted into the SQL, so only fixed names are passed.
    int count(const std::string &table, const std::string &ruc, const std::string &correl = {})
    {
        std::string sql = "SELECT COUNT(*) FROM " + table + " WHERE doc_id_d = ?";
        dao::Params params{Value(ruc)};
        if (!correl.empty()) {
            sql += " AND correl = ?";
            params.emplace_back(correl);
        }
        return int(db().OpenRecordset(sql, params)->field(0).toInt());
    }

    // Reads the raw values (CellValue) of one column row by row, not the text the grid displays.
    static std::vector<std::string> column(const controls::DBGrid *grid, int col)
    {
        std::vector<std::string> values;
        values.reserve(static_cast<std::size_t>(grid->DataSource()->rowCount()));
        const controls::GridColumn &c = grid->Columns(col);
        for (int row = 0; row < grid->DataSource()->rowCount(); ++row)
            values.push_back(c.CellValue(row).toStdString());
        return values;
    }

    // A picture for a person to look at, when LISTS_SHOTS names a folder.
    static void grabaImagen(QWidget &w, const QString &nombre)
    {
        // Nothing is written unless the variable is set, so ordinary runs leave no files.
        const QString carpeta = qEnvironmentVariable("LISTS_SHOTS");
        if (carpeta.isEmpty())
            return;
        QDir().mkpath(carpeta);
        w.grab().save(carpeta + QLatin1Char('/') + nombre);
    }

    // Every visible column shows its caption and its cells whole, and the row needs no
    // scrolling sideways; in the sent lists only the name may be cut.
    static void expectColumnsWhole(const controls::DBGrid *grid, const char *which, bool enviadas)
    {
        // Cells and captions may use different fonts, so each is measured with its own metrics.
        const QFontMetrics celdas = grid->fontMetrics();
        const QFontMetrics titulos = grid->horizontalHeader()->fontMetrics();
        int usado = 0;
        for (int col = 0; col < grid->ColumnCount(); ++col) {
            if (!grid->Columns(col).Visible())
                continue;
            const int ancho = grid->columnWidth(col);
            usado += ancho;
            // The test requires 8 pixels beyond the caption text and, below, 6 beyond each cell
            // text.
            EXPECT_LE(titulos.horizontalAdvance(grid->Columns(col).Caption()) + 8, ancho)
                << which << " caption of column " << col;
            for (int row = 0; row < grid->DataSource()->rowCount(); ++row) {
                if (enviadas && col == 1)
                    continue;
                const QString texto = grid->Columns(col).CellText(row);
                EXPECT_LE(celdas.horizontalAdvance(texto) + 6, ancho)
                    << which << " column " << col << ": " << texto.toStdString();
            }
        }
        // Pending layout events run first, so the viewport width and the scroll range are current.
        QApplication::processEvents();
        EXPECT_LE(usado, grid->viewport()->width()) << which;
        // A zero maximum means the row fits without sideways scrolling.
        EXPECT_EQ(grid->horizontalScrollBar()->maximum(), 0) << which;
    }
};

TEST_F(ListasTest, UnsentListShowsTheUsersReturnsByRuc)
{
    // The admin user sees every listed return in RUC order, and kRucSinCont never appears because
    // it has no taxpayer row.
    const struct {
        const char *user;
        std::vector<std::string> rucs;
    } cases[] = {
        {famdb::kAdminUser, {famdb::kRucOtherUser, famdb::kRucUnsent, famdb::kRucOtherUser2}},
        {famdb::kOtherUser, {famdb::kRucOtherUser, famdb::kRucOtherUser2}},
        {famdb::kGuestUser, {}}, // no CLAVES row: restricted to its own taxpayers
    };
    for (const auto &c : cases) {
        // Each user gets a fresh form, so the list is read under that user.
        app_state().gsUsuario = c.user;
        FrmContAbrir frm;
        frm.iOpcion = 1;
        frm.show();
        EXPECT_EQ(column(frm.grdContrib(), 0), c.rucs) << c.user;
    }
}

// Option 3 turns the unsent list into the delete list, with its own title and button caption.
TEST_F(ListasTest, UnsentListCaptionsAndStatePicture)
{
    FrmContAbrir frm;
    frm.iOpcion = 3;
    frm.show();
    EXPECT_EQ(frm.windowTitle(), QStringLiteral("Eliminar Declaraciones"));
    EXPECT_EQ(frm.CmdOpciones(0)->Caption(), QStringLiteral("&Eliminar"));
    const controls::GridColumn &estado = frm.grdContrib()->Columns(4);
    // The demo return (row 1) has inconsistencies: 9 shows its picture, 0 shows nothing.
    EXPECT_EQ(estado.CellValue(1), QStringLiteral("9"));
    ASSERT_NE(estado.itemFor(QStringLiteral("9")), nullptr);
    EXPECT_FALSE(estado.itemFor(QStringLiteral("9"))->Picture.isNull());
    EXPECT_EQ(estado.CellText(0), QString());
    EXPECT_EQ(frm.grdContrib()->Columns(1).CellValue(1),
              QStringLiteral("INDUSTRIAS ANDINAS DEL SUR S.A."));
}

// Yes is answered in advance, so pressing the button deletes after the confirmation.
TEST_F(ListasTest, DeleteRemovesEveryRowOfThatReturnOnly)
{
    msg::Script script;
    script.answer(msg::Answer::Yes);
    FrmContAbrir frm;
    frm.iOpcion = 3;
    frm.show();
    frm.DtaNew()->setCurrentRow(1);
    ASSERT_EQ(frm.grdContrib()->Columns(0).Value().toStdString(), famdb::kRucUnsent);
    ASSERT_GT(count("F863VEHIC", famdb::kRucUnsent), 0);
    // Value() is how these tests press a button.
    frm.CmdOpciones(0)->Value();

    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(script.shown()[0].text, "¿Confirma que va a eliminar la declaración de\r\n\r\n"
                                      "INDUSTRIAS ANDINAS DEL SUR S.A.?");
    EXPECT_EQ(script.shown()[0].title, "Eliminar Declaraciones");
    EXPECT_EQ(script.shown()[0].defaultButton, 1);
    for (const char *table : kLiveTables)
        EXPECT_EQ(count(table, famdb::kRucUnsent), 0) << table;
    // The other returns, the working copy and the sent copies stay.
    EXPECT_EQ(count("CAB", famdb::kRucOtherUser), 1);
    EXPECT_EQ(count("DET", famdb::kRucOtherUser), 1);
    EXPECT_EQ(count("ACTA", famdb::kRucOtherUser2), 1);
    EXPECT_EQ(count("TMPF863VEHIC", famdb::kRucUnsent), 1);
    EXPECT_EQ(count("HCAB", famdb::kRucSent), 2);
    // The list is read again after the delete and no longer shows the deleted return.
    EXPECT_EQ(column(frm.grdContrib(), 0),
              (std::vector<std::string>{famdb::kRucOtherUser, famdb::kRucOtherUser2}));
}

TEST_F(ListasTest, AnsweringNoDeletesNothing)
{
    msg::Script script;
    script.answer(msg::Answer::No);
    FrmContAbrir frm;
    frm.iOpcion = 3;
    frm.show();
    frm.DtaNew()->setCurrentRow(1);
    // The box count is taken before pressing, so the check doesn't depend on how many boxes the
    // demo return has.
    const int boxes = count("DET", famdb::kRucUnsent);
    frm.CmdOpciones(0)->Value();
    EXPECT_EQ(count("CAB", famdb::kRucUnsent), 1);
    EXPECT_EQ(count("DET", famdb::kRucUnsent), boxes);
}

TEST_F(ListasTest, AFailingDeleteUndoesTheStatementsBeforeIt)
{
    // The tenth statement fails: the nine before it must not stay done.
    db().DropTable("F863NODOMIC");
    msg::Script script;
    script.answer(msg::Answer::Yes);
    FrmContAbrir frm;
    frm.iOpcion = 3;
    frm.show();
    frm.DtaNew()->setCurrentRow(1);
    frm.CmdOpciones(0)->Value();
    // The error shows as a second box after the confirmation, and the rows in F863VEHIC, ACTA and
    // CAB are all still there.
    ASSERT_EQ(script.shown().size(), 2u);
    EXPECT_EQ(script.shown()[1].title, "Error");
    EXPECT_EQ(count("F863VEHIC", famdb::kRucUnsent), 1);
    EXPECT_EQ(count("ACTA", famdb::kRucUnsent), 13);
    EXPECT_EQ(count("CAB", famdb::kRucUnsent), 1);
}

// Every table of the database that holds rows of a return (sent copies: of one sent copy),
// read from the tables themselves so that a table the delete forgets is found too.
std::vector<std::string> tablasDeDeclaracion(dao::Database &db, bool enviadas)
{
    // Finds the tables by reading each one's columns, so a new table of a return is picked up
    // without editing this test.
    std::vector<std::string> tablas;
    for (const std::string &nombre : db.TableNames()) {
        // TMP tables are the working copies, which a delete must leave untouched.
        if (text::upper(nombre).rfind("TMP", 0) == 0)
            continue;
        const dao::TableDef def = db.GetTableDef(nombre);
        const auto tiene = [&def](const char *columna) {
            return std::any_of(def.fields.begin(), def.fields.end(),
                               [columna](const dao::FieldDef &f) {
                                   return text::equalsFolded(f.name, columna);
                               });
        };
        // Live tables have the four key columns and no correl, while sent tables also have correl.
        // For example, CAB counts when enviadas is false and HCAB when it is true.
        if (tiene("tip_doc_d") && tiene("doc_id_d") && tiene("periodo") && tiene("formulario")
            && tiene("correl") == enviadas)
            tablas.push_back(nombre);
    }
    return tablas;
}

// Adds a row of the return to `tabla`, every column filled as its type allows; a row with
// the same key already there is kept.
void agregaFila(dao::Database &db, const std::string &tabla, const std::string &ruc,
                const std::string &correl)
{
    // The period and form come from the program's state, so the rows carry the current period and
    // form.
    const AppState &st = app_state();
    std::string columnas;
    std::string marcas;
    dao::Params valores;
    // Column names and placeholders grow in the same pass, so the n-th ? takes the n-th value. Key
    // columns take the given return's values; any other column gets a value of its type: a date,
    // the text "1" or the number 1.
    for (const dao::FieldDef &f : db.GetTableDef(tabla).fields) {
        const std::string nombre = text::lower(f.name);
        columnas += (columnas.empty() ? "" : ", ") + f.name;
        marcas += marcas.empty() ? "?" : ", ?";
        if (nombre == "tip_doc_d")
            valores.emplace_back(6);
        else if (nombre == "doc_id_d")
            valores.emplace_back(ruc);
        else if (nombre == "periodo")
            valores.emplace_back(st.gsPeriodo);
        else if (nombre == "formulario")
            valores.emplace_back(st.gsFormulario);
        else if (nombre == "correl")
            valores.emplace_back(correl);
        else if (f.type == dao::FieldType::Date)
            valores.emplace_back("2004-01-02 00:00:00");
        else if (f.type == dao::FieldType::Text || f.type == dao::FieldType::Memo)
            valores.emplace_back("1");
        else
            valores.emplace_back(1);
    }
    db.Execute("INSERT OR IGNORE INTO " + tabla + " (" + columnas + ") VALUES (" + marcas + ")",
               valores);
}

// The delete of a return (and of a sent copy) takes its rows from every table that holds
// them, and nothing of the return beside it.
TEST_F(ListasTest, DeletingAReturnEmptiesEveryTableOfItsRowsAndNoOther)
{
    // Each case names the return to delete, a second return that must keep its rows (for the sent
    // copy, another correlative of the same RUC), and the call that deletes.
    const struct {
        const char *nombre;
        bool enviada;
        std::string ruc;
        std::string correl;
        std::string otroRuc; // the return that stays
        std::string otroCorrel;
        std::function<void()> elimina;
    } casos[] = {
        {"return being prepared", false, famdb::kRucOtherUser2, "", famdb::kRucOtherUser, "",
         [] { pEliminaDeclaracion(famdb::kRucOtherUser2); }},
        {"sent copy", true, famdb::kRucSent, famdb::kCorrelFirst, famdb::kRucSent,
         famdb::kCorrelSecond,
         [] { pEliminaDeclaracionEnviada(famdb::kRucSent, famdb::kCorrelFirst); }},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nombre);
        const std::vector<std::string> tablas = tablasDeDeclaracion(db(), c.enviada);
        // Header, boxes, payments and the module's ten tables.
        ASSERT_EQ(tablas.size(), 13u);
        std::vector<int> otras;
        for (const std::string &t : tablas) {
            // Both returns get a row in every table, so each table shows whether the delete
            // reaches it and whether the delete stays within its own return.
            agregaFila(db(), t, c.ruc, c.correl);
            agregaFila(db(), t, c.otroRuc, c.otroCorrel);
            ASSERT_GT(count(t, c.ruc, c.correl), 0) << t;
            // The other return's counts are saved, so the check after the delete compares against
            // exactly what was there.
            otras.push_back(count(t, c.otroRuc, c.otroCorrel));
        }
        // The working-copy rows are counted as well; the delete must not touch them.
        const int copias = count("TMPF863VEHIC", famdb::kRucUnsent);
        c.elimina();
        for (std::size_t i = 0; i < tablas.size(); ++i) {
            EXPECT_EQ(count(tablas[i], c.ruc, c.correl), 0) << tablas[i];
            EXPECT_EQ(count(tablas[i], c.otroRuc, c.otroCorrel), otras[i]) << tablas[i];
        }
        EXPECT_EQ(count("TMPF863VEHIC", famdb::kRucUnsent), copias);
    }
}

// kOtherUser may only act on its own taxpayers: both deletes of returns outside its reach throw
// AccesoDenegado and remove nothing.
TEST_F(ListasTest, ARestrictedUserCannotDeleteAnotherUsersReturn)
{
    app_state().gsUsuario = famdb::kOtherUser;
    EXPECT_THROW(pEliminaDeclaracion(famdb::kRucUnsent), AccesoDenegado);
    EXPECT_THROW(pEliminaDeclaracionEnviada(famdb::kRucSent, famdb::kCorrelFirst), AccesoDenegado);
    EXPECT_EQ(count("CAB", famdb::kRucUnsent), 1);
    EXPECT_EQ(count("F863VEHIC", famdb::kRucUnsent), 1);
    EXPECT_EQ(count("HCAB", famdb::kRucSent), 2);

    // The same user can delete a return of its own taxpayer.
    pEliminaDeclaracion(famdb::kRucOtherUser);
    EXPECT_EQ(count("CAB", famdb::kRucOtherUser), 0);
}

TEST_F(ListasTest, ModifyOpensTheReturnAndComesBackToItsRow)
{
    std::vector<DatosDeclaracion> abiertas;
    pRegistraDeclaracion([&](const DatosDeclaracion &d) { abiertas.push_back(d); });
    FrmContAbrir frm;
    frm.iOpcion = 1;
    frm.show();
    // Row 2 of the admin list is kRucOtherUser2.
    frm.DtaNew()->setCurrentRow(2);
    frm.CmdOpciones(0)->Value();

    ASSERT_EQ(abiertas.size(), 1u);
    // Modify opens the return with action 1 and no historic data.
    EXPECT_EQ(abiertas[0].iAccion, 1);
    EXPECT_EQ(abiertas[0].sRuc, famdb::kRucOtherUser2);
    EXPECT_EQ(abiertas[0].sRazon, "AGROINDUSTRIAS SELVA VERDE S.A.");
    EXPECT_FALSE(abiertas[0].bHistorico);
    EXPECT_EQ(abiertas[0].sCorrel, "");
    // The list stays on the same row both after the opener returns and after Form_Activate.
    EXPECT_EQ(frm.DtaNew()->currentRow(), 2);
    frm.Form_Activate();
    EXPECT_EQ(frm.DtaNew()->currentRow(), 2);
}

TEST_F(ListasTest, ModifyWithoutTheReturnFormSaysSo)
{
    msg::Script script;
    FrmContAbrir frm;
    frm.iOpcion = 1;
    frm.show();
    // No opener is registered, so pressing Modify shows a message instead of opening anything.
    frm.CmdOpciones(0)->Value();
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_NE(script.shown()[0].text.find("no está disponible"), std::string::npos);
}

TEST_F(ListasTest, SentListShowsTheLatestCopyFirstAndHidesCorrel)
{
    // Option 1 gives the register list.
    app_state().giOpcion = 1;
    FrmContAbrirEnv frm;
    frm.show();
    EXPECT_EQ(frm.windowTitle(), QStringLiteral("Registrar número de orden"));
    EXPECT_EQ(frm.CmdOpciones(0)->Caption(), QStringLiteral("&Registrar"));
    // Column 7 holds the correlative; it is hidden but still read below.
    EXPECT_FALSE(frm.grdContrib()->Columns(7).Visible());
    EXPECT_EQ(column(frm.grdContrib(), 0),
              (std::vector<std::string>{famdb::kRucOtherUser, famdb::kRucSent, famdb::kRucSent}));
    // The newest copy of a taxpayer comes first, so kRucSent's 002 precedes its 001.
    EXPECT_EQ(column(frm.grdContrib(), 7), (std::vector<std::string>{"001", "002", "001"}));
    // Send dates show as day/month/year.
    EXPECT_EQ(frm.grdContrib()->Columns(5).CellText(1), QStringLiteral("28/03/2004"));

    // A restricted user sees only its own taxpayer's copies.
    app_state().gsUsuario = famdb::kOtherUser;
    FrmContAbrirEnv restringida;
    restringida.show();
    EXPECT_EQ(column(restringida.grdContrib(), 0),
              (std::vector<std::string>{famdb::kRucOtherUser}));
}

TEST_F(ListasTest, BothListsShowTheirColumnsWhole)
{
    // The sent copies carry eight-digit control numbers.
    for (int opcion : {1, 3}) {
        app_state().giOpcion = opcion;
        FrmContAbrirEnv enviadas;
        enviadas.show();
        // At least three rows, so the width checks run over real data.
        ASSERT_GE(enviadas.DtaNew()->rowCount(), 3);
        expectColumnsWhole(enviadas.grdContrib(), opcion == 1 ? "sent, register" : "sent, delete",
                           true);
        // The name column must still get a width of at least 1500, as Width() reports it.
        const int nombre = enviadas.grdContrib()->Columns(1).Width();
        EXPECT_GE(nombre, 1500);
        grabaImagen(enviadas, QStringLiteral("sent_list_%1.png").arg(opcion));
    }
    FrmContAbrir registradas;
    registradas.iOpcion = 1;
    registradas.show();
    expectColumnsWhole(registradas.grdContrib(), "unsent", false);
    grabaImagen(registradas, QStringLiteral("unsent_list.png"));
}

TEST_F(ListasTest, RegisteringOpensTheSentReturnDisablingTheList)
{
    app_state().giOpcion = 1;
    std::vector<DatosDeclaracion> abiertas;
    FrmContAbrirEnv frm;
    bool listaHabilitada = true;
    // The opener records whether the list was enabled while it ran; the form is declared first so
    // the lambda can refer to it.
    pRegistraDeclaracion([&](const DatosDeclaracion &d) {
        abiertas.push_back(d);
        listaHabilitada = frm.isEnabled();
    });
    frm.show();
    frm.DtaNew()->setCurrentRow(1); // the copy with its order number
    frm.CmdOpciones(0)->Value();

    ASSERT_EQ(abiertas.size(), 1u);
    const DatosDeclaracion &d = abiertas[0];
    EXPECT_EQ(d.iAccion, 1);
    EXPECT_EQ(d.sRuc, famdb::kRucSent);
    EXPECT_EQ(d.sRazon, "COMERCIAL PACIFICO NORTE S.A.C.");
    EXPECT_TRUE(d.bHistorico);
    EXPECT_EQ(d.sCorrel, famdb::kCorrelSecond);
    EXPECT_EQ(d.sNumControl, "90316254");
    // Order numbers are compared as numbers, so leading zeros don't decide the result.
    EXPECT_EQ(std::stoll(d.sNorden), std::stoll(famdb::orderNumberFor("90316254").first));
    // The list is disabled while the opener runs, enabled again afterwards, and still on the
    // chosen row.
    EXPECT_FALSE(listaHabilitada);
    EXPECT_TRUE(frm.isEnabled());
    EXPECT_EQ(frm.DtaNew()->currentRow(), 1);
}

TEST_F(ListasTest, DeletingOneSentCopyLeavesTheOther)
{
    app_state().giOpcion = 3;
    msg::Script script;
    script.answer(msg::Answer::Yes);
    FrmContAbrirEnv frm;
    frm.show();
    EXPECT_EQ(frm.windowTitle(), QStringLiteral("Eliminar Declaraciones Enviadas"));
    frm.DtaNew()->setCurrentRow(2); // copy 001 of the sent taxpayer
    ASSERT_EQ(frm.grdContrib()->Columns(7).Value(), QStringLiteral("001"));
    ASSERT_EQ(count("HF863VEHIC", famdb::kRucSent), 1);
    frm.CmdOpciones(0)->Value();

    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(script.shown()[0].text, "¿Confirma que va a eliminar la declaración seleccionada?");
    for (const char *table : kSentTables)
        EXPECT_EQ(count(table, famdb::kRucSent, famdb::kCorrelFirst), 0) << table;
    EXPECT_EQ(count("HCAB", famdb::kRucSent, famdb::kCorrelSecond), 1);
    EXPECT_GT(count("HDET", famdb::kRucSent, famdb::kCorrelSecond), 0);
    EXPECT_EQ(count("HACTA", famdb::kRucSent, famdb::kCorrelSecond), 3);
    EXPECT_EQ(count("CAB", famdb::kRucUnsent), 1);
    // The list is read again with one copy fewer.
    EXPECT_EQ(frm.DtaNew()->rowCount(), 2);
}

// The last sent copy deleted by a double click on its row greys the list that held the keyboard.
// The keys typed next press no button.
TEST_F(ListasTest, DeletingTheLastSentCopyFromTheListPassesItsKeysToNoButton)
{
    app_state().giOpcion = 3;
    // Leaves only copy 001 of kRucSent in HCAB, so the list starts with a single row.
    db().Execute("DELETE FROM HCAB WHERE correl <> ? OR doc_id_d <> ?",
                 {Value(famdb::kCorrelFirst), Value(famdb::kRucSent)});
    msg::Script script;
    script.answer(msg::Answer::Yes);
    FrmContAbrirEnv frm;
    frm.show();
    frm.activateWindow();
    // Mouse and key events need the form to be the active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frm));
    ASSERT_EQ(frm.DtaNew()->rowCount(), 1);
    int pulsados = 0;
    // Both buttons count their clicks, so any key that presses either one shows up.
    for (int i = 0; i < 2; ++i)
        QObject::connect(frm.CmdOpciones(i), &controls::CommandButton::Click, [&] { ++pulsados; });
    controls::DBGrid *g = frm.grdContrib();
    // The center of the name cell in the only row: the first click selects it, the double click
    // deletes it.
    const QPoint en = g->visualRect(g->model()->index(0, 1)).center();
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, en);
    QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, en);
    QApplication::processEvents();
    // The list is now empty and its grid greyed, although the grid held the keyboard.
    ASSERT_EQ(frm.DtaNew()->rowCount(), 0);
    ASSERT_FALSE(g->isEnabled());
    // Each key goes to whichever widget has focus at that moment, or to the form if none does. No
    // key may press a button, close the form or raise another message.
    for (Qt::Key k : {Qt::Key_Return, Qt::Key_Space, Qt::Key_1}) {
        QWidget *foco = QApplication::focusWidget();
        QTest::keyClick(foco ? foco : &frm, k);
        QApplication::processEvents();
    }
    EXPECT_EQ(pulsados, 0);
    EXPECT_TRUE(frm.isVisible());
    EXPECT_EQ(script.shown().size(), 1u);
}

TEST_F(ListasTest, AnEmptySentListDisablesItsGridAndButton)
{
    app_state().giOpcion = 3;
    // No sent copies at all.
    db().Execute("DELETE FROM HCAB");
    msg::Script script;
    FrmContAbrirEnv frm;
    frm.show();
    EXPECT_FALSE(frm.grdContrib()->isEnabled());
    // Pressing the button with nothing listed asks nothing.
    frm.CmdOpciones(0)->Value();
    EXPECT_TRUE(script.shown().empty());
}

} // namespace

// The row the clerk moved to stays when the keyboard comes back from another program; back from
// another window of the program, the list is read again at the row it remembers.
TEST_F(ListasTest, TheChosenRowStaysWhenTheKeyboardComesBackFromAnotherProgram)
{
    const struct {
        const char *que;
        bool otraVentana;
        int fila;
    } casos[] = {
        {"another program", false, 2},
        {"another program, then a window of the program", true, 0},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.que);
        FrmContAbrir frm;
        frm.iOpcion = 1;
        frm.show();
        QApplication::setActiveWindow(&frm);
        QApplication::processEvents();
        controls::DBGrid *grid = frm.grdContrib();
        grid->setFocus();
        // Two Down keys move the list from the first row to row 2.
        QTest::keyClick(grid, Qt::Key_Down);
        QTest::keyClick(grid, Qt::Key_Down);
        ASSERT_EQ(frm.DtaNew()->currentRow(), 2);
        // With no active window, the keyboard counts as having gone to another program.
        QApplication::setActiveWindow(nullptr);
        QApplication::processEvents();
        QWidget otra;
        // In the second case another window of the program takes the keyboard before the form
        // does, and the list is then expected back at row 0.
        if (c.otraVentana) {
            otra.show();
            QApplication::setActiveWindow(&otra);
            QApplication::processEvents();
        }
        QApplication::setActiveWindow(&frm);
        QApplication::processEvents();
        EXPECT_EQ(frm.DtaNew()->currentRow(), c.fila);
    }
}
