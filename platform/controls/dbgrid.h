#pragma once
// The data-bound grid over a data control: read-only rows in columns bound by DataField,
// with captions, value lists (stored value shown as a text or a picture) and number formats.
// The current row is the data control's; RowColChange is raised on every change of the
// current row or column, whether the user moved it or a Refresh or the recordset did.

#include "platform/controls/focus.h"

#include <QIcon>
#include <QStringList>
#include <QTableView>

#include <memory>
#include <vector>

namespace controls {

class DataControl;
class DBGrid;
class GridModel;

struct ValueItem {
    QString Value;        // the stored value
    QString DisplayValue; // the text shown in its place
    QIcon Picture;        // or a picture
};

class GridColumn {
public:
    QString DataField() const { return m_dataField; }
    void setDataField(const QString &field);
    QString Caption() const { return m_caption; }
    void setCaption(const QString &caption);
    // A number pattern ("###,###,###,##0"); "FormatText Event" hands each value to the
    // grid's FormatText event instead.
    QString NumberFormat() const { return m_numberFormat; }
    void setNumberFormat(const QString &format);
    bool Visible() const { return m_visible; }
    void setVisible(bool visible);
    int Width() const; // twips
    void setWidth(int twips);
    // Widens the column, never narrows it, until its caption (on the grid's heading lines)
    // and a cell holding `sample` show whole in the grid's fonts.
    void fitText(const QString &sample);
    // Makes the column just as wide as its caption and a cell holding `sample` need.
    void fitTextExactly(const QString &sample);
    // That width, in pixels.
    int textWidth(const QString &sample) const;
    // With it, the column widens until its longest cell shows whole, but only into room
    // that no other column needs: the grid never scrolls sideways for it, and the column
    // goes back to its own width when the long rows are gone.
    bool WidensToData() const { return m_widensToData; }
    void setWidensToData(bool widens);
    Qt::Alignment Alignment() const { return m_alignment; }
    void setAlignment(Qt::Alignment alignment);

    // The value list. With Translate, a stored value shows its item's text; a value without
    // an item shows itself, or nothing when ShowUnmatched is off.
    void addValueItem(const QString &value, const QString &displayValue,
                      const QIcon &picture = QIcon());
    const std::vector<ValueItem> &ValueItems() const { return m_valueItems; }
    void clearValueItems();
    bool Translate() const { return m_translate; }
    void setTranslate(bool translate);
    bool ShowUnmatched() const { return m_showUnmatched; }
    void setShowUnmatched(bool show);

    // Of the current row: the stored value, and the text the grid shows for it.
    QString Value() const;
    QString Text() const;
    // Of any row.
    QString CellValue(int row) const;
    QString CellText(int row) const;
    const ValueItem *itemFor(const QString &value) const;

private:
    friend class DBGrid;
    GridColumn(DBGrid *grid, int index) : m_grid(grid), m_index(index) {}
    void changed();

    DBGrid *m_grid;
    int m_index;
    QString m_dataField;
    QString m_caption;
    QString m_numberFormat;
    bool m_visible = true;
    int m_width = 0; // pixels, as set or fitted
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignVCenter;
    std::vector<ValueItem> m_valueItems;
    bool m_translate = true;
    bool m_showUnmatched = true;
    bool m_widensToData = false;
};

class DBGrid : public QTableView, public FocusEvents {
    Q_OBJECT
public:
    explicit DBGrid(QWidget *parent = nullptr);
    ~DBGrid() override;

    void setDataSource(DataControl *data);
    DataControl *DataSource() const { return m_data; }

    // Columns as the screen defines them; a grid without columns takes one per field at
    // its first Refresh.
    GridColumn &addColumn(const QString &dataField, const QString &caption = QString());
    // Gives `index` the width the other visible columns leave in the grid, so that no row
    // needs scrolling sideways; never less than `minimumTwips`. It keeps doing so as the
    // grid, its columns or its rows change.
    void fillWidthWith(int index, int minimumTwips);
    int ColumnCount() const { return int(m_columns.size()); }
    // Lines a heading may take: a caption wider than its column wraps onto them, and the
    // heading row is as tall as they need; text beyond the last line is cut.
    int HeadLines() const { return m_headLines; }
    void setHeadLines(int lines);
    // The caption of `column` as its heading shows it, one text per line.
    QStringList headingLines(int column) const;
    GridColumn &Columns(int index);
    const GridColumn &Columns(int index) const;
    // By data field, else by caption, without regard to case; nullptr when absent.
    GridColumn *Columns(const QString &name);

    // Current row (-1 without one) and column.
    int Row() const;
    int Col() const { return m_col; }
    void setCol(int col);

    // Repaints the rows the data control holds.
    void Refresh();
    void SetFocus() { setFocus(Qt::OtherFocusReason); }

    void raiseGotFocus() override { emit GotFocus(); }
    void raiseLostFocus() override { emit LostFocus(); }

    // The field a column reads, -1 when the data control has no such field.
    int fieldOf(int column) const;

signals:
    void RowColChange(int LastRow, int LastCol);
    void DblClick();
    void Click();
    void KeyPress(int &KeyAscii);
    void KeyDown(int &KeyCode, int Shift);
    void GotFocus();
    void LostFocus();
    void FormatText(int ColIndex, QString &Value);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    friend class GridColumn;
    void onRefreshed();
    // Sizes the filling column and the columns that widen to their data.
    void fitElasticColumns();
    // The width the columns have without scrolling sideways.
    int roomForColumns() const;
    void onReposition();
    void columnChanged(int index);
    void syncCurrent();

    DataControl *m_data = nullptr;
    std::vector<std::unique_ptr<GridColumn>> m_columns;
    GridModel *m_model;
    int m_row = -1;
    int m_col = 0;
    bool m_syncing = false;
    int m_headLines = 1;
    int m_fill = -1;
    int m_fillMinimum = 0; // pixels
};

} // namespace controls
