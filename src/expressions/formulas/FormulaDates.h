#pragma once

#include <cstdint>

#include "core/XVariant.h"

namespace ywx::formulas {

// The calendar that the date functions of formulas count in: the proleptic Gregorian calendar
// over OLE dates (days since 30 December 1899, the fraction the time of day; before that day
// the whole part counts back while the time still counts forward, so -1.25 is 29 December 1899,
// 06:00).

bool IsLeapYear(int64_t year);
// The length of the month; -1 for a month outside 1 to 12.
int DaysInMonth(int64_t year, int month);
// A day past the end of its month moves into the next month (December into January of the next
// year) by the month's length.
void NormalizeDayOfMonth(int64_t& year, int& month, int& day);

// A date split into its calendar day and its time of day in seconds.
struct SDateParts {
    int64_t year = 0;
    int month = 0;
    int day = 0;
    int64_t seconds = 0;  // 0 to 86399
};

// Whether the date is a number the calendar can place (not a NaN, not beyond a billion days).
bool IsCountableDate(double date);
// The date's parts, its time rounded to the second; false for a date the calendar cannot place.
bool SplitDate(double date, SDateParts& out);
double JoinDate(const SDateParts& parts);
// The day number of the date's calendar day (0 for 30 December 1899, negative before it) and
// the time of day as a fraction from 0 up to 1.
void DayAndTime(double date, int64_t& day, double& time);
// The date moved by whole days, its time of day kept, across 30 December 1899 too.
double AddDays(double date, int64_t days);
// The date moved back by whole days.
void SubtractDays(double& date, int64_t days);
// The calendar parts of a date; -1 for a date the calendar cannot place.
int DayOfDate(double date);
int MonthOfDate(double date);
int YearOfDate(double date);

// A span of the kind with every count 0: anchored at start with n days, or floating over n
// years, months or days.
SDateSpan MakeSpan(int8_t kind, int32_t n, double start);

// The number of years, with its fraction, that n days make from the date.
double YearsFromDate(double date, int64_t days);

}  // namespace ywx::formulas
