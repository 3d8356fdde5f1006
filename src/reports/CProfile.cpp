/*
 * Implements a profile, which by its kind is empty, an HTML template, a list of items or a
 * composite of two lists of other profiles. Property changes arrive through SetPropertyById, whose
 * setters record them for undo and send the change notice; replayed steps come back through the
 * same entry. Children come and go through AttachChild and DetachChild, which keep the item list,
 * the index from field ids to items, the two rule sets and the design rule in step. A kind change
 * alone empties no list, so readers test the kind before they show items or sub-profiles.
 */
#include "reports/CProfile.h"

#include <cstring>
#include <vector>

#include "core/CDataUnknownTyped.h"
#include "core/CProject.h"
#include "core/DataCreators.h"
#include "core/ExactCast.h"
#include "core/RecordedMoves.h"
#include "core/StructureValues.h"
#include "definitions/CClamping.h"
#include "definitions/CClampingItem.h"
#include "definitions/HeldRecords.h"
#include "definitions/StyleDefaultsRegistry.h"
#include "definitions/XChBoxDesign.h"
#include "definitions/XChClamping.h"
#include "definitions/XChDesignItem.h"
#include "definitions/XChDesignList.h"
#include "definitions/XChFieldDef.h"
#include "model/CChart.h"
#include "model/ModelSupport.h"
#include "model/PositionLevel.h"
#include "reports/CProfileItem.h"
#include "styles/CBoxStyle.h"
#include "styles/CProfileStyle.h"
#include "styles/CShadowStyle.h"
#include "styles/CTextStyle.h"
#include "styles/XPropT.h"
#include "undo/DependentItems.h"
#include "util/StringTable.h"

namespace ywx {

namespace {

// Resource id of the name a profile made while a file is read gets.
constexpr int kStrDefaultProfileName = 7038;

// The ids of the two rule sets.
constexpr int32_t kLabelRulesId = 0;
constexpr int32_t kValueRulesId = 1;
// The design rule is made with id -1 when a new id is asked for, else with id 0.
constexpr int32_t kNewDesignRuleId = -1;
constexpr int32_t kDesignRuleId = 0;
// The design list of a box as a whole.
constexpr int32_t kBoxListId = -1;
// An id that names no object.
constexpr int32_t kNoId = -1;

// Option bits: the first property keeps bits 0 and 1, the second bits 2 to 7.
constexpr uint8_t kLowOptionBits = 0x03;
// The two masks are complements, so each option setter can replace its own bits and carry the
// other's over: 0x03 | 0xFC is 0xFF.
constexpr uint8_t kHighOptionBits = 0xFC;
// Option bit 1 keeps the profile from being a chart's current profile.
constexpr uint8_t kOptionNotForCharts = 0x02;

// The option fields of the profile style in the order a style applies them.
constexpr uint32_t kOptionFieldOrder[] = {
    CProfileStyle::kMaskOption1,  CProfileStyle::kMaskOption2,  CProfileStyle::kMaskOption8,
    CProfileStyle::kMaskOption10, CProfileStyle::kMaskOption20, CProfileStyle::kMaskOption4,
    CProfileStyle::kMaskOption40,
};

// A cell value as property 214 carries it: the sub-profile's id in the low word.
struct SCellValue {
    int32_t id;
    int32_t value;
};
// SetPropertyById copies the value byte for byte with Load, so writer and reader must agree on
// exactly these eight bytes.
static_assert(sizeof(SCellValue) == 8);

// A recorded sub-profile move as property 229 carries it.
struct SSubProfileMove {
    int32_t moved;
    // Either kStructureBefore or kStructureAfter; ReplaySubProfileMove drops a move with another
    // code.
    int32_t code;
    // Id of the neighbour the code refers to, or kNoId when the move names none.
    int32_t other;
};
// The length is counted in 32-bit words, not bytes: three words are the twelve bytes of
// SSubProfileMove.
constexpr int32_t kSubProfileMoveWords = 3;

// Pairs a property that holds the id of a shared record with the type code under which that record
// is looked up. SetPropertyById treats each property in the table alike; a new entry also needs
// its slot there and its case in Record.
struct SRecordProperty {
    int32_t propertyId;
    int32_t typeCode;
};

constexpr SRecordProperty kRecordProperties[] = {
    {kProfilePropBackground, kTypeBckFmt},  {kProfilePropBoxFormat, kTypeBoxFmt},
    {kProfilePropBoxShadow, kTypeShadow},   {kProfilePropFont, kTypeLogFont},
    {kProfilePropTextFormat, kTypeTextFmt}, {kProfilePropTextShadow, kTypeShadow},
};

// A null answer means that the property is not a record id, and SetPropertyById then goes on to
// its switch.
const SRecordProperty* RecordPropertyOf(int32_t propertyId)
{
    for (const SRecordProperty& entry : kRecordProperties) {
        if (entry.propertyId == propertyId) {
            return &entry;
        }
    }
    return nullptr;
}

// Reads a property value through memcpy, so the pointer needs no particular alignment. A null
// pointer gives a zeroed value; callers for which zero would be a real id must test the pointer
// first.
template <class T>
T Load(const void* value)
{
    T out{};
    if (value) {
        std::memcpy(&out, value, sizeof(T));
    }
    return out;
}

int32_t IdOrNone(CDataUnknown* object)
{
    return object ? object->GetId() : kNoId;
}

CProject* ProjectOfFactory(const CDataUnknown* object)
{
    CDataFactory* factory = object ? object->GetDataFactory() : nullptr;
    return factory ? dynamic_cast<CProject*>(factory) : nullptr;
}

// The style of a kind held by the box-level item of a rule's box design; the item is handed
// out for applying a changed style back.
bool RuleStyle(XChClampingItem& rule, XProperty& property, XPtr<XChDesignItem>& item)
{
    // The path runs from the rule to its box design, from there to the design list of the whole
    // box, and then to the item for the property's id. A gap anywhere along it gives false, so a
    // true answer means that both the style and the item are filled.
    XPtr<XChBoxDesign> design;
    XPtr<XChDesignList> list;
    if (!rule.GetBoxDesign(design) || !design || !design->FindDesignList(kBoxListId, list) ||
        !list || !list->FindItem(property.GetPropId(), item) || !item) {
        return false;
    }
    CDataUnknown* data = item->AsDataObject();
    return data && data->GetStyle(property, 0);
}

}  // namespace

bool CProfile::Create(CDataUnknown* owner, int32_t id, XPtr<CDataUnknown>& out)
{
    out = XPtr<CDataUnknown>(new CProfile(owner, id));
    return true;
}

void CProfile::BindCreators()
{
    BindCreateFunction(kTypeProfile, &CProfile::Create);
    BindCreateFunction(kTypeProfileItem, &CProfileItem::Create);
}

CProfile::CProfile(CDataUnknown* owner, int32_t id) : CDataTNamed(owner, id) {}

// Gives back the references that ToggleSubProfile and AttachChild took with AddRef. The field
// index is cleared before the items are released, so that no entry outlasts the item it names.
CProfile::~CProfile()
{
    // What a removal did not empty (a profile that never attached, or one dropped while steps
    // were replayed) only loses the references it holds.
    for (CIdList<CProfile>* list : {&m_firstSubs, &m_secondSubs}) {
        for (CProfile* profile : list->TakeAll()) {
            profile->Release();
        }
    }
    m_fieldReferences.clear();
    for (CProfileItem* item : m_items.TakeAll()) {
        item->Release();
    }
}

int64_t CProfile::GetStorageKey()
{
    // The type code fills the upper 32 bits and the id the lower. The id is made unsigned first
    // because a negative one would otherwise spread its sign over the type: -1 has to become
    // 0xFFFFFFFF in the low half only.
    constexpr int kKeyTypeShift = 32;
    return (static_cast<int64_t>(kTypeProfile) << kKeyTypeShift) |
           static_cast<uint32_t>(CDataUnknown::GetId());
}

bool CProfile::IsReplaying() const
{
    return IsReplayingAny(this);
}

// Recording can be suspended during a replay as well as while a file is read, so the replay is
// ruled out explicitly.
bool CProfile::IsReading() const
{
    CDataFactory* factory = GetDataFactory();
    return factory && factory->IsRecordingSuspended() && !factory->IsReplaying();
}

void CProfile::Changed()
{
    ywx::NotifyChanged(this, kProfileChanged);
}

// An unknown sub-profile gives 0, the same answer as a cell that holds 0.
int32_t CProfile::CellValue(int32_t subProfileId) const
{
    auto it = m_cells.find(subProfileId);
    return it == m_cells.end() ? 0 : it->second;
}

CDataCached* CProfile::Record(int32_t propertyId) const
{
    switch (propertyId) {
        case kProfilePropBackground:
            return m_background.Get();
        case kProfilePropBoxFormat:
            return m_boxFormat.Get();
        case kProfilePropBoxShadow:
            return m_boxShadow.Get();
        case kProfilePropFont:
            return m_font.Get();
        case kProfilePropTextFormat:
            return m_textFormat.Get();
        case kProfilePropTextShadow:
            return m_textShadow.Get();
        default:
            return nullptr;
    }
}

// Searches from the factory's root object, since sub-profiles belong to the project and not to
// this profile. The local reference ends on return, so the result is a borrowed pointer: a caller
// that may cause its release has to hold it, as ToggleSubProfile does.
CProfile* CProfile::FindProfileById(int32_t id) const
{
    CDataFactory* factory = GetDataFactory();
    CDataUnknown* project = factory ? factory->GetRootObject() : nullptr;
    XPtr<CDataUnknown> found;
    if (!project || !project->FindObject(kTypeProfile, id, &found) || !found) {
        return nullptr;
    }
    return ExactCast<CProfile>(found.Get());
}

// ---- Properties ----

int32_t CProfile::SetPropertyById(int32_t propertyId, const void* value, int32_t extra)
{
    // Record properties share one path: find the slot, let SetRecordSlot put in the record of the
    // given id, and send the notice only when it reports a change.
    if (const SRecordProperty* entry = RecordPropertyOf(propertyId)) {
        XPtr<CDataCached>* slot = propertyId == kProfilePropBackground   ? &m_background
                                  : propertyId == kProfilePropBoxFormat  ? &m_boxFormat
                                  : propertyId == kProfilePropBoxShadow  ? &m_boxShadow
                                  : propertyId == kProfilePropFont       ? &m_font
                                  : propertyId == kProfilePropTextFormat ? &m_textFormat
                                                                         : &m_textShadow;
        if (SetRecordSlot(this, *slot, propertyId, entry->typeCode, Load<int32_t>(value))) {
            Changed();
        }
        return 0;
    }
    switch (propertyId) {
        case kProfilePropTemplate:
            SetTemplate(static_cast<const char16_t*>(value), extra);
            return 0;
        case kProfilePropOptionsLow:
            SetOptionsLow(Load<uint8_t>(value));
            return 0;
        case kProfilePropOptionsHigh:
            SetOptionsHigh(Load<uint8_t>(value));
            return 0;
        case kProfilePropKind:
            SetKind(Load<uint8_t>(value));
            return 0;
        case kProfilePropFirstSub:
        case kProfilePropSecondSub:
            // A null value is ignored here, as Load would turn it into id 0 and toggle whichever
            // profile has that id.
            if (value) {
                ToggleSubProfile(propertyId, Load<int32_t>(value));
            }
            return 0;
        case kProfilePropCellValue: {
            if (value) {
                const auto cell = Load<SCellValue>(value);
                SetCellValue(cell.id, cell.value);
            }
            return 0;
        }
        case kProfilePropSubProfileMove:
            // Only undo and redo replay moves; a file never carries them.
            if (value && !IsReading()) {
                ReplaySubProfileMove(static_cast<const int32_t*>(value), extra);
            }
            return 0;
        case kStructureLink: {
            // For this code the value is the object itself, not a pointer to an id.
            auto* object = static_cast<CDataUnknown*>(const_cast<void*>(value));
            if (extra == 1 && object && m_kind == kProfileKindComposite &&
                object->GetTypeCode() == kTypeProfile) {
                RemoveSubProfile(ExactCast<CProfile>(object));
            }
            return 0;
        }
        case kStructureBefore:
        case kStructureAfter:
            // For both structure codes the value points to an SObjectPair, and extra carries the
            // type code that tells items from sub-profiles.
            MoveChild(propertyId, value, extra);
            return 0;
        default: {
            const int32_t answer = CDataTNamed::SetPropertyById(propertyId, value, extra);
            // The base class answers with change flags; they are passed on as they are, and zero
            // means that nothing changed.
            if (answer != 0) {
                ywx::NotifyChanged(this, static_cast<uint32_t>(answer));
            }
            return 0;
        }
    }
}

void CProfile::SetKind(uint8_t kind)
{
    if (kind == m_kind) {
        return;
    }
    // Recorded before the assignment, because the address of m_kind is handed over as the old
    // value.
    if (CDataFactory* factory = GetDataFactory()) {
        factory->RecordValueChange(this, kProfilePropKind, &m_kind, &kind, 0, 0);
    }
    m_kind = kind;
    Changed();
}

// A positive count gives the length of the text; with any other count the text must end in a null
// character. A null pointer stands for an empty template. Clearing the template leaves the kind as
// HTML, which is why callers that want another kind set it to empty afterwards.
void CProfile::SetTemplate(const char16_t* text, int32_t count)
{
    QString given;
    if (text) {
        given = count > 0 ? QString::fromUtf16(text, count) : QString::fromUtf16(text);
    }
    // An equal text returns before the kind is touched, so giving an empty template to a profile
    // without one does not make it HTML.
    if (given == m_template) {
        return;
    }
    // A template makes an HTML profile; the kind only ever moves through empty.
    if (m_kind == kProfileKindComposite) {
        SetKind(kProfileKindEmpty);
    }
    if (m_kind == kProfileKindItems) {
        SetKind(kProfileKindEmpty);
    }
    if (m_kind == kProfileKindEmpty) {
        SetKind(kProfileKindHtml);
    }
    if (CDataFactory* factory = GetDataFactory()) {
        factory->RecordValueChange(this, kProfilePropTemplate, m_template.utf16(), given.utf16(),
                                   static_cast<int32_t>(m_template.size()),
                                   static_cast<int32_t>(given.size()));
    }
    m_template = given;
    Changed();
}

// Works on bits 0 and 1 only. With m_options 0x45 and a value of 0x07, old is 0x01 and given is
// 0x03; they differ in bit 1, so the charts are told, and the options become 0x44 | 0x03, that is
// 0x47.
void CProfile::SetOptionsLow(uint8_t value)
{
    const uint8_t old = m_options & kLowOptionBits;
    const uint8_t given = value & kLowOptionBits;
    if (given == old) {
        return;
    }
    CDataFactory* factory = GetDataFactory();
    const bool tell =
        ((old ^ given) & kOptionNotForCharts) != 0 && factory && !factory->IsReplaying();
    // Charts are told once while the old option still holds and once after the change, so the two
    // calls must stay on either side of the assignment.
    if (tell) {
        TellCharts(true);
    }
    if (factory) {
        factory->RecordValueChange(this, kProfilePropOptionsLow, &old, &given, 0, 0);
    }
    m_options = static_cast<uint8_t>((m_options & ~kLowOptionBits) | given);
    Changed();
    if (tell) {
        TellCharts(false);
    }
}

void CProfile::SetOptionsHigh(uint8_t value)
{
    const uint8_t old = m_options & kHighOptionBits;
    const uint8_t given = value & kHighOptionBits;
    if (given == old) {
        return;
    }
    if (CDataFactory* factory = GetDataFactory()) {
        factory->RecordValueChange(this, kProfilePropOptionsHigh, &old, &given, 0, 0);
    }
    m_options = static_cast<uint8_t>((m_options & ~kHighOptionBits) | given);
    Changed();
}

// Passes the notice to each CChart of the project. The struct lives on this stack frame and is
// handed over as the context pointer, because a lambda with captures cannot serve as a plain
// callback.
void CProfile::TellCharts(bool before)
{
    CProject* project = ProjectOfFactory(this);
    if (!project) {
        return;
    }
    struct STell {
        CProfile* profile;
        bool before;
    } tell{this, before};
    project->ForEachChart(
        [](XChart* chart, void* context) {
            auto& what = *static_cast<STell*>(context);
            if (auto* typed = dynamic_cast<CChart*>(chart)) {
                typed->OnProfileFlagChanged(what.profile, what.before);
            }
        },
        &tell);
}

void CProfile::SetCellValue(int32_t subProfileId, int32_t value)
{
    // Only profiles in the first list have a cell, made by ToggleSubProfile with value 0. A value
    // for any other id is dropped instead of creating a cell without a profile.
    auto it = m_cells.find(subProfileId);
    if (it == m_cells.end() || it->second == value) {
        return;
    }
    const SCellValue old{subProfileId, it->second};
    const SCellValue given{subProfileId, value};
    if (CDataFactory* factory = GetDataFactory()) {
        factory->RecordValueChange(this, kProfilePropCellValue, &old, &given, 0, 0);
    }
    it->second = value;
    Changed();
}

// Adds a profile at the end of a list, or removes it if it is the last one. With ids 3, 5, 7 in
// the list, toggling 7 removes it, toggling 9 appends it and toggling 5 does nothing. Because only
// the back can go, each toggle is undone by the same toggle, and a removal from the middle must
// move the profile to the end first.
void CProfile::ToggleSubProfile(int32_t propertyId, int32_t profileId)
{
    const bool first = propertyId == kProfilePropFirstSub;
    CIdList<CProfile>& list = first ? m_firstSubs : m_secondSubs;
    CProfile* profile = FindProfileById(profileId);
    // Lists hold other profiles that are not composite, each once: anything else is left out.
    if (!profile || profile == this) {
        return;
    }
    const bool removing = list.Back() == profile;
    if (!removing && (list.Holds(profile) || profile->Kind() == kProfileKindComposite)) {
        return;
    }
    // The list's reference may be the last one, and the profile is still needed for the record
    // after Release.
    XPtr<CDataUnknown> hold(profile);
    if (removing) {
        DropFromRuleSets(profile);
        if (first) {
            // Setting the cell to 0 records its old value before the entry goes. Undo runs the
            // steps backwards: the toggle makes the cell again with 0, and the recorded value then
            // fills it.
            SetCellValue(profileId, 0);
            m_cells.erase(profileId);
        }
        list.Remove(profile);
        profile->Release();
    } else {
        // SetKind makes a record of its own, so a replay brings the kind change as a separate step
        // and must not cause it here.
        if (m_kind == kProfileKindEmpty && !IsReplaying()) {
            SetKind(kProfileKindComposite);
        }
        profile->AddRef();
        list.Append(profile);
        if (first) {
            m_cells.emplace(profileId, 0);
        }
    }
    // Replaying the record toggles again.
    if (CDataFactory* factory = GetDataFactory()) {
        factory->RecordReferenceChange(this, propertyId, profile, profile);
    }
    Changed();
}

// Takes the profile's id out of the profile sets in the styles of both rule sets; GetSubProfiles
// uses such a set to hide sub-profiles. A style is applied back only if the set really held the
// id, so rules that never named the profile stay unchanged.
void CProfile::DropFromRuleSets(CProfile* profile)
{
    if (IsReplaying()) {
        return;
    }
    CProject* project = ProjectOfFactory(this);
    for (const XPtr<CDataUnknown>& rules : {m_labelRules, m_valueRules}) {
        auto* set = rules ? dynamic_cast<XChClamping*>(rules.Get()) : nullptr;
        if (!set) {
            continue;
        }
        XPtr<XIterator> items;
        // A rule the set has not made yet names no profile.
        if (auto* made = ExactCast<CClamping>(rules.Get())) {
            MakeListIterator(set, made->MadeItems(), items);
        } else {
            set->GetItems(items);
        }
        for (const XPtr<XObj>& next : ItemsOf(items.Get())) {
            auto* rule = dynamic_cast<XChClampingItem*>(next.Get());
            XPropAuto<CPropT<CProfileStyle, kPropProfileStyle>> style(
                CProfileStyle::kMaskProfileKind | CProfileStyle::kMaskProfileSet);
            XPtr<XChDesignItem> item;
            if (!rule || !RuleStyle(*rule, style, item) ||
                (style.mask & CProfileStyle::kMaskProfileSet) == 0 ||
                style.profileSet.erase(profile->GetId()) == 0) {
                continue;
            }
            if (project) {
                project->ApplyStyleTo(item.Root(), &style);
            } else if (CDataUnknown* data = item->AsDataObject()) {
                data->SetStyle(&style);
            }
        }
    }
}

// Takes the profile out of both lists, and does nothing for a list that lacks it. ToggleSubProfile
// removes only the last entry, hence the move before each toggle. The first list must be finished
// before the second, because MoveSub acts on the first list that holds the profile.
void CProfile::RemoveSubProfile(CProfile* profile)
{
    if (!profile) {
        return;
    }
    // The caller may pass a profile that only the lists keep alive, and it is used again after the
    // first toggle.
    XPtr<CDataUnknown> hold(profile);
    if (m_firstSubs.Holds(profile)) {
        MoveSub(kStructureBefore, profile, nullptr);
        ToggleSubProfile(kProfilePropFirstSub, profile->GetId());
    }
    if (m_secondSubs.Holds(profile)) {
        MoveSub(kStructureBefore, profile, nullptr);
        ToggleSubProfile(kProfilePropSecondSub, profile->GetId());
    }
}

void CProfile::ReplaySubProfileMove(const int32_t* words, int32_t count)
{
    // The length is checked before the copy, so a shorter value is dropped and never read past its
    // end.
    if (count < kSubProfileMoveWords) {
        return;
    }
    SSubProfileMove move{};
    std::memcpy(&move, words, sizeof(move));
    if (move.code != kStructureBefore && move.code != kStructureAfter) {
        return;
    }
    CProfile* moved = FindProfileById(move.moved);
    CProfile* other = move.other == kNoId ? nullptr : FindProfileById(move.other);
    if (moved) {
        MoveSub(move.code, moved, other);
    }
}

void CProfile::MoveChild(int32_t code, const void* value, int32_t typeCode)
{
    if (!value) {
        return;
    }
    const auto* pair = static_cast<const SObjectPair*>(value);
    if (typeCode == kTypeProfileItem) {
        MoveItem(code, pair->object, pair->reference);
    } else if (typeCode == kTypeProfile) {
        // The pair gives the object to move and its neighbour; a null neighbour is allowed and
        // passed on.
        MoveSub(code, pair->object, pair->reference);
    }
}

void CProfile::MoveItem(int32_t code, CDataUnknown* object, CDataUnknown* reference)
{
    if (MoveInListRecorded(m_items, GetDataFactory(), code, object, reference)) {
        Changed();
    }
}

void CProfile::MoveSub(int32_t code, CDataUnknown* object, CDataUnknown* reference)
{
    CProfile* profile = ExactCast<CProfile>(object);
    CProfile* neighbour = ExactCast<CProfile>(reference);
    // A reference that is not a profile stops the move; it is not taken for a missing neighbour,
    // which would put the profile somewhere else.
    if (!profile || (reference && !neighbour)) {
        return;
    }
    for (CIdList<CProfile>* list : {&m_firstSubs, &m_secondSubs}) {
        if (!list->Holds(profile)) {
            continue;
        }
        XPtr<CDataUnknown> previous;
        const bool moved = code == kStructureAfter
                               ? MoveAfter(*list, profile, neighbour, &previous)
                               : MoveBefore(*list, profile, neighbour, &previous);
        if (!moved) {
            return;
        }
        // The moved profile belongs to the project, so the move is recorded on this profile:
        // replaying the old content puts it back after its former predecessor.
        if (CDataFactory* factory = GetDataFactory()) {
            // With ids 3, 5, 7, moving 7 before 5 records {7, before, 5} as the new content and
            // {7, after, 5} as the old one, since 5 stood in front of 7. A profile that stood
            // first has no predecessor, and its old content carries -1 as the neighbour.
            const SSubProfileMove after{profile->GetId(), code, IdOrNone(neighbour)};
            const SSubProfileMove before{profile->GetId(), kStructureAfter,
                                         IdOrNone(previous.Get())};
            factory->RecordValueAfter(this, kProfilePropSubProfileMove, &after,
                                      kSubProfileMoveWords);
            factory->RecordValueBefore(this, kProfilePropSubProfileMove, &before,
                                       kSubProfileMoveWords);
        }
        Changed();
        return;
    }
}

// ---- Children ----

bool CProfile::AttachChild(CDataUnknown* child)
{
    // False means that the child was not taken and no member refers to it. The type code decides
    // where a child goes, and types other than the three below are turned away.
    if (!child) {
        return false;
    }
    switch (child->GetTypeCode()) {
        case kTypeProfileItem: {
            auto* item = ExactCast<CProfileItem>(child);
            // Item ids are unique within a profile, because FindObject and the field notices look
            // items up by id alone.
            if (!item || m_items.FindById(item->GetId())) {
                return false;
            }
            // An HTML profile passes through empty to become an item list, with each step
            // recorded. The template is cleared while the kind is still HTML; SetTemplate would
            // turn an empty profile with a changed text back into HTML.
            if (m_kind == kProfileKindHtml) {
                SetTemplate(nullptr, 0);
                SetKind(kProfileKindEmpty);
            }
            if (m_kind == kProfileKindEmpty) {
                SetKind(kProfileKindItems);
            }
            item->AddRef();
            m_items.Append(item);
            // Must follow Append, because AddFieldReference ignores an item that is not yet in the
            // list.
            IndexItemReferences(item, true);
            if (!IsReplaying()) {
                for (const XPtr<CDataUnknown>& rules : {m_labelRules, m_valueRules}) {
                    if (rules) {
                        rules->OnObjectCreated(item);
                    }
                }
            }
            return true;
        }
        case kTypeClampingItem:
            // One design rule: a second would stay attached but unreachable.
            if (m_designRule || !dynamic_cast<XChClampingItem*>(static_cast<XObj*>(child))) {
                return false;
            }
            m_designRule = XPtr<CDataUnknown>(child);
            return true;
        case kTypeClamping: {
            // The id selects the slot: 0 for the label rules, 1 for the value rules. Another id,
            // or a slot already filled, is refused.
            XPtr<CDataUnknown>* slot = child->GetId() == kLabelRulesId   ? &m_labelRules
                                       : child->GetId() == kValueRulesId ? &m_valueRules
                                                                         : nullptr;
            if (!slot || *slot) {
                return false;
            }
            *slot = XPtr<CDataUnknown>(child);
            return true;
        }
        default:
            return false;
    }
}

void CProfile::DetachChild(CDataUnknown* child)
{
    if (!child) {
        return;
    }
    switch (child->GetTypeCode()) {
        case kTypeProfileItem: {
            auto* item = ExactCast<CProfileItem>(child);
            if (!item || !m_items.Contains(item)) {
                return;
            }
            // Keeps the item alive through the notices and until it has left the list, which gives
            // up its own reference.
            XPtr<CDataUnknown> hold(item);
            // The rule sets hear of the removal while the item is still in the list and in the
            // field index.
            if (!IsReplaying()) {
                for (const XPtr<CDataUnknown>& rules : {m_labelRules, m_valueRules}) {
                    if (rules) {
                        rules->OnObjectDeleted(item);
                    }
                }
            }
            IndexItemReferences(item, false);
            DetachFromList(m_items, item);
            return;
        }
        case kTypeClampingItem:
        case kTypeClamping:
            for (XPtr<CDataUnknown>* slot : {&m_designRule, &m_labelRules, &m_valueRules}) {
                if (slot->Get() == child) {
                    // The slot is emptied before Detach, so whatever runs during the call no
                    // longer finds the rule through this profile.
                    XPtr<CDataUnknown> held = std::move(*slot);
                    held->Detach();
                    return;
                }
            }
            return;
        default:
            return;
    }
}

// An item has two references, and only those to field definitions are indexed. If both name field
// 12, the index holds two entries for 12 with the same item; dropping runs the same two passes and
// so takes out exactly two.
void CProfile::IndexItemReferences(CProfileItem* item, bool add)
{
    for (bool second : {false, true}) {
        CDataUnknown* reference = item->Reference(second);
        if (!reference || reference->GetTypeCode() != kTypeFieldDef) {
            continue;
        }
        if (add) {
            AddFieldReference(item, reference->GetId());
        } else {
            DropFieldReference(item, reference->GetId());
        }
    }
}

void CProfile::AddFieldReference(CProfileItem* item, int32_t fieldId)
{
    if (item && m_items.Contains(item)) {
        m_fieldReferences.emplace(fieldId, item);
    }
}

void CProfile::DropFieldReference(CProfileItem* item, int32_t fieldId)
{
    auto [begin, end] = m_fieldReferences.equal_range(fieldId);
    for (auto it = begin; it != end; ++it) {
        // One call removes one entry, so that an item which still holds the field through its
        // other reference stays indexed.
        if (it->second == item) {
            m_fieldReferences.erase(it);
            return;
        }
    }
}

// Items can remain in the list after the kind has changed, so they are found only while the kind
// is that of an item list. The rule sets are found whatever the kind. The output is null whenever
// the answer is false.
bool CProfile::FindObject(int32_t typeCode, int32_t id, XPtr<CDataUnknown>& out)
{
    CDataUnknown* found = nullptr;
    if (typeCode == kTypeProfileItem && m_kind == kProfileKindItems) {
        found = m_items.FindById(id);
    } else if (typeCode == kTypeClamping) {
        found = id == kLabelRulesId   ? m_labelRules.Get()
                : id == kValueRulesId ? m_valueRules.Get()
                                      : nullptr;
    }
    out = XPtr<CDataUnknown>(found);
    return found != nullptr;
}

void CProfile::GetObjects(int32_t typeCode, XPtr<XIterator>& out)
{
    if (typeCode == kTypeProfileItem && m_kind == kProfileKindItems) {
        MakeListIterator(static_cast<XChProfile*>(this), m_items, out);
        return;
    }
    if (typeCode == kTypeClamping) {
        XPtr<CStdListIterator> rules(new CStdListIterator);
        // The label rules come before the value rules, and a missing set is left out, so a
        // position in the result does not tell which set it is.
        for (const XPtr<CDataUnknown>& set : {m_labelRules, m_valueRules}) {
            if (set) {
                rules->Add(set.Root());
            }
        }
        out = XPtr<XIterator>(rules.Get());
        return;
    }
    out.ResetObjectPtr();
}

// ---- Life ----

bool CProfile::Attach()
{
    // Rule sets and defaults are made only for a new profile or one being read. During a replay
    // they are skipped, because the recorded steps restore that content and a second rule set with
    // the same id would be refused.
    CDataFactory* factory = GetDataFactory();
    const bool replaying = IsReplaying();
    if (factory && !replaying) {
        // The rule sets are made by type code: while there is no class for them, none.
        for (int32_t id : {kLabelRulesId, kValueRulesId}) {
            XPtr<CDataUnknown> made;
            factory->CreateFromRegistry(this, kTypeClamping, id, made);
            if (made) {
                factory->AddObject(made.Get());
            }
        }
    }
    CStructureRecordOnExit record(this);
    if (!replaying) {
        TakeDefaults();
    }
    return CDataTNamed::Attach();
}

// Fills the option bits and the style records from the defaults by assigning the members directly,
// past the recording setters and without a change notice. A style for which no default is found
// leaves its members as they were.
void CProfile::TakeDefaults()
{
    if (IsRecordingSuspended(this)) {
        static const QString name = LoadResString(kStrDefaultProfileName);
        CDataTNamed::SetPropertyById(kPropIdName, name.utf16(), static_cast<int32_t>(name.size()));
    }
    XPropAuto<CPropT<CProfileStyle, kPropProfileStyle>> style(CProfileStyle::kAllFieldsMask);
    if (ReadProjectDefault(this, style)) {
        uint8_t options = 0;
        for (uint32_t field : kOptionFieldOrder) {
            const uint32_t option = CProfileStyle::OptionOfMaskBit(field);
            // An option is set only if the default both supplies the field and has it switched on.
            // The bits are joined by OR into a value that starts at 0, so the order of the fields
            // has no effect here.
            if ((style.mask & field) && (style.profileOptions & option)) {
                options |= static_cast<uint8_t>(option);
            }
        }
        m_options = options;
    }
    CDataFactory* factory = GetDataFactory();
    auto* source = factory ? dynamic_cast<XStyleDefaultsSource*>(factory) : nullptr;
    XPropAuto<CPropT<CBoxStyle, kPropBoxStyle>> box(CBoxStyle::kAllFieldsMask);
    // One box style feeds two members, the box format and the background; the text style below
    // likewise feeds both the font and the text format.
    if (ApplyStyleDefaults(&box, source)) {
        m_boxFormat = InternRecord(this, box, kTypeBoxFmt);
        m_background = InternBackground(this, box);
    }
    XPropAuto<CPropT<CShadowStyle, kPropBoxShadow>> boxShadow(CShadowStyle::kAllFieldsMask);
    if (ApplyStyleDefaults(&boxShadow, source)) {
        m_boxShadow = InternRecord(this, boxShadow, kTypeShadow);
    }
    XPropAuto<CPropT<CTextStyle, kPropTextStyle>> text(CTextStyle::kAllFieldsMask);
    if (ApplyStyleDefaults(&text, source)) {
        m_font = InternRecord(this, text, kTypeLogFont);
        m_textFormat = InternRecord(this, text, kTypeTextFmt);
    }
    XPropAuto<CPropT<CShadowStyle, kPropTextShadow>> textShadow(CShadowStyle::kAllFieldsMask);
    if (ApplyStyleDefaults(&textShadow, source)) {
        m_textShadow = InternRecord(this, textShadow, kTypeShadow);
    }
}

void CProfile::unComplete()
{
    CDataFactory* factory = GetDataFactory();
    // The removals below can drop references to this profile, and its members are used until the
    // end of the method.
    XPtr<CDataUnknown> pin(this);
    if (factory && !IsReplaying()) {
        // The profile is first moved within its owner with no neighbour named, while it is still
        // attached and the move can be recorded.
        if (CDataUnknown* owner = GetOwner()) {
            SObjectPair pair{this, nullptr};
            owner->SetProperty(kStructureBefore, &pair, kTypeProfile);
        }
        // Whatever the kind, a removed profile keeps no other profile and no attached item.
        for (CIdList<CProfile>* list : {&m_firstSubs, &m_secondSubs}) {
            // Each pass takes the last entry, so the loop needs no iterator that a removal could
            // invalidate.
            while (CProfile* last = list->Back()) {
                const size_t before = list->Size();
                RemoveSubProfile(last);
                if (list->Size() == before) {
                    break;  // a profile that will not go would otherwise hold the loop
                }
            }
        }
        while (CProfileItem* last = m_items.Back()) {
            const size_t before = m_items.Size();
            factory->RemoveObject(last);
            if (m_items.Size() == before) {
                break;
            }
        }
        // The braced list copies the pointers, so a set stays alive during its removal even when
        // the member is emptied meanwhile. The order is the reverse of the one in which Attach
        // makes them.
        for (const XPtr<CDataUnknown>& rules : {m_valueRules, m_labelRules}) {
            if (rules) {
                factory->RemoveObject(rules.Get());
            }
        }
    }
    // Undo puts the profile back before what its removal took along.
    CStructureRecordOnEntry record(this);
    CDataTNamed::unComplete();
}

// ---- Notices ----

void CProfile::OnObjectDeleted(CDataUnknown* object)
{
    // Reacts to three types: a field definition affects items, a profile affects the sub-profile
    // lists, and a criteria object concerns only the rule sets, which are told of it.
    if (!object) {
        return;
    }
    XPtr<CDataUnknown> hold(object);
    switch (object->GetTypeCode()) {
        case kTypeFieldDef: {
            CDataFactory* factory = GetDataFactory();
            if (m_kind == kProfileKindItems && factory) {
                // An item shares its id with the field definition it shows, so the field's id
                // finds the item directly.
                if (CProfileItem* item = m_items.FindById(object->GetId())) {
                    factory->RemoveObject(item);
                }
            }
            // Only the items whose references hold the field hear of it.
            std::vector<XPtr<CProfileItem>> holders;
            auto [begin, end] = m_fieldReferences.equal_range(object->GetId());
            for (auto it = begin; it != end; ++it) {
                holders.emplace_back(it->second);
            }
            for (const XPtr<CProfileItem>& item : holders) {
                if (m_items.Contains(item.Get())) {
                    item->OnObjectDeleted(object);
                }
            }
            return;
        }
        case kTypeProfile:
            // A deleted profile of any kind leaves the lists: nothing may refer to it.
            if (object != this) {
                RemoveSubProfile(ExactCast<CProfile>(object));
            }
            return;
        case kTypeCriteria:
            for (const XPtr<CDataUnknown>& rules : {m_labelRules, m_valueRules}) {
                if (rules) {
                    rules->OnObjectDeleted(object);
                }
            }
            return;
        default:
            return;
    }
}

void CProfile::OnObjectCreated(CDataUnknown* object)
{
    if (!object || object->GetTypeCode() != kTypeCriteria) {
        return;
    }
    XPtr<CDataUnknown> hold(object);
    for (const XPtr<CDataUnknown>& rules : {m_labelRules, m_valueRules}) {
        if (rules) {
            rules->OnObjectCreated(object);
        }
    }
}

void CProfile::OnFieldWordChanged(XChFieldDef* fieldDef, uint32_t oldWord)
{
    CDataUnknown* field = fieldDef ? fieldDef->AsDataObject() : nullptr;
    if (!field || m_kind != kProfileKindItems) {
        return;
    }
    // Held across the notices to the rule sets, which come before the item's own. Only the item
    // with the field's id hears of the change, not items that merely refer to the field.
    XPtr<CProfileItem> item(m_items.FindById(field->GetId()));
    if (!item) {
        return;
    }
    for (const XPtr<CDataUnknown>& rules : {m_labelRules, m_valueRules}) {
        if (rules) {
            rules->OnFieldWordChanged(fieldDef, oldWord);
        }
    }
    item->OnFieldWordChanged(fieldDef, oldWord);
}

// ---- XChProfile ----

int32_t CProfile::GetItemCount()
{
    return m_kind == kProfileKindItems ? static_cast<int32_t>(m_items.Size()) : 0;
}

bool CProfile::CreateItem(XPtr<XObj>* out, int32_t fieldDefId, XObj* before)
{
    XPtr<XChProfileItem> item;
    // A neighbour of another class counts as none, and the item is still inserted.
    auto* neighbour = before ? dynamic_cast<XChProfileItem*>(before) : nullptr;
    const bool made = InsertItem(&item, fieldDefId, neighbour);
    if (out) {
        *out = XPtr<XObj>(item.Root());
    }
    return made;
}

void CProfile::GetItems(XPtr<XIterator>& out)
{
    GetChildList(kTypeProfileItem, out);
}

// Returns the item with the given id, making it if the list has none, and then places it before
// the neighbour. Calling it for an existing id therefore moves that item and adds no second one.
// The output stays null when no item could be made.
bool CProfile::InsertItem(XPtr<XChProfileItem>* out, int32_t id, XChProfileItem* before)
{
    if (out) {
        out->ResetObjectPtr();
    }
    CDataFactory* factory = GetDataFactory();
    if (!factory) {
        return false;
    }
    // Spans the kind change, the creation and the move, so that they run within one scope of the
    // factory.
    CDoingScope doing(factory);
    XPtr<CDataUnknown> pin(this);
    // A composite is set to empty first, because AttachChild turns only an empty or an HTML
    // profile into an item list.
    if (m_kind == kProfileKindComposite) {
        SetKind(kProfileKindEmpty);
    }
    // The id for the next free number names no existing item, so the search is skipped and a new
    // item is made.
    XPtr<CProfileItem> item(id == kNextFreeId ? nullptr : m_items.FindById(id));
    if (!item) {
        XPtr<CProfileItem> made;
        CreateObjectTyped(kTypeProfileItem, made, id);
        item = std::move(made);
    } else if (m_kind != kProfileKindItems) {
        // An item kept from an earlier item list: the profile becomes one again, as attaching
        // the item would make it.
        if (m_kind == kProfileKindHtml) {
            SetTemplate(nullptr, 0);
            SetKind(kProfileKindEmpty);
        }
        SetKind(kProfileKindItems);
    }
    if (!item) {
        return false;
    }
    SObjectPair pair{item.Get(),
                     before ? ExactCast<CProfileItem>(before->AsDataObject()) : nullptr};
    SetProperty(kStructureBefore, &pair, kTypeProfileItem);
    if (out) {
        *out = XPtr<XChProfileItem>(item.Get());
    }
    return true;
}

// Without a target the whole list is given. With one, the value rules are evaluated for that
// position and the profiles in the resulting set are left out: for a list of 3, 5, 7 and a set
// holding 5, the result is 3 and 7. False with a null output means another kind than composite or
// a target of an unsuitable kind.
bool CProfile::GetSubProfiles(bool second, XPtr<XIterator>& out, XChPosition* target)
{
    out.ResetObjectPtr();
    if (m_kind != kProfileKindComposite) {
        return false;
    }
    const CIdList<CProfile>& list = second ? m_secondSubs : m_firstSubs;
    if (!target) {
        MakeListIterator(static_cast<XChProfile*>(this), list, out);
        return true;
    }
    if (!IsKindCode2To4(target)) {
        return false;
    }
    XPropAuto<CPropT<CProfileStyle, kPropProfileStyle>> style(CProfileStyle::kMaskProfileKind |
                                                              CProfileStyle::kMaskProfileSet);
    if (m_valueRules) {
        Utils::UpdateDependentItems(style, target, m_valueRules.Get(), kBoxListId);
    }
    XPtr<CStdListIterator> shown(new CStdListIterator);
    for (CProfile* profile : list.Items()) {
        if (style.profileSet.count(profile->GetId()) == 0) {
            shown->Add(static_cast<XChProfile*>(profile));
        }
    }
    shown->Reset();
    out = XPtr<XIterator>(shown.Get());
    return true;
}

// Puts the profile at the end of the chosen list. A profile already in either list is moved there,
// so it never ends up in both by this way. This profile itself and composites are refused, which
// keeps composites from nesting.
bool CProfile::AddSubProfile(bool second, XChProfile* profile)
{
    CDataFactory* factory = GetDataFactory();
    CProfile* sub = profile ? ExactCast<CProfile>(profile) : nullptr;
    if (!factory || !sub || sub == this || sub->Kind() == kProfileKindComposite) {
        return false;
    }
    CDoingScope doing(factory);
    XPtr<CDataUnknown> pin(this);
    // RemoveSubProfile can release the list's reference, and the profile is needed again for the
    // toggle.
    XPtr<CDataUnknown> hold(sub);
    // Out of both lists first, whatever this profile's kind, so that the toggle appends it.
    RemoveSubProfile(sub);
    // ToggleSubProfile makes a composite only out of an empty profile, so any other kind is reset
    // first: an item list goes to empty and then to composite.
    if (m_kind != kProfileKindComposite) {
        SetKind(kProfileKindEmpty);
    }
    const int32_t id = sub->GetId();
    SetProperty(second ? kProfilePropSecondSub : kProfilePropFirstSub, &id, 0);
    return true;
}

void CProfile::MoveSubProfile(XChProfile* before, XChProfile* moved)
{
    CDataFactory* factory = GetDataFactory();
    CProfile* sub = moved ? ExactCast<CProfile>(moved) : nullptr;
    if (!factory || !sub) {
        return;
    }
    CDoingScope doing(factory);
    // The parameters name the neighbour first, while the pair wants the moved object first.
    SObjectPair pair{sub, before ? ExactCast<CProfile>(before) : nullptr};
    SetProperty(kStructureBefore, &pair, kTypeProfile);
}

// Makes the design rule and gives out its box design. Since AttachChild accepts only one such
// rule, a call on a profile that already has one fails and leaves both outputs null.
bool CProfile::CreateDesignRule(XPtr<CDataUnknown>& holder, XPtr<XChBoxDesign>& out, bool newId)
{
    holder.ResetObjectPtr();
    out.ResetObjectPtr();
    CDataFactory* factory = GetDataFactory();
    if (!factory) {
        return false;
    }
    XPtr<CDataUnknown> rule;
    factory->CreateFromRegistry(this, kTypeClampingItem, newId ? kNewDesignRuleId : kDesignRuleId,
                                rule);
    if (!rule) {
        return false;
    }
    factory->AddObject(rule.Get());
    // A rule that was turned away stays detached, and this is how the refusal is noticed.
    if (rule->IsDetached()) {
        return false;
    }
    holder = rule;
    auto* item = dynamic_cast<XChClampingItem*>(rule.Root());
    return item && item->GetBoxDesign(out) && out;
}

bool CProfile::GetLabelRules(XPtr<XChClamping>& out)
{
    out = XPtr<XChClamping>::Cast(m_labelRules.Root());
    return !out.IsNull();
}

bool CProfile::GetValueRules(XPtr<XChClamping>& out)
{
    out = XPtr<XChClamping>::Cast(m_valueRules.Root());
    return !out.IsNull();
}

bool CProfile::GetSpecialItem(XPtr<XChClampingItem>& out)
{
    out = XPtr<XChClampingItem>::Cast(m_designRule.Root());
    return !out.IsNull();
}

bool CProfile::GetProfileStyle(CProfileStyle& style)
{
    return GetRecordStyle(style, kPropProfileStyle, 0);
}

// Lays the value rules over a style that has already been read. Without a target, without value
// rules or for a position of an unsuitable kind, the style stays as stored.
void CProfile::ApplyRulesFor(XProperty& property, XChPosition* target)
{
    if (target && m_valueRules && IsKindCode2To4(target)) {
        Utils::UpdateDependentItems(property, target, m_valueRules.Get(), kBoxListId);
    }
}

// The mask works both ways: on entry it names the fields wanted, on return those that were found.
// If nothing can be read the mask is set to 0 and the other fields are left alone. The rules run
// after the stored style is read, so what they set takes precedence.
bool CProfile::GetShadowStyle(CShadowStyle& style, XChPosition* target)
{
    XPropAuto<CPropT<CShadowStyle, kPropBoxShadow>> read(style.mask);
    if (!GetStyle(read, 0)) {
        style.mask = 0;
        return false;
    }
    ApplyRulesFor(read, target);
    style.CopyFrom(read);
    return style.mask != 0;
}

bool CProfile::GetBoxStyle(CBoxStyle& style, XChPosition* target)
{
    // The caller's style is a plain value without a property id, so the reading is done on a
    // property object and copied back.
    XPropAuto<CPropT<CBoxStyle, kPropBoxStyle>> read(style.mask);
    if (!GetStyle(read, 0)) {
        style.mask = 0;
        return false;
    }
    ApplyRulesFor(read, target);
    style.CopyFrom(read);
    return style.mask != 0;
}

}  // namespace ywx
