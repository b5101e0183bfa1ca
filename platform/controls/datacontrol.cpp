/*
 * Refresh uses the control's own database or else the process-wide one, and opens the record
 * source as a snapshot when read-only or as a dynaset otherwise. readRows then copies every row
 * into memory, and the recordset is wrapped in a BoundRecordset whose callback emits Reposition
 * after each move or change. Refreshed tells bound grids to reread the copied rows; Close drops
 * both the recordset and the copy and also emits Refreshed.
 */
#include "platform/controls/datacontrol.h"

namespace controls {

namespace {
// Used by every DataControl that has no database of its own. It is not owned here, and after
// setSharedDatabase(nullptr) such controls throw on Refresh.
dao::Database *g_sharedDatabase = nullptr;
}

BoundRecordset::BoundRecordset(std::unique_ptr<dao::Recordset> inner, std::function<void()> moved)
    : m_inner(std::move(inner))
    , m_moved(std::move(moved))
{}

// Every move, Update and Delete calls the callback after the inner recordset has acted; if the
// inner call throws, the callback is skipped.
void BoundRecordset::MoveFirst()
{
    m_inner->MoveFirst();
    m_moved();
}

void BoundRecordset::MoveLast()
{
    m_inner->MoveLast();
    m_moved();
}

void BoundRecordset::MoveNext()
{
    m_inner->MoveNext();
    m_moved();
}

void BoundRecordset::MovePrevious()
{
    m_inner->MovePrevious();
    m_moved();
}

void BoundRecordset::setAbsolutePosition(int position)
{
    m_inner->setAbsolutePosition(position);
    m_moved();
}

void BoundRecordset::Update()
{
    m_inner->Update();
    m_moved();
}

void BoundRecordset::Delete()
{
    m_inner->Delete();
    m_moved();
}

DataControl::DataControl(QWidget *parent) : QWidget(parent)
{
    // The screens keep their data controls out of sight.
    setVisible(false);
}

DataControl::~DataControl() = default;

void DataControl::setSharedDatabase(dao::Database *database)
{
    g_sharedDatabase = database;
}

dao::Database *DataControl::sharedDatabase()
{
    return g_sharedDatabase;
}

void DataControl::setRecordSource(const QString &sql, const dao::Params &params)
{
    m_recordSource = sql;
    m_params = params;
}

void DataControl::Refresh()
{
    dao::Database *db = m_database ? m_database : g_sharedDatabase;
    if (!db)
        throw dao::DaoError(dao::errCouldNotOpen, "No hay una base de datos abierta.");
    const std::string sql = m_recordSource.toStdString();
    std::unique_ptr<dao::Recordset> rs = db->OpenRecordset(
        sql, m_params, m_readOnly ? dao::RecordsetType::Snapshot : dao::RecordsetType::Dynaset);
    // readRows runs on the bare recordset before it is wrapped, so its own MoveFirst and MoveNext
    // calls emit no Reposition.
    readRows(*rs);
    m_recordset = std::make_unique<BoundRecordset>(std::move(rs), [this] { emit Reposition(); });
    emit Refreshed();
}

void DataControl::readRows(dao::Recordset &rs)
{
    m_fieldNames.clear();
    m_fieldTypes.clear();
    m_rows.clear();
    const int fields = rs.fieldCount();
    for (int i = 0; i < fields; ++i) {
        m_fieldNames.push_back(rs.fieldName(i));
        m_fieldTypes.push_back(rs.fieldType(i));
    }
    // EOF and BOF both true means an empty result: the field names are kept, but there are no
    // rows.
    if (rs.EOF_() && rs.BOF_())
        return;
    rs.MoveFirst();
    while (!rs.EOF_()) {
        std::vector<dao::Value> row;
        row.reserve(std::size_t(fields));
        for (int i = 0; i < fields; ++i)
            row.push_back(rs.field(i));
        m_rows.push_back(std::move(row));
        rs.MoveNext();
    }
    // Leaves the recordset on its first row, so the caller of Refresh finds it there.
    rs.MoveFirst();
}

int DataControl::fieldIndex(const QString &name) const
{
    for (std::size_t i = 0; i < m_fieldNames.size(); ++i) {
        // The comparison ignores case and the first match wins, so fields "Name" and "NAME" both
        // resolve to the earlier one.
        if (QString::fromStdString(m_fieldNames[i]).compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

int DataControl::currentRow() const
{
    if (!m_recordset || m_rows.empty())
        return -1;
    if (m_recordset->EOF_() || m_recordset->BOF_())
        return -1;
    return m_recordset->AbsolutePosition();
}

void DataControl::setCurrentRow(int row)
{
    if (!m_recordset || row < 0 || row >= rowCount())
        return;
    // Skipping the move when the recordset is already on the row avoids a Reposition for no
    // change.
    if (currentRow() == row)
        return;
    m_recordset->setAbsolutePosition(row);
}

void DataControl::Close()
{
    if (m_recordset)
        m_recordset->Close();
    m_recordset.reset();
    m_rows.clear();
    m_fieldNames.clear();
    m_fieldTypes.clear();
    emit Refreshed();
}

} // namespace controls
