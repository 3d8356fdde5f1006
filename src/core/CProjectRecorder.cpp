/*
 * Passes each change reported to the project on to the step being recorded and to the tracking
 * log. Most methods hand Forward a pointer to the matching recorder method with their arguments,
 * and Forward calls it on each target that is available. RecordCallbackChange goes its own way
 * because it has to return an answer, and it reaches only the step. All calls share one writer,
 * which StepWriter points at the current step before each use.
 */
#include "core/CProjectRecorder.h"

#include "core/CProject.h"
#include "undo/CDoing.h"
#include "undo/XChTracking.h"

namespace ywx {

namespace {

constexpr int32_t kCallbackNotRecorded = 1;

}  // namespace

// Keeps a reference to the project and gives the writer its address, so the project must outlive
// this object.
CProjectRecorder::CProjectRecorder(CProject& project) : m_project(project), m_writer(&project) {}

bool CProjectRecorder::IsSilent()
{
    // Suspended recording is not tested here. StepWriter deals with it, and Forward still goes on
    // to the tracking log.
    return m_project.IsReplaying() || m_project.IsRecordingOff();
}

XChangeRecorder* CProjectRecorder::StepWriter()
{
    CDoing* doing = m_project.GetCurrentDoing();
    // No current step although one is open, or recording is suspended: the change is meant to
    // leave no trace in undo.
    if (!doing && (m_project.GetDoingDepth() > 0 || m_project.IsRecordingSuspended())) {
        // A step opened while recording is suspended keeps nothing.
        return nullptr;
    }
    // A change outside any step would be lost to undo: the writer reports it (an error code
    // and, in debug builds, an assertion) instead of dropping it quietly.
    m_writer.SetCurrentDoing(doing);
    return &m_writer;
}

template <class... P, class... A>
void CProjectRecorder::Forward(void (XChangeRecorder::*record)(P...), A... args)
{
    // Tested before either target is looked up, so a replayed step reaches neither undo nor the
    // log.
    if (IsSilent()) {
        return;
    }
    if (XChangeRecorder* writer = StepWriter()) {
        (writer->*record)(args...);
    }
    if (XChangeRecorder* log = TrackingLog()) {
        (log->*record)(args...);
    }
}

XChangeRecorder* CProjectRecorder::TrackingLog()
{
    XChTracking* tracking = m_project.GetTrackingObject();
    // A tracking object that is not itself a recorder gives null, and Forward then skips the log.
    return tracking ? dynamic_cast<XChangeRecorder*>(tracking) : nullptr;
}

void CProjectRecorder::RecordValueChange(CDataUnknown* object, int32_t propertyId,
                                         const void* oldValue, const void* newValue,
                                         int32_t oldLength, int32_t newLength)
{
    Forward(&XChangeRecorder::RecordValueChange, object, propertyId, oldValue, newValue, oldLength,
            newLength);
}

void CProjectRecorder::RecordValueBefore(CDataUnknown* object, int32_t propertyId,
                                         const void* oldValue, int32_t oldLength)
{
    Forward(&XChangeRecorder::RecordValueBefore, object, propertyId, oldValue, oldLength);
}

void CProjectRecorder::RecordValueAfter(CDataUnknown* object, int32_t propertyId,
                                        const void* newValue, int32_t length)
{
    Forward(&XChangeRecorder::RecordValueAfter, object, propertyId, newValue, length);
}

void CProjectRecorder::RecordReferenceChange(CDataUnknown* object, int32_t propertyId,
                                             CDataUnknown* oldObject, CDataUnknown* newObject)
{
    Forward(&XChangeRecorder::RecordReferenceChange, object, propertyId, oldObject, newObject);
}

void CProjectRecorder::RecordReferenceBefore(CDataUnknown* object, int32_t propertyId,
                                             CDataUnknown* oldObject)
{
    Forward(&XChangeRecorder::RecordReferenceBefore, object, propertyId, oldObject);
}

void CProjectRecorder::RecordReferenceAfter(CDataUnknown* object, int32_t propertyId,
                                            CDataUnknown* newObject)
{
    Forward(&XChangeRecorder::RecordReferenceAfter, object, propertyId, newObject);
}

void CProjectRecorder::RecordReferenceChangeNewFirst(CDataUnknown* object, int32_t propertyId,
                                                     CDataUnknown* newObject,
                                                     CDataUnknown* oldObject)
{
    // Puts the old object back in front, so both targets receive one argument order whichever form
    // the caller used.
    Forward(&XChangeRecorder::RecordReferenceChange, object, propertyId, oldObject, newObject);
}

void CProjectRecorder::RecordStructure(CDataUnknown* object, int32_t code, CDataUnknown* linked,
                                       int32_t flag)
{
    Forward(&XChangeRecorder::RecordStructure, object, code, linked, flag);
}

int32_t CProjectRecorder::RecordCallbackChange(CDataUnknown* object, int32_t argument,
                                               int32_t callbackIndex, int64_t data)
{
    if (IsSilent()) {
        return kCallbackNotRecorded;
    }
    XChangeRecorder* writer = StepWriter();
    // The writer's own answer is passed back unchanged.
    return writer ? writer->RecordCallbackChange(object, argument, callbackIndex, data)
                  : kCallbackNotRecorded;
}

}  // namespace ywx
