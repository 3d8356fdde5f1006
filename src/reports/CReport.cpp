/*
 * Holds a report: its grouping levels, sort keys and columns in three lists, and its settings,
 * criteria, backgrounds and text styles. Style changes are split into single properties and go
 * through SetPropertyById, whose setters leave equal values alone, record the old value for undo
 * and announce the change. Items have the id of their field, which is how OnObjectDeleted finds
 * what a deleted field takes with it; m_summariesOf does the same for summaries. Attach fills in a
 * new report's defaults and unComplete removes the items before the report detaches. The write
 * methods adapt their output to the target format version.
 */
#include "reports/CReport.h"

#include <iterator>
#include <vector>

#include "core/CDataCached.h"
#include "core/CProject.h"
#include "core/ExactCast.h"
#include "core/StructureValues.h"
#include "core/XRefMapper.h"
#include "definitions/CExpressionOnDemand.h"
#include "definitions/XChConstant.h"
#include "definitions/XChFieldDef.h"
#include "expressions/CExpression.h"
#include "expressions/CFieldDefHolder.h"
#include "model/ModelSupport.h"
#include "reports/CRepGroupItem.h"
#include "reports/CRepSelItem.h"
#include "reports/CRepSortItem.h"
#include "reports/CRepSummary.h"
#include "reports/ReportProperties.h"
#include "reports/XChRepGroupItem.h"
#include "reports/XChRepSelItem.h"
#include "reports/XChRepSortItem.h"
#include "styles/CBoxStyle.h"
#include "styles/CReportStyle.h"
#include "styles/CTextStyle.h"
#include "styles/EXProperty.h"
#include "styles/PropertyFields.h"
#include "styles/XPropT.h"
#include "util/StringTable.h"

namespace ywx {

namespace {

constexpr int kKeyTypeShift = 32;
constexpr uint64_t kKeyValueMask = 0xFFFFFFFF;
// A new report expands its groups, prints landscape and shows its grid.
constexpr uint8_t kInitialFlags = CReportStyle::kReportFlagExpand |
                                  CReportStyle::kReportFlagLandscape |
                                  CReportStyle::kReportFlagShowGrid;
// The key of the project's own default styles, which a new report takes its settings from.
constexpr int32_t kGeneralDefaultsKey = -1;

// The text kinds of a report with their font and text-format properties, in the order the
// report answers for them and writes them.
struct STextKind {
    int kind;
    int32_t fontProperty;
    int32_t formatProperty;
};
// The position in this table is also the index into m_text, so a new kind needs its entry here and
// a matching kTextKindCount. The order matters as well: entries 0 to 3 are referred to before the
// backgrounds, 4 and 5 after them.
constexpr STextKind kTextKinds[CReport::kTextKindCount] = {
    {kPropReportTextStyle1, kReportPropHeaderFont, kReportPropHeaderFormat},
    {kPropReportTextStyle2, kReportPropText36Font, kReportPropText36Format},
    {kPropReportTextStyle3, kReportPropColumnFont, kReportPropColumnFormat},
    {kPropReportTextStyle4, kReportPropCountFont, kReportPropCountFormat},
    {kPropTextStyle2, kReportPropTotalCountFont, kReportPropTotalCountFormat},
    {kPropTextStyle, kReportPropOwnFont, kReportPropOwnFormat},
};
// The first text kinds, those handed out as references before the backgrounds.
constexpr int kTextKindsBeforeBackgrounds = 4;

constexpr int32_t kReportPropIds[] = {
    kPropReportStyle,      kPropReportTextStyle1, kPropReportTextStyle2, kPropReportTextStyle3,
    kPropReportTextStyle4, kPropTextStyle2,       kPropTextStyle,
};

// The record type that a reference property of the report names; none for other ids.
int32_t RecordTypeOf(int32_t propertyId)
{
    if (propertyId == kReportPropOddBackground || propertyId == kReportPropEvenBackground) {
        return kTypeBckFmt;
    }
    for (const STextKind& text : kTextKinds) {
        if (propertyId == text.fontProperty) {
            return kTypeLogFont;
        }
        if (propertyId == text.formatProperty) {
            return kTypeTextFmt;
        }
    }
    // SetPropertyById takes this answer as the sign to pass the id on to the base class.
    return kTypeNone;
}

// The background a background record holds, read through a box style.
void ReadBackground(CDataUnknown* record, CBackgroundValue& out)
{
    // Without a record the caller's value stays as it was.
    if (!record) {
        return;
    }
    XPropAuto<CPropT<CBoxStyle, kPropBoxStyle>> box(0);
    ExportRecordFields(record, box, CBoxStyle::kMaskBackground);
    if (box.mask & CBoxStyle::kMaskBackground) {
        out = box.background;
    }
}

// The background record of the project's value cache that holds the value.
XPtr<CDataUnknown> InternBackground(CDataUnknown& holder, const CBackgroundValue& value)
{
    XPropAuto<CPropT<CBoxStyle, kPropBoxStyle>> box(CBoxStyle::kMaskBackground);
    box.background = value;
    box.mask = CBoxStyle::kMaskBackground;
    XPtr<CDataCached> record;
    holder.InternValue(&box, kTypeBckFmt, &record);
    return XPtr<CDataUnknown>(record.Get());
}

// Whether the expression refers to the object as a field or as a constant.
bool RefersTo(CExpression& expression, XObj* object)
{
    XPtr<XIterator> constants;
    expression.GetReferencedConstants(constants);
    XPtr<XIterator> fields;
    expression.GetReferencedFields(fields);
    // The match is by address, not by id, so a constant and a field that share an id are not
    // confused.
    for (XIterator* objects : {constants.Get(), fields.Get()}) {
        XPtr<XObj> next;
        while (objects && objects->Next(next)) {
            if (next.Get() == object) {
                return true;
            }
        }
    }
    return false;
}

// Moves an item within one of the report's lists. The object must be exactly of the list's type,
// otherwise nothing moves; a reference of another type counts as no reference. On success previous
// receives what MoveItem needs to record the move for undo.
template <class T>
bool MoveInList(CIdList<T>& list, int32_t code, CDataUnknown* object, CDataUnknown* reference,
                XPtr<CDataUnknown>& previous)
{
    T* item = ExactCast<T>(object);
    if (!item) {
        return false;
    }
    T* place = reference ? ExactCast<T>(reference) : nullptr;
    return code == kStructureAfter ? MoveAfter(list, item, place, &previous)
                                   : MoveBefore(list, item, place, &previous);
}

// Removes every item of the list from the project, first item first.
template <class T>
void RemoveAllItems(CDataFactory& factory, CIdList<T>& list)
{
    while (T* first = list.Front()) {
        // Holds the item through its removal, so that the address compared with the new front
        // still belongs to it.
        XPtr<CDataUnknown> hold(first);
        factory.RemoveObject(first);
        if (list.Front() == first) {
            // An item that did not leave through its detach (it was detached already) is
            // taken out here, so that the loop ends.
            DetachFromList(list, first);
        }
    }
}

template <class T>
void ReleaseAllItems(CIdList<T>& list)
{
    for (T* item : list.TakeAll()) {
        item->Release();
    }
}

// Items that writers of formats before fieldless items cannot store: those below the level of
// the whole report.
bool IsStorableInOldFormat(CDataUnknown* item, void* /*data*/)
{
    // An id equal to kReportLevelId is still stored; only smaller ones are left out.
    return item->GetId() >= kReportLevelId;
}

}  // namespace

bool CReport::Creator(CDataUnknown* owner, int32_t id, XPtr<CDataUnknown>& out)
{
    out = XPtr<CDataUnknown>(new CReport(owner, id));
    return true;
}

CReport::CReport(CDataUnknown* owner, int32_t id) : CDataTNamed(owner, id) {}

// Only gives up the references to the items. Removing them through the factory, with records for
// undo, is the work of unComplete.
CReport::~CReport()
{
    ReleaseAllItems(m_groups);
    ReleaseAllItems(m_sorts);
    ReleaseAllItems(m_columns);
}

// Puts the type code in the upper 32 bits and the id in the lower 32. Both pass through uint32_t
// so that a negative value does not spread its sign: an id of -2 becomes 0xFFFFFFFE in the lower
// half and leaves the type above it intact.
int64_t CReport::GetStorageKey()
{
    return static_cast<int64_t>(
        (static_cast<uint64_t>(static_cast<uint32_t>(kTypeReport)) << kKeyTypeShift) |
        (static_cast<uint64_t>(static_cast<uint32_t>(GetId())) & kKeyValueMask));
}

// Gives the index shared by kTextKinds and m_text: kPropReportTextStyle1 gives 0 and
// kPropTextStyle gives 5. Any kind outside the table gives -1, which callers must test before
// indexing.
int CReport::TextIndexOf(int kind)
{
    for (int i = 0; i < kTextKindCount; ++i) {
        if (kTextKinds[i].kind == kind) {
            return i;
        }
    }
    return -1;
}

void CReport::Announce(uint32_t flags)
{
    ywx::NotifyChanged(this, flags);
}

// ---- XChReport ----

bool CReport::IsGridShown()
{
    return (m_flags & CReportStyle::kReportFlagShowGrid) != 0;
}

bool CReport::IsExpanded()
{
    return (m_flags & CReportStyle::kReportFlagExpand) != 0;
}

// Hands out a clone, so that a caller may change the expression without touching the report's own
// and without passing the undo records. Returns false when the report has no criteria.
bool CReport::GetCriteria(XPtr<CExpression>& out)
{
    out = m_criteria ? m_criteria->Clone() : XPtr<CExpression>();
    return static_cast<bool>(out);
}

bool CReport::GetGroupItems(XPtr<XIterator>& out)
{
    MakeListIterator(static_cast<XChReport*>(this), m_groups, out);
    return true;
}

bool CReport::GetSortItems(XPtr<XIterator>& out)
{
    MakeListIterator(static_cast<XChReport*>(this), m_sorts, out);
    return true;
}

bool CReport::GetSelItems(XPtr<XIterator>& out)
{
    MakeListIterator(static_cast<XChReport*>(this), m_columns, out);
    return true;
}

bool CReport::GetReportStyle(CReportStyle& style)
{
    return GetRecordStyle(style, kPropReportStyle, 0);
}

bool CReport::GetTextOfKind(int kind, CTextStyle& style)
{
    return GetRecordStyle(style, kind, 0);
}

bool CReport::GetHeaderTextStyle(CTextStyle& style)
{
    return GetTextOfKind(kPropReportTextStyle1, style);
}

bool CReport::GetTextStyle36(CTextStyle& style)
{
    return GetTextOfKind(kPropReportTextStyle2, style);
}

bool CReport::GetColumnTextStyle(CTextStyle& style)
{
    return GetTextOfKind(kPropReportTextStyle3, style);
}

bool CReport::GetCountTextStyle(CTextStyle& style)
{
    return GetTextOfKind(kPropReportTextStyle4, style);
}

bool CReport::GetTotalCountTextStyle(CTextStyle& style)
{
    return GetTextOfKind(kPropTextStyle2, style);
}

bool CReport::GetTextStyle(CTextStyle& style)
{
    return GetTextOfKind(kPropTextStyle, style);
}

// Asks for the switch alone and reads it from the answer. The mask bit is tested as well, since a
// style returned without it would carry no answer about the switch.
bool CReport::IsHidden()
{
    CReportStyle style(CReportStyle::kMaskReportSwitch);
    return GetReportStyle(style) && (style.mask & CReportStyle::kMaskReportSwitch) &&
           style.reportSwitch != 0;
}

// Gives the list's item of that id, making it if there is none, and moves it to the wanted place.
// An id already present is therefore moved and not added twice. Without a factory, or if the new
// item does not get attached, out stays empty and the result is false.
template <class T, class I>
bool CReport::InsertItem(CIdList<T>& list, int32_t typeCode, int32_t id, XPtr<I>& out, XObj* before)
{
    out.ResetObjectPtr();
    CDataFactory* factory = GetDataFactory();
    if (!factory) {
        return false;
    }
    XPtr<CDataUnknown> self(this);
    // The scope stays open over both the adding and the move, so that the two belong to one
    // operation.
    CDoingScope doing(factory);
    XPtr<CDataUnknown> item(list.FindById(id));
    if (!item) {
        XPtr<CDataUnknown> made(new T(this, id));
        factory->AddObject(made.Get());
        // An item that AddObject did not attach is in no list, so there is nothing to place or
        // hand out.
        if (made->IsDetached()) {
            return false;
        }
        item = made;
    }
    SObjectPair pair{item.Get(), before ? before->AsDataObject() : nullptr};
    // The type code goes in as the extra argument, by which MoveItem picks the list. The result of
    // the move is not looked at: an item that is already in place is still handed out.
    SetPropertyById(kStructureBefore, &pair, typeCode);
    out = XPtr<I>(static_cast<T*>(item.Get()));
    return static_cast<bool>(out);
}

bool CReport::InsertGroupItem(int32_t id, XPtr<XChRepGroupItem>& out, XObj* before)
{
    return InsertItem(m_groups, kTypeRepGroupItem, id, out, before);
}

bool CReport::InsertSortItem(int32_t id, XPtr<XChRepSortItem>& out, XObj* before)
{
    return InsertItem(m_sorts, kTypeRepSortItem, id, out, before);
}

bool CReport::InsertSelItem(int32_t id, XPtr<XChRepSelItem>& out, XObj* before)
{
    return InsertItem(m_columns, kTypeRepSelItem, id, out, before);
}

// ---- Definition changes ----

void CReport::OnTypeChanges(const expression::CTypeChangeMap& changes)
{
    if (!m_criteria || changes.empty()) {
        return;
    }
    XPtr<CDataUnknown> self(this);
    if (RefersTo(*m_criteria, changes.begin()->first)) {
        Announce(kReportChangedContent);
    }
    // On replay the change of criteria comes back from its own record; making it here too would
    // record it a second time.
    if (IsReplayingAny(this)) {
        return;
    }
    // The changes are made to a copy because SetCriteriaBytes compares the new bytes with those of
    // m_criteria and records the old ones. Editing m_criteria in place would make the two equal,
    // and the change would be neither recorded nor announced.
    XPtr<CExpression> copy = m_criteria->Clone();
    if (!copy->ApplyChanges(changes)) {
        return;
    }
    // An expression with nothing left in it becomes no criteria at all, which SetSettings passes
    // on as a null value of length 0.
    if (copy->IsEmpty() || ExpressionBytes(copy.Get()).empty()) {
        copy.ResetObjectPtr();
    }
    // Through the settings, so that the new criteria are recorded like any edit.
    XPropAuto<CPropT<CReportStyle, kPropReportStyle>> style(CReportStyle::kMaskCriteria);
    style.criteria = copy;
    SetStyle(style);
}

// Takes a deleted field out of the report. Summaries lose their entries first, then the level,
// sort key and column with the field's id are removed. For a deleted field 7, a summary under
// level 12 that lists it drops the entry, while those under level 7 are left to go with their
// level.
void CReport::OnObjectDeleted(CDataUnknown* object)
{
    if (!object || object->GetTypeCode() != kTypeFieldDef) {
        return;
    }
    XPtr<CDataUnknown> self(this);
    const int32_t id = object->GetId();
    // The summaries that list the field drop it, except those of the field's own level, which
    // goes as a whole.
    std::vector<XPtr<CRepSummary>> summing;
    // The summaries are collected before any is told. Each one calls back into NoteSummedField as
    // it drops the field, which erases from the very map walked here; the pointers also keep the
    // summaries alive meanwhile.
    if (const auto listed = m_summariesOf.find(object); listed != m_summariesOf.end()) {
        for (const auto& [summary, entries] : listed->second) {
            summing.emplace_back(summary);
        }
    }
    for (const XPtr<CRepSummary>& summary : summing) {
        CDataUnknown* level = summary->GetOwner();
        if (level && level->GetId() != id) {
            summary->OnObjectDeleted(object);
        }
    }
    CDataFactory* factory = GetDataFactory();
    if (!factory) {
        return;
    }
    // Removal goes through the factory, not straight to the list, so that the item runs its own
    // detaching: a move to the end and the records for undo.
    if (CRepGroupItem* level = m_groups.FindById(id)) {
        factory->RemoveObject(level);
    }
    if (CRepSortItem* key = m_sorts.FindById(id)) {
        factory->RemoveObject(key);
    }
    if (CRepSelItem* column = m_columns.FindById(id)) {
        factory->RemoveObject(column);
    }
}

// Keeps, per field and summary, the number of entries. Two entries of a field give 1, then 2;
// dropping one leaves 1 and the summary stays, dropping the other gives 0 and erases it. Callers
// must pair each +1 with a -1, as Append and RemoveFirst do.
void CReport::NoteSummedField(CDataUnknown* field, CRepSummary* summary, int delta)
{
    auto& summaries = m_summariesOf[field];
    int& entries = summaries[summary];
    entries += delta;
    if (entries <= 0) {
        summaries.erase(summary);
        // A field that no summary lists keeps no empty map, so a later lookup in OnObjectDeleted
        // finds nothing for it. The reference to the inner map is not used after this erase.
        if (summaries.empty()) {
            m_summariesOf.erase(field);
        }
    }
}

// ---- Styles ----

int32_t CReport::GetPropIds(const int32_t** kinds)
{
    if (kinds) {
        *kinds = kReportPropIds;
    }
    return static_cast<int32_t>(std::size(kReportPropIds));
}

bool CReport::GetStyle(XProperty& property, uint8_t /*flag*/)
{
    const int kind = property.GetPropId();
    if (kind == kPropReportStyle) {
        return GetSettings(property);
    }
    const int index = TextIndexOf(kind);
    // A kind the report does not have is answered with cleared masks, so that no old bits are
    // taken for an answer.
    if (index < 0) {
        property.SetMask(0);
        property.ClearFieldMask(~0u);
        return false;
    }
    return FillTextStyle(m_text[index], property);
}

bool CReport::GetSettings(XProperty& property)
{
    // Read before the masks are cleared, since the same object carries the request in and the
    // answer out. A request mask of 0 means all settings.
    const uint32_t wanted = property.GetMask() != 0 ? property.GetMask() : ~0u;
    property.SetMask(0);
    property.ClearFieldMask(~0u);
    auto* style = RecordOf<CReportStyle>(property);
    if (!style) {
        return false;
    }
    uint32_t mask = 0;
    if (wanted & CReportStyle::kMaskReportText) {
        // The text is emptied even when the report has no predefined name; the bit is set only for
        // a name that exists.
        style->reportText.SetString(QString());
        if (!m_predefinedName.isEmpty()) {
            style->reportText.SetString(m_predefinedName);
            mask |= CReportStyle::kMaskReportText;
        }
    }
    // Ties each mask bit to a bit of m_flags and to the style's byte for it. Two of the mask bits
    // do double duty: kMaskPaper stands for the grid and the paper, kMaskTotal for the peers and
    // the total width. SetSettings has the same table, and the two must stay alike.
    const struct {
        uint32_t maskBit;
        uint8_t flag;
        uint8_t CReportStyle::*field;
    } flagFields[] = {
        {CReportStyle::kMaskExpand, CReportStyle::kReportFlagExpand, &CReportStyle::expand},
        {CReportStyle::kMaskPercentage, CReportStyle::kReportFlagPercentage,
         &CReportStyle::percentage},
        {CReportStyle::kMaskLandscape, CReportStyle::kReportFlagLandscape,
         &CReportStyle::landscape},
        {CReportStyle::kMaskPaper, CReportStyle::kReportFlagShowGrid, &CReportStyle::showgrid},
        {CReportStyle::kMaskTotal, CReportStyle::kReportFlagIncludePeers,
         &CReportStyle::includepeers},
    };
    for (const auto& field : flagFields) {
        if (wanted & field.maskBit) {
            style->*field.field = (m_flags & field.flag) != 0 ? 1 : 0;
            mask |= field.maskBit;
        }
    }
    if (wanted & CReportStyle::kMaskCriteria) {
        // A clone again, so that editing the returned style does not alter the report. Its bit is
        // set even without criteria, which tells the caller that there are none.
        style->criteria = m_criteria ? m_criteria->Clone() : XPtr<CExpression>();
        mask |= CReportStyle::kMaskCriteria;
    }
    if (wanted & CReportStyle::kMaskOddRows) {
        ReadBackground(m_oddBackground.Get(), style->backgroung_odd);
        // The count column's width travels under the odd rows' bit, and the field column's width
        // under the even rows' bit below. SetSettings reads them by the same bits.
        style->countwidth = m_countWidth;
        mask |= CReportStyle::kMaskOddRows;
    }
    if (wanted & CReportStyle::kMaskEvenRows) {
        ReadBackground(m_evenBackground.Get(), style->backgroung_even);
        style->fieldwidth = m_fieldWidth;
        mask |= CReportStyle::kMaskEvenRows;
    }
    // No bit is added here or for the total width: the loop over the flags has already set both.
    if (wanted & CReportStyle::kMaskPaper) {
        style->paperKind = m_auxValue;
        style->paperSize = CSizeD{m_auxSize[0], m_auxSize[1]};
    }
    if (wanted & CReportStyle::kMaskTotal) {
        style->totalwidth = m_totalWidth;
    }
    if (wanted & CReportStyle::kMaskLoLevel) {
        style->lolevel[0] = m_loLevel[0];
        style->lolevel[1] = m_loLevel[1];
        mask |= CReportStyle::kMaskLoLevel;
    }
    if (wanted & CReportStyle::kMaskHiLevel) {
        style->hilevel[0] = m_hiLevel[0];
        style->hilevel[1] = m_hiLevel[1];
        mask |= CReportStyle::kMaskHiLevel;
    }
    if (wanted & CReportStyle::kMaskReportSwitch) {
        style->reportSwitch = m_hidden != 0 ? 1 : 0;
        mask |= CReportStyle::kMaskReportSwitch;
    }
    style->mask = mask;
    // The field mask tells which settings a report can have, so it is complete whatever was asked
    // for; the mask above tells which ones were filled in.
    property.OrFieldMask(CReportStyle::kAllFieldsMask);
    return true;
}

void CReport::SetStyle(XProperty& property)
{
    const int kind = property.GetPropId();
    if (kind == kPropReportStyle) {
        SetSettings(property);
        return;
    }
    const int index = TextIndexOf(kind);
    if (index < 0) {
        return;
    }
    ApplyTextStyle(*this, m_text[index], property, kTextKinds[index].fontProperty,
                   kTextKinds[index].formatProperty);
}

// Breaks a style into single properties and sends each through SetPropertyById, so that every one
// is compared, recorded and announced by itself. Settings whose mask bit is clear stay untouched.
// Because of the shared bits, a caller that sets kMaskPaper must fill in the grid as well as the
// paper, and one that sets kMaskTotal the peers as well as the width.
void CReport::SetSettings(XProperty& property)
{
    const auto* style = RecordOf<CReportStyle>(property);
    if (!style) {
        return;
    }
    XPtr<CDataUnknown> self(this);
    const uint32_t mask = style->mask;
    const struct {
        uint32_t maskBit;
        uint8_t flag;
        uint8_t CReportStyle::*field;
    } flagFields[] = {
        {CReportStyle::kMaskExpand, CReportStyle::kReportFlagExpand, &CReportStyle::expand},
        {CReportStyle::kMaskPercentage, CReportStyle::kReportFlagPercentage,
         &CReportStyle::percentage},
        {CReportStyle::kMaskLandscape, CReportStyle::kReportFlagLandscape,
         &CReportStyle::landscape},
        {CReportStyle::kMaskPaper, CReportStyle::kReportFlagShowGrid, &CReportStyle::showgrid},
        {CReportStyle::kMaskTotal, CReportStyle::kReportFlagIncludePeers,
         &CReportStyle::includepeers},
    };
    // The flags are gathered in a copy and stored once, so that several switches make one recorded
    // change. A style with expand on and landscape off sets one bit and clears the other; bits
    // without a mask bit keep their value.
    uint8_t flags = m_flags;
    bool anyFlag = false;
    for (const auto& field : flagFields) {
        if (mask & field.maskBit) {
            anyFlag = true;
            flags = style->*field.field != 0 ? static_cast<uint8_t>(flags | field.flag)
                                             : static_cast<uint8_t>(flags & ~field.flag);
        }
    }
    if (anyFlag) {
        SetPropertyById(kReportPropFlags, &flags, 0);
    }
    if (mask & CReportStyle::kMaskCriteria) {
        // The vector has to outlive the call, which gets a pointer into it. No bytes turn into a
        // null pointer, which clears the criteria.
        const std::vector<uint8_t> bytes = ExpressionBytes(style->criteria.Get());
        SetPropertyById(kReportPropCriteria, bytes.empty() ? nullptr : bytes.data(),
                        static_cast<int32_t>(bytes.size()));
    }
    const struct {
        uint32_t maskBit;
        const CBackgroundValue CReportStyle::*value;
        XPtr<CDataUnknown>* record;
        int32_t propertyId;
    } backgrounds[] = {
        {CReportStyle::kMaskOddRows, &CReportStyle::backgroung_odd, &m_oddBackground,
         kReportPropOddBackground},
        {CReportStyle::kMaskEvenRows, &CReportStyle::backgroung_even, &m_evenBackground,
         kReportPropEvenBackground},
    };
    for (const auto& background : backgrounds) {
        if (mask & background.maskBit) {
            // A box style with only its background bit set carries the value, so that no other box
            // setting takes part.
            XPropAuto<CPropT<CBoxStyle, kPropBoxStyle>> box(CBoxStyle::kMaskBackground);
            box.background = style->*background.value;
            box.mask = CBoxStyle::kMaskBackground;
            SetInternedProperty(&box, background.record->Get(), background.propertyId, kTypeBckFmt,
                                CBoxStyle::kMaskBackground);
        }
    }
    if (mask & CReportStyle::kMaskPaper) {
        const int32_t value = style->paperKind;
        SetPropertyById(kReportPropAuxValue, &value, 0);
        // A named paper has its own size.
        const double size[2] = {value != 0 ? 0.0 : style->paperSize.width,
                                value != 0 ? 0.0 : style->paperSize.height};
        // The 2 is the number of doubles; SetAuxSize ignores a value that comes with another
        // count.
        SetPropertyById(kReportPropAuxSize, size, 2);
    }
    if (mask & CReportStyle::kMaskTotal) {
        SetPropertyById(kReportPropTotalWidth, &style->totalwidth, 0);
    }
    if (mask & CReportStyle::kMaskOddRows) {
        SetPropertyById(kReportPropCountWidth, &style->countwidth, 0);
    }
    if (mask & CReportStyle::kMaskEvenRows) {
        SetPropertyById(kReportPropFieldWidth, &style->fieldwidth, 0);
    }
    if (mask & CReportStyle::kMaskLoLevel) {
        SetPropertyById(kReportPropLoLevel1, &style->lolevel[0], 0);
        SetPropertyById(kReportPropLoLevel2, &style->lolevel[1], 0);
    }
    if (mask & CReportStyle::kMaskHiLevel) {
        SetPropertyById(kReportPropHiLevel1, &style->hilevel[0], 0);
        SetPropertyById(kReportPropHiLevel2, &style->hilevel[1], 0);
    }
    if (mask & CReportStyle::kMaskReportText) {
        QString name;
        style->reportText.GetString(name);
        // The length goes along, but for an empty name it is 0, and SetPredefinedName then reads
        // up to the terminator that utf16 supplies. The result is again an empty name.
        SetPropertyById(kReportPropPredefinedName, name.utf16(), static_cast<int32_t>(name.size()));
    }
    if (mask & CReportStyle::kMaskReportSwitch) {
        // Any nonzero switch is brought to the single value kReportHidden before it is stored.
        const uint8_t hidden = style->reportSwitch != 0 ? kReportHidden : 0;
        SetPropertyById(kReportPropHidden, &hidden, 0);
    }
}

// ---- Properties ----

int32_t CReport::SetPropertyById(int32_t propertyId, const void* value, int32_t extra)
{
    XPtr<CDataUnknown> self(this);
    bool changed = false;
    switch (propertyId) {
        case kReportPropAuxValue:
            changed = StoreNumber(*this, propertyId, m_auxValue, value);
            break;
        case kReportPropTotalWidth:
            changed = StoreNumber(*this, propertyId, m_totalWidth, value);
            break;
        case kReportPropCountWidth:
            changed = StoreNumber(*this, propertyId, m_countWidth, value);
            break;
        case kReportPropFieldWidth:
            changed = StoreNumber(*this, propertyId, m_fieldWidth, value);
            break;
        case kReportPropLoLevel1:
            changed = StoreNumber(*this, propertyId, m_loLevel[0], value);
            break;
        case kReportPropLoLevel2:
            changed = StoreNumber(*this, propertyId, m_loLevel[1], value);
            break;
        case kReportPropHiLevel1:
            changed = StoreNumber(*this, propertyId, m_hiLevel[0], value);
            break;
        case kReportPropHiLevel2:
            changed = StoreNumber(*this, propertyId, m_hiLevel[1], value);
            break;
        case kReportPropFlags:
            changed = StoreNumber(*this, propertyId, m_flags, value);
            break;
        case kReportPropHidden: {
            // Without a value there is nothing to read, and the mark stays as it is.
            if (!value) {
                break;
            }
            // Brought to 0 or kReportHidden first, so that two different nonzero bytes do not
            // count as a change.
            const uint8_t hidden = *static_cast<const uint8_t*>(value) != 0 ? kReportHidden : 0;
            changed = StoreNumber(*this, propertyId, m_hidden, &hidden);
            break;
        }
        case kReportPropAuxSize:
            // For the size, the name and the criteria, extra is the number of doubles, characters
            // or bytes; for the moves below it is the item's type code.
            return SetAuxSize(static_cast<const double*>(value), extra);
        case kReportPropPredefinedName:
            return SetPredefinedName(static_cast<const char16_t*>(value), extra);
        case kReportPropCriteria:
            return SetCriteriaBytes(static_cast<const uint8_t*>(value), extra);
        case kStructureBefore:
        case kStructureAfter:
            return MoveItem(propertyId, value, extra);
        default: {
            // Record ids are tried before the base class. Only an id that names no record goes
            // there, and the change flags the base returns are announced here and not passed on.
            const int32_t recordType = RecordTypeOf(propertyId);
            if (recordType == kTypeNone) {
                const int32_t flags = CDataTNamed::SetPropertyById(propertyId, value, extra);
                if (flags != 0) {
                    Announce(static_cast<uint32_t>(flags));
                }
                return 0;
            }
            changed =
                SetRecordReference(*this, propertyId, recordType, RecordMember(propertyId), value);
            break;
        }
    }
    if (changed) {
        Announce(kReportChangedContent);
    }
    return 0;
}

// Returns the member itself and not a copy, since SetRecordReference has to replace what it holds.
// Call it only with an id for which RecordTypeOf gives a record type.
XPtr<CDataUnknown>& CReport::RecordMember(int32_t propertyId)
{
    if (propertyId == kReportPropOddBackground) {
        return m_oddBackground;
    }
    if (propertyId == kReportPropEvenBackground) {
        return m_evenBackground;
    }
    for (int i = 0; i < kTextKindCount; ++i) {
        if (propertyId == kTextKinds[i].fontProperty) {
            return m_text[i].font;
        }
    }
    for (int i = 0; i < kTextKindCount; ++i) {
        if (propertyId == kTextKinds[i].formatProperty) {
            return m_text[i].format;
        }
    }
    // Only reached for the ids RecordTypeOf names, each of which is matched above.
    return m_oddBackground;
}

int32_t CReport::SetAuxSize(const double* pair, int32_t count)
{
    // The size is two doubles; a value of another count is no size.
    constexpr int32_t kSizeCount = 2;
    if (!pair || count != kSizeCount) {
        return 0;
    }
    // Both numbers must be nearly equal for the size to count as unchanged, so that mere rounding
    // leaves no undo record. If only the height differs, the pair is stored and recorded whole.
    if (IsNearlyEqual(pair[0], m_auxSize[0]) && IsNearlyEqual(pair[1], m_auxSize[1])) {
        return 0;
    }
    // The new pair is copied before anything is recorded or stored, so the result does not depend
    // on pair staying unchanged meanwhile.
    const double next[kSizeCount] = {pair[0], pair[1]};
    if (CDataFactory* factory = GetDataFactory()) {
        // Recorded before the members are overwritten, since the old size is read from them. The
        // count is given twice, for the old and for the new value.
        factory->RecordValueChange(this, kReportPropAuxSize, m_auxSize, next, kSizeCount,
                                   kSizeCount);
    }
    m_auxSize[0] = next[0];
    m_auxSize[1] = next[1];
    Announce(kReportChangedContent);
    return 0;
}

int32_t CReport::SetPredefinedName(const char16_t* text, int32_t count)
{
    QString next;
    if (text) {
        // With a positive count exactly that many characters are read; otherwise the text must end
        // with a zero character. A null pointer leaves next empty and so clears the name.
        next = count > 0 ? QString::fromUtf16(text, count) : QString::fromUtf16(text);
    }
    // Qt compares a null and an empty string as equal, so clearing a name that is already empty
    // ends here.
    if (next == m_predefinedName) {
        return 0;
    }
    if (CDataFactory* factory = GetDataFactory()) {
        // The old text is read from the member, so this has to come before the assignment below.
        // The lengths follow in the same order, old and then new.
        factory->RecordValueChange(this, kReportPropPredefinedName, m_predefinedName.utf16(),
                                   next.utf16(), static_cast<int32_t>(m_predefinedName.size()),
                                   static_cast<int32_t>(next.size()));
    }
    // An empty name is always kept as a null string, so that the member has one form for no name.
    m_predefinedName = next.isEmpty() ? QString() : next;
    Announce(kReportChangedContent);
    return 0;
}

int32_t CReport::SetCriteriaBytes(const uint8_t* bytes, int32_t count)
{
    XPtr<CExpression> next;
    if (bytes && count > 0) {
        // Gives the reader the project, in which the fields named in the bytes are looked up.
        ywxutils::CFieldDefHolder holder(ProjectOf(this));
        const uint8_t* cursor = bytes;
        uint8_t ok = 1;
        // The expression is read within the value's own bytes; bytes that do not read whole
        // give no criteria.
        CExpression::ReadFromBuffer(next, cursor, bytes + count, &holder, &ok);
        if (!ok) {
            next.ResetObjectPtr();
        }
    }
    // The expression is turned back into bytes, and these are compared and recorded, not the bytes
    // passed in. Two inputs that read as the same expression therefore count as equal.
    const std::vector<uint8_t> newBytes = ExpressionBytes(next.Get());
    if (newBytes.empty()) {
        next.ResetObjectPtr();
    }
    const std::vector<uint8_t> oldBytes = ExpressionBytes(m_criteria.Get());
    // Two empty vectors are equal too: bytes that cannot be read, given to a report without
    // criteria, leave no record and no announcement.
    if (newBytes == oldBytes) {
        return 0;
    }
    if (CDataFactory* factory = GetDataFactory()) {
        // Undo gets the bytes of both states and not the expression objects, so that replaying a
        // change comes back through this method and reads the criteria anew.
        factory->RecordValueChange(this, kReportPropCriteria, oldBytes.data(), newBytes.data(),
                                   static_cast<int32_t>(oldBytes.size()),
                                   static_cast<int32_t>(newBytes.size()));
    }
    m_criteria = next;
    Announce(kReportChangedContent);
    return 0;
}

// Moves an item before or after another in the list that typeCode names. The value is a pair of
// the item and its reference; the item is required, the reference may be null. A move that changes
// nothing is neither recorded nor announced.
int32_t CReport::MoveItem(int32_t code, const void* value, int32_t typeCode)
{
    const auto* pair = static_cast<const SObjectPair*>(value);
    if (!pair || !pair->object) {
        return 0;
    }
    // Both objects are held until the move has been recorded and announced.
    XPtr<CDataUnknown> item(pair->object);
    XPtr<CDataUnknown> reference(pair->reference);
    XPtr<CDataUnknown> previous;
    bool moved = false;
    switch (typeCode) {
        case kTypeRepGroupItem:
            moved = MoveInList(m_groups, code, item.Get(), reference.Get(), previous);
            break;
        case kTypeRepSortItem:
            moved = MoveInList(m_sorts, code, item.Get(), reference.Get(), previous);
            break;
        case kTypeRepSelItem:
            moved = MoveInList(m_columns, code, item.Get(), reference.Get(), previous);
            break;
        default:
            return 0;
    }
    if (!moved) {
        return 0;
    }
    if (CDataFactory* factory = GetDataFactory()) {
        // Recorded after the move, unlike the value changes, because only the move tells what the
        // item's earlier neighbour was.
        factory->RecordReferenceChangeNewFirst(item.Get(), code, reference.Get(), previous.Get());
    }
    Announce(kReportChangedContent);
    return 0;
}

// ---- Children ----

void CReport::GetObjects(int32_t typeCode, XPtr<XIterator>& out)
{
    switch (typeCode) {
        case kTypeRepGroupItem:
            GetGroupItems(out);
            return;
        case kTypeRepSortItem:
            GetSortItems(out);
            return;
        case kTypeRepSelItem:
            GetSelItems(out);
            return;
        default:
            out.ResetObjectPtr();
            return;
    }
}

bool CReport::FindObject(int32_t typeCode, int32_t id, XPtr<CDataUnknown>& out)
{
    switch (typeCode) {
        case kTypeRepGroupItem:
            return FindObjectInListById(m_groups, id, &out);
        case kTypeRepSortItem:
            return FindObjectInListById(m_sorts, id, &out);
        case kTypeRepSelItem:
            return FindObjectInListById(m_columns, id, &out);
        default:
            out.ResetObjectPtr();
            return false;
    }
}

bool CReport::AttachChild(CDataUnknown* child)
{
    const int32_t type = child ? child->GetTypeCode() : kTypeNone;
    // Other types are turned away before the announcement, so that a refused child does not look
    // like a change of the report.
    if (type != kTypeRepGroupItem && type != kTypeRepSortItem && type != kTypeRepSelItem) {
        return false;
    }
    Announce(kReportChangedContent);
    switch (type) {
        case kTypeRepGroupItem:
            return AttachToList(m_groups, child);
        case kTypeRepSortItem:
            return AttachToList(m_sorts, child);
        // Only columns are left for the default case, as the test above lets through three types.
        default:
            return AttachToList(m_columns, child);
    }
}

void CReport::DetachChild(CDataUnknown* child)
{
    if (!child) {
        return;
    }
    Announce(kReportChangedContent);
    switch (child->GetTypeCode()) {
        case kTypeRepGroupItem:
            DetachFromList(m_groups, child);
            return;
        case kTypeRepSortItem:
            DetachFromList(m_sorts, child);
            return;
        case kTypeRepSelItem:
            DetachFromList(m_columns, child);
            return;
        default:
            return;
    }
}

// ---- Lifecycle ----

void CReport::TakeDefaultSettings()
{
    auto* project = dynamic_cast<CProject*>(GetDataFactory());
    XPropAuto<CPropT<CReportStyle, kPropReportStyle>> defaults(CReportStyle::kAllFieldsMask);
    // Without a project, or without defaults in it, the members keep the values they have.
    if (!project || !project->GetFieldCategoryDefault(kGeneralDefaultsKey, &defaults)) {
        return;
    }
    // The request asked for all fields; this mask tells which ones the project really supplied.
    const uint32_t mask = defaults.mask;
    if (mask & CReportStyle::kMaskOddRows) {
        // A style holds the background as a value while the report holds a record, so the value
        // goes through the project's cache first.
        m_oddBackground = InternBackground(*this, defaults.backgroung_odd);
        m_countWidth = defaults.countwidth;
    }
    if (mask & CReportStyle::kMaskEvenRows) {
        m_evenBackground = InternBackground(*this, defaults.backgroung_even);
        m_fieldWidth = defaults.fieldwidth;
    }
    if (mask & CReportStyle::kMaskPaper) {
        m_auxValue = defaults.paperKind;
        m_auxSize[0] = defaults.paperSize.width;
        m_auxSize[1] = defaults.paperSize.height;
    }
    if (mask & CReportStyle::kMaskTotal) {
        m_totalWidth = defaults.totalwidth;
    }
    if (mask & CReportStyle::kMaskLoLevel) {
        m_loLevel[0] = defaults.lolevel[0];
        m_loLevel[1] = defaults.lolevel[1];
    }
    if (mask & CReportStyle::kMaskHiLevel) {
        m_hiLevel[0] = defaults.hilevel[0];
        m_hiLevel[1] = defaults.hilevel[1];
    }
}

bool CReport::Attach()
{
    XPtr<CDataUnknown> self(this);
    CStructureRecordOnExit onExit(this);
    // A replayed attach brings back a report that already has its settings. Setting them anew
    // would lose what the undo is meant to restore.
    if (!IsReplayingAny(this)) {
        // The standard name is given only while recording is suspended. It goes straight to the
        // base class, so CReport's own SetPropertyById does not announce it.
        if (IsRecordingSuspended(this)) {
            static const QString name = LoadResString(kStrNewReportName);
            CDataTNamed::SetPropertyById(kPropIdName, name.utf16(),
                                         static_cast<int32_t>(name.size()));
        }
        m_flags = kInitialFlags;
        TakeDefaultSettings();
        m_predefinedName = QString();
        m_hidden = 0;
        // Each of the six text kinds starts from the defaults for its own property kind and the
        // report type.
        for (int i = 0; i < kTextKindCount; ++i) {
            SetDefaultTextRecords(*this, m_text[i], kTextKinds[i].kind, kTypeReport);
        }
    }
    return CDataTNamed::Attach();
}

// Detaches the report. Except on replay, it first moves itself to the end of its owner's list and
// removes its levels, sort keys and columns. On replay these steps are left out, since each of
// them has a record of its own that is replayed separately.
void CReport::unComplete()
{
    XPtr<CDataUnknown> self(this);
    CDataFactory* factory = GetDataFactory();
    if (factory && !IsReplayingAny(this)) {
        // Undoing the deletion puts the report back at the end, then the recorded move puts it
        // back in its place.
        if (CDataUnknown* owner = GetOwner()) {
            SObjectPair last{this, nullptr};
            owner->SetPropertyById(kStructureBefore, &last, kTypeReport);
        }
        // The items go while the report is still attached, so their records come before the
        // report's. Undo runs backwards and so has the report in place before it puts the items
        // into it.
        RemoveAllItems(*factory, m_groups);
        RemoveAllItems(*factory, m_sorts);
        RemoveAllItems(*factory, m_columns);
    }
    // Made only after the items are gone, so that the record of the report's own detaching comes
    // last.
    CStructureRecordOnEntry onEntry(this);
    CDataTNamed::unComplete();
}

// ---- Writing ----

void CReport::RemapReferences(XRefMapper& mapper)
{
    for (CTextRecords& records : m_text) {
        RemapTextRecords(mapper, records);
    }
    // A background of the source project would be written under an id the target project
    // does not know.
    for (XPtr<CDataUnknown>* record : {&m_oddBackground, &m_evenBackground}) {
        if (*record) {
            *record = mapper.MapObject(record->Get());
        }
    }
}

void CReport::WriteReferences(XAction& action)
{
    const int32_t* target = action.GetFormatVersion();
    // An action without a format version gets the current format.
    const int32_t version = target ? *target : kCurrentFormatVersion;
    if (m_criteria && version >= kReportVersionLevels) {
        XPtr<XIterator> constants;
        m_criteria->GetReferencedConstants(constants);
        XPtr<XIterator> fields;
        m_criteria->GetReferencedFields(fields);
        for (XIterator* objects : {constants.Get(), fields.Get()}) {
            XPtr<XObj> next;
            while (objects && objects->Next(next)) {
                // An object that is not a data object has nothing to refer to and is passed over.
                if (CDataUnknown* data = next ? next->AsDataObject() : nullptr) {
                    action.OnReference(data);
                }
            }
        }
    }
    // References go out as text kinds 0 to 3, then the odd and even backgrounds, then kinds 4 and
    // 5. WriteProperties has an order of its own, with the backgrounds ahead of all text kinds.
    for (int i = 0; i < kTextKindsBeforeBackgrounds; ++i) {
        ReferTextRecords(action, m_text[i]);
    }
    for (const XPtr<CDataUnknown>* record : {&m_oddBackground, &m_evenBackground}) {
        if (*record) {
            action.OnReference(record->Get());
        }
    }
    for (int i = kTextKindsBeforeBackgrounds; i < kTextKindCount; ++i) {
        ReferTextRecords(action, m_text[i]);
    }
    CDataTNamed::WriteReferences(action);
}

void CReport::WriteProperties(XAction& action)
{
    const int32_t* target = action.GetFormatVersion();
    const int32_t version = target ? *target : kCurrentFormatVersion;
    if (m_criteria) {
        CExpressionOnDemand onDemand(m_criteria, kReportPropCriteria);
        action.OnPropertyOnDemand(onDemand);
    }
    if (version < kReportVersionLevels) {
        // Older readers know nothing of peers in reports.
        const auto flags = static_cast<uint8_t>(
            m_flags & ~static_cast<uint8_t>(CReportStyle::kReportFlagIncludePeers));
        action.OnProperty(kReportPropFlags, &flags, 0);
    } else {
        action.OnProperty(kReportPropFlags, &m_flags, 0);
        action.OnProperty(kReportPropLoLevel1, &m_loLevel[0], 0);
        action.OnProperty(kReportPropLoLevel2, &m_loLevel[1], 0);
        action.OnProperty(kReportPropHiLevel1, &m_hiLevel[0], 0);
        action.OnProperty(kReportPropHiLevel2, &m_hiLevel[1], 0);
    }
    WriteRecordId(action, kReportPropOddBackground, m_oddBackground);
    WriteRecordId(action, kReportPropEvenBackground, m_evenBackground);
    action.OnProperty(kReportPropAuxValue, &m_auxValue, 0);
    // The 2 is the count that SetAuxSize insists on when the value is read back.
    action.OnProperty(kReportPropAuxSize, m_auxSize, 2);
    action.OnProperty(kReportPropTotalWidth, &m_totalWidth, 0);
    action.OnProperty(kReportPropCountWidth, &m_countWidth, 0);
    action.OnProperty(kReportPropFieldWidth, &m_fieldWidth, 0);
    for (int i = 0; i < kTextKindCount; ++i) {
        WriteTextRecords(action, m_text[i], kTextKinds[i].fontProperty,
                         kTextKinds[i].formatProperty);
    }
    // The hidden mark is written only beside a predefined name, and both only from
    // kReportVersionPredefined on.
    if (version >= kReportVersionPredefined && !m_predefinedName.isEmpty()) {
        action.OnProperty(kReportPropPredefinedName, m_predefinedName.utf16(),
                          static_cast<int32_t>(m_predefinedName.size()));
        action.OnProperty(kReportPropHidden, &m_hidden, 0);
    }
    CDataTNamed::WriteProperties(action);
}

void CReport::WriteChildren(XAction& action)
{
    const int32_t* target = action.GetFormatVersion();
    const int32_t version = target ? *target : kCurrentFormatVersion;
    // For formats before levels the test drops items with an id below kReportLevelId; for later
    // ones no test is given. The same test serves all three lists, so levels, sort keys and
    // columns are filtered alike.
    bool (*test)(CDataUnknown*, void*) =
        version < kReportVersionLevels ? &IsStorableInOldFormat : nullptr;
    ForEachInListIf(m_groups, action, test, nullptr);
    ForEachInListIf(m_sorts, action, test, nullptr);
    ForEachInListIf(m_columns, action, test, nullptr);
    CDataTNamed::WriteChildren(action);
}

}  // namespace ywx
