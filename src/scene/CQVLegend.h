#pragma once

#include <memory>
#include <vector>

#include "scene/CQVFreeObjBox.h"
#include "util/CDSize.h"

class QObject;

namespace ywx {

class CQVLegend;
class XChDrawingLegendItem;

// One entry of a legend: a swatch drawn in the entry's box style with the entry's text beside
// it. Its rectangles are kept relative to the top-left corner of its legend's content rectangle,
// so that the legend moves its entries by moving itself; every rectangle it answers is moved by
// that corner first. The legend owns it.
class CQVLegendItem : public CQVFreeObjBox {
public:
    CQVLegendItem(CQVLegend* legend, XChDrawingLegendItem* drawing, CQVChart* chart);

    // ---- Element ----
    int GetKind() const override { return ekFreeObject; }
    int GetSpecificKind() const override { return ekFreeObject; }
    // The bounds, moved to the legend.
    CDRect& GetRect(CDRect& rect) const override;
    // The free box's mark around the whole entry.
    bool GetSelectionMark(SelectionMark& mark) const override;
    // The swatch, moved to the legend.
    bool ContainsPoint(const CDPoint& point, ChartDrawContext* context) override;
    bool IsInsideRect(const CDRect& rect, ChartDrawContext* context) override;
    int HitHandle(const CDPoint& point, ChartDrawContext* context) override;
    // The legend's answer; null without a legend.
    std::unique_ptr<CElHitTestInfo> HitTest(const CDPoint& point, int mode,
                                            ChartDrawContext* context) override;
    // The legend grows to an entry's edited text.
    void ApplyEditRect(QObject* window, const CDRect& rect, int flags) override;
    // The legend-item editor of the registered editor factory; null without one.
    CQVEditor* CreateEditor(CQVView* view) override;
    // Cyclic within the legend; the item itself without one.
    CQVElement* GetPrevious() const override;
    CQVElement* GetNext() const override;

    // ---- Free object ----
    bool SupportsLink() const override { return false; }
    bool FollowsPageScale() const override { return true; }
    // The legend decides whether it is shown.
    bool IsAnchorBoxShown() const override { return true; }
    bool IsPicture() const override { return false; }
    // Entries carry text whatever their model answers for a type.
    int GetDrawingType() const override;
    // Entries move with their legend.
    void OffsetBy(const CDPoint& /*delta*/) override {}
    // Measures the entry's text at the legend's wrap width; the legend places it.
    void Recalc() override;

    // ---- Free box ----
    // The swatch.
    CDRect& GetOuterRect(CDRect& rect) const override;
    // The text.
    CDRect& GetContentRect(CDRect& rect) const override;
    CDRect& GetTextRect(CDRect& rect) const override;

    CQVLegend* GetLegend() const { return m_legend; }
    const CDPoint& GetTextSize() const { return m_textSize; }
    const CDRect& GetShadowExtent() const { return m_shadowExtent; }
    int GetLineCount() const { return m_lineCount; }
    // Puts the entry inside its legend (coordinates relative to the legend's content corner).
    void Place(const CDRect& swatch, const CDRect& text, const CDRect& bounds);

protected:
    CQVFreeObj& GetPageScaleTarget() override;
    // The size of the entry's text in its style, inches, wrapped at the width when the style
    // wraps; lines receives the number of lines.
    virtual CDSize MeasureItemText(const QString& text, const CTextStyle& style, double wrapWidth,
                                   int* lines) const;

private:
    // The corner of the legend's content rectangle; (0, 0) without a legend.
    CDPoint Corner() const;

    CQVLegend* m_legend;
    CDPoint m_textSize;
    CDRect m_shadowExtent;
    int m_lineCount = 1;
};

using CQVLegendItemList = std::vector<std::unique_ptr<CQVLegendItem>>;

// A free box that explains the chart's colours: a framed rectangle with its entries arranged in
// columns, each a swatch in the entry's box style and the entry's text. It rebuilds and arranges
// its entries at every Recalc.
class CQVLegend : public CQVFreeObjBox {
public:
    // Inches: the margin around the arrangement, and the gap between entries of a column and
    // between a swatch and its text.
    static constexpr double kMargin = 0.02;
    static constexpr double kGap = 0.05;
    // The least height of an entry's text, inches.
    static constexpr double kMinTextHeight = 0.1;

    CQVLegend(XChDrawing* drawing, CQVChart* chart, bool pageObject);
    ~CQVLegend() override;

    // ---- Element ----
    int GetSpecificKind() const override { return ekLegend; }
    // Nothing for a hidden legend; else the frame, then each entry.
    void Draw(qvplatform::CGraphics& g, ChartDrawContext* context) override;
    // A CLegendHitTestInfo: 14 on the frame, 15 on an entry (with the entry and 0 for its swatch
    // or 1 for its text), 0 elsewhere inside; a non-zero mode is the part.
    std::unique_ptr<CElHitTestInfo> HitTest(const CDPoint& point, int mode,
                                            ChartDrawContext* context) override;
    // The legend is not edited in place; its entries are.
    CQVEditor* CreateEditor(CQVView* /*view*/) override { return nullptr; }

    // ---- Free object ----
    bool SupportsLink() const override { return false; }
    CQVElement* FindItemFor(const XObj* object) const override;
    // Rebuilds the entries from the model and arranges them in columns.
    void Recalc() override;

    // ---- Legend ----
    // An entry's editor ended with a rectangle: the legend widens to hold it.
    void GrowToItemEdit(QObject* window, const CDRect& rect, int flags);
    const CQVLegendItemList& GetItems() const { return m_items; }
    double GetItemWrapWidth() const { return m_itemWrapWidth; }
    // Some entry's text took more than one line; once set it stays.
    bool IsMultiLine() const { return m_multiLine; }
    // The drawing's hidden option.
    bool IsHiddenLegend() const;

protected:
    // Makes the element of one entry of the model legend.
    virtual std::unique_ptr<CQVLegendItem> MakeItem(XChDrawingLegendItem* drawing);

private:
    // The sizes one measuring run over the entries finds.
    struct SRun {
        double lineHeight = 0.0;   // the smallest line height
        double textWidth = 0.0;    // the widest text
        double shadowWidth = 0.0;  // the widest shadow extent
        double height = 0.0;       // the stacked height of one column
    };
    SRun MeasureItems();
    // Columns for a width: the count that fits, at least one.
    static double ColumnsFor(double width, double columnWidth);
    void Repaint(QObject* window) const;

    CQVLegendItemList m_items;
    bool m_multiLine = false;
    double m_itemWrapWidth = -1.0;
};

}  // namespace ywx
