#include "scene/CQVConnector.h"

#include <sanitizer/asan_interface.h>

#include <new>
#include <utility>

#include "boxes/CQVGroupBox.h"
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

struct CQVConnector::SRetired {
    XPtr<XChConnector> connector;
    const XChPosition* madeFor;
    CQVConnectorSegment::SKeptWidth width;
    int32_t key;
};

CQVConnector::SRetired* CQVConnector::RecordIn(void* block)
{
    // The record sits at the end of its block: the start stays poisoned under the address
    // sanitizer, so a pointer kept to the deleted segment still fails there.
    constexpr size_t kAlign = alignof(SRetired);
    constexpr size_t kOffset = (sizeof(CQVConnectorSegment) - sizeof(SRetired)) / kAlign * kAlign;
    static_assert(kOffset >= 2 * sizeof(void*));
    return reinterpret_cast<SRetired*>(static_cast<char*>(block) + kOffset);
}

CQVConnector::~CQVConnector()
{
    DeleteAll();
    DropRetired();
    for (void* block : m_spare) {
        ASAN_UNPOISON_MEMORY_REGION(block, sizeof(CQVConnectorSegment));
        ::operator delete(block);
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

nsLayout::ISegment* CQVConnector::CreateSegment(nsLayout::IContour* child, int key)
{
    const CQVGroupBox* box = child != nullptr ? child->AsGroupBox() : m_owner;
    const XChPosition* position = box != nullptr ? box->GetPosition() : nullptr;
    const uint64_t stamp = GetModelChangeStamp();
    XPtr<XChConnector> connector;
    CQVConnectorSegment::SKeptWidth width{CQVConnectorSegment::kNoStamp, 0.0, 0, false};
    const XChPosition* madeFor = nullptr;
    void* block = nullptr;
    if (m_retired > 0) {
        // The next segment of the last layout: the same position and key in the same model
        // state find the same connector.
        block = m_spare.back();
        m_spare.pop_back();
        --m_retired;
        SRetired* record = RecordIn(block);
        ASAN_UNPOISON_MEMORY_REGION(record, sizeof(SRetired));
        if (record->madeFor != nullptr && record->madeFor == position && record->key == key &&
            m_retiredStamp == stamp) {
            connector = std::move(record->connector);
            width = record->width;
            madeFor = position;
        }
        record->~SRetired();
    } else if (!m_spare.empty()) {
        block = m_spare.back();
        m_spare.pop_back();
    }
    if (madeFor == nullptr) {
        ConnectorOf(position, key, connector);
        madeFor = IsTrackedPosition(position) ? position : nullptr;
    }
    NoteLookup(stamp);
    CQVChart* chart = m_owner != nullptr ? m_owner->GetChart() : nullptr;
    CQVConnectorSegment* segment = nullptr;
    if (block != nullptr) {
        ASAN_UNPOISON_MEMORY_REGION(block, sizeof(CQVConnectorSegment));
        segment = new (block) CQVConnectorSegment(chart, nullptr);
    } else {
        segment = new CQVConnectorSegment(chart, nullptr);
    }
    segment->m_connector = std::move(connector);
    segment->SetKeptWidth(width);
    m_segments.push_back(SMade{std::unique_ptr<CQVConnectorSegment>(segment), madeFor, key});
    m_labelSegmentsValid = false;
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
    return m_segments[static_cast<size_t>(index)].segment.get();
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
    for (const SMade& made : m_segments) {
        const CQVConnectorSegment* segment = made.segment.get();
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
    for (const SMade& made : m_segments) {
        made.segment->SetChart(chart);
    }
}

void CQVConnector::Offset(double dx, double dy)
{
    for (const SMade& made : m_segments) {
        made.segment->Offset(dx, dy);
    }
}

void CQVConnector::DropRetired()
{
    for (size_t i = m_spare.size() - m_retired; i < m_spare.size(); ++i) {
        SRetired* record = RecordIn(m_spare[i]);
        ASAN_UNPOISON_MEMORY_REGION(record, sizeof(SRetired));
        record->~SRetired();
        ASAN_POISON_MEMORY_REGION(m_spare[i], sizeof(CQVConnectorSegment));
    }
    m_retired = 0;
}

void CQVConnector::DeleteAll()
{
    // What the last layout left and this one did not take is of no use to the next.
    DropRetired();
    // The blocks come from the plain operator new (the final class), so they go back to it, or
    // to the next segments, once their objects are destroyed. Only lookups made in one model
    // state are worth keeping: the next layout can use them only in that state.
    const bool keep = m_lookedUp && m_lookupStamp != kMixedStamps;
    m_spare.reserve(m_spare.size() + m_segments.size());
    for (size_t i = m_segments.size(); i-- > 0;) {
        SMade& made = m_segments[i];
        CQVConnectorSegment* object = made.segment.release();
        SRetired record{std::move(object->m_connector), made.madeFor, object->GetKeptWidth(),
                        made.key};
        object->~CQVConnectorSegment();
        // A pointer kept to a deleted segment still fails under the address sanitizer.
        ASAN_POISON_MEMORY_REGION(object, sizeof(CQVConnectorSegment));
        if (keep) {
            SRetired* slot = RecordIn(object);
            ASAN_UNPOISON_MEMORY_REGION(slot, sizeof(SRetired));
            new (slot) SRetired(std::move(record));
            ++m_retired;
        }
        m_spare.push_back(object);
    }
    m_retiredStamp = m_lookupStamp;
    m_lookedUp = false;
    m_segments.clear();
    m_labelSegmentsValid = false;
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
        for (size_t i = 0; i < m_segments.size(); ++i) {
            XChConnector* connector = m_segments[i].segment->GetConnector();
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
    for (const SMade& made : m_segments) {
        CQVConnectorSegment* segment = made.segment.get();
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
    for (const SMade& made : m_segments) {
        made.segment->DrawSegment(g, context, kLineDrawLine, nullptr);
    }
}

}  // namespace ywx
