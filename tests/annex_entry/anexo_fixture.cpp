/*
 * Sets up and serves the AnexoTest fixture. SetUp starts the shared Qt application, opens the demo
 * family, installs the module while asserting that the loader reported no failures, and then
 * creates a fresh msg::Script whose shown texts mensajes reads back. TearDown drops the script
 * before closing the family. Queries go through filas, which returns every column as text, and
 * elige and teclea drive the controls the way a user would.
 */
#include "anexo_fixture.h"

#include "platform/controls/combo.h"
#include "platform/controls/maskedbox.h"
#include "tests/support/qt_application.h"
#include "tests/support/readback.h"

#include <QTest>

void AnexoTest::SetUp()
{
    test_support::application();
    m_family.open();
    // The installer also loads the transfer definitions; none are needed here.
    const test_support::TabloadRun run = m_family.installModule("");
    ASSERT_EQ(run.failures, 0) << run.errors;
    // The script is created after the install, so mensajes holds only what the test itself showed.
    m_script = std::make_unique<msg::Script>();
}

void AnexoTest::TearDown()
{
    m_script.reset();
    m_family.close();
}

dao::Database &AnexoTest::db()
{
    return m_family.db();
}

std::vector<std::vector<std::string>> AnexoTest::filas(const std::string &sql,
                                                       const dao::Params &params)
{
    return test_support::rows(db(), sql, params, "");
}

int AnexoTest::cuenta(const std::string &tabla)
{
    return static_cast<int>(filas("SELECT * FROM " + tabla).size());
}

void AnexoTest::elige(controls::Combo *combo, const QString &codigo, int ancho)
{
    // Each entry is cut to `ancho` characters and trimmed before comparing, so "06" matches an
    // entry that begins with "06" and then text. When nothing matches, the failure is recorded and
    // the combo is left as it was.
    for (int i = 0; i < combo->ListCount(); ++i) {
        if (combo->List(i).left(ancho).trimmed() == codigo) {
            combo->setListIndex(i);
            return;
        }
    }
    ADD_FAILURE() << "no entry " << codigo.toStdString();
}

void AnexoTest::teclea(QWidget *box, const QString &texto)
{
    // A masked box takes the keys from its first position, as after a click on it.
    if (auto *mask = qobject_cast<controls::MaskEdBox *>(box)) {
        if (!mask->Mask().isEmpty() && mask->ClipText().isEmpty())
            mask->setCursorPosition(0);
    }
    QTest::keyClicks(box, texto);
}

std::vector<std::string> AnexoTest::mensajes() const
{
    return test_support::shownTexts(*m_script);
}
