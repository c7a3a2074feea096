#pragma once

#include "calc/engine/model.h"

#include <array>
#include <string>

namespace qelvan::calc {

// The values of one IOFILEREPORT row of a person and day. Durations, times
// and balances are milliseconds (stored as date-time values on the zero
// date); 0 is the zero value.
struct ResultRow {
    int PersonID = 0;
    std::string CardNo;
    std::string FullName;
    int32_t Day = 0; // the day number; MDate and Date are derived from it
    std::string Date;
    std::string DayName;
    std::array<Millis, 30> InOut{}; // In1, Out1, In2, Out2, ... In15, Out15
    std::string ShiftName;
    Millis ShiftLen = 0;
    Millis Hozor = 0, Working = 0, OverTimeFirst = 0, OverTimeLast = 0, OverTimeAll = 0, Delay = 0, Hurry = 0,
           UnderTimeAll = 0;
    std::string Flag;
    int DayType = 0;
    Millis Morakhasi = 0, Mamoryat = 0, MorEstehgagi = 0, MorEstelaji = 0, MorBiHoghogh = 0;
    Millis MorEstehgagiMande = 0, MorEstelajiMande = 0, MorBiHoghoghMande = 0;
    Millis MorEstehgagiMandeFinal = 0, MorEstelajiMandeFinal = 0, MorBiHoghoghMandeFinal = 0;
    Millis MorakhasiLeft = 0;
    Millis OverTimeHoliday = 0;
    int IsGhayeb = 0;
    int IsKarkard = 0;
    int IsHourMorkhasi = 0;
    int IsHourMamoriat = 0;
    std::string MorkhasiName;
    std::string MamoriatName;
};

ResultRow MakeResultRow(const TPersonRec& person, const TIODates& day);

} // namespace qelvan::calc
