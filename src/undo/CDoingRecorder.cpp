/*
 * Turns each reported change into one record of the current undo step. Each Record method gets the
 * step from Target, calls one of its writers and passes the answer to Check, so a missing step or
 * a failed write ends as an error on the factory. The methods that return nothing give their
 * caller no other sign of it. The step is a bare pointer set from outside, so it has to be
 * replaced or cleared before that step is destroyed.
 */
#include "undo/CDoingRecorder.h"

#include <cassert>

#include "core/CDataFactory.h"
#include "undo/CDoing.h"
#include "undo/ChangeRecordFormat.h"

namespace ywx {

CDoing* CDoingRecorder::Target()
{
    // Stops builds with assertions on; with NDEBUG defined, the error below is the only report.
    assert(m_doing && "a change was recorded outside any undo step");
    if (!m_doing && m_factory) {
        m_factory->SetLastError(kErrNoCurrentDoing, false);
    }
    return m_doing;
}

// A writer that answers false has appended nothing, so the step holds no partial record; the error
// shows that the change is absent from it.
void CDoingRecorder::Check(bool written)
{
    if (!written && m_factory) {
        m_factory->SetLastError(kErrRecordNotWritten, false);
    }
}

void CDoingRecorder::RecordValueChange(CDataUnknown* object, int32_t propertyId,
                                       const void* oldValue, const void* newValue,
                                       int32_t oldLength, int32_t newLength)
{
    if (CDoing* doing = Target()) {
        // The order changes here: the recorder takes both pointers and then both lengths, while
        // the writer wants each pointer followed by its own length.
        Check(doing->WritePropertyRecord(kSidesBoth, object, propertyId, oldValue, oldLength,
                                         newValue, newLength));
    }
}

void CDoingRecorder::RecordValueBefore(CDataUnknown* object, int32_t propertyId,
                                       const void* oldValue, int32_t oldLength)
{
    if (CDoing* doing = Target()) {
        // kSideOld limits the record to the old value; the null and the 0 just fill the parameters
        // of the new side.
        Check(doing->WritePropertyRecord(kSideOld, object, propertyId, oldValue, oldLength, nullptr,
                                         0));
    }
}

void CDoingRecorder::RecordValueAfter(CDataUnknown* object, int32_t propertyId,
                                      const void* newValue, int32_t length)
{
    if (CDoing* doing = Target()) {
        Check(
            doing->WritePropertyRecord(kSideNew, object, propertyId, nullptr, 0, newValue, length));
    }
}

void CDoingRecorder::RecordReferenceChange(CDataUnknown* object, int32_t propertyId,
                                           CDataUnknown* oldObject, CDataUnknown* newObject)
{
    if (CDoing* doing = Target()) {
        Check(doing->WriteReferenceRecord(kSidesBoth, object, propertyId, oldObject, newObject));
    }
}

void CDoingRecorder::RecordReferenceBefore(CDataUnknown* object, int32_t propertyId,
                                           CDataUnknown* oldObject)
{
    if (CDoing* doing = Target()) {
        Check(doing->WriteReferenceRecord(kSideOld, object, propertyId, oldObject, nullptr));
    }
}

void CDoingRecorder::RecordReferenceAfter(CDataUnknown* object, int32_t propertyId,
                                          CDataUnknown* newObject)
{
    if (CDoing* doing = Target()) {
        Check(doing->WriteReferenceRecord(kSideNew, object, propertyId, nullptr, newObject));
    }
}

// Swaps the two objects back into old, new order, so the record is the same as one from
// RecordReferenceChange.
void CDoingRecorder::RecordReferenceChangeNewFirst(CDataUnknown* object, int32_t propertyId,
                                                   CDataUnknown* newObject, CDataUnknown* oldObject)
{
    RecordReferenceChange(object, propertyId, oldObject, newObject);
}

void CDoingRecorder::RecordStructure(CDataUnknown* object, int32_t code, CDataUnknown* linked,
                                     int32_t flag)
{
    if (CDoing* doing = Target()) {
        Check(doing->WriteStructureRecord(object, code, linked, flag));
    }
}

// Returns 1 once the record is in the step. 0 covers both a missing step and a failed write, which
// only the factory's error tells apart.
int32_t CDoingRecorder::RecordCallbackChange(CDataUnknown* object, int32_t argument,
                                             int32_t callbackIndex, int64_t data)
{
    CDoing* doing = Target();
    if (!doing) {
        return 0;
    }
    const bool written = doing->WriteCallbackRecord(object, argument, callbackIndex, data);
    Check(written);
    return written ? 1 : 0;
}

}  // namespace ywx
