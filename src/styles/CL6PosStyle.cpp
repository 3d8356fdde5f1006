/*
 * Keeps a position's two layout references under a two-bit mask. Filling and intersecting go
 * through the field list, whereas IsEqual walks the two references itself and asks each layout to
 * compare content. Two distinct layouts with the same content can therefore pass IsEqual and still
 * be dropped by IntersectWith.
 */
#include "styles/CL6PosStyle.h"

#include "styles/StyleFields.h"
#include "styles/StylePropertyKinds.h"

namespace ywx {

namespace {

// Equality here is identity; IsEqual compares content by its own rule.
const CStyleFieldList kL6PosFields{
    CStyleField{CL6PosStyle::kMaskBoxLayout, &CL6PosStyle::boxLayout},
    CStyleField{CL6PosStyle::kMaskOwnBoxLayout, &CL6PosStyle::ownBoxLayout},
};

}  // namespace

CL6PosStyle::CL6PosStyle(uint32_t initialMask) : mask(initialMask & kAllFieldsMask) {}

CL6PosStyle& CL6PosStyle::CopyFrom(const CL6PosStyle& src)
{
    StyleOps::CopyFrom(*this, src);
    return *this;
}

CL6PosStyle& CL6PosStyle::FillFrom(const CL6PosStyle& src)
{
    StyleOps::FillFrom(*this, src, kL6PosFields);
    return *this;
}

CL6PosStyle& CL6PosStyle::IntersectWith(const CL6PosStyle& src)
{
    StyleOps::IntersectWith(*this, src, kL6PosFields);
    return *this;
}

bool CL6PosStyle::IsEqual(const CL6PosStyle& src) const
{
    if (mask != src.mask) {
        return false;
    }
    const struct {
        uint32_t bit;
        const XPtr<ywxl6::ILSBoxLayout>& mine;
        const XPtr<ywxl6::ILSBoxLayout>& theirs;
    } layouts[] = {{kMaskBoxLayout, boxLayout, src.boxLayout},
                   {kMaskOwnBoxLayout, ownBoxLayout, src.ownBoxLayout}};
    for (const auto& l : layouts) {
        if ((mask & l.bit) == 0) {
            continue;
        }
        // The null test comes first because the call goes through mine; theirs may be null and is
        // passed on as it is. A field set on both sides with no layout in either still makes the
        // records unequal.
        if (!l.mine || !l.mine->IsEqual(l.theirs.Get())) {
            return false;
        }
    }
    return true;
}

void RegisterL6PosStyleKinds()
{
    RegisterPropertyKinds<CL6PosStyle, kPropL6PositionStyle>();
}

}  // namespace ywx
