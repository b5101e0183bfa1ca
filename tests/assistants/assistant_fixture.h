#pragma once
// The demo family with the module's tables, opened as the program-wide database.

#include "platform/dao/dao.h"
#include "tests/support/demo_family.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

class AssistantTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    dao::Database &db();

    // Rows of a query as "col=value" maps; handy for comparing stored rows.
    std::vector<std::map<std::string, std::string>> rows(const std::string &sql,
                                                         const dao::Params &params = {});
    int count(const std::string &sql, const dao::Params &params = {});

    void addDet(const std::string &ruc, const std::string &casilla, const std::string &valor);
    void addTmpActa(const std::string &perPag, const std::string &tipo, const std::string &saluti,
                    const std::string &compen = "", const std::string &otrcre = "",
                    const std::string &pagoR = "");

    // The family is written with the default workgroup account.
    test_support::ScopedEnv m_user{"TRIVOX_DBUSER", nullptr};
    test_support::ScopedEnv m_password{"TRIVOX_DBPASSWORD", nullptr};
    test_support::DemoFamily m_family{"assistants_test"};
};
