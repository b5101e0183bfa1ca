/*
 * Tests the two printers. RecordingPrinter keeps each text with its font and page, tracks page
 * orientation, and can be made to fail once with a given number. DefaultPrinter, on a system
 * without a printer, writes a PDF at the given path, steps to a numbered name when that path is
 * taken, and reports where it wrote through a message box that a msg::Script catches.
 * DefaultPrinter cases skip when a system printer exists, and each works in its own folder under
 * the temporary directory, named with the process id and removed at the end. Sheet sizes are read
 * back from the PDF's MediaBox entries to check orientation.
 */
#include "platform/printer/printer.h"

#include "platform/files/files.h"
#include "platform/msg/msgbox.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/not_a_file.h"
#include "tests/support/qt_application.h"

#include <QApplication>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace {

// Width and height in points of each page of a PDF, in the order of the pages.
std::vector<std::pair<double, double>> pdfPageSizes(const std::string &path)
{
    // A file that cannot be opened gives an empty list, which the size checks then fail with a
    // count of 0.
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Latin-1 maps each byte to one character, so binary PDF content reaches the expression
    // without being rejected as bad text.
    const QString pdf = QString::fromLatin1(file.readAll());
    std::vector<std::pair<double, double>> sizes;
    // Only boxes starting at 0 0 match; the two captures are width and height in points, about 595
    // by 842 for portrait A4 as the later checks expect.
    static const QRegularExpression box(
        QStringLiteral(R"(/MediaBox\s*\[\s*0\s+0\s+([0-9.]+)\s+([0-9.]+)\s*\])"));
    for (auto it = box.globalMatch(pdf); it.hasNext();) {
        const auto m = it.next();
        sizes.emplace_back(m.captured(1).toDouble(), m.captured(2).toDouble());
    }
    return sizes;
}

// A square sheet counts as portrait, since only a width strictly greater than the height is
// landscape.
bool landscapeSheet(const std::pair<double, double> &size)
{
    return size.first > size.second;
}

TEST(RecordingPrinter, KeepsTextsWithTheirFontAndPage)
{
    printer::RecordingPrinter p;
    p.setFont("Courier new", 8, true);
    p.printText(400, 300, "uno");
    p.newPage();
    p.setFont("Arial", 10, false);
    p.printText(500, 1000, "dos");
    p.drawRectangle(300, 720, 10000, 1270);
    // After endDoc every drawing call throws PrintError, as the last check shows.
    p.endDoc();

    ASSERT_EQ(p.texts().size(), 2u);
    // Pages count from 1; newPage moved the second text onto page 2, with the font set after it.
    EXPECT_EQ(p.texts()[0].page, 1);
    EXPECT_TRUE(p.texts()[0].bold);
    EXPECT_EQ(p.texts()[0].family, "Courier new");
    EXPECT_EQ(p.texts()[1].page, 2);
    EXPECT_EQ(p.texts()[1].points, 10);
    EXPECT_EQ(p.pageCount(), 2);
    EXPECT_TRUE(p.ended());
    EXPECT_THROW(p.printText(0, 0, "tarde"), printer::PrintError);
}

TEST(RecordingPrinter, FailsWithTheNumberItWasGiven)
{
    printer::RecordingPrinter p;
    // Arms the failure; the next drawing call raises it, not failWith itself.
    p.failWith(printer::errCancelled);
    try {
        p.printText(0, 0, "x");
        FAIL() << "no error raised";
    } catch (const printer::PrintError &e) {
        // The number given to failWith comes back unchanged from number().
        EXPECT_EQ(e.number(), 20545);
    }
    // Only the next call fails.
    EXPECT_NO_THROW(p.printText(0, 0, "x"));
}

TEST(DefaultPrinter, WithoutAPrinterWritesAPdfAndSaysWhere)
{
    test_support::application();
    if (printer::DefaultPrinter::hasSystemPrinter())
        GTEST_SKIP() << "this system has a printer";
    // The process id keeps concurrent runs of this test out of each other's folder.
    const std::filesystem::path dir = std::filesystem::temp_directory_path()
                                      / ("printer_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string pdf = (dir / "Mens.pdf").string();

    // Catches the message that names the PDF, so no box appears and its text and title can be
    // checked.
    msg::Script script;
    {
        // Scoped so the printer is destroyed before the file is opened and the folder listed.
        printer::DefaultPrinter p(pdf, "Inconsistencias");
        p.setFont("Courier New", 8, true);
        p.printText(400, 300, "INCONSISTENCIAS DETECTADAS ");
        p.newPage();
        p.drawRectangle(300, 720, 10000, 1270);
        p.endDoc();
        EXPECT_EQ(p.pdfWritten(), pdf);
    }
    QFile file(QString::fromStdString(pdf));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(5).startsWith("%PDF"));
    // Readable like the report files beside it, under the user's umask.
    const std::string report = (dir / "REPORTE.PRN").string();
    // A report written by files::writeTextAtomic is the reference: the PDF must have the same
    // permissions, and both must equal newFileMode().
    ASSERT_TRUE(files::writeTextAtomic(report, "x"));
    EXPECT_EQ(std::filesystem::status(pdf).permissions(),
              std::filesystem::status(report).permissions());
    EXPECT_EQ(std::filesystem::status(pdf).permissions(),
              static_cast<std::filesystem::perms>(files::newFileMode()));
    std::filesystem::remove(report);
    // Only the PDF: no part file is left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir),
                            std::filesystem::directory_iterator()),
              1);
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_NE(script.shown()[0].text.find(pdf), std::string::npos);
    EXPECT_EQ(script.shown()[0].title, "Impresión");

    // A second print of the same report keeps the first file and says where the new one is.
    const auto firstSize = std::filesystem::file_size(pdf);
    // Each further print under the same name takes the next free suffix, -2 then -3, while the
    // first file keeps its size.
    for (const char *expected : {"Mens-2.pdf", "Mens-3.pdf"}) {
        // Cleared so each round's message count starts at zero.
        script.clear();
        printer::DefaultPrinter again(pdf, "Inconsistencias");
        again.printText(400, 300, "OTRA VEZ");
        again.endDoc();
        EXPECT_EQ(again.pdfWritten(), (dir / expected).string());
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_NE(script.shown()[0].text.find((dir / expected).string()), std::string::npos);
    }
    EXPECT_EQ(std::filesystem::file_size(pdf), firstSize);
    std::filesystem::remove_all(dir);
}

// Whatever stands under the PDF's name, a link to anything included, is left as it was, and so
// is what a link points at: the PDF takes the next free name.
TEST(DefaultPrinter, WithoutAPrinterThePdfStepsPastWhateverStandsUnderItsName)
{
    test_support::application();
    if (printer::DefaultPrinter::hasSystemPrinter())
        GTEST_SKIP() << "this system has a printer";
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("printer_way_" + std::to_string(::getpid()));
    const std::string pdf = (dir / "00000008.pdf").string();
    const std::string outside = (dir / "fuera.txt").string();
    const std::string missing = (dir / "nada.pdf").string();
    // Each kind of entry from takeNameKinds is planted under the PDF's name in a fresh folder;
    // outside and missing are what a link may point at.
    for (const test_support::Taken &c : test_support::takenNameKinds(outside, missing)) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir);
        fs::create_directories(dir);
        // A file whose bytes must stay "no tocar", showing nothing was written through a link to
        // it.
        std::ofstream(outside) << "no tocar";
        test_support::plantTaken(c, pdf);
        msg::Script script;
        printer::DefaultPrinter p(pdf, "Reporte");
        p.printText(400, 300, "REPORTE");
        p.endDoc();
        // The PDF goes to the first free numbered name instead of replacing or following what
        // stands at the requested one.
        EXPECT_EQ(p.pdfWritten(), (dir / "00000008-2.pdf").string());
        QFile file(QString::fromStdString(p.pdfWritten()));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(file.read(5).startsWith("%PDF"));
        EXPECT_TRUE(test_support::standsAsPlanted(c, pdf));
        EXPECT_EQ(files::readBytes(outside), "no tocar");
        // A link to a missing target must not have that target created by a write through it.
        EXPECT_FALSE(fs::exists(missing));
    }
    fs::remove_all(dir);
}

TEST(DefaultPrinter, WithoutAPrinterAPdfTheDiskCutsShortIsToldAndNotKept)
{
    test_support::application();
    if (printer::DefaultPrinter::hasSystemPrinter())
        GTEST_SKIP() << "this system has a printer";
    const std::filesystem::path dir = std::filesystem::temp_directory_path()
                                      / ("printer_full_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string pdf = (dir / "00000008.pdf").string();

    msg::Script script;
    {
        printer::DefaultPrinter p(pdf, "Reporte");
        // Ten pages of sixty lines give enough content that saving overruns the limit below, as
        // the expected EFBIG reason shows.
        for (int page = 1; page <= 10; ++page) {
            if (page > 1)
                p.newPage();
            for (int line = 0; line < 60; ++line)
                p.printText(300, 300 + 200 * line,
                            QStringLiteral("Hoja %1, línea %2 del reporte").arg(page).arg(line));
        }
        // Set only after the drawing, so it is endDoc's save that meets the limit; it holds until
        // the end of this block.
        const test_support::FileSizeLimit limit(4096);
        try {
            p.endDoc();
            FAIL() << "the cut PDF passed for saved";
        } catch (const printer::PrintError &e) {
            EXPECT_EQ(e.number(), printer::errFileAccess);
            // The message names the intended path and the system's reason for EFBIG.
            EXPECT_EQ(std::string(e.what()), "No se pudo guardar el documento en el archivo " + pdf
                                                 + ": " + files::systemReason(EFBIG));
        }
        // A failed save reports no path, and no message box is shown for it.
        EXPECT_TRUE(p.pdfWritten().empty());
    }
    EXPECT_TRUE(script.shown().empty());
    // Neither the PDF nor a part of it.
    EXPECT_TRUE(std::filesystem::is_empty(dir));
    std::filesystem::remove_all(dir);
}

TEST(DefaultPrinter, WithoutAPrinterNorAFileRefusesWithThePrinterError)
{
    test_support::application();
    if (printer::DefaultPrinter::hasSystemPrinter())
        GTEST_SKIP() << "this system has a printer";
    // An empty path leaves no PDF to fall back on, so the first drawing call throws errPrinter.
    printer::DefaultPrinter p("", "x");
    try {
        p.printText(0, 0, "x");
        FAIL() << "no error raised";
    } catch (const printer::PrintError &e) {
        EXPECT_EQ(e.number(), printer::errPrinter);
    }
}

TEST(RecordingPrinter, OrientationTakesEffectAtTheNextPage)
{
    printer::RecordingPrinter p;
    // A new printer starts in portrait.
    EXPECT_EQ(p.orientation(), printer::Orientation::Portrait);
    // Before anything is drawn the first page has not begun: it takes the setting.
    p.setOrientation(printer::Orientation::Landscape);
    p.printText(300, 350, "uno");
    // Set while a page is being drawn: that page keeps its orientation.
    p.setOrientation(printer::Orientation::Portrait);
    p.printText(300, 700, "uno bis");
    // Checked before newPage: page 1 already keeps the orientation it began with.
    EXPECT_EQ(p.pageOrientation(1), printer::Orientation::Landscape);
    p.newPage();
    p.printText(300, 350, "dos");
    // Set between pages, so it takes effect at the newPage that follows, making page 3 landscape.
    p.setOrientation(printer::Orientation::Landscape);
    p.newPage();
    p.drawLine(0, 0, 100, 100);
    p.endDoc();

    EXPECT_EQ(p.pageCount(), 3);
    EXPECT_EQ(p.pageOrientation(1), printer::Orientation::Landscape);
    EXPECT_EQ(p.pageOrientation(2), printer::Orientation::Portrait);
    EXPECT_EQ(p.pageOrientation(3), printer::Orientation::Landscape);
    // A setting, not a drawing: allowed once the document went out.
    EXPECT_NO_THROW(p.setOrientation(printer::Orientation::Portrait));
    EXPECT_EQ(p.orientation(), printer::Orientation::Portrait);
    EXPECT_EQ(p.pageOrientation(3), printer::Orientation::Landscape);
}

TEST(RecordingPrinter, AnEmptyDocumentBeginsItsPageAtTheEnd)
{
    printer::RecordingPrinter p;
    p.setOrientation(printer::Orientation::Landscape);
    // With nothing drawn, endDoc begins the only page, which takes the Landscape setting; the
    // change after the end does not reach it.
    p.endDoc();
    p.setOrientation(printer::Orientation::Portrait);
    EXPECT_EQ(p.pageOrientation(1), printer::Orientation::Landscape);
}

TEST(DefaultPrinter, WithoutAPrinterThePdfSheetsTakeTheirOrientation)
{
    test_support::application();
    if (printer::DefaultPrinter::hasSystemPrinter())
        GTEST_SKIP() << "this system has a printer";
    const std::filesystem::path dir = std::filesystem::temp_directory_path()
                                      / ("printer_orient_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string pdf = (dir / "Orientacion.pdf").string();

    msg::Script script;
    {
        printer::DefaultPrinter p(pdf, "Orientacion");
        p.setOrientation(printer::Orientation::Landscape);
        p.printText(300, 350, "apaisada");
        // Changing it while a sheet is drawn leaves that sheet as it began.
        p.setOrientation(printer::Orientation::Portrait);
        p.printText(300, 700, "apaisada aun");
        p.newPage();
        p.printText(300, 350, "vertical");
        p.setOrientation(printer::Orientation::Landscape);
        p.newPage();
        // Beyond the width of a portrait A4 sheet (11906 twips).
        p.printText(14000, 350, "apaisada otra vez");
        p.endDoc();
        // orientation() gives the last setting, not the orientation of any one sheet.
        EXPECT_EQ(p.orientation(), printer::Orientation::Landscape);
    }
    // One MediaBox per sheet, in page order.
    const auto sizes = pdfPageSizes(pdf);
    ASSERT_EQ(sizes.size(), 3u);
    EXPECT_TRUE(landscapeSheet(sizes[0]));
    EXPECT_FALSE(landscapeSheet(sizes[1]));
    EXPECT_TRUE(landscapeSheet(sizes[2]));
    // A4 either way round.
    EXPECT_NEAR(sizes[1].first, 595.3, 1.0);
    EXPECT_NEAR(sizes[1].second, 841.9, 1.0);
    EXPECT_NEAR(sizes[2].first, 841.9, 1.0);
    EXPECT_NEAR(sizes[2].second, 595.3, 1.0);
    std::filesystem::remove_all(dir);
}

TEST(DefaultPrinter, WithoutAPrinterThePdfIsPortraitUnlessAsked)
{
    test_support::application();
    if (printer::DefaultPrinter::hasSystemPrinter())
        GTEST_SKIP() << "this system has a printer";
    const std::filesystem::path dir = std::filesystem::temp_directory_path()
                                      / ("printer_portrait_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string pdf = (dir / "Vertical.pdf").string();

    msg::Script script;
    {
        printer::DefaultPrinter p(pdf, "Vertical");
        // No setOrientation call, so both sheets must come out portrait.
        p.printText(300, 350, "uno");
        p.newPage();
        p.printText(300, 350, "dos");
        p.endDoc();
    }
    const auto sizes = pdfPageSizes(pdf);
    ASSERT_EQ(sizes.size(), 2u);
    EXPECT_FALSE(landscapeSheet(sizes[0]));
    EXPECT_FALSE(landscapeSheet(sizes[1]));
    std::filesystem::remove_all(dir);
}

} // namespace
