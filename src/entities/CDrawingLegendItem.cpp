/*
 * Implements one entry of a drawing's legend: a named object that shows its own text and box
 * looks, or partly those of a rule from the chart's restriction set. Looks are held as shared
 * format records, one per slot, while m_ruleFlags picks which parts the rule supplies. GetStyle
 * combines rule and records into the property asked for; SetStyle splits a property into field
 * groups that end up in the slots. SetPropertyById takes record and rule ids, notes the change
 * with the data factory, then swaps the slot and reports the drawing as changed. WriteReferences
 * and WriteProperties store the same slots by id.
 */
#include "entities/CDrawingLegendItem.h"

#include <cstring>
#include <iterator>

#include "core/CDataFactory.h"
#include "core/StructureValues.h"
#include "core/XProject.h"
#include "core/XRefMapper.h"
#include "definitions/XChBoxDesign.h"
#include "definitions/XChClamping.h"
#include "entities/CDrawing.h"
#include "entities/CDrawingLegend.h"
#include "entities/DrawingContent.h"
#include "model/ModelSupport.h"
#include "model/XChart.h"
#include "styles/CBoxStyle.h"
#include "styles/CDateTimeStyle.h"
#include "styles/CDrawingLegendItemStyle.h"
#include "styles/CDrawingStyle.h"
#include "styles/CLineStyle.h"
#include "styles/CQvImageStyle.h"
#include "styles/CShadowStyle.h"
#include "styles/CTextStyle.h"
#include "styles/EXProperty.h"
#include "styles/Win32Values.h"
#include "styles/XPropT.h"
#include "undo/XAction.h"

namespace ywx {

namespace {

using S = CDrawingLegendItemStyle;

// GetPropIds hands out the address of this array, so it has to be static data. The list has to
// agree with the cases of GetStyle and SetStyle, which handle these same five kinds.
constexpr int32_t kEntryKinds[] = {kPropDrawingLegendItemStyle, kPropTextStyle, kPropTextShadow,
                                   kPropBoxStyle, kPropBoxShadow};

// Field groups of the records an entry keeps.
constexpr uint32_t kFontFields = 0x41;
// Shares no bit with kFontFields: 0x41 | 0x3BE is 0x3FF, so each of those ten text fields belongs
// either to the font record or to the text format record, and SetStyle never sends one field to
// both.
constexpr uint32_t kTextFormatFields = 0x3BE;
constexpr uint32_t kShadowFields = 0x3F;
constexpr uint32_t kBackgroundFields = CBoxStyle::kMaskBackground;
constexpr uint32_t kBoxFormatFields = 0x3D;
// The design list of a box design that styles the box as a whole.
constexpr int32_t kWholeBoxList = -1;
// A capability query asks for every drawing field when it asks for none.
constexpr uint32_t kEveryDrawingField = 8191;
// The drawing kind a legend entry presents itself as.
constexpr int32_t kEntryDrawingKind = kDrawingTextBox;
// Cuts a COLORREF down to its three colour bytes; inverting a colour also sets the top byte, which
// has to be cleared again.
constexpr uint32_t kColourBits = 0x00FFFFFF;

// Copies the bytes out instead of casting the pointer, so the value behind the untyped pointer
// need not be aligned for T. The caller must pass a pointer to at least sizeof(T) readable bytes.
template <class T>
T LoadValue(const void* value)
{
    T out{};
    std::memcpy(&out, value, sizeof out);
    return out;
}

// Takes the fields that the source property holds into the target.
void TakeFields(XProperty& target, XProperty& source)
{
    // GetStyle reads a zero mask as a request for every field, so a source that holds nothing is
    // skipped rather than merged under mask 0.
    if (source.GetMask() != 0) {
        target.Merge(&source, source.GetMask());
    }
}

// A property of the kind with the record's fields of the mask.
XPtr<XProperty> FilledFrom(CDataUnknown* record, int32_t kind, uint32_t mask)
{
    // Returns an empty pointer when there is no record, no field is wanted or the property can't
    // be created, so callers test the result before merging it.
    XPtr<XProperty> property;
    if (!record || mask == 0 || !CreateProperty(&property, kind)) {
        return {};
    }
    property->SetMask(mask);
    // The variant wraps the property itself, so the record's GetName writes its fields straight
    // into it.
    XVariant target = XVariant::InitObject(property.Get());
    record->GetName(target);
    // The record may leave a wider mask than was asked for; cutting it back keeps unrequested
    // fields out of the later merge.
    property->SetMask(property->GetMask() & mask);
    return property;
}

// The shared answer for looks an entry does not have: an empty mask together with false, so a
// caller that checks only one of the two still sees that nothing was given.
template <class T>
bool NoStyle(T& style)
{
    style.mask = 0;
    return false;
}

}  // namespace

// An entry starts with id -1, outside the places of the list, since its real id is its position in
// the legend.
CDrawingLegendItem::CDrawingLegendItem(CDataUnknown* owner) : CDataTNamed(owner, -1) {}

// Only constructs the entry. The default records and the sample box are set in Attach, so a new
// entry has no looks of its own before that.
XPtr<CDrawingLegendItem> CDrawingLegendItem::Make(CDataUnknown* legend)
{
    return XPtr<CDrawingLegendItem>(new CDrawingLegendItem(legend));
}

// Gives null for an entry without an owner or with an owner of another type. Callers rely on this
// and treat such an entry as not belonging to an edit copy.
CDrawingLegend* CDrawingLegendItem::Legend() const
{
    CDataUnknown* owner = GetOwner();
    return owner && owner->GetTypeCode() == kTypeDrawingLegend ? ExactCast<CDrawingLegend>(owner)
                                                               : nullptr;
}

// ---- life ---------------------------------------------------------------------------------

void CDrawingLegendItem::TakeSampleBox()
{
    // The sample box stands out against the drawing: in the complement of the drawing's own
    // solid colour, or in black on any other background.
    COLORREF colour = 0;
    // Walks up the owners to the nearest drawing and stops there, whether or not it yields a
    // colour; drawings further out are not asked.
    for (CDataUnknown* p = GetOwner(); p; p = p->GetOwner()) {
        if (p->GetTypeCode() != kTypeDrawing) {
            continue;
        }
        if (auto* drawing = dynamic_cast<XChDrawing*>(p)) {
            CBoxStyle look(CBoxStyle::kMaskBackground);
            // A successful call is not enough, as the style may come back without the background
            // field; the mask is tested before the background is read.
            if (drawing->GetBoxStyle(look) && (look.mask & CBoxStyle::kMaskBackground) &&
                look.background.kind == CBackgroundValue::kSimpleColor) {
                // White, 0x00FFFFFF, inverts to 0xFF000000 and is masked to 0, which is black.
                // Red, 0x000000FF, becomes 0x00FFFF00, which is cyan.
                colour = ~look.background.color & kColourBits;
            }
        }
        break;
    }
    // One style value feeds two records: it is interned once as a background and once as a box
    // format, and each result goes to its own slot.
    XPropAuto<CPropT<CBoxStyle, kPropBoxStyle>> box(CBoxStyle::kAllFieldsMask);
    box.shape = 1;
    box.background.kind = CBackgroundValue::kSimpleColor;
    box.background.color = colour;
    box.frameStyle = 0;
    box.lineColor = colour;
    box.lineStyle = kPenSolid;
    box.pixelFrame = 0;
    XPtr<CDataCached> background;
    XPtr<CDataCached> format;
    InternValue(&box, kTypeBckFmt, &background);
    InternValue(&box, kTypeBoxFmt, &format);
    m_background = XPtr<CDataUnknown>(background.Get());
    m_boxFormat = XPtr<CDataUnknown>(format.Get());
}

bool CDrawingLegendItem::Attach()
{
    // Defaults are set only when no changes are being replayed, so a replayed attach keeps the
    // values the entry already has.
    if (!ReplaysChanges(this)) {
        m_ruleFlags = 0;
        m_font = DrawingDefaultRecord(this, kEntryDrawingKind, kPropTextStyle, 0);
        m_textFormat = DrawingDefaultRecord(this, kEntryDrawingKind, kPropTextStyle, 1);
        m_textShadow = DrawingDefaultRecord(this, kEntryDrawingKind, kPropTextShadow, 0);
        m_background = DrawingDefaultRecord(this, kEntryDrawingKind, kPropBoxStyle, 0);
        m_boxFormat = DrawingDefaultRecord(this, kEntryDrawingKind, kPropBoxStyle, 1);
        m_boxShadow = DrawingDefaultRecord(this, kEntryDrawingKind, kPropBoxShadow, 0);
        // Has to follow the defaults, because it replaces the background and box format records
        // just taken; the other way round the sample look would be lost.
        TakeSampleBox();
    }
    // Declared before the base call so that the guard is destroyed only after CDataTNamed::Attach
    // has finished.
    CStructureRecordOnExit record(this);
    return CDataTNamed::Attach();
}

// Undoes the entry's state before it leaves the legend. Flags, rule and position are reset through
// SetPropertyById, the path that records changes, and this happens while the owner is still
// reachable. A replay skips these steps.
void CDrawingLegendItem::unComplete()
{
    if (!ReplaysChanges(this)) {
        const int32_t none = -1;
        const int32_t noFlags = 0;
        SetPropertyById(kLegendItemPropRuleFlags, &noFlags, 0);
        SetPropertyById(kLegendItemPropRuleItem, &none, 0);
        if (CDrawingLegend* legend = Legend()) {
            // A null partner means before nothing, so the entry goes to the end of the list. Ids
            // are places, so taking the second of five entries away first moves it to fifth place
            // and the three behind it up by one; dropping the last place then leaves no gap in the
            // numbering.
            SObjectPair toEnd{this, nullptr};
            legend->SetPropertyById(kStructureBefore, &toEnd, kTypeDrawingLegendItem);
        }
    }
    CStructureRecordOnEntry record(this);
    CDataTNamed::unComplete();
}

// ---- properties ---------------------------------------------------------------------------

int32_t CDrawingLegendItem::SetRecord(XPtr<CDataUnknown>& slot, int32_t propertyId,
                                      int32_t typeCode, int32_t id)
{
    // The slot is chosen by record type and id, and compared by identity: setting the id of the
    // record already held makes no undo record and no change report.
    XPtr<CDataUnknown> found = FindFormatRecord(this, typeCode, id);
    if (found == slot) {
        return 0;
    }
    if (CDataFactory* factory = GetDataFactory()) {
        // Must come before the assignment, since it needs the old record, which the slot may be
        // the last to hold.
        factory->RecordReferenceChange(this, propertyId, slot.Get(), found.Get());
    }
    slot = found;
    ReportDrawingChanged(this);
    return 0;
}

// The old and new values are passed by address, so m_ruleFlags may be overwritten only after the
// change has been recorded.
int32_t CDrawingLegendItem::SetRuleFlags(int32_t flags)
{
    if (flags == m_ruleFlags) {
        return 0;
    }
    if (CDataFactory* factory = GetDataFactory()) {
        factory->RecordValueChange(this, kLegendItemPropRuleFlags, &m_ruleFlags, &flags, 0, 0);
    }
    m_ruleFlags = flags;
    ReportDrawingChanged(this);
    return 0;
}

int32_t CDrawingLegendItem::SetRuleItem(int32_t id)
{
    // The rule items are those of the restriction set of the chart that holds the legend.
    XPtr<CDataUnknown> found;
    // A negative id skips the search and leaves found empty, which clears the rule. An id that
    // matches no item, or an entry outside any chart, clears it in the same way.
    XChart* chart = id >= 0 ? GetChart() : nullptr;
    XPtr<XChClamping> rules;
    if (chart) {
        chart->GetClamping(rules);
    }
    if (rules) {
        XPtr<XIterator> items;
        rules->GetItems(items);
        XPtr<XObj> next;
        while (items && items->Next(next)) {
            CDataUnknown* item = next->AsDataObject();
            if (item && item->GetTypeCode() == kTypeClampingItem && item->GetId() == id) {
                found = XPtr<CDataUnknown>(item);
                break;
            }
            // Lets go of the item just examined before the iterator fills the pointer again.
            next.ResetObjectPtr();
        }
    }
    if (found == m_ruleItem) {
        return 0;
    }
    if (CDataFactory* factory = GetDataFactory()) {
        factory->RecordReferenceChange(this, kLegendItemPropRuleItem, m_ruleItem.Get(),
                                       found.Get());
    }
    m_ruleItem = found;
    ReportDrawingChanged(this);
    return 0;
}

// Record and rule properties arrive as 32-bit ids or flags and go to their setters, which do their
// own recording and reporting. Other properties, and any call with a null value, go to the base
// class, whose nonzero result triggers the drawing report here. The caller gets 0 in every case.
int32_t CDrawingLegendItem::SetPropertyById(int32_t propertyId, const void* value, int32_t extra)
{
    if (value) {
        switch (propertyId) {
            case kLegendItemPropFont:
                return SetRecord(m_font, propertyId, kTypeLogFont, LoadValue<int32_t>(value));
            case kLegendItemPropTextFormat:
                return SetRecord(m_textFormat, propertyId, kTypeTextFmt, LoadValue<int32_t>(value));
            case kLegendItemPropTextShadow:
                return SetRecord(m_textShadow, propertyId, kTypeShadow, LoadValue<int32_t>(value));
            case kLegendItemPropBackground:
                return SetRecord(m_background, propertyId, kTypeBckFmt, LoadValue<int32_t>(value));
            case kLegendItemPropBoxFormat:
                return SetRecord(m_boxFormat, propertyId, kTypeBoxFmt, LoadValue<int32_t>(value));
            case kLegendItemPropBoxShadow:
                return SetRecord(m_boxShadow, propertyId, kTypeShadow, LoadValue<int32_t>(value));
            case kLegendItemPropRuleFlags:
                return SetRuleFlags(LoadValue<int32_t>(value));
            case kLegendItemPropRuleItem:
                return SetRuleItem(LoadValue<int32_t>(value));
            default:
                break;
        }
    }
    if (CDataTNamed::SetPropertyById(propertyId, value, extra) != 0) {
        ReportDrawingChanged(this);
    }
    return 0;
}

void CDrawingLegendItem::SetName(const XVariant& value)
{
    CDrawingLegend* legend = Legend();
    // The guard is a named object so that it lasts through the base call; an unnamed temporary
    // would end before the name is set. It acts only when the entry sits in an edit copy, whose
    // edits are not recorded one by one.
    const CDrawingLegend::CSuppressedDoing scope(this, legend && legend->IsEditCopy());
    CDataTNamed::SetName(value);
}

// ---- styles -------------------------------------------------------------------------------

CDataUnknown* CDrawingLegendItem::RuleDesignItem(int32_t styleKind, XPtr<XObj>& hold)
{
    // The returned pointer is a plain one and stays valid only as long as the caller keeps hold.
    // Hold is emptied first, so a failed lookup does not leave an earlier item in it.
    hold.ResetObjectPtr();
    auto rule =
        m_ruleItem ? XPtr<XChClampingItem>::Cast(m_ruleItem.Root()) : XPtr<XChClampingItem>();
    XPtr<XChBoxDesign> design;
    XPtr<XChDesignList> list;
    XPtr<XChDesignItem> item;
    // Each step needs the one before it: rule, box design, the list for the whole box, then the
    // item of the style kind. A gap anywhere means the rule has no say, and callers fall back to
    // the entry's own records.
    if (!rule || !rule->GetBoxDesign(design) || !design ||
        !design->FindDesignList(kWholeBoxList, list) || !list || !list->FindItem(styleKind, item) ||
        !item) {
        return nullptr;
    }
    hold = XPtr<XObj>(item.Root());
    return item.Root()->AsDataObject();
}

// Fills the property field by field, rule first and own records for the rest. With wanted 0x05,
// ruled 0x04 and a rule that supplies it, missing is 0x01, which the box format record gives; the
// mask ends as 0x05 and the marked mask as 0x01. With ownOnly the rule is not asked.
bool CDrawingLegendItem::GetBoxFields(XProperty& property, uint32_t wanted, bool ownOnly)
{
    if (!RecordOf<CBoxStyle>(property)) {
        return false;
    }
    property.SetMask(0);
    uint32_t fromRule = 0;
    if (!ownOnly && m_ruleItem) {
        // The flag bits line up with the box style's field bits, so one AND gives the fields that
        // are wanted, handed to the rule and open to a rule at all.
        const uint32_t ruled = wanted & static_cast<uint32_t>(m_ruleFlags) & kLegendRuleBoxFields;
        XPtr<XObj> hold;
        CDataUnknown* item = ruled ? RuleDesignItem(kPropBoxStyle, hold) : nullptr;
        XPtr<XProperty> rule;
        if (item && CreateProperty(&rule, kPropBoxStyle)) {
            rule->SetMask(ruled);
            if (item->GetStyle(*rule, 0)) {
                rule->SetMask(rule->GetMask() & ruled);
                TakeFields(property, *rule);
                // Takes what the rule really delivered, not what it was asked for, so that a field
                // it lacks still counts as missing below.
                fromRule = rule->GetMask();
            }
        }
    }
    // What the rule did not give comes from the entry's own records.
    const uint32_t missing = wanted & ~fromRule;
    if (XPtr<XProperty> own =
            FilledFrom(m_background.Get(), kPropBoxStyle, missing & kBackgroundFields)) {
        TakeFields(property, *own);
    }
    if (XPtr<XProperty> own =
            FilledFrom(m_boxFormat.Get(), kPropBoxStyle, missing & kBoxFormatFields)) {
        TakeFields(property, *own);
    }
    // Old marks are cleared first, then only fields that came from the entry's own records are
    // marked; this lets the caller tell them from the rule's fields.
    property.ClearFieldMask(property.GetMarkedMask());
    property.OrFieldMask(property.GetMask() & ~fromRule & CBoxStyle::kAllFieldsMask);
    return true;
}

// A zero mask asks for all fields of the kind, and a nonzero flag asks for the entry's own look
// without the rule. The requested mask is saved before the property's mask is reset, because on
// return that mask tells which fields were filled.
bool CDrawingLegendItem::GetStyle(XProperty& property, uint8_t flag)
{
    const bool ownOnly = flag != 0;
    switch (property.GetPropId()) {
        case kPropBoxStyle: {
            const uint32_t wanted =
                property.GetMask() ? property.GetMask() : CBoxStyle::kAllFieldsMask;
            return GetBoxFields(property, wanted & CBoxStyle::kAllFieldsMask, ownOnly);
        }
        case kPropBoxShadow: {
            const uint32_t wanted = property.GetMask() ? property.GetMask() : kShadowFields;
            property.SetMask(0);
            XPtr<XObj> hold;
            CDataUnknown* item = !ownOnly && m_ruleItem && (m_ruleFlags & kLegendRuleBoxShadow)
                                     ? RuleDesignItem(kPropBoxShadow, hold)
                                     : nullptr;
            // Unlike the box style, a shadow is not mixed: once the rule has a shadow item, its
            // answer is returned as it is and the entry's own record is not consulted.
            if (item) {
                property.SetMask(wanted);
                return item->GetStyle(property, 0);
            }
            if (XPtr<XProperty> own = FilledFrom(m_boxShadow.Get(), kPropBoxShadow, wanted)) {
                TakeFields(property, *own);
            }
            return true;
        }
        case kPropTextStyle: {
            const uint32_t wanted =
                property.GetMask() ? property.GetMask() : CTextStyle::kAllFieldsMask;
            property.SetMask(0);
            // The text fields are spread over two records, so both are asked for the full wanted
            // mask and each adds the fields it holds.
            for (CDataUnknown* record : {m_textFormat.Get(), m_font.Get()}) {
                if (XPtr<XProperty> own = FilledFrom(record, kPropTextStyle, wanted)) {
                    TakeFields(property, *own);
                }
            }
            return true;
        }
        case kPropTextShadow: {
            const uint32_t wanted = property.GetMask() ? property.GetMask() : kShadowFields;
            property.SetMask(0);
            if (XPtr<XProperty> own = FilledFrom(m_textShadow.Get(), kPropTextShadow, wanted)) {
                TakeFields(property, *own);
            }
            return true;
        }
        case kPropDrawingLegendItemStyle: {
            S* style = RecordOf<S>(property);
            if (!style) {
                return false;
            }
            const uint32_t wanted = property.GetMask() ? property.GetMask() : S::kAllFieldsMask;
            style->mask = wanted & S::kAllFieldsMask;
            // Without a rule the flags are reported as 0 even if m_ruleFlags holds a value, since
            // they only choose among a rule's parts.
            style->itemValue = m_ruleItem ? m_ruleFlags : 0;
            style->clampingItem = XPtr<XObj>(m_ruleItem ? m_ruleItem.Root() : nullptr);
            return true;
        }
        default:
            return CDataTNamed::GetStyle(property, flag);
    }
}

void CDrawingLegendItem::SetStyle(XProperty& property)
{
    CDrawingLegend* legend = Legend();
    const CDrawingLegend::CSuppressedDoing scope(this, legend && legend->IsEditCopy());
    const uint32_t mask = property.GetMask();
    // Narrows the property to one field group for the call, then restores the full mask; otherwise
    // the second group of a box or text style would find its bits already gone.
    auto intern = [&](uint32_t fields, CDataUnknown* holder, int32_t id, int32_t type) {
        property.SetMask(mask & fields);
        SetInternedProperty(&property, holder, id, type, fields);
        property.SetMask(mask);
    };
    switch (property.GetPropId()) {
        case kPropBoxStyle:
            intern(kBackgroundFields, m_background.Get(), kLegendItemPropBackground, kTypeBckFmt);
            intern(kBoxFormatFields, m_boxFormat.Get(), kLegendItemPropBoxFormat, kTypeBoxFmt);
            break;
        case kPropBoxShadow:
            intern(kShadowFields, m_boxShadow.Get(), kLegendItemPropBoxShadow, kTypeShadow);
            break;
        case kPropTextStyle:
            intern(kFontFields, m_font.Get(), kLegendItemPropFont, kTypeLogFont);
            intern(kTextFormatFields, m_textFormat.Get(), kLegendItemPropTextFormat, kTypeTextFmt);
            break;
        case kPropTextShadow:
            intern(kShadowFields, m_textShadow.Get(), kLegendItemPropTextShadow, kTypeShadow);
            break;
        case kPropDrawingLegendItemStyle: {
            const S* style = RecordOf<S>(property);
            if (!style) {
                break;
            }
            if (style->mask & S::kMaskItemValue) {
                SetPropertyById(kLegendItemPropRuleFlags, &style->itemValue, 0);
            }
            if (style->mask & S::kMaskClampingItem) {
                CDataUnknown* rule =
                    style->clampingItem ? style->clampingItem->AsDataObject() : nullptr;
                // A style that carries the rule field but no rule yields the id for none, so the
                // current rule is dropped.
                const int32_t id = IdOrNone(rule);
                SetPropertyById(kLegendItemPropRuleItem, &id, 0);
            }
            break;
        }
        default:
            break;
    }
}

int32_t CDrawingLegendItem::GetPropIds(const int32_t** kinds)
{
    // The kinds pointer may be null when the caller wants only the count, which is 5.
    if (kinds) {
        *kinds = kEntryKinds;
    }
    return static_cast<int32_t>(std::size(kEntryKinds));
}

void CDrawingLegendItem::GetDisplayName(QString& out)
{
    out.clear();
    // The rule names the entry only if a rule is set and the caption flag is on; otherwise the
    // entry's own name is used.
    if (m_ruleItem && (m_ruleFlags & kLegendRuleCaption)) {
        m_ruleItem->GetDisplayName(out);
        return;
    }
    CDataTNamed::GetDisplayName(out);
}

// ---- the drawing interface ----------------------------------------------------------------

bool CDrawingLegendItem::GetDrawingStyle(CDrawingStyle& style)
{
    // An entry answers only its kind: it is drawn as a text box.
    const uint32_t asked = style.mask ? style.mask : kEveryDrawingField;
    style.mask = asked & CDrawingStyle::kMaskDrawingKind;
    if (style.mask) {
        style.drawingKind = kEntryDrawingKind;
    }
    // A query that names fields but not the kind gets false and an empty mask; a query with mask 0
    // counts as asking for everything and so gets the kind.
    return style.mask != 0;
}

bool CDrawingLegendItem::GetLineShadowStyle(CShadowStyle& style)
{
    return NoStyle(style);
}

bool CDrawingLegendItem::GetLineStyle(CLineStyle& style)
{
    return NoStyle(style);
}

bool CDrawingLegendItem::GetPictureShadowStyle(CShadowStyle& style)
{
    return NoStyle(style);
}

bool CDrawingLegendItem::GetImageStyle(CQvImageStyle& style)
{
    return NoStyle(style);
}

bool CDrawingLegendItem::GetDateTimeStyle(CDateTimeStyle& style)
{
    return NoStyle(style);
}

bool CDrawingLegendItem::GetBoxShadowStyle(CShadowStyle& style)
{
    return GetRecordStyle(style, kPropBoxShadow, 0);
}

bool CDrawingLegendItem::GetBoxStyle(CBoxStyle& style)
{
    return GetRecordStyle(style, kPropBoxStyle, 0);
}

// Gives the same answer as GetTextStyle, as an entry keeps no separate stored text look.
bool CDrawingLegendItem::GetStoredTextStyle(CTextStyle& style)
{
    return GetTextStyle(style);
}

bool CDrawingLegendItem::GetTextShadowStyle(CShadowStyle& style)
{
    return GetRecordStyle(style, kPropTextShadow, 0);
}

bool CDrawingLegendItem::GetTextStyle(CTextStyle& style)
{
    return GetRecordStyle(style, kPropTextStyle, 0);
}

// The caption is the whole text of an entry and carries no formatting, so the option has no effect
// and the plain text form returns the same string.
bool CDrawingLegendItem::GetRichText(XVariant& out, int32_t /*option*/)
{
    QString caption;
    GetCaption(caption);
    out.Clear();
    out.SetString(caption);
    return true;
}

bool CDrawingLegendItem::GetPlainText(XVariant& out, int32_t option)
{
    return GetRichText(out, option);
}

// Takes the nearest owner of chart type and returns null when there is none; SetRuleItem then
// finds no rules and clears the reference.
XChart* CDrawingLegendItem::GetChart()
{
    for (CDataUnknown* p = GetOwner(); p; p = p->GetOwner()) {
        if (p->GetTypeCode() == kTypeChart) {
            return dynamic_cast<XChart*>(p);
        }
    }
    return nullptr;
}

bool CDrawingLegendItem::GetItemStyle(CDrawingLegendItemStyle& style)
{
    return GetRecordStyle(style, kPropDrawingLegendItemStyle, 0);
}

// ---- references and storing ---------------------------------------------------------------

void CDrawingLegendItem::RemapReferences(XRefMapper& mapper)
{
    for (XPtr<CDataUnknown>* slot : {&m_font, &m_textFormat}) {
        if (*slot) {
            // A record for which the mapper returns nothing stays in its slot, so the reference is
            // not lost.
            if (XPtr<CDataUnknown> mapped = mapper.MapObject(slot->Get())) {
                *slot = mapped;
            }
        }
    }
}

void CDrawingLegendItem::WriteReferences(XAction& action)
{
    if (m_ruleItem) {
        // The rule's criteria may name any field, and the rule stands in its set.
        if (XProject* project = ProjectOf(this)) {
            XPtr<XIterator> fields;
            project->GetFieldDefs(&fields);
            XPtr<XObj> next;
            while (fields && fields->Next(next)) {
                if (CDataUnknown* field = next->AsDataObject()) {
                    action.OnReference(field);
                }
                next.ResetObjectPtr();
            }
        }
        // Announces the owning set rather than the rule itself, because the stored rule id is
        // looked up among the items of that set.
        if (CDataUnknown* set = m_ruleItem->GetOwner()) {
            action.OnReference(set);
        }
    }
    for (CDataUnknown* record : {m_font.Get(), m_textFormat.Get(), m_textShadow.Get(),
                                 m_background.Get(), m_boxFormat.Get(), m_boxShadow.Get()}) {
        if (record) {
            action.OnReference(record);
        }
    }
    CDataTNamed::WriteReferences(action);
}

void CDrawingLegendItem::WriteProperties(XAction& action)
{
    action.OnProperty(kLegendItemPropRuleFlags, &m_ruleFlags, 0);
    // The rule id is written only when there is a rule, while the flags above are written in any
    // case, in their raw form.
    if (m_ruleItem) {
        const int32_t rule = m_ruleItem->GetId();
        action.OnProperty(kLegendItemPropRuleItem, &rule, 0);
    }
    const std::pair<int32_t, CDataUnknown*> records[] = {
        {kLegendItemPropFont, m_font.Get()},
        {kLegendItemPropTextFormat, m_textFormat.Get()},
        {kLegendItemPropTextShadow, m_textShadow.Get()},
        {kLegendItemPropBackground, m_background.Get()},
        {kLegendItemPropBoxFormat, m_boxFormat.Get()},
        {kLegendItemPropBoxShadow, m_boxShadow.Get()},
    };
    // Empty slots are written too, with the id for none, so the output has a value for all six
    // records. The property ids are those SetPropertyById accepts.
    for (const auto& [id, record] : records) {
        const int32_t recordId = IdOrNone(record);
        action.OnProperty(id, &recordId, 0);
    }
    CDataTNamed::WriteProperties(action);
}

}  // namespace ywx
