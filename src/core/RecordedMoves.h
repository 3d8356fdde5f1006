#pragma once

#include <cstdint>

#include "core/CDataFactory.h"
#include "core/ExactCast.h"
#include "core/ObjectContainers.h"

namespace ywx {

// Moves an element of an owner's list behind (kStructureAfter) or before the reference, as the
// structure properties ask, and records the move for undo. Only elements of the list's own class
// move; false when nothing moved.
template <class T>
bool MoveInListRecorded(CIdList<T>& list, CDataFactory* factory, int32_t code, CDataUnknown* object,
                        CDataUnknown* reference)
{
    T* item = ExactCast<T>(object);
    T* neighbour = ExactCast<T>(reference);
    if (!item || (reference && !neighbour)) {
        return false;
    }
    XPtr<CDataUnknown> previous;
    const bool moved = code == kStructureAfter ? MoveAfter(list, item, neighbour, &previous)
                                               : MoveBefore(list, item, neighbour, &previous);
    if (moved && factory) {
        factory->RecordReferenceChangeNewFirst(item, code, neighbour, previous.Get());
    }
    return moved;
}

}  // namespace ywx
