/*
 * Wraps an ICU Calendar set to the Persian calendar in UTC, used as an independent reference. It
 * converts between day counts since 1899-12-30 and Jalali year, month and day. The two methods
 * share one calendar object, so toDays clears it before setting fields.
 */
#pragma once

// ICU's Persian calendar as an outside reference for the Jalali engines.

#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <cmath>
#include <memory>
#include <stdexcept>

namespace qelvan::testing {

struct IcuJalali {
    int year = 0;
    int month = 0;
    int day = 0;
};

class IcuPersianCalendar {
public:
    IcuPersianCalendar()
    {
        UErrorCode status = U_ZERO_ERROR;
        calendar_.reset(icu::Calendar::createInstance(
            icu::TimeZone::createTimeZone("UTC"), icu::Locale("en_US@calendar=persian"), status));
        if (U_FAILURE(status) || !calendar_)
            throw std::runtime_error("ICU Persian calendar unavailable");
    }

    // Days since 1899-12-30 to a Jalali date.
    IcuJalali fromDays(int64_t days)
    {
        UErrorCode status = U_ZERO_ERROR;
        // The day count minus 25569 gives days since 1970, times the milliseconds in a day; 25569
        // gives 0, which is 1970-01-01 UTC.
        calendar_->setTime(static_cast<UDate>(days - kUnixEpochDays) * 86'400'000.0, status);
        IcuJalali r;
        r.year = calendar_->get(UCAL_EXTENDED_YEAR, status);
        // ICU counts months from 0, so 1 is added to match Jalali month numbers.
        r.month = calendar_->get(UCAL_MONTH, status) + 1;
        r.day = calendar_->get(UCAL_DATE, status);
        if (U_FAILURE(status))
            throw std::runtime_error("ICU conversion failed");
        return r;
    }

    // A Jalali date to days since 1899-12-30.
    int64_t toDays(int year, int month, int day)
    {
        UErrorCode status = U_ZERO_ERROR;
        // Clears values left by an earlier call, so the time of day starts at midnight.
        calendar_->clear();
        calendar_->set(UCAL_EXTENDED_YEAR, year);
        calendar_->set(UCAL_MONTH, month - 1);
        calendar_->set(UCAL_DATE, day);
        const UDate ms = calendar_->getTime(status);
        if (U_FAILURE(status))
            throw std::runtime_error("ICU conversion failed");
        // floor rounds dates before 1970 (negative milliseconds) down to their own day.
        return static_cast<int64_t>(std::floor(ms / 86'400'000.0)) + kUnixEpochDays;
    }

private:
    static constexpr int64_t kUnixEpochDays = 25'569; // 1970-01-01 counted from 1899-12-30
    std::unique_ptr<icu::Calendar> calendar_;
};

} // namespace qelvan::testing
