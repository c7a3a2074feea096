/*
 * Drives the main window and a set of dialogs through a fixed tour and saves a PNG of each state
 * into one folder. Standalone dialogs are built, shown and grabbed first. Then the main window
 * runs commands by name, and each resulting work-area window is brought to a state worth showing
 * (a selected row, edit mode, a tab page, loaded data) before it is grabbed. Asynchronous work is
 * awaited with local event loops, and modal dialogs are handled by a timer armed before the call
 * that opens them. The success of every grab is folded into one flag that becomes the return code.
 */
#include "shell/ui/screenshots.h"

#include "calendar/jalali_day_number.h"
#include "masterdata/shifts.h"
#include "masterdata/ui/leave_windows.h"
#include "masterdata/ui/personnel_window.h"
#include "masterdata/ui/shift_windows.h"
#include "payroll/payroll_sample.h"
#include "payroll/ui/payroll_windows.h"
#include "punches/ui/daily_edit_window.h"
#include "punches/ui/import_window.h"
#include "reports/ui/report_preview.h"
#include "shell/ui/date_picker_dialog.h"
#include "shell/ui/jalali_date_edit.h"
#include "shell/ui/jalali_month_grid.h"
#include "shell/ui/login_dialog.h"
#include "shell/ui/main_window.h"
#include "shell/ui/month_view_dialog.h"
#include "shell/ui/selection_widgets.h"
#include "shell/ui/small_windows.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

namespace qelvan::shell::ui {

namespace {

// Runs several rounds of event processing so the layout, resize and paint events posted by a fresh
// show() are handled before a grab; one round can leave behind events posted during that same
// round.
void settle()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

// Shows the widget, lets it settle and renders it with grab() into "<name>.png" in dir. It prints
// "saved" or "FAILED" with the path and returns whether QPixmap::save succeeded.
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
    // Activates the sub-window whose content is the shown widget; if no sub-window wraps it, the
    // active one stays as it was. Later commands open new sub-windows on top, so a window opened
    // earlier needs this before its grab.
    auto* area = window.findChild<QMdiArea*>();
    for (QMdiSubWindow* sub : area->subWindowList())
        if (sub->widget() == shown)
            area->setActiveSubWindow(sub);
}

} // namespace

// Returns 0 when every grab saved and 1 if any failed. A failure does not stop the tour, because
// each result is and-ed into ok.
int SaveScreenshots(MainWindow& window, const QString& folder)
{
    QDir dir(folder);
    // mkpath(".") creates the folder and any missing parents; a folder that already exists is
    // accepted.
    dir.mkpath(".");
    // Set before any command runs; several child windows below get a property of the same name
    // before their edits.
    window.quietMessages = true;
    window.resize(1280, 800);
    bool ok = true;

    LoginDialog login(QString(), nullptr);
    ok &= save(&login, dir, "login");
    // Each dialog is hidden after its grab so it does not stay open on screen for the rest of the
    // run. grab() renders the widget itself, so overlapping windows would not spoil the picture.
    login.hide();
    // The connection string only fills the dialog's fields; nothing connects with it here.
    DbSettingsDialog settings(
        "Provider=PostgreSQL;Data Source=db.example,5432;Initial Catalog=IODB;User ID=clerk;Password=");
    ok &= save(&settings, dir, "database-settings");
    settings.hide();
    WaitWindow wait;
    ok &= save(&wait, dir, "wait");
    wait.hide();
    FilterDialog filter(window.database());
    // prepare fills the period boxes and reloads the person and group lists from the database
    // before the grab.
    filter.prepare("1403/07/01", "1403/07/30");
    ok &= save(&filter, dir, "filter");
    filter.hide();
    DateDialog date;
    ok &= save(&date, dir, "leave-balance-date");
    date.hide();
    // The pickers shown without their modal loop, on a fixed day.
    DatePickerDialog picker;
    picker.setCaption(QString(kPickerCaptionPrefix) + "از تاريخ");
    // The selected day is set on the picker's grid directly, and exec() is never called, so the
    // dialog shows without blocking.
    picker.grid()->setSelectedDay(JalaliToDayNumber("1403/07/15"));
    ok &= save(&picker, dir, "date-picker");
    picker.hide();
    MonthViewDialog monthView;
    monthView.showDate(1403, 7, 15);
    ok &= save(&monthView, dir, "month-view");
    monthView.hide();

    // The main window is shown and settled once before its first page switch, so its layout exists
    // when the page changes.
    window.show();
    settle();
    window.showPage(CommandPage::Commands);
    ok &= save(&window, dir, "main-commands");

    // A calculation of the demo month, so the warnings list has lines.
    window.showPage(CommandPage::Reports);
    window.findChild<JalaliDateEdit*>("txtFromDate")->setMaskedText("1403/07/01");
    window.findChild<JalaliDateEdit*>("txtToDate")->setMaskedText("1403/07/30");
    QEventLoop loop;
    // The quit connection is made before runCommand, so a jobFinished emitted during the command
    // itself is not missed. exec runs only while busy() is still true, so a job that finished
    // synchronously does not leave the loop waiting forever.
    QObject::connect(&window, &MainWindow::jobFinished, &loop, &QEventLoop::quit);
    window.runCommand("LblCalcAllPerson");
    if (window.busy())
        loop.exec();
    ok &= save(&window, dir, "main-reports");

    // A report's preview over the demo month, once laid out.
    window.runCommand("Report_IOSUMPersonKarkard");
    // Skipped if the report command opened no preview. It uses the same connect-then-check-busy
    // order as above to wait for the layout.
    if (auto* preview = window.findChild<reports::ui::ReportPreview*>()) {
        QEventLoop wait;
        QObject::connect(preview, &reports::ui::ReportPreview::finished, &wait, &QEventLoop::quit);
        if (preview->busy())
            wait.exec();
        ok &= save(&window, dir, "report-preview");
        // Closing the preview's parent sub-window keeps it out of the later grabs.
        preview->parentWidget()->close();
    }

    window.runCommand("BtnChangePass");
    ok &= save(&window, dir, "users");
    window.runCommand("BtnUnitOrgan");
    ok &= save(&window, dir, "units");
    const std::pair<const char*, const char*> windows[]
        = {{"BtnCompany", "organisation"}, {"BtnGroups", "groups"}, {"BtnCities", "provinces"},
            {"BtnDefineDay", "day-kinds"}, {"BtnDefineCalender", "calendars"}};
    // Each command opens its window in the work area, and the whole main window is grabbed with
    // that window on top.
    for (const auto& [command, name] : windows) {
        window.runCommand(command);
        ok &= save(&window, dir, name);
    }
    // Employees and shifts on their details pages, with the demo's first rows.
    window.runCommand("BtnPersonelsDefine");
    if (auto* personnel = window.findChild<masterdata::ui::PersonnelWindow*>()) {
        ok &= save(&window, dir, "personnel");
        personnel->setProperty("quietMessages", true);
        // Selecting the first demo row and calling edit() shows that record's details page;
        // cancel() leaves edit mode without posting.
        personnel->selectRow(0);
        personnel->edit();
        ok &= save(&window, dir, "personnel-details");
        personnel->cancel();
    }
    window.runCommand("BtnStaticShift");
    if (auto* shifts = window.findChild<masterdata::ui::ShiftsWindow*>()) {
        shifts->setProperty("quietMessages", true);
        shifts->selectRow(0);
        shifts->edit();
        ok &= save(&window, dir, "shifts");
        // Tab page 2 of the shifts window is shown while it is still in edit mode, for a second
        // picture.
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
        // Rows are typed only when the first master could be chosen and has no day rows yet, so a
        // second run over the same database does not add the same two days again. Each row is
        // filled cell by cell and posted before the next row index is read from rowCount().
        if (days->chooseMaster(0) && days->rows()->rowCount() == 0) {
            for (const char* date : {"1403/07/10", "1403/07/11"}) {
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
        // click() opens the modal month view and blocks in its loop. This timer, armed just
        // before, fires inside that loop after 200 ms, grabs the active modal widget and closes
        // it, which lets click() return. ok is captured by reference and is still in scope when
        // the timer fires.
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
    // The loop stops at the first leave record whose IsHour is 1; when there is none, the last row
    // tried stays selected.
    if (auto* leave = window.findChild<masterdata::ui::LeaveWindow*>()) {
        for (int r = 0; r < leave->rowCount(); ++r)
            if (leave->selectRow(r) && leave->currentRecord().value("IsHour").toInt() == 1)
                break;
        leave->edit();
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
    // The punches window is found by its object name rather than its class, and is shown on tab
    // page 2.
    if (auto* punches = window.findChild<shell::ui::DataEntryWindow*>("TIOMonitoringFrm")) {
        punches->pages()->setCurrentIndex(2);
        toFront(window, punches);
        ok &= save(&window, dir, "punch-group-change");
    }

    // Daily editing: the filter dialog is accepted as it comes up.
    QTimer::singleShot(200, [] {
        if (QWidget* filter = QApplication::activeModalWidget())
            if (auto* buttons = filter->findChild<QDialogButtonBox*>())
                buttons->button(QDialogButtonBox::Ok)->click();
    });
    window.runCommand("BtnSaveTrafic");
    if (auto* daily = window.findChild<punches::ui::DailyEditWindow*>()) {
        // Makes the first person in the list current before the grab.
        daily->persons()->setCurrentIndex(daily->persons()->model()->index(0, 0));
        ok &= save(&window, dir, "daily-editing");
    }

    // The log-file import of a small file of the demo month.
    QTemporaryDir work;
    const QString log = work.filePath("T40Face.txt");
    {
        QFile file(log);
        file.open(QIODevice::WriteOnly);
        for (int card = 1001; card <= 1012; ++card)
            for (const char* time : {"07:58:12", "12:01:40", "12:29:05", "16:03:51"})
                file.write(QString("%1\t1403-07-27 %2\t1\n").arg(card).arg(time).toUtf8());
    }
    window.runCommand("BtnReadFile");
    if (auto* import = window.findChild<punches::ui::ImportWindow*>()) {
        import->chooseTerminal("T40Face");
        import->pathBox()->setText(log);
        import->fromBox()->setMaskedText("1403/07/01");
        import->toBox()->setMaskedText("1403/07/30");
        // One loop serves both waits. loaded quits it after load(), then stored is also connected
        // before store(), and each exec runs only if that step is still busy.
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
    // The payroll windows over a few sample rows, and the details of an amount.
    payroll::AddSamplePayroll(window.database());
    const std::pair<const char*, const char*> payrollWindows[] = {{"BtnBaseDefine", "payroll-items"},
        {"BtnPublicMulti", "payroll-coefficients"}, {"BtnMultiPerson", "payroll-person-coefficients"},
        {"BtnAddSub", "payroll-amounts"}, {"BtnAmountAddDiduc", "payroll-rates"}};
    for (const auto& [command, name] : payrollWindows) {
        window.runCommand(command);
        ok &= save(&window, dir, name);
    }
    if (auto* amounts = window.findChild<payroll::ui::AmountsWindow*>()) {
        amounts->rows()->selectRow(0);
        amounts->rows()->edit();
        toFront(window, amounts);
        ok &= save(&window, dir, "payroll-amount-details");
        amounts->rows()->cancel();
    }
    return ok ? 0 : 1;
}

} // namespace qelvan::shell::ui
