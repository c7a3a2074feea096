#pragma once

#include <QList>
#include <QString>

#include <cstdint>

namespace qelvan::db {
class Database;
}

namespace qelvan::masterdata {

struct OfficialHoliday {
    int32_t day = 0; // Jalali day number
    QString name;
    bool estimated = false; // a lunar date: the Islamic calendar's estimate
};

// The official holidays of a Jalali year, in date order: the solar ones on
// their fixed dates, and the lunar ones converted through ICU's Islamic
// calendar (the astronomical one; the country's own sighting may differ by a
// day, so these are estimates). A lunar date may fall twice in one solar year.
QList<OfficialHoliday> OfficialHolidays(int year);

struct MarkedHolidays {
    int solar = 0;
    int estimated = 0;
};

// Marks the official holidays of the calendar's year: solar dates get the
// official holiday kind, lunar ones its estimated twin, for the clerk to
// confirm or move in the month view. Only days still of a generated kind
// (ordinary, Thursday, Friday) change: a day the clerk set stays. Adds the two
// kinds when missing and refuses when either is taken by a working kind.
MarkedHolidays MarkOfficialHolidays(db::Database& db, int calendarId);

} // namespace qelvan::masterdata
