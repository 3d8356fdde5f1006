/*
 * Translates between the fields of a chart and the style records through which they are read and
 * set. GetStyle takes the request from the mask of the record, with 0 meaning every field, fills
 * what it can and leaves a mask of what it filled. SetStyle goes the other way, and its chart and
 * split branches write only the fields whose mask bit is set. Text and shadow values lie in
 * separate font, format and shadow records, most other values in plain members changed through
 * SetPropertyById. GiveDefaults feeds default records through the same SetStyle path.
 */
#include <QByteArray>

#include "core/CDataCached.h"
#include "core/XStyleDefaultsSource.h"
#include "definitions/StyleDefaultsRegistry.h"
#include "entities/XChSubChart.h"
#include "expressions/CExpression.h"
#include "model/CChart.h"
#include "model/ModelSupport.h"
#include "styles/CBoxStyle.h"
#include "styles/CChartStyle.h"
#include "styles/CLogFont.h"
#include "styles/CShadow.h"
#include "styles/CShadowStyle.h"
#include "styles/CSplitStyle.h"
#include "styles/CSubChartStyle.h"
#include "styles/CTextFmt.h"
#include "styles/CTextStyle.h"
#include "styles/XPropT.h"

namespace ywx {

namespace {

// Fields the chart reports for a chart style: all but the computed split switch.
constexpr uint32_t kChartStyleReported = 0x17FFE;
// The second text style reports every text field except word wrap.
constexpr uint32_t kSecondTextReported = CTextStyle::kAllFieldsMask & ~CTextStyle::kMaskWordWrap;
// Split modes of a reference group that split the chart.
constexpr int32_t kSplittingModes = 0x6;
// Project mode under which a shown sub-chart answers its own background, and the mode under
// which sub-charts take a new page setting.
constexpr int32_t kModeOwnValues = 2;
constexpr int32_t kModePlain = 0;
// The colour an automatic background reports.
constexpr COLORREF kWhite = 0xFFFFFF;
// The sub-chart fields that follow a change of value116, and their flag word.
constexpr uint32_t kSubChartFollowFields = 0x3;
// The font of the second text block of a new chart.
constexpr int32_t kSecondTextHeight = -8;
constexpr uint32_t kLowWordMask = 0xFFFFFFFF;
constexpr int kHighWordShift = 32;
constexpr uint8_t kBit0 = 0x1;
constexpr uint8_t kBit1 = 0x2;

XStyleDefaultsSource* DefaultsOf(CDataUnknown* object)
{
    CDataFactory* factory = object ? object->GetDataFactory() : nullptr;
    return factory ? dynamic_cast<XStyleDefaultsSource*>(factory->GetOwnerInterface()) : nullptr;
}

// A reference that is null or is no data object becomes kTypeNone, so clearing a field reference
// uses the same property write as setting one.
int32_t DataIdOf(XObj* object)
{
    CDataUnknown* data = object ? object->AsDataObject() : nullptr;
    return data ? data->GetId() : kTypeNone;
}

// Copies the values of a shared record into the property, for the fields of the mask; answers
// the fields filled.
uint32_t FillFromRecord(CDataUnknown* record, XProperty& property, uint32_t fields)
{
    if (!record || fields == 0) {
        return 0;
    }
    // The mask serves as the request and then as the answer, and whatever it held before is lost.
    // A caller that fills from two records must therefore collect the results itself, as
    // GetTextFields does.
    property.SetMask(fields);
    XVariant target = XVariant::InitObject(&property);
    const bool filled = record->GetName(target);
    target.Clear();
    // Bits outside the request are cut off, and a failed read counts as no fields.
    return filled ? property.GetMask() & fields : 0;
}

}  // namespace

// This getter and the four after it differ only in record type and property id; the work is left
// to GetRecordStyle.
bool CChart::GetChartStyle(CChartStyle& record)
{
    return GetRecordStyle(record, kPropChartStyle, 0);
}

bool CChart::GetSplitStyle(CSplitStyle& record)
{
    return GetRecordStyle(record, kPropSplitStyle, 0);
}

bool CChart::GetSecondTextShadow(CShadowStyle& record)
{
    return GetRecordStyle(record, kPropTextShadow2, 0);
}

bool CChart::GetSecondTextStyle(CTextStyle& record)
{
    return GetRecordStyle(record, kPropTextStyle2, 0);
}

bool CChart::GetTextStyle(CTextStyle& record)
{
    return GetRecordStyle(record, kPropTextStyle, 0);
}

// False means the wrong record type only. A chart without font or format still gives true, with
// those fields missing from the mask.
bool CChart::GetTextFields(XProperty& property, uint32_t requested, CDataUnknown* font,
                           CDataUnknown* format)
{
    if (!dynamic_cast<XPropT<CTextStyle>*>(&property)) {
        return false;
    }
    // Font fields and format fields come from different records. Each fill overwrites the mask, so
    // the sum is kept in filled and written back last: if one record gave 0x1 and the other 0x10,
    // the mask would end as 0x11.
    uint32_t filled = FillFromRecord(font, property, requested & CLogFont::kRecordBits);
    filled |= FillFromRecord(format, property, requested & CTextFmt::kRecordBits);
    property.SetMask(filled);
    return true;
}

bool CChart::GetStyle(XProperty& property, uint8_t /*flag*/)
{
    const int kind = property.GetPropId();
    // Saved before the mask is cleared, since from there on the mask tells what was filled.
    const uint32_t asked = property.GetMask();
    property.SetMask(0);
    property.ClearFieldMask(property.GetMarkedMask());
    switch (kind) {
        case kPropTextStyle:
            return GetTextFields(property, asked ? asked : CTextStyle::kAllFieldsMask,
                                 m_textFont.Get(), m_textFormat.Get());
        case kPropTextStyle2:
            if (!GetTextFields(property, asked ? asked : CTextStyle::kAllFieldsMask,
                               m_secondTextFont.Get(), m_secondTextFormat.Get())) {
                return false;
            }
            // The reported fields are set outright, with word wrap left out, however many of them
            // the two records filled.
            property.ClearFieldMask(property.GetMarkedMask());
            property.OrFieldMask(kSecondTextReported);
            return true;
        case kPropTextShadow2: {
            if (!dynamic_cast<XPropT<CShadowStyle>*>(&property)) {
                return false;
            }
            // The request is narrowed to what a shared shadow record holds. With no such record
            // the mask ends as 0 and the answer is still true.
            const uint32_t fields =
                (asked ? asked : CShadowStyle::kAllFieldsMask) & CShadow::kRecordBits;
            property.SetMask(FillFromRecord(m_secondTextShadow.Get(), property, fields));
            return true;
        }
        case kPropChartStyle:
            return GetChartStyleFields(property, asked ? asked : CChartStyle::kAllFieldsMask);
        case kPropSplitStyle:
            return GetSplitStyleFields(property, asked ? asked : CSplitStyle::kAllFieldsMask);
        default:
            return false;
    }
}

bool CChart::GetChartStyleFields(XProperty& property, uint32_t requested)
{
    auto* typed = dynamic_cast<XPropT<CChartStyle>*>(&property);
    if (!typed) {
        return false;
    }
    CChartStyle& style = typed->GetRecord();
    uint32_t mask = 0;
    // Tests a field and notes it in one step, so the final mask holds exactly the requested fields
    // that are written below.
    const auto wants = [&](uint32_t bit) {
        if ((requested & bit) == 0) {
            return false;
        }
        mask |= bit;
        return true;
    };
    if (wants(CChartStyle::kMaskChartFlag2)) {
        style.chartFlag2 = (m_flags & kFlagDesignGuard) != 0 ? 1 : 0;
    }
    if (wants(CChartStyle::kMaskChartSwitch)) {
        // Computed on each read from the reference group; SetChartStyleFields has no branch for
        // it. Mode 1 gives 1 & 6 = 0 and no split, mode 2 gives 2 and a split; without a group the
        // switch is 0.
        style.chartSwitch =
            m_refGroup && (ReadExpGroupSplitMode(m_refGroup.Get()) & kSplittingModes) != 0 ? 1 : 0;
    }
    if (wants(CChartStyle::kMaskChartValue1)) {
        style.chartValue1 = m_value116;
    }
    if (wants(CChartStyle::kMaskChartValue2)) {
        style.chartValue2 = m_value132;
    }
    if (wants(CChartStyle::kMaskBoxCode)) {
        style.boxCode = m_value212;
    }
    if (wants(CChartStyle::kMaskColors)) {
        // An automatic background has no colours of its own: white and 0 are set first, so both
        // are filled on every path, and a shown sub-chart may then replace them.
        if (m_background == kAutomaticBackground) {
            style.noColors = 1;
            style.color1 = kWhite;
            style.color2 = 0;
            XPtr<XChSubChart> shown;
            if (GetFirstShownSubChart(shown)) {
                // The shown sub-chart answers its own background outside the page modes.
                {
                    ProjectModeScope mode(this, kModeOwnValues);
                }
                XPropAuto<CPropT<CBoxStyle, kPropBoxStyle>> box(CBoxStyle::kMaskBackground |
                                                                CBoxStyle::kMaskLineColor);
                CDataUnknown* data = shown->AsDataObject();
                if (data && data->GetStyle(box, 0)) {
                    // Each colour is taken only if the sub-chart filled it, and a background
                    // without colour counts as white.
                    if (box.mask & CBoxStyle::kMaskBackground) {
                        style.color1 =
                            box.background.color == kNoColor ? kWhite : box.background.color;
                    }
                    if (box.mask & CBoxStyle::kMaskLineColor) {
                        style.color2 = box.lineColor;
                    }
                }
            }
        } else {
            style.noColors = 0;
            // Both colours share one 64-bit value, the first in the low half: 0x000000FF00FFFFFF
            // gives color1 0x00FFFFFF and color2 0x000000FF.
            style.color1 = static_cast<COLORREF>(m_background & kLowWordMask);
            style.color2 = static_cast<COLORREF>(m_background >> kHighWordShift);
        }
    }
    if (wants(CChartStyle::kMaskChartValue3)) {
        // The byte is read as signed, so 255 comes out as -1; SetChartStyleFields casts it back to
        // the same byte.
        style.chartValue3 = static_cast<int8_t>(m_value288);
    }
    if (wants(CChartStyle::kMaskChartFlag3)) {
        style.chartFlag3 = m_flags304 & kBit0;
    }
    if (wants(CChartStyle::kMaskChartValue4)) {
        style.chartValue4 = static_cast<int8_t>(m_secondTextMode);
    }
    if (wants(CChartStyle::kMaskObjectRefs)) {
        style.objectRef1 = XPtr<XObj>(m_secondTextField1.Root());
        style.objectRef2 = XPtr<XObj>(m_secondTextField2.Root());
    }
    if (wants(CChartStyle::kMaskCounts)) {
        style.count1 = m_value450;
        style.count2 = m_value466;
    }
    if (wants(CChartStyle::kMaskEmptyBoxFlag)) {
        style.emptyBoxFlag = m_flags480 & kBit0;
    }
    if (wants(CChartStyle::kMaskFlagsAndRatio)) {
        // Bit 0 and bit 1 are reported as separate switches: a stored 2 gives flagA 0 and flagB 1.
        style.flagA = m_flags496 & kBit0;
        style.flagB = (m_flags496 & kBit1) != 0 ? 1 : 0;
        style.ratio = m_value520;
    }
    if (wants(CChartStyle::kMaskChartValue5)) {
        style.chartValue5 = m_value530;
    }
    if (wants(CChartStyle::kMaskChartFlag4)) {
        style.chartFlag4 = m_flag560 != 0 ? 1 : 0;
    }
    if (wants(CChartStyle::kMaskChartData)) {
        style.chartData = m_buffer577;
    }
    style.mask = mask;
    // The reported set is the same whatever was requested; style.mask says which values are
    // filled.
    property.OrFieldMask(kChartStyleReported);
    return true;
}

bool CChart::GetSplitStyleFields(XProperty& property, uint32_t requested)
{
    auto* typed = dynamic_cast<XPropT<CSplitStyle>*>(&property);
    if (!typed) {
        return false;
    }
    CSplitStyle& style = typed->GetRecord();
    uint32_t mask = 0;
    if (requested & CSplitStyle::kMaskSplitKind) {
        style.splitKind = m_splitKind;
        mask |= CSplitStyle::kMaskSplitKind;
    }
    if (requested & CSplitStyle::kMaskSplitValue) {
        if (CExpression* expression = SplitExpression()) {
            // The caller gets its own expression, never the chart's.
            style.splitValue = XVariant::InitObject(expression->Clone().Get());
        } else {
            style.splitValue = m_splitValue;
        }
        mask |= CSplitStyle::kMaskSplitValue;
    }
    if (requested & CSplitStyle::kMaskSplitFieldDef) {
        style.splitFieldDef = XPtr<XObj>(m_splitField.Root());
        mask |= CSplitStyle::kMaskSplitFieldDef;
    }
    if (requested & CSplitStyle::kMaskSplitOption) {
        style.splitOption = m_splitInt;
        mask |= CSplitStyle::kMaskSplitOption;
    }
    style.mask = mask;
    property.OrFieldMask(CSplitStyle::kAllFieldsMask);
    return true;
}

// A text style is stored as two records, so the same property is handed over twice, each time with
// the bits of the record concerned. Property ids not listed are ignored.
void CChart::SetStyle(XProperty& property)
{
    switch (property.GetPropId()) {
        case kPropTextStyle:
            SetInternedProperty(&property, m_textFont.Get(), kChartPropTextFont, kTypeLogFont,
                                CLogFont::kRecordBits);
            SetInternedProperty(&property, m_textFormat.Get(), kChartPropTextFormat, kTypeTextFmt,
                                CTextFmt::kRecordBits);
            return;
        case kPropTextStyle2:
            SetInternedProperty(&property, m_secondTextFont.Get(), kChartPropSecondTextFont,
                                kTypeLogFont, CLogFont::kRecordBits);
            SetInternedProperty(&property, m_secondTextFormat.Get(), kChartPropSecondTextFormat,
                                kTypeTextFmt, CTextFmt::kRecordBits);
            return;
        case kPropTextShadow2:
            SetInternedProperty(&property, m_secondTextShadow.Get(), kChartPropSecondTextShadow,
                                kTypeShadow, CShadow::kRecordBits);
            return;
        case kPropChartStyle:
            SetChartStyleFields(property);
            return;
        case kPropSplitStyle:
            SetSplitStyleFields(property);
            return;
        default:
            return;
    }
}

// Writes the marked fields one property at a time. Where switches share a stored value with other
// bits, the new value is built from the current one so that those bits survive. A record of
// another type is ignored.
void CChart::SetChartStyleFields(XProperty& property)
{
    auto* typed = dynamic_cast<XPropT<CChartStyle>*>(&property);
    if (!typed) {
        return;
    }
    const CChartStyle& style = typed->GetRecord();
    const uint32_t mask = style.mask;
    if (mask & CChartStyle::kMaskChartFlag2) {
        const int32_t flags = style.chartFlag2
                                  ? (m_flags | static_cast<int32_t>(kFlagDesignGuard))
                                  : (m_flags & ~static_cast<int32_t>(kFlagDesignGuard));
        if (SetPropertyById(kChartPropFlags, &flags, 0) != 0) {
            NotifySelf(kChartChangedFlags);
        }
    }
    // Unlike the other fields this one is compared first, because a change is passed on to the
    // sub-charts; an equal value would repeat that work for nothing.
    if ((mask & CChartStyle::kMaskChartValue1) && style.chartValue1 != m_value116) {
        ProjectModeScope mode(this, kModePlain);
        SetPropertyById(kChartPropValue116, &style.chartValue1, 0);
        XPtr<XProperty> subChartStyle;
        if (CreateProperty(&subChartStyle, kPropSubChartStyle)) {
            // Starts from the defaults for a sub-chart style, then narrows mask and marks to the
            // two follow bits, so that the other defaults are not offered to the sub-charts.
            ApplyStyleDefaults(subChartStyle.Get(), DefaultsOf(this));
            subChartStyle->SetMask(kSubChartFollowFields);
            subChartStyle->ClearFieldMask(subChartStyle->GetMarkedMask());
            subChartStyle->OrFieldMask(kSubChartFollowFields);
            std::vector<XPtr<CDataUnknown>> subCharts;
            for (const auto& [id, subChart] : m_subChartsById) {
                // A held copy, so the loop does not walk the map itself while SetStyle runs on the
                // sub-charts.
                subCharts.emplace_back(subChart);
            }
            for (const XPtr<CDataUnknown>& subChart : subCharts) {
                subChart->SetStyle(subChartStyle.Get());
            }
        }
    }
    if (mask & CChartStyle::kMaskChartValue2) {
        SetPropertyById(kChartPropValue132, &style.chartValue2, 0);
    }
    if (mask & CChartStyle::kMaskBoxCode) {
        SetPropertyById(kChartPropValue212, &style.boxCode, 0);
    }
    if (mask & CChartStyle::kMaskColors) {
        // The second colour is widened before the shift, as moving a 32-bit value by 32 is
        // undefined. A set noColors wins over any colours in the record.
        const uint64_t background =
            style.noColors ? kAutomaticBackground
                           : (static_cast<uint64_t>(style.color2) << kHighWordShift) | style.color1;
        SetPropertyById(kChartPropBackground, &background, 0);
    }
    if (mask & CChartStyle::kMaskChartValue3) {
        const auto value = static_cast<uint8_t>(style.chartValue3);
        SetPropertyById(kChartPropValue288, &value, 0);
    }
    if (mask & CChartStyle::kMaskChartFlag3) {
        // Replaces bit 0 only: a stored 6 with chartFlag3 at 1 becomes 7.
        const auto value = static_cast<uint8_t>((m_flags304 & ~kBit0) | (style.chartFlag3 & kBit0));
        SetPropertyById(kChartPropFlags304, &value, 0);
    }
    if (mask & CChartStyle::kMaskChartValue4) {
        const auto value = static_cast<uint8_t>(style.chartValue4);
        SetPropertyById(kChartPropSecondTextMode, &value, 0);
    }
    if (mask & CChartStyle::kMaskObjectRefs) {
        const int32_t first = DataIdOf(style.objectRef1.Get());
        const int32_t second = DataIdOf(style.objectRef2.Get());
        SetPropertyById(kChartPropSecondTextField1, &first, 0);
        SetPropertyById(kChartPropSecondTextField2, &second, 0);
    }
    if (mask & CChartStyle::kMaskCounts) {
        SetPropertyById(kChartPropValue450, &style.count1, 0);
        SetPropertyById(kChartPropValue466, &style.count2, 0);
    }
    if (mask & CChartStyle::kMaskEmptyBoxFlag) {
        const auto value =
            static_cast<uint8_t>((m_flags480 & ~kBit0) | (style.emptyBoxFlag & kBit0));
        SetPropertyById(kChartPropFlags480, &value, 0);
    }
    if (mask & CChartStyle::kMaskFlagsAndRatio) {
        // Replaces the two low bits together: a stored 7 with flagA 0 and flagB 1 becomes 4 | 0 |
        // 2 = 6. flagA is judged by its bit 0, flagB by being nonzero.
        const auto value = static_cast<uint8_t>((m_flags496 & ~(kBit0 | kBit1)) |
                                                (style.flagA & kBit0) | (style.flagB ? kBit1 : 0));
        SetPropertyById(kChartPropFlags496, &value, 0);
        SetPropertyById(kChartPropValue520, &style.ratio, 0);
    }
    if (mask & CChartStyle::kMaskChartValue5) {
        SetPropertyById(kChartPropValue530, &style.chartValue5, 0);
    }
    if (mask & CChartStyle::kMaskChartFlag4) {
        SetPropertyById(kChartPropFlag560, &style.chartFlag4, 0);
    }
    if (mask & CChartStyle::kMaskChartData) {
        // Data of another kind than bytes is written as null with length 0.
        if (style.chartData.Kind() == kVarBytes) {
            const QByteArray& bytes = style.chartData.Bytes();
            SetPropertyById(kChartPropBuffer577, bytes.constData(),
                            static_cast<int32_t>(bytes.size()));
        } else {
            SetPropertyById(kChartPropBuffer577, nullptr, 0);
        }
    }
}

// The order matters: the kind is written before the value, because the value is checked against
// m_splitKind as it then stands. A record can thus bring a new kind and a matching value in one
// call. A value of another form than the kind asks for is dropped without notice.
void CChart::SetSplitStyleFields(XProperty& property)
{
    auto* typed = dynamic_cast<XPropT<CSplitStyle>*>(&property);
    if (!typed) {
        return;
    }
    const CSplitStyle& style = typed->GetRecord();
    if (style.mask & CSplitStyle::kMaskSplitKind) {
        SetPropertyById(kChartPropSplitKind, &style.splitKind, 0);
    }
    if (style.mask & CSplitStyle::kMaskSplitValue) {
        // The value must have the form of the kind the chart holds now.
        const XVariant& value = style.splitValue;
        switch (m_splitKind) {
            case CSplitStyle::kSplitByInteger:
                if (value.Kind() == kVarInt) {
                    const int32_t integer = value.GetInt();
                    SetPropertyById(kChartPropSplitInt, &integer, 0);
                }
                break;
            case CSplitStyle::kSplitByFieldDef: {
                XObj* object = value.GetObject();
                if (object && object->AsFieldDef()) {
                    const int32_t id = DataIdOf(object);
                    // This field definition is the split value itself; the splitFieldDef member
                    // handled further down goes to a different property.
                    SetPropertyById(kChartPropSplitFieldDef, &id, 0);
                }
                break;
            }
            case CSplitStyle::kSplitByText:
                if (value.Kind() == kVarText) {
                    // The local string keeps the UTF-16 data alive during the call, and the length
                    // counts 16-bit units, not bytes.
                    const QString text = value.Text();
                    SetPropertyById(kChartPropSplitText, text.utf16(),
                                    static_cast<int32_t>(text.size()));
                }
                break;
            case CSplitStyle::kSplitByExpression:
                if (auto* expression = dynamic_cast<CExpression*>(value.GetObject())) {
                    // The expression is passed in serialized form, in a buffer of the size it
                    // states. A size of 0 or less leaves the array empty, and a length of 0 is
                    // written.
                    QByteArray bytes;
                    const int32_t size = expression->GetBufferSize();
                    if (size > 0) {
                        bytes.resize(size);
                        auto* cursor = reinterpret_cast<uint8_t*>(bytes.data());
                        expression->WriteToBuffer(cursor);
                    }
                    SetPropertyById(kChartPropSplitExpression, bytes.constData(),
                                    static_cast<int32_t>(bytes.size()));
                }
                break;
            default:
                break;
        }
    }
    if (style.mask & CSplitStyle::kMaskSplitFieldDef) {
        const int32_t id = DataIdOf(style.splitFieldDef.Get());
        SetPropertyById(kChartPropSplitField, &id, 0);
    }
    if (style.mask & CSplitStyle::kMaskSplitOption) {
        SetPropertyById(kChartPropSplitOption, &style.splitOption, 0);
    }
}

// Sets nothing if the record cannot be made or ApplyStyleDefaults fails, so the chart then keeps
// its current split settings.
void CChart::ApplyDefaultSplitStyle()
{
    XPtr<XProperty> split;
    if (CreateProperty(&split, kPropSplitStyle) &&
        ApplyStyleDefaults(split.Get(), DefaultsOf(this))) {
        SetStyle(*split);
    }
}

// Each of the four records stands alone: when one cannot be made or gets no defaults, it is
// skipped and the others are still tried. The general chart style is not set here.
void CChart::GiveDefaults()
{
    ApplyDefaultSplitStyle();
    XStyleDefaultsSource* defaults = DefaultsOf(this);
    XPtr<XProperty> text;
    if (CreateProperty(&text, kPropTextStyle) && ApplyStyleDefaults(text.Get(), defaults)) {
        SetStyle(*text);
    }
    XPtr<XProperty> secondText;
    if (CreateProperty(&secondText, kPropTextStyle2) &&
        ApplyStyleDefaults(secondText.Get(), defaults)) {
        if (auto* typed = dynamic_cast<XPropT<CTextStyle>*>(secondText.Get())) {
            // Face and height replace whatever the defaults gave. Their bits are added to the mask
            // so that both count as set even if the defaults left them out. In a LOGFONT a height
            // below 0 means character height rather than cell height.
            typed->SetFaceName(u"Tahoma");
            typed->logFont.lfHeight = kSecondTextHeight;
            typed->mask |= CTextStyle::kMaskFaceName | CTextStyle::kMaskHeight;
        }
        SetStyle(*secondText);
    }
    XPtr<XProperty> shadow;
    if (CreateProperty(&shadow, kPropTextShadow2) && ApplyStyleDefaults(shadow.Get(), defaults)) {
        SetStyle(*shadow);
    }
}

}  // namespace ywx
