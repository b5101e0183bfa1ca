// The return form worked with the keyboard alone: access keys and Ctrl+Tab on the strips,
// the tab order of every page, and a whole new return walked by keys.

#include "frm863_fixture.h"

#include "db/connection.h"
#include "famdb/famdb.h"
#include "platform/controls/beep.h"
#include "platform/controls/combo.h"
#include "platform/controls/commandbutton.h"
#include "platform/controls/controlarray.h"
#include "platform/controls/datacontrol.h"
#include "platform/controls/dbgrid.h"
#include "platform/controls/formadepagozrv.h"
#include "platform/controls/maskedbox.h"
#include "platform/controls/optionbutton.h"
#include "platform/controls/tabstrip.h"
#include "platform/controls/textbox.h"
#include "platform/format/numfmt.h"
#include "platform/utilitarios/utilitarios.h"
#include "return_form/load_save/frm863_load_save.h"
#include "shell/app_state.h"
#include "platform/controls/keyboard.h"
#include "platform/controls/msgbox_qt.h"
#include "tests/support/clerk.h"
#include "tests/support/readback.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>
#include <QWheelEvent>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace pages_test {

namespace {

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
        if (sub) {
            EXPECT_EQ(sub->Tab(), p.subPagina) << paso;
        }
        EXPECT_EQ(p.entrada->HelpContextID(), p.ayuda) << paso;
        EXPECT_EQ(nombre(QApplication::focusWidget()), nombre(p.foco)) << paso;
        focoALaVista(paso);
    }
    EXPECT_TRUE(mensajes().empty());
}

// Shift+Tab goes back where Tab came from: out of the accountant's surname, whether the page's
// entry or a click put the caret there, to the sub-strip's tabs and on to the main strip's; out
// of the first box of the credits page and of the tax page to the main strip's tabs; and out of
// the first box of the balance sheet to its inner strip's tabs and on; the entries of the
// strips it reaches leave the focus there, and Tab then walks in again.
TEST_F(Frm863TecladoTest, ShiftTabGoesBackWhereTabCameFrom)
{
    abreModificar(famdb::kRucUnsent, kRazon);
    Frm863 &f = *m_form;
    QWidget *apellido = f.TxtNombreA;
    const struct {
        const char *que;
        int pagina;
        QWidget *desde;
        bool clic;
        std::vector<QWidget *> atras; // where each Shift+Tab leaves the focus
        QWidget *entrada = nullptr;   // where the page's entry leaves it, when not at `desde`
    } casos[] = {
        {"the surname as the page's entry left it",
         5,
         apellido,
         false,
         {f.SSTab4->tabBar(), f.SSTab1->tabBar()}},
        {"the surname after a click at its end",
         5,
         apellido,
         true,
         {f.SSTab4->tabBar(), f.SSTab1->tabBar()}},
        {"the first box of the credits page", 3, casillaW(123), false, {f.SSTab1->tabBar()}},
        {"the first box of the tax page after a click",
         2,
         casillaW(100),
         true,
         {f.SSTab1->tabBar()},
         casillaW(103)},
        {"the first box of the balance sheet",
         1,
         casillaW(300),
         false,
         {f.SSTab3->tabBar(), f.SSTab1->tabBar()}},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.que);
        clicPestana(c.pagina == 3 ? 5 : 3);
        clicPestana(c.pagina);
        ASSERT_EQ(nombre(QApplication::focusWidget()).toStdString(),
                  nombre(c.entrada ? c.entrada : c.desde).toStdString());
        if (c.clic) {
            QTest::mouseClick(c.desde, Qt::LeftButton, {},
                              QPoint(c.desde->width() - 4, c.desde->height() / 2));
            processEvents();
            ASSERT_EQ(nombre(QApplication::focusWidget()).toStdString(),
                      nombre(c.desde).toStdString());
        }
        for (QWidget *paso : c.atras) {
            tecla(Qt::Key_Backtab, Qt::ShiftModifier);
            EXPECT_EQ(nombre(QApplication::focusWidget()).toStdString(),
                      nombre(paso).toStdString());
            EXPECT_EQ(f.SSTab1->Tab(), c.pagina);
        }
        tecla(Qt::Key_Tab);
        EXPECT_EQ(nombre(QApplication::focusWidget()).toStdString(),
                  nombre(c.desde).toStdString());
    }
    EXPECT_TRUE(mensajes().empty());
}

// The Tab key walks every page and sub-page in the order of the form's box list, and reaches
// every control that is shown and enabled there.
TEST_F(Frm863TecladoTest, TabWalksEveryPageInTheOrderOfTheBoxList)
{
    abreModificar(famdb::kRucUnsent, kRazon);
    Frm863 &f = *m_form;
    // The option buttons of one question count as one stop, however many the Tab key visits.
    auto parada = [&f](QWidget *w) -> QString {
        if (!w)
            return QStringLiteral("(none)");
        if (w == f.SSTab1->tabBar() || w == f.SSTab2->tabBar() || w == f.SSTab3->tabBar()
            || w == f.SSTab4->tabBar())
            return w->parentWidget()->objectName();
        if (w == f.CmdValidar)
            return QStringLiteral("Validar");
        if (w == f.CmdGrabar)
            return QStringLiteral("Grabar");
        if (w == f.CmdCancelar)
            return QStringLiteral("Salir");
        for (QWidget *p = w; p; p = p->parentWidget()) {
            if (p == f.FormaDePagoZRV1)
                return QStringLiteral("FormaDePagoZRV1");
        }
        if (qobject_cast<controls::OptionButton *>(w))
            return w->objectName().section(QLatin1Char('_'), 0, 0);
        return nombre(w);
    };
    auto sinRepetir = [](QStringList l) {
        l.erase(std::unique(l.begin(), l.end()), l.end());
        return l;
    };
    auto cajas = [this](std::initializer_list<int> lista) {
        std::vector<QWidget *> ws;
        for (int n : lista)
            ws.push_back(casilla(n));
        return ws;
    };
    auto opciones = [&f](const char *nombre) {
        return std::vector<QWidget *>{f.Opt(nombre)->item(0), f.Opt(nombre)->item(1)};
    };
    auto une = [](std::initializer_list<std::vector<QWidget *>> partes) {
        std::vector<QWidget *> todo;
        for (const auto &p : partes)
            todo.insert(todo.end(), p.begin(), p.end());
        return todo;
    };
    auto botones = [](const controls::CommandButtonArray *a) {
        std::vector<QWidget *> ws;
        for (int i : a->indexes())
            ws.push_back(a->item(i));
        return ws;
    };
    const std::vector<QWidget *> activo1 = cajas({300, 400, 301, 401, 302, 402, 304, 404, 303, 403,
                                                  305, 405, 306, 406, 307, 407, 308, 408, 310, 410,
                                                  311, 411, 313, 413, 314, 414, 315, 415});
    const std::vector<QWidget *> activo2 = cajas(
        {316, 416, 317, 417, 328, 428, 325, 425, 326, 426, 327, 427, 329, 429, 430, 330});
    const std::vector<QWidget *> pasivo1 = cajas({331, 431, 332, 432, 333, 433, 335, 435,
                                                  336, 436, 337, 437, 338, 438, 339, 439,
                                                  340, 440, 341, 441, 342, 442});
    const std::vector<QWidget *> pasivo2 = cajas({344, 444, 345, 445, 346, 446, 347, 447, 348,
                                                  448, 349, 449, 350, 450, 352, 452, 353, 453,
                                                  354, 454, 355, 455, 358, 356, 458, 456});
    struct Caso {
        const char *nombre;
        int pagina;
        controls::TabStrip *sub;
        int subPagina;
        int mitad; // the scroll bar's value on the balance-sheet sub-pages
        std::vector<QWidget *> orden;
    };
    const Caso casos[] = {
        {"identification 0", 0, f.SSTab2, 0, 1,
         une({{f.SSTab2->tabBar(), f.CmbRuc, f.TxtNumRuc, f.TxtRazon, f.TxtTelefono},
              opciones("OptRectifica"),
              {f.TxtNumOrdenE[0], f.TxtNumOrdenE[1]}})},
        {"identification 1", 0, f.SSTab2, 1, 1,
         une({{f.SSTab2->tabBar()},
              opciones("OptAgraria"),
              {f.MkePeriodo},
              opciones("OptDomiciliado"),
              opciones("OptTipoCont"),
              {f.TxtBaseLegal, f.TxtNumOrdenF2119},
              opciones("OptConvEstab"),
              {f.TxtNumOrdenF2305}})},
        {"identification 2", 0, f.SSTab2, 2, 1,
         une({{f.SSTab2->tabBar()},
              opciones("OptLeyAmazonia"),
              opciones("OptUbicAmazonia"),
              opciones("OptDomFiscal"),
              opciones("OptZona"),
              {f.CmdZona1, f.TxtUbigeo, f.TxtOfReg, f.TxtFicha, f.TxtFolio, f.TxtAsiento,
               f.TxtActFijAmazonia}})},
        {"assets, first half", 1, f.SSTab3, 0, 1, une({{f.SSTab3->tabBar()}, activo1})},
        {"assets, second half", 1, f.SSTab3, 0, 15, une({{f.SSTab3->tabBar()}, activo2})},
        {"liabilities, first half", 1, f.SSTab3, 1, 1, une({{f.SSTab3->tabBar()}, pasivo1})},
        {"liabilities, second half", 1, f.SSTab3, 1, 15, une({{f.SSTab3->tabBar()}, pasivo2})},
        {"profit and loss", 1, f.SSTab3, 2, 1,
         une({{f.SSTab3->tabBar()},
              cajas({461, 462, 463, 464, 466, 467, 468, 469, 470, 471, 472, 473, 475, 476,
                     477, 478, 480, 481, 483, 484, 485, 486, 487, 489, 490, 492, 493})})},
        {"tax", 2, nullptr, 0, 1, cajas({100, 101, 103, 105, 106, 107, 108, 150, 110, 111, 113})},
        {"credits", 3, nullptr, 0, 1, cajas({123, 136, 125, 504, 126, 127, 128, 129})},
        {"debt", 4, nullptr, 0, 1,
         une({cajas({137, 138, 139, 140, 505, 141, 144, 145, 146, 180}), {f.FormaDePagoZRV1}})},
        {"general information", 5, f.SSTab4, 0, 1,
         une({{f.SSTab4->tabBar(), f.TxtNombreA, f.TxtNombreN, casilla(209), casilla(208),
               f.CmbZona, casilla(211), casilla(212), f.cboTipDocRepLegal, casilla(226),
               casilla(225), f.txtApellidoRL, f.txtNombreRL},
              cajas({230, 231, 234, 232, 235}),
              opciones("OptIngAnual"),
              cajas({215})})},
        {"distribution", 5, f.SSTab4, 1, 1,
         une({{f.SSTab4->tabBar(), f.grdDistribucion}, botones(f.cmdDistribucion)})},
        {"non-domiciled", 5, f.SSTab4, 3, 1,
         une({{f.SSTab4->tabBar(), f.grdGastos},
              botones(f.cmdNoDomic),
              {f.txtTotalNoSujeto, f.txtTotalSujeto}})},
        {"vehicles", 5, f.SSTab4, 4, 1,
         une({{f.SSTab4->tabBar(), f.grdVehiculos}, botones(f.cmdVehiculos), cajas({876, 877})})},
    };
    auto camina = [&](const Caso &c) {
        f.SSTab1->setTab(c.pagina);
        if (c.sub)
            c.sub->setTab(c.subPagina);
        f.VScroll1->setValue(c.mitad);
        f.VScroll2->setValue(c.mitad);
        processEvents();
        QStringList esperado;
        QWidget *primero = nullptr;
        for (QWidget *w : c.orden) {
            if (!w->isVisible() || !w->isEnabled() || qobject_cast<QTabBar *>(w))
                continue;
            esperado << parada(w);
            if (!primero)
                primero = w;
        }
        esperado << QStringLiteral("Validar") << QStringLiteral("Grabar")
                 << QStringLiteral("Salir");
        // From the page's first control on to the buttons under the strip.
        ASSERT_NE(primero, nullptr) << c.nombre;
        primero->setFocus();
        processEvents();
        QStringList visto{parada(QApplication::focusWidget())};
        for (int i = 0; i < 200 && QApplication::focusWidget() != f.CmdCancelar; ++i) {
            tecla(Qt::Key_Tab);
            visto << parada(QApplication::focusWidget());
        }
        EXPECT_EQ(sinRepetir(visto).join(u' ').toStdString(),
                  sinRepetir(esperado).join(u' ').toStdString())
            << c.nombre;
        EXPECT_EQ(f.SSTab1->Tab(), c.pagina) << c.nombre;
    };
    for (const Caso &c : casos)
        camina(c);
    // The fields that the regime answers open.
    f.Opt("OptLeyAmazonia")->item(1)->setValue(true);
    f.Opt("OptDomFiscal")->item(1)->setValue(true);
    f.Opt("OptZona")->item(0)->setValue(true);
    camina(casos[2]);
    f.Opt("OptTipoCont")->item(1)->setValue(true);
    f.Opt("OptConvEstab")->item(1)->setValue(true);
    f.Opt("OptAgraria")->item(1)->setValue(true);
    camina(casos[1]);
    EXPECT_TRUE(f.TxtNumOrdenF2305->isEnabled());
    EXPECT_TRUE(f.CmdZona1->isEnabled());
    // An investment in the region opens its fields on the general-information page.
    entra(150);
    QTest::keyClicks(casilla(150), QStringLiteral("1000"));
    tecla(Qt::Key_Tab);
    for (int n : {230, 231, 232, 234, 235})
        EXPECT_TRUE(casilla(n)->isEnabled()) << n;
    camina(casos[11]);
    EXPECT_TRUE(mensajes().empty());
}

// With no taxpayer chosen the list opens the same way every time, nothing highlighted, so
// that the same keys choose the same taxpayer.
// A click on a balance-sheet half's scroll bar, or its wheel, hides the box being typed into:
// the bar takes the keyboard, so the keys typed next move the bar or are refused with a beep,
// and never press the button that the hidden box would hand the focus to; Esc, a lone
// modifier, the function keys and Ctrl+Tab go on unheard, as from any control. The bar is framed
// while it holds the keyboard, and Tab or Shift+Tab leaves it unframed. A click that moves
// nothing leaves the keyboard in the box.
TEST_F(Frm863TecladoTest, AHalfsScrollBarMovedByTheMouseKeepsTheTypedBoxAndItsKeys)
{
    abreModificar(famdb::kRucUnsent, kRazon);
    Frm863 &f = *m_form;
    const auto clicAbajo = [](QScrollBar *barra) {
        QTest::mouseClick(barra, Qt::LeftButton, {},
                          QPoint(barra->width() / 2, barra->height() - 4));
    };
    const auto ruedaAbajo = [](QScrollBar *barra) {
        const QPointF en(barra->width() / 2.0, barra->height() / 2.0);
        QWheelEvent rueda(en, barra->mapToGlobal(en), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(barra, &rueda);
    };
    // The frame in the highlight colour, on all four sides.
    const auto enmarcada = [](QScrollBar *barra) {
        const QImage img = barra->grab().toImage();
        const QRgb marca = barra->palette().color(QPalette::Highlight).rgb();
        const int x = img.width() / 2;
        const int y = img.height() / 2;
        const QPoint bordes[] = {{0, y}, {img.width() - 1, y}, {x, 0}, {x, img.height() - 1}};
        return std::all_of(std::begin(bordes), std::end(bordes),
                           [&](QPoint p) { return img.pixel(p) == marca; });
    };
    const struct {
        const char *nombre;
        QScrollBar *barra;
        int casilla;
        std::function<void(QScrollBar *)> mueve;
        Qt::KeyboardModifiers sale; // with Tab
    } casos[] = {{"VScroll1, arrow", f.VScroll1, 300, clicAbajo, Qt::NoModifier},
                 {"VScroll2, arrow", f.VScroll2, 331, clicAbajo, Qt::ShiftModifier},
                 {"VScroll1, wheel", f.VScroll1, 302, ruedaAbajo, Qt::NoModifier}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nombre);
        entra(c.casilla);
        ASSERT_EQ(c.barra->value(), 1);
        QTest::keyClicks(casilla(c.casilla), QStringLiteral("4321"));
        processEvents();
        c.mueve(c.barra);
        processEvents();
        EXPECT_EQ(c.barra->value(), 15);
        EXPECT_FALSE(casilla(c.casilla)->isVisible());
        EXPECT_EQ(textoCasilla(c.casilla).toStdString(), "4,321");
        ASSERT_EQ(QApplication::focusWidget(), c.barra)
            << nombre(QApplication::focusWidget()).toStdString();
        const auto textos = [this] {
            std::map<int, std::string> t;
            for (int n : boxcalc::Frm863Model::aCasillas())
                t[n] = textoCasilla(n).toStdString();
            return t;
        };
        const std::map<int, std::string> antes = textos();
        EXPECT_TRUE(enmarcada(c.barra));
        for (Qt::Key k : {Qt::Key_7, Qt::Key_A, Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
            const int pitidos = controls::beepCount();
            tecla(k);
            EXPECT_EQ(controls::beepCount() - pitidos, 1)
                << QKeySequence(k).toString().toStdString();
        }
        // What means something past the bar goes on as from any control, unheard.
        const struct {
            Qt::Key key;
            Qt::KeyboardModifiers mods;
        } siguen[] = {{Qt::Key_Escape, Qt::NoModifier},
                      {Qt::Key_Shift, Qt::ShiftModifier},
                      {Qt::Key_Control, Qt::ControlModifier},
                      {Qt::Key_F2, Qt::NoModifier},
                      {Qt::Key_F12, Qt::NoModifier}};
        for (const auto &k : siguen) {
            const int pitidos = controls::beepCount();
            tecla(k.key, k.mods);
            EXPECT_EQ(controls::beepCount(), pitidos)
                << QKeySequence(k.key | k.mods).toString().toStdString();
        }
        EXPECT_EQ(QApplication::focusWidget(), c.barra);
        EXPECT_EQ(c.barra->value(), 15);
        EXPECT_EQ(textos(), antes);
        EXPECT_TRUE(mensajes().empty()) << testing::PrintToString(mensajes());
        // The bar's own keys bring the half back, without a sound.
        const int pitidos = controls::beepCount();
        tecla(Qt::Key_Up);
        EXPECT_EQ(c.barra->value(), 1);
        EXPECT_TRUE(casilla(c.casilla)->isVisible());
        tecla(Qt::Key_End);
        EXPECT_EQ(c.barra->value(), 15);
        tecla(Qt::Key_PageUp);
        EXPECT_EQ(c.barra->value(), 1);
        EXPECT_EQ(controls::beepCount(), pitidos);
        EXPECT_TRUE(enmarcada(c.barra));
        tecla(Qt::Key_Tab, c.sale);
        EXPECT_NE(QApplication::focusWidget(), c.barra);
        EXPECT_FALSE(enmarcada(c.barra));
    }
    // Ctrl+Tab from the bar turns the sheet to its other half, as from any of its boxes.
    entra(300);
    clicAbajo(f.VScroll1);
    processEvents();
    ASSERT_EQ(QApplication::focusWidget(), f.VScroll1);
    const int pitidos = controls::beepCount();
    tecla(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(controls::beepCount(), pitidos);
    EXPECT_EQ(f.SSTab3->Tab(), 1);
    EXPECT_EQ(QApplication::focusWidget(), casilla(331));
    entra(303);
    tecla(Qt::Key_5);
    QTest::mouseClick(f.VScroll1, Qt::LeftButton, {}, QPoint(f.VScroll1->width() / 2, 4));
    processEvents();
    EXPECT_EQ(f.VScroll1->value(), 1);
    ASSERT_EQ(QApplication::focusWidget(), casilla(303));
    tecla(Qt::Key_6);
    EXPECT_EQ(textoCasilla(303).toStdString(), "56");
}

// A box whose digit or Backspace opens its detail or assistant opens it by that key however the
// focus came there: by Tab, or by a click into the box.
TEST_F(Frm863TecladoTest, ADigitOpensABoxsDetailAfterAClickIntoItAsAfterTab)
{
    abreModificar(famdb::kRucUnsent, kRazon);
    const std::string falta
        = "La pantalla frasiscasillasef no est\xC3\xA1 disponible en esta instalaci\xC3\xB3n.";
    for (int n : {301, 304}) {
        for (const bool conClic : {false, true}) {
            SCOPED_TRACE(std::to_string(n) + (conClic ? ", clicked" : ", by Tab"));
            m_script.clear();
            entra(n - 1);
            if (conClic) {
                QTest::mouseClick(casilla(n), Qt::LeftButton, {},
                                  QPoint(4, casilla(n)->height() / 2));
            } else {
                casilla(n)->setFocus(Qt::TabFocusReason);
            }
            processEvents();
            ASSERT_EQ(QApplication::focusWidget(), casilla(n));
            tecla(Qt::Key_5);
            EXPECT_EQ(mensajes(), std::vector<std::string>{falta});
        }
    }
}

TEST_F(Frm863TecladoTest, TheSameKeysChooseTheSameTaxpayer)
{
    const struct {
        const char *caso;
        bool trasElAviso;
    } casos[] = {{"a fresh form", false}, {"after the message", true}};
    for (const auto &c : casos) {
        abreNueva();
        if (c.trasElAviso) {
            m_script.clear();
            alt('f');
            ASSERT_EQ(mensajes(), std::vector<std::string>{"Debe seleccionar un Contribuyente."})
                << c.caso;
        }
        ASSERT_EQ(QApplication::focusWidget(), static_cast<QWidget *>(m_form->CmbRuc)) << c.caso;
        ASSERT_EQ(m_form->CmbRuc->ListIndex(), -1) << c.caso;
        tecla(Qt::Key_Down, Qt::AltModifier);
        ASSERT_TRUE(m_form->CmbRuc->view()->isVisible()) << c.caso;
        EXPECT_FALSE(m_form->CmbRuc->view()->currentIndex().isValid()) << c.caso;
        tecla(Qt::Key_Down);
        tecla(Qt::Key_Return);
        EXPECT_EQ(m_form->CmbRuc->ListIndex(), 0) << c.caso;
        EXPECT_EQ(m_form->model().sRuc, m_form->CmbRuc->itemText(0).left(11).toStdString())
            << c.caso;
    }
}

// A sent return opens with the focus on the order number, its stored first part selected: a
// number retyped by keys replaces it, Tab leads to the second part, and Alt+G stores both.
TEST_F(Frm863TecladoTest, ASentReturnsOrderNumberRetypedByKeysIsStored)
{
    app_state().giOpcion = 1;
    DatosDeclaracion d;
    d.iAccion = 1;
    d.sRuc = famdb::kRucSent;
    d.sRazon = "COMERCIAL";
    d.bHistorico = true;
    d.sCorrel = famdb::kCorrelSecond;
    d.sNumControl = "4711" + Utilitarios::DigitosOrden("00012345", "09");
    d.sNorden = "87654321";
    Frm863 &f = abre(d);
    processEvents();
    ASSERT_EQ(QApplication::focusWidget(), f.TxtNumOrdenE[0]);
    EXPECT_EQ(f.TxtNumOrdenE[0]->text(), QStringLiteral("87654321"));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("00012345"));
    tecla(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), f.TxtNumOrdenE[1]);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("09"));
    EXPECT_EQ(f.TxtNumOrdenE[0]->text(), QStringLiteral("00012345"));
    EXPECT_EQ(f.TxtNumOrdenE[1]->text(), QStringLiteral("09"));
    alt('g');
    EXPECT_EQ(mensajes(), std::vector<std::string>{loadsave::kMsgOrdenRegistrada});
    const dao::Params copia{dao::Value(std::string(famdb::kCorrelSecond))};
    EXPECT_EQ(test_support::rows(m_family.db(), "SELECT norden FROM HCAB WHERE correl=?", copia),
              test_support::Rows{{"12345"}});
    EXPECT_EQ(test_support::rows(m_family.db(),
                                 "SELECT i_valor FROM HDET WHERE correl=? AND casilla='806'",
                                 copia),
              test_support::Rows{{"09"}});
}

namespace {

// The amounts of the balance sheet's boxes that the clerk types, as read, separators left out.
std::map<int, QString> importes(const std::function<controls::TextBox *(int)> &casilla)
{
    std::map<int, QString> vistos;
    for (int n = 300; n <= 460; ++n) {
        const controls::TextBox *t = casilla(n);
        // The computed totals follow what was typed.
        if (t && !t->isReadOnly())
            vistos[n] = t->text().remove(QLatin1Char(',')).remove(QLatin1Char('('));
    }
    return vistos;
}

// The questions shown on screen, as asked and answered.
struct Preguntas {
    Preguntas()
    {
        m_previo = controls::installMessageBoxHandler();
        const msg::Handler real = msg::setHandler({});
        msg::setHandler([this, real](const msg::Message &m) {
            textos.push_back(m.text);
            respuestas.push_back(real(m));
            return respuestas.back();
        });
    }
    ~Preguntas() { msg::setHandler(m_previo); }
    Preguntas(const Preguntas &) = delete;
    Preguntas &operator=(const Preguntas &) = delete;

    std::vector<std::string> textos;
    std::vector<msg::Answer> respuestas;

private:
    msg::Handler m_previo;
};

} // namespace

// A row of amounts typed blind at 80 ms a key over the questions that a key in a box raises:
// the inflation-adjustment check of box 400 and the exclusive pair 352/353. The keys typed
// after the question came up answer nothing and land nowhere; the clerk, having read it,
// answers with its letter. No stored amount is lost and none lands in another box.
TEST_F(Frm863TecladoTest, KeysTypedBlindAnswerNoQuestionThatAKeyRaises)
{
    const auto casillaDe = [this](int n) { return casilla(n); };
    const struct {
        int casilla;
        const char *antes;
        const char *teclas;
        Qt::Key respuesta;
        int cambiada;
        const char *queda;
    } casos[] = {
        {400, nullptr, "70000\r500\t600\r", Qt::Key_S, 400, "70000"},
        {400, nullptr, "70000\r500\r600\r", Qt::Key_S, 400, "70000"},
        {353, "1,000", "500\r600\r", Qt::Key_N, 0, ""},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.teclas);
        abreModificar(famdb::kRucUnsent, kRazon);
        if (c.antes)
            m_form->model().setText(c.casilla - 1, c.antes);
        entra(c.casilla);
        casilla(c.casilla)->setText(QString());
        std::map<int, QString> esperados = importes(casillaDe);
        if (c.cambiada)
            esperados[c.cambiada] = QString::fromLatin1(c.queda);
        Preguntas preguntas;
        std::vector<test_support::Key> teclas = test_support::typedKeys(c.teclas);
        teclas.push_back({c.respuesta, Qt::NoModifier, controls::kQuestionRestMs + 300});
        test_support::Clerk(teclas).type();
        ASSERT_EQ(preguntas.respuestas.size(), 1u);
        EXPECT_EQ(preguntas.respuestas[0],
                  c.respuesta == Qt::Key_S ? msg::Answer::Yes : msg::Answer::No);
        m_form->CmdGrabar->setFocus();
        processEvents();
        std::string distintos;
        for (const auto &[n, texto] : importes(casillaDe)) {
            if (texto != esperados[n])
                distintos += " " + std::to_string(n) + "=" + texto.toStdString() + " (expected "
                             + esperados[n].toStdString() + ")";
        }
        EXPECT_EQ(distintos, "");
    }
}

// The question the return asks as it opens, both 352 and 353 stored, is up before the form is
// drawn: the keys typed on as it opens answer nothing; the clerk's answer, once read, does.
TEST_F(Frm863TecladoTest, KeysTypedBlindAnswerNoQuestionAsTheReturnOpens)
{
    for (const char *casilla : {"352", "353"}) {
        m_family.db().Execute("INSERT INTO DET (tip_doc_d, doc_id_d, periodo, formulario, "
                              "casilla, i_valor, idcasilla, cnumero) VALUES (6, ?, '2003', "
                              "'0863', ?, '1000', '01', '000000')",
                              {dao::Value(famdb::kRucUnsent), dao::Value(casilla)});
    }
    Preguntas preguntas;
    std::vector<test_support::Key> teclas = test_support::typedKeys("\r70000\t600\r", 80);
    // The first as the question appears, before it could be read.
    teclas.front().pauseBefore = 20;
    teclas.front().onceAsked = true;
    teclas.push_back({Qt::Key_N, Qt::AltModifier, controls::kQuestionRestMs + 300});
    test_support::Clerk escribiente(teclas);
    escribiente.start();
    abreModificar(famdb::kRucUnsent, kRazon);
    escribiente.wait();
    std::string arriba;
    for (bool b : escribiente.questionUpAtKey)
        arriba += b ? '1' : '0';
    EXPECT_EQ(arriba, std::string(teclas.size(), '1'));
    ASSERT_EQ(preguntas.respuestas.size(), 1u) << preguntas.textos.back();
    EXPECT_NE(preguntas.textos[0].find("excluyentes"), std::string::npos);
    EXPECT_EQ(preguntas.respuestas[0], msg::Answer::No);
}

// A practised clerk's letters answer the confirmations asked for by a command at once, typed
// ahead at 150 ms a key: Alt+S N leaves a changed return without saving it, and Alt+E N keeps
// a vehicle row (the Enter after it presses Eliminar again, whose question Alt+N answers).
TEST_F(Frm863TecladoTest, TheLettersOfAConfirmationAnswerItAtOnce)
{
    abreModificar(famdb::kRucUnsent, kRazon);
    const QString guardado = textoCasilla(461);
    entra(461);
    QTest::keyClicks(casilla(461), "9");
    processEvents();
    {
        Preguntas preguntas;
        test_support::Clerk({{Qt::Key_S, Qt::AltModifier, 80},
                             {Qt::Key_N, Qt::NoModifier, 150},
                             {Qt::Key_Return, Qt::NoModifier, 150}})
            .type();
        EXPECT_EQ(preguntas.respuestas, std::vector<msg::Answer>{msg::Answer::No});
        EXPECT_FALSE(m_form->isVisible());
    }
    abreModificar(famdb::kRucUnsent, kRazon);
    EXPECT_EQ(textoCasilla(461), guardado) << "the return was saved";

    clicPestana(5);
    m_form->SSTab4->setTab(4);
    ASSERT_EQ(m_form->grdVehiculos->DataSource()->rowCount(), 1);
    m_form->grdVehiculos->setFocus();
    processEvents();
    Preguntas preguntas;
    test_support::Clerk({{Qt::Key_E, Qt::AltModifier, 80},
                         {Qt::Key_N, Qt::NoModifier, 150},
                         {Qt::Key_Return, Qt::NoModifier, 150},
                         {Qt::Key_N, Qt::AltModifier, 150}})
        .type();
    EXPECT_EQ(preguntas.respuestas, std::vector<msg::Answer>(2, msg::Answer::No));
    EXPECT_EQ(m_form->grdVehiculos->DataSource()->rowCount(), 1);
}

// The pair question asked as a stored return opens empties one box of the pair: the totals
// the screen then shows are the ones Grabar stores, at the first Grabar.
TEST_F(Frm863TecladoTest, GrabarStoresTheTotalsShownAfterAPairAnsweredAsTheReturnOpens)
{
    const struct {
        Qt::Key respuesta;
        int vaciada;
        const char *total356;
        const char *total358;
    } casos[] = {{Qt::Key_S, 352, "319,500", "414,500"}, {Qt::Key_N, 353, "321,000", "416,000"}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.vaciada);
        // As Grabar left them with both boxes filled.
        for (const auto &[casilla, valor] :
             {std::pair{"352", "1000"}, std::pair{"353", "-500"}, std::pair{"356", "321000"},
              std::pair{"358", "416000"}}) {
            m_family.db().Execute("DELETE FROM DET WHERE doc_id_d=? AND casilla=?",
                                  {dao::Value(famdb::kRucUnsent), dao::Value(casilla)});
            m_family.db().Execute("INSERT INTO DET (tip_doc_d, doc_id_d, periodo, formulario, "
                                  "casilla, i_valor, idcasilla, cnumero) VALUES (6, ?, '2003', "
                                  "'0863', ?, ?, '01', '000000')",
                                  {dao::Value(famdb::kRucUnsent), dao::Value(casilla),
                                   dao::Value(valor)});
        }
        {
            // The clerk reads the question the return asks as it opens, and answers it.
            Preguntas preguntas;
            test_support::Clerk escribiente(
                {{c.respuesta, Qt::NoModifier, controls::kQuestionRestMs + 300, true}});
            escribiente.start();
            abreModificar(famdb::kRucUnsent, kRazon);
            escribiente.wait();
            processEvents();
            ASSERT_EQ(preguntas.textos.size(), 1u);
            EXPECT_NE(preguntas.textos[0].find("excluyentes"), std::string::npos);
        }
        EXPECT_EQ(textoCasilla(c.vaciada), QString());
        EXPECT_EQ(textoCasilla(356).toStdString(), c.total356);
        EXPECT_EQ(textoCasilla(358).toStdString(), c.total358);
        std::map<int, std::string> vistas;
        for (int n : {352, 353, 356, 358, 456, 458})
            vistas[n] = numfmt::Format(numfmt::BoxAmount(textoCasilla(n).toStdString()),
                                       "###########0");
        m_script.clear();
        m_form->CmdGrabar->click();
        processEvents();
        for (const auto &[n, vista] : vistas) {
            const auto guardada = test_support::rows(
                *app_state().gdbBase, "SELECT i_valor FROM DET WHERE doc_id_d=? AND casilla=?",
                {dao::Value(famdb::kRucUnsent), dao::Value(std::to_string(n))});
            const std::string valor = guardada.empty() ? "0" : guardada[0][0];
            EXPECT_EQ(valor, vista) << "box " << n;
        }
        m_form->CmdCancelar->click();
        processEvents();
    }
}

} // namespace pages_test

namespace pages_test {

namespace {

// What the clerk typed into a new return: every box, the telephone, the answers and the payment.
std::vector<std::string> tecleado(Frm863 &f)
{
    std::vector<std::string> v{f.TxtTelefono->text().toStdString(),
                               f.FormaDePagoZRV1->formapago().toStdString()};
    for (int n : boxcalc::Frm863Model::aCasillas())
        v.push_back(std::to_string(n) + "|" + f.TxtValor->item(n)->text().toStdString());
    for (const char *o : {"OptIngAnual", "OptLeyAmazonia", "OptRectifica"})
        v.push_back(std::string(o) + (f.model().optionSelected(o, 1) ? " Si" : " -"));
    return v;
}

} // namespace

// The taxpayer the new return holds, reached again by the keys or the mouse in each state of the
// form: what was typed stays, no key goes elsewhere, and no other taxpayer is chosen on the way,
// also while another program holds the database's write lock. A choice made again of a taxpayer
// refused says so again.
TEST_F(Frm863TecladoTest, EveryRouteBackToTheHeldTaxpayerKeepsWhatWasTyped)
{
    const char *agro = famdb::kRucOtherUser2;
    const struct {
        const char *que;
        bool elige; // the route ends in a choice, as Enter or a click in the open list does
        std::function<void()> teclas;
    } rutas[] = {
        {"its RUC typed into the list", false,
         [this] {
             QTest::keyClicks(m_form->CmbRuc, m_form->CmbRuc->Text().left(11));
             processEvents();
         }},
        {"its RUC typed into the open list, Enter", true,
         [this] {
             const QString ruc = m_form->CmbRuc->Text().left(11);
             tecla(Qt::Key_Down, Qt::AltModifier);
             QTest::keyClicks(QApplication::focusWidget(), ruc);
             tecla(Qt::Key_Return);
         }},
        {"a click on it in the open list", true,
         [this] {
             tecla(Qt::Key_F4);
             QAbstractItemView *v = m_form->CmbRuc->view();
             const QRect fila = v->visualRect(v->model()->index(m_form->CmbRuc->ListIndex(), 0));
             QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, fila.center());
             processEvents();
         }},
        {"the list opened, Esc", false,
         [this] {
             tecla(Qt::Key_Down, Qt::AltModifier);
             tecla(Qt::Key_Escape);
         }},
    };
    enum class Estado { Tecleado, Grabado, Rechazado, Ocupado };
    const struct {
        const char *que;
        Estado estado;
        const char *ruc;
    } estados[] = {
        {"typed", Estado::Tecleado, agro},
        {"saved", Estado::Grabado, agro},
        {"refused", Estado::Rechazado, famdb::kRucUnsent},
        {"another program writing", Estado::Ocupado, agro},
    };
    for (const auto &e : estados) {
        for (const auto &r : rutas) {
            SCOPED_TRACE(std::string(e.que) + ", " + r.que);
            abreNueva();
            m_script.clear();
            ASSERT_GE(eligeRuc(e.ruc), 0);
            const int indice = indiceRuc(e.ruc);
            const bool rechazado = e.estado == Estado::Rechazado;
            ASSERT_EQ(mensajes().size(), rechazado ? 1u : 0u);
            m_form->TxtTelefono->setFocus();
            QTest::keyClicks(m_form->TxtTelefono, QStringLiteral("121212"));
            entra(108);
            QTest::keyClicks(casilla(108), QStringLiteral("3000"));
            m_form->Opt("OptIngAnual")->item(1)->click();
            processEvents();
            if (e.estado == Estado::Grabado) {
                m_form->CmdGrabar->click();
                processEvents();
                ASSERT_FALSE(filas(agro).empty());
            }
            std::unique_ptr<dao::Database> otro;
            if (e.estado == Estado::Ocupado) {
                otro = db::openShared(m_family.dir(), m_family.dir() + famdb::kDatabaseName);
                otro->BeginTrans();
                otro->Execute("UPDATE CLAVES SET Nombre = Nombre");
            }
            m_form->SSTab1->setTab(0);
            m_form->CmbRuc->setFocus(Qt::OtherFocusReason);
            processEvents();
            const auto antes = tecleado(*m_form);
            const bool cambio = m_form->model().AlgunCambio;
            m_script.clear();

            r.teclas();
            const bool eligio = r.elige && !rechazado;
            EXPECT_EQ(mensajes(), r.elige && rechazado
                                      ? std::vector<std::string>{loadsave::kMsgDeclaracionExiste}
                                      : std::vector<std::string>{});
            EXPECT_EQ(m_form->CmbRuc->ListIndex(), indice);
            EXPECT_EQ(m_form->model().sRuc, rechazado ? "" : e.ruc);
            EXPECT_EQ(tecleado(*m_form), antes);
            EXPECT_EQ(m_form->model().AlgunCambio, cambio);
            EXPECT_EQ(QApplication::focusWidget(),
                      eligio ? static_cast<QWidget *>(m_form->TxtTelefono)
                             : static_cast<QWidget *>(m_form->CmbRuc));
            if (otro)
                otro->Rollback();
            for (const char *tabla : {"CAB", "DET", "ACTA"})
                m_family.db().Execute(std::string("DELETE FROM ") + tabla + " WHERE doc_id_d=?",
                                      {dao::Value(agro)});
        }
    }
}

// The keyboard away in another program and back: the form is as the clerk left it, and the keys
// typed next go on into the telephone. Back through another window of the program, the form's
// activation runs as after any screen of its own.
TEST_F(Frm863TecladoTest, BackFromAnotherProgramTheKeysGoWhereTheyWent)
{
    const struct {
        const char *que;
        bool otraVentana;
        bool activacion; // the form's activation runs: the focus goes to the taxpayer list
        const char *telefono;
    } casos[] = {
        {"another program", false, false, "1234"},
        {"another program, then a window of the program", true, true, "12"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.que);
        abreNueva();
        ASSERT_GE(eligeRuc(famdb::kRucOtherUser2), 0);
        ASSERT_EQ(QApplication::focusWidget(), static_cast<QWidget *>(m_form->TxtTelefono));
        QTest::keyClicks(m_form->TxtTelefono, QStringLiteral("12"));
        QApplication::setActiveWindow(nullptr);
        processEvents();
        QWidget otra;
        if (c.otraVentana) {
            otra.show();
            QApplication::setActiveWindow(&otra);
            processEvents();
        }
        QApplication::setActiveWindow(m_form.get());
        processEvents();
        EXPECT_EQ(QApplication::focusWidget(), c.activacion
                                                   ? static_cast<QWidget *>(m_form->CmbRuc)
                                                   : static_cast<QWidget *>(m_form->TxtTelefono));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("34"));
        processEvents();
        EXPECT_EQ(m_form->TxtTelefono->text().toStdString(), c.telefono);
        EXPECT_EQ(m_form->CmbRuc->ListIndex(), indiceRuc(famdb::kRucOtherUser2));
    }
}

} // namespace pages_test
