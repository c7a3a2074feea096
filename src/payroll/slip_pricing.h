#pragma once

// The slip's arithmetic: what the stored amounts, coefficients, rates and
// attendance come to for each person, over inputs held in memory.

#include "core/money.h"
#include "payroll/payroll_texts.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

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
// names slip templates bind to (the detail dataset, payroll_report.h).
struct SlipDetail {
    int IOPERSONELSId = 0;
    Money Ezafat; // addition, as entered (0 for a deduction)
    Money Kosor; // deduction, as entered (0 for an addition)
    QString Name;
    ItemType Type = ItemType::Addition;
    Proportion NesbatKarkard = Proportion::Fixed;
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

// The slips of a period: one master per person who has at least one detail
// row (an amount, a coefficient of one, or a rate row), in the persons'
// order, and the detail rows of all of them, grouped by person in master
// order, each person's rows in the order of their sources (amounts, general
// coefficients, personal coefficients, overtime, holiday work, shortfall,
// mission).
struct SlipData {
    QList<SlipMaster> masters;
    QList<SlipDetail> details;

    // The detail rows of one person.
    QList<SlipDetail> detailsOf(int personId) const;
};

// What the slips of a period are priced from, as stored.
struct SlipInput {
    struct Person {
        int id = 0;
        QString code;
        QString firstName;
        QString lastName;
        QByteArray photo = {}; // read only when asked for
    };
    struct Item {
        QString name;
        ItemType type = ItemType::Addition;
    };
    struct Amount {
        int person = 0;
        int item = 0; // an item missing from `items` is not paid
        Money mablagh;
        Proportion proportion = Proportion::Fixed;
    };
    struct Coefficient {
        int person = 0; // 0: everyone's
        QString name;
        ItemType type = ItemType::Addition;
        int item = 0; // the item whose amount it is a share of
        Money percent; // 7 percent is 7.0000
    };
    // Per minute; a missing rate is 0.
    struct Rates {
        Money overtime = {};
        Money holiday = {};
        Money shortfall = {};
        Money mission = {};
        int rows = 1; // stored rows of the person; more than one stops the slips
    };
    // Minutes of the period; no row is no work.
    struct Attendance {
        long long working = 0;
        long long overtime = 0;
        long long holiday = 0;
        long long shortfall = 0;
        long long mission = 0;
        int daysWorked = 0;
    };

    QList<Person> persons; // in the order of the slips
    QHash<int, Item> items; // by key
    QList<Amount> amounts; // in stored order
    QList<Coefficient> coefficients; // in stored order, everyone's and personal
    QHash<int, Rates> rates; // by person
    QHash<int, Attendance> attendance; // by person
};

// Prices the slips. Money is exact: a percentage is applied to the
// ten-thousandth, rounded half away from zero; an hourly amount is
// multiplied by the minutes before the division by 60. Throws UserError,
// with kSeveralRatesMessage and the persons' codes and names, when someone
// has more than one rate row.
SlipData PriceSlips(const SlipInput& input);

} // namespace qelvan::payroll
