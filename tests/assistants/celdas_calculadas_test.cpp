#include "assistant_fixture.h"

#include "assistants/frmanexo103.h"
#include "assistants/frmanexo105.h"
#include "assistants/frmanexo126.h"
#include "assistants/frmanexo128.h"
#include "assistants/frmanexo317a.h"
#include "assistants/frmanexo328b.h"
#include "famdb/famdb.h"
#include "platform/controls/beep.h"
#include "platform/controls/textbox.h"

#include <QApplication>
#include <QClipboard>
#include <QScrollBar>
#include <QTest>

#include <functional>
#include <memory>

namespace {

const std::string kRuc = famdb::kRucUnsent;

void settle()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

// An assistant opened on the unsent taxpayer, with the cell the clerk types in and one of
// its computed cells.
struct Abierto {
    std::unique_ptr<asistentes::FrmAsistente> frm;
    controls::TextBox *tecleada = nullptr;
    controls::TextBox *calculada = nullptr;
    QWidget *trasTab = nullptr; // where Tab goes from where the click left the focus
};

template<class Frm>
Frm &crea(Abierto &a)
{
    auto frm = std::make_unique<Frm>();
    Frm &ref = *frm;
    frm->sRuc = kRuc;
    frm->iAccion = 1;
    a.frm = std::move(frm);
    return ref;
}

template<class Frm>
Frm &creaActivos(Abierto &a, const char *casilla)
{
    Frm &frm = crea<Frm>(a);
    frm.sCasilla481 = casilla;
    frm.sCasilla483 = casilla;
    return frm;
}

std::vector<std::string> textos(const QWidget &frm)
{
    std::vector<std::string> t;
    for (const controls::TextBox *b : frm.findChildren<controls::TextBox *>())
        t.push_back(b->Text().toStdString());
    return t;
}

class CeldasCalculadasTest : public AssistantTest {};

// A real click into each assistant's computed cells, after an amount typed in a cell, then
// every kind of key that edits: each beeps, no cell of the screen changes, and the focus stays
// where the click left it: in the cell typed, when the computed cell is disabled; in the
// computed cell, when it is locked. A key that moves ends the refusal: Tab goes on to the next
// stop past the computed cells, where a digit is taken again. A key that moves nothing (an
// arrow, a page key, a function key, Shift alone) keeps the refusal.
TEST_F(CeldasCalculadasTest, KeysAfterAClickIntoAComputedCellBeepAndChangeNothing)
{
    const struct {
        const char *caso;
        std::function<void(Abierto &)> abre;
        int desplazamiento; // the horizontal scroll that shows the cell, -1 none
        bool toma;          // a locked cell takes the click's focus; a disabled one leaves it
    } casos[] = {
        {"103 total",
         [](Abierto &a) {
             auto &f = crea<FrmAnexo103>(a);
             a.tecleada = f.TxtMonto(1);
             a.calculada = f.txtTotal;
             a.trasTab = f.TxtMonto(2);
         },
         -1, false},
        {"105 total",
         [](Abierto &a) {
             auto &f = crea<FrmAnexo105>(a);
             a.tecleada = f.TxtMonto(1);
             a.calculada = f.TxtTotal();
             a.trasTab = f.TxtMonto(2);
         },
         -1, false},
        {"126 month's updated amount",
         [](Abierto &a) {
             auto &f = crea<FrmAnexo126>(a);
             a.tecleada = f.TxtUtilSaldo(5);
             a.calculada = f.TxtActual(6);
             a.trasTab = f.TxtUtilSaldo(6);
         },
         -1, false},
        {"126 total",
         [](Abierto &a) {
             auto &f = crea<FrmAnexo126>(a);
             a.tecleada = f.TxtUtilSaldo(5);
             a.calculada = f.TxtTotal;
             a.trasTab = f.TxtUtilSaldo(6);
         },
         -1, false},
        {"126 updated total",
         [](Abierto &a) {
             auto &f = crea<FrmAnexo126>(a);
             a.tecleada = f.TxtUtilSaldo(5);
             a.calculada = f.TxtTotalAct;
             a.trasTab = f.TxtUtilSaldo(6);
         },
         -1, false},
        {"128 month's total",
         [](Abierto &a) {
             auto &f = crea<FrmAnexo128>(a);
             a.tecleada = f.TxtUtilSaldo(1);
             a.calculada = f.TxtTotal(1);
             a.trasTab = f.TxtCompen(1);
         },
         -1, false},
        {"128 month's updated amount",
         [](Abierto &a) {
             auto &f = crea<FrmAnexo128>(a);
             a.tecleada = f.TxtPagos(2);
             a.calculada = f.TxtActual(2);
             a.trasTab = f.TxtUtilSaldo(3);
         },
         -1, false},
        {"128 updated total",
         [](Abierto &a) {
             auto &f = crea<FrmAnexo128>(a);
             a.tecleada = f.TxtUtilSaldo(1);
             a.calculada = f.TxtTotalImp;
             a.trasTab = f.TxtCompen(1);
         },
         -1, false},
        {"317 final balance",
         [](Abierto &a) {
             auto &f = creaActivos<FrmAnexo317A>(a, "317");
             a.tecleada = f.TxtSaldoIni(1);
             a.calculada = f.TxtTotal(1);
             a.trasTab = f.TxtAdiCompMej(1);
         },
         45, false},
        {"317 box total",
         [](Abierto &a) {
             auto &f = creaActivos<FrmAnexo317A>(a, "317");
             a.tecleada = f.TxtSaldoIni(1);
             a.calculada = f.TxtTotalCas;
             a.trasTab = f.TxtAdiCompMej(1);
         },
         45, false},
        {"417 box total",
         [](Abierto &a) {
             auto &f = creaActivos<FrmAnexo317A>(a, "417");
             a.tecleada = f.TxtTotalA(1);
             a.calculada = f.TxtTotalCasA;
             a.trasTab = f.TxtTotalA(2);
         },
         -1, false},
        {"428 box total",
         [](Abierto &a) {
             auto &f = creaActivos<FrmAnexo328B>(a, "428");
             a.tecleada = f.TxtTotalA(1);
             a.calculada = f.TxtTotalCasA;
             a.trasTab = f.TxtTotalA(2);
         },
         -1, false},
        {"328 period total",
         [](Abierto &a) {
             auto &f = creaActivos<FrmAnexo328B>(a, "328");
             a.tecleada = f.TxtSaldoIni(1);
             a.calculada = f.TxtCarDPTotCarPer(1);
             a.trasTab = f.TxtRetVentas(1);
         },
         45, true},
        {"328 final balance",
         [](Abierto &a) {
             auto &f = creaActivos<FrmAnexo328B>(a, "328");
             a.tecleada = f.TxtSaldoIni(1);
             a.calculada = f.TxtTotal(1);
             a.trasTab = f.CmdGrabar;
         },
         45, true},
        {"328 box total",
         [](Abierto &a) {
             auto &f = creaActivos<FrmAnexo328B>(a, "328");
             a.tecleada = f.TxtSaldoIni(1);
             a.calculada = f.TxtTotalCas;
             a.trasTab = f.TxtDeprec(1);
         },
         45, false},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        Abierto a;
        c.abre(a);
        asistentes::FrmAsistente &frm = *a.frm;
        frm.Form_Load();
        frm.show();
        QApplication::setActiveWindow(&frm);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&frm));
        if (c.desplazamiento >= 0)
            frm.findChild<QScrollBar *>(QStringLiteral("HScroll1"))->setValue(c.desplazamiento);
        a.tecleada->setFocus();
        settle();
        QTest::keyClicks(a.tecleada, QStringLiteral("1000"));
        settle();
        ASSERT_FALSE(a.calculada->visibleRegion().isEmpty());
        ASSERT_EQ(a.tecleada->Text(), QStringLiteral("1000"));

        const std::vector<std::string> antesDelClic = textos(frm);
        const QPoint donde(4, a.calculada->height() / 2);
        QTest::mouseClick(a.calculada, Qt::LeftButton, {}, donde);
        settle();
        QWidget *enfocada = QApplication::focusWidget();
        ASSERT_EQ(enfocada, c.toma ? a.calculada : a.tecleada);
        // The cell left shows the amount as read once the click took the focus from it.
        const std::vector<std::string> antes = textos(frm);
        if (!c.toma) {
            EXPECT_EQ(antes, antesDelClic);
        }
        QApplication::clipboard()->setText(QStringLiteral("77"));
        const int pitidos = controls::beepCount();
        const std::pair<int, Qt::KeyboardModifiers> teclas[] = {
            {Qt::Key_9, Qt::NoModifier},         {Qt::Key_Backspace, Qt::NoModifier},
            {Qt::Key_Delete, Qt::NoModifier},    {Qt::Key_V, Qt::ControlModifier},
            {Qt::Key_Insert, Qt::ShiftModifier}, {Qt::Key_Space, Qt::NoModifier},
            {Qt::Key_Minus, Qt::NoModifier},
        };
        for (const auto &[tecla, mods] : teclas) {
            QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(tecla), mods);
            settle();
        }
        EXPECT_EQ(controls::beepCount() - pitidos, static_cast<int>(std::size(teclas)));
        EXPECT_EQ(textos(frm), antes);
        EXPECT_EQ(QApplication::focusWidget(), enfocada);
        // Keys that move nothing here keep the refusal: the digit after them is refused too.
        for (Qt::Key tecla :
             {Qt::Key_Up, Qt::Key_Down, Qt::Key_PageUp, Qt::Key_F5, Qt::Key_Shift}) {
            QTest::keyClick(QApplication::focusWidget(), tecla);
            settle();
            ASSERT_EQ(QApplication::focusWidget(), enfocada) << tecla;
            const int antesDelDigito = controls::beepCount();
            QTest::keyClick(enfocada, Qt::Key_9);
            settle();
            EXPECT_EQ(controls::beepCount() - antesDelDigito, 1) << tecla;
            EXPECT_EQ(textos(frm), antes) << tecla;
        }

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        settle();
        ASSERT_EQ(QApplication::focusWidget(), a.trasTab);
        // Where Tab went a digit is no longer refused: a cell takes it, a button lets it by.
        const int antesDeTeclear = controls::beepCount();
        QTest::keyClick(a.trasTab, Qt::Key_3);
        settle();
        EXPECT_EQ(controls::beepCount(), antesDeTeclear);
        if (auto *siguiente = qobject_cast<controls::TextBox *>(a.trasTab)) {
            EXPECT_TRUE(siguiente->Text().contains(QLatin1Char('3')));
        }
        frm.close();
        settle();
    }
}

} // namespace
