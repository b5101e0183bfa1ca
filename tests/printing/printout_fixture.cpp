/*
 * Sets up each printing test on the demo family database and offers helpers to build print
 * requests and inspect the reports written. SetUp opens the family, points the program-wide report
 * path at the family's RPT folder, creates the module tables and adds the demo annexes. TearDown
 * closes the family and clears that path. The two context builders describe an unsent return and a
 * sent (historic) copy. The remaining helpers list the RPT folder, parse a written report and
 * search its elements by position or kind.
 */
#include "printout_fixture.h"

#include "famdb/famdb.h"
#include "shell/app_state.h"

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

void PrintoutTest::SetUp()
{
    m_family.open();
    // The report path is set before any table or annex is created, so everything later in the test
    // writes into this family's folder.
    app_state().gsRutaRpt = m_dir + "RPT";
    m_family.createModuleTables();
    // A fatal failure here stops the test before its body runs.
    ASSERT_TRUE(m_family.addDemoAnnexes());
}

void PrintoutTest::TearDown()
{
    m_family.close();
    // Cleared so no test run afterwards inherits this family's report folder.
    app_state().gsRutaRpt.clear();
}

dao::Database &PrintoutTest::db()
{
    return m_family.db();
}

printing::PrintContext PrintoutTest::unsentContext(bool conAnexos)
{
    printing::PrintContext c;
    c.gsRuc = famdb::kRucUnsent;
    c.gsRaSoc = "INDUSTRIAS ANDINAS DEL SUR S.A.";
    c.gbConAnexos = conAnexos;
    return c;
}

printing::PrintContext PrintoutTest::sentContext(bool conAnexos)
{
    printing::PrintContext c;
    c.gsRuc = famdb::kRucSent;
    c.gsRaSoc = "COMERCIAL PACIFICO NORTE S.A.C.";
    c.gsCorrel = famdb::kCorrelSecond;
    c.gsControl = "90316254";
    c.gbHistorico = true;
    c.gbConAnexos = conAnexos;
    return c;
}

std::vector<std::string> PrintoutTest::reportFiles() const
{
    std::vector<std::string> names;
    // directory_iterator throws if the RPT folder is missing, so tests that remove it must create
    // it again before calling this.
    for (const auto &entry : fs::directory_iterator(m_dir + "RPT"))
        names.push_back(entry.path().filename().string());
    // Directory order is unspecified; sorting makes comparisons with expected lists repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

markup::Report PrintoutTest::readWritten(const std::string &archivo) const
{
    const auto report = markup::readReportFile(m_dir + "RPT/" + archivo);
    EXPECT_TRUE(report.has_value()) << archivo;
    // An unreadable file records a failure named after the file, and an empty Report is returned
    // so the caller can keep going.
    return report.value_or(markup::Report{});
}

const markup::Element *textAt(const markup::Report &report, int page, int x, int y)
{
    for (const auto &e : report.elements) {
        // Only Pos elements match, and only at the exact coordinates; a cell drawn a few units off
        // counts as absent.
        if (e.kind == markup::Kind::Pos && e.page == page && e.x == x && e.y == y)
            return &e;
    }
    return nullptr;
}

int countKind(const markup::Report &report, markup::Kind kind, int page)
{
    return static_cast<int>(std::count_if(report.elements.begin(), report.elements.end(),
                                          [&](const markup::Element &e) {
                                              // A negative page, the default, counts matching
                                              // elements on every page.
                                              return e.kind == kind
                                                     && (page < 0 || e.page == page);
                                          }));
}
