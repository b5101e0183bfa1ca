// The return form's list of non-domiciled beneficiaries driven with the real entry screens:
// what is stored of a beneficiary and of its services always agrees.

#include "frm863_fixture.h"

#include "annex_entry/frmasistgastossujret.h"
#include "annex_entry/frmnodomic.h"
#include "annex_entry/frmgastosnodomdet.h"
#include "annex_entry/registro.h"
#include "db/control_number.h"
#include "famdb/famdb.h"
#include "platform/controls/datacontrol.h"
#include "platform/controls/dbgrid.h"
#include "platform/controls/tabstrip.h"
#include "platform/controls/textbox.h"
#include "platform/format/text.h"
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

// Replaces the box's text by typing, as a clerk does after tabbing into it.
void escribe(controls::TextBox *caja, const char *texto)
{
    caja->setFocus(Qt::TabFocusReason);
    processEvents();
    caja->selectAll();
    QTest::keyClicks(caja, QString::fromUtf8(texto));
    processEvents();
}

// The column of a row that cuatroTablas read, given a new value.
void cambia(std::vector<std::string> &fila, const std::string &columna, const std::string &valor)
{
    for (std::string &c : fila) {
        if (text::upper(c.substr(0, c.find('='))) == text::upper(columna)) {
            c = c.substr(0, c.find('=') + 1) + valor;
            return;
        }
    }
    ADD_FAILURE() << "no column " << columna;
}

void eligeServicio(anexo::frmGastosNoDomDet &det, const char *codigo)
{
    for (int i = 0; i < det.cboGastos->ListCount(); ++i) {
        if (det.cboGastos->List(i).left(2) == QLatin1String(codigo)) {
            det.cboGastos->setListIndex(i);
            return;
        }
    }
    ADD_FAILURE() << "no service " << codigo;
}

// Opens the services list from the beneficiary's amount subject to retention (Enter there)
// and runs `enLista` in it; the list is left with Salir.
void abreServicios(anexo::frmNoDomic &ben,
                   std::function<void(anexo::frmAsistGastosSujRet &)> enLista)
{
    alAbrir<anexo::frmAsistGastosSujRet>(
        [enLista](anexo::frmAsistGastosSujRet &lista) {
            enLista(lista);
            lista.cmdAccion(3)->click();
        },
        "the services assistant");
    ben.txtConRetencion->setFocus(Qt::TabFocusReason);
    QTest::keyClick(ben.txtConRetencion, Qt::Key_Return);
    processEvents();
}

class Frm863NoDomicTest : public Frm863Test {
protected:
    void SetUp() override
    {
        Frm863Test::SetUp();
        anexo::pRegistraAnexos();
        beneficiario("A100", "ACME LTD", "1000", "300");
        servicio("A100", "15", "100", "1000.00", "1000", "300.00");
        // Another beneficiary of the return, which nothing here may touch.
        beneficiario("Z900", "ZETA CORP", "2000", "600");
        servicio("Z900", "15", "100", "2000.00", "2000", "600.00");
        numera();
    }

    // A stored beneficiary with the document type PASAPORTE, and one of its services.
    void beneficiario(const char *nro, const char *nombre, const char *retencion,
                      const char *retenido)
    {
        m_family.db().Execute(
            "INSERT INTO F863NODOMIC (tip_doc_d, doc_id_d, periodo, formulario, semana,"
            " tipo_doc, nro_doc, Beneficiario, cod_pais, direccion, No_retencion, retencion,"
            " mto_retenido, cnumero) VALUES (6, ?, '2003', '0863', 0, 'PASAPORTE', ?, ?,"
            " '9249', 'FIFTH AVE 1', '0', ?, ?, '000000')",
            {kRuc, nro, nombre, retencion, retenido});
    }
    void servicio(const char *nro, const char *cod, const char *tasa, const char *base,
                  const char *costo, const char *retenc)
    {
        m_family.db().Execute(
            "INSERT INTO F863GNDOMRRTA (tip_doc_d, doc_id_d, periodo, formulario, semana,"
            " tipo_doc, nro_doc, cod_denom, mto_tasa, mto_base, mto_gasto_costo, mto_retenc,"
            " cnumero) VALUES (6, ?, '2003', '0863', 0, 'PASAPORTE', ?, ?, ?, ?, ?, ?,"
            " '000000')",
            {kRuc, nro, cod, tasa, base, costo, retenc});
    }

    // The stored rows' control numbers as the return's save writes them.
    void numera()
    {
        for (const auto &[tabla, n] : {std::pair<std::string, int>{"F863NODOMIC", 7},
                                       std::pair<std::string, int>{"F863GNDOMRRTA", 8}}) {
            auto rs = m_family.db().OpenRecordset("SELECT * FROM " + tabla + " WHERE doc_id_d=?",
                                                  {dao::Value(kRuc)}, dao::RecordsetType::Dynaset);
            for (; !rs->EOF_(); rs->MoveNext()) {
                rs->Edit();
                rs->setField("cnumero", dao::Value(db::fNumeroControl(*rs, n)));
                rs->Update();
            }
        }
    }

    // Every column of every row of the return's beneficiaries and services, in the live
    // tables and in their working copies. A live row's control number reads "valid" when it
    // is the one the row's values give, so that a row the save wrote anew compares by them.
    std::map<std::string, test_support::Rows> cuatroTablas()
    {
        std::map<std::string, test_support::Rows> r;
        for (const std::string tabla :
             {"F863NODOMIC", "TMPF863NODOMIC", "F863GNDOMRRTA", "TMPF863GNDOMRRTA"}) {
            const bool servicios = tabla.find("GNDOM") != std::string::npos;
            const bool vivo = tabla.rfind("TMP", 0) != 0;
            auto rs = m_family.db().OpenRecordset("SELECT * FROM " + tabla
                                                      + " WHERE doc_id_d=? ORDER BY nro_doc,"
                                                        " tipo_doc, semana"
                                                      + (servicios ? ", cod_denom" : ""),
                                                  {dao::Value(kRuc)});
            test_support::Rows &filas = r[tabla];
            for (; !rs->EOF_(); rs->MoveNext()) {
                std::vector<std::string> fila;
                for (int i = 0; i < rs->fieldCount(); ++i) {
                    const dao::Value v = rs->field(i);
                    std::string texto = v.isNull() ? "<null>" : v.toString();
                    if (vivo && text::upper(rs->fieldName(i)) == "CNUMERO"
                        && texto == db::fNumeroControl(*rs, servicios ? 8 : 7))
                        texto = "valid";
                    fila.push_back(rs->fieldName(i) + "=" + texto);
                }
                filas.push_back(fila);
            }
        }
        return r;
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

    // The return opened on its list of beneficiaries, `nombre` (of `filas`, at `fila`)
    // chosen.
    void abreLista(int filas = 2, int fila = 0, const char *nombre = "ACME LTD")
    {
        abreModificar(kRuc, kRazon);
        clicPestana(5);
        // The user's change of sub-page binds the list.
        m_form->SSTab4->tabBar()->setCurrentIndex(3);
        processEvents();
        ASSERT_EQ(m_form->grdGastos->DataSource()->rowCount(), filas);
        m_form->dtaNoDomiciliados->setCurrentRow(fila);
        processEvents();
        ASSERT_EQ(m_form->grdGastos->Columns(0).Value(), QString::fromUtf8(nombre));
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
    // The totals under the list are those of the beneficiaries as the return now holds them.
    EXPECT_EQ(m_form->txtTotalSujeto->Text().toStdString(), "2,000");
    EXPECT_EQ(m_form->txtTotalNoSujeto->Text().toStdString(), "0");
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

// A new entry with the document of a stored beneficiary shows that beneficiary's services;
// whatever is deleted or added there, Salir with No leaves every row as the screen found it,
// and so does the return's Grabar after it.
TEST_F(Frm863NoDomicTest, ANewEntryOfAStoredDocumentLeftWithNoKeepsItsServices)
{
    abreLista();
    if (HasFatalFailure())
        return;
    const auto antes = cuatroTablas();
    ASSERT_EQ(antes.at("TMPF863GNDOMRRTA").size(), 2u);

    std::vector<std::string> mostrados;
    std::string sujeto;
    bool abierta = true;
    alAbrir<anexo::frmNoDomic>(
        [&](anexo::frmNoDomic &ben) {
            QTest::keyClicks(ben.txtTipoDoc, QStringLiteral("PASAPORTE"));
            QTest::keyClicks(ben.txtNumDoc, QStringLiteral("A100"));
            abreServicios(ben, [&](anexo::frmAsistGastosSujRet &lista) {
                mostrados = {std::to_string(lista.dtaDatos->rowCount()),
                             lista.grdPerdidaTributaria->Columns(6).Value().toStdString(),
                             lista.lblTotBase->Caption().toStdString()};
                m_script.answer(msg::Answer::Yes);
                QTest::keyClick(&lista, Qt::Key_E, Qt::AltModifier);
                processEvents();
                alAbrir<anexo::frmGastosNoDomDet>(
                    [](anexo::frmGastosNoDomDet &det) {
                        eligeServicio(det, "09");
                        escribe(det.txtGastoCosto, "3000");
                        det.cmdAccion(0)->click();
                        det.cmdAccion(1)->click();
                    },
                    "the service entry");
                QTest::keyClick(&lista, Qt::Key_N, Qt::AltModifier);
                processEvents();
            });
            sujeto = ben.txtConRetencion->Text().toStdString();
            m_script.answer(msg::Answer::No);
            ben.cmdAccion(1)->click();
            processEvents();
            abierta = ben.isVisible();
        },
        "the beneficiary entry");
    m_script.clear();
    m_form->cmdNoDomic->item(0)->click();
    processEvents();
    cierraModales();
    EXPECT_EQ(mostrados, (std::vector<std::string>{"1", "15", "1,000"}));
    EXPECT_EQ(sujeto, "1,200");
    EXPECT_FALSE(abierta);
    EXPECT_EQ(mensajes(), (std::vector<std::string>{
                              "¿ Esta seguro de eliminar el registro ? ",
                              "¿Los datos han sido modificados, desea guardar los cambios?"}));
    EXPECT_EQ(cuatroTablas(), antes) << "after Salir, No";

    graba();
    EXPECT_FALSE(m_form->model().AlgunCambio) << testing::PrintToString(mensajes());
    EXPECT_EQ(cuatroTablas(), antes) << "after Grabar";
}

// Modify mode: services changed with both totals as they were are put back by No; a changed
// retention with the base unchanged refuses No, and what Sí then saves agrees with the
// services that Grabar stores beside it.
TEST_F(Frm863NoDomicTest, ModifyLeftWithNoUndoesItsServicesOrIsRefusedWhenATotalChanged)
{
    beneficiario("B200", "BETA SA", "1000", "100");
    servicio("B200", "19", "100", "1000.00", "1000", "100.00");
    numera();
    abreLista(3, 1, "BETA SA");
    if (HasFatalFailure())
        return;
    const auto antes = cuatroTablas();

    // Salir, then `respuestas` to the questions; whether the entry closed.
    const auto modifica = [this](std::function<void(anexo::frmGastosNoDomDet &)> cambio,
                                 std::vector<msg::Answer> respuestas) {
        bool abierta = true;
        alAbrir<anexo::frmNoDomic>(
            [&](anexo::frmNoDomic &ben) {
                abreServicios(ben, [&](anexo::frmAsistGastosSujRet &lista) {
                    alAbrir<anexo::frmGastosNoDomDet>(
                        [&](anexo::frmGastosNoDomDet &det) {
                            cambio(det);
                            det.cmdAccion(0)->click();
                        },
                        "the service entry");
                    QTest::keyClick(&lista, Qt::Key_M, Qt::AltModifier);
                    processEvents();
                });
                for (msg::Answer r : respuestas) {
                    m_script.answer(r);
                    ben.cmdAccion(1)->click();
                    processEvents();
                    abierta = ben.isVisible();
                    if (!abierta)
                        break;
                }
                if (abierta) // fails the case, never hangs it
                    ben.Unload();
            },
            "the beneficiary entry");
        m_script.clear();
        m_form->dtaNoDomiciliados->setCurrentRow(1);
        processEvents();
        m_form->cmdNoDomic->item(1)->click();
        processEvents();
        cierraModales();
        return !abierta;
    };

    // The percentage halved and the cost doubled: the same base and the same tribute.
    EXPECT_TRUE(modifica(
        [](anexo::frmGastosNoDomDet &det) {
            escribe(det.txtTasa, "50");
            escribe(det.txtGastoCosto, "2000");
            EXPECT_EQ(det.txtBaseImp->Text().toStdString(), "1,000.00");
        },
        {msg::Answer::No}));
    EXPECT_EQ(cuatroTablas(), antes) << "after Salir, No with the totals unchanged";

    const std::string aviso = "Se han efectuado cambios en el detalle de No Domiciliados, "
                              "debe grabar los datos";
    EXPECT_TRUE(modifica([](anexo::frmGastosNoDomDet &det) { escribe(det.txtTributo, "300"); },
                         {msg::Answer::No, msg::Answer::Yes}));
    const std::string pregunta = "¿Los datos han sido modificados, desea guardar los cambios?";
    EXPECT_EQ(mensajes(), (std::vector<std::string>{pregunta, aviso, pregunta}));

    graba();
    EXPECT_FALSE(m_form->model().AlgunCambio) << testing::PrintToString(mensajes());
    auto despues = antes;
    for (const char *t : {"F863NODOMIC", "TMPF863NODOMIC"})
        cambia(despues[t][1], "mto_retenido", "300"); // B200, after A100
    for (const char *t : {"F863GNDOMRRTA", "TMPF863GNDOMRRTA"})
        cambia(despues[t][1], "mto_retenc", "300.00"); // B200's one service
    EXPECT_EQ(cuatroTablas(), despues) << "after Grabar";
}

// A beneficiary entered counts in the totals under the list at once, while the stored
// tables wait for Grabar: leaving the return with No stores nothing of it.
TEST_F(Frm863NoDomicTest, ANewBeneficiaryCountsInTheTotalsBeforeItIsStored)
{
    const test_support::Rows antes = almacenados();
    abreLista();
    if (HasFatalFailure())
        return;
    EXPECT_EQ(m_form->txtTotalNoSujeto->Text().toStdString(), "0");
    EXPECT_EQ(m_form->txtTotalSujeto->Text().toStdString(), "3,000");
    alAbrir<anexo::frmNoDomic>(
        [](anexo::frmNoDomic &ben) {
            QTest::keyClicks(ben.txtTipoDoc, QStringLiteral("PASAPORTE"));
            QTest::keyClicks(ben.txtNumDoc, QStringLiteral("N500"));
            QTest::keyClicks(ben.TxtBeneficiario, QStringLiteral("NUEVO SA"));
            ben.cboPais->setListIndex(0);
            QTest::keyClicks(ben.txtDireccion, QStringLiteral("CALLE 5"));
            escribe(ben.txtSinRetencion, "12000");
            ben.cmdAccion(0)->click();
        },
        "the beneficiary entry");
    m_script.clear();
    m_form->cmdNoDomic->item(0)->click();
    processEvents();
    cierraModales();
    EXPECT_EQ(mensajes(), std::vector<std::string>{});
    EXPECT_EQ(m_form->dtaNoDomiciliados->rowCount(), 3);
    EXPECT_EQ(m_form->txtTotalNoSujeto->Text().toStdString(), "12,000");
    EXPECT_EQ(m_form->txtTotalSujeto->Text().toStdString(), "3,000");
    EXPECT_EQ(almacenados(), antes) << "before the return is left";
    saleSinGrabar();
    EXPECT_EQ(almacenados(), antes) << "after Salir, No";
}

} // namespace

} // namespace pages_test
