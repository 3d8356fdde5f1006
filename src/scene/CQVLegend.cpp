/*
 * Builds a chart legend's entries from the model, measures them, arranges them in columns and
 * answers drawing, hit tests and entry edits. The legend's Recalc drives everything: it refreshes
 * the entry list, has each entry measure its own text, then hands back rectangles relative to its
 * content corner through Place. Measuring goes both ways, since an entry reads the legend's wrap
 * width while the legend widens that value from the entries already measured. An entry must
 * therefore be recalculated and placed before its rectangles are asked for. Entry hit tests and
 * finished edits are passed back to the legend.
 */
#include "scene/CQVLegend.h"

#include <QObject>
#include <algorithm>
#include <cmath>

#include "boxes/CQVBox.h"
#include "boxes/IBoxRepaintView.h"
#include "boxes/content/IFieldEditorFactory.h"
#include "boxes/style/CQVBoxStyle.h"
#include "core/XIterator.h"
#include "entities/XChDrawing.h"
#include "entities/XChDrawingLegend.h"
#include "entities/XChDrawingLegendItem.h"
#include "scene/CQVChart.h"
#include "scene/ChartDrawContext.h"
#include "scene/ChartGeometry.h"
#include "scene/FreeObjSupport.h"
#include "scene/SelectionMark.h"
#include "scene/TextDrawing.h"
#include "styles/CDrawingStyle.h"
#include "styles/CShadowStyle.h"
#include "styles/CTextStyle.h"

namespace ywx {

namespace {

// MeasureItems takes a line height below this as not set yet.
[[maybe_unused]] constexpr double kEps = 1e-6;
// Screen pixels, converted to chart units at each use: half the side of a selection handle, and
// twice the depth of the legend's frame band.
[[maybe_unused]] constexpr int kHandlePixels = 3;

// Takes the rectangle by value, so the stored relative one stays as it is.
CDRect Moved(CDRect r, const CDPoint& by)
{
    r.Offset(by.x, by.y);
    return r;
}

}  // namespace

// ---- Legend item ----

CQVLegendItem::CQVLegendItem(CQVLegend* legend, XChDrawingLegendItem* drawing, CQVChart* chart)
    : CQVFreeObjBox(drawing, chart, false), m_legend(legend)
{
}

// Read afresh at each call, so an entry follows its legend without any update of its own
// rectangles.
CDPoint CQVLegendItem::Corner() const
{
    if (m_legend == nullptr) {
        return {};
    }
    CDRect content;
    m_legend->GetContentRect(content);
    return content.TopLeft();
}

CDRect& CQVLegendItem::GetRect(CDRect& rect) const
{
    rect = Moved(m_bounds, Corner());
    return rect;
}

CDRect& CQVLegendItem::GetOuterRect(CDRect& rect) const
{
    rect = Moved(m_outerRect, Corner());
    return rect;
}

CDRect& CQVLegendItem::GetContentRect(CDRect& rect) const
{
    rect = Moved(m_contentRect, Corner());
    return rect;
}

CDRect& CQVLegendItem::GetTextRect(CDRect& rect) const
{
    rect = Moved(m_textRect, Corner());
    return rect;
}

// The base class fills the mark first; the rectangle and the kind are then replaced, so the call
// has to stay in front.
bool CQVLegendItem::GetSelectionMark(SelectionMark& mark) const
{
    CQVFreeObjBox::GetSelectionMark(mark);
    GetRect(mark.rect);
    mark.kind = SelectionMark::kOutline;
    return true;
}

// Only the swatch counts; a point on the entry's text is not contained.
bool CQVLegendItem::ContainsPoint(const CDPoint& point, ChartDrawContext* /*context*/)
{
    CDRect swatch;
    return GetOuterRect(swatch).PtInRect(point);
}

// Two opposite corners are enough, because both rectangles have sides parallel to the axes. The
// text may stick out of the given rectangle.
bool CQVLegendItem::IsInsideRect(const CDRect& rect, ChartDrawContext* /*context*/)
{
    CDRect swatch;
    GetOuterRect(swatch);
    return rect.PtInRect(swatch.TopLeft()) && rect.PtInRect(swatch.BottomRight());
}

// Gives the handle number 1 to 8, or 0 for none. Where handles overlap on a small swatch, the
// lowest number wins.
int CQVLegendItem::HitHandle(const CDPoint& point, ChartDrawContext* context)
{
    if (!m_selected || context == nullptr || context->view == nullptr) {
        return 0;
    }
    const CDPoint half = CQVFreeObj::PixelsToChart(context, kHandlePixels);
    CDRect swatch;
    GetOuterRect(swatch);
    for (int handle = 1; handle <= 8; ++handle) {
        if (GetHandleRect(swatch, half, handle).PtInRect(point)) {
            return handle;
        }
    }
    return 0;
}

// The legend searches its whole list, so the answer may name another entry than this one, or the
// frame.
std::unique_ptr<CElHitTestInfo> CQVLegendItem::HitTest(const CDPoint& point, int mode,
                                                       ChartDrawContext* context)
{
    return m_legend != nullptr ? m_legend->HitTest(point, mode, context) : nullptr;
}

void CQVLegendItem::ApplyEditRect(QObject* window, const CDRect& rect, int flags)
{
    if (m_legend != nullptr) {
        m_legend->GrowToItemEdit(window, rect, flags);
    }
}

CQVEditor* CQVLegendItem::CreateEditor(CQVView* view)
{
    IFieldEditorFactory* factory = GetFieldEditorFactory();
    return factory != nullptr ? factory->CreateLegendItemEditor(view, *this) : nullptr;
}

// Steps back with a wrap: of three entries, the one at index 0 gives the one at index 2. A single
// entry gives itself, and an entry that is not in the legend's list gives null.
CQVElement* CQVLegendItem::GetPrevious() const
{
    if (m_legend == nullptr) {
        return const_cast<CQVLegendItem*>(this);
    }
    const CQVLegendItemList& items = m_legend->GetItems();
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].get() == this) {
            return items[i == 0 ? items.size() - 1 : i - 1].get();
        }
    }
    return nullptr;
}

// The mirror of GetPrevious: of three entries, the one at index 2 gives the one at index 0.
CQVElement* CQVLegendItem::GetNext() const
{
    if (m_legend == nullptr) {
        return const_cast<CQVLegendItem*>(this);
    }
    const CQVLegendItemList& items = m_legend->GetItems();
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].get() == this) {
            return items[i + 1 == items.size() ? 0 : i + 1].get();
        }
    }
    return nullptr;
}

int CQVLegendItem::GetDrawingType() const
{
    return kDrawingTextBox;
}

// An entry in a legend shares the legend's target; one without a legend is its own.
CQVFreeObj& CQVLegendItem::GetPageScaleTarget()
{
    if (m_legend != nullptr) {
        return *m_legend;
    }
    return *this;
}

// Sets only the sizes: shadow extent, line count and text size. The rectangles keep their former
// values until the legend calls Place.
void CQVLegendItem::Recalc()
{
    XChDrawing* drawing = GetDrawing();
    if (drawing == nullptr) {
        return;
    }
    CTextStyle textStyle(CTextStyle::kAllFieldsMask);
    drawing->GetStoredTextStyle(textStyle);
    CShadowStyle shadow(CShadowStyle::kAllFieldsMask);
    // Cleared first, so that an entry whose shadow was switched off does not keep the room of the
    // old one.
    m_shadowExtent = CDRect();
    if (drawing->GetBoxShadowStyle(shadow) && shadow.style != CShadowStyle::kShadowNone) {
        CDRect extent;
        if (ExtendRectByShadow(extent, shadow)) {
            m_shadowExtent.UnionWith(extent);
        }
    }
    // This value can differ from one entry to the next within a run, because MeasureItems raises
    // it after each entry.
    const double wrapWidth = m_legend != nullptr ? m_legend->GetItemWrapWidth() : -1.0;
    int lines = 1;
    const CDSize size = MeasureItemText(GetText(), textStyle, wrapWidth, &lines);
    // At least one line, since MeasureItems divides the text height by this count.
    m_lineCount = std::max(lines, 1);
    // The minimum height keeps an entry with a tiny or empty text from collapsing, and with it the
    // line height that sizes the swatches.
    m_textSize = {size.cx, std::max(size.cy, CQVLegend::kMinTextHeight)};
}

CDSize CQVLegendItem::MeasureItemText(const QString& text, const CTextStyle& style,
                                      double wrapWidth, int* lines) const
{
    return MeasureTextSizeInches(text, style, wrapWidth, lines);
}

// The outer rectangle is the swatch here and lies beside the content instead of around it; content
// and text are the same rectangle. Only the bounds cover the entry as a whole.
void CQVLegendItem::Place(const CDRect& swatch, const CDRect& text, const CDRect& bounds)
{
    m_outerRect = swatch;
    m_contentRect = text;
    m_textRect = text;
    m_bounds = bounds;
}

// ---- Legend ----

CQVLegend::CQVLegend(XChDrawing* drawing, CQVChart* chart, bool pageObject)
    : CQVFreeObjBox(drawing, chart, pageObject)
{
}

CQVLegend::~CQVLegend() = default;

std::unique_ptr<CQVLegendItem> CQVLegend::MakeItem(XChDrawingLegendItem* drawing)
{
    return std::make_unique<CQVLegendItem>(this, drawing, m_chart);
}

// The flag counts only if the returned style also has its mask bit set. A legend without a drawing
// is not hidden.
bool CQVLegend::IsHiddenLegend() const
{
    XChDrawing* drawing = GetDrawing();
    CDrawingStyle style(CDrawingStyle::kMaskFlag10);
    return drawing != nullptr && drawing->GetDrawingStyle(style) &&
           (style.mask & CDrawingStyle::kMaskFlag10) != 0 && style.flag10 != 0;
}

// The frame goes first, as anything it paints would otherwise cover the entries.
void CQVLegend::Draw(qvplatform::CGraphics& g, ChartDrawContext* context)
{
    if (IsHiddenLegend()) {
        return;
    }
    CQVFreeObjBox::Draw(g, context);
    for (const auto& item : m_items) {
        item->Draw(g, context);
    }
}

// A non-zero mode is answered before the context is used. For mode 0 the frame is tested first,
// then the entries in order, the swatch before the text.
std::unique_ptr<CElHitTestInfo> CQVLegend::HitTest(const CDPoint& point, int mode,
                                                   ChartDrawContext* context)
{
    auto info = std::make_unique<CLegendHitTestInfo>(kHitPartNone);
    if (mode != 0) {
        info->part = mode;
        return info;
    }
    const CDPoint band = CQVFreeObj::PixelsToChart(context, kHandlePixels);
    // The negative amounts shrink the rectangle by half the band, 1.5 pixels, on each side.
    // Whatever is not inside the shrunken rectangle counts as frame, and that includes points
    // beyond the legend, so callers have to rule those out themselves.
    if (!Inflated(m_outerRect, -band.x / 2, -band.y / 2).PtInRect(point)) {
        info->part = kHitPartFrame;
        return info;
    }
    for (const auto& item : m_items) {
        CDRect r;
        int itemPart = -1;
        if (item->GetOuterRect(r).PtInRect(point)) {
            itemPart = 0;
        } else if (item->GetContentRect(r).PtInRect(point)) {
            itemPart = 1;
        }
        if (itemPart >= 0) {
            info->item = item.get();
            info->itemPart = itemPart;
            info->part = kHitPartLegendItem;
            break;
        }
    }
    return info;
}

// A null object matches no entry, not even one whose own data is null.
CQVElement* CQVLegend::FindItemFor(const XObj* object) const
{
    for (const auto& item : m_items) {
        if (object != nullptr && item->GetData() == object) {
            return item.get();
        }
    }
    return nullptr;
}

// Runs Recalc on each entry and gathers the sizes the columns are built from. It also changes the
// legend: it may set m_multiLine and it raises m_itemWrapWidth, so a second run can give other
// sizes than the first.
CQVLegend::SRun CQVLegend::MeasureItems()
{
    SRun run;
    for (const auto& item : m_items) {
        item->Recalc();
        if (item->GetLineCount() > 1) {
            m_multiLine = true;
        }
        const CDPoint& text = item->GetTextSize();
        const double lineHeight = text.y / item->GetLineCount();
        // The smallest line height wins, so one entry in a large font does not enlarge all the
        // swatches.
        run.lineHeight = run.lineHeight < kEps ? lineHeight : std::min(run.lineHeight, lineHeight);
        run.textWidth = std::max(run.textWidth, text.x);
        // Later entries of the same run already wrap at the widest text so far.
        m_itemWrapWidth = std::max(m_itemWrapWidth, run.textWidth);
        const CDRect& shadow = item->GetShadowExtent();
        run.shadowWidth = std::max(run.shadowWidth, shadow.Width());
        // Each entry brings one gap, also the last; Recalc takes that one off again. Heights of
        // 0.1 and 0.2 without shadows add up to 0.15 + 0.25 = 0.40.
        run.height += text.y + kGap + shadow.Height();
    }
    return run;
}

// A width of 2.04 with columns of 0.8 gives (2.04 - 0.04) / 0.8 = 2.5, so 2 columns. The result
// stays a double because the callers go on computing with it.
double CQVLegend::ColumnsFor(double width, double columnWidth)
{
    const double fits = std::trunc((width - 2 * kMargin) / columnWidth);
    // NaN and anything below one give one column.
    return fits >= 1.0 ? fits : 1.0;
}

// Works in a fixed order: match the entries to the model, measure them, choose the columns, grow
// the area, place the entries, then build the frame. Without a drawing the former state stays.
void CQVLegend::Recalc()
{
    XChDrawing* drawing = GetDrawing();
    if (drawing == nullptr) {
        return;
    }
    // The entries in model order.
    std::vector<XChDrawingLegendItem*> wanted;
    if (XChDrawingLegend* legend = drawing->GetLegend()) {
        XPtr<XIterator> items;
        legend->GetItems(items);
        if (items) {
            items->Reset();
            XPtr<XObj> next;
            while (items->Next(next)) {
                if (const auto item = XPtr<XChDrawingLegendItem>::Cast(next.Get())) {
                    wanted.push_back(item.Get());
                }
            }
        }
    }
    // The selection, hit results and an open entry editor may hold entry elements: keep them
    // while the model's entries are the same ones in the same order.
    bool same = wanted.size() == m_items.size();
    for (size_t i = 0; same && i < wanted.size(); ++i) {
        same = m_items[i]->GetDrawing() == static_cast<XChDrawing*>(wanted[i]);
    }
    if (!same) {
        // This destroys the old entry elements, so pointers to them end here. If MakeItem gives
        // null for an entry, the lists differ in length and the next Recalc rebuilds again.
        m_items.clear();
        for (XChDrawingLegendItem* item : wanted) {
            if (std::unique_ptr<CQVLegendItem> made = MakeItem(item)) {
                m_items.push_back(std::move(made));
            }
        }
    }

    // Reset so that the widths of an earlier layout do not hold texts wide that have since become
    // shorter.
    m_itemWrapWidth = -1.0;
    CDRect area = CQVFreeObj::ReadDrawingRect(drawing);
    // The items place themselves against the content rectangle while they are measured.
    m_contentRect = area;

    SRun run = MeasureItems();
    if (m_multiLine) {
        // Wrapped texts may use what a column leaves over at the drawing's width.
        const double column = 2 * run.lineHeight + 2 * kGap + run.textWidth + run.shadowWidth;
        // Here, unlike in the arrangement, no more columns than entries.
        const double columns = std::min(ColumnsFor(area.Width(), column),
                                        static_cast<double>(std::max<size_t>(m_items.size(), 1)));
        // With a width of 3.04, two entries and a column of 1.2, two columns fit and each may take
        // 3.0 / 2 = 1.5. The wrap width then grows by 0.3 and the entries are measured again with
        // it.
        const double available = (area.Width() - 2 * kMargin) / columns;
        if (column < available) {
            m_itemWrapWidth += available - column;
        }
        run = MeasureItems();
    }

    const size_t count = m_items.size();
    // Swatch of two line heights, gap, text, gap, plus the widest shadow. The x positions further
    // down are built from the same parts and must stay in step with this sum.
    const double column = 2 * run.lineHeight + 2 * kGap + run.textWidth + run.shadowWidth;
    // A wide legend may hold more columns than entries: the arrangement is as wide as all of
    // them, and only the columns that hold entries are stored.
    const double columns = ColumnsFor(area.Width(), column);
    const size_t used =
        columns >= static_cast<double>(count) ? count : static_cast<size_t>(columns);
    // Rounded up: 5 entries in 3 columns need (5 + 3 - 1) / 3 = 2 rows and fill the columns with
    // 2, 2 and 1. An empty legend has no rows, and the loops that divide by them do not run.
    const size_t rows = used == 0 ? 0 : (count + used - 1) / used;
    // The last column needs no gap after it: two columns of 1.2 take 2.4 + 0.04 - 0.05 = 2.39.
    const double width = columns * column + 2 * kMargin - kGap;
    double height = 0.0;
    if (columns == 1.0) {
        height = run.height + 2 * kMargin - kGap;
    } else {
        std::vector<double> sums(used, 0.0);
        for (size_t i = 0; i < count; ++i) {
            sums[std::min(i / rows, used - 1)] += m_items[i]->GetTextSize().y;
        }
        const double tallest = sums.empty() ? 0.0 : *std::max_element(sums.begin(), sums.end());
        height = (static_cast<double>(rows) - 1) * kGap + tallest + 2 * kMargin;
    }
    // The area only grows, to the right and downwards, so the top-left corner of the drawing's
    // rectangle stays put.
    if (area.Width() < width) {
        area.right = area.left + width;
    }
    if (area.Height() < height) {
        area.bottom = area.top + height;
    }

    // Centres the arrangement in the area, relative to its corner: an area 2.0 high with an
    // arrangement of 1.0 starts at 0.5 + 0.02 = 0.52.
    const double top = (area.Height() - height) / 2 + kMargin;
    double x0 = (area.Width() - width) / 2 + kMargin;
    double x1 = x0 + 2 * run.lineHeight;
    double x2 = x1 + run.shadowWidth + kGap;
    double x3 = x2 + run.textWidth;
    double y = top;
    for (size_t i = 0; i < count; ++i) {
        // True at the first entry of each further column: with 2 rows, at entries 2, 4 and so on.
        if (i > 0 && i / rows > (i - 1) / rows) {
            x0 += column;
            x1 += column;
            x2 += column;
            x3 += column;
            y = top;
        }
        CQVLegendItem& item = *m_items[i];
        const double textHeight = item.GetTextSize().y;
        const CDRect& shadow = item.GetShadowExtent();
        CDRect swatch(x0, y, x1, y + run.lineHeight);
        CDRect text(x2, y, x3, y + textHeight);
        const CDRect bounds(x0, y, x3, y + textHeight + shadow.Height());
        y += textHeight + kGap + shadow.Height();
        // A shadow reaching up or left pushes the entry clear of it.
        swatch.Offset(-shadow.left, -shadow.top);
        // Moved only vertically, since x2 already leaves the shadow width between swatch and text.
        text.Offset(0.0, -shadow.top);
        item.Place(swatch, text, bounds);
    }

    m_contentRect = area;
    const CQVBoxStyle style = CQVBoxStyle::ConstructForObject(drawing, m_chart);
    CQVBox::GetFrameOuterRect(m_outerRect, style, m_contentRect);
    m_textRect = m_contentRect;
    m_bounds = m_outerRect;
    style.AddShadowToBounds(m_bounds);

    // Comes last, when all the legend's own rectangles are set. The entries need no second pass if
    // the content corner moves, because they are stored relative to it.
    PlaceAtAnchor();
}

// Only ever widens, by moving the right edge; the rectangle is in the same coordinates as the
// content. The drawing is not changed, so the next Recalc starts again from the drawing's own
// width.
void CQVLegend::GrowToItemEdit(QObject* window, const CDRect& rect, int /*flags*/)
{
    if (window == nullptr || !CQVFreeObj::IsFiniteRect(rect) || rect.right <= m_contentRect.right) {
        return;
    }
    m_contentRect.right = rect.right;
    const CQVBoxStyle style = CQVBoxStyle::ConstructForObject(GetDrawing(), m_chart);
    CQVBox::GetFrameOuterRect(m_outerRect, style, m_contentRect);
    m_bounds = m_outerRect;
    style.AddShadowToBounds(m_bounds);
    Repaint(window);
}

// A window that is not a repaint view, or null, is passed over silently.
void CQVLegend::Repaint(QObject* window) const
{
    if (auto* view = dynamic_cast<IBoxRepaintView*>(window)) {
        view->InvalidateChartRect(m_outerRect);
    }
}

}  // namespace ywx
