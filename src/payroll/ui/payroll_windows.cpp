/*
 * Builds the data-entry windows of the payroll tables from form definitions. PayrollEntryWindow
 * extends DataEntryWindow with detail-page captions, radio groups that stand in for option combo
 * boxes, and defaults written into new rows. It also re-reads its item pick list when the
 * process-wide ItemsChanged notifier fires, which ItemsWindow triggers on every save and on close.
 * PersonRowsWindow pairs a person list with an embedded PayrollEntryWindow whose service is
 * pointed at the chosen person, and it saves any row being edited before it lets the person
 * change.
 */
#include "payroll/ui/payroll_windows.h"

#include "core/user_error.h"
#include "db/database.h"
#include "forms/radio_choice.h"
#include "payroll/payroll_tables.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QRadioButton>
#include <QSplitter>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>

namespace qelvan::payroll::ui {

namespace {

using forms::FieldDef;
using forms::FieldKind;
using forms::FormDef;

// The item table lookup used by itemChoice; the constructor also compares a field's lookup table
// with kItems.table to decide whether a window shows items.
const services::Lookup kItems{"FHEzafatKosor", "id", "Name", "id"};

FieldDef field(const char* column, const char* caption, FieldKind kind, bool inList, int maxLength = 0)
{
    return FieldDef{column, caption, kind, inList, maxLength};
}

// Option names are matched by their position in the list, and option fields never appear in the
// list view.
FieldDef options(const char* column, const char* caption, QStringList names)
{
    FieldDef f{column, caption, FieldKind::Options, false};
    f.options = std::move(names);
    return f;
}

// The item pick field, shown in the list and stored in FHEzafatKosorId.
FieldDef itemChoice(const char* caption)
{
    FieldDef f{"FHEzafatKosorId", caption, FieldKind::Lookup, true};
    f.lookup = kItems;
    return f;
}

// The stored codes the windows' choices read and write.
constexpr int kAddition = StoredCode(ItemType::Addition);
constexpr int kDeduction = StoredCode(ItemType::Deduction);
constexpr int kFixedAmount = StoredCode(Proportion::Fixed);
constexpr int kPerDayWorked = StoredCode(Proportion::PerDayWorked);
constexpr int kPerHourWorked = StoredCode(Proportion::PerHourWorked);

// Kinds by position: 0 is no kind.
const QStringList kKinds{"", "اضافات", "کسور"};
// Unlike kKinds, which is positional, each radio carries the stored code it writes.
const QList<std::pair<QString, int>> kKindRadios{{"اضافات", kAddition}, {"کسور", kDeduction}};

FormDef itemsForm()
{
    FormDef f;
    f.title = "تعريف اضافات و کسور";
    f.fields << field("Name", "عنوان", FieldKind::Text, true, 50) << options("Type", "نوع محاسبه", kKinds)
             << field("tozih", " توضيحات  ", FieldKind::Memo, false, 200);
    return f;
}

// Darsad must stay the first field: the constructor relies on that to tell a coefficient form from
// an amounts form, which uses the same item field.
FormDef coefficientsForm(const char* title)
{
    FormDef f;
    f.title = title;
    f.fields << field("Darsad", "درصد", FieldKind::Text, true, 12) << itemChoice("مرجع")
             << field("Name", "عنوان", FieldKind::Text, true, 50) << options("Type", "نوع محاسبه", kKinds)
             << field("tozih", " توضيحات  ", FieldKind::Memo, false, 200);
    return f;
}

FormDef amountsForm()
{
    FormDef f;
    f.title = "مبالغ اضافات و کسور";
    f.fields << field("Mablagh", "مبلغ", FieldKind::Money, true, 24) << itemChoice("عنوان")
             << options("NesbatKarkard", "نسبت کارکرد", {"بدون نسبت", "روزانه", "ساعتي"})
             << field("tozih", " توضيحات  ", FieldKind::Memo, false, 200);
    return f;
}

FormDef ratesForm()
{
    FormDef f;
    f.title = "مبالغ اضافه کار و کسر کار";
    f.fields << field("MablaghKasrkar", "مبلغ کسر کار", FieldKind::Money, true, 24)
             << field("MablaghTatilkar", "مبلغ تعطيل کاري", FieldKind::Money, true, 24)
             << field("MablaghEzafekar", "مبلغ اضافه کار", FieldKind::Money, true, 24)
             << field("MablaghMamoriat", "مبلغ ماموريت", FieldKind::Money, false, 24)
             << field("tozih", " توضيحات  ", FieldKind::Memo, false, 200);
    return f;
}

// Captions of the details page where they differ from the list's.
const QMap<QString, QString>& detailCaptions()
{
    // Built once on first use and shared by every window; columns missing from the map keep their
    // list caption.
    static const QMap<QString, QString> captions{{"Name", "عنوان :"}, {"Darsad", "درصد :"},
        {"FHEzafatKosorId", "عنوان :"}, {"Mablagh", "مبلغ :"},
        {"MablaghEzafekar", "مبلغ اضافه کار بر دقيقه :"}, {"MablaghTatilkar", "مبلغ تعطيل کار بر دقيقه :"},
        {"MablaghKasrkar", "مبلغ کسر کار بر دقيقه :"}, {"MablaghMamoriat", "مبلغ ماموريت بر دقيقه :"}};
    return captions;
}

} // namespace

ItemsChanged& ItemsChanged::instance()
{
    // A function-local static, so every caller gets the same notifier and every connection to
    // changed() reaches the same signal.
    static ItemsChanged notifier;
    return notifier;
}

PayrollEntryWindow::PayrollEntryWindow(
    std::unique_ptr<services::TableService> service, FormDef form, Record defaults, QWidget* parent)
    : DataEntryWindow(std::move(service), form, parent)
    , defaults_(std::move(defaults))
{
    // Precondition: page 1 of the base window's pages is laid out by a QFormLayout; both this
    // constructor and addRadios cast it without checking.
    auto* details = qobject_cast<QFormLayout*>(pages()->widget(1)->layout());
    bool picksItems = false;
    for (const FieldDef& f : form.fields) {
        if (auto* label = qobject_cast<QLabel*>(details->labelForField(editor(f.column)))) {
            QString caption = detailCaptions().value(f.column, f.caption);
            // For a coefficient form, whose first field is Darsad, the item field is captioned as
            // the base item instead of the shared caption from detailCaptions.
            if (f.column == "FHEzafatKosorId" && form.fields.first().column == "Darsad")
                caption = "مرجع :"; // a coefficient's base item
            label->setText(caption);
        }
        // Only windows that offer an item pick list subscribe to ItemsChanged, so rates windows
        // are never refreshed by it.
        if (f.kind == FieldKind::Lookup && f.lookup.table == kItems.table)
            picksItems = true;
    }
    // Radio groups are added only for the columns a form has: item and coefficient forms get Type,
    // amounts forms get NesbatKarkard, and rates forms get neither.
    if (editor("Type"))
        addRadios("Type", " نوع محاسبه ", kKindRadios);
    if (editor("NesbatKarkard"))
        addRadios("NesbatKarkard", " نسبت کارکرد ",
            {{"بدون نسبت", kFixedAmount}, {"روزانه", kPerDayWorked}, {"ساعتي", kPerHourWorked}});
    if (picksItems) {
        connect(&ItemsChanged::instance(), &ItemsChanged::changed, this, &PayrollEntryWindow::itemsChanged);
        // A change met while a row was being edited is read once the editing ends.
        for (const char* name : {"post", "cancel"})
            connect(action(name), &QAction::triggered, this, [this] {
                // Both actions are checked because either can end editing, and the mode is tested
                // because a refused post leaves the window editing with the change still pending.
                if (itemsStale_ && mode() == Browsing)
                    itemsChanged();
            });
    }
}

// Replaces a combo box on the details page with a group of radio buttons. The combo's row is
// hidden, not removed, and the group is inserted directly below it; forms::BindRadios ties each
// button to its stored value.
void PayrollEntryWindow::addRadios(
    const QString& column, const QString& caption, const QList<std::pair<QString, int>>& values)
{
    auto* box = qobject_cast<QComboBox*>(editor(column));
    auto* details = qobject_cast<QFormLayout*>(pages()->widget(1)->layout());
    int row = -1;
    QFormLayout::ItemRole role;
    details->getWidgetPosition(box, &row, &role);
    auto* group = new QGroupBox(caption, box->parentWidget());
    group->setObjectName("group" + column);
    group->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* line = new QHBoxLayout(group);
    QMap<int, QRadioButton*> buttons;
    QList<std::pair<QRadioButton*, int>> bound;
    for (const auto& [text, value] : values) {
        auto* b = new QRadioButton(text, group);
        // Each button's object name is the column followed by its value, such as "NesbatKarkard"
        // followed by the digits of kPerDayWorked.
        b->setObjectName(QString("%1%2").arg(column).arg(value));
        line->addWidget(b);
        buttons.insert(value, b);
        bound.append({b, value});
    }
    line->addStretch();
    details->setRowVisible(row, false);
    details->insertRow(row + 1, group);
    forms::BindRadios(box, bound);
    // Kept per column and value so that choice() can return a button without searching the group.
    radios_.insert(column, buttons);
}

QRadioButton* PayrollEntryWindow::choice(const QString& column, int value) const
{
    // Yields nullptr when the column has no radio group or the value has no button, since
    // QMap::value default-constructs a missing entry.
    return radios_.value(column).value(value);
}

void PayrollEntryWindow::beforeInsert(Record& record)
{
    // QMap::insert replaces existing keys, so a default such as Type = kAddition overwrites
    // whatever the record already held for that column.
    for (auto it = defaults_.begin(); it != defaults_.end(); ++it)
        record.insert(it.key(), it.value());
}

void PayrollEntryWindow::itemsChanged()
{
    // While a row is being edited the refresh is postponed; itemsStale_ tells the post and cancel
    // handlers to run it once browsing resumes.
    if (mode() != Browsing) {
        itemsStale_ = true;
        return;
    }
    itemsStale_ = false;
    refresh();
}

ItemsWindow::ItemsWindow(db::Database& db, QWidget* parent)
    : PayrollEntryWindow(std::make_unique<ItemService>(db), itemsForm(), {{"Type", kAddition}}, parent)
{
    setObjectName("FHEzafatKosor");
}

void ItemsWindow::save(Record& record)
{
    // The notification follows the base save, so listeners re-read only after it returns; an
    // exception from the base save skips the emit.
    PayrollEntryWindow::save(record);
    emit ItemsChanged::instance().changed();
}

void ItemsWindow::closeEvent(QCloseEvent* event)
{
    // Emitted on close as well, so listening windows re-read the items whichever way this window
    // ends.
    emit ItemsChanged::instance().changed();
    PayrollEntryWindow::closeEvent(event);
}

CoefficientsWindow::CoefficientsWindow(db::Database& db, QWidget* parent)
    : PayrollEntryWindow(std::make_unique<CoefficientService>(db), coefficientsForm("تعريف ضرايب"),
        {{"Type", kAddition}}, parent)
{
    setObjectName("FHZarib");
}

PersonRowsWindow::PersonRowsWindow(db::Database& db, std::unique_ptr<PersonRowsService> service, FormDef form,
    Record defaults, QWidget* parent)
    : QWidget(parent)
    , service_(service.get())
{
    setWindowTitle(form.title);
    setLayoutDirection(Qt::RightToLeft);
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QHBoxLayout(this);
    auto* split = new QSplitter(Qt::Horizontal, this);
    layout->addWidget(split);
    persons_ = new QTableView(split);
    persons_->setObjectName("gridPersons");
    personRows_ = new QStandardItemModel(this);
    persons_->setModel(personRows_);
    persons_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    persons_->setSelectionBehavior(QAbstractItemView::SelectRows);
    persons_->setSelectionMode(QAbstractItemView::SingleSelection);
    persons_->verticalHeader()->hide();
    persons_->horizontalHeader()->setStretchLastSection(true);
    split->addWidget(persons_);
    rows_ = new PayrollEntryWindow(std::move(service), std::move(form), std::move(defaults), split);
    // The entry window lives inside the splitter as a plain widget, and the splitter owns it, so
    // closing it must not delete it.
    rows_->setWindowFlags(Qt::Widget);
    rows_->setAttribute(Qt::WA_DeleteOnClose, false);
    split->addWidget(rows_);
    split->setStretchFactor(0, 2);
    split->setStretchFactor(1, 3);
    connect(rows_, &forms::DataEntryWindow::messageShown, this, &PersonRowsWindow::messageShown);
    // The persons are loaded before the selection handler is connected, so filling the model shows
    // no rows yet.
    loadPersons(db);
    connect(persons_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
        [this](const QModelIndex& current, const QModelIndex& previous) {
            // choosing_ ignores the change caused by restoring the previous index below, so that
            // restore does not post again or show a person.
            if (choosing_ || current.row() == previous.row())
                return;
            // Rows are saved under the current person before switching. If post() fails, the
            // previous person is selected again and the row being edited stays with that person.
            if (rows_->mode() != forms::DataEntryWindow::Browsing && !rows_->post()) {
                // The refused row keeps its person.
                choosing_ = true;
                persons_->setCurrentIndex(previous);
                choosing_ = false;
                return;
            }
            showPerson(current.row());
        });
    // Setting the first row after the handler is connected makes the handler fire (previous row
    // -1, current row 0), which loads the first person's rows.
    if (personRows_->rowCount() > 0)
        persons_->setCurrentIndex(personRows_->index(0, 0));
}

bool PersonRowsWindow::event(QEvent* event)
{
    // Any dynamic property change copies quietMessages to the embedded window; rows_ is tested
    // because it stays null until the constructor creates it.
    if (event->type() == QEvent::DynamicPropertyChange && rows_)
        rows_->setProperty("quietMessages", property("quietMessages"));
    return QWidget::event(event);
}

void PersonRowsWindow::loadPersons(db::Database& db)
{
    personRows_->setHorizontalHeaderLabels({"نام", "نام خانوادگي", "کد پرسنلي"});
    try {
        QSqlQuery q
            = db.prepare("SELECT PERSONELSID, PERSONELSFIRSTNAME, PERSONELSLASTNAMES, PERSONELSCODE FROM "
                         "IOPERSONELS ORDER BY PERSONELSCODE, PERSONELSID");
        db::Database::run(q);
        while (q.next()) {
            QList<QStandardItem*> items{new QStandardItem(q.value(1).toString()),
                new QStandardItem(q.value(2).toString()), new QStandardItem(q.value(3).toString())};
            items.first()->setData(q.value(0).toInt(), Qt::UserRole);
            personRows_->appendRow(items);
        }
    } catch (const UserError& e) {
        // A failed query leaves the list empty or partly filled and reports through messageShown.
        emit messageShown(QString::fromStdString(e.fullText()));
    }
}

int PersonRowsWindow::chosenPerson() const
{
    return service_->person();
}

int PersonRowsWindow::personCount() const
{
    return personRows_->rowCount();
}

bool PersonRowsWindow::choosePerson(int row)
{
    // An out-of-range row, such as 7 in a list of five, returns false without changing anything.
    if (row < 0 || row >= personRows_->rowCount())
        return false;
    persons_->setCurrentIndex(personRows_->index(row, 0));
    // If the handler refused the switch it has already restored the previous index, so the check
    // returns false.
    return persons_->currentIndex().row() == row;
}

void PersonRowsWindow::showPerson(int row)
{
    // A negative row points the service at person 0.
    service_->setPerson(row < 0 ? 0 : personRows_->item(row, 0)->data(Qt::UserRole).toInt());
    rows_->refresh();
}

PersonCoefficientsWindow::PersonCoefficientsWindow(db::Database& db, QWidget* parent)
    : PersonRowsWindow(db, std::make_unique<PersonCoefficientService>(db),
        coefficientsForm("تعريف ضريب افراد"), {{"Type", kAddition}}, parent)
{
    setObjectName("FHZaribPerson");
}

AmountsWindow::AmountsWindow(db::Database& db, QWidget* parent)
    : PersonRowsWindow(
        db, std::make_unique<AmountService>(db), amountsForm(), {{"NesbatKarkard", kFixedAmount}}, parent)
{
    setObjectName("FHEzafatMablagh");
}

RatesWindow::RatesWindow(db::Database& db, QWidget* parent)
    : PersonRowsWindow(db, std::make_unique<RateService>(db), ratesForm(), {}, parent)
{
    setObjectName("FHMablagahConst");
}

} // namespace qelvan::payroll::ui
