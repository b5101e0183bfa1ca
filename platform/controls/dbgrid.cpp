/*
 * DBGrid is a read-only grid that shows the rows a DataControl has read, through GridModel, which
 * asks each GridColumn for a cell's text. A column finds its field by name and turns the stored
 * value into text through dates, value items, number formats or the FormatText signal, and it
 * tells the grid when it changes so only that column repaints. The grid keeps its current row in
 * step with the data control in both directions: Refreshed and Reposition move the selection, and
 * the user's moves move the recordset, with m_syncing keeping the grid's own selection changes
 * from being taken as the user's. Both paths raise RowColChange, and column widths can stretch to
 * fill the view or to fit the longest cell.
 */
#include "platform/controls/dbgrid.h"

#include "platform/controls/datacontrol.h"
#include "platform/controls/keyboard.h"
#include "platform/controls/textbox.h"
#include "platform/controls/screen_compat.h"
#include "platform/format/numfmt.h"

#include <QAbstractTableModel>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionHeader>
#include <QTextLayout>

#include <algorithm>
#include <climits>

namespace controls {

namespace {

// A date field reads as the screens show dates, "dd/mm/yyyy", with the time only when
// there is one.
QString dateText(const std::string &stored)
{
    // Only text shaped like "yyyy-mm-dd..." is rearranged, so "yyyy-mm-dd hh:mm:ss" becomes
    // "dd/mm/yyyy hh:mm:ss". Text shorter than 10 characters, or without dashes at positions 4 and
    // 7, comes back unchanged.
    const QString s = QString::fromStdString(stored);
    if (s.size() < 10 || s.at(4) != QLatin1Char('-') || s.at(7) != QLatin1Char('-'))
        return s;
    QString out = s.mid(8, 2) + QLatin1Char('/') + s.mid(5, 2) + QLatin1Char('/') + s.left(4);
    const QString time = s.mid(11).trimmed();
    if (!time.isEmpty() && time != QLatin1String("00:00:00"))
        out += QLatin1Char(' ') + time;
    return out;
}

// Equal text matches at once. Otherwise both trimmed strings must be non-empty, both must pass
// numfmt::IsNumeric, and their numfmt::Val results must be equal, so "06" and "6" match but "A"
// and "a" do not.
bool sameValue(const QString &a, const QString &b)
{
    if (a == b)
        return true;
    const std::string ta = a.trimmed().toStdString();
    const std::string tb = b.trimmed().toStdString();
    if (ta.empty() || tb.empty())
        return false;
    if (!numfmt::IsNumeric(ta) || !numfmt::IsNumeric(tb))
        return false;
    return numfmt::Val(ta) == numfmt::Val(tb);
}

// Room a heading leaves on each side of its text.
int headingPad(const QHeaderView *header)
{
    return header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
}

// The caption broken into lines no wider than `width`, at blanks where it can; after
// `maxLines` lines the rest is dropped and the last line ends in an ellipsis.
QStringList wrapText(const QString &text, const QFont &font, int width, int maxLines)
{
    // With maxLines 0 there is no cap, and the loop runs until the layout runs out of text.
    QStringList out;
    const QFontMetrics fm(font);
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // Widths of zero or below are treated as 1 pixel, so a very narrow column still lays out.
        line.setLineWidth(std::max(1, width));
        // On the last allowed line, the whole remainder goes to elidedText, not just the part that
        // fits. With maxLines 2, the first line is laid out normally and the second holds the
        // rest, cut with an ellipsis.
        if (maxLines > 0 && int(out.size()) == maxLines - 1) {
            const QString rest = text.mid(line.textStart()).trimmed();
            out << fm.elidedText(rest, Qt::ElideRight, std::max(1, width));
            break;
        }
        // Each line is trimmed, so the blank at a break pads neither line.
        out << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return out;
}

// The narrowest width at which `text` takes no more than `lines` lines.
int wrapWidth(const QString &text, const QFont &font, int lines)
{
    // Binary search between 1 pixel and the one-line width plus one, which is taken as fitting.
    // Each probe halves the range while hi stays at a width that fits in the given number of
    // lines.
    int lo = 1;
    int hi = QFontMetrics(font).horizontalAdvance(text) + 1;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (int(wrapText(text, font, mid, 0).size()) <= lines)
            hi = mid;
        else
            lo = mid + 1;
    }
    // Each probe runs a full text layout, so the cost is roughly the log of the text width times
    // the text length.
    return hi;
}

} // namespace

// Paints headings on several lines when the grid asks for more than one.
class GridHeader : public QHeaderView {
public:
    explicit GridHeader(DBGrid *grid) : QHeaderView(Qt::Horizontal, grid), m_grid(grid)
    {
        // As the table view's own header.
        setSectionsClickable(true);
    }

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override
    {
        // One-line headings, and any section past the grid's columns, use the standard painting
        // with the model's caption.
        if (m_grid->HeadLines() <= 1 || logicalIndex >= m_grid->ColumnCount()) {
            QHeaderView::paintSection(painter, rect, logicalIndex);
            return;
        }
        QStyleOptionHeader opt;
        initStyleOption(&opt);
        opt.rect = rect;
        opt.section = logicalIndex;
        // The text is cleared so the style draws only the section's frame and background; the
        // wrapped lines are drawn on top afterwards.
        opt.text.clear();
        // The style may leave the painter clipped to nothing after the section.
        painter->save();
        style()->drawControl(QStyle::CE_Header, &opt, painter, this);
        painter->restore();
        painter->save();
        const QStringList lines = m_grid->headingLines(logicalIndex);
        const int pad = headingPad(this);
        const int alto = fontMetrics().lineSpacing();
        int y = rect.top() + (rect.height() - alto * int(lines.size())) / 2;
        painter->setFont(font());
        painter->setPen(palette().color(QPalette::ButtonText));
        // Only the horizontal part of the header's default alignment is used; each line is centred
        // vertically in its own strip.
        const Qt::Alignment horizontal = defaultAlignment() & Qt::AlignHorizontal_Mask;
        for (const QString &line : lines) {
            painter->drawText(QRect(rect.left() + pad, y, rect.width() - 2 * pad, alto),
                              int(horizontal | Qt::AlignVCenter), line);
            y += alto;
        }
        painter->restore();
    }

private:
    DBGrid *m_grid;
};

class GridModel : public QAbstractTableModel {
public:
    explicit GridModel(DBGrid *grid) : QAbstractTableModel(grid), m_grid(grid) {}

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        // There are no rows without a data source, and child indexes have no rows either, since
        // the model is flat.
        if (parent.isValid() || !m_grid->DataSource())
            return 0;
        return m_grid->DataSource()->rowCount();
    }

    int columnCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : m_grid->ColumnCount();
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid())
            return {};
        // Columns uses at(), so an index past the column list throws; columnCount keeps the view
        // within it.
        const GridColumn &column = m_grid->Columns(index.column());
        switch (role) {
        case Qt::DisplayRole: return column.CellText(index.row());
        case Qt::DecorationRole: {
            // Pictures come only from value items, and only on columns that translate.
            if (!column.Translate())
                return {};
            const ValueItem *item = column.itemFor(column.CellValue(index.row()));
            if (item && !item->Picture.isNull())
                return item->Picture;
            return {};
        }
        case Qt::TextAlignmentRole: return int(column.Alignment());
        default: return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole
            && section < m_grid->ColumnCount())
            return m_grid->Columns(section).Caption();
        // Row selectors carry no numbers: the narrow strip cannot show more than one digit.
        if (orientation == Qt::Vertical && role == Qt::DisplayRole)
            return QString();
        return QAbstractTableModel::headerData(section, orientation, role);
    }

    // A begin/end pair with nothing in between makes views drop every cached row and column and
    // ask again. Callers set m_syncing around it so the resulting change of current index is not
    // taken as the user's.
    void reset()
    {
        beginResetModel();
        endResetModel();
    }

    // Signals every cell of one column plus its heading; with no rows, only the heading is
    // signalled.
    void repaintColumn(int column)
    {
        if (rowCount() > 0)
            emit dataChanged(index(0, column), index(rowCount() - 1, column));
        emit headerDataChanged(Qt::Horizontal, column, column);
    }

private:
    DBGrid *m_grid;
};

// Every property setter ends here, so a change repaints only this column.
void GridColumn::changed()
{
    m_grid->columnChanged(m_index);
}

void GridColumn::setDataField(const QString &field)
{
    m_dataField = field;
    changed();
}

void GridColumn::setCaption(const QString &caption)
{
    m_caption = caption;
    changed();
}

void GridColumn::setNumberFormat(const QString &format)
{
    m_numberFormat = format;
    changed();
}

// Showing or hiding a column changes the room left for the fill and data-widened columns, so they
// are refitted.
void GridColumn::setVisible(bool visible)
{
    m_visible = visible;
    m_grid->setColumnHidden(m_index, !visible);
    m_grid->fitElasticColumns();
}

// Reports the width the grid actually gives the column, which fitElasticColumns may have changed,
// not the stored m_width.
int GridColumn::Width() const
{
    return pixelsToTwips(m_grid->columnWidth(m_index));
}

void GridColumn::setWidth(int twips)
{
    // m_width keeps the base width in pixels; fitElasticColumns never shrinks a data-widened
    // column below it.
    m_width = twipsToPixels(twips);
    m_grid->setColumnWidth(m_index, m_width);
    m_grid->fitElasticColumns();
}

int GridColumn::textWidth(const QString &sample) const
{
    // The cell and the header section pad their text on both sides.
    constexpr int kMargen = 12;
    // The result is the wider of the sample cell text and the heading, plus kMargen. For
    // multi-line headings, the heading width is the narrowest one that wraps into HeadLines lines.
    const int celda = m_grid->fontMetrics().horizontalAdvance(sample);
    const QHeaderView *header = m_grid->horizontalHeader();
    int titulo = m_grid->HeadLines() > 1
                     ? wrapWidth(m_caption, header->font(), m_grid->HeadLines())
                     : header->fontMetrics().horizontalAdvance(
                         QString(m_caption).remove(QLatin1Char('&')));
    // A heading wraps between its words, never inside one.
    for (const QString &palabra : m_caption.split(QLatin1Char(' ')))
        titulo = std::max(titulo, header->fontMetrics().horizontalAdvance(palabra));
    // For example, a 70-pixel sample and a widest heading word of 80 pixels give 80 + 12 = 92
    // pixels.
    return std::max(celda, titulo) + kMargen;
}

// Only ever widens: a column already wider than the text keeps its width, whereas fitTextExactly
// sets the width either way.
void GridColumn::fitText(const QString &sample)
{
    const int ancho = textWidth(sample);
    if (ancho > m_grid->columnWidth(m_index))
        setWidth(pixelsToTwips(ancho));
}

void GridColumn::fitTextExactly(const QString &sample)
{
    // Sets pixels directly, without the twips round trip that setWidth makes.
    m_width = textWidth(sample);
    m_grid->setColumnWidth(m_index, m_width);
    m_grid->fitElasticColumns();
}

void GridColumn::setWidensToData(bool widens)
{
    m_widensToData = widens;
    m_grid->fitElasticColumns();
}

void GridColumn::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    changed();
}

void GridColumn::addValueItem(const QString &value, const QString &displayValue,
                              const QIcon &picture)
{
    m_valueItems.push_back(ValueItem{value, displayValue, picture});
    changed();
}

void GridColumn::clearValueItems()
{
    m_valueItems.clear();
    changed();
}

void GridColumn::setTranslate(bool translate)
{
    m_translate = translate;
    changed();
}

void GridColumn::setShowUnmatched(bool show)
{
    m_showUnmatched = show;
    changed();
}

// Exact text matches are tried over all items before any numeric match, so for the value "06" an
// item "06" wins over an item "6".
const ValueItem *GridColumn::itemFor(const QString &value) const
{
    for (const ValueItem &item : m_valueItems) {
        if (item.Value == value)
            return &item;
    }
    // Codes stored as numbers match their items whatever the zeros: "06" is 6.
    for (const ValueItem &item : m_valueItems) {
        if (sameValue(item.Value, value))
            return &item;
    }
    return nullptr;
}

QString GridColumn::CellValue(int row) const
{
    const DataControl *data = m_grid->DataSource();
    const int field = m_grid->fieldOf(m_index);
    // Returns empty text when there is no data source, the DataField names no field, the row is
    // outside the rows read, or the value is null.
    if (!data || field < 0 || row < 0 || row >= data->rowCount())
        return QString();
    const dao::Value &v = data->value(row, field);
    if (v.isNull())
        return QString();
    // Date fields go through dateText; every other type uses the value's own string form.
    if (data->fieldType(field) == dao::FieldType::Date)
        return dateText(v.toString());
    return QString::fromStdString(v.toString());
}

QString GridColumn::CellText(int row) const
{
    QString value = CellValue(row);
    if (m_translate && !m_valueItems.empty()) {
        if (const ValueItem *item = itemFor(value))
            return item->DisplayValue;
        if (!m_showUnmatched)
            return QString();
        return value;
    }
    // The format "FormatText Event", in any letter case, hands the text to FormatText slots
    // instead of formatting it, and whatever value holds after the signal is shown.
    if (m_numberFormat.compare(QLatin1String("FormatText Event"), Qt::CaseInsensitive) == 0) {
        emit m_grid->FormatText(m_index, value);
        return value;
    }
    // Number formats apply only to non-empty text, and a translating column with items never
    // reaches them.
    if (!m_numberFormat.isEmpty() && !value.isEmpty())
        return QString::fromStdString(
            numfmt::Format(value.toStdString(), m_numberFormat.toStdString()));
    return value;
}

// Both read the grid's current row; off the rows, Row is -1 and CellValue returns empty text.
QString GridColumn::Value() const
{
    return CellValue(m_grid->Row());
}

QString GridColumn::Text() const
{
    return CellText(m_grid->Row());
}

DBGrid::DBGrid(QWidget *parent) : QTableView(parent), m_model(new GridModel(this))
{
    setHorizontalHeader(new GridHeader(this));
    setModel(m_model);
    // The grid is read-only: no editing, single whole-row selection, and Tab leaves the grid
    // instead of moving between cells.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setTabKeyNavigation(false);
    setAlternatingRowColors(false);
    // Rows are a fixed 18 pixels high and the row-selector strip is 14 pixels wide; roomForColumns
    // counts rows at this height.
    verticalHeader()->setDefaultSectionSize(18);
    verticalHeader()->setFixedWidth(14);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    trackFocus(this, this);
    takesCharacters(this);
}

DBGrid::~DBGrid() = default;

void DBGrid::setDataSource(DataControl *data)
{
    // Only this grid's connections to the old control are cut. onRefreshed then rebuilds as if the
    // new control had just refreshed, and nullptr empties the grid.
    if (m_data)
        disconnect(m_data, nullptr, this, nullptr);
    m_data = data;
    if (data) {
        connect(data, &DataControl::Refreshed, this, &DBGrid::onRefreshed);
        connect(data, &DataControl::Reposition, this, &DBGrid::onReposition);
        // Clears the pointer if the data control is deleted before the grid, so later reads find
        // no data source.
        connect(data, &QObject::destroyed, this, [this] { m_data = nullptr; });
    }
    onRefreshed();
}

GridColumn &DBGrid::addColumn(const QString &dataField, const QString &caption)
{
    const int index = int(m_columns.size());
    auto column = std::unique_ptr<GridColumn>(new GridColumn(this, index));
    column->m_dataField = dataField;
    // A null caption, the default, takes the field name; an empty but non-null caption stays
    // empty.
    column->m_caption = caption.isNull() ? dataField : caption;
    column->m_width = horizontalHeader()->defaultSectionSize();
    m_columns.push_back(std::move(column));
    m_syncing = true;
    m_model->reset();
    m_syncing = false;
    // Selects the current row again in the rebuilt model.
    syncCurrent();
    return *m_columns.back();
}

void DBGrid::fillWidthWith(int index, int minimumTwips)
{
    if (index < 0 || index >= int(m_columns.size()))
        return;
    // Only one fill column exists at a time, and a later call replaces the earlier one; an
    // out-of-range index leaves the setting as it was.
    m_fill = index;
    m_fillMinimum = twipsToPixels(minimumTwips);
    fitElasticColumns();
}

int DBGrid::roomForColumns() const
{
    // The viewport width left for columns: the grid width minus both frame edges and the
    // row-selector strip.
    int room = width() - 2 * frameWidth() - verticalHeader()->width();
    // Rows taller than the view bring the vertical scroll bar, which takes its width.
    const QHeaderView *header = horizontalHeader();
    // Uses the taller of the header's current height and its size hint.
    const int cabecera = std::max(header->height(), header->sizeHint().height());
    const int filas = m_model->rowCount() * verticalHeader()->defaultSectionSize();
    if (verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff
        && filas > height() - 2 * frameWidth() - cabecera)
        room -= verticalScrollBar()->sizeHint().width();
    return room;
}

void DBGrid::fitElasticColumns()
{
    const QFontMetrics fm = fontMetrics();
    for (int c = 0; c < ColumnCount(); ++c) {
        GridColumn &column = *m_columns[std::size_t(c)];
        // Only the fill column and data-widened columns are sized here; hidden columns are
        // skipped.
        if ((c != m_fill && !column.m_widensToData) || isColumnHidden(c))
            continue;
        // The room is recomputed for each column from the current widths, so a column sized
        // earlier in this loop reduces the room for later ones.
        int room = roomForColumns();
        for (int i = 0; i < ColumnCount(); ++i) {
            if (i != c && !isColumnHidden(i))
                room -= columnWidth(i);
        }
        int ancho = column.m_width;
        if (c == m_fill) {
            // With 600 pixels of room and 450 taken by the other columns, the fill column gets
            // 150, or m_fillMinimum if that is larger.
            ancho = std::max(m_fillMinimum, room);
        } else {
            QString longest;
            // The longest cell is judged by its drawn width in the grid's font, over every row
            // read.
            for (int row = 0; m_data && row < m_data->rowCount(); ++row) {
                const QString text = column.CellText(row);
                if (fm.horizontalAdvance(text) > fm.horizontalAdvance(longest))
                    longest = text;
            }
            // A grid whose columns scroll sideways anyway lets the name show whole.
            const int tope = ancho > room ? INT_MAX : room;
            // Never narrower than m_width; otherwise the column grows to the longest text, capped
            // at the free room unless the base width already exceeds that room.
            ancho = std::max(ancho, std::min(column.textWidth(longest), tope));
        }
        setColumnWidth(c, ancho);
    }
}

void DBGrid::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    // A new size changes the room, so the fill and data-widened columns are refitted.
    fitElasticColumns();
}

void DBGrid::setHeadLines(int lines)
{
    // Values below 1 are taken as 1.
    m_headLines = std::max(1, lines);
    QHeaderView *header = horizontalHeader();
    // The minimum height is the number of lines times the line spacing plus 6 pixels, so 2 lines
    // of 15 pixels give 36; a single line removes the minimum.
    const int texto = m_headLines * header->fontMetrics().lineSpacing() + 6;
    header->setMinimumHeight(m_headLines > 1 ? texto : 0);
    // Lays out the header and viewport again for the new header height.
    updateGeometries();
    header->viewport()->update();
}

QStringList DBGrid::headingLines(int column) const
{
    if (column < 0 || column >= ColumnCount())
        return {};
    const QHeaderView *header = horizontalHeader();
    // The column width minus the style's header margin on each side, the same padding paintSection
    // uses.
    const int ancho = columnWidth(column) - 2 * headingPad(header);
    return wrapText(Columns(column).Caption(), header->font(), ancho, m_headLines);
}

GridColumn &DBGrid::Columns(int index)
{
    return *m_columns.at(std::size_t(index));
}

const GridColumn &DBGrid::Columns(int index) const
{
    return *m_columns.at(std::size_t(index));
}

// DataField names are tried before captions, both ignoring letter case. The first match wins, and
// nullptr means nothing matched.
GridColumn *DBGrid::Columns(const QString &name)
{
    for (auto &c : m_columns) {
        if (c->DataField().compare(name, Qt::CaseInsensitive) == 0)
            return c.get();
    }
    for (auto &c : m_columns) {
        if (c->Caption().compare(name, Qt::CaseInsensitive) == 0)
            return c.get();
    }
    return nullptr;
}

int DBGrid::fieldOf(int column) const
{
    if (!m_data || column < 0 || column >= ColumnCount())
        return -1;
    // The field is looked up by name on every call, so it follows a Refresh that puts the fields
    // in a different order.
    return m_data->fieldIndex(m_columns[std::size_t(column)]->DataField());
}

int DBGrid::Row() const
{
    return m_data ? m_data->currentRow() : -1;
}

// Only repaints; the rows are not read again, unlike DataControl::Refresh.
void DBGrid::Refresh()
{
    viewport()->update();
    horizontalHeader()->viewport()->update();
}

void DBGrid::columnChanged(int index)
{
    m_model->repaintColumn(index);
}

void DBGrid::onRefreshed()
{
    // A grid with no columns of its own takes one per field, in field order, on the first refresh
    // that brings fields.
    if (m_data && m_columns.empty()) {
        for (const std::string &name : m_data->fieldNames())
            addColumn(QString::fromStdString(name));
    }
    // m_row still holds the row from before the refresh; Row() after the reset gives the new one.
    const int lastRow = m_row;
    m_syncing = true;
    m_model->reset();
    m_syncing = false;
    fitElasticColumns();
    m_row = Row();
    syncCurrent();
    // A new set of rows is a new current row, even at the same position.
    if (m_row >= 0 || lastRow >= 0)
        emit RowColChange(lastRow, m_col);
}

void DBGrid::onReposition()
{
    const int row = Row();
    // A move that ends on the row the grid already shows raises no RowColChange.
    if (row == m_row)
        return;
    const int lastRow = m_row;
    m_row = row;
    syncCurrent();
    emit RowColChange(lastRow, m_col);
}

void DBGrid::syncCurrent()
{
    m_syncing = true;
    // A row outside the model, including -1 from an empty recordset or one off its rows, clears
    // both the selection and the current index.
    if (m_row >= 0 && m_row < m_model->rowCount()) {
        const QModelIndex index = m_model->index(m_row, m_col);
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect
                                                     | QItemSelectionModel::Rows);
        scrollTo(index);
    } else {
        selectionModel()->clearSelection();
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
    m_syncing = false;
}

void DBGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    // Changes the grid makes itself (m_syncing) and invalid indexes are ignored, so only the
    // user's moves reach the data control.
    if (m_syncing || !current.isValid())
        return;
    const int lastRow = m_row;
    const int lastCol = m_col;
    m_col = current.column();
    if (m_data && current.row() != m_row) {
        m_syncing = true;
        // m_row is then read back from the data control rather than taken from the view.
        m_data->setCurrentRow(current.row());
        m_syncing = false;
    }
    m_row = Row();
    // A move to another column within the same row also raises RowColChange, with the old row and
    // column.
    if (m_row != lastRow || m_col != lastCol)
        emit RowColChange(lastRow, lastCol);
}

void DBGrid::keyPressEvent(QKeyEvent *event)
{
    // sysKeyCode gives 0 for keys it has no code for, and those skip KeyDown.
    int keyCode = sysKeyCode(event);
    if (keyCode != 0) {
        emit KeyDown(keyCode, sysShiftState(event->modifiers()));
        // A zero code after the signal means a slot took the key, so nothing else handles it.
        if (keyCode == 0) {
            event->accept();
            return;
        }
    }
    // Enter goes to the window's default button first; it becomes a KeyPress of 13 only when
    // pressDefaultButton reports that no button was pressed.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && pressDefaultButton(this)) {
        event->accept();
        return;
    }
    const QString text = event->text();
    int keyAscii = 0;
    // Enter and Esc map to 13 and 27, and other keys map to their single printable character. Any
    // of these is consumed after KeyPress, so arrows and paging keys reach QTableView but typed
    // letters do not.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        keyAscii = 13;
    else if (event->key() == Qt::Key_Escape)
        keyAscii = 27;
    else if (text.size() == 1 && text.at(0).isPrint())
        keyAscii = text.at(0).unicode();
    if (keyAscii != 0) {
        emit KeyPress(keyAscii);
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void DBGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The view handles the click before DblClick fires.
    QTableView::mouseDoubleClickEvent(event);
    emit DblClick();
}

void DBGrid::mouseReleaseEvent(QMouseEvent *event)
{
    QTableView::mouseReleaseEvent(event);
    // Click fires only for the left button, after the view has updated the current cell.
    if (event->button() == Qt::LeftButton)
        emit Click();
}

} // namespace controls
