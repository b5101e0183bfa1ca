#pragma once
// The data control: runs its record source on a database and holds the resulting rows for
// the grids bound to it. Its recordset is the one the screens move (EOF, MoveLast,
// MoveFirst, RecordCount, AbsolutePosition); the bound grids follow its current row.
// Values in the record source travel as bound parameters.

#include "platform/dao/dao.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace controls {

class DataControl;

// A recordset that tells its data control where it stands.
class BoundRecordset : public dao::Recordset {
public:
    BoundRecordset(std::unique_ptr<dao::Recordset> inner, std::function<void()> moved);

    bool EOF_() const override { return m_inner->EOF_(); }
    bool BOF_() const override { return m_inner->BOF_(); }
    void MoveFirst() override;
    void MoveLast() override;
    void MoveNext() override;
    void MovePrevious() override;
    int RecordCount() const override { return m_inner->RecordCount(); }
    int AbsolutePosition() const override { return m_inner->AbsolutePosition(); }
    void setAbsolutePosition(int position) override;
    int fieldCount() const override { return m_inner->fieldCount(); }
    std::string fieldName(int index) const override { return m_inner->fieldName(index); }
    dao::FieldType fieldType(int index) const override { return m_inner->fieldType(index); }
    int fieldSize(int index) const override { return m_inner->fieldSize(index); }
    int fieldIndex(std::string_view name) const override { return m_inner->fieldIndex(name); }
    dao::Value field(int index) const override { return m_inner->field(index); }
    void AddNew() override { m_inner->AddNew(); }
    void Edit() override { m_inner->Edit(); }
    void setField(int index, const dao::Value &value) override { m_inner->setField(index, value); }
    void Update() override;
    void CancelUpdate() override { m_inner->CancelUpdate(); }
    void Delete() override;
    void Close() override { m_inner->Close(); }

private:
    std::unique_ptr<dao::Recordset> m_inner;
    std::function<void()> m_moved;
};

class DataControl : public QWidget {
    Q_OBJECT
public:
    explicit DataControl(QWidget *parent = nullptr);
    ~DataControl() override;

    // The database the control reads; without one it reads the shared database that the
    // program registered.
    void setDatabase(dao::Database *database) { m_database = database; }
    static void setSharedDatabase(dao::Database *database);
    static dao::Database *sharedDatabase();

    void setDatabaseName(const QString &name) { m_databaseName = name; }
    QString RecordSource() const { return m_recordSource; }
    void setRecordSource(const QString &sql, const dao::Params &params = {});
    bool ReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }

    // Runs the record source again; the recordset stands on its first row. A failing
    // statement raises its DaoError to the caller.
    void Refresh();
    // Nullptr before the first Refresh.
    BoundRecordset *Recordset() const { return m_recordset.get(); }
    // Lets go of the recordset.
    void Close();

    // The rows as read by the last Refresh, for the bound grids.
    int rowCount() const { return int(m_rows.size()); }
    const std::vector<std::string> &fieldNames() const { return m_fieldNames; }
    dao::FieldType fieldType(int column) const { return m_fieldTypes.at(column); }
    int fieldIndex(const QString &name) const; // -1 when absent
    const dao::Value &value(int row, int column) const { return m_rows.at(row).at(column); }
    // Current row, -1 off the rows.
    int currentRow() const;
    void setCurrentRow(int row);

signals:
    void Refreshed();
    void Reposition();

private:
    void readRows(dao::Recordset &rs);

    dao::Database *m_database = nullptr;
    QString m_databaseName;
    QString m_recordSource;
    dao::Params m_params;
    bool m_readOnly = true;
    std::unique_ptr<BoundRecordset> m_recordset;
    std::vector<std::string> m_fieldNames;
    std::vector<dao::FieldType> m_fieldTypes;
    std::vector<std::vector<dao::Value>> m_rows;
};

} // namespace controls
