// Keys typed while a screen opens: real key events for the window that had the keyboard,
// queued before the screen shows, reach the screen in order and nothing else.

#include "platform/controls/beep.h"
#include "platform/controls/combo.h"
#include "platform/controls/commandbutton.h"
#include "platform/controls/screen_compat.h"
#include "platform/controls/tabstrip.h"
#include "platform/controls/textbox.h"
#include "platform/controls/key_hold.h"
#include "platform/controls/keyboard.h"
#include "tests/support/qt_application.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QInputMethodEvent>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace controls;

namespace {

// A screen as the program's: it loads in its show event, letting events run meanwhile
// (DoEvents), and its list's choice moves the focus on, as the return form's taxpayer does.
class Pantalla : public Form {
public:
    explicit Pantalla(QWidget *parent) : Form(parent)
    {
        auto *layout = new QVBoxLayout(this);
        lista = new Combo(this);
        for (const char *item : {"uno", "dos", "tres"})
            lista->AddItem(QString::fromLatin1(item));
        telefono = new TextBox(this);
        otro = new TextBox(this);
        layout->addWidget(lista);
        layout->addWidget(telefono);
        layout->addWidget(otro);
        connect(lista, &Combo::Click, this, [this] { telefono->setFocus(); });
        connect(telefono, &TextBox::KeyPress, this, [this](int &KeyAscii) {
            if (KeyAscii == 13) {
                KeyAscii = 0;
                QMetaObject::invokeMethod(
                    otro, [this] { otro->setFocus(); }, Qt::QueuedConnection);
            }
        });
    }
    std::function<void()> alCargar;
    Combo *lista;
    TextBox *telefono;
    TextBox *otro;

protected:
    void showEvent(QShowEvent *event) override
    {
        lista->setFocus();
        if (alCargar)
            alCargar();
        DoEvents();
        Form::showEvent(event);
    }
};

class TypeAheadTest : public ::testing::Test {
protected:
    void SetUp() override { test_support::application(); }
};

// A key as the window system hands it to a window.
void teclaEn(QWindow *ventana, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QTest::keyClick(ventana, key, mods);
}

// Closes `pantalla` once it has the keyboard and every held key, noting the text of `caja`.
void cierraAlRecibir(Form &pantalla, TextBox *caja, QString *texto)
{
    auto *sondeo = new QTimer(&pantalla);
    sondeo->setInterval(0);
    QObject::connect(sondeo, &QTimer::timeout, &pantalla, [&pantalla, caja, texto, sondeo] {
        if (!pantalla.isActiveWindow() || keysHeld())
            return;
        sondeo->stop();
        *texto = caja->Text();
        pantalla.done(0);
    });
    sondeo->start();
    QTimer::singleShot(5000, &pantalla, [&pantalla] { pantalla.done(0); });
}

// The window a screen opens over, shown with the keyboard: controls are added to its layout
// before `muestra`, which gives the window the toolkit hands typed keys to.
struct Principal {
    QWidget widget;
    QVBoxLayout *layout = new QVBoxLayout(&widget);

    template<typename Control>
    Control *agrega(Control *control)
    {
        layout->addWidget(control);
        return control;
    }
    QWindow *muestra()
    {
        widget.show();
        widget.activateWindow();
        return QTest::qWaitForWindowActive(&widget) ? widget.windowHandle() : nullptr;
    }
};

} // namespace

TEST_F(TypeAheadTest, KeysTypedWhileAScreenOpensReachItInOrder)
{
    Principal p;
    auto *campo = p.agrega(new TextBox(&p.widget));
    auto *abrir = p.agrega(new CommandButton(QStringLiteral("&Abrir"), &p.widget));
    QWindow *ventana = p.muestra();
    ASSERT_TRUE(ventana);
    QWidget &principal = p.widget;

    int listaElegida = -2;
    QString telefono;
    QString otro;
    bool activa = false;
    QObject::connect(abrir, &CommandButton::Click, [&] {
        Pantalla pantalla(&principal);
        // While the screen loads, the user goes on typing into the window that still has the
        // keyboard: the list opened and its first entry, the telephone and Enter, more digits.
        pantalla.alCargar = [&] {
            teclaEn(ventana, Qt::Key_Down, Qt::AltModifier);
            teclaEn(ventana, Qt::Key_Down);
            teclaEn(ventana, Qt::Key_Return);
            for (Qt::Key k : {Qt::Key_4, Qt::Key_4, Qt::Key_5, Qt::Key_Return, Qt::Key_7})
                teclaEn(ventana, k);
        };
        QTimer sondeo;
        sondeo.setInterval(0);
        QObject::connect(&sondeo, &QTimer::timeout, [&] {
            if (!pantalla.isActiveWindow() || keysHeld())
                return;
            activa = true;
            sondeo.stop();
            listaElegida = pantalla.lista->ListIndex();
            telefono = pantalla.telefono->Text();
            otro = pantalla.otro->Text();
            pantalla.done(0);
        });
        sondeo.start();
        QTimer::singleShot(5000, &pantalla, [&] { pantalla.done(0); });
        pantalla.exec();
    });
    abrir->setFocus();
    teclaEn(ventana, Qt::Key_Return);
    EXPECT_TRUE(activa) << "the screen never had the keys";
    EXPECT_EQ(listaElegida, 0);
    EXPECT_EQ(telefono, QStringLiteral("445"));
    EXPECT_EQ(otro, QStringLiteral("7"));
    EXPECT_EQ(campo->Text(), QString()) << "a key reached the window left behind";
    EXPECT_FALSE(keysHeld());
}

// An Alt+letter typed while a screen opens, which the toolkit hands to the window left behind,
// presses the screen's button of that letter, never the one of the window left behind.
TEST_F(TypeAheadTest, AnAltLetterTypedWhileAScreenOpensPressesTheScreensButton)
{
    Principal p;
    auto *campo = p.agrega(new TextBox(&p.widget));
    auto *grabarDebajo = p.agrega(new CommandButton(QStringLiteral("&Grabar"), &p.widget));
    QWindow *ventana = p.muestra();
    ASSERT_TRUE(ventana);
    QWidget &principal = p.widget;

    int debajo = 0;
    int arriba = 0;
    QObject::connect(grabarDebajo, &CommandButton::Click, [&] { ++debajo; });
    QObject::connect(campo, &TextBox::KeyPress, [&](int &KeyAscii) {
        if (KeyAscii != 13)
            return;
        KeyAscii = 0;
        Pantalla pantalla(&principal);
        auto *grabar = new CommandButton(QStringLiteral("&Grabar"), &pantalla);
        pantalla.layout()->addWidget(grabar);
        QObject::connect(grabar, &CommandButton::Click, &pantalla, [&] { ++arriba; });
        pantalla.alCargar = [&] { teclaEn(ventana, Qt::Key_G, Qt::AltModifier); };
        QString telefono;
        cierraAlRecibir(pantalla, pantalla.telefono, &telefono);
        pantalla.exec();
    });
    campo->setFocus();
    teclaEn(ventana, Qt::Key_Return);
    EXPECT_EQ(arriba, 1);
    EXPECT_EQ(debajo, 0) << "the window left behind took the key";
}

// Alt+S typed while a handler runs presses Salir once the handler has ended, and Salir closes
// its screen: the key's release, still held, goes with that screen. The next screen holds
// nothing of it, and a key typed there goes in at once.
TEST_F(TypeAheadTest, AKeyThatClosesItsScreenLeavesNothingHeldForTheNext)
{
    Principal primera;
    primera.agrega(new TextBox(&primera.widget));
    auto *salir = primera.agrega(new CommandButton(QStringLiteral("&Salir"), &primera.widget));
    QObject::connect(salir, &CommandButton::Click, &primera.widget, &QWidget::hide);
    QWindow *ventana = primera.muestra();
    ASSERT_TRUE(ventana);
    {
        const KeysWait espera;
        teclaEn(ventana, Qt::Key_S, Qt::AltModifier);
        ASSERT_TRUE(keysHeld());
    }
    for (int i = 0; i < 100 && primera.widget.isVisible(); ++i)
        QApplication::processEvents();
    ASSERT_FALSE(primera.widget.isVisible());
    EXPECT_FALSE(keysHeld());

    Principal segunda;
    auto *campo = segunda.agrega(new TextBox(&segunda.widget));
    ASSERT_TRUE(segunda.muestra());
    campo->setFocus();
    QTest::keyClick(campo, Qt::Key_7);
    EXPECT_EQ(campo->Text(), QStringLiteral("7"));
}

// A lone Shift, Ctrl or Alt typed while a screen opens is not handed on to it: it would only
// wake a menu. The keys around it arrive.
TEST_F(TypeAheadTest, ALoneModifierTypedAheadIsNotHandedOn)
{
    Principal p;
    auto *abrir = p.agrega(new CommandButton(QStringLiteral("&Abrir"), &p.widget));
    QWindow *ventana = p.muestra();
    ASSERT_TRUE(ventana);
    QWidget &principal = p.widget;

    // Counts the modifier keys that reach the screen's controls.
    class Contador : public QObject {
    public:
        QWidget *pantalla = nullptr;
        int modificadores = 0;

    protected:
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)
                && watched->isWidgetType()
                && static_cast<QWidget *>(watched)->window() == pantalla) {
                const int key = static_cast<QKeyEvent *>(event)->key();
                if (key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt)
                    ++modificadores;
            }
            return false;
        }
    } contador;
    qApp->installEventFilter(&contador);

    QString telefono;
    QObject::connect(abrir, &CommandButton::Click, [&] {
        Pantalla pantalla(&principal);
        contador.pantalla = &pantalla;
        pantalla.alCargar = [&] {
            // The list takes the first key: the digits go to the telephone.
            teclaEn(ventana, Qt::Key_Tab);
            for (Qt::Key k : {Qt::Key_Shift, Qt::Key_Control, Qt::Key_Alt})
                teclaEn(ventana, k);
            teclaEn(ventana, Qt::Key_4);
            teclaEn(ventana, Qt::Key_Alt);
        };
        cierraAlRecibir(pantalla, pantalla.telefono, &telefono);
        pantalla.exec();
        contador.pantalla = nullptr;
    });
    abrir->setFocus();
    teclaEn(ventana, Qt::Key_Return);
    qApp->removeEventFilter(&contador);
    EXPECT_EQ(telefono, QStringLiteral("4"));
    EXPECT_EQ(contador.modificadores, 0);
}

// An X key event held that cannot be sent again (here no X display takes it) is refused aloud,
// as every refused key is: its press beeps once, its release makes no second sound.
TEST_F(TypeAheadTest, AHeldXKeyThatCannotBeSentAgainBeeps)
{
    Principal p;
    auto *campo = p.agrega(new TextBox(&p.widget));
    ASSERT_TRUE(p.muestra());
    campo->setFocus();
    KeyHold hold(nullptr);
    const int nivel = hold.beginWait();
    for (const uint8_t tipo : {XCB_KEY_PRESS, XCB_KEY_RELEASE}) {
        xcb_key_press_event_t x{};
        x.response_type = tipo;
        x.detail = 10;
        qintptr resultado = 0;
        EXPECT_TRUE(hold.nativeEventFilter("xcb_generic_event_t", &x, &resultado));
    }
    const int pitidos = beepCount();
    hold.endWait(nivel);
    EXPECT_TRUE(test_support::waitFor([&] { return !hold.holding(); }, 5000));
    EXPECT_EQ(beepCount() - pitidos, 1);
    EXPECT_EQ(campo->Text(), QString());
}

// A held key that itself opens a screen: the keys after it wait for that screen and reach it
// once; none acts twice, none is left in the screen below.
TEST_F(TypeAheadTest, KeysAfterAHeldKeyThatOpensAScreenReachThatScreenOnce)
{
    Principal p;
    auto *abrir = p.agrega(new CommandButton(QStringLiteral("&Abrir"), &p.widget));
    QWindow *ventana = p.muestra();
    ASSERT_TRUE(ventana);
    QWidget &principal = p.widget;

    int abiertas = 0;
    QString escrito;
    QString debajo;
    QObject::connect(abrir, &CommandButton::Click, [&] {
        Pantalla pantalla(&principal);
        auto *otra = new CommandButton(QStringLiteral("&Otra"), &pantalla);
        pantalla.layout()->addWidget(otra);
        QObject::connect(otra, &CommandButton::Click, &pantalla, [&] {
            ++abiertas;
            Form segunda(&pantalla);
            auto *caja = new TextBox(&segunda);
            (new QVBoxLayout(&segunda))->addWidget(caja);
            caja->setFocus();
            cierraAlRecibir(segunda, caja, &escrito);
            segunda.exec();
        });
        // Enter on the button that opens the second screen, then the digits for it.
        pantalla.alCargar = [&] {
            otra->setFocus();
            for (Qt::Key k : {Qt::Key_Return, Qt::Key_1, Qt::Key_2})
                teclaEn(ventana, k);
        };
        cierraAlRecibir(pantalla, pantalla.telefono, &debajo);
        pantalla.exec();
    });
    abrir->setFocus();
    teclaEn(ventana, Qt::Key_Return);
    EXPECT_EQ(abiertas, 1);
    EXPECT_EQ(escrito, QStringLiteral("12"));
    EXPECT_EQ(debajo, QString());
}

// A letter composed from a dead key while a screen opens, which the toolkit hands to the
// control that had the keyboard as a text of its own, reaches the screen among the keys.
TEST_F(TypeAheadTest, ALetterComposedWhileAScreenOpensReachesIt)
{
    Principal p;
    // Enter in the box opens the screen, as a key in an amount box opens its assistant.
    auto *campo = p.agrega(new TextBox(&p.widget));
    QWindow *ventana = p.muestra();
    ASSERT_TRUE(ventana);
    QWidget &principal = p.widget;

    QString telefono;
    QObject::connect(campo, &TextBox::KeyPress, [&](int &KeyAscii) {
        if (KeyAscii != 13)
            return;
        KeyAscii = 0;
        Pantalla pantalla(&principal);
        pantalla.alCargar = [&] {
            teclaEn(ventana, Qt::Key_Tab);
            teclaEn(ventana, Qt::Key_1);
            QInputMethodEvent compuesta;
            compuesta.setCommitString(QString::fromUtf8("é"));
            QApplication::sendEvent(QApplication::focusWidget(), &compuesta);
            teclaEn(ventana, Qt::Key_2);
        };
        cierraAlRecibir(pantalla, pantalla.telefono, &telefono);
        pantalla.exec();
    });
    campo->setFocus();
    teclaEn(ventana, Qt::Key_Return);
    EXPECT_EQ(telefono, QString::fromUtf8("1é2"));
    EXPECT_EQ(campo->Text(), QString());
}

namespace {

// A tab strip of two pages, a box on the first.
struct Pestanas {
    TabStrip *strip;
    TextBox *caja;

    explicit Pestanas(QWidget *parent)
    {
        strip = new TabStrip(parent);
        auto *primera = new QWidget;
        caja = new TextBox(primera);
        (new QVBoxLayout(primera))->addWidget(caja);
        strip->addTab(primera, QStringLiteral("Uno"));
        strip->addTab(new QWidget, QStringLiteral("Dos"));
    }
};

// A screen that is a tab strip, typed into while it loads.
class ConPestanas : public Form {
public:
    explicit ConPestanas(QWidget *parent) : Form(parent), pestanas(this)
    {
        (new QVBoxLayout(this))->addWidget(pestanas.strip);
    }
    std::function<void()> alCargar;
    Pestanas pestanas;

protected:
    void showEvent(QShowEvent *event) override
    {
        pestanas.caja->setFocus();
        if (alCargar)
            alCargar();
        DoEvents();
        Form::showEvent(event);
    }
};

} // namespace

// The strips' Ctrl+Tab and F1, typed while a screen opens, are held with every key and act on
// that screen: its strip turns the page, its help topic is asked for; the window left behind,
// whose box had the keyboard as they were typed, stays as it was.
TEST_F(TypeAheadTest, ThePageKeysAndF1TypedWhileAScreenOpensActOnIt)
{
    std::vector<int> temas;
    installHelpKey([&temas](int tema) { temas.push_back(tema); });
    const struct {
        const char *what;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int pagina;
        std::vector<int> temas;
    } cases[] = {
        {"Ctrl+Tab", Qt::Key_Tab, Qt::ControlModifier, 1, {}},
        {"F1", Qt::Key_F1, Qt::NoModifier, 0, {20}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        temas.clear();
        Principal p;
        Pestanas debajo(&p.widget);
        p.agrega(debajo.strip);
        setHelpContextID(debajo.caja, 10);
        QWindow *ventana = p.muestra();
        ASSERT_TRUE(ventana);
        debajo.caja->setFocus();
        QWidget &principal = p.widget;

        int pagina = -1;
        QString escrito;
        // Enter in the box opens the screen; the key follows as it loads.
        QObject::connect(debajo.caja, &TextBox::KeyPress, [&](int &KeyAscii) {
            if (KeyAscii != 13)
                return;
            KeyAscii = 0;
            ConPestanas pantalla(&principal);
            setHelpContextID(pantalla.pestanas.caja, 20);
            // As the toolkit hands a key to the control with the focus.
            pantalla.alCargar = [&] { QTest::keyClick(debajo.caja, c.key, c.mods); };
            cierraAlRecibir(pantalla, pantalla.pestanas.caja, &escrito);
            pantalla.exec();
            pagina = pantalla.pestanas.strip->Tab();
        });
        teclaEn(ventana, Qt::Key_Return);
        EXPECT_EQ(pagina, c.pagina);
        EXPECT_EQ(temas, c.temas);
        EXPECT_EQ(debajo.strip->Tab(), 0) << "the window left behind turned its page";
    }
    installHelpKey({});
}
