/*
 * Builds the daily edit window: a filterable person list above a grid of that person's days over
 * the work period, with masked time editors and kind drop-downs supplied by a delegate. Choosing a
 * person loads its EditDay rows into rows_, and showDays copies them into the grid under the
 * filling_ guard. Each later cell change flows through onItemChanged back into rows_ and marks
 * which part of the day changed. Saving hands rows_ to SaveEditDays, clears the marks and starts a
 * background recalculation. When it ends, the days are reloaded if the same person is still
 * selected, and its warnings or error are emitted.
 */
#include "punches/ui/daily_edit_window.h"

#include "calc/calculation_run.h"
#include "core/user_error.h"
#include "db/database.h"
#include "shell/background_job.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace qelvan::punches::ui {

namespace {

// Carries the kind id on the leave and mission kind cells; the cell text is only the kind's name.
constexpr int kKindRole = Qt::UserRole + 1;
// Set on every cell of a person row, so whichever column is current gives the person's id.
constexpr int kPersonRole = Qt::UserRole + 2;

// The six punch columns (FirstTimeColumn up to, not including, LeaveKindColumn) plus the from and
// to columns of leave and mission; these get the masked editor and go through typedTime.
bool isTimeColumn(int column)
{
    return (column >= DailyEditWindow::FirstTimeColumn && column < DailyEditWindow::LeaveKindColumn)
        || column == DailyEditWindow::LeaveFromColumn || column == DailyEditWindow::LeaveToColumn
        || column == DailyEditWindow::MissionFromColumn || column == DailyEditWindow::MissionToColumn;
}

bool isKindColumn(int column)
{
    return column == DailyEditWindow::LeaveKindColumn || column == DailyEditWindow::MissionKindColumn;
}

// A blank time, or only the mask's ":", is none.
QString typedTime(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || t == ":")
        return {};
    // Text that ShownTime turns into nothing is kept as typed, so such an entry still reaches the
    // row; "00:00" is the exception and stays empty, which clears the time.
    const QString shown = ShownTime(t);
    return shown.isEmpty() && t != "00:00" ? t : shown;
}

using Kinds = QList<std::pair<int, QString>>;

// Linear search of the loaded kinds; id 0 means no kind and gives an empty name, and an id missing
// from the list is shown as its number, e.g. 7 becomes "7".
QString kindName(const Kinds& kinds, int id)
{
    for (const auto& [k, name] : kinds)
        if (k == id)
            return name;
    return id == 0 ? QString() : QString::number(id);
}

// Times through a "99:99" mask; kinds from a drop-down of their names.
class DayDelegate : public QStyledItemDelegate {
public:
    // leave_ and mission_ bind to the window's kind lists by reference, so kinds loaded after the
    // delegate is made still appear in new editors.
    DayDelegate(const Kinds& leave, const Kinds& mission, QObject* parent)
        : QStyledItemDelegate(parent)
        , leave_(leave)
        , mission_(mission)
    {
    }

    QWidget* createEditor(
        QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (isKindColumn(index.column())) {
            auto* box = new QComboBox(parent);
            // The blank first entry stands for kind 0, so a kind can be cleared.
            box->addItem(QString(), 0);
            for (const auto& [id, name] :
                index.column() == DailyEditWindow::LeaveKindColumn ? leave_ : mission_)
                box->addItem(name, id);
            return box;
        }
        if (isTimeColumn(index.column())) {
            auto* line = new QLineEdit(parent);
            line->setInputMask("99:99");
            // The window is right-to-left; the time mask is laid out left-to-right.
            line->setLayoutDirection(Qt::LeftToRight);
            line->setAlignment(Qt::AlignCenter);
            return line;
        }
        return QStyledItemDelegate::createEditor(parent, option, index);
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        if (auto* box = qobject_cast<QComboBox*>(editor))
            box->setCurrentIndex(std::max(0, box->findData(index.data(kKindRole).toInt())));
        else if (auto* line = qobject_cast<QLineEdit*>(editor))
            line->setText(index.data().toString());
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        if (auto* box = qobject_cast<QComboBox*>(editor)) {
            // The id is stored before the text; each setData fires itemChanged, and onItemChanged
            // reads the kind from kKindRole, so the row sees the new id from the first signal on.
            model->setData(index, box->currentData().toInt(), kKindRole);
            model->setData(index, box->currentData().toInt() == 0 ? QString() : box->currentText());
        } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            // The time is normalised by typedTime here and again in onItemChanged.
            model->setData(index, typedTime(line->text()));
        }
    }

private:
    const Kinds& leave_;
    const Kinds& mission_;
};

Kinds readKinds(db::Database& db, const QString& sql)
{
    Kinds kinds;
    // Column 0 of the query must be the id and column 1 the name; rows keep the query's order.
    QSqlQuery q = db.prepare(sql);
    db::Database::run(q);
    while (q.next())
        kinds.append({q.value(0).toInt(), q.value(1).toString()});
    return kinds;
}

} // namespace

DailyEditWindow::DailyEditWindow(db::Database& db, const calc::DayRange& period, QWidget* parent)
    : QWidget(parent)
    , db_(db)
    , period_(period)
{
    setObjectName("TfrmEditPersonIO");
    setWindowTitle("اصلاح اطلاعات تردد و ماموريت و مرخصي");
    setLayoutDirection(Qt::RightToLeft);
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    auto* splitter = new QSplitter(Qt::Vertical, this);
    layout->addWidget(splitter, 1);

    auto* top = new QWidget(splitter);
    auto* topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    search_ = new QLineEdit(top);
    search_->setObjectName("edtSearch");
    search_->setPlaceholderText("جستجو");
    search_->setClearButtonEnabled(true);
    topLayout->addWidget(search_);
    personModel_ = new QStandardItemModel(this);
    personFilter_ = new QSortFilterProxyModel(this);
    personFilter_->setSourceModel(personModel_);
    personFilter_->setFilterKeyColumn(-1);
    personFilter_->setFilterCaseSensitivity(Qt::CaseInsensitive);
    // The search text matches any column (key column -1), ignoring case.
    connect(search_, &QLineEdit::textChanged, personFilter_, &QSortFilterProxyModel::setFilterFixedString);
    persons_ = new QTableView(top);
    persons_->setObjectName("cxGridPersons");
    persons_->setModel(personFilter_);
    persons_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    persons_->setSelectionBehavior(QAbstractItemView::SelectRows);
    persons_->setSelectionMode(QAbstractItemView::SingleSelection);
    persons_->verticalHeader()->hide();
    persons_->horizontalHeader()->setStretchLastSection(true);
    topLayout->addWidget(persons_);

    auto* bottom = new QWidget(splitter);
    auto* bottomLayout = new QVBoxLayout(bottom);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    dayModel_ = new QStandardItemModel(0, ColumnCount, this);
    dayModel_->setHorizontalHeaderLabels({"تاريخ", "روز", "ورود 1", "خروج 1", "ورود 2", "خروج 2", "ورود 3",
        "خروج 3", "نوع مرخصي", "شروع مرخصي", "پايان مرخصي", "نوع ماموريت", "شروع ماموريت", "پايان ماموريت"});
    days_ = new QTableView(bottom);
    days_->setObjectName("cxGridDays");
    days_->setModel(dayModel_);
    // Made before loadKinds fills the lists; it reads them through its references.
    days_->setItemDelegate(new DayDelegate(leaveKinds_, missionKinds_, days_));
    days_->setSelectionMode(QAbstractItemView::SingleSelection);
    days_->verticalHeader()->hide();
    days_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    days_->setEditTriggers(QAbstractItemView::AllEditTriggers);
    bottomLayout->addWidget(days_);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 3);

    auto* buttons = new QHBoxLayout;
    status_ = new QLabel(this);
    status_->setObjectName("lblStatus");
    save_ = new QPushButton("ذخيره", this);
    save_->setObjectName("btnSave");
    cancel_ = new QPushButton("انصراف", this);
    cancel_->setObjectName("btnCancel");
    buttons->addWidget(status_, 1);
    buttons->addWidget(save_);
    buttons->addWidget(cancel_);
    layout->addLayout(buttons);
    connect(save_, &QPushButton::clicked, this, &DailyEditWindow::save);
    connect(cancel_, &QPushButton::clicked, this, &DailyEditWindow::cancel);
    // filling_ is set while showDays fills the grid and while setCell stores a kind id, so those
    // writes are not taken as user edits.
    connect(dayModel_, &QStandardItemModel::itemChanged, this, [this](QStandardItem* item) {
        if (!filling_)
            onItemChanged(item->row(), item->column(), item->text(), item->data(kKindRole));
    });
    connect(persons_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
        [this](const QModelIndex& current) {
            const int id = current.isValid() ? current.data(kPersonRole).toInt() : 0;
            // Re-filtering can move the current row while the person stays the same; returning
            // here keeps unsaved edits. Choosing another person reloads and drops the previous
            // person's edits without asking.
            if (id == person_)
                return;
            person_ = id;
            loadDays();
        });

    // A failed read is shown and the window still opens, with whatever lists were read.
    try {
        loadKinds();
        loadPersons();
    } catch (const UserError& e) {
        showMessage(QString::fromStdString(e.fullText()));
    }
    // Nothing edited yet, so both buttons start disabled.
    setChanged(false);
    resize(1100, 650);
}

DailyEditWindow::~DailyEditWindow()
{
    // job_ is a QPointer, so this delete does nothing once the job object is already gone.
    delete job_;
}

void DailyEditWindow::loadKinds()
{
    leaveKinds_ = readKinds(
        db_, "SELECT MORKHASIKINDID, MORKHASIKINDNAME FROM IOMORKHASIKIND ORDER BY MORKHASIKINDID");
    missionKinds_ = readKinds(
        db_, "SELECT MAMORIYATKINDID, MAMORIYATKINDNAME FROM IOMAMORIYATKIND ORDER BY MAMORIYATKINDID");
}

void DailyEditWindow::loadPersons()
{
    // clear() also drops the header labels, so they are set again.
    personModel_->clear();
    personModel_->setHorizontalHeaderLabels({"نام", "نام خانوادگي", "کد پرسنلي"});
    QSqlQuery q
        = db_.prepare("SELECT PERSONELSID, PERSONELSFIRSTNAME, PERSONELSLASTNAMES, PERSONELSCODE FROM "
                      "IOPERSONELS ORDER BY PERSONELSLASTNAMES, PERSONELSFIRSTNAME, PERSONELSID");
    db::Database::run(q);
    while (q.next()) {
        QList<QStandardItem*> items;
        // Query columns 1 to 3 become the three shown cells; the id in column 0 is only stored
        // under kPersonRole.
        for (int i = 1; i <= 3; ++i) {
            auto* item = new QStandardItem(q.value(i).toString());
            item->setData(q.value(0).toInt(), kPersonRole);
            items << item;
        }
        personModel_->appendRow(items);
    }
}

bool DailyEditWindow::selectPerson(int personId)
{
    // Only rows the current search leaves visible are searched, so a person hidden by the filter
    // gives false.
    for (int r = 0; r < personFilter_->rowCount(); ++r)
        if (personFilter_->index(r, 0).data(kPersonRole).toInt() == personId) {
            // Fires the currentRowChanged handler, which loads the person's days.
            persons_->setCurrentIndex(personFilter_->index(r, 0));
            return true;
        }
    return false;
}

void DailyEditWindow::loadDays()
{
    // Cleared first, so with no person or a failed read the grid shows no days.
    rows_.clear();
    if (person_ > 0) {
        try {
            rows_ = LoadEditDays(db_, person_, period_.first, period_.last);
        } catch (const UserError& e) {
            showMessage(QString::fromStdString(e.fullText()));
        }
    }
    showDays();
    setChanged(false);
}

void DailyEditWindow::showDays()
{
    // Grid rows are appended in rows_ order; onItemChanged relies on this to map a grid row back
    // to its EditDay.
    filling_ = true;
    dayModel_->setRowCount(0);
    for (const EditDay& d : rows_) {
        QList<QStandardItem*> items;
        auto readOnly = [](const QString& text) {
            auto* item = new QStandardItem(text);
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            return item;
        };
        items << readOnly(d.date) << readOnly(d.weekday);
        // Expects six times per day, so items ends with ColumnCount cells for the alignment loop
        // below.
        for (const QString& t : d.times)
            items << new QStandardItem(ShownTime(t));
        auto kind = [](const Kinds& kinds, int id) {
            auto* item = new QStandardItem(kindName(kinds, id));
            item->setData(id, kKindRole);
            return item;
        };
        // Leave and mission times are shown as stored, not through ShownTime.
        items << kind(leaveKinds_, d.leaveKind) << new QStandardItem(d.leaveFrom)
              << new QStandardItem(d.leaveTo) << kind(missionKinds_, d.missionKind)
              << new QStandardItem(d.missionFrom) << new QStandardItem(d.missionTo);
        for (int c = FirstTimeColumn; c < ColumnCount; ++c)
            items[c]->setTextAlignment(Qt::AlignCenter);
        dayModel_->appendRow(items);
    }
    filling_ = false;
}

void DailyEditWindow::onItemChanged(int row, int column, const QString& text, const QVariant& kind)
{
    // A row outside rows_ is ignored.
    if (row < 0 || row >= static_cast<int>(rows_.size()))
        return;
    EditDay& d = rows_[static_cast<size_t>(row)];
    const QString time = typedTime(text);
    // Each branch marks only its own part of the day (timesChanged, leaveChanged or
    // missionChanged). Date and weekday cells return without enabling the buttons.
    if (column >= FirstTimeColumn && column < LeaveKindColumn) {
        // In1 maps to times[0] and Out3 to times[5].
        d.times[static_cast<size_t>(column - FirstTimeColumn)] = time;
        d.timesChanged = true;
    } else if (column == LeaveKindColumn) {
        d.leaveKind = kind.toInt();
        d.leaveChanged = true;
    } else if (column == LeaveFromColumn || column == LeaveToColumn) {
        (column == LeaveFromColumn ? d.leaveFrom : d.leaveTo) = time;
        d.leaveChanged = true;
    } else if (column == MissionKindColumn) {
        d.missionKind = kind.toInt();
        d.missionChanged = true;
    } else if (column == MissionFromColumn || column == MissionToColumn) {
        (column == MissionFromColumn ? d.missionFrom : d.missionTo) = time;
        d.missionChanged = true;
    } else {
        return;
    }
    setChanged(true);
}

bool DailyEditWindow::setCell(int row, int column, const QVariant& value)
{
    QStandardItem* item = dayModel_->item(row, column);
    // Date and weekday cells are not editable, so they are refused like a missing cell.
    if (!item || !(item->flags() & Qt::ItemIsEditable))
        return false;
    days_->setCurrentIndex(item->index());
    if (isKindColumn(column)) {
        const Kinds& kinds = column == LeaveKindColumn ? leaveKinds_ : missionKinds_;
        // The id is stored quietly and then recorded by the direct onItemChanged call below, so it
        // reaches the row whatever the text change signals; recording twice only assigns the same
        // values again.
        filling_ = true;
        item->setData(value.toInt(), kKindRole);
        filling_ = false;
        // Id 0 gives empty text; an unlisted id such as 12 shows "12".
        item->setText(kindName(kinds, value.toInt()));
        onItemChanged(row, column, item->text(), value);
        return true;
    }
    // With filling_ off, this setText fires itemChanged, and onItemChanged records the time.
    item->setText(typedTime(value.toString()));
    return true;
}

QString DailyEditWindow::cellText(int row, int column) const
{
    const QStandardItem* item = dayModel_->item(row, column);
    return item ? item->text() : QString();
}

void DailyEditWindow::setChanged(bool changed)
{
    // Save stays disabled while a recalculation runs; cancel follows the change state alone.
    save_->setEnabled(changed && !recalculating());
    cancel_->setEnabled(changed);
}

bool DailyEditWindow::recalculating() const
{
    return job_ && job_->running();
}

bool DailyEditWindow::save()
{
    // No person or a running recalculation refuses without a message.
    if (person_ <= 0 || recalculating())
        return false;
    try {
        // On failure the change marks stay set, so a later save offers the same changes again.
        SaveEditDays(db_, person_, rows_);
    } catch (const UserError& e) {
        showMessage(QString::fromStdString(e.fullText()));
        return false;
    }
    // Cleared only after a successful write, so the rows no longer count as changed.
    for (EditDay& d : rows_)
        d.timesChanged = d.leaveChanged = d.missionChanged = false;
    setChanged(false);
    recalculate();
    return true;
}

void DailyEditWindow::cancel()
{
    loadDays();
}

// The person's days are computed again from what was saved, off the window
// thread; then the grid shows the new days on the row it was on.
void DailyEditWindow::recalculate()
{
    // Copied so the worker and the finished handler keep the values of this save even if another
    // person is chosen meanwhile.
    const int person = person_;
    const calc::DayRange period = period_;
    // Any previous job object is deleted before a new one replaces it.
    delete job_;
    warnings_.clear();
    job_ = new shell::BackgroundJob(
        db_.endpoint(),
        [this, person, period](db::Database& db, const std::atomic<bool>& stop, const auto& progress) {
            calc::RunRequest request;
            // The worker works through the db it is handed, not through db_.
            request.selection = calc::ResolveSelection(db, period, calc::PersonScope::person(person));
            const calc::RunReport report = calc::CalculatePersons(db, request, stop, progress);
            QStringList lines;
            for (const calc::TIOErrors& m : report.messages)
                lines << QString::fromStdString(calc::MessageLine(m));
            // Runs on the window thread, before the job's end is signalled.
            return std::function<void()>([this, lines] { warnings_ = lines; });
        },
        this);
    status_->setText("محاسبه مجدد کارکرد ...");
    // If another person was chosen while the job ran, the grid stays on that person and is not
    // reloaded.
    connect(job_, &shell::BackgroundJob::finished, this, [this, person](const QString& error) {
        status_->clear();
        // The current cell is remembered before loadDays resets the model, and restored when that
        // row still exists, e.g. row 12 in a grid of 30 rows.
        const QModelIndex at = days_->currentIndex();
        if (person == person_)
            loadDays();
        if (at.isValid() && at.row() < dayModel_->rowCount())
            days_->setCurrentIndex(dayModel_->index(at.row(), at.column()));
        if (!error.isEmpty())
            showMessage(error);
        // With an error the signal carries only that error; otherwise it carries the warnings that
        // the job's returned function stored.
        emit recalculated(error.isEmpty() ? warnings_ : QStringList{error});
    });
    job_->start();
    // Save is disabled because recalculating() is now true, and cancel because nothing is changed.
    setChanged(false);
}

void DailyEditWindow::showMessage(const QString& text)
{
    emit messageShown(text);
    // The signal always fires; the message box is skipped when the quietMessages property is true.
    if (!property("quietMessages").toBool())
        QMessageBox::warning(this, windowTitle(), text);
}

} // namespace qelvan::punches::ui
