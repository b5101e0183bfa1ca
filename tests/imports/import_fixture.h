#pragma once
// The demo family with the module's tables and reference rows, opened as the program-wide
// database, with every message recorded.

#include "platform/dao/dao.h"
#include "platform/msg/msgbox.h"
#include "tests/support/demo_family.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

class ImportTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    dao::Database &db();
    static std::string fixture(const std::string &name);
    // Writes UTF-8 lines as a Windows-1252 file in the test's folder (CR LF ends).
    std::string writeLines(const std::string &name, const std::vector<std::string> &lines);
    // A zip archive in the test's folder holding the given (name, bytes) entries.
    std::string writeZip(const std::string &name,
                         const std::vector<std::pair<std::string, std::string>> &entries);
    int count(const std::string &sql, const dao::Params &params = {});
    std::vector<std::string> messages() const;

    test_support::DemoFamily m_family{"imports_test"};
    const std::string m_dir = m_family.dir();
    std::unique_ptr<msg::Script> m_script;
};

// The body lines of a report file (lines 8 to 50 of every page), as the report holds them.
std::vector<std::string> reportBodyLines(const std::string &path);
// Every positioned text of a report file, in order.
std::vector<std::string> reportTexts(const std::string &path);
