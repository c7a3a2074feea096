#pragma once

#include "db/database.h"

#include <QVariant>

namespace qelvan::db {

// The one rule for an active employee: one whose leaving date
// (PERSONELSTARIKHTARK) is empty, NULL or blanks only. The IsActive column
// is a separate switch of the employee record, read where it is named.
inline bool StillEmployed(const QVariant& leavingDate)
{
    return IsBlank(leavingDate);
}

} // namespace qelvan::db
