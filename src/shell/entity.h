#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>

namespace qelvan::shell {

enum class FieldKind {
    Text,
    Integer,
    Bool, // stored 0 / 1
    Password, // not a column: an unbound box the window's checks read
    JalaliDate, // YYYY/MM/DD text
    Hidden, // a column kept with the row but not shown
};

struct FieldDef {
    QString column;
    QString caption;
    FieldKind kind = FieldKind::Text;
    bool inList = false; // shown in the list page
    int maxLength = 0;
};

// A row as the data-entry windows edit it: column (or unbound field) to value.
using Record = QVariantMap;

// What a data-entry window works on: one table, its key and its fields.
struct EntityDef {
    QString table;
    QString key; // the identity key column
    QString title; // the window caption
    QString listCaption = "ليست";
    QList<FieldDef> fields;
    QString orderBy; // column the list is ordered by; the key when empty

    QStringList columns() const; // bound fields only
};

} // namespace qelvan::shell
