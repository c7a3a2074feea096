#pragma once

#include "calc/work_selection.h"
#include "core/money.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace qelvan::db {
class Database;
}

namespace qelvan::payroll {

inline constexpr const char* kSeveralRatesMessage
    = "براي اين افراد بيش از يک رديف مبالغ اضافه کار و کسر کار ثبت شده است؛ فيش حقوقي محاسبه نشد تا "
      "مبالغ آنها دو بار حساب نشود. رديف هاي اضافي را حذف نماييد:";

// Names of the rows that price the attendance; the sheet has fixed columns
// of the same names.
inline constexpr const char* kOvertimeName = "اضافه کار";
inline constexpr const char* kHolidayWorkName = "تعطيل کار";
inline constexpr const char* kShortfallName = "کسر کار";
inline constexpr const char* kMissionName = "ماموريت";

// One item occurrence of one person's slip. Field names are the column
// names slip templates bind to (the detail dataset).
struct SlipDetail {
    int IOPERSONELSId = 0;
    Money Ezafat; // addition, as entered (0 for a deduction)
    Money Kosor; // deduction, as entered (0 for an addition)
    QString Name;
    int Type = 0; // 1 addition, 2 deduction
    int NesbatKarkard = 0; // 0 fixed, 1 per day worked, 2 per hour worked
    // Scaled by the attendance: empty for an unknown proportion mode (counts as 0).
    std::optional<Money> Ezafat_;
    std::optional<Money> Kosor_;
};

// One person's slip header (the master dataset): who, the attendance of the
// period in minutes, and the totals.
struct SlipMaster {
    int PERSONELSID = 0;
    QString PERSONELSCODE;
    QString PERSONELSFIRSTNAME;
    QString PERSONELSLASTNAMES;
    QByteArray PERSONELSAX; // photograph; read only when asked for
    long long Karkard = 0; // worked
    long long EzafeKar = 0; // overtime
    long long TatilKar = 0; // holiday work
    long long KasreKar = 0; // shortfall
    long long Mamoryat = 0; // mission
    int IsKarkard = 0; // days worked
    // Totals as entered (a daily wage counted once), as older templates print them.
    Money Ezafat;
    Money Kosor;
    Money Hoghogh; // Ezafat - Kosor
    // Totals of the scaled amounts: what the person is paid.
    Money Ezafat_;
    Money Kosor_;
    Money Hoghogh_; // Ezafat_ - Kosor_, the payable amount
};

// The slips of a period: one master per person of the selection who has at
// least one detail row (an amount, a coefficient of one, or a rate row), in
// personnel-code order, and the detail rows of all of them, grouped by
// person in master order, each person's rows in the order of their sources
// (amounts, general coefficients, personal coefficients, overtime, holiday
// work, shortfall, mission).
struct SlipData {
    QList<SlipMaster> masters;
    QList<SlipDetail> details;

    // The detail rows of one person.
    QList<SlipDetail> detailsOf(int personId) const;
};

struct SlipOptions {
    bool withPhotos = false;
};

// Computes the slips. Money is exact: a percentage is applied to the
// ten-thousandth, rounded half away from zero; an hourly amount is
// multiplied by the minutes before the division by 60. Throws UserError,
// with kSeveralRatesMessage and the persons' codes and names, when someone
// in the selection has more than one rate row.
SlipData ComputeSlips(
    db::Database& db, const calc::WorkSelection& selection, const SlipOptions& options = {});

// The rows under their column names, for a report template: money as plain
// decimal text, minutes as integers, an empty scaled amount as NULL.
QVariantMap FieldsOf(const SlipMaster& master);
QVariantMap FieldsOf(const SlipDetail& detail);

} // namespace qelvan::payroll
