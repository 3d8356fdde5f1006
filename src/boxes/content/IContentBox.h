#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "util/CDPoint.h"
#include "util/CDRect.h"

namespace qvplatform {
class CGraphics;
}

namespace ywxl6 {
class ILSItem;
}

namespace ywxpu {
class IPUPicture;
}

namespace ywx {

class CQVElement;
class CQvImageStyle;
class CShadowStyle;
class XChPosition;
class XChSubChart;
class IContentArranger;
struct ChartDrawContext;

// A box as the content elements inside it see it: its flags, rectangles, styles and records.
// The box element implements it; the elements never own the box.
class IContentBox {
public:
    // The box as a scene element (its chart, selection and editing state).
    virtual CQVElement* AsElement() = 0;
    // The model position the box shows; null for none.
    virtual XChPosition* GetContentPosition() = 0;

    virtual bool ShowsFieldNames() const = 0;
    // Selection marks are cut at the box's right edge.
    virtual bool ClipsContent() const = 0;
    // Inner boxes of multi-record boxes draw no frame.
    virtual bool DrawsNoFrame() const = 0;
    virtual void SetHasWrappedText(bool on) = 0;
    virtual void SetHasLinkFields(bool on) = 0;

    // An element's rectangle in chart coordinates.
    virtual CDRect GetElementRect(const CQVElement& element) const = 0;
    // The layout rectangle without its left and right insets.
    virtual CDRect GetInnerRect() const = 0;
    virtual CDRect GetFrameRect() const = 0;
    virtual CDRect GetLayoutRect() const = 0;
    // The line offset of the box frame.
    virtual double GetLineOffset() const = 0;
    // The box opens a drill-down branch.
    virtual bool IsDrillDown() const = 0;
    // The sub-chart the box's position opens; null for none.
    virtual XChSubChart* GetSubChartObject() const = 0;
    // The flag word of the box's group (bit 0: first fields left, bit 1: last fields right);
    // 0 outside a group.
    virtual uint32_t GetGroupFlags() const = 0;

    // What the box reads of its chart: the enlarged-text mode, the owner of header and footer
    // field codes, and whether the box heads the drawing's selection.
    virtual bool IsChartTextEnlarged() const = 0;
    virtual XChSubChart* GetFieldCodeOwner() const = 0;
    virtual bool IsPrimarySelected(const ChartDrawContext* context) const = 0;
    // The mode of the drawing's selection (3: pictures are selected apart from their boxes).
    virtual int GetSelectionMode(const ChartDrawContext* context) const = 0;

    // Paints an item's cell background (the item's cell style, background only) into the
    // rectangle; clipToOutline clips it to the box outline shrunk by the box's border width.
    virtual void DrawCellBackground(qvplatform::CGraphics& g, ChartDrawContext* context,
                                    ywxl6::ILSItem* styleSource, const CDRect& rect,
                                    bool clipToOutline) = 0;
    // Draws a picture with its frame, background and shadow.
    virtual void DrawPicture(qvplatform::CGraphics& g, ChartDrawContext* context,
                             const CDRect& rect, ywxpu::IPUPicture* picture,
                             const CQvImageStyle& imageStyle, const CShadowStyle& shadow) = 0;
    // The border width of the box style made for an image style.
    virtual double GetImageBorderWidth(const CQvImageStyle& imageStyle) const = 0;
    // Places a picture of natural size in a rectangle by the image style.
    virtual CDRect PlacePicture(const CQvImageStyle& imageStyle, const CDPoint& naturalSize,
                                const CDRect& room) const = 0;

    // The current content arranger; null before the first arrangement.
    virtual IContentArranger* GetArranger() = 0;
    // The boxes of the further records of a multi-record box, in record order.
    virtual size_t GetRecordBoxCount() const = 0;
    virtual IContentBox* GetRecordBox(size_t index) = 0;
    virtual void SetRecordOffset(const CDPoint& offset) = 0;
    // A record box drawn dimmed.
    virtual bool IsDimmedRecord() const = 0;
    // Arranges the content for the available size with preset column widths; answers the size.
    virtual CDPoint ArrangeContent(class IElementLayoutContext* context, const CDPoint& available,
                                   const std::vector<double>& columnWidths) = 0;

protected:
    ~IContentBox() = default;
};

}  // namespace ywx
