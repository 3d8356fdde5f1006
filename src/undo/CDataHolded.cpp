/*
 * Drives an action through an object's hooks and marks where its properties end.
 */
#include "undo/CDataHolded.h"

namespace ywx {

void CDataHolded::AcceptAction(XAction& action)
{
    WriteReferences(action);
    WriteProperties(action);
    action.OnProperty(XAction::kEndOfProperties, nullptr, 0);
    WriteChildren(action);
}

}  // namespace ywx
