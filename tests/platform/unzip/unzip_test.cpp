/*
 * Checks that unzip::readOne pulls the bytes of one named entry out of a fixture archive, and that
 * it refuses everything else with a status and empty bytes. The fixtures come from the folder in
 * UNZIP_TEST_FIXTURES. The file also covers unzip::isUnsafeEntryName and unzip::entryCount on
 * their own. The UnzipTest fixture gives each test a fresh temporary folder, where objects that
 * are not regular files are planted under an archive's name.
 */
#include "platform/unzip/unzip.h"
#include "tests/support/not_a_file.h"
#include "tests/support/plazo.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// The path is joined with no check that the file exists, so "no_such_archive.zip" reaches readOne
// as a missing path and must give CannotOpen.
std::string fixture(const char *name)
{
    return std::string(UNZIP_TEST_FIXTURES) + "/" + name;
}

class UnzipTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp rewrites the trailing XXXXXX in place, so the pattern must be a writable array
        // and not a string literal.
        char pattern[] = "/tmp/unzip_testXXXXXX";
        // An ASSERT failing in SetUp ends the test before its body runs, so m_root is never used
        // unset.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_root = pattern;
    }
    // remove_all takes away whatever a test planted, of any kind, together with the folder.
    void TearDown() override { fs::remove_all(m_root); }

    std::string m_root;
};

TEST(Unzip, ReadsOnlyTheExpectedEntry)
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
        const unzip::Result r = unzip::readOne(fixture(c.archive), "PAGOS.001");
        ASSERT_EQ(r.status, unzip::Status::Ok) << c.archive;
        // The bytes are compared exactly, CR LF included, so readOne must hand back the entry
        // untranslated.
        EXPECT_EQ(r.bytes, "200301|0|0|0|1500|\r\n") << c.archive;
    }
}

TEST(Unzip, RefusedArchivesGiveNothing)
{
    const struct {
        const char *archive;
        const char *name;
        unzip::Status status;
    } cases[] = {
        {"archive_absolute_entry.zip", "PAGOS.001", unzip::Status::Missing},
        {"archive_only_unsafe_entries.zip", "PAGOS.001", unzip::Status::Missing},
        {"archive_without_expected_file.zip", "PAGOS.001", unzip::Status::Missing},
        {"archive_empty.zip", "PAGOS.001", unzip::Status::Empty},
        {"archive_oversized_entry.zip", "PAGOS.001", unzip::Status::TooLarge},
        {"not_an_archive.zip", "PAGOS.001", unzip::Status::CannotOpen},
        {"no_such_archive.zip", "PAGOS.001", unzip::Status::CannotOpen},
        // The caller's name is a plain file name: a folder part matches no entry.
        {"archive_path_escaping_entry.zip", "../PAGOS.001", unzip::Status::Missing},
        {"archive_entry_in_subfolder.zip", "sub/PAGOS.001", unzip::Status::Missing},
        {"archive_one_text_file.zip", "/tmp/PAGOS.001", unzip::Status::Missing},
        {"archive_one_text_file.zip", "", unzip::Status::Missing},
    };
    for (const auto &c : cases) {
        const unzip::Result r = unzip::readOne(fixture(c.archive), c.name);
        EXPECT_EQ(r.status, c.status) << c.archive << " " << c.name;
        // A refusal must also leave bytes empty, so no partial content leaks out with a non-Ok
        // status.
        EXPECT_TRUE(r.bytes.empty()) << c.archive << " " << c.name;
    }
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
    // entryCount keeps an empty archive (0) apart from a file that is no archive (-1).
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
        // Each kind is planted at the same path, so the previous kind must be removed first.
        fs::remove_all(archive);
        c.plant(archive);
        test_support::Plazo plazo(c.name);
        // NotAFile must differ from CannotOpen, which a missing or broken archive gives.
        EXPECT_EQ(unzip::readOne(archive, "PAGOS.001").status, unzip::Status::NotAFile);
        EXPECT_EQ(unzip::entryCount(archive), -1);
    }
}

} // namespace
