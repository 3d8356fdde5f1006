#pragma once

#include <cstdint>

#include "undo/XChangeRecorder.h"

namespace ywx {

class CDataFactory;
class CDoing;

// Writes the changes that a factory passes on into the step being recorded. A change that
// arrives without a step, or that cannot be written, leaves an error with the factory (the
// edit then rolls back) instead of a step that would undo only part of it.
class CDoingRecorder final : public XChangeRecorder {
public:
    explicit CDoingRecorder(CDataFactory* factory) : m_factory(factory) {}

    void SetCurrentDoing(CDoing* doing) { m_doing = doing; }
    CDoing* GetCurrentDoing() const { return m_doing; }

    void RecordValueChange(CDataUnknown* object, int32_t propertyId, const void* oldValue,
                           const void* newValue, int32_t oldLength, int32_t newLength) override;
    void RecordValueBefore(CDataUnknown* object, int32_t propertyId, const void* oldValue,
                           int32_t oldLength) override;
    void RecordValueAfter(CDataUnknown* object, int32_t propertyId, const void* newValue,
                          int32_t length) override;
    void RecordReferenceChange(CDataUnknown* object, int32_t propertyId, CDataUnknown* oldObject,
                               CDataUnknown* newObject) override;
    void RecordReferenceBefore(CDataUnknown* object, int32_t propertyId,
                               CDataUnknown* oldObject) override;
    void RecordReferenceAfter(CDataUnknown* object, int32_t propertyId,
                              CDataUnknown* newObject) override;
    void RecordReferenceChangeNewFirst(CDataUnknown* object, int32_t propertyId,
                                       CDataUnknown* newObject, CDataUnknown* oldObject) override;
    void RecordStructure(CDataUnknown* object, int32_t code, CDataUnknown* linked,
                         int32_t flag) override;
    int32_t RecordCallbackChange(CDataUnknown* object, int32_t argument, int32_t callbackIndex,
                                 int64_t data) override;

private:
    // The step to write into; null, with the error noted, when there is none.
    CDoing* Target();
    void Check(bool written);

    CDataFactory* m_factory;
    CDoing* m_doing = nullptr;
};

}  // namespace ywx
