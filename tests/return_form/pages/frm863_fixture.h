#pragma once
// The demo family with the module's tables and demo annexes, and the return form shown
// offscreen on it as the dispatcher opens it.

#include "return_form/pages/frm863.h"

#include "platform/msg/msgbox.h"
#include "tests/support/demo_family.h"
#include "tests/support/readback.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace pages_test {

// The demo family's unsent taxpayer.
inline constexpr const char *kRazon = "INDUSTRIAS ANDINAS DEL SUR S.A.";

// Lets queued focus moves and their handlers run.
void processEvents();

class Frm863Test : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Shows a fresh form (the previous one closed) and gives its window the focus.
    Frm863 &abreNueva();
    // Position in the taxpayer list of the entry that starts with `ruc`; -1 when absent.
    int indiceRuc(const char *ruc) const;
    // Chooses `ruc` in the taxpayer list of a new return as the keyboard does (Down onto it);
    // its position in the list, -1 when absent.
    int eligeRuc(const char *ruc);
    Frm863 &abreModificar(const std::string &ruc, const std::string &razon);
    Frm863 &abre(const DatosDeclaracion &datos);

    controls::TextBox *casilla(int n) const;
    QString textoCasilla(int n) const;
    // Brings the pages that hold `control` to the front, as the user's clicks would.
    void alFrente(QWidget *control);
    // Focus into box n, as a click does, with its GotFocus.
    void entra(int n);
    // Brings a page of SSTab1 to the front as a click on its tab does.
    void clicPestana(int pagina);
    std::vector<std::string> mensajes() const;
    // Each box's state as the clerk meets it: open or closed, locked, shown, a tab stop.
    std::map<int, std::string> estadoCasillas() const;
    // Every other named control of the form, open or closed and shown or hidden by its own
    // state, whatever its container's.
    std::map<std::string, std::string> estadoCampos() const;
    // The taxpayer's stored return: its CAB, DET and ACTA rows, in a fixed order.
    test_support::Rows filas(const std::string &ruc) const;

    test_support::DemoFamily m_family{"frm863"};
    msg::Script m_script;
    std::unique_ptr<Frm863> m_form;
};

} // namespace pages_test
