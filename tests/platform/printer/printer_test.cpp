#include "platform/printer/printer.h"

#include "platform/msg/msgbox.h"

#include <QApplication>
#include <QFile>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

QApplication &application()
{
    static int argc = 1;
    static char name[] = "printer_test";
    static char *argv[] = {name, nullptr};
    static QApplication *app = new QApplication(argc, argv);
    return *app;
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
    p.endDoc();

    ASSERT_EQ(p.texts().size(), 2u);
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
    p.failWith(printer::errCancelled);
    try {
        p.printText(0, 0, "x");
        FAIL() << "no error raised";
    } catch (const printer::PrintError &e) {
        EXPECT_EQ(e.number(), 20545);
    }
    // Only the next call fails.
    EXPECT_NO_THROW(p.printText(0, 0, "x"));
}

TEST(DefaultPrinter, WithoutAPrinterWritesAPdfAndSaysWhere)
{
    application();
    if (printer::DefaultPrinter::hasSystemPrinter())
        GTEST_SKIP() << "this system has a printer";
    const std::filesystem::path dir = std::filesystem::temp_directory_path()
                                      / ("printer_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string pdf = (dir / "Mens.pdf").string();

    msg::Script script;
    {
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
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_NE(script.shown()[0].text.find(pdf), std::string::npos);
    EXPECT_EQ(script.shown()[0].title, "Impresión");
    std::filesystem::remove_all(dir);
}

TEST(DefaultPrinter, WithoutAPrinterNorAFileRefusesWithThePrinterError)
{
    application();
    if (printer::DefaultPrinter::hasSystemPrinter())
        GTEST_SKIP() << "this system has a printer";
    printer::DefaultPrinter p("", "x");
    try {
        p.printText(0, 0, "x");
        FAIL() << "no error raised";
    } catch (const printer::PrintError &e) {
        EXPECT_EQ(e.number(), printer::errPrinter);
    }
}

} // namespace
