/*
 * Builds an editable grid of detail rows on the window's second page, backed by a
 * QStandardItemModel whose columns follow detailFields_ one to one. Choice columns keep their key
 * under kKeyRole and their text for display; DetailDelegate and setItem write both together, and
 * detailRows turns the model back into records. choices_ must be filled by loadChoices before rows
 * are added, because setItem and the delegate look keys up in it. beforeInsert and beforeEdit
 * reload the rows for the master key, and save passes master and rows to the detail service along
 * with whether the window is inserting.
 */
#include "forms/master_detail_window.h"

#include "core/user_error.h"
#include "db/database.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace qelvan::forms {

namespace {

// Choice cells keep their key under this role beside the shown text, so detailRows reads the key
// and never the text.
constexpr int kKeyRole = Qt::UserRole + 1; // the key of a look-up or option cell

bool isChoice(const FieldDef& f)
{
    return f.kind == FieldKind::Lookup || f.kind == FieldKind::Options;
}

// A masked box never typed into holds only the mask's separators (":").
bool onlySeparators(const QString& text)
{
    // Empty text has no letter or digit either, so it also counts as only separators.
    for (const QChar c : text)
        if (c.isLetterOrNumber())
            return false;
    return true;
}

// Look-up and option cells are chosen from a list; masked cells typed into
// their mask.
class DetailDelegate : public QStyledItemDelegate {
public:
    // The delegate keeps references to the window's field list and choice map, not copies, so a
    // list reloaded by loadChoices is used by the next editor it creates.
    DetailDelegate(
        const QList<FieldDef>& fields, const QMap<QString, QList<services::Choice>>& choices, QObject* parent)
        : QStyledItemDelegate(parent)
        , fields_(fields)
        , choices_(choices)
    {
    }

    QWidget* createEditor(
        QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The column index picks the field, which relies on model columns matching detailFields_
        // in order, as the constructor sets them up.
        const FieldDef& f = fields_[index.column()];
        if (isChoice(f)) {
            auto* box = new QComboBox(parent);
            // Each combo entry carries the choice id as its data, which setModelData copies into
            // kKeyRole.
            for (const services::Choice& c : choices_.value(f.column))
                box->addItem(c.text, c.id);
            return box;
        }
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        // Only masked line editors are changed; they are set left to right so the mask's fields
        // keep their typed order whatever the window's direction.
        if (auto* line = qobject_cast<QLineEdit*>(editor); line && !f.inputMask.isEmpty()) {
            line->setLayoutDirection(Qt::LeftToRight);
            line->setInputMask(f.inputMask);
        }
        return editor;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        if (auto* box = qobject_cast<QComboBox*>(editor)) {
            const QVariant key = index.data(kKeyRole);
            // A cell without a key leaves the box with no selection; findData also gives -1 when
            // the stored key is not in the current list.
            box->setCurrentIndex(key.isValid() ? box->findData(key) : -1);
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        if (auto* box = qobject_cast<QComboBox*>(editor)) {
            // An index below 0 means nothing is chosen, so a null key is stored and detailRows
            // yields a null value; text and key are written together so the cell shows what it
            // holds.
            model->setData(index, box->currentIndex() < 0 ? QVariant() : box->currentData(), kKeyRole);
            model->setData(index, box->currentText(), Qt::DisplayRole);
            return;
        }
        // A masked editor never typed into holds only separators, such as ":"; it is stored as
        // empty text so detailRows does not save the bare mask.
        if (auto* line = qobject_cast<QLineEdit*>(editor);
            line && !fields_[index.column()].inputMask.isEmpty() && onlySeparators(line->text())) {
            model->setData(index, QString());
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }

private:
    const QList<FieldDef>& fields_;
    const QMap<QString, QList<services::Choice>>& choices_;
};

} // namespace

// Page 1 of pages() is the details page; the grid box is appended to that page's existing layout.
// Both Ctrl+Delete and the remove button remove the current row. loadChoices runs last, once the
// delegate already refers to choices_.
MasterDetailWindow::MasterDetailWindow(std::unique_ptr<services::MasterDetailService> service, FormDef master,
    QList<FieldDef> detailFields, QWidget* parent)
    : DataEntryWindow(std::move(service), std::move(master), parent)
    , detailFields_(std::move(detailFields))
{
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
    grid_->setItemDelegate(new DetailDelegate(detailFields_, choices_, grid_));
    grid_->horizontalHeader()->setStretchLastSection(true);
    // Hidden fields keep their model column, so their values still reach detailRows and can be set
    // through setDetailCell.
    for (int c = 0; c < detailFields_.size(); ++c)
        grid_->setColumnHidden(c, detailFields_[c].kind == FieldKind::Hidden);
    boxLayout->addWidget(grid_);
    auto* removeKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete), grid_);
    // With no current cell the row is -1, which removeDetailRow ignores.
    connect(removeKey, &QShortcut::activated, this, [this] { removeDetailRow(grid_->currentIndex().row()); });
    auto* buttons = new QHBoxLayout;
    auto* add = new QPushButton("رديف جديد", box);
    add->setObjectName("btnAddDetail");
    auto* remove = new QPushButton("حذف رديف", box);
    remove->setObjectName("btnRemoveDetail");
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addStretch();
    boxLayout->addLayout(buttons);
    connect(add, &QPushButton::clicked, this, [this] { insertDetailRow(); });
    connect(remove, &QPushButton::clicked, this, [this] { removeDetailRow(grid_->currentIndex().row()); });
    layout->addWidget(box);
    loadChoices();
}

// Each model row becomes a Record keyed by field column: a choice gives its key (null when unset),
// a check box 1 or 0, an Integer field an int or null for empty text, any other field trimmed
// text. A missing item counts as blank. For example, " 12 " in an Integer column gives 12, while
// "abc" gives 0 from toInt.
QList<Record> MasterDetailWindow::detailRows() const
{
    QList<Record> rows;
    for (int r = 0; r < model_->rowCount(); ++r) {
        Record row;
        for (int c = 0; c < detailFields_.size(); ++c) {
            const QStandardItem* item = model_->item(r, c);
            const FieldDef& f = detailFields_[c];
            if (isChoice(f)) {
                row.insert(f.column, item ? item->data(kKeyRole) : QVariant());
                continue;
            }
            if (f.kind == FieldKind::Bool) {
                row.insert(f.column, item && item->checkState() == Qt::Checked ? 1 : 0);
                continue;
            }
            const QString text = item ? item->text().trimmed() : QString();
            if (f.kind == FieldKind::Integer)
                row.insert(f.column, text.isEmpty() ? QVariant() : QVariant(text.toInt()));
            else
                row.insert(f.column, text);
        }
        rows << row;
    }
    return rows;
}

// Fills one cell from a stored value so that it matches what an edit would leave there;
// setDetailCell and addDetailRow both go through it.
void MasterDetailWindow::setItem(QStandardItem* item, const FieldDef& field, const QVariant& value) const
{
    if (isChoice(field)) {
        QString text;
        QVariant key;
        for (const services::Choice& c : choices_.value(field.column))
            if (!db::IsBlank(value) && c.id.toString() == value.toString()) {
                text = c.text;
                key = c.id;
            }
        item->setData(key, kKeyRole);
        item->setText(text);
        return;
    }
    if (field.kind == FieldKind::Bool) {
        item->setCheckable(true);
        // A check-box cell gets no text editor; only its check state carries the value.
        item->setEditable(false);
        // The text "true" covers a value stored as text, whose toInt() is 0.
        item->setCheckState(value.toInt() != 0 || value.toString() == "true" ? Qt::Checked : Qt::Unchecked);
        return;
    }
    // A masked value holding only separators is shown empty, matching what setModelData stores for
    // an untouched masked editor.
    item->setText(value.isNull() || (!field.inputMask.isEmpty() && onlySeparators(value.toString()))
            ? QString()
            : value.toString());
}

void MasterDetailWindow::addDetailRow(const Record& values)
{
    // One item is made per field, so every column of the new row has an item; a column missing
    // from the record passes a default QVariant to setItem.
    QList<QStandardItem*> items;
    for (const FieldDef& f : detailFields_) {
        auto* item = new QStandardItem;
        setItem(item, f, values.value(f.column));
        items << item;
    }
    model_->appendRow(items);
}

bool MasterDetailWindow::insertDetailRow()
{
    if (!beforeDetailInsert())
        return false;
    addDetailRow();
    // Typing goes into the new row, not to the button again.
    int first = 0;
    // Skips hidden and check-box columns to land on the first typed column, stopping at the last
    // column so the index stays in range. Example: fields [Hidden id, Bool active, Text name] give
    // first = 2.
    while (first < detailFields_.size() - 1
        && (grid_->isColumnHidden(first) || detailFields_[first].kind == FieldKind::Bool))
        ++first;
    const QModelIndex at = model_->index(model_->rowCount() - 1, first);
    grid_->setCurrentIndex(at);
    grid_->setFocus();
    return true;
}

int MasterDetailWindow::detailColumn(const QString& column) const
{
    for (int c = 0; c < detailFields_.size(); ++c)
        if (detailFields_[c].column == column)
            return c;
    return -1;
}

void MasterDetailWindow::setDetailCell(int row, const QString& column, const QVariant& value)
{
    // Unknown columns and rows out of range are ignored; a missing item is created first so
    // setItem always has one to fill.
    const int c = detailColumn(column);
    if (c < 0 || row < 0 || row >= model_->rowCount())
        return;
    if (!model_->item(row, c))
        model_->setItem(row, c, new QStandardItem);
    setItem(model_->item(row, c), detailFields_[c], value);
}

void MasterDetailWindow::removeDetailRow(int row)
{
    if (row >= 0 && row < model_->rowCount())
        model_->removeRow(row);
}

services::MasterDetailService& MasterDetailWindow::detailService() const
{
    return static_cast<services::MasterDetailService&>(service());
}

// Option fields get ids 0, 1, 2... in the order of f.options, so an option is stored by its index.
// Look-up fields are read from the database; on a UserError the message is shown and the field's
// list is replaced by an empty one. Other fields get no entry.
void MasterDetailWindow::loadChoices()
{
    for (const FieldDef& f : detailFields_) {
        QList<services::Choice> choices;
        if (f.kind == FieldKind::Options) {
            for (int i = 0; i < f.options.size(); ++i)
                choices << services::Choice{i, f.options[i]};
        } else if (f.kind == FieldKind::Lookup) {
            try {
                choices = services::LoadChoices(service().database(), f.lookup);
            } catch (const UserError& e) {
                showMessage(QString::fromStdString(e.fullText()));
            }
        } else {
            continue;
        }
        choices_.insert(f.column, choices);
    }
}

void MasterDetailWindow::loadDetails(const QVariant& key)
{
    // Choices are reloaded first so the rows added below find current look-up texts; every
    // existing row is then replaced by the rows the service returns for the key.
    loadChoices();
    model_->removeRows(0, model_->rowCount());
    for (const Record& r : detailService().loadDetails(key))
        addDetailRow(r);
}

void MasterDetailWindow::beforeInsert(Record& record)
{
    // A new master has no key yet, so a null key is passed.
    loadDetails(QVariant());
    Q_UNUSED(record);
}

void MasterDetailWindow::beforeEdit(Record& record)
{
    // The key column named by the service's table picks the master's rows.
    loadDetails(record.value(service().table().key));
}

void MasterDetailWindow::save(Record& record)
{
    // Whether the window is inserting tells the service if the master is new.
    detailService().save(record, detailRows(), mode() == Inserting);
}

} // namespace qelvan::forms
