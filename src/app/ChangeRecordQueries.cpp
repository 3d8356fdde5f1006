/*
 * Reads a change record for callers that must react to a commit: the flag word of one object, or
 * the changed positions that concern one owner. The record does the filtering by mask and type,
 * and the ownership test is applied here to each live object it returns.
 */
#include "app/ChangeRecordQueries.h"

#include "core/CDataUnknown.h"
#include "core/CUpdateInfo.h"
#include "core/TypeCodes.h"
#include "core/XIterator.h"
#include "core/XUpdator.h"
#include "model/XChPosition.h"

namespace ywx {

uint32_t GetObjectChangeFlags(XUpdator* change, XObj* object)
{
    return change != nullptr && object != nullptr ? change->GetFlags(object) : 0;
}

uint32_t GetObjectChangeCode(XUpdator* change, XObj* object)
{
    // The record keeps one word per object; the codes the callers test are bits of it.
    return GetObjectChangeFlags(change, object);
}

bool CollectChildObjects(XUpdator* change, uint32_t mask, std::vector<XPtr<XObj>>& out,
                         CDataUnknown* owner, CDataUnknown* chart)
{
    if (change == nullptr || mask == 0 || owner == nullptr) {
        return false;
    }
    XPtr<XIterator> objects;
    if (!change->Enumerate(static_cast<int32_t>(mask), kTypePosition, &objects) || !objects) {
        return false;
    }
    // The list may already hold entries from earlier calls, so success is measured by growth:
    // three entries before and three after answer false.
    const size_t before = out.size();
    XPtr<XObj> object;
    objects->Reset();
    while (objects->Next(object)) {
        CDataUnknown* data = object ? object->AsDataObject() : nullptr;
        if (data == nullptr) {
            continue;
        }
        if (data->IsDetached()) {
            if ((mask & kUpdateDeleted) != 0) {
                out.push_back(object);
            }
            continue;
        }
        auto* position = dynamic_cast<XChPosition*>(object.Get());
        // Direct ownership is tested on the data object, so it also counts where the cast to a
        // position failed.
        const bool owned =
            data->GetOwner() == owner ||
            (position != nullptr &&
             (position->GetSubChartObject() == owner || position->GetChartObject() == owner ||
              (chart != nullptr && position->GetChartObject() == chart)));
        if (owned) {
            out.push_back(object);
        }
    }
    return out.size() > before;
}

}  // namespace ywx
