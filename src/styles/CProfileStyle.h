#pragma once

#include <cstdint>
#include <set>

#include "core/XVariant.h"
#include "styles/CStyle.h"

namespace ywx {

// The layout of a profile, what the profile panel shows for the selected person (kind 30). The
// kind of profile decides everything: records of two kinds never share a field.
class CProfileStyle : public virtual CStyle {
public:
    // Mask bits; the seven options have a bit each, which is not their bit in the option word.
    enum : uint32_t {
        kMaskOption1 = 0x01,
        kMaskOption2 = 0x02,
        kMaskOption8 = 0x04,
        kMaskOption10 = 0x08,
        kMaskOption4 = 0x10,
        kMaskProfileKind = 0x20,
        kMaskLayoutData = 0x40,
        kMaskProfileValue = 0x80,
        kMaskOption20 = 0x100,
        kMaskOption40 = 0x200,
        kMaskProfileSet = 0x400,
    };
    static constexpr uint32_t kAllFieldsMask = 0x7FF;

    // Bits of profileOptions.
    enum : uint32_t {
        kOption1 = 0x01,
        kOptionHidden = 0x02,  // left out of the panel's list of profiles
        kOptionFollowSelection = 0x04,
        kOptionSingleColumn = 0x08,    // composite grid: one column of cells
        kOptionRelativeWidths = 0x10,  // composite grid: widths from layoutData
        kOption20 = 0x20,
        kOption40 = 0x40,
        // The profile keeps these in its first option byte, the others in its second.
        kFirstByteOptions = kOption1 | kOptionHidden,
        kSecondByteOptions = kOptionFollowSelection | kOptionSingleColumn | kOptionRelativeWidths |
                             kOption20 | kOption40,
    };

    enum EProfileKind : int32_t {
        kProfileHtml = 1,       // layoutData holds the template text
        kProfileComposite = 3,  // layoutData holds one relative width per item
    };

    // The option bit of profileOptions that a mask bit governs; 0 for a bit of no option.
    static uint32_t OptionOfMaskBit(uint32_t maskBit);

    explicit CProfileStyle(uint32_t initialMask);
    CProfileStyle(const CProfileStyle&) = default;
    CProfileStyle& operator=(const CProfileStyle&) = default;
    ~CProfileStyle() override = default;

    uint32_t GetAllFieldsMask() const override { return kAllFieldsMask; }

    CProfileStyle& CopyFrom(const CProfileStyle& src);
    // Fills from a record of the same kind; a record without a kind becomes a copy; a record of
    // another kind stays as it is.
    CProfileStyle& FillFrom(const CProfileStyle& src);
    CProfileStyle& IntersectWith(const CProfileStyle& src);
    // Records without a kind are never equal.
    bool IsEqual(const CProfileStyle& src) const;

    uint32_t mask;
    int32_t profileKind = 0;  // EProfileKind or another view of the panel
    uint32_t profileOptions = 0;
    XVariant layoutData;
    int32_t profileValue = 0;
    std::set<int32_t> profileSet;
};

// Registers the property of the profile style kind.
void RegisterProfileStyleKinds();

}  // namespace ywx
