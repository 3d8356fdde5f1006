#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "core/CDataUnknown.h"
#include "core/XPtr.h"
#include "storage/XSaveInfo.h"
#include "undo/XAction.h"

namespace ywx {

class XStorage;

// Decides where a marking pass starts and which top-level objects it covers, and resets the
// marks beforehand.
class IMarkedOverseer {
public:
    // Error of a pass that has no root to start from.
    static constexpr int32_t kNoRoot = -5;

    virtual ~IMarkedOverseer() = default;
    // 0, or an error that stops the pass.
    virtual int32_t OnMarkBegin() = 0;
    virtual int32_t OnMarkEnd() = 0;
    // The object the pass starts from, and the one a writing pass walks.
    virtual CDataUnknown* GetRoot() = 0;
    // Appends further objects to mark, in order; false when there is nothing to collect from.
    virtual bool CollectRoots(std::vector<XPtr<CDataUnknown>>& roots) = 0;
    // Gives the save context what the overseer knows of the objects written.
    virtual void FillSaveInfo(XSaveInfo& info) = 0;
};

}  // namespace ywx

namespace ZD5 {

// Lets a storage start the marking of one object.
class IMarkController {
public:
    virtual void MarkObject(ywx::CDataUnknown* object) = 0;

protected:
    ~IMarkController() = default;
};

}  // namespace ZD5

namespace ywx {

// Runs a marking pass: OnMarkBegin; when it gave 0, the root and then each collected object go
// to the controller; OnMarkEnd in every case. The first non-zero answer is the result; -5
// without an overseer.
int32_t MarkRoots(ZD5::IMarkController& controller, IMarkedOverseer* overseer);

// The walk of a save or a copy. A marking pass (depth 0) marks every object reachable from the
// roots through children and references, each once; a writing pass (MarkOwned on the root)
// hands the owned objects to the storage nested in their owners, begin, properties and end for
// the marked ones. Objects are marked by clearing the attached bit of their state word, so the
// marks are taken back with RestoreMarks once the walk is no longer needed.
//
// The walk keeps its own stack: an object's children are visited after its AcceptAction has
// reported them and before its end, which gives the storage the calls of a recursive walk in
// the same order however deeply the data nests.
class CMarker final : public XAction, public CSaveInfo {
public:
    CMarker(XStorage* storage, int32_t version);
    ~CMarker() override;
    CMarker(const CMarker&) = delete;
    CMarker& operator=(const CMarker&) = delete;

    static bool IsMarked(const CDataUnknown& object)
    {
        return (object.GetStateWord() & kStateAttached) == 0;
    }

    void MarkIfUnmarked(CDataUnknown* object);
    // Walks the object one level deeper; the storage is called for it only when it is marked
    // already.
    void MarkOwned(CDataUnknown* object);
    // Sets the attached bit again on every object this marker marked.
    void RestoreMarks();

    CDataUnknown* GetCurrent() const { return m_current; }
    // The object whose BeginObject the storage is answering; null outside that call.
    CDataUnknown* GetEntering() const { return m_entering; }
    int32_t GetVersion() const { return m_version; }

    // XAction
    void OnReference(CDataUnknown* object) override;
    void OnProperty(int32_t propertyId, const void* value, int32_t extra) override;
    void OnPropertyOnDemand(XOnDmnd& value) override;
    void OnChild(CDataUnknown* object) override;
    const int32_t* GetFormatVersion() override { return &m_version; }
    bool FindLegacyLayout(int32_t layoutId, int32_t& legacyId) override;
    void AddLegacyLayout(int32_t layoutId, int32_t legacyId) override;
    bool GetTargetFieldType(int32_t fieldId, uint32_t& typeWord) override
    {
        return GetWrittenFieldType(fieldId, typeWord);
    }

private:
    enum class EVisit : uint8_t { kIfUnmarked, kOwned };
    struct SPending {
        XPtr<CDataUnknown> object;
        EVisit visit;
    };
    struct SFrame {
        XPtr<CDataUnknown> object;
        int32_t typeCode;
        int32_t id;
        int32_t depth;
        bool active;
        // The entries of m_pending that the object reported, and the next one to visit.
        size_t firstPending;
        size_t nextPending;
    };

    void Walk(CDataUnknown* object, EVisit visit);
    // Visits one object: begins it, marks it and lets it report itself. False when it is not
    // visited (marked already, or refused by the storage).
    bool Enter(CDataUnknown* object, EVisit visit);
    void Leave();
    void Queue(CDataUnknown* object, EVisit visit);

    XStorage* m_storage;
    int32_t m_version;
    CDataUnknown* m_current = nullptr;
    CDataUnknown* m_entering = nullptr;
    int32_t m_depth = 0;
    bool m_active = true;
    std::vector<SFrame> m_frames;
    // The objects reported by the objects of the stack, in report order; each frame owns the
    // entries from its firstPending on.
    std::vector<SPending> m_pending;
    std::unordered_map<int32_t, int32_t> m_legacyLayouts;
    std::vector<XPtr<CDataUnknown>> m_marked;
};

}  // namespace ywx
