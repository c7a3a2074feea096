/*
 * Loads what the calculation of one period needs, for a run of employees, into a LoadedPeriod.
 * LoadEmployees reads the filtered employee rows in id order. LoadPersons moves them into
 * `persons`, maps each id and card code to its slot, then runs bulk queries. These fill each
 * person's shift, calendar days, shift details, per-day assignments, punches, leave and mission
 * records, opening-balance records, factors, break windows and rounding rows, and finally the
 * shared band table. The local Reader narrows each person-keyed query and hands every row to a
 * callback with the person's slot. The stop flag is checked between groups of queries, and a
 * partly filled result is returned when it is set.
 */
#include "calc/loader.h"

#include "calc/engine/model_building.h"
#include "calendar/jalali_day_number.h"
#include "db/database.h"
#include "db/dialect.h"

#include <QHash>

#include <unordered_map>

#include <algorithm>

namespace qelvan::calc {

namespace {

std::string text(const db::RowReader& q, int column)
{
    return q.string(column);
}

// A NULL column reads as false, as does 0; any other integer reads as true.
bool flag(const db::RowReader& q, int column)
{
    return !q.isNull(column) && q.integer(column) != 0;
}

int number(const db::RowReader& q, int column)
{
    return static_cast<int>(q.integer(column));
}

// Up to this many persons, the punch query lists their cards.
constexpr size_t kListedCards = 2000;

// A null pointer means no stop can be requested. A relaxed load is enough because only the flag
// itself is read, with no other data published through it.
bool stopped(const std::atomic<bool>* stop)
{
    return stop && stop->load(std::memory_order_relaxed);
}

// Runs a statement with a person condition on `column` (when the filter is
// short enough to list) and visits the rows that belong to loaded persons.
class Reader {
public:
    // `index` maps a person id to its slot in `persons`. `firstId` and `lastId` are the smallest
    // and largest loaded ids. All references are held, so the filter and the index must outlive
    // the Reader.
    Reader(db::Database& db, const PersonFilter& filter, const QHash<int, size_t>& index, int firstId,
        int lastId)
        : db_(db)
        , filter_(filter)
        , index_(index)
        , firstId_(firstId)
        , lastId_(lastId)
    {
    }

    // `sql` holds "%1" where the person condition goes ("1 = 1" for none);
    // the person id is the first column of the result.
    template <typename F> void each(const QString& sql, const QString& column, QVariantList values, F&& visit)
    {
        // condition() appends the filter's own bind values to personValues and returns an empty
        // string when the filter sets no condition.
        QVariantList personValues;
        QString condition = filter_.condition(column, personValues);
        // The loaded persons' ids span [firstId_, lastId_]: a chunk reads its own.
        condition = (condition.isEmpty() ? QString() : condition + " AND ") + column + " >= ? AND " + column
            + " <= ?";
        // The id range keeps the final condition non-empty, so %1 is always filled. For example,
        // with ids 10..42 and no filter condition, %1 becomes "col >= ? AND col <= ?" bound to 10
        // and 42.
        personValues << firstId_ << lastId_;
        // Values of the statement come first, then the listed persons.
        const auto q = db_.dialect().rowReader(db_.sql(), sql.arg(condition), values + personValues);
        while (q->next()) {
            // Rows whose id lies inside the span but has no slot are skipped. These are persons
            // dropped by includes() or IncludePerson, or ids between two loaded ones.
            const auto found = index_.constFind(static_cast<int>(q->integer(0)));
            if (found != index_.constEnd())
                visit(*found, *q);
        }
    }

private:
    db::Database& db_;
    const PersonFilter& filter_;
    const QHash<int, size_t>& index_;
    int firstId_;
    int lastId_;
};

// Reads a ShiftRow from consecutive columns in the order of kShiftColumns, so the two lists must
// change together.
ShiftRow shiftRow(const db::RowReader& q, int at)
{
    // Columns from `at`: SHIFT_NO, calenderMasterID, IsLoopShift, IsHourShift, IsDayShift,
    // T_MIN_OVR1..3, T_MAX_OVR1..3, DIN_FROM, DIN_TO, PERIOD_PRG, MAX_LATE, MAX_SOON,
    // MaxLateMonth, MaxSoonMonth, HHasWorkDay, HWorkDay, ForgetTime, IfGheybat,
    // DIN_From_TH_Day, DIN_To_TH_Day
    ShiftRow s;
    int i = at;
    s.ShiftNo = number(q, i++);
    s.CalendarId = number(q, i++);
    s.IsLoopShift = flag(q, i++);
    s.IsHourShift = flag(q, i++);
    s.IsDayShift = flag(q, i++);
    s.MinOvertime1 = text(q, i++);
    s.MinOvertime2 = text(q, i++);
    s.MinOvertime3 = text(q, i++);
    s.MaxOvertime1 = text(q, i++);
    s.MaxOvertime2 = text(q, i++);
    s.MaxOvertime3 = text(q, i++);
    s.BreakFrom = text(q, i++);
    s.BreakTo = text(q, i++);
    s.PeriodMode = number(q, i++);
    s.MaxLate = text(q, i++);
    s.MaxSoon = text(q, i++);
    s.MaxLateMonth = number(q, i++);
    s.MaxSoonMonth = number(q, i++);
    s.HasWorkDay = flag(q, i++);
    s.WorkDay = text(q, i++);
    s.ForgetTime = number(q, i++);
    s.IfGheybat = number(q, i++);
    s.ThuBreakFrom = text(q, i++);
    s.ThuBreakTo = text(q, i++);
    return s;
}

// The select list read by shiftRow. The shift query puts the person id before it, which is why
// that query reads from column 1.
const char* kShiftColumns
    = "SM.SHIFT_NO, SM.calenderMasterID, SM.IsLoopShift, SM.IsHourShift, SM.IsDayShift, SM.T_MIN_OVR1, "
      "SM.T_MIN_OVR2, SM.T_MIN_OVR3, SM.T_MAX_OVR1, SM.T_MAX_OVR2, SM.T_MAX_OVR3, SM.DIN_FROM, SM.DIN_TO, "
      "SM.PERIOD_PRG, SM.MAX_LATE, SM.MAX_SOON, SM.MaxLateMonth, SM.MaxSoonMonth, SM.HHasWorkDay, "
      "SM.HWorkDay, "
      "SM.ForgetTime, SM.IfGheybat, SM.DIN_From_TH_Day, SM.DIN_To_TH_Day";

} // namespace

// Reads the employees matching the filter's SQL condition in id order, or the whole table when the
// condition is empty. It then keeps only those that filter.includes() accepts and that
// IncludePerson admits for the period's first day text.
std::vector<PersonRow> LoadEmployees(db::Database& db, const Period& period, const PersonFilter& filter)
{
    std::vector<PersonRow> employees;
    QVariantList values;
    QString condition = filter.condition("PERSONELSID", values);
    const auto reader = db.dialect().rowReader(db.sql(),
        "SELECT PERSONELSID, PERSONELSCODE, PERSONELSFIRSTNAME, PERSONELSLASTNAMES, "
        "PERSONELSTARIKHESTEKHDAM, PERSONELSTARIKHTARK, IsActive FROM IOPERSONELS"
            + (condition.isEmpty() ? QString() : " WHERE " + condition) + " ORDER BY PERSONELSID",
        values);
    db::RowReader& q = *reader;
    while (q.next()) {
        // A NULL IsActive stays nullopt, kept apart from an explicit 0.
        PersonRow row{number(q, 0), text(q, 1), text(q, 2), text(q, 3), text(q, 4), text(q, 5),
            q.isNull(6) ? std::nullopt : std::optional<bool>(flag(q, 6))};
        if (!filter.includes(row.PersonId) || !IncludePerson(row, period.firstText))
            continue;
        employees.push_back(std::move(row));
    }
    return employees;
}

LoadedPeriod LoadPeriod(
    db::Database& db, const Period& period, const PersonFilter& filter, const std::atomic<bool>* stop)
{
    // LoadEmployees and LoadPersons run over all of the filter's employees at once, as a single
    // chunk.
    return LoadPersons(db, period, filter, LoadEmployees(db, period, filter), stop);
}

LoadedPeriod LoadPersons(db::Database& db, const Period& period, const PersonFilter& filter,
    std::vector<PersonRow> employees, const std::atomic<bool>* stop)
{
    LoadedPeriod loaded;
    loaded.period = period;
    auto& persons = loaded.persons;
    // Punches and leave, mission and balance records are compared with Jalali date texts, while
    // calendar and assignment rows are compared with day numbers.
    const QString firstText = QString::fromStdString(DayNumberToJalali(period.first));
    const QString lastText = QString::fromStdString(DayNumberToJalali(period.last));
    // Moving keeps the id order of `employees`. Reader's id span relies on that order.
    persons.resize(employees.size());
    for (size_t i = 0; i < employees.size(); ++i)
        persons[i].person = std::move(employees[i]);
    employees.clear();

    // `index` finds a slot by person id for Reader. `byCode` finds it by card code for punches,
    // which carry no person id.
    QHash<int, size_t> index;
    std::unordered_map<std::string, size_t> byCode;
    for (size_t i = 0; i < persons.size(); ++i) {
        index.insert(persons[i].person.PersonId, i);
        byCode[persons[i].person.Code] = i; // a repeated code: the last one
    }
    // An empty chunk reads nothing, and front() and back() below need at least one person.
    if (persons.empty() || stopped(stop))
        return loaded;
    // The ids span from the first to the last person. For example, a chunk of ids 10, 15 and 42
    // queries ids 10..42, and the index drops any other id in that range, such as 12.
    Reader reader(db, filter, index, persons.front().person.PersonId, persons.back().person.PersonId);

    // The first static shift of each employee.
    std::vector<bool> hasShift(persons.size(), false);
    reader.each(QString("SELECT SP.PERSONELSID, ") + kShiftColumns
            + " FROM IOSHIFTMASTER SM INNER JOIN IOSHIFPERSONEL SP ON SM.SHIFT_NO = SP.SHIFT_NO "
              "WHERE %1 ORDER BY SP.PERSONELSID, SP.SHIFPERSONELID",
        "SP.PERSONELSID", {}, [&](size_t i, const db::RowReader& q) {
            // Rows arrive in SHIFPERSONELID order, so the first shift of each person wins and
            // later rows are ignored.
            if (hasShift[i])
                return;
            hasShift[i] = true;
            persons[i].shift = shiftRow(q, 1);
        });

    // Calendar days, details and the per-day assignments, shared per shift.
    QSet<int> calendars;
    QSet<int> shifts;
    // Distinct calendars and shifts let each calendar's days and each shift's details be read once
    // and then shared by every person who uses them.
    for (const PersonInput& p : persons)
        if (p.shift) {
            calendars.insert(p.shift->CalendarId);
            shifts.insert(p.shift->ShiftNo);
        }
    QHash<int, std::unordered_map<int32_t, CalendarDay>> calendarDays;
    for (int calendar : calendars) {
        // One query per calendar, limited to the days of the period, keyed by day number in
        // calendarDays.
        const auto reader = db.dialect().rowReader(db.sql(),
            "SELECT CD.FDate, DK.DayKindID, DK.Holiday FROM IOCALENDERDETAIL CD "
            "INNER JOIN IODAYKINDS DK ON CD.CALENDERDETAILIDAYTYPE = DK.DayKindID "
            "WHERE CD.CALENDERMASTERID = ? AND CD.FDate >= ? AND CD.FDate <= ?",
            QVariantList{calendar, period.first, period.last});
        db::RowReader& q = *reader;
        auto& days = calendarDays[calendar];
        while (q.next())
            days.emplace(number(q, 0), CalendarDay{number(q, 1), flag(q, 2)});
    }
    QHash<int, std::vector<ShiftDetailRow>> details;
    {
        // The whole detail table is read and filtered in memory to the loaded shifts. ROW_ID order
        // keeps each shift's rows in their defined sequence.
        const auto reader = db.dialect().rowReader(db.sql(),
            "SELECT SHIFT_NO, DAY_KIND, H_ENT1, H_EXT1, H_ENT2, H_EXT2 FROM "
            "IOSHIFTDETAIL ORDER BY SHIFT_NO, ROW_ID",
            QVariantList{});
        db::RowReader& q = *reader;
        while (q.next())
            if (shifts.contains(number(q, 0)))
                details[number(q, 0)].push_back(
                    {number(q, 1), text(q, 2), text(q, 3), text(q, 4), text(q, 5)});
    }
    for (PersonInput& p : persons) {
        if (!p.shift)
            continue;
        // value() returns a copy for each person, and an empty map or vector when the calendar or
        // shift has no rows.
        p.calendar = calendarDays.value(p.shift->CalendarId);
        p.shiftDetail = details.value(p.shift->ShiftNo);
    }
    if (stopped(stop))
        return loaded;

    // Each row is the detail of the assigned shift whose day kind matches the shift calendar's day
    // type on that date. A date with no matching detail gives no row. Rows are appended per person
    // in date and entry-time order.
    reader.each("SELECT P.PersonelsId, P.FDate, SD.H_ENT1, SD.H_EXT1, SD.H_ENT2, SD.H_EXT2 "
                "FROM IOShifPersonDay P INNER JOIN IOSHIFTMASTER SM ON SM.SHIFT_NO = P.ShiftMasterId "
                "INNER JOIN IOSHIFTDETAIL SD ON SD.SHIFT_NO = SM.SHIFT_NO "
                "INNER JOIN IOCALENDERDETAIL CD ON CD.CALENDERMASTERID = SM.calenderMasterID "
                "AND CD.FDate = P.FDate AND CD.CALENDERDETAILIDAYTYPE = SD.DAY_KIND "
                "WHERE P.FDate >= ? AND P.FDate <= ? AND %1 ORDER BY P.PersonelsId, P.FDate, SD.H_ENT1",
        "P.PersonelsId", {period.first, period.last}, [&](size_t i, const db::RowReader& q) {
            persons[i].assignments.push_back({number(q, 1), text(q, 2), text(q, 3), text(q, 4), text(q, 5)});
        });

    // Punches of the period, by card: a chunk lists its cards.
    {
        QVariantList values{firstText, lastText};
        QString cards;
        // With at most kListedCards persons, the cards are bound one ? each. Above that, every
        // punch of the period is read, and byCode drops the cards not loaded, which keeps the
        // number of bind values bounded.
        if (persons.size() <= kListedCards) {
            QStringList marks;
            for (const PersonInput& p : persons) {
                marks << "?";
                values << QString::fromStdString(p.person.Code);
            }
            cards = " AND CARDNO IN (" + marks.join(", ") + ")";
        }
        const auto reader = db.dialect().rowReader(db.sql(),
            "SELECT CARDNO, IOMDATE, IOSDATE, IOTIME, IOUPDATET, SETIOMODE, FILERECORDID "
            "FROM IOFILERECORD WHERE IOSDATE >= ? AND IOSDATE <= ?"
                + cards,
            values);
        db::RowReader& q = *reader;
        while (q.next()) {
            // Punches of a code held by several persons go to the last of them, as byCode stores
            // it.
            const auto found = byCode.find(std::string(q.text(0)));
            if (found == byCode.end())
                continue;
            PunchRow r;
            r.IOMDATE = q.dateTime(1);
            r.IOSDATE = text(q, 2);
            r.IOTIME = text(q, 3);
            r.IOUPDATET = flag(q, 4);
            r.SETIOMODE = number(q, 5);
            r.Id = q.integer(6);
            persons[found->second].punches.push_back(std::move(r));
        }
    }
    if (stopped(stop))
        return loaded;

    // Leave and mission records that overlap the period.
    reader.each("SELECT M.PERSONELSID, M.MAMORYATFROMDATE, M.MAMORYATTODATE, M.MAMORYATFROMH, M.MAMORYATTOH, "
                "K.MORKHASIKINDNAMECODE, K.MORKHASIKINDNAME, K.IsNesfeToTamam, K.RozaneToSaati "
                "FROM IOMORKHASI M INNER JOIN IOMORKHASIKIND K ON M.MORKHASIKINDID = K.MORKHASIKINDID "
                "WHERE M.MAMORYATFROMDATE <= ? AND M.MAMORYATTODATE >= ? AND %1 "
                "ORDER BY M.PERSONELSID, M.MAMORYATFROMDATE, M.MAMORYATFROMH, M.MAMORYATID",
        "M.PERSONELSID", {lastText, firstText}, [&](size_t i, const db::RowReader& q) {
            // A record reaches here when it starts on or before the last day text and ends on or
            // after the first. Records straddling either end of the period therefore come in
            // whole.
            persons[i].leaves.push_back({text(q, 1), text(q, 2), text(q, 3), text(q, 4), text(q, 5),
                text(q, 6), flag(q, 7), text(q, 8)});
        });
    // Missions are matched to the period by the same overlap test as leaves, with their kind name
    // instead of the leave kind's fields.
    reader.each("SELECT M.PERSONELSID, M.MAMORYATFROMDATE, M.MAMORYATTODATE, M.MAMORYATFROMH, M.MAMORYATTOH, "
                "K.MAMORIYATKINDNAME FROM IOMAMORYAT M "
                "INNER JOIN IOMAMORIYATKIND K ON M.MAMORIYATKINDID = K.MAMORIYATKINDID "
                "WHERE M.MAMORYATFROMDATE <= ? AND M.MAMORYATTODATE >= ? AND %1 "
                "ORDER BY M.PERSONELSID, M.MAMORYATFROMDATE, M.MAMORYATFROMH, M.MAMORYATID",
        "M.PERSONELSID", {lastText, firstText}, [&](size_t i, const db::RowReader& q) {
            persons[i].missions.push_back({text(q, 1), text(q, 2), text(q, 3), text(q, 4), text(q, 5)});
        });

    // Opening balances: the three tracked kinds and their earlier records.
    {
        const auto reader = db.dialect().rowReader(db.sql(),
            "SELECT MORKHASIKINDID, IsMahdod, unit, permitTime, transferTime, RozaneToSaati "
            "FROM IOMORKHASIKIND WHERE MORKHASIKINDID IN (1, 2, 3)",
            QVariantList{});
        db::RowReader& q = *reader;
        std::array<std::optional<LeaveKindRow>, 3> kinds;
        // Kind ids 1, 2 and 3 fill slots 0, 1 and 2. A kind missing from the table leaves its slot
        // empty, and every person gets the same three slots.
        while (q.next())
            kinds[static_cast<size_t>(number(q, 0) - 1)]
                = LeaveKindRow{number(q, 1), number(q, 2), number(q, 3), flag(q, 4), text(q, 5)};
        for (PersonInput& p : persons)
            for (size_t k = 0; k < 3; ++k)
                p.balances[k].kind = kinds[k];
    }
    // Records of the three kinds that start before the first day, with no lower bound, so all
    // earlier history of each kind is gathered. A record's kind id selects its slot as above.
    reader.each(
        "SELECT PERSONELSID, MORKHASIKINDID, MAMORYATFROMDATE, MAMORYATTODATE, MAMORYATFROMH, MAMORYATTOH, "
        "IsHour FROM IOMORKHASI WHERE MORKHASIKINDID IN (1, 2, 3) AND MAMORYATFROMDATE < ? AND %1",
        "PERSONELSID", {firstText}, [&](size_t i, const db::RowReader& q) {
            persons[i].balances[static_cast<size_t>(number(q, 1) - 1)].records.push_back(
                {text(q, 2), text(q, 3), text(q, 4), text(q, 5), flag(q, 6)});
        });
    if (stopped(stop))
        return loaded;

    // The factors of early leaving and under-time: the first Type 7 and Type 2 band.
    reader.each("SELECT SP.PERSONELSID, Z.Type, Z.Zarib FROM IOSHIFPERSONEL SP "
                "INNER JOIN IOShiftsZaribs Z ON SP.SHIFT_NO = Z.SHIFT_NO WHERE Z.Type IN (2, 7) AND %1 "
                "ORDER BY SP.PERSONELSID, SP.SHIFPERSONELID, Z.ZaribID",
        "SP.PERSONELSID", {}, [&](size_t i, const db::RowReader& q) {
            // Joined through IOSHIFPERSONEL, so the bands of every shift assigned to the person
            // count, not only the first shift kept above. Type 7 feeds hurryZarib and Type 2
            // underTimeZarib. Only the first value in assignment and ZaribID order is kept,
            // because later rows find the target already set.
            auto& target = number(q, 1) == 7 ? persons[i].hurryZarib : persons[i].underTimeZarib;
            if (!target)
                target = q.real(2);
        });

    // Per shift and calendar month and day: the break window that holiday
    // work subtracts (any calendar), and the rounding row (the shift's own).
    {
        // Both maps are keyed by shift and packed month-day: month 7, day 15 gives 7 * 100 + 15 =
        // 715.
        QHash<int, std::vector<TPersonRec::MonthDayBreak>> breaks;
        QHash<int, std::map<int, RoundingRow>> rounding;
        const auto reader = db.dialect().rowReader(db.sql(),
            "SELECT SM.SHIFT_NO, CD.CALENDERDETAILMONTH, CD.CALENDERDETAILIDAY, SM.DIN_FROM, SM.DIN_TO, "
            "SD.CheckRound, SD.TimeInFrom, SD.TimeInTo, SD.TimeOutFrom, SD.TimeOutTo, SD.H_ENT1, SD.H_EXT1, "
            "CD.CALENDERMASTERID, SM.calenderMasterID FROM IOSHIFTMASTER SM "
            "INNER JOIN IOSHIFTDETAIL SD ON SD.SHIFT_NO = SM.SHIFT_NO "
            "INNER JOIN IOCALENDERDETAIL CD ON CD.CALENDERDETAILIDAYTYPE = SD.DAY_KIND "
            "WHERE CD.FDate >= ? AND CD.FDate <= ? ORDER BY SM.SHIFT_NO, CD.CALENDERMASTERID, SD.ROW_ID",
            QVariantList{period.first, period.last});
        db::RowReader& q = *reader;
        while (q.next()) {
            const int shift = number(q, 0);
            // The query covers all shifts whose day kinds appear in the period's calendar days,
            // and only loaded shifts are kept.
            if (!shifts.contains(shift))
                continue;
            const int monthDay = number(q, 1) * 100 + number(q, 2);
            auto& windows = breaks[shift];
            // One break window per month-day is kept, the first met across any calendar in shift,
            // calendar and ROW_ID order.
            if (std::none_of(
                    windows.begin(), windows.end(), [&](const auto& w) { return w.MonthDay == monthDay; }))
                windows.push_back({monthDay, text(q, 3), text(q, 4)});
            auto& rows = rounding[shift];
            // Rounding rows are taken only when the period asks for rounding, only from the
            // shift's own calendar, and only the first per month-day. rounding[shift] still adds
            // an empty map for the shift otherwise.
            if (period.rounding && number(q, 12) == number(q, 13) && !rows.count(monthDay))
                rows[monthDay] = RoundingRow{
                    flag(q, 5), text(q, 6), text(q, 7), text(q, 8), text(q, 9), text(q, 10), text(q, 11)};
        }
        for (PersonInput& p : persons) {
            if (!p.shift)
                continue;
            p.breakWindows = breaks.value(p.shift->ShiftNo);
            p.rounding = rounding.value(p.shift->ShiftNo);
        }
    }

    // The band table.
    {
        // The whole band table is read for all shifts in ZaribID order. minT, maxT and Const are
        // parsed with the lenient time reader.
        const auto reader = db.dialect().rowReader(db.sql(),
            "SELECT SHIFT_NO, Type, minT, maxT, Zarib, Const, IsPelekani FROM IOShiftsZaribs "
            "ORDER BY ZaribID",
            QVariantList{});
        db::RowReader& q = *reader;
        while (q.next())
            loaded.bands.push_back({number(q, 0), number(q, 1), ReadTimeLenient(text(q, 2)),
                ReadTimeLenient(text(q, 3)), q.real(4), ReadTimeLenient(text(q, 5)), flag(q, 6)});
    }
    return loaded;
}

} // namespace qelvan::calc
