#include "scene/CQVConnector.h"

#include <sanitizer/asan_interface.h>

#include <new>

#include "boxes/CQVGroupBox.h"
#include "entities/XChConnector.h"
#include "model/XChPosition.h"
#include "scene/ChartDrawContext.h"
#include "scene/LinePainter.h"
#include "styles/CShadowStyle.h"

namespace ywx {

namespace {

constexpr uint8_t kStyleReadFlag = 0;
// The connectors of a box's incoming line, which carry its line label.
constexpr int32_t kLabelConnectorA = 1;
constexpr int32_t kLabelConnectorB = 4;

XChConnector* ConnectorOf(const CQVGroupBox* box, int key, XPtr<XChConnector>& holder)
{
    XChPosition* position = box != nullptr ? box->GetPosition() : nullptr;
    if (position == nullptr || !position->FindConnector(key, &holder)) {
        holder.ResetObjectPtr();
    }
    return holder.Get();
}

}  // namespace

CQVConnector::~CQVConnector()
{
    DeleteAll();
    for (void* block : m_spare) {
        ASAN_UNPOISON_MEMORY_REGION(block, sizeof(CQVConnectorSegment));
        ::operator delete(block);
    }
}

XChConnector* CQVConnector::FindOwnerConnector(int key, XPtr<XChConnector>& holder) const
{
    return ConnectorOf(m_owner, key, holder);
}

nsLayout::ISegment* CQVConnector::CreateSegment(nsLayout::IContour* child, int key)
{
    const CQVGroupBox* box = child != nullptr ? child->AsGroupBox() : m_owner;
    XPtr<XChConnector> connector;
    ConnectorOf(box, key, connector);
    CQVChart* chart = m_owner != nullptr ? m_owner->GetChart() : nullptr;
    if (m_spare.empty()) {
        m_segments.push_back(std::make_unique<CQVConnectorSegment>(chart, connector.Get()));
    } else {
        void* block = m_spare.back();
        ASAN_UNPOISON_MEMORY_REGION(block, sizeof(CQVConnectorSegment));
        std::unique_ptr<CQVConnectorSegment> segment(
            new (block) CQVConnectorSegment(chart, connector.Get()));
        m_spare.pop_back();
        m_segments.push_back(std::move(segment));
    }
    m_labelSegmentsValid = false;
    return m_segments.back().get();
}

nsLayout::ISegment* CQVConnector::GetSegment(int index) const
{
    return GetConnectorSegment(index);
}

CQVConnectorSegment* CQVConnector::GetConnectorSegment(int index) const
{
    if (index < 0 || index >= GetSegmentCount()) {
        return nullptr;
    }
    return m_segments[static_cast<size_t>(index)].get();
}

void CQVConnector::SetStartArrow(int key, bool on)
{
    XPtr<XChConnector> holder;
    if (XChConnector* connector = FindOwnerConnector(key, holder)) {
        connector->SetFirstArrowShown(on);
    }
}

void CQVConnector::SetEndArrow(int key, bool on)
{
    XPtr<XChConnector> holder;
    if (XChConnector* connector = FindOwnerConnector(key, holder)) {
        connector->SetSecondArrowShown(on);
    }
}

void CQVConnector::GetBounds(CDRect& rect, bool includeAll) const
{
    rect = CDRect();
    bool any = false;
    for (const auto& segment : m_segments) {
        if (!includeAll && (segment->GetFlags() & CQVConnectorSegment::kFlagOutOfBounds) != 0) {
            continue;
        }
        CDRect bounds;
        segment->GetRect(bounds);
        if (any) {
            rect.UnionWith(bounds);
        } else {
            rect = bounds;
            any = true;
        }
    }
}

void CQVConnector::Relink(CQVGroupBox* owner)
{
    m_owner = owner;
    CQVChart* chart = owner != nullptr ? owner->GetChart() : nullptr;
    for (const auto& segment : m_segments) {
        segment->SetChart(chart);
    }
}

void CQVConnector::Offset(double dx, double dy)
{
    for (const auto& segment : m_segments) {
        segment->Offset(dx, dy);
    }
}

void CQVConnector::DeleteAll()
{
    // The blocks come from the plain operator new (make_unique of the final class), so they go
    // back to it, or to the next segments, once their objects are destroyed.
    m_spare.reserve(m_spare.size() + m_segments.size());
    for (std::unique_ptr<CQVConnectorSegment>& segment : m_segments) {
        CQVConnectorSegment* object = segment.release();
        object->~CQVConnectorSegment();
        // A pointer kept to a deleted segment still fails under the address sanitizer.
        ASAN_POISON_MEMORY_REGION(object, sizeof(CQVConnectorSegment));
        m_spare.push_back(object);
    }
    m_segments.clear();
    m_labelSegments.clear();
    m_labelSegmentsValid = false;
}

CQVConnectorSegment* CQVConnector::FindLabelSegment(const XChPosition* position) const
{
    if (position == nullptr) {
        return nullptr;
    }
    if (!m_labelSegmentsValid) {
        m_labelSegments.clear();
        for (size_t i = 0; i < m_segments.size(); ++i) {
            XChConnector* connector = m_segments[i]->GetConnector();
            if (connector == nullptr) {
                continue;
            }
            const int32_t id = connector->GetId();
            XPtr<XChPosition> owner;
            if ((id == kLabelConnectorA || id == kLabelConnectorB) &&
                connector->GetPosition(owner) && !owner.IsNull()) {
                // The first segment of each position wins.
                m_labelSegments.emplace(owner.Get(), static_cast<int>(i));
            }
        }
        m_labelSegmentsValid = true;
    }
    const auto it = m_labelSegments.find(position);
    return it == m_labelSegments.end() ? nullptr : GetConnectorSegment(it->second);
}

void CQVConnector::DrawSegments(qvplatform::CGraphics& g, ChartDrawContext* context)
{
    const auto drawable = [&](const CQVConnectorSegment& s) {
        return context == nullptr || !context->IsSamePoint(s.GetStartPoint(), s.GetEndPoint());
    };
    // One shadow for the whole line, read from its first drawable segment.
    CShadowStyle shadow(CShadowStyle::kAllFieldsMask);
    const CShadowStyle* shared = nullptr;
    bool read = false;
    for (const auto& segment : m_segments) {
        if (!drawable(*segment)) {
            continue;
        }
        if (!read) {
            read = true;
            if (XChConnector* connector = segment->GetConnector()) {
                if (!connector->GetLineShadowStyle(shadow, kStyleReadFlag)) {
                    shadow.style = CShadowStyle::kShadowNone;
                }
                shared = &shadow;
            }
        }
        segment->DrawSegment(g, context, kLineDrawShadow, shared);
    }
    for (const auto& segment : m_segments) {
        segment->DrawSegment(g, context, kLineDrawLine, nullptr);
    }
}

}  // namespace ywx
