#include "masterdata/standard_sets.h"

#include "db/database.h"
#include "db/statement.h"
#include "masterdata/calendars.h"
#include "masterdata/leave_kinds.h"

#include <QSqlQuery>

namespace qelvan::masterdata {

namespace {

struct DayKind {
    int id;
    const char* name;
    bool holiday;
    int color; // as TColor stores it: 0x00BBGGRR; named colours of the colour box, light enough
               // for the month view's red holiday figures
};

constexpr DayKind kDayKinds[] = {
    {kOrdinaryDayKind, "روز عادي", false, 0xFFFFFF}, {kFridayDayKind, "جمعه", true, 0xCBC0FF}, // pink
    {kThursdayDayKind, "پنجشنبه", false, 0xEAEAEA},
    {kOfficialHolidayDayKind, "تعطيل رسمي", true, 0x00A5FF}, // orange
    {kEstimatedHolidayDayKind, "تعطيل رسمي (تاريخ قمري، تخميني)", true, 0x00FFFF}, // yellow
};

struct LeaveKind {
    const char* code; // the tracked kind: 1 entitled, 2 sick, 3 unpaid
    const char* name;
    int limited; // IsMahdod: 1 held to its balance, 2 not
    int permitDays; // a year's allowance, in days of eight hours
    int permitUses;
};

// Entitled leave as the labour law gives it; the others bounded only by the year.
constexpr LeaveKind kLeaveKinds[] = {
    {"1", "استحقاقي", kLimitedLeave, 26, 100},
    {"2", "استعلاجي", kUnlimitedLeave, 366, 366},
    {"3", "بدون حقوق", kUnlimitedLeave, 366, 366},
};

constexpr std::pair<const char*, const char*> kMissionKinds[] = {
    {"1", "ماموريت داخل شهر"},
    {"2", "ماموريت خارج از شهر"},
};

struct PayrollItem {
    const char* name;
    int type; // 1 addition, 2 deduction
};

constexpr PayrollItem kPayrollItems[] = {
    {"حقوق پايه", 1},
    {"حق مسکن", 1},
    {"بن خواربار", 1},
    {"حق اولاد", 1},
    {"حق بيمه سهم کارمند", 2},
    {"ماليات", 2},
    {"مساعده", 2},
};

// Walks the sets; with `add` false it only says what is missing.
QStringList walk(db::Database& db, bool add)
{
    QStringList said;
    for (const DayKind& k : kDayKinds) {
        if (db::CountOf(db, "SELECT COUNT(*) FROM IODAYKINDS WHERE DayKindID = ?", {k.id}) > 0)
            continue;
        if (add)
            db::RunStatement(db,
                "INSERT INTO IODAYKINDS (DayKindID, DayKindText, Internal, Color, Holiday) VALUES (?, ?, 1, "
                "?, ?)",
                {k.id, QString(k.name), k.color, k.holiday ? 1 : 0});
        said << QString("نوع روز %1: %2").arg(k.id).arg(k.name);
    }
    for (const LeaveKind& k : kLeaveKinds) {
        if (db::CountOf(
                db, "SELECT COUNT(*) FROM IOMORKHASIKIND WHERE TRIM(MORKHASIKINDNAMECODE) = ?", {k.code})
            > 0)
            continue;
        if (add)
            db::RunStatement(db,
                "INSERT INTO IOMORKHASIKIND (MORKHASIKINDNAMECODE, MORKHASIKINDNAME, IsMahdod, unit, "
                "permitTime, "
                "permitQty, transferTime, transferQty, AddToKarkard, IsNesfeToTamam, IsRozaneToSaat, "
                "RozaneToSaati) VALUES (?, ?, ?, 2, ?, ?, 0, 0, 0, 0, 0, '08:00')",
                {QString(k.code), QString(k.name), k.limited, k.permitDays * 480, k.permitUses});
        said << QString("نوع مرخصي: ") + k.name;
    }
    for (const auto& [code, name] : kMissionKinds) {
        if (db::CountOf(
                db, "SELECT COUNT(*) FROM IOMAMORIYATKIND WHERE TRIM(MAMORIYATKINDCODE) = ?", {QString(code)})
            > 0)
            continue;
        if (add)
            db::RunStatement(db,
                "INSERT INTO IOMAMORIYATKIND (MAMORIYATKINDCODE, MAMORIYATKINDNAME) VALUES (?, ?)",
                {QString(code), QString(name)});
        said << QString("نوع ماموريت: ") + name;
    }
    // Payroll items have no code: an organisation with any of its own keeps its set.
    if (db::CountOf(db, "SELECT COUNT(*) FROM FHEzafatKosor") == 0)
        for (const PayrollItem& item : kPayrollItems) {
            if (add)
                db::RunStatement(db, "INSERT INTO FHEzafatKosor (Name, Type) VALUES (?, ?)",
                    {QString(item.name), item.type});
            said << QString(item.type == 1 ? "عنوان اضافات: " : "عنوان کسور: ") + item.name;
        }
    return said;
}

} // namespace

QStringList AddStandardSets(db::Database& db)
{
    db::Transaction tx(db);
    const QStringList added = walk(db, true);
    tx.commit();
    return added;
}

QStringList MissingStandardSets(db::Database& db)
{
    return walk(db, false);
}

} // namespace qelvan::masterdata
