/*
 * Converts lengths between twips, 1440 to the inch, and a unit of measure, and supplies the
 * precision and divisions for showing them. The methods find their data in one table through
 * InfoOf, which gives null for a kind without a row. Callers turn that null into a neutral result,
 * such as 0, false or the inch's name.
 */
#include "print/CUnit.h"

#include <cmath>
#include <initializer_list>
#include <limits>

#include "util/RegSettings.h"

namespace ywx {

namespace {

struct SUnitInfo {
    const char* name;
    double twips;
    int precision;
    // Ascending, as RoundUpToStep takes the first step that is large enough.
    std::initializer_list<int> steps;
    // Descending, as PickSubdivision takes the first and so the finest division that is wide
    // enough.
    std::initializer_list<int> subdivisions;
};

// Indexed directly by kind, so the rows must keep the order of the kinds from kInch to
// kMillimetre.
const SUnitInfo kUnits[] = {
    {"in", 1440.0, 2, {1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048}, {16, 8, 4, 2}},
    {"cm", 1440.0 / 2.54, 2, {1, 5, 10, 50, 100, 500, 1000}, {10, 5, 2}},
    {"pc", 240.0, 2, {1, 2, 6, 12, 24, 48, 96}, {6, 3, 2}},
    {"pt", 20.0, 1, {1, 2, 3, 6, 9, 18, 36, 72, 144, 288, 576}, {6, 3, 2}},
    {"mm", 1440.0 / 25.4, 1, {1, 5, 10, 50, 100}, {10, 5, 2}},
};

constexpr int kDefaultPrecision = 2;

const SUnitInfo* InfoOf(int kind)
{
    if (kind < CUnit::kInch || kind > CUnit::kMillimetre) {
        return nullptr;
    }
    return &kUnits[kind];
}

// A double brought into what an int holds; NaN gives 0.
int ToIntSaturated(double value)
{
    // NaN fails both range tests below and would reach the cast, which is undefined for it.
    if (std::isnan(value)) {
        return 0;
    }
    constexpr double kLow = std::numeric_limits<int>::min();
    constexpr double kHigh = std::numeric_limits<int>::max();
    if (value <= kLow) {
        return std::numeric_limits<int>::min();
    }
    if (value >= kHigh) {
        return std::numeric_limits<int>::max();
    }
    return static_cast<int>(value);
}

}  // namespace

// A kind without a row is stored as kNone, so later lookups need no other check.
CUnit::CUnit(int kind) : m_kind(InfoOf(kind) ? kind : kNone) {}

QString CUnit::GetName(int kind) const
{
    // kNone as the argument stands for the object's own unit.
    const SUnitInfo* info = InfoOf(kind == kNone ? m_kind : kind);
    return QString::fromLatin1(info ? info->name : kUnits[kInch].name);
}

int CUnit::GetPrecision(int kind) const
{
    const SUnitInfo* info = InfoOf(kind == kNone ? m_kind : kind);
    return info ? info->precision : kDefaultPrecision;
}

QString CUnit::Format(double value, int maxDigits) const
{
    return FormatFixed(value, GetPrecision(), maxDigits);
}

double CUnit::TwipsPerUnit() const
{
    const SUnitInfo* info = InfoOf(m_kind);
    return info ? info->twips : 0.0;
}

double CUnit::FromTwips(int twips) const
{
    const SUnitInfo* info = InfoOf(m_kind);
    return info ? twips / info->twips : 0.0;
}

int CUnit::ToTwips(double value) const
{
    const SUnitInfo* info = InfoOf(m_kind);
    // The fraction is cut off, not rounded: 1.99 pt is 39.8 twips and gives 39.
    return info ? ToIntSaturated(value * info->twips) : 0;
}

bool CUnit::ConvertTo(double& value, int kind) const
{
    const SUnitInfo* from = InfoOf(m_kind);
    const SUnitInfo* to = InfoOf(kind);
    if (!from || !to) {
        return false;
    }
    if (kind != m_kind) {
        // Goes through twips: 1 in is 1440 twips, and 1440 / 20 gives 72 pt. Equal kinds skip
        // this, so the value picks up no rounding error.
        value = value * from->twips / to->twips;
    }
    return true;
}

bool CUnit::ConvertFrom(double& value, int kind) const
{
    const SUnitInfo* from = InfoOf(kind);
    const SUnitInfo* to = InfoOf(m_kind);
    if (!from || !to) {
        return false;
    }
    if (kind != m_kind) {
        value = value * from->twips / to->twips;
    }
    return true;
}

int CUnit::RoundUpToStep(double x) const
{
    const SUnitInfo* info = InfoOf(m_kind);
    if (!info) {
        return 0;
    }
    for (int step : info->steps) {
        // For inches 7 gives 8, and anything up to 1, negative values included, gives 1. Past the
        // last step the value is rounded up to a whole number, so 2048.5 gives 2049.
        if (step >= x) {
            return step;
        }
    }
    return ToIntSaturated(std::ceil(x));
}

int CUnit::PickSubdivision(double length, double minimum) const
{
    const SUnitInfo* info = InfoOf(m_kind);
    if (!info) {
        return 0;
    }
    for (int d : info->subdivisions) {
        // For inches, a length of 96 with a minimum of 10 fails at 16 parts of 6 and settles on 8
        // parts of 12. The result is 0 if even halves are too narrow.
        if (length / d >= minimum) {
            return d;
        }
    }
    return 0;
}

}  // namespace ywx
