#pragma once

#include <cstdint>

#include "styles/CStyle.h"
#include "styles/StyleValues.h"

namespace ywx {

// The layout switches, coordinates and order of a position (kind 18, "Position Layout"). The
// position's layout flag word is split over several mask bits; bits 0x004 and 0x800 are among
// the record's fields but have no member.
class CPosLayout : public virtual CStyle {
public:
    enum : uint32_t {
        kMaskOrdinal = 0x01,
        kMaskFlagsLowByte = 0x02,  // the low byte and bit 0x800000 of layoutFlags
        kMaskFlag2000 = 0x08,
        kMaskFlag200 = 0x10,
        kMaskFlag400 = 0x20,
        kMaskFlag800 = 0x40,
        kMaskFlag1000 = 0x80,
        kMaskFlag100 = 0x100,
        kMaskBoxSize = 0x200,  // boxSize and boxExtra
        kMaskOffset = 0x400,
        kMaskNumber = 0x1000,
        kMaskFlag200000 = 0x2000,
        kMaskFlag100000 = 0x4000,
        kMaskOrder = 0x8000,  // bit 0x400000 of layoutFlags and order
        kMaskFlag1000000 = 0x10000,
        kMaskFlag2000000 = 0x20000,
    };
    static constexpr uint32_t kAllFieldsMask = 0x3F7FF;

    // The bit of layoutFlags that makes order meaningful.
    static constexpr uint32_t kLayoutFlagOrdered = 0x400000;

    static constexpr int32_t kNoOrdinal = -1;
    static constexpr int32_t kNoNumber = -1;

    explicit CPosLayout(uint32_t initialMask);
    CPosLayout(const CPosLayout&) = default;
    CPosLayout& operator=(const CPosLayout&) = default;
    ~CPosLayout() override = default;

    uint32_t GetAllFieldsMask() const override { return kAllFieldsMask; }

    CPosLayout& CopyFrom(const CPosLayout& src);
    CPosLayout& FillFrom(const CPosLayout& src);
    CPosLayout& IntersectWith(const CPosLayout& src);
    // Also compares order while the ordered bit of layoutFlags is set.
    bool IsEqual(const CPosLayout& src) const;

    uint32_t mask;
    int32_t ordinal = kNoOrdinal;  // reported by the position; applying the style keeps it
    uint32_t layoutFlags = 0;
    CPairD boxSize;
    CPairD offset;
    int32_t number = kNoNumber;
    double boxExtra = 0.0;  // goes with boxSize; compared exactly
    int32_t order = 0;      // meaningful only while layoutFlags has kLayoutFlagOrdered

private:
    uint32_t Differing(const CPosLayout& src, uint32_t bits) const;
};

// Registers the property of the position layout kind.
void RegisterPosLayoutKinds();

}  // namespace ywx
