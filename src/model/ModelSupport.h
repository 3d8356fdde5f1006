#pragma once

#include <array>
#include <vector>

#include "core/CDataFactory.h"
#include "core/CDataUnknown.h"
#include "core/XProject.h"
#include "core/XTrackedReplay.h"
#include "definitions/XChFieldDef.h"

namespace ywx {

// The project that owns the object's factory; null while the object is not in one.
inline XProject* ProjectOf(const CDataUnknown* object)
{
    CDataFactory* factory = object ? object->GetDataFactory() : nullptr;
    XObj* owner = factory ? factory->GetOwnerInterface() : nullptr;
    return owner ? owner->AsProject() : nullptr;
}

// Whether an undo or redo step replays.
inline bool IsReplayingUndo(const CDataUnknown* object)
{
    CDataFactory* factory = object ? object->GetDataFactory() : nullptr;
    return factory && factory->IsReplaying();
}

// Whether an undo or redo step replays or Track Changes applies recorded changes: dependent
// objects are then restored by the replayed records, not made again.
inline bool IsReplayingAny(const CDataUnknown* object)
{
    CDataFactory* factory = object ? object->GetDataFactory() : nullptr;
    if (!factory) {
        return false;
    }
    if (factory->IsReplaying()) {
        return true;
    }
    XTrackedReplay* tracked = factory->AsTrackedReplay();
    return tracked && tracked->IsTrackedReplay();
}

inline bool IsRecordingSuspended(const CDataUnknown* object)
{
    CDataFactory* factory = object ? object->GetDataFactory() : nullptr;
    return !factory || factory->IsRecordingSuspended();
}

inline void NotifyChanged(CDataUnknown* object, uint32_t flags)
{
    if (CDataFactory* factory = object ? object->GetDataFactory() : nullptr) {
        factory->NotifyChanged(object, flags);
    }
}

// Calls visit(definition, data object) for each of the project's field definitions in their
// order. The definitions are taken first, so that what visit makes cannot change the walk; a
// project's few take no allocation.
template <class Visit>
void ForEachFieldDef(XProject& project, Visit&& visit)
{
    struct SDef {
        XChFieldDef* def;
        CDataUnknown* data;
    };
    // Left unset: only the entries taken are read.
    std::array<SDef, 32> inPlace;
    std::vector<SDef> spilled;
    size_t count = 0;
    const auto take = [&](XObj* root) {
        XChFieldDef* def = root ? root->AsFieldDef() : nullptr;
        CDataUnknown* data = root ? root->AsDataObject() : nullptr;
        if (!def || !data) {
            return;
        }
        if (count < inPlace.size()) {
            inPlace[count] = {def, data};
        } else {
            if (spilled.empty()) {
                spilled.assign(inPlace.begin(), inPlace.end());
            }
            spilled.push_back({def, data});
        }
        ++count;
    };
    if (const std::vector<CDataUnknown*>* order = project.FieldDefOrder()) {
        for (CDataUnknown* object : *order) {
            take(detail::RootOf(object));
        }
    } else {
        XIterHolder iterator;
        project.GetFieldDefs(&iterator.Iterator());
        while (iterator.NextObject()) {
            take(iterator.CurrentRoot());
        }
    }
    const SDef* defs = spilled.empty() ? inPlace.data() : spilled.data();
    for (size_t i = 0; i < count; ++i) {
        visit(*defs[i].def, *defs[i].data);
    }
}

// Version word of a write: the action's, or the current format's.
constexpr int32_t kCurrentFormatVersion = 0x000B00F2;

}  // namespace ywx
