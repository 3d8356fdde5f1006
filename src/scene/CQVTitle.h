#pragma once

#include <QString>

#include "core/XPtr.h"
#include "entities/XChSubTitle.h"
#include "scene/CQVElement.h"

namespace ywx {

// The chart title: a page text element of the chart that shows the displayed sub-chart's
// subtitle 0, and the common implementation of the six headers and footers. The chart's layout
// measures it in two passes and places it; drawing, hit testing and in-place editing go through
// the element operations. The title is the first of the cycle of the title and the six headers
// and footers that keyboard navigation follows.
class CQVTitle : public CQVElement {
public:
    // The highest index of the cycle: the title is 0, the headers 1 to 6.
    static constexpr int kLastIndex = 6;
    // Measured texts get this much height beyond their lines.
    static constexpr double kLineAllowance = 1.05;

    explicit CQVTitle(CQVChart* chart = nullptr);
    ~CQVTitle() override;

    int GetKind() const override { return ekTitle; }
    // The subtitle shown; null before the first measuring.
    XObj* GetData() const override;
    // The place on the page.
    CDRect& GetRect(CDRect& rect) const override
    {
        rect = m_layoutRect;
        return rect;
    }
    bool GetEditRect(CDRect& rect) const override
    {
        rect = m_layoutRect;
        return true;
    }
    // In the hit rectangle: left and top inclusive, right and bottom exclusive.
    bool ContainsPoint(const CDPoint& point, ChartDrawContext* context) override;
    // The title answers its body; headers also their side boundaries.
    std::unique_ptr<CElHitTestInfo> HitTest(const CDPoint& point, int mode,
                                            ChartDrawContext* context) override;
    void Draw(qvplatform::CGraphics& g, ChartDrawContext* context) override;
    // The in-place editor of titles, from the registered editor factory; null without one.
    CQVEditor* CreateEditor(CQVView* view) override;
    CQVElement* GetPrevious() const override;
    CQVElement* GetNext() const override;

    // Draws the text with its rectangle moved so that its anchor point (by position) stays
    // where a surface scaled by the factor puts it.
    virtual void DrawScaled(qvplatform::CGraphics& g, double scale, ChartDrawContext* context);
    // Stores the height; the width is the headers'.
    virtual void SetHeight(double /*width*/, double height) { m_height = height; }
    // The override rectangle when it is set, else the place on the page.
    virtual void GetTextRect(CDRect& rect) const;
    // The rectangle the text draws in: the override (useRect) or the layout rectangle, given
    // some height when it has none, less the line allowance of measuring.
    virtual void GetTextRect(CDRect& rect, bool useRect) const;
    // The place in the cycle of title and headers: its page position.
    virtual int GetIndex() const { return 0; }

    // The subtitle's text, read with its project in value mode 2 (or 1) and its field codes
    // expanded for its sub-chart (or without a context). Nothing is written without a subtitle.
    using CQVElement::GetText;
    void GetText(QString& out, bool valueMode2, bool expand) const;
    // Sizes the element from its text for the chart: the running widths of the left and right
    // element of its row, the simple switch of drawing charts and the pass 0 or 1. May widen
    // the chart's title area.
    virtual void Measure(CQVChart* chart, double& leftExtent, double& rightExtent, bool simple,
                         int pass);

    void SetChart(CQVChart* chart) { m_chart = chart; }
    // The place on the page (the layout rectangle).
    void SetRect(const CDRect& rect) { m_layoutRect = rect; }
    const CDRect& GetLayoutRect() const { return m_layoutRect; }
    // Where the element answers hit tests: never thinner than a tenth of an inch.
    const CDRect& GetHitRect() const { return m_hitRect; }
    void SetHitRect(const CDRect& rect) { m_hitRect = rect; }
    // The print rectangle is the override rectangle.
    const CDRect& GetPrintRect() const { return m_overrideRect; }
    void SetPrintRect(const CDRect& rect) { m_overrideRect = rect; }
    double GetHeight() const { return m_height; }
    // The narrowest width at which the text keeps its height.
    double GetMinWidth() const { return m_minWidth; }
    void SetMinWidth(double width) { m_minWidth = width; }
    double GetSecondValue() const { return m_minWidth; }
    // The size of the first measuring pass: the band printed.
    double GetNaturalHeight() const { return m_naturalHeight; }
    void SetNaturalHeight(double height) { m_naturalHeight = height; }
    double GetNaturalWidth() const { return m_naturalWidth; }
    void SetNaturalWidth(double width) { m_naturalWidth = width; }

protected:
    // Whether the chart hides the element (the title, or the headers and footers).
    bool IsHiddenByChart() const;
    const XPtr<XChSubTitle>& GetSubTitle() const { return m_subTitle; }

private:
    // Draws a text in the subtitle's styles into the rectangle.
    void DrawText(qvplatform::CGraphics& g, ChartDrawContext* context, const QString& text,
                  const CDRect& rect, bool exact, bool readInMode2);

    XPtr<XChSubTitle> m_subTitle;
    CDRect m_layoutRect;
    CDRect m_hitRect;
    CDRect m_overrideRect;
    double m_height = 0.0;
    double m_minWidth = 0.0;
    double m_naturalHeight = 0.0;
    double m_naturalWidth = 0.0;
};

// The text of the object's value with the object's project switched to a mode for the time
// of the read; false, with the text untouched, when the value is no text.
bool GetValueTextInMode(XObj* object, int mode, QString& out);
inline bool GetValueTextInMode1(XObj* object, QString& out)
{
    return GetValueTextInMode(object, 1, out);
}
inline bool GetValueTextInMode2(XObj* object, QString& out)
{
    return GetValueTextInMode(object, 2, out);
}

}  // namespace ywx
