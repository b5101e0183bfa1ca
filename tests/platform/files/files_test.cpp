#include "platform/files/files.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>
#include <functional>
#include <fstream>

#include <sys/stat.h>

namespace {

std::string bytesOf(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void put(const std::string &path, const std::string &bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

TEST(Codec, AccentsRoundTrip)
{
    const std::string text = "Declaración Año Pequeño ÁÉÍÓÚÜÑ áéíóúüñ ¿¡ º € “x” — ™";
    bool lossy = true;
    const std::string bytes = files::utf8ToCp1252(text, &lossy);
    EXPECT_FALSE(lossy);
    EXPECT_EQ(files::utf8ToCp1252("ñÑ€—"), "\xF1\xD1\x80\x97");
    EXPECT_EQ(static_cast<unsigned char>(files::utf8ToCp1252("ó")[0]), 0xF3);
    EXPECT_EQ(static_cast<unsigned char>(files::utf8ToCp1252("€")[0]), 0x80);
    EXPECT_EQ(files::cp1252ToUtf8(bytes), text);
}

TEST(Codec, EveryByteRoundTrips)
{
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    bool lossy = true;
    EXPECT_EQ(files::utf8ToCp1252(files::cp1252ToUtf8(all), &lossy), all);
    EXPECT_FALSE(lossy);
}

TEST(Codec, CharactersOutsideTheCodePageBecomeQuestionMarks)
{
    const std::pair<const char *, const char *> cases[] = {
        {"a→b", "a?b"},                           // outside the code page
        {"日本", "??"},          {"x\xC3", "x?"}, // truncated sequence
        {"\xC0\x80", "??"},                       // overlong form
        {"\xED\xA0\x80", "???"},                  // surrogate
    };
    for (const auto &[in, expected] : cases) {
        bool lossy = false;
        EXPECT_EQ(files::utf8ToCp1252(in, &lossy), expected) << in;
        EXPECT_TRUE(lossy) << in;
    }
}

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    std::string dir() const { return m_dir.path().toStdString() + "/"; }
    QTemporaryDir m_dir;
};

TEST_F(FilesTest, ResolvesNamesWithoutRegardToCase)
{
    std::filesystem::create_directories(dir() + "tmp/Sub");
    put(dir() + "trivox.ini", "x");
    put(dir() + "tmp/Sub/env863.TXT", "y");

    EXPECT_EQ(files::resolvePath(dir() + "Trivox.INI"), dir() + "trivox.ini");
    EXPECT_EQ(files::resolvePath(dir() + "TMP/sub/ENV863.txt"), dir() + "tmp/Sub/env863.TXT");
    // A missing tail keeps its spelling inside the found folder.
    EXPECT_EQ(files::resolvePath(dir() + "TMP/new.txt"), dir() + "tmp/new.txt");
    EXPECT_EQ(files::resolvePath(dir() + "TMP/"), dir() + "tmp/");
    EXPECT_TRUE(files::fileExists(dir() + "TRIVOX.ini"));
    EXPECT_FALSE(files::fileExists(dir() + "tmp"));
    EXPECT_TRUE(files::folderExists(dir() + "Tmp"));
    EXPECT_FALSE(files::fileExists(dir() + "absent.ini"));
    EXPECT_FALSE(files::fileExists(""));
    EXPECT_EQ(files::readBytes(dir() + "TMP/SUB/Env863.txt"), "y");
}

TEST_F(FilesTest, TheExactNameWinsOverAnotherCase)
{
    put(dir() + "A.txt", "upper");
    put(dir() + "a.txt", "lower");
    EXPECT_EQ(files::readBytes(dir() + "a.txt"), "lower");
    EXPECT_EQ(files::readBytes(dir() + "A.txt"), "upper");
}

TEST_F(FilesTest, TextIsWindows1252OnDisk)
{
    ASSERT_TRUE(files::writeTextAtomic(dir() + "t.txt", "Año"));
    EXPECT_EQ(bytesOf(dir() + "t.txt"), "A\xF1o");
    EXPECT_EQ(files::readText(dir() + "T.TXT"), "Año");
    EXPECT_FALSE(files::readText(dir() + "missing.txt"));
    EXPECT_FALSE(files::writeTextAtomic(dir() + "no/such/folder/t.txt", "x"));
}

TEST_F(FilesTest, AtomicWriteReplacesTheWholeFileAndLeavesNoTemporary)
{
    put(dir() + "Data.txt", "old content that is longer");
    ASSERT_TRUE(files::writeTextAtomic(dir() + "data.txt", "nuevo ñ"));
    EXPECT_EQ(bytesOf(dir() + "Data.txt"), "nuevo \xF1");
    EXPECT_FALSE(std::filesystem::exists(dir() + "data.txt"));
    int entries = 0;
    for ([[maybe_unused]] const auto &e : std::filesystem::directory_iterator(dir()))
        ++entries;
    EXPECT_EQ(entries, 1);
    EXPECT_FALSE(files::writeTextAtomic(dir() + "no/such/x.txt", "x"));
}

// Every way the program writes a file.
const std::pair<const char *, std::function<bool(const std::string &)>> kWriters[] = {
    {"writeTextAtomic", [](const std::string &p) { return files::writeTextAtomic(p, "nuevo"); }},
    {"writeBytesAtomic", [](const std::string &p) { return files::writeBytesAtomic(p, "nuevo"); }},
    {"openFile wb",
     [](const std::string &p) {
         files::FilePtr f = files::openFile(p, "wb");
         return f && std::fputs("nuevo", f.get()) >= 0;
     }},
    {"openFile ab",
     [](const std::string &p) {
         files::FilePtr f = files::openFile(p, "ab");
         return f && std::fputs("nuevo", f.get()) >= 0;
     }},
};

// A link planted under a name being written is replaced by the file; its target is untouched.
TEST_F(FilesTest, WritersNeverWriteThroughALink)
{
    namespace fs = std::filesystem;
    for (const auto &[name, write] : kWriters) {
        const std::string target = dir() + "target_" + name;
        put(target, "secreto");
        const std::string link = dir() + "REPORTE.PRN";
        fs::remove(link);
        fs::create_symlink(target, link);
        ASSERT_TRUE(write(link)) << name;
        EXPECT_FALSE(fs::is_symlink(link)) << name;
        EXPECT_EQ(bytesOf(link), "nuevo") << name;
        EXPECT_EQ(bytesOf(target), "secreto") << name;

        // A link to a file that does not exist does not create it.
        const std::string missing = dir() + "missing_" + name;
        fs::remove(link);
        fs::create_symlink(missing, link);
        ASSERT_TRUE(write(link)) << name;
        EXPECT_FALSE(fs::exists(missing)) << name;
        EXPECT_EQ(bytesOf(link), "nuevo") << name;
    }
}

// A hard link planted under a name being written is replaced too: its other name keeps its
// bytes, never truncated nor added to.
TEST_F(FilesTest, WritersNeverWriteThroughAHardLink)
{
    namespace fs = std::filesystem;
    for (const auto &[name, write] : kWriters) {
        const std::string other = dir() + "other_" + name;
        put(other, "secreto");
        const std::string link = dir() + "REPORTE.PRN";
        fs::remove(link);
        fs::create_hard_link(other, link);
        ASSERT_TRUE(write(link)) << name;
        EXPECT_EQ(fs::hard_link_count(link), 1u) << name;
        EXPECT_EQ(bytesOf(link), "nuevo") << name;
        EXPECT_EQ(bytesOf(other), "secreto") << name;
    }
}

// A new file is readable and writable as far as the umask lets it, as a file a shell makes.
TEST_F(FilesTest, ANewFileTakesItsModeFromTheUmask)
{
    namespace fs = std::filesystem;
    const auto octal = [](unsigned mode) { return QString::number(mode, 8).toStdString(); };
    const std::pair<mode_t, const char *> cases[] = {{0, "666"}, {027, "640"}};
    for (const auto &[mask, mode] : cases) {
        const mode_t before = ::umask(mask);
        for (const auto &[name, write] : kWriters) {
            const std::string path = dir() + "nuevo_" + name;
            fs::remove(path);
            EXPECT_TRUE(write(path)) << name;
            EXPECT_EQ(octal(static_cast<unsigned>(fs::status(path).permissions())), mode)
                << name << " under umask " << octal(mask);
        }
        ::umask(before);
    }
}

TEST(JoinInside, RefusesNamesThatEscapeTheFolder)
{
    const std::pair<const char *, const char *> accepted[] = {
        {"report.prn", "/base/report.prn"},
        {"sub/report.prn", "/base/sub/report.prn"},
        {"sub\\report.prn", "/base/sub/report.prn"},
        {"./report.prn", "/base/report.prn"},
        {"a..b.txt", "/base/a..b.txt"},
    };
    for (const auto &[name, expected] : accepted)
        EXPECT_EQ(files::joinInside("/base", name), std::optional<std::string>(expected)) << name;
    const char *refused[] = {"",      "/etc/passwd", "../x", "sub/../../x",      "..\\x",
                             "C:\\x", "sub/..",      ".",    "\\\\server\\share"};
    for (const char *name : refused)
        EXPECT_FALSE(files::joinInside("/base/", name)) << name;
    EXPECT_EQ(files::joinInside("/base/", "x"), std::optional<std::string>("/base/x"));
}

} // namespace
