#pragma once

#include <QList>
#include <QString>
#include <QVariant>

namespace qelvan::db {
class Database;
}

namespace qelvan::services {

// Where a look-up box takes its choices: a table's key and shown text.
struct Lookup {
    QString table;
    QString key;
    QString text;
    QString orderBy; // the text when empty

    bool isSet() const { return !table.isEmpty(); }
};

struct Choice {
    QVariant id;
    QString text;
};

// The choices of a look-up, in order.
QList<Choice> LoadChoices(db::Database& db, const Lookup& lookup);

} // namespace qelvan::services
