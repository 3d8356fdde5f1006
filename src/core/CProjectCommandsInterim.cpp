// The commands that the project's own repairs send, deleting objects and applying styles, run
// here until the command entry with every kind is in place; every other kind runs an empty
// edit.

#include <vector>

#include "core/CProject.h"
#include "core/XCommand.h"
#include "styles/XProperty.h"

namespace ywx {

namespace {

// The objects of a command's target or parameter: one object, or every object an iterator
// yields.
std::vector<XPtr<XObj>> ObjectsOf(XObj* object)
{
    std::vector<XPtr<XObj>> out;
    if (!object) {
        return out;
    }
    XIterator* iterator = object->AsIterator();
    if (!iterator) {
        out.emplace_back(object);
        return out;
    }
    XPtr<XObj> next;
    while (iterator->Next(next)) {
        if (next) {
            out.push_back(next);
        }
        next.ResetObjectPtr();
    }
    return out;
}

}  // namespace

void CProject::ExecuteCommand(XCommand command)
{
    if (IsFailureCode(GetLastError())) {
        return;
    }
    BeginDoing(0, 0, true);
    for (const XPtr<XObj>& target : ObjectsOf(command.Target())) {
        CDataUnknown* object = target->AsDataObject();
        if (!object || object->GetDataFactory() != this || IsFailureCode(GetLastError())) {
            continue;
        }
        if (command.Kind() == kCmdDeleteObjects) {
            if (!object->IsDetached()) {
                DeleteObject(object);
            }
        } else if (command.Kind() == kCmdApplyStyles) {
            for (const XPtr<XObj>& style : ObjectsOf(command.Value().GetObject())) {
                if (XProperty* property = style->AsProperty()) {
                    object->SetStyle(property);
                }
            }
        }
    }
    EndDoing(kResultOk, false);
}

}  // namespace ywx
