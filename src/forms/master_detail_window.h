#pragma once

#include "forms/data_entry_window.h"

class QStandardItem;
class QStandardItemModel;
class QTableView;

namespace qelvan::forms {

// A data-entry window whose details page also edits the master's detail rows
// in a grid with a new-row line. The service saves the master with its
// detail rows, and checks both, in one transaction.
class MasterDetailWindow : public DataEntryWindow {
    Q_OBJECT

public:
    // `detailFields` are the grid's columns, of the service's detail table.
    MasterDetailWindow(std::unique_ptr<services::MasterDetailService> service, FormDef master,
        QList<FieldDef> detailFields, QWidget* parent = nullptr);

    QTableView* detailGrid() const { return grid_; }
    // The detail rows as the grid holds them now.
    QList<Record> detailRows() const;
    void addDetailRow(const Record& values = {});
    void removeDetailRow(int row);
    // A new line at the end of the grid, as its button adds it: only when
    // beforeDetailInsert lets it. True when the line was added.
    bool insertDetailRow();
    // The grid column showing a detail field, -1 when there is none.
    int detailColumn(const QString& column) const;
    // Sets a cell as an edit does: a look-up or an option by its key, a check
    // box by 0 / 1, a typed cell by its text.
    void setDetailCell(int row, const QString& column, const QVariant& value);

protected:
    void beforeInsert(Record& record) override;
    void beforeEdit(Record& record) override;
    void save(Record& record) override;
    // Before a new detail line is added; false stops it.
    virtual bool beforeDetailInsert() { return true; }
    services::MasterDetailService& detailService() const;

private:
    void loadDetails(const QVariant& key);
    void loadChoices();
    void setItem(QStandardItem* item, const FieldDef& field, const QVariant& value) const;

    QList<FieldDef> detailFields_;
    QMap<QString, QList<services::Choice>> choices_;
    QStandardItemModel* model_ = nullptr;
    QTableView* grid_ = nullptr;
};

} // namespace qelvan::forms
