#include "scene/CQVConnectorSegment.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "boxes/CQVGroupBox.h"
#include "core/CDataUnknown.h"
#include "core/ChangeStamp.h"
#include "entities/XChConnector.h"
#include "model/XChPosition.h"
#include "scene/CQVChart.h"
#include "scene/ChartDrawContext.h"
#include "scene/ConnectorStyleCache.h"
#include "scene/LinePainter.h"
#include "scene/SelectionMark.h"
#include "styles/CShadowStyle.h"

namespace ywx {

namespace {

constexpr double kDefaultLineWidth = 1.0 / 72;
constexpr double kTiny = 1e-6;
constexpr int kHitPixels = 3;
// Handles answered by HitHandle.
constexpr int kHandleStart = 1;
constexpr int kHandleEnd = 5;
// The flag the segment passes when it reads the connector's styles.
constexpr uint8_t kStyleReadFlag = 0;

// The width each connector's stored line style gives, for the model as it stands: every
// segment's bounds ask for it, a layout makes the segments of a connector afresh each time, and
// the answer is a resolution through the position, its source and their designs. Kept for the
// connectors of a project only, whose changes (and whose making and removal) move the model's
// change stamp; an entry of an older state counts as an empty slot. Open addressing in one
// table, so that keeping a width costs no allocation of its own.
class CConnectorWidths {
public:
    struct SWidth {
        bool found = false;  // the style gave a width
        double width = 0.0;
    };

    // The width the connector's style gives when asked for these fields.
    SWidth Get(XChConnector& connector, uint32_t wanted)
    {
        CDataUnknown* data = connector.AsDataObject();
        if (data == nullptr || data->GetDataFactory() == nullptr) {
            return Read(connector, wanted);
        }
        const uint64_t stamp = GetModelChangeStamp();
        if (stamp != m_stamp) {
            m_stamp = stamp;
            m_used = 0;
            if (++m_generation == kEmpty) {
                // The generations wrapped: forget every slot once.
                std::fill(m_slots.begin(), m_slots.end(), SSlot());
                m_generation = kEmpty + 1;
            }
        }
        // At most three slots in four used.
        if (m_slots.empty() || (m_used + 1) * 4 > m_slots.size() * 3) {
            if (!Grow()) {
                return Read(connector, wanted);
            }
        }
        const auto fields = static_cast<uint8_t>(wanted & CLineStyle::kAllFieldsMask);
        SSlot* slot = Find(&connector, fields);
        if (slot->generation != m_generation) {
            const SWidth read = Read(connector, fields);
            *slot = SSlot{&connector, read.width, m_generation, fields, read.found};
            ++m_used;
        }
        return SWidth{slot->found, slot->width};
    }

private:
    struct SSlot {
        const XChConnector* connector = nullptr;
        double width = 0.0;
        uint32_t generation = kEmpty;
        uint8_t wanted = 0;
        bool found = false;
    };
    // The generation of no model state: the slot is empty.
    static constexpr uint32_t kEmpty = 0;
    static constexpr uint64_t kNoStamp = ~uint64_t{0};
    static constexpr size_t kFirstSize = 1024;
    // Past this many slots (24 MB) the widths are read afresh.
    static constexpr size_t kMaxSize = size_t{1} << 20;

    static SWidth Read(XChConnector& connector, uint32_t wanted)
    {
        CLineStyle stored(wanted);
        SWidth out;
        if (connector.GetLineStyle(stored, kStyleReadFlag) &&
            (stored.mask & CLineStyle::kMaskWidth) != 0) {
            out.found = true;
            out.width = stored.width;
        }
        return out;
    }

    size_t Home(const XChConnector* connector, uint8_t wanted) const
    {
        const uint64_t key = reinterpret_cast<uintptr_t>(connector) ^ (uint64_t{wanted} << 48);
        return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 20) & (m_slots.size() - 1);
    }

    // The slot of the key, or the empty (or out of date) slot where it would go.
    SSlot* Find(const XChConnector* connector, uint8_t wanted)
    {
        const size_t mask = m_slots.size() - 1;
        for (size_t at = Home(connector, wanted);; at = (at + 1) & mask) {
            SSlot& slot = m_slots[at];
            if (slot.generation != m_generation ||
                (slot.connector == connector && slot.wanted == wanted)) {
                return &slot;
            }
        }
    }

    bool Grow()
    {
        const size_t size = m_slots.empty() ? kFirstSize : m_slots.size() * 2;
        if (size > kMaxSize) {
            return false;
        }
        std::vector<SSlot> old(size);
        old.swap(m_slots);
        for (const SSlot& slot : old) {
            if (slot.generation == m_generation) {
                *Find(slot.connector, slot.wanted) = slot;
            }
        }
        return true;
    }

    std::vector<SSlot> m_slots;
    uint64_t m_stamp = kNoStamp;
    // Counts the model states met; slots of an older one count as empty.
    uint32_t m_generation = kEmpty;
    size_t m_used = 0;
};

thread_local CConnectorWidths t_connectorWidths;

}  // namespace

CQVConnectorSegment::CQVConnectorSegment(CQVChart* chart, const CDPoint& start, const CDPoint& end)
    : CQVElement(chart), m_start(start), m_end(end)
{
    UpdateBounds();
}

CQVConnectorSegment::CQVConnectorSegment(CQVChart* chart, XChConnector* connector)
    : CQVElement(chart), m_connector(connector)
{
}

CQVConnectorSegment::~CQVConnectorSegment() = default;

XObj* CQVConnectorSegment::GetData() const
{
    return m_connector.Get();
}

CLineStyle CQVConnectorSegment::GetEffectiveLineStyle() const
{
    return EffectiveStyle(nullptr);
}

CLineStyle CQVConnectorSegment::GetEffectiveLineStyle(CConnectorStyleCache& cache) const
{
    return EffectiveStyle(&cache);
}

CLineStyle CQVConnectorSegment::EffectiveStyle(CConnectorStyleCache* cache) const
{
    CLineStyle style(m_ownStyle);
    XChConnector* connector = m_connector.Get();
    int32_t arrows = 0;
    if (connector != nullptr) {
        const uint32_t wanted = CLineStyle::kAllFieldsMask & ~m_ownStyle.mask;
        if (wanted != 0) {
            if (cache != nullptr) {
                bool filled = false;
                CConnectorStyleCache::SEntry& slot = cache->Slot(connector, wanted, filled);
                if (!filled) {
                    slot.style = CLineStyle(wanted);
                    slot.found = connector->GetLineStyle(slot.style, kStyleReadFlag);
                }
                if (slot.found) {
                    style.FillFrom(slot.style);
                }
            } else {
                CLineStyle stored(wanted);
                if (connector->GetLineStyle(stored, kStyleReadFlag)) {
                    style.FillFrom(stored);
                }
            }
        }
        arrows = connector->GetArrowBits();
    }
    if ((arrows & kConnectorFirstArrow) == 0 || (m_flags & kFlagNoStartArrow) != 0) {
        ClearArrowFormat(style.startArrow);
    }
    if ((arrows & kConnectorSecondArrow) == 0 || (m_flags & kFlagNoEndArrow) != 0) {
        ClearArrowFormat(style.endArrow);
    }
    return style;
}

double CQVConnectorSegment::GetLineWidth() const
{
    if (m_connector.Get() == nullptr) {
        return kDefaultLineWidth;
    }
    // An own width is never replaced by the connector's, so the connector's line style (a
    // resolution through the model on every read) is needed only without one.
    if ((m_ownStyle.mask & CLineStyle::kMaskWidth) != 0) {
        return m_ownStyle.width;
    }
    // The effective style's width: the stored one where the style gives it, else the own
    // record's (unmasked) value.
    const uint32_t wanted = CLineStyle::kAllFieldsMask & ~m_ownStyle.mask;
    const CConnectorWidths::SWidth stored = t_connectorWidths.Get(*m_connector.Get(), wanted);
    return stored.found ? stored.width : m_ownStyle.width;
}

void CQVConnectorSegment::UpdateBounds()
{
    const double half = GetLineWidth() / 2;
    m_bounds = CDRect(m_start.x, m_start.y, m_end.x, m_end.y);
    m_bounds.Normalize();
    m_bounds.Inflate(half, half);
}

bool CQVConnectorSegment::GetSelectionMark(SelectionMark& mark) const
{
    const CLineStyle style = GetEffectiveLineStyle();
    mark.kind = SelectionMark::kLine;
    mark.rect = CDRect(m_start.x, m_start.y, m_end.x, m_end.y);
    mark.lineWidth = m_connector.Get() != nullptr ? style.width : kDefaultLineWidth;
    mark.lineColour = style.color;
    return true;
}

double CQVConnectorSegment::HitTolerance(ChartDrawContext* context)
{
    return context != nullptr ? context->DeviceToChart(kHitPixels, kHitPixels).x : 0.0;
}

bool CQVConnectorSegment::ContainsPoint(const CDPoint& point, ChartDrawContext* context)
{
    if (std::fabs(m_end.x - m_start.x) < kTiny && std::fabs(m_end.y - m_start.y) < kTiny) {
        return false;
    }
    const double grow = GetLineWidth() / 2 + HitTolerance(context);
    CDRect area(m_start.x, m_start.y, m_end.x, m_end.y);
    area.Normalize();
    area.Inflate(grow, grow);
    return area.PtInRect(point);
}

bool CQVConnectorSegment::IsInsideRect(const CDRect& rect, ChartDrawContext* /*context*/)
{
    return rect.PtInRect(m_start) && rect.PtInRect(m_end);
}

int CQVConnectorSegment::HitHandle(const CDPoint& point, ChartDrawContext* context)
{
    if (!m_selected || context == nullptr) {
        return 0;
    }
    const double t = HitTolerance(context);
    const auto near = [&](const CDPoint& handle) {
        return std::fabs(point.x - handle.x) <= t && std::fabs(point.y - handle.y) <= t;
    };
    if (near(m_start)) {
        return kHandleStart;
    }
    return near(m_end) ? kHandleEnd : 0;
}

std::unique_ptr<CElHitTestInfo> CQVConnectorSegment::HitTest(const CDPoint& /*point*/, int mode,
                                                             ChartDrawContext* /*context*/)
{
    return std::make_unique<CElHitTestInfo>(mode);
}

CDRect& CQVConnectorSegment::GetRect(CDRect& rect) const
{
    rect = m_bounds;
    return rect;
}

void CQVConnectorSegment::Offset(double dx, double dy)
{
    m_start = m_start.Add(dx, dy);
    m_end = m_end.Add(dx, dy);
    m_bounds.Offset(dx, dy);
}

nsLayout::ISegment* CQVConnectorSegment::GetLinked()
{
    return m_linked;
}

void CQVConnectorSegment::SetLinked(nsLayout::ISegment* segment)
{
    m_linked = segment != nullptr ? segment->AsConnectorSegment() : nullptr;
}

void CQVConnectorSegment::SetPoints(double x1, double y1, double x2, double y2)
{
    m_start = {x1, y1};
    m_end = {x2, y2};
    UpdateBounds();
}

void CQVConnectorSegment::GetStart(double& x, double& y)
{
    x = m_start.x;
    y = m_start.y;
}

void CQVConnectorSegment::GetEnd(double& x, double& y)
{
    x = m_end.x;
    y = m_end.y;
}

void CQVConnectorSegment::SetActive(bool on)
{
    SetFlag(kFlagActive, on);
    if (XChConnector* connector = m_connector.Get()) {
        // The connector takes the value only in the modes that may switch.
        connector->SetModeBit(on);
    }
}

void CQVConnectorSegment::SetStartArrow(bool on)
{
    if (XChConnector* connector = m_connector.Get()) {
        connector->SetFirstArrowShown(on);
    }
}

void CQVConnectorSegment::SetEndArrow(bool on)
{
    if (XChConnector* connector = m_connector.Get()) {
        connector->SetSecondArrowShown(on);
    }
}

void CQVConnectorSegment::SetFlag(int mask, bool on)
{
    m_flags = on ? m_flags | mask : m_flags & ~mask;
}

CLineStyle CQVConnectorSegment::ReferenceStyle(nsLayout::IContour* box,
                                               nsLayout::ISegment* segment) const
{
    CLineStyle style(0);
    if (box != nullptr) {
        const CQVGroupBox* groupBox = box->AsGroupBox();
        XChPosition* position = groupBox != nullptr ? groupBox->GetPosition() : nullptr;
        if (position != nullptr) {
            style.mask = CLineStyle::kAllFieldsMask;
            if (!position->GetClampedLineStyle(style)) {
                style.mask = 0;
            }
        }
        return style;
    }
    if (const CQVConnectorSegment* other =
            segment != nullptr ? segment->AsConnectorSegment() : nullptr) {
        style.CopyFrom(other->m_ownStyle);
    }
    return style;
}

void CQVConnectorSegment::TakeStyle(nsLayout::IContour* box, nsLayout::ISegment* segment)
{
    m_ownStyle.mask = 0;
    if (box == nullptr && segment == nullptr) {
        return;
    }
    m_ownStyle.CopyFrom(ReferenceStyle(box, segment));
}

void CQVConnectorSegment::ClearStyleIfDifferent(nsLayout::IContour* box,
                                                nsLayout::ISegment* segment)
{
    const CLineStyle reference = ReferenceStyle(box, segment);
    if (m_ownStyle.mask != reference.mask || !m_ownStyle.IsEqual(reference)) {
        m_ownStyle.mask = 0;
    }
}

void CQVConnectorSegment::DrawSegment(qvplatform::CGraphics& g, ChartDrawContext* context, int mode,
                                      const CShadowStyle* shadow)
{
    XChConnector* connector = m_connector.Get();
    if (connector == nullptr) {
        return;
    }
    const CQVChart* chart = GetChart();
    const bool showHidden = chart != nullptr && chart->ShowsHiddenLines();
    if (!showHidden && connector->GetModeBit() != 0) {
        return;
    }
    const CLineStyle style = GetEffectiveLineStyle();
    if (style.style == kPenNone) {
        return;
    }
    CShadowStyle own(CShadowStyle::kAllFieldsMask);
    if (mode != kLineDrawLine && shadow == nullptr) {
        if (!connector->GetLineShadowStyle(own, kStyleReadFlag)) {
            own.style = CShadowStyle::kShadowNone;
        }
        shadow = &own;
    }
    DrawLineSegment(g, context, m_start, m_end, style, shadow, mode,
                    m_startJoin == nsLayout::kJoinLine, m_endJoin == nsLayout::kJoinLine);
}

}  // namespace ywx
