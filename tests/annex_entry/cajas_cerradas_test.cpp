// The entry screens' closed boxes (greyed, or locked as a computed amount) against the keys
// typed after a click into one.

#include "anexo_fixture.h"

#include "annex_entry/frmasiscasillasefing.h"
#include "annex_entry/frmgastosnodomdet.h"
#include "annex_entry/frmnodomic.h"
#include "famdb/famdb.h"
#include "platform/controls/beep.h"
#include "platform/controls/combo.h"
#include "platform/controls/textbox.h"

#include <QApplication>
#include <QTest>

#include <map>
#include <memory>

namespace {

using namespace anexo;

const char *kRuc = famdb::kRucUnsent;

void asienta()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

void clic(QWidget *w)
{
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(4, w->height() / 2));
    asienta();
}

// Every box and list of the screen, by name, as it shows.
std::map<std::string, std::string> textos(const QWidget &frm)
{
    std::map<std::string, std::string> t;
    for (const controls::TextBox *b : frm.findChildren<controls::TextBox *>())
        t[b->objectName().toStdString()] = b->Text().toStdString();
    for (const controls::Combo *c : frm.findChildren<controls::Combo *>())
        t[c->objectName().toStdString()] = c->Text().toStdString();
    return t;
}

// A screen open with the box the clerk types in and one of its closed boxes.
struct Abierta {
    std::unique_ptr<AnexoForm> frm;
    QWidget *tecleada = nullptr;
    QWidget *cerrada = nullptr;
};

class CajasCerradasTest : public AnexoTest {
public:
    // A stored line of a financial-statement box: its document type is greyed.
    Abierta lineaGuardadaDelDetalle()
    {
        db().Execute("INSERT INTO TMPF863CASEF (tip_doc_d, doc_id_d, periodo, formulario,"
                     " semana, casilla, tipo_doc, nro_doc, tipo_des, des_nom_razon, des_razon,"
                     " saldo, cnumero) VALUES (6, ?, '2003', '0863', 0, '301', 6, ?, '0',"
                     " 'OTRA', 'OTRA', '20000', '000000')",
                     {dao::Value(kRuc), dao::Value(famdb::kRucSent)});
        auto f = std::make_unique<frmAsisCasillasEFIng>();
        f->sRuc = kRuc;
        f->iAccion = 2;
        f->setMiembro("sCasilla", "301");
        f->setMiembro("sTipoDoc", "6");
        f->setMiembro("sNumDoc", famdb::kRucSent);
        f->Form_Load();
        Abierta a;
        a.tecleada = f->txtSaldo;
        a.cerrada = f->documento->cboDocumento;
        a.frm = std::move(f);
        return a;
    }

    // A stored service of a non-domiciled: its code is greyed.
    Abierta servicioGuardado()
    {
        db().Execute("INSERT INTO TMPF863GNDOMRRTA (tip_doc_d, doc_id_d, periodo, formulario,"
                     " semana, tipo_doc, nro_doc, cod_denom, mto_tasa, mto_base,"
                     " mto_gasto_costo, mto_retenc, cnumero) VALUES (6, ?, '2003', '0863', 0,"
                     " 'PASAPORTE', 'X123', '19', '40', '400', '1000', '120', '000000')",
                     {dao::Value(kRuc)});
        auto f = std::make_unique<frmGastosNoDomDet>();
        f->sRuc = kRuc;
        f->iAccion = 1;
        f->setMiembro("sTipoDoc", "PASAPORTE");
        f->setMiembro("sNumeroDoc", "X123");
        f->setMiembro("sCodServ", "19");
        f->Form_Load();
        Abierta a;
        a.tecleada = f->txtGastoCosto;
        a.cerrada = f->cboGastos;
        a.frm = std::move(f);
        return a;
    }

    // A non-domiciled: the amount retained is locked.
    Abierta noDomiciliado()
    {
        auto f = std::make_unique<frmNoDomic>();
        f->sRuc = kRuc;
        f->iAccion = 1;
        f->Form_Load();
        Abierta a;
        a.tecleada = f->txtSinRetencion;
        a.cerrada = f->txtMontoRetenido;
        a.frm = std::move(f);
        return a;
    }
};

} // namespace

// A click into a closed box of an entry screen, after an amount typed, then a key that moves
// nothing: the digit after it beeps and changes no box of the screen, and the focus stays where
// the click left it. A click into the open box then gives it the keys again.
TEST_F(CajasCerradasTest, AfterAClickIntoAClosedBoxAKeyThatMovesNothingKeepsTheDigitOut)
{
    const struct {
        const char *caso;
        Abierta (CajasCerradasTest::*abre)();
        bool toma; // a locked box takes the click's focus; a greyed one leaves it
    } casos[] = {
        {"the detail's document type, greyed on a stored line",
         &CajasCerradasTest::lineaGuardadaDelDetalle, false},
        {"the service's code, greyed on a stored service", &CajasCerradasTest::servicioGuardado,
         false},
        {"the non-domiciled's amount retained, locked", &CajasCerradasTest::noDomiciliado, true},
    };
    const struct {
        const char *que;
        Qt::Key tecla;
        Qt::KeyboardModifiers modificadores;
    } teclas[] = {
        {"Shift alone", Qt::Key_Shift, Qt::NoModifier},
        {"F5", Qt::Key_F5, Qt::NoModifier},
        {"Alt+J", Qt::Key_J, Qt::AltModifier},
        {"Up", Qt::Key_Up, Qt::NoModifier},
    };
    for (const auto &c : casos) {
        for (const auto &k : teclas) {
            SCOPED_TRACE(std::string(c.caso) + ", then " + k.que);
            Abierta a = (this->*c.abre)();
            AnexoForm &frm = *a.frm;
            frm.show();
            QApplication::setActiveWindow(&frm);
            ASSERT_TRUE(QTest::qWaitForWindowActive(&frm));
            ASSERT_FALSE(a.cerrada->isEnabled() && !c.toma);
            a.tecleada->setFocus();
            asienta();
            QTest::keyClicks(a.tecleada, QStringLiteral("12"));
            asienta();
            clic(a.cerrada);
            QWidget *enfocada = c.toma ? a.cerrada : a.tecleada;
            ASSERT_EQ(QApplication::focusWidget(), enfocada);
            const std::map<std::string, std::string> antes = textos(frm);
            QTest::keyClick(enfocada, k.tecla, k.modificadores);
            asienta();
            ASSERT_EQ(QApplication::focusWidget(), enfocada);
            const int pitidos = controls::beepCount();
            QTest::keyClick(enfocada, Qt::Key_7);
            asienta();
            EXPECT_EQ(controls::beepCount() - pitidos, 1);
            EXPECT_EQ(textos(frm), antes);

            clic(a.tecleada);
            ASSERT_EQ(QApplication::focusWidget(), a.tecleada);
            QTest::keyClick(a.tecleada, Qt::Key_End);
            QTest::keyClick(a.tecleada, Qt::Key_7);
            asienta();
            EXPECT_EQ(textos(frm).at(a.tecleada->objectName().toStdString()).back(), '7');
            frm.hide();
            asienta();
            db().Execute("DELETE FROM TMPF863CASEF");
            db().Execute("DELETE FROM TMPF863GNDOMRRTA");
        }
    }
}
