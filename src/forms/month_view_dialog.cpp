/*
 * Shows one Jalali month in a fixed-size 7 x 7 table: row 0 holds the weekday letters, and rows 1
 * to 6 hold the days, shifted by the weekday of the month's first day. The year spin box and the
 * month combo both lead to redraw, which rebuilds the day cells and carries the selected day over.
 * showDate sets both controls with their signals blocked and redraws once. result reads the
 * selected cell back as a date, and PickJalaliDate runs the dialog modally and returns that date.
 */
#include "forms/month_view_dialog.h"

#include "calendar/jalali_day_number.h"
#include "calendar/persian_names.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace qelvan::forms {

namespace {

constexpr int kRowHeight = 20;
constexpr int kColumnWidth = 25;
// Saturday first.
constexpr const char* kDayLetters[7] = {"ش", "ي", "د", "س", "چ", "پ", "ج"};

} // namespace

MonthViewDialog::MonthViewDialog(QWidget* parent)
    : QDialog(parent, Qt::Tool)
{
    setObjectName("MonthView");
    setWindowTitle("تقويم");
    setLayoutDirection(Qt::RightToLeft);
    QFont f = font();
    f.setFamilies({"Tahoma", f.family()});
    setFont(f);

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    year_ = new QSpinBox(this);
    year_->setObjectName("YearEdit");
    // A year outside this range is clamped by setValue in showDate.
    year_->setRange(1320, 1420);
    month_ = new QComboBox(this);
    month_->setObjectName("MonthCombo");
    for (int m = 1; m <= 12; ++m)
        month_->addItem(QString::fromUtf8(JalaliMonthName(m).data(), JalaliMonthName(m).size()));
    top->addWidget(year_);
    top->addWidget(month_, 1);
    layout->addLayout(top);

    grid_ = new QTableWidget(7, 7, this);
    grid_->setObjectName("DaysGrid");
    grid_->horizontalHeader()->hide();
    grid_->verticalHeader()->hide();
    grid_->horizontalHeader()->setMinimumSectionSize(kColumnWidth);
    grid_->verticalHeader()->setMinimumSectionSize(kRowHeight);
    for (int i = 0; i < 7; ++i) {
        grid_->setColumnWidth(i, kColumnWidth);
        grid_->setRowHeight(i, kRowHeight);
    }
    grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    // The size fits exactly seven columns and seven rows plus the frame on each side, so scroll
    // bars are never needed.
    grid_->setFixedSize(7 * kColumnWidth + 2 * grid_->frameWidth(), 7 * kRowHeight + 2 * grid_->frameWidth());
    for (int c = 0; c < 7; ++c) {
        auto* head = new QTableWidgetItem(QString::fromUtf8(kDayLetters[c]));
        // Header cells are enabled but neither selectable nor editable.
        head->setFlags(Qt::ItemIsEnabled);
        head->setTextAlignment(Qt::AlignCenter);
        head->setBackground(QColor(0xCFCFCF));
        grid_->setItem(0, c, head);
    }
    grid_->installEventFilter(this);
    layout->addWidget(grid_, 0, Qt::AlignHCenter);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(year_, &QSpinBox::valueChanged, this, [this] {
        // Only a four-digit text triggers a redraw.
        if (year_->text().size() == 4)
            redraw();
    });
    connect(month_, &QComboBox::currentIndexChanged, this, &MonthViewDialog::redraw);
    connect(grid_, &QTableWidget::cellDoubleClicked, this, &QDialog::accept);

    const JalaliDate today = DecodeJalaliDay(TodayDayNumber());
    showDate(today.year, today.month, today.day);
}

void MonthViewDialog::showDate(int year, int month, int day)
{
    {
        const QSignalBlocker a(year_);
        const QSignalBlocker b(month_);
        year_->setValue(year);
        month_->setCurrentIndex(month - 1);
    }
    redraw();
    // The cell whose text equals the day becomes current; a day matching no cell leaves the
    // selection redraw carried over.
    for (int r = 1; r < 7; ++r)
        for (int c = 0; c < 7; ++c)
            if (grid_->item(r, c)->text() == QString::number(day))
                grid_->setCurrentCell(r, c);
}

void MonthViewDialog::redraw()
{
    // The same day stays selected in the new month, or its last day.
    const QTableWidgetItem* current = grid_->currentItem();
    // Read before the items are replaced; only a day cell below the header counts, and 0 means
    // there is nothing to carry over.
    const int selectedDay = current && grid_->currentRow() > 0 ? current->text().toInt() : 0;
    const int year = year_->value();
    const int month = month_->currentIndex() + 1;
    const int length = JalaliMonthLength(year, month);
    int32_t first = 0;
    EncodeJalaliDay(year, month, 1, first);
    // lead is the number of cells before day 1 in row 1.
    const int lead = PersianWeekdayIndex(JalaliWeekday(first)) - 1;
    for (int r = 1; r < 7; ++r)
        for (int c = 0; c < 7; ++c) {
            // With lead 2, cell (1,0) gives day -1 and stays empty, (1,2) gives day 1, and (2,0)
            // gives day 6.
            const int day = (r - 1) * 7 + c - lead + 1;
            auto* item = new QTableWidgetItem(day >= 1 && day <= length ? QString::number(day) : QString());
            item->setTextAlignment(Qt::AlignCenter);
            grid_->setItem(r, c, item);
            // The old day is clamped to the new length, so day 31 carried into a 30-day month
            // selects 30.
            if (selectedDay > 0 && day == std::min(selectedDay, length))
                grid_->setCurrentCell(r, c);
        }
}

QString MonthViewDialog::result() const
{
    const QTableWidgetItem* current = grid_->currentItem();
    if (!current || grid_->currentRow() < 1 || current->text().isEmpty())
        return {};
    // Month and day are padded to two digits: year 1402, month 3, day 7 gives "1402/03/07".
    return QString("%1/%2/%3")
        .arg(year_->value())
        .arg(month_->currentIndex() + 1, 2, 10, QChar('0'))
        .arg(current->text().toInt(), 2, 10, QChar('0'));
}

bool MonthViewDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == grid_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Esc accepts as Enter does, so it keeps the selection rather than cancelling; other keys
        // go on to the table.
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
            accept();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

QString PickJalaliDate(QWidget* parent)
{
    MonthViewDialog view(parent);
    // The exec result is ignored; the date is whatever cell is selected when the dialog closes.
    view.exec();
    return view.result();
}

} // namespace qelvan::forms
