// A whole new return worked once with the keyboard alone and once with the mouse: both walks
// store the same rows.

#include "app/pantallas.h"
#include "tests/app/pantallas_registradas.h"
#include "assistants/frmanexo128.h"
#include "famdb/famdb.h"
#include "platform/controls/combo.h"
#include "platform/controls/maskedbox.h"
#include "platform/controls/commandbutton.h"
#include "platform/controls/controlarray.h"
#include "platform/controls/datacontrol.h"
#include "platform/controls/optionbutton.h"
#include "platform/controls/tabstrip.h"
#include "platform/controls/textbox.h"
#include "platform/controls/keyboard.h"
#include "platform/msg/msgbox.h"
#include "return_form/pages/frm863.h"
#include "shell/app_state.h"
#include "shell/dispatcher.h"
#include "shell/frmcontabrir.h"
#include "shell/mdifrm.h"
#include "shell/shared_helpers.h"
#include "platform/controls/msgbox_qt.h"
#include "tests/support/clerk.h"
#include "tests/support/demo_family.h"
#include "tests/support/qt_application.h"
#include "tests/support/readback.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QKeySequence>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <map>
#include <string>

namespace {

void processEvents()
{
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();
}

QWidget *foco()
{
    return QApplication::focusWidget();
}

void clic(QWidget *w, QPoint donde = {})
{
    QTest::mouseClick(w, Qt::LeftButton, {}, donde.isNull() ? w->rect().center() : donde);
    processEvents();
}

// Where a user clicks to type into an empty field: at its start.
void clicAlPrincipio(QWidget *w)
{
    clic(w, QPoint(3, w->height() / 2));
}

void clicPestana(controls::TabStrip *s, int i)
{
    clic(s->tabBar(), s->TabButtonRect(i).center());
}

controls::CommandButton *boton(QWidget *pantalla, const QString &titulo)
{
    for (auto *b : pantalla->findChildren<controls::CommandButton *>()) {
        if (b->text() == titulo && b->isVisible())
            return b;
    }
    return nullptr;
}

using Filas = test_support::Rows;

const char *const kPreguntaGrabar
    = "¿La declaración ha sido modificada, desea guardar los cambios?";

// Every row the walk's taxpayer has in the stored tables (the working copies left out), table
// by table, sorted.
std::map<std::string, Filas> filasDelContribuyente(dao::Database &base)
{
    std::map<std::string, Filas> filas;
    const Filas tablas = test_support::rows(
        base, "SELECT m.name FROM sqlite_master m, pragma_table_info(m.name) c"
              " WHERE m.type = 'table' AND upper(c.name) = 'DOC_ID_D'"
              " AND upper(m.name) NOT LIKE 'TMP%'");
    const dao::Params clave = {dao::Value(std::string(famdb::kRucOtherUser))};
    for (const auto &tabla : tablas) {
        Filas &f = filas[tabla[0]];
        f = test_support::rows(base, "SELECT * FROM " + tabla[0] + " WHERE DOC_ID_D=?", clave);
        std::sort(f.begin(), f.end());
    }
    return filas;
}

// The rows of each table that one side has and the other has not.
std::string diferencias(const std::map<std::string, Filas> &antes,
                        const std::map<std::string, Filas> &despues)
{
    auto junta = [](const std::vector<std::string> &fila) {
        std::string t;
        for (const std::string &v : fila)
            t += v + "|";
        return t;
    };
    std::string out;
    for (const auto &[tabla, filas] : antes) {
        const Filas otras = despues.count(tabla) ? despues.at(tabla) : Filas();
        Filas solo, nuevas;
        std::set_difference(filas.begin(), filas.end(), otras.begin(), otras.end(),
                            std::back_inserter(solo));
        std::set_difference(otras.begin(), otras.end(), filas.begin(), filas.end(),
                            std::back_inserter(nuevas));
        for (const auto &fila : solo)
            out += "\n" + tabla + " before: " + junta(fila);
        for (const auto &fila : nuevas)
            out += "\n" + tabla + " after:  " + junta(fila);
    }
    return out;
}

// While it lives, a screen opened over `pantalla` (the import screen that a key pressed by
// mistake opens) is closed at once and its title kept.
struct Vigia {
    explicit Vigia(QWidget *pantalla)
    {
        m_timer.setInterval(50);
        QObject::connect(&m_timer, &QTimer::timeout, [this, pantalla] {
            auto *w = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (w && w != pantalla) {
                otra = w->windowTitle();
                w->reject();
            }
        });
        m_timer.start();
    }
    QString otra;
    QTimer m_timer;
};

class RecorridoTecladoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test_support::application();
        app_test::pantallasRegistradas();
    }

    // Keys go where the focus is. With the focus lost the case fails, naming the step; the
    // screens over the return form close and the rest of the walk types nothing.
    bool hayFoco(const QString &teclas)
    {
        if (m_sinFoco)
            return false;
        if (foco())
            return true;
        m_sinFoco = true;
        ADD_FAILURE() << m_paso << ": no control has the focus for " << teclas.toStdString();
        while (QWidget *modal = QApplication::activeModalWidget()) {
            if (modal == m_form)
                break;
            if (auto *d = qobject_cast<QDialog *>(modal))
                d->done(0);
            else
                modal->hide();
        }
        return false;
    }

    void teclea(const char *texto)
    {
        if (!hayFoco(QString::fromUtf8(texto)))
            return;
        QTest::keyClicks(foco(), QString::fromUtf8(texto));
        processEvents();
    }

    void tecla(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        if (!hayFoco(QKeySequence(key | mods).toString()))
            return;
        QTest::keyClick(foco(), key, mods);
        processEvents();
    }

    // Names the step that the keys and checks below belong to.
    void paso(bool teclado, const char *nombre)
    {
        m_paso = std::string(teclado ? "keys: " : "mouse: ") + nombre;
    }

    // Runs `accion` on the next modal screen that opens while `abre` runs.
    void enPantalla(const std::function<void(QWidget *)> &accion,
                    const std::function<void()> &abre)
    {
        bool hecho = false;
        QTimer sondeo;
        sondeo.setInterval(0);
        QObject::connect(&sondeo, &QTimer::timeout, [&] {
            QWidget *w = QApplication::activeModalWidget();
            if (!w || hecho || w == m_form)
                return;
            hecho = true;
            sondeo.stop();
            processEvents();
            accion(w);
        });
        sondeo.start();
        abre();
        sondeo.stop();
        EXPECT_TRUE(hecho) << m_paso << ": no screen opened";
        // The screen that closed gives the keyboard back to the return form.
        if (m_form) {
            EXPECT_EQ(QApplication::activeWindow(), m_form) << m_paso;
        }
    }

    // Presses a button of a screen: Alt and its letter, or a click.
    void pulsa(QWidget *pantalla, const QString &titulo, bool teclado)
    {
        controls::CommandButton *b = boton(pantalla, titulo);
        ASSERT_NE(b, nullptr) << titulo.toStdString();
        if (teclado) {
            const int letra = titulo.indexOf(QLatin1Char('&')) + 1;
            tecla(static_cast<Qt::Key>(titulo.at(letra).toUpper().unicode()), Qt::AltModifier);
        } else {
            clic(b);
        }
    }

    // A second Grabar with nothing typed stores the same rows, and Salir then leaves without
    // asking to save.
    void grabaDeNuevoYSale(Frm863 &f, dao::Database &base, const msg::Script &guion, bool teclado)
    {
        const std::map<std::string, Filas> antes = filasDelContribuyente(base);
        EXPECT_FALSE(antes.at("DET").empty()) << m_paso;
        tabuladoYEnter(&f, QStringLiteral("&Grabar"), teclado);
        EXPECT_EQ(diferencias(antes, filasDelContribuyente(base)), "")
            << m_paso << ": the second Grabar changed rows";
        const std::size_t vistos = guion.shown().size();
        tabuladoYEnter(&f, QStringLiteral("&Salir"), teclado);
        for (std::size_t i = vistos; i < guion.shown().size(); ++i)
            EXPECT_NE(guion.shown()[i].text, kPreguntaGrabar) << m_paso;
        EXPECT_FALSE(f.isVisible()) << m_paso;
    }

    // Tab to a button of a screen, then Enter on it; or a click.
    void tabuladoYEnter(QWidget *pantalla, const QString &titulo, bool teclado)
    {
        controls::CommandButton *b = boton(pantalla, titulo);
        ASSERT_NE(b, nullptr) << titulo.toStdString();
        if (!teclado) {
            clic(b);
            return;
        }
        for (int i = 0; i < 40 && foco() != b; ++i)
            tecla(Qt::Key_Tab);
        ASSERT_EQ(foco(), static_cast<QWidget *>(b)) << m_paso << ": " << titulo.toStdString();
        tecla(Qt::Key_Return);
    }

    // The walk; returns the rows the return left in the database.
    std::map<std::string, Filas> recorre(bool teclado)
    {
        test_support::DemoFamily familia(teclado ? "walk_keys" : "walk_mouse");
        familia.open();
        AppState &app = app_state();
        app.gsBaseDatos = familia.dir() + famdb::kDatabaseName;
        app.gsUbigeo.clear();
        app.giOpcion = 0;
        const test_support::TabloadRun run = familia.installModule(
            test_support::kOneTransferDefinition);
        EXPECT_TRUE(familia.addDemoAnnexes()) << run.errors;
        msg::Script guion;

        Frm863 f;
        m_form = &f;
        f.setDatos(DatosDeclaracion());
        f.show();
        f.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&f));
        processEvents();
        m_sinFoco = false;
        std::map<std::string, Filas> filas;
        // Where each step leaves the focus.
        auto anota = [&filas] {
            QWidget *w = foco();
            filas["focus"].push_back({w ? w->objectName().toStdString() : "(none)"});
        };

        // Identification: the taxpayer, the telephone; the answers stay as they open.
        paso(teclado, "identification");
        controls::Combo *combo = f.CmbRuc;
        int indice = -1;
        for (int i = 0; i < combo->count(); ++i) {
            if (combo->itemText(i).startsWith(QString::fromLatin1(famdb::kRucOtherUser)))
                indice = i;
        }
        EXPECT_GE(indice, 0);
        if (teclado) {
            EXPECT_EQ(foco(), static_cast<QWidget *>(combo));
            // The list opened with Alt+Down, walked with the arrows, chosen with Enter.
            tecla(Qt::Key_Down, Qt::AltModifier);
            QAbstractItemView *lista = combo->view();
            for (int i = 0; i < 20 && lista->currentIndex().row() < indice; ++i)
                QTest::keyClick(lista, Qt::Key_Down);
            QTest::keyClick(lista, Qt::Key_Return);
            processEvents();
        } else {
            combo->showPopup();
            processEvents();
            QAbstractItemView *lista = combo->view();
            clic(lista->viewport(), lista->visualRect(lista->model()->index(indice, 0)).center());
        }
        EXPECT_EQ(f.model().sRuc, famdb::kRucOtherUser) << m_paso;
        EXPECT_EQ(foco(), static_cast<QWidget *>(f.TxtTelefono)) << m_paso;
        anota();
        teclea("4445566");
        // The other identification sub-pages; on the exonerations, the agrarian regime and
        // the date it was taken up (the regime leaves the third sub-page out).
        for (int sub : {2, 1, 0}) {
            if (teclado)
                tecla(sub == 1 ? Qt::Key_X : sub == 2 ? Qt::Key_A : Qt::Key_D, Qt::AltModifier);
            else
                clicPestana(f.SSTab2, sub);
            EXPECT_EQ(f.SSTab2->Tab(), sub) << m_paso;
            anota();
            if (sub == 1)
                agraria(f, teclado);
        }

        // Financial statements: two balance-sheet boxes and a sale.
        paso(teclado, "financial statements");
        if (teclado)
            tecla(Qt::Key_F, Qt::AltModifier);
        else
            clicPestana(f.SSTab1, 1);
        EXPECT_EQ(foco(), static_cast<QWidget *>(f.TxtValor->item(300))) << m_paso;
        anota();
        teclea("1000");
        if (teclado)
            tecla(Qt::Key_Tab);
        else
            clicAlPrincipio(f.TxtValor->item(400));
        anota();
        teclea("1000");
        if (teclado)
            tecla(Qt::Key_Y, Qt::AltModifier);
        else
            clicPestana(f.SSTab3, 2);
        EXPECT_EQ(foco(), static_cast<QWidget *>(f.TxtValor->item(461))) << m_paso;
        anota();
        teclea("500000");

        // Income tax: the additions' assistant.
        paso(teclado, "income tax");
        if (teclado)
            tecla(Qt::Key_O, Qt::AltModifier);
        else
            clicPestana(f.SSTab1, 2);
        EXPECT_EQ(foco(), static_cast<QWidget *>(f.TxtValor->item(103))) << m_paso;
        enPantalla(
            [&](QWidget *asistente) {
                teclea("2000");
                pulsa(asistente, QStringLiteral("&Aceptar"), teclado);
            },
            [&] { tecla(Qt::Key_Return); });

        // Credits: the monthly payments' assistant.
        paso(teclado, "credits");
        if (teclado)
            tecla(Qt::Key_R, Qt::AltModifier);
        else
            clicPestana(f.SSTab1, 3);
        EXPECT_EQ(foco(), static_cast<QWidget *>(f.TxtValor->item(123))) << m_paso;
        if (teclado) {
            for (int i = 0; i < 8 && foco() != f.TxtValor->item(128); ++i)
                tecla(Qt::Key_Tab);
        } else {
            clicAlPrincipio(f.TxtValor->item(128));
        }
        EXPECT_EQ(foco(), static_cast<QWidget *>(f.TxtValor->item(128))) << m_paso;
        enPantalla(
            [&](QWidget *asistente) {
                pagosDeEnero(asistente, teclado);
                pulsa(asistente, QStringLiteral("&Aceptar"), teclado);
            },
            [&] { tecla(Qt::Key_Return); });

        // Determination of the debt, looked at.
        paso(teclado, "debt");
        if (teclado)
            tecla(Qt::Key_U, Qt::AltModifier);
        else
            clicPestana(f.SSTab1, 4);
        EXPECT_EQ(f.SSTab1->Tab(), 4) << m_paso;
        anota();

        // Complementary information: the accountant, then a vehicle.
        paso(teclado, "complementary information");
        if (teclado) {
            // Alt+O leads to the tax page first, and pressed again to this one.
            tecla(Qt::Key_O, Qt::AltModifier);
            EXPECT_EQ(f.SSTab1->Tab(), 2) << m_paso;
            tecla(Qt::Key_O, Qt::AltModifier);
        } else {
            clicPestana(f.SSTab1, 5);
        }
        EXPECT_EQ(foco(), static_cast<QWidget *>(f.TxtNombreA)) << m_paso;
        anota();
        teclea("PEREZ");
        if (teclado)
            tecla(Qt::Key_Tab);
        else
            clicAlPrincipio(f.TxtNombreN);
        anota();
        teclea("JUAN");
        if (teclado) {
            for (int i = 0; i < 5 && f.SSTab4->Tab() != 4; ++i)
                tecla(Qt::Key_Tab, Qt::ControlModifier);
            for (int i = 0; i < 5 && foco() != f.cmdVehiculos->item(0); ++i)
                tecla(Qt::Key_Tab);
        } else {
            clicPestana(f.SSTab4, 4);
        }
        EXPECT_EQ(f.SSTab4->Tab(), 4) << m_paso;
        enPantalla(
            [&](QWidget *entrada) {
                auto *categoria = entrada->findChildren<controls::OptionButton *>().value(1);
                if (teclado) {
                    // The categories are one stop; the arrows move the choice.
                    for (int i = 0; i < 6 && !qobject_cast<controls::OptionButton *>(foco()); ++i)
                        tecla(Qt::Key_Tab);
                    for (int i = 0; i < 4 && !categoria->Value(); ++i)
                        tecla(Qt::Key_Down);
                    EXPECT_TRUE(categoria->Value());
                    tecla(Qt::Key_Tab);
                    EXPECT_EQ(foco(), entrada->findChild<QWidget *>(QStringLiteral("txtPlaca")))
                        << m_paso;
                } else {
                    clic(categoria, QPoint(6, categoria->height() / 2));
                    clicAlPrincipio(entrada->findChild<QWidget *>(QStringLiteral("txtPlaca")));
                }
                teclea("ABC123");
                for (const char *campo : {"txtMarca", "MkeAnho", "txtSaldo"}) {
                    if (teclado)
                        tecla(Qt::Key_Tab);
                    else
                        clicAlPrincipio(entrada->findChild<QWidget *>(QString::fromLatin1(campo)));
                    teclea(campo == std::string("txtMarca")  ? "TOYOTA"
                           : campo == std::string("MkeAnho") ? "2001"
                                                             : "20");
                }
                tabuladoYEnter(entrada, QStringLiteral("&Aceptar"), teclado);
                if (QApplication::activeModalWidget() == entrada)
                    pulsa(entrada, QStringLiteral("&Salir"), teclado);
            },
            [&] {
                if (teclado)
                    tecla(Qt::Key_Space);
                else
                    clic(f.cmdVehiculos->item(0));
            });

        // Validar, Grabar, Salir.
        paso(teclado, "Validar, Grabar, Salir");
        enPantalla(
            [&](QWidget *lista) {
                filas["screens"].push_back({lista->objectName().toStdString()});
                tabuladoYEnter(lista, QStringLiteral("&Aceptar"), teclado);
            },
            [&] { tabuladoYEnter(&f, QStringLiteral("&Validar"), teclado); });
        pulsa(&f, QStringLiteral("&Grabar"), teclado);
        grabaDeNuevoYSale(f, familia.db(), guion, teclado);
        m_form = nullptr;

        reabre(familia, guion, teclado);
        // Opened once more and saved with nothing typed: what it shows is what was saved.
        {
            paso(teclado, "reopened unchanged: Grabar, Salir");
            Frm863 otra;
            modifica(otra, familia);
            grabaDeNuevoYSale(otra, familia.db(), guion, teclado);
            m_form = nullptr;
        }

        const dao::Params clave = {dao::Value(std::string(famdb::kRucOtherUser))};
        for (const char *tabla : {"CAB", "DET", "ACTA", "F863VEHIC"}) {
            filas[tabla] = test_support::rows(
                familia.db(), std::string("SELECT * FROM ") + tabla + " WHERE DOC_ID_D=?", clave);
            std::sort(filas[tabla].begin(), filas[tabla].end());
        }
        for (const msg::Message &m : guion.shown())
            filas["messages"].push_back({m.text});
        familia.close();
        return filas;
    }

    // Answers the agrarian question Si and types the date of its form.
    void agraria(Frm863 &f, bool teclado)
    {
        controls::OptionButton *si = f.Opt("OptAgraria")->item(1);
        if (teclado) {
            for (int i = 0; i < 10 && !qobject_cast<controls::OptionButton *>(foco()); ++i)
                tecla(Qt::Key_Tab);
            for (int i = 0; i < 3 && !si->Value(); ++i)
                tecla(Qt::Key_Right);
            for (int i = 0; i < 5 && foco() != f.MkePeriodo; ++i)
                tecla(Qt::Key_Tab);
        } else {
            clic(si, QPoint(6, si->height() / 2));
            clicAlPrincipio(f.MkePeriodo);
        }
        EXPECT_TRUE(si->Value());
        EXPECT_EQ(foco(), static_cast<QWidget *>(f.MkePeriodo));
        teclea("15032003");
    }

    // January's four amounts in the 128 assistant, from the cell where it opens: Enter after
    // each, or a click on each cell.
    void pagosDeEnero(QWidget *asistente, bool teclado)
    {
        auto *frm = qobject_cast<FrmAnexo128 *>(asistente);
        ASSERT_NE(frm, nullptr);
        EXPECT_EQ(foco(), static_cast<QWidget *>(frm->TxtUtilSaldo(1)));
        Vigia vigia(asistente);
        const std::pair<controls::TextBox *, const char *> celdas[]
            = {{frm->TxtUtilSaldo(1), "1000"},
               {frm->TxtCompen(1), "200"},
               {frm->TxtOtrosCred(1), "300"},
               {frm->TxtPagos(1), "4000"}};
        for (const auto &[celda, monto] : celdas) {
            if (!teclado)
                clicAlPrincipio(celda);
            teclea(monto);
            if (teclado)
                tecla(Qt::Key_Return);
        }
        EXPECT_EQ(vigia.otra, QString()) << "a key opened another screen";
        EXPECT_EQ(frm->TxtTotal(1)->Text(), QStringLiteral("5,500"));
    }

    // The return opened again as Modificar opens it: the 128 assistant shows what was typed,
    // February gets an amount, and the return is stored again.
    void reabre(test_support::DemoFamily &familia, const msg::Script &guion, bool teclado)
    {
        paso(teclado, "reopened");
        Frm863 f;
        modifica(f, familia);
        if (teclado)
            tecla(Qt::Key_R, Qt::AltModifier);
        else
            clicPestana(f.SSTab1, 3);
        if (teclado) {
            for (int i = 0; i < 8 && foco() != f.TxtValor->item(128); ++i)
                tecla(Qt::Key_Tab);
        } else {
            clicAlPrincipio(f.TxtValor->item(128));
        }
        EXPECT_EQ(foco(), static_cast<QWidget *>(f.TxtValor->item(128)));
        enPantalla(
            [&](QWidget *asistente) {
                auto *frm = qobject_cast<FrmAnexo128 *>(asistente);
                ASSERT_NE(frm, nullptr);
                // The cell with the focus shows its digits bare.
                auto cifras = [](controls::TextBox *celda) {
                    return celda->Text().remove(QLatin1Char(','));
                };
                EXPECT_EQ(cifras(frm->TxtUtilSaldo(1)), QStringLiteral("1000"));
                EXPECT_EQ(cifras(frm->TxtCompen(1)), QStringLiteral("200"));
                EXPECT_EQ(cifras(frm->TxtOtrosCred(1)), QStringLiteral("300"));
                EXPECT_EQ(cifras(frm->TxtPagos(1)), QStringLiteral("4000"));
                Vigia vigia(asistente);
                if (teclado) {
                    for (int i = 0; i < 4; ++i)
                        tecla(Qt::Key_Return);
                } else {
                    clicAlPrincipio(frm->TxtUtilSaldo(2));
                }
                EXPECT_EQ(foco(), static_cast<QWidget *>(frm->TxtUtilSaldo(2)));
                teclea("50");
                EXPECT_EQ(vigia.otra, QString()) << "a key opened another screen";
                pulsa(asistente, QStringLiteral("&Aceptar"), teclado);
            },
            [&] { tecla(Qt::Key_Return); });
        paso(teclado, "reopened: Grabar, Salir");
        pulsa(&f, QStringLiteral("&Grabar"), teclado);
        grabaDeNuevoYSale(f, familia.db(), guion, teclado);
        m_form = nullptr;
    }

    // `f` opens the stored return as Modificar opens it.
    void modifica(Frm863 &f, test_support::DemoFamily &familia)
    {
        const auto nombre = test_support::rows(familia.db(),
                                               "SELECT Nombre FROM CONT WHERE doc_id_d = ?",
                                               {dao::Value(std::string(famdb::kRucOtherUser))});
        ASSERT_FALSE(nombre.empty());
        app_state().giOpcion = 1;
        DatosDeclaracion datos;
        datos.iAccion = 1;
        datos.sRuc = famdb::kRucOtherUser;
        datos.sRazon = nombre[0][0];
        m_form = &f;
        f.setDatos(datos);
        f.show();
        f.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&f));
        processEvents();
    }

    QWidget *m_form = nullptr;
    std::string m_paso;
    bool m_sinFoco = false;
};

} // namespace

TEST_F(RecorridoTecladoTest, AWholeNewReturnByKeysStoresWhatTheMouseStores)
{
    const std::map<std::string, Filas> raton = recorre(false);
    const std::map<std::string, Filas> teclado = recorre(true);
    for (const auto &[tabla, filas] : raton) {
        if (tabla != "messages") {
            EXPECT_FALSE(filas.empty()) << tabla;
        }
        EXPECT_EQ(teclado.at(tabla), filas) << tabla;
    }
    // What was typed into the 128 assistant, in the first walk and after reopening.
    const std::map<std::string, std::string> esperado = {{"200301", "1000 200 300 4000"},
                                                         {"200302", "50"}};
    for (const auto &[mes, montos] : esperado) {
        bool visto = false;
        for (const auto &fila : teclado.at("ACTA")) {
            std::string junta;
            for (const std::string &v : fila)
                junta += v + " ";
            if (junta.find(mes) != std::string::npos && junta.find(montos) != std::string::npos)
                visto = true;
        }
        EXPECT_TRUE(visto) << mes << " " << montos;
    }
}

// Alt+D N and, at once, the keys for the new return: the list opened, its first taxpayer,
// the telephone. Typed while the return form loads, they reach it in order.
TEST_F(RecorridoTecladoTest, KeysTypedWhileTheReturnFormOpensReachIt)
{
    test_support::DemoFamily familia("walk_type_ahead");
    familia.open();
    app_state().gsBaseDatos = familia.dir() + famdb::kDatabaseName;
    app_state().giOpcion = 0;
    familia.installModule(test_support::kOneTransferDefinition);
    msg::Script guion;

    MDIFrm principal;
    screen_state().MDIFrm = &principal;
    principal.show();
    principal.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&principal));
    QWindow *ventana = principal.windowHandle();

    // The keys go where the window system sends them while the form loads: to the main
    // window, which has the keyboard until the form takes it.
    struct AlCargar : QObject {
        QWindow *ventana;
        bool enviadas = false;
        bool eventFilter(QObject *o, QEvent *e) override
        {
            if (e->type() == QEvent::Show && !enviadas && qobject_cast<Frm863 *>(o)) {
                enviadas = true;
                QTimer::singleShot(0, [v = ventana] {
                    QTest::keyClick(v, Qt::Key_Down, Qt::AltModifier);
                    QTest::keyClick(v, Qt::Key_Down);
                    QTest::keyClick(v, Qt::Key_Return);
                    for (char c : std::string("4445566"))
                        QTest::keyClick(v, c);
                });
            }
            return false;
        }
    } alCargar;
    alCargar.ventana = ventana;
    qApp->installEventFilter(&alCargar);

    std::string ruc;
    QString primero;
    QString telefono;
    QTimer sondeo;
    sondeo.setInterval(0);
    QObject::connect(&sondeo, &QTimer::timeout, [&] {
        auto *f = qobject_cast<Frm863 *>(QApplication::activeModalWidget());
        if (!f || !f->isActiveWindow() || controls::keysHeld())
            return;
        sondeo.stop();
        processEvents();
        ruc = f->model().sRuc;
        primero = f->CmbRuc->itemText(0).left(11);
        telefono = f->TxtTelefono->Text();
        f->done(0);
    });
    sondeo.start();
    QTest::keyClick(ventana, Qt::Key_D, Qt::AltModifier);
    QTest::keyClick(ventana, Qt::Key_N);
    processEvents();
    sondeo.stop();
    qApp->removeEventFilter(&alCargar);
    screen_state().MDIFrm = nullptr;
    EXPECT_TRUE(alCargar.enviadas) << "the return form did not open";
    EXPECT_FALSE(primero.isEmpty());
    EXPECT_EQ(QString::fromStdString(ruc), primero);
    EXPECT_EQ(telefono, QStringLiteral("4445566"));
    familia.close();
}

// From the list of returns, Alt+M opens the return and Enter follows blind. The return, both
// 352 and 353 stored, asks which to keep as it opens: that question is the return's own, not
// the command's that opened it, so the Enter typed before it could be read is refused and the
// clerk's answer, once read, is the one taken.
TEST_F(RecorridoTecladoTest, TheQuestionsOfAReturnOpenedFromTheListRefuseKeysTypedBlind)
{
    test_support::DemoFamily familia("walk_list_blind");
    familia.open();
    app_state().gsBaseDatos = familia.dir() + famdb::kDatabaseName;
    app_state().giOpcion = 0;
    familia.installModule(test_support::kOneTransferDefinition);
    for (const char *casilla : {"352", "353"}) {
        familia.db().Execute("INSERT INTO DET (tip_doc_d, doc_id_d, periodo, formulario, "
                             "casilla, i_valor, idcasilla, cnumero) VALUES (6, ?, '2003', "
                             "'0863', ?, '1000', '01', '000000')",
                             {dao::Value(famdb::kRucUnsent), dao::Value(casilla)});
    }
    const msg::Handler previo = controls::installMessageBoxHandler();
    std::vector<std::string> textos;
    std::vector<msg::Answer> respuestas;
    const msg::Handler real = msg::setHandler({});
    msg::setHandler([&](const msg::Message &m) {
        textos.push_back(m.text);
        respuestas.push_back(real(m));
        return respuestas.back();
    });

    FrmContAbrir lista;
    lista.iOpcion = 1;
    lista.show();
    lista.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&lista));
    int fila = 0;
    while (fila < lista.DtaNew()->rowCount()
           && lista.DtaNew()->value(fila, 0).toString() != famdb::kRucUnsent)
        ++fila;
    ASSERT_LT(fila, lista.DtaNew()->rowCount());
    lista.DtaNew()->setCurrentRow(fila);
    processEvents();

    // Once answered, the return is looked at and closed.
    std::string ruc;
    QTimer sondeo;
    sondeo.setInterval(20);
    QObject::connect(&sondeo, &QTimer::timeout, [&] {
        auto *f = qobject_cast<Frm863 *>(QApplication::activeModalWidget());
        if (!f || respuestas.empty() || controls::keysHeld())
            return;
        ruc = f->model().sRuc;
        f->done(0);
    });
    sondeo.start();
    test_support::Clerk escribiente(
        {{Qt::Key_M, Qt::AltModifier},
         {Qt::Key_Return},
         {Qt::Key_N, Qt::AltModifier, controls::kQuestionRestMs + 300, true}});
    escribiente.type();
    sondeo.stop();
    msg::setHandler(previo);
    ASSERT_FALSE(respuestas.empty()) << "the return asked nothing";
    EXPECT_NE(textos[0].find("excluyentes"), std::string::npos) << textos[0];
    EXPECT_EQ(respuestas[0], msg::Answer::No);
    EXPECT_EQ(ruc, famdb::kRucUnsent);
    familia.close();
}
