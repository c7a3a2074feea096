#include "shell/ui/screenshots.h"

#include "calendar/jalali_day_number.h"
#include "masterdata/shifts.h"
#include "masterdata/ui/personnel_window.h"
#include "masterdata/ui/shift_windows.h"
#include "shell/ui/date_picker_dialog.h"
#include "shell/ui/jalali_date_edit.h"
#include "shell/ui/jalali_month_grid.h"
#include "shell/ui/login_dialog.h"
#include "shell/ui/main_window.h"
#include "shell/ui/month_view_dialog.h"
#include "shell/ui/selection_widgets.h"
#include "shell/ui/small_windows.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QTextStream>
#include <QTimer>

namespace qelvan::shell::ui {

namespace {

void settle()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

bool save(QWidget* w, const QDir& dir, const QString& name)
{
    w->show();
    settle();
    const QString path = dir.filePath(name + ".png");
    const bool ok = w->grab().save(path);
    QTextStream(stdout) << (ok ? "saved " : "FAILED ") << path << '\n';
    return ok;
}

} // namespace

int SaveScreenshots(MainWindow& window, const QString& folder)
{
    QDir dir(folder);
    dir.mkpath(".");
    window.quietMessages = true;
    window.resize(1280, 800);
    bool ok = true;

    LoginDialog login(QString(), nullptr);
    ok &= save(&login, dir, "login");
    login.hide();
    DbSettingsDialog settings(
        "Provider=PostgreSQL;Data Source=db.example,5432;Initial Catalog=IODB;User ID=clerk;Password=");
    ok &= save(&settings, dir, "database-settings");
    settings.hide();
    WaitWindow wait;
    ok &= save(&wait, dir, "wait");
    wait.hide();
    FilterDialog filter(window.database());
    filter.prepare("1403/07/01", "1403/07/30");
    ok &= save(&filter, dir, "filter");
    filter.hide();
    DateDialog date;
    ok &= save(&date, dir, "leave-balance-date");
    date.hide();
    // The pickers shown without their modal loop, on a fixed day.
    DatePickerDialog picker;
    picker.setCaption(QString(kPickerCaptionPrefix) + "از تاريخ");
    picker.grid()->setSelectedDay(JalaliToDayNumber("1403/07/15"));
    ok &= save(&picker, dir, "date-picker");
    picker.hide();
    MonthViewDialog monthView;
    monthView.showDate(1403, 7, 15);
    ok &= save(&monthView, dir, "month-view");
    monthView.hide();

    window.show();
    settle();
    window.showPage(CommandPage::Commands);
    ok &= save(&window, dir, "main-commands");

    // A calculation of the demo month, so the warnings list has lines.
    window.showPage(CommandPage::Reports);
    window.findChild<JalaliDateEdit*>("txtFromDate")->setMaskedText("1403/07/01");
    window.findChild<JalaliDateEdit*>("txtToDate")->setMaskedText("1403/07/30");
    QEventLoop loop;
    QObject::connect(&window, &MainWindow::jobFinished, &loop, &QEventLoop::quit);
    window.runCommand("LblCalcAllPerson");
    if (window.busy())
        loop.exec();
    ok &= save(&window, dir, "main-reports");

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
        personnel->setProperty("quietMessages", true);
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
        QTimer::singleShot(200, [&] {
            if (QWidget* view = QApplication::activeModalWidget()) {
                ok &= save(view, dir, "calendar-month-view");
                view->close();
            }
        });
        show->click();
    }
    return ok ? 0 : 1;
}

} // namespace qelvan::shell::ui
