#pragma once

#include <cstdint>

#include "core/XObj.h"

namespace ywx {

class CDataUnknown;

// Visitor through which an object is saved, copied or collected: the objects it refers to,
// its properties, an end-of-properties mark and its children, in that order.
class XAction {
public:
    // A value that writes itself into the action only when asked.
    class XOnDmnd {
    public:
        virtual void WriteTo(XAction& action) = 0;

    protected:
        ~XOnDmnd() = default;
    };

    // Property id that marks the end of an object's own properties.
    static constexpr int32_t kEndOfProperties = -1;

    virtual ~XAction() = default;

    virtual void OnReference(CDataUnknown* /*object*/) {}
    virtual void OnProperty(int32_t /*propertyId*/, const void* /*value*/, int32_t /*length*/) {}
    virtual void OnPropertyOnDemand(XOnDmnd& /*value*/) {}
    virtual void OnChild(CDataUnknown* /*object*/) {}
    // The version word of the format written; null for the current one.
    virtual const int32_t* GetFormatVersion() { return nullptr; }
    // Writers of formats older than box content layouts keep a legacy layout for each box
    // content layout they meet: references store it under the layout's id, properties write
    // the legacy layout's id in its place. A writer without the map answers false.
    virtual bool FindLegacyLayout(int32_t /*layoutId*/, int32_t& /*legacyId*/) { return false; }
    virtual void AddLegacyLayout(int32_t /*layoutId*/, int32_t /*legacyId*/) {}

    // The type word that the written project gives the field of this id; false without one.
    virtual bool GetTargetFieldType(int32_t /*fieldId*/, uint32_t& /*typeWord*/) { return false; }
};

}  // namespace ywx
