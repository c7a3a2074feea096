/*
 * Builds the live-monitoring dialog: a row of gate labels, a Jalali day, month and year picker
 * with a weekday caption, a four-column grid of the chosen day's punches, and a status line. start
 * posts one job to the TerminalWorker. That job opens a second database connection and a
 * LiveMonitor on the worker thread and connects the gates; its done step relabels the gates and
 * starts the timer. Each timer tick calls poll, which posts one monitor poll unless a job is still
 * pending. Every done step calls refresh, which reloads the grid from the main connection.
 * shutDown stops the timer and drops the monitor and its connection on the worker thread, the
 * thread that made them.
 */
#include "terminals/ui/online_window.h"

#include "calendar/jalali_day_number.h"
#include "calendar/persian_names.h"
#include "core/user_error.h"
#include "db/database.h"

#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace qelvan::terminals::ui {

namespace {

// Poll interval in milliseconds: the timer fires every three seconds, but only once start's
// connect step has finished.
constexpr int kPollMs = 3000;
// Side in pixels of the square photo cell; rows are made four pixels taller than this so a scaled
// photo fits inside them.
constexpr int kPhotoSize = 48;

// Enter moves from day to month, from month to year and from year to day.
class EnterMoves : public QObject {
public:
    // The filter is parented to the watched widget, so it is deleted with that widget; each
    // construction adds one hop of the day-to-month-to-year-to-day focus ring.
    EnterMoves(QWidget* from, QWidget* to)
        : QObject(from)
        , to_(to)
    {
        from->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Return and Enter are both consumed here so the spin box never acts on them and only
        // focus moves; every other event goes on to the base filter, which lets it through.
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                to_->setFocus();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* to_;
};

} // namespace

// The driver factory is moved in and the worker thread starts at once, because the TerminalWorker
// constructor starts it; no terminal is contacted until start is called.
OnlineWindow::OnlineWindow(db::Database& db, LiveMonitor::DriverFactory factory, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint)
    , db_(db)
    , factory_(std::move(factory))
    , worker_(std::make_unique<TerminalWorker>())
{
    setObjectName("TFOnlineDevice");
    setWindowTitle("اطلاعات همزمان");
    setLayoutDirection(Qt::RightToLeft);
    setFixedSize(760, 560);

    auto* gateRow = new QHBoxLayout;
    // Each gate label starts disabled with a generic caption; start's done step enables and
    // renames only the gates the monitor filled.
    for (int i = 0; i < kGateCount; ++i) {
        auto* label = new QLabel(QString("درگاه %1").arg(i + 1));
        label->setObjectName(QString("Gate%1").arg(i + 1));
        label->setAlignment(Qt::AlignCenter);
        label->setFrameShape(QFrame::StyledPanel);
        label->setMinimumHeight(28);
        label->setEnabled(false);
        gates_[static_cast<size_t>(i)] = label;
        gateRow->addWidget(label);
    }

    day_ = new QSpinBox;
    day_->setObjectName("EdtDay");
    day_->setRange(1, 31);
    month_ = new QSpinBox;
    month_->setObjectName("EdtMonth");
    month_->setRange(1, 12);
    year_ = new QSpinBox;
    year_->setObjectName("EdtYear");
    // Every spin box keeps a fixed range regardless of month, so a day the month lacks passes here
    // and is caught later in dateChanged.
    year_->setRange(1300, 1500);
    // Three filters make a ring, so pressing Enter repeatedly cycles focus through day, month and
    // year.
    new EnterMoves(day_, month_);
    new EnterMoves(month_, year_);
    new EnterMoves(year_, day_);
    caption_ = new QLabel;
    caption_->setObjectName("LblDay");
    auto* dateRow = new QHBoxLayout;
    dateRow->addWidget(new QLabel("روز"));
    dateRow->addWidget(day_);
    dateRow->addWidget(new QLabel("ماه"));
    dateRow->addWidget(month_);
    dateRow->addWidget(new QLabel("سال"));
    dateRow->addWidget(year_);
    dateRow->addWidget(caption_, 1);
    // A change in any box rechecks the date and reloads the grid; setDate blocks these signals so
    // that setting a whole date causes one reload, not three.
    for (QSpinBox* box : {day_, month_, year_})
        connect(box, &QSpinBox::valueChanged, this, &OnlineWindow::dateChanged);

    grid_ = new QTableWidget(0, 4);
    grid_->setObjectName("cxGrid1");
    grid_->setHorizontalHeaderLabels({"شماره دستگاه", "ساعت", "مشخصات", "عکس"});
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->verticalHeader()->hide();
    grid_->verticalHeader()->setDefaultSectionSize(kPhotoSize + 4);
    grid_->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    grid_->setIconSize(QSize(kPhotoSize, kPhotoSize));

    status_ = new QLabel;
    status_->setObjectName("LblStatus");
    status_->setWordWrap(true);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(gateRow);
    layout->addLayout(dateRow);
    layout->addWidget(grid_, 1);
    layout->addWidget(status_);

    timer_ = new QTimer(this);
    timer_->setInterval(kPollMs);
    connect(timer_, &QTimer::timeout, this, &OnlineWindow::poll);

    // Opens on today's Jalali date, which also fills the grid from the main connection before any
    // terminal is connected.
    const JalaliDate today = DecodeJalaliDay(TodayDayNumber());
    setDate(today.year, today.month, today.day);
}

OnlineWindow::~OnlineWindow()
{
    // Stops the timer and drops the monitor on its own thread while worker_ still exists; worker_
    // is destroyed afterwards as a member.
    shutDown();
}

void OnlineWindow::setDate(int year, int month, int day)
{
    // All three boxes are blocked so the three setValue calls raise no valueChanged; dateChanged
    // is then called once by hand.
    const QSignalBlocker a(day_), b(month_), c(year_);
    year_->setValue(year);
    month_->setValue(month);
    day_->setValue(day);
    dateChanged();
}

void OnlineWindow::dateChanged()
{
    // EncodeJalaliDay gives no value for a combination it cannot encode; then only the caption
    // changes, and date_ and the grid keep the last valid day.
    const std::optional<int32_t> number = EncodeJalaliDay(year_->value(), month_->value(), day_->value());
    if (!number) {
        caption_->setText("تاريخ اشتباه است");
        return;
    }
    // The date is decoded back from its day number, and date_ holds the formatted string that
    // refresh passes to DayPunches.
    const JalaliDate d = DecodeJalaliDay(*number);
    date_ = QString::fromStdString(FormatJalaliDate(d));
    caption_->setText(QString::fromUtf8(PersianWeekdayName(JalaliWeekday(*number)).data()) + " "
        + QString::number(d.day) + " " + QString::fromUtf8(JalaliMonthName(d.month).data()));
    refresh();
}

void OnlineWindow::refresh()
{
    // Reads through db_, the GUI thread's connection, never workerDb_. A UserError leaves the
    // previous rows in the grid and shows the error's full text in the status line.
    QList<ShownPunch> rows;
    try {
        rows = DayPunches(db_, date_);
    } catch (const UserError& e) {
        status_->setText(QString::fromStdString(e.fullText()));
        return;
    }
    // The row count is set first and every cell is then replaced with a new item, so rows left
    // over from a longer earlier day disappear.
    grid_->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const ShownPunch& p = rows[r];
        grid_->setItem(r, 0, new QTableWidgetItem(QString::number(p.machine)));
        grid_->setItem(r, 1, new QTableWidgetItem(p.time));
        grid_->setItem(r, 2, new QTableWidgetItem(p.name));
        auto* photo = new QTableWidgetItem;
        QPixmap picture;
        // An empty or unreadable photo leaves the cell blank instead of failing the row; a
        // readable one is scaled to fit 48 by 48, keeping its aspect ratio.
        if (!p.photo.isEmpty() && picture.loadFromData(p.photo))
            photo->setData(Qt::DecorationRole,
                picture.scaled(kPhotoSize, kPhotoSize, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        grid_->setItem(r, 3, photo);
    }
}

void OnlineWindow::start()
{
    // started_ makes repeated calls to start do nothing until done clears the flag.
    if (started_)
        return;
    started_ = true;
    status_->setText("لطفاً صبر کنيد...");
    // lines and names are shared between the job and its done step: the worker writes them, and
    // the GUI thread reads them only after the job has finished.
    auto lines = std::make_shared<QStringList>();
    auto names = std::make_shared<std::array<QString, kGateCount>>();
    db::Database* db = &db_;
    worker_->post(
        [this, db, lines, names] {
            try {
                // The worker opens its own connection, because this connection is used on the
                // worker thread by every later poll and is dropped there by shutDown.
                workerDb_ = std::make_unique<db::Database>(db->openAnother());
                DriverOptions options;
                // The monitor's drivers read the worker's stop flag, which shutDown raises.
                options.stop = &worker_->stop;
                monitor_ = std::make_unique<LiveMonitor>(*workerDb_, factory_, options);
                *lines = monitor_->connectAll();
                // A gate slot the monitor leaves empty keeps an empty name, so its label stays
                // disabled with the generic caption.
                for (int i = 0; i < kGateCount; ++i)
                    if (const auto& gate = monitor_->gates()[static_cast<size_t>(i)])
                        (*names)[static_cast<size_t>(i)] = gate->terminal.name;
            } catch (const UserError& e) {
                // A failure still runs the done step, which starts the timer; if the failure came
                // before the monitor was made, monitor_ stays null and every poll returns at once.
                lines->append(QString::fromStdString(e.fullText()));
            }
        },
        this,
        [this, lines, names] {
            // Runs on the GUI thread once connecting ends, whether it succeeded or not.
            for (int i = 0; i < kGateCount; ++i) {
                QLabel* label = gates_[static_cast<size_t>(i)];
                const QString& name = (*names)[static_cast<size_t>(i)];
                label->setEnabled(!name.isEmpty());
                label->setText(name.isEmpty() ? QString("درگاه %1").arg(i + 1) : name);
            }
            status_->setText(lines->join("\n"));
            refresh();
            // Polling starts only here, after connectAll, so no poll is posted before the monitor
            // exists.
            timer_->start();
            emit connected();
        });
}

void OnlineWindow::poll()
{
    // A slow terminal delays the next poll instead of stacking them up.
    if (!monitor_ || busy())
        return;
    // The result is shared for the same reason as in start: the job writes it and the done step
    // reads it.
    auto result = std::make_shared<LiveMonitor::PollResult>();
    worker_->post(
        [this, result] {
            try {
                *result = monitor_->poll();
            } catch (const UserError& e) {
                // An error becomes one status message instead of escaping the job.
                result->messages.append(QString::fromStdString(e.fullText()));
            }
        },
        this,
        [this, result] {
            // Messages take precedence over the count. A poll with no messages and nothing
            // recorded leaves the status text unchanged, but the grid is still reloaded.
            if (!result->messages.isEmpty())
                status_->setText(result->messages.join("\n"));
            else if (result->recorded > 0)
                status_->setText(QString("%1 تردد ثبت شد").arg(result->recorded));
            refresh();
            emit polled();
        });
}

void OnlineWindow::shutDown()
{
    // The timer stops first so no new poll is posted while the monitor is being dropped.
    timer_->stop();
    if (!worker_)
        return;
    // The stop flag is raised before the blocking job so the drivers of a job already running can
    // see the request through their options.
    worker_->stop = true;
    // runAndWait queues behind any job still running, so the monitor and its connection are
    // destroyed on the thread that made them, after the last poll.
    worker_->runAndWait([this] {
        monitor_.reset();
        workerDb_.reset();
    });
}

void OnlineWindow::done(int result)
{
    status_->setText("لطفا صبر کنيد....");
    shutDown();
    // started_ and the stop flag are reset so the same dialog can be started again after it
    // closes.
    started_ = false;
    worker_->stop = false;
    QDialog::done(result);
}

} // namespace qelvan::terminals::ui
