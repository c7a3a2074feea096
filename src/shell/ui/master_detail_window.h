#pragma once

#include "shell/ui/data_entry_window.h"

class QStandardItemModel;
class QTableView;

namespace qelvan::shell::ui {

// A data-entry window whose details page also edits the master's detail rows
// in a grid with a new-row line. The service saves the master with its
// detail rows, and checks both, in one transaction.
class MasterDetailWindow : public DataEntryWindow {
    Q_OBJECT

public:
    // `detailFields` are the grid's columns, of the service's detail table.
    MasterDetailWindow(std::unique_ptr<masterdata::MasterDetailService> service, FormDef master,
        QList<FieldDef> detailFields, QWidget* parent = nullptr);

    QTableView* detailGrid() const { return grid_; }
    // The detail rows as the grid holds them now.
    QList<Record> detailRows() const;
    void addDetailRow(const Record& values = {});
    void removeDetailRow(int row);

protected:
    void beforeInsert(Record& record) override;
    void beforeEdit(Record& record) override;
    void save(Record& record) override;
    masterdata::MasterDetailService& detailService() const;

private:
    void loadDetails(const QVariant& key);

    QList<FieldDef> detailFields_;
    QStandardItemModel* model_ = nullptr;
    QTableView* grid_ = nullptr;
};

} // namespace qelvan::shell::ui
