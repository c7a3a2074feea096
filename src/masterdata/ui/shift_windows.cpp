/*
 * Provides three editors for shifts and their related rows. ShiftsWindow is a master-detail editor
 * of one shift: its header fields sit in grouped boxes, option fields appear as radio buttons
 * bound to hidden combos, a read-only bands table follows the record being inserted or edited, and
 * the time rows and the hourly day get pages of their own. Below those pages, two
 * organisation-wide day-length boxes are saved on their own, apart from the shift record.
 * MasterAndRowsWindow puts a read-only list of masters above an embedded GridEditWindow, and a
 * pending row must post before another master can be chosen. BandsWindow uses shifts as masters,
 * while ShiftDaysWindow uses personnel and also mirrors the current day into a date box and a
 * shift combo, in both directions.
 */
#include "masterdata/ui/shift_windows.h"

#include "core/user_error.h"
#include "db/database.h"
#include "forms/details_layout.h"
#include "forms/jalali_date_edit.h"
#include "forms/radio_choice.h"
#include "masterdata/organisation_settings.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace qelvan::masterdata::ui {

namespace {

using forms::FieldDef;
using forms::FieldKind;

// Hours of one or two digits, then minutes; and the time rows' looser form.
constexpr const char* kHeaderTimeMask = "09:99;_";
// In a Qt input mask, '0' needs a digit, '9' lets the place stay blank, and ";_" shows empty
// places as underscores.
constexpr const char* kRowTimeMask = "00:00;_";

// Builds an optional Text field of width 5, which fits "HH:mm". The mask is the header form unless
// the caller passes another.
FieldDef time(const char* column, const char* caption, const char* mask = kHeaderTimeMask)
{
    FieldDef f{column, caption, FieldKind::Text, false, 5};
    f.inputMask = mask;
    return f;
}

// The choices are kept in order. layOut's radio buttons address them by position, so button i
// stands for choice i.
FieldDef options(const char* column, const char* caption, QStringList choices)
{
    FieldDef f{column, caption, FieldKind::Options};
    f.options = std::move(choices);
    return f;
}

// layOut fetches each editor by column name and casts the option columns to QComboBox, so every
// column it names needs a field here with a matching kind.
forms::FormDef shiftForm()
{
    forms::FormDef f;
    f.title = "شيفت ها";
    f.listCaption = " شيفتها ";
    f.fields << FieldDef{"DESCRIPT", "نام شيفت", FieldKind::Text, true, 150}
             << FieldDef{"SHIFT_NO", "شماره شيفت", FieldKind::Integer, true, 9, {}, true}
             << FieldDef{"calenderMasterID", "تقويم کاري", FieldKind::Lookup, false, 0,
                    {"IOCALENDERMASTER", "CALENDERMASTERID", "CALENDERMASTERNAME",
                        "CALENDERMASTERYEAR, CALENDERMASTERID"}}
             << time("T_MIN_OVR1", "حداقل") << time("T_MAX_OVR1", "حداکثر") << time("T_MIN_OVR2", "حداقل")
             << time("T_MAX_OVR2", "حداکثر") << time("T_MIN_OVR3", "حداقل") << time("T_MAX_OVR3", "حداکثر")
             << time("T_FLOAT", "زمان شناور") << time("MAX_LATE", "تاخير مجاز در روز")
             << time("MAX_SOON", "تعجيل مجاز در روز")
             << FieldDef{"MaxLateMonth", "تاخير مجاز در ماه", FieldKind::Integer, false, 6}
             << FieldDef{"MaxSoonMonth", "تعجيل مجاز در ماه", FieldKind::Integer, false, 6}
             << time("DIN_FROM", "از") << time("DIN_TO", "تا") << time("DIN_From_TH_Day", "از")
             << time("DIN_To_TH_Day", "تا")
             << time("HWorkDay", "ميزان کارکردي که کارمند ساعتي بايد در روز داشته باشد")
             << FieldDef{"HHasWorkDay", "", FieldKind::Bool}
             << FieldDef{"IsDayShift", "تردد روزانه ", FieldKind::Bool}
             << FieldDef{"PERIOD_PRG", "خروج بين شيفت مجاز", FieldKind::Bool}
             << options("IsLoopShift", " نوع شيفت ", {"روزانه", "شبکار"})
             << options("IsHourShift", " نحوه تردد ", {"شيفت", "ساعتي"})
             << options("ForgetTime", " فراموشي ثبت ساعت ", {"بدون فرآيند", "کسر کار", "ثبت خودکار"})
             << options("IfGheybat", " غيبت ", {"بدون فرآيند", "مرخصي روزانه"});
    return f;
}

// The columns of the time-rows grid: row number, a day kind looked up in IODAYKINDS, one time
// column per entry of ShiftRowTimeFields in that order, each using the row mask, and the rounding
// flag last.
QList<FieldDef> timeRowFields()
{
    QList<FieldDef> f{FieldDef{"ROW_ID", "رديف", FieldKind::Integer},
        FieldDef{"DAY_KIND", "نوع روز", FieldKind::Lookup, false, 0,
            {"IODAYKINDS", "DayKindID", "DayKindText", "DayKindID"}}};
    for (const ShiftTimeField& t : ShiftRowTimeFields())
        f << time(t.column.toUtf8().constData(), t.caption.toUtf8().constData(), kRowTimeMask);
    f << FieldDef{"CheckRound", "گرد کردن", FieldKind::Bool};
    return f;
}

// A narrow box using the header mask. It is set left-to-right so the hours and minutes keep their
// order inside the right-to-left window.
QLineEdit* clockBox(QWidget* parent, const QString& name)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setLayoutDirection(Qt::LeftToRight);
    box->setInputMask(kHeaderTimeMask);
    box->setMaximumWidth(70);
    return box;
}

} // namespace

// Builds the detail pages and appends the organisation's day-length bar, then fills that bar from
// the database. The two day-length boxes save through different paths: one when editing finishes,
// the other only through its button.
ShiftsWindow::ShiftsWindow(db::Database& db, QWidget* parent)
    : MasterDetailWindow(std::make_unique<ShiftService>(db), shiftForm(), timeRowFields(), parent)
    , db_(db)
{
    setObjectName("TShiftsFrm");
    // Renames the second tab, which is the details page.
    pages()->setTabText(1, " مشخصات شيفت ");
    // layOut creates rowsPage_ and hourlyPage_, so it must run before the two addTab calls that
    // follow; otherwise they would add null pages.
    RelayDetails(*this, [this](QWidget* page) { layOut(page); });
    pages()->addTab(rowsPage_, "ساعات تردد شيفت");
    pages()->addTab(hourlyPage_, "شيفت ساعتي");

    // The organisation's day lengths, below the pages.
    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel("هر روز کاري معادل چند ساعت مي باشد؟", this));
    dayLength_ = clockBox(this, "txtTimeOfDay");
    bar->addWidget(dayLength_);
    bar->addSpacing(24);
    bar->addWidget(new QLabel("ساعت کاري جهت شيفت ساعتي محدود؟", this));
    limitedDay_ = clockBox(this, "txtMinutOfDay");
    bar->addWidget(limitedDay_);
    limitedHours_ = new QLabel(this);
    limitedHours_->setObjectName("lblMinutOfDayHours");
    bar->addWidget(limitedHours_);
    auto* store = new QPushButton("ثبت", this);
    store->setObjectName("btnSaveMinutOfDay");
    bar->addWidget(store);
    bar->addStretch();
    // The static_cast relies on the base window's layout being a box layout. Appending the bar
    // there puts it below the pages.
    static_cast<QBoxLayout*>(layout())->addLayout(bar);
    connect(store, &QPushButton::clicked, this, &ShiftsWindow::saveLimitedDay);
    // editingFinished fires on Enter or on loss of focus. saveDayLength then stores the value only
    // if the user changed the text.
    connect(dayLength_, &QLineEdit::editingFinished, this, &ShiftsWindow::saveDayLength);
    showDayLengths();
}

// Lays the header out as a grid of group boxes: row 0 holds the titles, the modes, both meal times
// and the late/early allowances, with the modes and the allowances spanning two rows. Row 1 holds
// the three overtime groups, and row 2 the two radio groups. The bands table follows, and the two
// extra pages are built here without a parent; addTab gives them one.
void ShiftsWindow::layOut(QWidget* page)
{
    auto* outer = new QVBoxLayout(page);
    auto* groups = new QGridLayout;
    auto group = [&](const QString& title, const QList<std::pair<QString, QString>>& fields) {
        auto* box = new QGroupBox(title, page);
        auto* form = new QGridLayout(box);
        int r = 0;
        for (const auto& [column, label] : fields) {
            QWidget* w = editor(column);
            form->addWidget(new QLabel(label, box), r, 0);
            form->addWidget(w, r, 1);
            // Matching is case-sensitive, so the unit label goes only beside MaxLateMonth and
            // MaxSoonMonth, the integer month fields, and not beside the masked MAX_LATE or
            // MAX_SOON.
            if (column.startsWith("MaxLate") || column.startsWith("MaxSoon"))
                form->addWidget(new QLabel("دقيقه", box), r, 2);
            ++r;
        }
        form->setColumnStretch(1, 1);
        return box;
    };
    // Each option list is shown as radio buttons that set it.
    auto radios = [&](const QString& column, const QString& title, const QString& note) {
        auto* box = new QGroupBox(title, page);
        box->setObjectName("group_" + column);
        auto* v = new QVBoxLayout(box);
        if (!note.isEmpty()) {
            auto* n = new QLabel(note, box);
            n->setWordWrap(true);
            v->addWidget(n);
        }
        // The editor is moved into the group and hidden, but it still holds the value.
        // qobject_cast yields null for an editor that is not a combo, so the column must be an
        // Options field.
        auto* choice = qobject_cast<QComboBox*>(editor(column));
        choice->setParent(box);
        choice->hide();
        QList<std::pair<QRadioButton*, int>> buttons;
        auto* line = new QHBoxLayout;
        for (int i = 0; i < choice->count(); ++i) {
            auto* b = new QRadioButton(choice->itemText(i), box);
            // Button names are the column plus the choice index, for example "IfGheybat_1" for the
            // second choice.
            b->setObjectName(column + "_" + QString::number(i));
            buttons.append({b, i});
            line->addWidget(b);
        }
        line->addStretch();
        v->addLayout(line);
        forms::BindRadios(choice, buttons);
        // The group's enabled state follows the post action, and it starts disabled until that
        // action changes. With box as the context object, the connection ends when the group is
        // destroyed.
        connect(action("post"), &QAction::changed, box,
            [this, box] { box->setEnabled(action("post")->isEnabled()); });
        box->setEnabled(false);
        return box;
    };

    groups->addWidget(
        group(" عنوان ",
            {{"SHIFT_NO", "شماره شيفت :"}, {"DESCRIPT", "نام شيفت :"}, {"calenderMasterID", "تقويم کاري :"}}),
        0, 0);
    auto* modes = new QWidget(page);
    auto* modesLayout = new QVBoxLayout(modes);
    modesLayout->setContentsMargins(0, 0, 0, 0);
    modesLayout->addWidget(radios("IsLoopShift", " نوع شيفت ", {}));
    modesLayout->addWidget(radios("IsHourShift", " نحوه تردد ", {}));
    auto* checks = new QHBoxLayout;
    checks->addWidget(editor("IsDayShift"));
    checks->addWidget(editor("PERIOD_PRG"));
    modesLayout->addLayout(checks);
    // The modes column spans grid rows 0 and 1 in column 1.
    groups->addWidget(modes, 0, 1, 2, 1);
    groups->addWidget(group(" زمان صرف غذا ", {{"DIN_FROM", "از :"}, {"DIN_TO", "تا :"}}), 0, 2);
    groups->addWidget(
        group(" زمان صرف غذا  پنجشنبه ها", {{"DIN_From_TH_Day", "از :"}, {"DIN_To_TH_Day", "تا :"}}), 0, 3);
    groups->addWidget(group(" تاخير و تعجيل مجاز ",
                          {{"T_FLOAT", "زمان شناور :"}, {"MAX_LATE", "تاخير مجاز در روز :"},
                              {"MAX_SOON", "تعجيل مجاز در روز :"}, {"MaxLateMonth", "تاخير مجاز در ماه :"},
                              {"MaxSoonMonth", "تعجيل مجاز در ماه :"}}),
        0, 4, 2, 1);
    groups->addWidget(
        group(" اضافه کار اول وقت ", {{"T_MIN_OVR1", "حداقل :"}, {"T_MAX_OVR1", "حداکثر :"}}), 1, 0);
    groups->addWidget(
        group(" اضافه کار آخروقت ", {{"T_MIN_OVR2", "حداقل :"}, {"T_MAX_OVR2", "حداکثر :"}}), 1, 2);
    groups->addWidget(group(" تعطيل کاري ", {{"T_MIN_OVR3", "حداقل :"}, {"T_MAX_OVR3", "حداکثر :"}}), 1, 3);
    groups->addWidget(
        radios("ForgetTime", " فراموشي ثبت ساعت ",
            "درصورتيکه فرد ساعت ورود را بزند ولي ساعت خروج را فراموش کند (و بلعکس) مورد زير اعمال گردد :"),
        2, 0, 1, 3);
    groups->addWidget(
        radios("IfGheybat", " غيبت ", "در صورتيکه فرد در يک روز غيبت نمايد مورد زير اعمال شود :"), 2, 3, 1,
        2);
    outer->addLayout(groups);

    // The shift's bands, read only; the bands window edits them.
    auto* bandsBox = new QGroupBox("ضرايب", page);
    auto* bandsLayout = new QVBoxLayout(bandsBox);
    bands_ = new QTableView(bandsBox);
    bands_->setObjectName("gridBands");
    bandRows_ = new QStandardItemModel(bands_);
    bands_->setModel(bandRows_);
    bands_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    bands_->verticalHeader()->hide();
    bands_->horizontalHeader()->setStretchLastSection(true);
    bandsLayout->addWidget(bands_);
    outer->addWidget(bandsBox, 1);

    // The time rows and the hourly day get pages of their own, after this one.
    rowsPage_ = new QWidget;
    rowsPage_->setObjectName("tabShiftRows");
    auto* rowsLayout = new QVBoxLayout(rowsPage_);
    auto* rowsBox = new QGroupBox("  مجوز ساعات تردد شيفت ", rowsPage_);
    auto* rowsBoxLayout = new QVBoxLayout(rowsBox);
    rowsBoxLayout->addWidget(detailGrid()->parentWidget());
    detailGrid()->verticalHeader()->hide();
    rowsLayout->addWidget(rowsBox, 1);
    auto* notes
        = new QLabel("تمامي زمانها را بايد به صورت ساعت و دقيقه (HH:mm) وارد کنيد.\nبراي حذف گزينه ها از "
                     "کليد ترکيبي Ctrl+Delete استفاده نماييد.",
            rowsPage_);
    notes->setObjectName("lblRowNotes");
    rowsLayout->addWidget(notes);

    hourlyPage_ = new QWidget;
    hourlyPage_->setObjectName("tabHourlyShift");
    auto* hourlyLayout = new QVBoxLayout(hourlyPage_);
    auto* day = new QGroupBox(" کارکرد روز ", hourlyPage_);
    auto* dayLayout = new QGridLayout(day);
    dayLayout->addWidget(new QLabel("ميزان کارکردي که کارمند ساعتي بايد در روز داشته باشد", day), 0, 0);
    dayLayout->addWidget(editor("HWorkDay"), 0, 1);
    dayLayout->addWidget(new QLabel("اعمال کنترل ساعت :", day), 1, 0);
    dayLayout->addWidget(editor("HHasWorkDay"), 1, 1);
    dayLayout->setColumnStretch(2, 1);
    hourlyLayout->addWidget(day);
    hourlyLayout->addStretch();
}

// clear() also drops the header labels, so they are set again each time. A blank shift number, as
// on a new record, leaves the table empty. The type number indexes BandTypeNames, which gives an
// empty string when out of range. If loading fails, the rows appended so far remain and a message
// is shown.
void ShiftsWindow::showBands(const QVariant& shift)
{
    bandRows_->clear();
    bandRows_->setHorizontalHeaderLabels({"نوع", "از ساعت", "تا ساعت", "ضريب"});
    if (db::IsBlank(shift))
        return;
    try {
        for (const services::Record& r : BandService(db_, shift.toInt()).load())
            bandRows_->appendRow({new QStandardItem(BandTypeNames().value(r.value("Type").toInt())),
                new QStandardItem(r.value("minT").toString()), new QStandardItem(r.value("maxT").toString()),
                new QStandardItem(r.value("Zarib").toString())});
    } catch (const UserError& e) {
        showMessage(QString::fromStdString(e.fullText()));
    }
}

// Fills both boxes and the whole-hours label from the stored values. setText does not set
// isModified, so refilling dayLength_ here does not make saveDayLength store it again.
void ShiftsWindow::showDayLengths()
{
    try {
        const DayLengths d = ReadDayLengths(db_);
        dayLength_->setText(d.timeOfDay);
        limitedDay_->setText(MinutesAsClock(d.limitedMinutes));
        limitedHours_->setText(QString("(%1 ساعت)").arg(MinutesAsWholeHours(d.limitedMinutes)));
    } catch (const UserError& e) {
        showMessage(QString::fromStdString(e.fullText()));
    }
}

// After a store, the boxes are refilled from the database, so the box and its hours label show the
// value as stored. On a refusal, the typed text remains and false is returned.
bool ShiftsWindow::saveLimitedDay()
{
    try {
        SetLimitedDayMinutes(db_, ReadLimitedDayBox(limitedDay_->text()));
    } catch (const UserError& e) {
        showMessage(QString::fromStdString(e.fullText()));
        return false;
    }
    showDayLengths();
    return true;
}

// Only user edits set isModified. The flag is cleared after a successful store, so a later
// editingFinished or closeEvent does not store the value twice. On a refusal it stays set, so the
// next attempt tries again.
bool ShiftsWindow::saveDayLength()
{
    if (!dayLength_->isModified())
        return true;
    try {
        SetTimeOfDay(db_, dayLength_->text());
    } catch (const UserError& e) {
        showMessage(QString::fromStdString(e.fullText()));
        return false;
    }
    dayLength_->setModified(false);
    showDayLengths();
    return true;
}

// A new shift has no bands yet, so the table is emptied.
void ShiftsWindow::beforeInsert(services::Record& record)
{
    MasterDetailWindow::beforeInsert(record);
    showBands({});
}

// The table shows the bands of the shift number in the record being edited.
void ShiftsWindow::beforeEdit(services::Record& record)
{
    MasterDetailWindow::beforeEdit(record);
    showBands(record.value("SHIFT_NO"));
}

// On a field refusal, the refused column's editor takes the focus if it exists and is enabled. The
// exception is rethrown so the base window's handling still runs.
void ShiftsWindow::save(services::Record& record)
{
    try {
        MasterDetailWindow::save(record);
    } catch (const services::FieldRefusal& e) {
        if (QWidget* box = editor(e.column()); box && box->isEnabled())
            box->setFocus(Qt::OtherFocusReason);
        throw;
    }
}

// Decides whether a time row may be added: never while browsing, always while editing. While
// inserting, the shift is posted first; tag is 1 only during that post and is reset whatever the
// outcome. A refused post refuses the row.
bool ShiftsWindow::beforeDetailInsert()
{
    if (mode() != Inserting)
        return mode() == Editing;
    // The row needs a stored shift to belong to: the shift is saved first,
    // staying on this page, and edited on.
    tag = 1;
    const bool saved = post();
    if (saved)
        edit();
    tag = 0;
    return saved;
}

// The day length is saved first, but its result does not block the close. A pending shift edit
// that fails to post keeps the window open.
void ShiftsWindow::closeEvent(QCloseEvent* event)
{
    saveDayLength();
    if (mode() != Browsing && !post()) {
        event->ignore();
        return;
    }
    MasterDetailWindow::closeEvent(event);
}

// The masters grid is read-only with single-row selection, and it is the first pane of a vertical
// splitter that setRows adds the rows editor to. The window deletes itself when closed.
MasterAndRowsWindow::MasterAndRowsWindow(QString title, QStringList headers, QWidget* parent)
    : QWidget(parent)
    , headers_(std::move(headers))
{
    setWindowTitle(title);
    setLayoutDirection(Qt::RightToLeft);
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    masters_ = new QTableView(this);
    masters_->setObjectName("gridMasters");
    masterRows_ = new QStandardItemModel(this);
    masters_->setModel(masterRows_);
    masters_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    masters_->setSelectionBehavior(QAbstractItemView::SelectRows);
    masters_->setSelectionMode(QAbstractItemView::SingleSelection);
    masters_->verticalHeader()->hide();
    masters_->horizontalHeader()->setStretchLastSection(true);
    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(masters_);
    layout->addWidget(split);
    connect(masters_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
        [this](const QModelIndex& current, const QModelIndex& previous) {
            // choosing_ silences changes made by this class itself. A move within the same row,
            // such as to another column, is ignored.
            if (choosing_ || current.row() == previous.row())
                return;
            // A changed current row must post before the master changes. If it is refused, the
            // previous master is selected again with choosing_ set, so that reselection does not
            // come back through this handler.
            if (rows_ && rows_->isRowChanged(rows_->currentRow()) && !rows_->postRow()) {
                // The refused row keeps the cursor, and so does its master.
                choosing_ = true;
                masters_->setCurrentIndex(previous);
                choosing_ = false;
                return;
            }
            // The key is kept in UserRole on the first cell. It is 0 when no row is current.
            chosen_ = current.isValid() ? masterRows_->item(current.row(), 0)->data(Qt::UserRole).toInt() : 0;
            showRowsOf(chosen_);
        });
}

// Any dynamic property change copies quietMessages on to the embedded rows editor, so that editor
// follows this window's setting.
bool MasterAndRowsWindow::event(QEvent* event)
{
    if (event->type() == QEvent::DynamicPropertyChange && rows_)
        rows_->setProperty("quietMessages", property("quietMessages"));
    return QWidget::event(event);
}

// Meant to be called once from a subclass constructor body, where the virtual loadMasters and
// showRowsOf already reach the subclass. Qt::Widget embeds the editor as a pane. Its messages are
// forwarded, and the splitter gives it twice the masters' share.
void MasterAndRowsWindow::setRows(forms::GridEditWindow* rows)
{
    rows_ = rows;
    rows_->setWindowFlags(Qt::Widget);
    rows_->setProperty("quietMessages", property("quietMessages"));
    connect(rows_, &forms::GridEditWindow::messageShown, this, &MasterAndRowsWindow::messageShown);
    auto* split = static_cast<QSplitter*>(masters_->parentWidget());
    split->addWidget(rows_);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 2);
    refreshMasters();
}

int MasterAndRowsWindow::masterCount() const
{
    return masterRows_->rowCount();
}

// Returns false for an out-of-range row, or when the selection handler refused the change. For
// example, if row 2 is asked for while an invalid row is pending, the handler reselects the
// previous master, the current row is not 2, and the call returns false.
bool MasterAndRowsWindow::chooseMaster(int row)
{
    if (row < 0 || row >= masterRows_->rowCount())
        return false;
    masters_->setCurrentIndex(masterRows_->index(row, 0));
    return masters_->currentIndex().row() == row;
}

// Element 0 of each loaded list is the key, and the rest are shown. For example, {"5", "Night",
// "5"} shows "Night" and "5" under key 5. A failed load shows a message and leaves an empty list.
void MasterAndRowsWindow::refreshMasters()
{
    QList<QStringList> loaded;
    try {
        loaded = loadMasters();
    } catch (const UserError& e) {
        emit messageShown(QString::fromStdString(e.fullText()));
    }
    // Row changes caused by clear() and the refill pass through choosing_ without posting or
    // showing rows.
    choosing_ = true;
    masterRows_->clear();
    masterRows_->setHorizontalHeaderLabels(headers_);
    for (const QStringList& m : loaded) {
        QList<QStandardItem*> items;
        for (qsizetype i = 1; i < m.size(); ++i)
            items << new QStandardItem(m[i]);
        // Each list needs a key and at least one shown value; otherwise items is empty.
        items.first()->setData(m.first().toInt(), Qt::UserRole);
        masterRows_->appendRow(items);
    }
    choosing_ = false;
    chosen_ = 0;
    // Selecting row 0 after the clear is a real row change, so the handler shows that master's
    // rows. With no masters, no change fires, so the rows are emptied here directly.
    if (masterRows_->rowCount() > 0)
        masters_->setCurrentIndex(masterRows_->index(0, 0));
    else
        showRowsOf(0);
}

namespace {

// Type uses BandTypeNames, the same list showBands uses to name a band's type number, so both
// windows show the same name for a type.
forms::FormDef bandForm()
{
    forms::FormDef f;
    f.title = "ضرايب";
    FieldDef type{"Type", "نوع", FieldKind::Options, true};
    type.options = BandTypeNames();
    f.fields << type << time("minT", "از ساعت") << time("maxT", "تا ساعت")
             << FieldDef{"Zarib", "ضريب", FieldKind::Text, true, 12} << time("Const", "مقدار ثابت")
             << FieldDef{"IsPelekani", "پلکاني", FieldKind::Bool, true}
             << FieldDef{"tozih", " توضيحات  ", FieldKind::Text, true, 200};
    return f;
}

// kDayDateField is also the column that ShiftDaysWindow's date box reads and writes. ShiftMasterId
// draws on the same shift list as that window's combo.
forms::FormDef dayForm()
{
    forms::FormDef f;
    f.title = "شيفت پرسنل در روزهاي خاص";
    f.fields << FieldDef{kDayDateField, "تاريخ", FieldKind::JalaliDate, true}
             << FieldDef{"ShiftMasterId", "شيفت", FieldKind::Lookup, true, 0,
                    {"IOSHIFTMASTER", "SHIFT_NO", "DESCRIPT", "SHIFT_NO"}}
             << FieldDef{"Tozih", "توضيح", FieldKind::Text, true, 100};
    return f;
}

} // namespace

// Band columns size to their contents. The IsPelekani header gets a tooltip only when that column
// exists.
BandsWindow::BandsWindow(db::Database& db, QWidget* parent)
    : MasterAndRowsWindow("ضرايب", {"عنوان شيفت", "شماره"}, parent)
    , db_(db)
{
    setObjectName("TfrmShiftZarib");
    auto* grid = new forms::GridEditWindow(std::make_unique<BandService>(db), bandForm(), this);
    grid->setObjectName("gridBands");
    grid->grid()->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    if (int c = grid->columnOf("IsPelekani"); c >= 0)
        grid->grid()->model()->setHeaderData(
            c, Qt::Horizontal, "اعمال محاسبه ضرايب به صورت پلکاني", Qt::ToolTipRole);
    setRows(grid);
}

// Key and second shown column are both SHIFT_NO, so shifts show as name then number.
QList<QStringList> BandsWindow::loadMasters()
{
    QList<QStringList> shifts;
    QSqlQuery q = db_.prepare("SELECT SHIFT_NO, DESCRIPT FROM IOSHIFTMASTER ORDER BY SHIFT_NO");
    db::Database::run(q);
    while (q.next())
        shifts << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(0).toString()};
    return shifts;
}

// The static_cast relies on the service being the BandService created in the constructor. With key
// 0, no shift is chosen and the grid is disabled.
void BandsWindow::showRowsOf(int key)
{
    static_cast<BandService&>(rows()->service()).setShift(key);
    rows()->refresh();
    rows()->setEnabled(key > 0);
}

// A date box and a shift combo sit below the splitter and mirror the current day row in both
// directions. Box edits write cells through setCurrentDay, and grid moves, edits and resets
// redisplay the row through showCurrentDay. showing_ stops each direction from starting the other.
ShiftDaysWindow::ShiftDaysWindow(db::Database& db, QWidget* parent)
    : MasterAndRowsWindow("شيفت پرسنل در روزهاي خاص", {"کد پرسنلي", "نام", "نام خانوادگي"}, parent)
    , db_(db)
{
    setObjectName("TfrmShifPersonDay");
    auto* grid = new forms::GridEditWindow(std::make_unique<ShiftDayService>(db), dayForm(), this);
    grid->setObjectName("gridDays");
    setRows(grid);

    auto* entry = new QHBoxLayout;
    entry->addWidget(new QLabel("تاريخ :", this));
    date_ = new forms::JalaliDateEdit(this);
    date_->setObjectName("txtFDate");
    date_->setMaximumWidth(180);
    entry->addWidget(date_);
    entry->addSpacing(24);
    entry->addWidget(new QLabel("شيفت کاري :", this));
    shift_ = new QComboBox(this);
    shift_->setObjectName("cmbShift");
    shift_->setMinimumWidth(200);
    try {
        for (const services::Choice& c :
            services::LoadChoices(db_, {"IOSHIFTMASTER", "SHIFT_NO", "DESCRIPT", "SHIFT_NO"}))
            shift_->addItem(c.text, c.id);
    } catch (const UserError& e) {
        emit messageShown(QString::fromStdString(e.fullText()));
    }
    entry->addWidget(shift_);
    entry->addStretch();
    static_cast<QBoxLayout*>(layout())->addLayout(entry);

    // Runs on each change of the text. A blank box clears the cell. A date is written only when
    // date() is non-empty.
    connect(date_, &QLineEdit::textChanged, this, [this] {
        if (date_->isBlank())
            setCurrentDay(kDayDateField, QVariant());
        else if (!date_->date().isEmpty())
            setCurrentDay(kDayDateField, date_->date());
    });
    // activated fires only on a user's choice, not on the setCurrentIndex calls in showCurrentDay.
    connect(shift_, &QComboBox::activated, this,
        [this] { setCurrentDay("ShiftMasterId", shift_->currentData()); });
    connect(rows()->grid()->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
        &ShiftDaysWindow::showCurrentDay);
    connect(
        rows()->grid()->model(), &QAbstractItemModel::dataChanged, this, &ShiftDaysWindow::showCurrentDay);
    connect(rows()->grid()->model(), &QAbstractItemModel::modelReset, this, &ShiftDaysWindow::showCurrentDay);
    showCurrentDay();
}

// Returns when the boxes do not exist yet or a write is in progress. With no current row, the
// record is empty and both boxes are cleared.
void ShiftDaysWindow::showCurrentDay()
{
    if (!date_ || showing_)
        return;
    showing_ = true;
    const int row = rows()->currentRow();
    const services::Record r = row >= 0 ? rows()->rowRecord(row) : services::Record{};
    date_->setMaskedText(r.value(kDayDateField).toString());
    const QVariant shift = r.value("ShiftMasterId");
    // The combo index is -1 when the shift is blank or is not among the loaded choices.
    shift_->setCurrentIndex(db::IsBlank(shift) ? -1 : shift_->findData(shift.toInt()));
    showing_ = false;
}

// Ignored while the row is being redisplayed, or when no person is chosen. The showing_ guard
// stops the cell's dataChanged from rewriting the boxes mid-edit.
void ShiftDaysWindow::setCurrentDay(const QString& column, const QVariant& value)
{
    if (showing_ || chosenKey() <= 0)
        return;
    showing_ = true;
    // Without a current line the boxes start a new day.
    const int row = rows()->currentRow() >= 0 ? rows()->currentRow() : rows()->rowCount();
    rows()->setCell(row, column, value);
    showing_ = false;
}

// The key is PERSONELSID. The shown columns are code, first name and last name, sorted by code and
// then by ID.
QList<QStringList> ShiftDaysWindow::loadMasters()
{
    QList<QStringList> persons;
    QSqlQuery q
        = db_.prepare("SELECT PERSONELSID, PERSONELSCODE, PERSONELSFIRSTNAME, PERSONELSLASTNAMES FROM "
                      "IOPERSONELS ORDER BY PERSONELSCODE, PERSONELSID");
    db::Database::run(q);
    while (q.next())
        persons << QStringList{
            q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()};
    return persons;
}

void ShiftDaysWindow::showRowsOf(int key)
{
    // The static_cast relies on the ShiftDayService created in the constructor. With key 0, no
    // person is chosen and the grid is disabled.
    static_cast<ShiftDayService&>(rows()->service()).setPerson(key);
    rows()->refresh();
    rows()->setEnabled(key > 0);
}

} // namespace qelvan::masterdata::ui
