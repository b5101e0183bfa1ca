/*
 * Binds a DBGrid to a DataControl over a temporary table and checks what the grid shows: captions,
 * value lists, number and date formats, and the current row as the recordset moves or the user
 * clicks. The fixture creates TMPF863REDUIT with four rows, three of them for one doc_id_d. bind()
 * adds five columns and sets a parameterised record source, and each test calls Refresh before
 * reading values. Tests without the fixture check width fitting, filling the remaining width, and
 * multi-line headings and their painting. A last test covers a column that widens to its data only
 * into free room.
 */
#include "platform/controls/datacontrol.h"
#include "platform/controls/dbgrid.h"
#include "tests/support/comma_locale.h"
#include "tests/support/qt_application.h"

#include <QHeaderView>
#include <QImage>
#include <QPixmap>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>

using namespace controls;

namespace {

class GridTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test_support::application();
        ASSERT_TRUE(m_dir.isValid());
        // Each test gets its own database file inside m_dir, removed with the directory.
        m_db = dao::Database::CreateDatabase((m_dir.path() + "/grid.mdb").toStdString());
        dao::TableDef def;
        def.name = "TMPF863REDUIT";
        def.fields = {{"doc_id_d", dao::FieldType::Text, 15},
                      {"tipo_doc", dao::FieldType::Byte},
                      {"nro_doc", dao::FieldType::Text, 15},
                      {"fec_pago", dao::FieldType::Date},
                      {"mto_retenc", dao::FieldType::Text, 15, true}};
        m_db->CreateTable(def);
        const char *sql = "INSERT INTO TMPF863REDUIT VALUES (?, ?, ?, ?, ?)";
        // The three 20100066603 rows sort by nro_doc as "07654321", "20512345671", "X1", and the
        // row indexes below depend on that order; X1's empty amount covers blank formatting.
        m_db->Execute(sql, {"20100066603", 6, "20512345671", "2003-05-31 00:00:00", "12500"});
        m_db->Execute(sql, {"20100066603", 1, "07654321", "2003-06-30 00:00:00", "410.5"});
        m_db->Execute(sql, {"20100066603", 4, "X1", "2003-07-31 00:00:00", ""});
        m_db->Execute(sql, {"20999999999", 1, "11111111", "2003-07-31 00:00:00", "1"});
    }

    void bind(DataControl &data, DBGrid &grid, const std::string &ruc)
    {
        data.setDatabase(m_db.get());
        // The RUC is bound as a ? parameter, not pasted into the SQL text, which
        // EmptyResultHasNoCurrentRow relies on.
        data.setRecordSource("SELECT * FROM TMPF863REDUIT WHERE doc_id_d = ? ORDER BY nro_doc",
                             {ruc});
        grid.addColumn(QStringLiteral("doc_id_d"));
        GridColumn &type = grid.addColumn(QStringLiteral("tipo_doc"),
                                          QStringLiteral("Tipo de Documento"));
        // Value items map stored codes to shown text: 1 shows DNI, 6 shows RUC, and other values
        // such as 4 show as stored unless that is turned off.
        type.addValueItem(QStringLiteral("1"), QStringLiteral("DNI"));
        type.addValueItem(QStringLiteral("6"), QStringLiteral("RUC"));
        grid.addColumn(QStringLiteral("nro_doc"), QString::fromUtf8("Número de Documento"));
        grid.addColumn(QStringLiteral("fec_pago"), QStringLiteral("Fecha de Pago"));
        grid.addColumn(QStringLiteral("mto_retenc"), QString::fromUtf8("Retención del 4.1%"))
            .setNumberFormat(QStringLiteral("###,###,###,##0.00"));
        grid.setDataSource(&data);
    }

    QTemporaryDir m_dir;
    std::unique_ptr<dao::Database> m_db;
};

} // namespace

TEST_F(GridTest, ColumnsByFieldWithCaptionsValueListsAndFormats)
{
    DataControl data;
    DBGrid grid;
    bind(data, grid, "20100066603");
    data.Refresh();
    ASSERT_EQ(data.Recordset()->RecordCount(), 3);
    EXPECT_EQ(grid.model()->headerData(1, Qt::Horizontal).toString(),
              QStringLiteral("Tipo de Documento"));
    // Rows carry no vertical header text.
    EXPECT_EQ(grid.model()->headerData(2, Qt::Vertical).toString(), QString());
    EXPECT_EQ(grid.Row(), 0); // the recordset stands on its first row
    // Current row 0 is nro_doc 07654321, the first after ORDER BY.
    EXPECT_EQ(grid.Columns(2).Value(), QStringLiteral("07654321"));
    EXPECT_EQ(grid.Columns(1).Value(), QStringLiteral("1"));
    EXPECT_EQ(grid.Columns(1).Text(), QStringLiteral("DNI"));
    // The stored 2003-06-30 date reads back as dd/MM/yyyy.
    EXPECT_EQ(grid.Columns(3).Value(), QStringLiteral("30/06/2003"));
    EXPECT_EQ(grid.Columns(4).Text(), QStringLiteral("410.50"));
    // Lookup by field name ignores case and gives nullptr for an unknown name.
    ASSERT_NE(grid.Columns(QStringLiteral("NRO_DOC")), nullptr);
    EXPECT_EQ(grid.Columns(QStringLiteral("NRO_DOC"))->Value(), QStringLiteral("07654321"));
    EXPECT_EQ(grid.Columns(QStringLiteral("nada")), nullptr);
    // A value without an item shows itself; an empty amount stays empty.
    EXPECT_EQ(grid.Columns(1).CellText(2), QStringLiteral("4"));
    EXPECT_EQ(grid.Columns(4).CellText(2), QString());
    EXPECT_EQ(grid.Columns(4).CellText(1), QStringLiteral("12,500.00"));
    // With unmatched values hidden, 4 has no item and shows empty.
    grid.Columns(1).setShowUnmatched(false);
    EXPECT_EQ(grid.Columns(1).CellText(2), QString());
}

TEST_F(GridTest, RowColChangeFollowsRefreshRecordsetAndUser)
{
    DataControl data;
    DBGrid grid;
    bind(data, grid, "20100066603");
    std::vector<int> lastRows;
    QObject::connect(&grid, &DBGrid::RowColChange,
                     [&](int lastRow, int) { lastRows.push_back(lastRow); });
    // The first Refresh raises exactly one RowColChange, with the recordset on its first row.
    data.Refresh();
    ASSERT_EQ(lastRows.size(), 1u);
    data.Refresh(); // a re-query is a change of the current row as well
    EXPECT_EQ(lastRows.size(), 2u);

    // Moving the recordset moves the grid's row and raises one more RowColChange.
    data.Recordset()->MoveLast();
    EXPECT_EQ(grid.Row(), 2);
    EXPECT_EQ(lastRows.size(), 3u);
    data.Recordset()->MoveFirst();
    EXPECT_EQ(grid.Row(), 0);

    // The grid is sized and shown so visualRect returns a real cell for the click.
    grid.resize(500, 200);
    grid.show();
    const QRect cell = grid.visualRect(grid.model()->index(1, 2));
    // Clicking row 1, column 2 moves the recordset to position 1, and the event reports 0 as the
    // row that was left.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(data.Recordset()->AbsolutePosition(), 1);
    EXPECT_EQ(grid.Col(), 2);
    EXPECT_EQ(grid.Columns(2).Value(), QStringLiteral("20512345671"));
    EXPECT_EQ(lastRows.back(), 0);
}

TEST_F(GridTest, EmptyResultHasNoCurrentRow)
{
    DataControl data;
    DBGrid grid;
    // The criterion only looks like SQL; as a parameter it matches nothing, and the table must
    // still exist afterwards.
    bind(data, grid, "nobody's; DROP TABLE TMPF863REDUIT");
    int changes = 0;
    QObject::connect(&grid, &DBGrid::RowColChange, [&](int, int) { ++changes; });
    data.Refresh();
    EXPECT_TRUE(data.Recordset()->EOF_());
    // An empty result leaves the grid at row -1 with empty values and raises no RowColChange.
    EXPECT_EQ(grid.Row(), -1);
    EXPECT_EQ(grid.Columns(0).Value(), QString());
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(m_db->HasTable("TMPF863REDUIT"));
}

TEST_F(GridTest, GridWithoutColumnsTakesTheFields)
{
    DataControl data;
    data.setDatabase(m_db.get());
    // Only one row has tipo_doc 6, the one with nro_doc 20512345671.
    data.setRecordSource("SELECT nro_doc, tipo_doc FROM TMPF863REDUIT WHERE tipo_doc = ?", {6});
    DBGrid grid;
    grid.setDataSource(&data);
    data.Refresh();
    // With no columns added, the grid makes one per selected field, in SELECT order and captioned
    // with the field name.
    ASSERT_EQ(grid.ColumnCount(), 2);
    EXPECT_EQ(grid.Columns(0).Caption(), QStringLiteral("nro_doc"));
    EXPECT_EQ(grid.Columns(0).Value(), QStringLiteral("20512345671"));
}

// rentform runs under the desktop's locale: a Spanish one's decimal comma reaches no cell.
TEST_F(GridTest, NumberCellsKeepThePointUnderTheDesktopsDecimalComma)
{
    // Holds a decimal-comma locale for this test; the test is skipped when the system has none.
    const test_support::CommaDecimalLocale spanish;
    if (!spanish.held())
        GTEST_SKIP() << test_support::CommaDecimalLocale::kMissing;
    DataControl data;
    data.setDatabase(m_db.get());
    // 410.5/4 = 102.625 and 12500/4 = 3125; rows sort with 07654321 first, so row 0 shows 102.625
    // and row 1 shows 3,125.000.
    data.setRecordSource("SELECT nro_doc, val(mto_retenc) / 4 AS cuarto, val(mto_retenc) / 4"
                         " AS formateado FROM TMPF863REDUIT WHERE doc_id_d = ? ORDER BY nro_doc",
                         {"20100066603"});
    DBGrid grid;
    grid.addColumn(QStringLiteral("nro_doc"));
    grid.addColumn(QStringLiteral("cuarto"));
    grid.addColumn(QStringLiteral("formateado"))
        .setNumberFormat(QStringLiteral("###,###,##0.000"));
    grid.setDataSource(&data);
    data.Refresh();
    ASSERT_EQ(data.rowCount(), 3);
    EXPECT_EQ(grid.Columns(1).CellText(0), QStringLiteral("102.625"));
    EXPECT_EQ(grid.Columns(2).CellText(0), QStringLiteral("102.625"));
    EXPECT_EQ(grid.Columns(2).CellText(1), QStringLiteral("3,125.000"));
    // The model's display data keeps the point as well, not only CellText.
    EXPECT_EQ(grid.model()->data(grid.model()->index(0, 1)).toString(), QStringLiteral("102.625"));
}

TEST_F(GridTest, FailingRecordSourceRaisesItsError)
{
    DataControl data;
    data.setDatabase(m_db.get());
    data.setRecordSource("SELECT * FROM NOSUCHTABLE");
    // The database error surfaces from Refresh as a dao::DaoError.
    EXPECT_THROW(data.Refresh(), dao::DaoError);
}

TEST(GridWidths, FitTextWidensToTheSampleAndCaptionAndTheFillTakesTheRest)
{
    test_support::application();
    DBGrid grid;
    grid.setGeometry(0, 0, 477, 187);
    grid.addColumn(QStringLiteral("DOC_ID_D"), QStringLiteral("RUC")).setWidth(1300);
    grid.addColumn(QStringLiteral("NOMBRE"), QStringLiteral("Razón Social")).setWidth(3400);
    grid.addColumn(QStringLiteral("FORMULARIO"), QStringLiteral("Formulario")).setWidth(300);

    const int ruc = grid.fontMetrics().horizontalAdvance(QStringLiteral("20451789032"));
    // fitText makes the column wider than the sample's bare advance.
    grid.Columns(0).fitText(QStringLiteral("20451789032"));
    EXPECT_GT(grid.columnWidth(0), ruc);
    // Never narrower than before.
    const int antes = grid.columnWidth(0);
    // A shorter sample leaves the width unchanged.
    grid.Columns(0).fitText(QStringLiteral("1"));
    EXPECT_EQ(grid.columnWidth(0), antes);
    // The caption counts when it is wider than the cells.
    grid.Columns(2).fitText(QStringLiteral("0863"));
    EXPECT_GT(grid.columnWidth(2), grid.horizontalHeader()->fontMetrics().horizontalAdvance(
                                       QStringLiteral("Formulario")));

    // Column 1 takes the width the other columns leave, so the three together fill the room to
    // within one pixel.
    grid.fillWidthWith(1, 1500);
    const int usado = grid.columnWidth(0) + grid.columnWidth(1) + grid.columnWidth(2);
    // The room is the grid's width less both frame sides and the row header.
    EXPECT_LE(usado, grid.width() - 2 * grid.frameWidth() - grid.verticalHeader()->width());
    EXPECT_GE(usado, grid.width() - 2 * grid.frameWidth() - grid.verticalHeader()->width() - 1);

    // The second argument acts as a floor: at 6000 the column keeps 6000 even though it then
    // overflows the room.
    grid.fillWidthWith(1, 6000);
    EXPECT_EQ(grid.Columns(1).Width(), 6000);
}

TEST(GridHeadings, ALongCaptionWrapsOntoTheHeadingLinesWhole)
{
    test_support::application();
    DBGrid grid;
    grid.setGeometry(0, 0, 600, 200);
    const QString largo = QStringLiteral(
        "Gastos y/o costo anual (sólo mayores a S/. 9,300). No sujeto a retención S/.");
    grid.addColumn(QStringLiteral("No_retencion"), largo);
    grid.addColumn(QStringLiteral("tipo_doc"), QStringLiteral("Tipo de Documento"));
    // Two heading lines let the long caption wrap, so the column need not be as wide as the whole
    // caption.
    grid.setHeadLines(2);
    grid.Columns(0).fitText(QStringLiteral("999,999"));
    grid.Columns(1).fitText(QStringLiteral("RUC"));

    const QFontMetrics fm = grid.horizontalHeader()->fontMetrics();
    // Two lines, so the column takes about half the caption's length, not all of it.
    EXPECT_LT(grid.columnWidth(0), fm.horizontalAdvance(largo) * 2 / 3);
    const QStringList lineas = grid.headingLines(0);
    ASSERT_EQ(lineas.size(), 2);
    // Joining the lines with spaces gives back the caption, so wrapping splits only at spaces and
    // drops no word.
    EXPECT_EQ(lineas.join(QLatin1Char(' ')), largo);
    for (const QString &l : lineas) {
        // 0x2026 is the ellipsis character; no line here is cut short.
        EXPECT_FALSE(l.contains(QChar(0x2026))) << l.toStdString();
        EXPECT_LE(fm.horizontalAdvance(l), grid.columnWidth(0));
    }
    EXPECT_EQ(grid.headingLines(1).join(QLatin1Char(' ')), QStringLiteral("Tipo de Documento"));

    grid.show();
    QCoreApplication::processEvents();
    // Once shown, the header is at least two lines tall.
    EXPECT_GE(grid.horizontalHeader()->height(), 2 * fm.lineSpacing());
}

TEST(GridHeadings, TextBeyondTheLastLineIsCutAndOneLineIsTheDefault)
{
    test_support::application();
    DBGrid grid;
    grid.setGeometry(0, 0, 600, 200);
    grid.addColumn(QStringLiteral("a"), QStringLiteral("Porcentaje de Depreciación Acumulado"))
        .setWidth(1000);
    EXPECT_EQ(grid.HeadLines(), 1);
    ASSERT_EQ(grid.headingLines(0).size(), 1);
    const int unaLinea = grid.horizontalHeader()->sizeHint().height();

    grid.setHeadLines(2);
    const QStringList lineas = grid.headingLines(0);
    ASSERT_EQ(lineas.size(), 2);
    // Text that does not fit ends the last line with an ellipsis.
    EXPECT_TRUE(lineas.at(1).endsWith(QChar(0x2026))) << lineas.at(1).toStdString();
    grid.show();
    QCoreApplication::processEvents();
    // The second heading line makes the shown header taller than the one-line size hint.
    EXPECT_GT(grid.horizontalHeader()->height(), unaLinea);
}

TEST(GridHeadings, TheSecondLineIsPainted)
{
    test_support::application();
    DBGrid grid;
    grid.setGeometry(0, 0, 600, 200);
    grid.addColumn(QStringLiteral("a"), QStringLiteral("Fecha de Pago de la Retención"));
    grid.setHeadLines(2);
    grid.Columns(0).fitText(QStringLiteral("00/00/0000"));
    grid.show();
    QCoreApplication::processEvents();

    QHeaderView *header = grid.horizontalHeader();
    const QImage imagen = header->grab().toImage();
    const int ancho = std::min(imagen.width(), grid.columnWidth(0));
    // Colour at mid-height near the left edge, taken as the header background.
    const QColor fondo = imagen.pixelColor(2, header->height() / 2);
    // Dark pixels of text in the upper and in the lower half of the heading.
    auto hayTexto = [&](int desde, int hasta) {
        for (int y = desde; y < hasta; ++y) {
            for (int x = 4; x < ancho - 4; ++x) {
                // A pixel counts as text when it is more than 80 grey levels darker than the
                // background.
                if (qGray(imagen.pixel(x, y)) + 80 < qGray(fondo.rgb()))
                    return true;
            }
        }
        return false;
    };
    const int mitad = imagen.height() / 2;
    // Text in both halves shows that the second line is painted, not only laid out.
    EXPECT_TRUE(hayTexto(1, mitad));
    EXPECT_TRUE(hayTexto(mitad, imagen.height() - 1));
}

TEST_F(GridTest, ANameWidensOnlyIntoFreeRoomAndNarrowsWhenTheLongRowIsGone)
{
    DataControl data;
    DBGrid grid;
    grid.setGeometry(0, 0, 420, 160);
    bind(data, grid, "20100066603");
    // Fixed widths for the other four columns leave only some room for column 2.
    for (int c : {0, 1, 3, 4})
        grid.Columns(c).setWidth(1000);
    GridColumn &nombre = grid.Columns(2);
    nombre.setWidth(900);
    // Only this column widens to its data; propio keeps its width with the original rows.
    nombre.setWidensToData(true);
    data.Refresh();
    const int propio = grid.columnWidth(2);
    const auto ultimoBorde = [&] {
        return grid.horizontalHeader()->sectionPosition(4) + grid.columnWidth(4);
    };

    // A cell longer than the room left: the name takes the room, the last column stays in
    // view.
    m_db->Execute("INSERT INTO TMPF863REDUIT VALUES (?, ?, ?, ?, ?)",
                  {"20100066603", 1, "WWWWWWWWWWWWWWW", "2003-08-31 00:00:00", "1"});
    // The long row makes column 2 widen into the free room, but the last column's right edge stays
    // within the viewport and no horizontal scroll appears.
    data.Refresh();
    grid.show();
    QCoreApplication::processEvents();
    EXPECT_GT(grid.columnWidth(2), propio);
    EXPECT_LE(ultimoBorde(), grid.viewport()->width());
    EXPECT_EQ(grid.horizontalScrollBar()->maximum(), 0);

    // Gone again: the column is back at its own width.
    m_db->Execute("DELETE FROM TMPF863REDUIT WHERE tipo_doc = 1 AND fec_pago > ?", {"2003-08-01"});
    // With the long row deleted, the column returns to its width from the first refresh.
    data.Refresh();
    EXPECT_EQ(grid.columnWidth(2), propio);

    // A grid that scrolls sideways anyway lets the name show whole.
    grid.Columns(0).setWidth(4000);
    m_db->Execute("INSERT INTO TMPF863REDUIT VALUES (?, ?, ?, ?, ?)",
                  {"20100066603", 1, "WWWWWWWWWWWWWWW", "2003-08-31 00:00:00", "1"});
    data.Refresh();
    EXPECT_GE(grid.columnWidth(2),
              grid.fontMetrics().horizontalAdvance(QStringLiteral("WWWWWWWWWWWWWWW")));
}
