#include "boxes/ShownChildren.h"

#include "core/XIterator.h"
#include "model/XChPosition.h"

namespace ywx {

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
        XPtr<XObj> item;
        if (!children->Next(item) || !item) {
            break;
        }
        XPtr<XChPosition> child = XPtr<XChPosition>::Cast(item.Get());
        if (child && child.Get() != assistants.Get()) {
            visit(child.Get(), context);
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
