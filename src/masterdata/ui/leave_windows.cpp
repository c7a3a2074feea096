/*
 * Builds the windows for leave and mission records and for leave and mission kinds on
 * DataEntryWindow, then rearranges the QFormLayout on the details page, page 1.
 * AbsenceRecordWindow serves both records, with texts and lookup chosen by AbsenceKind.leave. It
 * replaces the IsHour combo box with two bound radio buttons, and showChoice shows a date range
 * for daily records or one date plus hours for hourly ones. Before an insert or edit it hides
 * people who have left from the person list. LeaveKindsWindow turns two combo boxes into radio
 * groups and fills a limits panel that is enabled only for limited leave.
 */
#include "masterdata/ui/leave_windows.h"

#include "calendar/jalali_day_number.h"
#include "core/user_error.h"
#include "db/database.h"
#include "db/employment.h"
#include "forms/jalali_date_edit.h"
#include "forms/month_view_dialog.h"
#include "forms/radio_choice.h"
#include "masterdata/leave_kinds.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QRadioButton>
#include <QSpacerItem>
#include <QSqlQuery>
#include <QTabWidget>

namespace qelvan::masterdata::ui {

namespace {

using forms::FieldDef;
using forms::FieldKind;
using forms::JalaliDateEdit;

// An event filter that opens a month view when a JalaliDateEdit is double-clicked and writes the
// picked date back into it.
class MonthViewOpener : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Every event other than a double click passes on untouched.
        if (event->type() != QEvent::MouseButtonDblClick)
            return false;
        // static_cast relies on the filter being installed only on JalaliDateEdit boxes, as
        // OpenMonthViewOnDoubleClick does.
        auto* box = static_cast<JalaliDateEdit*>(watched);
        // On a disabled or read-only box the double click is still swallowed, but no dialog opens.
        if (!box->isEnabled() || box->isReadOnly())
            return true;
        forms::MonthViewDialog view(box);
        // The dialog opens on the box's own date only when it has one, meaning its day number is
        // above 0.
        if (const int n = box->dayNumber(); n > 0) {
            const JalaliDate d = DecodeJalaliDay(n);
            view.showDate(d.year, d.month, d.day);
        }
        view.exec();
        // An empty result leaves the box's text unchanged.
        if (const QString picked = view.result(); !picked.isEmpty())
            box->setText(picked);
        return true;
    }
};

QFormLayout* detailsForm(const QTabWidget* pages)
{
    // Assumes page 1 is laid out by a QFormLayout; otherwise this gives nullptr.
    return qobject_cast<QFormLayout*>(pages->widget(1)->layout());
}

void setLabel(QFormLayout* form, QWidget* editor, const QString& text)
{
    if (auto* label = qobject_cast<QLabel*>(form->labelForField(editor)))
        label->setText(text);
}

// Takes an editor out of the form to place it elsewhere; its label goes.
QWidget* takeEditor(QFormLayout* form, QWidget* editor)
{
    // takeRow removes the row without deleting anything, so the label widget and both layout items
    // are deleted here while the editor stays alive for the caller.
    QFormLayout::TakeRowResult row = form->takeRow(editor);
    if (row.labelItem) {
        delete row.labelItem->widget();
        delete row.labelItem;
    }
    delete row.fieldItem;
    return editor;
}

int rowOf(QFormLayout* form, QWidget* editor)
{
    int row = -1;
    QFormLayout::ItemRole role;
    // Gives -1 when the editor is not in the form.
    form->getWidgetPosition(editor, &row, &role);
    return row;
}

QRadioButton* radio(const QString& caption, const QString& name, QWidget* parent)
{
    auto* button = new QRadioButton(caption, parent);
    button->setObjectName(name);
    return button;
}

void makeTimeBox(QWidget* editor)
{
    // Only line edits are changed; the mask allows just digits in an HH:MM shape, shown left to
    // right inside the right-to-left form.
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        line->setInputMask("99:99");
        line->setLayoutDirection(Qt::LeftToRight);
        line->setAlignment(Qt::AlignCenter);
        line->setMaximumWidth(80);
    }
}

struct RecordTexts {
    const char* title;
    const char* kindCaption;
    const char* kindLabel;
    const char* hourly;
    const char* daily;
    const char* kindNameColumn;
};

// The two text sets are built once; AbsenceKind.leave picks the leave set, and otherwise the
// mission set is used.
const RecordTexts& textsOf(const AbsenceKind& kind)
{
    static const RecordTexts leave{
        "ثبت مرخصي", "نوع مرخصي", "نوع مرخصي :", "مرخصي ساعتي", "مرخصي روزانه  ", "MORKHASIKINDNAME"};
    static const RecordTexts mission{"ثبت ماموريت", "نوع ماموريت", "نوع ماموريت :", "ماموريت ساعتي",
        "ماموريت روزانه  ", "MAMORIYATKINDNAME"};
    return kind.leave ? leave : mission;
}

forms::FormDef recordForm(const AbsenceKind& kind)
{
    const RecordTexts& t = textsOf(kind);
    forms::FormDef f;
    f.title = t.title;
    f.fields << FieldDef{kind.kindColumn, t.kindCaption, FieldKind::Lookup, true, 0,
        {kind.kindTable, kind.kindKey, t.kindNameColumn, {}}}
             << FieldDef{"PERSONELSID", "نام و نام خانوادگي", FieldKind::Lookup, true, 0, PersonLookup()}
             << FieldDef{"IsHour", "نوع", FieldKind::Options, true, 0, {}, false, {"روزانه", "ساعتي"}}
             << FieldDef{"MAMORYATFROMDATE", "از تاريخ", FieldKind::JalaliDate, true}
             << FieldDef{"MAMORYATTODATE", "تا تاريخ", FieldKind::JalaliDate, true}
             << FieldDef{"MAMORYATFROMH", "از ساعت", FieldKind::Text, true, 5}
             << FieldDef{"MAMORYATTOH", "تا ساعت", FieldKind::Text, true, 5}
             << FieldDef{"tozih", "توضيحات", FieldKind::Memo, true, 100};
    return f;
}

} // namespace

void OpenMonthViewOnDoubleClick(JalaliDateEdit* box)
{
    // The filter is parented to the box, so it is deleted together with it.
    box->installEventFilter(new MonthViewOpener(box));
}

services::Lookup PersonLookup()
{
    // Shows "last name first name - code", with COALESCE turning missing parts into empty text,
    // sorted by last name, first name and then id.
    return {"IOPERSONELS", "PERSONELSID",
        "COALESCE(PERSONELSLASTNAMES, '') || ' ' || COALESCE(PERSONELSFIRSTNAME, '') || ' - ' || "
        "COALESCE(PERSONELSCODE, '')",
        "PERSONELSLASTNAMES, PERSONELSFIRSTNAME, PERSONELSID"};
}

AbsenceRecordWindow::AbsenceRecordWindow(db::Database& db, const AbsenceKind& kind, QWidget* parent)
    : DataEntryWindow(std::make_unique<AbsenceRecordService>(db, kind), recordForm(kind), parent)
    , db_(db)
{
    setObjectName(kind.leave ? "TfrmMorkhasi" : "TfrmMamoriyat");
    const RecordTexts& t = textsOf(kind);
    QFormLayout* form = detailsForm(pages());
    setLabel(form, editor(kind.kindColumn), t.kindLabel);
    setLabel(form, editor("PERSONELSID"), "نام و نام خانوادگي :");
    setLabel(form, editor("MAMORYATTODATE"), "تا تاريخ :");
    setLabel(form, editor("MAMORYATFROMH"), "از ساعت :");
    setLabel(form, editor("MAMORYATTOH"), "تا ساعت :");
    setLabel(form, editor("tozih"), " توضيحات  ");
    makeTimeBox(editor("MAMORYATFROMH"));
    makeTimeBox(editor("MAMORYATTOH"));
    // Assumes JalaliDate fields get JalaliDateEdit editors.
    for (const char* column : {"MAMORYATFROMDATE", "MAMORYATTODATE"})
        OpenMonthViewOnDoubleClick(static_cast<JalaliDateEdit*>(editor(column)));

    // The kind of record as two radio buttons in place of its choice box.
    isHour_ = static_cast<QComboBox*>(editor("IsHour"));
    auto* choice = new QWidget(pages()->widget(1));
    choice->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(choice);
    row->setContentsMargins(0, 0, 0, 0);
    hourly_ = radio(t.hourly, "rbHourly", choice);
    daily_ = radio(t.daily, "rbDaily", choice);
    row->addWidget(hourly_);
    row->addWidget(daily_);
    row->addStretch();
    // The radio row takes IsHour's place, and the combo box is hidden but stays the field the form
    // reads and writes.
    form->insertRow(rowOf(form, isHour_), QString(), choice);
    form->setRowVisible(isHour_, false);
    forms::BindRadios(isHour_, {{daily_, 0}, {hourly_, 1}});
    // The visible rows follow every index change, whether it comes from a radio button or from
    // loading a record.
    connect(isHour_, &QComboBox::currentIndexChanged, this, &AbsenceRecordWindow::showChoice);
    // The boxes stay together at the top, whichever of them show.
    form->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
    // Called once here so the rows match the initial index before any record is shown.
    showChoice();
}

void AbsenceRecordWindow::showChoice()
{
    // Hourly records show one date labelled as a single date plus both hour rows; daily records
    // show the date range and hide the hours.
    const bool hourly = isHour_->currentIndex() == 1;
    QFormLayout* form = detailsForm(pages());
    setLabel(form, editor("MAMORYATFROMDATE"), hourly ? "تاريخ :" : "از تاريخ :");
    form->setRowVisible(editor("MAMORYATTODATE"), !hourly);
    form->setRowVisible(editor("MAMORYATFROMH"), hourly);
    form->setRowVisible(editor("MAMORYATTOH"), hourly);
}

void AbsenceRecordWindow::beforeInsert(services::Record& record)
{
    // A new record starts as daily.
    record.insert("IsHour", 0);
    // An empty QVariant keeps no one in particular, so everyone who has left is hidden.
    offerEmployed({});
}

void AbsenceRecordWindow::beforeEdit(services::Record& record)
{
    offerEmployed(record.value("PERSONELSID"));
}

// Those who have left stay in the list (their records still name them) but
// are not offered; the record's own person always is.
void AbsenceRecordWindow::offerEmployed(const QVariant& keep)
{
    auto* box = static_cast<QComboBox*>(editor("PERSONELSID"));
    auto* view = qobject_cast<QListView*>(box->view());
    // Rows can only be hidden in a QListView popup; with any other view the list stays complete.
    if (!view)
        return;
    QSet<QString> left;
    try {
        QSqlQuery q = db_.prepare("SELECT PERSONELSID, PERSONELSTARIKHTARK FROM IOPERSONELS");
        db::Database::run(q);
        while (q.next())
            if (!db::StillEmployed(q.value(1)))
                left.insert(q.value(0).toString());
    } catch (const UserError& e) {
        // On a database error the people read so far stay hidden and the rest stay shown.
        showMessage(QString::fromStdString(e.fullText()));
    }
    for (int i = 0; i < box->count(); ++i) {
        const QString id = box->itemData(i).toString();
        // Rows are hidden, not removed, so item indexes and the stored person of an existing
        // record are unaffected; ids are compared as strings.
        view->setRowHidden(i, left.contains(id) && id != keep.toString());
    }
}

LeaveWindow::LeaveWindow(db::Database& db, QWidget* parent)
    : AbsenceRecordWindow(db, LeaveRecords(), parent)
{
}

MissionWindow::MissionWindow(db::Database& db, QWidget* parent)
    : AbsenceRecordWindow(db, MissionRecords(), parent)
{
}

namespace {

forms::FormDef leaveKindForm()
{
    forms::FormDef f;
    f.title = "تعاريف مرخصي";
    f.fields << FieldDef{"MORKHASIKINDNAME", "نام", FieldKind::Text, true, 250}
             << FieldDef{"MORKHASIKINDNAMECODE", "کد", FieldKind::Text, false, 100}
             << FieldDef{"AddToKarkard", "مرخصي به کارکرد اضافه شود", FieldKind::Bool}
             << FieldDef{"IsNesfeToTamam", "مرخصي نيم روز، تمام روز حساب شود", FieldKind::Bool}
             << FieldDef{"IsRozaneToSaat", "مرخصي روزانه به ساعت نمايش داده شود", FieldKind::Bool}
             << FieldDef{"RozaneToSaati", "يک روز مرخصي روزانه، برابر ", FieldKind::Text, false, 5}
             << FieldDef{"IsMahdod", " کنترل مانده مرخصي ", FieldKind::Options, false, 0, {}, false,
                    {"", "زمانبندي", "نا محدود"}}
             << FieldDef{"unit", "واحد", FieldKind::Options, true, 0, {}, false, {"", "ماهانه", "سالانه"}}
             << FieldDef{"permitTime", "ساعت مجاز", FieldKind::Integer, true}
             << FieldDef{"permitQty", "تعداد مجاز", FieldKind::Integer, true}
             << FieldDef{"transferTime", "انتقال به دوره بعد", FieldKind::Bool}
             << FieldDef{"transferQty", "انتقال به دوره بعد", FieldKind::Bool};
    return f;
}

// An editor followed by the unit it is counted in.
QWidget* withUnit(QWidget* editor, const QString& unit, QWidget* parent)
{
    auto* box = new QWidget(parent);
    box->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    editor->setParent(box);
    editor->setMaximumWidth(90);
    row->addWidget(editor);
    row->addWidget(new QLabel(unit, box));
    row->addStretch();
    return box;
}

} // namespace

LeaveKindsWindow::LeaveKindsWindow(db::Database& db, QWidget* parent)
    : DataEntryWindow(std::make_unique<LeaveKindService>(db), leaveKindForm(), parent)
{
    setObjectName("TfrmMorkhasiDef");
    QWidget* page = pages()->widget(1);
    QFormLayout* form = detailsForm(pages());
    setLabel(form, editor("MORKHASIKINDNAME"), "نام مرخصي :");
    setLabel(form, editor("MORKHASIKINDNAMECODE"), "کد :");
    {
        // RozaneToSaati is moved, at its own row, into a row with its unit label, for example
        // "08:00" followed by the hours caption.
        const int at = rowOf(form, editor("RozaneToSaati"));
        form->insertRow(at, "يک روز مرخصي روزانه، برابر ",
            withUnit(takeEditor(form, editor("RozaneToSaati")), "ساعت مرخصي ساعتي", page));
    }

    // The balance control, then the panel of the allowance it enables.
    auto* control = new QGroupBox(" کنترل مانده مرخصي ", page);
    control->setObjectName("rgIsMahdod");
    auto* controlRow = new QHBoxLayout(control);
    auto* limited = radio("زمانبندي", "rbLimited", control);
    auto* unlimited = radio("نا محدود", "rbUnlimited", control);
    controlRow->addWidget(limited);
    controlRow->addWidget(unlimited);
    controlRow->addStretch();
    auto* mahdod = static_cast<QComboBox*>(editor("IsMahdod"));
    // The radio group goes in at IsMahdod's row, and the combo box is hidden but still holds the
    // value.
    form->insertRow(rowOf(form, mahdod), control);
    form->setRowVisible(mahdod, false);
    forms::BindRadios(mahdod, {{limited, kLimitedLeave}, {unlimited, kUnlimitedLeave}});

    panel_ = new QGroupBox(page);
    panel_->setObjectName("pnlLimits");
    auto* panelForm = new QFormLayout(panel_);
    auto* period = new QGroupBox(" دوره زمانبندي ", panel_);
    auto* periodRow = new QHBoxLayout(period);
    auto* monthly = radio("ماهانه", "rbMonthly", period);
    auto* yearly = radio("سالانه", "rbYearly", period);
    periodRow->addWidget(monthly);
    periodRow->addWidget(yearly);
    periodRow->addStretch();
    panelForm->addRow(period);
    auto* unit = static_cast<QComboBox*>(editor("unit"));
    // The unit combo box is hidden; its radio buttons sit only inside the panel.
    form->setRowVisible(unit, false);
    forms::BindRadios(unit, {{monthly, kMonthlyUnit}, {yearly, kYearlyUnit}});
    // For each allowance, its editor and unit label form one row, and its carry-over check box is
    // then moved into the same row.
    for (const auto& [column, transfer, label, suffix] :
        {std::tuple{"permitTime", "transferTime", "ساعت مجاز :", "دقيقه"},
            std::tuple{"permitQty", "transferQty", "دفعات مجاز :", ""}}) {
        QWidget* amount = withUnit(takeEditor(form, editor(column)), suffix, panel_);
        QWidget* carry = takeEditor(form, editor(transfer));
        carry->setParent(amount);
        static_cast<QHBoxLayout*>(amount->layout())->insertWidget(2, carry); // before the stretch
        panelForm->addRow(label, amount);
    }
    // An empty count is zero uses, and a kind of zero uses refuses every
    // leave whatever the control says: told here, where it is set.
    auto* hint = new QLabel("«ساعت مجاز» و «دفعات مجاز» خالي يعني صفر: با صفر هيچ مرخصي از اين نوع پذيرفته "
                            "نمي شود، حتي با «نا محدود».",
        panel_);
    hint->setObjectName("lblLimitsHint");
    hint->setWordWrap(true);
    panelForm->addRow(hint);
    // The panel is added at the end of the form, below the balance control that enables it.
    form->addRow(panel_);
    connect(mahdod, &QComboBox::currentIndexChanged, this, &LeaveKindsWindow::showLimits);
    showLimits();
}

QRadioButton* LeaveKindsWindow::choice(const QString& name) const
{
    // Searches all children by object name, for example "rbLimited", and gives nullptr when none
    // matches.
    return findChild<QRadioButton*>(name);
}

void LeaveKindsWindow::showLimits()
{
    // The panel is enabled only for the limited choice; unlimited or a blank choice disables it.
    panel_->setEnabled(static_cast<QComboBox*>(editor("IsMahdod"))->currentIndex() == kLimitedLeave);
}

void LeaveKindsWindow::beforeInsert(services::Record& record)
{
    // New leave kinds start limited and yearly, with one day of leave counted as "08:00".
    record.insert("IsMahdod", kLimitedLeave);
    record.insert("unit", kYearlyUnit);
    record.insert("RozaneToSaati", "08:00");
}

namespace {

forms::FormDef missionKindForm()
{
    forms::FormDef f;
    f.title = "نوع ماموريت";
    f.fields << FieldDef{"MAMORIYATKINDCODE", "کد", FieldKind::Text, true, 100}
             << FieldDef{"MAMORIYATKINDNAME", "نوع ماموريت", FieldKind::Text, true, 250};
    return f;
}

} // namespace

MissionKindsWindow::MissionKindsWindow(db::Database& db, QWidget* parent)
    : DataEntryWindow(std::make_unique<MissionKindService>(db), missionKindForm(), parent)
{
    setObjectName("TMamoriyatKindFrm");
    // Mission kinds keep their plain form layout and only get their labels changed.
    QFormLayout* form = detailsForm(pages());
    setLabel(form, editor("MAMORIYATKINDCODE"), "کد :");
    setLabel(form, editor("MAMORIYATKINDNAME"), "نوع ماموريت :");
}

} // namespace qelvan::masterdata::ui
