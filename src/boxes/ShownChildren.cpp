#include "boxes/ShownChildren.h"

#include "core/XIterator.h"
#include "model/XChPosition.h"

namespace ywx {

std::vector<XPtr<XChPosition>> ShownChildPositions(XChPosition* position)
{
    std::vector<XPtr<XChPosition>> shown;
    if (position == nullptr) {
        return shown;
    }
    XPtr<XChPosition> assistants;
    if (position->GetAssistantGroup(&assistants) && assistants) {
        shown.push_back(assistants);
    }
    XPtr<XIterator> children;
    position->GetChildren(children);
    if (!children || !children->Reset()) {
        return shown;
    }
    for (;;) {
        // A fresh holder each time: Next hands over a reference without dropping the old one.
        XPtr<XObj> item;
        if (!children->Next(item) || !item) {
            break;
        }
        XPtr<XChPosition> child = XPtr<XChPosition>::Cast(item.Get());
        if (child && child.Get() != assistants.Get()) {
            shown.push_back(child);
        }
    }
    return shown;
}

}  // namespace ywx
