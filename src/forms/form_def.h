#pragma once

#include "services/lookups.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace qelvan::forms {

enum class FieldKind {
    Text,
    Integer,
    Bool, // stored 0 / 1
    Password, // not a column: an unbound box the service's checks read
    JalaliDate, // YYYY/MM/DD text
    Hidden, // a column kept with the row but not shown
    Lookup, // a key chosen by its text from another table
    Color, // a colour as the platform stores it: 0x00BBGGRR
    Memo, // several lines of text
    Options, // a number chosen from a fixed list: its position
    Money, // an amount: thousands separators in the list, none while editing
};

struct FieldDef {
    QString column;
    QString caption;
    FieldKind kind = FieldKind::Text;
    bool inList = false; // shown in the list page
    int maxLength = 0;
    services::Lookup lookup = {}; // for FieldKind::Lookup
    bool readOnlyOnEdit = false; // typed only for a new row (a key the user gives)
    QStringList options = {}; // for FieldKind::Options
    QString inputMask = {}; // of a typed box, as QLineEdit takes it
};

// What a data-entry window shows of its service's rows.
struct FormDef {
    QString title; // the window caption
    QString listCaption = "ليست";
    QList<FieldDef> fields;
};

} // namespace qelvan::forms
