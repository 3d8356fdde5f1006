/*
 * Holds one title of a sub-chart: a number, a text, and references to a font, a text-format and a
 * shadow record. In the chart-wide project mode, styles and names are read from and written to the
 * chart's sub-chart design under the title's id; otherwise the title's own members serve. Edits
 * through SetPropertyById hand the old and new state to the data factory, then assign, then notify
 * the owner. Setting a text also derives the font and format records from it through the shared
 * rich-text service. Attaching copies the starting look from the design, unless a replay is
 * running.
 */
#include "entities/CSubTitle.h"

#include "core/XRefMapper.h"
#include "definitions/CDesignItem.h"
#include "entities/CDrawing.h"
#include "entities/CSubChart.h"
#include "model/ModelSupport.h"
#include "styles/CShadowStyle.h"
#include "styles/CSubTitleStyle.h"
#include "styles/CTextStyle.h"
#include "styles/EXProperty.h"
#include "styles/PropertyFields.h"
#include "styles/XPropT.h"
#include "text/XRichText.h"

namespace ywx {

namespace {

// Together with kTextFormatFields this splits the ten text style bits 0x3FF without overlap: bits
// 0 and 6 belong to the font record, the other eight to the text-format record. A bit in both
// masks would be stored twice, a bit in neither would be lost.
constexpr uint32_t kFontFields = 0x41;
constexpr uint32_t kTextFormatFields = 0x3BE;
constexpr uint32_t kShadowFields = 0x3F;
// Paragraph-flag bits an empty title reports with its alignment.
constexpr uint8_t kEmptyTitleAlignBits = 0x18;
// Writers below this version cannot resolve field codes in titles; below the next one they
// cannot resolve the refreshed-date code either.
constexpr int32_t kVersionTitleFieldCodes = 0x601F2;
constexpr int32_t kVersionRefreshedCode = 0x600F2;
constexpr int32_t kFieldCodeRefreshed = 15;
constexpr int32_t kFieldCodeSubChartNumber = 16;
constexpr int32_t kPropIds[] = {kPropSubTitleStyle, kPropTextStyle, kPropTextShadow};

// A missing record is written as id 0.
int32_t RecordId(const XPtr<CDataUnknown>& record)
{
    return record ? record->GetId() : 0;
}

int32_t TypeOfRecordProperty(int32_t propertyId)
{
    switch (propertyId) {
        case kSubTitlePropShadow:
            return kTypeShadow;
        case kSubTitlePropFont:
            return kTypeLogFont;
        case kSubTitlePropTextFormat:
            return kTypeTextFmt;
        default:
            return kTypeNone;
    }
}

// The design record the title takes when it joins: (kind, record index) per property.
struct SDesignRecord {
    int32_t kind;
    int index;
};
// The indexes must match the order TakeDesignLook uses: in the text style item record 0 is the
// font and record 1 the text format. Any other property id gets the shadow record.
SDesignRecord DesignRecordOf(int32_t propertyId)
{
    switch (propertyId) {
        case kSubTitlePropFont:
            return {kPropTextStyle, 0};
        case kSubTitlePropTextFormat:
            return {kPropTextStyle, 1};
        default:
            return {kPropTextShadow, 0};
    }
}

// The flag word the design's sub-title style item holds for the title id.
uint32_t DesignTitleFlags(CDataUnknown* object, int32_t titleId)
{
    XPtr<XObj> hold;
    CDesignItem* item = SubChartDesignItem(object, titleId, kPropSubTitleStyle, hold);
    XProperty* held = item ? item->Held() : nullptr;
    // Without a design item or held style the answer is 0, so GetStyle defines no fields and
    // SetStyle ignores a new title value.
    return held ? held->GetMarkedMask() : 0;
}

}  // namespace

bool CSubTitle::Creator(CDataUnknown* owner, int32_t id, XPtr<CDataUnknown>& out)
{
    out = XPtr<CDataUnknown>(new CSubTitle(owner, id));
    return true;
}

CSubTitle::CSubTitle(CDataUnknown* owner, int32_t id) : CDataHolded(owner, id) {}

// Null when the title has no owner or the owner is not a sub-chart.
XChSubChart* CSubTitle::OwningSubChart() const
{
    return dynamic_cast<XChSubChart*>(GetOwner());
}

// The mode is looked up on each call and not cached, so a switch of the project mode takes effect
// at once.
bool CSubTitle::IsChartWide() const
{
    return ProjectModeOf(this) == kModeChartWideLooks;
}

// The notice goes out on the owner, not on the title itself; a title without an owner reports
// nothing.
void CSubTitle::Report()
{
    if (CDataUnknown* owner = GetOwner()) {
        ywx::NotifyChanged(owner, kChangedSubTitle);
    }
}

// ---- Properties ----

int32_t CSubTitle::SetPropertyById(int32_t propertyId, const void* value, int32_t extra)
{
    // The answer is 0 on every path: changes are reported from here, so the caller gets no flags
    // to report. What value points to depends on the id: a double, a record id, or UTF-16 text
    // with its length in extra.
    switch (propertyId) {
        case kSubTitlePropValue: {
            if (!value) {
                return 0;
            }
            const double next = *static_cast<const double*>(value);
            // A nearly equal number leaves no undo entry and sends no notice.
            if (IsNearlyEqual(next, m_value)) {
                return 0;
            }
            if (CDataFactory* factory = GetDataFactory()) {
                // Must run before the assignment, while m_value still holds the old number.
                factory->RecordValueChange(this, propertyId, &m_value, &next, 0, 0);
            }
            m_value = next;
            Report();
            return 0;
        }
        case kSubTitlePropShadow:
            return SetRecord(propertyId, m_shadow, value);
        case kSubTitlePropFont:
            return SetRecord(propertyId, m_font, value);
        case kSubTitlePropTextFormat:
            return SetRecord(propertyId, m_textFormat, value);
        case kSubTitlePropText:
            return SetTextProperty(static_cast<const char16_t*>(value), extra);
        default: {
            const int32_t changed = CDataHolded::SetPropertyById(propertyId, value, extra);
            if (changed) {
                ywx::NotifyChanged(this, static_cast<uint32_t>(changed));
            }
            return 0;
        }
    }
}

int32_t CSubTitle::SetRecord(int32_t propertyId, XPtr<CDataUnknown>& member, const void* value)
{
    XPtr<CDataUnknown> record;
    // A null value skips the lookup and so also ends at the design's record.
    if (value) {
        FindObjectTyped(TypeOfRecordProperty(propertyId), *static_cast<const int32_t*>(value),
                        record);
    }
    if (!record) {
        // An id that names no record (a damaged file) takes the record the title starts with,
        // so that no writer meets an empty reference.
        const SDesignRecord design = DesignRecordOf(propertyId);
        XPtr<XObj> hold;
        if (CDesignItem* item = SubChartDesignItem(this, GetId(), design.kind, hold)) {
            record = XPtr<CDataUnknown>(item->Record(design.index).Get());
        }
    }
    // Compares identity, not content. If the design offers no record either, record is null here
    // and a member that was set gets cleared.
    if (record.Get() == member.Get()) {
        return 0;
    }
    if (CDataFactory* factory = GetDataFactory()) {
        // Has to come before the move below, which replaces the old reference and empties record.
        factory->RecordReferenceChange(this, propertyId, member.Get(), record.Get());
    }
    member = std::move(record);
    Report();
    return 0;
}

int32_t CSubTitle::SetTextProperty(const char16_t* text, int32_t length)
{
    QString next;
    if (text) {
        // A positive length is taken exactly; zero or less reads up to the terminating null. A
        // null text gives an empty title.
        next = length > 0 ? QString::fromUtf16(text, length) : QString::fromUtf16(text);
    }
    if (next != m_text) {
        if (CDataFactory* factory = GetDataFactory()) {
            factory->RecordValueChange(this, kSubTitlePropText, m_text.utf16(), next.utf16(),
                                       static_cast<int32_t>(m_text.size()),
                                       static_cast<int32_t>(next.size()));
        }
        m_text = next;
        Report();
    }
    // Runs even if the text did not change, and only after m_text is set, because DeriveTextStyle
    // reads it. An empty text has no characters to read a format from, so the records stay as they
    // are.
    if (!m_text.isEmpty()) {
        DeriveTextStyle();
    }
    return 0;
}

// Loads the text into the rich-text service on top of the current style, reads back the format of
// the first character, and stores the result in the font and text-format records.
void CSubTitle::DeriveTextStyle()
{
    XRichText& service = DrawingRichText();
    // Mask 0 makes GetTextStyle deliver all fields.
    XPropAuto<CPropT<CTextStyle, kPropTextStyle>> style(0);
    GetTextStyle(style);
    service.SetFormattedText(style, m_text, nullptr);
    CTextStyle read(0);
    QString character;
    if (service.GetCharAt(0, read, character)) {
        // Leaves the edit empty for the next user.
        CTextStyle rest(0);
        service.GetCharAt(static_cast<int>(m_text.size()) + 1, rest, character);
    } else {
        // No first character could be read: the text is loaded again and the format common to the
        // whole of it is used. The mask is reset so that nothing from the failed read remains.
        service.SetFormattedText(style, m_text, nullptr);
        read.mask = 0;
        service.GetCommonFormat(read);
    }
    // Alignment and word wrap are not taken from the text; the title keeps its own.
    read.mask &= ~static_cast<uint32_t>(CTextStyle::kMaskAlign | CTextStyle::kMaskWordWrap);
    // Clearing the bits that read supplies lets FillFrom take those fields from it, while the
    // others keep the title's current values.
    style.mask &= ~read.mask;
    style.FillFrom(read);
    // Both calls get the same style; the field masks decide which part lands in which record.
    SetInternedProperty(&style, m_font.Get(), kSubTitlePropFont, kTypeLogFont, kFontFields);
    SetInternedProperty(&style, m_textFormat.Get(), kSubTitlePropTextFormat, kTypeTextFmt,
                        kTextFormatFields);
}

// ---- Styles ----

bool CSubTitle::GetStyle(XProperty& property, uint8_t flag)
{
    const int kind = property.GetPropId();
    // The text style is left out because it depends on the formatting inside the text as well. It
    // is worked out below, where GetName and GetTextStyle turn to the design themselves.
    if (IsChartWide() && kind != kPropTextStyle) {
        XPtr<XObj> hold;
        if (CDesignItem* item = SubChartDesignItem(this, GetId(), kind, hold)) {
            return item->GetStyle(property, flag);
        }
        property.SetMask(0);
        property.ClearFieldMask(~0U);
        return false;
    }
    if (kind == kPropTextStyle) {
        auto* style = RecordOf<CTextStyle>(property);
        if (!style) {
            property.SetMask(0);
            return false;
        }
        XVariant text;
        GetName(text);
        if (text.Text().isEmpty()) {
            GetTextStyle(*style);
            if (style->mask & CTextStyle::kMaskAlign) {
                // The bits are added to the stored alignment, not put in its place: 0x01 is
                // reported as 0x19.
                style->align |= kEmptyTitleAlignBits;
            }
        } else {
            // The mask is copied before GetCommonFormat writes to style, so stored holds the
            // fields the caller asked for.
            CTextStyle stored(style->mask);
            GetTextStyle(stored);
            XRichText& service = DrawingRichText();
            service.SetFormattedText(stored, text.Text(), nullptr);
            service.GetCommonFormat(*style);
            // Word wrap comes from the stored style, never from the text. FillFrom then also
            // supplies the fields for which the text has no common value.
            style->mask &= ~static_cast<uint32_t>(CTextStyle::kMaskWordWrap);
            style->FillFrom(stored);
        }
        SetDefinedFields(property, CTextStyle::kAllFieldsMask);
        return true;
    }
    // Saved before the masks are cleared below; a mask of 0 asks for all fields.
    uint32_t asked = property.GetMask();
    if (asked == 0) {
        asked = ~0U;
    }
    property.SetMask(0);
    property.ClearFieldMask(~0U);
    switch (kind) {
        case kPropTextShadow:
            if (!RecordOf<CShadowStyle>(property)) {
                return false;
            }
            ExportRecordFields(m_shadow.Get(), property, asked & kShadowFields);
            // The answered mask is the request cut to the shadow fields: 0x47 asked gives 0x07.
            property.SetMask(asked & kShadowFields);
            return true;
        case kPropSubTitleStyle: {
            auto* style = RecordOf<CSubTitleStyle>(property);
            if (!style) {
                return false;
            }
            if (asked & CSubTitleStyle::kMaskTitleValue) {
                style->mask |= CSubTitleStyle::kMaskTitleValue;
                style->titleValue = m_value;
            }
            // Which fields count as defined is decided by the design's flags for this title id,
            // even though the value itself is the title's own.
            SetDefinedFields(property, DesignTitleFlags(this, GetId()));
            return true;
        }
        default:
            return false;
    }
}

void CSubTitle::SetStyle(XProperty& property)
{
    const int kind = property.GetPropId();
    if (IsChartWide()) {
        XPtr<XObj> hold;
        if (CDesignItem* item = SubChartDesignItem(this, GetId(), kind, hold)) {
            // The qualified name calls the base version directly, bypassing any override in the
            // design item. Without an item the style is dropped, and the title's own members stay
            // untouched.
            item->CDataUnknown::SetStyle(&property);
        }
        return;
    }
    switch (kind) {
        case kPropTextStyle:
            SetInternedProperty(&property, m_font.Get(), kSubTitlePropFont, kTypeLogFont,
                                kFontFields);
            SetInternedProperty(&property, m_textFormat.Get(), kSubTitlePropTextFormat,
                                kTypeTextFmt, kTextFormatFields);
            return;
        case kPropTextShadow:
            SetInternedProperty(&property, m_shadow.Get(), kSubTitlePropShadow, kTypeShadow,
                                kShadowFields);
            return;
        case kPropSubTitleStyle: {
            auto* style = RecordOf<CSubTitleStyle>(property);
            // The number is taken only if the incoming style carries it and the design marks the
            // title value for this id.
            if (style && (style->mask & CSubTitleStyle::kMaskTitleValue) &&
                (DesignTitleFlags(this, GetId()) & CSubTitleStyle::kMaskTitleValue)) {
                const double value = style->titleValue;
                // Going through SetPropertyById gives the change its undo entry and notice.
                SetPropertyById(kSubTitlePropValue, &value, 0);
            }
            return;
        }
        default:
            return;
    }
}

bool CSubTitle::GetSubTitleStyle(CSubTitleStyle& style)
{
    return GetRecordStyle(style, kPropSubTitleStyle, 0);
}

// Reads the stored style alone, without the formatting inside the text, which GetStyle adds.
// DeriveTextStyle, GetStyle and ResolvedText rely on this as their base. The answer is true even
// if no field was found; callers must look at the mask.
bool CSubTitle::GetTextStyle(CTextStyle& style)
{
    const uint32_t asked = style.mask ? style.mask : CTextStyle::kAllFieldsMask;
    XPropAuto<CPropT<CTextStyle, kPropTextStyle>> read(asked);
    if (IsChartWide()) {
        XPtr<XObj> hold;
        CDesignItem* item = SubChartDesignItem(this, GetId(), kPropTextStyle, hold);
        if (!item || !item->GetStyle(read, 0)) {
            read.mask = 0;
        }
    } else {
        // The constructor set the asked bits; they are cleared so that they do not pass for fields
        // already read. The font and the text format then fill the same style.
        read.mask = 0;
        ExportRecordFields(m_font.Get(), read, asked);
        ExportRecordFields(m_textFormat.Get(), read, asked);
    }
    style.CopyFrom(read);
    return true;
}

bool CSubTitle::GetTextShadowStyle(CShadowStyle& style)
{
    return GetRecordStyle(style, kPropTextShadow, 0);
}

bool CSubTitle::GetRichTextStyle(CTextStyle& style)
{
    return GetRecordStyle(style, kPropTextStyle, 0);
}

// ---- Text ----

bool CSubTitle::GetName(XVariant& out)
{
    if (IsChartWide()) {
        XPtr<XObj> hold;
        // If the design has no entry for this id, reading falls back to the title's own text,
        // whereas SetName drops the new name in that case.
        if (CDataUnknown* entry = SubChartDesignEntry(this, GetId(), hold)) {
            XVariant name;
            entry->GetName(name);
            QString text;
            name.GetString(text);
            out.SetString(text);
            return true;
        }
    }
    out.SetString(m_text);
    return true;
}

void CSubTitle::SetName(const XVariant& value)
{
    if (IsChartWide()) {
        XPtr<XObj> hold;
        if (CDataUnknown* entry = SubChartDesignEntry(this, GetId(), hold)) {
            entry->SetNameFromValue(value);
        }
        return;
    }
    QString text;
    value.GetString(text);
    SetProperty(kSubTitlePropText, text.utf16(), static_cast<int32_t>(text.size()));
}

void CSubTitle::ResolvedText(XVariant& out, bool useContext, bool rich)
{
    XVariant text;
    GetName(text);
    QString value = text.Text();
    if (!value.isEmpty()) {
        XRichText& service = DrawingRichText();
        XPropAuto<CPropT<CTextStyle, kPropTextStyle>> style(0);
        GetTextStyle(style);
        // The owning sub-chart is the context for field codes in the text; without useContext the
        // service gets none.
        service.SetFormattedText(style, value, useContext ? OwningSubChart() : nullptr);
        if (rich) {
            CTextStyle read(style);
            service.GetRtf(read, value);
        } else {
            service.GetPlainText(value);
        }
    }
    out.SetString(value);
}

void CSubTitle::GetText(XVariant& out, bool useContext)
{
    ResolvedText(out, useContext, true);
}

void CSubTitle::GetPlainText(XVariant& out, bool useContext)
{
    ResolvedText(out, useContext, false);
}

QString CSubTitle::TextForVersion(int32_t version)
{
    // Works on m_text, the title's own text, not on the design's name that GetName may answer.
    if (version >= kVersionTitleFieldCodes || m_text.isEmpty()) {
        return m_text;
    }
    // Older readers cannot resolve these codes: they get the values of the moment of writing.
    XRichText& service = DrawingRichText();
    XPropAuto<CPropT<CTextStyle, kPropTextStyle>> style(0);
    GetTextStyle(style);
    service.SetFormattedText(style, m_text, nullptr);
    XChSubChart* context = OwningSubChart();
    bool replaced = false;
    // Version 0x60100 gets only the sub-chart number expanded, version 0x60000 gets both codes.
    if (version < kVersionRefreshedCode) {
        replaced = service.ExpandFieldCode(kFieldCodeRefreshed, context);
    }
    // The call stands left of the || so that it runs even when the first code was already
    // replaced.
    replaced = service.ExpandFieldCode(kFieldCodeSubChartNumber, context) || replaced;
    CTextStyle read(style);
    QString rtf;
    service.GetRtf(read, rtf);
    // If no code was found the text is returned unchanged, not as the RTF the service would make
    // of it.
    return replaced ? rtf : m_text;
}

// ---- Lifecycle ----

void CSubTitle::TakeDesignLook()
{
    // One hold serves all three lookups, so an item must not be used after the next lookup.
    XPtr<XObj> hold;
    if (CDesignItem* item = SubChartDesignItem(this, GetId(), kPropSubTitleStyle, hold)) {
        // Members are assigned directly, with no undo entry and no notice. The records are shared
        // with the design, not copied, and a missing item leaves its members as they are.
        if (auto* style = RecordOf<CSubTitleStyle>(item->Held())) {
            m_value = style->titleValue;
        }
    }
    if (CDesignItem* item = SubChartDesignItem(this, GetId(), kPropTextStyle, hold)) {
        m_font = XPtr<CDataUnknown>(item->Record(0).Get());
        m_textFormat = XPtr<CDataUnknown>(item->Record(1).Get());
    }
    if (CDesignItem* item = SubChartDesignItem(this, GetId(), kPropTextShadow, hold)) {
        m_shadow = XPtr<CDataUnknown>(item->Record(0).Get());
    }
}

bool CSubTitle::Attach()
{
    // Lives until the function returns, so its work comes after the look is taken and the base
    // class has attached.
    CStructureRecordOnExit record(this);
    // During a replay the design's look must not overwrite the values being restored.
    if (!IsReplayingAny(this)) {
        TakeDesignLook();
    }
    return CDataHolded::Attach();
}

void CSubTitle::unComplete()
{
    CDataHolded::unComplete();
    if (CDataFactory* factory = GetDataFactory()) {
        factory->RecordStructureBefore(this);
    }
}

void CSubTitle::RemapReferences(XRefMapper& mapper)
{
    // After a copy into another project every record must be that project's: a record of the
    // source project would be written under an id the target does not know.
    for (XPtr<CDataUnknown>* record : {&m_font, &m_textFormat, &m_shadow}) {
        if (*record) {
            *record = mapper.MapObject(record->Get());
        }
    }
}

void CSubTitle::WriteReferences(XAction& action)
{
    // These are the records whose ids WriteProperties stores; a record added there must be
    // announced here too.
    for (const XPtr<CDataUnknown>* record : {&m_font, &m_textFormat, &m_shadow}) {
        if (*record) {
            action.OnReference(record->Get());
        }
    }
    CDataHolded::WriteReferences(action);
}

void CSubTitle::WriteProperties(XAction& action)
{
    const int32_t* target = action.GetFormatVersion();
    // Without a target version the current format is written, and field codes stay in the text.
    const int32_t version = target ? *target : kCurrentFormatVersion;
    action.OnProperty(kSubTitlePropValue, &m_value, 0);
    const int32_t font = RecordId(m_font);
    const int32_t format = RecordId(m_textFormat);
    const int32_t shadow = RecordId(m_shadow);
    // The record ids come before the text. When the properties are set again in this order,
    // SetTextProperty finds font and format in place as the base for DeriveTextStyle.
    action.OnProperty(kSubTitlePropFont, &font, 0);
    action.OnProperty(kSubTitlePropTextFormat, &format, 0);
    action.OnProperty(kSubTitlePropShadow, &shadow, 0);
    // Kept in a local because utf16() points into it during the call below.
    const QString text = TextForVersion(version);
    action.OnProperty(kSubTitlePropText, text.utf16(), static_cast<int32_t>(text.size()));
    CDataHolded::WriteProperties(action);
}

// The count is returned even if kinds is null; the array is static and not the caller's to free.
int32_t CSubTitle::GetPropIds(const int32_t** kinds)
{
    if (kinds) {
        *kinds = kPropIds;
    }
    return static_cast<int32_t>(std::size(kPropIds));
}

}  // namespace ywx
