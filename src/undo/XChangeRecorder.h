#pragma once

#include <cstdint>

namespace ywx {

class CDataUnknown;

// Receiver of the changes that a data factory funnels towards undo and Track Changes. The
// factory calls it only while its recording is not suspended.
class XChangeRecorder {
public:
    virtual void RecordValueChange(CDataUnknown* object, int32_t propertyId, const void* oldValue,
                                   const void* newValue, int32_t oldLength, int32_t newLength) = 0;
    virtual void RecordValueBefore(CDataUnknown* object, int32_t propertyId, const void* oldValue,
                                   int32_t oldLength) = 0;
    virtual void RecordValueAfter(CDataUnknown* object, int32_t propertyId, const void* newValue,
                                  int32_t length) = 0;
    virtual void RecordReferenceChange(CDataUnknown* object, int32_t propertyId,
                                       CDataUnknown* oldObject, CDataUnknown* newObject) = 0;
    virtual void RecordReferenceBefore(CDataUnknown* object, int32_t propertyId,
                                       CDataUnknown* oldObject) = 0;
    virtual void RecordReferenceAfter(CDataUnknown* object, int32_t propertyId,
                                      CDataUnknown* newObject) = 0;
    virtual void RecordReferenceChangeNewFirst(CDataUnknown* object, int32_t propertyId,
                                               CDataUnknown* newObject,
                                               CDataUnknown* oldObject) = 0;
    // A structure record: code -36 after an attach, -20 before a detach, -52 a link set (flag
    // 1) or cleared (flag 0) to the linked object.
    virtual void RecordStructure(CDataUnknown* object, int32_t code, CDataUnknown* linked,
                                 int32_t flag) = 0;
    // A custom undo entry; the callback is named by its index in the registered table, never
    // by address, so that recorded steps hold no code address.
    virtual int32_t RecordCallbackChange(CDataUnknown* object, int32_t argument,
                                         int32_t callbackIndex, int64_t data) = 0;

protected:
    ~XChangeRecorder() = default;
};

}  // namespace ywx
