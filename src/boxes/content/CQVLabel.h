#pragma once

#include <QString>
#include <cstdint>
#include <memory>

#include "boxes/content/CQVBoxElement.h"
#include "util/CDRect.h"

namespace qvplatform {
class CGraphics;
}

namespace ywx {

class CQvImageStyle;
class CShadowStyle;
class CTextStyle;

// A text element of a box: the item's display text with header and footer field codes
// expanded, measured and drawn in the item's text style. The base of fields and box pictures.
class CQVLabel : public CQVBoxElement {
public:
    // Horizontal alignment bits of text and image styles.
    static constexpr uint8_t kAlignHorizontalMask = 0x06;
    static constexpr uint8_t kAlignRight = 0x02;
    static constexpr uint8_t kAlignLeft = 0x00;
    // At most this many field codes are expanded in one text.
    static constexpr int kMaxFieldCodes = 10;

    CQVLabel(IContentBox* box, ywxl6::ILSItem* item, IContentArranger* arranger);

    int GetKind() const override { return ekLabel; }
    bool ContainsPoint(const CDPoint& point, ChartDrawContext* context) override;
    bool IsInsideRect(const CDRect& rect, ChartDrawContext* context) override;
    void Draw(qvplatform::CGraphics& g, ChartDrawContext* context) override;
    CDRect& GetRect(CDRect& rect) const override;
    bool GetEditRect(CDRect& rect) const override;
    CQVEditor* CreateEditor(CQVView* view) override;

    CDPoint& GetSize(CDPoint& out) const override
    {
        out = outerSize;
        return out;
    }
    bool GetMarkFlag() const override { return markFlag; }
    void SetMarkFlag(bool on) override { markFlag = on; }
    bool IsMeasured() const override { return true; }
    CDPoint& Measure(CDPoint& out, bool& wraps, double width,
                     IElementLayoutContext* context) override;
    void Place(const CDRect& rect) override;
    void SetHeight(double height) override;

    // The item shared with the in-place editor of this thread; null when nothing is edited.
    virtual void SetEditedItem(ywxl6::ILSItem* item);
    static ywxl6::ILSItem* GetEditedItem();
    // Counts the texts of this thread in which field codes were met: their values come from
    // outside the model (pages, dates), so what was measured with them is not reused.
    static uint64_t GetFieldCodeUses();
    // Measure without the shadow and line allowances.
    virtual void MeasureText(double width, bool& wraps);
    // A layout pass measures the text of an element several times (for the column widths, at
    // the width placed, again when its box is widened to its level): from the opening to the
    // closing, what a text measure found is kept for the next one of the same element of the
    // same box while the model stays as it was. Closing forgets it all. With mapAhead the
    // memo maps its next block of entries before it is needed and has its pages made present
    // on another core; a thread that measures a share of the boxes beside the layout's own
    // goes without: its blocks ahead would only add to the layout's peak.
    static void OpenMeasureMemo(bool mapAhead = true);
    static void CloseMeasureMemo();
    // A number for the pass between an opening and its closing, new at each opening; 0 when
    // the memo is closed.
    static uint64_t GetMeasurePass();
    // What a text measure left on the element before the shadow and line allowances.
    struct STextMeasure {
        CDPoint innerSize;
        CDPoint captionSize;
        int lines = 1;
        bool isEmpty = false;
        bool wordWrap = false;
    };
    virtual void GetTextStyle(CTextStyle& style);
    virtual void GetShadowStyle(CShadowStyle& style);
    virtual bool IsPicture() { return false; }
    virtual void AdjustTextAlignment(CTextStyle& style) const;
    virtual void AdjustImageAlignment(CQvImageStyle& style) const;
    // AdjustImageAlignment's change, on the alignment byte of an image style.
    void AdjustImageAlign(uint8_t& align) const;
    // What measuring a picture element reads of its styles and finds.
    struct SPictureMeasure {
        CDPoint innerSize;
        CDPoint outerSize;
        CDRect shadowOutset;
        // The image style's alignment byte as read, and whether the read found a style.
        uint8_t align = 0;
        bool haveStyle = false;
    };

    // What the drawing adds to the placed position: where the box is drawn.
    void SetDrawPlacement(const CDPoint& offset);
    CDRect& GetCellRect(CDRect& out, bool& touchesEdge, bool pad) const;
    void DrawCellBackground(qvplatform::CGraphics& g, ChartDrawContext* context);
    // Replaces the header and footer field codes of the text by their values.
    void SubstituteFieldCodes(QString& text) const;
    // The size of a text block in inches for an available width, with the caption in front;
    // lines receives the number of lines of the text.
    CDPoint& MeasureTextBlock(CDPoint& out, double width, const QString& text,
                              const QString& caption, const CTextStyle& style, int& lines);

    // The room a shadow takes around the text or picture, zero without a shadow.
    const CDRect& GetShadowOutset() const { return m_rare ? m_rare->shadowOutset : kNoOutset; }
    void SetShadowOutset(const CDRect& outset);

    // The caption's size in front of the text, zero without a caption.
    const CDPoint& GetCaptionSize() const { return m_rare ? m_rare->captionSize : kNoCaption; }
    void SetCaptionSize(const CDPoint& size);

    // Where the text or picture begins: the origin, unless a shadow, a cell line or the
    // picture's alignment moved it (only those are kept apart).
    CDPoint GetTextOrigin() const
    {
        return m_rare && m_rare->ownTextOrigin ? m_rare->textOrigin : origin;
    }
    void SetTextOrigin(const CDPoint& at);

    CDPoint origin;
    CDPoint outerSize;
    CDPoint innerSize;
    CDPoint drawOffset;

    // The place of the text measure kept for this element in the open measure pass; false
    // when none is.
    bool FindTextMeasurePlace(uint32_t& place) const;
    // Takes the text measures kept in this pass for another element of the same item in the
    // same box: the box's other arrangement measures the same texts.
    void ShareTextMeasure(const CQVLabel& other);
    // Where the label's text measure is in the thread's memo, to be shared with the label of the
    // same item in a later build of the box after this one is gone.
    struct SMemoRef {
        const ywxl6::ILSItem* item = nullptr;
        int kind = 0;
        uint32_t pass = 0;
        uint32_t place = 0;
    };
    SMemoRef GetMemoRef() const { return {GetItem(), GetKind(), m_memoPass, m_memoPlace}; }
    void ShareTextMeasure(const SMemoRef& ref)
    {
        if (ref.item == GetItem() && ref.kind == GetKind()) {
            m_memoPass = ref.pass;
            m_memoPlace = ref.place;
        }
    }

protected:
    // The text measure kept for this element of its box, for text measured in the room (which
    // matters only to wrapped text) with the choices given; false when there is none.
    bool FindTextMeasure(double room, uint32_t choices, IElementLayoutContext* context,
                         STextMeasure& out) const;
    void KeepTextMeasure(double room, uint32_t choices, IElementLayoutContext* context,
                         const STextMeasure& found) const;
    // The picture measure kept for this element in the open pass, as the text measures are;
    // false when there is none.
    bool FindPictureMeasure(IElementLayoutContext* context, SPictureMeasure& out) const;
    void KeepPictureMeasure(IElementLayoutContext* context, const SPictureMeasure& found) const;
    // Shadow outsets, line allowances and widening to the width, after the text was measured
    // into innerSize.
    void FinishMeasure(double width);
    // Measures the item's display text, field codes expanded, into innerSize; answers the
    // number of lines.
    int MeasureItemText(double width);
    // The shared text drawing of labels and fields.
    void DrawText(qvplatform::CGraphics& g, ChartDrawContext* context);
    // What a field supplies to the text drawing; a label draws its item's display text.
    struct SDrawText {
        QString value;
        QString caption;
        bool clip = false;
        int foundStart = -1;
        int foundLength = 0;
        bool draw = true;
    };
    virtual bool PrepareDrawText(SDrawText& out, CTextStyle& style, CShadowStyle& shadow,
                                 ChartDrawContext* context);
    // Draws a picture element's picture and answers true; false for a text element.
    virtual bool DrawPictureContent(qvplatform::CGraphics& /*g*/, ChartDrawContext* /*context*/)
    {
        return false;
    }
    // Link regions of the drawing; only fields have any.
    virtual void AddLinkRegion(qvplatform::CGraphics& /*g*/, ChartDrawContext* /*context*/,
                               const CDRect& /*rect*/)
    {
    }

    // The box's chart.
    CQVChart* GetBoxChart() const override;

private:
    static const CDRect kNoOutset;
    static const CDPoint kNoCaption;

    // Where the open measure pass keeps this element's text measure: the pass (its low bits)
    // and the entry's place.
    mutable uint32_t m_memoPass = 0;
    mutable uint32_t m_memoPlace = 0;

public:
    // Last: a derived class's first members fill the room after them.
    bool lastOfGrid : 1 = false;
    bool firstOfGrid : 1 = false;
    bool isEmpty : 1 = false;
    bool markFlag : 1 = false;

protected:
    // A field's flags, here where the label's flags leave room for them (see CQVField).
    bool m_elided : 1 = false;
    // Set while a placeholder or an elided value asks for the text to be cut at the box.
    bool m_clipText : 1 = false;

public:
    int16_t sequence = 0;
};

}  // namespace ywx
