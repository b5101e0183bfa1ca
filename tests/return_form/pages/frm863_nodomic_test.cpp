// The return form's list of non-domiciled beneficiaries driven with the real entry screens:
// what is stored of a beneficiary and of its services always agrees.

#include "frm863_fixture.h"

#include "annex_entry/frmasistgastossujret.h"
#include "annex_entry/frmnodomic.h"
#include "annex_entry/registro.h"
#include "famdb/famdb.h"
#include "platform/controls/datacontrol.h"
#include "platform/controls/dbgrid.h"
#include "platform/controls/tabstrip.h"
#include "platform/controls/textbox.h"
#include "shell/app_state.h"

#include <QApplication>
#include <QDialog>
#include <QTabBar>
#include <QTest>
#include <QTimer>

#include <functional>

namespace pages_test {

namespace {

const char *kRuc = famdb::kRucUnsent;

// Runs `accion` on the screen of type T once it is the active modal window. Polls on the
// event loop that the modal screen runs, so it must be called before the click opens it.
template<class T>
void alAbrir(std::function<void(T &)> accion, const char *nombre)
{
    auto intentos = std::make_shared<int>(500);
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, intentos, accion, nombre] {
        auto *pantalla = qobject_cast<T *>(QApplication::activeModalWidget());
        if (pantalla && pantalla->isVisible() && QApplication::activeWindow() == pantalla) {
            timer->stop();
            timer->deleteLater();
            accion(*pantalla);
            return;
        }
        if (--*intentos == 0) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << nombre << " did not open";
        }
    });
    timer->start();
}

// Every modal screen still open is closed, so that a fault fails its case and never hangs.
void cierraModales()
{
    while (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
        ADD_FAILURE() << "left open: " << d->windowTitle().toStdString();
        d->done(0);
        d->hide();
        QApplication::processEvents();
    }
}

class Frm863NoDomicTest : public Frm863Test {
protected:
    void SetUp() override
    {
        Frm863Test::SetUp();
        anexo::pRegistraAnexos();
        dao::Database &db = m_family.db();
        const char *beneficiario
            = "INSERT INTO F863NODOMIC (tip_doc_d, doc_id_d, periodo, formulario, semana,"
              " tipo_doc, nro_doc, Beneficiario, cod_pais, direccion, No_retencion, retencion,"
              " mto_retenido, cnumero) VALUES (6, ?, '2003', '0863', 0, 'PASAPORTE', ?, ?,"
              " '9249', 'FIFTH AVE 1', '0', ?, ?, '000000')";
        const char *servicio
            = "INSERT INTO F863GNDOMRRTA (tip_doc_d, doc_id_d, periodo, formulario, semana,"
              " tipo_doc, nro_doc, cod_denom, mto_tasa, mto_base, mto_gasto_costo, mto_retenc,"
              " cnumero) VALUES (6, ?, '2003', '0863', 0, 'PASAPORTE', ?, '15', '100', ?, ?, ?,"
              " '000000')";
        db.Execute(beneficiario, {kRuc, "A100", "ACME LTD", "1000", "300"});
        db.Execute(servicio, {kRuc, "A100", "1000.00", "1000", "300.00"});
        // Another beneficiary of the return, which nothing here may touch.
        db.Execute(beneficiario, {kRuc, "Z900", "ZETA CORP", "2000", "600"});
        db.Execute(servicio, {kRuc, "Z900", "2000.00", "2000", "600.00"});
    }

    // The stored beneficiaries and services of the return, without their control numbers.
    test_support::Rows almacenados()
    {
        test_support::Rows r = test_support::rows(
            m_family.db(),
            "SELECT tip_doc_d, doc_id_d, periodo, formulario, semana, tipo_doc, nro_doc,"
            " Beneficiario, cod_pais, direccion, No_retencion, retencion, mto_retenido"
            " FROM F863NODOMIC WHERE doc_id_d=? ORDER BY nro_doc",
            {dao::Value(kRuc)});
        for (auto &f : test_support::rows(m_family.db(),
                                          "SELECT tip_doc_d, doc_id_d, periodo, formulario,"
                                          " semana, tipo_doc, nro_doc, cod_denom, mto_tasa,"
                                          " mto_base, mto_gasto_costo, mto_retenc"
                                          " FROM F863GNDOMRRTA WHERE doc_id_d=?"
                                          " ORDER BY nro_doc, cod_denom",
                                          {dao::Value(kRuc)}))
            r.push_back(f);
        return r;
    }

    // Each stored beneficiary's amount subject to retention against the total base of its
    // stored services, as "nro_doc retencion total".
    std::vector<std::string> acuerdo()
    {
        std::vector<std::string> r;
        for (auto &f : test_support::rows(
                 m_family.db(),
                 "SELECT A.nro_doc, A.retencion, (SELECT "
                 "format(coalesce(sum(val(B.mto_base)),0),'0') FROM"
                 " F863GNDOMRRTA AS B WHERE B.doc_id_d=A.doc_id_d AND B.periodo=A.periodo AND"
                 " B.formulario=A.formulario AND B.tipo_doc=A.tipo_doc AND"
                 " B.nro_doc=A.nro_doc) FROM F863NODOMIC AS A WHERE A.doc_id_d=?"
                 " ORDER BY A.nro_doc",
                 {dao::Value(kRuc)}))
            r.push_back(f[0] + " " + f[1] + " " + f[2]);
        return r;
    }

    // The return opened on its list of beneficiaries, ACME LTD chosen.
    void abreLista()
    {
        abreModificar(kRuc, kRazon);
        clicPestana(5);
        // The user's change of sub-page binds the list.
        m_form->SSTab4->tabBar()->setCurrentIndex(3);
        processEvents();
        ASSERT_EQ(m_form->grdGastos->DataSource()->rowCount(), 2);
        m_form->dtaNoDomiciliados->setCurrentRow(0);
        processEvents();
        ASSERT_EQ(m_form->grdGastos->Columns(0).Value(), QStringLiteral("ACME LTD"));
    }

    // Salir, No to saving the changes.
    void saleSinGrabar()
    {
        m_script.clear();
        m_script.answer(msg::Answer::No);
        m_form->CmdCancelar->click();
        processEvents();
    }

    // Grabar, its closing notes answered.
    void graba()
    {
        m_form->CmdGrabar->click();
        processEvents();
        cierraModales();
    }

    // The clerk's steps: ACME LTD modified, its one service deleted in the services
    // assistant (Alt+E, Enter), back, Salir, Sí.
    void quitaElServicio()
    {
        abreLista();
        if (HasFatalFailure())
            return;

        std::string sujeto;
        alAbrir<anexo::frmNoDomic>(
            [this, &sujeto](anexo::frmNoDomic &ben) {
                alAbrir<anexo::frmAsistGastosSujRet>(
                    [](anexo::frmAsistGastosSujRet &lista) {
                        QTest::keyClick(&lista, Qt::Key_E, Qt::AltModifier);
                        processEvents();
                        lista.cmdAccion(3)->click();
                    },
                    "the services assistant");
                ben.txtConRetencion->setFocus(Qt::TabFocusReason);
                QTest::keyClick(ben.txtConRetencion, Qt::Key_Return);
                processEvents();
                sujeto = ben.txtConRetencion->Text().toStdString();
                m_script.answer(msg::Answer::Yes);
                ben.cmdAccion(1)->click();
            },
            "the beneficiary entry");
        m_script.clear();
        m_form->cmdNoDomic->item(1)->click();
        processEvents();
        cierraModales();
        EXPECT_EQ(sujeto, "0");
        EXPECT_EQ(mensajes(), (std::vector<std::string>{
                                  "¿ Esta seguro de eliminar el registro ? ",
                                  "¿Los datos han sido modificados, desea guardar los cambios?"}));
    }
};

// Leaving the return with No keeps every stored row as it was; Grabar stores the beneficiary
// as the list shows it together with its services, and they agree.
TEST_F(Frm863NoDomicTest, ABeneficiaryAndItsServicesAreStoredTogetherOrNotAtAll)
{
    const test_support::Rows antes = almacenados();
    ASSERT_EQ(antes.size(), 4u);
    ASSERT_EQ(acuerdo(), (std::vector<std::string>{"A100 1000 1000", "Z900 2000 2000"}));

    quitaElServicio();
    if (HasFatalFailure())
        return;
    EXPECT_EQ(almacenados(), antes) << "before the return is left";
    saleSinGrabar();
    EXPECT_EQ(mensajes(), std::vector<std::string>{
                              "¿La declaración ha sido modificada, desea guardar los cambios?"});
    EXPECT_FALSE(m_form->isVisible());
    EXPECT_EQ(almacenados(), antes) << "after Salir, No";

    quitaElServicio();
    if (HasFatalFailure())
        return;
    ASSERT_EQ(m_form->dtaNoDomiciliados->rowCount(), 2);
    m_form->dtaNoDomiciliados->setCurrentRow(0);
    processEvents();
    const std::string mostrado = m_form->grdGastos->Columns(6).Value().toStdString();
    EXPECT_EQ(mostrado, "0");
    graba();
    EXPECT_FALSE(m_form->model().AlgunCambio) << testing::PrintToString(mensajes());

    test_support::Rows despues = antes;
    despues[0][11] = mostrado; // ACME LTD's retencion and mto_retenido
    despues[0][12] = "0";
    despues.erase(despues.begin() + 2); // its one service
    EXPECT_EQ(almacenados(), despues) << "after Grabar";
    EXPECT_EQ(acuerdo(), (std::vector<std::string>{"A100 0 0", "Z900 2000 2000"}));
}

// Deleting a beneficiary from the list takes its services with it: nothing stored changes
// until Grabar, which removes both.
TEST_F(Frm863NoDomicTest, ADeletedBeneficiaryLeavesTheStoreWithItsServicesOnlyOnGrabar)
{
    const test_support::Rows antes = almacenados();
    const auto elimina = [this] {
        abreLista();
        if (HasFatalFailure())
            return;
        m_script.clear();
        m_script.answer(msg::Answer::Yes);
        m_form->cmdNoDomic->item(2)->click();
        processEvents();
        EXPECT_EQ(m_form->dtaNoDomiciliados->rowCount(), 1);
    };

    elimina();
    if (HasFatalFailure())
        return;
    EXPECT_EQ(almacenados(), antes) << "before the return is left";
    saleSinGrabar();
    EXPECT_EQ(almacenados(), antes) << "after Salir, No";

    elimina();
    if (HasFatalFailure())
        return;
    graba();
    EXPECT_FALSE(m_form->model().AlgunCambio) << testing::PrintToString(mensajes());
    const test_support::Rows despues = {antes[1], antes[3]};
    EXPECT_EQ(almacenados(), despues) << "after Grabar";
    EXPECT_EQ(acuerdo(), std::vector<std::string>{"Z900 2000 2000"});
}

} // namespace

} // namespace pages_test
