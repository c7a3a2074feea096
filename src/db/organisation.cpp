/*
 * Reads the working-day length from the organisation profile row with the lowest id, writes
 * "08:00" into that row when its TimeOfDay is blank, and parses the text into minutes. It throws
 * UserError when the text is not a duration.
 */
#include "db/organisation.h"

#include "core/clock_time.h"
#include "core/user_error.h"
#include "db/database.h"

#include <QSqlQuery>

namespace qelvan::db {

int MinutesPerWorkingDay(Database& db)
{
    QSqlQuery q = db.prepare("SELECT MOSHAKHASATSAZMANID, TimeOfDay FROM IOMOSHAKHASATSAZMAN ORDER BY "
                             "MOSHAKHASATSAZMANID LIMIT 1");
    Database::run(q);
    // With no profile row there is nothing to update, so 480 minutes comes back directly.
    if (!q.next())
        return 8 * 60;
    const int id = q.value(0).toInt();
    QString text = q.value(1).toString().trimmed();
    if (text.isEmpty()) {
        text = kDefaultDayLength;
        QSqlQuery update
            = db.prepare("UPDATE IOMOSHAKHASATSAZMAN SET TimeOfDay = ? WHERE MOSHAKHASATSAZMANID = ?");
        update.addBindValue(text);
        update.addBindValue(id);
        Database::run(update);
    }
    const auto minutes = ReadDurationMinutes(text.toStdString());
    if (!minutes)
        throw UserError("طول روز کاري سازمان اشتباه است", text.toStdString());
    return *minutes;
}

} // namespace qelvan::db
