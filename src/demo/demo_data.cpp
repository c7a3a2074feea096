/*
 * Builds a sample organisation in an empty database from a seed, so equal options give equal rows.
 * GenerateDemo refuses a database that already holds employees. Then, in one transaction, it
 * writes reference lists (keeping those an office already has), one calendar per Jalali year of
 * the range, three shifts with detail rows and coefficient bands, groups, leave and mission kinds,
 * terminals and employees. Last, it walks each employee through each day of the range to add
 * punches, leave and missions. Large tables go through BatchInsert. Random is the only source of
 * variation, so adding or moving a draw changes every row generated after it.
 */
#include "demo/demo_data.h"

#include "calendar/dz_jalali_calender.h"
#include "calendar/jalali_day_number.h"
#include "calendar/text_number.h"
#include "core/user_error.h"
#include "db/batch_insert.h"
#include "db/database.h"
#include "db/statement.h"

#include <QSqlQuery>

#include <array>
#include <vector>

namespace qelvan::demo {

namespace {

// A small generator of our own, so the same seed gives the same data on
// every platform.
class Random {
public:
    // The seed is scrambled once by a fixed multiply and add, so a given seed, 0 included, always
    // starts the same sequence.
    explicit Random(uint64_t seed)
        : state_(seed * 0x9E3779B97F4A7C15ULL + 0x632BE59BD9B4E019ULL)
    {
    }
    // Each call moves the state by a fixed step and mixes a copy of it through shifts and
    // multiplies. All arithmetic is on unsigned 64-bit values and wraps, so the same seed gives
    // the same numbers on every platform.
    uint64_t next()
    {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // [lo, hi]
    int between(int lo, int hi) { return lo + static_cast<int>(next() % static_cast<uint64_t>(hi - lo + 1)); }
    // The argument is in tenths of a percent: chance(25) is true 2.5 times in 100 and chance(700)
    // 70 times in 100. between(lo, hi) includes both ends, so between(1, 3) gives 1, 2 or 3.
    bool chance(int percentTimesTen) { return static_cast<int>(next() % 1000) < percentTimesTen; }

private:
    // The whole generator state; the sequence depends on nothing else.
    uint64_t state_;
};

// Names are picked with next() modulo the array size, so changing an array's length changes which
// name each later draw picks.
const std::array<const char*, 20> kFirstNames
    = {"علي", "محمد", "رضا", "زهرا", "فاطمه", "مريم", "حسين", "سارا", "نرگس", "امير", "مهدي", "نيلوفر",
        "حميد", "ليلا", "سعيد", "پريسا", "کاوه", "شيرين", "بهرام", "آزاده"};
const std::array<const char*, 15> kLastNames = {"احمدي", "رضايي", "کريمي", "محمدي", "حسيني", "موسوي", "جعفري",
    "صادقي", "رحيمي", "کاظمي", "نوري", "قاسمي", "اکبري", "شريفي", "طاهري"};

// The numbers a generated calendar uses (0 ordinary, 1 Friday, 2 Thursday), and one more.
enum DayKind { kWorkDay = 0, kFriday = 1, kThursday = 2, kOfficialHoliday = 3 };
// These numbers go into SHIFT_NO in the shift tables, the groups and the assignments. They are
// also compared with each employee's shift when punches are generated.
enum ShiftNo { kDayShift = 1, kNightShift = 2, kHourShift = 3 };

// Only fixed month and day pairs are checked, so the same dates are holidays in every year of the
// range.
bool officialHoliday(int month, int day)
{
    static const int days[][2]
        = {{1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 12}, {1, 13}, {3, 14}, {3, 15}, {11, 22}, {12, 29}};
    for (const auto& d : days)
        if (d[0] == month && d[1] == day)
            return true;
    return false;
}

// The holiday check comes first, so an official holiday that falls on a Thursday or Friday is
// stored as kOfficialHoliday.
int dayKindOf(int32_t day)
{
    const JalaliDate date = DecodeJalaliDay(day);
    if (officialHoliday(date.month, date.day))
        return kOfficialHoliday;
    // With Sunday as 1, weekday 6 is Friday and 5 is Thursday; every other day, Saturday included,
    // is a work day.
    const int weekday = JalaliWeekday(day); // 1 Sunday ... 7 Saturday
    return weekday == 6 ? kFriday : weekday == 5 ? kThursday : kWorkDay;
}

QString jalali(int32_t day)
{
    return QString::fromStdString(DayNumberToJalali(day));
}

// Minutes are first brought into one day, so times past or before midnight wrap: 1470 gives
// "00:30" and -5 gives "23:55".
QString hhmm(int minutes)
{
    minutes = ((minutes % 1440) + 1440) % 1440;
    return QString::asprintf("%02d:%02d", minutes / 60, minutes % 60);
}

void exec(db::Database& db, const QString& sql, const QVariantList& values)
{
    db::RunStatement(db, sql, values);
}

} // namespace

DemoSummary GenerateDemo(db::Database& db, const DemoOptions& o, const std::function<void(int)>& progress)
{
    // A count of zero or less, or a range that ends before it starts, is refused before the
    // database is read.
    if (o.employees <= 0 || o.lastDay < o.firstDay)
        throw UserError("تعداد کارمندان يا بازه تاريخ اشتباه است");
    {
        // The emptiness check runs before the transaction opens, so a refusal writes nothing.
        QSqlQuery q = db.prepare("SELECT COUNT(*) FROM IOPERSONELS");
        db::Database::run(q);
        if (q.next() && q.value(0).toInt() > 0)
            throw UserError(kDemoNotEmptyMessage);
    }
    Random rng(o.seed);
    DemoSummary summary;
    // All writes below share this transaction, which is committed once, after the last batch is
    // flushed.
    db::Transaction tx(db);
    // Converts a day number to the database's date parameter, for the date columns that sit beside
    // the Jalali text columns.
    auto date = [&](int32_t day) { return db.dateTimeParam(DayNumberToDateTime(day)); };

    // Organisation and reference lists.
    // An office that has set itself up keeps its profile and kinds.
    if (db::CountOf(db, "SELECT COUNT(*) FROM IOMOSHAKHASATSAZMAN") == 0)
        exec(db,
            "INSERT INTO IOMOSHAKHASATSAZMAN (MOSHAKHASATSAZMANNAME, MOSHAKHASATSAZMANCODE, TimeOfDay, "
            "MinutOfDay) "
            "VALUES (?, ?, '08:00', 480)",
            {QString("سازمان نمونه"), QString("411111111111")});
    // Day kinds are inserted by id only when that id is missing, so an office's own kinds with
    // these ids keep their texts and colours.
    for (const auto& [id, name, holiday, color] : std::vector<std::tuple<int, const char*, int, int>>{
             {kWorkDay, "روز کاري", 0, 16777215}, {kThursday, "پنجشنبه", 0, 15395562},
             {kFriday, "جمعه", 1, 255}, {kOfficialHoliday, "تعطيل رسمي", 1, 33023}})
        if (db::CountOf(db, "SELECT COUNT(*) FROM IODAYKINDS WHERE DayKindID = ?", {id}) == 0)
            exec(db,
                "INSERT INTO IODAYKINDS (DayKindID, DayKindText, Internal, Color, Holiday) VALUES (?, ?, 1, "
                "?, "
                "?)",
                {id, QString(name), color, holiday});
    // Units, provinces, cities and terminals are added without looking for rows that are already
    // there.
    int unit = 0;
    for (const char* name : {"اداري", "مالي", "توليد", "پشتيباني"})
        exec(db, "INSERT INTO IOVAHEDS (VAHEDSCODE, VAHEDSNAME) VALUES (?, ?)",
            {QString::number(++unit), QString(name)});
    for (const auto& [name, cities] : std::vector<std::pair<const char*, std::vector<const char*>>>{
             {"تهران", {"تهران", "ري", "شميرانات"}}, {"اصفهان", {"اصفهان", "کاشان"}}, {"فارس", {"شيراز"}}}) {
        QSqlQuery add = db.prepare("INSERT INTO IOOSTAN (IOOSTANNAME) VALUES (?) RETURNING IOOSTANID");
        add.addBindValue(QString(name));
        db::Database::run(add);
        // The province id comes back through RETURNING; if no row comes back, its cities are
        // stored under 0.
        const int province = add.next() ? add.value(0).toInt() : 0;
        for (const char* city : cities)
            exec(db, "INSERT INTO IOSHAHR (IOSHAHRNAME, IOOSTANID) VALUES (?, ?)", {QString(city), province});
    }

    // A calendar for every Jalali year of the range.
    const int firstYear = DecodeJalaliDay(o.firstDay).year;
    const int lastYear = DecodeJalaliDay(o.lastDay).year;
    int firstCalendar = 0;
    {
        db::BatchInsert days(db, "IOCALENDERDETAIL",
            {"CALENDERMASTERID", "CALENDERDETAILMONTH", "CALENDERDETAILIDAY", "CALENDERDETAILIDAYTYPE",
                "FDate"});
        // One IOCALENDERMASTER row per year from the first day's year to the last day's, so a
        // range inside one year makes one calendar. FIRSTDAY holds the weekday number of the
        // year's month 1, day 1.
        for (int year = firstYear; year <= lastYear; ++year) {
            const int32_t yearStart = *EncodeJalaliDay(year, 1, 1);
            exec(db,
                "INSERT INTO IOCALENDERMASTER (CALENDERMASTERYEAR, CALENDERMASTERNAME, FIRSTDAY) VALUES (?, "
                "?, ?)",
                {year, "تقويم سال " + QString::number(year), JalaliWeekday(yearStart)});
            // The new calendar's id is read back as the highest id in the table. The first year's
            // id is kept because all three shifts below point at it.
            QSqlQuery id = db.prepare("SELECT MAX(CALENDERMASTERID) FROM IOCALENDERMASTER");
            db::Database::run(id);
            id.next();
            const int calendar = id.value(0).toInt();
            if (year == firstYear)
                firstCalendar = calendar;
            for (int month = 1; month <= 12; ++month)
                for (int day = 1; day <= JalaliMonthLength(year, month); ++day) {
                    const int32_t number = *EncodeJalaliDay(year, month, day);
                    days.add({calendar, month, day, dayKindOf(number), number});
                    ++summary.calendarDays;
                }
        }
        // Flushing inside the block writes the buffered days before the shifts are added.
        days.flush();
    }

    // Shifts: a day shift with a break, a night shift across midnight and an hours-based shift.
    const QString shiftColumns
        = "SHIFT_NO, DESCRIPT, HAS_HOLIDAY, IsLoopShift, PERIOD_PRG, calenderMasterID, MAX_LATE, "
          "MAX_SOON, MaxLateMonth, MaxSoonMonth, T_MIN_OVR1, T_MAX_OVR1, T_MIN_OVR2, T_MAX_OVR2, "
          "T_MIN_OVR3, T_MAX_OVR3, DIN_FROM, DIN_TO, DIN_From_TH_Day, DIN_To_TH_Day, IsHourShift, "
          "IsDayShift, HWorkDay, HHasWorkDay, ForgetTime, IfGheybat";
    // 25 copies of "?, " plus a final "?" give 26 placeholders, one per column of shiftColumns.
    // Each value list below must hold 26 values in that column order.
    const QString shiftInsert
        = "INSERT INTO IOSHIFTMASTER (" + shiftColumns + ") VALUES (" + QString("?, ").repeated(25) + "?)";
    exec(db, shiftInsert,
        {kDayShift, QString("شيفت روزانه اداري"), 1, 0, 0, firstCalendar, "00:10", "00:05", 60, 30, "00:15",
            "02:00", "00:15", "04:00", "00:30", "08:00", "12:00", "12:30", "", "", 0, 1, "", 0, 1, 0});
    exec(db, shiftInsert,
        {kNightShift, QString("شيفت شب"), 1, 1, 0, firstCalendar, "00:15", "00:10", -1, -1, "00:30", "02:00",
            "00:30", "03:00", "01:00", "08:00", "", "", "", "", 0, 0, "", 0, 2, 0});
    exec(db, shiftInsert,
        {kHourShift, QString("شيفت ساعتي"), 1, 0, 0, firstCalendar, "", "", -1, -1, "", "", "", "", "", "",
            "13:00", "13:30", "", "", 1, 0, "07:30", 1, 0, 0});
    const QString detail
        = "INSERT INTO IOSHIFTDETAIL (SHIFT_NO, ROW_ID, DAY_KIND, H_ENT1, H_EXT1, H_ENT2, H_EXT2, "
          "TimeInFrom, TimeInTo, TimeOutFrom, TimeOutTo, CheckRound) VALUES (?, ?, ?, ?, ?, '', '', ?, "
          "?, ?, ?, ?)";
    // Detail rows are per shift and day kind. The day shift ends at 16:00 on work days and at
    // 13:00 on Thursdays, and the punch generator below follows these times.
    exec(db, detail, {kDayShift, 1, kWorkDay, "08:00", "16:00", "07:45", "08:10", "15:55", "16:20", 1});
    exec(db, detail, {kDayShift, 2, kThursday, "08:00", "13:00", "07:45", "08:10", "12:55", "13:20", 1});
    exec(db, detail, {kNightShift, 1, kWorkDay, "20:00", "04:00", "", "", "", "", 0});
    exec(db, detail, {kNightShift, 2, kThursday, "20:00", "04:00", "", "", "", "", 0});
    // Bands are added for the day and night shifts only; the hours-based shift gets none.
    const QString band
        = "INSERT INTO IOShiftsZaribs (SHIFT_NO, Zarib, Type, minT, maxT, Const, tozih, IsPelekani) "
          "VALUES (?, ?, ?, ?, ?, ?, ?, ?)";
    exec(db, band, {kDayShift, 1.4, 5, "00:00", "04:00", "00:00", QString("اضافه کار بعد از شيفت"), 0});
    exec(db, band, {kDayShift, 1.2, 4, "00:30", "02:00", "00:00", QString("اضافه کار قبل از شيفت"), 1});
    exec(db, band, {kDayShift, 1.5, 6, "00:00", "01:00", "00:00", QString("تاخير"), 1});
    exec(db, band, {kNightShift, 1.35, 1, "00:00", "06:00", "00:10", QString("اضافه کار شب"), 0});
    exec(db, band, {kNightShift, 1.4, 3, "00:00", "08:00", "00:00", QString("تعطيل کاري"), 0});

    struct Group {
        const char* name;
        int shift;
        int share; // per 100
    };
    // The shares add up to 100. A group's position plus one is its GROUPSCODE, and below it is
    // also the GROUPSID of each employee placed in it.
    const Group groups[] = {{"اداري", kDayShift, 60}, {"توليد شب", kNightShift, 20},
        {"ساعتي", kHourShift, 10}, {"پشتيباني", kDayShift, 10}};
    for (size_t g = 0; g < std::size(groups); ++g)
        exec(db, "INSERT INTO IOGROUPS (GROUPSCODE, GROUPSNAME, SHIFT_NO) VALUES (?, ?, ?)",
            {QString::number(g + 1), QString(groups[g].name), groups[g].shift});

    // Leave and mission kinds: 26 days a year of entitled leave. Every
    // record is held to its kind's allowance, so the others get a whole year.
    const QString leaveKind
        = "INSERT INTO IOMORKHASIKIND (MORKHASIKINDNAMECODE, MORKHASIKINDNAME, IsMahdod, unit, "
          "permitTime, permitQty, transferTime, transferQty, AddToKarkard, IsNesfeToTamam, "
          "IsRozaneToSaat, RozaneToSaati) VALUES (?, ?, ?, 2, ?, ?, 0, 0, 0, 0, 0, '08:00')";
    // Kinds are added only to a table that has none.
    if (db::CountOf(db, "SELECT COUNT(*) FROM IOMORKHASIKIND") == 0) {
        // Allowances are in minutes, with a day of 480. Entitled leave gets 26 * 480 = 12480; the
        // other two kinds get 366 * 480 = 175680 and 366 days.
        exec(db, leaveKind, {"1", QString("استحقاقي"), 1, 26 * 480, 100});
        exec(db, leaveKind, {"2", QString("استعلاجي"), 2, 366 * 480, 366});
        exec(db, leaveKind, {"3", QString("بدون حقوق"), 2, 366 * 480, 366});
    }
    if (db::CountOf(db, "SELECT COUNT(*) FROM IOMAMORIYATKIND") == 0) {
        exec(db, "INSERT INTO IOMAMORIYATKIND (MAMORIYATKINDCODE, MAMORIYATKINDNAME) VALUES ('1', ?)",
            {QString("ماموريت اداري")});
        exec(db, "INSERT INTO IOMAMORIYATKIND (MAMORIYATKINDCODE, MAMORIYATKINDNAME) VALUES ('2', ?)",
            {QString("ماموريت آموزشي")});
    }

    // Terminals whose log files the import reads.
    for (const auto& [name, type, number] : {std::tuple{"ورودي ساختمان اداري", "T19", 1},
             std::tuple{"سالن توليد", "TB1", 2}, std::tuple{"درب انبار", "T40Face", 3}})
        exec(db,
            "INSERT INTO iodevice (DEVICENAME, DEVICETYPE, DEVICENMBER, CONNECTIONTYPE, PORTNUMBER) VALUES "
            "(?, "
            "?, ?, 1, 4370)",
            {QString(name), QString(type), number});

    // Employees and their static shifts.
    struct Employee {
        int id;
        QString code;
        int shift;
        int32_t hired;
        int32_t left; // 0: still employed
    };
    std::vector<Employee> employees;
    {
        // People and their first shift assignments are buffered together and flushed at the end of
        // this block, before any punch is generated.
        db::BatchInsert people(db, "IOPERSONELS",
            {"PERSONELSID", "PERSONELSCODE", "PERSONELSFIRSTNAME", "PERSONELSLASTNAMES", "GROUPSID",
                "VAHEDSID", "PERSONELSTARIKHESTEKHDAM", "PERSONELSTARIKHTARK", "PERSONELSCODEMELLI",
                "mobilesms", "PERSONELSMOB", "MaxMamoryat", "Maxyear", "IsActive"});
        db::BatchInsert assignments(db, "IOSHIFPERSONEL", {"SHIFT_NO", "PERSONELSID", "SHIFTDATE"});
        const int span = o.lastDay - o.firstDay + 1;
        for (int i = 0; i < o.employees; ++i) {
            // Employees are spread over groups by position, not by chance. With 50 employees, pick
            // runs 0, 2, ..., 98: the first 30 go to the first group (pick below 60), the next 10
            // to the second (below 80), and 5 each to the last two.
            const int pick = static_cast<int>((static_cast<int64_t>(i) * 100) / o.employees);
            size_t g = 0;
            for (int acc = 0; g < std::size(groups); ++g) {
                acc += groups[g].share;
                if (pick < acc)
                    break;
            }
            // If the loop ends without a break, g equals the group count; the clamp then puts the
            // employee in the last group.
            g = std::min(g, std::size(groups) - 1);
            Employee e;
            e.id = i + 1;
            // The padded code is stored as PERSONELSCODE and as the CARDNO of every punch, which
            // ties the punches to the employee.
            e.code = QString::fromStdString(PadLeft(std::to_string(1001 + i), 8));
            e.shift = groups[g].shift;
            // About 3 in 100 are hired inside the range, after its first day; the others were
            // hired 30 to 3000 days before it. About 2 in 100 leave inside the range, before its
            // last day. A left value of 0 means still employed.
            e.hired = rng.chance(30) ? o.firstDay + rng.between(1, std::max(1, span - 1))
                                     : o.firstDay - rng.between(30, 3000);
            e.left = rng.chance(20) ? o.firstDay + rng.between(0, std::max(0, span - 2)) : 0;
            employees.push_back(e);
            // The two next() calls here, first name then last name, are part of the seeded
            // sequence. GROUPSID is g + 1, and VAHEDSID cycles over the four units.
            people.add({e.id, e.code, QString(kFirstNames[rng.next() % kFirstNames.size()]),
                QString(kLastNames[rng.next() % kLastNames.size()]), static_cast<int>(g + 1),
                static_cast<int>(g % 4 + 1), jalali(e.hired), e.left ? jalali(e.left) : QString(),
                QString::number(1'000'000'000 + i), "0912" + QString::number(1'000'000 + i),
                // The SMS summaries send to the mobile number.
                "0912" + QString::number(1'000'000 + i), 0, 0, 1});
            // Each employee gets one assignment, to the group's shift, dated on the hiring day.
            assignments.add({e.shift, e.id, jalali(e.hired)});
        }
        people.flush();
        assignments.flush();
    }
    summary.employees = static_cast<int>(employees.size());
    // Progress reaches 5 when the employees are written. After that it is 5 + 90 * n / count for
    // every 256th employee, and 100 after the commit.
    if (progress)
        progress(5);

    // Punches, leave and missions, day by day.
    db::BatchInsert punches(
        db, "IOFILERECORD", {"CARDNO", "SETIOMODE", "IOMDATE", "IOSDATE", "IOTIME", "IOUPDATET"});
    db::BatchInsert leaves(db, "IOMORKHASI",
        {"PERSONELSID", "MORKHASIKINDID", "MAMORYATFROMDATE", "MAMORYATTODATE", "MAMORYATFROMH",
            "MAMORYATTOH", "IsHour", "MAMORYATSABT", "AzDate", "ToDate", "Kasr"});
    db::BatchInsert missions(db, "IOMAMORYAT",
        {"PERSONELSID", "MAMORIYATKINDID", "MAMORYATFROMDATE", "MAMORYATTODATE", "MAMORYATFROMH",
            "MAMORYATTOH", "IsHour", "AzDate", "ToDate", "kasr"});
    for (size_t n = 0; n < employees.size(); ++n) {
        const Employee& e = employees[n];
        // Each punch stores the employee's code, the mode (0 for a plain punch, 1 and 2 as used
        // below), the day as a date and as Jalali text, and the time from hhmm.
        auto punch = [&](int32_t day, int minutes, int mode = 0) {
            punches.add({e.code, mode, date(day), jalali(day), hhmm(minutes), 0});
            ++summary.punches;
        };
        // The last day of the current whole-day leave. Days up to it are skipped, so no punches
        // fall inside a leave.
        int32_t onLeaveUntil = 0;
        for (int32_t day = o.firstDay; day <= o.lastDay; ++day) {
            // Days before hiring or after leaving get no records.
            if (day < e.hired || (e.left && day > e.left) || day <= onLeaveUntil)
                continue;
            const int kind = dayKindOf(day);
            const bool holiday = kind == kFriday || kind == kOfficialHoliday;
            // On a non-holiday, 2.5 in 100 days start 1 to 3 days of leave, cut at the range's
            // last day. The kind is 1 with 70 percent, 2 with 21 percent and 3 with 9 percent.
            if (!holiday && rng.chance(25)) { // whole days of leave
                const int days = rng.between(1, 3);
                const int leaveKind = rng.chance(700) ? 1 : rng.chance(700) ? 2 : 3;
                onLeaveUntil = std::min(day + days - 1, o.lastDay);
                leaves.add({e.id, leaveKind, jalali(day), jalali(onLeaveUntil), "00:00", "00:00", 0,
                    jalali(day), date(day), date(onLeaveUntil), 0});
                ++summary.leaves;
                continue;
            }
            // 0.8 in 100 of the remaining non-holidays are a whole day on a mission of the first
            // kind, with no punches.
            if (!holiday && rng.chance(8)) { // a day on a mission
                missions.add(
                    {e.id, 1, jalali(day), jalali(day), "00:00", "00:00", 0, date(day), date(day), 0});
                ++summary.missions;
                continue;
            }
            // A further 1.5 in 100 of non-holidays get no record at all.
            if (!holiday && rng.chance(15))
                continue; // absent
            // The lateness is drawn before the shift is looked at, so it is drawn even on days the
            // night and hours-based shifts skip. That keeps the number of draws independent of the
            // shift. 15 in 100 days arrive 5 to 50 minutes late; the rest arrive between 20
            // minutes early and 4 late.
            const int late = rng.chance(150) ? rng.between(5, 50) : rng.between(-20, 4);
            if (e.shift == kNightShift) {
                if (holiday)
                    continue;
                punch(day, 20 * 60 + late);
                // The last day of the range gets no out punch, so no punch falls after it. The out
                // punch comes at 00:00 on 5 in 100 nights. On the rest it comes near 04:00, from
                // 10 minutes early to 45 late, except on 2 in 100, which have no out punch.
                if (day < o.lastDay) {
                    // Leaves at 04:00 the next morning, or at midnight now and then.
                    if (rng.chance(50))
                        punch(day + 1, 0);
                    else if (!rng.chance(20)) // forgot to punch out
                        punch(day + 1, 4 * 60 + rng.between(-10, 45));
                }
                continue;
            }
            if (e.shift == kHourShift) {
                if (holiday)
                    continue;
                // The hours-based shift comes in between 08:00 and 10:00 and goes out 6 to 9 hours
                // later.
                const int in = 9 * 60 + rng.between(-60, 60);
                punch(day, in);
                punch(day, in + rng.between(6 * 60, 9 * 60));
                continue;
            }
            // Day-shift employees come in on 4 in 100 holidays, from about 09:00 to about 13:00.
            if (holiday) {
                if (rng.chance(40)) { // holiday work
                    punch(day, 9 * 60 + rng.between(-15, 15));
                    punch(day, 13 * 60 + rng.between(-30, 60));
                }
                continue;
            }
            // Thursday ends at 13:00 and other days at 16:00, the same as the day shift's detail
            // rows.
            const int end = kind == kThursday ? 13 * 60 : 16 * 60;
            const int in = 8 * 60 + late;
            punch(day, in);
            // On 3 in 100 days the in punch is repeated one minute later.
            if (rng.chance(30))
                punch(day, in + 1); // the terminal read the card twice
            // On 25 in 100 work days there is a lunch break: out just after 12:00, back around
            // 12:30.
            if (kind == kWorkDay && rng.chance(250)) { // out for lunch
                punch(day, 12 * 60 + rng.between(0, 10));
                punch(day, 12 * 60 + 30 + rng.between(-5, 15));
            }
            // On 3 in 100 work days an out punch at 10:00 with mode 1 is followed by a return
            // around 11:30.
            if (kind == kWorkDay && rng.chance(30)) { // an hourly leave through the leave card
                punch(day, 10 * 60, 1);
                punch(day, 11 * 60 + 30 + rng.between(-5, 20));
            }
            // On 2 in 100 work days an out punch at 14:00 with mode 2 ends the day, with no later
            // out punch.
            if (kind == kWorkDay && rng.chance(20)) { // on a mission to the end of the shift
                punch(day, 14 * 60, 2);
                continue;
            }
            // On 2 in 100 work days a clerk-entered hourly leave (IsHour 1) covers 14:00 to 16:00,
            // and the employee leaves at 14:00.
            if (kind == kWorkDay && rng.chance(20)) { // an hourly leave entered by the clerk
                leaves.add({e.id, 1, jalali(day), jalali(day), "14:00", "16:00", 1, jalali(day), date(day),
                    date(day), 0});
                ++summary.leaves;
                punch(day, 14 * 60);
                continue;
            }
            // 2 in 100 days have no out punch. On the others, 20 in 100 leave 30 to 150 minutes
            // after the end and the rest between 15 minutes early and 10 late.
            if (rng.chance(20))
                continue; // forgot to punch out
            punch(day, end + (rng.chance(200) ? rng.between(30, 150) : rng.between(-15, 10)));
        }
        if (progress && n % 256 == 0)
            progress(5 + static_cast<int>(90 * n / employees.size()));
    }
    // The three batches can still hold buffered rows; they are flushed before the commit so the
    // transaction includes them.
    punches.flush();
    leaves.flush();
    missions.flush();
    tx.commit();
    if (progress)
        progress(100);
    return summary;
}

} // namespace qelvan::demo
