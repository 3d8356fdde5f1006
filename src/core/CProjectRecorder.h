#pragma once

#include <cstdint>

#include "undo/CDoingRecorder.h"
#include "undo/XChangeRecorder.h"

namespace ywx {

class CProject;

// The project's side of recording: every change that the factory funnels here goes into the
// step being recorded and, while Track Changes records, into the tracking log. Nothing is
// recorded while the project replays steps or has its recording switched off.
class CProjectRecorder final : public XChangeRecorder {
public:
    explicit CProjectRecorder(CProject& project);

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
    // Answers 1 without recording while recording is off or there is no step.
    int32_t RecordCallbackChange(CDataUnknown* object, int32_t argument, int32_t callbackIndex,
                                 int64_t data) override;

private:
    bool IsSilent();
    // Hands one change to the current step and to the Track Changes log, unless silent.
    template <class... P, class... A>
    void Forward(void (XChangeRecorder::*record)(P...), A... args);
    // The writer of the current step; null when there is none.
    XChangeRecorder* StepWriter();
    XChangeRecorder* TrackingLog();

    CProject& m_project;
    CDoingRecorder m_writer;
};

}  // namespace ywx
