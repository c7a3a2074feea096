#pragma once

#include <QList>
#include <QString>

namespace qelvan::shell::ui {

enum class FieldKind {
    Text,
    Integer,
    Bool, // stored 0 / 1
    Password, // not a column: an unbound box the service's checks read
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

// What a data-entry window shows of its service's rows.
struct FormDef {
    QString title; // the window caption
    QString listCaption = "ليست";
    QList<FieldDef> fields;
};

} // namespace qelvan::shell::ui
