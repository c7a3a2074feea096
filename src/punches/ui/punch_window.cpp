/*
 * Builds the single-punch window on the generic data-entry window. The form definition names the
 * punch fields and the person lookup, the constructor rearranges the details page, and
 * buildGroupPage adds a tab for group changes. A group change reads the amount and collects the
 * record ids of the rows the list shows. It then hands them to a BackgroundJob, which runs
 * ShiftPunches with db_'s endpoint and reports percent progress. When the job finishes, the list
 * is refreshed, the first tab returns and groupChangeFinished reports the outcome.
 */
#include "punches/ui/punch_window.h"
#include "punches/ui/stop_on_click.h"

#include "core/user_error.h"
#include "db/database.h"
#include "forms/jalali_date_edit.h"
#include "masterdata/ui/leave_windows.h"
#include "shell/background_job.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace qelvan::punches::ui {

namespace {

using forms::FieldDef;
using forms::FieldKind;

constexpr const char* kGroupChangeRunningQuestion
    = "تغييرات گروهي در حال انجام است و با بستن پنجره هيچ يک از آن ها ثبت نمي شود. پنجره بسته شود؟";

forms::FormDef punchForm()
{
    forms::FormDef f;
    f.title = "ثبت ورود / خروج";
    f.listCaption = "ليست ترددها";
    // The persons still active, by the card code a punch carries.
    // Two persons of one name are told apart by the personnel code.
    const services::Lookup persons{
        "(SELECT PERSONELSCODE, COALESCE(PERSONELSLASTNAMES, '') || ' ' || "
        "COALESCE(PERSONELSFIRSTNAME, '') || ' (' || PERSONELSCODE || ')' AS PersonName "
        "FROM IOPERSONELS WHERE IsActive = 1) P",
        "PERSONELSCODE", "PersonName", {}};
    f.fields << FieldDef{"ModeText", "حالت تردد", FieldKind::Hidden, true}
             << FieldDef{"IOTIME", "زمان", FieldKind::Text, true, 5}
             << FieldDef{"IOSDATE", "تاريخ", FieldKind::JalaliDate, true}
             << FieldDef{"CARDNO", "نام", FieldKind::Lookup, true, 0, persons}
             << FieldDef{"CardText", "شماره کارت", FieldKind::Hidden, true};
    return f;
}

} // namespace

PunchWindow::PunchWindow(db::Database& db, const QString& from, const QString& to, QWidget* parent)
    : DataEntryWindow(std::make_unique<PunchService>(db, from, to), punchForm(), parent)
    , db_(db)
{
    setObjectName("TIOMonitoringFrm");
    pages()->setTabText(1, "مشخصات تردد");
    auto* form = qobject_cast<QFormLayout*>(pages()->widget(1)->layout());
    // On the details page the time comes last.
    QWidget* time = editor("IOTIME");
    // takeRow removes the time row without deleting anything. The old label and both layout items
    // are freed by hand, and the same editor is added back as the last row with a new label.
    QFormLayout::TakeRowResult row = form->takeRow(time);
    delete row.labelItem->widget();
    delete row.labelItem;
    delete row.fieldItem;
    form->addRow("ساعت :", time);
    if (auto* line = qobject_cast<QLineEdit*>(time)) {
        line->setInputMask("99:99");
        line->setLayoutDirection(Qt::LeftToRight);
        line->setMaximumWidth(80);
    }
    for (const auto& [column, label] :
        {std::pair{"IOSDATE", "تاريخ :"}, std::pair{"CARDNO", "نام و نام خانوادگي :"}})
        if (auto* l = qobject_cast<QLabel*>(form->labelForField(editor(column))))
            l->setText(label);
    // The cast rests on IOSDATE being declared as a JalaliDate field in punchForm.
    masterdata::ui::OpenMonthViewOnDoubleClick(static_cast<forms::JalaliDateEdit*>(editor("IOSDATE")));
    buildGroupPage();
}

PunchWindow::~PunchWindow()
{
    // job_ is a QPointer, so it is null once the job has been destroyed, and deleting null does
    // nothing.
    delete job_;
}

void PunchWindow::buildGroupPage()
{
    auto* page = new QWidget;
    page->setObjectName("tsGroup");
    auto* layout = new QVBoxLayout(page);
    auto* note = new QLabel(
        "براي اعمال تغييرات روي تعدادي رکورد خاص، ابتدا در ليست ترددها با انتخاب فيلتر رکوردهاي\n"
        " مورد نظر خود را مشخص نماييد.",
        page);
    note->setObjectName("lblNote");
    layout->addWidget(note);
    auto* grid = new QGridLayout;
    // The button ids 0 to 3 follow the captions' order, which is the order of Choice; choose and
    // checkedId rely on ids and choices being the same numbers.
    choices_ = new QButtonGroup(this);
    const char* captions[] = {"افزايش ساعت:", "کاهش ساعت:", "افزايش تاريخ:", "کاهش تاريخ:"};
    const char* names[] = {"rbAddTime", "rbSubTime", "rbAddDate", "rbSubDate"};
    for (int i = 0; i < 4; ++i) {
        auto* button = new QRadioButton(captions[i], page);
        button->setObjectName(names[i]);
        choices_->addButton(button, i);
        grid->addWidget(button, i, 0);
    }
    time_ = new QLineEdit(page);
    time_->setObjectName("edtTime");
    time_->setInputMask("99:99");
    time_->setText("01:00");
    time_->setLayoutDirection(Qt::LeftToRight);
    time_->setMaximumWidth(80);
    // The time editor spans the two time rows and the days spinner spans the two date rows.
    grid->addWidget(time_, 0, 1, 2, 1);
    days_ = new QSpinBox(page);
    days_->setObjectName("edtDays");
    days_->setRange(1, 366);
    days_->setMaximumWidth(80);
    grid->addWidget(days_, 2, 1, 2, 1);
    grid->setColumnStretch(2, 1);
    layout->addLayout(grid);
    apply_ = new QPushButton("انجام تغييرات", page);
    apply_->setObjectName("btnApply");
    layout->addWidget(apply_, 0, Qt::AlignLeading);
    progress_ = new QProgressBar(page);
    progress_->setObjectName("pbGroup");
    progress_->setToolTip("براي توقف عمليات کليک کنيد");
    progress_->setRange(0, 100);
    progress_->hide();
    // The filter is parented to the bar, so it lives as long as the bar; a press with no job does
    // nothing, because stopGroupChange checks job_.
    new StopOnClick(progress_, [this] { stopGroupChange(); });
    layout->addWidget(progress_);
    layout->addStretch();
    pages()->addTab(page, "تغييرات گروهي");
    connect(choices_, &QButtonGroup::idClicked, this, [this] { showChoice(); });
    connect(apply_, &QPushButton::clicked, this, &PunchWindow::applyGroupChange);
    // Choosing AddTime at the start sets which editor is enabled before any click.
    choose(AddTime);
}

void PunchWindow::choose(Choice choice)
{
    choices_->button(choice)->setChecked(true);
    showChoice();
}

void PunchWindow::showChoice()
{
    // A time choice enables only the time editor, and a date choice enables only the days spinner.
    const bool time = choices_->checkedId() == AddTime || choices_->checkedId() == SubtractTime;
    time_->setEnabled(time);
    days_->setEnabled(!time);
}

bool PunchWindow::changing() const
{
    return job_ && job_->running();
}

bool PunchWindow::applyGroupChange()
{
    // A change is refused while a job runs or while the form is in any mode but Browsing.
    if (changing() || mode() != Browsing)
        return false;
    const int choice = choices_->checkedId();
    PunchShift shift;
    try {
        const bool time = choice == AddTime || choice == SubtractTime;
        // ReadPunchShift gets the kind, the amount as text (the masked time or the day count) and
        // whether to subtract. A UserError it throws is shown and ends the call.
        shift = ReadPunchShift(time ? PunchShift::Kind::Time : PunchShift::Kind::Date,
            time ? time_->text() : QString::number(days_->value()),
            choice == SubtractTime || choice == SubtractDays);
    } catch (const UserError& e) {
        showMessage(QString::fromStdString(e.fullText()));
        return false;
    }
    // The rows the list shows now, as its search filters them.
    QList<qint64> ids;
    // Each shown row is selected in turn to read its FILERECORDID, so the ids follow the list's
    // current search; afterwards the selection returns to the first row.
    for (int r = 0; r < rowCount(); ++r)
        if (selectRow(r))
            ids << currentRecord().value("FILERECORDID").toLongLong();
    selectRow(0);
    // An empty list starts no job.
    if (ids.isEmpty())
        return false;

    // The result is shared with the function the job returns, which copies ShiftPunches' result
    // into it; the finished handler then reads it.
    auto changed = std::make_shared<ShiftResult>();
    // changing() was false above, so any previous job is no longer running and can be deleted
    // before the new one replaces it.
    delete job_;
    job_ = new shell::BackgroundJob(
        db_.endpoint(),
        [ids, shift, changed](db::Database& db, const std::atomic<bool>& stop, const auto& progress) {
            const ShiftResult result = ShiftPunches(db, ids, shift, stop, [&](int64_t done, int64_t total) {
                // Progress is a whole percent: 250 done of 1000 gives 25. The max with 1 keeps a
                // zero total from dividing by zero.
                progress(static_cast<int>(done * 100 / std::max<int64_t>(total, 1)), {});
            });
            return std::function<void()>([changed, result] { *changed = result; });
        },
        this);
    connect(job_, &shell::BackgroundJob::progressed, progress_, &QProgressBar::setValue);
    connect(job_, &shell::BackgroundJob::finished, this, [this, changed](const QString& error) {
        progress_->hide();
        apply_->setEnabled(true);
        // The list reloads whether the change completed, failed or stopped.
        refresh();
        pages()->setCurrentIndex(0);
        if (!error.isEmpty())
            showMessage(error);
        else if (changed->stopped)
            showMessage(kGroupChangeStoppedMessage);
        // stopped is true for both a stop and an error; changed is passed on as ShiftPunches
        // reported it.
        emit groupChangeFinished(changed->changed, changed->stopped || !error.isEmpty());
    });
    progress_->setValue(0);
    progress_->show();
    apply_->setEnabled(false);
    job_->start();
    return true;
}

void PunchWindow::stopGroupChange()
{
    // This only asks the job to stop; the finished handler does the cleanup once the job ends.
    if (job_)
        job_->requestStop();
}

void PunchWindow::closeEvent(QCloseEvent* event)
{
    if (changing()) {
        // With the quietMessages property set, no question is asked and the window goes on to
        // close, stopping the job.
        if (!property("quietMessages").toBool()
            && QMessageBox::question(this, windowTitle(), kGroupChangeRunningQuestion) != QMessageBox::Yes) {
            event->ignore();
            return;
        }
        stopGroupChange();
    }
    DataEntryWindow::closeEvent(event);
}

} // namespace qelvan::punches::ui
