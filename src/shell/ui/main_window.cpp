/*
 * Builds the desktop program's main window and runs its commands. The constructor sets up a tabbed
 * MDI area with two fixed pages, the command page and the report page. It then builds the status
 * bar, restores the saved period into the date boxes, fills the person and group lists and applies
 * the user's rights. Other windows open as closable tabs through showInArea. Calculations read the
 * report page's period and scope and run through runJob on a BackgroundJob given the endpoint; it
 * disables the command buttons and shows a progress bar until its finished signal restores them.
 */
#include "shell/ui/main_window.h"

#include "calc/calculation_run.h"
#include "calc/hourly_calculation.h"
#include "calc/leave_balances.h"
#include "calendar/dz_jalali_calender.h"
#include "calendar/jalali_day_number.h"
#include "calendar/persian_names.h"
#include "core/user_error.h"
#include "db/organisation.h"
#include "db/schema_setup.h"
#include "shell/app_settings.h"
#include "shell/background_job.h"
#include "shell/rights.h"
#include "shell/ui/jalali_date_edit.h"
#include "shell/ui/simple_editor.h"
#include "shell/ui/small_windows.h"
#include "shell/ui/users_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace qelvan::shell::ui {

namespace {

// A page that stays: its tab cannot be closed.
class FixedPage : public QMdiSubWindow {
public:
    using QMdiSubWindow::QMdiSubWindow;

protected:
    // Ignoring the close keeps this page alive when its tab's close button is pressed, since the
    // area makes every tab closable.
    void closeEvent(QCloseEvent* event) override { event->ignore(); }
};

// Builds weekday name, two-digit day and month name for the status bar, so day 5 shows as 05. The
// day number is floored first so any fraction is dropped before decoding.
QString todayText()
{
    const double today = std::floor(TodayDayNumber());
    const JalaliDate d = DecodeJalaliDay(today);
    return QString::fromUtf8(PersianWeekdayName(JalaliWeekday(today)).data()) + " "
        + QString("%1").arg(d.day, 2, 10, QChar('0')) + " "
        + QString::fromUtf8(JalaliMonthName(d.month).data());
}

} // namespace

MainWindow::MainWindow(db::Endpoint endpoint, db::AppUser user, QWidget* parent)
    : QMainWindow(parent)
    , endpoint_(endpoint)
    , db_(db::Database::open(endpoint))
    , user_(std::move(user))
{
    setObjectName("TFMainForm2");
    setWindowTitle(QString(kAppTitle) + " - " + user_.loginName);
    setLayoutDirection(Qt::RightToLeft);
    // In tabbed view every window added through showInArea appears as a tab that can be closed and
    // moved.
    area_ = new QMdiArea(this);
    area_->setViewMode(QMdiArea::TabbedView);
    area_->setTabsClosable(true);
    area_->setTabsMovable(true);
    area_->setDocumentMode(true);
    setCentralWidget(area_);

    buildTopBar();
    // The report page is built here, before the period restore and list filling below, because
    // buildReportPage creates fromDate_, toDate_ and both combo boxes those steps use.
    commandPage_ = new FixedPage;
    commandPage_->setWidget(buildCommandPage());
    commandPage_->setWindowTitle("صفحه اصلي");
    area_->addSubWindow(commandPage_);
    reportPage_ = new FixedPage;
    reportPage_->setWidget(buildReportPage());
    reportPage_->setWindowTitle("محاسبات و گزارشات");
    area_->addSubWindow(reportPage_);
    // Both pages are maximized; the later setActiveSubWindow puts the command page in front.
    commandPage_->showMaximized();
    reportPage_->showMaximized();

    progress_ = new QProgressBar(this);
    progress_->setObjectName("lblProcess");
    progress_->setToolTip("براي توقف عمليات کليک کنيد");
    progress_->setRange(0, 100);
    progress_->setMaximumWidth(320);
    progress_->hide();
    // The filter lets a click on the bar itself stop the running job, as its tooltip says; see
    // eventFilter.
    progress_->installEventFilter(this);
    stop_ = new QToolButton(this);
    stop_->setObjectName("btnStopProcess");
    stop_->setText("توقف");
    stop_->setToolTip("توقف عمليات محاسبه");
    stop_->hide();
    connect(stop_, &QToolButton::clicked, this, &MainWindow::stopProcess);
    dayName_ = new QLabel(todayText(), this);
    dayName_->setObjectName("LblDayName");
    // The version's digits and dots read left to right inside the Persian label.
    auto* version = new QLabel("ويرايش : " + QString(QChar(0x2066)) + QCoreApplication::applicationVersion()
            + QString(QChar(0x2069)),
        this);
    version->setObjectName("LblVer");
    statusBar()->addWidget(dayName_);
    statusBar()->addWidget(version);
    // Permanent widgets keep the far edge of the status bar, so the progress bar and stop button
    // do not cover the day and version labels.
    statusBar()->addPermanentWidget(progress_);
    statusBar()->addPermanentWidget(stop_);

    // Restores what closeEvent saved; setMaskedText strips the spaces that maskedText wrote for
    // blanks.
    const RememberedPeriod period = RememberedPeriod::load();
    fromDate_->setMaskedText(period.from);
    toDate_->setMaskedText(period.to);
    // If reading the day length fails, the error is only shown and minutesPerDay_ keeps its
    // default of 480.
    establishDayLength();
    FillPersons(db_, persons_);
    FillGroups(db_, groups_);
    // Runs after the pages and top bar exist, because it finds buttons by object name among this
    // window's descendants.
    applyRights();
    area_->setActiveSubWindow(commandPage_);
    resize(1180, 760);
}

// A running job is asked to stop before deletion; job_ is a QPointer, so a job object already
// destroyed reads as null and delete does nothing.
MainWindow::~MainWindow()
{
    if (job_)
        job_->requestStop();
    delete job_;
}

// Buttons with no action are disabled, given kSoonHint and marked with the soon property.
// applyRights and the end of runJob read that property, so neither ever enables them.
void MainWindow::buildTopBar()
{
    auto* bar = addToolBar("فرمان ها");
    bar->setObjectName("TopBar");
    bar->setMovable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    struct Top {
        const char* name;
        const char* caption;
        std::function<void()> opens;
    };
    const Top tops[] = {
        {"BtnPesonels", "تعريف پرسنل", nullptr},
        {"BtnCalender", "تقويم", nullptr},
        {"BtnShift", "شيفت", nullptr},
        {"BtnConnection", "دستگاه", nullptr},
        {"BtnRead", "خواندن فايل", nullptr},
        {"BtnSaveTrafic", "اصلاح تردد", nullptr},
        {"BtnReport", "محاسبات و گزارشات", [this] { showReportPage(); }},
        {"btnbackup2", "پشتيبان", nullptr},
        {"BtnSMS", "پيامک", nullptr},
        {"BtnMainPage", "صفحه اصلي", [this] { showCommandPage(); }},
        {"BtnCloseForm", "خروج", [this] { close(); }},
    };
    for (const Top& t : tops) {
        auto* button = new QToolButton(bar);
        button->setObjectName(t.name);
        button->setText(t.caption);
        button->setToolTipDuration(7500);
        if (t.opens) {
            // With this as context, the connection is dropped when the window is destroyed.
            connect(button, &QToolButton::clicked, this, t.opens);
        } else {
            button->setEnabled(false);
            button->setToolTip(kSoonHint);
            button->setProperty("soon", true);
        }
        bar->addWidget(button);
    }
}

// Only buttons with an action join commands_, the list runJob disables during a job. The button is
// created without a parent and gets one when the caller adds it to a layout.
QPushButton* MainWindow::commandButton(const char* name, const QString& caption, std::function<void()> opens)
{
    auto* button = new QPushButton(caption);
    button->setObjectName(name);
    button->setMinimumHeight(34);
    button->setToolTipDuration(7500);
    if (opens) {
        connect(button, &QPushButton::clicked, this, std::move(opens));
        commands_ << button;
    } else {
        // Its window is not built yet: shown, but not usable.
        button->setEnabled(false);
        button->setToolTip(kSoonHint);
        button->setProperty("soon", true);
    }
    return button;
}

// Each group becomes a box of stacked buttons in a grid four wide: index at goes to row at/4,
// column at%4. The eight groups fill two rows; the last, at = 7, lands in row 1, column 3.
QWidget* MainWindow::buildCommandPage()
{
    auto* page = new QWidget;
    page->setObjectName("CommandPage");
    auto* grid = new QGridLayout(page);
    struct Item {
        const char* name;
        const char* caption;
        std::function<void()> opens;
    };
    struct Group {
        const char* label;
        std::vector<Item> items;
    };
    const std::vector<Group> groups = {
        {"تعاريف",
            {{"BtnCompany", "مشخصات سازمان", nullptr},
                {"BtnUnitOrgan", "واحد سازماني",
                    [this] {
                        // Arguments follow openSimpleEditor: table, key column, name column, code
                        // column, window title.
                        openSimpleEditor("IOVAHEDS", "VAHEDSID", "VAHEDSNAME", "VAHEDSCODE", "واحد سازماني");
                    }},
                {"BtnOrganPost", "پست سازماني",
                    [this] { openSimpleEditor("IOPOSTS", "POSTID", "POSTNAME", "POSTCODE", "پست سازماني"); }},
                {"BtnPosts", "سمت سازماني",
                    [this] {
                        openSimpleEditor("IOSEMAT", "SEMATID", "SEMATNAME", "SEMATCODE", "سمت سازماني");
                    }},
                {"BtnGroups", "گروه ها", nullptr},
                {"BtnTypeEmployment", "نوع استخدام",
                    [this] {
                        openSimpleEditor("IOESTEKHDAMKINDS", "ESTEKHDAMKINDID", "ESTEKHDAMKINDSNAME",
                            "ESTEKDAMKINDSCODE", "نوع استخدام");
                    }},
                {"BtnCities", "تعريف شهرها", nullptr}, {"BtnPersonelsDefine", "پرسنلي", nullptr},
                {"BtnChangePass", "کاربران", [this] { openUsers(); }}}},
        {"شيفت",
            {{"BtnDefineDay", "تعريف انواع روزها", nullptr}, {"BtnDefineCalender", "تقويم", nullptr},
                {"BtnStaticShift", "شيفت ها", nullptr},
                {"BtnVariableShift", "شيفت پرسنل در روزهاي خاص", nullptr}}},
        {"ارتباط",
            {{"BtnConnectDevice", "ارتباط با دستگاه حضور و غياب", nullptr},
                {"BtnReadFile", "عمليات فايل", nullptr}, {"BtnConnectionPin", "عمليات فايل دستگاه", nullptr},
                {"BtnOnlineConnection", "ارتباط آنلاين", nullptr}}},
        {"حضوروغياب",
            {{"BtnSaveIO", "اصلاح اطلاعات تردد و ماموريت و مرخصي", nullptr},
                {"BtnIO", "ثبت ورود / خروج", nullptr}, {"BtnLeve", "ثبت مرخصي", nullptr},
                {"BtnMission", "ثبت ماموريت", nullptr}, {"BtnMultiplier", "ضرايب", nullptr},
                {"BtnReports", "محاسبات و گزارشات", [this] { showReportPage(); }},
                {"BtnSettingLeave", "تعاريف مرخصي", nullptr}, {"BtnSettingMission", "نوع ماموريت", nullptr},
                {"BtnCardLeaveMission", "تعربف کارت مرخصي و ماموريت", nullptr}}},
        {"حقوق و دستمزد",
            {{"BtnBaseDefine", "تعريف اضافات و کسور", nullptr}, {"BtnPublicMulti", "تعريف ضرايب", nullptr},
                {"BtnMultiPerson", "تعريف ضريب افراد", nullptr},
                {"BtnAddSub", "مبالغ اضافات و کسور", nullptr},
                {"BtnAmountAddDiduc", "مبالغ اضافه کار و کسر کار", nullptr}}},
        {"پشتيباني",
            {{"BtnBackup", "پشتيبان گيري", nullptr}, {"BtnAutoBackup", "پشتيبان گيري خودکار", nullptr},
                {"BtnRestor", "بازيابي", nullptr},
                {"BtnUpdate", "به روز رساني بانک اطلاعاتي", [this] { upgradeDatabase(); }}}},
        {"خروجي فايل",
            {{"BtnIOFormat", "تعريف فرمت خروجي فايل متني", nullptr},
                {"RzToolButton59", "فرمت خروجي تردد", nullptr}, {"btnExcelExport", "خروجي اکسل", nullptr},
                {"BtnSepidarExport", "خروجي صفحه گسترده", nullptr},
                {"BtnTorfenegarExport", "خروجي حسابداري", nullptr}}},
        {"تنظيمات", {{"BtnEditForms", "طراحي فرم هاي گزارش", nullptr}}},
    };
    int at = 0;
    for (const Group& g : groups) {
        auto* box = new QGroupBox(g.label, page);
        auto* layout = new QVBoxLayout(box);
        for (const Item& item : g.items)
            layout->addWidget(commandButton(item.name, item.caption, item.opens));
        layout->addStretch();
        grid->addWidget(box, at / 4, at % 4);
        ++at;
    }
    return page;
}

// Creates the date boxes, scope radio buttons and combo boxes that pageSelection reads, plus the
// warnings list. In the outer layout the left column takes one share of the width and the warnings
// two.
QWidget* MainWindow::buildReportPage()
{
    auto* page = new QWidget;
    page->setObjectName("ReportPage");
    auto* layout = new QHBoxLayout(page);
    auto* left = new QVBoxLayout;
    layout->addLayout(left, 1);

    auto* periodBox = new QGroupBox("بازه و افراد", page);
    auto* form = new QFormLayout(periodBox);
    fromDate_ = new JalaliDateEdit(periodBox);
    fromDate_->setObjectName("txtFromDate");
    toDate_ = new JalaliDateEdit(periodBox);
    toDate_->setObjectName("txtToDate");
    form->addRow("از تاريخ:", fromDate_);
    form->addRow("تا تاريخ:", toDate_);
    allPersons_ = new QRadioButton("براي همه افراد", periodBox);
    allPersons_->setObjectName("rbtnAllPersons");
    thisPerson_ = new QRadioButton("براي يک شخص:", periodBox);
    thisPerson_->setObjectName("rbtnThisPerson");
    thisGroup_ = new QRadioButton("براي يک گروه:", periodBox);
    thisGroup_->setObjectName("rbtnThisGroup");
    persons_ = new QComboBox(periodBox);
    persons_->setObjectName("cxLookupComboBoxPerson");
    persons_->setMinimumWidth(260);
    groups_ = new QComboBox(periodBox);
    groups_->setObjectName("cxLookupComboBoxGroups");
    form->addRow(allPersons_);
    form->addRow(thisPerson_, persons_);
    form->addRow(thisGroup_, groups_);
    // Checked before the toggled connections exist, so the explicit scopeChanged call below
    // applies the starting state.
    allPersons_->setChecked(true);
    for (QRadioButton* r : {allPersons_, thisPerson_, thisGroup_})
        connect(r, &QRadioButton::toggled, this, [this](bool on) {
            // toggled fires for the button turned off and for the one turned on; acting only on
            // true runs scopeChanged once per switch.
            if (on)
                scopeChanged();
        });
    scopeChanged();
    left->addWidget(periodBox);

    auto* calcBox = new QGroupBox(" محاسبات ", page);
    auto* calcLayout = new QVBoxLayout(calcBox);
    // Link-styled buttons still go through commandButton, so they join commands_ and are disabled
    // while a job runs.
    auto link = [&](QLayout* into, const char* name, const QString& caption, std::function<void()> action) {
        QPushButton* b = commandButton(name, caption, std::move(action));
        b->setFlat(true);
        b->setCursor(Qt::PointingHandCursor);
        b->setStyleSheet(
            "QPushButton { text-align: right; color: #1d4f91; } QPushButton:disabled { color: gray; }");
        into->addWidget(b);
    };
    link(calcLayout, "LblCalcAllPerson", "محاسبات کارکرد افراد", [this] { calculate(false); });
    link(calcLayout, "Label9", "محاسبات کارکرد افراد(گرد کردن)", [this] { calculate(true); });
    link(calcLayout, "lblCalcTime", "محاسبات کارکرد ساعتي", [this] { calculateHourly(false); });
    link(calcLayout, "lblCalcTimeLimit", "محاسبات کارکرد ساعتي محدود", [this] { calculateHourly(true); });
    link(calcLayout, "lblLeaveBalances", "محاسبات باقيمانده مرخصي", [this] {
        // The target date comes from a dialog; cancelling it starts nothing.
        DateDialog dialog(this);
        if (dialog.exec() == QDialog::Accepted)
            computeBalances(dialog.date());
    });
    // Passing false makes settleLeave ask for confirmation first.
    link(calcLayout, "Label22", "تسويه مرخصي", [this] { settleLeave(false); });
    left->addWidget(calcBox);

    auto* reports = new QGroupBox("گزارشات", page);
    auto* reportLayout = new QGridLayout(reports);
    const char* reportGroups[] = {" گزارش هاي روزانه  ", " گزارش هاي  حضورو غياب  ", " گزارش تردد ",
        " گزارش مرخصي ها ", " گزارش ماموريت ", "گزارش فيش حقوقي", " گزارش پيامک ها  ", "خروجي اکسل"};
    int at = 0;
    // Each report button gets the name Report0, Report1 and so on from its index, and no action,
    // so all eight show disabled. Two per row: index 5 sits at row 2, column 1.
    for (const char* r : reportGroups) {
        QPushButton* b
            = commandButton(qPrintable(QString("Report%1").arg(at)), QString(r).trimmed(), nullptr);
        b->setFlat(true);
        reportLayout->addWidget(b, at / 2, at % 2);
        ++at;
    }
    left->addWidget(reports);
    left->addStretch();

    auto* warnings = new QGroupBox(" ليست هشدارها ", page);
    auto* warningsLayout = new QVBoxLayout(warnings);
    errors_ = new QListWidget(warnings);
    errors_->setObjectName("lbxError");
    errors_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    warningsLayout->addWidget(errors_);
    layout->addWidget(warnings, 2);
    return page;
}

// Enables only the chosen scope's combo box and clears both choices (index -1 shows no item), so a
// switch never carries over a person or group picked under the previous scope.
void MainWindow::scopeChanged()
{
    persons_->setEnabled(thisPerson_->isChecked());
    groups_->setEnabled(thisGroup_->isChecked());
    persons_->setCurrentIndex(-1);
    groups_->setCurrentIndex(-1);
}

// For each right in RightsTable it looks up that right's buttons by object name and skips names
// with no widget. The change-password button is hidden without the right; the others are enabled
// only when granted and not marked soon.
void MainWindow::applyRights()
{
    for (const RightCommands& r : RightsTable()) {
        const bool granted = user_.has(r.right);
        for (const QString& name : r.buttons) {
            auto* w = findChild<QWidget*>(name);
            if (!w)
                continue;
            if (name == kChangePassButton)
                w->setVisible(granted);
            else
                w->setEnabled(granted && !w->property("soon").toBool());
        }
    }
}

void MainWindow::establishDayLength()
{
    try {
        minutesPerDay_ = db::MinutesPerWorkingDay(db_);
    } catch (const UserError& e) {
        inform(QString::fromStdString(e.fullText()));
    }
}

calc::WorkSelection MainWindow::pageSelection() const
{
    return ReadSelection(fromDate_, toDate_, thisPerson_, thisGroup_, persons_, groups_);
}

// Resolving uses the database and may throw UserError; callers turn it into a message before any
// job starts.
calc::WorkSelection MainWindow::prepareWorkSelection()
{
    calc::WorkSelection s = pageSelection();
    calc::ResolveWorkSelection(db_, s);
    return s;
}

// Every message is recorded in shownMessages even when quietMessages suppresses the box.
void MainWindow::inform(const QString& text)
{
    shownMessages << text;
    if (!quietMessages)
        QMessageBox::information(this, kAppTitle, text);
}

bool MainWindow::busy() const
{
    return job_ && job_->running();
}

// work receives a database, the stop flag and a progress callback, and returns a function holding
// the steps that report its result.
void MainWindow::runJob(const QString& title,
    std::function<std::function<void()>(
        db::Database&, const std::atomic<bool>&, const std::function<void(int, const QString&)>&)>
        work)
{
    // A request made while a job runs is dropped without any message.
    if (busy())
        return;
    // The previous job, no longer running, is deleted only here, when the next one replaces it.
    delete job_;
    job_ = new BackgroundJob(endpoint_, std::move(work), this);
    for (QWidget* c : commands_)
        c->setEnabled(false);
    progress_->setValue(0);
    progress_->setFormat(title + " %p%");
    progress_->show();
    stop_->show();
    // The percent moves the bar; the status text only becomes its tooltip.
    connect(job_, &BackgroundJob::progressed, this, [this](int percent, const QString& status) {
        progress_->setValue(percent);
        progress_->setToolTip(status);
    });
    // Once finished, the bar and stop button are hidden and the commands re-enabled except those
    // marked soon. applyRights then runs again, since the loop alone would also enable buttons the
    // user has no right to. An empty error means success and shows no message; jobFinished is
    // emitted after any message.
    connect(job_, &BackgroundJob::finished, this, [this](const QString& error) {
        progress_->hide();
        stop_->hide();
        for (QWidget* c : commands_)
            c->setEnabled(!c->property("soon").toBool());
        applyRights();
        if (!error.isEmpty())
            inform(error);
        emit jobFinished(error);
    });
    job_->start();
}

// Only requests a stop; when the job actually ends depends on its work reading the stop flag.
void MainWindow::stopProcess()
{
    if (job_)
        job_->requestStop();
}

// The filter returns what the base class returns, so the press also reaches the progress bar as
// usual.
bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == progress_ && event->type() == QEvent::MouseButtonPress)
        stopProcess();
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::showMessages(const std::vector<calc::TIOErrors>& messages)
{
    // Replaces the warnings list with one line per message.
    errors_->clear();
    for (const calc::TIOErrors& m : messages)
        errors_->addItem(QString::fromStdString(calc::MessageLine(m)));
}

// Rounding and the summary exclude each other: the rounding command runs without the summary, the
// plain one with it. The selection is resolved before the job, so a bad period or scope is
// reported at once; the request is copied into the work lambda.
void MainWindow::calculate(bool rounding)
{
    calc::RunRequest request;
    try {
        request.selection = prepareWorkSelection();
    } catch (const UserError& e) {
        inform(QString::fromStdString(e.fullText()));
        return;
    }
    request.rounding = rounding;
    request.summary = !rounding;
    errors_->clear();
    runJob("محاسبه", [this, request](db::Database& db, const std::atomic<bool>& stop, const auto& progress) {
        const calc::RunReport report = calc::CalculatePersons(db, request, stop, progress);
        return std::function<void()>([this, report] {
            // A stopped run shows only the stopped message and leaves the warnings list empty.
            if (report.stopped) {
                inform(calc::kRunStoppedMessage);
                return;
            }
            showMessages(report.messages);
            inform(calc::kRunFinishedMessage);
        });
    });
}

void MainWindow::calculateHourly(bool limited)
{
    calc::WorkSelection selection;
    try {
        selection = prepareWorkSelection();
    } catch (const UserError& e) {
        inform(QString::fromStdString(e.fullText()));
        return;
    }
    // This work takes neither the stop flag nor the progress callback, so the bar keeps the 0%
    // runJob set until it finishes.
    runJob(
        "محاسبه ساعتي", [this, selection, limited](db::Database& db, const std::atomic<bool>&, const auto&) {
            calc::CalculateHourlySpans(db, selection, limited);
            return std::function<void()>([this] { inform(calc::kRunFinishedMessage); });
        });
}

namespace {

// Person or group scope with no combo item chosen (index below 0) falls back to the
// default-constructed scope, as does the all-persons scope; so a checked person button with
// nothing picked gives the default.
calc::BalanceScope balanceScope(const calc::WorkSelection& s)
{
    calc::BalanceScope scope;
    if (s.scope == calc::Scope::Person && s.PersonIndex >= 0)
        scope = {calc::BalanceScope::Kind::Person, s.PersonId};
    else if (s.scope == calc::Scope::Group && s.GroupIndex >= 0)
        scope = {calc::BalanceScope::Kind::Group, s.GroupId};
    return scope;
}

} // namespace

void MainWindow::computeBalances(const QString& toDate)
{
    // Uses the unresolved page selection only for its scope; the end date is the dialog's, not the
    // period boxes'.
    const calc::BalanceScope scope = balanceScope(pageSelection());
    errors_->clear();
    runJob("مانده مرخصي", [this, scope, toDate](db::Database& db, const std::atomic<bool>&, const auto&) {
        const calc::BalanceReport report = calc::ComputeLeaveBalances(db, scope, toDate);
        return std::function<void()>([this, report] {
            errors_->addItems(report.warnings);
            inform(calc::kBalancesDoneMessage);
        });
    });
}

void MainWindow::settleLeave(bool confirmed)
{
    const calc::WorkSelection s = pageSelection();
    // An empty end date means no usable period, so nothing runs and the user is told.
    if (s.ToJalali.isEmpty()) {
        inform(calc::kNoPeriodMessage);
        return;
    }
    // confirmed true skips the question box; otherwise anything but Ok ends here without a job.
    if (!confirmed
        && QMessageBox::question(
               this, kAppTitle, calc::kConfirmMessage, QMessageBox::Ok | QMessageBox::Cancel)
            != QMessageBox::Ok)
        return;
    const calc::BalanceScope scope = balanceScope(s);
    errors_->clear();
    runJob("تسويه مرخصي", [this, scope, s](db::Database& db, const std::atomic<bool>&, const auto&) {
        const calc::BalanceReport report = calc::SettleLeave(db, scope, s.ToJalali);
        return std::function<void()>([this, report] {
            errors_->addItems(report.warnings);
            inform(calc::kBalancesDoneMessage);
        });
    });
}

QMdiSubWindow* MainWindow::showInArea(QWidget* window)
{
    QMdiSubWindow* sub = area_->addSubWindow(window);
    // The tab deletes itself and its inner window when closed.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    // If the inner window is destroyed first, its tab closes with it rather than staying empty.
    connect(window, &QWidget::destroyed, sub, &QMdiSubWindow::close);
    window->show();
    sub->showMaximized();
    area_->setActiveSubWindow(sub);
    return sub;
}

void MainWindow::openUsers()
{
    showInArea(new UsersWindow(db_));
}

void MainWindow::openSimpleEditor(
    const QString& table, const QString& key, const QString& name, const QString& code, const QString& title)
{
    showInArea(new SimpleEditor(db_, table, key, name, code, title));
}

// Runs directly, not through runJob, under a wait cursor. Added items come first with a blank line
// before the finished message: items A and B give "A\nB\n\n" followed by it.
void MainWindow::upgradeDatabase()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString text;
    try {
        const QStringList added = db::UpgradeSchema(db_);
        text = (added.isEmpty() ? QString() : added.join('\n') + "\n\n") + db::kUpgradeFinishedMessage;
    } catch (const UserError& e) {
        text = QString::fromStdString(e.fullText());
    }
    // Restored before inform, so the message box is not shown with the wait cursor; the UserError
    // path reaches here too.
    QApplication::restoreOverrideCursor();
    inform(text);
}

void MainWindow::showCommandPage()
{
    area_->setActiveSubWindow(commandPage_);
}

void MainWindow::showReportPage()
{
    area_->setActiveSubWindow(reportPage_);
}

// Saves the period boxes as typed, blanks included, for the constructor's next restore, then asks
// any job to stop. The event goes on to the base class.
void MainWindow::closeEvent(QCloseEvent* event)
{
    RememberedPeriod period;
    period.from = fromDate_->maskedText();
    period.to = toDate_->maskedText();
    period.save();
    stopProcess();
    QMainWindow::closeEvent(event);
}

} // namespace qelvan::shell::ui
