/*
 * Combines records for a two-part profile line, made of plain fields and four nested properties
 * with masks of their own. The plain fields go through a table under the record's mask, while the
 * nested ones are visited in pairs by ForEachNested and do their own copying, merging and
 * comparing. Each constructor creates the nested objects first, because the other methods work on
 * their contents and do not replace the pointers.
 */
#include "styles/CProfileItemStyle.h"

#include "styles/StyleFields.h"
#include "styles/StylePropertyKinds.h"

namespace ywx {

namespace {

// The plain fields; the nested properties are handled beside them.
const CStyleFieldList kItemFields{
    CStyleField{CProfileItemStyle::kMaskItemSwitch, &CProfileItemStyle::itemSwitch},
    CStyleField{CProfileItemStyle::kMaskItemValue, &CProfileItemStyle::itemValue},
    CStyleField{CProfileItemStyle::kMaskFirstBackground, &CProfileItemStyle::firstBackground},
    CStyleField{CProfileItemStyle::kMaskSecondBackground, &CProfileItemStyle::secondBackground},
    CStyleField{CProfileItemStyle::kMaskFirstText, &CProfileItemStyle::firstText},
    CStyleField{CProfileItemStyle::kMaskSecondText, &CProfileItemStyle::secondText},
    CStyleField{CProfileItemStyle::kMaskFirstPicture, &CProfileItemStyle::firstPicture},
    CStyleField{CProfileItemStyle::kMaskSecondPicture, &CProfileItemStyle::secondPicture},
    CStyleField{CProfileItemStyle::kMaskItemFlag, &CProfileItemStyle::itemFlag},
};

// Applies op to each nested property of a and the matching one of b, with its mask bit.
template <class A, class B, class Op>
void ForEachNested(A& a, B& b, Op op)
{
    // These are the members that kItemFields leaves out. A nested property added to the record
    // needs a line here, or copying, merging, intersecting and comparing would all pass it by.
    op(CProfileItemStyle::kMaskFirstImageStyle, a.firstImageStyle, b.firstImageStyle);
    op(CProfileItemStyle::kMaskFirstShadow, a.firstShadow, b.firstShadow);
    op(CProfileItemStyle::kMaskSecondImageStyle, a.secondImageStyle, b.secondImageStyle);
    op(CProfileItemStyle::kMaskSecondShadow, a.secondShadow, b.secondShadow);
}

template <class P>
XPtr<P> NewNested()
{
    return XPtr<P>(new P());
}

}  // namespace

CProfileItemStyle::CProfileItemStyle(uint32_t initialMask)
    : mask(initialMask & kAllFieldsMask),
      firstImageStyle(NewNested<CImageStyleProp>()),
      firstShadow(NewNested<CShadowProp>()),
      secondImageStyle(NewNested<CImageStyleProp>()),
      secondShadow(NewNested<CShadowProp>())
{
    firstText.SetString(QString());
    secondText.SetString(QString());
}

// Delegating gives the new record nested objects of its own before CopyFrom fills them; copying
// the pointers would leave two records changing the same objects.
CProfileItemStyle::CProfileItemStyle(const CProfileItemStyle& other) : CProfileItemStyle(0)
{
    CopyFrom(other);
    // CopyFrom trims the mask to kAllFieldsMask, and this puts the source's exact mask back:
    // 0x3FFF stays 0x3FFF here, but becomes 0x1FFF after CopyFrom alone.
    mask = other.mask;
}

CProfileItemStyle& CProfileItemStyle::operator=(const CProfileItemStyle& other)
{
    CopyFrom(other);
    mask = other.mask;
    return *this;
}

CProfileItemStyle& CProfileItemStyle::CopyFrom(const CProfileItemStyle& src)
{
    // Copying a record onto itself only trims the mask, so no nested property is assigned to
    // itself.
    if (this == &src) {
        mask &= kAllFieldsMask;
        return *this;
    }
    // All table fields are copied, even those whose bit is clear in src.mask.
    kItemFields.Copy(*this, src, ~0u);
    ForEachNested(*this, src, [](uint32_t, auto& mine, const auto& theirs) {
        if (mine && theirs) {
            mine->Assign(theirs.Get());
        }
    });
    mask = src.mask & kAllFieldsMask;
    return *this;
}

CProfileItemStyle& CProfileItemStyle::FillFrom(const CProfileItemStyle& src)
{
    ForEachNested(*this, src, [](uint32_t, auto& mine, const auto& theirs) {
        if (mine && theirs) {
            mine->Merge(theirs.Get(), 0);
        }
    });
    const uint32_t add = src.mask & ~mask;
    // add can hold nested bits too, but they have no row in this table. Their contents came with
    // the merge above, so only the mask takes them over, in the next step.
    kItemFields.Copy(*this, src, add);
    mask |= add & kAllFieldsMask;
    return *this;
}

CProfileItemStyle& CProfileItemStyle::IntersectWith(const CProfileItemStyle& src)
{
    mask &= src.mask & kAllFieldsMask;
    mask &= ~kItemFields.Differing(*this, src, mask);
    ForEachNested(*this, src, [this](uint32_t bit, auto& mine, const auto& theirs) {
        if (mine && theirs) {
            mine->Intersect(theirs.Get());
        }
        // A nested property left with no fields loses its bit in the record. One that still has
        // some keeps the bit if both records had it, so nested properties can agree in part, while
        // a plain field that differs is dropped whole.
        if (!mine || mine->GetMask() == 0) {
            mask &= ~bit;
        }
    });
    return *this;
}

bool CProfileItemStyle::IsEqual(const CProfileItemStyle& src) const
{
    if (mask != src.mask || kItemFields.Differing(*this, src, mask) != 0) {
        return false;
    }
    bool equal = true;
    ForEachNested(*this, src, [&](uint32_t bit, const auto& mine, const auto& theirs) {
        // The visitor cannot be stopped early, so once a difference is found the remaining calls
        // return at once. A nested property whose bit is clear is not compared.
        if ((mask & bit) == 0 || !equal) {
            return;
        }
        // Two null pointers count as equal, a null and an object as different.
        equal = mine && theirs ? mine->IsEqual(theirs.Get()) : mine.IsNull() == theirs.IsNull();
    });
    return equal;
}

void RegisterProfileItemStyleKinds()
{
    RegisterPropertyKinds<CProfileItemStyle, kPropProfileItemStyle>();
}

}  // namespace ywx
