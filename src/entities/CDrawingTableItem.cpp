/*
 * Holds the content and look of one cell in a table drawing: its kind, its text, an optional field
 * definition and references to four format records. SetPropertyById is the entry for single
 * values: it picks a setter that drops an unchanged value, records the old and new one with the
 * data factory, stores it and reports the drawing as changed. SetStyle and GetStyle split and join
 * whole styles over the same values, with masks saying which fields count. The kind must be set
 * before the text and the field definition, because a change of kind clears both.
 */
#include "entities/CDrawingTableItem.h"

#include <cstring>
#include <iterator>

#include "core/CDataCacher.h"
#include "core/CDataFactory.h"
#include "core/XChProject.h"
#include "core/XRefMapper.h"
#include "core/XStyleDefaultsSource.h"
#include "definitions/XChConstant.h"
#include "entities/CDrawing.h"
#include "entities/DrawingContent.h"
#include "model/ModelSupport.h"
#include "styles/CBoxStyle.h"
#include "styles/CDrawingTableItemStyle.h"
#include "styles/CShadowStyle.h"
#include "styles/CTextStyle.h"
#include "styles/EXProperty.h"
#include "styles/XPropT.h"
#include "util/XLocaleInfo.h"

namespace ywx {

namespace {

using S = CDrawingTableItemStyle;

// Field groups of the records a cell keeps.
constexpr uint32_t kFontFields = 0x41;
// The two text masks split a text style between two records without overlap: 0x41 | 0x3BE = 0x3FF,
// bits 0 to 9. A new text field must go into exactly one of them, or SetStyle would write it twice
// or not at all.
constexpr uint32_t kTextFormatFields = 0x3BE;
constexpr uint32_t kShadowFields = 0x3F;
constexpr uint32_t kBackgroundField = CBoxStyle::kMaskBackground;

// The style kinds a cell offers, by its kind.
constexpr int32_t kTextCellKinds[] = {kPropDrawingTableItemStyle, kPropTextStyle, kPropTextShadow};
constexpr int32_t kAmountCellKinds[] = {kPropDrawingTableItemStyle, kPropTextStyle, kPropTextShadow,
                                        kPropAmountFormat};
constexpr int32_t kTableCellKinds[] = {kPropDrawingTableStyle, kPropLineStyle};

// Asks the record for its fields by passing a variant that carries the property, so the answer
// lands in the caller's object. With an empty slot the property stays as it was.
void FillFrom(CDataUnknown* record, XProperty& property)
{
    if (record) {
        XVariant target = XVariant::InitObject(&property);
        record->GetName(target);
    }
}

template <class T>
T LoadValue(const void* value)
{
    T out{};
    std::memcpy(&out, value, sizeof out);
    return out;
}

}  // namespace

CDrawingTableItem::CDrawingTableItem(CDataUnknown* owner, int32_t id) : CDataHolded(owner, id) {}

XPtr<CDrawingTableItem> CDrawingTableItem::Make(CDataUnknown* table, int32_t id)
{
    return XPtr<CDrawingTableItem>(new CDrawingTableItem(table, id));
}

// ---- life ---------------------------------------------------------------------------------

bool CDrawingTableItem::Attach()
{
    // During a replay the defaults are skipped, because they would overwrite what the cell already
    // holds. The slots are filled directly and not through SetPropertyById, so no change record is
    // made for each of them.
    if (!ReplaysChanges(this)) {
        // A new cell takes the look of a new text box.
        m_font = DrawingDefaultRecord(this, kDrawingTextBox, kPropTextStyle, 0);
        // One text box style yields two records: index 0 is the font, index 1 the text format.
        m_textFormat = DrawingDefaultRecord(this, kDrawingTextBox, kPropTextStyle, 1);
        m_textShadow = DrawingDefaultRecord(this, kDrawingTextBox, kPropTextShadow, 0);
        m_background = DrawingDefaultRecord(this, kDrawingTextBox, kPropBoxStyle, 0);
        m_kind = kTableCellText;
    }
    CStructureRecordOnExit record(this);
    return CDataHolded::Attach();
}

// Turns a cell of another kind back to text before it goes, which through SetKind also empties its
// text and field definition. These changes are recorded ahead of the structure record opened
// below. A text cell keeps its text, since SetKind returns at once when the kind is the same.
void CDrawingTableItem::unComplete()
{
    if (!ReplaysChanges(this)) {
        const int32_t text = kTableCellText;
        SetPropertyById(kTableItemPropKind, &text, 0);
    }
    CStructureRecordOnEntry record(this);
    CDataHolded::unComplete();
}

// ---- properties ---------------------------------------------------------------------------

int32_t CDrawingTableItem::SetRecord(XPtr<CDataUnknown>& slot, int32_t propertyId, int32_t typeCode,
                                     int32_t id)
{
    // When the lookup gives no record, the empty reference is stored like any other and the slot
    // is cleared. Comparing first keeps a repeated set from leaving a change record and a report.
    XPtr<CDataUnknown> found = FindFormatRecord(this, typeCode, id);
    if (found == slot) {
        return 0;
    }
    // The factory has to hear of the change while the slot still holds the old record; after the
    // assignment that reference is gone.
    if (CDataFactory* factory = GetDataFactory()) {
        factory->RecordReferenceChange(this, propertyId, slot.Get(), found.Get());
    }
    slot = found;
    ReportDrawingChanged(this);
    return 0;
}

// The clearing goes through SetPropertyById, so a text or field definition that was there gets its
// own change record before the one for the kind. Going from text to amount with the text "Sum"
// records "Sum" to empty first, then kind 0 to 1.
int32_t CDrawingTableItem::SetKind(int32_t kind)
{
    if (kind == m_kind) {
        return 0;
    }
    // Another kind shows something else: the text and the field it had go first.
    const int32_t none = -1;
    SetPropertyById(kTableItemPropFieldDef, &none, 0);
    SetPropertyById(kTableItemPropText, u"", 0);
    if (CDataFactory* factory = GetDataFactory()) {
        factory->RecordValueChange(this, kTableItemPropKind, &m_kind, &kind, 0, 0);
    }
    m_kind = kind;
    ReportDrawingChanged(this);
    return 0;
}

// A positive length gives the number of UTF-16 units to take; zero or less means that the text
// runs to its terminator. A null pointer gives an empty text.
int32_t CDrawingTableItem::SetText(const char16_t* text, int32_t length)
{
    QString value;
    if (text) {
        value = length > 0 ? QString::fromUtf16(text, length) : QString::fromUtf16(text);
    }
    if (value == m_text) {
        return 0;
    }
    if (CDataFactory* factory = GetDataFactory()) {
        factory->RecordValueChange(this, kTableItemPropText, m_text.utf16(), value.utf16(),
                                   static_cast<int32_t>(m_text.size()),
                                   static_cast<int32_t>(value.size()));
    }
    m_text = value;
    ReportDrawingChanged(this);
    return 0;
}

void CDrawingTableItem::SetTextValue(const QString& text)
{
    SetPropertyById(kTableItemPropText, text.utf16(), static_cast<int32_t>(text.size()));
}

// A negative id, a missing factory or an object of another type all end in an empty reference,
// which clears the field definition. SetKind and SetStyle pass -1 for that.
int32_t CDrawingTableItem::SetFieldDef(int32_t id)
{
    XPtr<CDataUnknown> found;
    if (CDataUnknown* project =
            id >= 0 && GetDataFactory() ? GetDataFactory()->GetRootObject() : nullptr) {
        project->FindObject(kTypeFieldDef, id, &found);
    }
    if (found && found->GetTypeCode() != kTypeFieldDef) {
        found.ResetObjectPtr();
    }
    if (found == m_fieldDef) {
        return 0;
    }
    if (CDataFactory* factory = GetDataFactory()) {
        factory->RecordReferenceChange(this, kTableItemPropFieldDef, m_fieldDef.Get(), found.Get());
    }
    m_fieldDef = found;
    ReportDrawingChanged(this);
    return 0;
}

// Text is handled before the null test because a null text pointer is a valid way to empty the
// cell. The other ids need a value to load, so null goes to the base class, as do ids that the
// cell does not handle.
int32_t CDrawingTableItem::SetPropertyById(int32_t propertyId, const void* value, int32_t extra)
{
    if (propertyId == kTableItemPropText) {
        return SetText(static_cast<const char16_t*>(value), extra);
    }
    if (!value) {
        return CDataHolded::SetPropertyById(propertyId, value, extra);
    }
    switch (propertyId) {
        case kTableItemPropFont:
            return SetRecord(m_font, propertyId, kTypeLogFont, LoadValue<int32_t>(value));
        case kTableItemPropTextFormat:
            return SetRecord(m_textFormat, propertyId, kTypeTextFmt, LoadValue<int32_t>(value));
        case kTableItemPropTextShadow:
            return SetRecord(m_textShadow, propertyId, kTypeShadow, LoadValue<int32_t>(value));
        case kTableItemPropBackground:
            return SetRecord(m_background, propertyId, kTypeBckFmt, LoadValue<int32_t>(value));
        case kTableItemPropKind:
            return SetKind(LoadValue<int32_t>(value));
        case kTableItemPropFieldDef:
            return SetFieldDef(LoadValue<int32_t>(value));
        default:
            return CDataHolded::SetPropertyById(propertyId, value, extra);
    }
}

// ---- styles -------------------------------------------------------------------------------

bool CDrawingTableItem::GetStyle(XProperty& property, uint8_t flag)
{
    const uint32_t wanted = property.GetMask() ? property.GetMask() : ~0u;
    switch (property.GetPropId()) {
        case kPropTextStyle:
            property.SetMask(wanted & CTextStyle::kAllFieldsMask);
            FillFrom(m_textFormat.Get(), property);
            FillFrom(m_font.Get(), property);
            return true;
        case kPropTextShadow:
            property.SetMask(wanted & CShadowStyle::kAllFieldsMask);
            FillFrom(m_textShadow.Get(), property);
            return true;
        case kPropDrawingTableItemStyle: {
            S* style = RecordOf<S>(property);
            if (!style) {
                return false;
            }
            // The mask is rebuilt from nothing, so on return it names just the fields that were
            // filled. The background counts only if its record delivers one, while an empty field
            // definition is still marked and comes back as a null pointer.
            style->mask = 0;
            if ((wanted & S::kMaskBackground) && m_background) {
                XPropAuto<CPropT<CBoxStyle, kPropBoxStyle>> box(kBackgroundField);
                FillFrom(m_background.Get(), box);
                if (box.mask & kBackgroundField) {
                    style->background = box.background;
                    style->mask |= S::kMaskBackground;
                }
            }
            if (wanted & S::kMaskContentKind) {
                style->contentKind = m_kind;
                style->mask |= S::kMaskContentKind;
            }
            if (wanted & S::kMaskText) {
                style->text = XVariant::InitString(m_text);
                style->mask |= S::kMaskText;
            }
            if (wanted & S::kMaskFieldDef) {
                style->fieldDef = XPtr<XObj>(m_fieldDef ? m_fieldDef.Root() : nullptr);
                style->mask |= S::kMaskFieldDef;
            }
            return true;
        }
        default:
            return CDataHolded::GetStyle(property, flag);
    }
}

void CDrawingTableItem::SetStyle(XProperty& property)
{
    switch (property.GetPropId()) {
        case kPropTextStyle:
            SetInternedProperty(&property, m_font.Get(), kTableItemPropFont, kTypeLogFont,
                                kFontFields);
            SetInternedProperty(&property, m_textFormat.Get(), kTableItemPropTextFormat,
                                kTypeTextFmt, kTextFormatFields);
            break;
        case kPropTextShadow:
            SetInternedProperty(&property, m_textShadow.Get(), kTableItemPropTextShadow,
                                kTypeShadow, kShadowFields);
            break;
        case kPropDrawingTableItemStyle: {
            const S* style = RecordOf<S>(property);
            if (!style) {
                break;
            }
            if (style->mask & S::kMaskBackground) {
                XPropAuto<CPropT<CBoxStyle, kPropBoxStyle>> box(kBackgroundField);
                box.background = style->background;
                SetInternedProperty(&box, m_background.Get(), kTableItemPropBackground, kTypeBckFmt,
                                    kBackgroundField);
            }
            // The kind comes before the text and the field definition: set later, it would wipe
            // what was just stored. With a mask that has the kind alone, a real change of kind
            // therefore leaves the cell empty.
            if (style->mask & S::kMaskContentKind) {
                SetPropertyById(kTableItemPropKind, &style->contentKind, 0);
            }
            if (style->mask & S::kMaskText) {
                SetTextValue(style->text.Kind() == kVarText ? style->text.Text() : QString());
            }
            if (style->mask & S::kMaskFieldDef) {
                XChFieldDef* field = style->fieldDef ? style->fieldDef->AsFieldDef() : nullptr;
                CDataUnknown* data = field ? style->fieldDef->AsDataObject() : nullptr;
                const int32_t id = data ? data->GetId() : -1;
                SetPropertyById(kTableItemPropFieldDef, &id, 0);
            }
            break;
        }
        default:
            break;
    }
}

// The lists are static, so the caller must not free them. A kind outside the four known ones gives
// a null list and 0. Passing null for kinds just asks for the count.
int32_t CDrawingTableItem::GetPropIds(const int32_t** kinds)
{
    const int32_t* list = nullptr;
    int32_t count = 0;
    switch (m_kind) {
        case kTableCellText:
        case kTableCellOther:
            list = kTextCellKinds;
            count = static_cast<int32_t>(std::size(kTextCellKinds));
            break;
        case kTableCellAmount:
            list = kAmountCellKinds;
            count = static_cast<int32_t>(std::size(kAmountCellKinds));
            break;
        case kTableCellTable:
            list = kTableCellKinds;
            count = static_cast<int32_t>(std::size(kTableCellKinds));
            break;
        default:
            break;
    }
    if (kinds) {
        *kinds = list;
    }
    return count;
}

// ---- the interface ------------------------------------------------------------------------

bool CDrawingTableItem::GetItemStyle(CDrawingTableItemStyle& style)
{
    return GetRecordStyle(style, kPropDrawingTableItemStyle, 0);
}

bool CDrawingTableItem::GetTextShadowStyle(CShadowStyle& style)
{
    return GetRecordStyle(style, kPropTextShadow, 0);
}

bool CDrawingTableItem::GetTextStyle(CTextStyle& style)
{
    return GetRecordStyle(style, kPropTextStyle, 0);
}

void CDrawingTableItem::GetText(XVariant& out, bool resolve)
{
    out.Clear();
    out.SetString(resolve && m_kind == kTableCellText ? ResolvedText() : m_text);
}

namespace {

// A constant's value as a resolved text shows it: texts as they are, numbers and dates the way
// the project writes them.
QString ConstantText(const XVariant& value, XLocaleInfo* locale)
{
    // Without a locale a number is printed with up to 15 significant digits, so 0.1 + 0.2 shows as
    // 0.3, and a date gives an empty string.
    QString text;
    switch (value.Kind()) {
        case kVarText:
            return value.Text();
        case kVarNumber:
            if (locale) {
                locale->FormatAmount(text, value.GetDouble(), nullptr);
            } else {
                text = QString::number(value.GetDouble(), 'g', 15);
            }
            return text;
        case kVarDate:
            if (locale) {
                locale->FormatDate(text, value.GetDouble(), QString());
            }
            return text;
        default:
            return text;
    }
}

}  // namespace

// Copies the text piece by piece and swaps each known placeholder for its value. For "Sum [$A] x"
// the bracket is found at 4 and the closing one at 7, the name is the one character at 6, and the
// search goes on at 8. Without a project no name is known, so the text comes back as it was.
QString CDrawingTableItem::ResolvedText()
{
    XProject* project = ProjectOf(this);
    XChProject* constants = project ? static_cast<XChProject*>(project) : nullptr;
    XIFHolder* host = project ? project->GetApplicationServices() : nullptr;
    XLocaleInfo* locale = host ? host->GetLocaleInfoIf() : nullptr;
    const QChar open(u'[');
    const QChar close(u']');
    QString result;
    qsizetype pos = 0;
    while (pos < m_text.size()) {
        qsizetype start = m_text.indexOf(open, pos);
        // An escaped bracket and a bracket without a dollar each give way to the next one.
        if (start > 0 && m_text.at(start - 1) == u'\\') {
            start = m_text.indexOf(open, start + 1);
        }
        if (start >= 0 && (start + 1 >= m_text.size() || m_text.at(start + 1) != u'$')) {
            start = m_text.indexOf(open, start + 1);
        }
        if (start < 0) {
            break;
        }
        const qsizetype end = m_text.indexOf(close, start + 2);
        if (end < 0) {
            break;
        }
        const QString name = m_text.mid(start + 2, end - start - 2);
        XVariant value;
        XPtr<XChConstant> constant;
        if (constants && constants->FindConstantByName(name, value, constant)) {
            result += m_text.mid(pos, start - pos);
            result += ConstantText(value, locale);
            pos = end + 1;
        } else {
            // An unknown name stays in the text as written. The position moves to the closing
            // bracket, which is copied with the next piece; as it lies past the old position, the
            // loop still advances.
            result += m_text.mid(pos, end - pos);
            pos = end;
        }
    }
    result += m_text.mid(pos);
    return result;
}

// ---- references and storing ---------------------------------------------------------------

void CDrawingTableItem::RemapReferences(XRefMapper& mapper)
{
    for (XPtr<CDataUnknown>* slot : {&m_font, &m_textFormat}) {
        if (*slot) {
            if (XPtr<CDataUnknown> mapped = mapper.MapObject(slot->Get())) {
                *slot = mapped;
            }
        }
    }
}

// Reports the objects whose ids WriteProperties stores, so the two methods must be kept in step
// when a reference is added.
void CDrawingTableItem::WriteReferences(XAction& action)
{
    for (CDataUnknown* record :
         {m_font.Get(), m_textFormat.Get(), m_textShadow.Get(), m_background.Get()}) {
        if (record) {
            action.OnReference(record);
        }
    }
    if (m_fieldDef) {
        action.OnReference(m_fieldDef.Get());
    }
    CDataHolded::WriteReferences(action);
}

void CDrawingTableItem::WriteProperties(XAction& action)
{
    // Parallel to the ids below: entry i of one belongs to entry i of the other. An empty slot is
    // still written, with the id that IdOrNone gives for it.
    const int32_t records[] = {IdOrNone(m_font.Get()), IdOrNone(m_textFormat.Get()),
                               IdOrNone(m_textShadow.Get()), IdOrNone(m_background.Get())};
    const int32_t ids[] = {kTableItemPropFont, kTableItemPropTextFormat, kTableItemPropTextShadow,
                           kTableItemPropBackground};
    for (size_t i = 0; i < std::size(ids); ++i) {
        action.OnProperty(ids[i], &records[i], 0);
    }
    // The kind is written before the text and the field definition. A reader that feeds the values
    // back through SetPropertyById in this order keeps both, because SetKind has then already done
    // its clearing.
    action.OnProperty(kTableItemPropKind, &m_kind, 0);
    action.OnProperty(kTableItemPropText, m_text.utf16(), static_cast<int32_t>(m_text.size()));
    const int32_t field = IdOrNone(m_fieldDef.Get());
    action.OnProperty(kTableItemPropFieldDef, &field, 0);
    CDataHolded::WriteProperties(action);
}

}  // namespace ywx
