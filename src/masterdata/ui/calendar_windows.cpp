/*
 * Provides the windows for day kinds and calendar headers, and the modal month view in which each
 * day of a calendar gets a kind. DayKindsWindow is a grid editor over DayKindService.
 * CalendarWindow adds two buttons to its first page: one marks official holidays and the other,
 * like a double click in the list, opens CalendarMonthView for the current record. The month view
 * loads the day kinds once; showDay then redraws the caption, day colours, radio buttons and
 * swatch whenever the grid's day changes. setKind and the two apply commands write through the
 * calendar functions and then call showDay.
 */
#include "masterdata/ui/calendar_windows.h"

#include "masterdata/official_holidays.h"

#include "calendar/jalali_day_number.h"
#include "calendar/persian_names.h"
#include "core/user_error.h"
#include "forms/color_box.h"
#include "forms/jalali_month_grid.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace qelvan::masterdata::ui {

namespace {

using forms::FieldDef;
using forms::FieldKind;

// Shown when an apply command is used while no kind button is checked, that is when checkedId is
// -1.
constexpr const char* kChooseKindMessage = "نوع روز را انتخاب نماييد";

forms::FormDef calendarForm()
{
    forms::FormDef f;
    f.title = "تقويم";
    f.listCaption = "ليست تقويم";
    f.fields << FieldDef{"CALENDERMASTERYEAR", "سال", FieldKind::Text, true, 4}
             << FieldDef{"CALENDERMASTERNAME", "شرح", FieldKind::Text, true, 100}
             << FieldDef{"FIRSTDAY", "روز اول سال", FieldKind::Options, false, 0, {}, false, FirstDayNames()};
    return f;
}

forms::FormDef dayKindForm()
{
    forms::FormDef f;
    f.title = "تعريف انواع روزها";
    f.fields << FieldDef{"DayKindID", "ترتيب", FieldKind::Integer, true, 3, {}, true}
             << FieldDef{"DayKindText", "عنوان", FieldKind::Text, true, 50}
             << FieldDef{"Holiday", "تعطيل", FieldKind::Bool, true}
             << FieldDef{"Color", "رنگ", FieldKind::Color, true};
    return f;
}

} // namespace

DayKindsWindow::DayKindsWindow(db::Database& db, QWidget* parent)
    : GridEditWindow(std::make_unique<DayKindService>(db), dayKindForm(), parent)
{
    setObjectName("TFormDayKinds");
}

CalendarWindow::CalendarWindow(db::Database& db, QWidget* parent)
    : DataEntryWindow(std::make_unique<CalendarService>(db), calendarForm(), parent)
    , db_(db)
{
    setObjectName("TCalendarFrm");
    // The button goes into the first page's existing layout, below the header fields.
    auto* show = new QPushButton("نمايش تقويم", pages()->widget(0));
    show->setObjectName("btnShowCalendar");
    pages()->widget(0)->layout()->addWidget(show);
    connect(show, &QPushButton::clicked, this, &CalendarWindow::showMonths);
    auto* holidays = new QPushButton("علامت گذاري تعطيلات رسمي", pages()->widget(0));
    holidays->setObjectName("btnOfficialHolidays");
    holidays->setToolTip("تعطيلات رسمي سال روي روزهايي که هنوز نوع خود را دارند؛ تعطيلات قمري تخميني علامت "
                         "مي خورند تا در نماي ماه تاييد يا جابجا شوند");
    pages()->widget(0)->layout()->addWidget(holidays);
    connect(holidays, &QPushButton::clicked, this, &CalendarWindow::markHolidays);
    // Drops every slot this window had on the list's double click, so a double click opens the
    // month view instead.
    disconnect(list(), &QTableView::doubleClicked, this, nullptr);
    connect(list(), &QTableView::doubleClicked, this, &CalendarWindow::showMonths);
    // A stored calendar's days belong to its year: changing it is refused at once.
    if (auto* year = qobject_cast<QLineEdit*>(editor("CALENDERMASTERYEAR")))
        connect(year, &QLineEdit::textEdited, this, [this] {
            // Typing a year is only refused on a stored calendar; any other mode lets the year be
            // typed freely.
            if (mode() != Editing)
                return;
            // The edit is cancelled at the very first keystroke, before the message is shown.
            cancel();
            showMessage(kYearUnchangeableMessage);
        });
}

void CalendarWindow::markHolidays()
{
    // Acts only while browsing with at least one row; otherwise it silently does nothing.
    if (mode() != Browsing || rowCount() == 0)
        return;
    const services::Record r = currentRecord();
    if (r.isEmpty())
        return;
    try {
        // Both counts from MarkedHolidays are reported together: the solar holidays and the
        // estimated lunar ones.
        const MarkedHolidays marked = MarkOfficialHolidays(db_, r.value("CALENDERMASTERID").toInt());
        showMessage(QString("تعطيلات رسمي: %1، تعطيلات قمري تخميني (براي تاييد در نماي ماه): %2")
                        .arg(marked.solar)
                        .arg(marked.estimated));
    } catch (const UserError& e) {
        showMessage(QString::fromStdString(e.fullText()));
    }
}

void CalendarWindow::showMonths()
{
    if (mode() != Browsing || rowCount() == 0)
        return;
    const services::Record r = currentRecord();
    if (r.isEmpty())
        return;
    CalendarMonthView view(db_, r.value("CALENDERMASTERID").toInt(),
        CalendarYear(r.value("CALENDERMASTERYEAR").toString()), this);
    // The dynamic property lets a caller such as a test silence the view's message boxes.
    view.quietMessages = property("quietMessages").toBool();
    // The view is on this stack frame, so the emitted pointer is valid only until exec returns.
    emit monthViewOpened(&view);
    view.exec();
}

CalendarMonthView::CalendarMonthView(db::Database& db, int calendarId, int year, QWidget* parent)
    : QDialog(parent)
    , db_(db)
    , calendarId_(calendarId)
    , year_(year)
{
    setObjectName("TShowCalFrm");
    setWindowTitle("نمايش تقويم");
    setLayoutDirection(Qt::RightToLeft);
    auto* layout = new QVBoxLayout(this);
    setMinimumWidth(780); // all twelve month tabs in view
    months_ = new QTabBar(this);
    months_->setObjectName("tabMonths");
    for (int m = 1; m <= 12; ++m)
        months_->addTab(QString::fromUtf8(JalaliMonthName(m).data(), qsizetype(JalaliMonthName(m).size())));
    layout->addWidget(months_);
    caption_ = new QLabel(this);
    caption_->setObjectName("lblCaption");
    caption_->setAlignment(Qt::AlignCenter);
    QFont big = caption_->font();
    big.setPointSizeF(big.pointSizeF() * 1.3);
    big.setBold(true);
    caption_->setFont(big);
    layout->addWidget(caption_);
    grid_ = new forms::JalaliMonthGrid(this);
    grid_->setObjectName("FCalendar");
    layout->addWidget(grid_, 0, Qt::AlignHCenter);

    auto* dayBox = new QGroupBox("روز انتخاب شده", this);
    auto* dayLayout = new QVBoxLayout(dayBox);
    auto* dayTop = new QHBoxLayout;
    dayLabel_ = new QLabel(dayBox);
    dayLabel_->setObjectName("lblDay");
    colour_ = new QLabel(dayBox);
    colour_->setObjectName("lblColor");
    colour_->setFixedSize(40, 18);
    colour_->setFrameShape(QFrame::Box);
    dayTop->addWidget(dayLabel_);
    dayTop->addStretch();
    dayTop->addWidget(new QLabel("رنگ", dayBox));
    dayTop->addWidget(colour_);
    dayLayout->addLayout(dayTop);
    auto* kindRow = new QHBoxLayout;
    kinds_ = new QButtonGroup(this);
    // If the kinds cannot be loaded, the message is shown and the view still opens, with no kind
    // buttons.
    try {
        DayKindService kinds(db_);
        dayKinds_ = kinds.load();
    } catch (const UserError& e) {
        showMessage(QString::fromStdString(e.fullText()));
    }
    for (const services::Record& k : dayKinds_) {
        auto* radio = new QRadioButton(k.value("DayKindText").toString(), dayBox);
        radio->setObjectName("kind" + k.value("DayKindID").toString());
        // Each radio's group id is its DayKindID, so checkedId and idClicked give the kind number
        // directly.
        kinds_->addButton(radio, k.value("DayKindID").toInt());
        kindRow->addWidget(radio);
    }
    kindRow->addStretch();
    dayLayout->addLayout(kindRow);
    layout->addWidget(dayBox);

    auto* commands = new QHBoxLayout;
    auto* same = new QPushButton("اعمال بر کل روزهاي مشابه", this);
    same->setObjectName("btnApplySame");
    auto* every = new QPushButton("اعمال به صورت", this);
    every->setObjectName("btnApplyEvery");
    // The repeat period starts at 7, so by default it applies to every seventh day.
    period_ = new QLineEdit("7", this);
    period_->setObjectName("txtPeriod");
    period_->setMaximumWidth(50);
    commands->addWidget(same);
    commands->addStretch();
    commands->addWidget(every);
    commands->addWidget(period_);
    commands->addWidget(new QLabel("روز بعد", this));
    layout->addLayout(commands);

    connect(months_, &QTabBar::currentChanged, this, [this](int index) {
        // When showDay has just moved the tab to follow the grid, the grid already shows this
        // month; returning avoids jumping the selection back to day 1.
        if (grid_->part(forms::JalaliMonthGrid::Year) == year_
            && grid_->part(forms::JalaliMonthGrid::Month) == index + 1)
            return;
        // Otherwise day 1 of the chosen month is selected; if EncodeJalaliDay gives no value, the
        // selection stays as it is.
        if (const auto first = EncodeJalaliDay(year_, index + 1, 1))
            grid_->setSelectedDay(*first);
    });
    connect(grid_, &forms::JalaliMonthGrid::changed, this, &CalendarMonthView::showDay);
    connect(kinds_, &QButtonGroup::idClicked, this, [this](int kind) { setKind(kind); });
    connect(same, &QPushButton::clicked, this, &CalendarMonthView::applyToSameWeekday);
    connect(every, &QPushButton::clicked, this, &CalendarMonthView::applyEveryPeriod);

    // The view starts on day 1 of month 1 of the calendar's year; if that cannot be encoded,
    // showDay is called directly so the labels are still filled.
    if (const auto first = EncodeJalaliDay(year_, 1, 1))
        grid_->setSelectedDay(*first);
    else
        showDay();
}

int CalendarMonthView::shownKind() const
{
    return kinds_->checkedId();
}

void CalendarMonthView::selectDay(int32_t dayNumber)
{
    grid_->setSelectedDay(dayNumber);
}

void CalendarMonthView::showDay()
{
    const int32_t day = static_cast<int32_t>(grid_->selectedDay());
    const JalaliDate d = DecodeJalaliDay(day);
    const QString monthName
        = QString::fromUtf8(JalaliMonthName(d.month).data(), qsizetype(JalaliMonthName(d.month).size()));
    // The month name is right-justified to 8 characters ahead of the year.
    caption_->setText(monthName.rightJustified(8, ' ') + " " + QString::number(d.year));
    // The tab only follows the grid within the calendar's own year; days of other years leave the
    // tab as it is.
    if (d.year == year_ && months_->currentIndex() != d.month - 1)
        months_->setCurrentIndex(d.month - 1);
    // shownDay_ stays 0, and kind stays -1, unless the selected day is among the calendar's stored
    // days.
    shownDay_ = 0;
    int kind = -1;
    // Every day of the month in its kind's colour, holidays in red.
    QHash<int32_t, forms::JalaliMonthGrid::DayLook> looks;
    try {
        // Inside the calendar's year only the shown month is requested; for any other year -1 is
        // passed as the month.
        for (const CalendarDay& c : LoadCalendarDays(db_, calendarId_, d.year == year_ ? d.month : -1)) {
            if (c.dayNumber == day) {
                shownDay_ = day;
                kind = c.kind;
            }
            // A day whose kind is not among dayKinds_ gets no look; the holiday mark comes from a
            // nonzero Holiday column.
            for (const services::Record& k : dayKinds_)
                if (k.value("DayKindID").toInt() == c.kind)
                    looks.insert(c.dayNumber,
                        {forms::ColorBox::toColor(k.value("Color").toInt()),
                            k.value("Holiday").toInt() != 0});
        }
    } catch (const UserError& e) {
        showMessage(QString::fromStdString(e.fullText()));
    }
    grid_->setDayLooks(looks);
    dayLabel_->setText(shownDay_ ? QString::fromStdString(DayNumberToJalali(day)) : "اين روز در تقويم نيست");
    // An exclusive group will not let its checked button be unchecked, so exclusivity is lifted
    // while every button is set, letting all stay unchecked when kind is -1.
    kinds_->setExclusive(false);
    for (QAbstractButton* b : kinds_->buttons()) {
        b->setChecked(kinds_->id(b) == kind);
        // Kind buttons are disabled for days outside the calendar, since there is no stored day to
        // change.
        b->setEnabled(shownDay_ != 0);
    }
    kinds_->setExclusive(true);
    // With no kind the swatch stays transparent; otherwise it takes the kind's colour.
    QString colour = "transparent";
    for (const services::Record& k : dayKinds_)
        if (k.value("DayKindID").toInt() == kind)
            colour = forms::ColorBox::toColor(k.value("Color").toInt()).name();
    colour_->setStyleSheet("background: " + colour);
}

bool CalendarMonthView::setKind(int kind)
{
    // For a day outside the calendar this returns false without any message.
    if (!shownDay_)
        return false;
    try {
        SetDayKind(db_, calendarId_, shownDay_, kind);
    } catch (const UserError& e) {
        showMessage(QString::fromStdString(e.fullText()));
        return false;
    }
    // Redrawing after the write makes the grid colours and the buttons show the stored state.
    showDay();
    return true;
}

bool CalendarMonthView::applyToSameWeekday()
{
    if (!shownDay_)
        return false;
    try {
        // A missing kind goes through the same catch as database errors, so it is shown and false
        // is returned.
        if (shownKind() < 0)
            throw UserError(kChooseKindMessage);
        ApplyToSameWeekday(db_, calendarId_, shownDay_, shownKind());
    } catch (const UserError& e) {
        showMessage(QString::fromStdString(e.fullText()));
        return false;
    }
    showDay();
    return true;
}

bool CalendarMonthView::applyEveryPeriod()
{
    try {
        // The period is checked before anything else, whatever the day shown.
        const int period = ReadRepeatPeriod(period_->text());
        // Outside the calendar this returns false silently, but only after the period text has
        // passed its check.
        if (!shownDay_)
            return false;
        if (shownKind() < 0)
            throw UserError(kChooseKindMessage);
        ApplyEveryPeriod(db_, calendarId_, shownDay_, period, shownKind());
    } catch (const UserError& e) {
        showMessage(QString::fromStdString(e.fullText()));
        return false;
    }
    showDay();
    return true;
}

void CalendarMonthView::showMessage(const QString& text)
{
    // The text is kept even when quiet, so a caller can read the last message without a box
    // appearing.
    lastMessage = text;
    if (!quietMessages)
        QMessageBox::warning(this, windowTitle(), text);
}

} // namespace qelvan::masterdata::ui
