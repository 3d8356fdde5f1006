/*
 * Recreates the elements that lie beside the box tree: free objects, line labels and auxiliary
 * lines. RebuildFreeObjects reads the model's drawings, has the registered factory make an element
 * for each suitable one and sorts the results into the page, chart and label lists. MakeLineLabel
 * first asks whether the parent's arrangement draws a line that can carry the label. Both rebuilds
 * take old elements out of the chart's index before clearing the lists, and enter new ones only
 * once they are kept.
 */
#include <vector>

#include "boxes/CQVBox.h"
#include "boxes/CQVGroupBox.h"
#include "core/XIterator.h"
#include "entities/XChDrawing.h"
#include "layout/IFreeObjectFactory.h"
#include "model/XChart.h"
#include "scene/CQVChart.h"
#include "styles/CDrawingStyle.h"
#include "styles/IPUPicture.h"

namespace ywx {

namespace {

// Held without ownership, so the registered factory must outlive its use here. While it is null,
// RebuildFreeObjects only empties the lists.
IFreeObjectFactory* g_freeObjectFactory = nullptr;

// Arrangement kinds of a branch that decide whether the line into a box carries a label.
constexpr int32_t kArrangementKindMask = 0x1F;
// The kind is the low five bits of the arrangement code; 16 to 18 form one range that is tested as
// a whole.
constexpr int32_t kBoxListFirst = 16;
constexpr int32_t kBoxListLast = 18;
constexpr int32_t kBoxListWithSuperior = 19;
constexpr int32_t kAssistants = 21;
// The assistant variants that draw one line for all or only for the first assistant.
constexpr int32_t kAssistantVariantMask = 0xF5;
// Both variants contain kind 21 in their low five bits: 0xF5 & 0x1F and 0x75 & 0x1F are both 0x15.
constexpr int32_t kAssistantsWithoutLines = 0xF5;
constexpr int32_t kAssistantsFirstLineOnly = 0x75;

// Collects the drawings with a reference to each, so the iterator's walk is over before the first
// element is made. Objects of another type are left out, and a null iterator or a failed reset
// gives an empty list.
std::vector<XPtr<XChDrawing>> DrawingsOf(const XPtr<XIterator>& iterator)
{
    std::vector<XPtr<XChDrawing>> drawings;
    if (!iterator || !iterator->Reset()) {
        return drawings;
    }
    for (;;) {
        XPtr<XObj> object;
        if (!iterator->Next(object)) {
            break;
        }
        if (auto* drawing = dynamic_cast<XChDrawing*>(object.Get())) {
            drawings.emplace_back(drawing);
        }
    }
    return drawings;
}

// A picture box whose picture is not stored in the file.
bool ShowsOutsidePicture(XChDrawing& drawing)
{
    if (drawing.GetDrawingType() != kDrawingPicture) {
        return false;
    }
    XPtr<XObj> picture;
    drawing.GetPicture(picture);
    auto* shared = dynamic_cast<ywxpu::IPUPicture*>(picture.Get());
    return shared != nullptr && shared->GetKind() != ywxpu::IPUPicture::kKindEmbedded;
}

// Whether the branch arrangement of the box's parent draws a line into this box on which a
// label can sit.
bool ArrangementTakesLabel(const CQVGroupBox& parent, const CQVGroupBox& box)
{
    int code = 0;
    parent.GetArrangementCode(&code);
    const int32_t kind = code & kArrangementKindMask;
    const bool first = parent.GetChildAt(0) == &box;
    if (kind >= kBoxListFirst && kind <= kBoxListLast) {
        return first;
    }
    if (kind == kBoxListWithSuperior) {
        return false;
    }
    if (kind == kAssistants) {
        const int32_t variant = code & kAssistantVariantMask;
        if (variant == kAssistantsWithoutLines) {
            return false;
        }
        if (variant == kAssistantsFirstLineOnly) {
            return first;
        }
    }
    return true;
}

}  // namespace

void RegisterFreeObjectFactory(IFreeObjectFactory* factory)
{
    g_freeObjectFactory = factory;
}

IFreeObjectFactory* GetFreeObjectFactory()
{
    return g_freeObjectFactory;
}

// Answers null when the drawing has no anchor or its box has no line to carry a label; the caller
// then makes nothing for that drawing. Inner boxes and boxes without a parent are refused before
// the arrangement is asked.
CQVLineLabel* CQVChart::MakeLineLabel(IFreeObjectFactory& factory, XChDrawing& drawing)
{
    CDrawingStyle style(CDrawingStyle::kMaskAnchor);
    // The call can succeed without filling in the anchor, so the mask is tested as well before the
    // anchor is used.
    if (!drawing.GetDrawingStyle(style) || !(style.mask & CDrawingStyle::kMaskAnchor)) {
        return nullptr;
    }
    // One lookup in the chart's map of boxes by position, whatever the chart's size.
    auto* box = dynamic_cast<CQVBox*>(
        FindBoxByPosition(style.anchor.Get(), kWalkHidden | kWalkCollapsed | kWalkInner));
    if (box == nullptr || box->IsInnerBox() || box->GetParent() == nullptr ||
        !ArrangementTakesLabel(*box->GetParent(), *box)) {
        return nullptr;
    }
    CQVLineLabel* label = factory.MakeLineLabel(&drawing, this);
    if (label != nullptr) {
        m_hasLineLabels = true;
    }
    return label;
}

void CQVChart::ForgetIndexed(const CQVElement* element)
{
    m_index.Remove(element);
}

void CQVChart::RebuildFreeObjects()
{
    TouchLayoutInputs();
    // The index must never keep an element that is deleted here.
    for (const CQVFreeObjList* list : {&m_pageFreeObjects, &m_chartFreeObjects}) {
        for (const CQVFreeObj* object : *list) {
            ForgetIndexed(object);
        }
    }
    for (const CQVLineLabel* label : m_lineLabels) {
        ForgetIndexed(label);
    }
    m_pageFreeObjects.Clear();
    m_chartFreeObjects.Clear();
    m_lineLabels.Clear();
    InvalidateLineLabelIndex();

    // Checked only after the clearing above, so a chart that has lost its model or factory ends up
    // with empty lists instead of stale elements.
    IFreeObjectFactory* factory = GetFreeObjectFactory();
    if (m_model == nullptr || factory == nullptr) {
        return;
    }
    // The first sweep takes the free drawings for the page list, the second the anchored ones for
    // the chart list and the line labels.
    for (int sweep = 0; sweep < 2; ++sweep) {
        const bool background = sweep == 0;
        XPtr<XIterator> iterator;
        if (background) {
            m_model->GetFreeDrawings(iterator);
        } else {
            m_model->GetAnchoredDrawings(iterator);
        }
        for (const XPtr<XChDrawing>& held : DrawingsOf(iterator)) {
            XChDrawing& drawing = *held.Get();
            CQVFreeObj* made = nullptr;
            CQVLineLabel* label = nullptr;
            // A legend is recognised before the drawing type is looked at, so its type has no
            // influence.
            if (drawing.GetLegend() != nullptr) {
                made = factory->MakeLegend(&drawing, this, background);
            } else {
                switch (drawing.GetDrawingType()) {
                    case 0:
                        break;
                    case kDrawingComment:
                        made = factory->MakeComment(&drawing, this);
                        break;
                    case kDrawingLineLabel:
                        // Line labels hang on a box's line, so they come from the anchored
                        // drawings only.
                        if (!background) {
                            label = MakeLineLabel(*factory, drawing);
                        }
                        break;
                    case kDrawingLine:
                        made = factory->MakeFreeLine(&drawing, this, background);
                        break;
                    default:
                        made = factory->MakeFreeBox(&drawing, this, background);
                        if (made != nullptr && !m_freeBoxPictures && ShowsOutsidePicture(drawing)) {
                            m_freeBoxPictures = true;
                        }
                        break;
                }
            }
            if (label != nullptr) {
                m_lineLabels.AddTail(label);
                UpdateIndexEntry(label);
                continue;
            }
            if (made == nullptr) {
                continue;
            }
            if (background) {
                // When a single branch is shown, an anchored object stays only if it is of kind
                // 512 and its anchor box is shown. Others belong to no list and are deleted at
                // once, before they could enter the index.
                m_pageFreeObjects.AddTail(made);
            } else if (!ShowsSingleBranch() ||
                       (made->FreeObjectIsKind512() && made->IsAnchorBoxShown())) {
                m_chartFreeObjects.AddTail(made);
            } else {
                delete made;
                continue;
            }
            UpdateIndexEntry(made);
        }
    }
}

// A line's label has an index entry of its own, so it must be removed along with the line before
// the list is cleared. The label sizes are dropped before BuildAuxLines so that none from the old
// lines remain.
void CQVChart::RebuildAuxLines()
{
    TouchLayoutInputs();
    for (const CQVAuxLine* line : m_auxLines) {
        ForgetIndexed(line);
        if (const CQVElement* label = line->GetLabel()) {
            ForgetIndexed(label);
        }
    }
    m_auxLines.Clear();
    ClearAuxLabelSizes();
    BuildAuxLines();
    for (CQVAuxLine* line : m_auxLines) {
        UpdateIndexEntry(line);
    }
}

}  // namespace ywx
