#include "platform/files/database_lock.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string bytesOf(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void put(const std::string &path, const std::string &bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

class DatabaseLockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The engine's mark is all the lock looks at.
        put(dir() + "familia.db", std::string("SQLite format 3\0", 16) + std::string(84, '\0'));
    }
    std::string dir() const { return m_dir.path().toStdString() + "/"; }
    QTemporaryDir m_dir;
};

// A name that leads to some other file: nothing is locked, written or removed beside it.
TEST_F(DatabaseLockTest, NothingIsWrittenBesideAFileThatIsNotTheDatabase)
{
    put(dir() + "notas.txt", "del usuario");
    put(dir() + "notas.txt.lock", "también del usuario");
    fs::create_symlink(dir() + "notas.txt", dir() + "base.db");
    for (const std::string &name : {dir() + "base.db", dir() + "notas.txt"}) {
        SCOPED_TRACE(name);
        {
            DatabaseLock lock(name);
            EXPECT_EQ(lock.acquire(), DatabaseLock::Result::NotADatabase);
            EXPECT_FALSE(lock.held());
        }
        EXPECT_EQ(bytesOf(dir() + "notas.txt"), "del usuario");
        EXPECT_EQ(bytesOf(dir() + "notas.txt.lock"), "también del usuario");
        EXPECT_FALSE(fs::exists(dir() + "base.db.lock"));
    }
}

// The holder's record goes with the lock, but a file put in its place since is not the
// program's to remove.
TEST_F(DatabaseLockTest, OnlyTheRecordThisCopyWroteIsRemoved)
{
    const std::string record = dir() + "familia.db.lock";
    {
        DatabaseLock lock(dir() + "familia.db");
        ASSERT_EQ(lock.acquire(), DatabaseLock::Result::Held);
        EXPECT_EQ(bytesOf(record).rfind("archivo=", 0), 0u);
    }
    EXPECT_FALSE(fs::exists(record));
    {
        DatabaseLock lock(dir() + "familia.db");
        ASSERT_EQ(lock.acquire(), DatabaseLock::Result::Held);
        fs::remove(record);
        put(record, "del usuario");
    }
    EXPECT_EQ(bytesOf(record), "del usuario");
}

} // namespace
