#include "expressions/formulas/FormulaDates.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ywx::formulas {

namespace {

constexpr int64_t kSecondsPerDay = 86400;
constexpr int kMonthsPerYear = 12;
constexpr int kDaysInShortYear = 365;
// Dates further than this from 30 December 1899 are no dates: the day counts below stay far
// from any overflow.
constexpr double kLargestDateDays = 1e9;

// Days from 1 January 1970 of a civil date, and back (the usual era arithmetic of the proleptic
// Gregorian calendar, 400 years to an era).
int64_t DaysFromCivil(int64_t year, int month, int day)
{
    constexpr int64_t kDaysPerEra = 146097;
    constexpr int64_t kYearsPerEra = 400;
    constexpr int64_t kEpochShift = 719468;
    year -= month <= 2 ? 1 : 0;
    const int64_t era = (year >= 0 ? year : year - (kYearsPerEra - 1)) / kYearsPerEra;
    const int64_t yearOfEra = year - era * kYearsPerEra;
    const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * kDaysPerEra + dayOfEra - kEpochShift;
}

void CivilFromDays(int64_t days, int64_t& year, int& month, int& day)
{
    constexpr int64_t kDaysPerEra = 146097;
    constexpr int64_t kYearsPerEra = 400;
    constexpr int64_t kEpochShift = 719468;
    days += kEpochShift;
    const int64_t era = (days >= 0 ? days : days - (kDaysPerEra - 1)) / kDaysPerEra;
    const int64_t dayOfEra = days - era * kDaysPerEra;
    const int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t monthIndex = (5 * dayOfYear + 2) / 153;
    day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    year = yearOfEra + era * kYearsPerEra + (month <= 2 ? 1 : 0);
}

// The day number of 30 December 1899 among the days from 1 January 1970.
int64_t OleEpochDays()
{
    static const int64_t epoch = DaysFromCivil(1899, 12, 30);
    return epoch;
}

}  // namespace

bool IsLeapYear(int64_t year)
{
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int DaysInMonth(int64_t year, int month)
{
    static constexpr int kLengths[kMonthsPerYear] = {31, 28, 31, 30, 31, 30,
                                                     31, 31, 30, 31, 30, 31};
    if (month < 1 || month > kMonthsPerYear) {
        return -1;
    }
    return month == 2 && IsLeapYear(year) ? kLengths[1] + 1 : kLengths[month - 1];
}

void NormalizeDayOfMonth(int64_t& year, int& month, int& day)
{
    const int length = DaysInMonth(year, month);
    if (length <= 0 || day <= length) {
        return;
    }
    day -= length;
    if (month == kMonthsPerYear) {
        month = 1;
        ++year;
    } else {
        ++month;
    }
}

bool IsCountableDate(double date)
{
    return std::isfinite(date) && std::fabs(date) <= kLargestDateDays;
}

void DayAndTime(double date, int64_t& day, double& time)
{
    const double whole = std::trunc(date);
    day = static_cast<int64_t>(whole);
    time = std::fabs(date - whole);
}

bool SplitDate(double date, SDateParts& out)
{
    if (!IsCountableDate(date)) {
        return false;
    }
    int64_t day = 0;
    double time = 0;
    DayAndTime(date, day, time);
    int64_t seconds = std::llround(time * static_cast<double>(kSecondsPerDay));
    if (seconds >= kSecondsPerDay) {
        // A time that rounds up to midnight is the start of the next day.
        seconds -= kSecondsPerDay;
        ++day;
    }
    CivilFromDays(day + OleEpochDays(), out.year, out.month, out.day);
    out.seconds = seconds;
    return true;
}

double JoinDate(const SDateParts& parts)
{
    const int64_t day = DaysFromCivil(parts.year, parts.month, parts.day) - OleEpochDays();
    const double time = static_cast<double>(parts.seconds) / static_cast<double>(kSecondsPerDay);
    return day >= 0 ? static_cast<double>(day) + time : static_cast<double>(day) - time;
}

double AddDays(double date, int64_t days)
{
    if (!IsCountableDate(date)) {
        return date;
    }
    int64_t day = 0;
    double time = 0;
    DayAndTime(date, day, time);
    // Day numbers from a countable date stay far inside what a double holds exactly.
    const double moved = static_cast<double>(day) + static_cast<double>(days);
    return moved >= 0 ? moved + time : moved - time;
}

void SubtractDays(double& date, int64_t days)
{
    date = AddDays(date, -days);
}

int DayOfDate(double date)
{
    SDateParts parts;
    return SplitDate(date, parts) ? parts.day : -1;
}

int MonthOfDate(double date)
{
    SDateParts parts;
    return SplitDate(date, parts) ? parts.month : -1;
}

int YearOfDate(double date)
{
    SDateParts parts;
    if (!SplitDate(date, parts) || parts.year > std::numeric_limits<int>::max() ||
        parts.year < std::numeric_limits<int>::min()) {
        return -1;
    }
    return static_cast<int>(parts.year);
}

SDateSpan MakeSpan(int8_t kind, int32_t n, double start)
{
    SDateSpan span;
    span.spanKind = kind;
    switch (kind) {
        case kSpanAnchored:
            span.start = start;
            span.days = n;
            break;
        case kSpanYears:
            span.years = static_cast<int16_t>(std::clamp<int32_t>(
                n, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
            break;
        case kSpanMonths:
            span.months = static_cast<int8_t>(std::clamp<int32_t>(
                n, std::numeric_limits<int8_t>::min(), std::numeric_limits<int8_t>::max()));
            break;
        case kSpanDays:
            span.days = n;
            break;
        default:
            break;
    }
    return span;
}

double YearsFromDate(double date, int64_t days)
{
    constexpr int64_t kDaysPerEra = 146097;
    constexpr int64_t kYearsPerEra = 400;
    SDateParts parts;
    if (!SplitDate(date, parts) || days <= 0) {
        return 0;
    }
    // A year from an anniversary of the date holds the leap day of its own calendar year when
    // the date lies before March, else that of the next one; exactly a year counts as 1.
    const bool beforeMarch = parts.month < 3;
    const auto yearLength = [beforeMarch](int64_t year) {
        return kDaysInShortYear + (IsLeapYear(beforeMarch ? year : year + 1) ? 1 : 0);
    };
    int64_t year = parts.year;
    int64_t left = days;
    if (left > kDaysPerEra + kDaysInShortYear + 1) {
        // Any 400 years hold the same days; whole eras go at once.
        const int64_t eras = (left - kDaysInShortYear - 1) / kDaysPerEra;
        year += eras * kYearsPerEra;
        left -= eras * kDaysPerEra;
    }
    while (left > yearLength(year)) {
        left -= yearLength(year);
        ++year;
    }
    return static_cast<double>(year - parts.year) +
           static_cast<double>(left) / static_cast<double>(yearLength(year));
}

}  // namespace ywx::formulas
