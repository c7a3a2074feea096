#pragma once

#include "calc/work_selection.h"

#include <atomic>

#include <QStringList>

#include <memory>

namespace qelvan::db {
class Database;
class RowWriter;
} // namespace qelvan::db

namespace qelvan::calc {

// Fills the leave and mission summary columns of IOFILEREPORT for the days
// of the range and the scope's employees from the leave and mission records:
// the daily flags of entitled, sick and unpaid leave and of missions, and the
// hourly leave and mission durations. Rows outside the range and the scope
// keep what they hold. Runs inside the caller's transaction when there is one
// (a calculation run), else in its own. Returns false, having written nothing
// that outlives the transaction, when `stop` is set between its statements.
bool CalMorkhasiMamooriat(db::Database& db, const DayRange& days, const PersonScope& scope,
    const std::atomic<bool>* stop = nullptr);

// The same figures for rows written afresh: the summary columns are filled as
// each row is inserted, from the records of the range read once, instead of
// updating the rows afterwards.
class DaySummaries {
public:
    DaySummaries(db::Database& db, const DayRange& days, const PersonScope& scope);
    ~DaySummaries();
    DaySummaries(const DaySummaries&) = delete;
    DaySummaries& operator=(const DaySummaries&) = delete;

    // The summary columns, in the order write() gives them.
    static const QStringList& columns();
    // The summary of the person's row of `day` (its MDate), given the row's
    // entitled-leave and mission durations and hourly flags.
    void write(db::RowWriter& writer, int personId, double day, double hourlyLeave, int isHourlyLeave,
        double mission, int isHourlyMission) const;

private:
    struct Days;
    std::unique_ptr<Days> days_;
};

} // namespace qelvan::calc
