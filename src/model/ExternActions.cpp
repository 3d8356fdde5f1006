/*
 * Reads and sets state bits of model objects; the three queries answer false for a null argument,
 * and SetObjectStateBits leaves an object that fails the cast to XObject as it is.
 */
#include "model/ExternActions.h"

#include "core/CDataUnknown.h"
#include "model/XChPosition.h"

namespace ywx {

namespace {
constexpr uint32_t kStateBit7 = 0x80;
constexpr uint32_t kStateBit20 = 0x100000;
}  // namespace

void SetObjectStateBits(XObj* object, uint32_t mask, bool on)
{
    if (XPtr<XObject> typed = XPtr<XObject>::Cast(object)) {
        typed->SetStateBits(mask, on);
    }
}

bool IsStateBit7Set(XChPosition* position)
{
    return position && (position->GetState(false) & kStateBit7) != 0;
}

bool IsStateBit20Set(XChPosition* position)
{
    return position && (position->GetState(false) & kStateBit20) != 0;
}

bool IsAttaching(const CDataUnknown* object)
{
    return object && (object->GetStateWord() & kStateAttachBegun) != 0;
}

}  // namespace ywx
