#include "calc/loader.h"

#include "calc/engine/model_building.h"
#include "calendar/jalali_day_number.h"
#include "db/database.h"

#include <QHash>
#include <QSqlQuery>

#include <algorithm>

namespace qelvan::calc {

namespace {

std::string text(const QVariant& v)
{
    return v.isNull() ? std::string() : v.toString().toStdString();
}

bool flag(const QVariant& v)
{
    return !v.isNull() && v.toInt() != 0;
}

int number(const QVariant& v)
{
    return v.isNull() ? 0 : v.toInt();
}

bool stopped(const std::atomic<bool>* stop)
{
    return stop && stop->load(std::memory_order_relaxed);
}

// Runs a statement with a person condition on `column` (when the filter is
// short enough to list) and visits the rows that belong to loaded persons.
class Reader {
public:
    Reader(db::Database& db, const PersonFilter& filter, const QHash<int, size_t>& index)
        : db_(db)
        , filter_(filter)
        , index_(index)
    {
    }

    // `sql` holds "%1" where the person condition goes ("1 = 1" for none);
    // the person id is the first column of the result.
    template <typename F> void each(const QString& sql, const QString& column, QVariantList values, F&& visit)
    {
        QVariantList personValues;
        QString condition = filter_.condition(column, personValues);
        if (condition.isEmpty())
            condition = "1 = 1";
        QSqlQuery q = db_.prepare(sql.arg(condition));
        // Values of the statement come first, then the listed persons.
        for (const QVariant& v : values + personValues)
            q.addBindValue(v);
        db::Database::run(q);
        while (q.next()) {
            const auto found = index_.constFind(q.value(0).toInt());
            if (found != index_.constEnd())
                visit(*found, q);
        }
    }

private:
    db::Database& db_;
    const PersonFilter& filter_;
    const QHash<int, size_t>& index_;
};

ShiftRow shiftRow(const QSqlQuery& q, int at)
{
    // Columns from `at`: SHIFT_NO, calenderMasterID, IsLoopShift, IsHourShift, IsDayShift,
    // T_MIN_OVR1..3, T_MAX_OVR1..3, DIN_FROM, DIN_TO, PERIOD_PRG, MAX_LATE, MAX_SOON,
    // MaxLateMonth, MaxSoonMonth, HHasWorkDay, HWorkDay, ForgetTime, IfGheybat,
    // DIN_From_TH_Day, DIN_To_TH_Day
    ShiftRow s;
    int i = at;
    s.ShiftNo = number(q.value(i++));
    s.CalendarId = number(q.value(i++));
    s.IsLoopShift = flag(q.value(i++));
    s.IsHourShift = flag(q.value(i++));
    s.IsDayShift = flag(q.value(i++));
    s.MinOvertime1 = text(q.value(i++));
    s.MinOvertime2 = text(q.value(i++));
    s.MinOvertime3 = text(q.value(i++));
    s.MaxOvertime1 = text(q.value(i++));
    s.MaxOvertime2 = text(q.value(i++));
    s.MaxOvertime3 = text(q.value(i++));
    s.BreakFrom = text(q.value(i++));
    s.BreakTo = text(q.value(i++));
    s.PeriodMode = number(q.value(i++));
    s.MaxLate = text(q.value(i++));
    s.MaxSoon = text(q.value(i++));
    s.MaxLateMonth = number(q.value(i++));
    s.MaxSoonMonth = number(q.value(i++));
    s.HasWorkDay = flag(q.value(i++));
    s.WorkDay = text(q.value(i++));
    s.ForgetTime = number(q.value(i++));
    s.IfGheybat = number(q.value(i++));
    s.ThuBreakFrom = text(q.value(i++));
    s.ThuBreakTo = text(q.value(i++));
    return s;
}

const char* kShiftColumns
    = "SM.SHIFT_NO, SM.calenderMasterID, SM.IsLoopShift, SM.IsHourShift, SM.IsDayShift, SM.T_MIN_OVR1, "
      "SM.T_MIN_OVR2, SM.T_MIN_OVR3, SM.T_MAX_OVR1, SM.T_MAX_OVR2, SM.T_MAX_OVR3, SM.DIN_FROM, SM.DIN_TO, "
      "SM.PERIOD_PRG, SM.MAX_LATE, SM.MAX_SOON, SM.MaxLateMonth, SM.MaxSoonMonth, SM.HHasWorkDay, "
      "SM.HWorkDay, "
      "SM.ForgetTime, SM.IfGheybat, SM.DIN_From_TH_Day, SM.DIN_To_TH_Day";

int monthDayOf(const QVariant& month, const QVariant& day)
{
    return number(month) * 100 + number(day);
}

} // namespace

LoadedPeriod LoadPeriod(
    db::Database& db, const Period& period, const PersonFilter& filter, const std::atomic<bool>* stop)
{
    LoadedPeriod loaded;
    loaded.period = period;
    auto& persons = loaded.persons;
    const QString firstText = QString::fromStdString(DayNumberToJalali(period.first));
    const QString lastText = QString::fromStdString(DayNumberToJalali(period.last));

    // Employees.
    {
        QVariantList values;
        QString condition = filter.condition("PERSONELSID", values);
        QSqlQuery q = db.prepare("SELECT PERSONELSID, PERSONELSCODE, PERSONELSFIRSTNAME, PERSONELSLASTNAMES, "
                                 "PERSONELSTARIKHESTEKHDAM, PERSONELSTARIKHTARK, IsActive FROM IOPERSONELS"
            + (condition.isEmpty() ? QString() : " WHERE " + condition) + " ORDER BY PERSONELSID");
        for (const QVariant& v : values)
            q.addBindValue(v);
        db::Database::run(q);
        while (q.next()) {
            PersonRow row{q.value(0).toInt(), text(q.value(1)), text(q.value(2)), text(q.value(3)),
                text(q.value(4)), text(q.value(5)),
                q.value(6).isNull() ? std::nullopt : std::optional<bool>(flag(q.value(6)))};
            if (!filter.includes(row.PersonId) || !IncludePerson(row, period.firstText))
                continue;
            PersonInput in;
            in.person = std::move(row);
            persons.push_back(std::move(in));
        }
    }
    QHash<int, size_t> index;
    QHash<QString, size_t> byCode;
    for (size_t i = 0; i < persons.size(); ++i) {
        index.insert(persons[i].person.PersonId, i);
        byCode.insert(QString::fromStdString(persons[i].person.Code), i);
    }
    if (persons.empty() || stopped(stop))
        return loaded;
    Reader reader(db, filter, index);

    // The first static shift of each employee.
    std::vector<bool> hasShift(persons.size(), false);
    reader.each(QString("SELECT SP.PERSONELSID, ") + kShiftColumns
            + " FROM IOSHIFTMASTER SM INNER JOIN IOSHIFPERSONEL SP ON SM.SHIFT_NO = SP.SHIFT_NO "
              "WHERE %1 ORDER BY SP.PERSONELSID, SP.SHIFPERSONELID",
        "SP.PERSONELSID", {}, [&](size_t i, const QSqlQuery& q) {
            if (hasShift[i])
                return;
            hasShift[i] = true;
            persons[i].shift = shiftRow(q, 1);
        });

    // Calendar days, details and the per-day assignments, shared per shift.
    QSet<int> calendars;
    QSet<int> shifts;
    for (const PersonInput& p : persons)
        if (p.shift) {
            calendars.insert(p.shift->CalendarId);
            shifts.insert(p.shift->ShiftNo);
        }
    QHash<int, std::unordered_map<int32_t, CalendarDay>> calendarDays;
    for (int calendar : calendars) {
        QSqlQuery q = db.prepare("SELECT CD.FDate, DK.DayKindID, DK.Holiday FROM IOCALENDERDETAIL CD "
                                 "INNER JOIN IODAYKINDS DK ON CD.CALENDERDETAILIDAYTYPE = DK.DayKindID "
                                 "WHERE CD.CALENDERMASTERID = ? AND CD.FDate >= ? AND CD.FDate <= ?");
        q.addBindValue(calendar);
        q.addBindValue(period.first);
        q.addBindValue(period.last);
        db::Database::run(q);
        auto& days = calendarDays[calendar];
        while (q.next())
            days.emplace(q.value(0).toInt(), CalendarDay{number(q.value(1)), flag(q.value(2))});
    }
    QHash<int, std::vector<ShiftDetailRow>> details;
    {
        QSqlQuery q = db.prepare("SELECT SHIFT_NO, DAY_KIND, H_ENT1, H_EXT1, H_ENT2, H_EXT2 FROM "
                                 "IOSHIFTDETAIL ORDER BY SHIFT_NO, ROW_ID");
        db::Database::run(q);
        while (q.next())
            if (shifts.contains(q.value(0).toInt()))
                details[q.value(0).toInt()].push_back({number(q.value(1)), text(q.value(2)), text(q.value(3)),
                    text(q.value(4)), text(q.value(5))});
    }
    for (PersonInput& p : persons) {
        if (!p.shift)
            continue;
        p.calendar = calendarDays.value(p.shift->CalendarId);
        p.shiftDetail = details.value(p.shift->ShiftNo);
    }
    if (stopped(stop))
        return loaded;

    reader.each("SELECT P.PersonelsId, P.FDate, SD.H_ENT1, SD.H_EXT1, SD.H_ENT2, SD.H_EXT2 "
                "FROM IOShifPersonDay P INNER JOIN IOSHIFTMASTER SM ON SM.SHIFT_NO = P.ShiftMasterId "
                "INNER JOIN IOSHIFTDETAIL SD ON SD.SHIFT_NO = SM.SHIFT_NO "
                "INNER JOIN IOCALENDERDETAIL CD ON CD.CALENDERMASTERID = SM.calenderMasterID "
                "AND CD.FDate = P.FDate AND CD.CALENDERDETAILIDAYTYPE = SD.DAY_KIND "
                "WHERE P.FDate >= ? AND P.FDate <= ? AND %1 ORDER BY P.PersonelsId, P.FDate, SD.H_ENT1",
        "P.PersonelsId", {period.first, period.last}, [&](size_t i, const QSqlQuery& q) {
            persons[i].assignments.push_back(
                {q.value(1).toInt(), text(q.value(2)), text(q.value(3)), text(q.value(4)), text(q.value(5))});
        });

    // Punches of the period, by card.
    {
        QSqlQuery q
            = db.prepare("SELECT CARDNO, IOMDATE, IOSDATE, IOTIME, IOUPDATET, SETIOMODE, FILERECORDID "
                         "FROM IOFILERECORD WHERE IOSDATE >= ? AND IOSDATE <= ?");
        q.addBindValue(firstText);
        q.addBindValue(lastText);
        db::Database::run(q);
        while (q.next()) {
            const auto found = byCode.constFind(q.value(0).toString());
            if (found == byCode.constEnd())
                continue;
            PunchRow r;
            r.IOMDATE = db.dateTimeValue(q.value(1));
            r.IOSDATE = text(q.value(2));
            r.IOTIME = text(q.value(3));
            r.IOUPDATET = flag(q.value(4));
            r.SETIOMODE = number(q.value(5));
            r.Id = q.value(6).toLongLong();
            persons[*found].punches.push_back(std::move(r));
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
        "M.PERSONELSID", {lastText, firstText}, [&](size_t i, const QSqlQuery& q) {
            persons[i].leaves.push_back({text(q.value(1)), text(q.value(2)), text(q.value(3)),
                text(q.value(4)), text(q.value(5)), text(q.value(6)), flag(q.value(7)), text(q.value(8))});
        });
    reader.each("SELECT M.PERSONELSID, M.MAMORYATFROMDATE, M.MAMORYATTODATE, M.MAMORYATFROMH, M.MAMORYATTOH, "
                "K.MAMORIYATKINDNAME FROM IOMAMORYAT M "
                "INNER JOIN IOMAMORIYATKIND K ON M.MAMORIYATKINDID = K.MAMORIYATKINDID "
                "WHERE M.MAMORYATFROMDATE <= ? AND M.MAMORYATTODATE >= ? AND %1 "
                "ORDER BY M.PERSONELSID, M.MAMORYATFROMDATE, M.MAMORYATFROMH, M.MAMORYATID",
        "M.PERSONELSID", {lastText, firstText}, [&](size_t i, const QSqlQuery& q) {
            persons[i].missions.push_back(
                {text(q.value(1)), text(q.value(2)), text(q.value(3)), text(q.value(4)), text(q.value(5))});
        });

    // Opening balances: the three tracked kinds and their earlier records.
    {
        QSqlQuery q
            = db.prepare("SELECT MORKHASIKINDID, IsMahdod, unit, permitTime, transferTime, RozaneToSaati "
                         "FROM IOMORKHASIKIND WHERE MORKHASIKINDID IN (1, 2, 3)");
        db::Database::run(q);
        std::array<std::optional<LeaveKindRow>, 3> kinds;
        while (q.next())
            kinds[static_cast<size_t>(q.value(0).toInt() - 1)] = LeaveKindRow{number(q.value(1)),
                number(q.value(2)), number(q.value(3)), flag(q.value(4)), text(q.value(5))};
        for (PersonInput& p : persons)
            for (size_t k = 0; k < 3; ++k)
                p.balances[k].kind = kinds[k];
    }
    reader.each(
        "SELECT PERSONELSID, MORKHASIKINDID, MAMORYATFROMDATE, MAMORYATTODATE, MAMORYATFROMH, MAMORYATTOH, "
        "IsHour FROM IOMORKHASI WHERE MORKHASIKINDID IN (1, 2, 3) AND MAMORYATFROMDATE < ? AND %1",
        "PERSONELSID", {firstText}, [&](size_t i, const QSqlQuery& q) {
            persons[i].balances[static_cast<size_t>(q.value(1).toInt() - 1)].records.push_back(
                {text(q.value(2)), text(q.value(3)), text(q.value(4)), text(q.value(5)), flag(q.value(6))});
        });
    if (stopped(stop))
        return loaded;

    // The factors of early leaving and under-time: the first Type 7 and Type 2 band.
    reader.each("SELECT SP.PERSONELSID, Z.Type, Z.Zarib FROM IOSHIFPERSONEL SP "
                "INNER JOIN IOShiftsZaribs Z ON SP.SHIFT_NO = Z.SHIFT_NO WHERE Z.Type IN (2, 7) AND %1 "
                "ORDER BY SP.PERSONELSID, SP.SHIFPERSONELID, Z.ZaribID",
        "SP.PERSONELSID", {}, [&](size_t i, const QSqlQuery& q) {
            auto& target = q.value(1).toInt() == 7 ? persons[i].hurryZarib : persons[i].underTimeZarib;
            if (!target)
                target = q.value(2).toDouble();
        });

    // Per shift and calendar month and day: the break window that holiday
    // work subtracts (any calendar), and the rounding row (the shift's own).
    {
        QHash<int, std::vector<TPersonRec::MonthDayBreak>> breaks;
        QHash<int, std::map<int, RoundingRow>> rounding;
        QSqlQuery q = db.prepare(
            "SELECT SM.SHIFT_NO, CD.CALENDERDETAILMONTH, CD.CALENDERDETAILIDAY, SM.DIN_FROM, SM.DIN_TO, "
            "SD.CheckRound, SD.TimeInFrom, SD.TimeInTo, SD.TimeOutFrom, SD.TimeOutTo, SD.H_ENT1, SD.H_EXT1, "
            "CD.CALENDERMASTERID, SM.calenderMasterID FROM IOSHIFTMASTER SM "
            "INNER JOIN IOSHIFTDETAIL SD ON SD.SHIFT_NO = SM.SHIFT_NO "
            "INNER JOIN IOCALENDERDETAIL CD ON CD.CALENDERDETAILIDAYTYPE = SD.DAY_KIND "
            "WHERE CD.FDate >= ? AND CD.FDate <= ? ORDER BY SM.SHIFT_NO, CD.CALENDERMASTERID, SD.ROW_ID");
        q.addBindValue(period.first);
        q.addBindValue(period.last);
        db::Database::run(q);
        while (q.next()) {
            const int shift = q.value(0).toInt();
            if (!shifts.contains(shift))
                continue;
            const int monthDay = monthDayOf(q.value(1), q.value(2));
            auto& windows = breaks[shift];
            if (std::none_of(
                    windows.begin(), windows.end(), [&](const auto& w) { return w.MonthDay == monthDay; }))
                windows.push_back({monthDay, text(q.value(3)), text(q.value(4))});
            auto& rows = rounding[shift];
            if (period.rounding && q.value(12).toInt() == q.value(13).toInt() && !rows.count(monthDay))
                rows[monthDay] = RoundingRow{flag(q.value(5)), text(q.value(6)), text(q.value(7)),
                    text(q.value(8)), text(q.value(9)), text(q.value(10)), text(q.value(11))};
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
        QSqlQuery q
            = db.prepare("SELECT SHIFT_NO, Type, minT, maxT, Zarib, Const, IsPelekani FROM IOShiftsZaribs "
                         "ORDER BY ZaribID");
        db::Database::run(q);
        while (q.next())
            loaded.bands.push_back({number(q.value(0)), number(q.value(1)), ReadTimeLenient(text(q.value(2))),
                ReadTimeLenient(text(q.value(3))), q.value(4).toDouble(), ReadTimeLenient(text(q.value(5))),
                flag(q.value(6))});
    }
    return loaded;
}

} // namespace qelvan::calc
