/*
 * Moves a drawing from one anchor to another and keeps the undo records, the anchors' lists and
 * the change notices in step with it. Rebind is the centre: it leaves the old list, records the
 * old anchor, looks the new one up by property and id, records and sets it, then joins the new
 * list. Styles reach it through ApplyAnchorFields, which turns an anchor object back into property
 * ids, while GetAnchorFields and WriteAnchor give the current anchor to a style or to storage.
 * Notices go by the anchor in place when they are sent, so one goes out before the change and one
 * after it.
 */
#include "entities/CDrawing.h"
#include "entities/XChSubChart.h"
#include "model/CChart.h"
#include "model/ModelSupport.h"
#include "model/XChHierarchy.h"
#include "model/XChPosition.h"
#include "model/XChRecord.h"
#include "styles/CAuxLineStyle.h"
#include "styles/CDrawingStyle.h"
#include "styles/EXProperty.h"
#include "styles/XPropT.h"

namespace ywx {

namespace {

// Change flags the anchors of a drawing report.
constexpr uint32_t kChangedChartDrawings = 0x400000;
constexpr uint32_t kChangedSubChartDrawings = 0x200;
constexpr uint32_t kChangedPositionDrawings = 0x10000;
constexpr uint32_t kChangedPositionLabels = 0x20000;
constexpr uint32_t kChangedLineEnds = 0x2000;
// Fields of an auxiliary line's style that name its two end records.
constexpr uint32_t kAuxLineEnds = 0xA00;
// Version above which anchors to auxiliary lines and lines are written.
constexpr int32_t kVersionLineAnchors = 0x820F1;
// Kinds of positions a drawing style may anchor to.
constexpr int32_t kFirstAnchorKind = 2;
constexpr int32_t kLastAnchorKind = 4;

// The chart's sub-chart design is not in this list, so a drawing anchored to it counts as free,
// just like one with no anchor.
bool IsBoundType(int32_t typeCode)
{
    return typeCode == kTypeAuxLine || typeCode == kTypeSubChart || typeCode == kTypePosition ||
           typeCode == kTypeDrawing;
}

// The id a sub-chart is written and set by: -1 for the sub-chart that carries the chart's id.
int32_t SubChartIdOf(CDataUnknown* subChart, CDataUnknown* chart)
{
    // A missing sub-chart gives the same -1 as the chart's own one.
    if (!subChart) {
        return kTypeNone;
    }
    // With a chart of id 12, sub-chart 12 is written as -1 and sub-chart 15 as 15; Rebind turns
    // the -1 back into the chart's id.
    const int32_t id = subChart->GetId();
    return chart && id == chart->GetId() ? kTypeNone : id;
}

// Null goes in and comes out as null, as does an object that is no position.
CDataUnknown* OwningSubChartOf(CDataUnknown* position)
{
    auto* typed = dynamic_cast<XChPosition*>(position);
    return typed ? typed->GetSubChartObject() : nullptr;
}

// Climbs the owner chain, starting with the object itself, and answers null when no hierarchy is
// on it.
CDataUnknown* HierarchyOf(CDataUnknown* chart)
{
    for (CDataUnknown* p = chart; p; p = p->GetOwner()) {
        if (p->GetTypeCode() == kTypeHierarchy) {
            return p;
        }
    }
    return nullptr;
}

// The next object of an iterator; the out reference is let go of first, as the iterators
// assign without releasing.
bool NextOf(XIterator* iterator, XPtr<XObj>& next)
{
    next.ResetObjectPtr();
    // A null iterator simply ends the walk, so callers can pass the result of a failed lookup
    // unchecked.
    return iterator && iterator->Next(next);
}

// The positions of the record with the id in the hierarchy that owns the chart: one per chart
// the record is shown in, so the walk stays short.
XPtr<XIterator> PositionsWithId(CDataUnknown* chart, int32_t id)
{
    // A failed lookup gives a null iterator, whatever the call may have left in the reference.
    XPtr<XIterator> out;
    auto* hierarchy = dynamic_cast<XChHierarchy*>(HierarchyOf(chart));
    if (!hierarchy || !hierarchy->GetRecordPositions(id, out)) {
        out.ResetObjectPtr();
    }
    return out;
}

}  // namespace

bool CDrawing::IsBoundToBox()
{
    return m_anchor && IsBoundType(m_anchor->GetTypeCode());
}

// The exact opposite of IsBoundToBox. Rebind compares it before and after a change to see whether
// the drawing has to switch lists in its chart.
bool CDrawing::IsFreeAnchor() const
{
    return !m_anchor || !IsBoundType(m_anchor->GetTypeCode());
}

// Sets the pointer and its list interface together, so both are null or both name the same object.
// It neither joins a list nor records anything: the caller has to Unbind from the old anchor
// before and Bind after, or the old list keeps the drawing.
void CDrawing::SetAnchor(CDataUnknown* anchor)
{
    m_anchor = XPtr<CDataUnknown>(anchor);
    m_anchorList = anchor ? dynamic_cast<CDrawingBind*>(anchor) : nullptr;
    // An anchor that cannot list its drawings is no anchor.
    if (!m_anchorList) {
        m_anchor.ResetObjectPtr();
    }
}

// The anchor itself stays set here, so the notice still reaches the old anchor; Rebind clears it
// afterwards.
void CDrawing::Unbind()
{
    if (m_anchorList) {
        m_anchorList->RemoveDrawing(this);
    }
    NotifyDrawingChanged();
}

// Joins the list first, so that the drawing is already in it when the notice goes out.
void CDrawing::Bind()
{
    if (m_anchorList) {
        m_anchorList->AddDrawing(this);
    }
    NotifyDrawingChanged();
}

// The property recorded tells the kind of anchor being left. It reads m_anchor, so it has to run
// before Rebind clears it.
void CDrawing::RecordOldAnchor()
{
    CDataFactory* factory = GetDataFactory();
    if (!factory) {
        return;
    }
    const int32_t free = kTypeNone;
    switch (m_anchor ? m_anchor->GetTypeCode() : kTypeNone) {
        case kTypeNone:
            // Being unbound has no id to store, hence the null value.
            factory->RecordValueBefore(this, kDrawingPropUnbind, nullptr, 0);
            return;
        case kTypeAuxLine:
            factory->RecordReferenceBefore(this, kDrawingPropAuxLine, m_anchor.Get());
            return;
        case kTypeSubChart:
            factory->RecordReferenceBefore(this, kDrawingPropSubChart, m_anchor.Get());
            return;
        case kTypePosition:
            // An id alone does not settle a position, as one record can have several, so its
            // sub-chart is recorded too. The order here is the reverse of the one BindToPosition
            // uses for the new values.
            factory->RecordReferenceBefore(this, kDrawingPropPosition, m_anchor.Get());
            factory->RecordReferenceBefore(this, kDrawingPropSubChart,
                                           OwningSubChartOf(m_anchor.Get()));
            return;
        case kTypeDrawing:
            factory->RecordReferenceBefore(this, kDrawingPropLine, m_anchor.Get());
            return;
        default:
            // The sub-chart design lands here: free is recorded as position -1.
            factory->RecordValueBefore(this, kDrawingPropPosition, &free, 0);
            return;
    }
}

// Answers 0 on every path. A target that is not found still changes the anchor: a missing
// sub-chart or position makes the drawing free, a missing auxiliary line or line leaves it
// unbound, and so does a missing position for a comment. A property id without a case of its own
// is handled as the position property.
int32_t CDrawing::Rebind(int32_t propertyId, int32_t id)
{
    // Has to come first, while m_anchorList still names the list the drawing stands in.
    Unbind();
    CDataFactory* factory = GetDataFactory();
    CDataUnknown* chart = GetOwner();
    const bool wasFree = IsFreeAnchor();
    // Keeps the old anchor at hand past the reset below; the position case reads the sub-chart
    // from it.
    XPtr<CDataUnknown> old = m_anchor;
    RecordOldAnchor();
    // From here on the drawing is unbound, so a case that sets nothing leaves it that way.
    SetAnchor(nullptr);
    const int32_t free = kTypeNone;
    const auto after = [&](int32_t recorded, CDataUnknown* object) {
        if (factory) {
            factory->RecordReferenceAfter(this, recorded, object);
        }
    };
    const auto afterValue = [&](int32_t recorded, const int32_t* value) {
        if (factory) {
            factory->RecordValueAfter(this, recorded, value, 0);
        }
    };
    // Free: anchored to the chart's sub-chart design.
    const auto makeFree = [&] {
        // Position -1 is the stored form of free. If the chart has no design to give, the anchor
        // stays null.
        afterValue(kDrawingPropPosition, &free);
        XPtr<CDataUnknown> design;
        if (chart && chart->FindObject(kTypeDesignMap, CChart::kSubChartDesignId, &design)) {
            SetAnchor(design.Get());
        }
    };
    const auto findInChart = [&](int32_t typeCode, int32_t objectId) {
        XPtr<CDataUnknown> found;
        if (chart) {
            chart->FindObject(typeCode, objectId, &found);
        }
        return found;
    };
    switch (propertyId) {
        case kDrawingPropUnbind:
            afterValue(kDrawingPropUnbind, nullptr);
            break;
        case kDrawingPropSubChart: {
            // Undoes SubChartIdOf: with a chart of id 12, an id of -1 looks for sub-chart 12,
            // while 15 is looked up as it is.
            XPtr<CDataUnknown> subChart =
                findInChart(kTypeSubChart, id == kTypeNone && chart ? chart->GetId() : id);
            if (subChart) {
                after(kDrawingPropSubChart, subChart.Get());
                SetAnchor(subChart.Get());
            } else {
                makeFree();
            }
            break;
        }
        case kDrawingPropAuxLine: {
            XPtr<CDataUnknown> line = findInChart(kTypeAuxLine, id);
            if (line) {
                after(kDrawingPropAuxLine, line.Get());
                SetAnchor(line.Get());
            } else {
                afterValue(kDrawingPropUnbind, nullptr);
            }
            break;
        }
        case kDrawingPropLine: {
            // Only a label (or a rich-text box about to become one) hangs on a line.
            XPtr<CDataUnknown> found = findInChart(kTypeDrawing, id);
            // A missing object becomes null in the cast. The target must be of the line kind, and
            // a drawing cannot hang on itself.
            auto* line = dynamic_cast<CDrawing*>(found.Get());
            if (line && line != this && line->m_kind == kDrawingLine &&
                (m_kind == kDrawingRichTextBox || m_kind == kDrawingLineLabel)) {
                after(kDrawingPropLine, line);
                SetAnchor(line);
            } else {
                afterValue(kDrawingPropUnbind, nullptr);
            }
            break;
        }
        default:  // the position property
            if (id == kTypeNone) {
                makeFree();
                break;
            }
            // A position is set in two steps, sub-chart first. Setting sub-chart 15 anchors the
            // drawing there; setting position 40 next finds 15 as the old anchor and takes the
            // position of record 40 that lies in it. With any other old anchor there is no
            // sub-chart to search, and only a comment can still find a position.
            CDataUnknown* subChart =
                old && old->GetTypeCode() == kTypeSubChart ? old.Get() : nullptr;
            if (!BindToPosition(id, subChart, chart)) {
                if (m_kind == kDrawingComment) {
                    // A comment that finds no box with the id at all stays unbound.
                    afterValue(kDrawingPropUnbind, nullptr);
                } else {
                    makeFree();
                }
            }
            break;
    }
    // The chart's list changes only when the drawing crosses between free and bound. Going from
    // the design to a position gives true and then false, so it switches; going from a sub-chart
    // to a position gives false twice and it stays.
    const bool nowFree = IsFreeAnchor();
    if (wasFree != nowFree) {
        if (auto* owner = dynamic_cast<CChart*>(chart)) {
            owner->SwitchDrawingList(this, !nowFree);
        }
    }
    // Comes after the switch, so the new anchor's list and the notice see the drawing in its final
    // state.
    Bind();
    return 0;
}

// Looks for the record's position inside the given sub-chart. Only a comment may settle for less:
// first any position reached through that sub-chart's owner, then any reached through the chart.
// When nothing is found it answers false, with nothing recorded and the anchor untouched, and
// Rebind picks the fallback.
bool CDrawing::BindToPosition(int32_t id, CDataUnknown* subChart, CDataUnknown* chart)
{
    CDataUnknown* taken = nullptr;
    CDataUnknown* takenSubChart = subChart;
    XPtr<XObj> next;
    if (subChart) {
        XPtr<XIterator> positions = PositionsWithId(subChart->GetOwner(), id);
        CDataUnknown* first = nullptr;
        while (NextOf(positions.Get(), next)) {
            CDataUnknown* position = next ? next->AsDataObject() : nullptr;
            if (!position) {
                continue;
            }
            // Remembered in case no position lies in the wanted sub-chart; only a comment makes
            // use of it.
            if (!first) {
                first = position;
            }
            if (OwningSubChartOf(position) == subChart) {
                taken = position;
                break;
            }
        }
        // The sub-chart follows the position taken. If a comment asks for record 40 in sub-chart
        // 15 but 40 stands only in 18, the position in 18 is taken and 18 is recorded, so the
        // recorded pair agrees.
        if (!taken && first && m_kind == kDrawingComment) {
            taken = first;
            takenSubChart = OwningSubChartOf(first);
        }
    }
    // Reached by a comment without a sub-chart, or one whose sub-chart led to no position at all.
    if (!taken && m_kind == kDrawingComment) {
        XPtr<XIterator> positions = PositionsWithId(chart, id);
        while (!taken && NextOf(positions.Get(), next)) {
            taken = next ? next->AsDataObject() : nullptr;
        }
        takenSubChart = taken ? OwningSubChartOf(taken) : nullptr;
    }
    if (!taken) {
        return false;
    }
    // The sub-chart is recorded ahead of the position, the order in which Rebind needs them when
    // they are set one by one.
    if (CDataFactory* factory = GetDataFactory()) {
        factory->RecordReferenceAfter(this, kDrawingPropSubChart, takenSubChart);
        factory->RecordReferenceAfter(this, kDrawingPropPosition, taken);
    }
    SetAnchor(taken);
    // SetAnchor drops an object that cannot list drawings; the comparison reports that as a
    // failure, so the caller falls back.
    return m_anchor.Get() == taken;
}

// Picks the receiver from the current anchor, so it has to be called while the anchor concerned is
// set. An unbound drawing is treated like a free one, and both report to the chart.
void CDrawing::NotifyDrawingChanged()
{
    CDataFactory* factory = GetDataFactory();
    if (!factory) {
        return;
    }
    const int32_t typeCode = m_anchor ? m_anchor->GetTypeCode() : kTypeDesignMap;
    switch (typeCode) {
        case kTypeDesignMap: {
            CDataUnknown* chart = m_anchor ? m_anchor->GetOwner() : GetOwner();
            if (chart) {
                factory->NotifyChanged(chart, kChangedChartDrawings);
            }
            return;
        }
        case kTypeAuxLine: {
            // The notice goes to the positions of the line's two end records rather than to the
            // line, so only those two style fields are asked for.
            XPropAuto<CPropT<CAuxLineStyle, kPropAuxLineStyle>> ends(kAuxLineEnds);
            if (!m_anchor->GetStyle(ends, 0)) {
                return;
            }
            for (const XPtr<XObj>& end : {ends.positionOne, ends.positionTwo}) {
                auto* record = end ? dynamic_cast<XChRecord*>(end.Get()) : nullptr;
                XPtr<XIterator> positions;
                // An end that is no record, or has no positions, is passed over and the other end
                // is still told.
                if (!record || !record->GetPositions(positions)) {
                    continue;
                }
                XPtr<XObj> next;
                while (NextOf(positions.Get(), next)) {
                    if (CDataUnknown* position = next ? next->AsDataObject() : nullptr) {
                        factory->NotifyChanged(position, kChangedLineEnds);
                        factory->NotifyChanged(position, kChangedPositionLabels);
                    }
                }
            }
            return;
        }
        case kTypeSubChart:
            factory->NotifyChanged(m_anchor.Get(), kChangedSubChartDrawings);
            return;
        case kTypePosition:
            factory->NotifyChanged(m_anchor.Get(), kChangedPositionDrawings);
            // A label raises the label flag on top of the general one.
            if (m_kind == kDrawingLineLabel) {
                factory->NotifyChanged(m_anchor.Get(), kChangedPositionLabels);
            }
            return;
        case kTypeDrawing: {
            // A label on a line reports to where the line itself is anchored: its sub-chart, the
            // sub-chart of its position, or otherwise the chart that owns the line.
            auto* line = static_cast<CDrawing*>(m_anchor.Get());
            CDataUnknown* lineAnchor = line->m_anchor.Get();
            const int32_t lineType = lineAnchor ? lineAnchor->GetTypeCode() : kTypeNone;
            if (lineType == kTypeSubChart) {
                factory->NotifyChanged(lineAnchor, kChangedSubChartDrawings);
            } else if (lineType == kTypePosition) {
                if (CDataUnknown* subChart = OwningSubChartOf(lineAnchor)) {
                    factory->NotifyChanged(subChart, kChangedSubChartDrawings);
                }
            } else if (CDataUnknown* owner = line->GetOwner()) {
                factory->NotifyChanged(owner, kChangedLineEnds);
            }
            return;
        }
        default:
            return;
    }
}

bool CDrawing::GetAnchorFields(XProperty& property)
{
    auto* style = dynamic_cast<XPropT<CDrawingStyle>*>(&property);
    if (!style) {
        return false;
    }
    // Cleared up front, so an unbound drawing reads as no anchor with a null object.
    style->anchorKind = CDrawingStyle::kAnchorNone;
    style->anchor.ResetObjectPtr();
    if (!m_anchor) {
        return true;
    }
    switch (m_anchor->GetTypeCode()) {
        case kTypeSubChart:
            style->anchorKind = CDrawingStyle::kAnchorClass256;
            break;
        case kTypePosition:
            style->anchorKind = CDrawingStyle::kAnchorPosition;
            break;
        case kTypeAuxLine:
            style->anchorKind = CDrawingStyle::kAnchorClass8192;
            break;
        case kTypeDrawing:
            style->anchorKind = CDrawingStyle::kAnchorClass4096;
            break;
        case kTypeDesignMap:
            style->anchorKind = CDrawingStyle::kAnchorClass0;
            // A free drawing names its chart as the anchor, not the internal design object;
            // ApplyAnchorFields takes the chart back as free.
            style->anchor = XPtr<XObj>(static_cast<XObj*>(GetOwner()));
            return true;
        default:
            return true;
    }
    style->anchor = XPtr<XObj>(m_anchor.Root());
    return true;
}

// Goes through SetPropertyById rather than setting the anchor directly. A request that does not
// fit, such as an object of another chart or of the wrong type, is ignored and the anchor stays.
void CDrawing::ApplyAnchorFields(XProperty& property)
{
    auto* style = dynamic_cast<XPropT<CDrawingStyle>*>(&property);
    if (!style) {
        return;
    }
    CDataUnknown* chart = GetOwner();
    CDataUnknown* object = style->anchor ? style->anchor->AsDataObject() : nullptr;
    const int32_t kind = style->anchorKind;
    const bool ownedHere = object && object->GetOwner() == chart;
    // Applying the anchor the drawing already has is skipped, which spares the property call.
    const bool already = object && object == m_anchor.Get();
    switch (kind) {
        case CDrawingStyle::kAnchorClass4096:
            if (ownedHere && !already && object->GetTypeCode() == kTypeDrawing) {
                const int32_t id = object->GetId();
                SetPropertyById(kDrawingPropLine, &id, 0);
            }
            return;
        case CDrawingStyle::kAnchorClass8192:
            if (ownedHere && !already && object->GetTypeCode() == kTypeAuxLine) {
                const int32_t id = object->GetId();
                SetPropertyById(kDrawingPropAuxLine, &id, 0);
            }
            return;
        case CDrawingStyle::kAnchorPosition: {
            auto* position = dynamic_cast<XChPosition*>(object);
            // A position is checked by the chart it lies in, not by its owner as the other anchors
            // are.
            if (!position || already || position->GetChartObject() != chart) {
                return;
            }
            const int32_t linkKind = position->GetKindCode();
            // Kinds 2, 3 and 4 pass; 1 or 5 leaves the anchor as it was.
            if (linkKind < kFirstAnchorKind || linkKind > kLastAnchorKind) {
                return;
            }
            const int32_t subChartId = SubChartIdOf(position->GetSubChartObject(), chart);
            // The sub-chart has to be set first: the position call finds it as the old anchor and
            // searches inside it.
            SetPropertyById(kDrawingPropSubChart, &subChartId, 0);
            const int32_t id = object->GetId();
            SetPropertyById(kDrawingPropPosition, &id, 0);
            return;
        }
        case CDrawingStyle::kAnchorClass256:
            if (ownedHere && !already && object->GetTypeCode() == kTypeSubChart) {
                const int32_t id = SubChartIdOf(object, chart);
                SetPropertyById(kDrawingPropSubChart, &id, 0);
            }
            return;
        case CDrawingStyle::kAnchorClass0:
            // No object at all also means this chart. A drawing already on the design is left
            // alone, but an unbound one does become free.
            if ((!object || object == chart) &&
                !(m_anchor && m_anchor->GetTypeCode() == kTypeDesignMap)) {
                const int32_t free = kTypeNone;
                SetPropertyById(kDrawingPropPosition, &free, 0);
            }
            return;
        default:
            // Applying a style never unbinds.
            return;
    }
}

// Writes the same properties and ids that Rebind takes. An unbound drawing writes nothing.
void CDrawing::WriteAnchor(XAction& action, int32_t version)
{
    if (!m_anchor) {
        return;
    }
    CDataUnknown* chart = GetOwner();
    switch (m_anchor->GetTypeCode()) {
        case kTypeSubChart: {
            const int32_t id = SubChartIdOf(m_anchor.Get(), chart);
            action.OnProperty(kDrawingPropSubChart, &id, 0);
            return;
        }
        case kTypePosition: {
            const int32_t subChartId = SubChartIdOf(OwningSubChartOf(m_anchor.Get()), chart);
            // Written before the position, as setting the position relies on the sub-chart already
            // being the anchor.
            action.OnProperty(kDrawingPropSubChart, &subChartId, 0);
            const int32_t id = m_anchor->GetId();
            action.OnProperty(kDrawingPropPosition, &id, 0);
            return;
        }
        case kTypeDesignMap: {
            const int32_t free = kTypeNone;
            action.OnProperty(kDrawingPropPosition, &free, 0);
            return;
        }
        case kTypeAuxLine:
        case kTypeDrawing:
            // The limit itself is excluded: a target version of 0x820F1 gets no anchor for such a
            // drawing, 0x820F2 does.
            if (version > kVersionLineAnchors) {
                const int32_t id = m_anchor->GetId();
                action.OnProperty(m_anchor->GetTypeCode() == kTypeAuxLine ? kDrawingPropAuxLine
                                                                          : kDrawingPropLine,
                                  &id, 0);
            }
            return;
        default:
            return;
    }
}

// Answers the sub-chart the drawing is bound to, directly or through its position. Free and
// unbound drawings, and those on a line or an auxiliary line, get the chart's main sub-chart, or
// null if there is none.
CDataUnknown* CDrawing::FieldCodeSource()
{
    if (m_anchor && m_anchor->GetTypeCode() == kTypeSubChart) {
        return m_anchor.Get();
    }
    if (m_anchor && m_anchor->GetTypeCode() == kTypePosition) {
        // A position without a sub-chart gives null here; the main sub-chart does not stand in for
        // it.
        return OwningSubChartOf(m_anchor.Get());
    }
    XChart* chart = GetChart();
    XPtr<XChSubChart> main;
    return chart && chart->GetMainSubChart(main) && main ? main->AsDataObject() : nullptr;
}

}  // namespace ywx
