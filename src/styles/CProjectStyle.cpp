/*
 * Describes the project-wide switches and texts in one table and leaves the work on them to the
 * shared StyleOps functions. No member needs treatment by hand here, unlike in records whose
 * members share a mask bit or depend on a kind.
 */
#include "styles/CProjectStyle.h"

#include "styles/StyleFields.h"
#include "styles/StylePropertyKinds.h"

namespace ywx {

namespace {

using P = CProjectStyle;

// Each of the 22 bits of kAllFieldsMask has exactly one row. A new member needs its bit in that
// mask and a row here, or filling, intersecting and comparing will not be told of it.
const CStyleFieldList kProjectFields{
    CStyleField{P::kMaskShowSymbols, &P::showSymbols},
    CStyleField{P::kMaskSetting02, &P::setting02},
    CStyleField{P::kMaskShowHiddenBoxes, &P::showHiddenBoxes},
    CStyleField{P::kMaskShowHiddenLines, &P::showHiddenLines},
    CStyleField{P::kMaskSetting10, &P::setting10},
    CStyleField{P::kMaskShowHiddenFields, &P::showHiddenFields},
    CStyleField{P::kMaskSetting40, &P::setting40},
    CStyleField{P::kMaskSetting1000, &P::setting1000},
    CStyleField{P::kMaskSetting2000, &P::setting2000},
    CStyleField{P::kMaskLinkedFieldDef, &P::linkedFieldDef},
    CStyleField{P::kMaskSetting10000, &P::setting10000},
    CStyleField{P::kMaskSetting20000, &P::setting20000},
    CStyleField{P::kMaskShowComments, &P::showComments},
    CStyleField{P::kMaskSetting80000, &P::setting80000},
    CStyleField{P::kMaskValue8000, &P::value8000},
    CStyleField{P::kMaskText100, &P::text100},
    CStyleField{P::kMaskText200, &P::text200},
    CStyleField{P::kMaskText400, &P::text400},
    CStyleField{P::kMaskText800, &P::text800},
    CStyleField{P::kMaskText80, &P::text80},
    CStyleField{P::kMaskText100000, &P::text100000},
    CStyleField{P::kMaskHiddenReports, &P::hiddenReports},
};

}  // namespace

// Bits outside kAllFieldsMask are dropped, so 0x400001 becomes 0x1. A bit set here makes the
// member's default count as a set value: showSymbols is then 0, not absent.
CProjectStyle::CProjectStyle(uint32_t initialMask) : mask(initialMask & kAllFieldsMask) {}

CProjectStyle& CProjectStyle::CopyFrom(const CProjectStyle& src)
{
    StyleOps::CopyFrom(*this, src);
    return *this;
}

CProjectStyle& CProjectStyle::FillFrom(const CProjectStyle& src)
{
    StyleOps::FillFrom(*this, src, kProjectFields);
    return *this;
}

CProjectStyle& CProjectStyle::IntersectWith(const CProjectStyle& src)
{
    StyleOps::IntersectWith(*this, src, kProjectFields);
    return *this;
}

bool CProjectStyle::IsEqual(const CProjectStyle& src) const
{
    return StyleOps::IsEqual(*this, src, kProjectFields);
}

void RegisterProjectStyleKinds()
{
    RegisterPropertyKinds<CProjectStyle, kPropProjectStyle>();
}

}  // namespace ywx
