/*
 * Copies a data object with everything below it onto a target object. The source reports its
 * properties and children to the copy: OnProperty writes to the target at once, while OnChild
 * finds or creates the counterpart and queues the pair in m_pending. Execute works through these
 * queues with a stack of its own, one child copy per pair, so deep structures do not deepen the
 * call stack. Each object goes through Start, then its children, then Finish.
 */
#include "core/CFullCopy.h"

#include <algorithm>

#include "core/CDataFactory.h"
#include "core/StructureValues.h"
#include "core/XIterator.h"
#include "definitions/XChBoxDesign.h"
#include "model/XChart.h"
#include "reports/XChReport.h"

namespace ywx {

namespace {

// The objects whose copy the target's factory brackets itself.
bool IsBracketedType(int32_t typeCode)
{
    return typeCode == kTypeChart || typeCode == kTypeTracking || typeCode == kTypeL6Root;
}

// Level designs above this level share its design.
constexpr int32_t kHighestLevelDesign = 15;

// Keeps the iterator's order, because ArrangeCopiedChild compares places in these lists.
std::vector<CDataUnknown*> RefGroupsOf(CDataUnknown& project)
{
    std::vector<CDataUnknown*> out;
    XPtr<XIterator> groups;
    project.GetObjects(kTypeRefGroup, &groups);
    for (const XPtr<XObj>& item : ItemsOf(groups.Get())) {
        if (CDataUnknown* data = item->AsDataObject()) {
            out.push_back(data);
        }
    }
    return out;
}

}  // namespace

// Makes the item under exactly the given id and drops the pointer to it; the caller looks it up
// afterwards. Other types, and objects that are no report, are left alone.
void EnsureReportItem(CDataUnknown& report, int32_t typeCode, int32_t id)
{
    auto* typed = dynamic_cast<XChReport*>(&report);
    if (!typed) {
        return;
    }
    if (typeCode == kTypeRepGroupItem) {
        XPtr<XChRepGroupItem> item;
        typed->InsertGroupItem(id, item, nullptr);
    } else if (typeCode == kTypeRepSortItem) {
        XPtr<XChRepSortItem> item;
        typed->InsertSortItem(id, item, nullptr);
    } else if (typeCode == kTypeRepSelItem) {
        XPtr<XChRepSelItem> item;
        typed->InsertSelItem(id, item, nullptr);
    }
}

CFullCopy::CFullCopy(CDataUnknown* target, uint8_t mode) : m_target(target), m_mode(mode) {}

CFullCopy::~CFullCopy() = default;

// The source must not be null. The bracket is opened before the first property arrives.
void CFullCopy::Start(CDataUnknown* source)
{
    CDataFactory* factory = m_target ? m_target->GetDataFactory() : nullptr;
    if (factory && IsBracketedType(source->GetTypeCode())) {
        factory->BeginCopy(m_target.Get());
    }
    // Set before the source reports anything, since OnProperty reads it to decide about the id.
    m_cross = source->GetDataFactory() != factory;
    source->AcceptAction(*this);
}

// Makes the same test as Start, so BeginCopy and EndCopy pair up. Execute calls it only when all
// queued children are done, which keeps the whole branch inside the bracket.
void CFullCopy::Finish(CDataUnknown* source)
{
    CDataFactory* factory = m_target ? m_target->GetDataFactory() : nullptr;
    if (factory && IsBracketedType(source->GetTypeCode())) {
        factory->EndCopy(m_target.Get());
    }
}

// For a source with children A and B, and C below A, the order is: start source, A, C; finish C,
// A; start B; finish B, source.
void CFullCopy::Execute(CDataUnknown* source)
{
    if (!source || !m_target) {
        return;
    }
    struct SFrame {
        CFullCopy* action;
        std::unique_ptr<CFullCopy> owned;
        XPtr<CDataUnknown> source;
        size_t next;
    };
    XPtr<CDataUnknown> root(source);
    std::vector<SFrame> stack;
    Start(source);
    stack.push_back({this, nullptr, root, 0});
    while (!stack.empty()) {
        SFrame& frame = stack.back();
        if (frame.next < frame.action->m_pending.size()) {
            // The index is advanced before the push below, which may move the stack's elements and
            // leave the frame reference dangling; hence also the continue right after it.
            const ChildPair pair = frame.action->m_pending[frame.next++];
            std::unique_ptr<CFullCopy> child = frame.action->MakeChildCopy(pair.first.Get());
            child->Start(pair.second.Get());
            CFullCopy* raw = child.get();
            stack.push_back({raw, std::move(child), pair.second, 0});
            continue;
        }
        frame.action->Finish(frame.source.Get());
        // Lets go of the queued objects and leaves this action empty for another Execute.
        frame.action->m_pending.clear();
        stack.pop_back();
    }
}

void CFullCopy::OnProperty(int32_t propertyId, const void* value, int32_t extra)
{
    if (propertyId == kEndOfProperties || !m_target) {
        return;
    }
    // Inside one factory the target keeps its own id.
    if (propertyId == kPropObjectId && !m_cross) {
        return;
    }
    m_target->SetPropertyById(propertyId, value, extra);
}

// Only settles which target object the child belongs to; its contents follow when Execute reaches
// the queued pair. A counterpart is sought among the level designs first, then by type and id, and
// is created last.
void CFullCopy::OnChild(CDataUnknown* child)
{
    CDataFactory* factory = m_target ? m_target->GetDataFactory() : nullptr;
    if (!child || !factory) {
        return;
    }
    XPtr<CDataUnknown> held(child);
    if (!TakesChild(child)) {
        return;
    }
    const int32_t typeCode = child->GetTypeCode();
    int32_t id = child->GetId();
    // A sub-chart that bears its holder's id is the holder's main sub-chart: it becomes the
    // target's main sub-chart.
    if (typeCode == kTypeSubChart && child->GetOwner() && id == child->GetOwner()->GetId()) {
        // Copying chart 5 onto chart 9, sub-chart 5 becomes 9, while sub-chart 7 keeps its id.
        id = m_target->GetId();
    }
    XPtr<CDataUnknown> targetChild;
    // Level designs build on one another; the chart makes the missing ones in that order, and
    // levels above the highest share its design.
    if (typeCode == kTypeBoxDesign) {
        if (auto* chart = dynamic_cast<XChart*>(m_target.Get())) {
            XPtr<XChBoxDesign> ensured;
            if (chart->GetLevelDesign(id, ensured) && ensured) {
                targetChild = XPtr<CDataUnknown>(ensured->AsDataObject());
            }
            // Matters for the lookup and creation below when the chart gave no design: 20 becomes
            // 15, 12 stays.
            id = std::min(id, kHighestLevelDesign);
        }
    }
    // Report items with a negative id are inserted first, so that the lookup below finds them. The
    // value kNextFreeId is excepted because it stands for no id yet.
    if (id < 0 && id != kNextFreeId && m_target->GetTypeCode() == kTypeReport) {
        EnsureReportItem(*m_target, typeCode, id);
    }
    if (!targetChild) {
        m_target->FindObject(typeCode, id, &targetChild);
    }
    if (!targetChild) {
        CDoingScope doing(factory);
        if (id == kNextFreeId) {
            id = factory->PeekNextId(typeCode);
        }
        targetChild =
            XPtr<CDataUnknown>(factory->CreateObject(m_target.Get(), typeCode, id, nullptr));
    }
    // Without a counterpart no pair is queued, so the child's whole branch is left out.
    if (!targetChild) {
        return;
    }
    ArrangeCopiedChild(targetChild.Get(), child);
    CopyChild(targetChild.Get(), child);
}

// Gives a project's reference group the place it has in the source project. This relies on the
// groups arriving in source order. With source ids 4, 7 and target ids 7, 4, copying 4 (index 0)
// finds it at index 1 and asks for it to go before 7.
void CFullCopy::ArrangeCopiedChild(CDataUnknown* targetChild, CDataUnknown* sourceChild)
{
    if (!targetChild || !sourceChild || sourceChild->GetTypeCode() != kTypeRefGroup) {
        return;
    }
    CDataUnknown* sourceOwner = sourceChild->GetOwner();
    CDataUnknown* targetOwner = targetChild->GetOwner();
    if (!sourceOwner || !targetOwner || sourceOwner->GetTypeCode() != kTypeProject ||
        targetOwner->GetTypeCode() != kTypeProject) {
        return;
    }
    const std::vector<CDataUnknown*> sourceList = RefGroupsOf(*sourceOwner);
    const auto at = std::find(sourceList.begin(), sourceList.end(), sourceChild);
    if (at == sourceList.end()) {
        return;
    }
    const auto index = static_cast<size_t>(at - sourceList.begin());
    const std::vector<CDataUnknown*> targetList = RefGroupsOf(*targetOwner);
    // The target has no group at that index to put this one in front of.
    if (targetList.size() <= index) {
        return;
    }
    const int32_t id = sourceChild->GetId();
    // The search starts behind the index, so a group already at its place, or ahead of it, is not
    // moved.
    for (size_t i = index + 1; i < targetList.size(); ++i) {
        if (targetList[i]->GetId() == id) {
            // Every group before this index stands where it stood in the source already.
            SObjectPair pair{targetList[i], targetList[index]};
            targetOwner->SetPropertyById(kStructureBefore, &pair, kTypeRefGroup);
            return;
        }
    }
}

std::unique_ptr<CFullCopy> CFullCopy::MakeChildCopy(CDataUnknown* targetChild)
{
    // Child copies get mode 0, not the mode of this copy.
    return std::make_unique<CFullCopy>(targetChild, 0);
}

void CFullCopy::CopyChild(CDataUnknown* targetChild, CDataUnknown* sourceChild)
{
    // An object is never copied onto itself. Pairs are worked off in the order they are queued
    // here.
    if (targetChild && sourceChild && targetChild != sourceChild) {
        m_pending.emplace_back(XPtr<CDataUnknown>(targetChild), XPtr<CDataUnknown>(sourceChild));
    }
}

}  // namespace ywx
