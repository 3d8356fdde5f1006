#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/CDataUnknown.h"
#include "core/XPtr.h"
#include "storage/copy/XStorage.h"

namespace ywx {

class CMarker;
class CProject;

// Copies chosen objects of one project into another. The marker drives it as it drives an object
// stream writer: each CopyObject runs a marking pass from the object, in which the storage
// decides what comes along, and Finish runs the writing pass, which finds or makes each marked
// object in the target under the object that encloses it and hands it its properties.
//
// Use: construct on the source project, CopyObject for each chosen object, Finish, destroy.
// The target stays inside an edit until the storage goes.
class CCopyStorage : public XStorage, public CObj {
public:
    // The first failure: the source is no project, a subclass refused an object, or no target
    // project could be had.
    static constexpr int32_t kErrRefused = -5;
    static constexpr int32_t kErrNoTarget = -1;

    // source must be a project; without a target a new project with default contents is made.
    CCopyStorage(CDataUnknown* source, bool unmarkSource, CProject* target);
    ~CCopyStorage() override;
    CCopyStorage(const CCopyStorage&) = delete;
    CCopyStorage& operator=(const CCopyStorage&) = delete;

    // XStorage
    bool BeginObject(int32_t typeCode, int32_t id, bool nested) override;
    void PutProperty(int32_t propertyId, const void* value, int32_t extra) override;
    void EndObject(int32_t typeCode, int32_t id, bool nested) override;

    // Marks the object and what it brings along; nothing once an error is set. Objects that are
    // no data objects are passed over.
    virtual void CopyObject(XObj* object);
    // Writes every marked object into the target and hands the target out when nothing failed;
    // answers the error (0: success).
    virtual int32_t Finish(XPtr<CProject>* out);

    // What the save filter asks of a copy on the way: its copy mode, and whether formula fields
    // are to be stored. The copies keep them for the writers that read them.
    void SetCopyMode(int32_t mode) { m_copyMode = mode; }
    int32_t GetCopyMode() const { return m_copyMode; }
    void SetMarkerFlag(bool on) { m_markerFlag = on; }
    bool GetMarkerFlag() const { return m_markerFlag; }

    int32_t GetError() const { return m_error; }
    CProject* GetSourceProject() const { return m_source.Get(); }
    CProject* GetTargetProject() const { return m_target.Get(); }

protected:
    // The base marking of CopyObject, whatever the subclass does with the type.
    void MarkObject(XObj* object);
    void SetError(int32_t error)
    {
        if (m_error == 0) {
            m_error = error;
        }
    }
    // The target object that receives the next properties; null while an object that could
    // not be found or made is skipped.
    CDataUnknown* Current() const;
    // Makes another target object current in place of the innermost one (its end restores
    // nothing: the storage's end pops whatever is current then).
    void ReplaceCurrent(CDataUnknown* object);
    // Opens an object of the writing pass as current.
    void PushCurrent(CDataUnknown* object);
    // The source object being walked (the marker's current object): inside BeginObject the
    // one that encloses the object begun.
    CDataUnknown* SourceObject() const;
    // Inside BeginObject, the source object being begun.
    CDataUnknown* BegunObject() const;
    CMarker& Marker() { return *m_marker; }
    bool IsSkipping() const { return m_skip > 0; }
    // Whether the source factory keeps a value cache of the type.
    bool IsCachedType(int32_t typeCode) const;

private:
    std::unique_ptr<CMarker> m_marker;
    XPtr<CProject> m_source;
    XPtr<CProject> m_target;
    // The open target objects of the writing pass, innermost last; the first is the project.
    std::vector<XPtr<CDataUnknown>> m_open;
    // Objects begun inside one that could not be found or made: all are passed over.
    int32_t m_skip = 0;
    int32_t m_error = 0;
    int32_t m_copyMode = 0;
    bool m_markerFlag = false;
    bool m_editing = false;
};

}  // namespace ywx
