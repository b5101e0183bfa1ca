/*
 * Implements ImportTest's shared steps. SetUp opens the demo family, points the program's report
 * folder at its RPT subfolder, creates the module tables with their reference rows and installs a
 * fresh message script; TearDown drops the script before closing the family. The helpers write
 * input files into the family's folder, run counting queries, and read report files back through
 * the report markup reader.
 */
#include "import_fixture.h"

#include "platform/files/files.h"
#include "printing/report_markup.h"
#include "shell/app_state.h"
#include "tests/support/readback.h"

#include <zip.h>

void ImportTest::SetUp()
{
    m_family.open();
    app_state().gsRutaRpt = m_dir + "RPT";
    // The reference rows come before the transfer definitions, which the imports do not need.
    m_family.createModuleTablesWithReferenceRows();
    m_script = std::make_unique<msg::Script>();
}

void ImportTest::TearDown()
{
    m_script.reset();
    m_family.close();
}

dao::Database &ImportTest::db()
{
    return m_family.db();
}

std::string ImportTest::fixture(const std::string &name)
{
    return std::string(IMPORTS_TEST_FIXTURES) + "/" + name;
}

std::string ImportTest::writeLines(const std::string &name, const std::vector<std::string> &lines)
{
    std::string text;
    // Every line, the last included, ends with CR LF.
    for (const std::string &l : lines)
        text += l + "\r\n";
    const std::string path = m_dir + name;
    EXPECT_TRUE(files::writeTextAtomic(path, text));
    return path;
}

std::string ImportTest::writeZip(const std::string &name,
                                 const std::vector<std::pair<std::string, std::string>> &entries)
{
    const std::string path = m_dir + name;
    int error = 0;
    zip_t *z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    EXPECT_NE(z, nullptr);
    for (const auto &[entry, bytes] : entries) {
        // With freep set to 0, libzip neither copies nor frees the buffer. The bytes must stay
        // alive until zip_close, which they do because the caller holds entries for the whole
        // call.
        zip_source_t *src = zip_source_buffer(z, bytes.data(), bytes.size(), 0);
        EXPECT_GE(zip_file_add(z, entry.c_str(), src, ZIP_FL_OVERWRITE), 0);
    }
    EXPECT_EQ(zip_close(z), 0);
    return path;
}

int ImportTest::count(const std::string &sql, const dao::Params &params)
{
    auto rs = db().OpenRecordset(sql, params);
    return static_cast<int>(rs->field(0).toInt());
}

std::vector<std::string> ImportTest::messages() const
{
    return test_support::shownTexts(*m_script);
}

std::vector<std::string> reportTexts(const std::string &path)
{
    std::vector<std::string> texts;
    const std::optional<markup::Report> report = markup::readReportFile(path);
    EXPECT_TRUE(report.has_value()) << path;
    // A missing or unreadable report records a failure and gives an empty list. reportBodyLines
    // below stays silent in that case.
    if (!report)
        return texts;
    for (const markup::Element &e : report->elements) {
        if (e.kind == markup::Kind::Pos)
            texts.push_back(e.text);
    }
    return texts;
}

std::vector<std::string> reportBodyLines(const std::string &path)
{
    std::vector<std::string> lines;
    const std::optional<markup::Report> report = markup::readReportFile(path);
    if (!report)
        return lines;
    for (const markup::Element &e : report->elements) {
        // 8 * 270 + 700 = 2860, the same threshold the page-break test uses. Positioned texts
        // above it belong to the page header.
        if (e.kind == markup::Kind::Pos && e.y >= 8 * 270 + 700)
            lines.push_back(e.text);
    }
    return lines;
}
