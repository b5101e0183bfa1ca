#include "shell/shared_helpers.h"

#include "platform/controls/barradeestadozrv.h"
#include "platform/controls/combo.h"
#include "platform/controls/screen_compat.h"
#include "platform/format/numfmt.h"
#include "platform/msg/msgbox.h"
#include "shell/app_state.h"

#include <QDate>
#include <QFontMetrics>
#include <QScreen>
#include <QString>
#include <QWidget>

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace {

dao::Database &database()
{
    if (!app_state().gdbBase)
        throw dao::DaoError(91, "Variable de objeto o bloque With no establecido");
    return *app_state().gdbBase;
}

// Integer division rounded down, as the placement rules ask.
int floorHalf(int value)
{
    return value >= 0 ? value / 2 : -((-value + 1) / 2);
}

// Positions in twips on the main window's coordinates.
void centreOver(const QWidget *mdi, QWidget *form, int topOffsetTwips)
{
    const int left = floorHalf(controls::widthTwips(mdi) - controls::widthTwips(form));
    const int top = (controls::heightTwips(mdi) - controls::heightTwips(form)) / 2
                    - topOffsetTwips;
    controls::moveTwips(form, controls::leftTwips(mdi) + left, controls::topTwips(mdi) + top);
    // A form larger than the main window would start above or left of the screen, its
    // caption and first controls out of reach: it stays inside the screen's top-left corner.
    const QScreen *screen = mdi->screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QPoint pos = form->pos();
    if (pos.x() < area.left() || pos.y() < area.top())
        form->move(std::max(pos.x(), area.left()), std::max(pos.y(), area.top()));
}

} // namespace

void pEnterTab(std::string_view sTecla)
{
    controls::pEnterTab(QString::fromUtf8(sTecla.data(), static_cast<qsizetype>(sTecla.size())));
}

void pEjecutaSQL(const std::string &sql, const dao::Params &params)
{
    int number = 0;
    std::string description;
    try {
        database().Execute(sql, params);
        return;
    } catch (const dao::DaoError &e) {
        number = e.number();
        description = e.description();
    } catch (const std::exception &e) {
        number = dao::errGeneric;
        description = e.what();
    }
    msg::show("Error Número : " + std::to_string(number) + "\n" + description, msg::Buttons::Ok,
              msg::Icon::Critical, "Error al Ejecutar Sentencia SQL");
}

std::string fTipoUsuario()
{
    auto rs = database().OpenRecordset("SELECT * FROM CLAVES WHERE Usuario=?",
                                       {dao::Value(app_state().gsUsuario)});
    if (rs->EOF_())
        return "1";
    return rs->field("Tipo").toString();
}

std::string fMensajeError(std::int16_t codigo)
{
    auto rs = database().OpenRecordset("SELECT * FROM ERROR WHERE CodError=?",
                                       {dao::Value(numfmt::Format(codigo, "0000"))});
    if (rs->EOF_())
        return {};
    return rs->field("DescError").toString();
}

SqlStatement fSqlContribuyentes(const std::string &sFormulario)
{
    (void)sFormulario; // one form only: the list is the same for every form number
    SqlStatement result;
    std::string condicion = " WHERE Tip_doc_d=6 ";

    auto rs = database().OpenRecordset("SELECT * FROM PARAM WHERE Numero='044' AND Argumento='6'");
    if (!rs->EOF_()) {
        const QString funcion = QString::fromStdString(rs->field("Funcion").toString());
        const double longitud = numfmt::Val(funcion.mid(45, 2).toStdString());
        const double exacta = numfmt::Val(funcion.mid(129, 1).toStdString());
        if (longitud == 11 && exacta == 1)
            condicion += " AND length(trim(Doc_id_d))=11 ";
    }
    rs->Close();

    if (fTipoUsuario() != "0") {
        condicion += " AND Usuario =? Order by Tip_doc_d, doc_id_d ";
        result.params.push_back(dao::Value(app_state().gsUsuario));
    } else {
        condicion += " ORDER BY Tip_doc_d, doc_id_d ";
    }
    result.sql = " SELECT * FROM CONT " + condicion;
    return result;
}

void pBarraEstado(const std::string &sRuc, const std::string &sRazon,
                  const std::string &sPeriodo, const std::string &sFormulario)
{
    QWidget *mdi = app_state().MDIFrm;
    if (!mdi)
        return;
    auto *barra = mdi->findChild<controls::BarradeEstadoZRV *>();
    if (!barra)
        return;
    barra->setEsruc(QStringLiteral("1"));
    barra->setNumdoc(QString::fromStdString(sRuc));
    barra->setRazonsocial(QString::fromStdString(sRazon));
    barra->setPeriodo_ejercicio(QString::fromStdString(sPeriodo));
    barra->setFormulario(QString::fromStdString(sFormulario));
}

void pUbicaFormulario(QWidget *form, int left, int top, int height, int width)
{
    form->setWindowState(Qt::WindowNoState);
    controls::moveTwips(form, left, top);
    controls::resizeTwips(form, width, height);
}

void pCentraFormulario(QWidget *form)
{
    const QWidget *mdi = app_state().MDIFrm;
    if (!mdi)
        return;
    const int offset = form->objectName() == QLatin1String("Frm863") ? 240 : 0;
    centreOver(mdi, form, offset);
}

void pCentraEnMDI(const QWidget *mdi, QWidget *form)
{
    centreOver(mdi, form, 0);
}

int fAnchoCaracter(const QWidget *form)
{
    static const QString letras =
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    const QFont font = controls::sysFont(QStringLiteral("MS Sans Serif"), 8.25);
    const QFontMetrics metrics = form ? QFontMetrics(font, form) : QFontMetrics(font);
    return metrics.horizontalAdvance(letras) / 52;
}

void pAnchoListaCombo(const QWidget *form, controls::Combo *combo, int n)
{
    const int ancho = fAnchoCaracter(form) * (n - 2);
    combo->setDroppedWidth(std::max(0, ancho));
}

std::string fFechaDMA(const std::string &sFecha)
{
    if (sFecha.empty())
        return sFecha;
    const QDate fecha = QDate::fromString(QString::fromStdString(sFecha).left(8),
                                          QStringLiteral("yyyyMMdd"));
    if (sFecha.size() < 8 || !fecha.isValid())
        throw std::invalid_argument("fecha no válida: " + sFecha);
    return fecha.toString(QStringLiteral("dd/MM/yyyy")).toStdString();
}

int fUltimaPosicion(std::string_view texto, std::string_view caracter)
{
    const QString text = QString::fromUtf8(texto.data(), static_cast<qsizetype>(texto.size()));
    const QString c = QString::fromUtf8(caracter.data(), static_cast<qsizetype>(caracter.size()));
    if (text.isEmpty() || c.isEmpty())
        return 0;
    return static_cast<int>(text.lastIndexOf(c, -1, Qt::CaseSensitive)) + 1;
}

std::string fIncrementa(std::int16_t &contador, std::int16_t paso)
{
    const int suma = int(contador) + int(paso);
    if (suma > std::numeric_limits<std::int16_t>::max()
        || suma < std::numeric_limits<std::int16_t>::min())
        throw std::overflow_error("Desbordamiento");
    contador = static_cast<std::int16_t>(suma);
    return std::to_string(suma);
}
