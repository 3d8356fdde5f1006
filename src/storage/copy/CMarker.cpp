/*
 * Walks data objects with an explicit stack and reports them to a storage. Walk enters a first
 * object; its AcceptAction calls back into OnChild, OnReference and OnProperty, which queue
 * further objects in m_pending or pass properties on, and the loop then enters the queued ones
 * before leaving their reporter. Depth 0 means marking, where an object already marked is not
 * entered again; deeper levels mean writing, where an object's existing mark decides whether the
 * storage hears of it.
 */
#include "storage/copy/CMarker.h"

#include <utility>

#include "storage/copy/XStorage.h"

namespace ywx {

int32_t MarkRoots(ZD5::IMarkController& controller, IMarkedOverseer* overseer)
{
    if (!overseer) {
        return IMarkedOverseer::kNoRoot;
    }
    int32_t result = overseer->OnMarkBegin();
    if (result == 0) {
        controller.MarkObject(overseer->GetRoot());
        std::vector<XPtr<CDataUnknown>> roots;
        overseer->CollectRoots(roots);
        for (const XPtr<CDataUnknown>& root : roots) {
            controller.MarkObject(root.Get());
        }
    }
    const int32_t end = overseer->OnMarkEnd();
    if (result == 0) {
        result = end;
    }
    return result;
}

CMarker::CMarker(XStorage* storage, int32_t version) : m_storage(storage), m_version(version) {}

CMarker::~CMarker() = default;

void CMarker::MarkIfUnmarked(CDataUnknown* object)
{
    if (!m_frames.empty()) {
        Queue(object, EVisit::kIfUnmarked);
        return;
    }
    Walk(object, EVisit::kIfUnmarked);
}

void CMarker::MarkOwned(CDataUnknown* object)
{
    if (!m_frames.empty()) {
        Queue(object, EVisit::kOwned);
        return;
    }
    Walk(object, EVisit::kOwned);
}

void CMarker::RestoreMarks()
{
    for (const XPtr<CDataUnknown>& object : m_marked) {
        // The argument is inverted: false sets the attached bit, true clears it, and a cleared bit
        // is what IsMarked tests for.
        object->UpdateAttachedBit(false);
    }
    m_marked.clear();
}

void CMarker::Queue(CDataUnknown* object, EVisit visit)
{
    if (object) {
        m_pending.push_back(SPending{XPtr<CDataUnknown>(object), visit});
    }
}

void CMarker::Walk(CDataUnknown* object, EVisit visit)
{
    if (!object) {
        return;
    }
    // A storage may start another walk from its BeginObject while no frame is open yet; these
    // three values let the outer walk carry on from its own state.
    CDataUnknown* const outerCurrent = m_current;
    const int32_t outerDepth = m_depth;
    const bool outerActive = m_active;
    XPtr<CDataUnknown> hold(object);
    if (Enter(object, visit)) {
        while (!m_frames.empty()) {
            const size_t next = m_frames.back().nextPending;
            if (next < m_pending.size()) {
                // Example: a root reports A and B, and A reports C. The queue is A, B, then A, B,
                // C while A is open; leaving A cuts it back to two entries, and the root's
                // nextPending of 1 picks B.
                ++m_frames.back().nextPending;
                // Entering appends to m_pending: the entry is taken out first.
                SPending item = std::move(m_pending[next]);
                Enter(item.object.Get(), item.visit);
                continue;
            }
            Leave();
        }
    }
    m_current = outerCurrent;
    m_depth = outerDepth;
    m_active = outerActive;
}

bool CMarker::Enter(CDataUnknown* object, EVisit visit)
{
    if (!object) {
        return false;
    }
    int32_t depth = m_depth;
    bool active = m_active;
    if (visit == EVisit::kIfUnmarked) {
        if (IsMarked(*object)) {
            return false;
        }
    } else {
        // Read before the mark is set further down. An unmarked object is still walked, without
        // storage calls of its own, so marked objects below it are reached.
        active = IsMarked(*object);
        ++depth;
    }
    const int32_t typeCode = object->GetTypeCode();
    const int32_t id = object->GetId();
    if (active && m_storage) {
        // The storage may ask which object it is asked to begin.
        CDataUnknown* const outer = m_entering;
        m_entering = object;
        const bool begun = m_storage->BeginObject(typeCode, id, depth > 0);
        m_entering = outer;
        if (!begun) {
            return false;
        }
    }
    if (!IsMarked(*object)) {
        object->UpdateAttachedBit(true);
        m_marked.emplace_back(object);
    }
    // Taken after BeginObject: what the storage queued there lies before this index and so belongs
    // to the enclosing object.
    const size_t first = m_pending.size();
    m_frames.push_back(
        SFrame{XPtr<CDataUnknown>(object), typeCode, id, depth, active, first, first});
    // Set before AcceptAction, whose callbacks read them.
    m_current = object;
    m_depth = depth;
    m_active = active;
    object->AcceptAction(*this);
    return true;
}

void CMarker::Leave()
{
    SFrame frame = std::move(m_frames.back());
    m_frames.pop_back();
    // Cut before EndObject, so that objects the storage queues there land in the enclosing frame's
    // range and are still visited.
    m_pending.resize(frame.firstPending);
    if (frame.active && m_storage) {
        m_storage->EndObject(frame.typeCode, frame.id, frame.depth > 0);
    }
    if (!m_frames.empty()) {
        const SFrame& top = m_frames.back();
        m_current = top.object.Get();
        m_depth = top.depth;
        m_active = top.active;
    }
}

void CMarker::OnReference(CDataUnknown* object)
{
    // Referenced objects join the marked set, but are never written inside the object that
    // refers to them.
    if (m_depth == 0) {
        MarkIfUnmarked(object);
    }
}

void CMarker::OnProperty(int32_t propertyId, const void* value, int32_t extra)
{
    if (m_depth > 0 && m_active && m_storage) {
        m_storage->PutProperty(propertyId, value, extra);
    }
}

void CMarker::OnPropertyOnDemand(XOnDmnd& value)
{
    // The value is not asked to write itself in a marking pass or for an unmarked object.
    if (m_depth > 0 && m_active) {
        value.WriteTo(*this);
    }
}

void CMarker::OnChild(CDataUnknown* object)
{
    if (m_depth == 0) {
        MarkIfUnmarked(object);
    } else {
        MarkOwned(object);
    }
}

bool CMarker::FindLegacyLayout(int32_t layoutId, int32_t& legacyId)
{
    const auto found = m_legacyLayouts.find(layoutId);
    if (found == m_legacyLayouts.end()) {
        return false;
    }
    legacyId = found->second;
    return true;
}

void CMarker::AddLegacyLayout(int32_t layoutId, int32_t legacyId)
{
    m_legacyLayouts[layoutId] = legacyId;
}

}  // namespace ywx
