#include "boxes/PositionStyleReads.h"

#include "core/ExactCast.h"
#include "model/CPosition.h"
#include "model/XChPosition.h"
#include "styles/CBoxStyle.h"
#include "styles/CBranchLayout.h"
#include "styles/CPosLayout.h"
#include "styles/CShadowStyle.h"
#include "styles/CSpacingStyle.h"
#include "styles/EXProperty.h"
#include "styles/XPropT.h"

namespace ywx {

namespace {

// A position's style of a kind, as the position's getter for it answers. A chart position reads
// through a property it makes on the heap for each read, and a layout reads its positions'
// styles for every box: a chart position is handed one of the same kind on the stack instead.
// Any other position answers for itself.
template <int Kind, class T>
bool ReadPositionStyle(XChPosition* position, T& record, bool clamped,
                       bool (XChPosition::*getter)(T&, bool))
{
    if (position == nullptr) {
        record.mask = 0;
        return false;
    }
    CPosition* own = ExactCast<CPosition>(position);
    if (own == nullptr) {
        return (position->*getter)(record, clamped);
    }
    XPropAuto<CPropT<T, Kind>> property(0);
    property.SetMask(record.mask);
    if (!own->GetStyle(property, clamped ? 1 : 0)) {
        record.mask = 0;
        return false;
    }
    record.CopyFrom(property.GetRecord());
    return true;
}

}  // namespace

bool ReadBranchStyle(XChPosition* position, CBranchLayout& record, bool clamped)
{
    return ReadPositionStyle<kPropBranchStyle>(position, record, clamped,
                                               &XChPosition::GetBranchStyle);
}

bool ReadBranchSpacing(XChPosition* position, CSpacingStyle& record, bool clamped)
{
    return ReadPositionStyle<kPropBranchSpacing>(position, record, clamped,
                                                 &XChPosition::GetBranchSpacing);
}

bool ReadPositionLayout(XChPosition* position, CPosLayout& record, bool clamped)
{
    return ReadPositionStyle<kPropPositionLayout>(position, record, clamped,
                                                  &XChPosition::GetPositionLayout);
}

bool ReadBoxStyle(XChPosition* position, CBoxStyle& record, bool clamped)
{
    return ReadPositionStyle<kPropBoxStyle>(position, record, clamped, &XChPosition::GetBoxStyle);
}

bool ReadBoxShadow(XChPosition* position, CShadowStyle& record, bool clamped)
{
    return ReadPositionStyle<kPropBoxShadow>(position, record, clamped, &XChPosition::GetBoxShadow);
}

}  // namespace ywx
