/*
 * Builds the one command registry that the main window's pages, menus and top bar come from.
 * Placeholders without an action go in first, then the shell's own commands, then each subsystem's
 * registration, so any later entry for an id follows the placeholder for it. The two helpers fill
 * the CommandDef aggregate in field order: id, caption, group, page, right, action, a second
 * command id and a flag. The shell's actions work only through the CommandHost they receive: its
 * database, its window, its pages and its message boxes.
 */
#include "desktop/shell_commands.h"

#include "backup/ui/backup_commands.h"
#include "calc/ui/calc_commands.h"
#include "core/user_error.h"
#include "db/schema_setup.h"
#include "desktop/first_start_guide.h"
#include "desktop/users_window.h"
#include "exports/ui/export_commands.h"
#include "forms/command_registry.h"
#include "masterdata/standard_sets.h"
#include "masterdata/ui/leave_commands.h"
#include "masterdata/ui/masterdata_commands.h"
#include "payroll/ui/payroll_commands.h"
#include "punches/ui/punch_commands.h"
#include "reports/ui/report_commands.h"
#include "sms/ui/sms_commands.h"
#include "terminals/ui/terminal_commands.h"

#include <QApplication>
#include <QWidget>

namespace qelvan::desktop {

namespace {

using db::Right;

// The placeholders and the shell's own commands below share these group names, so a command
// registered twice carries the same group string both times.
constexpr const char* kDefinitions = "تعاريف";
constexpr const char* kShifts = "شيفت";
constexpr const char* kConnection = "ارتباط";
constexpr const char* kAttendance = "حضوروغياب";
constexpr const char* kPayroll = "حقوق و دستمزد";
constexpr const char* kSupport = "پشتيباني";
constexpr const char* kExports = "خروجي فايل";
constexpr const char* kSettings = "تنظيمات";
constexpr const char* kCalculations = " محاسبات ";
constexpr const char* kReports = "گزارشات";
constexpr const char* kTopBar = "فرمان ها";

// A placeholder with no action and no second command id. The right defaults to none and the page
// to the command page, so most entries below pass only id, caption, group and right.
forms::CommandDef planned(const char* id, const char* caption, const char* group,
    std::optional<Right> right = {}, forms::CommandPage page = forms::CommandPage::Commands)
{
    return {id, caption, group, page, right, nullptr, {}, false};
}

// A top-bar placeholder in the top-bar group. The runs argument carries the id of another command;
// for example, BtnPesonels carries BtnPersonelsDefine.
forms::CommandDef topBar(
    const char* id, const char* caption, const char* runs, std::optional<Right> right = {})
{
    return {id, caption, kTopBar, forms::CommandPage::TopBar, right, nullptr, runs, false};
}

void upgradeDatabase(forms::CommandHost& host)
{
    // The wait cursor covers the schema upgrade and the search for missing standard sets.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString text;
    try {
        QStringList added = db::UpgradeSchema(host.database());
        const QStringList missing = masterdata::MissingStandardSets(host.database());
        // Restored before the question, so the confirm box is not shown under a wait cursor.
        QApplication::restoreOverrideCursor();
        // Offered, never forced: what the organisation made stays as it is.
        if (!missing.isEmpty()
            && host.confirm(
                "اين انواع استاندارد در بانک اطلاعاتي نيست؛ افزوده شوند؟ (تعريف هاي شما تغيير نمي "
                "کند)\n\n"
                + missing.join('\n')))
            added += masterdata::AddStandardSets(host.database());
        // Lists every added item, then a blank line, then the finish message. For example, added
        // {A, B} gives "A\nB\n\n" before the message; with nothing added, only the message is
        // shown.
        text = (added.isEmpty() ? QString() : added.join('\n') + "\n\n") + db::kUpgradeFinishedMessage;
    } catch (const UserError& e) {
        // A UserError from any step ends the upgrade and shows its full text as the message. Other
        // exceptions are not caught here.
        text = QString::fromStdString(e.fullText());
    }
    // Also reached after a throw, where the restore inside the try was skipped.
    QApplication::restoreOverrideCursor();
    host.inform(text);
}

// Shows the guide modally over the host's window and reports what it did, one item per line, only
// when the guide is accepted.
void openStartGuide(forms::CommandHost& host)
{
    FirstStartGuide guide(host.database(), false, host.window());
    if (guide.exec() == QDialog::Accepted)
        host.inform(QString("راهنماي شروع کار انجام شد:\n") + guide.done().join('\n'));
}

} // namespace

void RegisterPlannedCommands(forms::CommandRegistry& r)
{
    r.add(planned("BtnCompany", "مشخصات سازمان", kDefinitions, Right::System));
    r.add(planned("BtnUnitOrgan", "واحد سازماني", kDefinitions, Right::System));
    r.add(planned("BtnOrganPost", "پست سازماني", kDefinitions, Right::System));
    r.add(planned("BtnPosts", "سمت سازماني", kDefinitions, Right::System));
    r.add(planned("BtnGroups", "گروه ها", kDefinitions, Right::System));
    r.add(planned("BtnTypeEmployment", "نوع استخدام", kDefinitions, Right::System));
    r.add(planned("BtnCities", "تعريف شهرها", kDefinitions, Right::System));
    r.add(planned("BtnPersonelsDefine", "پرسنلي", kDefinitions, Right::Personnel));
    r.add(planned("BtnChangePass", "کاربران", kDefinitions, Right::Users));

    r.add(planned("BtnDefineDay", "تعريف انواع روزها", kShifts, Right::Shift));
    r.add(planned("BtnDefineCalender", "تقويم", kShifts, Right::Shift));
    r.add(planned("BtnStaticShift", "شيفت ها", kShifts, Right::Shift));
    r.add(planned("BtnVariableShift", "شيفت پرسنل در روزهاي خاص", kShifts, Right::Shift));

    r.add(planned("BtnConnectDevice", "ارتباط با دستگاه حضور و غياب", kConnection, Right::Device));
    r.add(planned("BtnReadFile", "عمليات فايل", kConnection));
    r.add(planned("BtnConnectionPin", "عمليات فايل دستگاه", kConnection, Right::Device));
    r.add(planned("BtnOnlineConnection", "ارتباط آنلاين", kConnection, Right::Device));

    // Written out in full because planned() takes no second command id. This command-page entry
    // carries BtnSaveTrafic, the top-bar placeholder added further down.
    r.add({"BtnSaveIO", "اصلاح اطلاعات تردد و ماموريت و مرخصي", kAttendance, forms::CommandPage::Commands,
        Right::InOut, nullptr, "BtnSaveTrafic", false});
    r.add(planned("BtnIO", "ثبت ورود / خروج", kAttendance, Right::InOut));
    r.add(planned("BtnLeve", "ثبت مرخصي", kAttendance, Right::Morakhasi));
    r.add(planned("BtnMission", "ثبت ماموريت", kAttendance, Right::Morakhasi));
    r.add(planned("BtnMultiplier", "ضرايب", kAttendance));
    r.add(planned("BtnReports", "محاسبات و گزارشات", kAttendance));
    r.add(planned("BtnSettingLeave", "تعاريف مرخصي", kAttendance));
    r.add(planned("BtnSettingMission", "نوع ماموريت", kAttendance));
    r.add(planned("BtnCardLeaveMission", "تعربف کارت مرخصي و ماموريت", kAttendance));

    r.add(planned("BtnBaseDefine", "تعريف اضافات و کسور", kPayroll, Right::Hoghogh));
    r.add(planned("BtnPublicMulti", "تعريف ضرايب", kPayroll, Right::Hoghogh));
    r.add(planned("BtnMultiPerson", "تعريف ضريب افراد", kPayroll, Right::Hoghogh));
    r.add(planned("BtnAddSub", "مبالغ اضافات و کسور", kPayroll, Right::Hoghogh));
    r.add(planned("BtnAmountAddDiduc", "مبالغ اضافه کار و کسر کار", kPayroll, Right::Hoghogh));

    r.add(planned("BtnBackup", "پشتيبان گيري", kSupport, Right::Backup));
    r.add(planned("BtnAutoBackup", "پشتيبان گيري خودکار", kSupport, Right::Backup));
    r.add(planned("BtnRestor", "بازيابي", kSupport, Right::Backup));
    r.add(planned("BtnUpdate", "به روز رساني بانک اطلاعاتي", kSupport));

    r.add(planned("BtnIOFormat", "تعريف فرمت خروجي فايل متني", kExports));
    r.add(planned("RzToolButton59", "فرمت خروجي تردد", kExports));
    r.add(planned("btnExcelExport", "خروجي اکسل", kExports));
    r.add(planned("BtnSepidarExport", "خروجي صفحه گسترده", kExports));
    r.add(planned("BtnTorfenegarExport", "خروجي حسابداري", kExports));

    r.add(planned("BtnEditForms", "طراحي فرم هاي گزارش", kSettings));
    r.add(planned("BtnStartGuide", "راهنماي شروع کار", kSettings, Right::System));

    // The calculation and report entries sit on the reports page with no right. Each pair is an id
    // followed by a caption, which the loops take apart with structured bindings.
    const char* calculations[][2]
        = {{"LblCalcAllPerson", "محاسبات کارکرد افراد"}, {"Label9", "محاسبات کارکرد افراد(گرد کردن)"},
            {"lblCalcTime", "محاسبات کارکرد ساعتي"}, {"lblCalcTimeLimit", "محاسبات کارکرد ساعتي محدود"},
            {"lblLeaveBalances", "محاسبات باقيمانده مرخصي"}, {"Label22", "تسويه مرخصي"}};
    for (const auto& [id, caption] : calculations)
        r.add(planned(id, caption, kCalculations, {}, forms::CommandPage::Reports));
    const char* reports[][2] = {{"Report0", "گزارش هاي روزانه"}, {"Report1", "گزارش هاي  حضورو غياب"},
        {"Report2", "گزارش تردد"}, {"Report3", "گزارش مرخصي ها"}, {"Report4", "گزارش ماموريت"},
        {"Report5", "گزارش فيش حقوقي"}, {"Report6", "گزارش پيامک ها"}, {"Report7", "خروجي اکسل"}};
    for (const auto& [id, caption] : reports)
        r.add(planned(id, caption, kReports, {}, forms::CommandPage::Reports));

    // Top-bar buttons that each carry the id of an entry above; for example, BtnShift carries
    // BtnStaticShift.
    r.add(topBar("BtnPesonels", "تعريف پرسنل", "BtnPersonelsDefine", Right::Personnel));
    r.add(topBar("BtnCalender", "تقويم", "BtnDefineCalender", Right::Calender));
    r.add(topBar("BtnShift", "شيفت", "BtnStaticShift", Right::Shift));
    r.add(topBar("BtnConnection", "دستگاه", "BtnConnectDevice", Right::Device));
    r.add(topBar("BtnRead", "خواندن فايل", "BtnReadFile", Right::InOut));
    // These have no command to carry, so planned() places them on the top bar directly.
    r.add(planned("BtnSaveTrafic", "اصلاح تردد", kTopBar, Right::InOut, forms::CommandPage::TopBar));
    r.add(topBar("BtnReport", "محاسبات و گزارشات", "BtnReports"));
    r.add(topBar("btnbackup2", "پشتيبان", "BtnBackup", Right::Backup));
    r.add(planned("BtnSMS", "پيامک", kTopBar, Right::SMS, forms::CommandPage::TopBar));
    r.add(planned("BtnMainPage", "صفحه اصلي", kTopBar, {}, forms::CommandPage::TopBar));
    r.add(planned("BtnCloseForm", "خروج", kTopBar, {}, forms::CommandPage::TopBar));
}

// The shell's own actions for ids that also exist as placeholders, with the same captions, groups,
// pages and rights.
void RegisterShellCommands(forms::CommandRegistry& r)
{
    // Opens a users window on the host's database through showInArea. This is the only entry in
    // this function with the final flag set.
    r.add({"BtnChangePass", "کاربران", kDefinitions, forms::CommandPage::Commands, Right::Users,
        [](forms::CommandHost& host) { host.showInArea(new UsersWindow(host.database())); }, {}, true});
    r.add({"BtnReports", "محاسبات و گزارشات", kAttendance, forms::CommandPage::Commands, {},
        [](forms::CommandHost& host) { host.showPage(forms::CommandPage::Reports); }, {}, false});
    r.add({"BtnUpdate", "به روز رساني بانک اطلاعاتي", kSupport, forms::CommandPage::Commands, {},
        upgradeDatabase, {}, false});
    r.add({"BtnStartGuide", "راهنماي شروع کار", kSettings, forms::CommandPage::Commands, Right::System,
        openStartGuide, {}, false});
    // BtnMainPage returns to the command page. BtnCloseForm closes the host's window, which for
    // MainWindow is the main window itself, since its window() returns this.
    r.add({"BtnMainPage", "صفحه اصلي", kTopBar, forms::CommandPage::TopBar, {},
        [](forms::CommandHost& host) { host.showPage(forms::CommandPage::Commands); }, {}, false});
    r.add({"BtnCloseForm", "خروج", kTopBar, forms::CommandPage::TopBar, {},
        [](forms::CommandHost& host) { host.window()->close(); }, {}, false});
}

const forms::CommandRegistry& StandardCommands()
{
    // A function-local static, which the language initialises only once, on the first call, even
    // with concurrent callers. Every later call returns the same object.
    static const forms::CommandRegistry registry = [] {
        forms::CommandRegistry r;
        RegisterPlannedCommands(r);
        RegisterShellCommands(r);
        masterdata::ui::RegisterMasterDataCommands(r);
        calc::ui::RegisterCalculationCommands(r);
        masterdata::ui::RegisterLeaveCommands(r);
        punches::ui::RegisterPunchCommands(r);
        backup::ui::RegisterBackupCommands(r);
        sms::ui::RegisterSmsCommands(r);
        terminals::ui::RegisterTerminalCommands(r);
        payroll::ui::RegisterPayrollCommands(r);
        exports::ui::RegisterExportCommands(r);
        reports::ui::RegisterReportCommands(r);
        return r;
    }();
    return registry;
}

} // namespace qelvan::desktop
