#pragma once
// The demo family database with the module's tables and demo annexes, opened as the
// program-wide database, and the report folder of that family.

#include "printing/imprep.h"
#include "printing/report_markup.h"
#include "tests/support/demo_family.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class PrintoutTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    dao::Database &db();
    static printing::PrintContext unsentContext(bool conAnexos = false);
    static printing::PrintContext sentContext(bool conAnexos = false);
    std::vector<std::string> reportFiles() const;
    markup::Report readWritten(const std::string &archivo) const;

    test_support::DemoFamily m_family{"printing_test"};
    const std::string m_dir = m_family.dir();
};

// The first text drawn at (x, y) on `page`; nullptr when there is none.
const markup::Element *textAt(const markup::Report &report, int page, int x, int y);
int countKind(const markup::Report &report, markup::Kind kind, int page = -1);
