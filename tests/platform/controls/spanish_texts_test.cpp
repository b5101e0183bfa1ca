// The toolkit's own texts as the program shows them: in Spanish, with the program's start-up
// (the tests' application runs it).

#include "platform/controls/spanish_texts.h"
#include "platform/controls/textbox.h"
#include "tests/support/log_capture.h"
#include "tests/support/qt_application.h"
#include "tests/support/temp_folder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QTranslator>

#include <gtest/gtest.h>

#include <algorithm>

using namespace controls;

namespace {

std::vector<std::string> actionTexts(const QMenu &menu)
{
    std::vector<std::string> texts;
    for (const QAction *action : menu.actions()) {
        // The shortcut shown after the tab is the platform's.
        if (!action->isSeparator())
            texts.push_back(action->text().section(QLatin1Char('\t'), 0, 0).toStdString());
    }
    return texts;
}

class SpanishTextsTest : public ::testing::Test {
protected:
    void SetUp() override { test_support::application(); }
};

} // namespace

// The start-up step that the program runs, and the tests' application with it, puts the
// toolkit's texts in Spanish by itself. Declared first, so that no case installs them before.
TEST_F(SpanishTextsTest, TheProgramsStartUpPutsTheToolkitsTextsInSpanish)
{
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
    std::vector<std::string> buttons;
    for (const QAbstractButton *button : box.buttons())
        buttons.push_back(button->text().toStdString());
    std::sort(buttons.begin(), buttons.end());
    EXPECT_EQ(buttons, (std::vector<std::string>{"Aceptar", "Cancelar"}));
}

// A right click on a locked cell, a message box's standard buttons and a file dialog.
TEST_F(SpanishTextsTest, TheToolkitsStandardTextsShowInSpanish)
{
    ASSERT_TRUE(installSpanishTexts());

    TextBox cell;
    cell.setText(QStringLiteral("1,234"));
    cell.setLocked(true);
    cell.show();
    const QPoint at(4, 4);
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, at, cell.mapToGlobal(at));
    QApplication::sendEvent(&cell, &rightClick);
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(actionTexts(*menu), (std::vector<std::string>{"&Copiar", "Seleccionar todo"}));
    menu->close();

    QMessageBox box;
    box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::Yes
                           | QMessageBox::No);
    std::vector<std::string> buttons;
    for (const QAbstractButton *button : box.buttons())
        buttons.push_back(button->text().toStdString());
    std::sort(buttons.begin(), buttons.end());
    EXPECT_EQ(buttons, (std::vector<std::string>{"&No", "&Sí", "Aceptar", "Cancelar"}));

    QFileDialog files;
    files.setOption(QFileDialog::DontUseNativeDialog);
    EXPECT_EQ(files.labelText(QFileDialog::LookIn).toStdString(), "Ver en:");
    EXPECT_EQ(files.labelText(QFileDialog::Reject).toStdString(), "Cancelar");
}

// Without the translation the toolkit would speak English: the log says so, naming the file.
TEST_F(SpanishTextsTest, AMissingTranslationIsLogged)
{
    test_support::TempFolder empty("spanish_texts_test");
    const QString folder = QString::fromStdString(empty.path());
    QTranslator translator;
    test_support::LogCapture log;
    EXPECT_FALSE(loadSpanishTexts(translator, folder));
    ASSERT_EQ(log.shown().size(), 1u);
    EXPECT_EQ(log.shown()[0].type, QtWarningMsg);
    EXPECT_NE(log.shown()[0].text.find(empty.path() + "qtbase_es.qm"), std::string::npos)
        << log.shown()[0].text;
}
