/*
 * Implements a field definition: its type word, kind, options, formats and formula, with undo,
 * change notices and saving. SetStyle takes a style apart into single properties, and their
 * setters return early when nothing changes, otherwise record the old value with the data factory,
 * store the new one and notify; GetStyle puts the parts together again. A new type word swaps the
 * formats for the defaults of the new group, and a new kind makes or drops the formula. While
 * steps are replayed, side effects on the project and on other fields are left out. Formulas and
 * value maps are undone through callback entries whose data names a slot in a static snapshot
 * table.
 */
#include "definitions/CFieldDef.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/CDataCached.h"
#include "core/CProject.h"
#include "core/DataCreators.h"
#include "core/ExactCast.h"
#include "core/StructureValues.h"
#include "core/WatcherRegistry.h"
#include "core/XFieldDefServices.h"
#include "core/XProject.h"
#include "core/XRefMapper.h"
#include "core/XStyleDefaultsSource.h"
#include "definitions/CDrawingDefaults.h"
#include "definitions/CMapsTo6.h"
#include "definitions/FieldDefFormulaChecks.h"
#include "definitions/FormulaChecks.h"
#include "definitions/StyleDefaultsRegistry.h"
#include "definitions/XDesignDefaults.h"
#include "definitions/XFieldCtgStyles.h"
#include "storage/XSaveInfo.h"
#include "styles/CAmountStyle.h"
#include "styles/CDateTimeStyle.h"
#include "styles/CFieldDefStyle.h"
#include "styles/CFormula6.h"
#include "styles/CFormulaStyle.h"
#include "styles/CIncrementStyle.h"
#include "styles/CMoneyStyle.h"
#include "styles/CNameStyle.h"
#include "styles/CQvImageStyle.h"
#include "styles/CShadowStyle.h"
#include "styles/CTextStyle.h"
#include "styles/FieldTypeWord.h"
#include "styles/FormatRecordSupport.h"
#include "undo/ChangeCallbacks.h"
#include "undo/ChangeRecordFormat.h"
#include "util/XLocaleInfo.h"

namespace ywx {

namespace {

// Stands for "no object": it is written for an absent format, and a format property set to it
// clears the reference.
constexpr int32_t kNoId = -1;
constexpr int kGroupShift = 8;

// The field definition whose formats are written under the picture ids.
constexpr int32_t kPictureFormatsFieldId = 5;

// The style kinds of each type group, in the order the group lists them.
constexpr int32_t kKindsText[] = {kPropFieldDefStyle, kPropFormula6, kPropTextStyle,
                                  kPropTextShadow};
constexpr int32_t kKindsName[] = {kPropFieldDefStyle, kPropFormula6, kPropNameFormat,
                                  kPropTextStyle, kPropTextShadow};
constexpr int32_t kKindsDate[] = {kPropFieldDefStyle, kPropFormula6, kPropDateTimeFormat,
                                  kPropTextStyle, kPropTextShadow};
// Number fields are the one group that lists the increment style.
constexpr int32_t kKindsNumber[] = {kPropFieldDefStyle, kPropFormula6,   kPropAmountFormat,
                                    kPropTextStyle,     kPropTextShadow, kPropIncrementStyle};
constexpr int32_t kKindsMoney[] = {kPropFieldDefStyle, kPropFormula6, kPropMoneyFormat,
                                   kPropTextStyle, kPropTextShadow};
// Picture fields have no text style. Their three format members hold background, box and picture
// shadow, where other groups keep font, text format and text shadow.
constexpr int32_t kKindsPicture[] = {kPropFieldDefStyle, kPropFormula6, kPropImageStyle,
                                     kPropPictureShadow};

// Field masks of the format records within the styles they fill.
constexpr uint32_t kFontFields = 0x41;
// Shares no bit with kFontFields; together they make 0x3FF. The font record and the text record
// thus divide one text style between them, and no field has two owners.
constexpr uint32_t kTextFormatFields = 0x3BE;
constexpr uint32_t kShadowFields = 0x3F;
// Picture (0x10E), background (0x80) and box (0x70) divide an image style in the same way, without
// overlap.
constexpr uint32_t kPictureFormatFields = 0x10E;
constexpr uint32_t kBackgroundFields = 0x80;
constexpr uint32_t kBoxFormatFields = 0x70;
constexpr uint32_t kAmountFields = 0x7F;
constexpr uint32_t kMoneyFields = 0x1FF;

// The formula record's fields as a field definition keeps them.
constexpr uint32_t kFormulaFields = 0x3FF;

// Kind-10 mask bits and the option bits they stand for, with the property that carries them.
struct SOptionMapping {
    // The mask bit tells whether a style speaks of the option at all, the flag bit says on or off,
    // and the last member is the matching bit of m_options.
    uint32_t styleMask;
    uint32_t styleFlag;
    uint16_t option;
};
constexpr SOptionMapping kLowOptionMappings[] = {
    {CFieldDefStyle::kMaskFlag0002, CFieldDefStyle::kFlag0002, kFieldOption0002},
    {CFieldDefStyle::kMaskFlag0004, CFieldDefStyle::kFlag0004, kFieldOption0004},
    {CFieldDefStyle::kMaskFlagLink, CFieldDefStyle::kFlagLink, kFieldOptionLink},
    {CFieldDefStyle::kMaskFlag0020, CFieldDefStyle::kFlag0020, kFieldOptionExclusive},
};
// An entry must stand in the table for the half of m_options that holds its bit: SetFieldDefStyle
// sends each table through its own property, and the setter masks off the other half.
constexpr SOptionMapping kHighOptionMappings[] = {
    {CFieldDefStyle::kMaskFlag0040, CFieldDefStyle::kFlag0040, kFieldOptionPrimaryEmail},
    {CFieldDefStyle::kMaskFlag0080, CFieldDefStyle::kFlag0080, kFieldOptionValueFormat},
    {CFieldDefStyle::kMaskFlag0100, CFieldDefStyle::kFlag0100, 0x100},
    {CFieldDefStyle::kMaskFlag0400, CFieldDefStyle::kFlag0400, 0x400},
    {CFieldDefStyle::kMaskFlag0800, CFieldDefStyle::kFlag0800, 0x800},
};

// Money formats: the positive currency format that goes with a negative one.
constexpr int16_t kHighestNegativeOrder = 15;
constexpr int16_t kOutOfRangeNegativeOrder = 5;
constexpr int16_t kOutOfRangePositiveOrder = 1;
// Indexed by the negative order. Orders 0 to 3 give 0 and 4 to 7 give 1, so 5 gives 1, the same
// pair that replaces an order outside the table; 8 gives 3.
constexpr int16_t kPositiveForNegative[kHighestNegativeOrder + 1] = {0, 0, 0, 0, 1, 1, 1, 1,
                                                                     3, 2, 3, 2, 2, 3, 2, 3};

// The project's property that names its designated field definition (-1 for none).

// The project mode in which field changes choose the standing field references again.
constexpr int32_t kModeChoosesStandingFields = 3;

// Name formats that the locale service knows.
constexpr int32_t kFirstNameFormat = 1;
constexpr int32_t kLastNameFormat = 62;

// The group number is the second lowest byte of the type word: 0x20B03 gives 0x0B, group 11.
constexpr uint32_t GroupOf(uint32_t word)
{
    return (word >> kGroupShift) & 0xFF;
}

// Tabs and line breaks count as control characters; U+0080 and above do not.
bool IsControl(char16_t c)
{
    constexpr char16_t kLastControl = 0x1F;
    constexpr char16_t kDelete = 0x7F;
    return c <= kLastControl || c == kDelete;
}

template <class T>
T ValueAt(const void* value)
{
    return LoadValue<T>(value);
}

// The mappings that value-map undo entries put back, by the slot their record keeps. Recorded
// steps name the slot, never an address.
struct SValueMapSnapshot {
    XPtr<CMapsTo6> oldMap;
    XPtr<CMapsTo6> newMap;
};
struct SValueMapSnapshots {
    std::unordered_map<int32_t, SValueMapSnapshot> bySlot;
    // Carries the new mapping into the record callback, whose parameters have no place for it. It
    // is set just for the length of one RecordCallbackChange call.
    XPtr<CMapsTo6> pending;
    // Raised before use, so the first slot is 1. The callbacks return 0 when they keep nothing,
    // and 0 therefore names no snapshot.
    int32_t lastSlot = 0;
};

// One table serves all field definitions of the process, which is why slot numbers go on counting
// and are not reused per field.
SValueMapSnapshots& ValueMapSnapshots()
{
    static SValueMapSnapshots table;
    return table;
}

// The formulas that dropped-formula undo entries put back, by the slot their record keeps.
struct SFormulaSnapshots {
    std::unordered_map<int32_t, XPtr<XProperty>> bySlot;
    int32_t lastSlot = 0;
};

SFormulaSnapshots& FormulaSnapshots()
{
    static SFormulaSnapshots table;
    return table;
}

int32_t& FormulaCallbackIndex()
{
    static int32_t index = -1;
    return index;
}

// The money or number format that a field had before its type changed: its mapped results
// turn into texts the way the field showed them.
class COldValueFormat final : public CObj, public XChFieldDef {
public:
    // Both styles start with all fields in their masks, because GetMoneyStyle and GetAmountStyle
    // fetch just the fields that the mask asks for.
    COldValueFormat(XLocaleInfo* formats, uint32_t word)
        : m_formats(formats),
          m_word(word),
          m_money(CMoneyStyle::kAllFieldsMask),
          m_amount(CAmountStyle::kAllFieldsMask)
    {
    }
    int32_t GetId() override { return kNoId; }
    uint32_t GetTypeWord() override { return m_word; }
    int32_t GetBaseType() override { return static_cast<int32_t>(m_word & kTypeWordDataTypeMask); }
    int32_t GetKind() override { return kFieldDefKindFormula; }
    bool HasName() override { return false; }
    void GetDisplayName(QString& out) override { out.clear(); }
    // Converts an amount under a money type or a number under a number type. Other pairings, or a
    // null locale service, return false and leave the value as it was.
    bool FormatValueAsText(XVariant& value) override
    {
        QString text;
        if (!m_formats) {
            return false;
        }
        if (value.Kind() == kVarAmount && GetBaseType() == kValueKindMoney) {
            m_formats->FormatMoney(text, value.GetAmount(), &m_money);
        } else if (value.Kind() == kVarNumber && GetBaseType() == kValueKindNumber) {
            m_formats->FormatAmount(text, value.GetDouble(), &m_amount);
        } else {
            return false;
        }
        value.SetString(text);
        return true;
    }

    CMoneyStyle& Money() { return m_money; }
    CAmountStyle& Amount() { return m_amount; }

protected:
    ~COldValueFormat() override = default;

private:
    // Borrowed from the application services and not released here; it may be null.
    XLocaleInfo* m_formats;
    // The type word from before the change, so that the base type answered here is the old one
    // although the field already has the new one.
    uint32_t m_word;
    CMoneyStyle m_money;
    CAmountStyle m_amount;
};

int32_t& ValueMapCallbackIndex()
{
    static int32_t index = -1;
    return index;
}

CDataCached* AsRecord(CDataUnknown* object)
{
    return dynamic_cast<CDataCached*>(object);
}

// m_valueFormat can hold a record, an integer or a text. Null from here tells that it holds no
// record.
CDataCached* AsRecord(const XVariant& value)
{
    XObj* object = value.Kind() == kVarObject ? value.GetObject() : nullptr;
    return object ? AsRecord(object->AsDataObject()) : nullptr;
}

int32_t IdOf(CDataUnknown* object)
{
    return object ? object->GetId() : kNoId;
}

// Has the record write its fields into the property.
void FillFromRecord(CDataCached* record, XProperty& property)
{
    if (record) {
        // GetName serves as the carrier: the variant wraps the property, and the record writes its
        // fields into that object.
        XVariant target = XVariant::InitObject(&property);
        record->GetName(target);
    }
}

// The type code of the format record that property 106 names, by data type.
int32_t ValueFormatType(int32_t dataType)
{
    // Name fields keep a number and date fields a pattern in m_valueFormat, so neither has a
    // record type here, and text fields have no value format.
    switch (dataType) {
        case kValueKindMoney:
            return kTypeMoneyFmt;
        case kValueKindNumber:
            return kTypeAmountFmt;
        case kValueKindPicture:
            return kTypePictureFmt;
        default:
            return kTypeNone;
    }
}

// The fields of a style that a format record of the type holds.
uint32_t RecordFieldsOf(int32_t typeCode)
{
    switch (typeCode) {
        case kTypeLogFont:
            return kFontFields;
        case kTypeTextFmt:
            return kTextFormatFields;
        case kTypeShadow:
            return kShadowFields;
        case kTypePictureFmt:
            return kPictureFormatFields;
        case kTypeBckFmt:
            return kBackgroundFields;
        case kTypeBoxFmt:
            return kBoxFormatFields;
        case kTypeAmountFmt:
            return kAmountFields;
        case kTypeMoneyFmt:
            return kMoneyFields;
        default:
            return 0;
    }
}

struct SReferenceSlot {
    int32_t propertyId;
    int32_t typeCode;
};

constexpr SReferenceSlot kReferenceSlots[] = {
    {kFieldPropFont, kTypeLogFont},     {kFieldPropTextFormat, kTypeTextFmt},
    {kFieldPropShadow, kTypeShadow},    {kFieldPropBackground, kTypeBckFmt},
    {kFieldPropBoxFormat, kTypeBoxFmt}, {kFieldPropPictureShadow, kTypeShadow},
};

const SReferenceSlot* FindReferenceSlot(int32_t propertyId)
{
    for (const SReferenceSlot& slot : kReferenceSlots) {
        if (slot.propertyId == propertyId) {
            return &slot;
        }
    }
    return nullptr;
}

// The field definitions of each factory that hold an option that at most one field may hold,
// so that giving the option to one field finds the others without walking every field.
class COptionHolders {
public:
    // Only these bits are followed. Another option that one field at a time may hold must be added
    // both here and to the loop in Update.
    static constexpr uint16_t kTrackedOptions = kFieldOptionExclusive | kFieldOptionPrimaryEmail;

    // Must run whenever a field's options change and when the field is destroyed. The sets hold
    // plain pointers, so a field that did not take itself out would leave a dangling one.
    static void Update(CFieldDef* field, CDataFactory* factory, uint16_t oldOptions,
                       uint16_t newOptions)
    {
        if (!factory || ((oldOptions ^ newOptions) & kTrackedOptions) == 0) {
            return;
        }
        for (const uint16_t bit : {kFieldOptionExclusive, kFieldOptionPrimaryEmail}) {
            if ((oldOptions & bit) == (newOptions & bit)) {
                continue;
            }
            auto& holders = Holders()[factory][bit];
            if (newOptions & bit) {
                holders.insert(field);
            } else {
                holders.erase(field);
            }
        }
    }

    // The attached holders of the option other than the given field, in id order.
    static std::vector<XPtr<CDataUnknown>> Find(CDataFactory* factory, uint16_t bit,
                                                CFieldDef* except)
    {
        // Returns references and not the set itself, because callers clear the option on the
        // fields found. That leads back to Update, which erases from the set and would upset a
        // loop running over it.
        std::vector<XPtr<CDataUnknown>> found;
        auto perFactory = Holders().find(factory);
        if (perFactory == Holders().end()) {
            return found;
        }
        auto perBit = perFactory->second.find(bit);
        if (perBit == perFactory->second.end()) {
            return found;
        }
        for (CFieldDef* field : perBit->second) {
            // A field outside the project can still carry the option and its entry here, but it is
            // no rival to the field that now gets the option.
            if (field != except && !field->IsNotAttached()) {
                found.emplace_back(static_cast<CDataUnknown*>(field));
            }
        }
        // The set's own order depends on addresses. Sorting by id makes the changes that follow,
        // and their undo entries, come in a repeatable order.
        std::sort(found.begin(), found.end(),
                  [](const auto& a, const auto& b) { return a->GetId() < b->GetId(); });
        return found;
    }

private:
    using BitMap = std::unordered_map<uint16_t, std::unordered_set<CFieldDef*>>;
    // Kept per factory, so that fields of one project do not take options away from those of
    // another.
    static std::unordered_map<CDataFactory*, BitMap>& Holders()
    {
        static std::unordered_map<CDataFactory*, BitMap> holders;
        return holders;
    }
};

SFieldDefFormulaChecks& FormulaChecks()
{
    static SFieldDefFormulaChecks checks{&HasNoCircularReference, &FormulaResultType,
                                         &PackFormulaArguments};
    return checks;
}

template <class T>
XPropT<T>* Typed(XProperty& property)
{
    return dynamic_cast<XPropT<T>*>(&property);
}

}  // namespace

// Replaces the checks for all field definitions and returns the former ones, so that a caller can
// put them back. A check may be null: SetFieldDefStyle and SetFormulaStyle test theirs before the
// call.
SFieldDefFormulaChecks SetFieldDefFormulaChecks(const SFieldDefFormulaChecks& checks)
{
    const SFieldDefFormulaChecks old = FormulaChecks();
    FormulaChecks() = checks;
    return old;
}

const SFieldDefFormulaChecks& GetFieldDefFormulaChecks()
{
    return FormulaChecks();
}

// ---- Making ----

CFieldDef::CFieldDef(CDataUnknown* owner, int32_t id) : CDataTNamed(owner, id) {}

// The deletion watch goes first, so that no notice reaches a half-destroyed field. Passing 0 as
// the new options takes this field's pointer out of the option holders.
CFieldDef::~CFieldDef()
{
    m_deletionWatch.reset();
    COptionHolders::Update(this, GetDataFactory(), m_options, 0);
    m_formula.ResetObjectPtr();
    m_valueFormat.Clear();
    m_primaryFormat.ResetObjectPtr();
    m_secondaryFormat.ResetObjectPtr();
    m_shadowFormat.ResetObjectPtr();
}

bool CFieldDef::Create(CDataUnknown* owner, int32_t id, XPtr<CDataUnknown>& out)
{
    out = XPtr<CDataUnknown>(new CFieldDef(owner, id));
    return static_cast<bool>(out);
}

// The indexes stored here go into later undo entries, so this must run before a formula is dropped
// or a mapping changes; until then both are -1.
void CFieldDef::BindCreator()
{
    BindCreateFunction(kTypeFieldDef, &CFieldDef::Create);
    ValueMapCallbackIndex() = RegisterChangeCallback(&CFieldDef::ValueMapUndoCallback);
    FormulaCallbackIndex() = RegisterChangeCallback(&CFieldDef::FormulaUndoCallback);
}

// ---- Dropped-formula undo entries ----

int32_t CFieldDef::FormulaUndoCallback(int32_t operation, CDataUnknown* object, int32_t sides,
                                       int64_t data)
{
    // Recording clones the current formula and answers its slot, undo puts the clone back, and
    // release frees the slot. Redo needs no case of its own, because replaying the change of kind
    // drops the formula again.
    SFormulaSnapshots& table = FormulaSnapshots();
    auto* field = dynamic_cast<CFieldDef*>(object);
    switch (operation) {
        case kCallbackRecord: {
            XPtr<XProperty> copy;
            // The record call must come while the field still has its formula; without one there
            // is nothing to keep and the answer is 0.
            if (!field || !field->m_formula || !field->m_formula->Clone(&copy) || !copy) {
                return 0;
            }
            const int32_t slot = ++table.lastSlot;
            table.bySlot[slot] = copy;
            return slot;
        }
        case kCallbackUndo: {
            const auto found = table.bySlot.find(static_cast<int32_t>(data));
            if (field && found != table.bySlot.end() && (sides & kValueMapOnUndo)) {
                field->PutFormula(*found->second);
            }
            return 0;
        }
        case kCallbackRelease:
            table.bySlot.erase(static_cast<int32_t>(data));
            return 0;
        default:
            return 0;
    }
}

void CFieldDef::PutFormula(XProperty& snapshot)
{
    // Undoing the step has made the field a formula field again, with a fresh formula; the
    // dropped one takes its place. The snapshot stays as it is for the next undo.
    XPtr<XProperty> copy;
    if (!FormulaRecord() || !snapshot.Clone(&copy) || !copy) {
        return;
    }
    // Reference counting works on whatever m_formula holds at the time. The old formula's
    // references must be given back before the swap and the new one's counted after it, or the
    // dependent counts of other fields would drift.
    ChangeFormulaReferences(-1);
    m_formula = copy;
    ChangeFormulaReferences(1);
    RecalculationNotice();
}

// ---- Value-map undo entries ----

CMapsTo6* CFieldDef::GetValueMap() const
{
    // Null both for a data field and for a formula without a mapping.
    CFormula6* formula = FormulaRecord();
    return formula ? formula->maps.Get() : nullptr;
}

void CFieldDef::PutValueMap(const XPtr<CMapsTo6>& map)
{
    CFormula6* formula = FormulaRecord();
    if (!formula) {
        return;
    }
    // The field takes the snapshot's mapping itself, not a clone. SetTypeWord clones a mapping
    // before converting it, which keeps the snapshot as it was.
    formula->maps = map;
    RecalculationNotice();
}

void CFieldDef::RecordValueMapChange(int32_t sides, const XPtr<CMapsTo6>& newMap)
{
    CDataFactory* factory = GetDataFactory();
    if (!factory) {
        return;
    }
    // The entry's data word names a slot of the snapshot table; the new mapping waits in the
    // pending slot until the entry is taken.
    ValueMapSnapshots().pending = newMap;
    factory->RecordCallbackChange(this, sides, ValueMapCallbackIndex(), 0);
    // Emptied at once, so that the table does not keep the mapping alive beyond its entry or pass
    // it to the next one.
    ValueMapSnapshots().pending.ResetObjectPtr();
}

int32_t CFieldDef::ValueMapUndoCallback(int32_t operation, CDataUnknown* object, int32_t sides,
                                        int64_t data)
{
    // The sides word decides which direction an entry serves. SetTypeWord records two entries: one
    // before the change that acts on undo, and one after it that acts on redo; in the opposite
    // direction each does nothing.
    SValueMapSnapshots& table = ValueMapSnapshots();
    auto* field = dynamic_cast<CFieldDef*>(object);
    switch (operation) {
        case kCallbackRecord: {
            if (!field) {
                return 0;
            }
            const int32_t slot = ++table.lastSlot;
            // The old mapping is read from the field at this moment, so an entry meant for undo
            // must be recorded before the field's mapping is replaced.
            table.bySlot[slot] = {XPtr<CMapsTo6>(field->GetValueMap()), table.pending};
            return slot;
        }
        case kCallbackUndo:
        case kCallbackRedo: {
            const auto found = table.bySlot.find(static_cast<int32_t>(data));
            if (!field || found == table.bySlot.end()) {
                return 0;
            }
            if (operation == kCallbackUndo && (sides & kValueMapOnUndo)) {
                field->PutValueMap(found->second.oldMap);
            } else if (operation == kCallbackRedo && (sides & kValueMapOnRedo)) {
                field->PutValueMap(found->second.newMap);
            }
            return 0;
        }
        case kCallbackRelease:
            table.bySlot.erase(static_cast<int32_t>(data));
            return 0;
        default:
            return 0;
    }
}

// ---- Surroundings ----

namespace {

// The project side of the root object, through the virtual cast: a formatted value asks for
// it every time.
XProject* ProjectOf(CDataUnknown* root)
{
    return root ? root->AsProject() : nullptr;
}

}  // namespace

// Null while the field has no data factory or the factory has no root object, so callers have to
// test the answer.
CDataUnknown* CFieldDef::ProjectObject() const
{
    CDataFactory* factory = GetDataFactory();
    return factory ? factory->GetRootObject() : nullptr;
}

CProject* CFieldDef::OwningProject() const
{
    return dynamic_cast<CProject*>(ProjectObject());
}

XFieldDefServices* CFieldDef::Services() const
{
    return dynamic_cast<XFieldDefServices*>(ProjectObject());
}

// Null when there is no project or it has no field-category map. ApplyCategoryDefaults then leaves
// the formats alone, and GetStyle keeps the property's flag word.
XFieldCtgStyles* CFieldDef::CategoryDefaults() const
{
    CDataUnknown* project = ProjectObject();
    if (!project) {
        return nullptr;
    }
    XPtr<CDataUnknown> map;
    if (!project->FindObject(kTypeDesignMap, kFieldCtgDefaultsId, &map) || !map) {
        return nullptr;
    }
    // The project keeps the map alive; no reference is handed out.
    return CastVia<CFieldCtgDefaults, XFieldCtgStyles>(map.Get());
}

bool CFieldDef::IsReplaying() const
{
    CDataFactory* factory = GetDataFactory();
    return factory && factory->IsReplaying();
}

// The setters take suspended recording as the sign that a reader is filling the field. A reader
// may set kinds that other callers may not, and a formula word from it changes the kind too.
bool CFieldDef::IsSuspended() const
{
    CDataFactory* factory = GetDataFactory();
    return factory && factory->IsRecordingSuspended();
}

void CFieldDef::Notify(uint32_t flags)
{
    if (CDataFactory* factory = GetDataFactory()) {
        factory->NotifyChanged(this, flags);
    }
}

void CFieldDef::NotifyProject(uint32_t flags)
{
    CDataFactory* factory = GetDataFactory();
    if (CDataUnknown* project = ProjectObject(); factory && project) {
        factory->NotifyChanged(project, flags);
    }
}

// Both are told: the project that its formulas changed, and the watchers of this field that its
// values need computing again.
void CFieldDef::RecalculationNotice()
{
    NotifyProject(kProjectChangedFormulas);
    Notify(kFieldChangedRecalculate);
}

bool CFieldDef::IsDesignated()
{
    auto* project = ProjectOf(ProjectObject());
    return project && project->GetLinkedFieldDef(nullptr, nullptr) == CDataUnknown::GetId();
}

bool CFieldDef::IsStandingField()
{
    auto* project = ProjectOf(ProjectObject());
    if (!project) {
        return false;
    }
    const int32_t id = CDataUnknown::GetId();
    return project->GetLinkedFieldId(CProject::kLinkedFirst) == id ||
           project->GetLinkedFieldId(CProject::kLinkedSecond) == id;
}

// A formula that refers to "any field" depends on this one too without being in its own count, so
// the project-wide count is asked as well.
bool CFieldDef::HasDependents()
{
    if (m_dependentCount != 0) {
        return true;
    }
    XFieldDefServices* services = Services();
    return services && services->GetAnyFieldFormulaCount() != 0;
}

CFormula6* CFieldDef::FormulaRecord() const
{
    auto* typed = m_formula ? dynamic_cast<XPropT<CFormula6>*>(m_formula.Get()) : nullptr;
    return typed ? &typed->GetRecord() : nullptr;
}

// The lists are static arrays, so the pointer stays valid after the call. An unknown group gives a
// null list and 0; callers must test before walking it.
int32_t CFieldDef::StyleKindsOfGroup(int32_t group, const int32_t** kinds)
{
    auto answer = [&](const auto& list) {
        *kinds = list;
        return static_cast<int32_t>(std::size(list));
    };
    switch (group) {
        case kFieldTypePersonName:
            return answer(kKindsName);
        case kFieldTypeDate:
            return answer(kKindsDate);
        case kFieldTypeNumber:
            return answer(kKindsNumber);
        case kFieldTypeMoney:
        case kFieldTypePercentage:
            return answer(kKindsMoney);
        case kFieldTypePicture:
            return answer(kKindsPicture);
        default:
            if (group >= kFieldTypeGeneral && group <= kFieldTypeEmail) {
                return answer(kKindsText);
            }
            *kinds = nullptr;
            return 0;
    }
}

// Keeps styles and type in step: GetStyle and SetStyle use it so that, for instance, a date format
// is not read from or stored in a money field.
bool CFieldDef::GroupCarriesKind(int32_t group, int32_t kind)
{
    const int32_t* kinds = nullptr;
    const int32_t count = StyleKindsOfGroup(group, &kinds);
    return kinds && std::find(kinds, kinds + count, kind) != kinds + count;
}

int32_t CFieldDef::GetPropIds(const int32_t** kinds)
{
    const int32_t* list = nullptr;
    const int32_t count = StyleKindsOfGroup(GetTypeGroup(), &list);
    if (kinds) {
        *kinds = list;
    }
    return count;
}

// ---- Property setters ----

int32_t CFieldDef::SetPropertyById(int32_t propertyId, const void* value, int32_t extra)
{
    // Holds the field while setters notify others, who might give up the last other reference to
    // it.
    XPtr<CDataUnknown> self(this);
    if (propertyId == kPropIdName) {
        SetCleanedName(static_cast<const char16_t*>(value), extra);
        return 0;
    }
    // Comes before the test for a null value, so that formula properties can also be given no
    // value.
    if (SetFormulaProperty(propertyId, value, extra)) {
        return 0;
    }
    // The cases below read through the pointer, so a null value must not get past this block.
    if (!value) {
        // Every other property of a field definition has a value; none changes nothing.
        const int32_t flags = CDataTNamed::SetPropertyById(propertyId, value, extra);
        if (flags != 0) {
            Notify(static_cast<uint32_t>(flags));
        }
        return 0;
    }
    // The type read is part of each property's contract: 32 bits for the type word, 16 for kind
    // and options, one byte for the designation. Callers must pass the address of exactly that
    // type.
    switch (propertyId) {
        case kFieldPropTypeWord:
            SetTypeWord(ValueAt<uint32_t>(value));
            return 0;
        case kFieldPropKind:
            SetKind(ValueAt<int16_t>(value));
            return 0;
        case kFieldPropOptionsLow:
            SetOptionsLow(ValueAt<uint16_t>(value));
            return 0;
        case kFieldPropOptionsHigh:
            SetOptionsHigh(ValueAt<uint16_t>(value));
            return 0;
        case kFieldPropDatePattern:
            SetDatePattern(static_cast<const char16_t*>(value), extra);
            return 0;
        case kFieldPropValueFormat:
            SetValueFormat(ValueAt<int32_t>(value));
            return 0;
        case kFieldPropDesignated:
            SetDesignated(ValueAt<uint8_t>(value) != 0);
            return 0;
        // The flags notify on change; the three increment values below are recorded for undo but
        // send no notice.
        case kFieldPropIncrementFlags:
            SetIncrement(propertyId, m_incrementFlags, ValueAt<uint16_t>(value),
                         kFieldChangedIncrement);
            return 0;
        case kFieldPropIncrementValue1:
            SetIncrement(propertyId, m_incrementValue1, ValueAt<int32_t>(value), 0);
            return 0;
        case kFieldPropIncrementValue2:
            SetIncrement(propertyId, m_incrementValue2, ValueAt<int32_t>(value), 0);
            return 0;
        case kFieldPropIncrementValue3:
            SetIncrement(propertyId, m_incrementValue3, ValueAt<int32_t>(value), 0);
            return 0;
        default:
            break;
    }
    // The format properties carry the id of a record, not a pointer to it.
    if (FindReferenceSlot(propertyId)) {
        SetFormatReference(propertyId, ValueAt<int32_t>(value));
        return 0;
    }
    const int32_t flags = CDataTNamed::SetPropertyById(propertyId, value, extra);
    if (flags != 0) {
        Notify(static_cast<uint32_t>(flags));
    }
    return 0;
}

void CFieldDef::SetCleanedName(const char16_t* text, int32_t count)
{
    if (!text || count <= 0) {
        // A text without a count is taken as it is.
        if (CDataTNamed::SetPropertyById(kPropIdName, text, count) != 0) {
            Notify(kFieldChangedName);
        }
        return;
    }
    // Control characters become one space; one that follows a space or starts the name goes.
    std::u16string cleaned;
    cleaned.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        const char16_t c = text[i];
        if (!IsControl(c)) {
            // For "A\r\n\tB" the first control character adds a space, the next two find that
            // space and vanish, and the result is "A B". A leading tab adds nothing, since the
            // name is still empty. Ordinary spaces are copied as they are.
            cleaned.push_back(c);
        } else if (!cleaned.empty() && cleaned.back() != u' ') {
            cleaned.push_back(u' ');
        }
    }
    // A name made up of control characters alone ends up empty and is stored as no name.
    const int32_t flags = cleaned.empty()
                              ? CDataTNamed::SetPropertyById(kPropIdName, nullptr, 0)
                              : CDataTNamed::SetPropertyById(kPropIdName, cleaned.data(),
                                                             static_cast<int32_t>(cleaned.size()));
    if (flags != 0) {
        Notify(kFieldChangedName);
    }
}

// Changes the type in a strict order: set the value map aside, release the old group's formats,
// record and store the word, apply the new group's formats, then convert the map. Releasing and
// applying both read the group from m_flags, so the store must stand between them.
void CFieldDef::SetTypeWord(uint32_t word)
{
    CDataFactory* factory = GetDataFactory();
    CDataUnknown* project = ProjectObject();
    // A reader that gives a formula word makes the field a formula field first.
    if (IsSuspended() && (word & kTypeWordFormulaBit) && m_kind != kFieldDefKindFormula) {
        SetKind(kFieldDefKindFormula);
    }
    // Tested after SetKind, which may have added the formula bit to m_flags and so already made
    // the two words equal.
    if (word == m_flags) {
        return;
    }
    const uint32_t oldWord = m_flags;
    const bool replaying = IsReplaying();
    XPtr<CMapsTo6> setAside;
    XPtr<COldValueFormat> oldFormat;
    if (!replaying) {
        if (project) {
            project->OnFieldWordChanging(this, word);
        }
        // The mapping's results are values of this field: they are taken out while the type
        // changes and converted to the new type afterwards.
        if (CMapsTo6* map = m_kind == kFieldDefKindFormula ? GetValueMap() : nullptr) {
            // Recorded while the field still has its old mapping, and for undo only; the redo side
            // follows below with the converted one.
            RecordValueMapChange(kValueMapOnUndo, XPtr<CMapsTo6>());
            // The conversion works on a clone, because the original now belongs to the undo
            // snapshot.
            setAside = map->Clone(true);
            FormulaRecord()->maps.ResetObjectPtr();
            auto* projectIf = dynamic_cast<XProject*>(project);
            XIFHolder* host = projectIf ? projectIf->GetApplicationServices() : nullptr;
            oldFormat = XPtr<COldValueFormat>(
                new COldValueFormat(host ? host->GetLocaleInfoIf() : nullptr, oldWord));
            // The old format must be read here: ReleaseCategoryDefaults clears m_valueFormat, and
            // after that the way the results used to look would be lost.
            if (GetBaseType() == kValueKindMoney) {
                GetMoneyStyle(oldFormat->Money());
            } else if (GetBaseType() == kValueKindNumber) {
                GetAmountStyle(oldFormat->Amount());
            }
        }
        // Given up while the field still has its old group. SetOptionsHigh sends the e-mail notice
        // only for a field that is in the E-mail group when it looks.
        if (m_options & kFieldOptionPrimaryEmail) {
            SetOptionsHigh(static_cast<uint16_t>(m_options & kFieldOptionsHighMask &
                                                 ~kFieldOptionPrimaryEmail));
        }
    }
    // The formats are recorded before the word. Undo runs backwards, so the old word returns first
    // and brings its group's defaults, and then these entries put the field's own formats over
    // them.
    ReleaseCategoryDefaults();
    if (factory) {
        factory->RecordValueChange(this, kFieldPropTypeWord, &oldWord, &word, 0, 0);
    }
    m_flags = word;
    ApplyCategoryDefaults();
    if (!replaying) {
        if (setAside && FormulaRecord()) {
            // The results are converted to the new type, with the old format at hand for showing
            // money or numbers as texts the way they looked before.
            setAside->SetResultType(static_cast<int32_t>(word), oldFormat.Get());
            RecordValueMapChange(kValueMapOnRedo, setAside);
            FormulaRecord()->maps = setAside;
        }
        if (project) {
            project->OnFieldWordChanged(this, oldWord);
        }
        if (GroupOf(word) == kFieldTypeEmail) {
            Notify(kFieldChangedEmail);
        }
    }
    if (m_kind == kFieldDefKindFormula) {
        NotifyProject(kProjectChangedFormulas);
    }
    Notify(kFieldChangedTypeWord);
    auto* projectIf = dynamic_cast<XProject*>(project);
    CProject* owningProject = OwningProject();
    if (projectIf && projectIf->GetMode() == kModeChoosesStandingFields && owningProject) {
        owningProject->SelectLinkedFieldDefs();
    }
    const int32_t oldKind = GetFieldValueKind(oldWord);
    // An empty value carries the former value kind to the factory. This is done for a change of
    // value kind, not for each new word, since two words can share one value kind.
    if (factory && oldKind != GetFieldValueKind(word)) {
        XVariant previous;
        previous.Clear(oldKind);
        factory->Finalize(this, previous, 0);
    }
    if (!replaying) {
        if (owningProject) {
            owningProject->RefreshGroupFlags();
        }
        // Exclusive-or leaves the restriction bit on only when it flipped, in either direction.
        if ((oldWord ^ word) & kTypeWordRestrictionBit) {
            UpdateRestrictionSet(oldWord);
        }
    }
}

// The restriction object has the same id as its field. An existing one is deleted first, so that
// switching on cannot leave two, and a new one is made if m_flags now has the bit. The new word
// must therefore be stored before the call.
void CFieldDef::UpdateRestrictionSet(uint32_t /*oldWord*/)
{
    CDataFactory* factory = GetDataFactory();
    CDataUnknown* project = ProjectObject();
    if (!factory || !project) {
        return;
    }
    XPtr<CDataUnknown> existing;
    if (project->FindObject(kTypeClamping, CDataUnknown::GetId(), &existing) && existing) {
        factory->DeleteObject(existing.Get());
    }
    if (m_flags & kTypeWordRestrictionBit) {
        factory->CreateObject(project, kTypeClamping, CDataUnknown::GetId(), nullptr);
    }
}

void CFieldDef::SetKind(int16_t kind)
{
    CDataFactory* factory = GetDataFactory();
    CDataUnknown* project = ProjectObject();
    // Only a reader may give kinds other than data and formula fields.
    if (!IsSuspended() && kind != kFieldDefKindFormula) {
        // Outside a reader, any kind but formula is turned into kFieldDefKindPerson, which is also
        // the kind a new field starts with.
        kind = kFieldDefKindPerson;
    }
    if (kind == m_kind) {
        return;
    }
    const bool replaying = IsReplaying();
    if (!replaying) {
        if (project) {
            project->OnFieldTypeChanging(this, kind);
        }
        // Options that a formula field may not have are taken off through their setter, so that
        // they get an undo entry of their own.
        if (kind == kFieldDefKindFormula && (m_options & kFieldOptionsClearedForFormula)) {
            SetOptionsLow(static_cast<uint16_t>(m_options & kFieldOptionsLowMask &
                                                ~kFieldOptionsClearedForFormula));
        }
    }
    const int16_t oldKind = m_kind;
    CProject* owningProject = OwningProject();
    if (oldKind == kFieldDefKindFormula) {
        // The formula's undo entry must be older than that of the kind. Undo runs backwards: the
        // kind returns first and makes a fresh formula, and PutFormula then finds a formula that
        // it can replace.
        DropFormula();
        RecalculationNotice();
        if (!replaying && owningProject) {
            owningProject->SortFieldDefsByDependency();
        }
    }
    if (factory) {
        factory->RecordValueChange(this, kFieldPropKind, &oldKind, &kind, 0, 0);
    }
    m_kind = kind;
    if (kind == kFieldDefKindFormula) {
        // Made after m_kind is stored; the references of the new formula are counted in the same
        // call.
        MakeFormula();
        RecalculationNotice();
        if (!replaying && owningProject) {
            owningProject->SortFieldDefsByDependency();
        }
    }
    // The formula bit of the type word follows the kind. It is not recorded separately, because
    // replaying the change of kind sets it again.
    if (m_kind == kFieldDefKindFormula) {
        m_flags |= kTypeWordFormulaBit;
    } else {
        m_flags &= ~static_cast<uint32_t>(kTypeWordFormulaBit);
    }
    if (!replaying && project) {
        project->OnFieldTypeChanged(this, oldKind);
    }
    Notify(kFieldChangedKind);
    auto* projectIf = dynamic_cast<XProject*>(project);
    if (projectIf && projectIf->GetMode() == kModeChoosesStandingFields && owningProject) {
        owningProject->SelectLinkedFieldDefs();
    }
    if (!replaying && owningProject) {
        owningProject->RefreshGroupFlags();
    }
}

void CFieldDef::MakeFormula()
{
    XPtr<XProperty> formula;
    if (!CreateProperty(&formula, kPropFormula6)) {
        return;
    }
    // A new formula starts from the project's default formula style. If the property cannot be
    // made, the function returns earlier and no references are counted.
    ApplyStyleDefaults(formula.Get(), dynamic_cast<XStyleDefaultsSource*>(ProjectObject()));
    m_formula = formula;
    ChangeFormulaReferences(1);
    UpdateDeletionWatch();
}

void CFieldDef::DropFormula()
{
    CFormula6* formula = FormulaRecord();
    if (!formula) {
        m_formula.ResetObjectPtr();
        UpdateDeletionWatch();
        return;
    }
    // Must come before m_formula is released, since the references to give back are read from it.
    ChangeFormulaReferences(-1);
    // One entry keeps the whole formula (arguments, expression, value map and all), so that
    // undo puts back what the field computed rather than a fresh formula.
    if (CDataFactory* factory = GetDataFactory(); factory && !IsReplaying()) {
        // The callback clones m_formula during this call, so the formula must still be there. The
        // references of the clone are not counted; PutFormula counts them when it brings the clone
        // back. In a replay the entry already exists and none is made.
        factory->RecordCallbackChange(this, kValueMapOnUndo, FormulaCallbackIndex(), 0);
    }
    m_formula.ResetObjectPtr();
    UpdateDeletionWatch();
}

// The one place that assigns m_options. Writing the member elsewhere would leave the option
// holders out of step with it.
void CFieldDef::StoreOptions(uint16_t options)
{
    COptionHolders::Update(this, GetDataFactory(), m_options, options);
    m_options = options;
}

// Changes just the low half of m_options. Bits of the high half in the value are masked off, and
// those in the field stay as they are.
void CFieldDef::SetOptionsLow(uint16_t value)
{
    const auto newBits = static_cast<uint16_t>(value & kFieldOptionsLowMask);
    const auto oldBits = static_cast<uint16_t>(m_options & kFieldOptionsLowMask);
    if (newBits == oldBits) {
        return;
    }
    const auto changed = static_cast<uint16_t>(oldBits ^ newBits);
    const bool replaying = IsReplaying();
    CDataUnknown* project = ProjectObject();
    if ((changed & kFieldOptionLink) && !replaying && project) {
        project->OnFieldFlagChanging(this);
    }
    if (!replaying && (changed & kFieldOptionExclusive) && (newBits & kFieldOptionExclusive) &&
        project) {
        // One field at a time may hold this option, so the other holders give it up first. Each
        // does so through SetProperty and gets its own undo entry, which is why a replay skips
        // this block.
        const std::vector<XPtr<CDataUnknown>> others =
            COptionHolders::Find(GetDataFactory(), kFieldOptionExclusive, this);
        for (const XPtr<CDataUnknown>& other : others) {
            auto* field = static_cast<CFieldDef*>(other.Get());
            const auto cleared = static_cast<uint16_t>(field->m_options & kFieldOptionsLowMask &
                                                       ~kFieldOptionExclusive);
            field->SetProperty(kFieldPropOptionsLow, &cleared, 0);
        }
    }
    if (CDataFactory* factory = GetDataFactory()) {
        factory->RecordValueChange(this, kFieldPropOptionsLow, &oldBits, &newBits, 0, 0);
    }
    // The high half is taken from m_options at this point and joined with the new low bits.
    StoreOptions(static_cast<uint16_t>((m_options & kFieldOptionsHighMask) | newBits));
    if ((changed & kFieldOptionLink) && !replaying && project) {
        project->OnFieldFlagChanged(this);
    }
    Notify((changed & kFieldOptionLink) ? kFieldChangedLinkOption : kFieldChangedOptions);
    if (!replaying) {
        if (CProject* owningProject = OwningProject()) {
            owningProject->RefreshGroupFlags();
        }
    }
}

// Counterpart of SetOptionsLow for the high half, with the primary e-mail option as the one that a
// single field may hold.
void CFieldDef::SetOptionsHigh(uint16_t value)
{
    auto newBits = static_cast<uint16_t>(value & kFieldOptionsHighMask);
    const bool email = GetTypeGroup() == kFieldTypeEmail;
    // Only an E-mail field can be the primary e-mail field.
    if (IsSuspended() && (newBits & kFieldOptionPrimaryEmail) && !email) {
        newBits = static_cast<uint16_t>(newBits & ~kFieldOptionPrimaryEmail);
    }
    const auto oldBits = static_cast<uint16_t>(m_options & kFieldOptionsHighMask);
    if (newBits == oldBits) {
        return;
    }
    const auto changed = static_cast<uint16_t>(oldBits ^ newBits);
    const bool replaying = IsReplaying();
    CDataUnknown* project = ProjectObject();
    if (!replaying && email && (changed & kFieldOptionPrimaryEmail) &&
        (newBits & kFieldOptionPrimaryEmail) && project) {
        std::vector<XPtr<CDataUnknown>> primaries =
            COptionHolders::Find(GetDataFactory(), kFieldOptionPrimaryEmail, this);
        // Only holders that are E-mail fields are asked to give the option up; a holder of another
        // type is left alone.
        std::erase_if(primaries, [](const XPtr<CDataUnknown>& other) {
            return static_cast<CFieldDef*>(other.Get())->GetTypeGroup() != kFieldTypeEmail;
        });
        for (const XPtr<CDataUnknown>& other : primaries) {
            auto* field = static_cast<CFieldDef*>(other.Get());
            const auto cleared = static_cast<uint16_t>(field->m_options & kFieldOptionsHighMask &
                                                       ~kFieldOptionPrimaryEmail);
            field->SetProperty(kFieldPropOptionsHigh, &cleared, 0);
        }
    }
    if (CDataFactory* factory = GetDataFactory()) {
        factory->RecordValueChange(this, kFieldPropOptionsHigh, &oldBits, &newBits, 0, 0);
    }
    StoreOptions(static_cast<uint16_t>((m_options & kFieldOptionsLowMask) | newBits));
    Notify(kFieldChangedOptions);
    // Sent when an E-mail field loses the option, not when it gains it.
    if (!replaying && email && (changed & kFieldOptionPrimaryEmail) &&
        (oldBits & kFieldOptionPrimaryEmail)) {
        Notify(kFieldChangedEmail);
    }
    if (changed & kFieldOptionValueFormat) {
        Notify(kFieldChangedValueFormat);
    }
    if (!replaying) {
        if (CProject* owningProject = OwningProject()) {
            owningProject->RefreshGroupFlags();
        }
    }
}

void CFieldDef::SetDatePattern(const char16_t* text, int32_t count)
{
    // m_valueFormat means something else for other types, such as a record for money, so a pattern
    // is refused there.
    if (GetBaseType() != kValueKindDate) {
        return;
    }
    // With a count of 0 or less the text is read up to its terminating zero, so it must have one.
    const QString pattern = count > 0 ? QString::fromUtf16(text, count) : QString::fromUtf16(text);
    QString current;
    if (m_valueFormat.Kind() == kVarText) {
        current = m_valueFormat.Text();
    }
    // The variant's kind is compared as well as the text. A field with no pattern yet reads as an
    // empty text, and without the kind test an empty pattern would look unchanged and not be
    // stored.
    if (m_valueFormat.Kind() == kVarText && current == pattern) {
        return;
    }
    if (CDataFactory* factory = GetDataFactory()) {
        factory->RecordValueChange(this, kFieldPropDatePattern, current.utf16(), pattern.utf16(),
                                   static_cast<int32_t>(current.size()),
                                   static_cast<int32_t>(pattern.size()));
    }
    m_valueFormat.SetString(pattern);
    Notify(kFieldChangedValueFormat);
}

// The number has two meanings: for a name field it is the name format itself, for money, number
// and picture fields the id of a format record. Text and date fields ignore it.
void CFieldDef::SetValueFormat(int32_t value)
{
    CDataFactory* factory = GetDataFactory();
    const int32_t dataType = GetBaseType();
    if (dataType == kValueKindPersonName) {
        const int32_t current = m_valueFormat.Kind() == kVarInt ? m_valueFormat.GetInt() : 0;
        // A format of 0 is still stored when none is set, since "none" also reads as 0 and only
        // the variant's kind tells them apart.
        if (m_valueFormat.Kind() == kVarInt && current == value) {
            return;
        }
        if (factory) {
            factory->RecordValueChange(this, kFieldPropValueFormat, &current, &value, 0, 0);
        }
        m_valueFormat.AssignInt(value);
        Notify(kFieldChangedValueFormat);
        return;
    }
    const int32_t typeCode = ValueFormatType(dataType);
    if (typeCode == kTypeNone) {
        return;
    }
    XPtr<CDataUnknown> found;
    if (value != kNoId) {
        FindObjectTyped(typeCode, value, found);
        // A picture format is only taken when it exists.
        if (!found && dataType == kValueKindPicture) {
            return;
        }
    }
    // For money and number fields an id that finds no record leaves found null and clears the
    // format, just as -1 does.
    CDataCached* current = AsRecord(m_valueFormat);
    if (found.Get() == static_cast<CDataUnknown*>(current)) {
        return;
    }
    if (factory) {
        factory->RecordReferenceChange(this, kFieldPropValueFormat, current, found.Get());
    }
    if (found) {
        m_valueFormat.SetObject(found.Get());
    } else {
        m_valueFormat.Clear();
    }
    Notify(dataType == kValueKindPicture ? kFieldChangedOptions : kFieldChangedValueFormat);
}

void CFieldDef::SetFormatReference(int32_t propertyId, int32_t id)
{
    const SReferenceSlot* slot = FindReferenceSlot(propertyId);
    if (!slot) {
        return;
    }
    XPtr<CDataUnknown> found;
    // The id -1 goes on with a null record and clears the reference. An id that finds nothing
    // leaves the field unchanged.
    if (id != kNoId && !FindObjectTyped(slot->typeCode, id, found)) {
        return;
    }
    // Three members serve six properties: font or background, text format or box format, text
    // shadow or picture shadow. The field's type group decides which of each pair is meant.
    XPtr<CDataCached>& member =
        (propertyId == kFieldPropFont || propertyId == kFieldPropBackground) ? m_primaryFormat
        : (propertyId == kFieldPropTextFormat || propertyId == kFieldPropBoxFormat)
            ? m_secondaryFormat
            : m_shadowFormat;
    CDataCached* record = AsRecord(found.Get());
    if (found && !record) {
        return;
    }
    if (member.Get() == record) {
        return;
    }
    if (CDataFactory* factory = GetDataFactory()) {
        factory->RecordReferenceChange(this, propertyId, member.Get(), record);
    }
    member = XPtr<CDataCached>(record);
    Notify(kFieldChangedOptions);
}

// The designation is not kept in the field: the project stores the id of one designated field.
// Switching on replaces that id, and switching off writes -1 only if this field is the one named.
void CFieldDef::SetDesignated(bool on)
{
    CDataUnknown* project = ProjectObject();
    if (!project) {
        return;
    }
    const bool designated = IsDesignated();
    if (on == designated) {
        return;
    }
    const int32_t id = on ? CDataUnknown::GetId() : kNoId;
    project->SetProperty(CProject::kPropLinkedFieldDef, &id, 0);
}

// A template because the flags are 16 bits wide and the values 32; the recorded old and new values
// must have the member's own width. Passing 0 as flags changes the member without a notice.
template <class T>
void CFieldDef::SetIncrement(int32_t propertyId, T& member, T value, uint32_t flags)
{
    if (member == value) {
        return;
    }
    if (CDataFactory* factory = GetDataFactory()) {
        factory->RecordValueChange(this, propertyId, &member, &value, 0, 0);
    }
    member = value;
    if (flags != 0) {
        Notify(flags);
    }
}

// ---- Category defaults ----

void CFieldDef::ApplyCategoryDefaults()
{
    // Assigns the members directly and records nothing. Replaying the type word runs this code
    // again, and the formats from before were recorded by ReleaseCategoryDefaults.
    XFieldCtgStyles* defaults = CategoryDefaults();
    const int32_t group = GetTypeGroup();
    const int32_t* kinds = nullptr;
    const int32_t count = StyleKindsOfGroup(group, &kinds);
    if (!defaults || !kinds) {
        return;
    }
    // A record is made only from a default that gives all of its fields: records refuse a part.
    auto intern = [&](XProperty* property, int32_t typeCode) {
        XPtr<CDataCached> record;
        const uint32_t fields = RecordFieldsOf(typeCode);
        // A money record needs all nine bits of 0x1FF; with 0x1BF given, bit 0x40 is lacking, no
        // record is made and the member ends up empty.
        if ((property->GetMask() & fields) != fields) {
            return record;
        }
        return InternValue(property, typeCode, &record) == kNoId ? XPtr<CDataCached>() : record;
    };
    for (int32_t i = count - 1; i >= 0; --i) {
        const int32_t kind = kinds[i];
        XPtr<XProperty> style;
        // A kind without a default leaves its member as it is, which after ReleaseCategoryDefaults
        // means empty.
        if (!defaults->GetCategoryStyle(group, kind, style) || !style) {
            continue;
        }
        switch (kind) {
            case kPropTextStyle:
                m_primaryFormat = intern(style.Get(), kTypeLogFont);
                m_secondaryFormat = intern(style.Get(), kTypeTextFmt);
                break;
            case kPropTextShadow:
            case kPropPictureShadow:
                m_shadowFormat = intern(style.Get(), kTypeShadow);
                break;
            case kPropImageStyle: {
                XPtr<CDataCached> picture = intern(style.Get(), kTypePictureFmt);
                if (picture) {
                    m_valueFormat.SetObject(picture.Get());
                } else {
                    m_valueFormat.Clear();
                }
                // For pictures the first two format members hold background and box records.
                m_primaryFormat = intern(style.Get(), kTypeBckFmt);
                m_secondaryFormat = intern(style.Get(), kTypeBoxFmt);
                break;
            }
            case kPropDateTimeFormat:
                if (auto* typed = Typed<CDateTimeStyle>(*style)) {
                    m_valueFormat = typed->GetRecord().format;
                }
                break;
            case kPropAmountFormat:
            case kPropMoneyFormat: {
                XPtr<CDataCached> record =
                    intern(style.Get(), kind == kPropAmountFormat ? kTypeAmountFmt : kTypeMoneyFmt);
                if (record) {
                    m_valueFormat.SetObject(record.Get());
                } else {
                    m_valueFormat.Clear();
                }
                break;
            }
            case kPropNameFormat:
                if (auto* typed = Typed<CNameStyle>(*style)) {
                    m_valueFormat.AssignInt(typed->GetRecord().nameFormat);
                }
                break;
            default:
                break;
        }
    }
}

void CFieldDef::ReleaseCategoryDefaults()
{
    // Goes by the group in m_flags, so it must run before the new word is stored. Only the old
    // values are recorded, because the new ones come from the next group's defaults.
    CDataFactory* factory = GetDataFactory();
    const int32_t* kinds = nullptr;
    const int32_t count = StyleKindsOfGroup(GetTypeGroup(), &kinds);
    auto releaseReference = [&](int32_t propertyId, XPtr<CDataCached>& member) {
        if (factory) {
            factory->RecordReferenceBefore(this, propertyId, member.Get());
        }
        member.ResetObjectPtr();
    };
    auto releaseValueRecord = [&]() {
        if (factory) {
            factory->RecordReferenceBefore(this, kFieldPropValueFormat, AsRecord(m_valueFormat));
        }
        m_valueFormat.Clear();
    };
    for (int32_t i = 0; kinds && i < count; ++i) {
        switch (kinds[i]) {
            case kPropTextStyle:
                releaseReference(kFieldPropFont, m_primaryFormat);
                releaseReference(kFieldPropTextFormat, m_secondaryFormat);
                break;
            case kPropTextShadow:
                releaseReference(kFieldPropShadow, m_shadowFormat);
                break;
            // Both shadows live in m_shadowFormat, but each is recorded under its own property id,
            // as undo sets the value through that property.
            case kPropPictureShadow:
                releaseReference(kFieldPropPictureShadow, m_shadowFormat);
                break;
            case kPropImageStyle:
                releaseValueRecord();
                releaseReference(kFieldPropBackground, m_primaryFormat);
                releaseReference(kFieldPropBoxFormat, m_secondaryFormat);
                break;
            case kPropDateTimeFormat: {
                // The local text owns the buffer that utf16() points to and has to live until the
                // entry is recorded. Without a pattern an empty text is recorded.
                const QString pattern =
                    m_valueFormat.Kind() == kVarText ? m_valueFormat.Text() : QString();
                if (factory) {
                    factory->RecordValueBefore(this, kFieldPropDatePattern, pattern.utf16(),
                                               static_cast<int32_t>(pattern.size()));
                }
                m_valueFormat.Clear();
                break;
            }
            case kPropAmountFormat:
            case kPropMoneyFormat:
                releaseValueRecord();
                break;
            case kPropNameFormat: {
                const int32_t format = m_valueFormat.GetInt();
                if (factory) {
                    factory->RecordValueBefore(this, kFieldPropValueFormat, &format, 0);
                }
                m_valueFormat.Clear();
                break;
            }
            default:
                break;
        }
    }
}

// ---- Joining and leaving the project ----

bool CFieldDef::Attach()
{
    XPtr<CDataUnknown> self(this);
    // Declared after self and so destroyed before it: the record is made on each way out while the
    // field is still held.
    CStructureRecordOnExit onExit(this);
    if (!IsReplaying()) {
        // A replayed attach keeps what the replay sets; any other starts as a General field.
        m_flags = kTypeWordNewField;
        m_kind = kFieldDefKindPerson;
        m_formula.ResetObjectPtr();
        uint16_t options = 0;
        if (XFieldCtgStyles* defaults = CategoryDefaults()) {
            XPtr<XProperty> style;
            if (defaults->GetCategoryStyle(kFieldTypeGeneral, kPropFieldDefStyle, style) && style) {
                if (auto* typed = Typed<CFieldDefStyle>(*style)) {
                    // A new field takes its options from the flags of the General group's default;
                    // without that default it starts with none.
                    options = static_cast<uint16_t>(typed->GetRecord().flags);
                }
            }
        }
        StoreOptions(options);
        // Needs m_flags, set above, to know which group's formats to take.
        ApplyCategoryDefaults();
    }
    if (!CDataTNamed::Attach()) {
        return false;
    }
    // Comes after the base class has attached the field, because UpdateDeletionWatch drops the
    // watch of a field that is not attached. It matters for a replayed attach, where the field may
    // already have a formula.
    UpdateDeletionWatch();
    if (CDataFactory* factory = GetDataFactory()) {
        // An empty variant: the field had no value kind before.
        XVariant noKind;
        factory->Finalize(this, noKind, 0);
    }
    return true;
}

// Keeps a watch on the deletion of field definitions exactly while this field has a formula and is
// attached. It must be called after either changes; an existing watch is kept, so repeated calls
// add no second one.
void CFieldDef::UpdateDeletionWatch()
{
    if (!m_formula || IsNotAttached() || IsDetached()) {
        m_deletionWatch.reset();
        return;
    }
    CDataFactory* factory = GetDataFactory();
    if (!m_deletionWatch && factory) {
        m_deletionWatch =
            AddWatcher(*factory, CDataFactory::kWatchDeletion, kTypeFieldDef, kTypeFieldDef, this);
    }
}

void CFieldDef::unComplete()
{
    XPtr<CDataUnknown> self(this);
    CDataFactory* factory = GetDataFactory();
    if (factory) {
        // The factory learns which kind of value the field held, with 1 as the sign of leaving
        // where Attach passes 0.
        XVariant currentKind;
        currentKind.Clear(GetFieldValueKind(m_flags));
        factory->Finalize(this, currentKind, 1);
    }
    if (!IsReplaying()) {
        if (CFormula6* formula = FormulaRecord()) {
            // Clearing the expression and arguments gives their references back.
            XPtr<XProperty> cleared;
            if (m_formula->Clone(&cleared)) {
                if (auto* typed = Typed<CFormula6>(*cleared)) {
                    typed->GetRecord().expression.ResetObjectPtr();
                    typed->GetRecord().exprKind = 0;
                    typed->GetRecord().entries.clear();
                    typed->GetRecord().listKind = formula->listKind;
                    // Only these two parts count as given, so the rest of the formula, its value
                    // map included, stays in place. The function in listKind is carried over
                    // unchanged, with an empty argument list.
                    typed->SetMask(CFormula6::kMaskExpression | CFormula6::kMaskList);
                    SetStyle(*cleared);
                }
            }
        }
        // Both marks are given up through their setters while the field is still in the project. A
        // replay skips this whole block.
        SetDesignated(false);
        SetOptionsHigh(
            static_cast<uint16_t>(m_options & kFieldOptionsHighMask & ~kFieldOptionPrimaryEmail));
        if (CDataUnknown* owner = GetOwner()) {
            // The owner hears that the field is about to leave while it is still attached.
            SObjectPair leave;
            leave.object = this;
            owner->SetProperty(kStructureBefore, &leave, kTypeFieldDef);
        }
    }
    m_deletionWatch.reset();
    // Unlike in Attach, the structure record is made before the base class takes the field out.
    CStructureRecordOnEntry onEntry(this);
    CDataTNamed::unComplete();
}

// The restriction object is found by the field's own id, the one that UpdateRestrictionSet gives
// it.
bool CFieldDef::GetRestriction(XPtr<XObj>& out)
{
    out.ResetObjectPtr();
    CDataUnknown* project = ProjectObject();
    XPtr<CDataUnknown> found;
    if (!project || !project->FindObject(kTypeClamping, CDataUnknown::GetId(), &found) || !found) {
        return false;
    }
    out = XPtr<XObj>(found.Root());
    return true;
}

// ---- Values ----

bool CFieldDef::GetEmptyValue(XVariant& out)
{
    // Money, numbers and dates have a truly empty value, while texts and names have an empty text.
    // A picture field answers with a default picture.
    switch (GetBaseType()) {
        case kValueKindMoney:
        case kValueKindNumber:
        case kValueKindDate:
            out.Clear();
            return true;
        case kValueKindPicture: {
            auto* source = dynamic_cast<XStyleDefaultsSource*>(ProjectObject());
            XPtr<XObj> picture = source ? source->GetDefaultPicture() : XPtr<XObj>();
            // The picture from the project's style source comes first; the stored picture with the
            // default record id is the fallback.
            if (!picture) {
                XPtr<CDataUnknown> stored;
                if (CDataUnknown* project = ProjectObject()) {
                    project->FindObject(kTypePictureUrl, kDefaultRecordId, &stored);
                }
                picture = XPtr<XObj>(stored.Root());
            }
            out = XVariant::InitObject(picture.Get());
            return true;
        }
        default:
            out.SetString(QString());
            return true;
    }
}

// Replaces the value by the text to show and returns true in all cases. A text or name that needs
// no formatting stays as it is.
bool CFieldDef::FormatValue(XVariant& value)
{
    auto* project = ProjectOf(ProjectObject());
    XIFHolder* host = project ? project->GetApplicationServices() : nullptr;
    XLocaleInfo* locale = host ? host->GetLocaleInfoIf() : nullptr;
    XLocaleInfo* formats = locale;
    QString text;
    switch (GetBaseType()) {
        case kValueKindText: {
            if (value.Kind() != kVarText) {
                break;
            }
            const int32_t group = GetTypeGroup();
            // Works because the special number codes have the same values as the type groups from
            // zip code to social security number, so the group can be passed on as the code.
            if (formats && group >= static_cast<int32_t>(kSpecialZipCode) &&
                group <= static_cast<int32_t>(kSpecialSocialSecurity)) {
                formats->FormatSpecialNumber(text, value.Text(), static_cast<uint32_t>(group));
                value.SetString(text);
            }
            return true;
        }
        case kValueKindPersonName: {
            if (value.Kind() != kVarText) {
                break;
            }
            CNameStyle style(CNameStyle::kMaskNameFormat);
            // A format outside 1 to 62 is not passed to the locale service, and the name then
            // shows as it was entered.
            if (locale && GetNameStyle(style) && (style.mask & CNameStyle::kMaskNameFormat) &&
                style.nameFormat >= kFirstNameFormat && style.nameFormat <= kLastNameFormat) {
                locale->FormatPersonName(text, value.Text(), style.nameFormat);
                value.SetString(text);
            }
            return true;
        }
        case kValueKindMoney:
            if (value.Kind() == kVarAmount && formats) {
                CMoneyStyle style(CMoneyStyle::kAllFieldsMask);
                // The result is not tested: on failure FetchStyle sets the mask to 0, and the
                // amount is still formatted with a style that gives no fields.
                GetMoneyStyle(style);
                formats->FormatMoney(text, value.GetAmount(), &style);
            }
            break;
        case kValueKindNumber:
            if (value.Kind() == kVarNumber && formats) {
                CAmountStyle style(CAmountStyle::kAllFieldsMask);
                GetAmountStyle(style);
                formats->FormatAmount(text, value.GetDouble(), &style);
            }
            break;
        case kValueKindDate:
            if (value.Kind() == kVarDate && formats) {
                CDateTimeStyle style(CDateTimeStyle::kMaskFormat);
                QString pattern;
                if (GetDateTimeStyle(style) && (style.mask & CDateTimeStyle::kMaskFormat)) {
                    style.format.GetString(pattern);
                }
                // Without a stored pattern the empty one is passed, and the choice is left to the
                // locale service.
                formats->FormatDate(text, value.GetDouble(), pattern);
            }
            break;
        default:
            break;
    }
    // A value of the wrong kind, a picture and any other type show as an empty text.
    value.SetString(text);
    return true;
}

// ---- Styles ----

namespace {

// Copies what the object's GetStyle gives for the record's mask into the record.
template <class T>
bool FetchStyle(CFieldDef& field, T& record, int32_t kind)
{
    // The record's mask is the request on entry. On failure it becomes 0, so a caller that ignores
    // the result still sees that nothing was given.
    XPtr<XProperty> property;
    auto* typed =
        CreateProperty(&property, kind) ? dynamic_cast<XPropT<T>*>(property.Get()) : nullptr;
    if (!typed) {
        record.mask = 0;
        return false;
    }
    typed->SetMask(record.mask);
    if (!field.GetStyle(*property, 0)) {
        record.mask = 0;
        return false;
    }
    record.CopyFrom(typed->GetRecord());
    return true;
}

// Gives the property the flag word of another one.
void TakeFlagWord(XProperty& property, const XProperty& from)
{
    property.ClearFieldMask(~0u);
    property.OrFieldMask(from.GetMarkedMask());
}

}  // namespace

bool CFieldDef::GetFormula(CFormula6& record)
{
    return FetchStyle(*this, record, kPropFormula6);
}
bool CFieldDef::GetFieldDefStyle(CFieldDefStyle& record)
{
    return FetchStyle(*this, record, kPropFieldDefStyle);
}
bool CFieldDef::GetNameStyle(CNameStyle& record)
{
    return FetchStyle(*this, record, kPropNameFormat);
}
bool CFieldDef::GetMoneyStyle(CMoneyStyle& record)
{
    return FetchStyle(*this, record, kPropMoneyFormat);
}
bool CFieldDef::GetAmountStyle(CAmountStyle& record)
{
    return FetchStyle(*this, record, kPropAmountFormat);
}
bool CFieldDef::GetFormulaStyle(CFormulaStyle& record)
{
    return FetchStyle(*this, record, kPropFormulaStyle);
}
bool CFieldDef::GetPictureShadow(CShadowStyle& record)
{
    return GetRecordStyle(record, kPropPictureShadow, 0);
}
bool CFieldDef::GetImageStyle(CQvImageStyle& record)
{
    return FetchStyle(*this, record, kPropImageStyle);
}
bool CFieldDef::GetDateTimeStyle(CDateTimeStyle& record)
{
    return FetchStyle(*this, record, kPropDateTimeFormat);
}

bool CFieldDef::GetStyle(XProperty& property, uint8_t flag)
{
    const int32_t kind = property.GetPropId();
    // A mask of 0 asks for everything. Each case then sets the mask to the fields it really
    // filled, so callers must read it again afterwards.
    const uint32_t requested = property.GetMask() != 0 ? property.GetMask() : ~0u;
    switch (kind) {
        case kPropFieldDefStyle: {
            auto* typed = Typed<CFieldDefStyle>(property);
            if (!typed) {
                break;
            }
            CFieldDefStyle& style = typed->GetRecord();
            uint32_t filled = 0;
            if (requested & CFieldDefStyle::kMaskType) {
                style.type = static_cast<int32_t>(m_flags);
                filled |= CFieldDefStyle::kMaskType;
            }
            if (requested & CFieldDefStyle::kMaskFieldClass) {
                style.fieldClass = m_kind;
                filled |= CFieldDefStyle::kMaskFieldClass;
            }
            // Writes the flag bit for on and for off alike and marks it as filled; flags that were
            // not asked for keep the value the caller had there.
            auto setFlag = [&](uint32_t maskBit, uint32_t flagBit, bool on) {
                if (!(requested & maskBit)) {
                    return;
                }
                style.flags = on ? (style.flags | flagBit) : (style.flags & ~flagBit);
                filled |= maskBit;
            };
            // This flag and the third one below are worked out from the project's linked fields,
            // not from m_options.
            setFlag(CFieldDefStyle::kMaskFlagLinked, CFieldDefStyle::kFlagLinked,
                    IsStandingField());
            for (const SOptionMapping& mapping : kLowOptionMappings) {
                setFlag(mapping.styleMask, mapping.styleFlag, (m_options & mapping.option) != 0);
            }
            for (const SOptionMapping& mapping : kHighOptionMappings) {
                setFlag(mapping.styleMask, mapping.styleFlag, (m_options & mapping.option) != 0);
            }
            setFlag(CFieldDefStyle::kMaskFlagThirdLinked, CFieldDefStyle::kFlagThirdLinked,
                    IsDesignated());
            typed->SetMask(filled);
            // The flag word is not stored in the field; it is taken from the default style of the
            // field's group.
            if (XFieldCtgStyles* defaults = CategoryDefaults()) {
                XPtr<XProperty> style10;
                if (defaults->GetCategoryStyle(GetTypeGroup(), kind, style10) && style10) {
                    TakeFlagWord(property, *style10);
                }
            }
            return true;
        }
        case kPropFormulaStyle:
        case kPropFormula6: {
            XPtr<XProperty> source;
            // A data field has no formula and answers with the project's defaults for a formula
            // style.
            if (kind == kPropFormula6 && m_formula) {
                // Reads from a clone, because the mask of the source is cut down below and the
                // field's own formula must keep its mask.
                m_formula->Clone(&source);
            } else if (CreateProperty(&source, kind)) {
                ApplyStyleDefaults(source.Get(),
                                   dynamic_cast<XStyleDefaultsSource*>(ProjectObject()));
            }
            if (!source) {
                break;
            }
            source->SetMask(source->GetMask() & requested &
                            (kind == kPropFormula6 ? kFormulaFields : ~0u));
            // Emptied first, so that the mask after the merge stands for what the source gave and
            // not for what the caller asked.
            property.SetMask(0);
            property.Merge(source.Get(), 0);
            if (kind == kPropFormula6) {
                property.ClearFieldMask(~0u);
                property.OrFieldMask(kFormulaFields);
            }
            return true;
        }
        case kPropIncrementStyle: {
            auto* typed = Typed<CIncrementStyle>(property);
            if (!typed) {
                break;
            }
            CIncrementStyle& style = typed->GetRecord();
            uint32_t filled = 0;
            // The two arrays go together by index: the bit of an option and the mask bit that asks
            // for it.
            const uint32_t optionBits[] = {CIncrementStyle::kFlagFirstOption,
                                           CIncrementStyle::kFlagSecondOption};
            const uint32_t optionMasks[] = {CIncrementStyle::kMaskFirstOption,
                                            CIncrementStyle::kMaskSecondOption};
            for (int i = 0; i < 2; ++i) {
                if (requested & optionMasks[i]) {
                    style.incrementFlags = (m_incrementFlags & optionBits[i])
                                               ? (style.incrementFlags | optionBits[i])
                                               : (style.incrementFlags & ~optionBits[i]);
                    filled |= optionMasks[i];
                }
            }
            // The three stored values are start, step and limit, in that order; SetStyle uses the
            // same assignment.
            if (requested & CIncrementStyle::kMaskStart) {
                style.incrementStart = m_incrementValue1;
                filled |= CIncrementStyle::kMaskStart;
            }
            if (requested & CIncrementStyle::kMaskStep) {
                style.incrementStep = m_incrementValue2;
                filled |= CIncrementStyle::kMaskStep;
            }
            if (requested & CIncrementStyle::kMaskLimit) {
                style.incrementLimit = m_incrementValue3;
                filled |= CIncrementStyle::kMaskLimit;
            }
            typed->SetMask(filled);
            return true;
        }
        default:
            // A kind that the group does not carry falls through to the base class.
            if (GroupCarriesKind(GetTypeGroup(), kind) &&
                GetFormatStyle(property, kind, requested)) {
                return true;
            }
            break;
    }
    return CDataTNamed::GetStyle(property, flag);
}

bool CFieldDef::GetFormatStyle(XProperty& property, int32_t kind, uint32_t requested)
{
    uint32_t filled = 0;
    property.SetMask(requested & property.GetAllFieldsMask());
    // Each record fills its own fields; the fields of a missing record stay unfilled.
    auto fill = [&](CDataCached* record, uint32_t fields) {
        // With the whole text style asked for and only the text record present, wanted is 0x3BE
        // for that record, and the final mask shows no font field.
        const uint32_t wanted = requested & fields;
        if (!record || wanted == 0) {
            return;
        }
        FillFromRecord(record, property);
        // Gathered in a separate variable, because the property's mask can change with each record
        // that writes into it.
        filled |= property.GetMask() & wanted;
    };
    switch (kind) {
        case kPropTextStyle:
            fill(m_primaryFormat.Get(), kFontFields);
            fill(m_secondaryFormat.Get(), kTextFormatFields);
            break;
        case kPropTextShadow:
        case kPropPictureShadow:
            fill(m_shadowFormat.Get(), kShadowFields);
            break;
        case kPropImageStyle:
            fill(AsRecord(m_valueFormat), kPictureFormatFields);
            fill(m_primaryFormat.Get(), kBackgroundFields);
            fill(m_secondaryFormat.Get(), kBoxFormatFields);
            break;
        case kPropAmountFormat:
            fill(AsRecord(m_valueFormat), kAmountFields);
            break;
        case kPropMoneyFormat:
            fill(AsRecord(m_valueFormat), kMoneyFields);
            break;
        case kPropDateTimeFormat:
            // The pattern counts as given only when the variant holds a text; a date field without
            // a pattern answers with an empty mask.
            if (auto* typed = Typed<CDateTimeStyle>(property);
                typed && (requested & CDateTimeStyle::kMaskFormat) &&
                m_valueFormat.Kind() == kVarText) {
                typed->GetRecord().format = m_valueFormat;
                filled |= CDateTimeStyle::kMaskFormat;
            }
            break;
        case kPropNameFormat:
            if (auto* typed = Typed<CNameStyle>(property);
                typed && (requested & CNameStyle::kMaskNameFormat) &&
                m_valueFormat.Kind() == kVarInt) {
                typed->GetRecord().nameFormat = m_valueFormat.GetInt();
                filled |= CNameStyle::kMaskNameFormat;
            }
            break;
        default:
            return false;
    }
    property.SetMask(filled);
    if (XFieldCtgStyles* defaults = CategoryDefaults()) {
        XPtr<XProperty> style;
        if (defaults->GetCategoryStyle(GetTypeGroup(), kind, style) && style) {
            TakeFlagWord(property, *style);
        }
    }
    return true;
}

// Sends each part that the style gives through SetProperty, so that undo, notices and side effects
// are the same as for a single property. A format kind that the field's group does not carry is
// ignored.
void CFieldDef::SetStyle(XProperty& property)
{
    XPtr<CDataUnknown> self(this);
    const int32_t kind = property.GetPropId();
    switch (kind) {
        case kPropFieldDefStyle:
            SetFieldDefStyle(property);
            return;
        case kPropFormula6:
            SetFormulaStyle(property);
            return;
        case kPropFormulaStyle: {
            auto* typed = Typed<CFormulaStyle>(property);
            XPtr<XProperty> converted;
            if (!typed || !CreateProperty(&converted, kPropFormula6)) {
                return;
            }
            if (auto* formula = Typed<CFormula6>(*converted)) {
                // Converted to the other formula record first, so that both kinds of formula style
                // pass the same circularity check.
                typed->GetRecord().ToFormula6(formula->GetRecord());
                SetFormulaStyle(*converted);
            }
            return;
        }
        case kPropIncrementStyle: {
            auto* typed = Typed<CIncrementStyle>(property);
            if (!typed) {
                return;
            }
            const CIncrementStyle& style = typed->GetRecord();
            const uint32_t mask = style.mask;
            if (mask & CIncrementStyle::kMaskStart) {
                SetProperty(kFieldPropIncrementValue1, &style.incrementStart, 0);
            }
            if (mask & CIncrementStyle::kMaskLimit) {
                SetProperty(kFieldPropIncrementValue3, &style.incrementLimit, 0);
            }
            if (mask & CIncrementStyle::kMaskStep) {
                SetProperty(kFieldPropIncrementValue2, &style.incrementStep, 0);
            }
            if (mask & (CIncrementStyle::kMaskFirstOption | CIncrementStyle::kMaskSecondOption)) {
                // Starts from the present flags, so an option that the style does not mention
                // keeps its state.
                auto flags = m_incrementFlags;
                const uint32_t optionBits[] = {CIncrementStyle::kFlagFirstOption,
                                               CIncrementStyle::kFlagSecondOption};
                const uint32_t optionMasks[] = {CIncrementStyle::kMaskFirstOption,
                                                CIncrementStyle::kMaskSecondOption};
                for (int i = 0; i < 2; ++i) {
                    if (mask & optionMasks[i]) {
                        flags = static_cast<uint16_t>((style.incrementFlags & optionBits[i])
                                                          ? (flags | optionBits[i])
                                                          : (flags & ~optionBits[i]));
                    }
                }
                SetProperty(kFieldPropIncrementFlags, &flags, 0);
            }
            return;
        }
        default:
            if (GroupCarriesKind(GetTypeGroup(), kind)) {
                SetFormatStyle(property, kind);
            }
            return;
    }
}

void CFieldDef::SetFieldDefStyle(XProperty& property)
{
    auto* typed = Typed<CFieldDefStyle>(property);
    if (!typed) {
        return;
    }
    const CFieldDefStyle& style = typed->GetRecord();
    const uint32_t mask = style.mask;
    // Starts from the field's present bits and changes those the style mentions; "any" tells
    // whether it mentioned one. With the link option on and a style that gives only 0002 as on,
    // the result has both.
    auto gather = [&](const auto& mappings, uint16_t bits, bool& any) {
        for (const SOptionMapping& mapping : mappings) {
            if (mask & mapping.styleMask) {
                any = true;
                bits = (style.flags & mapping.styleFlag)
                           ? static_cast<uint16_t>(bits | mapping.option)
                           : static_cast<uint16_t>(bits & ~mapping.option);
            }
        }
        return bits;
    };
    bool anyLow = false;
    const uint16_t low =
        gather(kLowOptionMappings, static_cast<uint16_t>(m_options & kFieldOptionsLowMask), anyLow);
    if (anyLow) {
        SetProperty(kFieldPropOptionsLow, &low, 0);
    }
    bool anyHigh = false;
    const uint16_t high = gather(kHighOptionMappings,
                                 static_cast<uint16_t>(m_options & kFieldOptionsHighMask), anyHigh);
    if (anyHigh) {
        SetProperty(kFieldPropOptionsHigh, &high, 0);
    }
    if (mask & CFieldDefStyle::kMaskFlagThirdLinked) {
        const uint8_t on = (style.flags & CFieldDefStyle::kFlagThirdLinked) ? 1 : 0;
        SetProperty(kFieldPropDesignated, &on, 0);
    }
    // The formula class is passed over here: a field becomes a formula field through
    // SetFormulaStyle, which has the function at hand. The kind is set before the type because the
    // type test below depends on it.
    if ((mask & CFieldDefStyle::kMaskFieldClass) && style.fieldClass != kFieldDefKindFormula) {
        const auto kind = static_cast<int16_t>(style.fieldClass);
        SetProperty(kFieldPropKind, &kind, 0);
    }
    if (mask & CFieldDefStyle::kMaskType) {
        // The caller's formula bit is ignored; the field's own kind decides whether it is added
        // again below.
        uint32_t word =
            static_cast<uint32_t>(style.type) & ~static_cast<uint32_t>(kTypeWordFormulaBit);
        if (m_kind == kFieldDefKindFormula) {
            // A formula field takes only the type its formula yields.
            const CFormula6* formula = FormulaRecord();
            const auto resultType = GetFieldDefFormulaChecks().formulaResultType;
            // Both words are compared without the formula bit. If they differ, the style's type is
            // dropped without an error, while the options set above stay.
            if (formula && resultType &&
                word !=
                    (static_cast<uint32_t>(resultType(*formula, static_cast<int32_t>(m_flags))) &
                     ~kTypeWordFormulaBit)) {
                return;
            }
            word |= kTypeWordFormulaBit;
        }
        SetProperty(kFieldPropTypeWord, &word, 0);
    }
}

void CFieldDef::SetFormulaStyle(XProperty& property)
{
    auto* typed = Typed<CFormula6>(property);
    if (!typed) {
        return;
    }
    const CFormula6& style = typed->GetRecord();
    const uint32_t mask = style.mask & kFormulaFields;
    if (m_kind != kFieldDefKindFormula) {
        // A style without a function does not turn a data field into a formula field.
        if ((mask & CFormula6::kMaskList) && style.listKind == 0) {
            return;
        }
        const int16_t formulaKind = kFieldDefKindFormula;
        // Making it a formula field through the property creates the formula and records the
        // change of kind for undo.
        SetProperty(kFieldPropKind, &formulaKind, 0);
    }
    // The formula is tested again, since the change of kind may not have produced one.
    if (!m_formula || !FormulaRecord()) {
        return;
    }
    uint32_t taken = mask;
    // Neither the expression nor the arguments may lead back to this field, directly or
    // through other formulas.
    if (const auto check = GetFieldDefFormulaChecks().hasNoCircularReference;
        check && (taken & (CFormula6::kMaskExpression | CFormula6::kMaskList))) {
        if (taken & CFormula6::kMaskExpression) {
            // Expression and arguments are checked separately, each in a copy without the other. A
            // circular expression is then refused alone, and sound arguments in the same style
            // still get through.
            CFormula6 expressionOnly(style);
            expressionOnly.entries.clear();
            expressionOnly.listKind = 0;
            if (!check(&expressionOnly, static_cast<XChFieldDef*>(this))) {
                taken &= ~static_cast<uint32_t>(CFormula6::kMaskExpression);
            }
        }
        if (taken & CFormula6::kMaskList) {
            CFormula6 argumentsOnly(style);
            argumentsOnly.expression.ResetObjectPtr();
            if (!check(&argumentsOnly, static_cast<XChFieldDef*>(this))) {
                taken &= ~static_cast<uint32_t>(CFormula6::kMaskList);
            }
        }
    }
    // Each member goes through its property, so that it is recorded for undo and counted.
    ApplyFormulaStyle(style, taken);
}

void CFieldDef::SetFormatStyle(XProperty& property, int32_t kind)
{
    auto interned = [&](int32_t propertyId, CDataCached* current, int32_t typeCode,
                        uint32_t fields) {
        SetInternedProperty(&property, current, propertyId, typeCode, fields);
    };
    switch (kind) {
        case kPropTextStyle:
            // One text style is split over two records, each with its own property and its own
            // fields.
            interned(kFieldPropFont, m_primaryFormat.Get(), kTypeLogFont, kFontFields);
            interned(kFieldPropTextFormat, m_secondaryFormat.Get(), kTypeTextFmt,
                     kTextFormatFields);
            return;
        case kPropTextShadow:
            interned(kFieldPropShadow, m_shadowFormat.Get(), kTypeShadow, kShadowFields);
            return;
        case kPropPictureShadow:
            interned(kFieldPropPictureShadow, m_shadowFormat.Get(), kTypeShadow, kShadowFields);
            return;
        case kPropImageStyle:
            interned(kFieldPropValueFormat, AsRecord(m_valueFormat), kTypePictureFmt,
                     kPictureFormatFields);
            interned(kFieldPropBackground, m_primaryFormat.Get(), kTypeBckFmt, kBackgroundFields);
            interned(kFieldPropBoxFormat, m_secondaryFormat.Get(), kTypeBoxFmt, kBoxFormatFields);
            return;
        case kPropAmountFormat:
            interned(kFieldPropValueFormat, AsRecord(m_valueFormat), kTypeAmountFmt, kAmountFields);
            return;
        case kPropMoneyFormat: {
            auto* typed = Typed<CMoneyStyle>(property);
            if (!typed) {
                return;
            }
            const uint32_t mask = typed->GetMask();
            // With both orders given, or no negative one, the style is stored as it stands.
            if (!(mask & CMoneyStyle::kMaskNegativeOrder) ||
                (mask & CMoneyStyle::kMaskPositiveOrder)) {
                interned(kFieldPropValueFormat, AsRecord(m_valueFormat), kTypeMoneyFmt,
                         kMoneyFields);
                return;
            }
            // A negative currency format alone brings the positive one that goes with it.
            XPtr<XProperty> completed;
            // The positive order is added to a clone, so the caller's style does not change.
            if (!property.Clone(&completed)) {
                return;
            }
            auto* money = Typed<CMoneyStyle>(*completed);
            if (!money) {
                return;
            }
            CMoneyStyle& style = money->GetRecord();
            // Negative order 8 brings positive order 3. An order outside 0 to 15, such as 20, is
            // replaced by the pair 5 and 1.
            if (style.negativeOrder >= 0 && style.negativeOrder <= kHighestNegativeOrder) {
                style.positiveOrder = kPositiveForNegative[style.negativeOrder];
            } else {
                style.negativeOrder = kOutOfRangeNegativeOrder;
                style.positiveOrder = kOutOfRangePositiveOrder;
            }
            money->SetMask(mask | CMoneyStyle::kMaskPositiveOrder);
            SetInternedProperty(completed.Get(), AsRecord(m_valueFormat), kFieldPropValueFormat,
                                kTypeMoneyFmt, kMoneyFields);
            return;
        }
        case kPropDateTimeFormat: {
            auto* typed = Typed<CDateTimeStyle>(property);
            if (!typed || !(typed->GetMask() & CDateTimeStyle::kMaskFormat)) {
                return;
            }
            QString pattern;
            typed->GetRecord().format.GetString(pattern);
            // An empty pattern still needs a non-null pointer, because SetPropertyById does not
            // bring a null value to SetDatePattern; with a count of 0 the terminating zero is what
            // ends the text.
            static const char16_t kNoPattern[] = u"";
            const char16_t* text =
                pattern.isEmpty() ? kNoPattern : reinterpret_cast<const char16_t*>(pattern.utf16());
            SetProperty(kFieldPropDatePattern, text, static_cast<int32_t>(pattern.size()));
            return;
        }
        case kPropNameFormat: {
            auto* typed = Typed<CNameStyle>(property);
            if (typed && (typed->GetMask() & CNameStyle::kMaskNameFormat)) {
                SetProperty(kFieldPropValueFormat, &typed->GetRecord().nameFormat, 0);
            }
            return;
        }
        default:
            return;
    }
}

// ---- Writing ----

void CFieldDef::WriteReferences(XAction& action)
{
    // The version matters below: a reference is announced only if WriteProperties will write it
    // for the same version.
    const int32_t version = WrittenFormatVersion(action);
    // Passes over null and over objects that are not data objects, such as an argument that holds
    // no object.
    auto visit = [&](XObj* object) {
        if (CDataUnknown* data = object ? object->AsDataObject() : nullptr) {
            action.OnReference(data);
        }
    };
    if (const CFormula6* formula = FormulaRecord()) {
        for (const CFormulaListEntry& entry : formula->entries) {
            // The objects named by the formula's arguments come first, then the fields and
            // constants used in its expression.
            visit(entry.value.GetObject());
        }
        if (formula->expression && !formula->expression->IsEmpty()) {
            XPtr<XIterator> fields;
            XPtr<XIterator> constants;
            formula->expression->GetReferencedFields(fields);
            formula->expression->GetReferencedConstants(constants);
            for (XIterator* objects : {fields.Get(), constants.Get()}) {
                XPtr<XObj> next;
                while (objects && objects->Next(next)) {
                    visit(next.Get());
                    // Empties the pointer, so that each call of Next starts without the previous
                    // object.
                    next.ResetObjectPtr();
                }
            }
        }
    }
    if (CDataCached* record = AsRecord(m_valueFormat)) {
        action.OnReference(record);
    }
    // Field 5 has its formats written only from version 7 on, by the same test as in
    // WriteProperties.
    if (CDataUnknown::GetId() != kPictureFormatsFieldId || version >= kFormatVersion7) {
        for (CDataCached* record :
             {m_primaryFormat.Get(), m_secondaryFormat.Get(), m_shadowFormat.Get()}) {
            if (record) {
                action.OnReference(record);
            }
        }
    }
    CDataTNamed::WriteReferences(action);
}

// Used when a field has been copied to another project: its formats and its value map are turned
// to the counterparts that the mapper knows.
void CFieldDef::RemapReferences(XRefMapper& mapper)
{
    auto counterpart = [&mapper](CDataUnknown* object) {
        XPtr<CDataUnknown> mapped = object ? mapper.MapObject(object) : XPtr<CDataUnknown>();
        return XPtr<CDataCached>::Cast(mapped.Root());
    };
    if (CDataCached* record = AsRecord(m_valueFormat)) {
        // A format without a counterpart is cleared and not left pointing at a record of the other
        // project.
        XPtr<CDataCached> mapped = counterpart(record);
        if (mapped) {
            m_valueFormat.SetObject(mapped.Get());
        } else {
            m_valueFormat.Clear();
        }
    }
    if (CDataUnknown::GetId() != kPictureFormatsFieldId) {
        m_primaryFormat = counterpart(m_primaryFormat.Get());
        m_secondaryFormat = counterpart(m_secondaryFormat.Get());
    }
    CFormula6* formula = FormulaRecord();
    if (formula && formula->maps) {
        // The copy's mapping is its own, so the source project's mapping stays as it is.
        XPtr<CMapsTo6> clone = formula->maps->Clone(true);
        clone->RemapObjects(mapper, ProjectObject());
        formula->maps = clone;
    }
}

void CFieldDef::WriteProperties(XAction& action)
{
    const int32_t version = WrittenFormatVersion(action);
    // A copy is adapted to the version, so saving in an older format does not change the field
    // itself.
    uint32_t word = m_flags;
    if (version < kFormatVersion7 && GetTypeGroup() == kFieldTypeEmail) {
        // Older versions know no E-mail group: the field is written as General text.
        word = (word & kTypeWordFormulaBit) | kTypeWordGeneral;
    }
    if (version < kFormatVersion9) {
        word &= ~static_cast<uint32_t>(kTypeWordRestrictionBit);
    }
    // Goes out before the formats, and has to: on reading, SetTypeWord replaces the formats by the
    // group's defaults, and SetValueFormat and SetDatePattern go by the base type that the word
    // sets.
    action.OnProperty(kFieldPropTypeWord, &word, 0);
    if (auto* saveInfo = dynamic_cast<XSaveInfo*>(&action)) {
        // Reports the word as written, which for older versions can differ from m_flags.
        saveInfo->SetWrittenFieldType(CDataUnknown::GetId(), word);
    }
    action.OnProperty(kFieldPropKind, &m_kind, 0);
    WriteFormulaProperties(action);
    const auto low = static_cast<uint16_t>(m_options & kFieldOptionsLowMask);
    action.OnProperty(kFieldPropOptionsLow, &low, 0);
    if (version >= kFormatVersion7) {
        // The whole word is passed; SetOptionsHigh masks off the low half on reading.
        action.OnProperty(kFieldPropOptionsHigh, &m_options, 0);
    }
    // Written only when on, since the project names at most one designated field.
    if (IsDesignated()) {
        const uint8_t on = 1;
        action.OnProperty(kFieldPropDesignated, &on, 0);
    }
    // The kind of the variant picks the form: the id of a record, the number of a name format or a
    // date pattern. With none of them nothing is written.
    if (CDataCached* record = AsRecord(m_valueFormat)) {
        const int32_t id = record->GetId();
        action.OnProperty(kFieldPropValueFormat, &id, 0);
    } else if (m_valueFormat.Kind() == kVarInt) {
        const int32_t format = m_valueFormat.GetInt();
        action.OnProperty(kFieldPropValueFormat, &format, 0);
    } else if (m_valueFormat.Kind() == kVarText) {
        const QString& pattern = m_valueFormat.Text();
        action.OnProperty(kFieldPropDatePattern, pattern.utf16(),
                          static_cast<int32_t>(pattern.size()));
    }
    // An absent format is written as -1, which makes the reader clear the default that the type
    // word has just put there.
    const int32_t ids[] = {IdOf(m_primaryFormat.Get()), IdOf(m_secondaryFormat.Get()),
                           IdOf(m_shadowFormat.Get())};
    // The same three members go out under other property ids for field 5, whose formats are those
    // of a picture; versions before 7 do not get them.
    if (CDataUnknown::GetId() != kPictureFormatsFieldId) {
        action.OnProperty(kFieldPropFont, &ids[0], 0);
        action.OnProperty(kFieldPropTextFormat, &ids[1], 0);
        action.OnProperty(kFieldPropShadow, &ids[2], 0);
    } else if (version >= kFormatVersion7) {
        action.OnProperty(kFieldPropBackground, &ids[0], 0);
        action.OnProperty(kFieldPropBoxFormat, &ids[1], 0);
        action.OnProperty(kFieldPropPictureShadow, &ids[2], 0);
    }
    CDataTNamed::WriteProperties(action);
}

}  // namespace ywx
