#include "shell/ui/master_detail_window.h"

#include "db/batch_insert.h"
#include "db/database.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace qelvan::shell::ui {

MasterDetailWindow::MasterDetailWindow(db::Database& db, EntityDef master, DetailDef detail, QWidget* parent)
    : DataEntryWindow(db, std::move(master), parent)
    , detail_(std::move(detail))
{
    QWidget* details = pages()->widget(1);
    auto* layout = qobject_cast<QLayout*>(details->layout());
    auto* box = new QWidget(details);
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    model_ = new QStandardItemModel(this);
    QStringList headers;
    for (const FieldDef& f : detail_.fields)
        headers << f.caption;
    model_->setHorizontalHeaderLabels(headers);
    grid_ = new QTableView(box);
    grid_->setObjectName("DetailGrid");
    grid_->setModel(model_);
    grid_->horizontalHeader()->setStretchLastSection(true);
    boxLayout->addWidget(grid_);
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
    for (int r = 0; r < model_->rowCount(); ++r) {
        Record row;
        for (int c = 0; c < detail_.fields.size(); ++c) {
            const QString text = model_->item(r, c) ? model_->item(r, c)->text().trimmed() : QString();
            const FieldDef& f = detail_.fields[c];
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
    for (const FieldDef& f : detail_.fields)
        items << new QStandardItem(values.value(f.column).toString());
    model_->appendRow(items);
}

void MasterDetailWindow::removeDetailRow(int row)
{
    if (row >= 0 && row < model_->rowCount())
        model_->removeRow(row);
}

void MasterDetailWindow::loadDetails(const QVariant& key)
{
    model_->removeRows(0, model_->rowCount());
    if (!key.isValid() || key.isNull())
        return;
    QStringList columns;
    for (const FieldDef& f : detail_.fields)
        columns << f.column;
    QSqlQuery q = repository().database().prepare("SELECT " + columns.join(", ") + " FROM " + detail_.table
        + " WHERE " + detail_.link + " = ?"
        + (detail_.orderBy.isEmpty() ? QString() : " ORDER BY " + detail_.orderBy));
    q.addBindValue(key);
    db::Database::run(q);
    while (q.next()) {
        Record r;
        for (int i = 0; i < columns.size(); ++i)
            r.insert(columns[i], q.value(i));
        addDetailRow(r);
    }
}

void MasterDetailWindow::beforeInsert(Record& record)
{
    loadDetails(QVariant());
    Q_UNUSED(record);
}

void MasterDetailWindow::beforeEdit(Record& record)
{
    loadDetails(record.value(repository().entity().key));
}

void MasterDetailWindow::save(Record& record)
{
    db::Database& db = repository().database();
    const QList<Record> rows = detailRows();
    db::Transaction tx(db);
    // The master's own save commits nothing apart: one transaction holds both.
    if (mode() == Inserting)
        record.insert(repository().entity().key, repository().insert(record));
    else
        repository().update(record);
    const QVariant key = record.value(repository().entity().key);
    QSqlQuery clear = db.prepare("DELETE FROM " + detail_.table + " WHERE " + detail_.link + " = ?");
    clear.addBindValue(key);
    db::Database::run(clear);
    QStringList columns{detail_.link};
    for (const FieldDef& f : detail_.fields)
        columns << f.column;
    db::BatchInsert insert(db, detail_.table, columns);
    for (const Record& r : rows) {
        QVariantList values{key};
        for (const FieldDef& f : detail_.fields)
            values << r.value(f.column);
        insert.add(values);
    }
    insert.flush();
    tx.commit();
}

} // namespace qelvan::shell::ui
