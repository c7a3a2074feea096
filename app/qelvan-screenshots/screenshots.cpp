/*
 * Takes the desktop program's windows through a fixed tour and saves a PNG of each into one
 * folder. Every picture goes through save, which shows the widget, lets pending events run and
 * grabs it. Each result is folded into one flag, so one failed picture still lets the rest be
 * taken but makes the exit code 1. Most windows are opened by command names on the main window and
 * found again with findChild, and modal dialogs are caught by a timer armed before the click that
 * opens them. Along the way the tour writes sample rows into the signed-in database, while a fresh
 * SQLite file in a temporary folder serves the first-start guide.
 */
#include "screenshots.h"

#include "backup/backup.h"
#include "backup/ui/auto_backup_dialog.h"
#include "calc/leave_balances.h"
#include "calendar/jalali_day_number.h"
#include "core/file_names.h"
#include "core/user_error.h"
#include "db/database.h"
#include "desktop/first_start_guide.h"
#include "desktop/login_dialog.h"
#include "desktop/main_window.h"
#include "desktop/small_windows.h"
#include "exports/export_layouts.h"
#include "exports/ui/layout_windows.h"
#include "forms/application_style.h"
#include "forms/data_entry_window.h"
#include "forms/date_picker_dialog.h"
#include "forms/jalali_date_edit.h"
#include "forms/jalali_month_grid.h"
#include "forms/month_view_dialog.h"
#include "forms/selection_widgets.h"
#include "masterdata/shifts.h"
#include "masterdata/ui/calendar_windows.h"
#include "masterdata/ui/leave_windows.h"
#include "masterdata/ui/personnel_window.h"
#include "masterdata/ui/shift_windows.h"
#include "payroll/payroll_report.h"
#include "payroll/payroll_sample.h"
#include "payroll/ui/payroll_windows.h"
#include "punches/ui/daily_edit_window.h"
#include "punches/ui/import_window.h"
#include "reports/report_catalogue.h"
#include "reports/ui/report_commands.h"
#include "reports/ui/report_preview.h"
#include "reports/ui/template_designer.h"
#include "simulator.h"
#include "sms/ui/sms_settings_window.h"
#include "terminals/terminal_registry.h"
#include "terminals/ui/connection_window.h"
#include "terminals/ui/download_window.h"
#include "terminals/ui/online_window.h"

#include <QApplication>
#include <QDate>
#include <QDialogButtonBox>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QWizard>

#include <functional>

namespace qelvan::screenshots {

using namespace desktop;

namespace {

void settle()
{
    // Five passes let layouts, resizes and updates queued by earlier passes finish before a grab.
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

// Returns false only when the image cannot be written; each path is printed on stdout after "saved
// " or "FAILED ".
bool save(QWidget* w, const QDir& dir, const QString& name)
{
    w->show();
    settle();
    const QString path = dir.filePath(name + ".png");
    const bool ok = w->grab().save(path);
    QTextStream(stdout) << (ok ? "saved " : "FAILED ") << path << '\n';
    return ok;
}

// An open window of the work area brought back to the front.
void toFront(MainWindow& window, QWidget* shown)
{
    // Windows opened later cover earlier ones, so this activates the sub-window holding the given
    // widget before its picture; when none holds it, nothing changes.
    auto* area = window.findChild<QMdiArea*>();
    for (QMdiSubWindow* sub : area->subWindowList())
        if (sub->widget() == shown)
            area->setActiveSubWindow(sub);
}

// The terminal registry, a download from the emulator and live monitoring.
bool SaveTerminalScreenshots(MainWindow& window, const QDir& dir)
{
    using namespace qelvan::terminals;
    bool ok = true;
    // Twelve employees of the demo punch this morning at a terminal emulator.
    std::vector<proto::AttendanceRecord> records;
    const QDate today = QDate::currentDate();
    // The minute is 40 plus the card number mod 20: card 1001 punches at 07:41:05 and card 1012 at
    // 07:52:05.
    for (int card = 1001; card <= 1012; ++card)
        records.push_back(proto::AttendanceRecord{std::to_string(card),
            proto::PunchTime{today.year(), today.month(), today.day(), 7, 40 + card % 20, 5}, 0, 1});
    QString simLines;
    QTextStream simOut(&simLines);
    TerminalSimulator sim(SimOptions{}, records, simOut);
    QString error;
    // If the emulator cannot listen, no terminal picture is taken and false is returned.
    if (!sim.listen(error))
        return false;
    db::Database& db = window.database();
    TerminalService service(db);
    for (const auto& [name, type, number] : {std::tuple{"درب ورودي", "T40Face", 1},
             std::tuple{"انبار", "T19", 2}, std::tuple{"نگهباني", "Lotus", 5}}) {
        // Only terminal number 1 points at the emulator's port; the other two get port 5005.
        services::Record r{{"DEVICENAME", name}, {"DEVICETYPE", type}, {"DEVICENMBER", number},
            {"CONNECTIONTYPE", 1}, {"IPADDRESS", "127.0.0.1"},
            {"PORTNUMBER", number == 1 ? sim.port() : 5005}, {"PASSWORD", 0}};
        service.save(r, true);
    }

    terminals::ui::ConnectionWindow connection(db, DefaultEnvironment(), &window);
    connection.show();
    // Rows are selected one by one until the emulator's terminal is current, so connectTerminal
    // below uses it.
    for (int row = 0; row < connection.registry()->rowCount(); ++row)
        if (connection.registry()->selectRow(row)
            && connection.registry()->currentRecord().value("DEVICENAME").toString() == "درب ورودي")
            break;
    ok &= save(&connection, dir, "terminal-registry");
    // The registry's second page is saved, then the first page is shown again before connecting.
    connection.registry()->pages()->setCurrentIndex(1);
    ok &= save(&connection, dir, "terminal-registry-details");
    connection.registry()->pages()->setCurrentIndex(0);
    // One event loop serves every wait below; each exec returns when a signal connected to it so
    // far quits it.
    QEventLoop wait;
    QObject::connect(
        &connection, &terminals::ui::ConnectionWindow::connectFinished, &wait, &QEventLoop::quit);
    connection.connectTerminal();
    wait.exec();
    ok &= save(&connection, dir, "terminal-connected");
    connection.openPunchData();
    // With no download window, no download picture is taken.
    if (terminals::ui::DownloadWindow* download = connection.downloadWindow()) {
        QObject::connect(download, &terminals::ui::DownloadWindow::finished, &wait, &QEventLoop::quit);
        download->downloadAll();
        wait.exec();
        ok &= save(download, dir, "terminal-download");
        download->close();
    }
    connection.disconnectTerminal();
    connection.close();

    // The live window gets a factory that builds a driver for each terminal kind from the default
    // environment.
    terminals::ui::OnlineWindow live(
        db, [](DriverKind kind) { return CreateDriver(kind, DefaultEnvironment()); }, &window);
    live.show();
    QObject::connect(&live, &terminals::ui::OnlineWindow::connected, &wait, &QEventLoop::quit);
    // start is awaited through connected, and poll below through polled.
    live.start();
    wait.exec();
    QObject::connect(&live, &terminals::ui::OnlineWindow::polled, &wait, &QEventLoop::quit);
    live.poll();
    wait.exec();
    ok &= save(&live, dir, "terminal-live");
    live.close();
    return ok;
}

} // namespace

namespace {

// A fresh office: the login's hint, every page of the guide, and the month
// views of the calendar it makes, Nowruz and a month of lunar holidays.
bool saveFirstStart(const QDir& dir)
{
    bool ok = true;
    // The temporary folder is declared first so it is destroyed last, after the database and the
    // windows using its file.
    QTemporaryDir fresh;
    const QString connection = "Provider=SQLite;Data Source=" + fresh.filePath("IODB.sqlite");
    LoginDialog login(connection, nullptr);
    ok &= save(&login, dir, "login-first-start");
    login.hide();

    db::Database db = db::Database::open(connection);
    FirstStartGuide guide(db, true);
    // Guide fields are found by object name and filled before the pages are shown, so the pictures
    // show a completed guide; the two password fields match.
    guide.findChild<QLineEdit*>("edtOrganisation")->setText("شرکت نمونه");
    guide.findChild<QLineEdit*>("edtAdminPassword")->setText("Secret-1");
    guide.findChild<QLineEdit*>("edtAdminRepeat")->setText("Secret-1");
    guide.findChild<QSpinBox*>("spnYear")->setValue(1404);
    const char* names[] = {"guide-organisation", "guide-administrator", "guide-day-length", "guide-week",
        "guide-calendar", "guide-shift", "guide-sample"};
    guide.show();
    // Each page is saved, then next() moves on; the seven names follow the guide's page order.
    for (const char* name : names) {
        ok &= save(&guide, dir, name);
        guide.next();
    }
    // Finishing the guide stores what it gathered; the newest calendar is then read back for the
    // month view.
    guide.button(QWizard::FinishButton)->click();

    const int calendar = [&db] {
        QSqlQuery q = db.prepare("SELECT MAX(CALENDERMASTERID) FROM IOCALENDERMASTER");
        db::Database::run(q);
        // 0 when the query returns no row.
        return q.next() ? q.value(0).toInt() : 0;
    }();
    masterdata::ui::CalendarMonthView view(db, calendar, 1404);
    for (const auto& [month, name] :
        {std::pair{1, "calendar-nowruz"}, std::pair{4, "calendar-lunar-holidays"}}) {
        // Month tabs are zero-based: month 1 is index 0 and month 4 is index 3.
        view.months()->setCurrentIndex(month - 1);
        ok &= save(&view, dir, name);
    }
    view.hide();
    return ok;
}

} // namespace

int SaveScreenshots(MainWindow& window, const QString& folder)
{
    QDir dir(folder);
    dir.mkpath(".");
    // The main window's messages are kept quiet so that no box stops the run.
    window.quietMessages = true;
    window.resize(1280, 800);
    bool ok = true;

    LoginDialog login(QString(), nullptr);
    ok &= save(&login, dir, "login");
    login.hide();
    ok &= saveFirstStart(dir);
    // A sample PostgreSQL connection string with an empty password fills the settings dialog for
    // its picture.
    DbSettingsDialog settings(
        "Provider=PostgreSQL;Data Source=db.example,5432;Initial Catalog=IODB;User ID=clerk;Password=");
    ok &= save(&settings, dir, "database-settings");
    settings.hide();
    WaitWindow wait;
    ok &= save(&wait, dir, "wait");
    wait.hide();
    forms::FilterDialog filter(window.database());
    filter.prepare("1403/07/01", "1403/07/30");
    ok &= save(&filter, dir, "filter");
    filter.hide();
    forms::DateDialog date;
    ok &= save(&date, dir, "leave-balance-date");
    date.hide();
    // The pickers shown without their modal loop, on a fixed day.
    forms::DatePickerDialog picker;
    picker.setCaption(QString(forms::kPickerCaptionPrefix) + "از تاريخ");
    picker.grid()->setSelectedDay(JalaliToDayNumber("1403/07/15"));
    ok &= save(&picker, dir, "date-picker");
    picker.hide();
    forms::MonthViewDialog monthView;
    monthView.showDate(1403, 7, 15);
    ok &= save(&monthView, dir, "month-view");
    monthView.hide();
    backup::ui::AutoBackupDialog autoBackup;
    ok &= save(&autoBackup, dir, "automatic-backup");
    autoBackup.hide();
    sms::ui::SmsSettingsWindow smsSettings(window.database());
    ok &= save(&smsSettings, dir, "sms-settings");
    smsSettings.hide();

    window.show();
    settle();
    window.showPage(forms::CommandPage::Commands);
    ok &= save(&window, dir, "main-commands");

    // A calculation of the demo month, so the warnings list has lines.
    window.showPage(forms::CommandPage::Reports);
    window.findChild<forms::JalaliDateEdit*>("txtFromDate")->setMaskedText("1403/07/01");
    window.findChild<forms::JalaliDateEdit*>("txtToDate")->setMaskedText("1403/07/30");
    QEventLoop loop;
    QObject::connect(&window, &MainWindow::jobFinished, &loop, &QEventLoop::quit);
    // The loop is entered only while the job still runs; a job already finished would have sent
    // jobFinished before exec and left it waiting.
    window.runCommand("LblCalcAllPerson");
    if (window.busy())
        loop.exec();
    ok &= save(&window, dir, "main-reports");

    // A laptop's screen and a large one: the pages scroll, every command is
    // reached; the bottom of each page scrolled into view.
    for (const QSize size : {QSize(1366, 768), QSize(1920, 1080)}) {
        // For example "-1366x768", appended to each picture name taken at that size.
        const QString suffix = QString("-%1x%2").arg(size.width()).arg(size.height());
        window.resize(size);
        window.showPage(forms::CommandPage::Commands);
        ok &= save(&window, dir, "main-commands" + suffix);
        window.showPage(forms::CommandPage::Reports);
        ok &= save(&window, dir, "main-reports" + suffix);
        for (const char* page : {"CommandPageScroll", "ReportCommandsScroll"}) {
            auto* scroll = window.findChild<QScrollArea*>(page);
            // A page with nothing to scroll (maximum 0) or without the scroll area gets no bottom
            // picture.
            if (!scroll || scroll->verticalScrollBar()->maximum() == 0)
                continue;
            // The page holding this scroll area is shown before it is scrolled.
            window.showPage(QString(page) == "CommandPageScroll" ? forms::CommandPage::Commands
                                                                 : forms::CommandPage::Reports);
            scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
            ok &= save(&window, dir,
                QString(page == QString("CommandPageScroll") ? "main-commands" : "main-reports") + suffix
                    + "-bottom");
            // Scrolled back to the top, so the next size starts from the top.
            scroll->verticalScrollBar()->setValue(0);
        }
    }
    // Back to the size used for the rest of the tour.
    window.resize(1280, 800);

    // Qt's own boxes and file dialog, in Persian and right to left.
    {
        QMessageBox box(QMessageBox::Question, forms::kAppTitle,
            backup::RestoreQuestion(QCoreApplication::applicationFilePath()),
            QMessageBox::Yes | QMessageBox::No, &window);
        box.setDefaultButton(QMessageBox::No);
        ok &= save(&box, dir, "message-box");
        box.hide();
        QFileDialog files(
            &window, "خروجي اکسل", dir.absolutePath(), "کاربرگ اکسل (*.xlsx);;متن جدا شده با TAB (*.xls)");
        files.setAcceptMode(QFileDialog::AcceptSave);
        // The dialog is shown with the file name suggested for an Excel export of the sample
        // month.
        files.selectFile(SuggestedFileName("خروجي اکسل", "1403/07/01", "1403/07/30", "xlsx"));
        files.resize(760, 480);
        ok &= save(&files, dir, "file-dialog");
        files.hide();
    }

    // Reports' previews over the demo month, once laid out: the totals, the
    // yearly leave summary, the leave balances (computed first) and the slips.
    // `choose` sets the preview's choices (each lays the report out anew).
    const auto preview = [&](const std::function<void()>& open, const char* name,
                             const std::function<void(reports::ui::ReportPreview&)>& choose = {}) {
        // The previews that exist before open() are remembered so the new one can be told apart;
        // if several appear, the last one found is used.
        const auto before = window.findChildren<reports::ui::ReportPreview*>();
        open();
        reports::ui::ReportPreview* shown = nullptr;
        for (auto* p : window.findChildren<reports::ui::ReportPreview*>())
            if (!before.contains(p))
                shown = p;
        if (shown) {
            // Waits for finished only while the preview is busy, so a signal already sent is not
            // waited for.
            const auto finish = [shown] {
                QEventLoop wait;
                QObject::connect(shown, &reports::ui::ReportPreview::finished, &wait, &QEventLoop::quit);
                if (shown->busy())
                    wait.exec();
            };
            finish();
            if (choose) {
                choose(*shown);
                finish();
            }
            // The whole main window is saved with the preview inside it; the preview's parent is
            // then closed, so the next preview is again the only new one.
            ok &= save(&window, dir, name);
            shown->parentWidget()->close();
        } else {
            // A report that opened no preview counts as a failure.
            ok = false;
        }
    };
    preview([&] { window.runCommand("Report_IOSUMPersonKarkard"); }, "report-preview");
    preview([&] { window.runCommand("Report_IOPersonKarkard"); }, "report-detail",
        [](reports::ui::ReportPreview& p) { p.setPagePerPerson(true); });
    preview([&] { window.runCommand("Report_presence-status"); }, "report-presence-status");
    preview([&] { window.runCommand("Report_leave-yearly"); }, "report-leave-yearly");
    // Leave balances for everyone over the sample month are computed first, so the balance report
    // has figures.
    calc::ComputeLeaveBalances(window.database(),
        calc::ResolveSelection(window.database(), "1403/07/01", "1403/07/30", calc::PersonScope::everyone()));
    preview([&] { window.runCommand("Report_leave-balance"); }, "report-leave-balance");
    // Sample payroll rows are added so that the slips have amounts.
    payroll::AddSamplePayroll(window.database());
    preview([&] { reports::ui::OpenReportKind(window, payroll::SlipReportKind()); }, "payroll-slip-preview");
    preview([&] { reports::ui::OpenReportKind(window, payroll::SlipReportKind()); },
        "payroll-slips-4-per-sheet",
        [](reports::ui::ReportPreview& p) {
            p.setFormsPerSheet(4);
            p.setZoom(0); // the sheet's width
        });
    {
        const QString forms = reports::TemplateFolder();
        // The designer is opened on the summary report's template, read from the template folder.
        const QString path = QDir(forms).filePath("IOSUMPersonKarkard.fr3");
        reports::ui::TemplateDesigner designer(path, reports::LoadTemplateFile(path));
        designer.select(2, 3);
        ok &= save(&designer, dir, "report-designer");
    }

    // These commands open their windows inside the main window, so the main window itself is saved
    // after each one.
    window.runCommand("BtnChangePass");
    ok &= save(&window, dir, "users");
    window.runCommand("BtnUnitOrgan");
    ok &= save(&window, dir, "units");
    const std::pair<const char*, const char*> windows[]
        = {{"BtnCompany", "organisation"}, {"BtnGroups", "groups"}, {"BtnCities", "provinces"},
            {"BtnDefineDay", "day-kinds"}, {"BtnDefineCalender", "calendars"}};
    for (const auto& [command, name] : windows) {
        window.runCommand(command);
        ok &= save(&window, dir, name);
    }
    // Employees and shifts on their details pages, with the demo's first rows.
    window.runCommand("BtnPersonelsDefine");
    if (auto* personnel = window.findChild<masterdata::ui::PersonnelWindow*>()) {
        ok &= save(&window, dir, "personnel");
        // Setting quietMessages as a property keeps this window's own messages from blocking the
        // tour.
        personnel->setProperty("quietMessages", true);
        personnel->selectRow(0);
        personnel->edit();
        ok &= save(&window, dir, "personnel-details");
        personnel->cancel();
        // The default web-portal password, set from the window.
        QTimer::singleShot(200, [&] {
            // If no modal widget is up when the timer fires, no picture is taken and ok is
            // unchanged.
            if (QWidget* ask = QApplication::activeModalWidget()) {
                ok &= save(ask, dir, "portal-default-password");
                ask->close();
            }
        });
        // The timer is armed before the click because the click opens a modal dialog whose loop
        // blocks here. 200 ms later, inside that loop, the dialog is saved and closed, which lets
        // the click return.
        personnel->setDefaultPasswordButton()->click();
    }
    window.runCommand("BtnStaticShift");
    if (auto* shifts = window.findChild<masterdata::ui::ShiftsWindow*>()) {
        shifts->setProperty("quietMessages", true);
        shifts->selectRow(0);
        shifts->edit();
        ok &= save(&window, dir, "shifts");
        // The details picture goes first, then page 2 of the shifts window for its rows.
        shifts->pages()->setCurrentIndex(2);
        ok &= save(&window, dir, "shift-rows");
        shifts->cancel();
    }
    window.runCommand("BtnMultiplier");
    ok &= save(&window, dir, "bands");
    window.runCommand("BtnVariableShift");
    if (auto* days = window.findChild<masterdata::ui::ShiftDaysWindow*>()) {
        // Two days of another shift for the first employee, typed as a clerk would.
        days->setProperty("quietMessages", true);
        // Rows are typed only when the first employee has none, so a second run over the same
        // database adds no duplicates.
        if (days->chooseMaster(0) && days->rows()->rowCount() == 0) {
            for (const char* date : {"1403/07/10", "1403/07/11"}) {
                // Each new row goes after the last one, and postRow stores it.
                const int row = days->rows()->rowCount();
                days->rows()->setCell(row, masterdata::kDayDateField, date);
                days->rows()->setCell(row, "ShiftMasterId", 2);
                days->rows()->setCell(row, "Tozih", "جابجايي شيفت");
                days->rows()->postRow();
            }
        }
        ok &= save(&window, dir, "shift-days");
    }

    // The month view of the first calendar is modal: taken once it shows.
    if (auto* show = window.findChild<QPushButton*>("btnShowCalendar")) {
        // Same pattern as the portal password: the timer catches the modal month view, saves it
        // and closes it.
        QTimer::singleShot(200, [&] {
            if (QWidget* view = QApplication::activeModalWidget()) {
                ok &= save(view, dir, "calendar-month-view");
                view->close();
            }
        });
        show->click();
    }

    // Leave, missions and punches, each list with the demo month's rows, and
    // the details of one record.
    const std::pair<const char*, const char*> attendance[]
        = {{"BtnLeve", "leave-records"}, {"BtnMission", "mission-records"},
            {"BtnSettingLeave", "leave-kinds"}, {"BtnSettingMission", "mission-kinds"},
            {"BtnCardLeaveMission", "marker-cards"}, {"BtnIO", "punches"}};
    for (const auto& [command, name] : attendance) {
        window.runCommand(command);
        ok &= save(&window, dir, name);
    }
    if (auto* leave = window.findChild<masterdata::ui::LeaveWindow*>()) {
        // The first hourly leave (IsHour 1) is chosen; when there is none, the loop leaves the
        // last row selected.
        for (int r = 0; r < leave->rowCount(); ++r)
            if (leave->selectRow(r) && leave->currentRecord().value("IsHour").toInt() == 1)
                break;
        leave->edit();
        // The leave list is brought forward because the attendance windows opened after it cover
        // it.
        toFront(window, leave);
        ok &= save(&window, dir, "leave-record-details");
        leave->cancel();
    }
    if (auto* kinds = window.findChild<masterdata::ui::LeaveKindsWindow*>()) {
        kinds->selectRow(0);
        kinds->edit();
        toFront(window, kinds);
        ok &= save(&window, dir, "leave-kind-details");
        kinds->cancel();
    }
    // The punches window is found by its object name, and its third page is shown.
    if (auto* punches = window.findChild<forms::DataEntryWindow*>("TIOMonitoringFrm")) {
        punches->pages()->setCurrentIndex(2);
        toFront(window, punches);
        ok &= save(&window, dir, "punch-group-change");
    }

    // The two text-file layouts, with a few columns and one row open.
    {
        exports::SummaryLayoutService summary(window.database());
        exports::PunchLayoutService punches(window.database());
        // Either service may refuse a row with a UserError; it is ignored, so the layout windows
        // are still shown with whatever was stored.
        try {
            // Each tuple holds the column number, field name, width, fill character and format.
            const std::tuple<int, const char*, int, const char*, int> columns[] = {{1, "CardNo", 8, "0", 0},
                {2, "FullName", 30, " ", 1}, {3, "SumWorking", 6, "0", 1}, {4, "SumOverTime", 6, "0", 1}};
            for (const auto& [col, field, width, fill, format] : columns) {
                services::Record r{{"ColNo", col}, {"fldName", field}, {"fldLen", width}, {"Seprator", ","},
                    {"fillSpaceChar", fill}, {"Align", 0}, {"Format", format}};
                summary.save(r, true);
            }
            // Each tuple holds the row, field kind, width and format text.
            const std::tuple<int, const char*, int, const char*> kinds[] = {{1, "CardNo", 8, ""},
                {2, "SDate", 10, "تاريخ کامل"}, {3, "Time", 4, "دقيقه ساعت"}, {4, "EnterExit", 1, "1"}};
            for (const auto& [row, kind, width, format] : kinds) {
                services::Record r{
                    {"Row", row}, {"FieldName", kind}, {"Space", width}, {"FormatText", format}};
                punches.save(r, true);
            }
        } catch (const UserError&) {
        }
    }
    window.runCommand("BtnIOFormat");
    if (auto* layout = window.findChild<exports::ui::SummaryLayoutWindow*>()) {
        ok &= save(&window, dir, "export-summary-layout");
        // The second row is opened here, and the third in the punch layout below.
        layout->selectRow(1);
        layout->edit();
        ok &= save(&window, dir, "export-summary-layout-details");
        layout->cancel();
    }
    window.runCommand("RzToolButton59");
    if (auto* layout = window.findChild<exports::ui::PunchLayoutWindow*>()) {
        ok &= save(&window, dir, "export-punch-layout");
        layout->selectRow(2);
        layout->edit();
        ok &= save(&window, dir, "export-punch-layout-details");
        layout->cancel();
    }

    // Daily editing: the filter dialog is accepted as it comes up.
    QTimer::singleShot(200, [] {
        if (QWidget* filter = QApplication::activeModalWidget())
            if (auto* buttons = filter->findChild<QDialogButtonBox*>())
                buttons->button(QDialogButtonBox::Ok)->click();
    });
    // The timer set just before this clicks OK in the filter dialog that the command opens
    // modally, so the daily window opens with the filter as it comes.
    window.runCommand("BtnSaveTrafic");
    if (auto* daily = window.findChild<punches::ui::DailyEditWindow*>()) {
        // The first person is made current before the picture.
        daily->persons()->setCurrentIndex(daily->persons()->model()->index(0, 0));
        ok &= save(&window, dir, "daily-editing");
    }

    // The log-file import of a small file of the demo month.
    QTemporaryDir work;
    // Twelve cards with four punches each make 48 tab-separated lines of card, date and time, and
    // 1, all on 1403-07-27 inside the chosen period.
    const QString log = work.filePath("T40Face.txt");
    {
        QFile file(log);
        file.open(QIODevice::WriteOnly);
        for (int card = 1001; card <= 1012; ++card)
            for (const char* time : {"07:58:12", "12:01:40", "12:29:05", "16:03:51"})
                file.write(QString("%1\t1403-07-27 %2\t1\n").arg(card).arg(time).toUtf8());
    }
    // The file was closed at the end of the block above, so it is complete before the import reads
    // it.
    window.runCommand("BtnReadFile");
    if (auto* import = window.findChild<punches::ui::ImportWindow*>()) {
        import->chooseTerminal("T40Face");
        import->pathBox()->setText(log);
        import->fromBox()->setMaskedText("1403/07/01");
        import->toBox()->setMaskedText("1403/07/30");
        // Load and store each wait only while the import is busy; the same loop serves both
        // signals.
        QEventLoop wait;
        QObject::connect(import, &punches::ui::ImportWindow::loaded, &wait, &QEventLoop::quit);
        import->load();
        if (import->busy())
            wait.exec();
        ok &= save(&window, dir, "import-file");
        import->setProperty("quietMessages", true);
        QObject::connect(import, &punches::ui::ImportWindow::stored, &wait, &QEventLoop::quit);
        import->store();
        if (import->busy())
            wait.exec();
        ok &= save(&window, dir, "import-stored");
    }

    // Adds three sample terminals to the database and runs the terminal emulator's pictures.
    ok &= SaveTerminalScreenshots(window, dir);
    // The payroll windows over a few sample rows, and the details of an amount.
    const std::pair<const char*, const char*> payrollWindows[] = {{"BtnBaseDefine", "payroll-items"},
        {"BtnPublicMulti", "payroll-coefficients"}, {"BtnMultiPerson", "payroll-person-coefficients"},
        {"BtnAddSub", "payroll-amounts"}, {"BtnAmountAddDiduc", "payroll-rates"}};
    for (const auto& [command, name] : payrollWindows) {
        window.runCommand(command);
        ok &= save(&window, dir, name);
    }
    // The amount's details are taken from the window's row list, brought forward because the
    // payroll windows opened after it cover it.
    if (auto* amounts = window.findChild<payroll::ui::AmountsWindow*>()) {
        amounts->rows()->selectRow(0);
        amounts->rows()->edit();
        toFront(window, amounts);
        ok &= save(&window, dir, "payroll-amount-details");
        amounts->rows()->cancel();
    }
    // 1 when any picture or step reported a failure.
    return ok ? 0 : 1;
}

} // namespace qelvan::screenshots
