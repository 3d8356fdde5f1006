#pragma once

#include <QString>

#include "scene/CQVFreeObj.h"
#include "scene/FreeObjSupport.h"
#include "styles/CTextStyle.h"

class QObject;

namespace ywx {

class CQVBoxStyle;

// A note attached to a box: a card beside the box with a coloured header that shows the author
// and a body that shows the note's text. It shows a comment drawing bound to a position, is
// painted after everything else, and is shown or hidden by the project's comments switch, by
// its own open and closed state and by selection.
class CQVComment : public CQVFreeObj {
public:
    // Inches: the author text's inset inside the header, the content inset around the card's
    // text, the least card height, and where the card's corner lies from its box.
    static constexpr double kHeaderInset = 7.0 / 72;
    static constexpr double kContentInset = 1.0 / 36;
    static constexpr double kMinHeight = 1.25;
    static constexpr double kBoxGap = 0.25;
    static constexpr double kRaise = 0.625;
    // Device pixels of a hit test's frame band and of a handle, and the margin of repaints.
    static constexpr int kHandlePixels = 3;
    static constexpr int kRepaintMarginPixels = 2;
    // State bits of the drawing's data object.
    static constexpr uint32_t kStateOpen = 0x100;
    static constexpr uint32_t kStateClosed = 0x200;

    CQVComment(XChDrawing* drawing, CQVChart* chart);

    // ---- Element ----
    int GetKind() const override { return ekComment; }
    bool GetSelectionMark(SelectionMark& mark) const override;
    // The outer rectangle, left and top included, while the comment is shown.
    bool ContainsPoint(const CDPoint& point, ChartDrawContext* context) override;
    int HitHandle(const CDPoint& point, ChartDrawContext* context) override;
    // Hit part 14 on the frame, 9 on the body; a non-zero mode is the part. Null for a comment
    // whose box is missing.
    std::unique_ptr<CElHitTestInfo> HitTest(const CDPoint& point, int mode,
                                            ChartDrawContext* context) override;
    void Draw(qvplatform::CGraphics& g, ChartDrawContext* context) override;
    bool GetEditRect(CDRect& rect) const override;
    void ApplyEditRect(QObject* window, const CDRect& rect, int flags) override;
    // The comment editor of the registered editor factory; null without one.
    CQVEditor* CreateEditor(CQVView* view) override;

    // ---- Free object ----
    void OffsetBy(const CDPoint& delta) override;
    void Recalc() override;

    // ---- Comment ----
    virtual CDRect& GetOuterRect(CDRect& rect) const;
    // The rectangle less the content inset on every side.
    virtual CDRect& DeflateForText(CDRect& out, const CDRect& rect) const;

    // The author stored with the drawing; empty when none.
    QString GetAuthor() const;
    // The note's text (rich or plain); empty when the drawing holds none.
    QString GetBodyText() const;
    const CDRect& GetBodyRect() const { return m_bodyRect; }
    const CDRect& GetHeaderRect() const { return m_headerRect; }
    const CDPoint& GetHeaderSize() const { return m_headerSize; }
    double GetBodyOffset() const { return m_bodyOffset; }
    const CTextStyle& GetHeaderFont() const { return m_headerFont; }
    bool IsOpen() const;
    bool IsClosed() const;
    // Whether the comment is drawn and hit: being edited in the view, selected, open, or the
    // chart shows comments and it is not closed.
    bool IsShown(const ChartDrawContext* context) const;
    // Whether Recalc found the box of the bound position; without one the comment is neither
    // placed, drawn nor hit.
    bool HasBox() const { return m_hasBox; }
    // Recalc, then repaints the old and the new bounds in the window when one is given.
    void RecalcAndInvalidate(QObject* window);

private:
    // The header, body and outer rectangles and the bounds from the body rectangle.
    void BuildFrame(const CQVBoxStyle& style);

    CTextStyle m_headerFont;
    CDRect m_headerRect;
    CDRect m_bodyRect;
    CDRect m_outerRect;
    CDPoint m_headerSize;
    double m_bodyOffset = 0.0;
    bool m_hasBox = false;

    // The body text's last measures.
    CFreeTextMeasure m_measure;
};

}  // namespace ywx
