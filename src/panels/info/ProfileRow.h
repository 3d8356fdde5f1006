#pragma once

#include <QString>

#include "core/XPtr.h"
#include "expressions/ui/CTextFormatRecord.h"
#include "styles/CProfileItemStyle.h"
#include "styles/CQvImageStyle.h"
#include "styles/CShadowStyle.h"
#include "styles/CTextStyle.h"

namespace ywx {

class XChField;
class XChFieldDef;
class XChProfileItem;
class XChProject;
class XObj;

// One line of a profile as the profile grid shows it for one element: the label, the value as
// text and the looks of both, read once when the row is built.
struct ProfileRow {
    XPtr<XChProfileItem> profileItem;
    XPtr<XObj> element;
    // The line's field definition; null for a line that shows its own text.
    XPtr<XChFieldDef> fieldDef;
    QString label;
    QString valueText;
    CProfileItemStyle itemStyle{0};
    // Picture lines only.
    CQvImageStyle imageStyle{0};
    CShadowStyle shadowStyle{0};
    // The value's text style (text lines only): the cell measures and wraps by it.
    CTextStyle valueTextStyle{0};
    CTextFormatRecord labelFormat;
    CTextFormatRecord valueFormat;

    bool IsPictureLine() const;
    bool IsSpanning() const;
    bool IsHidden() const;
    // A hyperlink field, or a line of its own text whose fixed value is not empty.
    bool IsLinkLine() const;
    // The fixed value as text; empty when it is no text.
    QString FixedValueText() const;
};

// Builds the row of a line for an element (either may be null). The context resolves the
// line's field when the line's own project does not.
void BuildProfileRow(ProfileRow& row, XChProfileItem* line, XObj* element, XChProject* context);

// The element's value object of a field: a position's field or a person's field value. Null
// when there is none.
XPtr<XChField> ElementFieldOf(XObj* element, int32_t fieldId);

// Font heights of text styles are points; a cell's font wants a character height in pixels.
void PointsToCellFontHeight(CTextStyle& style);

}  // namespace ywx
