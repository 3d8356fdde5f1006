/*
 * Paints the elements of a box and then the borders of its cells. DrawContents places and draws
 * each label and sub-box, then passes a box that is not an inner one to DrawGridAndBorders, which
 * works out the content rectangle inside strips and frame. DrawCellBorders goes through the
 * elements again and asks GetCellBorderRect for each cell's rectangle. Sides that reach the
 * content edge come back as filled strips, the others as plain lines, so a side is drawn in one
 * way only. Clips are set between a save and a restore, so the caller's graphics state survives.
 */
#include "boxes/content/BoxContentPainter.h"

#include <QPainterPath>

#include "boxes/BoxPaintSupport.h"
#include "boxes/CQVBox.h"
#include "boxes/content/CQVBoxElement.h"
#include "boxes/content/CQVLabel.h"
#include "boxes/content/CQVSubBox.h"
#include "boxes/content/IContentArranger.h"
#include "boxes/content/ILayoutManager.h"
#include "boxes/style/CQVBoxStyle.h"
#include "platform/graphics/CGraphics.h"
#include "scene/CQVShape.h"
#include "scene/ChartDrawContext.h"
#include "styles/ILSCell.h"
#include "styles/ILSItem.h"
#include "styles/LayoutCellKeys.h"

namespace ywx {

using qvplatform::CGraphics;
using qvplatform::CGraphicsStateScope;

namespace {

// Contents smaller than this on the screen are not drawn.
constexpr double kNegligibleContent = 0.05;
// Item border sides are numbered from 1, left first.
constexpr int32_t kFirstItemSide = 1;

// A side counts only if its frame style was set and is not "none"; a style with other fields alone
// draws nothing.
bool Counts(const CBoxStyle& style)
{
    return (style.mask & CBoxStyle::kMaskFrameStyle) != 0 &&
           style.frameStyle != CBoxStyle::kFrameNone;
}

// The side pointers point into the styles array of the same struct, so they are valid only while
// that struct lives and stays in place.
void ReadSides(ywxl6::ILSItem& item, SCellSides& sides)
{
    for (int i = 0; i < 4; ++i) {
        CBoxStyle& s = sides.styles[i];
        // Starting from "none" means a side that GetBorder leaves untouched is not counted.
        s = CBoxStyle(CBoxStyle::kAllFieldsMask);
        s.frameStyle = CBoxStyle::kFrameNone;
        item.GetBorder(kFirstItemSide + i, s);
        sides.sides[i] = Counts(s) ? &s : nullptr;
    }
}

// Equal styles share one entry whose rectangle grows to cover both areas; a new style gets its own
// copy, so the list does not depend on the caller's style.
void AddExtended(CExtBorderList& list, const CBoxStyle& style, const CDRect& rect)
{
    for (SExtBorder& item : list) {
        if (item.style.IsEqual(style)) {
            item.rect.UnionWith(rect);
            return;
        }
    }
    SExtBorder item;
    item.style.CopyFrom(style);
    item.rect = rect;
    list.push_back(item);
}

}  // namespace

void DrawContents(CGraphics& g, ChartDrawContext* context, CQVBox& box)
{
    ILayoutManager* manager = box.GetLayoutManager();
    if (manager == nullptr) {
        return;
    }
    CDPoint origin;
    CDSize size;
    CDPoint contentOrigin;
    CDSize contentSize;
    box.GetContentGeometry(origin, size, contentOrigin, contentSize);
    const double strip1 = manager->GetStripTotal(true);
    const double strip0 = manager->GetStripTotal(false);
    // Only screen drawing skips tiny contents. Both strips must be negligible along with the width
    // or the height: at scale 0.01 a content width of 4 gives 0.04, below 0.05.
    if (!IsOutput(context)) {
        const double scale = context != nullptr ? context->scale : 1.0;
        if (scale * strip1 < kNegligibleContent && scale * strip0 < kNegligibleContent &&
            (scale * contentSize.cx < kNegligibleContent ||
             scale * contentSize.cy < kNegligibleContent)) {
            return;
        }
    }
    const bool capped = box.IsWidthCapped();
    const int count = manager->GetElementCount();
    for (int i = 0; i < count; ++i) {
        CQVBoxElement* element = manager->GetElement(i);
        if (element == nullptr) {
            continue;
        }
        CDPoint at;
        manager->GetElementOrigin(at, element, origin, contentOrigin, size);
        // A label needs its placement before Draw; a sub-box is drawn without one, and any other
        // element is skipped.
        auto* label = dynamic_cast<CQVLabel*>(element);
        if (label != nullptr) {
            label->SetDrawPlacement(at);
        } else if (dynamic_cast<CQVSubBox*>(element) == nullptr) {
            continue;
        }
        // One scope per element, so the clip of one does not narrow the next.
        CGraphicsStateScope scope(g);
        if (capped) {
            CDRect clip;
            box.GetLayoutFrameRect(clip, false);
            // Band cells are clipped to half of the whole box instead of the layout frame. With a
            // box from 10 to 110, the first cell of a header or footer keeps 10 to 60 and the
            // other 60 to 110.
            if (element->IsInBand()) {
                CDRect whole;
                box.GetRect(whole, false);
                const double middle = (whole.left + whole.right) / 2;
                clip = whole;
                if (element->column == ywxl6::kBandHeaderFirst ||
                    element->column == ywxl6::kBandFooterFirst) {
                    clip.right = middle;
                } else {
                    clip.left = middle;
                }
            }
            g.SetClip(clip.ToRectF(), qvplatform::kClipIntersect);
        }
        element->Draw(g, context);
    }
    auto* arranger = dynamic_cast<IContentArranger*>(manager);
    if (arranger == nullptr || box.IsInnerBox()) {
        return;
    }
    // A single cell has no grid, so it goes on only when the box has cell borders.
    if (arranger->GetRowCount() > 1 || arranger->GetColumnCount() > 1 || box.HasCellBorders()) {
        DrawGridAndBorders(g, context, box);
    }
}

void DrawGridAndBorders(CGraphics& g, ChartDrawContext* context, CQVBox& box)
{
    ILayoutManager* manager = box.GetLayoutManager();
    auto* arranger = dynamic_cast<IContentArranger*>(manager);
    if (arranger == nullptr || arranger->IsSubBoxArranger()) {
        return;
    }
    CDRect content;
    box.GetRect(content, false);
    // For a box from 0 to 100 with strips of 10 and 5 and a frame of 1, the content runs from 11
    // to 94.
    content.top += manager->GetStripTotal(true);
    content.bottom -= manager->GetStripTotal(false);
    const double thickness = CQVBoxStyle::ConstructForBox(box, false).GetFrameThickness();
    content.Inflate(-thickness, -thickness);
    DrawCellBorders(g, context, box, content);
}

void DrawCellBorders(CGraphics& g, ChartDrawContext* context, CQVBox& box, const CDRect& content)
{
    ILayoutManager* manager = box.GetLayoutManager();
    auto* arranger = dynamic_cast<IContentArranger*>(manager);
    if (arranger == nullptr) {
        return;
    }
    bool clipped = false;
    const CGraphics::State saved = g.Save();
    const int count = manager->GetElementCount();
    for (int i = 0; i < count; ++i) {
        const CQVBoxElement* element = manager->GetElement(i);
        if (element == nullptr) {
            continue;
        }
        SCellSides sides;
        CDRect rect;
        bool atEdge = false;
        CExtBorderList extended;
        if (!GetCellBorderRect(box, *element, *arranger, content, sides, rect, atEdge, extended)) {
            continue;
        }
        // The clip to the box shape is set once, at the first cell that needs it, and stays for
        // the later cells until Restore.
        if (!clipped && (atEdge || box.IsWidthCapped())) {
            clipped = true;
            const CQVBoxStyle style = CQVBoxStyle::ConstructForBox(box, false);
            CDRect inside;
            box.GetLayoutFrameRect(inside, false);
            inside.Inflate(-style.GetFrameThickness(), -style.GetFrameThickness());
            QPainterPath outline;
            AddShapeOutlineByKind(style.shape, inside.ToRectF(), outline, g.GetPageUnit());
            g.SetClip(outline, qvplatform::kClipIntersect);
        }
        if (!extended.empty()) {
            DrawExtendedBorders(g, context, box, extended);
        }
        DrawSideBorders(g, rect, sides.sides[kCellLeft], sides.sides[kCellTop],
                        sides.sides[kCellRight], sides.sides[kCellBottom], context);
    }
    g.Restore(saved);
}

// Returns false for non-labels, band cells and items without a visible side. On success, sides
// that were moved to the extended list are null in sides.
bool GetCellBorderRect(const CQVBox& box, const CQVBoxElement& element,
                       const IContentArranger& arranger, const CDRect& a, SCellSides& sides,
                       CDRect& out, bool& atEdge, CExtBorderList& extended)
{
    atEdge = false;
    const auto* label = dynamic_cast<const CQVLabel*>(&element);
    ywxl6::ILSItem* item = element.GetItem();
    if (label == nullptr || item == nullptr || element.column < 0) {
        return false;
    }
    ReadSides(*item, sides);
    if (!sides.sides[0] && !sides.sides[1] && !sides.sides[2] && !sides.sides[3]) {
        return false;
    }
    CDRect own;
    box.GetElementRect(own, *label);
    int lastColumn = element.column;
    int lastRow = element.row;
    if (element.spansCells) {
        XPtr<ywxl6::ILSCell> cell;
        if (item->GetParentCell(&cell) && cell) {
            // The last column and row covered: a span of 2 from column 1 ends at column 2. A span
            // below 1 counts as 1.
            lastColumn += std::max(1, ywxl6::GetCellSpanKind2(cell.Get())) - 1;
            lastRow += std::max(1, ywxl6::GetCellSpanKind1(cell.Get())) - 1;
        }
    }
    const int rows = arranger.GetRowCount();
    const int columns = arranger.GetColumnCount();
    const bool reach = element.reachBoxEdge;
    // The rectangle grown by gaps and insets alone; the edge rules then replace sides by the
    // content rectangle's.
    CDRect grown = own;
    bool edge[4] = {false, false, false, false};
    // Only the first item of a cell grows to the left and only the last to the right. Each takes
    // half the gap, so with a gap of 6 both neighbours grow by 3 and their borders meet.
    if (element.firstInCell) {
        if (element.column > 0) {
            grown.left -= arranger.GetColumnGap(element.column - 1) / 2;
        } else if (reach) {
            edge[kCellLeft] = true;
        } else {
            grown.left -= element.GetLineWidth(CQVBoxElement::kLineLeft) / 2.0;
        }
    }
    if (element.row > 0) {
        grown.top -= arranger.GetRowGap(element.row - 1) / 2;
    } else if (reach) {
        edge[kCellTop] = true;
    } else {
        grown.top -= element.GetLineWidth(CQVBoxElement::kLineTop) / 2.0;
    }
    if (element.lastInCell) {
        if (lastColumn < columns - 1) {
            grown.right += arranger.GetColumnGap(lastColumn) / 2;
        } else if (reach) {
            edge[kCellRight] = true;
        } else {
            grown.right += element.GetLineWidth(CQVBoxElement::kLineRight) / 2.0;
        }
    }
    if (lastRow < rows - 1) {
        grown.bottom += arranger.GetRowGap(lastRow) / 2;
    } else if (reach) {
        edge[kCellBottom] = true;
    } else {
        grown.bottom += element.GetLineWidth(CQVBoxElement::kLineBottom) / 2.0;
    }
    out = grown;
    // Each strip fills the space between the item's own edge and the content edge, in the order
    // left, top, right, bottom used by the sides.
    const CDRect strips[4] = {
        CDRect(a.left, grown.top, own.left, grown.bottom),
        CDRect(grown.left, a.top, grown.right, own.top),
        CDRect(own.right, grown.top, a.right, grown.bottom),
        CDRect(grown.left, own.bottom, grown.right, a.bottom),
    };
    double* edges[4] = {&out.left, &out.top, &out.right, &out.bottom};
    const double targets[4] = {a.left, a.top, a.right, a.bottom};
    // An edge side moves to the content edge and sets atEdge even without a style. A styled one
    // becomes a strip, and its pointer is cleared so that it is not also drawn as a line.
    for (int side = 0; side < 4; ++side) {
        if (!edge[side]) {
            continue;
        }
        *edges[side] = targets[side];
        atEdge = true;
        if (sides.sides[side] != nullptr) {
            AddExtended(extended, *sides.sides[side], strips[side]);
            sides.sides[side] = nullptr;
        }
    }
    return true;
}

}  // namespace ywx
