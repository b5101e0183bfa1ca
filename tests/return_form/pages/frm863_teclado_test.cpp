// The return form worked with the keyboard alone: access keys and Ctrl+Tab on the strips,
// the tab order of every page, and a whole new return walked by keys.

#include "frm863_fixture.h"

#include "famdb/famdb.h"
#include "platform/controls/combo.h"
#include "platform/controls/commandbutton.h"
#include "platform/controls/optionbutton.h"
#include "platform/controls/tabstrip.h"
#include "platform/controls/textbox.h"

#include <QApplication>
#include <QTabBar>
#include <QTest>

namespace pages_test {

namespace {

const char *const kRazon = "INDUSTRIAS ANDINAS DEL SUR S.A.";

void processEvents()
{
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();
}

QString nombre(const QWidget *w)
{
    if (!w)
        return QStringLiteral("(none)");
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                     : w->objectName();
}

} // namespace

class Frm863TecladoTest : public Frm863Test {
protected:
    // A key pressed where the focus is, as the user would, then its consequences.
    void tecla(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QWidget *destino = QApplication::focusWidget();
        QTest::keyClick(destino ? destino : m_form.get(), key, mods);
        processEvents();
    }
    void alt(char letra)
    {
        tecla(static_cast<Qt::Key>(Qt::Key_A + (letra - 'a')), Qt::AltModifier);
    }
    // The focus is on a control the user can see.
    void focoALaVista(const std::string &paso) const
    {
        const QWidget *foco = QApplication::focusWidget();
        ASSERT_NE(foco, nullptr) << paso;
        EXPECT_TRUE(foco->isVisible()) << paso << ": " << nombre(foco).toStdString();
    }
    QWidget *casillaW(int n) const { return casilla(n); }
};

TEST_F(Frm863TecladoTest, AnAccessKeyOrCtrlTabEntersAPageAsAClickDoes)
{
    // A new return without a taxpayer: every way into pages 1 to 5 runs the check.
    abreNueva();
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
    } teclas[] = {{Qt::Key_F, Qt::AltModifier},
                  {Qt::Key_O, Qt::AltModifier},
                  {Qt::Key_R, Qt::AltModifier},
                  {Qt::Key_U, Qt::AltModifier}};
    for (const auto &t : teclas) {
        m_script.clear();
        tecla(t.key, t.mods);
        const std::string paso = QKeySequence(t.key | t.mods).toString().toStdString();
        EXPECT_EQ(mensajes(), std::vector<std::string>{"Debe seleccionar un Contribuyente."})
            << paso;
        EXPECT_EQ(m_form->SSTab1->Tab(), 0) << paso;
        EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget *>(m_form->CmbRuc)) << paso;
        focoALaVista(paso);
    }
    // Ctrl+Tab moves the sub-strip that holds the focus; its pages need no check.
    m_script.clear();
    tecla(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_TRUE(mensajes().empty());
    EXPECT_EQ(m_form->SSTab2->Tab(), 1);
    EXPECT_EQ(QApplication::focusWidget(), m_form->SSTab2->tabBar());

    // The registry office of an Amazon fiscal domicile is asked for before the tax page.
    abreModificar(famdb::kRucUnsent, kRazon);
    m_form->SSTab2->setTab(2);
    processEvents();
    m_form->Opt("OptLeyAmazonia")->item(1)->setValue(true);
    m_form->Opt("OptDomFiscal")->item(1)->setValue(true);
    m_form->Opt("OptZona")->item(0)->setValue(true);
    m_form->TxtUbigeo->setText(QStringLiteral("160101"));
    m_form->SSTab2->setTab(0);
    m_form->TxtTelefono->setFocus();
    processEvents();
    m_script.clear();
    alt('o');
    EXPECT_EQ(mensajes(), std::vector<std::string>{"Ingrese la oficina registral."});
    EXPECT_EQ(m_form->SSTab1->Tab(), 0);
    EXPECT_EQ(m_form->SSTab2->Tab(), 2);
    EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget *>(m_form->TxtOfReg));
}

TEST_F(Frm863TecladoTest, EachPageAndSubPageEnteredByKeysPutsTheFocusWhereItsEntrySays)
{
    abreModificar(famdb::kRucUnsent, kRazon);
    m_form->TxtTelefono->setFocus();
    processEvents();
    const boxcalc::Frm863Model &m = m_form->model();
    // Page 4: box 137, else the first open box of 140, 141, 144 and 145.
    int deuda = 137;
    for (int n : {140, 141, 144, 145}) {
        if (!m.enabled(137) && deuda == 137 && m.enabled(n))
            deuda = n;
    }
    ASSERT_NE(deuda, 137) << "the demo return is expected to close box 137";

    struct Paso {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int pagina;
        int subPagina; // of the page's sub-strip; -1 when it has none
        QWidget *foco;
        controls::TabStrip *entrada; // the strip whose entry ran
        int ayuda;                   // the help topic it set
    };
    Frm863 &f = *m_form;
    const Qt::KeyboardModifiers altK = Qt::AltModifier;
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    controls::TabStrip *s1 = f.SSTab1;
    controls::TabStrip *s2 = f.SSTab2;
    controls::TabStrip *s3 = f.SSTab3;
    controls::TabStrip *s4 = f.SSTab4;
    const Paso pasos[] = {
        {Qt::Key_X, altK, 0, 1, s2->tabBar(), s2, 1037},
        {Qt::Key_A, altK, 0, 2, s2->tabBar(), s2, 1037},
        {Qt::Key_D, altK, 0, 0, s2->tabBar(), s2, 1037},
        {Qt::Key_F, altK, 1, 0, casillaW(300), s1, 1032},
        {Qt::Key_P, altK, 1, 1, casillaW(331), s3, 1032},
        {Qt::Key_Y, altK, 1, 2, casillaW(461), s3, 1032},
        {Qt::Key_C, altK, 1, 0, casillaW(300), s3, 1032},
        // Ctrl+Tab moves the sub-strip that holds the focus.
        {Qt::Key_Tab, ctrl, 1, 1, casillaW(331), s3, 1032},
        {Qt::Key_Backtab, ctrl, 1, 0, casillaW(300), s3, 1032},
        // Two captions of the main strip share Alt+O: the first, then the next, then the first.
        {Qt::Key_O, altK, 2, -1, casillaW(103), s1, 1031},
        {Qt::Key_O, altK, 5, 0, f.TxtNombreA, s4, 1038},
        {Qt::Key_O, altK, 2, -1, casillaW(103), s1, 1031},
        {Qt::Key_R, altK, 3, -1, casillaW(123), s1, 1029},
        {Qt::Key_U, altK, 4, -1, casillaW(deuda), s1, 1030},
        {Qt::Key_Tab, ctrl, 5, 0, f.TxtNombreA, s4, 1038},
        {Qt::Key_Tab, ctrl, 5, 1, s4->tabBar(), s4, 1041},
        // Sub-page 2 (losses) is not offered: Ctrl+Tab goes on to the non-domiciled list.
        {Qt::Key_Tab, ctrl, 5, 3, s4->tabBar(), s4, 1036},
        {Qt::Key_Backtab, ctrl, 5, 1, s4->tabBar(), s4, 1041},
        // "&Identificación" and the list's "&Importar" share Alt+I: the tab comes first.
        {Qt::Key_I, altK, 0, 0, s1->tabBar(), s1, 1037},
        // The main strip holds the focus now: like a click on a tab, Ctrl+Tab shows the page
        // without its entry.
        {Qt::Key_Backtab, ctrl, 5, 1, s1->tabBar(), s1, 1037},
    };
    for (const Paso &p : pasos) {
        tecla(p.key, p.mods);
        const std::string paso = QKeySequence(p.key | p.mods).toString().toStdString() + " to "
                                 + std::to_string(p.pagina) + "/" + std::to_string(p.subPagina);
        EXPECT_EQ(f.SSTab1->Tab(), p.pagina) << paso;
        controls::TabStrip *sub = p.pagina == 0   ? f.SSTab2
                                  : p.pagina == 1 ? f.SSTab3
                                  : p.pagina == 5 ? f.SSTab4
                                                  : nullptr;
        if (sub)
            EXPECT_EQ(sub->Tab(), p.subPagina) << paso;
        EXPECT_EQ(p.entrada->HelpContextID(), p.ayuda) << paso;
        EXPECT_EQ(nombre(QApplication::focusWidget()), nombre(p.foco)) << paso;
        focoALaVista(paso);
    }
    EXPECT_TRUE(mensajes().empty());
}

} // namespace pages_test
