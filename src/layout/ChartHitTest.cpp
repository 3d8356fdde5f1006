#include <algorithm>
#include <cmath>
#include <iterator>
#include <type_traits>
#include <vector>

#include "boxes/BoxDrawing.h"
#include "boxes/CQVBox.h"
#include "boxes/content/CQVBoxElement.h"
#include "boxes/content/CQVField.h"
#include "boxes/content/ILayoutManager.h"
#include "scene/CQVChart.h"
#include "scene/CQVConnectorSegment.h"
#include "scene/CQVSelection.h"
#include "styles/CChartStyle.h"

namespace ywx {

namespace {

// Layers of a hit test.
enum EHitLayer : int {
    kLayerBoxes = 0x1,
    kLayerFreeObjects = 0x4,
    kLayerConnectors = 0x8,
    kLayerAuxLines = 0x10,
    kLayerTitle = 0x40,
    kLayerHeaders = 0x80,
    kLayerMargins = 0x100,
    kLayerFields = 0x40000,
};

// The handles of selected free objects: the sizing handles and the further handles of lines.
constexpr int kFirstSizingHandle = 1;
constexpr int kLastSizingHandle = 8;
constexpr int kFirstLineHandle = 21;
constexpr int kLastLineHandle = 23;
// In this selection mode the hit names the element inside the box.
constexpr int kInnerSelectionMode = CQVSelection::kModeEditingPicture;
// The part the title's hit test is asked with.
constexpr int kTitlePart = kHitPartBody;
// Header and footer areas in the order they are tested.
constexpr int kHeaderOrder[] = {1, 3, 2, 4, 6, 5};
// How far a hit can lie outside the rectangle an element is indexed by: the sizing handles.
double HandleReach(ChartDrawContext* context)
{
    const CDPoint least = CQVBox::SizingHandleSize(nullptr);
    const CDPoint size = CQVBox::SizingHandleSize(context);
    const double reach = std::max(size.x, size.y);
    return std::isfinite(reach) ? reach : least.x;
}

bool IsHandlePart(int part)
{
    return (part >= kFirstSizingHandle && part <= kLastSizingHandle) ||
           (part >= kFirstLineHandle && part <= kLastLineHandle);
}

// Parts of a see-through box that still take a hit.
bool HitsSeeThrough(int part)
{
    return part == kBoxHitCollapsed || part == kBoxHitExpanded || part == kBoxHitDrillDown ||
           part == kBoxHitDrillMarked || part == kBoxHitComment;
}

// Builds the places of a list's elements anew when the index's elements have changed since,
// the list's length or ends differ, or force asks it. Labels of auxiliary lines map to their lines.
template <class T>
void RefreshPlaces(SElementPlaces& places, const CQVPtrList<T>& list, uint64_t generation,
                   bool force)
{
    if (!force && places.generation == generation && places.count == list.GetCount() &&
        places.head == list.GetHead() && places.tail == list.GetTail()) {
        return;
    }
    places.generation = generation;
    places.count = list.GetCount();
    places.head = list.GetHead();
    places.tail = list.GetTail();
    places.place.clear();
    places.items.clear();
    places.labelPlace.clear();
    places.labelKinds = 0;
    places.kindlessLabels = false;
    for (T* element : list) {
        if (element == nullptr || !places.place.emplace(element, places.items.size()).second) {
            continue;
        }
        if constexpr (std::is_base_of_v<CQVAuxLine, T>) {
            if (CQVElement* label = element->GetLabel()) {
                places.labelPlace.emplace(label, places.items.size());
                places.labelKinds |= label->GetKind();
                places.kindlessLabels = places.kindlessLabels || label->GetKind() == ekNone;
            }
        }
        places.items.push_back(element);
    }
}

// Puts candidates found by the index into the order of their list (last first with reverse),
// dropping those the list does not hold. Only the candidates are sorted.
template <class T>
void OrderByList(std::vector<CQVElement*>& candidates, const CQVPtrList<T>& list,
                 SElementPlaces& places, uint64_t generation, bool reverse)
{
    if (candidates.size() < 2) {
        return;
    }
    RefreshPlaces(places, list, generation, false);
    std::vector<size_t> at;
    at.reserve(candidates.size());
    bool refreshed = false;
    for (CQVElement* element : candidates) {
        auto it = places.place.find(element);
        if (it == places.place.end() && !refreshed) {
            // Something changed the list behind the index's back.
            RefreshPlaces(places, list, generation, true);
            refreshed = true;
            it = places.place.find(element);
        }
        if (it != places.place.end()) {
            at.push_back(it->second);
        }
    }
    std::sort(at.begin(), at.end());
    at.erase(std::unique(at.begin(), at.end()), at.end());
    if (reverse) {
        std::reverse(at.begin(), at.end());
    }
    candidates.clear();
    for (const size_t i : at) {
        candidates.push_back(places.items[i]);
    }
}

// The auxiliary lines whose paths or labels lie near the point, the last first.
void AuxLinesNear(const CSceneIndex& index, const CQVAuxLineList& lines, SElementPlaces& places,
                  const CDPoint& point, double reach, std::vector<CQVElement*>& out)
{
    RefreshPlaces(places, lines, index.GetGeneration(), false);
    bool refreshed = false;
    std::vector<size_t> at;
    for (int round = 0; round < 2; ++round) {
        const int kinds = places.kindlessLabels ? 0 : ekAuxLine | places.labelKinds;
        index.QueryPoint(point, reach, kinds, true, out);
        at.clear();
        bool stale = false;
        for (CQVElement* element : out) {
            if (element->GetKind() == ekAuxLine) {
                const auto it = places.place.find(element);
                if (it != places.place.end()) {
                    at.push_back(it->second);
                } else {
                    stale = true;
                }
                continue;
            }
            const auto it = places.labelPlace.find(element);
            if (it == places.labelPlace.end()) {
                continue;  // a label of a connecting line
            }
            if (static_cast<CQVAuxLine*>(places.items[it->second])->GetLabel() == element) {
                at.push_back(it->second);
            } else {
                stale = true;
            }
        }
        if (!stale || refreshed) {
            break;
        }
        // A line or label changed without the index noticing: take the list as it stands.
        RefreshPlaces(places, lines, index.GetGeneration(), true);
        refreshed = true;
    }
    std::sort(at.begin(), at.end());
    at.erase(std::unique(at.begin(), at.end()), at.end());
    out.clear();
    for (auto i = at.rbegin(); i != at.rend(); ++i) {
        out.push_back(places.items[*i]);
    }
}

// The box test of the box layer: the part under the point (handles, then the drill marks of a
// box that has them), or whether the box holds the point at all.
bool TestBox(CQVBox* box, const CDPoint& point, int depth, ChartDrawContext* context,
             const CChartStyle& style, int& part, CQVElement*& reported)
{
    reported = nullptr;
    part = depth < CHitTestInfo::kRequestElementResult
               ? kBoxHitNothing
               : box->HitTestSizingHandle(point, context, &reported);
    if (part == kBoxHitNothing && box->IsDrillDown() &&
        box->HitsDrillSide(point, 0, context, style, true)) {
        part = kBoxHitDrillDown;
    }
    if (part == kBoxHitNothing && box->IsDrillMarked() &&
        box->HitsDrillSide(point, 1, context, style, true)) {
        part = kBoxHitDrillMarked;
    }
    return part != kBoxHitNothing || box->ContainsPoint(point, context);
}

}  // namespace

bool CQVChart::HitTestHandles(CQVElement* element, const CDPoint& point, CHitTestInfo* info,
                              bool anyPart, CHitTestContext* context)
{
    if (element == nullptr || info == nullptr) {
        return false;
    }
    info->elementResult.reset();
    const bool detailed = info->request >= CHitTestInfo::kRequestElementResult;
    const int part = detailed ? element->HitHandle(point, context) : 0;
    if (part == 0 && !element->ContainsPoint(point, context)) {
        return false;
    }
    info->element = element;
    if (detailed) {
        info->elementResult = element->HitTest(point, part, context);
    }
    return anyPart || IsHandlePart(part);
}

bool CQVChart::HitTest(const CDPoint& point, CHitTestInfo* info, CHitTestContext* context,
                       const int* request)
{
    if (info == nullptr || !IsLive()) {
        return false;
    }
    info->Reset();
    // A background hit of an earlier test must not stick to this one.
    info->specialHit = false;
    info->point = point;
    if (request != nullptr) {
        info->request = request[0];
        info->flags = request[1];
    }
    const int depth = info->request;
    const bool detailed = depth >= CHitTestInfo::kRequestElementResult;
    const auto flags = static_cast<unsigned>(info->flags);
    CQVSelection* selection = context != nullptr ? context->selection : nullptr;
    const int mode = selection != nullptr ? selection->GetMode() : 0;
    const bool background = context != nullptr && context->backgroundLayer;
    std::vector<CQVElement*> found;
    const double reach = HandleReach(context);

    // 1. Handles of the selected free objects and comments.
    if ((flags & kLayerFreeObjects) != 0 && selection != nullptr) {
        const std::list<CQVElement*>& selected = selection->GetElementList();
        for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
            CQVElement* element = *it;
            const int kind = element->GetKind();
            if ((kind & (ekFreeObject | ekComment)) == 0) {
                continue;
            }
            if (HitTestHandles(element, point, info, kind == ekComment, context)) {
                return true;
            }
        }
    }
    info->Reset();

    // 2. Boxes, in the order of the tree.
    if ((flags & kLayerBoxes) != 0 && !background) {
        CChartStyle style(CChartStyle::kAllFieldsMask);
        GetChartStyle(style);
        m_index.QueryPoint(point, reach, ekBox, false, found);
        for (CQVElement* element : found) {
            auto* box = static_cast<CQVBox*>(element);
            int part = kBoxHitNothing;
            CQVElement* reported = nullptr;
            if (!TestBox(box, point, depth, context, style, part, reported)) {
                continue;
            }
            if (detailed) {
                info->elementResult = box->HitTest(point, part, context);
                auto* detail = dynamic_cast<CBoxHitTestInfo*>(info->elementResult.get());
                if (mode == kInnerSelectionMode && detail != nullptr) {
                    if (part != kBoxHitNothing && reported != nullptr) {
                        info->element = reported;
                        return true;
                    }
                    if (detail->element != nullptr) {
                        info->element = detail->element;
                        return true;
                    }
                }
            }
            info->element = box;
            const CElHitTestInfo* detail = info->elementResult.get();
            if (!box->BaseFlagBit5() || detail == nullptr || HitsSeeThrough(detail->part)) {
                return true;
            }
            // A see-through box lets the click reach what lies below it.
            info->Reset();
        }
    }
    info->Reset();

    // 3. Labels of connecting lines.
    if ((flags & kLayerFreeObjects) != 0) {
        m_index.QueryPoint(point, reach, ekLineLabel, true, found);
        OrderByList(found, m_lineLabels, m_lineLabelPlaces, m_index.GetGeneration(), true);
        for (CQVElement* label : found) {
            if (label->GetData() == nullptr || !label->ContainsPoint(point, context)) {
                continue;
            }
            info->element = label;
            if (detailed) {
                info->elementResult = label->HitTest(point, 0, context);
            }
            return true;
        }
    }

    // 4. Connecting lines, in the order of the tree.
    if ((flags & kLayerConnectors) != 0 && !background) {
        m_index.QueryPoint(point, reach, ekConnector, false, found);
        for (CQVElement* segment : found) {
            const int part = detailed ? segment->HitHandle(point, context) : 0;
            if (part == 0 && !segment->ContainsPoint(point, context)) {
                continue;
            }
            info->element = segment;
            if (detailed) {
                info->elementResult = segment->HitTest(point, part, context);
            }
            return true;
        }
        info->Reset();
    }

    // 5. Auxiliary lines and their labels, the last first. A label may lie away from its
    // line's path, so a line is asked when either lies near the point.
    if ((flags & kLayerAuxLines) != 0 && !background) {
        if (HasAuxLineLabels()) {
            AuxLinesNear(m_index, m_auxLines, m_auxLinePlaces, point, reach, found);
        } else {
            m_index.QueryPoint(point, reach, ekAuxLine, true, found);
            OrderByList(found, m_auxLines, m_auxLinePlaces, m_index.GetGeneration(), true);
        }
        for (CQVElement* element : found) {
            auto* line = static_cast<CQVAuxLine*>(element);
            CQVElement* label = line->GetLabel();
            if (label != nullptr && label->ContainsPoint(point, context)) {
                info->element = label;
                if (detailed) {
                    info->elementResult = label->HitTest(point, 0, context);
                }
                return true;
            }
            const int part = detailed ? line->HitHandle(point, context) : 0;
            if (part == 0 && !line->ContainsPoint(point, context)) {
                continue;
            }
            info->element = line;
            if (detailed) {
                info->elementResult = line->HitTest(point, part, context);
            }
            return true;
        }
        info->Reset();
    }

    // 6. Free objects: the foreground list, then the background one, each the last first.
    if ((flags & kLayerFreeObjects) != 0) {
        const auto testList = [&](CQVFreeObjList& list, bool backList) {
            for (auto it = std::make_reverse_iterator(list.end());
                 it != std::make_reverse_iterator(list.begin()); ++it) {
                CQVFreeObj* object = *it;
                if (object->GetData() == nullptr) {
                    continue;
                }
                if (backList && !background && !object->IsInFront()) {
                    continue;
                }
                CQVElement* label = object->GetAttachedLabel();
                if (label != nullptr && label->ContainsPoint(point, context)) {
                    info->element = label;
                    if (detailed) {
                        info->elementResult = label->HitTest(point, 0, context);
                    }
                    return true;
                }
                const int part = detailed ? object->HitHandle(point, context) : 0;
                if (part == 0 && !object->ContainsPoint(point, context)) {
                    continue;
                }
                info->element = object;
                if (detailed) {
                    info->elementResult = object->HitTest(point, part, context);
                    if (backList && !background) {
                        info->specialHit = true;
                        if (info->elementResult) {
                            info->elementResult->part = kHitPartLink;
                        }
                    }
                }
                return true;
            }
            return false;
        };
        if (!background && testList(m_chartFreeObjects, false)) {
            return true;
        }
        if (testList(m_pageFreeObjects, true)) {
            return true;
        }
        info->Reset();
    }

    // 7. The page margins.
    if ((flags & kLayerMargins) != 0 && ShowsPageGuides()) {
        if (m_margins.ContainsPoint(point, context)) {
            info->element = &m_margins;
            if (detailed) {
                info->elementResult = m_margins.HitTest(
                    point, context != nullptr ? context->marginsArgument : 0, context);
            }
            return true;
        }
        info->Reset();
    }

    // 8. to 10. The title and the header and footer areas, when page texts take clicks.
    if (!m_pageTextsHitTestable) {
        return false;
    }
    if ((flags & kLayerTitle) != 0 && m_title.ContainsPoint(point, context)) {
        info->element = &m_title;
        if (detailed) {
            info->elementResult = m_title.HitTest(point, kTitlePart, context);
        }
        return true;
    }
    if ((flags & kLayerHeaders) != 0) {
        for (const int area : kHeaderOrder) {
            CQVTitle* header = GetTitleElement(area);
            if (header != nullptr && header->ContainsPoint(point, context)) {
                info->element = header;
                if (detailed) {
                    info->elementResult = header->HitTest(point, 0, context);
                }
                return true;
            }
        }
    }
    info->Reset();
    return false;
}

bool CQVChart::HitTestRect(const CDRect& rect, CHitTestGroupInfo* group, CHitTestContext* context,
                           const int* request)
{
    if (group == nullptr || !IsLive()) {
        return false;
    }
    group->Clear();
    group->rect = rect;
    if (request != nullptr) {
        group->flags = request[1];
    }
    group->context = context;
    const auto flags = static_cast<unsigned>(group->flags);
    const bool background = context != nullptr && context->backgroundLayer;
    std::vector<CQVElement*> found;

    if ((flags & (kLayerFields | kLayerBoxes)) != 0) {
        m_index.Query(rect, ekBox, false, found);
    }
    // 1. Fields of the boxes the rectangle meets.
    if ((flags & kLayerFields) != 0) {
        for (CQVElement* element : found) {
            auto* box = static_cast<CQVBox*>(element);
            CDRect boxRect;
            box->GetRect(boxRect);
            ILayoutManager* content = box->GetLayoutManager();
            if (!boxRect.Meets(rect) || content == nullptr) {
                continue;
            }
            for (int i = 0; i < content->GetElementCount(); ++i) {
                auto* field = dynamic_cast<CQVField*>(content->GetElement(i));
                if (field != nullptr && field->IsInsideRect(rect, context)) {
                    group->Add(field);
                }
            }
        }
    }
    // 2. Boxes inside it, see-through ones apart.
    if ((flags & kLayerBoxes) != 0) {
        for (CQVElement* element : found) {
            auto* box = static_cast<CQVBox*>(element);
            if (!box->BaseFlagBit5() && box->IsInsideRect(rect, context)) {
                group->Add(box);
            }
        }
    }
    // 3. Connecting lines inside it.
    if ((flags & kLayerConnectors) != 0) {
        m_index.Query(rect, ekConnector, false, found);
        for (CQVElement* segment : found) {
            if (segment->IsInsideRect(rect, context)) {
                group->Add(segment);
            }
        }
    }
    // 4. Free objects of the layer the view edits.
    if ((flags & kLayerFreeObjects) != 0) {
        for (CQVFreeObj* object : background ? m_pageFreeObjects : m_chartFreeObjects) {
            if (object->IsInsideRect(rect, context)) {
                group->Add(object);
            }
        }
    }
    // 5. Auxiliary lines, first to last.
    if ((flags & kLayerAuxLines) != 0) {
        m_index.Query(rect, ekAuxLine, false, found);
        OrderByList(found, m_auxLines, m_auxLinePlaces, m_index.GetGeneration(), false);
        for (CQVElement* line : found) {
            if (line->IsInsideRect(rect, context)) {
                group->Add(line);
            }
        }
    }
    return !group->IsEmpty();
}

}  // namespace ywx
