#pragma once

#include <QVariant>

namespace qelvan::db {

// NULL as Qt's drivers see it: a null variant or a null string, byte array
// or date inside one.
bool IsNullValue(const QVariant& v);

// How Qt's drivers bind a value: the native type it goes in as.
enum class ValueKind { Null, Integer, Real, Text, Bytes, DateTime, Date, Time };
ValueKind KindOf(const QVariant& v);

} // namespace qelvan::db
