#pragma once

#include <cstdint>

#include "styles/CStyle.h"

namespace ywx {

// The arrangement of a group position (kind 25). Only positions of the group kind apply it.
class CGroupLayout : public virtual CStyle {
public:
    enum : uint32_t {
        kMaskGroupValue = 0x01,
        kMaskArrangement = 0x02,
        kMaskGroupSpacing = 0x04,
    };
    static constexpr uint32_t kAllFieldsMask = 0x7;

    enum EArrangement : int32_t {
        kArrangementNone = 0,
        kArrangement1 = 1,
        kArrangement2 = 2,
        kArrangement3 = 3,
        kArrangement4 = 4,
    };

    // The bits of a position's flag word that an arrangement replaces.
    enum : uint32_t {
        kPositionFlag4000 = 0x4000,
        kPositionFlag10000 = 0x10000,
        kPositionFlag20000 = 0x20000,
        kArrangementFlags = kPositionFlag4000 | kPositionFlag10000 | kPositionFlag20000,
    };

    explicit CGroupLayout(uint32_t initialMask);
    CGroupLayout(const CGroupLayout&) = default;
    CGroupLayout& operator=(const CGroupLayout&) = default;
    ~CGroupLayout() override = default;

    uint32_t GetAllFieldsMask() const override { return kAllFieldsMask; }

    CGroupLayout& CopyFrom(const CGroupLayout& src);
    CGroupLayout& FillFrom(const CGroupLayout& src);
    CGroupLayout& IntersectWith(const CGroupLayout& src);
    bool IsEqual(const CGroupLayout& src) const;

    // The flags, among kArrangementFlags, that an arrangement code stands for; none for a code
    // that is no arrangement.
    static uint32_t ArrangementFlags(int32_t arrangement);
    // A position flag word with its arrangement flags replaced by those of the code.
    static uint32_t ApplyArrangement(uint32_t positionFlags, int32_t arrangement)
    {
        return (positionFlags & ~kArrangementFlags) | ArrangementFlags(arrangement);
    }

    uint32_t mask;
    int32_t groupValue = 0;
    int32_t arrangement = kArrangementNone;  // EArrangement
    int32_t groupSpacing = 0;
};

// Registers the property of the group layout kind.
void RegisterGroupLayoutKinds();

}  // namespace ywx
