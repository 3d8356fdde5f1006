#include <algorithm>
#include <cmath>
#include <iterator>
#include <unordered_set>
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
// How far a hit can lie outside the rectangle an element is indexed by: the sizing handles, 3
// pixels, never less than 1/36 inch.
constexpr int kHandlePixels = 3;
constexpr double kMinimumHandleReach = 1.0 / 36;

double HandleReach(ChartDrawContext* context)
{
    if (context == nullptr || context->view == nullptr) {
        return kMinimumHandleReach;
    }
    const CDPoint o = context->DeviceToChart(0, 0);
    const CDPoint p = context->DeviceToChart(kHandlePixels, kHandlePixels);
    const double reach = std::max(std::fabs(p.x - o.x), std::fabs(p.y - o.y));
    return std::isfinite(reach) ? std::max(reach, kMinimumHandleReach) : kMinimumHandleReach;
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

// Puts candidates found by the index into the order of their list (last first with reverse).
// Several candidates at one place are rare, so the list is walked only then.
template <class T>
void OrderByList(std::vector<CQVElement*>& candidates, const CQVPtrList<T>& list, bool reverse)
{
    if (candidates.size() < 2) {
        return;
    }
    const std::unordered_set<const CQVElement*> wanted(candidates.begin(), candidates.end());
    candidates.clear();
    for (T* element : list) {
        if (wanted.count(element) != 0) {
            candidates.push_back(element);
        }
    }
    if (reverse) {
        std::reverse(candidates.begin(), candidates.end());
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
    const auto hitsMarks = [&](int side) {
        CDRect r;
        if (box->GetDrillMarkRect(r, side, context).PtInRect(point)) {
            return true;
        }
        if (box->GetDrillTextRect(r, side, context, style, false).PtInRect(point)) {
            return true;
        }
        return box->GetDrillTextRect(r, side, context, style, true).PtInRect(point);
    };
    if (part == kBoxHitNothing && box->IsDrillDown() && hitsMarks(0)) {
        part = kBoxHitDrillDown;
    }
    if (part == kBoxHitNothing && box->IsDrillMarked() && hitsMarks(1)) {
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
        OrderByList(found, m_lineLabels, true);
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
    // line's path, so with labels every line is asked.
    if ((flags & kLayerAuxLines) != 0 && !background) {
        if (HasAuxLineLabels()) {
            found.assign(m_auxLines.begin(), m_auxLines.end());
            std::reverse(found.begin(), found.end());
        } else {
            m_index.QueryPoint(point, reach, ekAuxLine, true, found);
            OrderByList(found, m_auxLines, true);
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
    const auto meets = [](const CDRect& a, const CDRect& b) {
        return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
    };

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
            if (!meets(boxRect, rect) || content == nullptr) {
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
        OrderByList(found, m_auxLines, false);
        for (CQVElement* line : found) {
            if (line->IsInsideRect(rect, context)) {
                group->Add(line);
            }
        }
    }
    return !group->IsEmpty();
}

}  // namespace ywx
