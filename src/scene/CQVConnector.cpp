#include "scene/CQVConnector.h"

#include <sanitizer/asan_interface.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <utility>

#include "boxes/CQVGroupBox.h"
#include "boxes/content/ContentPool.h"
#include "core/CDataUnknown.h"
#include "core/ChangeStamp.h"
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

constexpr uint64_t kMixedStamps = ~uint64_t{0};

constexpr size_t kFirstBlockRoom = 4;

// Whether a segment key fits the segment's record of what it was made for.
bool IsKeptKey(int key)
{
    return key >= std::numeric_limits<int16_t>::min() && key <= std::numeric_limits<int16_t>::max();
}

XChConnector* ConnectorOf(const XChPosition* position, int key, XPtr<XChConnector>& holder)
{
    if (position == nullptr || !const_cast<XChPosition*>(position)->FindConnector(key, &holder)) {
        holder.ResetObjectPtr();
    }
    return holder.Get();
}

// Whether the position belongs to a project: only then does every change of its connectors
// move the model's change stamp.
bool IsTrackedPosition(const XChPosition* position)
{
    if (position == nullptr) {
        return false;
    }
    CDataUnknown* data = const_cast<XChPosition*>(position)->AsDataObject();
    return data != nullptr && data->GetDataFactory() != nullptr;
}

}  // namespace

static_assert(alignof(CQVConnectorSegment) <= kContentAlignment);

namespace {

void PoisonBlock(void* block)
{
    ASAN_POISON_MEMORY_REGION(block, sizeof(CQVConnectorSegment));
}

void UnpoisonBlock(void* block)
{
    ASAN_UNPOISON_MEMORY_REGION(block, sizeof(CQVConnectorSegment));
}

}  // namespace

CQVConnector::~CQVConnector()
{
    const uint32_t made = std::max(m_live, m_retiredEnd);
    for (uint32_t i = 0; i < made; ++i) {
        UnpoisonBlock(m_blocks[i]);
        m_blocks[i]->~CQVConnectorSegment();
    }
    for (CQVConnectorSegment* block : m_blocks) {
        UnpoisonBlock(block);
        FreeContentObject(block, sizeof(CQVConnectorSegment));
    }
}

XChConnector* CQVConnector::FindOwnerConnector(int key, XPtr<XChConnector>& holder) const
{
    return ConnectorOf(m_owner != nullptr ? m_owner->GetPosition() : nullptr, key, holder);
}

void CQVConnector::NoteLookup(uint64_t stamp)
{
    if (!m_lookedUp) {
        m_lookedUp = true;
        m_lookupStamp = stamp;
    } else if (m_lookupStamp != stamp) {
        m_lookupStamp = kMixedStamps;
    }
}

void CQVConnector::Retire(CQVConnectorSegment* segment)
{
    segment->~CQVConnectorSegment();
    PoisonBlock(segment);
}

nsLayout::ISegment* CQVConnector::CreateSegment(nsLayout::IContour* child, int key)
{
    const CQVGroupBox* box = child != nullptr ? child->AsGroupBox() : m_owner;
    const XChPosition* position = box != nullptr ? box->GetPosition() : nullptr;
    const uint64_t stamp = GetModelChangeStamp();
    XPtr<XChConnector> connector;
    CQVConnectorSegment::SKeptWidth width{CQVConnectorSegment::kNoStamp, 0.0, 0, false};
    const XChPosition* madeFor = nullptr;
    const uint32_t at = m_live;
    // The next segment of the last layout, destroyed only once the lookup is done, so that a
    // lookup that throws leaves the retired ones as they were.
    CQVConnectorSegment* old = at < m_retiredEnd ? m_blocks[at] : nullptr;
    if (old != nullptr) {
        // The same position and key in the same model state find the same connector.
        UnpoisonBlock(old);
        if (old->m_madeFor != nullptr && old->m_madeFor == position && old->m_madeKey == key &&
            m_retiredStamp == stamp) {
            connector = std::move(old->m_connector);
            width = old->GetKeptWidth();
            madeFor = position;
        }
    } else if (at < m_blocks.size()) {
        UnpoisonBlock(m_blocks[at]);
    } else {
        // Segments come from the boxes' content pool: a large chart's first layout makes one
        // or two for every box, and the general heap would hand each fresh pages of its own.
        void* block = AllocateContentObject(sizeof(CQVConnectorSegment));
        try {
            if (m_blocks.empty()) {
                // Most lines have a few segments: room for them at once rather than step by step.
                m_blocks.reserve(kFirstBlockRoom);
            }
            m_blocks.push_back(static_cast<CQVConnectorSegment*>(block));
        } catch (...) {
            FreeContentObject(block, sizeof(CQVConnectorSegment));
            throw;
        }
    }
    if (madeFor == nullptr) {
        ConnectorOf(position, key, connector);
        madeFor = IsTrackedPosition(position) ? position : nullptr;
    }
    NoteLookup(stamp);
    if (old != nullptr) {
        old->~CQVConnectorSegment();
    }
    CQVChart* chart = m_owner != nullptr ? m_owner->GetChart() : nullptr;
    auto* segment = new (static_cast<void*>(m_blocks[at])) CQVConnectorSegment(chart, nullptr);
    segment->m_connector = std::move(connector);
    segment->SetKeptWidth(width);
    if (IsKeptKey(key)) {
        segment->m_madeFor = madeFor;
        segment->m_madeKey = static_cast<int16_t>(key);
    }
    segment->m_owner = this;
    ++m_live;
    m_labelSegmentsValid = false;
    // The new segment counts in the bounds at its first place.
    ForgetBounds();
    return segment;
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
    return m_blocks[static_cast<size_t>(index)];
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
    if (!includeAll && m_boundsState != kBoundsUnknown) {
        rect = m_boundsState == kBoundsKept ? m_keptBounds : CDRect();
        return;
    }
    rect = CDRect();
    bool any = false;
    for (uint32_t i = 0; i < m_live; ++i) {
        const CQVConnectorSegment* segment = m_blocks[i];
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
    if (!includeAll) {
        m_keptBounds = rect;
        m_boundsState = any ? kBoundsKept : kBoundsNone;
    }
}

void CQVConnector::Relink(CQVGroupBox* owner)
{
    m_owner = owner;
    CQVChart* chart = owner != nullptr ? owner->GetChart() : nullptr;
    for (uint32_t i = 0; i < m_live; ++i) {
        m_blocks[i]->SetChart(chart);
    }
}

void CQVConnector::Offset(double dx, double dy)
{
    for (uint32_t i = 0; i < m_live; ++i) {
        m_blocks[i]->MoveBy(dx, dy);
    }
    // Rounding keeps the order of coordinates, so the moved union is the union of the moved
    // segments to the bit; an offset that is not finite could break that.
    if (m_boundsState == kBoundsKept) {
        if (std::isfinite(dx) && std::isfinite(dy)) {
            m_keptBounds.Offset(dx, dy);
        } else {
            m_boundsState = kBoundsUnknown;
        }
    }
}

void CQVConnector::DropRetired()
{
    for (uint32_t i = m_live; i < m_retiredEnd; ++i) {
        UnpoisonBlock(m_blocks[i]);
        Retire(m_blocks[i]);
    }
    m_retiredEnd = 0;
}

void CQVConnector::DeleteAll()
{
    // What the last layout left and this one did not take is of no use to the next.
    DropRetired();
    // Only lookups made in one model state are worth keeping: the next layout can use them only
    // in that state. Kept or not, a deleted segment's block is poisoned under the address
    // sanitizer, so that a pointer kept to it still fails there.
    const bool keep = m_lookedUp && m_lookupStamp != kMixedStamps;
    for (uint32_t i = 0; i < m_live; ++i) {
        if (keep) {
            PoisonBlock(m_blocks[i]);
        } else {
            Retire(m_blocks[i]);
        }
    }
    m_retiredEnd = keep ? m_live : 0;
    m_retiredStamp = m_lookupStamp;
    m_lookedUp = false;
    m_live = 0;
    m_labelSegmentsValid = false;
    m_boundsState = kBoundsUnknown;
}

CQVConnectorSegment* CQVConnector::FindLabelSegment(const XChPosition* position) const
{
    if (position == nullptr) {
        return nullptr;
    }
    if (!m_labelSegmentsValid) {
        if (m_labelSegments == nullptr) {
            m_labelSegments = std::make_unique<std::unordered_map<const XChPosition*, int>>();
        }
        m_labelSegments->clear();
        for (uint32_t i = 0; i < m_live; ++i) {
            XChConnector* connector = m_blocks[i]->GetConnector();
            if (connector == nullptr) {
                continue;
            }
            const int32_t id = connector->GetId();
            XPtr<XChPosition> owner;
            if ((id == kLabelConnectorA || id == kLabelConnectorB) &&
                connector->GetPosition(owner) && !owner.IsNull()) {
                // The first segment of each position wins.
                m_labelSegments->emplace(owner.Get(), static_cast<int>(i));
            }
        }
        m_labelSegmentsValid = true;
    }
    const auto it = m_labelSegments->find(position);
    return it == m_labelSegments->end() ? nullptr : GetConnectorSegment(it->second);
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
    for (uint32_t i = 0; i < m_live; ++i) {
        CQVConnectorSegment* segment = m_blocks[i];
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
    for (uint32_t i = 0; i < m_live; ++i) {
        m_blocks[i]->DrawSegment(g, context, kLineDrawLine, nullptr);
    }
}

}  // namespace ywx
