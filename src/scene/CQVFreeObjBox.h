#pragma once

#include <QSize>
#include <QString>

#include "scene/CQVFreeObj.h"
#include "scene/FreeObjSupport.h"
#include "styles/CTextStyle.h"

class QObject;

namespace ywx {

class CQVBoxStyle;

// The hit-test answer of rectangular free objects: free boxes, line labels and comments.
class CRectHitTestInfo : public CElHitTestInfo {
public:
    CRectHitTestInfo() : CElHitTestInfo(kHitPartNone) {}
};

// A free object that shows a rectangular drawing: a shape, a text box or a picture. Its content
// rectangle is the drawing's rectangle placed at its anchor and grown to fit its text; the box
// style's frame around it gives the outer rectangle. Line labels and legends build on it.
class CQVFreeObjBox : public CQVFreeObj {
public:
    // Inches of room between the content rectangle and the text, on every side.
    static constexpr double kTextInset = 1.0 / 36;
    // Device pixels: the handle size of hit tests and the margin of repaints.
    static constexpr int kHandlePixels = 3;
    static constexpr int kRepaintMarginPixels = 2;

    // An element without a drawing, for the kinds that make their drawing later.
    explicit CQVFreeObjBox(CQVChart* chart) : CQVFreeObj(chart) {}
    CQVFreeObjBox(XChDrawing* drawing, CQVChart* chart, bool pageObject);

    // ---- Element ----
    bool GetSelectionMark(SelectionMark& mark) const override;
    // The outer rectangle, left and top included; scaled for print like the drawing.
    bool ContainsPoint(const CDPoint& point, ChartDrawContext* context) override;
    bool IsInsideRect(const CDRect& rect, ChartDrawContext* context) override;
    // Only a selected element with a view in the context has handles.
    int HitHandle(const CDPoint& point, ChartDrawContext* context) override;
    // Hit part 14 on the frame, 9 on the text, 0 elsewhere; a non-zero mode is the part.
    std::unique_ptr<CElHitTestInfo> HitTest(const CDPoint& point, int mode,
                                            ChartDrawContext* context) override;
    void Draw(qvplatform::CGraphics& g, ChartDrawContext* context) override;
    // The drawing's value as a string; empty when it is no string.
    QString GetText() const override;
    bool GetEditRect(CDRect& rect) const override;
    void ApplyEditRect(QObject* window, const CDRect& rect, int flags) override;
    // The free-text editor of the registered editor factory; null without one.
    CQVEditor* CreateEditor(CQVView* view) override;
    // Among the free boxes of the list only.
    CQVElement* GetPrevious() const override;
    CQVElement* GetNext() const override;

    // ---- Free object ----
    bool SupportsLink() const override { return true; }
    void OffsetBy(const CDPoint& delta) override;
    void Recalc() override;

    // ---- Free box ----
    virtual CDRect& GetOuterRect(CDRect& rect) const;
    virtual CDRect& GetContentRect(CDRect& rect) const;
    // Where the text is laid out, drawn and edited: the content rectangle.
    virtual CDRect& GetTextArea(CDRect& rect) const;
    virtual CDRect& GetTextRect(CDRect& rect) const;
    // Places the text rectangle inside the text area by the text style's alignment.
    virtual void LayoutText();
    // The rectangle less the text inset for a text drawing; unchanged otherwise.
    virtual CDRect& DeflateForText(CDRect& out, const CDRect& rect) const;
    // A marker for the element's owner; the box never reads it.
    virtual void SetMarked(bool on) { m_marked = on; }
    virtual bool IsMarked() const { return m_marked; }
    // Does nothing in every free object.
    virtual void ReservedHook(void* /*first*/, void* /*second*/) {}

    // Recalc, then repaints the old and the new bounds in the window when one is given.
    void RecalcAndInvalidate(QObject* window);
    // A rich-text box whose text holds a Modified, Path or File field code.
    bool ContainsFileField() const;
    double GetTextOffset() const { return m_textOffset; }

protected:
    // The outer rectangle and bounds from the content rectangle in the style.
    void UpdateOuterRect(const CQVBoxStyle& style);
    // The drawing's text style, word wrap off when the drawing says no wrap.
    bool GetDrawingTextStyle(CTextStyle& style) const;
    // The size in screen pixels that the text takes in a box of the given pixels; false for an
    // empty text. Cached by text, style and box until the drawing changes.
    bool MeasureText(const QString& text, const CTextStyle& style, int width, int height,
                     QSize& size) const;
    // Repaints the rectangles in the window (the chart view), grown by the repaint margin.
    void Repaint(QObject* window, const CDRect& before) const;
    // The object a page-scaled drawing moves: the element itself; a legend item moves its legend.
    virtual CQVFreeObj& GetPageScaleTarget() { return *this; }
    // LayoutText for a text already read.
    void LayoutTextOf(const QString& text);
    // Lays the text out in the text area and sets its vertical offset by the style's alignment.
    void PlaceTextOf(const QString& text, const CTextStyle& textStyle);

    CDRect m_contentRect;
    CDRect m_outerRect;
    CDRect m_textRect;
    double m_textOffset = 0.0;
    bool m_marked = false;

private:
    void DrawText(qvplatform::CGraphics& g, ChartDrawContext* context);
    // The drawing's text and text style as the model gives them now: a layout pass places a
    // free box several times over, and reading them through the model is most of what each
    // placing costs. Read again whenever the model has changed since.
    struct SKeptText {
        uint64_t stamp = 0;
        const XChDrawing* drawing = nullptr;  // none kept while null
        QString text;
        bool textRead = false;
        bool styleRead = false;
        bool styleFound = false;
        CTextStyle style{CTextStyle::kAllFieldsMask};
    };
    const SKeptText* KeptText(XChDrawing* drawing) const;

    mutable CFreeTextMeasure m_measure;
    mutable SKeptText m_kept;
};

}  // namespace ywx
