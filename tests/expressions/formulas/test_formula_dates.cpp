// The calendar of the date functions: OLE dates on both sides of 30 December 1899, spans
// measured from their start or a reference date, and span arithmetic.

#include <gtest/gtest.h>

#include <cmath>

#include "expressions/formulas/FormulaDates.h"
#include "expressions/formulas/FormulaFunctions.h"

namespace {

using namespace ywx;
using namespace ywx::formulas;

double DateOf(int year, int month, int day)
{
    SDateParts parts;
    parts.year = year;
    parts.month = month;
    parts.day = day;
    return JoinDate(parts);
}

TEST(FormulaCalendar, MonthsAndLeapYears)
{
    EXPECT_TRUE(IsLeapYear(2000));
    EXPECT_FALSE(IsLeapYear(1900));
    EXPECT_TRUE(IsLeapYear(2024));
    EXPECT_EQ(DaysInMonth(2021, 2), 28);
    EXPECT_EQ(DaysInMonth(2020, 2), 29);
    EXPECT_EQ(DaysInMonth(2021, 12), 31);
    EXPECT_EQ(DaysInMonth(2021, 13), -1);
    EXPECT_EQ(DaysInMonth(2021, 0), -1);

    int64_t year = 2021;
    int month = 2;
    int day = 31;
    NormalizeDayOfMonth(year, month, day);
    EXPECT_EQ(month, 3);
    EXPECT_EQ(day, 3);
    year = 2021;
    month = 12;
    day = 32;
    NormalizeDayOfMonth(year, month, day);
    EXPECT_EQ(year, 2022);
    EXPECT_EQ(month, 1);
    EXPECT_EQ(day, 1);
}

TEST(FormulaCalendar, DatesBeforeTheEpochCountTheirTimeForward)
{
    EXPECT_EQ(DateOf(1899, 12, 30), 0.0);
    EXPECT_EQ(DateOf(2021, 1, 31), 44227.0);
    // -1.25 is 29 December 1899, 06:00.
    EXPECT_EQ(DayOfDate(-1.25), 29);
    EXPECT_EQ(MonthOfDate(-1.25), 12);
    EXPECT_EQ(YearOfDate(-1.25), 1899);
    // Two days later is 31 December 1899, 06:00: the time is kept across the epoch.
    EXPECT_EQ(AddDays(-1.25, 2), 1.25);
    EXPECT_EQ(AddDays(1.25, -2), -1.25);
    double date = 0.5;
    SubtractDays(date, 1);
    EXPECT_EQ(date, -1.5);
    // What the calendar cannot place gives -1.
    EXPECT_EQ(DayOfDate(std::nan("")), -1);
    EXPECT_EQ(YearOfDate(1e300), -1);
}

TEST(FormulaCalendar, SpanDaysMovesByYearsMonthsAndDays)
{
    const double jan31 = DateOf(2021, 1, 31);
    // One month from 31 January rolls past February's end: 3 March.
    EXPECT_EQ(CFun::SpanDays(MakeSpan(kSpanMonths, 1, 0), jan31), 31);
    EXPECT_EQ(jan31 + CFun::SpanDays(MakeSpan(kSpanMonths, 1, 0), jan31), DateOf(2021, 3, 3));
    // An anchored span measures from its own start, whatever the reference.
    EXPECT_EQ(CFun::SpanDays(MakeSpan(kSpanAnchored, 12, jan31), 0), 12);
    EXPECT_EQ(CFun::SpanDays(MakeSpan(kSpanYears, 1, 0), DateOf(2020, 2, 29)), 366);
    EXPECT_EQ(CFun::SpanDays(MakeSpan(kSpanMonths, -1, 0), DateOf(2021, 3, 31)), -28);
    SDateSpan span = MakeSpan(kSpanMonths, 14, 0);
    span.days = 2;
    EXPECT_EQ(CFun::SpanDays(span, DateOf(2021, 1, 1)), DateOf(2022, 3, 3) - DateOf(2021, 1, 1));
}

TEST(FormulaCalendar, YearsAndMonthsOfSpans)
{
    // Exactly a year is 1, from a leap year or not, before March or after it.
    EXPECT_DOUBLE_EQ(YearsFromDate(DateOf(2019, 1, 1), 365), 1.0);
    EXPECT_DOUBLE_EQ(YearsFromDate(DateOf(2020, 1, 1), 366), 1.0);
    EXPECT_DOUBLE_EQ(YearsFromDate(DateOf(2019, 3, 1), 366), 1.0);
    EXPECT_DOUBLE_EQ(YearsFromDate(DateOf(2021, 1, 1), 0), 0.0);
    EXPECT_NEAR(YearsFromDate(DateOf(2021, 1, 1), 730 + 181), 2 + 181.0 / 365, 1e-12);
    // Whole eras at once give what the year-by-year count gives.
    EXPECT_DOUBLE_EQ(YearsFromDate(DateOf(2001, 1, 1), 146097 * 3 + 365), 1201.0);

    const double start = DateOf(2019, 1, 1);
    const SDateSpan year = MakeSpan(kSpanAnchored, 365, start);
    EXPECT_DOUBLE_EQ(CFun::SpanYears(year, 0), 1.0);
    EXPECT_DOUBLE_EQ(CFun::SpanMonths(year, 0), 12.0);
    const SDateSpan back = MakeSpan(kSpanAnchored, -365, DateOf(2020, 1, 1));
    EXPECT_DOUBLE_EQ(CFun::SpanYears(back, 0), -1.0);
    EXPECT_DOUBLE_EQ(CFun::SpanMonths(back, 0), -12.0);
    // Two months and the part of a month that the days make.
    const SDateSpan part = MakeSpan(kSpanAnchored, 59 + 15, DateOf(2021, 1, 1));
    EXPECT_NEAR(CFun::SpanMonths(part, 0), 2 + 15.0 / 31, 1e-12);
    // Nothing is nothing in every unit.
    const SDateSpan none = MakeSpan(kSpanAnchored, 0, start);
    EXPECT_EQ(CFun::SpanDays(none, 0), 0);
    EXPECT_EQ(CFun::SpanMonths(none, 0), 0.0);
    EXPECT_EQ(CFun::SpanYears(none, 0), 0.0);
}

TEST(FormulaCalendar, SpanArithmetic)
{
    SDateSpan span = MakeSpan(kSpanMonths, 12, 0);
    ASSERT_TRUE(CFun::AddSpans(span, MakeSpan(kSpanMonths, 1, 0)));
    EXPECT_EQ(span.years, 1);
    EXPECT_EQ(span.months, 1);
    ASSERT_TRUE(CFun::SubtractSpans(span, MakeSpan(kSpanMonths, 1, 0)));
    EXPECT_EQ(span.years, 0);
    EXPECT_EQ(span.months, 12);
    // A floating span added to an anchored one takes its start.
    SDateSpan floating = MakeSpan(kSpanDays, 3, 0);
    ASSERT_TRUE(CFun::AddSpans(floating, MakeSpan(kSpanAnchored, 4, 100)));
    EXPECT_EQ(floating.spanKind, kSpanAnchored);
    EXPECT_EQ(floating.start, 100);
    EXPECT_EQ(floating.days, 7);
    // A count that would leave its width is refused and changes nothing.
    SDateSpan big = MakeSpan(kSpanYears, 32767, 0);
    EXPECT_FALSE(CFun::AddSpans(big, MakeSpan(kSpanYears, 1, 0)));
    EXPECT_EQ(big.years, 32767);
}

TEST(FormulaCalendar, DateOperatorsOfTerms)
{
    const double jan31 = DateOf(2021, 1, 31);
    XVariant value = XVariant::InitTypedDouble(jan31, kVarDate);
    CFun::ApplyDateOperator(value, kOpAdd, XVariant::InitDateSpan(MakeSpan(kSpanMonths, 1, 0)));
    ASSERT_EQ(value.Kind(), kVarDate);
    EXPECT_EQ(value.GetDouble(), DateOf(2021, 3, 3));
    CFun::ApplyDateOperator(value, kOpSubtract,
                            XVariant::InitDateSpan(MakeSpan(kSpanMonths, 1, 0)));
    EXPECT_EQ(value.GetDouble(), DateOf(2021, 2, 3));

    // Date minus date: an anchored span of whole days from the operand.
    XVariant later = XVariant::InitTypedDouble(DateOf(2021, 3, 1) + 0.25, kVarDate);
    CFun::ApplyDateOperator(later, kOpSubtract, XVariant::InitTypedDouble(jan31 + 0.5, kVarDate));
    ASSERT_EQ(later.Kind(), kVarDateSpan);
    EXPECT_EQ(later.GetDateSpan().spanKind, kSpanAnchored);
    EXPECT_EQ(later.GetDateSpan().days, 28);
    EXPECT_EQ(later.GetDateSpan().start, jan31 + 0.5);

    // Date plus date, span minus date and the other operators leave the value as it was.
    const XVariant date = XVariant::InitTypedDouble(jan31, kVarDate);
    for (int32_t op : {kOpMultiply, kOpDivide, kOpAdd}) {
        XVariant kept = date;
        CFun::ApplyDateOperator(kept, op, XVariant::InitTypedDouble(5, kVarDate));
        EXPECT_TRUE(kept.IsEqual(date)) << op;
    }
    XVariant span = XVariant::InitDateSpan(MakeSpan(kSpanDays, 2, 0));
    CFun::ApplyDateOperator(span, kOpSubtract, date);
    EXPECT_EQ(span.Kind(), kVarDateSpan);
    // An empty side empties the value.
    XVariant emptied = date;
    CFun::ApplyDateOperator(emptied, kOpAdd, XVariant());
    EXPECT_EQ(emptied.Kind(), kVarEmpty);
}

}  // namespace
