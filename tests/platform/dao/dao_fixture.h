#pragma once

#include "platform/dao/dao.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

// A folder of its own for each test, with a database file, a workgroup file and an account.
class DaoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A folder no other run shares: parallel runs and other build trees each get theirs.
        std::string pattern
            = (std::filesystem::temp_directory_path() / "dao_test_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        dao::workgroup::createFile(workgroupPath(), {account()});
    }
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::permissions(m_dir, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(m_dir, ignored);
    }

    std::string path(const std::string &name) const { return (m_dir / name).string(); }
    std::string dbPath() const { return path("base.db"); }
    std::string workgroupPath() const { return path("Trivox.MDW"); }
    static dao::Account account() { return {"Admin", "clave;'secreta"}; }

    std::unique_ptr<dao::Database> create() { return dao::Database::CreateDatabase(dbPath()); }
    std::unique_ptr<dao::Database> open()
    {
        return dao::Database::OpenDatabase(dbPath(), workgroupPath(), account());
    }

    // Runs `f` and returns the error number it raised, 0 when it raised none.
    template<typename F>
    static int errorOf(F &&f)
    {
        try {
            f();
        } catch (const dao::DaoError &e) {
            return e.number();
        }
        return 0;
    }
    // The description of the error `f` raised, empty when it raised none.
    template<typename F>
    static std::string descriptionOf(F &&f)
    {
        try {
            f();
        } catch (const dao::DaoError &e) {
            return e.description();
        }
        return {};
    }

    std::filesystem::path m_dir;
};
