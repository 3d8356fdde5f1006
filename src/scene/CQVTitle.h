#pragma once

#include "core/XPtr.h"
#include "scene/CQVElement.h"

namespace ywx {

// The chart title: a page text element of the chart, first of the cycle of the title and the
// six headers and footers that keyboard navigation follows. Its measuring and drawing belong
// to the page text elements; the scene keeps its object, its rectangles and its height.
class CQVTitle : public CQVElement {
public:
    // The highest index of the cycle: the title is 0, the headers 1 to 6.
    static constexpr int kLastIndex = 6;

    explicit CQVTitle(CQVChart* chart = nullptr) : CQVElement(chart) {}
    ~CQVTitle() override;

    int GetKind() const override { return ekTitle; }
    XObj* GetData() const override { return m_object.Get(); }
    CDRect& GetRect(CDRect& rect) const override
    {
        rect = m_rect;
        return rect;
    }
    bool GetEditRect(CDRect& rect) const override
    {
        rect = m_rect;
        return true;
    }
    CQVElement* GetPrevious() const override;
    CQVElement* GetNext() const override;

    // Stores the height; the other arguments are the headers'.
    virtual void SetHeight(double /*a*/, double height) { m_height = height; }
    // The alternative rectangle when it is set, else the element's rectangle.
    virtual void GetTextRect(CDRect& rect) const;
    // The place in the cycle of title and headers.
    virtual int GetIndex() const { return 0; }

    void SetChart(CQVChart* chart) { m_chart = chart; }
    void SetObject(XObj* object) { m_object = object; }
    void SetRect(const CDRect& rect) { m_rect = rect; }
    const CDRect& GetSecondRect() const { return m_secondRect; }
    void SetSecondRect(const CDRect& rect) { m_secondRect = rect; }
    const CDRect& GetAltRect() const { return m_altRect; }
    void SetAltRect(const CDRect& rect) { m_altRect = rect; }
    double GetHeight() const { return m_height; }
    double GetSecondValue() const { return m_second; }
    void SetMeasures(double second, double third, double fourth)
    {
        m_second = second;
        m_third = third;
        m_fourth = fourth;
    }
    double GetThirdValue() const { return m_third; }
    double GetFourthValue() const { return m_fourth; }

    // ---- Page placement and measuring ----
    // Sizes the element from its text for the chart: the running widths of the left and right
    // element of its row, the simple switch of drawing charts and the sweep 0 or 1.
    virtual void Measure(CQVChart* chart, double& leftExtent, double& rightExtent, bool simple,
                         int pass);
    // The place on the page (the element's rectangle).
    const CDRect& GetLayoutRect() const { return m_rect; }
    // Where the element answers hit tests: never thinner than a tenth of an inch.
    const CDRect& GetHitRect() const { return m_hitRect; }
    void SetHitRect(const CDRect& rect) { m_hitRect = rect; }
    // The print rectangle is the alternative rectangle.
    const CDRect& GetPrintRect() const { return m_altRect; }
    void SetPrintRect(const CDRect& rect) { m_altRect = rect; }
    // The narrowest width at which the text keeps its height.
    double GetMinWidth() const { return m_minWidth; }
    void SetMinWidth(double width) { m_minWidth = width; }
    // The size of the first measuring sweep: the band printed.
    double GetNaturalHeight() const { return m_naturalHeight; }
    void SetNaturalHeight(double height) { m_naturalHeight = height; }
    double GetNaturalWidth() const { return m_naturalWidth; }
    void SetNaturalWidth(double width) { m_naturalWidth = width; }

private:
    XPtr<XObj> m_object;
    CDRect m_rect;
    CDRect m_secondRect;
    CDRect m_altRect;
    double m_height = 0.0;
    double m_second = 0.0;
    double m_third = 0.0;
    double m_fourth = 0.0;
    CDRect m_hitRect;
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
