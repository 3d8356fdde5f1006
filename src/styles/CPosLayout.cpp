/*
 * Copies, merges, intersects and compares position layout records, in which a field counts only
 * while its bit in mask is set. Two tables drive this: one for whole members, one for the parts of
 * the layoutFlags word. boxExtra and order have no row in either, so the methods treat them by
 * hand beside the tables.
 */
#include "styles/CPosLayout.h"

#include "styles/StyleFields.h"
#include "styles/StylePropertyKinds.h"

namespace ywx {

namespace {

using L = CPosLayout;

const CStyleFieldList kPosFields{
    CStyleField{L::kMaskOrdinal, &L::ordinal},
    CStyleField{L::kMaskBoxSize, &L::boxSize},
    CStyleField{L::kMaskOffset, &L::offset},
    CStyleField{L::kMaskNumber, &L::number},
};

// The rows share no bits of layoutFlags, so one word can take its parts from different records.
// Mask bit and flag bit mostly differ: mask bit 0x10 governs flag 0x200.
constexpr CStyleWordPart<L, uint32_t> kLayoutFlagParts[] = {
    {L::kMaskFlagsLowByte, &L::layoutFlags, 0x8000FF},
    {L::kMaskFlag2000, &L::layoutFlags, 0x2000},
    {L::kMaskFlag200, &L::layoutFlags, 0x200},
    {L::kMaskFlag400, &L::layoutFlags, 0x400},
    {L::kMaskFlag800, &L::layoutFlags, 0x800},
    {L::kMaskFlag1000, &L::layoutFlags, 0x1000},
    {L::kMaskFlag100, &L::layoutFlags, 0x100},
    {L::kMaskFlag200000, &L::layoutFlags, 0x200000},
    {L::kMaskFlag100000, &L::layoutFlags, 0x100000},
    {L::kMaskOrder, &L::layoutFlags, L::kLayoutFlagOrdered},
    {L::kMaskFlag1000000, &L::layoutFlags, 0x1000000},
    {L::kMaskFlag2000000, &L::layoutFlags, 0x2000000},
};
const CStyleWordParts kLayoutFlags{kLayoutFlagParts};

}  // namespace

CPosLayout::CPosLayout(uint32_t initialMask) : mask(initialMask & kAllFieldsMask) {}

CPosLayout& CPosLayout::CopyFrom(const CPosLayout& src)
{
    StyleOps::CopyFrom(*this, src);
    return *this;
}

CPosLayout& CPosLayout::FillFrom(const CPosLayout& src)
{
    // Only fields that src has and this record lacks are taken: with mask 0x200 and src.mask
    // 0x8600, add is 0x8400, so the offset and the order come over and the box size stays.
    const uint32_t add = src.mask & ~mask;
    kPosFields.Copy(*this, src, add);
    kLayoutFlags.Copy(*this, src, add);
    if (add & kMaskBoxSize) {
        boxExtra = src.boxExtra;
    }
    // The flag table brings over only the ordered bit; the order value that belongs to it must
    // follow here.
    if (add & kMaskOrder) {
        order = src.order;
    }
    mask |= add & kAllFieldsMask;
    return *this;
}

uint32_t CPosLayout::Differing(const CPosLayout& src, uint32_t bits) const
{
    uint32_t result =
        kPosFields.Differing(*this, src, bits) | kLayoutFlags.Differing(*this, src, bits);
    // A difference in boxExtra alone marks the whole box size as differing, so IntersectWith then
    // drops both. order is not looked at here; IsEqual checks it itself.
    if ((bits & kMaskBoxSize) && boxExtra != src.boxExtra) {
        result |= kMaskBoxSize;
    }
    return result;
}

CPosLayout& CPosLayout::IntersectWith(const CPosLayout& src)
{
    mask &= src.mask & kAllFieldsMask;
    mask &= ~Differing(src, mask);
    return *this;
}

bool CPosLayout::IsEqual(const CPosLayout& src) const
{
    if (mask != src.mask || Differing(src, mask) != 0) {
        return false;
    }
    // The flag words agree here, so both have the ordered bit or neither has.
    if ((mask & kMaskOrder) && (layoutFlags & kLayoutFlagOrdered) && order != src.order) {
        return false;
    }
    return true;
}

void RegisterPosLayoutKinds()
{
    RegisterPropertyKinds<CPosLayout, kPropPositionLayout>();
}

}  // namespace ywx
