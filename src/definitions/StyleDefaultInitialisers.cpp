// The defaults that new style properties of a project take, kind by kind. Where the generic
// defaults of the style records say the same, they are used rather than repeated.

#include <QString>
#include <cstdint>
#include <limits>
#include <new>

#include "core/XStyleDefaultsSource.h"
#include "core/XVariant.h"
#include "definitions/StyleDefaultsRegistry.h"
#include "styles/CAmountStyle.h"
#include "styles/CAuxLineStyle.h"
#include "styles/CBackgroundValue.h"
#include "styles/CBoxStyle.h"
#include "styles/CBranchLayout.h"
#include "styles/CChartStyle.h"
#include "styles/CConstantStyle.h"
#include "styles/CDateTimeStyle.h"
#include "styles/CDesignItemStyle.h"
#include "styles/CDrawingLegendItemStyle.h"
#include "styles/CDrawingStyle.h"
#include "styles/CDrawingTableItemStyle.h"
#include "styles/CDrawingTableStyle.h"
#include "styles/CExpGroupStyle.h"
#include "styles/CFieldDefStyle.h"
#include "styles/CFieldValStyle.h"
#include "styles/CFormula6.h"
#include "styles/CFormulaStyle.h"
#include "styles/CGroupLayout.h"
#include "styles/CIncrementStyle.h"
#include "styles/CIndexItemStyle.h"
#include "styles/CIndexStyle.h"
#include "styles/CL5PosStyle.h"
#include "styles/CL6BoxLayoutStyle.h"
#include "styles/CL6CellStyle.h"
#include "styles/CL6ItemStyle.h"
#include "styles/CL6PosStyle.h"
#include "styles/CLSBoxLayoutStyle.h"
#include "styles/CLSItemStyle.h"
#include "styles/CLineLabelStyle.h"
#include "styles/CLineStyle.h"
#include "styles/CMoneyStyle.h"
#include "styles/CNameStyle.h"
#include "styles/CPictureImage.h"
#include "styles/CPictureStyle.h"
#include "styles/CPosLayout.h"
#include "styles/CProfileItemStyle.h"
#include "styles/CProfileStyle.h"
#include "styles/CProjectStyle.h"
#include "styles/CQvImageStyle.h"
#include "styles/CRepGroupStyle.h"
#include "styles/CReportStyle.h"
#include "styles/CShadowStyle.h"
#include "styles/CSpacingStyle.h"
#include "styles/CSplitStyle.h"
#include "styles/CStagingAreaItemStyle.h"
#include "styles/CSubChartStyle.h"
#include "styles/CSubTitleStyle.h"
#include "styles/CSummaryItemStyle.h"
#include "styles/CSummaryStyle.h"
#include "styles/CTextStyle.h"
#include "styles/EXProperty.h"
#include "styles/FieldTypeWord.h"
#include "styles/StyleDefaults.h"
#include "styles/Win32Values.h"
#include "styles/XProperty.h"

namespace ywx {

namespace {

using EValueTable = XStyleDefaultsSource::EValueTable;

// A point in inches, the unit of the lengths below: 11 points are about 0.153 and 7 points about
// 0.097.
constexpr double kPoint = 1.0 / 72;
// lowest() is the most negative finite number. min() would be the smallest positive one and would
// shut zero and all negative numbers out of a range.
constexpr double kLowestDouble = std::numeric_limits<double>::lowest();
constexpr double kHighestDouble = std::numeric_limits<double>::max();

constexpr COLORREF kBlack = 0;
constexpr COLORREF kWhite = 0xFFFFFF;

// Text: the house font of new charts, in a dark grey, centred at the top.
constexpr char16_t kDefaultFaceName[] = u"Calibri";
// A negative height in a Windows LOGFONT asks for the height of the characters; a positive one
// would mean the height of the whole cell.
constexpr int32_t kDefaultFontHeight = -12;
constexpr uint8_t kCharSetAnsi = 0;
// Each channel is 0x28, which is 40, so the order of red and blue in a COLORREF makes no
// difference here.
constexpr COLORREF kDefaultTextColor = 0x282828;
constexpr uint8_t kTextAlignTopCenter = 6;

// Lines: solid and one point wide; the lines of layout items draw nothing until set.
constexpr double kDefaultLineWidth = kPoint;
constexpr int32_t kLineDirectionNone = 0;
constexpr int32_t kDefaultLineMode = 2;
constexpr int32_t kFirstItemLineDirection = 3;
constexpr int32_t kSecondItemLineDirection = 5;

// Drawings: a new free drawing is a shape of kind 2, anchored to nothing in particular.
constexpr int32_t kDefaultDrawingKind = 2;
constexpr int32_t kDefaultDrawingFlagsHigh = 0x10;

// Field definitions: the type word of a new text field and its two standard options.
constexpr int32_t kNewFieldTypeWord = 0x20101;
constexpr uint32_t kFieldDefTypeAndClassMask =
    CFieldDefStyle::kMaskType | CFieldDefStyle::kMaskFieldClass;
// Bits 2 to 13 of the record's mask, twelve in all. InitFieldDefStyle marks them together while it
// turns on only two flags, so the remaining options count as set to off and not as left open.
constexpr uint32_t kFieldDefOptionsMask = 0x3FFC;
constexpr uint32_t kNewFieldOptions = CFieldDefStyle::kFlag0400 | CFieldDefStyle::kFlag0800;

// The date format of the locale's short date.
constexpr char16_t kLocaleDateFormat[] = u"%x";

constexpr int32_t kDefaultFieldValSourceMode = 4;

// Branches: assistants in one column to the left, boxes spaced 11 points apart, 7 points
// between rows.
constexpr double kBranchSpacing = 11 * kPoint;
constexpr double kBranchRowSpacing = 7 * kPoint;

// Positions: a box of 0.625 by 0.125 inch with its layout flags of a new position.
constexpr int32_t kDefaultPositionOrdinal = 4;
// Bits 1, 3 to 8 and 13 to 17 of the record's mask. They mark the layout flags as set, also those
// whose value is zero in kDefaultPositionFlags.
constexpr uint32_t kPosLayoutStateMask = 0x3E1FA;
constexpr uint32_t kDefaultPositionFlags = 0x1800;
constexpr CPairD kDefaultBoxSize{0.625, 0.125};
constexpr double kDefaultBoxExtra = 0.625;

// Older layout items: the option bits of a new item and its weight.
constexpr uint32_t kLSItemWordMask = CLSItemStyle::kMaskWord8000 | CLSItemStyle::kMaskWord4000 |
                                     CLSItemStyle::kMaskWord2000 | CLSItemStyle::kMaskWord1000 |
                                     CLSItemStyle::kMaskWordValue;
constexpr uint32_t kDefaultLSItemWord = 0x121E;
constexpr int32_t kDefaultLSItemWeight = 1;

// Project settings: no value chosen.
constexpr int32_t kNoProjectValue = -1;

constexpr int32_t kDefaultGroupValue = 0x100;
constexpr int32_t kDefaultGroupSpacing = -1;

constexpr uint8_t kDefaultFormulaSwitch2 = 1;
constexpr int32_t kDefaultFormulaOption1 = 1;
constexpr uint8_t kDefaultFormulaFlagB = 1;

constexpr int32_t kNoProfileValue = -1;

constexpr uint8_t kDefaultAuxEdgeOne = 4;
constexpr uint8_t kDefaultAuxEdgeTwo = 2;

// One pair serves both the low and the high level of a new report, so a change here moves both.
constexpr int32_t kDefaultReportLevel[2] = {2, 1};

constexpr COLORREF kIndexSecondRowColor = 0xFAFAFA;

constexpr int32_t kDefaultColumnSizing = 2;

constexpr int32_t kNoSplitOption = -1;

// Pictures: the standard picture area of 20 by 25 points, centred with the baseline flag.
constexpr CPairD kStandardPictureSize{CQvImageStyle::kStandardWidth,
                                      CQvImageStyle::kStandardHeight};
constexpr uint8_t kPictureAlignCenter = CPictureStyle::kAlignCenter | CPictureStyle::kAlignBaseline;

// Increments: from 0 in steps of 1 up to the largest value.
constexpr int32_t kDefaultIncrementStep = 1;
// 2147483647, the top of the signed 32-bit range, so the limit leaves out no value that the field
// can hold.
constexpr int32_t kDefaultIncrementLimit = std::numeric_limits<int32_t>::max();

// Without a project the picture is null, which lets the initialisers below call this without a
// test of their own.
XPtr<XObj> DefaultPicture(XStyleDefaultsSource* project)
{
    return project ? project->GetDefaultPicture() : XPtr<XObj>();
}

// A background reset to a fill kind and given the picture (none when null).
void ResetBackground(CBackgroundValue& background, uint32_t kind, const XPtr<XObj>& picture)
{
    // The reset comes first and the picture second, so that the reset cannot take away the picture
    // just given.
    InitBackground(background, kind);
    background.picture = picture;
}

// A variant of text type with no characters. It is not the same as the plain XVariant() that other
// records here use for a value with no type yet.
XVariant EmptyText()
{
    return XVariant::InitString(QString());
}

// A variant of number array type with no elements. The null pointer goes with the count of 0, as
// there is nothing to read from it.
XVariant EmptyNumberArray()
{
    XVariant value;
    value.SetDoubleArray(0, nullptr);
    return value;
}

// The record's own defaults, where they are the project's too. The bits the property had stay
// set, and its marked mask is left as it was.
bool ApplyGenericDefaults(XProperty& property, int kind, const CFieldDefaultsInfo* field)
{
    // Both masks are read before the call below, because the defaults may rewrite either of them.
    const uint32_t previous = property.GetMask();
    const uint32_t marked = property.GetMarkedMask();
    const bool applied = SetDefaultPropertyValues(&property, kind, field);
    // Clearing every bit and then adding the saved ones restores the marked mask exactly; adding
    // alone would keep bits that the defaults had marked.
    property.ClearFieldMask(~0u);
    property.OrFieldMask(marked);
    // If the property had mask 0x3 and the defaults leave 0x6, the result is 0x7. The values of
    // such shared fields are still the defaults'; only the bits are merged. After a failure the
    // mask stays as the call left it.
    if (applied) {
        property.SetMask(property.GetMask() | previous);
    }
    return applied;
}

// A record taken whole from entry 0 of a project table. Without the entry the property holds
// no field rather than values that nobody chose.
template <class R>
bool FillWholeFromTable(XStyleDefaultsSource* project, XProperty& property, EValueTable table)
{
    auto* record = RecordOf<R>(property);
    if (!record) {
        return false;
    }
    record->mask = R::kAllFieldsMask;
    // The table's value may rewrite the marked mask as well.
    const uint32_t marked = property.GetMarkedMask();
    // A null project fails here in the same way as a missing table entry, so the kinds filled by
    // this function have no built-in values to fall back on.
    const bool filled = project && project->FillFromDefaultTable(table, &property);
    property.ClearFieldMask(~0u);
    property.OrFieldMask(marked);
    // The mask depends on the answer alone: every field after a success, none after a failure.
    // Bits the property had before are not kept, unlike in ApplyGenericDefaults.
    record->mask = filled ? R::kAllFieldsMask : 0;
    return filled;
}

bool InitBoxStyle(XStyleDefaultsSource* project, XProperty& property)
{
    // The record is looked up before the defaults are applied, so a property that holds no box
    // style record fails unchanged.
    auto* box = RecordOf<CBoxStyle>(property);
    // Frame and pixel frame are the record's own defaults.
    if (!box || !ApplyGenericDefaults(property, kPropBoxStyle, nullptr)) {
        return false;
    }
    // Shape and background are written after the generic defaults and so replace whatever those
    // gave the two fields. Moved above that call, they could be overwritten by it.
    box->shape = CBoxStyle::kShapeRect;
    ResetBackground(box->background, CBackgroundValue::kSimpleColor, DefaultPicture(project));
    box->mask |= CBoxStyle::kMaskShape | CBoxStyle::kMaskBackground;
    return true;
}

// Box, line and text shadows: none, with the record's own offsets and colours ready.
bool InitShadowStyle(XStyleDefaultsSource*, XProperty& property)
{
    // The box shadow kind is passed whatever the property's own kind is, so that line and text
    // shadows start out exactly like box shadows.
    return RecordOf<CShadowStyle>(property) &&
           ApplyGenericDefaults(property, kPropBoxShadow, nullptr);
}

// Picture shadows and the second text shadow take the record's defaults of their own kind.
bool InitGenericShadowStyle(XStyleDefaultsSource*, XProperty& property)
{
    // Here the property's own kind is passed on, so the two kinds served by this function may get
    // different values.
    return RecordOf<CShadowStyle>(property) &&
           ApplyGenericDefaults(property, property.GetPropId(), nullptr);
}

// Shows the pattern most initialisers follow: find the record, answer false with nothing changed
// when the property has none of that type, write the values, then add their mask bits. A value
// without its bit does not count as set, so the two must be kept in step.
bool InitLineStyle(XStyleDefaultsSource*, XProperty& property)
{
    auto* line = RecordOf<CLineStyle>(property);
    if (!line) {
        return false;
    }
    line->style = kPenSolid;
    line->direction = kLineDirectionNone;
    line->color = kBlack;
    line->width = kDefaultLineWidth;
    ClearArrowFormat(line->startArrow);
    ClearArrowFormat(line->endArrow);
    line->lineMode = kDefaultLineMode;
    line->mask |= CLineStyle::kAllFieldsMask;
    return true;
}

// The lines of older layout items: no pen and no colour until the item is given them.
bool InitItemLineStyle(XProperty& property, int32_t direction)
{
    // The line mode is neither written nor marked here, so it keeps the value and the state it
    // had. InitLineStyle does set it, which is why this function lists its bits one by one and
    // does not use the mask of all fields.
    auto* line = RecordOf<CLineStyle>(property);
    if (!line) {
        return false;
    }
    line->style = kPenNone;
    line->direction = direction;
    line->color = kNoColor;
    line->width = kDefaultLineWidth;
    ClearArrowFormat(line->startArrow);
    ClearArrowFormat(line->endArrow);
    line->mask |= CLineStyle::kMaskStyle | CLineStyle::kMaskDirection | CLineStyle::kMaskColor |
                  CLineStyle::kMaskWidth | CLineStyle::kMaskStartArrow | CLineStyle::kMaskEndArrow;
    return true;
}

// The table holds plain function pointers that take only the project and the property, so each
// direction needs a small function of its own.
bool InitFirstItemLineStyle(XStyleDefaultsSource*, XProperty& property)
{
    return InitItemLineStyle(property, kFirstItemLineDirection);
}

bool InitSecondItemLineStyle(XStyleDefaultsSource*, XProperty& property)
{
    return InitItemLineStyle(property, kSecondItemLineDirection);
}

// Every text kind, of boxes and of reports alike. Font members without a field of their own
// (width, escapement, precisions) keep what they have.
bool InitTextStyle(XStyleDefaultsSource*, XProperty& property)
{
    auto* text = RecordOf<CTextStyle>(property);
    if (!text) {
        return false;
    }
    // Every member that has a mask bit must be written here, because the mask of all fields is
    // added at the end.
    text->SetFaceName(kDefaultFaceName);
    text->logFont.lfHeight = kDefaultFontHeight;
    text->logFont.lfWeight = kFontWeightNormal;
    text->logFont.lfItalic = 0;
    text->logFont.lfUnderline = 0;
    text->logFont.lfStrikeOut = 0;
    text->logFont.lfCharSet = kCharSetAnsi;
    text->color = kDefaultTextColor;
    text->align = kTextAlignTopCenter;
    text->wordWrap = 0;
    text->mask |= CTextStyle::kAllFieldsMask;
    return true;
}

bool InitImageStyle(XStyleDefaultsSource* project, XProperty& property)
{
    if (!RecordOf<CQvImageStyle>(property)) {
        return false;
    }
    // The record's own defaults, with the project's picture behind an element without one.
    CFieldDefaultsInfo info;
    // The picture travels in the field information and is not written to the record here, so the
    // generic defaults decide where it goes. Without a project it is null.
    info.defaultPicture = DefaultPicture(project);
    return ApplyGenericDefaults(property, kPropImageStyle, &info);
}

bool InitSubChartStyle(XStyleDefaultsSource* project, XProperty& property)
{
    // The values come from the project's table, so this kind has no defaults without a project.
    // The amount and money formats below work the same way, each with its own table.
    return FillWholeFromTable<CSubChartStyle>(project, property,
                                              XStyleDefaultsSource::kTableBoxLayout);
}

bool InitSubTitleStyle(XStyleDefaultsSource*, XProperty& property)
{
    auto* title = RecordOf<CSubTitleStyle>(property);
    if (!title) {
        return false;
    }
    // Only this value gets its bit; other fields of the record keep what they had.
    title->titleValue = 0.0;
    title->mask |= CSubTitleStyle::kMaskTitleValue;
    return true;
}

bool InitDrawingStyle(XStyleDefaultsSource*, XProperty& property)
{
    auto* drawing = RecordOf<CDrawingStyle>(property);
    if (!drawing) {
        return false;
    }
    drawing->drawingKind = kDefaultDrawingKind;
    drawing->flagsLow = 0;
    drawing->flagsHigh = kDefaultDrawingFlagsHigh;
    // The anchor kind and the anchor have one mask bit between them, so both have to be written
    // whenever that bit is added.
    drawing->anchorKind = CDrawingStyle::kAnchorClass0;
    drawing->anchor = nullptr;
    // The four edges are zero but marked as set, so a new drawing has a decided, empty extent and
    // does not count as one whose edges are unknown.
    drawing->top = 0.0;
    drawing->left = 0.0;
    drawing->right = 0.0;
    drawing->bottom = 0.0;
    drawing->flag10 = 1;
    drawing->flag11 = 0;
    drawing->mask |= CDrawingStyle::kMaskDrawingKind | CDrawingStyle::kMaskFlagsLow |
                     CDrawingStyle::kMaskFlagsHigh | CDrawingStyle::kMaskAnchor |
                     CDrawingStyle::kMaskTop | CDrawingStyle::kMaskLeft |
                     CDrawingStyle::kMaskRight | CDrawingStyle::kMaskBottom |
                     CDrawingStyle::kMaskFlag10 | CDrawingStyle::kMaskFlag11;
    return true;
}

bool InitFieldDefStyle(XStyleDefaultsSource*, XProperty& property)
{
    auto* field = RecordOf<CFieldDefStyle>(property);
    if (!field) {
        return false;
    }
    // Type word and class are marked together below, so the class of 0 is a chosen value too.
    field->type = kNewFieldTypeWord;
    field->fieldClass = 0;
    field->flags = kNewFieldOptions;
    field->mask |= kFieldDefTypeAndClassMask | kFieldDefOptionsMask;
    return true;
}

bool InitDateTimeStyle(XStyleDefaultsSource*, XProperty& property)
{
    auto* date = RecordOf<CDateTimeStyle>(property);
    if (!date) {
        return false;
    }
    // The pattern itself is stored, not a date written out with it. The conversion reads up to the
    // closing zero of the literal, so no length is passed.
    date->format = XVariant::InitString(QString::fromUtf16(kLocaleDateFormat));
    date->mask |= CDateTimeStyle::kMaskFormat;
    return true;
}

bool InitAmountStyle(XStyleDefaultsSource* project, XProperty& property)
{
    return FillWholeFromTable<CAmountStyle>(project, property,
                                            XStyleDefaultsSource::kTableAmountFormat);
}

bool InitMoneyStyle(XStyleDefaultsSource* project, XProperty& property)
{
    return FillWholeFromTable<CMoneyStyle>(project, property,
                                           XStyleDefaultsSource::kTableMoneyFormat);
}

bool InitFieldValStyle(XStyleDefaultsSource*, XProperty& property)
{
    auto* value = RecordOf<CFieldValStyle>(property);
    if (!value) {
        return false;
    }
    // The value is an empty text and is marked as set, so a new field value has text type from the
    // start.
    value->value = EmptyText();
    value->flag = 0;
    value->sourceMode = kDefaultFieldValSourceMode;
    value->mask |=
        CFieldValStyle::kMaskValue | CFieldValStyle::kMaskFlag | CFieldValStyle::kMaskSourceMode;
    return true;
}

bool InitNameStyle(XStyleDefaultsSource*, XProperty& property)
{
    auto* name = RecordOf<CNameStyle>(property);
    if (!name) {
        return false;
    }
    // Zero is marked as set and so counts as a chosen format, not as a missing one.
    name->nameFormat = 0;
    name->mask |= CNameStyle::kMaskNameFormat;
    return true;
}

bool InitBranchLayout(XStyleDefaultsSource*, XProperty& property)
{
    auto* branch = RecordOf<CBranchLayout>(property);
    if (!branch) {
        return false;
    }
    branch->assistantStyle = CBranchLayout::kBranchOneColumnLeftAssistants;
    branch->style = CBranchLayout::kBranchTree;
    // A pair of zeros, given on purpose: the mask of all fields below marks the displacement as
    // set, so an old value must not remain in it.
    branch->displacement = CPairD{};
    branch->mask |= CBranchLayout::kAllFieldsMask;
    return true;
}

bool InitSpacingStyle(XStyleDefaultsSource*, XProperty& property)
{
    auto* spacing = RecordOf<CSpacingStyle>(property);
    if (!spacing) {
        return false;
    }
    // Four of the five distances are 11 points, about 0.153 inch. Only the vertical one is
    // smaller, with 7 points or about 0.097 inch.
    spacing->topSpacing = kBranchSpacing;
    spacing->bottomSpacing = kBranchSpacing;
    spacing->horizSpacing = kBranchSpacing;
    spacing->vertSpacing = kBranchRowSpacing;
    spacing->grpDistance = kBranchSpacing;
    spacing->mask |= CSpacingStyle::kAllFieldsMask;
    return true;
}

bool InitPosLayout(XStyleDefaultsSource*, XProperty& property)
{
    auto* layout = RecordOf<CPosLayout>(property);
    if (!layout) {
        return false;
    }
    layout->ordinal = kDefaultPositionOrdinal;
    layout->layoutFlags = kDefaultPositionFlags;
    // The size is 45 by 9 points: 0.625 times 72 is 45 and 0.125 times 72 is 9. The extra value
    // repeats the width of 45 points.
    layout->boxSize = kDefaultBoxSize;
    layout->boxExtra = kDefaultBoxExtra;
    layout->offset = CPairD{};
    // The flags word has no single bit of its own in this list; kPosLayoutStateMask marks its
    // parts. Bits outside the list keep the state they had.
    layout->mask |= CPosLayout::kMaskOrdinal | kPosLayoutStateMask | CPosLayout::kMaskBoxSize |
                    CPosLayout::kMaskOffset;
    return true;
}

bool InitLSBoxLayoutStyle(XStyleDefaultsSource*, XProperty& property)
{
    auto* layout = RecordOf<CLSBoxLayoutStyle>(property);
    if (!layout) {
        return false;
    }
    layout->leftMargin = CLSBoxLayoutStyle::kDefaultMargin;
    layout->topMargin = CLSBoxLayoutStyle::kDefaultMargin;
    layout->rightMargin = CLSBoxLayoutStyle::kDefaultMargin;
    layout->bottomMargin = CLSBoxLayoutStyle::kDefaultMargin;
    // The grid starts at the smallest count in both directions, so the layout has a usable grid
    // before any item is placed in it.
    layout->rowCount = CLSBoxLayoutStyle::kMinGridCount;
    layout->columnCount = CLSBoxLayoutStyle::kMinGridCount;
    layout->gridSetting1 = 0;
    layout->gridSetting2 = 0;
    layout->gridSetting3 = 0;
    layout->mask |= CLSBoxLayoutStyle::kAllFieldsMask;
    return true;
}

bool InitLSItemStyle(XStyleDefaultsSource* project, XProperty& property)
{
    auto* item = RecordOf<CLSItemStyle>(property);
    if (!item) {
        return false;
    }
    item->itemWord = kDefaultLSItemWord;
    item->itemInt = kDefaultLSItemWeight;
    item->itemPair = CPairD{};
    const XPtr<XObj> picture = DefaultPicture(project);
    // Without a picture the value is a variant with no type, not an object variant around a null
    // pointer.
    item->itemValue = picture ? XVariant::InitObject(picture.Get()) : XVariant();
    // The value's bit is added with or without a picture, so a missing picture counts as decided
    // and the property does not look half filled.
    item->mask |= kLSItemWordMask | CLSItemStyle::kMaskItemInt | CLSItemStyle::kMaskItemPair |
                  CLSItemStyle::kMaskItemValue;
    return true;
}

bool InitProjectStyle(XStyleDefaultsSource*, XProperty& property)
{
    // Since the mask of all fields is added at the end, each field of the record needs a value
    // here. A field added to the record later must get its line too, or whatever it happened to
    // hold would count as a default.
    auto* settings = RecordOf<CProjectStyle>(property);
    if (!settings) {
        return false;
    }
    settings->showSymbols = 1;
    settings->setting02 = 1;
    settings->showHiddenBoxes = 0;
    settings->showHiddenLines = 0;
    settings->setting10 = 0;
    settings->showHiddenFields = 0;
    settings->setting40 = 0;
    settings->setting1000 = 0;
    settings->setting2000 = 0;
    settings->linkedFieldDef = 1;
    settings->setting10000 = 0;
    settings->setting20000 = 0;
    settings->showComments = 1;
    settings->setting80000 = 0;
    // Uses -1 for no choice, because 0 could be taken for a value.
    settings->value8000 = kNoProjectValue;
    settings->text100 = EmptyText();
    settings->text200 = EmptyText();
    settings->text400 = EmptyText();
    settings->text800 = EmptyText();
    settings->text80 = EmptyText();
    settings->hiddenReports = EmptyText();
    // Unlike the text settings above, this one is a byte array variant, here with no bytes,
    // whatever its member name suggests.
    settings->text100000 = XVariant::InitBytes(0, nullptr);
    settings->mask |= CProjectStyle::kAllFieldsMask;
    return true;
}

// The box layout that positions of the older layout use, shared by the whole project.
bool InitL5PosStyle(XStyleDefaultsSource* project, XProperty& property)
{
    auto* position = RecordOf<CL5PosStyle>(property);
    if (!position) {
        return false;
    }
    // The property refers to the layout the project hands out and makes no copy, so a change made
    // through this pointer would be seen by every other holder of that layout. InitL6PosStyle asks
    // for a layout of its own instead.
    position->boxLayout = project ? project->GetDefaultLegacyBoxLayout() : nullptr;
    if (!position->boxLayout) {
        // Clears also the bits the property had before, so after a failure it holds no field at
        // all and no null layout can pass for a value.
        position->mask = 0;
        return false;
    }
    position->mask = CL5PosStyle::kMaskBoxLayout;
    return true;
}

bool InitGroupLayout(XStyleDefaultsSource*, XProperty& property)
{
    auto* group = RecordOf<CGroupLayout>(property);
    if (!group) {
        return false;
    }
    // The three values are set together and marked with the mask of all fields, so no arrangement
    // is a decided state here and not an open one.
    group->groupValue = kDefaultGroupValue;
    group->arrangement = CGroupLayout::kArrangementNone;
    group->groupSpacing = kDefaultGroupSpacing;
    group->mask |= CGroupLayout::kAllFieldsMask;
    return true;
}

bool InitDesignItemStyle(XStyleDefaultsSource*, XProperty& property)
{
    auto* item = RecordOf<CDesignItemStyle>(property);
    if (!item) {
        return false;
    }
    // Kind and fields belong together: while the item names no kind of property, there are no
    // fields of it to list, so both are reset.
    item->propKind = CDesignItemStyle::kNoKind;
    item->propFields = 0;
    item->mask |= CDesignItemStyle::kAllFieldsMask;
    return true;
}

bool InitFormulaStyle(XStyleDefaultsSource*, XProperty& property)
{
    auto* formula = RecordOf<CFormulaStyle>(property);
    if (!formula) {
        return false;
    }
    formula->switch1 = 0;
    formula->switch2 = kDefaultFormulaSwitch2;
    formula->switch3 = 0;
    formula->operation = CFormulaStyle::kNoOperation;
    formula->operationArg = 0;
    // Operand and expression are dropped, so that a formula without an operation keeps no
    // references from earlier use.
    formula->operand = nullptr;
    formula->expression = nullptr;
    formula->rangeKind = CFormulaStyle::kNoRangeKind;
    formula->rangeValue = 0.0;
    // The range spans every finite double, so it shuts out no finite number until a bound is set.
    // The range kind and value above are reset with it.
    formula->rangeMin = kLowestDouble;
    formula->rangeMax = kHighestDouble;
    formula->value1 = 0;
    formula->value2 = 0;
    formula->mask |= CFormulaStyle::kAllFieldsMask;
    return true;
}

// A new nested property of a profile line, with its kind's defaults.
template <class P>
void ReplaceWithDefaulted(XPtr<P>& nested, XStyleDefaultsSource* project)
{
    // The nothrow form answers null when memory runs out, where plain new would throw; the branch
    // below depends on that.
    XPtr<P> fresh(new (std::nothrow) P());
    if (!fresh) {
        // Out of memory: the old property stays, brought to the defaults.
        ApplyStyleDefaults(nested.Get(), project);
        return;
    }
    // The new property is filled before it takes the old one's place, so the record never points
    // to one without its defaults. Anyone else who holds the old property keeps it unchanged.
    ApplyStyleDefaults(fresh.Get(), project);
    nested = fresh;
}

bool InitProfileItemStyle(XStyleDefaultsSource* project, XProperty& property)
{
    auto* item = RecordOf<CProfileItemStyle>(property);
    if (!item) {
        return false;
    }
    // Fetched once and shared, so both backgrounds refer to the same picture object.
    const XPtr<XObj> picture = DefaultPicture(project);
    item->itemSwitch = 0;
    item->itemValue = 0;
    // The fill kind is none, yet the project's picture is stored, so it is already in place if the
    // kind is changed later.
    ResetBackground(item->firstBackground, CBackgroundValue::kNone, picture);
    ResetBackground(item->secondBackground, CBackgroundValue::kNone, picture);
    item->firstText = EmptyText();
    item->secondText = EmptyText();
    item->firstPicture = nullptr;
    item->secondPicture = nullptr;
    // Four separate objects are made. Changing the image style or shadow of one side therefore
    // leaves that of the other side alone.
    ReplaceWithDefaulted(item->firstImageStyle, project);
    ReplaceWithDefaulted(item->firstShadow, project);
    ReplaceWithDefaulted(item->secondImageStyle, project);
    ReplaceWithDefaulted(item->secondShadow, project);
    item->itemFlag = 0;
    item->mask |= CProfileItemStyle::kAllFieldsMask;
    return true;
}

bool InitProfileStyle(XStyleDefaultsSource*, XProperty& property)
{
    auto* profile = RecordOf<CProfileStyle>(property);
    if (!profile) {
        return false;
    }
    // A new profile follows the selection and is listed; its kind stays open.
    profile->profileOptions |= CProfileStyle::kOption1 | CProfileStyle::kOptionFollowSelection;
    // Two options are turned on above and five are turned off here. Option bits outside these
    // seven keep their state, which a plain assignment would destroy.
    profile->profileOptions &= ~(CProfileStyle::kOptionHidden | CProfileStyle::kOptionSingleColumn |
                                 CProfileStyle::kOptionRelativeWidths | CProfileStyle::kOption20 |
                                 CProfileStyle::kOption40);
    profile->profileKind = 0;
    profile->layoutData = XVariant();
    profile->profileValue = kNoProfileValue;
    profile->profileSet.clear();
    // The seven options touched above are marked, and so is the emptied profile set. Kind, layout
    // data and profile value are written but have no bit of their own in this list.
    profile->mask |= CProfileStyle::kMaskOption1 | CProfileStyle::kMaskOption2 |
                     CProfileStyle::kMaskOption8 | CProfileStyle::kMaskOption10 |
                     CProfileStyle::kMaskOption20 | CProfileStyle::kMaskOption4 |
                     CProfileStyle::kMaskOption40 | CProfileStyle::kMaskProfileSet;
    return true;
}

bool InitExpGroupStyle(XStyleDefaultsSource*, XProperty& property)
{
    auto* group = RecordOf<CExpGroupStyle>(property);
    if (!group) {
        return false;
    }
    // A null pointer means that no criteria are set, and it is marked as a value like the two
    // zeros below.
    group->criteria = nullptr;
    group->groupOptions = 0;
    group->groupFlag = 0;
    group->mask |= CExpGroupStyle::kAllFieldsMask;
    return true;
}

bool InitPictureImage(XStyleDefaultsSource*, XProperty& property)
{
    auto* picture = RecordOf<CPictureImage>(property);
    if (!picture) {
        return false;
    }
    picture->pictureKind = 0;
    picture->pictureParam = 0;
    picture->pictureData = XVariant();
    picture->pictureUrl = EmptyText();
    // One bit stands for kind, parameter, data and address together. All four must therefore be
    // written before it is added, or a remnant of an older picture would pass as part of the new
    // one.
    picture->mask |= CPictureImage::kMaskPicture;
    return true;
}

bool InitAuxLineStyle(XStyleDefaultsSource*, XProperty& property)
{
    auto* line = RecordOf<CAuxLineStyle>(property);
    if (!line) {
        return false;
    }
    line->auxSwitch = 0;
    // An array without numbers, so the line begins with no displacement while the field already
    // has its proper type.
    line->auxDisplacement = EmptyNumberArray();
    line->edgeOne = kDefaultAuxEdgeOne;
    // No position is tied to either end yet. The two edges get their values all the same, so they
    // are ready when positions are set.
    line->positionOne = nullptr;
    line->edgeTwo = kDefaultAuxEdgeTwo;
    line->positionTwo = nullptr;
    line->auxMode = 0;
    line->mask |= CAuxLineStyle::kMaskAuxSwitch | CAuxLineStyle::kMaskDisplacement |
                  CAuxLineStyle::kMaskEdgeOne | CAuxLineStyle::kMaskPositionOne |
                  CAuxLineStyle::kMaskEdgeTwo | CAuxLineStyle::kMaskPositionTwo |
                  CAuxLineStyle::kMaskAuxMode;
    return true;
}

bool InitRepGroupStyle(XStyleDefaultsSource*, XProperty& property)
{
    auto* group = RecordOf<CRepGroupStyle>(property);
    if (!group) {
        return false;
    }
    // All four values are zero and marked, so a new group differs from one whose fields were never
    // set.
    group->flags = 0;
    group->type = 0;
    group->options = 0;
    group->width = 0;
    group->mask |= CRepGroupStyle::kAllFieldsMask;
    return true;
}

// A report on the paper of the user's locale: A4 where measures are metric, else Letter.
bool InitReportStyle(XStyleDefaultsSource* project, XProperty& property)
{
    auto* report = RecordOf<CReportStyle>(property);
    if (!report) {
        return false;
    }
    const XPtr<XObj> picture = DefaultPicture(project);
    report->expand = 1;
    report->percentage = 0;
    report->landscape = 1;
    report->showgrid = 1;
    report->criteria = nullptr;
    ResetBackground(report->backgroung_odd, CBackgroundValue::kNone, picture);
    ResetBackground(report->backgroung_even, CBackgroundValue::kNone, picture);
    // The project supplies the locale. Without a project the function is given a null pointer and
    // has to choose the paper from that.
    report->paperKind =
        CReportStyle::DefaultPaperKind(project ? project->GetLocaleInfo() : nullptr);
    report->paperSize = CSizeD{};
    report->totalwidth = 0;
    report->countwidth = 0;
    report->fieldwidth = 0;
    report->includepeers = 0;
    // Built-in arrays cannot be assigned, hence the copy element by element. Both bounds start as
    // (2, 1), so the lowest and the highest level are the same.
    report->lolevel[0] = kDefaultReportLevel[0];
    report->lolevel[1] = kDefaultReportLevel[1];
    report->hilevel[0] = kDefaultReportLevel[0];
    report->hilevel[1] = kDefaultReportLevel[1];
    report->mask |= CReportStyle::kMaskExpand | CReportStyle::kMaskPercentage |
                    CReportStyle::kMaskLandscape | CReportStyle::kMaskCriteria |
                    CReportStyle::kMaskOddRows | CReportStyle::kMaskEvenRows |
                    CReportStyle::kMaskPaper | CReportStyle::kMaskTotal |
                    CReportStyle::kMaskLoLevel | CReportStyle::kMaskHiLevel;
    return true;
}

// The fields of bits 0x800 and above get their values without their bits: the chart keeps its
// own until a style sets them.
bool InitChartStyle(XStyleDefaultsSource*, XProperty& property)
{
    auto* chart = RecordOf<CChartStyle>(property);
    if (!chart) {
        return false;
    }
    // A newly built record serves as the source for fields whose starting values belong to the
    // record itself. Reading them from it avoids a second list of numbers here that could drift
    // away from the first.
    const CChartStyle fresh(0);
    chart->chartSwitch = 0;
    chart->chartFlag2 = 0;
    chart->chartValue1 = fresh.chartValue1;
    chart->chartValue2 = fresh.chartValue2;
    chart->boxCode = fresh.boxCode;
    chart->noColors = fresh.noColors;
    // Set to no colour outright and not taken from the new record. Both colours are covered by a
    // single mask bit.
    chart->color1 = kNoColor;
    chart->color2 = kNoColor;
    chart->chartValue3 = fresh.chartValue3;
    chart->chartFlag3 = fresh.chartFlag3;
    chart->chartValue4 = fresh.chartValue4;
    chart->objectRef1 = nullptr;
    chart->objectRef2 = nullptr;
    chart->count1 = fresh.count1;
    chart->count2 = fresh.count2;
    chart->emptyBoxFlag = fresh.emptyBoxFlag;
    chart->flagA = fresh.flagA;
    chart->flagB = fresh.flagB;
    chart->ratio = fresh.ratio;
    chart->chartFlag4 = fresh.chartFlag4;
    // Eleven bits are added; the two object references share one and so do the two counts. The
    // empty box flag, the flags A and B, the ratio and the fourth chart flag are the values left
    // without a bit.
    chart->mask |=
        CChartStyle::kMaskChartSwitch | CChartStyle::kMaskChartFlag2 |
        CChartStyle::kMaskChartValue1 | CChartStyle::kMaskChartValue2 | CChartStyle::kMaskBoxCode |
        CChartStyle::kMaskColors | CChartStyle::kMaskChartValue3 | CChartStyle::kMaskChartFlag3 |
        CChartStyle::kMaskChartValue4 | CChartStyle::kMaskObjectRefs | CChartStyle::kMaskCounts;
    return true;
}

bool InitIndexItemStyle(XStyleDefaultsSource* project, XProperty& property)
{
    auto* item = RecordOf<CIndexItemStyle>(property);
    if (!item) {
        return false;
    }
    const XPtr<XObj> picture = DefaultPicture(project);
    item->indexItemValue = 0;
    // Both rows take the same picture with the fill kind none, so an item adds no fill of its own
    // to begin with.
    ResetBackground(item->itemBackground1, CBackgroundValue::kNone, picture);
    ResetBackground(item->itemBackground2, CBackgroundValue::kNone, picture);
    item->indexItemFlag = 0;
    item->mask |= CIndexItemStyle::kAllFieldsMask;
    return true;
}

// White and light grey rows with grid lines.
bool InitIndexStyle(XStyleDefaultsSource* project, XProperty& property)
{
    auto* index = RecordOf<CIndexStyle>(property);
    if (!index) {
        return false;
    }
    const XPtr<XObj> picture = DefaultPicture(project);
    ResetBackground(index->rowBackground1, CBackgroundValue::kSimpleColor, picture);
    // The colour has to be written after the reset, which would otherwise replace it. The same
    // order holds for the second row.
    index->rowBackground1.color = kWhite;
    ResetBackground(index->rowBackground2, CBackgroundValue::kSimpleColor, picture);
    // 0xFAFAFA is 250 in each channel against 255 for white, so the two rows differ only slightly.
    index->rowBackground2.color = kIndexSecondRowColor;
    index->gridLines = 1;
    index->mask |= CIndexStyle::kAllFieldsMask;
    return true;
}

bool InitConstantStyle(XStyleDefaultsSource*, XProperty& property)
{
    auto* constant = RecordOf<CConstantStyle>(property);
    if (!constant) {
        return false;
    }
    constant->constantName = EmptyText();
    // This is an assignment, so bits from earlier use are dropped. Together with the line further
    // down, the mask ends up with exactly the name and the kind.
    constant->mask = CConstantStyle::kMaskConstantName;
    constant->constantKind = 0;
    constant->mask |= CConstantStyle::kMaskConstantKind;
    return true;
}

// Counts and sizes of a table that has no rows or columns yet; the option stays unset.
bool InitDrawingTableStyle(XStyleDefaultsSource*, XProperty& property)
{
    auto* table = RecordOf<CDrawingTableStyle>(property);
    if (!table) {
        return false;
    }
    table->columnCount = 0;
    // The array has to agree with the count of 0 above; a width left over from before would belong
    // to no column. The rows below follow the same rule.
    table->columnWidths = EmptyNumberArray();
    // Assigned and not added, which is what leaves the option unset even if the property had its
    // bit before.
    table->mask = CDrawingTableStyle::kMaskColumnCount | CDrawingTableStyle::kMaskColumnWidths;
    table->rowCount = 0;
    table->rowHeights = EmptyNumberArray();
    table->mask |= CDrawingTableStyle::kMaskRowCount | CDrawingTableStyle::kMaskRowHeights;
    return true;
}

// A text cell without text. Its mask carries one bit beyond the record's fields, which copies
// of the record keep.
constexpr uint32_t kDrawingTableItemDefaultsMask = 0x1F;

bool InitDrawingTableItemStyle(XStyleDefaultsSource*, XProperty& property)
{
    auto* cell = RecordOf<CDrawingTableItemStyle>(property);
    if (!cell) {
        return false;
    }
    cell->contentKind = CDrawingTableItemStyle::kContentText;
    cell->text = EmptyText();
    cell->fieldDef = nullptr;
    // No picture is passed, even when a project could give one, so a new cell holds no reference
    // to the default picture.
    ResetBackground(cell->background, CBackgroundValue::kNone, nullptr);
    // 0x1F is bits 0 to 4. The assignment drops whatever other bits the property had.
    cell->mask = kDrawingTableItemDefaultsMask;
    return true;
}

bool InitDrawingLegendItemStyle(XStyleDefaultsSource*, XProperty& property)
{
    auto* item = RecordOf<CDrawingLegendItemStyle>(property);
    if (!item) {
        return false;
    }
    item->itemValue = 0;
    item->clampingItem = nullptr;
    // Assigned, so the mask is exactly the record's own fields, whatever it held before.
    item->mask = CDrawingLegendItemStyle::kAllFieldsMask;
    return true;
}

// One box row in one column, inside margins of two points; the first layout setting keeps
// the record's own value.
bool InitL6BoxLayoutStyle(XStyleDefaultsSource*, XProperty& property)
{
    auto* layout = RecordOf<CL6BoxLayoutStyle>(property);
    if (!layout) {
        return false;
    }
    // The margin constant is borrowed from the older box layout, so a change there moves the
    // margins of both layouts.
    layout->leftMargin = CLSBoxLayoutStyle::kDefaultMargin;
    layout->topMargin = CLSBoxLayoutStyle::kDefaultMargin;
    layout->rightMargin = CLSBoxLayoutStyle::kDefaultMargin;
    layout->bottomMargin = CLSBoxLayoutStyle::kDefaultMargin;
    layout->headerRowCount = 0;
    layout->footerRowCount = 0;
    layout->rowCount = 1;
    layout->columnCount = 1;
    layout->columnSizing = kDefaultColumnSizing;
    // There is one column but no width in the list, so nothing is fixed about how wide that column
    // is.
    layout->columnWidths = EmptyNumberArray();
    layout->layoutSetting2 = CL6BoxLayoutStyle::kDefaultLayoutSetting2;
    // Marks every field, including the first layout setting that is not written above. That
    // setting therefore counts as set with whatever value the record holds.
    layout->mask = CL6BoxLayoutStyle::kAllFieldsMask;
    return true;
}

bool InitL6CellStyle(XStyleDefaultsSource*, XProperty& property)
{
    auto* cell = RecordOf<CL6CellStyle>(property);
    if (!cell) {
        return false;
    }
    cell->itemCount = 0;
    // Both extents are 1, the size of a single grid place, while the count of items starts at 0.
    // An extent of 0 would leave the cell without any place.
    cell->firstExtent = 1;
    cell->secondExtent = 1;
    cell->mask = CL6CellStyle::kAllFieldsMask;
    return true;
}

bool InitL6ItemStyle(XStyleDefaultsSource* project, XProperty& property)
{
    auto* item = RecordOf<CL6ItemStyle>(property);
    if (!item) {
        return false;
    }
    item->itemFlags = 0;
    // Holds the project's default picture, or null without a project. The full mask below marks it
    // as set in either case.
    item->itemFormat = DefaultPicture(project);
    item->itemObject1 = nullptr;
    item->itemObject2 = nullptr;
    item->mask = CL6ItemStyle::kAllFieldsMask;
    return true;
}

// A position of the box content layout uses a layout of its own, copied from the project's
// default layout; the second layout is left to the chart.
bool InitL6PosStyle(XStyleDefaultsSource* project, XProperty& property)
{
    auto* position = RecordOf<CL6PosStyle>(property);
    if (!position) {
        return false;
    }
    // Cleared before the layout is asked for, so that the early return below leaves a property
    // with no field set.
    position->mask = 0;
    XPtr<ywxl6::ILSBoxLayout> layout = project ? project->MakeDefaultPositionLayout() : nullptr;
    if (!layout) {
        return false;
    }
    position->boxLayout = layout;
    // The null pointer is marked as set below, so the missing second layout is a stated value and
    // not a gap.
    position->ownBoxLayout = nullptr;
    position->mask |= CL6PosStyle::kMaskBoxLayout | CL6PosStyle::kMaskOwnBoxLayout;
    return true;
}

bool InitSplitStyle(XStyleDefaultsSource*, XProperty& property)
{
    auto* split = RecordOf<CSplitStyle>(property);
    if (!split) {
        return false;
    }
    split->splitKind = CSplitStyle::kSplitNone;
    // The value has no type as long as no split is chosen, and the field definition is dropped
    // with it.
    split->splitValue = XVariant();
    split->splitFieldDef = nullptr;
    split->splitOption = kNoSplitOption;
    split->mask |= CSplitStyle::kAllFieldsMask;
    return true;
}

bool InitFormula6(XStyleDefaultsSource*, XProperty& property)
{
    auto* formula = RecordOf<CFormula6>(property);
    if (!formula) {
        return false;
    }
    formula->option1 = kDefaultFormulaOption1;
    formula->option2 = 0;
    formula->flagA = 0;
    formula->flagB = kDefaultFormulaFlagB;
    formula->flagC = 0;
    formula->exprKind = 0;
    formula->expression = nullptr;
    formula->listKind = 0;
    formula->listCount = 0;
    // The list must be emptied along with the count of 0 above, or the two would disagree.
    formula->entries.clear();
    // Lower and upper bound sit in one pair here, in that order. They are the same limits that
    // InitFormulaStyle writes to two separate members.
    formula->range = CPairD{kLowestDouble, kHighestDouble};
    formula->pairLow = 0;
    formula->pairHigh = 0;
    formula->maps = nullptr;
    formula->mask |= CFormula6::kAllFieldsMask;
    return true;
}

// The standard picture area, filled without keeping the picture's proportions, centred.
bool InitPictureStyle(XStyleDefaultsSource*, XProperty& property)
{
    auto* picture = RecordOf<CPictureStyle>(property);
    if (!picture) {
        return false;
    }
    // The target size set below applies as it stands: automatic sizing is off, and the proportions
    // of the picture do not restrict it.
    picture->SetNoAspectRatio(true);
    picture->SetAutoSize(false);
    picture->SetAlign(kPictureAlignCenter);
    picture->targetSize = kStandardPictureSize;
    picture->mask |= CPictureStyle::kMaskNoAspectRatio | CPictureStyle::kMaskAutoSize |
                     CPictureStyle::kMaskAlign | CPictureStyle::kMaskTargetSize;
    return true;
}

bool InitSummaryStyle(XStyleDefaultsSource*, XProperty& property)
{
    auto* summary = RecordOf<CSummaryStyle>(property);
    if (!summary) {
        return false;
    }
    // The flag starts as on, and only its bit is added; other fields of the record stay as they
    // were.
    summary->summaryFlag = 1;
    summary->mask |= CSummaryStyle::kMaskSummaryFlag;
    return true;
}

bool InitSummaryItemStyle(XStyleDefaultsSource*, XProperty& property)
{
    auto* item = RecordOf<CSummaryItemStyle>(property);
    if (!item) {
        return false;
    }
    // Null is passed on purpose in place of the project's picture, unlike for index items, so the
    // result does not depend on the project.
    ResetBackground(item->background1, CBackgroundValue::kNone, nullptr);
    ResetBackground(item->background2, CBackgroundValue::kNone, nullptr);
    item->itemFlag = 0;
    item->caption = EmptyText();
    item->mask |= CSummaryItemStyle::kAllFieldsMask;
    return true;
}

bool InitLineLabelStyle(XStyleDefaultsSource*, XProperty& property)
{
    auto* label = RecordOf<CLineLabelStyle>(property);
    if (!label) {
        return false;
    }
    // The flag and the text are reset together, so that no old text remains behind a line marked
    // as having no label.
    label->hasLabel = 0;
    label->labelText.clear();
    label->mask |= CLineLabelStyle::kAllFieldsMask;
    return true;
}

bool InitIncrementStyle(XStyleDefaultsSource*, XProperty& property)
{
    auto* increment = RecordOf<CIncrementStyle>(property);
    if (!increment) {
        return false;
    }
    increment->incrementFlags = 0;
    increment->incrementStart = 0;
    // With these values the numbers run 0, 1, 2 and so on up to 2147483647. A step of 0 would
    // never move on from the start.
    increment->incrementStep = kDefaultIncrementStep;
    increment->incrementLimit = kDefaultIncrementLimit;
    increment->mask = CIncrementStyle::kAllFieldsMask;
    return true;
}

bool InitStagingAreaItemStyle(XStyleDefaultsSource*, XProperty& property)
{
    auto* item = RecordOf<CStagingAreaItemStyle>(property);
    if (!item) {
        return false;
    }
    item->stagingValue1 = 0;
    item->stagingValue2 = 0;
    item->mask = CStagingAreaItemStyle::kAllFieldsMask;
    return true;
}

// Ties a property kind to the function that gives it its defaults. Several kinds may name the same
// function.
struct CDefaultsEntry {
    int kind;
    StyleDefaultsInitialiser initialiser;
};

// Each kind stands here once, and a new kind needs a row as well as a function. InitTextStyle
// serves six kinds, InitShadowStyle three and InitGenericShadowStyle two. A function shared in
// this way must suit every kind listed with it, so check all its rows before changing it.
constexpr CDefaultsEntry kDefaultsTable[] = {
    {kPropBoxStyle, InitBoxStyle},
    {kPropBoxShadow, InitShadowStyle},
    {kPropLineStyle, InitLineStyle},
    {kPropLineShadow, InitShadowStyle},
    {kPropTextStyle, InitTextStyle},
    {kPropTextShadow, InitShadowStyle},
    {kPropImageStyle, InitImageStyle},
    {kPropSubChartStyle, InitSubChartStyle},
    {kPropSubTitleStyle, InitSubTitleStyle},
    {kPropDrawingStyle, InitDrawingStyle},
    {kPropFieldDefStyle, InitFieldDefStyle},
    {kPropDateTimeFormat, InitDateTimeStyle},
    {kPropAmountFormat, InitAmountStyle},
    {kPropMoneyFormat, InitMoneyStyle},
    {kPropFieldValStyle, InitFieldValStyle},
    {kPropNameFormat, InitNameStyle},
    {kPropBranchStyle, InitBranchLayout},
    {kPropBranchSpacing, InitSpacingStyle},
    {kPropPositionLayout, InitPosLayout},
    {kPropLSBoxLayoutStyle, InitLSBoxLayoutStyle},
    {kPropItemLineStyle1, InitFirstItemLineStyle},
    {kPropItemLineStyle2, InitSecondItemLineStyle},
    {kPropLSItemStyle, InitLSItemStyle},
    {kPropProjectStyle, InitProjectStyle},
    {kPropL5PositionStyle, InitL5PosStyle},
    {kPropGroupLayout, InitGroupLayout},
    {kPropDesignItemStyle, InitDesignItemStyle},
    {kPropFormulaStyle, InitFormulaStyle},
    {kPropTextStyle2, InitTextStyle},
    {kPropProfileItemStyle, InitProfileItemStyle},
    {kPropProfileStyle, InitProfileStyle},
    {kPropExpGroupStyle, InitExpGroupStyle},
    {kPropPictureImage, InitPictureImage},
    {kPropAuxLineStyle, InitAuxLineStyle},
    {kPropRepGroupStyle, InitRepGroupStyle},
    {kPropReportTextStyle1, InitTextStyle},
    {kPropReportTextStyle2, InitTextStyle},
    {kPropReportTextStyle3, InitTextStyle},
    {kPropReportTextStyle4, InitTextStyle},
    {kPropReportStyle, InitReportStyle},
    {kPropChartStyle, InitChartStyle},
    {kPropIndexItemStyle, InitIndexItemStyle},
    {kPropIndexStyle, InitIndexStyle},
    {kPropConstantStyle, InitConstantStyle},
    {kPropDrawingTableStyle, InitDrawingTableStyle},
    {kPropDrawingTableItemStyle, InitDrawingTableItemStyle},
    {kPropDrawingLegendItemStyle, InitDrawingLegendItemStyle},
    {kPropL6BoxLayoutStyle, InitL6BoxLayoutStyle},
    {kPropL6CellStyle, InitL6CellStyle},
    {kPropL6ItemStyle, InitL6ItemStyle},
    {kPropL6PositionStyle, InitL6PosStyle},
    {kPropSplitStyle, InitSplitStyle},
    {kPropFormula6, InitFormula6},
    {kPropPictureStyle, InitPictureStyle},
    {kPropPictureShadow, InitGenericShadowStyle},
    {kPropTextShadow2, InitGenericShadowStyle},
    {kPropSummaryStyle, InitSummaryStyle},
    {kPropSummaryItemStyle, InitSummaryItemStyle},
    {kPropLineLabelStyle, InitLineLabelStyle},
    {kPropIncrementStyle, InitIncrementStyle},
    {kPropStagingAreaItemStyle, InitStagingAreaItemStyle},
};

}  // namespace

// Has to run before anyone asks for the defaults of these kinds, as this loop is what hands the
// functions of the table to the registry. It enters kind and function only and fills no property
// itself.
void RegisterStyleDefaults()
{
    for (const auto& entry : kDefaultsTable) {
        EnterStyleDefaults(entry.kind, entry.initialiser);
    }
}

}  // namespace ywx
