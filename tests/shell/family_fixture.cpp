#include "family_fixture.h"

#include "db/connection.h"
#include "famdb/famdb.h"
#include "shell/app_state.h"

#include <QApplication>
#include <QString>

#include <cstdlib>
#include <filesystem>

QApplication &testApplication()
{
    static int argc = 1;
    static char name[] = "shell_test";
    static char *argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication *app = new QApplication(argc, argv);
    return *app;
}

void FamilyTest::SetUp()
{
    testApplication();
    char pattern[] = "/tmp/shell_testXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_dir = std::string(pattern) + "/";
    famdb::createFamily(m_dir);
    app_state().gdbBase = db::openShared(m_dir, m_dir + famdb::kDatabaseName);
    app_state().gsUsuario = famdb::kAdminUser;
}

void FamilyTest::TearDown()
{
    if (app_state().gdbBase)
        app_state().gdbBase->Close();
    app_state().gdbBase.reset();
    app_state().gsUsuario.clear();
    std::filesystem::remove_all(m_dir);
}

dao::Database &FamilyTest::db()
{
    return *app_state().gdbBase;
}

void FamilyTest::clearParam(const std::string &numero)
{
    db().Execute("DELETE FROM PARAM WHERE Numero=?", {dao::Value(numero)});
}

void FamilyTest::addParam(const std::string &numero, const std::string &argumento,
                          const std::string &funcion)
{
    db().Execute("DELETE FROM PARAM WHERE Numero=? AND Argumento=?",
                 {dao::Value(numero), dao::Value(argumento)});
    db().Execute("INSERT INTO PARAM (Numero, Argumento, Funcion) VALUES (?, ?, ?)",
                 {dao::Value(numero), dao::Value(argumento), dao::Value(funcion)});
}

FuncionText &FuncionText::at(int position, const std::string &text)
{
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
