#include "core/ChartCopies.h"

#include <cstring>
#include <vector>

#include "core/CDataFactory.h"
#include "core/TypeCodes.h"
#include "core/XIterator.h"
#include "entities/XChSubChart.h"
#include "model/XChHierarchy.h"
#include "model/XChPosition.h"

namespace ywx {

namespace {

using ObjectList = std::vector<XPtr<CDataUnknown>>;

// Property ids of a line format that name its two end records.
constexpr int32_t kAuxFmtStartRecord = 74;
constexpr int32_t kAuxFmtEndRecord = 90;

// The object's children of one type, in the order the object lists them. The list holds
// them, so changes to the object while they are copied do not disturb the walk.
ObjectList ChildrenOfType(CDataUnknown* object, int32_t typeCode)
{
    ObjectList out;
    XPtr<XIterator> children;
    if (object) {
        object->GetObjects(typeCode, &children);
    }
    if (!children) {
        return out;
    }
    XPtr<XObj> next;
    while (children->Next(next)) {
        if (CDataUnknown* child = next ? next->AsDataObject() : nullptr) {
            out.emplace_back(child);
        }
        next.ResetObjectPtr();
    }
    return out;
}

// Collects the children of one type that an object reports, in the order it reports them.
class CChildCollector final : public XAction {
public:
    explicit CChildCollector(int32_t typeCode) : m_typeCode(typeCode) {}
    void OnChild(CDataUnknown* child) override
    {
        if (child && child->GetTypeCode() == m_typeCode) {
            m_children.emplace_back(child);
        }
    }
    ObjectList m_children;

private:
    int32_t m_typeCode;
};

// The sub-positions of a position, as the position reports them for saving.
ObjectList SubPositions(CDataUnknown* position)
{
    CChildCollector collector(kTypePosition);
    if (position) {
        position->AcceptAction(collector);
    }
    return std::move(collector.m_children);
}

// Reads the two end record ids of a line format from the properties it reports.
class CEndRecordReader final : public XAction {
public:
    void OnProperty(int32_t propertyId, const void* value, int32_t /*extra*/) override
    {
        if (!value || (propertyId != kAuxFmtStartRecord && propertyId != kAuxFmtEndRecord)) {
            return;
        }
        int32_t id = kTypeNone;
        std::memcpy(&id, value, sizeof(id));
        (propertyId == kAuxFmtStartRecord ? m_start : m_end) = id;
    }
    int32_t m_start = kTypeNone;
    int32_t m_end = kTypeNone;
};

// The nearest object of the type in the owner chain, the object itself included.
CDataUnknown* OwnerOfType(CDataUnknown* object, int32_t typeCode)
{
    for (CDataUnknown* at = object; at; at = at->GetOwner()) {
        if (at->GetTypeCode() == typeCode) {
            return at;
        }
    }
    return nullptr;
}

// The owner's child of (type, id), made when the owner has none; -1 takes the next free id.
CDataUnknown* FindOrCreate(CDataUnknown* owner, int32_t typeCode, int32_t id)
{
    CDataFactory* factory = owner ? owner->GetDataFactory() : nullptr;
    if (!factory) {
        return nullptr;
    }
    XPtr<CDataUnknown> found;
    if (id != kNextFreeId && owner->FindObject(typeCode, id, &found) && found) {
        return found.Get();
    }
    CDoingScope doing(factory);
    if (id == kNextFreeId) {
        id = factory->PeekNextId(typeCode);
    }
    return factory->CreateObject(owner, typeCode, id, nullptr);
}

void CopyInto(CDataUnknown* target, CDataUnknown* source)
{
    if (target && source) {
        CFullCopy copy(target, 0);
        copy.Execute(source);
    }
}

// Copies each object of the list into an object of the same type and id under the owner.
void CopyEachInto(CDataUnknown* owner, const ObjectList& sources)
{
    for (const XPtr<CDataUnknown>& source : sources) {
        CopyInto(FindOrCreate(owner, source->GetTypeCode(), source->GetId()), source.Get());
    }
}

CDataUnknown* ChartOfPosition(CDataUnknown* position)
{
    auto* typed = dynamic_cast<XChPosition*>(position);
    CDataUnknown* chart = typed ? typed->GetChartObject() : nullptr;
    return chart ? chart : OwnerOfType(position, kTypeChart);
}

}  // namespace

void CopyChildrenOfType(CDataUnknown* source, CDataUnknown* target, int32_t typeCode)
{
    CopyEachInto(target, ChildrenOfType(source, typeCode));
}

// ---- Chart copy ----

void CChartCopy::Run(CDataUnknown* sourceChart)
{
    CDataUnknown* target = GetTarget();
    if (!sourceChart || !target) {
        return;
    }
    XPtr<CDataUnknown> hold(sourceChart);
    CDataUnknown* sourceHierarchy = sourceChart->GetOwner();
    CDataUnknown* targetHierarchy = target->GetOwner();
    if (!sourceHierarchy || !targetHierarchy ||
        sourceHierarchy->GetOwner() != targetHierarchy->GetOwner()) {
        return;
    }
    if (sourceHierarchy != targetHierarchy) {
        XPtr<CDataUnknown> sourceClamping;
        XPtr<CDataUnknown> targetClamping;
        if (sourceHierarchy->FindObject(kTypeClamping, 0, &sourceClamping) &&
            targetHierarchy->FindObject(kTypeClamping, 0, &targetClamping)) {
            CopyInto(targetClamping.Get(), sourceClamping.Get());
        }
        CDataFactory* factory = targetHierarchy->GetDataFactory();
        for (const XPtr<CDataUnknown>& record : ChildrenOfType(sourceHierarchy, kTypeRecord)) {
            if (!factory) {
                break;
            }
            // Records arrive as they do from a file: their links to persons are taken as
            // given rather than re-established through recorded edits.
            CDataFactory::CQuietScope quiet(*factory);
            CopyInto(FindOrCreate(targetHierarchy, kTypeRecord, record->GetId()), record.Get());
        }
        CopyEachInto(targetHierarchy, ChildrenOfType(sourceHierarchy, kTypeAuxFmt));
    }
    Execute(sourceChart);
}

// ---- Branch copy ----

void CBranchCopy::OnChild(CDataUnknown* child)
{
    if (child && child->GetTypeCode() == kTypePosition) {
        return;
    }
    CFullCopy::OnChild(child);
}

void CBranchCopy::Run(CDataUnknown* sourcePosition, bool asChild, bool finish)
{
    CDataUnknown* target = GetTarget();
    if (!sourcePosition || !target) {
        return;
    }
    XPtr<CDataUnknown> hold(sourcePosition);
    CDataUnknown* hierarchy = OwnerOfType(target, kTypeHierarchy);
    if (!asChild) {
        Execute(sourcePosition);
    }
    // One frame per position whose sub-positions are being placed: the walk goes depth first
    // in the order of the recursive description, without recursion.
    struct SFrame {
        XPtr<CDataUnknown> target;
        ObjectList items;
        size_t next = 0;
    };
    std::vector<SFrame> stack;
    stack.push_back(
        {XPtr<CDataUnknown>(target),
         asChild ? ObjectList{XPtr<CDataUnknown>(sourcePosition)} : SubPositions(sourcePosition),
         0});
    while (!stack.empty()) {
        SFrame& frame = stack.back();
        if (frame.next >= frame.items.size()) {
            stack.pop_back();
            continue;
        }
        const XPtr<CDataUnknown> item = frame.items[frame.next++];
        const XPtr<CDataUnknown> owner = frame.target;
        const int32_t id = item->GetId();
        auto* typed = dynamic_cast<XChPosition*>(item.Get());
        if (hierarchy && typed && typed->GetRecordObject()) {
            FindOrCreate(hierarchy, kTypeRecord, id);
        }
        CDataUnknown* made = FindOrCreate(owner.Get(), kTypePosition, id);
        if (!made) {
            // Nothing to copy the sub-branch into.
            continue;
        }
        XPtr<CDataUnknown> placed(made);
        {
            CBranchCopy data(placed.Get());
            data.Execute(item.Get());
        }
        stack.push_back({placed, SubPositions(item.Get()), 0});
    }
    if (finish) {
        Finish(sourcePosition);
    }
}

void CBranchCopy::Finish(CDataUnknown* sourcePosition)
{
    CDataUnknown* targetChart = ChartOfPosition(GetTarget());
    CDataUnknown* sourceChart = ChartOfPosition(sourcePosition);
    if (!targetChart || !sourceChart) {
        return;
    }
    XPtr<CDataUnknown> holdTarget(targetChart);
    XPtr<CDataUnknown> holdSource(sourceChart);
    CopyEachInto(targetChart, ChildrenOfType(sourceChart, kTypeDrawing));

    CDataUnknown* sourceHierarchy = OwnerOfType(sourceChart, kTypeHierarchy);
    CDataUnknown* targetHierarchy = OwnerOfType(targetChart, kTypeHierarchy);
    if (sourceHierarchy && targetHierarchy) {
        auto* creator = dynamic_cast<XChHierarchy*>(targetHierarchy);
        for (const XPtr<CDataUnknown>& format : ChildrenOfType(sourceHierarchy, kTypeAuxFmt)) {
            CEndRecordReader ends;
            format->AcceptAction(ends);
            XPtr<CDataUnknown> found;
            if (ends.m_start == kTypeNone || ends.m_end == kTypeNone ||
                !targetHierarchy->FindObject(kTypeRecord, ends.m_start, &found) ||
                !targetHierarchy->FindObject(kTypeRecord, ends.m_end, &found)) {
                continue;
            }
            XPtr<CDataUnknown> made;
            if (!targetHierarchy->FindObject(kTypeAuxFmt, format->GetId(), &made) && creator) {
                creator->CreateAuxLine(format->GetId());
                targetHierarchy->FindObject(kTypeAuxFmt, format->GetId(), &made);
            }
            if (!made) {
                made =
                    XPtr<CDataUnknown>(FindOrCreate(targetHierarchy, kTypeAuxFmt, format->GetId()));
            }
            CopyInto(made.Get(), format.Get());
        }
    }
    for (const XPtr<CDataUnknown>& line : ChildrenOfType(targetChart, kTypeAuxLine)) {
        XPtr<CDataUnknown> source;
        if (sourceChart->FindObject(kTypeAuxLine, line->GetId(), &source) && source) {
            CopyInto(line.Get(), source.Get());
        }
    }
}

// ---- Sub-chart copy ----

void CSubChartCopy::OnChild(CDataUnknown* child)
{
    if (!child || child->GetTypeCode() != kTypePosition) {
        CFullCopy::OnChild(child);
        return;
    }
    auto* subChart = dynamic_cast<XChSubChart*>(GetTarget());
    XChPosition* root = subChart ? subChart->GetRootPosition() : nullptr;
    CDataUnknown* rootObject = root ? root->AsDataObject() : nullptr;
    if (!rootObject) {
        return;
    }
    CBranchCopy branch(rootObject);
    branch.Run(child, false, true);
}

void CSubChartCopy::Run(CDataUnknown* sourceSubChart)
{
    CDataUnknown* target = GetTarget();
    if (!sourceSubChart || !target) {
        return;
    }
    XPtr<CDataUnknown> hold(sourceSubChart);
    Execute(sourceSubChart);
    auto* typed = dynamic_cast<XChSubChart*>(sourceSubChart);
    XPtr<XIterator> anchored;
    if (!typed || !typed->GetBoundDrawings(anchored) || !anchored) {
        return;
    }
    CDataUnknown* chart = OwnerOfType(target, kTypeChart);
    if (!chart) {
        return;
    }
    ObjectList drawings;
    XPtr<XObj> next;
    while (anchored->Next(next)) {
        if (CDataUnknown* drawing = next ? next->AsDataObject() : nullptr) {
            drawings.emplace_back(drawing);
        }
        next.ResetObjectPtr();
    }
    CopyEachInto(chart, drawings);
}

}  // namespace ywx
