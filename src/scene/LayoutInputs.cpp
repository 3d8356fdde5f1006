/*
 * Decides whether a layout request is plain enough to keep, copies its settings into a plain
 * record, and folds coordinates into a running 64-bit print.
 */
#include "scene/LayoutInputs.h"

#include <bit>

#include "layout/CLayoutInfo.h"

namespace ywx {

bool IsKeepableLayoutRequest(const CLayoutInfo& info)
{
    CDRect target;
    info.GetTargetRect(target);
    // One failed condition is enough to refuse: the request must carry no page settings,
    // requester, record context or target rectangle, and its level count must be negative.
    return info.GetPageSettings() == nullptr && info.GetRequester() == nullptr &&
           info.GetRecordContext() == nullptr && info.GetLevelCount() < 0 &&
           info.GetMeasurePass() == 0 && !info.IsReservedFlag() && !info.UsesExtendedFields() &&
           target.IsNull() && (info.GetReason() & CLayoutInfo::kReasonPageSettings) == 0;
}

void FillLayoutRequestInputs(const CLayoutInfo& info, SLayoutInputs& inputs)
{
    inputs.reason = info.GetReason();
    inputs.rebuildContent = info.IsRebuildContent();
    inputs.resetBoxes = info.IsResetBoxes();
    inputs.suppressSpare = info.IsSpareSuppressed();
    inputs.printing = info.IsPrinting();
    inputs.hasMinimumSize = info.HasMinimumSize();
    // Without a minimum, a default size is stored, so whatever size the request holds cannot make
    // two such records differ.
    inputs.minimumSize = info.HasMinimumSize() ? info.GetMinimumSize() : CDSize();
}

uint64_t MixLayoutPrint(uint64_t print, double value)
{
    // Both zeros are one place.
    return MixLayoutPrint(print, std::bit_cast<uint64_t>(value == 0.0 ? 0.0 : value));
}

uint64_t MixLayoutPrint(uint64_t print, const CDRect& rect)
{
    // Each result feeds the next call, so all four edges reach the print.
    print = MixLayoutPrint(print, rect.left);
    print = MixLayoutPrint(print, rect.top);
    print = MixLayoutPrint(print, rect.right);
    return MixLayoutPrint(print, rect.bottom);
}

uint64_t MixLayoutPrint(uint64_t print, const CDPoint& point)
{
    return MixLayoutPrint(MixLayoutPrint(print, point.x), point.y);
}

}  // namespace ywx
