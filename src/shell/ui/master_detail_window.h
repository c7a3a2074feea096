#pragma once

#include "shell/ui/data_entry_window.h"

class QStandardItemModel;
class QTableView;

namespace qelvan::shell::ui {

// The rows of a detail table that belong to a master row.
struct DetailDef {
    QString table;
    QString link; // the detail column holding the master's key
    QList<FieldDef> fields; // edited in the detail grid
    QString orderBy;
};

// A data-entry window whose details page also edits the master's detail rows
// in a grid with a new-row line. Saving the master replaces its detail rows
// in the same transaction. Derived windows check the details in beforePost
// through detailRows().
class MasterDetailWindow : public DataEntryWindow {
    Q_OBJECT

public:
    MasterDetailWindow(db::Database& db, EntityDef master, DetailDef detail, QWidget* parent = nullptr);

    QTableView* detailGrid() const { return grid_; }
    // The detail rows as the grid holds them now.
    QList<Record> detailRows() const;
    void addDetailRow(const Record& values = {});
    void removeDetailRow(int row);

protected:
    void beforeInsert(Record& record) override;
    void beforeEdit(Record& record) override;
    void save(Record& record) override;

private:
    void loadDetails(const QVariant& key);

    DetailDef detail_;
    QStandardItemModel* model_ = nullptr;
    QTableView* grid_ = nullptr;
};

} // namespace qelvan::shell::ui
