#pragma once
// A demo family database with the module's tables in a temporary folder, opened as the
// program-wide database, and the one QApplication the screens need.

#include "platform/dao/dao.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

class QApplication;

QApplication &testApplication();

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
    void addTmpActa(const std::string &perPag, const std::string &tipo,
                    const std::string &saluti, const std::string &compen = "",
                    const std::string &otrcre = "", const std::string &pagoR = "");

    std::string m_dir;
};
