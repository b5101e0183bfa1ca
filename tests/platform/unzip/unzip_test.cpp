#include "platform/unzip/unzip.h"
#include "tests/support/not_a_file.h"
#include "tests/support/plazo.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::string fixture(const char *name)
{
    return std::string(UNZIP_TEST_FIXTURES) + "/" + name;
}

class UnzipTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/unzip_testXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_root = pattern;
        m_target = m_root + "/target";
        fs::create_directory(m_target);
    }
    void TearDown() override { fs::remove_all(m_root); }

    // Every file below the test's root folder, target folder and beyond.
    std::vector<std::string> filesWritten() const
    {
        std::vector<std::string> names;
        for (const auto &e : fs::recursive_directory_iterator(m_root))
            if (e.is_regular_file())
                names.push_back(fs::relative(e.path(), m_root).string());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string m_root;
    std::string m_target;
};

std::string readAll(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST_F(UnzipTest, WritesOnlyTheExpectedEntryUnderTheCallersName)
{
    const struct {
        const char *archive;
    } cases[] = {{"archive_one_text_file.zip"},
                 {"archive_two_files.zip"},
                 {"archive_lower_case_entry.zip"},
                 {"archive_path_escaping_entry.zip"},
                 // Read as unpacked flat: the last copy of the name, whatever its folder,
                 // and never one whose name has a drive, an absolute path or "..".
                 {"archive_unsafe_entries_around_the_expected_one.zip"},
                 {"archive_expected_entry_twice.zip"},
                 {"archive_entry_in_subfolder.zip"},
                 {"archive_expected_entry_in_two_folders.zip"}};
    for (const auto &c : cases) {
        fs::remove_all(m_target);
        fs::create_directory(m_target);
        const unzip::Result r = unzip::extractOne(fixture(c.archive), "PAGOS.001", m_target);
        ASSERT_EQ(r.status, unzip::Status::Ok) << c.archive;
        EXPECT_EQ(r.path, m_target + "/PAGOS.001");
        EXPECT_EQ(readAll(r.path), "200301|0|0|0|1500|\r\n");
        EXPECT_EQ(filesWritten(), std::vector<std::string>{"target/PAGOS.001"}) << c.archive;
    }
}

TEST_F(UnzipTest, ReplacesAFileOfTheSameName)
{
    std::ofstream(m_target + "/PAGOS.001") << "viejo";
    const unzip::Result r = unzip::extractOne(fixture("archive_one_text_file.zip"), "PAGOS.001",
                                              m_target);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(readAll(m_target + "/PAGOS.001"), "200301|0|0|0|1500|\r\n");
}

TEST_F(UnzipTest, RefusedArchivesWriteNothing)
{
    const struct {
        const char *archive;
        unzip::Status status;
    } cases[] = {
        {"archive_absolute_entry.zip", unzip::Status::Missing},
        {"archive_only_unsafe_entries.zip", unzip::Status::Missing},
        {"archive_without_expected_file.zip", unzip::Status::Missing},
        {"archive_empty.zip", unzip::Status::Empty},
        {"archive_oversized_entry.zip", unzip::Status::TooLarge},
        {"not_an_archive.zip", unzip::Status::CannotOpen},
        {"no_such_archive.zip", unzip::Status::CannotOpen},
    };
    for (const auto &c : cases) {
        const unzip::Result r = unzip::extractOne(fixture(c.archive), "PAGOS.001", m_target);
        EXPECT_EQ(r.status, c.status) << c.archive;
        EXPECT_TRUE(r.path.empty()) << c.archive;
    }
    EXPECT_TRUE(filesWritten().empty());
}

TEST_F(UnzipTest, ACallersNameWithAFolderIsRefused)
{
    for (const char *name : {"../PAGOS.001", "sub/PAGOS.001", "/tmp/PAGOS.001", ""}) {
        const unzip::Result r = unzip::extractOne(fixture("archive_one_text_file.zip"), name,
                                                  m_target);
        EXPECT_EQ(r.status, unzip::Status::WriteFailed) << name;
    }
    EXPECT_TRUE(filesWritten().empty());
}

TEST(UnzipNames, UnsafeEntryNames)
{
    const struct {
        const char *name;
        bool unsafe;
    } cases[] = {{"PAGOS.001", false},  {"sub/PAGOS.001", false},
                 {"a..b", false},       {"../PAGOS.001", true},
                 {"sub/../../x", true}, {"..\\x", true},
                 {"/etc/passwd", true}, {"\\x", true},
                 {"C:x", true}};
    for (const auto &c : cases)
        EXPECT_EQ(unzip::isUnsafeEntryName(c.name), c.unsafe) << c.name;
}

TEST(UnzipCount, CountsEntries)
{
    EXPECT_EQ(unzip::entryCount(fixture("archive_two_files.zip")), 2);
    EXPECT_EQ(unzip::entryCount(fixture("archive_empty.zip")), 0);
    EXPECT_EQ(unzip::entryCount(fixture("not_an_archive.zip")), -1);
}

// Something else under the archive's name is told apart from a bad archive, and never read
// or waited on.
TEST_F(UnzipTest, AnArchiveThatIsNoFileIsToldApart)
{
    const std::string archive = m_root + "/PAGOS.ZIP";
    for (const auto &c : test_support::notAFileKinds()) {
        SCOPED_TRACE(c.name);
        fs::remove_all(archive);
        c.plant(archive);
        test_support::Plazo plazo(c.name);
        EXPECT_EQ(unzip::extractOne(archive, "PAGOS.001", m_target).status,
                  unzip::Status::NotAFile);
        EXPECT_EQ(unzip::entryCount(archive), -1);
    }
    EXPECT_TRUE(filesWritten().empty());
}

} // namespace
