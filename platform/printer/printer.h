#pragma once
// The printer the screens draw on, as the platform's printer object offered it: positioned
// text in twips (1440 per inch) from the top-left corner of the page, the current font,
// lines, rectangles, the paper orientation, a new page and the end of the document. A failure
// raises PrintError with the platform's error number, so callers keep their error tables.

#include <QString>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace printer {

enum ErrorNumber : int {
    errPrinter = 482,   // no printer, or the printer refused the document
    errFileAccess = 75, // the document could not be saved in its file: the text says which and why
    errCancelled = 20545 // the user cancelled the printout
};

enum class Orientation { Portrait, Landscape };

class PrintError : public std::runtime_error {
public:
    PrintError(int number, const std::string &description);
    int number() const { return m_number; }

private:
    int m_number;
};

class Printer {
public:
    virtual ~Printer() = default;

    // Font of the texts that follow, named as the screens name it ("Courier New",
    // "Arial"); the document's default is Courier New 8 points, not bold.
    virtual void setFont(const QString &family, double points, bool bold) = 0;
    // Prints `text` with the top-left corner of its first character at (x, y).
    virtual void printText(int x, int y, const QString &text) = 0;
    virtual void drawLine(int x1, int y1, int x2, int y2, int width = 1) = 0;
    // The outline only.
    virtual void drawRectangle(int left, int top, int right, int bottom, int width = 1) = 0;
    // Orientation of the pages started after this call; a page already begun keeps its own.
    // The first page begins with the first drawing. Portrait until set; it may be set after
    // the document ended, for the next one.
    virtual void setOrientation(Orientation orientation) = 0;
    virtual Orientation orientation() const = 0;
    // Ends the current page; what follows goes on a fresh one.
    virtual void newPage() = 0;
    // Sends the document. Nothing may be drawn after it.
    virtual void endDoc() = 0;
};

// The system's default printer. Where the system has no printer the document goes to a PDF
// file: `pdfFile`, or where anything stands under that name (a link too) the first free
// "<name>-2.pdf", "-3", ..., so that nothing there is replaced; and ending the document tells
// the user where it lies; a PDF the disk does not take whole raises errFileAccess, naming the
// file and the reason, and leaves nothing under the name.
class DefaultPrinter : public Printer {
public:
    DefaultPrinter(std::string pdfFile, QString documentName);
    ~DefaultPrinter() override;

    static bool hasSystemPrinter();

    void setFont(const QString &family, double points, bool bold) override;
    void printText(int x, int y, const QString &text) override;
    void drawLine(int x1, int y1, int x2, int y2, int width = 1) override;
    void drawRectangle(int left, int top, int right, int bottom, int width = 1) override;
    void setOrientation(Orientation orientation) override;
    Orientation orientation() const override { return m_orientation; }
    void newPage() override;
    void endDoc() override;

    // The PDF written in place of a printout; "" when the document went to a printer.
    const std::string &pdfWritten() const { return m_pdfWritten; }

private:
    struct Impl;
    void begin();

    void applyOrientation();

    std::unique_ptr<Impl> d;
    Orientation m_orientation = Orientation::Portrait;
    std::string m_pdfFile;
    std::string m_pdfWritten;
    QString m_documentName;
};

// Keeps everything drawn, page by page, for tests. failWith() makes the next call raise.
class RecordingPrinter : public Printer {
public:
    enum class Kind { Text, Line, Rectangle };
    struct Item {
        Kind kind = Kind::Text;
        int page = 1;
        int x = 0;
        int y = 0;
        int x2 = 0;
        int y2 = 0;
        int width = 1;
        QString text;
        QString family;
        double points = 0;
        bool bold = false;
    };

    void setFont(const QString &family, double points, bool bold) override;
    void printText(int x, int y, const QString &text) override;
    void drawLine(int x1, int y1, int x2, int y2, int width = 1) override;
    void drawRectangle(int left, int top, int right, int bottom, int width = 1) override;
    void setOrientation(Orientation orientation) override;
    Orientation orientation() const override { return m_orientation; }
    void newPage() override;
    void endDoc() override;

    const std::vector<Item> &items() const { return m_items; }
    // Orientation of page `page` (from 1) as it was begun; for a page not begun yet, the one
    // it would begin with.
    Orientation pageOrientation(int page) const;
    std::vector<Item> texts() const;
    std::vector<Item> lines() const;
    int pageCount() const { return m_page; }
    bool ended() const { return m_ended; }

    void failWith(int number, const std::string &description = {});

private:
    void check();
    void startFirstPage();
    // A new item of `kind` on the current page, the first page started if need be.
    Item &record(Kind kind);

    std::vector<Item> m_items;
    std::vector<Orientation> m_pageOrientations; // of the pages begun, from page 1
    Orientation m_orientation = Orientation::Portrait;
    QString m_family = QStringLiteral("Courier New");
    double m_points = 8;
    bool m_bold = false;
    int m_page = 1;
    bool m_ended = false;
    int m_failNumber = 0;
    std::string m_failDescription;
};

} // namespace printer
