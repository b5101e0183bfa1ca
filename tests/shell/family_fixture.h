#pragma once
// A demo family database in a temporary folder, opened as the program-wide database, and the
// one QApplication the widget tests need.

#include "platform/dao/dao.h"

#include <gtest/gtest.h>

#include <string>

class QApplication;

QApplication &testApplication();

class FamilyTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    dao::Database &db();
    // Replaces the PARAM rows of table `numero` by none.
    void clearParam(const std::string &numero);
    void addParam(const std::string &numero, const std::string &argumento,
                  const std::string &funcion);

    std::string m_dir;
};

// A Funcion text built by positions (1-based), blanks elsewhere.
class FuncionText {
public:
    FuncionText &at(int position, const std::string &text);
    std::string str() const;

private:
    std::u32string m_chars;
};
