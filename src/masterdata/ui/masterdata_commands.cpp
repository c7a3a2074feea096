/*
 * Registers the master-data commands of the main window. Each entry pairs an id, a caption, a
 * group and a required right with a callback that builds a window on the host's database and shows
 * it in the main area. opener wraps any window factory. editorOf resolves a reference list by id
 * and opens the shared code-and-name editor for it, taking the caption from the list's title. Some
 * lists pass CommandPage::MenuOnly instead of the default Commands page.
 */
#include "masterdata/ui/masterdata_commands.h"

#include "forms/command_registry.h"
#include "masterdata/ui/calendar_windows.h"
#include "masterdata/ui/organisation_windows.h"
#include "masterdata/ui/personnel_window.h"
#include "masterdata/ui/shift_windows.h"
#include "masterdata/ui/simple_editor.h"

namespace qelvan::masterdata::ui {

namespace {

using forms::CommandDef;
using forms::CommandHost;
using forms::CommandPage;

// Group names the commands are filed under; editorOf always uses kDefinitions, so every list
// editor lands in that group.
constexpr const char* kDefinitions = "تعاريف";
constexpr const char* kShifts = "شيفت";
constexpr const char* kAttendance = "حضوروغياب";

// A command that opens a window in the main area.
CommandDef opener(const QString& id, const QString& caption, const QString& group, db::Right right,
    std::function<QWidget*(db::Database&)> make, CommandPage page = CommandPage::Commands)
{
    // The factory is copied into the callback, so a fresh window is built on each run of the
    // command, on whatever database the host returns at that moment.
    return {id, caption, group, page, right,
        [make](CommandHost& host) { host.showInArea(make(host.database())); }, {}, false};
}

// A command that opens the code-and-name editor of a list.
CommandDef editorOf(const QString& id, const QString& listId, CommandPage page = CommandPage::Commands)
{
    // The list is looked up once, at registration, and the pointer is captured; an unknown list id
    // stops a debug build at the assertion. Every list editor requires the System right.
    const ReferenceList* list = FindReferenceList(listId);
    Q_ASSERT(list);
    return {id, list->title, kDefinitions, page, db::Right::System,
        [list](CommandHost& host) { host.showInArea(new SimpleEditor(host.database(), *list)); }, {}, false};
}

} // namespace

void RegisterMasterDataCommands(forms::CommandRegistry& registry)
{
    registry.add(editorOf("BtnUnitOrgan", "units"));
    registry.add(editorOf("BtnOrganPost", "posts"));
    registry.add(editorOf("BtnPosts", "titles"));
    registry.add(editorOf("BtnTypeEmployment", "employment"));
    registry.add(editorOf("showIOPlace", "places", CommandPage::MenuOnly));
    // Ids are built from the list id, e.g. "sexes" gives "showList_sexes".
    for (const char* list : {"sexes", "marital", "military", "degrees"})
        registry.add(editorOf(QString("showList_") + list, list, CommandPage::MenuOnly));
    registry.add(opener("BtnCompany", "مشخصات سازمان", kDefinitions, db::Right::System,
        [](db::Database& db) { return new OrganisationWindow(db); }));
    registry.add(opener("BtnGroups", "گروه ها", kDefinitions, db::Right::System,
        [](db::Database& db) { return new GroupsWindow(db); }));
    registry.add(opener("BtnCities", "تعريف شهرها", kDefinitions, db::Right::System,
        [](db::Database& db) { return new ProvincesWindow(db); }));
    registry.add(opener("BtnDefineDay", "تعريف انواع روزها", kShifts, db::Right::Shift,
        [](db::Database& db) { return new DayKindsWindow(db); }));
    registry.add(opener("BtnDefineCalender", "تقويم", kShifts, db::Right::Shift,
        [](db::Database& db) { return new CalendarWindow(db); }));
    registry.add(opener("BtnPersonelsDefine", "پرسنلي", kDefinitions, db::Right::Personnel,
        [](db::Database& db) { return new PersonnelWindow(db); }));
    registry.add(opener("BtnStaticShift", "شيفت ها", kShifts, db::Right::Shift,
        [](db::Database& db) { return new ShiftsWindow(db); }));
    registry.add(opener("BtnVariableShift", "شيفت پرسنل در روزهاي خاص", kShifts, db::Right::Shift,
        [](db::Database& db) { return new ShiftDaysWindow(db); }));
    // Built directly rather than through opener, with a value-initialised right instead of one of
    // the named rights.
    registry.add({"BtnMultiplier", "ضرايب", kAttendance, CommandPage::Commands, {},
        [](CommandHost& host) { host.showInArea(new BandsWindow(host.database())); }, {}, false});
}

} // namespace qelvan::masterdata::ui
