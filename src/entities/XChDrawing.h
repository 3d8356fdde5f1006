#pragma once

#include <QString>
#include <cstdint>

#include "core/XIterator.h"
#include "core/XObj.h"
#include "core/XPtr.h"

namespace ywx {

class CBoxStyle;
class CDateTimeStyle;
class CDrawingStyle;
class CLineStyle;
class CQvImageStyle;
class CShadowStyle;
class CTextStyle;
class XChart;
class XChDrawingLegend;
class XChDrawingTable;
class XVariant;
struct CDPoint;
struct CDRect;

// Kinds of a drawing (property 18).
enum EDrawingKind : int32_t {
    kDrawingLine = 1,
    kDrawingShape = 2,
    kDrawingTextBox = 3,
    kDrawingRichTextBox = 4,
    kDrawingDateBox = 5,
    kDrawingPicture = 6,
    kDrawingComment = 7,
    kDrawingLineLabel = 8,
};

// A free object of a chart page (type -36): a line, a shape, a text box, a rich-text box, a
// date box, a picture, a comment or a line label, free on its chart or bound to an anchor. The
// style getters build a property of their kind with the record's field mask, let the drawing
// fill it and copy it back; they answer false with the record's mask cleared when the drawing's
// kind has no such style. The bodies are the answers of objects that are no full drawing.
class XChDrawing : public virtual XObj {
public:
    virtual bool GetDrawingStyle(CDrawingStyle& style);
    // Flag bit 11 of the flag word: 0 or 1.
    virtual int32_t HasFlag11() { return 0; }
    // Gives the drawing a new size, left and top kept; undo replays the old size.
    virtual void SetSize(const CDPoint& /*size*/) {}
    // Gives the drawing a new rectangle; undo replays the old place and size.
    virtual void SetBounds(const CDRect& /*bounds*/) {}
    // The comment's third text, set as one undoable step.
    virtual bool SetExtraText3(const QString& /*text*/) { return false; }
    virtual void GetExtraText3(QString& out) { out.clear(); }
    virtual bool GetLineShadowStyle(CShadowStyle& style);
    virtual bool GetLineStyle(CLineStyle& style);
    virtual bool GetBoxShadowStyle(CShadowStyle& style);
    virtual bool GetBoxStyle(CBoxStyle& style);
    // The text style the drawing's font and text format records describe.
    virtual bool GetStoredTextStyle(CTextStyle& style);
    virtual bool GetTextShadowStyle(CShadowStyle& style);
    virtual bool GetTextStyle(CTextStyle& style);
    // The drawing's text as rich text and as plain text; false for kinds without text.
    virtual bool GetRichText(XVariant& out, int32_t option);
    virtual bool GetPlainText(XVariant& out, int32_t option);
    virtual bool GetPictureShadowStyle(CShadowStyle& style);
    virtual bool GetImageStyle(CQvImageStyle& style);
    virtual bool GetPicture(XPtr<XObj>& out)
    {
        out.ResetObjectPtr();
        return false;
    }
    virtual bool GetDateTimeStyle(CDateTimeStyle& style);
    // The chart that owns the drawing; null for none.
    virtual XChart* GetChart() { return nullptr; }
    virtual XChDrawingTable* GetTable() { return nullptr; }
    virtual XChDrawingLegend* GetLegend() { return nullptr; }
    // The drawings bound to this one (the labels of a line), in binding order.
    virtual bool GetBoundDrawings(XPtr<XIterator>& out)
    {
        out.ResetObjectPtr();
        return false;
    }

    // What the chart asks of its drawings.
    // The drawing's kind (property 18).
    virtual int32_t GetDrawingType() { return 0; }
    // Whether the drawing stands in its chart's bound list: bound to a position, a sub-chart,
    // an auxiliary line or a line, not free and not unbound.
    virtual bool IsBoundToBox() { return false; }
    // Called once after the chart made the drawing: a kind from 1 to 8 becomes the drawing's
    // kind. Answers the drawing's id.
    virtual int32_t SetUpForKind(int32_t /*drawingKind*/) { return -1; }
    // Takes the drawing out of its anchor's list and puts it back at the end, after the chart
    // moved it within its bound list.
    virtual void RebindToBox() {}
    // Whether the drawing hosts a legend (A) or a table (B), which older versions cannot hold.
    virtual bool HasSpecialContentA() { return false; }
    virtual bool HasSpecialContentB() { return false; }

protected:
    ~XChDrawing() override = default;
};

}  // namespace ywx
