#include "shell/rights.h"

namespace qelvan::shell {

const std::vector<RightCommands>& RightsTable()
{
    static const std::vector<RightCommands> table = {
        {db::Right::System, "تعريف پايه",
            {"showOrgProperty", "showUnits", "showPost", "showSemat", "showGroup", "showIOOstan",
                "showIOPlace", "showEmpKind", "showMorkhasiKind", "showMamoriyatKind", "CardDef"},
            {"BtnCompany", "BtnUnitOrgan", "BtnOrganPost", "BtnPosts", "BtnGroups", "BtnTypeEmployment",
                "BtnCities"}},
        {db::Right::Personnel, "پرسنلي", {"ShowPersonel"}, {"BtnPesonels", "BtnPersonelsDefine"}},
        {db::Right::Calender, "تقويم کاري", {"ShowCalendar"}, {"BtnCalender"}},
        {db::Right::Shift, "شيفت ها", {"showShifts"},
            {"BtnDefineDay", "BtnDefineCalender", "BtnShift", "BtnStaticShift", "BtnVariableShift"}},
        {db::Right::InOut, "ورود و خروج", {"ShowIOMonitoring", "ShowEditPersonIO"},
            {"BtnSaveIO", "BtnRead", "BtnSaveTrafic", "BtnIO"}},
        {db::Right::Morakhasi, "ثبت مرخصي و ماموريت", {"showMorkhasi", "showMamoriyat"},
            {"BtnLeve", "BtnMission"}},
        {db::Right::Device, "عمليات دستگاه", {"ShowDevices", "ShowReadFromFile"},
            {"BtnConnectDevice", "BtnOnlineConnection", "BtnConnectionPin", "BtnConnection"}},
        {db::Right::Users, "کاربران", {"showUser"}, {"BtnChangePass"}},
        {db::Right::Backup, "پشتيبان و بازيابي", {"AutoBackup", "Backup", "Restore"},
            {"BtnAutoBackup", "BtnBackup", "BtnRestor", "btnbackup2"}},
        {db::Right::Hoghogh, "حقوق و دستمزد", {},
            {"BtnBaseDefine", "BtnPublicMulti", "BtnMultiPerson", "BtnAddSub", "BtnAmountAddDiduc"}},
        {db::Right::SMS, "پيامک", {}, {"BtnSMS"}},
    };
    return table;
}

} // namespace qelvan::shell
