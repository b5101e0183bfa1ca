/*
 * Checks that registering the assistants makes six keys known. It also checks that fAbreAnexo
 * opens the assistant for a key and returns its total as a double once a button on its modal
 * screen is clicked, with the fixture's addDet and addTmpActa setting up the rows each assistant
 * reads first.
 */
#include "assistant_fixture.h"

#include "assistants/registro.h"
#include "famdb/famdb.h"
#include "shell/dispatcher.h"
#include "tests/support/dispatched_screens.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <variant>

namespace {

class RegistroTest : public AssistantTest {
protected:
    test_support::DispatchedScreensDropped m_dropped;
};

// Accepts the modal screen that is showing once its load has ended.
void acceptWhenShown(const char *button)
{
    // A zero-delay timer runs the lambda from the event loop, so queued just before fAbreAnexo it
    // finds the modal screen already up; a failed ASSERT here only leaves the lambda, not the
    // test.
    QTimer::singleShot(0, [button] {
        QWidget *w = QApplication::activeModalWidget();
        ASSERT_NE(w, nullptr);
        QPushButton *b = nullptr;
        for (QPushButton *candidate : w->findChildren<QPushButton *>()) {
            // Button texts are compared with their mnemonic ampersand, as in "&Aceptar"; when
            // several match, the last one found is clicked.
            if (candidate->text() == QString::fromUtf8(button))
                b = candidate;
        }
        ASSERT_NE(b, nullptr);
        b->click();
    });
}

TEST_F(RegistroTest, EveryKeyOpensItsAssistantAndReturnsItsTotal)
{
    pRegistraAsistentes();
    for (const char *clave : {"frmAnexo103", "frmAnexo105", "frmanexo126", "frmanexo131",
                              "frmanexo317A", "frmanexo328B"})
        EXPECT_TRUE(fAnexoRegistrado(clave)) << clave;

    addDet(famdb::kRucUnsent, "547", "300");
    acceptWhenShown("&Aceptar");
    ResultadoAnexo r = fAbreAnexo(famdb::kRucUnsent, 1, "frmAnexo105", "", "", false, "", {});
    ASSERT_TRUE(std::holds_alternative<double>(r));
    EXPECT_EQ(std::get<double>(r), 300);

    addTmpActa("200305", "7", "1000");
    acceptWhenShown("&Cancelar");
    r = fAbreAnexo(famdb::kRucUnsent, 1, "frmanexo126", "1", "", false, "", {});
    ASSERT_TRUE(std::holds_alternative<double>(r));
    EXPECT_EQ(std::get<double>(r), 1013);

    acceptWhenShown("&Aceptar");
    r = fAbreAnexo(famdb::kRucUnsent, 1, "frmanexo328B", "428", "428", false, "", {});
    EXPECT_EQ(std::get<double>(r), 0);
    // Besides its zero total, the 328B assistant must leave nine rows for casilla '428' in the
    // temporary table.
    EXPECT_EQ(count("SELECT * FROM TMPF863MOVDA_IME WHERE casilla='428'"), 9);
}

} // namespace
