#pragma once

#include <cstdint>

#include "core/XPtr.h"

namespace ywx {

class CDataFactory;
class CDataUnknown;

// A two-kind operation run through an access filter; 0 means success.
class XAccessOperation {
public:
    virtual int32_t FirstStep(class XAccessFilter& filter) = 0;
    virtual int32_t MiddleStep(XObj* filterOrFactory) = 0;
    virtual int32_t LastStep(CDataFactory& factory) = 0;

protected:
    ~XAccessOperation() = default;
};

// The loader and stream filter of the file that a factory's objects come from.
class XAccessFilter : public virtual XObj {
public:
    virtual int32_t RunPrimaryAccess(XAccessOperation& operation) = 0;
    virtual int32_t RunSecondaryAccess(XAccessOperation& operation) = 0;
    // Clears the demand bits (0x10000 own content, 0x20000 children) from the object's user
    // bits, then loads what they stood for.
    virtual void RequestLoad(CDataUnknown* object, uint32_t bits) = 0;
    // The data set as a property selector; empty without a data set.
    virtual void GetSelector(XPtr<XObj>& out) = 0;

protected:
    ~XAccessFilter() override = default;
};

// Result of a filter creation that lacks one of its inputs.
constexpr int32_t kAccessFilterMissingInput = -2;

// How access filters are made; installed once at start-up by the storage code.
using AccessFilterMaker = int32_t (*)(XPtr<XAccessFilter>& out, int32_t accessHandle,
                                      CDataFactory* factory);

inline AccessFilterMaker& AccessFilterMakerSlot()
{
    static AccessFilterMaker maker = nullptr;
    return maker;
}

inline AccessFilterMaker SetAccessFilterMaker(AccessFilterMaker maker)
{
    const AccessFilterMaker old = AccessFilterMakerSlot();
    AccessFilterMakerSlot() = maker;
    return old;
}

// Makes the filter of a factory; answers 0, or -2 when an input is missing or no filter can
// be made.
inline int32_t CreateAccessFilter(XPtr<XAccessFilter>& out, int32_t accessHandle,
                                  CDataFactory* factory)
{
    const AccessFilterMaker maker = AccessFilterMakerSlot();
    if (!maker || !factory) {
        return kAccessFilterMissingInput;
    }
    return maker(out, accessHandle, factory);
}

}  // namespace ywx
