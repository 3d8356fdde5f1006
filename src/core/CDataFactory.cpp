/*
 * Makes, attaches, deletes and watches the objects of a project, and passes their changes on to a
 * change recorder. CreateObject finds a maker, AddObject attaches the result, and Watch then tells
 * the watchers; DeleteObject runs the other way, telling them before RemoveObject detaches. These
 * paths also move a change stamp, one number for the whole process, which a reader compares to
 * learn whether anything may have changed. The stamp moves even while recording or notices are
 * suspended; suspension holds back only the recorder and the collected notices. Errors gather in
 * m_lastError, where the first one normally stays.
 */
#include "core/CDataFactory.h"

#include <atomic>

#include "core/ChangeStamp.h"
#include "core/ChartUpkeepNotes.h"
#include "core/WatcherRegistry.h"
#include "core/XChildMaker.h"
#include "storage/XAccessFilter.h"
#include "undo/XChangeRecorder.h"

namespace ywx {

namespace {

// The counter is only compared and publishes no other data, so relaxed ordering is enough for its
// readers and writers.
std::atomic<uint64_t>& ModelChanges()
{
    static std::atomic<uint64_t> changes{0};
    return changes;
}

// The open batches of this thread, and whether a change came while they were open.
struct SChangeBatch {
    int depth = 0;
    bool touched = false;
};
// One per thread: a batch open on one thread does not hold back the stamp for changes made on
// another.
thread_local SChangeBatch t_changeBatch;

// Moves the stamp by one, or inside a batch only marks that it is due. Three changes outside a
// batch move it by 3; the same three inside one move it by 1, when the outermost batch closes.
void TouchModel()
{
    SChangeBatch& batch = t_changeBatch;
    if (batch.depth > 0) {
        batch.touched = true;
        return;
    }
    ModelChanges().fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

// While this thread has a batch open, its own changes do not show here yet, so an equal stamp
// proves nothing about them until the batch closes.
uint64_t GetModelChangeStamp()
{
    return ModelChanges().load(std::memory_order_relaxed);
}

CModelChangeBatch::CModelChangeBatch()
{
    ++t_changeBatch.depth;
}

// Only the outermost batch moves the stamp, and only if a change came. The mark is cleared so that
// the thread's next batch starts without it.
CModelChangeBatch::~CModelChangeBatch()
{
    SChangeBatch& batch = t_changeBatch;
    if (--batch.depth == 0 && batch.touched) {
        batch.touched = false;
        ModelChanges().fetch_add(1, std::memory_order_relaxed);
    }
}

namespace {

using WatchRegistry = std::map<int32_t, std::vector<WatchPath>>;

// Both maps are shared by every factory of the process, and a path added once serves them all.
WatchRegistry& Registry(CDataFactory::EWatchRegistry registry)
{
    static WatchRegistry creation;
    static WatchRegistry deletion;
    return registry == CDataFactory::kWatchCreation ? creation : deletion;
}

}  // namespace

// Paths are told in the order they were added, and a path added twice is told twice. Adding one
// may move the type's list in memory, so it must not happen while Watch is going through the paths
// of the same type.
void CDataFactory::AddWatchPath(EWatchRegistry registry, int32_t typeCode, const WatchPath& path)
{
    Registry(registry)[typeCode].push_back(path);
}

const std::vector<WatchPath>* CDataFactory::WatchPaths(EWatchRegistry registry, int32_t typeCode)
{
    const WatchRegistry& paths = Registry(registry);
    auto it = paths.find(typeCode);
    return it == paths.end() ? nullptr : &it->second;
}

CDataFactory::CDataFactory(XDataSource* dataSource) : m_dataSource(dataSource)
{
    SetOwnFactory(this);
    if (m_dataSource) {
        CreateAccessFilter(m_accessFilter, m_dataSource->GetAccessHandle(), this);
    }
    // Without an access filter the factory starts with an error. SetLastError without overwrite
    // leaves it in place, and Attach answers by it, even when the cache itself attaches well.
    m_lastError = m_accessFilter ? kResultOk : kErrNoDataSource;
}

CDataFactory::~CDataFactory()
{
    ForgetPositionMarks(this);
    // Done while the factory's members and the watcher index still exist, because scenarios that
    // are let go may detach in turn.
    ReleaseWatchedContent();
    DropWatcherIndex(*this);
    m_accessFilter.ResetObjectPtr();
}

// The watch list is made at the first note, so a project without watched content has none.
void CDataFactory::NoteWatchedContent(CDataUnknown* object, int step)
{
    if (!object || m_watchesReleased) {
        return;
    }
    if (!m_scenarioWatches) {
        m_scenarioWatches = std::make_unique<CScenarioWatches>(*this);
    }
    m_scenarioWatches->Note(object, step);
}

void CDataFactory::ReleaseWatchedContent()
{
    // Stays set for good: a note that arrives during or after the release would otherwise make a
    // new watch list that nobody releases.
    m_watchesReleased = true;
    // The scenarios it releases may end and detach below them: it is gone from the member first.
    std::unique_ptr<CScenarioWatches> watches = std::move(m_scenarioWatches);
    watches.reset();
}

void CDataFactory::DropEmptiedScenarios()
{
    if (m_scenarioWatches) {
        m_scenarioWatches->DropEmptied();
    }
}

// A null owner finds nothing and makes nothing, so the answer is null even when create is set.
CDataUnknown* CDataFactory::FindOrCreate(CDataUnknown* owner, int32_t typeCode, int32_t id,
                                         bool create)
{
    CQuietScope quiet(*this);
    XPtr<CDataUnknown> heldOwner(owner);
    XPtr<CDataUnknown> result;
    if (owner) {
        owner->FindObject(typeCode, id, &result);
    }
    if (!result && create) {
        return CreateObject(owner, typeCode, id, nullptr);
    }
    // The object stays alive through its owner; no reference is handed out.
    return result.Get();
}

// The answer is the factory's last error as it stands afterwards, not a result of SetProperty. A
// null object sets nothing and still gets that code.
int32_t CDataFactory::SetPropertyQuiet(CDataUnknown* object, int32_t propertyId, const void* value,
                                       int32_t extra)
{
    CQuietScope quiet(*this);
    if (object) {
        object->SetProperty(propertyId, value, extra);
    }
    return m_lastError;
}

bool CDataFactory::CreateObjectOfType(int32_t typeCode, int32_t id, XPtr<CDataUnknown>* out)
{
    return CreateCachedRecord(typeCode, id, out);
}

// Up to three makers are tried until one fills the object: the cache when the factory itself is
// the owner, then the registry, then the owner's own maker. An object the caller brings skips them
// all and is only attached and reported. The pointer returned carries no reference.
CDataUnknown* CDataFactory::CreateObject(CDataUnknown* owner, int32_t typeCode, int32_t id,
                                         CDataUnknown* existing)
{
    // An id space with no id left gives no object, rather than one whose id another holds.
    if (id == kNoFreeId) {
        SetLastError(kErrNotHere, false);
        return nullptr;
    }
    XPtr<CDataUnknown> object(existing);
    if (!object && owner && owner->GetDataFactory() == this) {
        if (owner == static_cast<CDataUnknown*>(this)) {
            CreateObjectOfType(typeCode, id, &object);
        }
        if (!object) {
            CreateFromRegistry(owner, typeCode, id, object);
        }
        if (!object) {
            // Only some owners can make children themselves; the cast gives null for the others,
            // and the object stays unmade.
            if (auto* maker = dynamic_cast<XChildMaker*>(owner)) {
                maker->MakeOwnChild(typeCode, id, object);
            }
        }
    }
    // An object that belongs to another factory is neither attached nor reported, and ends as an
    // error like one that could not be made.
    if (object && object->GetDataFactory() == this) {
        AddObject(object.Get());
        // An object that its owner refused was not made: a new one is held by nobody but this
        // function, and one the caller brought is no part of the project. Neither is reported.
        if (object->IsDetached()) {
            if (!IsRecordingSuspended()) {
                SetLastError(kErrNotHere, false);
            }
            return nullptr;
        }
        // Told only after attaching, so watchers find the object in its place.
        Watch(kWatchCreation, object.Get());
        return object.Get();
    }
    if (!IsRecordingSuspended()) {
        SetLastError(kErrNotHere, false);
    }
    return nullptr;
}

// An object already detached is refused, so a second delete only sets the error. Watchers hear of
// the deletion while the object is still attached and can still reach its surroundings.
void CDataFactory::DeleteObject(CDataUnknown* object)
{
    if (!object || object->GetDataFactory() != this || object->IsDetached()) {
        SetLastError(kErrNotHere, false);
        return;
    }
    XPtr<CDataUnknown> hold(object);
    Watch(kWatchDeletion, object);
    RemoveObject(object);
}

// Without overwrite the first error wins: when kErrNoDataSource is set, a later kErrOwnAttach
// leaves it alone. With overwrite, kResultOk clears the error.
void CDataFactory::SetLastError(int32_t code, bool overwrite)
{
    if (overwrite || m_lastError == kResultOk) {
        m_lastError = code;
    }
}

void CDataFactory::AddObject(CDataUnknown* object)
{
    TouchModel();
    if (!object) {
        return;
    }
    XPtr<CDataUnknown> hold(object);
    object->Attach();
    if (m_suspension == 0) {
        // Collected after attaching, as RemoveObject collects before detaching: both times the
        // object is looked at while it has its place.
        CollectCreated(object);
    }
}

void CDataFactory::RemoveObject(CDataUnknown* object)
{
    TouchModel();
    if (!object) {
        return;
    }
    // Detaching may drop the last other reference; this one keeps the object alive until the
    // function ends.
    XPtr<CDataUnknown> hold(object);
    if (m_suspension == 0) {
        CollectDeleted(object);
    }
    object->Detach();
}

void CDataFactory::NotifyChanged(CDataUnknown* object, uint32_t flags)
{
    TouchModel();
    if (!object) {
        return;
    }
    if (m_suspension == 0) {
        // Held while the change is collected, which may reach code that lets it go; a change
        // while notices are suspended only moves the stamp, as every post of a read does.
        XPtr<CDataUnknown> hold(object);
        CollectChanged(object, flags);
    }
}

void CDataFactory::Watch(EWatchRegistry registry, CDataUnknown* object)
{
    const int32_t typeCode = object->GetTypeCode();
    // A quick test that spares most objects the map lookup. A type must pass it as well as have
    // paths, or its watchers hear nothing.
    if (!IsWatchedTypeCode(typeCode)) {
        return;
    }
    const std::vector<WatchPath>* paths = WatchPaths(registry, typeCode);
    if (!paths) {
        return;
    }
    CDataUnknown* root = GetRootObject();
    if (!root) {
        return;
    }
    // The watchers' code may let go of the object or the root, and both are needed until the last
    // path is told.
    XPtr<CDataUnknown> changed(object);
    XPtr<CDataUnknown> heldRoot(root);
    auto tell = [&](CDataUnknown* reached) {
        if (registry == kWatchCreation) {
            reached->OnObjectCreated(object);
        } else {
            reached->OnObjectDeleted(object);
        }
    };
    for (const WatchPath& path : *paths) {
        // Watchers of a registering type are told from their own list, not found by walking.
        if (!path.empty() && IsRegisteringWatcher(path.back())) {
            ForRegisteredWatchers(*this, registry, typeCode, path.back(), tell);
        } else {
            WalkPath(root, path, tell);
        }
    }
}

// Walks the path from the root even when its last type is a registering one, unlike Watch. The
// data pointer is passed to the callback untouched.
void CDataFactory::NotifyPathsWithCallback(std::span<const int32_t> path,
                                           void (*callback)(CDataUnknown* object, void* data),
                                           void* data)
{
    CDataUnknown* root = GetRootObject();
    if (!root || !callback) {
        return;
    }
    XPtr<CDataUnknown> heldRoot(root);
    WalkPath(root, path, [&](CDataUnknown* reached) { callback(reached, data); });
}

// Visits depth first the objects that the path's last code names. For {A, B}, each A under the
// root is pushed at position 1, where one code remains, and each of its B children is visited. For
// {kWatchPathNested, T, X}, each T is pushed at position 0 again and so goes through its own T
// children first; then its X children are visited, and those of the root come last.
void CDataFactory::WalkPath(CDataUnknown* root, std::span<const int32_t> path,
                            const std::function<void(CDataUnknown*)>& visit)
{
    // The walk keeps its own stack: nested levels of one type can be as deep as the data.
    enum EPhase { kStart, kNested, kLevel };
    struct SFrame {
        // Holds the object while its children are walked, since a visit may detach it.
        XPtr<CDataUnknown> object;
        size_t pos;  // index of the current code in the path
        EPhase phase;
        XPtr<XIterator> children;
    };
    if (path.empty()) {
        return;
    }
    std::vector<SFrame> stack;
    stack.push_back({XPtr<CDataUnknown>(root), 0, kStart, nullptr});
    while (!stack.empty()) {
        // Pushing a frame may move the stack's storage, so this reference must not be used after a
        // push in the same round.
        SFrame& frame = stack.back();
        const size_t remaining = path.size() - frame.pos;
        if (frame.phase == kStart) {
            // Three codes must remain: the marker, the nested type and at least one code after
            // them, so that the later step of 2 stays inside the path. With fewer left the marker
            // is read as a plain type code.
            if (path[frame.pos] == kWatchPathNested && remaining >= 3) {
                frame.object->GetObjects(path[frame.pos + 1], &frame.children);
                frame.phase = kNested;
            } else {
                frame.object->GetObjects(path[frame.pos], &frame.children);
                frame.phase = kLevel;
            }
            continue;
        }
        XPtr<XObj> next;
        // No iterator counts as an empty list.
        if (!frame.children || !frame.children->Next(next)) {
            if (frame.phase == kNested) {
                // Every nested level is done; the path goes on after the pair (0, T).
                frame.pos += 2;
                // The used-up iterator is let go first, so that if GetObjects gives none, the
                // level is read as empty.
                frame.children.ResetObjectPtr();
                frame.object->GetObjects(path[frame.pos], &frame.children);
                frame.phase = kLevel;
            } else {
                stack.pop_back();
            }
            continue;
        }
        XPtr<CDataUnknown> child;
        XObjGetObject(next.Get(), &child);
        if (!child) {
            continue;
        }
        if (frame.phase == kNested) {
            const size_t pos = frame.pos;
            // The same position, not the next: the child starts the nested pair over, which is how
            // any depth of T is reached.
            stack.push_back({child, pos, kStart, nullptr});
        } else if (remaining < 2) {
            visit(child.Get());
        } else {
            const size_t pos = frame.pos + 1;
            stack.push_back({child, pos, kStart, nullptr});
        }
    }
}

bool CDataFactory::Attach()
{
    CQuietScope quiet(*this);
    if (!AttachCache()) {
        SetLastError(kErrOwnAttach, false);
    }
    // Answers by the error kept, so a failure from before this call also counts as a failed
    // attach.
    return !IsFailureCode(m_lastError);
}

void CDataFactory::RecordValueChange(CDataUnknown* object, int32_t propertyId, const void* oldValue,
                                     const void* newValue, int32_t oldLength, int32_t newLength)
{
    // Comes before the suspension test, here and in the methods below: a change that is not
    // recorded still changes the model, and results kept under the old stamp must not be taken as
    // current.
    TouchModel();
    if (IsRecordingSuspended()) {
        return;
    }
    if (XChangeRecorder* recorder = GetChangeRecorder()) {
        recorder->RecordValueChange(object, propertyId, oldValue, newValue, oldLength, newLength);
    }
}

// The first half of a change recorded in two steps, for callers that have the old value before the
// new one is known; RecordValueAfter gives the other half. Each half moves the stamp.
void CDataFactory::RecordValueBefore(CDataUnknown* object, int32_t propertyId, const void* oldValue,
                                     int32_t oldLength)
{
    TouchModel();
    if (IsRecordingSuspended()) {
        return;
    }
    if (XChangeRecorder* recorder = GetChangeRecorder()) {
        recorder->RecordValueBefore(object, propertyId, oldValue, oldLength);
    }
}

void CDataFactory::RecordValueAfter(CDataUnknown* object, int32_t propertyId, const void* newValue,
                                    int32_t length)
{
    TouchModel();
    if (IsRecordingSuspended()) {
        return;
    }
    if (XChangeRecorder* recorder = GetChangeRecorder()) {
        recorder->RecordValueAfter(object, propertyId, newValue, length);
    }
}

void CDataFactory::RecordReferenceChange(CDataUnknown* object, int32_t propertyId,
                                         CDataUnknown* oldObject, CDataUnknown* newObject)
{
    TouchModel();
    if (IsRecordingSuspended()) {
        return;
    }
    if (XChangeRecorder* recorder = GetChangeRecorder()) {
        recorder->RecordReferenceChange(object, propertyId, oldObject, newObject);
    }
}

void CDataFactory::RecordReferenceBefore(CDataUnknown* object, int32_t propertyId,
                                         CDataUnknown* oldObject)
{
    TouchModel();
    if (IsRecordingSuspended()) {
        return;
    }
    if (XChangeRecorder* recorder = GetChangeRecorder()) {
        recorder->RecordReferenceBefore(object, propertyId, oldObject);
    }
}

void CDataFactory::RecordReferenceAfter(CDataUnknown* object, int32_t propertyId,
                                        CDataUnknown* newObject)
{
    TouchModel();
    if (IsRecordingSuspended()) {
        return;
    }
    if (XChangeRecorder* recorder = GetChangeRecorder()) {
        recorder->RecordReferenceAfter(object, propertyId, newObject);
    }
}

// Takes the new object before the old one, the reverse of RecordReferenceChange. Both have the
// same type, so the compiler does not notice swapped arguments.
void CDataFactory::RecordReferenceChangeNewFirst(CDataUnknown* object, int32_t propertyId,
                                                 CDataUnknown* newObject, CDataUnknown* oldObject)
{
    TouchModel();
    if (IsRecordingSuspended()) {
        return;
    }
    if (XChangeRecorder* recorder = GetChangeRecorder()) {
        recorder->RecordReferenceChangeNewFirst(object, propertyId, newObject, oldObject);
    }
}

void CDataFactory::RecordStructureAfter(CDataUnknown* object)
{
    TouchModel();
    if (IsRecordingSuspended()) {
        return;
    }
    if (XChangeRecorder* recorder = GetChangeRecorder()) {
        recorder->RecordStructure(object, kStructureAfter, nullptr, 0);
    }
}

void CDataFactory::RecordStructureBefore(CDataUnknown* object)
{
    TouchModel();
    if (IsRecordingSuspended()) {
        return;
    }
    if (XChangeRecorder* recorder = GetChangeRecorder()) {
        recorder->RecordStructure(object, kStructureBefore, nullptr, 0);
    }
}

// Differs from RecordLinkCleared only in the last argument given to the recorder: 1 for a link
// set, 0 for one cleared.
void CDataFactory::RecordLinkSet(CDataUnknown* object, CDataUnknown* linked)
{
    TouchModel();
    if (IsRecordingSuspended()) {
        return;
    }
    if (XChangeRecorder* recorder = GetChangeRecorder()) {
        recorder->RecordStructure(object, kStructureLink, linked, 1);
    }
}

void CDataFactory::RecordLinkCleared(CDataUnknown* object, CDataUnknown* linked)
{
    TouchModel();
    if (IsRecordingSuspended()) {
        return;
    }
    if (XChangeRecorder* recorder = GetChangeRecorder()) {
        recorder->RecordStructure(object, kStructureLink, linked, 0);
    }
}

// Unlike the other record methods it does not move the stamp. The answer is 0 when recording is
// suspended or there is no recorder.
int32_t CDataFactory::RecordCallbackChange(CDataUnknown* object, int32_t argument,
                                           int32_t callbackIndex, int64_t data)
{
    if (IsRecordingSuspended()) {
        return 0;
    }
    XChangeRecorder* recorder = GetChangeRecorder();
    return recorder ? recorder->RecordCallbackChange(object, argument, callbackIndex, data) : 0;
}

void CDataFactory::Finalize(CDataUnknown* object, XVariant& value, int32_t flag)
{
    if (!IsRecordingSuspended()) {
        DoFinalize(object, value, flag);
    }
    // Cleared on both ways through, so the caller's value is empty afterwards, whether or not it
    // was passed on.
    value.Clear();
}

// Records when the scope ends, after the changes made in it. The factory is asked for at that
// moment, so an object that has none by then records nothing.
CStructureRecordOnExit::~CStructureRecordOnExit()
{
    if (m_object && m_object->GetDataFactory()) {
        m_object->GetDataFactory()->RecordStructureAfter(m_object.Get());
    }
}

// Records at once, so it must be constructed before the first change to the object's structure.
CStructureRecordOnEntry::CStructureRecordOnEntry(CDataUnknown* object) : m_object(object)
{
    if (m_object && m_object->GetDataFactory()) {
        m_object->GetDataFactory()->RecordStructureBefore(m_object.Get());
    }
}

}  // namespace ywx
