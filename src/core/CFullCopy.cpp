#include "core/CFullCopy.h"

#include "core/CDataFactory.h"
#include "definitions/XChBoxDesign.h"
#include "model/XChart.h"

namespace ywx {

namespace {

// The objects whose copy the target's factory brackets itself.
bool IsBracketedType(int32_t typeCode)
{
    return typeCode == kTypeChart || typeCode == kTypeTracking || typeCode == kTypeL6Root;
}

}  // namespace

CFullCopy::CFullCopy(CDataUnknown* target, uint8_t mode) : m_target(target), m_mode(mode) {}

CFullCopy::~CFullCopy() = default;

void CFullCopy::Start(CDataUnknown* source)
{
    CDataFactory* factory = m_target ? m_target->GetDataFactory() : nullptr;
    if (factory && IsBracketedType(source->GetTypeCode())) {
        factory->BeginCopy(m_target.Get());
    }
    m_cross = source->GetDataFactory() != factory;
    source->AcceptAction(*this);
}

void CFullCopy::Finish(CDataUnknown* source)
{
    CDataFactory* factory = m_target ? m_target->GetDataFactory() : nullptr;
    if (factory && IsBracketedType(source->GetTypeCode())) {
        factory->EndCopy(m_target.Get());
    }
}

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
            const ChildPair pair = frame.action->m_pending[frame.next++];
            auto child = std::make_unique<CFullCopy>(pair.first.Get(), 0);
            child->Start(pair.second.Get());
            CFullCopy* raw = child.get();
            stack.push_back({raw, std::move(child), pair.second, 0});
            continue;
        }
        frame.action->Finish(frame.source.Get());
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

void CFullCopy::OnChild(CDataUnknown* child)
{
    CDataFactory* factory = m_target ? m_target->GetDataFactory() : nullptr;
    if (!child || !factory) {
        return;
    }
    XPtr<CDataUnknown> held(child);
    const int32_t typeCode = child->GetTypeCode();
    int32_t id = child->GetId();
    // A sub-chart that bears its holder's id is the holder's main sub-chart: it becomes the
    // target's main sub-chart.
    if (typeCode == kTypeSubChart && child->GetOwner() && id == child->GetOwner()->GetId()) {
        id = m_target->GetId();
    }
    // Level designs build on one another; the chart makes the missing ones in that order.
    if (typeCode == kTypeBoxDesign) {
        if (auto* chart = dynamic_cast<XChart*>(m_target.Get())) {
            XPtr<XChBoxDesign> ensured;
            chart->GetLevelDesign(id, ensured);
        }
    }
    XPtr<CDataUnknown> targetChild;
    m_target->FindObject(typeCode, id, &targetChild);
    if (!targetChild) {
        CDoingScope doing(factory);
        if (id == kNextFreeId) {
            id = factory->PeekNextId(typeCode);
        }
        targetChild =
            XPtr<CDataUnknown>(factory->CreateObject(m_target.Get(), typeCode, id, nullptr));
    }
    if (!targetChild) {
        return;
    }
    ReorderChild(targetChild.Get(), child);
    CopyChild(targetChild.Get(), child);
}

void CFullCopy::CopyChild(CDataUnknown* targetChild, CDataUnknown* sourceChild)
{
    if (targetChild && sourceChild && targetChild != sourceChild) {
        m_pending.emplace_back(XPtr<CDataUnknown>(targetChild), XPtr<CDataUnknown>(sourceChild));
    }
}

}  // namespace ywx
