/*
 * Copies, merges and compares the settings of a report under a mask of set fields. Most fields go
 * through kReportFields, where some bits appear twice because they cover two fields that travel
 * together. The paper kind and size are handled beside the list, since the size matters only for
 * custom paper, and the criteria is cloned so that no two records share one expression. Assignment
 * and the copy constructor both end in CopyFrom.
 */
#include "styles/CReportStyle.h"

#include "util/XLocaleInfo.h"
#include "styles/StyleFields.h"
#include "styles/StylePropertyKinds.h"

namespace ywx {

namespace {

// Every field but the criteria and the paper kind and size, which have rules of their own.
const CStyleFieldList kReportFields{
    CStyleField{CReportStyle::kMaskExpand, &CReportStyle::expand},
    CStyleField{CReportStyle::kMaskPercentage, &CReportStyle::percentage},
    CStyleField{CReportStyle::kMaskLandscape, &CReportStyle::landscape},
    CStyleField{CReportStyle::kMaskPaper, &CReportStyle::showgrid},
    CStyleField{CReportStyle::kMaskOddRows, &CReportStyle::backgroung_odd},
    CStyleField{CReportStyle::kMaskEvenRows, &CReportStyle::backgroung_even},
    CStyleField{CReportStyle::kMaskTotal, &CReportStyle::totalwidth},
    CStyleField{CReportStyle::kMaskOddRows, &CReportStyle::countwidth},
    CStyleField{CReportStyle::kMaskEvenRows, &CReportStyle::fieldwidth},
    CStyleField{CReportStyle::kMaskLoLevel, &CReportStyle::lolevel},
    CStyleField{CReportStyle::kMaskHiLevel, &CReportStyle::hilevel},
    CStyleField{CReportStyle::kMaskTotal, &CReportStyle::includepeers},
    CStyleField{CReportStyle::kMaskReportText, &CReportStyle::reportText},
    CStyleField{CReportStyle::kMaskReportSwitch, &CReportStyle::reportSwitch},
};

// A missing expression stays missing, which is how copying from a record without criteria clears
// the old one.
XPtr<CExpression> CloneOf(const XPtr<CExpression>& expression)
{
    return expression ? expression->Clone() : nullptr;
}

void CopyPaper(CReportStyle& dst, const CReportStyle& src)
{
    dst.paperKind = src.paperKind;
    dst.paperSize = src.paperSize;
}

// The custom size counts only when both papers are custom.
bool SamePaper(const CReportStyle& a, const CReportStyle& b)
{
    if (a.paperKind != b.paperKind) {
        return false;
    }
    // Two A4 papers are the same even if their leftover sizes differ; two custom ones must also
    // agree in width and height.
    return a.paperKind != CReportStyle::kPaperCustom ||
           (IsNearlyEqual(a.paperSize.width, b.paperSize.width) &&
            IsNearlyEqual(a.paperSize.height, b.paperSize.height));
}

// The bits, among bits, whose fields differ; the criteria is left to the caller.
uint32_t DifferingBits(const CReportStyle& a, const CReportStyle& b, uint32_t bits)
{
    uint32_t result = kReportFields.Differing(a, b, bits);
    if ((bits & CReportStyle::kMaskPaper) && !SamePaper(a, b)) {
        result |= CReportStyle::kMaskPaper;
    }
    return result;
}

}  // namespace

int32_t CReportStyle::DefaultPaperKind(XLocaleInfo* locale)
{
    return IsMetricLocale(locale) ? kPaperA4 : kPaperLetter;
}

// The text starts as a variant holding an empty string, not as a variant without a value.
CReportStyle::CReportStyle(uint32_t initialMask) : mask(initialMask & kAllFieldsMask)
{
    reportText.SetString(QString());
}

CReportStyle::CReportStyle(const CReportStyle& other) : CReportStyle(0)
{
    *this = other;
}

CReportStyle& CReportStyle::operator=(const CReportStyle& other)
{
    // CopyFrom trims the mask to the known bits, so the full one is put back afterwards: a source
    // mask of 0x1001 is first stored as 0x001, then as 0x1001.
    CopyFrom(other);
    mask = other.mask;
    return *this;
}

CReportStyle& CReportStyle::CopyFrom(const CReportStyle& src)
{
    if (this != &src) {
        // The mask of all ones copies listed fields whether or not src marks them as set.
        kReportFields.Copy(*this, src, ~0u);
        CopyPaper(*this, src);
        criteria = CloneOf(src.criteria);
    }
    // Outside the self check, so copying a record onto itself still trims its mask.
    mask = src.mask & kAllFieldsMask;
    return *this;
}

CReportStyle& CReportStyle::FillFrom(const CReportStyle& src)
{
    const uint32_t add = src.mask & ~mask;
    // A bit listed twice brings both its fields: mask 0x10 with src.mask 0x30 adds 0x20, which
    // copies backgroung_even and fieldwidth.
    kReportFields.Copy(*this, src, add);
    if (add & kMaskPaper) {
        CopyPaper(*this, src);
    }
    if (add & kMaskCriteria) {
        criteria = CloneOf(src.criteria);
    }
    mask |= add & kAllFieldsMask;
    return *this;
}

CReportStyle& CReportStyle::IntersectWith(const CReportStyle& src)
{
    mask &= src.mask & kAllFieldsMask & ~kMaskCriteria;
    // A shared bit goes as soon as one of its fields differs, so unequal countwidth also unsets
    // backgroung_odd.
    mask &= ~DifferingBits(*this, src, mask);
    return *this;
}

bool CReportStyle::IsEqual(const CReportStyle& src) const
{
    if (mask != src.mask || DifferingBits(*this, src, mask) != 0) {
        return false;
    }
    // Reached only with equal masks. Since copies hold clones, a record with a criteria set does
    // not equal its own copy.
    return (mask & kMaskCriteria) == 0 || criteria == src.criteria;
}

void RegisterReportStyleKinds()
{
    RegisterPropertyKinds<CReportStyle, kPropReportStyle>();
}

}  // namespace ywx
