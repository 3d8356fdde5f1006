#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "core/CDataHolder.h"
#include "core/ResultCodes.h"
#include "core/XTrackedReplay.h"

namespace ywx {

class XAccessFilter;
class XChangeRecorder;

// A chain of type codes that leads from the project to the objects that want to hear of the
// creation or deletion of an object of some type. A code 0 followed by T descends through
// every nested level of objects of type T before the path goes on.
using WatchPath = std::vector<int32_t>;
// Code of a path step that descends through nested levels of the next type.
constexpr int32_t kWatchPathNested = 0;

// Structure codes recorded around attaching and detaching, and for links.
enum EStructureCode : int32_t {
    kStructureBefore = -20,
    kStructureAfter = -36,
    kStructureLink = -52,
};

// The store that owns a family of data objects: it creates them by type code, attaches and
// detaches them, and is the one funnel through which every change passes on its way to undo,
// Track Changes and the update notifications. The project is the concrete factory.
class CScenarioWatches;

class CDataFactory : public CDataHolder {
public:
    enum EWatchRegistry { kWatchCreation, kWatchDeletion };
    // Adds a watch path under the type code; paths are announced in the order they were added.
    static void AddWatchPath(EWatchRegistry registry, int32_t typeCode, const WatchPath& path);
    static const std::vector<WatchPath>* WatchPaths(EWatchRegistry registry, int32_t typeCode);

    // XDataFactory
    CDataUnknown* FindOrCreate(CDataUnknown* owner, int32_t typeCode, int32_t id,
                               bool create) override;
    int32_t SetPropertyQuiet(CDataUnknown* object, int32_t propertyId, const void* value,
                             int32_t extra) override;

    // Creates (or adopts the existing object) under the owner and attaches it; answers the
    // attached object, no reference, or null.
    virtual CDataUnknown* CreateObject(CDataUnknown* owner, int32_t typeCode, int32_t id,
                                       CDataUnknown* existing);
    virtual void DeleteObject(CDataUnknown* object);
    // The factory's outward interface; the project answers itself.
    virtual XObj* GetOwnerInterface() { return nullptr; }
    virtual void DoFinalize(CDataUnknown* /*object*/, XVariant /*oldValue*/, int32_t /*flag*/) {}
    virtual void CollectCreated(CDataUnknown* /*object*/) {}
    virtual void CollectDeleted(CDataUnknown* /*object*/) {}
    virtual void CollectChanged(CDataUnknown* /*object*/, uint32_t /*flags*/) {}
    // Keeps the value as the member's start value in the newest undo step.
    virtual bool RememberValueInLastStep(CDataUnknown* /*object*/, int32_t /*propertyId*/,
                                         double /*first*/, double /*second*/, int32_t /*value*/)
    {
        return true;
    }
    virtual bool IsRecordingSuspended() { return m_suspension != 0; }
    virtual bool IsQuiet() { return m_quiet != 0; }
    virtual bool IsReplaying() { return false; }
    // The factory's tracked-replay flag, or null; every attach asks, so the project answers
    // without a run-time type search.
    virtual XTrackedReplay* AsTrackedReplay() { return dynamic_cast<XTrackedReplay*>(this); }
    virtual bool IsRecordingOff() { return false; }
    virtual void SetLastError(int32_t code, bool overwrite);
    virtual int32_t NextSerialNumber() { return 0; }
    // An object of this factory finished attaching, or is being detached; the factory may
    // keep indexes of attached objects in step with these.
    virtual void NoteAttached(CDataUnknown* /*object*/) {}
    virtual void NoteDetached(CDataUnknown* /*object*/) {}
    // Counts a hierarchy or person that attached to (step 1) or leaves (-1) a scenario, and a
    // scenario's own attach or detach: only scenarios that hold any hear of the definitions that
    // come and go, so that an event costs the scenarios that need it.
    void NoteWatchedContent(CDataUnknown* object, int step);
    virtual void RegisterStorageKey(XObject* /*object*/) {}
    virtual void UnregisterStorageKey(XObject* /*object*/) {}
    // Brackets of one undoable edit; the project makes each bracket one undo step.
    // BeginDoing answers the depth before the call, EndDoing the edit's status.
    virtual int32_t BeginDoing(int32_t /*hint*/, int32_t /*scope*/, bool /*undoable*/) { return 0; }
    virtual int32_t EndDoing(int32_t /*code*/, bool /*overwrite*/) { return kResultOk; }
    // Where recorded changes go; none in the bare factory.
    virtual XChangeRecorder* GetChangeRecorder() { return m_recorder; }

    int32_t GetLastError() const { return m_lastError; }
    void SetChangeRecorder(XChangeRecorder* recorder) { m_recorder = recorder; }
    XAccessFilter* GetAccessFilter() const { return m_accessFilter.Get(); }
    XDataSource* GetDataSource() const { return m_dataSource; }

    // Makes a cached value record through the value cache's type table; -1 takes the type's
    // next id. out receives the record, not yet attached.
    bool CreateObjectOfType(int32_t typeCode, int32_t id, XPtr<CDataUnknown>* out);

    // Recording entries: each does nothing while recording is suspended.
    void RecordValueChange(CDataUnknown* object, int32_t propertyId, const void* oldValue,
                           const void* newValue, int32_t oldLength, int32_t newLength);
    void RecordValueBefore(CDataUnknown* object, int32_t propertyId, const void* oldValue,
                           int32_t oldLength);
    void RecordValueAfter(CDataUnknown* object, int32_t propertyId, const void* newValue,
                          int32_t length);
    void RecordReferenceChange(CDataUnknown* object, int32_t propertyId, CDataUnknown* oldObject,
                               CDataUnknown* newObject);
    void RecordReferenceBefore(CDataUnknown* object, int32_t propertyId, CDataUnknown* oldObject);
    void RecordReferenceAfter(CDataUnknown* object, int32_t propertyId, CDataUnknown* newObject);
    void RecordReferenceChangeNewFirst(CDataUnknown* object, int32_t propertyId,
                                       CDataUnknown* newObject, CDataUnknown* oldObject);
    void RecordStructureAfter(CDataUnknown* object);
    void RecordStructureBefore(CDataUnknown* object);
    void RecordLinkSet(CDataUnknown* object, CDataUnknown* linked);
    void RecordLinkCleared(CDataUnknown* object, CDataUnknown* linked);
    int32_t RecordCallbackChange(CDataUnknown* object, int32_t argument, int32_t callbackIndex,
                                 int64_t data);
    void Finalize(CDataUnknown* object, XVariant& value, int32_t flag);

    // Reporting.
    void AddObject(CDataUnknown* object);
    void RemoveObject(CDataUnknown* object);
    void NotifyChanged(CDataUnknown* object, uint32_t flags);
    // Walks a path of type codes from the root object and calls back on each object reached.
    void NotifyPathsWithCallback(std::span<const int32_t> path,
                                 void (*callback)(CDataUnknown* object, void* data), void* data);

    // The factory's own attach: makes the cache's default records.
    bool Attach() override;

    // Raises both counters for its lifetime: nothing is recorded or reported meanwhile.
    class CQuietScope {
    public:
        explicit CQuietScope(CDataFactory& factory) : m_factory(factory)
        {
            ++m_factory.m_suspension;
            ++m_factory.m_quiet;
        }
        ~CQuietScope()
        {
            --m_factory.m_quiet;
            --m_factory.m_suspension;
        }
        CQuietScope(const CQuietScope&) = delete;
        CQuietScope& operator=(const CQuietScope&) = delete;

    private:
        CDataFactory& m_factory;
    };

protected:
    explicit CDataFactory(XDataSource* dataSource);
    ~CDataFactory() override;

    void RaiseSuspension() { ++m_suspension; }
    void LowerSuspension() { --m_suspension; }
    int32_t GetSuspension() const { return m_suspension; }
    void RaiseQuiet() { ++m_quiet; }
    void LowerQuiet() { --m_quiet; }
    // Stores a new quiet counter and answers the one before.
    int32_t ExchangeQuiet(int32_t value) { return std::exchange(m_quiet, value); }
    // Lets go of the scenarios held for their hearing; nothing is counted afterwards. A factory
    // whose objects must go before its own teardown ends calls it first.
    void ReleaseWatchedContent();
    // Lets go of the scenarios that came to hold nothing, once no detach that emptied them can
    // still be running.
    void DropEmptiedScenarios();

private:
    void Watch(EWatchRegistry registry, CDataUnknown* object);
    void WalkPath(CDataUnknown* root, std::span<const int32_t> path,
                  const std::function<void(CDataUnknown*)>& visit);

    XPtr<XAccessFilter> m_accessFilter;
    XDataSource* m_dataSource = nullptr;
    int32_t m_suspension = 0;
    int32_t m_quiet = 0;
    int32_t m_lastError = kResultOk;
    XChangeRecorder* m_recorder = nullptr;
    std::unique_ptr<CScenarioWatches> m_scenarioWatches;
    bool m_watchesReleased = false;
};

// Records the end of a structural edit (code -36) when the scope ends.
class CStructureRecordOnExit {
public:
    explicit CStructureRecordOnExit(CDataUnknown* object) : m_object(object) {}
    ~CStructureRecordOnExit();
    CStructureRecordOnExit(const CStructureRecordOnExit&) = delete;
    CStructureRecordOnExit& operator=(const CStructureRecordOnExit&) = delete;

private:
    XPtr<CDataUnknown> m_object;
};

// Records the start of a structural edit (code -20) when the scope begins.
class CStructureRecordOnEntry {
public:
    explicit CStructureRecordOnEntry(CDataUnknown* object);
    CStructureRecordOnEntry(const CStructureRecordOnEntry&) = delete;
    CStructureRecordOnEntry& operator=(const CStructureRecordOnEntry&) = delete;

private:
    XPtr<CDataUnknown> m_object;
};

// One undoable edit on a factory for its lifetime; nested scopes only count.
class CDoingScope {
public:
    explicit CDoingScope(CDataFactory* factory) : m_factory(factory), m_hold(factory)
    {
        if (m_factory) {
            m_factory->BeginDoing(0, 0, true);
        }
    }
    ~CDoingScope()
    {
        if (m_factory) {
            m_factory->EndDoing(kResultOk, false);
        }
    }
    CDoingScope(const CDoingScope&) = delete;
    CDoingScope& operator=(const CDoingScope&) = delete;

private:
    CDataFactory* m_factory;
    XPtr<CDataUnknown> m_hold;  // keeps the factory alive until the edit ends
};

}  // namespace ywx
