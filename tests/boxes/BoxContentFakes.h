/*
 * Supplies the fakes that content layout and drawing are run against: an item, a box, an arranger
 * and a layout pass. Their answers come from public fields that a test fills before the call, and
 * what the called code hands back is kept in other fields for the test to read. A box owns its
 * arranger and its record boxes, so a nested layout is built by filling those two members.
 * Painting calls are noted or ignored, and no pixels are produced.
 */
#pragma once

#include <QString>
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "boxes/content/CQVLabel.h"
#include "boxes/content/IContentArranger.h"
#include "boxes/content/IContentBox.h"
#include "boxes/content/IElementLayoutContext.h"
#include "core/XObj.h"
#include "core/XVariant.h"
#include "styles/CBoxStyle.h"
#include "styles/CL6ItemStyle.h"
#include "styles/CQvImageStyle.h"
#include "styles/CShadowStyle.h"
#include "styles/CTextStyle.h"
#include "styles/ILSField.h"

namespace qvtest {

using namespace ywx;

// A text style in a common face at a point size, wrapping into at most wrap lines.
inline CTextStyle MakeTextStyle(int points = 10, uint8_t wrap = 0)
{
    // The full mask marks the fields not assigned below as given too, with whatever the
    // constructor put in them.
    CTextStyle style(CTextStyle::kAllFieldsMask);
    style.SetFaceName(u"DejaVu Sans");
    // A negative height asks for a character height instead of a cell height, as in a Windows
    // LOGFONT. The points go in unscaled, so 10 gives -10.
    style.logFont.lfHeight = -points;
    style.logFont.lfWeight = 400;
    style.wordWrap = wrap;
    return style;
}

// A layout item with the text, caption and styles a test gives it.
class CFakeItem final : public CObj, public ywxl6::ILSField {
public:
    int32_t GetInfoKind() override { return 0; }
    bool IsEmpty() override { return false; }
    bool IsEditable() override { return false; }
    bool IsEqual(ywxl6::ILSInfo* other) override { return other == this; }
    bool AssignFrom(ywxl6::ILSInfo*) override { return false; }
    bool GetStyle(CStyle& style) override
    {
        // The concrete type of the record decides which stored style answers, so one entry point
        // serves three kinds of style.
        if (auto* text = dynamic_cast<CTextStyle*>(&style)) {
            // The requested mask is saved before CopyFrom and then cut down to the fields held:
            // asking for 0x3 when 0x2 is held leaves 0x2. A request with mask 0 stays at 0, and
            // the result is true even then.
            const uint32_t mask = text->mask;
            text->CopyFrom(m_text);
            text->mask = mask & m_text.mask;
            return true;
        }
        // Unlike the text branch, this one does not narrow the result to the mask the caller asked
        // for.
        if (auto* shadow = dynamic_cast<CShadowStyle*>(&style)) {
            shadow->CopyFrom(m_shadow);
            return true;
        }
        if (auto* item = dynamic_cast<CL6ItemStyle*>(&style)) {
            // The picture travels as the item format. Without one the mask is 0, so a caller must
            // look at the mask and not at the true result.
            item->itemFormat = m_picture;
            item->mask = m_picture ? uint32_t(CL6ItemStyle::kMaskItemFormat) : 0u;
            return true;
        }
        // Another kind of style is left untouched and reported as not answered.
        return false;
    }
    bool SetStyle(const CStyle&) override { return false; }
    ywxl6::ILSInfo* GetParent() override { return nullptr; }
    // The kind follows the field id: the default of -1 gives -1, and an id of 0 or more gives 0.
    int32_t GetItemKind() override { return m_fieldId >= 0 ? 0 : -1; }
    int32_t GetFieldDef(XPtr<XChFieldDef>* out) override
    {
        // The pointer may be null. When given it is cleared, so a caller gets an id but no
        // definition object to go with it.
        if (out) out->ResetObjectPtr();
        return m_fieldId;
    }
    int32_t GetProfile(XPtr<XObj>* out) override
    {
        if (out) out->ResetObjectPtr();
        return -1;
    }
    // Reads the same m_shadow as GetStyle, so both ways of asking for the shadow agree.
    void GetPictureShadow(CShadowStyle& style) override { style.CopyFrom(m_shadow); }
    void SetPictureShadow(const CShadowStyle&) override {}
    void GetImageStyle(CQvImageStyle& style) override { style.CopyFrom(m_image); }
    void SetImageStyle(const CQvImageStyle&) override {}
    // Clearing the mask says that no border field is set; the other fields keep what the caller
    // had in them.
    void GetBorder(int32_t, CBoxStyle& style) override { style.mask = 0; }
    void SetBorder(int32_t, const CBoxStyle&) override {}
    bool GetBackground(CBackgroundValue&) override { return false; }
    void SetBackground(const CBackgroundValue&) override {}
    void GetBoxShadow(CShadowStyle& style) override { style.mask = 0; }
    void SetBoxShadow(const CShadowStyle&) override {}
    int32_t GetIndexInCell() override { return -1; }
    bool RemoveFromCell() override { return false; }
    void GetDisplayText(XVariant& out) override { out = XVariant::InitString(m_text_value); }
    // The variant is written even when the result is false, so a caller then holds an empty string
    // and not its earlier value.
    bool GetLabelText(XVariant& out) override
    {
        out = XVariant::InitString(m_caption);
        return !m_caption.isEmpty();
    }
    void GetCustomLabel(XVariant& out) override { out = XVariant::InitString(m_caption); }
    void SetCustomLabel(const QString*) override {}

    QString m_text_value;
    QString m_caption;
    int32_t m_fieldId = -1;
    CTextStyle m_text = MakeTextStyle();
    CShadowStyle m_shadow{0};
    CQvImageStyle m_image{CQvImageStyle::kAllFieldsMask};
    XPtr<XObj> m_picture;
};

// A scene element standing for the box.
class CFakeBoxElement final : public CQVElement {
public:
    CFakeBoxElement() : CQVElement(nullptr) {}
    // Fills the caller's record with a default rectangle and returns that same record. The
    // rectangle a test chooses for an element comes from CFakeContentBox::GetElementRect instead.
    CDRect& GetRect(CDRect& rect) const override
    {
        rect = CDRect();
        return rect;
    }
};

// Declared ahead because the box points to its arranger. GetArranger has its body after the full
// class, since turning the pointer into an IContentArranger needs the complete type.
class CFakeArranger;

// A box with the flags, rectangles and records a test gives it; it notes what it is asked to
// draw.
class CFakeContentBox final : public IContentBox {
public:
    CQVElement* AsElement() override { return &m_element; }
    XChPosition* GetContentPosition() override { return m_position; }
    bool ShowsFieldNames() const override { return m_showNames; }
    bool ClipsContent() const override { return false; }
    bool DrawsNoFrame() const override { return m_noFrame; }
    void SetHasWrappedText(bool on) override { m_wrapped = on; }
    void SetHasLinkFields(bool on) override { m_links = on; }
    // Gives the same rectangle whichever element is asked about.
    CDRect GetElementRect(const CQVElement&) const override { return m_elementRect; }
    // The inner, frame and layout rectangles are all m_inner, so a test can't tell from the result
    // which of them was used.
    CDRect GetInnerRect() const override { return m_inner; }
    CDRect GetFrameRect() const override { return m_inner; }
    CDRect GetLayoutRect() const override { return m_inner; }
    double GetLineOffset() const override { return m_lineOffset; }
    bool IsDrillDown() const override { return false; }
    XChSubChart* GetSubChartObject() const override { return nullptr; }
    uint32_t GetGroupFlags() const override { return 0; }
    bool IsChartTextEnlarged() const override { return m_enlarged; }
    XChSubChart* GetFieldCodeOwner() const override { return nullptr; }
    bool IsPrimarySelected(const ChartDrawContext*) const override { return false; }
    int GetSelectionMode(const ChartDrawContext*) const override { return 0; }
    // Keeps the arguments in call order, so a test can check both the number of fills and their
    // sequence.
    void DrawCellBackground(qvplatform::CGraphics&, ChartDrawContext*, ywxl6::ILSItem* source,
                            const CDRect& rect, bool clip) override
    {
        m_backgrounds.push_back({source, rect, clip});
    }
    void DrawPicture(qvplatform::CGraphics&, ChartDrawContext*, const CDRect&, ywxpu::IPUPicture*,
                     const CQvImageStyle&, const CShadowStyle&) override
    {
        ++m_pictures;
    }
    double GetImageBorderWidth(const CQvImageStyle&) const override { return m_border; }
    // Puts the picture at the top left of the room in its natural size, without fitting it. Room
    // starting at (2, 1) and a 3 by 4 picture give (2, 1, 5, 5), even when the room is smaller.
    CDRect PlacePicture(const CQvImageStyle&, const CDPoint& natural,
                        const CDRect& room) const override
    {
        return {room.left, room.top, room.left + natural.x, room.top + natural.y};
    }
    IContentArranger* GetArranger() override;
    size_t GetRecordBoxCount() const override { return m_records.size(); }
    // The index is not checked and must be below GetRecordBoxCount. The box keeps ownership of the
    // record.
    IContentBox* GetRecordBox(size_t index) override { return m_records[index].get(); }
    void SetRecordOffset(const CDPoint& offset) override { m_offset = offset; }
    bool IsDimmedRecord() const override { return false; }
    // A record takes the width it is given when that is more than its own.
    CDPoint ArrangeContent(IElementLayoutContext*, const CDPoint& available,
                           const std::vector<double>&) override
    {
        // A record of 3 by 1 offered a width of 5 becomes 5 by 1; offered 2 it stays 3 by 1. The
        // offered height has no effect.
        return {std::max(m_recordSize.x, available.x), m_recordSize.y};
    }

    // The source is a plain pointer, so the item must still exist if a test looks inside it.
    struct SBackground {
        ywxl6::ILSItem* source;
        CDRect rect;
        bool clip;
    };

    CFakeBoxElement m_element;
    // Not owned; the test keeps the position alive while the box is in use.
    XChPosition* m_position = nullptr;
    bool m_showNames = false;
    bool m_noFrame = false;
    bool m_wrapped = false;
    bool m_links = false;
    bool m_enlarged = false;
    double m_lineOffset = 0;
    double m_border = 0;
    CDRect m_inner;
    CDRect m_elementRect;
    std::vector<SBackground> m_backgrounds;
    int m_pictures = 0;
    // While this is empty GetArranger returns null.
    std::unique_ptr<CFakeArranger> m_arranger;
    // Records are full boxes themselves, so each can have its own arranger and records.
    std::vector<std::unique_ptr<CFakeContentBox>> m_records;
    CDPoint m_recordSize;
    CDPoint m_offset;
};

// An arranger with a fixed grid; as the arranger of a nested layout it measures a fixed size.
class CFakeArranger final : public IContentArranger {
public:
    // The grid counts below are independent of this: a test can claim rows and columns although
    // there are no elements behind them.
    int GetElementCount() const override { return 0; }
    CQVBoxElement* GetElement(int) const override { return nullptr; }
    void GetElementOrigin(CDPoint& out, const CQVBoxElement*, const CDPoint&, const CDPoint&,
                          const CDSize&) const override
    {
        out = CDPoint();
    }
    double GetStripTotal(bool) const override { return 0; }
    XObj* GetLayoutObject() const override { return nullptr; }
    int GetRowCount() const override { return m_rows; }
    int GetColumnCount() const override { return m_columns; }
    // A gap follows each row but the last. With three rows and a gap of 2, rows 0 and 1 answer 2
    // and row 2 answers 0, so the gaps add up to 4.
    double GetRowGap(int row) const override { return row < m_rows - 1 ? m_gap : 0; }
    double GetColumnGap(int column) const override { return column < m_columns - 1 ? m_gap : 0; }
    bool IsSubBoxArranger() const override { return m_subBox; }
    bool AlignsCellEnds() const override { return m_alignsEnds; }
    int GetRecordColumns() const override { return m_recordColumns; }
    bool SharesColumns() const override { return false; }
    CDPoint GetElementOffset(const CQVBoxElement&) const override { return {}; }
    std::vector<double> GetColumnWidths() const override { return {}; }
    void SetColumnWidths(const std::vector<double>&) override {}
    CDPoint GetMeasuredSize() const override { return m_measured; }
    // Notes the offered width and works out the size that GetMeasuredSize then reports, so it must
    // run before that size is read. With m_size 4 by 1 and a width of 6 the result is 6 by 1.
    void Arrange(IElementLayoutContext*, IContentBox*, ywxl6::ILSBoxLayout*,
                 const CDPoint& available) override
    {
        m_availableWidths.push_back(available.x);
        m_measured = CDPoint(std::max(m_size.x, available.x), m_size.y);
    }
    void DrawElements(qvplatform::CGraphics&, ChartDrawContext*) override {}
    // Hands out the stored vector itself, so widths written by one caller are there for the next.
    std::vector<double>& SharedColumnWidths() override { return m_shared; }
    void SetSyncPass(bool) override {}

    int m_rows = 1;
    int m_columns = 1;
    double m_gap = 0;
    bool m_subBox = false;
    bool m_alignsEnds = true;
    int m_recordColumns = 1;
    CDPoint m_size;
    CDPoint m_measured;
    // Gains one entry per Arrange call, which shows how many passes were made and with what
    // widths.
    std::vector<double> m_availableWidths;
    std::vector<double> m_shared;
};

// Marked inline because the body stands in a header outside its class; otherwise two sources
// including it would define it twice.
inline IContentArranger* CFakeContentBox::GetArranger()
{
    return m_arranger.get();
}

// A layout pass with the placeholder flags a test gives it.
class CFakeLayoutContext final : public IElementLayoutContext {
public:
    // The two placeholder flags are independent here; setting the short one does not turn on the
    // other.
    bool GetFlagA() const override { return m_placeholders; }
    bool GetFlagB() const override { return m_shortPlaceholders; }
    const CQVElement* GetOwner() const override { return m_owner; }
    CDRect GetArea() const override { return m_area; }
    int GetMode() const override { return m_mode; }
    // The mode is kept and can be read back, while the two setters after it drop their values.
    void SetMode(int mode) override { m_mode = mode; }
    void SetSecondPass(int) override {}
    void SetValue80(ywxl6::ILSBoxLayout*) override {}

    bool m_placeholders = false;
    bool m_shortPlaceholders = false;
    const CQVElement* m_owner = nullptr;
    CDRect m_area;
    int m_mode = 0;
};

}  // namespace qvtest
