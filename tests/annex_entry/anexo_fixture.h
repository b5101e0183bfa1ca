#pragma once
// The demo family with the module's tables, opened as the program-wide database, and helpers
// to drive the entry screens.

#include "platform/dao/dao.h"
#include "platform/msg/msgbox.h"
#include "tests/support/demo_family.h"

#include <gtest/gtest.h>

#include <QString>

#include <memory>
#include <string>
#include <vector>

class QWidget;
namespace controls {
class Combo;
class TextBox;
} // namespace controls

class AnexoTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    dao::Database &db();
    // The rows of a query, each column as text.
    std::vector<std::vector<std::string>> filas(const std::string &sql,
                                                const dao::Params &params = {});
    int cuenta(const std::string &tabla);

    // Selects the entry whose first `ancho` characters are `codigo`, as the user does.
    static void elige(controls::Combo *combo, const QString &codigo, int ancho = 2);
    // Types the text key by key into the box.
    static void teclea(QWidget *box, const QString &texto);
    // The texts of the messages shown so far.
    std::vector<std::string> mensajes() const;

    test_support::DemoFamily m_family{"annex_entry_"};
    std::unique_ptr<msg::Script> m_script;
};
