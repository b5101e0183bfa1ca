#pragma once
// The demo family opened as the program-wide database, for the widget tests.

#include "platform/dao/dao.h"
#include "tests/support/demo_family.h"

#include <gtest/gtest.h>

#include <string>

class FamilyTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    dao::Database &db();
    // Replaces the PARAM rows of table `numero` by none.
    void clearParam(const std::string &numero);
    void addParam(const std::string &numero, const std::string &argumento,
                  const std::string &funcion);

    test_support::DemoFamily m_family{"shell_test"};
    const std::string m_dir = m_family.dir();
};

// A Funcion text built by positions (1-based), blanks elsewhere.
class FuncionText {
public:
    FuncionText &at(int position, const std::string &text);
    std::string str() const;

private:
    std::u32string m_chars;
};
