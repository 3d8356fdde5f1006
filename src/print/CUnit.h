#pragma once

#include <QString>

namespace ywx {

// A measurement unit of lengths shown to the user, with its factor to twips and how many
// decimals it shows. A kind the program does not know is no unit: it converts nothing.
class CUnit {
public:
    enum EKind : int {
        kNone = -1,
        kInch = 0,
        kCentimetre = 1,
        kPica = 2,
        kPoint = 3,
        kMillimetre = 4,
    };

    explicit CUnit(int kind = kInch);
    CUnit(const CUnit& other) = default;
    CUnit& operator=(const CUnit& other) = default;
    virtual ~CUnit() = default;

    int Kind() const { return m_kind; }

    // The short name of a kind ("in", "cm", …); kNone asks for this unit's own kind, and a kind
    // without a name gives "in".
    QString GetName(int kind = kNone) const;
    // Decimals shown for a kind (kNone: this unit's); 2 for a kind without a unit.
    int GetPrecision(int kind = kNone) const;
    // The value with this unit's decimals.
    QString Format(double value, int maxDigits) const;

    double TwipsPerUnit() const;
    double FromTwips(int twips) const;
    // Truncated toward zero, and kept within what an int holds.
    int ToTwips(double value) const;
    // From this unit to the kind, or from the kind to this unit; false, the value untouched,
    // when either is no unit.
    bool ConvertTo(double& value, int kind) const;
    bool ConvertFrom(double& value, int kind) const;

    // The first rounding step of the unit that is at least x; ceil(x) past the last step; 0 for
    // no unit.
    int RoundUpToStep(double x) const;
    // The first subdivision d for which length / d is at least minimum; 0 when none is.
    int PickSubdivision(double length, double minimum) const;

private:
    int m_kind;
};

}  // namespace ywx
