/*
 * Stores how one field of one box in a chart looks: up to four format records, in slots whose
 * meaning depends on whether the field is a picture or a text, and a byte of display flags.
 * GetStyle joins the records into a style and, where the chart's restrictions apply, can keep the
 * adjusted result in a cache outside the object. SetStyle splits a style into records, and a
 * changed slot makes its cache stale. New formats, and fields that change between text and
 * picture, take their records from the design of the box's level.
 */
#include "entities/CFieldFmt.h"

#include <cstring>
#include <typeinfo>
#include <unordered_map>

#include "core/CDataFactory.h"
#include "core/ExactCast.h"
#include "core/XProject.h"
#include "core/XRefMapper.h"
#include "definitions/CDesignItem.h"
#include "definitions/CDesignList.h"
#include "definitions/CPositionDesign.h"
#include "definitions/XChBoxDesign.h"
#include "definitions/XChClamping.h"
#include "definitions/XChDesignList.h"
#include "entities/CFieldVal.h"
#include "model/CChart.h"
#include "model/CPosition.h"
#include "model/ModelSupport.h"
#include "model/PositionCodes.h"
#include "model/PositionLevel.h"
#include "model/XChPerson.h"
#include "model/XChRecord.h"
#include "styles/CFieldValStyle.h"
#include "styles/CQvImageStyle.h"
#include "styles/CShadowStyle.h"
#include "styles/CTextStyle.h"
#include "styles/EXProperty.h"
#include "styles/PropertyFields.h"
#include "styles/XPropT.h"

namespace ywx {

namespace {

// GetPropIds returns the length of this list for both field kinds, so the picture list below has
// to keep the same number of entries.
constexpr int32_t kTextKinds[] = {kPropFieldValStyle, kPropTextStyle, kPropTextShadow};
constexpr int32_t kPictureKinds[] = {kPropFieldValStyle, kPropImageStyle, kPropPictureShadow};

// The field sets of the looks and what a read defines.
constexpr uint32_t kTextFields = CTextStyle::kAllFieldsMask;
constexpr uint32_t kPictureFields = CQvImageStyle::kAllFieldsMask;
constexpr uint32_t kShadowFields = CShadowStyle::kAllFieldsMask;
constexpr uint32_t kFieldValDefined = CFieldValStyle::kAllFieldsMask;

// The fields each record carries when a look is written.
constexpr uint32_t kFontFields = 0x41;
// No bit may belong to two records of the same style, or it would be stored twice. Text: 0x41 |
// 0x3BE = 0x3FF. Picture: 0x10E | 0x80 | 0x70 = 0x1FE.
constexpr uint32_t kTextFmtFields = 0x3BE;
constexpr uint32_t kPictureFmtFields = 0x10E;
constexpr uint32_t kBackgroundFields = 0x80;
constexpr uint32_t kBoxFmtFields = 0x70;

// Display-flag bit shown as field 0x2 of the field value style.
constexpr uint8_t kDisplayFlagShown = 0x1;

// Writers of this version and later write every record of a picture field.
constexpr int32_t kVersionPictureRecords = 0x700F2;
constexpr int32_t kVersionCurrent = 0xB00F2;

// Only the low byte of a type word tells the base type, so a word 0x1234 is compared as 0x34.
constexpr uint32_t kBaseTypeMask = 0xFF;
constexpr uint32_t kChartFlagNoRestrictions = 0x2000;

bool IsPictureWord(uint32_t typeWord)
{
    return (typeWord & kBaseTypeMask) == static_cast<uint32_t>(kBaseTypePicture);
}

// Ties a stored property id to the slot it fills and the type of record looked up for it. Slots 2
// to 4 appear twice in the table, for text and for picture fields, so the id tells what a record
// is while the slot alone does not.
struct SRecordProperty {
    int32_t propertyId;
    CFieldFmt::ESlot slot;
    int32_t typeCode;
};

constexpr SRecordProperty kRecordProperties[] = {
    {kFieldFmtPropFont, CFieldFmt::kSlot2, kTypeLogFont},
    {kFieldFmtPropTextFmt, CFieldFmt::kSlot3, kTypeTextFmt},
    {kFieldFmtPropTextShadow, CFieldFmt::kSlot4, kTypeShadow},
    {kFieldFmtPropPicture, CFieldFmt::kSlot1, kTypePictureFmt},
    {kFieldFmtPropBackground, CFieldFmt::kSlot2, kTypeBckFmt},
    {kFieldFmtPropBoxFmt, CFieldFmt::kSlot3, kTypeBoxFmt},
    {kFieldFmtPropPictureShadow, CFieldFmt::kSlot4, kTypeShadow},
};

const SRecordProperty* RecordPropertyOf(int32_t propertyId)
{
    for (const SRecordProperty& entry : kRecordProperties) {
        if (entry.propertyId == propertyId) {
            return &entry;
        }
    }
    return nullptr;
}

// The property that stores a slot for a field kind.
int32_t SlotProperty(CFieldFmt::ESlot slot, bool picture)
{
    // Indexed by the slot, so the order must follow the slots. A text field has no property for
    // the first one; kTypeNone marks that, and OnFieldWordChanged skips it.
    static constexpr int32_t kText[] = {kTypeNone, kFieldFmtPropFont, kFieldFmtPropTextFmt,
                                        kFieldFmtPropTextShadow};
    static constexpr int32_t kPicture[] = {kFieldFmtPropPicture, kFieldFmtPropBackground,
                                           kFieldFmtPropBoxFmt, kFieldFmtPropPictureShadow};
    return picture ? kPicture[slot] : kText[slot];
}

// A null pointer gives zero, so a property set without a value sets the flags to 0 or looks for
// record id 0.
template <class T>
T Load(const void* value)
{
    T out{};
    if (value) {
        std::memcpy(&out, value, sizeof(T));
    }
    return out;
}

}  // namespace

bool CFieldFmt::Creator(CDataUnknown* owner, int32_t id, XPtr<CDataUnknown>& out)
{
    out = XPtr<CDataUnknown>(new CFieldFmt(owner, id));
    return true;
}

CFieldFmt::CFieldFmt(CDataUnknown* owner, int32_t id) : CDataHolded(owner, id)
{
    FieldDef();
}

CFieldFmt::CFieldFmt(CDataUnknown* owner, int32_t id, XChFieldDef& fieldDef)
    : CDataHolded(owner, id), m_fieldDef(&fieldDef)
{
}

CPosition* CFieldFmt::Position() const
{
    return ExactCast<CPosition>(GetOwner());
}

XChFieldDef* CFieldFmt::FieldDef()
{
    // Held counted, so that undo that takes the definition away leaves nothing dangling; a
    // format made before its definition finds it on first use.
    if (!m_fieldDef) {
        // A failed search is not remembered: the next call searches again until the definition
        // turns up. The format's own id is the search key, so the two ids must match.
        if (XProject* project = ProjectOf(this)) {
            project->FindFieldDef(GetId(), &m_fieldDef);
        }
    }
    return m_fieldDef.Get();
}

bool CFieldFmt::IsPictureField()
{
    XChFieldDef* fieldDef = FieldDef();
    return fieldDef && IsPictureWord(fieldDef->GetTypeWord());
}

bool CFieldFmt::GetFieldDef(XPtr<XChFieldDef>& out)
{
    out = XPtr<XChFieldDef>(FieldDef());
    return !out.IsNull();
}

uint32_t CFieldFmt::GetTypeWord()
{
    XChFieldDef* fieldDef = FieldDef();
    return fieldDef ? fieldDef->GetTypeWord() : 0;
}

int32_t CFieldFmt::GetBaseType()
{
    XChFieldDef* fieldDef = FieldDef();
    return fieldDef ? fieldDef->GetBaseType() : 0;
}

int32_t CFieldFmt::GetValueKind()
{
    return GetFieldValueKind(GetTypeWord());
}

// Where the value lives depends on the field's kind: for a person field with the person behind the
// box's record, for a formula field with the box itself. The format's id finds it in both places.
// Another kind, or a gap in the chain such as a record without a person, gives false and an empty
// result.
bool CFieldFmt::GetValue(XPtr<XObj>& out)
{
    out.ResetObjectPtr();
    XChFieldDef* fieldDef = FieldDef();
    CPosition* position = Position();
    if (!fieldDef || !position) {
        return false;
    }
    const int32_t kind = fieldDef->GetKind();
    if (kind == kFieldDefKindPerson || kind == kFieldDefKindPersonOther) {
        XPtr<XChRecord> record;
        XPtr<XChPerson> person;
        XPtr<XChFieldVal> value;
        if (position->GetRecord(&record) && record && record->GetPerson(person) && person &&
            person->FindFieldValue(GetId(), value) && value) {
            out = XPtr<XObj>(value.Root());
        }
    } else if (kind == kFieldDefKindFormula) {
        XPtr<CDataUnknown> value;
        if (position->FindObject(kTypeFieldVal, GetId(), &value) && value) {
            out = XPtr<XObj>(static_cast<XObj*>(value.Get()));
        }
    }
    return !out.IsNull();
}

bool CFieldFmt::GetPosition(XPtr<XChPosition>& out)
{
    out = XPtr<XChPosition>::Cast(static_cast<XObj*>(Position()));
    return !out.IsNull();
}

bool CFieldFmt::GetPictureShadowStyle(CShadowStyle& style, uint8_t flag)
{
    return GetRecordStyle(style, kPropPictureShadow, flag);
}

bool CFieldFmt::GetPictureStyle(CQvImageStyle& style, uint8_t flag)
{
    return GetRecordStyle(style, kPropImageStyle, flag);
}

bool CFieldFmt::GetTextShadowStyle(CShadowStyle& style, uint8_t flag)
{
    return GetRecordStyle(style, kPropTextShadow, flag);
}

bool CFieldFmt::GetTextStyle(CTextStyle& style, uint8_t flag)
{
    return GetRecordStyle(style, kPropTextStyle, flag);
}

bool CFieldFmt::HasName()
{
    XChFieldDef* fieldDef = FieldDef();
    return fieldDef && fieldDef->HasName();
}

void CFieldFmt::GetDisplayName(QString& out)
{
    out.clear();
    if (XChFieldDef* fieldDef = FieldDef()) {
        fieldDef->GetDisplayName(out);
    }
}

int32_t CFieldFmt::GetPropIds(const int32_t** kinds)
{
    if (kinds) {
        *kinds = IsPictureField() ? kPictureKinds : kTextKinds;
    }
    return static_cast<int32_t>(std::size(kTextKinds));
}

// The name of a format is the name of its value, so a field without a value gives a cleared result
// and false. SetName goes the same way and does nothing if there is no value.
bool CFieldFmt::GetName(XVariant& out)
{
    XPtr<XObj> value;
    if (!GetValue(value) || !value->AsDataObject()) {
        out.Clear();
        return false;
    }
    return value->AsDataObject()->GetName(out);
}

void CFieldFmt::SetName(const XVariant& value)
{
    XPtr<XObj> held;
    if (GetValue(held) && held->AsDataObject()) {
        held->AsDataObject()->SetNameFromValue(value);
    }
}

// The caches of the formats that have them. Model objects live on the user-interface thread
// only.
struct CFieldFmt::SCacheTable {
    // Keyed by the format's address, so an entry must not outlive its format: MakeCaches would
    // hand it to a new format at the same address. The destructor sees to that.
    std::unordered_map<const CFieldFmt*, std::unique_ptr<SCaches>> map;
};

CFieldFmt::SCacheTable& CFieldFmt::CacheTable()
{
    // Never destroyed: a format may go after static destruction has begun.
    static SCacheTable* table = new SCacheTable;
    return *table;
}

CFieldFmt::~CFieldFmt()
{
    DropCaches();
}

bool CFieldFmt::AnyKeepsCaches()
{
    return !CacheTable().map.empty();
}

CFieldFmt::SCaches* CFieldFmt::Caches() const
{
    if (!m_hasCaches) {
        return nullptr;
    }
    auto found = CacheTable().map.find(this);
    return found == CacheTable().map.end() ? nullptr : found->second.get();
}

// The table holds a pointer to the caches, so the returned reference stays good when the table
// grows; it ends with DropCaches.
CFieldFmt::SCaches& CFieldFmt::MakeCaches()
{
    std::unique_ptr<SCaches>& caches = CacheTable().map[this];
    if (!caches) {
        caches = std::make_unique<SCaches>();
    }
    m_hasCaches = true;
    return *caches;
}

void CFieldFmt::DropCaches()
{
    if (!m_hasCaches) {
        return;
    }
    m_hasCaches = false;
    // Released outside the table: a property's release runs no model code, but the table is
    // left consistent whatever it does.
    std::unique_ptr<SCaches> caches;
    auto found = CacheTable().map.find(this);
    if (found != CacheTable().map.end()) {
        caches = std::move(found->second);
        CacheTable().map.erase(found);
    }
}

uint32_t CFieldFmt::StyleCacheMask() const
{
    const SCaches* caches = Caches();
    return caches && caches->style ? caches->style->GetMask() : 0;
}

uint32_t CFieldFmt::ShadowCacheMask() const
{
    const SCaches* caches = Caches();
    return caches && caches->shadow ? caches->shadow->GetMask() : 0;
}

void CFieldFmt::ResetCachedLayouts()
{
    MakeStale(kSlot1);
    MakeStale(kSlot4);
}

// A cache is made stale by clearing its mask, which GetLookStyle takes as the sign to refill it;
// the property object is kept for reuse. The fourth slot feeds the shadow cache and the others the
// style cache, so a new font leaves the shadow cache as it is.
void CFieldFmt::MakeStale(ESlot slot)
{
    SCaches* caches = Caches();
    if (!caches) {
        return;
    }
    XPtr<XProperty>& cache = slot == kSlot4 ? caches->shadow : caches->style;
    if (cache) {
        cache->SetMask(0);
    }
}

// Level data ---------------------------------------------------------------------------------

namespace {
thread_local CFieldFmtLevelScope* t_levelScope = nullptr;
}  // namespace

// Scopes form a stack per thread: each remembers the one outside it and puts it back when it ends,
// so they must end in the reverse order of their making, as local objects do. While one is active,
// the formats of its box share a single level design lookup.
CFieldFmtLevelScope::CFieldFmtLevelScope(CPosition* position)
    : m_position(position), m_outer(t_levelScope)
{
    t_levelScope = this;
}

CFieldFmtLevelScope::~CFieldFmtLevelScope()
{
    t_levelScope = m_outer;
}

// An assistant counts as level 0 whatever its place in the chart; other boxes use their own level.
// Without a box, a chart or a design the answer is empty, and the callers then work without a
// design list.
XPtr<XChBoxDesign> CFieldFmt::LevelDesignOf(CPosition* position)
{
    XChart* chart = position ? position->Chart() : nullptr;
    if (!chart) {
        return {};
    }
    // Level designs stop at the highest level, so the walk up never needs to go further.
    const int32_t level = position->GetLinkKind() == kLinkAssistant
                              ? 0
                              : GetPositionLevelUpTo(position, CChart::kHighestLevel);
    XPtr<XChBoxDesign> design;
    if (!chart->GetLevelDesign(level, design)) {
        return {};
    }
    return design;
}

XPtr<XChDesignList> CFieldFmt::LevelDesignList()
{
    CPosition* position = Position();
    // The scope holds the design it found for the box's formats.
    XChBoxDesign* design = nullptr;
    XPtr<XChBoxDesign> ownDesign;
    CFieldFmtLevelScope* scope = t_levelScope;
    // m_known is set even when no design was found, so that the next format of the box does not
    // repeat a failed search. A scope made for another box is passed over, since that box may be
    // on a different level.
    if (position && scope && scope->m_position == position) {
        if (!scope->m_known) {
            scope->m_design = LevelDesignOf(position);
            scope->m_known = true;
        }
        design = scope->m_design.Get();
    } else {
        ownDesign = LevelDesignOf(position);
        design = ownDesign.Get();
    }
    XPtr<XChDesignList> list;
    if (!design || !design->FindDesignList(GetId(), list)) {
        return {};
    }
    return list;
}

namespace {

// The design item of the kind in the list; null for none.
XPtr<XChDesignItem> FindDesignItem(XChDesignList* list, int32_t kind)
{
    XPtr<XChDesignItem> item;
    if (!list || !list->FindItem(kind, item)) {
        return {};
    }
    return item;
}

XPtr<CDataCached> RecordOfItem(XChDesignItem* item, int index)
{
    auto* designItem = item ? ExactCast<CDesignItem>(item->AsDataObject()) : nullptr;
    return designItem ? designItem->Record(index) : XPtr<CDataCached>();
}

}  // namespace

XPtr<CDataCached> CFieldFmt::ItemRecord(XChDesignList* list, int32_t kind, int index)
{
    return RecordOfItem(FindDesignItem(list, kind).Get(), index);
}

// For a picture style the slot number doubles as the record index, as slots 1 to 3 map to records
// 0 to 2. A text style has two records, so slots 2 and 3 are translated to 0 and 1, and slot 1
// gives nothing.
XPtr<CDataCached> CFieldFmt::LevelRecord(ESlot slot, bool picture)
{
    XPtr<XChDesignList> list = LevelDesignList();
    if (picture) {
        return slot == kSlot4 ? ItemRecord(list.Get(), kPropPictureShadow, 0)
                              : ItemRecord(list.Get(), kPropImageStyle, slot);
    }
    switch (slot) {
        case kSlot2:
            return ItemRecord(list.Get(), kPropTextStyle, 0);
        case kSlot3:
            return ItemRecord(list.Get(), kPropTextStyle, 1);
        case kSlot4:
            return ItemRecord(list.Get(), kPropTextShadow, 0);
        default:
            return {};
    }
}

// Overwrites all four slots directly, without change records or notices; a caller that needs them
// recorded does so itself, as OnFieldWordChanged does. A missing item empties its slots, so a null
// list leaves the format with no records.
void CFieldFmt::TakeRecords(XChDesignList* list, bool picture)
{
    // Each box makes a format per field: the item that gives several slots is found once, and
    // a loaded list of the list class itself answers from its own map, without a counted
    // reference and a type test per item.
    const int32_t styleKind = picture ? kPropImageStyle : kPropTextStyle;
    const int32_t shadowKind = picture ? kPropPictureShadow : kPropTextShadow;
    XPtr<XChDesignItem> heldStyle;
    XPtr<XChDesignItem> heldShadow;
    CDesignItem* style = nullptr;
    CDesignItem* shadow = nullptr;
    // typeid matches the class itself and not a derived one, and the direct Item calls rely on
    // that. A list whose children are not loaded yet goes the general way too, since its own map
    // cannot answer yet.
    if (list && typeid(*list) == typeid(CDesignList) &&
        (static_cast<CDesignList*>(list)->GetStateWord() & kUserChildrenNotLoaded) == 0) {
        const auto* own = static_cast<CDesignList*>(list);
        style = own->Item(styleKind);
        shadow = own->Item(shadowKind);
    } else {
        heldStyle = FindDesignItem(list, styleKind);
        heldShadow = FindDesignItem(list, shadowKind);
        style = heldStyle ? ExactCast<CDesignItem>(heldStyle->AsDataObject()) : nullptr;
        shadow = heldShadow ? ExactCast<CDesignItem>(heldShadow->AsDataObject()) : nullptr;
    }
    const auto take = [](XPtr<CDataCached>& slot, CDesignItem* item, int index) {
        if (item) {
            slot = item->Record(index);
        } else {
            slot.ResetObjectPtr();
        }
    };
    if (picture) {
        take(m_records[kSlot1], style, 0);
        take(m_records[kSlot2], style, 1);
        take(m_records[kSlot3], style, 2);
    } else {
        // A text field uses no first slot; a picture record left there would still be exported by
        // FillFromRecords, which runs through slots 1 to 3 for both kinds.
        m_records[kSlot1].ResetObjectPtr();
        take(m_records[kSlot2], style, 0);
        take(m_records[kSlot3], style, 1);
    }
    take(m_records[kSlot4], shadow, 0);
}

void CFieldFmt::TakeLevelRecords(bool picture)
{
    // Every new box takes a list per field from its level design: a design of the chart's own
    // level class answers a list it holds from its map, without a counted reference; any other
    // design, or a list the design would make on demand, goes the general way.
    CPosition* position = Position();
    CFieldFmtLevelScope* scope = t_levelScope;
    if (position && scope && scope->m_position == position) {
        if (!scope->m_known) {
            scope->m_design = LevelDesignOf(position);
            scope->m_known = true;
        }
        XChBoxDesign* design = scope->m_design.Get();
        if (design && typeid(*design) == typeid(CPositionDesign)) {
            // A list that the design does not hold yet gives null and falls through to
            // LevelDesignList, which reuses the design this scope has found.
            if (CDesignList* list = static_cast<CPositionDesign*>(design)->List(GetId())) {
                TakeRecords(list, picture);
                return;
            }
        }
    }
    XPtr<XChDesignList> list = LevelDesignList();
    TakeRecords(list.Get(), picture);
}

// Properties ---------------------------------------------------------------------------------

int32_t CFieldFmt::SetPropertyById(int32_t propertyId, const void* value, int32_t extra)
{
    // Record ids are sorted out by the table first. What remains are the display flags, the cache
    // switch, which ignores its value, and the ids of the base class, whose non-zero answer is
    // passed on as the change to announce.
    if (RecordPropertyOf(propertyId)) {
        return SetRecord(propertyId, Load<int32_t>(value));
    }
    switch (propertyId) {
        case kFieldFmtPropDisplayFlags:
            return SetDisplayFlags(Load<uint8_t>(value));
        case kFieldFmtPropCaches:
            return ToggleCaches();
        default: {
            const int32_t answer = CDataHolded::SetPropertyById(propertyId, value, extra);
            if (answer != 0) {
                NotifyChanged(this, static_cast<uint32_t>(answer));
            }
            return answer;
        }
    }
}

// The property id must be one from kRecordProperties, because the entry is used without a test;
// SetPropertyById makes sure of it. The search goes from the factory's interned records to
// FindObjectTyped and, while recording is suspended, to the level design. If none of them has a
// record, the slot is emptied.
int32_t CFieldFmt::SetRecord(int32_t propertyId, int32_t recordId)
{
    const SRecordProperty* entry = RecordPropertyOf(propertyId);
    CDataFactory* factory = GetDataFactory();
    // An interned record is held by the factory's register: the set, which mostly finds the
    // record the format holds already, takes a reference only when it keeps one.
    CDataCached* record = factory ? factory->InternedRecord(entry->typeCode, recordId) : nullptr;
    XPtr<CDataCached> found;
    if (!record) {
        FindObjectTyped(entry->typeCode, recordId, found);
        record = found.Get();
    }
    if (!record && IsRecordingSuspended(this)) {
        // A file that names no record keeps the look a new box gets, so that nothing downstream
        // meets an empty reference.
        const bool picture =
            propertyId == kFieldFmtPropPicture || propertyId == kFieldFmtPropBackground ||
            propertyId == kFieldFmtPropBoxFmt || propertyId == kFieldFmtPropPictureShadow;
        found = LevelRecord(entry->slot, picture);
        record = found.Get();
    }
    PutRecord(propertyId, entry->slot, record);
    return 0;
}

// The factory is told before the slot changes, while the old record can still be named. The box is
// notified and the cache made stale only after a real change; setting the record already held
// returns at once.
void CFieldFmt::PutRecord(int32_t propertyId, ESlot slot, CDataCached* record)
{
    XPtr<CDataCached>& held = m_records[slot];
    if (record == held.Get()) {
        return;
    }
    if (CDataFactory* factory = GetDataFactory()) {
        factory->RecordReferenceChange(this, propertyId, held.Get(), record);
    }
    held = XPtr<CDataCached>(record);
    NotifyChanged(Position(), kFieldFmtChangedBox);
    MakeStale(slot);
}

// Takes a short way when the factory already keeps the fitting record; otherwise
// SetInternedProperty does the work. The factory is asked only if the property carries one of the
// record's fields: for a font (0x41) a mask of 0x40 qualifies, a mask of 0x2 does not.
void CFieldFmt::SetSlotInterned(XProperty& property, ESlot slot, int32_t propertyId,
                                int32_t typeCode, uint32_t fields)
{
    CDataFactory* factory = GetDataFactory();
    const uint32_t carried = property.GetMask();
    CDataCached* kept =
        factory && (carried & fields) != 0
            ? factory->KeptInternOver(&property, carried, m_records[slot].Get(), typeCode, fields)
            : nullptr;
    if (!kept) {
        SetInternedProperty(&property, m_records[slot].Get(), propertyId, typeCode, fields);
        return;
    }
    // The record the set by its id would find: the kept answer is filed under that id.
    PutRecord(propertyId, slot, kept);
}

int32_t CFieldFmt::SetDisplayFlags(uint8_t flags)
{
    if (flags == m_displayFlags) {
        return 0;
    }
    if (CDataFactory* factory = GetDataFactory()) {
        factory->RecordValueChange(this, kFieldFmtPropDisplayFlags, &m_displayFlags, &flags, 0, 0);
    }
    m_displayFlags = flags;
    CPosition* position = Position();
    // The same field on the box's twin follows. Its byte is written directly, so the change leaves
    // one record, that of this format, and the twin does not write back.
    if (CPosition* twin = position ? position->Twin() : nullptr) {
        XPtr<XChField> other;
        if (twin->FindFieldFormat(GetId(), &other)) {
            if (auto* format = dynamic_cast<CFieldFmt*>(other.Get()); format && format != this) {
                format->m_displayFlags = flags;
            }
        }
    }
    XChFieldDef* fieldDef = FieldDef();
    if (fieldDef && fieldDef->IsChartRefreshField() && position && position->Chart()) {
        NotifyChanged(position->Chart()->AsDataObject(), kFieldFmtChangedChartRefresh);
    }
    return 0;
}

// Each call turns the caches the other way, so a second call reverses the first and the change
// record can go without values. OnFieldWordChanging and OnFieldWordChanged rely on this as a pair:
// one switches the caches off, the other on again.
int32_t CFieldFmt::ToggleCaches()
{
    if (m_cachesOn) {
        m_cachesOn = false;
        DropCaches();
    } else {
        // The cache objects themselves are made on first use: a stale cache and a missing one
        // read alike, and most boxes never need them.
        m_cachesOn = true;
        NotifyChanged(Position(), kFieldFmtChangedBox);
    }
    if (CDataFactory* factory = GetDataFactory()) {
        factory->RecordValueChange(this, kFieldFmtPropCaches, nullptr, nullptr, 0, 0);
    }
    return 0;
}

// Styles -------------------------------------------------------------------------------------

bool CFieldFmt::UsesRestrictions(uint8_t flag, XPtr<XObj>& clamping)
{
    // Restrictions apply only if the caller asks for them with the flag, the box is in a chart,
    // neither the box's state nor the chart's flags rule them out, and the chart has a set that is
    // not empty. The result is cleared first, so a false answer does not come with an old
    // reference.
    clamping.ResetObjectPtr();
    CPosition* position = Position();
    XChart* chart = position ? position->Chart() : nullptr;
    if (!flag || !chart || (position->GetState(false) & kStateRefGroupMark2) ||
        (chart->GetChartFlags() & kChartFlagNoRestrictions)) {
        return false;
    }
    XPtr<XChClamping> set;
    if (chart->GetClamping(set) < 0 || !set || set->IsEmptyClamping()) {
        return false;
    }
    clamping = XPtr<XObj>(set.Get());
    return true;
}

void CFieldFmt::FillFromRecords(XProperty& property, bool shadow, uint32_t fields)
{
    if (shadow) {
        ExportRecordFields(m_records[kSlot4].Get(), property, fields);
        return;
    }
    for (ESlot slot : {kSlot1, kSlot2, kSlot3}) {
        ExportRecordFields(m_records[slot].Get(), property, fields);
    }
}

// Without restrictions the wanted fields come straight from the records. With them, a cache is
// filled with all fields of the look and adjusted once, and a read copies just its wanted part. A
// first read of 0x41 thus prepares the cache for later reads of other fields.
bool CFieldFmt::GetLookStyle(XProperty& property, uint32_t asked, uint8_t flag, bool shadow)
{
    const int kind = property.GetPropId();
    const uint32_t all = shadow ? kShadowFields : (IsPictureField() ? kPictureFields : kTextFields);
    const uint32_t wanted = asked & all;
    XPtr<XObj> clamping;
    if (!UsesRestrictions(flag, clamping)) {
        property.SetMask(0);
        FillFromRecords(property, shadow, wanted);
    } else {
        XPtr<XProperty> scratch;
        SCaches* caches = m_cachesOn ? &MakeCaches() : nullptr;
        // With the caches switched off a local property takes the cache's place, so the result is
        // worked out anew on each call.
        XPtr<XProperty>& slot = !caches ? scratch : (shadow ? caches->shadow : caches->style);
        const bool made = !slot;
        if (made && !CreateProperty(&slot, kind)) {
            return false;
        }
        // Held here: the restriction set's update must not find it gone if the caches go.
        const XPtr<XProperty> cache = slot;
        // A zero mask marks a stale cache. A newly made property is filled whatever mask it starts
        // with.
        if (made || cache->GetMask() == 0) {
            cache->SetMask(0);
            FillFromRecords(*cache, shadow, all);
            if (auto* set = dynamic_cast<XChClamping*>(clamping.Get())) {
                set->UpdateDependentItems(*cache, Position(), GetId());
            }
        }
        property.SetMask(0);
        property.Merge(cache.Get(), wanted);
        // Set again after the merge, so that the mask names only wanted fields that the cache
        // really has.
        property.SetMask(cache->GetMask() & wanted);
    }
    SetDefinedFields(property, all);
    return true;
}

bool CFieldFmt::GetFieldValueStyle(XProperty& property, uint32_t asked)
{
    auto* style = RecordOf<CFieldValStyle>(property);
    if (!style) {
        return false;
    }
    uint32_t mask = 0;
    if (asked & CFieldValStyle::kMaskFlag) {
        style->flag = m_displayFlags & kDisplayFlagShown;
        mask |= CFieldValStyle::kMaskFlag;
    }
    if (asked & CFieldValStyle::kMaskValue) {
        style->value.Clear();
        XPtr<XObj> value;
        if (GetValue(value) && value->AsDataObject()) {
            XPropAuto<CPropT<CFieldValStyle, kPropFieldValStyle>> read(CFieldValStyle::kMaskValue);
            if (value->AsDataObject()->GetStyle(read, 0)) {
                style->value = read.value;
            }
        }
        // The value is marked as read even if the field has none; the caller then finds the
        // cleared value from above.
        mask |= CFieldValStyle::kMaskValue;
    }
    property.SetMask(mask);
    SetDefinedFields(property, kFieldValDefined);
    return true;
}

bool CFieldFmt::GetStyle(XProperty& property, uint8_t flag)
{
    // The request has to be read before the mask is cleared; a zero mask asks for all fields. From
    // here on a refusal, such as a text style asked of a picture field, leaves the property with
    // an empty mask.
    const uint32_t asked = property.GetMask() ? property.GetMask() : property.GetAllFieldsMask();
    property.SetMask(0);
    SetDefinedFields(property, 0);
    const bool picture = IsPictureField();
    switch (property.GetPropId()) {
        case kPropTextStyle:
            return !picture && RecordOf<CTextStyle>(property) &&
                   GetLookStyle(property, asked, flag, false);
        case kPropTextShadow:
            return !picture && RecordOf<CShadowStyle>(property) &&
                   GetLookStyle(property, asked, flag, true);
        case kPropImageStyle:
            return picture && RecordOf<CQvImageStyle>(property) &&
                   GetLookStyle(property, asked, flag, false);
        case kPropPictureShadow:
            return picture && RecordOf<CShadowStyle>(property) &&
                   GetLookStyle(property, asked, flag, true);
        case kPropFieldValStyle:
            return GetFieldValueStyle(property, asked);
        default:
            return false;
    }
}

// A style of the other field kind is ignored: it would put a record of the wrong type into a
// shared slot, such as a font where a picture field keeps its background.
void CFieldFmt::SetStyle(XProperty& property)
{
    const bool picture = IsPictureField();
    switch (property.GetPropId()) {
        case kPropTextStyle:
            if (!picture) {
                SetSlotInterned(property, kSlot2, kFieldFmtPropFont, kTypeLogFont, kFontFields);
                SetSlotInterned(property, kSlot3, kFieldFmtPropTextFmt, kTypeTextFmt,
                                kTextFmtFields);
            }
            return;
        case kPropTextShadow:
            if (!picture) {
                SetSlotInterned(property, kSlot4, kFieldFmtPropTextShadow, kTypeShadow,
                                kShadowFields);
            }
            return;
        case kPropImageStyle:
            if (picture) {
                SetSlotInterned(property, kSlot1, kFieldFmtPropPicture, kTypePictureFmt,
                                kPictureFmtFields);
                SetSlotInterned(property, kSlot2, kFieldFmtPropBackground, kTypeBckFmt,
                                kBackgroundFields);
                SetSlotInterned(property, kSlot3, kFieldFmtPropBoxFmt, kTypeBoxFmt, kBoxFmtFields);
            }
            return;
        case kPropPictureShadow:
            if (picture) {
                SetSlotInterned(property, kSlot4, kFieldFmtPropPictureShadow, kTypeShadow,
                                kShadowFields);
            }
            return;
        case kPropFieldValStyle: {
            auto* style = RecordOf<CFieldValStyle>(property);
            if (!style) {
                return;
            }
            // Copied up front, because the same property is passed on to the value, and the flag
            // test below must go by what the caller asked for.
            const uint32_t mask = property.GetMask();
            if (mask & CFieldValStyle::kMaskValue) {
                XPtr<XObj> value;
                if (GetValue(value) && value->AsDataObject()) {
                    value->AsDataObject()->SetStyle(&property);
                }
            }
            if (mask & CFieldValStyle::kMaskFlag) {
                // Only the shown bit changes: flags 0x06 become 0x07 when it is set, and 0x07
                // becomes 0x06 when it is cleared.
                const uint8_t flags = static_cast<uint8_t>((m_displayFlags & ~kDisplayFlagShown) |
                                                           (style->flag ? kDisplayFlagShown : 0));
                SetPropertyById(kFieldFmtPropDisplayFlags, &flags, 0);
            }
            return;
        }
        default:
            return;
    }
}

// Field notices ------------------------------------------------------------------------------

void CFieldFmt::EmptyRecords(std::initializer_list<ESlot> emptied,
                             std::initializer_list<int32_t> ids)
{
    // The two lists run side by side: the n-th id belongs to the n-th slot, so they must be of the
    // same length.
    CDataFactory* factory = GetDataFactory();
    auto id = ids.begin();
    for (ESlot slot : emptied) {
        if (factory) {
            factory->RecordReferenceChange(this, *id, m_records[slot].Get(), nullptr);
        }
        m_records[slot].ResetObjectPtr();
        ++id;
    }
}

// Has to be called while the definition still carries its old type word, since that decides which
// slots are emptied and under which property ids the old records are recorded. A change within
// text or within pictures does nothing.
void CFieldFmt::OnFieldWordChanging(XChFieldDef* fieldDef, uint32_t newWord)
{
    if (!fieldDef || fieldDef->GetId() != GetId()) {
        return;
    }
    const bool picture = IsPictureWord(fieldDef->GetTypeWord());
    if (!picture && IsPictureWord(newWord)) {
        EmptyRecords({kSlot2, kSlot3, kSlot4},
                     {kFieldFmtPropFont, kFieldFmtPropTextFmt, kFieldFmtPropTextShadow});
    } else if (picture && !IsPictureWord(newWord)) {
        EmptyRecords({kSlot1, kSlot2, kSlot3, kSlot4},
                     {kFieldFmtPropPicture, kFieldFmtPropBackground, kFieldFmtPropBoxFmt,
                      kFieldFmtPropPictureShadow});
    } else {
        return;
    }
    SetPropertyById(kFieldFmtPropCaches, nullptr, 0);
}

// By now the definition must carry its new type word. If the field went from text to picture or
// back, the slots are filled from the level design, and each is recorded as a change from what it
// held before, under the ids of the new kind.
void CFieldFmt::OnFieldWordChanged(XChFieldDef* fieldDef, uint32_t oldWord)
{
    if (!fieldDef || fieldDef->GetId() != GetId()) {
        return;
    }
    m_fieldDef = XPtr<XChFieldDef>(fieldDef);
    const bool picture = IsPictureWord(fieldDef->GetTypeWord());
    if (picture == IsPictureWord(oldWord)) {
        return;
    }
    XPtr<XChDesignList> list = LevelDesignList();
    SetPropertyById(kFieldFmtPropCaches, nullptr, 0);
    const std::array<XPtr<CDataCached>, kSlotCount> before = m_records;
    TakeRecords(list.Get(), picture);
    if (CDataFactory* factory = GetDataFactory()) {
        for (ESlot slot : {kSlot1, kSlot2, kSlot3, kSlot4}) {
            const int32_t id = SlotProperty(slot, picture);
            if (id != kTypeNone) {
                factory->RecordReferenceChange(this, id, before[slot].Get(), m_records[slot].Get());
            }
        }
    }
}

// Gives the field the text look of its level design again, but only if the design has both a text
// style and a text shadow; with one missing nothing changes. The looks go through SetStyle, so a
// picture field ignores them.
void CFieldFmt::OnFieldFlagChanging(XChFieldDef* fieldDef)
{
    if (!fieldDef || fieldDef->GetId() != GetId()) {
        return;
    }
    XPtr<XChDesignList> list = LevelDesignList();
    XPtr<XChDesignItem> text;
    XPtr<XChDesignItem> shadow;
    if (!list || !list->FindItem(kPropTextStyle, text) || !text ||
        !list->FindItem(kPropTextShadow, shadow) || !shadow) {
        return;
    }
    for (const auto& [item, kind] :
         {std::pair{text.Get(), kPropTextStyle}, std::pair{shadow.Get(), kPropTextShadow}}) {
        XPtr<XProperty> style;
        CDataUnknown* data = item->AsDataObject();
        if (data && CreateProperty(&style, kind) && data->GetStyle(*style, 0) &&
            style->GetMask() != 0) {
            SetStyle(*style);
        }
    }
}

// Life ---------------------------------------------------------------------------------------

bool CFieldFmt::Attach()
{
    m_cachesOn = true;
    {
        CStructureRecordOnExit record(this);
        // In a replay the format keeps the flags and records it has; otherwise it starts from zero
        // flags and its level design.
        if (!IsReplayingAny(this)) {
            m_displayFlags = 0;
            TakeLevelRecords(IsPictureField());
        }
    }
    return CDataHolded::Attach();
}

// The caches are dropped last, after the base class has run, so that none filled on the way is
// left behind.
void CFieldFmt::unComplete()
{
    {
        CStructureRecordOnEntry record(this);
        CDataHolded::unComplete();
    }
    m_cachesOn = false;
    DropCaches();
}

// Must follow the same version rule as WriteProperties, so that a record whose id is written is
// also reported here. For a picture field a version below 0x700F2, say 0x600F2, gets the first
// slot alone; from 0x700F2 on it gets all four. Empty slots are left out.
void CFieldFmt::WriteReferences(XAction& action)
{
    if (XChFieldDef* fieldDef = FieldDef()) {
        if (CDataUnknown* data = fieldDef->AsDataObject()) {
            action.OnReference(data);
        }
    }
    const int32_t* given = action.GetFormatVersion();
    const int32_t version = given ? *given : kVersionCurrent;
    const bool picture = IsPictureField();
    if (picture && m_records[kSlot1]) {
        action.OnReference(m_records[kSlot1].Get());
    }
    if (!picture || version >= kVersionPictureRecords) {
        for (ESlot slot : {kSlot2, kSlot3, kSlot4}) {
            if (m_records[slot]) {
                action.OnReference(m_records[slot].Get());
            }
        }
    }
    CDataHolded::WriteReferences(action);
}

void CFieldFmt::WriteProperties(XAction& action)
{
    const int32_t* given = action.GetFormatVersion();
    const int32_t version = given ? *given : kVersionCurrent;
    const bool picture = IsPictureField();
    auto write = [&](ESlot slot) {
        // An empty slot is left out: a reader that meets none keeps the level design's look.
        if (const XPtr<CDataCached>& record = m_records[slot]) {
            const int32_t id = record->GetId();
            action.OnProperty(SlotProperty(slot, picture), &id, 0);
        }
    };
    if (picture) {
        write(kSlot1);
        if (version >= kVersionPictureRecords) {
            write(kSlot2);
            write(kSlot3);
            write(kSlot4);
        }
    } else {
        write(kSlot2);
        write(kSlot3);
        write(kSlot4);
    }
    // Unlike an empty slot, flags of zero are still written.
    action.OnProperty(kFieldFmtPropDisplayFlags, &m_displayFlags, 0);
    CDataHolded::WriteProperties(action);
}

// A picture field has nothing to map here: its second and third slots hold a background and a box
// format, not the font and text format that a text field keeps there.
void CFieldFmt::RemapReferences(XRefMapper& mapper)
{
    if (IsPictureField()) {
        return;
    }
    for (ESlot slot : {kSlot2, kSlot3}) {
        if (XPtr<CDataCached>& held = m_records[slot]) {
            XPtr<CDataUnknown> mapped = mapper.MapObject(held.Get());
            held = XPtr<CDataCached>(dynamic_cast<CDataCached*>(mapped.Get()));
        }
    }
}

}  // namespace ywx
