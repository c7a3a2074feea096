/*
 * Shows one table in two tabs: a filtered, searchable list of the rows the service loads, and a
 * details tab with one editor per non-hidden field, driven by a navigator of actions. The window
 * is in Browsing, Inserting or Editing mode, and only the last two enable the editors and the post
 * and cancel actions. fillEditors moves records from rows_ into the editors, and readEditors
 * builds them back on top of editing_. Switching tabs by hand starts or drops an edit, while
 * switches made by the code are guarded by switching_.
 */
#include "forms/data_entry_window.h"

#include "core/money.h"
#include "core/user_error.h"
#include "forms/application_style.h"
#include "forms/color_box.h"
#include "forms/jalali_date_edit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace qelvan::forms {

namespace {

enum Page { ListPage = 0, DetailsPage = 1 };

} // namespace

DataEntryWindow::DataEntryWindow(
    std::unique_ptr<services::TableService> service, FormDef form, QWidget* parent)
    : QWidget(parent)
    , service_(std::move(service))
    , form_(std::move(form))
{
    setWindowTitle(form_.title);
    setLayoutDirection(Qt::RightToLeft);
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QToolBar(this);
    bar->setObjectName("RzDBNavigator1");
    // The navigator is built first because setEditing, at the end, looks its actions up by name.
    buildNavigator(bar);
    layout->addWidget(bar, 0, Qt::AlignRight | Qt::AlignAbsolute);
    pages_ = new QTabWidget(this);
    pages_->setObjectName("cxPageControl1");
    layout->addWidget(pages_);
    // The details tab is built before refresh, whose loadChoices fills the combo editors.
    buildList();
    buildDetails();
    // Connected after both tabs exist, so the index changes from adding them run neither edit nor
    // cancel.
    connect(pages_, &QTabWidget::currentChanged, this, &DataEntryWindow::onPageChanged);
    auto* exit = new QAction(this);
    exit->setObjectName("ActionExit");
    exit->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(exit, &QAction::triggered, this, &QWidget::close);
    addAction(exit);
    refresh();
    showPage(ListPage);
    setEditing(false);
}

void DataEntryWindow::buildNavigator(QToolBar* bar)
{
    struct Button {
        const char* name;
        const char* hint;
        const char* icon;
        void (DataEntryWindow::*slot)();
        bool shown;
    };
    // Slots are void members, but post returns bool, so its entry has no slot and is wired through
    // a lambda below. Buttons marked false exist only in actions_, not on the bar.
    const Button buttons[] = {
        {"first", "اولين رکورد", "go-first", &DataEntryWindow::first, false},
        {"previous", "رکورد قبلي", "go-previous", &DataEntryWindow::previous, false},
        {"next", "رکورد بعدي", "go-next", &DataEntryWindow::next, false},
        {"last", "آخرين رکورد", "go-last", &DataEntryWindow::last, false},
        {"insert", "ايجاد رکورد جديد", "list-add", &DataEntryWindow::insert, true},
        {"delete", "حذف رکورد", "list-remove", &DataEntryWindow::remove, true},
        {"edit", "ويرايش رکورد", "document-edit", &DataEntryWindow::edit, true},
        {"post", "ذخيره تغييرات", "document-save", nullptr, true},
        {"cancel", "انصراف", "dialog-cancel", &DataEntryWindow::cancel, true},
        {"refresh", "بروز رساني", "view-refresh", &DataEntryWindow::refresh, false},
    };
    // Captions follow the buttons one to one through the running index i.
    const char* captions[]
        = {"اول", "قبلي", "بعدي", "آخر", "جديد", "حذف", "ويرايش", "ذخيره", "انصراف", "بروز رساني"};
    int i = 0;
    for (const Button& b : buttons) {
        auto* action = new QAction(QIcon::fromTheme(b.icon), captions[i++], this);
        action->setObjectName(b.name);
        action->setToolTip(b.hint);
        if (b.slot)
            connect(action, &QAction::triggered, this, b.slot);
        else
            connect(action, &QAction::triggered, this, [this] { post(); });
        actions_.insert(b.name, action);
        if (b.shown)
            bar->addAction(action);
    }
}

void DataEntryWindow::buildList()
{
    auto* page = new QWidget;
    page->setObjectName("cxTabSheet1");
    auto* layout = new QVBoxLayout(page);
    search_ = new QLineEdit(page);
    search_->setPlaceholderText("جستجو");
    search_->setClearButtonEnabled(true);
    layout->addWidget(search_);
    model_ = new QStandardItemModel(this);
    filter_ = new QSortFilterProxyModel(this);
    filter_->setSourceModel(model_);
    // Column -1 lets the search text match any column.
    filter_->setFilterKeyColumn(-1);
    filter_->setFilterCaseSensitivity(Qt::CaseInsensitive);
    connect(search_, &QLineEdit::textChanged, filter_, &QSortFilterProxyModel::setFilterFixedString);
    list_ = new QTableView(page);
    list_->setObjectName("cxGrid1");
    list_->setModel(filter_);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->verticalHeader()->hide();
    list_->horizontalHeader()->setStretchLastSection(true);
    connect(list_, &QTableView::doubleClicked, this, [this] { edit(); });
    layout->addWidget(list_);
    pages_->addTab(page, form_.listCaption);
}

void DataEntryWindow::buildDetails()
{
    auto* page = new QWidget;
    page->setObjectName("cxTabSheet2");
    auto* form = new QFormLayout(page);
    for (const FieldDef& f : form_.fields) {
        QWidget* editor = nullptr;
        switch (f.kind) {
        case FieldKind::Bool:
            // The check box carries its own caption, so the form row's label stays empty.
            editor = new QCheckBox(f.caption, page);
            form->addRow(QString(), editor);
            break;
        case FieldKind::JalaliDate:
            editor = new JalaliDateEdit(page);
            form->addRow(f.caption, editor);
            break;
        case FieldKind::Hidden:
            // Hidden fields get no editor. fillEditors and readEditors skip them because editors_
            // yields no widget for them.
            continue;
        case FieldKind::Lookup:
        case FieldKind::Options: {
            auto* box = new QComboBox(page);
            editor = box;
            form->addRow(f.caption, editor);
            break;
        }
        case FieldKind::Color:
            editor = new ColorBox(page);
            form->addRow(f.caption, editor);
            break;
        case FieldKind::Memo: {
            auto* memo = new QPlainTextEdit(page);
            memo->setMaximumHeight(90);
            RightToLeftText(memo);
            editor = memo;
            form->addRow(f.caption, editor);
            break;
        }
        // Every remaining kind, such as text, password, integer and money, becomes a line edit.
        default: {
            auto* line = new QLineEdit(page);
            if (f.kind == FieldKind::Password)
                line->setEchoMode(QLineEdit::Password);
            if (f.kind == FieldKind::Integer)
                line->setValidator(new QIntValidator(line));
            if (f.kind == FieldKind::Money) {
                // Digits read left to right, even in a right-to-left window.
                line->setLayoutDirection(Qt::LeftToRight);
                line->setAlignment(Qt::AlignRight);
            }
            if (f.maxLength > 0)
                line->setMaxLength(f.maxLength);
            if (!f.inputMask.isEmpty()) {
                // Digits and separators read left to right, even in a right-to-left window.
                line->setLayoutDirection(Qt::LeftToRight);
                line->setInputMask(f.inputMask);
            }
            editor = line;
            form->addRow(f.caption, editor);
        }
        }
        // The column name serves as the editor's object name and as its key in editors_.
        editor->setObjectName(f.column);
        editors_.insert(f.column, editor);
    }
    pages_->addTab(page, "مشخصات");
}

void DataEntryWindow::refresh()
{
    // Keeps the current row's key so the same record is selected again after reloading. With no
    // match, as after a delete, the first shown row is taken.
    const QVariant key = rows_.isEmpty() || !list_->currentIndex().isValid()
        ? QVariant()
        : currentRecord().value(service_->table().key);
    rows_ = service_->load();
    // Choices load before the rows are drawn because shownText resolves lookup ids through
    // choices_.
    loadChoices();
    model_->clear();
    QStringList headers;
    QList<const FieldDef*> shown;
    for (const FieldDef& f : form_.fields)
        if (f.inList) {
            headers << f.caption;
            shown << &f;
        }
    model_->setHorizontalHeaderLabels(headers);
    for (int r = 0; r < rows_.size(); ++r) {
        QList<QStandardItem*> items;
        for (const FieldDef* f : shown) {
            auto* item = new QStandardItem(shownText(*f, rows_[r].value(f->column)));
            if (f->kind == FieldKind::Color && !rows_[r].value(f->column).isNull())
                item->setData(ColorBox::toColor(rows_[r].value(f->column).toInt()), Qt::DecorationRole);
            // Model rows follow rows_ one to one, so a source row number indexes rows_ directly.
            item->setData(r, Qt::UserRole);
            items << item;
        }
        model_->appendRow(items);
        if (key.isValid() && rows_[r].value(service_->table().key) == key)
            list_->setCurrentIndex(filter_->mapFromSource(model_->index(r, 0)));
    }
    if (!list_->currentIndex().isValid() && filter_->rowCount() > 0)
        list_->setCurrentIndex(filter_->index(0, 0));
}

int DataEntryWindow::rowCount() const
{
    // Counts only the rows passing the search text.
    return filter_->rowCount();
}

Record DataEntryWindow::currentRecord() const
{
    const QModelIndex index = list_->currentIndex();
    if (!index.isValid())
        return {};
    const int row = filter_->mapToSource(index).row();
    return row >= 0 && row < rows_.size() ? rows_[row] : Record();
}

bool DataEntryWindow::selectRow(int row)
{
    // Rows count in filtered order. For example, previous on row 0 asks for -1, so nothing
    // changes.
    if (row < 0 || row >= filter_->rowCount())
        return false;
    list_->setCurrentIndex(filter_->index(row, 0));
    fillEditors(currentRecord());
    return true;
}

void DataEntryWindow::first()
{
    selectRow(0);
}
void DataEntryWindow::previous()
{
    selectRow(list_->currentIndex().row() - 1);
}
void DataEntryWindow::next()
{
    selectRow(list_->currentIndex().row() + 1);
}
void DataEntryWindow::last()
{
    selectRow(filter_->rowCount() - 1);
}

void DataEntryWindow::fillEditors(const Record& record)
{
    for (const FieldDef& f : form_.fields) {
        QWidget* w = editors_.value(f.column);
        const QVariant v = record.value(f.column);
        if (auto* check = qobject_cast<QCheckBox*>(w))
            check->setChecked(v.toInt() != 0);
        else if (auto* date = qobject_cast<JalaliDateEdit*>(w))
            date->setMaskedText(v.toString());
        else if (auto* color = qobject_cast<ColorBox*>(w))
            color->setValue(v.isNull() ? 0xFFFFFF : v.toInt());
        else if (auto* box = qobject_cast<QComboBox*>(w))
            box->setCurrentIndex(v.isNull() ? -1 : box->findData(v.toString()));
        else if (auto* memo = qobject_cast<QPlainTextEdit*>(w))
            memo->setPlainText(v.isNull() ? QString() : v.toString());
        else if (auto* line = qobject_cast<QLineEdit*>(w))
            line->setText(v.isNull() ? QString() : v.toString()); // a NULL number is an empty box, not 0
    }
}

void DataEntryWindow::loadChoices()
{
    for (const FieldDef& f : form_.fields) {
        if (f.kind != FieldKind::Lookup && f.kind != FieldKind::Options)
            continue;
        QList<services::Choice> choices;
        if (f.kind == FieldKind::Options) {
            // An option's id is its position, so the first option is 0.
            for (int i = 0; i < f.options.size(); ++i)
                choices << services::Choice{i, f.options[i]};
        } else {
            try {
                choices = services::LoadChoices(service_->database(), f.lookup);
            } catch (const UserError& e) {
                // A failed lookup is reported and leaves that field with no choices, so its values
                // show empty.
                showMessage(QString::fromStdString(e.fullText()));
            }
        }
        choices_.insert(f.column, choices);
        if (auto* box = qobject_cast<QComboBox*>(editors_.value(f.column))) {
            box->clear();
            for (const services::Choice& c : choices)
                box->addItem(c.text, c.id.toString());
            // Left blank until fillEditors selects a record's value.
            box->setCurrentIndex(-1);
        }
    }
}

QString DataEntryWindow::shownText(const FieldDef& field, const QVariant& value) const
{
    if (field.kind == FieldKind::Lookup || field.kind == FieldKind::Options) {
        // Values are matched to choice ids as strings; a value with no matching choice shows
        // empty.
        for (const services::Choice& c : choices_.value(field.column))
            if (!value.isNull() && c.id.toString() == value.toString())
                return c.text;
        return {};
    }
    if (field.kind == FieldKind::Color)
        return value.isNull() ? QString() : ColorBox::nameOf(value.toInt());
    if (field.kind == FieldKind::Bool)
        return value.toInt() != 0 ? "✓" : QString();
    // A money text that Money::parse rejects falls through to the raw text.
    if (field.kind == FieldKind::Money && !value.isNull())
        if (const std::optional<Money> m = Money::parse(value.toString().toStdString()))
            return QString::fromStdString(m->format(0));
    return value.isNull() ? QString() : value.toString();
}

Record DataEntryWindow::readEditors() const
{
    // Starting from editing_ keeps columns without an editor as they were in the edited record, or
    // NULL on insert.
    Record record = editing_;
    for (const FieldDef& f : form_.fields) {
        QWidget* w = editors_.value(f.column);
        if (auto* check = qobject_cast<QCheckBox*>(w))
            record.insert(f.column, check->isChecked() ? 1 : 0);
        else if (auto* date = qobject_cast<JalaliDateEdit*>(w))
            record.insert(f.column, date->isBlank() ? QVariant() : QVariant(date->text()));
        else if (auto* color = qobject_cast<ColorBox*>(w))
            record.insert(f.column, color->value());
        else if (auto* box = qobject_cast<QComboBox*>(w))
            record.insert(f.column, box->currentIndex() < 0 ? QVariant() : QVariant(box->currentData()));
        else if (auto* memo = qobject_cast<QPlainTextEdit*>(w))
            record.insert(f.column, memo->toPlainText());
        else if (auto* line = qobject_cast<QLineEdit*>(w))
            record.insert(f.column,
                f.kind == FieldKind::Integer && line->text().isEmpty() ? QVariant()
                                                                       : QVariant(line->text().trimmed()));
    }
    return record;
}

void DataEntryWindow::setEditing(bool editing)
{
    for (const FieldDef& f : form_.fields)
        if (QWidget* w = editors_.value(f.column))
            w->setEnabled(editing && !(f.readOnlyOnEdit && mode_ == Editing));
    actions_["post"]->setEnabled(editing);
    actions_["cancel"]->setEnabled(editing);
    actions_["insert"]->setEnabled(!editing);
    actions_["edit"]->setEnabled(!editing);
    actions_["delete"]->setEnabled(!editing);
    search_->setEnabled(!editing);
}

void DataEntryWindow::showPage(int page)
{
    // Code-made switches raise switching_ so that onPageChanged ignores them; nothing switches
    // while tag is nonzero.
    if (tag != 0)
        return;
    switching_ = true;
    pages_->setCurrentIndex(page);
    switching_ = false;
}

void DataEntryWindow::onPageChanged(int page)
{
    if (switching_ || tag != 0)
        return;
    // By hand: to the details (or a further page of a derived window) edits
    // the row, to the list drops a pending change.
    if (page >= DetailsPage && mode_ != Inserting && mode_ != Editing)
        edit();
    else if (page == ListPage && mode_ != Browsing)
        cancel();
}

void DataEntryWindow::insert()
{
    // Every field starts as NULL, and beforeInsert can set values before they reach the editors.
    editing_.clear();
    for (const FieldDef& f : form_.fields)
        editing_.insert(f.column, QVariant());
    beforeInsert(editing_);
    fillEditors(editing_);
    mode_ = Inserting;
    setEditing(true);
    showPage(DetailsPage);
}

void DataEntryWindow::edit()
{
    if (!list_->currentIndex().isValid())
        return;
    editing_ = currentRecord();
    // The editors are filled before beforeEdit runs, so the hook works on what is already shown.
    fillEditors(editing_);
    beforeEdit(editing_);
    mode_ = Editing;
    setEditing(true);
    showPage(DetailsPage);
}

void DataEntryWindow::save(Record& record)
{
    service_->save(record, mode_ == Inserting);
}

bool DataEntryWindow::post()
{
    // With nothing pending, posting counts as done.
    if (mode_ == Browsing)
        return true;
    Record record = readEditors();
    try {
        // save takes the record by reference, and the record it leaves becomes editing_ and the
        // key to select afterwards.
        save(record);
    } catch (const services::UndoingRefusal& e) {
        showMessage(QString::fromStdString(e.fullText()));
        cancel();
        return false;
    } catch (const UserError& e) {
        showMessage(QString::fromStdString(e.fullText()));
        return false; // stays in editing with what was typed
    }
    editing_ = record;
    mode_ = Browsing;
    setEditing(false);
    refresh();
    // refresh reselected the previous row; this moves the selection to the saved record by key,
    // which after an insert is a new row.
    for (int r = 0; r < filter_->rowCount(); ++r)
        if (rows_.value(filter_->mapToSource(filter_->index(r, 0)).row()).value(service_->table().key)
            == record.value(service_->table().key))
            list_->setCurrentIndex(filter_->index(r, 0));
    showPage(ListPage);
    return true;
}

void DataEntryWindow::cancel()
{
    // Browsing is set before setEditing, and the editors are refilled from the selected row, so
    // typed values are dropped.
    mode_ = Browsing;
    setEditing(false);
    fillEditors(currentRecord());
    showPage(ListPage);
}

void DataEntryWindow::remove()
{
    if (!list_->currentIndex().isValid())
        return;
    // With the quietMessages property set, no question is asked and the row is removed.
    if (!property("quietMessages").toBool()
        && QMessageBox::question(this, windowTitle(), "رکورد حذف شود؟") != QMessageBox::Yes)
        return;
    try {
        service_->remove(currentRecord().value(service_->table().key));
    } catch (const UserError& e) {
        showMessage(QString::fromStdString(e.fullText()));
        return;
    }
    // The removed key is no longer found, so refresh selects the first shown row.
    refresh();
}

void DataEntryWindow::showMessage(const QString& text)
{
    // The signal is sent even when quietMessages suppresses the box.
    emit messageShown(text);
    if (!property("quietMessages").toBool())
        QMessageBox::warning(this, windowTitle(), text);
}

} // namespace qelvan::forms
