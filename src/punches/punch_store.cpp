/*
 * Stores imported punches in IOFILERECORD and then turns leave and mission punches into hourly
 * records. StorePunches keeps only the punches in the range and applies the midnight rule. It
 * numbers cards and days, reads the stored punches of the run's days once, and queues each new
 * punch for a batch insert. Each queued time is added to the in-memory set, so later punches of
 * the same file are checked against it too. RunLeaveMissionPass reads the active employees, their
 * punches and the existing kind-1 records. It walks each person's day, adds leave and mission
 * rows, and resets the punches it used to kind 0. Both functions run under the PunchImport lock,
 * and nothing is kept unless the transaction commits.
 */
#include "punches/punch_store.h"

#include "calendar/jalali_day_number.h"
#include "core/clock_time.h"
#include "core/user_error.h"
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

// Only the first five reasons are listed. The failed count still includes every failure.
constexpr int kShownFailures = 5;
// The last minute of a day is the upper bound both for the window and for any time that is stored.
constexpr int kLastMinute = kMinutesPerDay - 1;

// Interns cards as small numbers, so a punch's key is one integer.
class Interned {
public:
    // try_emplace never overwrites, so a card seen before gets its first number back. Numbers are
    // dense from 0, in order of first appearance.
    uint32_t add(std::string_view text)
    {
        return ids_.try_emplace(std::string(text), static_cast<uint32_t>(ids_.size())).first->second;
    }
    // Does not add. Stored rows whose card is not in this run find nothing and are skipped.
    std::optional<uint32_t> find(std::string_view text) const
    {
        const auto at = ids_.find(std::string(text));
        if (at == ids_.end())
            return std::nullopt;
        return at->second;
    }

private:
    std::unordered_map<std::string, uint32_t> ids_;
};

// The days of a run as small numbers, each with its text as IOSDATE holds it.
class Days {
public:
    // Returning the last id early skips the hash lookup for a run of punches on one day. Ids
    // follow first appearance, not day order.
    uint32_t add(int32_t day)
    {
        if (!days_.empty() && days_[last_] == day)
            return last_; // punches come day after day
        const auto [at, added] = ids_.try_emplace(day, static_cast<uint32_t>(days_.size()));
        if (added)
            days_.push_back(day);
        last_ = at->second;
        return last_;
    }
    int32_t day(uint32_t id) const { return days_[id]; }
    size_t size() const { return days_.size(); }

private:
    std::unordered_map<int32_t, uint32_t> ids_;
    std::vector<int32_t> days_;
    uint32_t last_ = 0;
};

// The card goes in the high 32 bits and the day id in the low 32. For example, card 3 and day 5
// give 0x0000000300000005, so every pair gets its own key.
uint64_t dayKey(uint32_t card, uint32_t date)
{
    return (static_cast<uint64_t>(card) << 32) | date;
}

// HH:MM of whole minutes in [0, 23:59]: a stored time in this form compares
// as its minutes do.
std::optional<int> canonicalMinutes(std::string_view t)
{
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    // Exactly five characters in the form HH:MM are accepted. Forms such as "7:05" or "07:05:00"
    // return nothing, and the caller keeps them as text.
    if (t.size() != 5 || t[2] != ':' || !digit(t[0]) || !digit(t[1]) || !digit(t[3]) || !digit(t[4]))
        return std::nullopt;
    const int hour = (t[0] - '0') * 10 + (t[1] - '0');
    const int minute = (t[3] - '0') * 10 + (t[4] - '0');
    if (hour > 23 || minute > 59)
        return std::nullopt;
    // "08:30" gives 8 * 60 + 30 = 510.
    return hour * 60 + minute;
}

// This is the text written to IOTIME. It also gives the bounds that stored times kept as text are
// compared with.
std::string minutesString(int minutes)
{
    return TimeText(minutes * kMinute);
}

// Seconds are checked here, but only the minute is stored.
bool validTime(const Punch& p)
{
    return p.minute >= 0 && p.minute < kMinutesPerDay && p.second >= 0 && p.second < 60;
}

} // namespace

// The length and colon checks require the HH:MM shape before parsing. A value that is not a whole
// number of minutes is refused. For example, "00:01" gives 1.
std::optional<int> ReadDuplicateWindow(std::string_view text)
{
    if (text.size() != 5 || text[2] != ':')
        return std::nullopt;
    const auto t = ReadTimeStrict(text);
    if (!t || *t % kMinute != 0)
        return std::nullopt;
    return static_cast<int>(*t / kMinute);
}

StoreResult StorePunches(db::Database& db, const StoreRequest& request, const std::atomic<bool>& stop,
    const LoopProgress& progress, const LoopProgress& passProgress)
{
    StoreResult result;
    const int window = request.duplicateWindow;
    // A request can carry any number, so the range is checked here, before any lock or read.
    if (window < 0 || window > kLastMinute)
        throw UserError(kWrongDuplicateWindowMessage, std::to_string(window) + " minutes");
    const std::optional<calc::DayRange>& range = request.range;

    // The punches to visit, with the midnight rule applied; cards and days as
    // small numbers.
    struct Candidate {
        uint32_t row; // in request.punches
        uint32_t card;
        uint32_t date;
        int minutes; // -1: not a time
    };
    Interned cards;
    Days dates;
    std::vector<Candidate> candidates;
    candidates.reserve(request.punches.size());
    for (size_t r = 0; r < request.punches.size(); ++r) {
        const Punch& p = request.punches[r];
        // The range is tested on the punch's own day, before the midnight move. So 00:00 on the
        // range's first day is stored as 23:59 of the day before the range.
        if (range && (p.day < range->first || p.day > range->last))
            continue;
        // A bad time keeps -1 and stays a candidate, so it is counted as a failure with its line
        // number.
        int minutes = validTime(p) ? p.minute : -1;
        int32_t day = p.day;
        // Any punch in minute 0 moves, whatever its seconds. For example, day D at 00:00 becomes
        // day D-1 at 1439.
        if (minutes == 0) {
            minutes = kLastMinute;
            --day;
        }
        candidates.push_back({static_cast<uint32_t>(r), cards.add(p.card), dates.add(day), minutes});
    }
    // Each day's text once, as IOSDATE stores it; stored rows are found by it.
    std::vector<std::string> dayTexts(dates.size());
    std::unordered_map<std::string, uint32_t> dateOfText;
    int32_t firstDay = 0;
    int32_t lastDay = 0;
    // Day ids are not in date order, so the first and last days are found by min and max.
    for (uint32_t d = 0; d < dates.size(); ++d) {
        dayTexts[d] = DayNumberToJalali(dates.day(d));
        dateOfText.emplace(dayTexts[d], d);
        firstDay = d == 0 ? dates.day(d) : std::min(firstDay, dates.day(d));
        lastDay = d == 0 ? dates.day(d) : std::max(lastDay, dates.day(d));
    }

    // The store and the leave-and-mission pass are one transaction: a stop, a
    // failure or a kill anywhere keeps nothing of this import. The lock comes
    // before the duplicate check reads, so another import of the same rows
    // waits for this one and then finds them stored.
    db::Transaction tx(db);
    db::TakeWorkLock(db, db::WorkLock::PunchImport);
    // Returning here, before tx.commit(), keeps nothing. The counts are cleared so the caller sees
    // stored as 0.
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
        // The bounds are compared as IOSDATE text. Rows of cards or days not in this run are then
        // dropped by the two lookups below.
        const auto q = db.dialect().rowReader(db.sql(),
            "SELECT CARDNO, IOSDATE, IOTIME FROM IOFILERECORD WHERE IOSDATE >= ? AND IOSDATE <= ?",
            {QString::fromStdString(DayNumberToJalali(firstDay)),
                QString::fromStdString(DayNumberToJalali(lastDay))});
        while (q->next()) {
            const auto card = cards.find(q->text(0));
            if (!card)
                continue;
            const auto date = dateOfText.find(std::string(q->text(1)));
            if (date == dateOfText.end())
                continue;
            const uint64_t key = dayKey(*card, date->second);
            // Canonical times are kept as minutes. Any other form keeps its text and is compared
            // as text.
            if (const auto m = canonicalMinutes(q->text(2)))
                stored[key].push_back(static_cast<uint16_t>(*m));
            else
                storedTexts[key].push_back(q->string(2));
        }
    }
    // The column order must match the order of the rows.* calls below.
    db::BatchInsert insert(db, "IOFILERECORD", {"CARDNO", "IOMDATE", "IOSDATE", "IOTIME", "SETIOMODE"});
    std::vector<uint32_t> insertedAt; // candidate of each inserted row
    // row counts the rows actually queued, and insertedAt maps it back to a candidate and then to
    // the file line. stored was already counted when the row was queued, so a failed row takes it
    // back.
    insert.setRowFailureHandler([&](int64_t row, const QString& error) {
        ++result.failed;
        --result.stored;
        if (result.failures.size() < kShownFailures) {
            const Candidate& c = candidates[insertedAt[static_cast<size_t>(row)]];
            result.failures << QString("سطر %1: %2").arg(request.punches[c.row].line).arg(error);
        }
    });
    db::RowWriter& rows = insert.rows();
    const int64_t total = static_cast<int64_t>(candidates.size());
    for (size_t i = 0; i < candidates.size(); ++i) {
        // Checked before each punch, so a stop keeps nothing, even rows that were already queued.
        if (stop)
            return stopped();
        const Candidate& c = candidates[i];
        const Punch& punch = request.punches[c.row];
        ++result.visited;
        if (c.minutes < 0) {
            ++result.failed;
            if (result.failures.size() < kShownFailures)
                result.failures << QString("سطر %1: ساعت تردد اشتباه است").arg(punch.line);
            continue;
        }
        // Stored and compared in whole minutes: the seconds of a punch are
        // not kept. The window is inclusive and clipped at 00:00 and 23:59.
        const int lo = std::max(c.minutes - window, 0);
        const int hi = std::min(c.minutes + window, kLastMinute);
        const uint64_t key = dayKey(c.card, c.date);
        // operator[] creates the list if it is missing, so the punch stored below is there for
        // later candidates of the same card and day.
        std::vector<uint16_t>& times = stored[key];
        bool duplicate
            = std::any_of(times.begin(), times.end(), [&](uint16_t t) { return lo <= t && t <= hi; });
        // Text is compared only when the minutes found no match, and only if some stored time was
        // not canonical.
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
        rows.text(punch.card);
        // IOMDATE is the day's date plus the time as a fraction of a day. For example, 510 minutes
        // adds 510 / 1440 ≈ 0.354.
        rows.dateTime(DayNumberToDateTime(dates.day(c.date)) + c.minutes / 1440.0);
        rows.text(dayTexts[c.date]);
        rows.text(minutesString(c.minutes));
        rows.integer(StoredKind(punch.kind));
        rows.endRow();
        times.push_back(static_cast<uint16_t>(c.minutes));
        if (progress && (i % 1000 == 0 || i + 1 == candidates.size()))
            progress(static_cast<int64_t>(i + 1), total);
    }
    // Sends the rows still queued. Their failures reach the handler above.
    insert.flush();

    // The pass joins this transaction, so a stop inside it also throws away the stored punches.
    if (range) {
        result.pass = RunLeaveMissionPass(db, *range, stop, passProgress);
        result.passRan = true;
        if (result.pass.stopped)
            return stopped();
    }
    tx.commit();
    return result;
}

PassResult RunLeaveMissionPass(db::Database& db, const calc::DayRange& range, const std::atomic<bool>& stop,
    const LoopProgress& progress)
{
    PassResult result;
    const QString from = range.firstText();
    const QString to = range.lastText();
    // When called from StorePunches, this joins the import's transaction and lock.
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
            // Only employees still employed take part. If a code appears twice, the later person
            // takes its punches, because QHash::insert replaces.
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
    // There is one list per person. Each list is in the query's order of date, IOMDATE, time and
    // id, which the day walk below relies on.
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
    // Index 0 is the leave table and index 1 is the mission table. The query below appends its own
    // conditions to each WHERE clause. Keys are "id|date" for whole days and "id|date|start" for
    // hourly records.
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

    // Times are compared as text. An empty start, or an end not after the start, makes no record.
    // An existing whole-day record or the same start also makes none. The new start is remembered,
    // so a repeat in this run is skipped too.
    auto add = [&](int kind, const Person& p, const QString& date, const QString& fromTime,
                   const QString& toTime) {
        // A record that would end before it starts (no shift to close it) is not made.
        if (fromTime.isEmpty() || toTime <= fromTime)
            return;
        const QString k = QString::number(p.id) + '|' + date;
        if (wholeDays[kind].contains(k) || hourly[kind].contains(k + '|' + fromTime))
            return;
        hourly[kind].insert(k + '|' + fromTime);
        // AzDate and ToDate both hold the day as a date value. Kasr is the part of the span that
        // falls in the shift's break.
        const QVariant day = db.dateTimeParam(DayNumberToDateTime(JalaliToDayNumber(date.toStdString())));
        const int kasr = BreakMinutes(shifts.find(p.id, date), fromTime, toTime);
        (kind == 0 ? leaves : missions).add({p.id, 1, date, date, fromTime, toTime, kasr, 1, day, day});
        ++(kind == 0 ? result.leaves : result.missions);
    };

    for (size_t i = 0; i < persons.size(); ++i) {
        // Returning before tx.commit() keeps nothing of the pass.
        if (stop) {
            result = PassResult{};
            result.stopped = true;
            return result; // the transaction (the import's, when joined) rolls back
        }
        const Person& p = persons[i];
        const auto& list = punches[i];
        // start..end covers one day of this person's punches.
        for (size_t start = 0; start < list.size();) {
            size_t end = start;
            while (end < list.size() && list[end].date == list[start].date)
                ++end;
            QString rememberedDate;
            QString rememberedTime;
            bool leaveOpen = false;
            bool missionOpen = false;
            // n is the 1-based position of the punch within its day.
            int n = 0;
            for (size_t k = start; k < end; ++k) {
                const Punch& punch = list[k];
                ++n;
                // Kind 1 marks leave and kind 2 marks mission. A leave with no shift is left
                // untouched. A mission with no shift goes on with ShiftPeriod's "00:00" start.
                if (punch.mode == 1 || punch.mode == 2) {
                    const ShiftDay* shift = shifts.find(p.id, punch.date);
                    if (punch.mode == 1 && !shift)
                        continue; // stays marked
                    const QString shiftStart = ShiftPeriod(shift, punch.time).first;
                    // The first punch of the day coming after the shift start means the time from
                    // the shift start to the punch is leave or mission. For example, a shift at
                    // 07:30 and a mission punch at 09:00 give a mission from 07:30 to 09:00.
                    if (n == 1 && punch.time > shiftStart) {
                        add(punch.mode == 1 ? 0 : 1, p, punch.date, shiftStart, punch.time);
                    } else {
                        rememberedDate = punch.date;
                        rememberedTime = punch.time;
                        (punch.mode == 1 ? leaveOpen : missionOpen) = true;
                    }
                    // The punch goes back to kind 0 whether its record was made now or stays open.
                    unmark.push_back(punch.id);
                } else {
                    // The next ordinary punch closes an open leave, or else an open mission, and
                    // both flags are cleared.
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
            // The span ends at the shift's end. With no shift, the end is "00:00", which add
            // refuses.
            if (leaveOpen)
                add(0, p, rememberedDate, rememberedTime,
                    ShiftPeriod(shifts.find(p.id, rememberedDate), rememberedTime).second);
            start = end;
        }
        // Progress is reported every 100 people and for the last one.
        if (progress && (i % 100 == 0 || i + 1 == persons.size()))
            progress(static_cast<int64_t>(i + 1), static_cast<int64_t>(persons.size()));
    }
    // The records are written before the punches are reset.
    leaves.flush();
    missions.flush();
    // The ids go in groups of 500. For example, 3 ids give "IN (?, ?, ?)".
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
