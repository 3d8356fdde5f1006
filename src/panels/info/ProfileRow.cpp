/*
 * Turns one profile line and one element into a row holding label, value text and formats.
 * BuildProfileRow finds the field definition first, because the tests for picture and link lines
 * read it, then the item style, whose mask tells which of its members count. A picture line stops
 * after its image and shadow styles; a text line goes on to its value style, text and link cursor.
 */
#include "panels/info/ProfileRow.h"

#include <cstdlib>

#include "core/XChProject.h"
#include "definitions/XChFieldDef.h"
#include "entities/XChField.h"
#include "entities/XChFieldVal.h"
#include "model/XChPerson.h"
#include "model/XChPosition.h"
#include "panels/common/ModelAccess.h"
#include "reports/XChProfile.h"
#include "util/CSysInfo.h"
#include "util/ObjectForwarders.h"
#include "util/ObjectNames.h"

namespace ywx {

namespace {

constexpr int kPointsPerInch = 72;

XPtr<XChFieldDef> FieldDefOfLine(XChProfileItem* line, XChProject* context)
{
    XPtr<XChFieldDef> fieldDef;
    if (ForwardIdToOwner(line, &fieldDef) && fieldDef) {
        return fieldDef;
    }
    // Drops whatever the failed lookup left, so the lookup through the context starts from null.
    fieldDef.ResetObjectPtr();
    if (context && line) {
        context->FindFieldDef(line->GetId(), fieldDef);
    }
    return fieldDef;
}

CTextFormatRecord FormatWithBackground(const CTextStyle& style, COLORREF background)
{
    if (background == kNoColor) {
        return CTextFormatRecord(&style);
    }
    return CTextFormatRecord::CTextFormatRecordWithBackground(&style, background);
}

}  // namespace

bool ProfileRow::IsPictureLine() const
{
    return fieldDef && IsTypeCode5(fieldDef.Get());
}

bool ProfileRow::IsSpanning() const
{
    // The switch counts only under its mask bit. BuildProfileRow zeroes the mask when the style
    // can't be read, so such a row neither spans nor hides.
    return (itemStyle.mask & CProfileItemStyle::kMaskItemSwitch) && itemStyle.itemSwitch != 0;
}

bool ProfileRow::IsHidden() const
{
    return (itemStyle.mask & CProfileItemStyle::kMaskItemFlag) && itemStyle.itemFlag != 0;
}

bool ProfileRow::IsLinkLine() const
{
    // A field definition decides alone; the fixed text matters only for a line without one.
    if (fieldDef) {
        return IsLinkFieldDef(fieldDef.Get());
    }
    return !FixedValueText().isEmpty();
}

QString ProfileRow::FixedValueText() const
{
    if (!(itemStyle.mask & CProfileItemStyle::kMaskSecondText) ||
        itemStyle.secondText.Kind() != kVarText) {
        return {};
    }
    return itemStyle.secondText.Text();
}

XPtr<XChField> ElementFieldOf(XObj* element, int32_t fieldId)
{
    XPtr<XChField> field;
    if (const XPtr<XChPosition> position = XPtr<XChPosition>::Cast(element)) {
        if (!position->FindFieldFormat(fieldId, &field)) {
            field.ResetObjectPtr();
        }
        return field;
    }
    if (const XPtr<XChPerson> person = XPtr<XChPerson>::Cast(element)) {
        XPtr<XChFieldVal> value;
        if (person->FindFieldValue(fieldId, value) && value) {
            field = XPtr<XChField>::Cast(value.Get());
        }
    }
    return field;
}

void PointsToCellFontHeight(CTextStyle& style)
{
    if (!(style.mask & CTextStyle::kMaskHeight) || style.logFont.lfHeight == 0) {
        return;
    }
    const int32_t dpi = GetSysInfo().pixelsPerInchY;
    // A negative lfHeight asks for character height, a positive one for cell height. 10 points at
    // 96 dpi give MulDiv(10, 96, 72) = 13, stored as -13. A second call would scale again, to -17,
    // so convert each style once.
    style.logFont.lfHeight = -std::abs(MulDiv(style.logFont.lfHeight, dpi, kPointsPerInch));
}

void BuildProfileRow(ProfileRow& row, XChProfileItem* line, XObj* element, XChProject* context)
{
    row.profileItem = XPtr<XChProfileItem>(line);
    row.element = XPtr<XObj>(element);
    // Cleared before the null test, so a reused row without a line shows no old text.
    row.label.clear();
    row.valueText.clear();
    if (!line) {
        return;
    }
    // Null unless the element is a position; the style calls below then get no target.
    XChPosition* target = XPtr<XChPosition>::Cast(element).Get();
    row.fieldDef = FieldDefOfLine(line, context);
    if (!line->GetItemStyle(row.itemStyle, target)) {
        row.itemStyle.mask = 0;
    }
    row.label = GetInterfaceObjectName(line);

    CTextStyle labelStyle(0);
    line->GetTextStyle(true, labelStyle, target);
    PointsToCellFontHeight(labelStyle);
    row.labelFormat = FormatWithBackground(labelStyle, row.itemStyle.firstBackground.color);

    if (row.IsPictureLine()) {
        line->GetImageStyle(false, row.imageStyle, target);
        line->GetPictureShadowStyle(false, row.shadowStyle, target);
        return;
    }
    line->GetTextStyle(false, row.valueTextStyle, target);
    PointsToCellFontHeight(row.valueTextStyle);
    row.valueFormat =
        FormatWithBackground(row.valueTextStyle, row.itemStyle.secondBackground.color);
    if (row.fieldDef && element) {
        if (IsLinkFieldDef(row.fieldDef.Get())) {
            row.valueFormat.SetExtraHandle(Qt::PointingHandCursor);
        }
        const XPtr<XChField> field = ElementFieldOf(element, row.fieldDef->GetId());
        GetLinkedValueText(field.Get(), row.valueText, false);
        return;
    }
    // Reached without a field definition or without an element: the line shows its own first text,
    // while the link test reads the second.
    if ((row.itemStyle.mask & CProfileItemStyle::kMaskFirstText) &&
        row.itemStyle.firstText.Kind() == kVarText) {
        row.valueText = row.itemStyle.firstText.Text();
    }
    if (!row.fieldDef && row.IsLinkLine()) {
        row.valueFormat.SetExtraHandle(Qt::PointingHandCursor);
    }
}

}  // namespace ywx
