/*
 * Selects the look-up's key and text columns, ordered by orderBy or else by the text column, and
 * returns each row as an id and its shown text.
 */
#include "services/lookups.h"

#include "db/database.h"

#include <QSqlQuery>

namespace qelvan::services {

QList<Choice> LoadChoices(db::Database& db, const Lookup& lookup)
{
    QSqlQuery q = db.prepare("SELECT " + lookup.key + ", " + lookup.text + " FROM " + lookup.table
        + " ORDER BY " + (lookup.orderBy.isEmpty() ? lookup.text : lookup.orderBy));
    db::Database::run(q);
    QList<Choice> choices;
    while (q.next())
        choices << Choice{q.value(0), q.value(1).toString()};
    return choices;
}

} // namespace qelvan::services
