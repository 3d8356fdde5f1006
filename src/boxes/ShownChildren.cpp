#include "boxes/ShownChildren.h"

#include "core/CDataUnknown.h"
#include "core/ExactCast.h"
#include "core/XIterator.h"
#include "model/CPosition.h"
#include "model/XChPosition.h"

namespace ywx {

namespace {

// A listed child as a position. The children of a model position are the model's positions
// nearly always: one class comparison finds them, where a cast across the model's virtual
// bases searches the whole hierarchy for every child of every box a chart builds.
XChPosition* AsChildPosition(XObj* item)
{
    if (CDataUnknown* data = item->AsDataObject()) {
        return CastVia<CPosition, XChPosition>(data);
    }
    return dynamic_cast<XChPosition*>(item);
}

}  // namespace

void ForEachShownChildPosition(XChPosition* position, ShownChildVisitFn visit, void* context)
{
    if (position == nullptr) {
        return;
    }
    XPtr<XChPosition> assistants;
    if (position->GetAssistantGroup(&assistants) && assistants) {
        visit(assistants.Get(), context);
    }
    XPtr<XIterator> children;
    position->GetChildren(children);
    if (!children || !children->Reset()) {
        return;
    }
    for (;;) {
        // A fresh holder each time: Next hands over a reference without dropping the old one.
        // It holds the child for the time of the visit.
        XPtr<XObj> item;
        if (!children->Next(item) || !item) {
            break;
        }
        XChPosition* child = AsChildPosition(item.Get());
        if (child != nullptr && child != assistants.Get()) {
            visit(child, context);
        }
    }
}

std::vector<XPtr<XChPosition>> ShownChildPositions(XChPosition* position)
{
    std::vector<XPtr<XChPosition>> shown;
    ForEachShownChildPosition(
        position,
        [](XChPosition* child, void* context) {
            static_cast<std::vector<XPtr<XChPosition>>*>(context)->emplace_back(child);
        },
        &shown);
    return shown;
}

}  // namespace ywx
