/*
 * Adds a grid of detail rows to the data-entry window's details page. Grid columns follow
 * detailFields_ in order, and Hidden fields stay in the model but are not shown. beforeInsert
 * empties the grid and beforeEdit reloads it for the record's key. save hands the master record
 * and the rows read back from the grid to the master-detail service in one call.
 */
#include "shell/ui/master_detail_window.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QShortcut>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace qelvan::shell::ui {

MasterDetailWindow::MasterDetailWindow(std::unique_ptr<masterdata::MasterDetailService> service,
    FormDef master, QList<FieldDef> detailFields, QWidget* parent)
    : DataEntryWindow(std::move(service), std::move(master), parent)
    , detailFields_(std::move(detailFields))
{
    // Page 1 is the details page built by the base window; the box is appended to its existing
    // layout.
    QWidget* details = pages()->widget(1);
    auto* layout = qobject_cast<QLayout*>(details->layout());
    auto* box = new QWidget(details);
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    model_ = new QStandardItemModel(this);
    QStringList headers;
    for (const FieldDef& f : detailFields_)
        headers << f.caption;
    model_->setHorizontalHeaderLabels(headers);
    grid_ = new QTableView(box);
    grid_->setObjectName("DetailGrid");
    grid_->setModel(model_);
    grid_->horizontalHeader()->setStretchLastSection(true);
    for (int c = 0; c < detailFields_.size(); ++c)
        grid_->setColumnHidden(c, detailFields_[c].kind == FieldKind::Hidden);
    boxLayout->addWidget(grid_);
    // Same as the remove button: it removes the current row, and with no current index the row is
    // -1, which removeDetailRow ignores.
    auto* removeKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete), grid_);
    connect(removeKey, &QShortcut::activated, this, [this] { removeDetailRow(grid_->currentIndex().row()); });
    auto* buttons = new QHBoxLayout;
    auto* add = new QPushButton("رديف جديد", box);
    auto* remove = new QPushButton("حذف رديف", box);
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addStretch();
    boxLayout->addLayout(buttons);
    connect(add, &QPushButton::clicked, this, [this] { addDetailRow(); });
    connect(remove, &QPushButton::clicked, this, [this] { removeDetailRow(grid_->currentIndex().row()); });
    layout->addWidget(box);
}

QList<Record> MasterDetailWindow::detailRows() const
{
    QList<Record> rows;
    // Each row becomes a Record keyed by column, with trimmed text. Integer and Bool cells become
    // ints, and an empty one becomes a null QVariant rather than 0: " 7 " gives 7, "" gives null,
    // and non-numeric text gives 0 through toInt. A missing item reads as empty.
    for (int r = 0; r < model_->rowCount(); ++r) {
        Record row;
        for (int c = 0; c < detailFields_.size(); ++c) {
            const QString text = model_->item(r, c) ? model_->item(r, c)->text().trimmed() : QString();
            const FieldDef& f = detailFields_[c];
            if (f.kind == FieldKind::Integer || f.kind == FieldKind::Bool)
                row.insert(f.column, text.isEmpty() ? QVariant() : QVariant(text.toInt()));
            else
                row.insert(f.column, text);
        }
        rows << row;
    }
    return rows;
}

void MasterDetailWindow::addDetailRow(const Record& values)
{
    QList<QStandardItem*> items;
    // One cell per field, in field order; a column absent from values gives an empty cell.
    for (const FieldDef& f : detailFields_)
        items << new QStandardItem(values.value(f.column).toString());
    model_->appendRow(items);
}

void MasterDetailWindow::removeDetailRow(int row)
{
    if (row >= 0 && row < model_->rowCount())
        model_->removeRow(row);
}

masterdata::MasterDetailService& MasterDetailWindow::detailService() const
{
    return static_cast<masterdata::MasterDetailService&>(service());
}

void MasterDetailWindow::loadDetails(const QVariant& key)
{
    // Cleared first so no row of the previous record remains.
    model_->removeRows(0, model_->rowCount());
    for (const Record& r : detailService().loadDetails(key))
        addDetailRow(r);
}

void MasterDetailWindow::beforeInsert(Record& record)
{
    // A null key drops the previous record's rows; whatever the service returns for a null key
    // fills the grid.
    loadDetails(QVariant());
    Q_UNUSED(record);
}

void MasterDetailWindow::beforeEdit(Record& record)
{
    loadDetails(record.value(service().table().key));
}

void MasterDetailWindow::save(Record& record)
{
    // mode() is still Inserting or Editing here, which tells the service whether the master row is
    // new.
    detailService().save(record, detailRows(), mode() == Inserting);
}

} // namespace qelvan::shell::ui
