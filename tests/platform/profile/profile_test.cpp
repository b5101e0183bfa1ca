/*
 * Tests the profile module, which reads and writes keys in INI files in a folder taken from
 * TRIVOX_WINDIR. The fixture points that variable at a fresh temporary folder for each case and
 * restores or unsets it afterwards. Files are placed there by copying a fixture or by put, read
 * back with GetPrivateProfileString through get, which always passes "<default>" so a missing key
 * shows, and checked byte for byte with bytesOf after writes.
 */
#include "platform/profile/profile.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

// Reads raw bytes with no line-end translation, so CRLF and Windows-1252 bytes compare exactly.
std::string bytesOf(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The old value, or its absence, is kept so TearDown can put the environment back as it
        // was.
        const char *old = std::getenv("TRIVOX_WINDIR");
        m_oldWindir = old ? std::optional<std::string>(old) : std::nullopt;
        setenv("TRIVOX_WINDIR", m_dir.path().toStdString().c_str(), 1);
    }
    void TearDown() override
    {
        if (m_oldWindir)
            setenv("TRIVOX_WINDIR", m_oldWindir->c_str(), 1);
        else
            unsetenv("TRIVOX_WINDIR");
    }
    std::string dir() const { return m_dir.path().toStdString() + "/"; }
    void copyFixture(const char *name, const char *as)
    {
        // FIXTURE_DIR is a build definition; copy_file fails when the target already exists, so a
        // fixture is copied at most once per case.
        std::filesystem::copy_file(std::string(FIXTURE_DIR) + "/" + name, dir() + as);
    }
    void put(const std::string &name, const std::string &bytes)
    {
        std::ofstream(dir() + name, std::ios::binary) << bytes;
    }
    std::string get(const char *section, const char *key, const char *file = "Trivox.INI")
    {
        // With one fixed default, an expected "<default>" means the key was not found.
        return profile::GetPrivateProfileString(section, key, "<default>", file);
    }

    QTemporaryDir m_dir;
    std::optional<std::string> m_oldWindir;
};

TEST_F(ProfileTest, WindowsFolderComesFromTheEnvironment)
{
    // With TRIVOX_WINDIR set the folder is its value plus a slash; unset, it lies under HOME, or
    // under "." when HOME is unset too.
    EXPECT_EQ(profile::windowsFolder(), dir());
    unsetenv("TRIVOX_WINDIR");
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : ".";
    EXPECT_EQ(profile::windowsFolder(), home + "/.config/trivox/");
}

TEST_F(ProfileTest, ReadsKeysWithoutRegardToCaseOfSectionKeyOrFileName)
{
    // Copied in lower case while lookups name Trivox.INI, so the file name is matched without
    // regard to case.
    copyFixture("trivox_options.ini", "trivox.ini");
    const std::pair<std::pair<const char *, const char *>, const char *> cases[] = {
        {{"Options", "SysPath"}, "/opt/trivox/"},
        {{"OPTIONS", "syspath"}, "/opt/trivox/"},
        {{"options", "DBNAME"}, "Trivox.mdb"},
        {{"Options", "SysUser"}, "  PEREZ  "}, // blanks around the value kept
        {{"Options", "Empty"}, ""},
        {{"Options", "Quoted"}, "con comillas"},
        {{"Options", "Nombre"}, "Señor Ñandú"},  // Windows-1252 on disk
        {{"Options", "Commented"}, "<default>"}, // a ";" line is a comment
        {{"Options", "Missing"}, "<default>"},
        {{"Other", "SysPath"}, "/other/"},
        {{"Absent", "SysPath"}, "<default>"},
        {{"Options", "Dup"}, "first"}, // the first of a repeated key
    };
    for (const auto &[where, expected] : cases)
        EXPECT_EQ(get(where.first, where.second), expected) << where.first << "." << where.second;
}

TEST_F(ProfileTest, MissingEmptyOrSectionlessFilesGiveTheDefault)
{
    EXPECT_EQ(get("Options", "SysPath"), "<default>");
    put("trivox.ini", "");
    EXPECT_EQ(get("Options", "SysPath"), "<default>");
    // Keys before any section header belong to no section and are not found.
    put("trivox.ini", "SysPath=/x/\r\nDBName=a.mdb\r\n");
    EXPECT_EQ(get("Options", "SysPath"), "<default>");
    // An empty default comes back as an empty string.
    EXPECT_EQ(profile::GetPrivateProfileString("Options", "SysPath", "", "Trivox.INI"), "");
}

TEST_F(ProfileTest, LongValuesAreCutAt254Characters)
{
    const std::string longValue(300, 'x');
    put("trivox.ini", "[Options]\r\nSysPath=" + longValue + "\r\n");
    // 300 characters are cut to the first 254.
    EXPECT_EQ(get("Options", "SysPath"), std::string(254, 'x'));
    // Characters, not UTF-8 bytes: 300 "ñ" are 300 bytes on disk.
    put("trivox.ini", "[Options]\r\nSysPath=" + std::string(300, '\xF1') + "\r\n");
    std::string expected;
    for (int i = 0; i < 254; ++i)
        expected += "ñ";
    EXPECT_EQ(get("Options", "SysPath"), expected);
}

TEST_F(ProfileTest, WriteKeepsTheRestOfTheFile)
{
    copyFixture("trivox_options.ini", "trivox.ini");
    const std::string before = bytesOf(dir() + "trivox.ini");
    // Section and key are given in other cases than in the file; the existing key is found and
    // only its value changes.
    ASSERT_TRUE(profile::WritePrivateProfileString("OPTIONS", "sysuser", "GARCIA", "Trivox.INI"));
    const std::string after = bytesOf(dir() + "trivox.ini");
    EXPECT_EQ(get("Options", "SysUser"), "GARCIA");
    EXPECT_EQ(after.find("PEREZ"), std::string::npos);
    // Everything else is byte for byte where it was.
    const size_t at = before.find("SysUser");
    // The bytes before the key and from the end of its line on must be unchanged.
    const size_t lineEnd = before.find("\r\n", at);
    EXPECT_EQ(after.substr(0, at), before.substr(0, at));
    EXPECT_EQ(after.substr(after.find("\r\n", at)), before.substr(lineEnd));
    // The existing lower-case file was edited; no file in the requested case was made.
    EXPECT_FALSE(std::filesystem::exists(dir() + "Trivox.INI")); // no second file
}

TEST_F(ProfileTest, WriteAddsKeysAndSections)
{
    copyFixture("trivox_options.ini", "trivox.ini");
    ASSERT_TRUE(profile::WritePrivateProfileString("Options", "SystemDB", "/opt/trivox/Trivox.MDW",
                                                   "Trivox.INI"));
    ASSERT_TRUE(profile::WritePrivateProfileString("Nueva", "Clave", "Año", "Trivox.INI"));
    EXPECT_EQ(get("Options", "SystemDB"), "/opt/trivox/Trivox.MDW");
    EXPECT_EQ(get("Nueva", "Clave"), "Año");
    EXPECT_EQ(get("Other", "SysPath"), "/other/");
    EXPECT_EQ(get("Options", "SysPath"), "/opt/trivox/");
    const std::string after = bytesOf(dir() + "trivox.ini");
    EXPECT_NE(after.find("; comentario"), std::string::npos);
    // The new key lies inside its section, before the next one.
    EXPECT_LT(after.find("SystemDB="), after.find("[Other]"));
    // The value is stored in Windows-1252, so the "ñ" of "Año" lands as the single byte \xF1.
    EXPECT_NE(after.find("Clave=A\xF1o"), std::string::npos);
}

TEST_F(ProfileTest, WriteCreatesAMissingFile)
{
    ASSERT_TRUE(profile::WritePrivateProfileString("Options", "SystemDB", "x", "Trivox.INI"));
    // A new file gets its section header and key with CRLF line ends.
    EXPECT_EQ(bytesOf(dir() + "Trivox.INI"), "[Options]\r\nSystemDB=x\r\n");
}

TEST_F(ProfileTest, WriteRefusesWhatWouldBreakTheFile)
{
    put("trivox.ini", "[Options]\r\nSysPath=/a/\r\n");
    // A value holding a line break, a key holding "=" and a path into a missing folder are each
    // refused, and the file stays byte for byte as it was.
    EXPECT_FALSE(
        profile::WritePrivateProfileString("Options", "SysPath", "x\r\n[Evil]", "Trivox.INI"));
    EXPECT_FALSE(profile::WritePrivateProfileString("Options", "a=b", "x", "Trivox.INI"));
    EXPECT_FALSE(
        profile::WritePrivateProfileString("Options", "K", "x", dir() + "no/such/dir/t.ini"));
    EXPECT_EQ(bytesOf(dir() + "trivox.ini"), "[Options]\r\nSysPath=/a/\r\n");
}

TEST_F(ProfileTest, FileGivenAsPath)
{
    put("elsewhere.ini", "[Options]\nDBPath=/db/\n");
    // A full path is used as given, its name matched without regard to case.
    EXPECT_EQ(get("Options", "DBPath", (dir() + "ELSEWHERE.INI").c_str()), "/db/");
    ASSERT_TRUE(
        profile::WritePrivateProfileString("Options", "DBName", "t.mdb", dir() + "elsewhere.ini"));
    // A file with LF line ends keeps them: the added key ends in "\n", not CRLF.
    EXPECT_EQ(bytesOf(dir() + "elsewhere.ini"), "[Options]\nDBPath=/db/\nDBName=t.mdb\n");
}

} // namespace
