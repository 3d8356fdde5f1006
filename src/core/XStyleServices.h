#pragma once

#include <cstdint>

#include "core/XPtr.h"

namespace ywx {

class CDataUnknown;
class IXPropSelector;

// What the data-object layer needs of style properties, which it only knows by their root.
// The style property family installs its implementation once at start-up.
class XStyleServices {
public:
    // A new empty property of the kind; false for a kind that does not exist.
    virtual bool CreateProperty(int32_t kind, XPtr<XObj>& out) = 0;
    virtual int32_t GetKind(XObj* property) = 0;
    virtual uint32_t GetMask(XObj* property) = 0;
    virtual void SetMask(XObj* property, uint32_t mask) = 0;
    // Takes exactly the given fields from the source; with 0, fills what the target lacks.
    virtual void Merge(XObj* target, XObj* source, uint32_t fields) = 0;
    // Field mask and flag word to 0.
    virtual void Clear(XProperty& property) = 0;

    // The parts of a property enumeration (see CDataUnknown::EnumProperties).
    virtual bool SelectorHasKind(IXPropSelector& selector, int32_t kind) = 0;
    virtual bool SelectorAccepts(IXPropSelector& selector, XObj* property) = 0;
    // The filter's first question: whether the kind is left out for the object.
    virtual bool FilterSkipsKind(XObj& filter, int32_t kind, CDataUnknown& object) = 0;
    // The filter's second question: it may narrow the mask; true when it did.
    virtual bool FilterNarrowsMask(XObj& filter, int32_t kind, uint32_t& mask) = 0;
    virtual void Visit(XObj& visitor, XObj* property) = 0;

protected:
    ~XStyleServices() = default;
};

inline XStyleServices*& StyleServicesSlot()
{
    static XStyleServices* services = nullptr;
    return services;
}

// Installs the services; answers those installed before.
inline XStyleServices* SetStyleServices(XStyleServices* services)
{
    XStyleServices* old = StyleServicesSlot();
    StyleServicesSlot() = services;
    return old;
}

inline XStyleServices* GetStyleServices()
{
    return StyleServicesSlot();
}

}  // namespace ywx
