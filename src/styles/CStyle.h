#pragma once

#include <cstdint>

namespace ywx {

// Virtual base of every style record and of every style property. A property derives from its
// record class and from XProperty; both reach this one base, so asking a property for its masks
// answers for its record.
//
// A style record class derives virtually from CStyle and has a public 32-bit `mask` (one bit per
// field; a clear bit means the field holds no value) followed by its fields; a constant
// `kAllFieldsMask`; a constructor taking the initial mask, stored limited to kAllFieldsMask; the
// override of GetAllFieldsMask; and four plain members CopyFrom, FillFrom, IntersectWith and
// IsEqual, usually made from a CStyleFieldList (StyleFields.h) plus the record's own rules. Its
// source file also defines the Register<Name>Kinds() listed in StylePropertyKinds.cpp.
class CStyle {
public:
    virtual ~CStyle() = default;
    // The OR of the bits of all fields of the record.
    virtual uint32_t GetAllFieldsMask() const { return 0; }
    // The fields that are meaningful for the current values.
    virtual uint32_t GetUsedFieldsMask() const { return GetAllFieldsMask(); }

protected:
    CStyle() = default;
    CStyle(const CStyle&) = default;
    CStyle& operator=(const CStyle&) = default;
};

// Tolerant comparison of the doubles held in style records: lengths that went through a
// round trip in single precision somewhere must still compare equal.
inline bool IsNearlyEqual(double a, double b)
{
    constexpr double kSinglePrecisionEpsilon = 1.1920928955078125e-07;  // 2^-23
    constexpr double kScale = 144.0;
    const double diff = a > b ? a - b : b - a;
    return diff * kScale <= kSinglePrecisionEpsilon;
}

// Lengths in inches that differ by at most 0.01 mm are the same length.
inline bool IsNearlyEqualLength(double a, double b)
{
    constexpr double kLengthTolerance = 0.0003937;
    const double diff = a > b ? a - b : b - a;
    return diff <= kLengthTolerance;
}

}  // namespace ywx
