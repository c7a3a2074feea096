/*
 * Edits a service's rows in place in a table view. GridModel keeps each row's stored and edited
 * values, plus a trailing empty line that becomes a pending new row once a value is typed into it.
 * GridDelegate opens an editor suited to each field kind and writes its value back through
 * setData, where accepted() normalizes it or refuses it. GridView lets only the current row be
 * edited and hands Enter to the window. GridEditWindow loads rows through the service and posts a
 * changed row when the cursor leaves it, on Enter or the post action, and on close. A refusal
 * either keeps the row current with its edits or, for an UndoingRefusal, drops them; moving_ marks
 * cursor moves the window makes itself so they don't post.
 */
#include "forms/grid_edit_window.h"

#include "core/user_error.h"
#include "db/database.h"
#include "forms/color_box.h"
#include "forms/jalali_date_edit.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QHeaderView>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QScopedValueRollback>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <optional>

namespace qelvan::forms {

namespace {

// Whether two values of a field mean the same: an empty text is no value,
// and a bool is off until set.
bool same(const FieldDef& field, const QVariant& a, const QVariant& b)
{
    // Bools compare by being nonzero, so a null value and 0 both mean off.
    if (field.kind == FieldKind::Bool)
        return (a.toInt() != 0) == (b.toInt() != 0);
    // A blank value matches only another blank one; otherwise values compare as text, so the
    // integer 5 and the string "5" are the same.
    if (db::IsBlank(a) || db::IsBlank(b))
        return db::IsBlank(a) == db::IsBlank(b);
    return a.toString() == b.toString();
}

} // namespace

// The rows as the grid edits them; the line after the last row stands for a
// new one and becomes a pending row when something is typed into it.
class GridModel : public QAbstractTableModel {
public:
    // stored is the row as last loaded or saved (empty for a new row) and values is the row as
    // edited; isNew marks a row the service hasn't saved yet.
    struct Row {
        Record stored;
        Record values;
        bool isNew = false;
    };

    // `shown` holds only the visible fields, while `blank` holds every form column plus the key,
    // all null, and is the starting values of each new row.
    GridModel(QList<FieldDef> shown, Record blank, QObject* parent)
        : QAbstractTableModel(parent)
        , fields(std::move(shown))
        , blank_(std::move(blank))
    {
    }

    const QList<FieldDef> fields;
    // Id and text lists per column for Lookup and Options fields; the window fills them in
    // loadChoices.
    QMap<QString, QList<services::Choice>> choices;
    QList<Row> rows;

    int rowCount(const QModelIndex& parent = {}) const override
    {
        // One more than the rows, for the new-row line at the end.
        return parent.isValid() ? 0 : int(rows.size()) + 1;
    }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : int(fields.size());
    }

    bool isRow(int row) const { return row >= 0 && row < rows.size(); }

    // A new row counts as changed even before anything differs. Only shown fields are compared, so
    // hidden columns never make a row changed.
    bool isChanged(int row) const
    {
        if (!isRow(row))
            return false;
        const Row& r = rows[row];
        if (r.isNew)
            return true;
        for (const FieldDef& f : fields)
            if (!same(f, r.values.value(f.column), r.stored.value(f.column)))
                return true;
        return false;
    }

    // Expects a real row index; the new-row line has no entry in rows.
    bool isBlank(int row) const
    {
        for (const FieldDef& f : fields)
            if (!same(f, rows[row].values.value(f.column), QVariant()))
                return false;
        return true;
    }

    int columnOf(const QString& column) const
    {
        for (int c = 0; c < fields.size(); ++c)
            if (fields[c].column == column)
                return c;
        return -1;
    }

    QVariant value(const QModelIndex& index) const
    {
        return isRow(index.row()) ? rows[index.row()].values.value(fields[index.column()].column)
                                  : QVariant();
    }

    QString shownText(const FieldDef& field, const QVariant& value) const
    {
        if (db::IsBlank(value))
            return {};
        // Ids are matched by their text; an id found in no choice shows as an empty cell.
        if (field.kind == FieldKind::Lookup || field.kind == FieldKind::Options) {
            for (const services::Choice& c : choices.value(field.column))
                if (c.id.toString() == value.toString())
                    return c.text;
            return {};
        }
        // A colour not chosen yet is no colour, not black.
        if (field.kind == FieldKind::Color)
            return value.isNull() ? QString() : ColorBox::nameOf(value.toInt());
        return value.toString();
    }

    // What a cell keeps of a value given to it; nothing when it takes none.
    std::optional<QVariant> accepted(const FieldDef& field, const QVariant& value) const
    {
        switch (field.kind) {
        case FieldKind::Bool: {
            // A check box hands over a check state, a script a bool or its text.
            const bool on = value.typeId() == QMetaType::QString ? value.toBool() : value.toInt() != 0;
            return QVariant(on ? 1 : 0);
        }
        case FieldKind::Integer: {
            if (db::IsBlank(value))
                return QVariant();
            const QString text = value.toString().trimmed();
            bool ok = false;
            const int n = text.toInt(&ok);
            if (!ok || (field.maxLength > 0 && text.size() > field.maxLength))
                return std::nullopt;
            return QVariant(n);
        }
        case FieldKind::Color: {
            if (value.typeId() == QMetaType::QColor)
                return QVariant(ColorBox::fromColor(value.value<QColor>()));
            if (db::IsBlank(value))
                return QVariant();
            bool ok = false;
            const int n = value.toString().toInt(&ok);
            return ok ? std::optional<QVariant>(n) : std::nullopt;
        }
        case FieldKind::Lookup:
        case FieldKind::Options:
            if (db::IsBlank(value))
                return QVariant();
            for (const services::Choice& c : choices.value(field.column))
                if (c.id.toString() == value.toString())
                    return c.id;
            return std::nullopt;
        case FieldKind::JalaliDate: {
            const QString text = value.toString().trimmed();
            return QString(text).remove('/').trimmed().isEmpty() ? QVariant() : QVariant(text);
        }
        default: {
            const QString text = value.toString().trimmed();
            // A masked box never typed into holds only its separators.
            if (!field.inputMask.isEmpty()
                && !std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetterOrNumber(); }))
                return QVariant();
            return QVariant(field.maxLength > 0 ? text.left(field.maxLength) : text);
        }
        }
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid())
            return {};
        const FieldDef& f = fields[index.column()];
        const QVariant v = value(index);
        switch (role) {
        case Qt::DisplayRole:
            // A bool cell shows only its check box, with no text.
            return f.kind == FieldKind::Bool ? QVariant() : QVariant(shownText(f, v));
        case Qt::EditRole:
            return v;
        case Qt::ToolTipRole:
            return f.kind == FieldKind::Color ? QVariant(shownText(f, v)) : QVariant();
        case Qt::CheckStateRole:
            if (f.kind == FieldKind::Bool)
                return int(v.toInt() != 0 ? Qt::Checked : Qt::Unchecked);
            return {};
        default:
            return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        if (orientation == Qt::Horizontal)
            return section < fields.size() ? QVariant(fields[section].caption) : QVariant();
        // The new-row line and rows with changes not yet saved are marked.
        return !isRow(section) ? QString("*") : isChanged(section) ? QString("✎") : QString();
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        if (!index.isValid())
            return Qt::NoItemFlags;
        const Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        const FieldDef& f = fields[index.column()];
        // readOnlyOnEdit locks the column only on stored rows; a new row and the new-row line stay
        // editable.
        if (f.readOnlyOnEdit && isRow(index.row()) && !rows[index.row()].isNew)
            return flags;
        return flags | (f.kind == FieldKind::Bool ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable);
    }

    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        // A write is taken only through the edit or check-state role, and only into a cell whose
        // flags allow it.
        if (!index.isValid() || (role != Qt::EditRole && role != Qt::CheckStateRole)
            || !(flags(index) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)))
            return false;
        const FieldDef& f = fields[index.column()];
        if (role == Qt::CheckStateRole && f.kind != FieldKind::Bool)
            return false;
        const std::optional<QVariant> v = accepted(f, value);
        if (!v)
            return false;
        const int row = index.row();
        // Writing to the new-row line appends a pending row at that index. The insertion is
        // reported one row lower, where the empty line now sits, so the cursor stays on the row
        // being typed into.
        if (!isRow(row)) {
            if (same(f, *v, QVariant()))
                return true; // nothing typed: the line stays empty
            beginInsertRows({}, row + 1, row + 1);
            rows.append(Row{{}, blank_, true});
            endInsertRows();
        }
        // An unchanged value sends no signals, so the row isn't repainted or marked as changed.
        if (same(f, rows[row].values.value(f.column), *v))
            return true;
        rows[row].values.insert(f.column, *v);
        rowChanged(row);
        return true;
    }

    // Both copies start from the loaded record, so no loaded row is changed.
    void reset(const QList<Record>& loaded)
    {
        beginResetModel();
        rows.clear();
        for (const Record& r : loaded)
            rows.append(Row{r, r, false});
        endResetModel();
    }

    // The record is taken as save() left it, so anything the service filled in during the save
    // becomes the stored state too.
    void markStored(int row, const Record& record)
    {
        rows[row] = Row{record, record, false};
        rowChanged(row);
    }

    void revert(int row)
    {
        rows[row].values = rows[row].stored;
        rowChanged(row);
    }

    void removeLine(int row)
    {
        beginRemoveRows({}, row, row);
        rows.removeAt(row);
        endRemoveRows();
    }

private:
    // The vertical header is refreshed as well, so the changed-row mark appears or clears.
    void rowChanged(int row)
    {
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
        emit headerDataChanged(Qt::Vertical, row, row);
    }

    Record blank_;
};

// Editors by field kind; a check box cell has none, a colour cell is painted
// with its colour.
class GridDelegate : public QStyledItemDelegate {
public:
    GridDelegate(const GridModel& model, QObject* parent)
        : QStyledItemDelegate(parent)
        , model_(model)
    {
    }

    // The editor most recently created; the QPointer reads null once that editor is deleted.
    QWidget* openEditor() const { return open_; }

    QWidget* createEditor(
        QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        const FieldDef& f = model_.fields[index.column()];
        // createEditor is const, but connecting and emitting commitData need a non-const delegate.
        auto* self = const_cast<GridDelegate*>(this);
        QWidget* editor = nullptr;
        switch (f.kind) {
        // No editor opens for a bool; the check box toggles it through the check-state role.
        case FieldKind::Bool:
            return nullptr;
        case FieldKind::JalaliDate:
            editor = new JalaliDateEdit(parent);
            break;
        case FieldKind::Lookup:
        case FieldKind::Options:
        case FieldKind::Color: {
            QComboBox* box = f.kind == FieldKind::Color ? new ColorBox(parent) : new QComboBox(parent);
            for (const services::Choice& c : model_.choices.value(f.column))
                box->addItem(c.text, c.id.toString());
            // A choice from the list is taken at once, as a typed cell is on leaving it.
            connect(box, &QComboBox::activated, self, [self, box] { emit self->commitData(box); });
            editor = box;
            break;
        }
        default: {
            auto* line = new QLineEdit(parent);
            if (f.kind == FieldKind::Integer)
                line->setValidator(new QIntValidator(line));
            if (f.maxLength > 0)
                line->setMaxLength(f.maxLength);
            if (!f.inputMask.isEmpty()) {
                line->setLayoutDirection(Qt::LeftToRight);
                line->setInputMask(f.inputMask);
            }
            editor = line;
        }
        }
        open_ = editor;
        return editor;
    }

    void destroyEditor(QWidget* editor, const QModelIndex& index) const override
    {
        if (open_ == editor)
            open_ = nullptr;
        QStyledItemDelegate::destroyEditor(editor, index);
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        const QVariant v = index.data(Qt::EditRole);
        if (auto* date = qobject_cast<JalaliDateEdit*>(editor))
            date->setMaskedText(v.toString());
        else if (auto* color = qobject_cast<ColorBox*>(editor))
            color->setValue(db::IsBlank(v) ? 0xFFFFFF : v.toInt());
        else if (auto* box = qobject_cast<QComboBox*>(editor))
            box->setCurrentIndex(db::IsBlank(v) ? -1 : box->findData(v.toString()));
        else if (auto* line = qobject_cast<QLineEdit*>(editor))
            line->setText(v.toString());
    }

    // Everything goes through setData, so accepted() may still refuse the value; a refused value
    // leaves the cell as it was.
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        QVariant v;
        if (auto* date = qobject_cast<JalaliDateEdit*>(editor))
            v = date->isBlank() ? QVariant() : QVariant(date->text());
        else if (auto* color = qobject_cast<ColorBox*>(editor))
            v = color->value();
        else if (auto* box = qobject_cast<QComboBox*>(editor))
            v = box->currentIndex() < 0 ? QVariant() : box->currentData();
        else if (auto* line = qobject_cast<QLineEdit*>(editor))
            v = line->text();
        model->setData(index, v, Qt::EditRole);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QVariant v = index.data(Qt::EditRole);
        // Only a colour cell with a value gets custom painting; its text is cleared and the colour
        // fills the cell.
        if (model_.fields[index.column()].kind != FieldKind::Color || db::IsBlank(v)) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        opt.text.clear();
        const QWidget* widget = opt.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        // Inset, so a selected row's highlight still shows around the colour.
        painter->fillRect(opt.rect.adjusted(3, 3, -3, -3), ColorBox::toColor(v.toInt()));
    }

private:
    const GridModel& model_;
    mutable QPointer<QWidget> open_;
};

class GridView : public QTableView {
public:
    using QTableView::edit;
    using QTableView::QTableView;

    GridDelegate* delegate = nullptr;
    std::function<bool()> enterPressed; // true when it took the key

    // Ends an open cell editor, keeping or dropping what it holds.
    void commitEditor()
    {
        if (QWidget* editor = openEditor()) {
            commitData(editor);
            closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
    }
    void dropEditor()
    {
        if (QWidget* editor = openEditor())
            closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
    }

protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override
    {
        // Only the current row is edited: a refused row keeps the cursor
        // even when a double click landed on another one.
        if (index.isValid() && currentIndex().isValid() && index.row() != currentIndex().row())
            return false;
        return QTableView::edit(index, trigger, event);
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        // While a cell is being edited, Enter belongs to the editor, and ending the edit with it
        // reaches postRow through closeEditor. Otherwise enterPressed may take the key, and if it
        // doesn't the view handles it as usual.
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && state() != EditingState
            && enterPressed())
            return;
        QTableView::keyPressEvent(event);
    }

private:
    // Only in the editing state is the delegate's last editor taken to be the open one.
    QWidget* openEditor() const { return state() == EditingState ? delegate->openEditor() : nullptr; }
};

GridEditWindow::GridEditWindow(std::unique_ptr<services::TableService> service, FormDef form, QWidget* parent)
    : QWidget(parent)
    , service_(std::move(service))
    , form_(std::move(form))
{
    setWindowTitle(form_.title);
    setLayoutDirection(Qt::RightToLeft);
    setAttribute(Qt::WA_DeleteOnClose);

    // Hidden and password fields get no column, but blank still carries them, so new rows hold
    // every form column.
    QList<FieldDef> shown;
    Record blank{{service_->table().key, QVariant()}};
    for (const FieldDef& f : form_.fields) {
        blank.insert(f.column, QVariant());
        if (f.kind != FieldKind::Hidden && f.kind != FieldKind::Password)
            shown << f;
    }
    model_ = new GridModel(shown, blank, this);

    auto* layout = new QVBoxLayout(this);
    auto* bar = new QToolBar(this);
    bar->setObjectName("GridToolBar");
    layout->addWidget(bar, 0, Qt::AlignRight | Qt::AlignAbsolute);
    grid_ = new GridView(this);
    grid_->setObjectName("cxGrid1");
    grid_->setModel(model_);
    auto* delegate = new GridDelegate(*model_, grid_);
    grid_->delegate = delegate;
    grid_->setItemDelegate(delegate);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Any key typed on a cell starts editing it, which is how the new-row line gets its first
    // value.
    grid_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked
        | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    grid_->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(grid_);
    buildActions(bar);

    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
        &GridEditWindow::onCurrentRowChanged);
    // The delegate asks to submit only when Enter ends an edit.
    connect(delegate, &QAbstractItemDelegate::closeEditor, this,
        [this](QWidget*, QAbstractItemDelegate::EndEditHint hint) {
            if (hint == QAbstractItemDelegate::SubmitModelCache)
                postRow();
        });
    connect(model_, &QAbstractItemModel::rowsInserted, this, &GridEditWindow::updateActions);
    connect(model_, &QAbstractItemModel::rowsRemoved, this, &GridEditWindow::updateActions);
    // An unchanged row leaves Enter to the view.
    grid_->enterPressed = [this] {
        if (!isRowChanged(currentRow()))
            return false;
        postRow();
        return true;
    };

    auto* exit = new QAction(this);
    exit->setObjectName("ActionExit");
    exit->setShortcut(QKeySequence(Qt::Key_Escape));
    // Escape drops a row's changes first, as in the cell editor; then it closes.
    connect(exit, &QAction::triggered, this, [this] {
        if (isRowChanged(currentRow()))
            cancelRow();
        else
            close();
    });
    addAction(exit);
    refresh();
}

void GridEditWindow::buildActions(QWidget* bar)
{
    struct Button {
        const char* name;
        const char* caption;
        const char* hint;
        const char* icon;
        void (GridEditWindow::*slot)();
    };
    // post has no slot of its own because postRow returns bool and doesn't fit the pointer type;
    // it is wired through a lambda instead.
    const Button buttons[] = {
        {"refresh", "بازخواني", "خواندن دوباره رکوردها", "view-refresh", &GridEditWindow::refresh},
        {"post", "ثبت", "ثبت تغييرات رديف", "document-save", nullptr},
        {"cancel", "انصراف", "انصراف از تغييرات رديف", "dialog-cancel", &GridEditWindow::cancelRow},
        {"delete", "حذف", "حذف رديف", "list-remove", &GridEditWindow::removeCurrentRow},
    };
    for (const Button& b : buttons) {
        auto* action = new QAction(QIcon::fromTheme(b.icon), b.caption, this);
        action->setObjectName(b.name);
        action->setToolTip(b.hint);
        if (b.slot)
            connect(action, &QAction::triggered, this, b.slot);
        else
            connect(action, &QAction::triggered, this, [this] { postRow(); });
        actions_.insert(b.name, action);
        bar->addAction(action);
    }
    // Added to the window with a widget-with-children context, so Ctrl+Delete works while the grid
    // has focus but not from other windows.
    QAction* remove = actions_["delete"];
    remove->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    remove->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(remove);
}

QTableView* GridEditWindow::grid() const
{
    return grid_;
}

// Counts stored rows only: pending new rows and the new-row line are left out.
int GridEditWindow::rowCount() const
{
    int n = 0;
    for (const GridModel::Row& r : model_->rows)
        n += r.isNew ? 0 : 1;
    return n;
}

int GridEditWindow::columnOf(const QString& column) const
{
    return model_->columnOf(column);
}

int GridEditWindow::currentRow() const
{
    return grid_->currentIndex().row();
}

Record GridEditWindow::rowRecord(int row) const
{
    return model_->isRow(row) ? model_->rows[row].values : Record();
}

bool GridEditWindow::isRowChanged(int row) const
{
    return model_->isChanged(row);
}

bool GridEditWindow::setCell(int row, const QString& column, const QVariant& value)
{
    const int c = model_->columnOf(column);
    // The new-row line is a valid target here, since the model's row count includes it.
    if (c < 0 || row < 0 || row >= model_->rowCount())
        return false;
    // Held as a persistent index because moving off the current row may post it or remove it,
    // which can shift the rows.
    const QPersistentModelIndex target(model_->index(row, c));
    if (currentRow() != row) {
        grid_->setCurrentIndex(target);
        // A refused row moves the cursor back in onCurrentRowChanged, so the target row never
        // becomes current.
        if (grid_->currentIndex() != target)
            return false; // the row being left was refused
    }
    return model_->setData(target, value, Qt::EditRole);
}

void GridEditWindow::save(Record& record, bool isNew)
{
    service_->save(record, isNew);
}

GridEditWindow::Posting GridEditWindow::postAt(int row)
{
    // An unchanged row, a blank new row and a saved row all return the default Posting, as a
    // success does. A refusal returns saved false, with kept telling whether the edits stay.
    if (!model_->isChanged(row))
        return {};
    const bool isNew = model_->rows[row].isNew;
    // A new row whose values were typed and then cleared is discarded, not saved.
    if (isNew && model_->isBlank(row)) {
        cancelAt(row);
        return {};
    }
    Record record = model_->rows[row].values;
    // An unset bool is null in values; it is saved as 0, and a set one as 1.
    for (const FieldDef& f : model_->fields)
        if (f.kind == FieldKind::Bool)
            record.insert(f.column, record.value(f.column).toInt() != 0 ? 1 : 0);
    try {
        save(record, isNew);
    } catch (const services::UndoingRefusal& e) {
        cancelAt(row);
        return {false, false, QString::fromStdString(e.fullText())};
    } catch (const UserError& e) {
        return {false, true, QString::fromStdString(e.fullText())};
    }
    model_->markStored(row, record);
    return {};
}

bool GridEditWindow::postRow()
{
    // The open cell's text is put into the model first, or it would not be part of what is posted.
    grid_->commitEditor();
    const Posting posting = postAt(currentRow());
    if (!posting.saved)
        showMessage(posting.message);
    return posting.saved;
}

void GridEditWindow::cancelAt(int row)
{
    if (!model_->isRow(row))
        return;
    if (!model_->rows[row].isNew) {
        model_->revert(row);
        return;
    }
    // A new row has no stored state to return to, so its line is removed.
    removeLine(row);
}

void GridEditWindow::removeLine(int row)
{
    const bool wasCurrent = currentRow() == row;
    // The column is remembered so the cursor stays in the same column after the removal.
    const int column = qMax(0, grid_->currentIndex().column());
    {
        // The selection moves off a removed current row: nothing is saved for it.
        QScopedValueRollback guard(moving_, true);
        model_->removeLine(row);
    }
    // With rows 0 to 2 and the line, removing row 1 moves to row 1, now the former row 2. Removing
    // row 2 moves to the new-row line.
    if (wasCurrent)
        moveTo(qMin(row, model_->rowCount() - 1), column);
}

void GridEditWindow::cancelRow()
{
    grid_->dropEditor();
    cancelAt(currentRow());
}

void GridEditWindow::removeCurrentRow()
{
    const int row = currentRow();
    if (!model_->isRow(row))
        return;
    if (model_->rows[row].isNew) {
        cancelRow(); // not stored yet
        return;
    }
    // Asks for confirmation unless quiet() is set.
    if (!quiet() && QMessageBox::question(this, windowTitle(), "رکورد حذف شود؟") != QMessageBox::Yes)
        return;
    grid_->dropEditor();
    try {
        // Removed by the stored key, not by a key value being edited.
        service_->remove(model_->rows[row].stored.value(service_->table().key));
    } catch (const UserError& e) {
        showMessage(QString::fromStdString(e.fullText()));
        return;
    }
    removeLine(row);
}

// Reloads every row and drops pending edits and new rows without saving. The cursor returns to the
// row with the same key: if key 42 was current and is now the sixth row, row 5 becomes current.
// With no match it goes to row 0, and a failed load leaves only the new-row line.
void GridEditWindow::refresh()
{
    grid_->dropEditor();
    const QString key = service_->table().key;
    const int row = currentRow();
    const int column = qMax(0, grid_->currentIndex().column());
    const QVariant current = model_->isRow(row) ? model_->rows[row].values.value(key) : QVariant();
    QList<Record> rows;
    try {
        rows = service_->load();
    } catch (const UserError& e) {
        showMessage(QString::fromStdString(e.fullText()));
    }
    loadChoices();
    {
        // reset() moves the view's cursor; the guard stops that move from posting.
        QScopedValueRollback guard(moving_, true);
        model_->reset(rows);
    }
    int at = 0;
    for (int r = 0; r < rows.size(); ++r)
        if (!db::IsBlank(current) && rows[r].value(key).toString() == current.toString())
            at = r;
    moveTo(at, column);
}

// Options ids are the positions 0 to n-1 in the field's list. A failed Lookup load shows the
// message and leaves an empty list, so those cells show no text.
void GridEditWindow::loadChoices()
{
    for (const FieldDef& f : model_->fields) {
        if (f.kind == FieldKind::Options) {
            QList<services::Choice> choices;
            for (int i = 0; i < f.options.size(); ++i)
                choices << services::Choice{i, f.options[i]};
            model_->choices.insert(f.column, choices);
        }
        if (f.kind != FieldKind::Lookup)
            continue;
        QList<services::Choice> choices;
        try {
            choices = services::LoadChoices(service_->database(), f.lookup);
        } catch (const UserError& e) {
            showMessage(QString::fromStdString(e.fullText()));
        }
        model_->choices.insert(f.column, choices);
    }
}

void GridEditWindow::onCurrentRowChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // The previous row is posted only when the user leaves a changed row, not during the window's
    // own moves.
    if (!moving_ && previous.isValid() && current.row() != previous.row()
        && model_->isChanged(previous.row())) {
        const int row = previous.row();
        const int column = previous.column();
        const Posting posting = postAt(row);
        if (!posting.saved) {
            // A kept refusal puts the cursor back on the row. An UndoingRefusal has already
            // dropped the edits, and the cursor stays where the user moved it.
            if (posting.kept) {
                moveTo(row, column);
                // A mouse press goes on to select the clicked row: select the refused one after it.
                QTimer::singleShot(
                    0, this, [this, index = QPersistentModelIndex(model_->index(row, column))] {
                        if (index.isValid() && grid_->currentIndex() == index)
                            grid_->selectionModel()->select(
                                index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
                    });
            }
            showMessage(posting.message);
        }
    }
    updateActions();
}

void GridEditWindow::moveTo(int row, int column)
{
    // The window's own move must not be taken as the user leaving a row.
    QScopedValueRollback guard(moving_, true);
    grid_->setCurrentIndex(model_->index(row, column));
    updateActions();
}

void GridEditWindow::updateActions()
{
    // Deletion is offered only on a real row, never on the new-row line.
    actions_["delete"]->setEnabled(model_->isRow(currentRow()));
}

void GridEditWindow::showMessage(const QString& text)
{
    // The signal is sent every time; the message box appears only when quiet() is false.
    emit messageShown(text);
    if (!quiet())
        QMessageBox::warning(this, windowTitle(), text);
}

void GridEditWindow::closeEvent(QCloseEvent* event)
{
    grid_->commitEditor();
    // Closing posts the current row. A kept refusal keeps the window open with its edits; an
    // UndoingRefusal shows its message and the window still closes.
    const Posting posting = postAt(currentRow());
    if (!posting.saved) {
        showMessage(posting.message);
        if (posting.kept) {
            event->ignore();
            return;
        }
    }
    QWidget::closeEvent(event);
}

} // namespace qelvan::forms
