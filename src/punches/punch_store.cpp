#include "punches/punch_store.h"

#include "calendar/dz_jalali_calender.h"
#include "calendar/jalali_day_number.h"
#include "core/clock_time.h"
#include "db/batch_insert.h"
#include "db/database.h"
#include "db/employment.h"
#include "db/work_lock.h"
#include "punches/shift_lookup.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>

#include <algorithm>

namespace qelvan::punches {

namespace {

constexpr const char* kEmptyMask = "    /  /  ";
constexpr int kShownFailures = 5;

QString minutesText(int minutes)
{
    return QString::fromStdString(TimeText(minutes * kMinute));
}

std::optional<int> minutesOf(const QString& time)
{
    const auto t = ReadTimeStrict(time.toStdString());
    if (!t)
        return std::nullopt;
    return static_cast<int>(*t / kMinute);
}

QString key(const QString& card, const QString& date)
{
    return card + '|' + date;
}

} // namespace

bool CompleteDate(const QString& text)
{
    return !text.trimmed().isEmpty() && text != kEmptyMask;
}

StoreResult StorePunches(db::Database& db, const StoreRequest& request, const std::atomic<bool>& stop,
    const LoopProgress& progress, const LoopProgress& passProgress)
{
    StoreResult result;
    const bool ranged = CompleteDate(request.from) && CompleteDate(request.to);
    const int window = minutesOf(request.duplicateWindow).value_or(0);
    TDzJalaliCalender calendar;

    // The rows to visit, with the midnight rule applied.
    struct Candidate {
        const LogPunch* row;
        QString date;
        QString time;
    };
    std::vector<Candidate> candidates;
    candidates.reserve(request.rows.size());
    QString firstDate;
    QString lastDate;
    for (const LogPunch& row : request.rows) {
        QString date = QString::fromStdString(row.IOSDATE);
        if (ranged && (date < request.from || date > request.to))
            continue;
        QString time = QString::fromStdString(row.IOTIME);
        if (minutesOf(time) == 0) {
            time = "23:59";
            date = QString::fromStdString(calendar.JalaliAddDays(date.toStdString(), 1, "Sub"));
        }
        if (firstDate.isEmpty() || date < firstDate)
            firstDate = date;
        if (lastDate.isEmpty() || date > lastDate)
            lastDate = date;
        candidates.push_back({&row, date, time});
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

    // The stored punches of those days, read once.
    QHash<QString, QStringList> stored;
    if (!candidates.empty()) {
        QSet<QString> cards;
        for (const Candidate& c : candidates)
            cards.insert(QString::fromStdString(c.row->CARDNO));
        QSqlQuery q = db.prepare(
            "SELECT CARDNO, IOSDATE, IOTIME FROM IOFILERECORD WHERE IOSDATE >= ? AND IOSDATE <= ?");
        q.addBindValue(firstDate);
        q.addBindValue(lastDate);
        db::Database::run(q);
        while (q.next()) {
            const QString card = q.value(0).toString();
            if (cards.contains(card))
                stored[key(card, q.value(1).toString())] << q.value(2).toString();
        }
    }

    db::BatchInsert insert(db, "IOFILERECORD", {"CARDNO", "IOMDATE", "IOSDATE", "IOTIME", "SETIOMODE"});
    std::vector<int> insertedAt; // candidate of each inserted row
    insert.setRowFailureHandler([&](int64_t row, const QString& error) {
        ++result.failed;
        --result.stored;
        if (result.failures.size() < kShownFailures) {
            const Candidate& c = candidates[static_cast<size_t>(insertedAt[static_cast<size_t>(row)])];
            result.failures << QString("سطر %1: %2").arg(c.row->line).arg(error);
        }
    });
    const int64_t total = static_cast<int64_t>(candidates.size());
    for (size_t i = 0; i < candidates.size(); ++i) {
        if (stop)
            return stopped();
        const Candidate& c = candidates[i];
        ++result.visited;
        const QString card = QString::fromStdString(c.row->CARDNO);
        const auto minutes = minutesOf(c.time);
        if (!minutes) {
            ++result.failed;
            if (result.failures.size() < kShownFailures)
                result.failures << QString("سطر %1: ساعت تردد اشتباه است: %2")
                                       .arg(c.row->line)
                                       .arg(QString::fromStdString(EscapeForMessage(c.row->IOTIME)));
            continue;
        }
        // Stored and compared as HH:MM, so "8:04" and "08:04" are one punch.
        const QString time = minutesText(*minutes);
        // The window is inclusive and clipped at 00:00 and 23:59; texts compare as the stored column does.
        const QString lo = minutesText(std::max(*minutes - window, 0));
        const QString hi = minutesText(std::min(*minutes + window, 23 * 60 + 59));
        QStringList& times = stored[key(card, c.date)];
        if (std::any_of(times.begin(), times.end(), [&](const QString& t) { return lo <= t && t <= hi; })) {
            ++result.duplicates;
            continue;
        }
        const int32_t day = JalaliToDayNumber(c.date.toStdString());
        insertedAt.push_back(static_cast<int>(i));
        ++result.stored;
        insert.add({card, db.dateTimeParam(DayNumberToDateTime(day) + *minutes / 1440.0), c.date, time,
            c.row->SETIOMODE});
        times << time;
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
