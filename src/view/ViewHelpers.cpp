#include "view/ViewHelpers.h"

#include "boxes/CQVBox.h"
#include "core/CDataUnknown.h"

namespace ywx {

namespace {
constexpr uint32_t kStateBit9 = 0x200;
}

bool TestStateBit9(const CDataUnknown* object)
{
    return object && (object->GetStateWord() & kStateBit9) != 0;
}

XChSubChart* GetBoxSubChart(const CQVBox* box)
{
    return box ? box->GetSubChartObject() : nullptr;
}

bool IsSelectableBox(const CQVBox* box)
{
    return box && box->IsSelectable();
}

}  // namespace ywx
