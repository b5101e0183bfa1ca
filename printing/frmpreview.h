#pragma once
// frmPreview: the report viewer. Shows a report file of the report folder page by page
// ("PresPrevia") or prints it at once without being shown (any other kind). With a page range
// in force (page_range.h) it takes only the pages of the range, on screen and on paper.

#include "platform/controls/commandbutton.h"
#include "printing/report_markup.h"
#include "shell/dispatcher.h"

#include <QWidget>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class QScrollBar;

namespace controls {
class Toolbar;
}
namespace printer {
class Printer;
}

// One page picture: the page's records drawn on its background, 18000 x 15000 twips.
class PicPrevia : public QWidget {
    Q_OBJECT
public:
    PicPrevia(const markup::Page &page, std::uint32_t backColor, QWidget *parent);
    const markup::Page &page() const { return m_page; }
    std::uint32_t BackColor() const { return m_backColor; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    markup::Page m_page;
    std::uint32_t m_backColor;
};

class frmPreview : public controls::Form, public PantallaPreview {
    Q_OBJECT
public:
    explicit frmPreview(QWidget *parent = nullptr);
    ~frmPreview() override;

    // Loads the screen (every page picture of the file, the first one shown) and shows it
    // modally until Salir.
    void ShowModal() override;
    void pDesencripta(const std::string &sNombreArchivo, const std::string &sTipo) override;

    // 0 the first page picture, -2 the previous one, -1 the next one.
    void pMostrar(int Nrohoja);
    void Form_Load();
    void tlbPrevia_ButtonClick(int Index);
    void vsbPic_Change(int Index);
    void HScroll1_Change();

    std::string sObject;
    std::int16_t iNroHoja = 0;
    int iTotHojas() const { return m_iTotHojas; }

    PicPrevia *picPrevia(int Index) const;
    QWidget *picFondo() const { return m_picFondo; }
    QScrollBar *vsbPic(int Index) const { return m_vsbPic[Index]; }
    QScrollBar *HScroll1() const { return m_HScroll1; }
    controls::Toolbar *tlbPrevia() const { return m_tlbPrevia; }

    // Tests print on this printer instead of the system's default printer.
    static printer::Printer *impresoraPrueba;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool fTecla(const QKeyEvent *event);
    void pConstruyePaginas(const markup::Preview &preview);
    void pImprime(const std::string &ruta, const markup::Report &report);
    static void pErrorTecnico(int numero, const std::string &descripcion);

    QWidget *m_picFondo = nullptr;
    std::vector<PicPrevia *> m_paginas;
    QScrollBar *m_vsbPic[2] = {nullptr, nullptr};
    QScrollBar *m_HScroll1 = nullptr;
    controls::Toolbar *m_tlbPrevia = nullptr;
    int m_iTotHojas = 1;
    bool m_bSincronizando = false;
};
