/*
 * Opens the demo family database before each test and closes it after. It gives tests direct SQL
 * access to the PARAM table, and builds Funcion texts by writing strings at fixed positions.
 */
#include "family_fixture.h"

#include "tests/support/qt_application.h"

#include <QString>

void FamilyTest::SetUp()
{
    test_support::application();
    m_family.open();
}

void FamilyTest::TearDown()
{
    m_family.close();
}

dao::Database &FamilyTest::db()
{
    return m_family.db();
}

void FamilyTest::clearParam(const std::string &numero)
{
    db().Execute("DELETE FROM PARAM WHERE Numero=?", {dao::Value(numero)});
}

void FamilyTest::addParam(const std::string &numero, const std::string &argumento,
                          const std::string &funcion)
{
    // Deleting first makes addParam replace a row with the same Numero and Argumento instead of
    // adding a second one.
    db().Execute("DELETE FROM PARAM WHERE Numero=? AND Argumento=?",
                 {dao::Value(numero), dao::Value(argumento)});
    db().Execute("INSERT INTO PARAM (Numero, Argumento, Funcion) VALUES (?, ?, ?)",
                 {dao::Value(numero), dao::Value(argumento), dao::Value(funcion)});
}

FuncionText &FuncionText::at(int position, const std::string &text)
{
    // Positions count code points, not bytes, so an accented letter takes one place. For example,
    // at(3, "ab") on empty text pads to 4 blanks and gives "  ab".
    const std::u32string chars = QString::fromStdString(text).toStdU32String();
    const size_t end = static_cast<size_t>(position - 1) + chars.size();
    if (m_chars.size() < end)
        m_chars.resize(end, U' ');
    m_chars.replace(static_cast<size_t>(position - 1), chars.size(), chars);
    return *this;
}

std::string FuncionText::str() const
{
    return QString::fromStdU32String(m_chars).toStdString();
}
