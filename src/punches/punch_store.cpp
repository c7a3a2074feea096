#include "punches/punch_store.h"

#include "calendar/dz_jalali_calender.h"
#include "calendar/jalali_day_number.h"
#include "core/clock_time.h"
#include "db/batch_insert.h"
#include "db/database.h"
#include "db/dialect.h"
#include "db/employment.h"
#include "db/work_lock.h"
#include "punches/shift_lookup.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>

#include <algorithm>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace qelvan::punches {

namespace {

constexpr const char* kEmptyMask = "    /  /  ";
constexpr int kShownFailures = 5;

std::optional<int> minutesOf(const QString& time)
{
    const auto t = ReadTimeStrict(time.toStdString());
    if (!t)
        return std::nullopt;
    return static_cast<int>(*t / kMinute);
}

} // namespace

bool CompleteDate(const QString& text)
{
    return !text.trimmed().isEmpty() && text != kEmptyMask;
}

namespace {

// Interns texts (cards, dates) as small numbers, so a punch's key is one
// integer.
class Interned {
public:
    uint32_t add(std::string_view text)
    {
        const auto [at, added] = ids_.try_emplace(std::string(text), static_cast<uint32_t>(texts_.size()));
        if (added)
            texts_.push_back(&at->first);
        return at->second;
    }
    std::optional<uint32_t> find(std::string_view text) const
    {
        const auto at = ids_.find(std::string(text));
        if (at == ids_.end())
            return std::nullopt;
        return at->second;
    }
    const std::string& text(uint32_t id) const { return *texts_[id]; }
    size_t size() const { return texts_.size(); }

private:
    std::unordered_map<std::string, uint32_t> ids_;
    std::vector<const std::string*> texts_;
};

uint64_t dayKey(uint32_t card, uint32_t date)
{
    return (static_cast<uint64_t>(card) << 32) | date;
}

// HH:MM of whole minutes in [0, 23:59]: a stored time in this form compares
// as its minutes do.
std::optional<int> canonicalMinutes(std::string_view t)
{
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (t.size() != 5 || t[2] != ':' || !digit(t[0]) || !digit(t[1]) || !digit(t[3]) || !digit(t[4]))
        return std::nullopt;
    const int hour = (t[0] - '0') * 10 + (t[1] - '0');
    const int minute = (t[3] - '0') * 10 + (t[4] - '0');
    if (hour > 23 || minute > 59)
        return std::nullopt;
    return hour * 60 + minute;
}

std::string minutesString(int minutes)
{
    return TimeText(minutes * kMinute);
}

} // namespace

StoreResult StorePunches(db::Database& db, const StoreRequest& request, const std::atomic<bool>& stop,
    const LoopProgress& progress, const LoopProgress& passProgress)
{
    StoreResult result;
    const bool ranged = CompleteDate(request.from) && CompleteDate(request.to);
    const std::string from = request.from.toStdString();
    const std::string to = request.to.toStdString();
    const int window = minutesOf(request.duplicateWindow).value_or(0);
    TDzJalaliCalender calendar;

    // The rows to visit, with the midnight rule applied; cards and dates as
    // numbers.
    struct Candidate {
        uint32_t row; // in request.rows
        uint32_t card;
        uint32_t date;
        int minutes; // -1: not a time
    };
    Interned cards;
    Interned dates;
    std::vector<Candidate> candidates;
    candidates.reserve(request.rows.size());
    std::string firstDate;
    std::string lastDate;
    for (size_t r = 0; r < request.rows.size(); ++r) {
        const LogPunch& row = request.rows[r];
        if (ranged && (row.IOSDATE < from || row.IOSDATE > to))
            continue;
        const auto t = ReadTimeStrict(row.IOTIME);
        int minutes = t ? static_cast<int>(*t / kMinute) : -1;
        uint32_t date;
        if (minutes == 0) {
            minutes = 23 * 60 + 59;
            date = dates.add(calendar.JalaliAddDays(row.IOSDATE, 1, "Sub"));
        } else {
            date = dates.add(row.IOSDATE);
        }
        const std::string& dateText = dates.text(date);
        if (firstDate.empty() || dateText < firstDate)
            firstDate = dateText;
        if (lastDate.empty() || dateText > lastDate)
            lastDate = dateText;
        candidates.push_back({static_cast<uint32_t>(r), cards.add(row.CARDNO), date, minutes});
    }

    // The store and the leave-and-mission pass are one transaction: a stop, a
    // failure or a kill anywhere keeps nothing of this import. The lock comes
    // before the duplicate check reads, so another import of the same rows
    // waits for this one and then finds them stored.
    db::Transaction tx(db);
    db::TakeWorkLock(db, db::WorkLock::PunchImport);
    auto stopped = [&result] {
        result.stopped = true;
        result.stored = 0;
        result.passRan = false;
        result.pass = {};
        return result;
    };

    // The stored punches of those days and cards, read once: minutes by card
    // and day; a time stored in another form keeps its text and compares as
    // the stored column does.
    std::unordered_map<uint64_t, std::vector<uint16_t>> stored;
    std::unordered_map<uint64_t, std::vector<std::string>> storedTexts;
    if (!candidates.empty()) {
        const auto q = db.dialect().rowReader(db.sql(),
            "SELECT CARDNO, IOSDATE, IOTIME FROM IOFILERECORD WHERE IOSDATE >= ? AND IOSDATE <= ?",
            {QString::fromStdString(firstDate), QString::fromStdString(lastDate)});
        while (q->next()) {
            const auto card = cards.find(q->text(0));
            if (!card)
                continue;
            const auto date = dates.find(q->text(1));
            if (!date)
                continue;
            const uint64_t key = dayKey(*card, *date);
            if (const auto m = canonicalMinutes(q->text(2)))
                stored[key].push_back(static_cast<uint16_t>(*m));
            else
                storedTexts[key].push_back(q->string(2));
        }
    }
    std::vector<int32_t> dayNumbers(dates.size());
    for (uint32_t d = 0; d < dates.size(); ++d)
        dayNumbers[d] = JalaliToDayNumber(dates.text(d));

    db::BatchInsert insert(db, "IOFILERECORD", {"CARDNO", "IOMDATE", "IOSDATE", "IOTIME", "SETIOMODE"});
    std::vector<uint32_t> insertedAt; // candidate of each inserted row
    insert.setRowFailureHandler([&](int64_t row, const QString& error) {
        ++result.failed;
        --result.stored;
        if (result.failures.size() < kShownFailures) {
            const Candidate& c = candidates[insertedAt[static_cast<size_t>(row)]];
            result.failures << QString("سطر %1: %2").arg(request.rows[c.row].line).arg(error);
        }
    });
    db::RowWriter& rows = insert.rows();
    const int64_t total = static_cast<int64_t>(candidates.size());
    for (size_t i = 0; i < candidates.size(); ++i) {
        if (stop)
            return stopped();
        const Candidate& c = candidates[i];
        const LogPunch& row = request.rows[c.row];
        ++result.visited;
        if (c.minutes < 0) {
            ++result.failed;
            if (result.failures.size() < kShownFailures)
                result.failures << QString("سطر %1: ساعت تردد اشتباه است: %2")
                                       .arg(row.line)
                                       .arg(QString::fromStdString(EscapeForMessage(row.IOTIME)));
            continue;
        }
        // Stored and compared as HH:MM, so "8:04" and "08:04" are one punch.
        // The window is inclusive and clipped at 00:00 and 23:59.
        const int lo = std::max(c.minutes - window, 0);
        const int hi = std::min(c.minutes + window, 23 * 60 + 59);
        const uint64_t key = dayKey(c.card, c.date);
        std::vector<uint16_t>& times = stored[key];
        bool duplicate
            = std::any_of(times.begin(), times.end(), [&](uint16_t t) { return lo <= t && t <= hi; });
        if (!duplicate && !storedTexts.empty()) {
            if (const auto other = storedTexts.find(key); other != storedTexts.end()) {
                const std::string loText = minutesString(lo);
                const std::string hiText = minutesString(hi);
                duplicate = std::any_of(other->second.begin(), other->second.end(),
                    [&](const std::string& t) { return loText <= t && t <= hiText; });
            }
        }
        if (duplicate) {
            ++result.duplicates;
            continue;
        }
        insertedAt.push_back(static_cast<uint32_t>(i));
        ++result.stored;
        rows.text(row.CARDNO);
        rows.dateTime(DayNumberToDateTime(dayNumbers[c.date]) + c.minutes / 1440.0);
        rows.text(dates.text(c.date));
        rows.text(minutesString(c.minutes));
        rows.integer(row.SETIOMODE);
        rows.endRow();
        times.push_back(static_cast<uint16_t>(c.minutes));
        if (progress && (i % 1000 == 0 || i + 1 == candidates.size()))
            progress(static_cast<int64_t>(i + 1), total);
    }
    insert.flush();

    if (ranged) {
        result.pass = RunLeaveMissionPass(db, request.from, request.to, stop, passProgress);
        result.passRan = true;
        if (result.pass.stopped)
            return stopped();
    }
    tx.commit();
    return result;
}

PassResult RunLeaveMissionPass(db::Database& db, const QString& from, const QString& to,
    const std::atomic<bool>& stop, const LoopProgress& progress)
{
    PassResult result;
    if (!CompleteDate(from) || !CompleteDate(to))
        return result;
    db::Transaction tx(db);
    db::TakeWorkLock(db, db::WorkLock::PunchImport);

    struct Person {
        int id;
        QString code;
    };
    std::vector<Person> persons;
    QHash<QString, size_t> byCode;
    {
        QSqlQuery q = db.prepare(
            "SELECT PERSONELSID, PERSONELSCODE, PERSONELSTARIKHTARK FROM IOPERSONELS ORDER BY PERSONELSID");
        db::Database::run(q);
        while (q.next()) {
            if (!db::StillEmployed(q.value(2)))
                continue;
            byCode.insert(q.value(1).toString(), persons.size());
            persons.push_back({q.value(0).toInt(), q.value(1).toString()});
        }
    }
    result.persons = static_cast<int>(persons.size());

    struct Punch {
        qint64 id;
        QString date;
        QString time;
        int mode;
    };
    std::vector<std::vector<Punch>> punches(persons.size());
    {
        QSqlQuery q = db.prepare(
            "SELECT FILERECORDID, CARDNO, IOSDATE, IOTIME, SETIOMODE FROM IOFILERECORD "
            "WHERE IOSDATE >= ? AND IOSDATE <= ? ORDER BY IOSDATE, IOMDATE, IOTIME, FILERECORDID");
        q.addBindValue(from);
        q.addBindValue(to);
        db::Database::run(q);
        while (q.next()) {
            const auto found = byCode.constFind(q.value(1).toString());
            if (found != byCode.constEnd())
                punches[*found].push_back({q.value(0).toLongLong(), q.value(2).toString(),
                    q.value(3).toString(), q.value(4).isNull() ? 0 : q.value(4).toInt()});
        }
    }

    // Records of kind 1 that are there already: whole days, and hourly ones by their start.
    QSet<QString> wholeDays[2];
    QSet<QString> hourly[2];
    const char* tables[2] = {"IOMORKHASI WHERE MORKHASIKINDID = 1", "IOMAMORYAT WHERE MAMORIYATKINDID = 1"};
    for (int kind = 0; kind < 2; ++kind) {
        QSqlQuery q
            = db.prepare(QString("SELECT PERSONELSID, MAMORYATFROMDATE, MAMORYATFROMH, IsHour FROM %1 "
                                 "AND MAMORYATFROMDATE >= ? AND MAMORYATFROMDATE <= ?")
                             .arg(tables[kind]));
        q.addBindValue(from);
        q.addBindValue(to);
        db::Database::run(q);
        while (q.next()) {
            const QString k = q.value(0).toString() + '|' + q.value(1).toString();
            if (!q.value(3).isNull() && q.value(3).toInt() == 1)
                hourly[kind].insert(k + '|' + q.value(2).toString());
            else
                wholeDays[kind].insert(k);
        }
    }

    const ShiftLookup shifts(db);
    db::BatchInsert leaves(db, "IOMORKHASI",
        {"PERSONELSID", "MORKHASIKINDID", "MAMORYATFROMDATE", "MAMORYATTODATE", "MAMORYATFROMH",
            "MAMORYATTOH", "Kasr", "IsHour", "AzDate", "ToDate"});
    db::BatchInsert missions(db, "IOMAMORYAT",
        {"PERSONELSID", "MAMORIYATKINDID", "MAMORYATFROMDATE", "MAMORYATTODATE", "MAMORYATFROMH",
            "MAMORYATTOH", "kasr", "IsHour", "AzDate", "ToDate"});
    std::vector<qint64> unmark;

    auto add = [&](int kind, const Person& p, const QString& date, const QString& fromTime,
                   const QString& toTime) {
        // A record that would end before it starts (no shift to close it) is not made.
        if (fromTime.isEmpty() || toTime <= fromTime)
            return;
        const QString k = QString::number(p.id) + '|' + date;
        if (wholeDays[kind].contains(k) || hourly[kind].contains(k + '|' + fromTime))
            return;
        hourly[kind].insert(k + '|' + fromTime);
        const QVariant day = db.dateTimeParam(DayNumberToDateTime(JalaliToDayNumber(date.toStdString())));
        const int kasr = BreakMinutes(shifts.find(p.id, date), fromTime, toTime);
        (kind == 0 ? leaves : missions).add({p.id, 1, date, date, fromTime, toTime, kasr, 1, day, day});
        ++(kind == 0 ? result.leaves : result.missions);
    };

    for (size_t i = 0; i < persons.size(); ++i) {
        if (stop) {
            result = PassResult{};
            result.stopped = true;
            return result; // the transaction (the import's, when joined) rolls back
        }
        const Person& p = persons[i];
        const auto& list = punches[i];
        for (size_t start = 0; start < list.size();) {
            size_t end = start;
            while (end < list.size() && list[end].date == list[start].date)
                ++end;
            QString rememberedDate;
            QString rememberedTime;
            bool leaveOpen = false;
            bool missionOpen = false;
            int n = 0;
            for (size_t k = start; k < end; ++k) {
                const Punch& punch = list[k];
                ++n;
                if (punch.mode == 1 || punch.mode == 2) {
                    const ShiftDay* shift = shifts.find(p.id, punch.date);
                    if (punch.mode == 1 && !shift)
                        continue; // stays marked
                    const QString shiftStart = ShiftPeriod(shift, punch.time).first;
                    if (n == 1 && punch.time > shiftStart) {
                        add(punch.mode == 1 ? 0 : 1, p, punch.date, shiftStart, punch.time);
                    } else {
                        rememberedDate = punch.date;
                        rememberedTime = punch.time;
                        (punch.mode == 1 ? leaveOpen : missionOpen) = true;
                    }
                    unmark.push_back(punch.id);
                } else {
                    if (leaveOpen && n > 1)
                        add(0, p, rememberedDate, rememberedTime, punch.time);
                    else if (missionOpen && n > 1)
                        add(1, p, rememberedDate, rememberedTime, punch.time);
                    leaveOpen = false;
                    missionOpen = false;
                }
            }
            // Still open at the end of the day: it lasts until the shift ends.
            if (missionOpen)
                add(1, p, rememberedDate, rememberedTime,
                    ShiftPeriod(shifts.find(p.id, rememberedDate), rememberedTime).second);
            if (leaveOpen)
                add(0, p, rememberedDate, rememberedTime,
                    ShiftPeriod(shifts.find(p.id, rememberedDate), rememberedTime).second);
            start = end;
        }
        if (progress && (i % 100 == 0 || i + 1 == persons.size()))
            progress(static_cast<int64_t>(i + 1), static_cast<int64_t>(persons.size()));
    }
    leaves.flush();
    missions.flush();
    for (size_t at = 0; at < unmark.size(); at += 500) {
        const size_t count = std::min<size_t>(500, unmark.size() - at);
        QSqlQuery q = db.prepare("UPDATE IOFILERECORD SET SETIOMODE = 0 WHERE FILERECORDID IN ("
            + QString("?, ").repeated(static_cast<int>(count) - 1) + "?)");
        for (size_t k = 0; k < count; ++k)
            q.addBindValue(unmark[at + k]);
        db::Database::run(q);
    }
    result.unmarked = static_cast<int>(unmark.size());
    tx.commit();
    return result;
}

} // namespace qelvan::punches
