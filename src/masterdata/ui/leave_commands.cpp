/*
 * Registers the four leave and mission commands under the attendance group. Each command opens a
 * new window in the host's area on the host's database. The two record windows need the Morakhasi
 * right, while the two kind windows need none.
 */
#include "masterdata/ui/leave_commands.h"

#include "forms/command_registry.h"
#include "masterdata/ui/leave_windows.h"

namespace qelvan::masterdata::ui {

namespace {

using forms::CommandDef;
using forms::CommandHost;
using forms::CommandPage;

constexpr const char* kAttendance = "حضوروغياب";

// Each call of the command's action builds a fresh Window and passes it to host.showInArea.
template <typename Window>
CommandDef opener(const char* id, const char* caption, std::optional<db::Right> right)
{
    return {id, caption, kAttendance, CommandPage::Commands, right,
        [](CommandHost& host) { host.showInArea(new Window(host.database())); }, {}, false};
}

} // namespace

void RegisterLeaveCommands(forms::CommandRegistry& registry)
{
    registry.add(opener<LeaveWindow>("BtnLeve", "ثبت مرخصي", db::Right::Morakhasi));
    registry.add(opener<MissionWindow>("BtnMission", "ثبت ماموريت", db::Right::Morakhasi));
    // std::nullopt gives the kind windows no right requirement, unlike the record windows above.
    registry.add(opener<LeaveKindsWindow>("BtnSettingLeave", "تعاريف مرخصي", std::nullopt));
    registry.add(opener<MissionKindsWindow>("BtnSettingMission", "نوع ماموريت", std::nullopt));
}

} // namespace qelvan::masterdata::ui
