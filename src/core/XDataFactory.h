#pragma once

#include <cstdint>

#include "core/XObj.h"

namespace ywx {

class CDataCached;
class CDataUnknown;

// A storage reader hands its result back through this callback.
using LoadCallback = bool (*)(XObj* storage, void* context);

// The factory interface: finds, creates and interns the objects of one store.
class XDataFactory : public virtual XObj {
public:
    // The object of (type, id) under the owner, created when missing and asked for. Neither
    // recorded nor reported. No reference is handed out.
    virtual CDataUnknown* FindOrCreate(CDataUnknown* owner, int32_t typeCode, int32_t id,
                                       bool create) = 0;
    // Sets a property without recording or reporting; answers the last error.
    virtual int32_t SetPropertyQuiet(CDataUnknown* object, int32_t propertyId, const void* value,
                                     int32_t extra) = 0;
    // The project: the object of type -48 and id 0.
    virtual CDataUnknown* GetRootObject() = 0;
    // The record of the type whose value equals the style property, created when there is
    // none; null for a type that is not cached.
    virtual CDataCached* InternValue(XProperty* property, int32_t typeCode) = 0;
    virtual bool SaveTo(XObj* /*storage*/) { return false; }
    virtual bool LoadFrom(LoadCallback /*callback*/, void* /*context*/) { return false; }
    // The brackets a copy puts around an object it writes; a factory repairs there what a
    // raw property copy leaves wrong.
    virtual void BeginCopy(CDataUnknown* /*object*/) {}
    virtual void EndCopy(CDataUnknown* /*object*/) {}

protected:
    ~XDataFactory() override = default;
};

// What a factory's data source reports: the access handle its filter is made with.
class XDataSource {
public:
    virtual int32_t GetAccessHandle() = 0;

protected:
    ~XDataSource() = default;
};

}  // namespace ywx
