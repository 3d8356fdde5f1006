/*
 * Keeps one restriction rule: a switch byte, a reference group and a design whose contents depend
 * on where the rule stands. Outside a replay, attaching makes the group, picks a matter from the
 * rule's owners and lets it build the design; both children return through AttachChild, which
 * stores them. The matter and the design then hear of created objects and changed field words, so
 * lists gain the kinds they need. Changing the switch records the old value first and then tells
 * the charts concerned. When written, the rule carries the line style of its box design as its own
 * properties and keeps it out of the design meanwhile.
 */
#include "definitions/CClampingItem.h"

#include <algorithm>
#include <cstring>

#include "core/CProject.h"
#include "core/DataCreators.h"
#include "core/ExactCast.h"
#include "core/StructureValues.h"
#include "core/XProject.h"
#include "definitions/CBoxDesign.h"
#include "definitions/CClamping.h"
#include "definitions/CDesignItem.h"
#include "definitions/CDesignList.h"
#include "definitions/XChBoxDesign.h"
#include "definitions/XChDesignList.h"
#include "definitions/XChExpGroup.h"
#include "definitions/XChFieldDef.h"
#include "model/ModelSupport.h"
#include "model/XChart.h"
#include "reports/XChProfile.h"
#include "styles/EXProperty.h"
#include "styles/FieldTypeWord.h"
#include "styles/StylePropLists.h"
#include "styles/XProperty.h"
#include "undo/XAction.h"

namespace ywx {

namespace {

// Chart and profile rules treat every negative list id as this list; the project's rules tell -1
// from -2.
constexpr int32_t kBoxListId = -1;
// The lists of a design that applies to the whole project: the box, four levels and pictures.
constexpr int32_t kPictureListId = -2;
// Levels 1 to 4 are also spelled out in CItemFieldDef::CreateDesign, so a change of this range has
// to be made there too.
constexpr int32_t kFirstLevelList = 1;
constexpr int32_t kLastLevelList = 4;
// The item the project keeps for itself.
constexpr int32_t kProjectItemId = -1;
constexpr uint8_t kFlagOn = 0x1;
// Bit of a field definition's type word: the field has a restriction set of its own.
constexpr uint32_t kFieldHasRestrictions = 0x40000;
// The type word of a list without a field definition, and of a picture field shown as text.
constexpr uint32_t kNoFieldWord = kTypeWordGeneral;
// The branch arrangement item of a hierarchy's rule gives these fields.
constexpr uint32_t kGroupLayoutFields = 7;

// What the list may hold, not what it starts with: CItemBoxDesign::CreateDesign makes five of
// these nine kinds.
constexpr int32_t kBoxLevelKinds[] = {kPropBranchStyle, kPropBranchSpacing,  kPropLineStyle,
                                      kPropLineShadow,  kPropPositionLayout, kPropL6PositionStyle,
                                      kPropBoxStyle,    kPropBoxShadow,      kPropLineLabelStyle};
// The text style is allowed here but is not among the three kinds a new profile rule starts with.
constexpr int32_t kProfileBoxKinds[] = {kPropProfileStyle, kPropBoxStyle, kPropTextStyle,
                                        kPropBoxShadow};
// The order counts: Ensure walks this list from its end, so the picture shadow is made first and
// the profile item style last.
constexpr int32_t kProfilePictureItemKinds[] = {kPropProfileItemStyle, kPropTextStyle2,
                                                kPropImageStyle, kPropPictureShadow};
constexpr int32_t kProfileTextItemKinds[] = {kPropProfileItemStyle, kPropTextStyle2, kPropTextStyle,
                                             kPropTextShadow};
constexpr int32_t kChartRulesKinds[] = {kPropGroupLayout, kPropBranchSpacing};
constexpr int32_t kProjectBoxKinds[] = {kPropTextShadow, kPropTextStyle, kPropBoxStyle,
                                        kPropFieldValStyle, kPropL6ItemStyle};
constexpr int32_t kProjectPictureKinds[] = {kPropImageStyle, kPropPictureShadow};
constexpr int32_t kProjectLevelKinds[] = {kPropBoxStyle};

template <size_t N>
std::vector<int32_t> KindsOf(const int32_t (&kinds)[N])
{
    return std::vector<int32_t>(kinds, kinds + N);
}

std::vector<int32_t> FieldValueKinds(uint32_t typeWord)
{
    // A null table gives an empty list whatever the count says, so Ensure then makes nothing for
    // the field.
    const int32_t* kinds = nullptr;
    const int count = GetFieldValPropIds(&kinds, static_cast<int>(ValueKindOfTypeWord(typeWord)));
    return kinds ? std::vector<int32_t>(kinds, kinds + count) : std::vector<int32_t>{};
}

// The type word of the project's field definition of the id; a general text word without one.
uint32_t FieldWordOf(CDataUnknown* holder, int32_t id)
{
    XPtr<XChFieldDef> field;
    XProject* project = ProjectOf(holder);
    if (project && project->FindFieldDef(id, &field) && field) {
        return field->GetTypeWord();
    }
    return kNoFieldWord;
}

int32_t OwnerType(CDataUnknown* object)
{
    CDataUnknown* owner = object ? object->GetOwner() : nullptr;
    return owner ? owner->GetTypeCode() : kTypeNone;
}

// Gives null for a null pointer or an object of another class, so callers test the result instead
// of the type code. The pointer is not counted.
CDesignMap* DesignMapOf(CDataUnknown* design)
{
    return dynamic_cast<CDesignMap*>(design);
}

// Makes the item of each kind that the list allows and lacks.
void Ensure(CDesignList* list, const std::vector<int32_t>& kinds, bool lastFirst, uint32_t mask = 0)
{
    if (!list) {
        return;
    }
    // A kind the list already holds is left as it is, so running Ensure again adds nothing and
    // keeps the styles set so far.
    const auto ensure = [&](int32_t kind) {
        if (!list->Item(kind)) {
            list->GetOrCreateItem(nullptr, kind, mask);
        }
    };
    // With kinds A, B, C this makes C, then B, then A; the forward branch makes A, B, C.
    if (lastFirst) {
        std::for_each(kinds.rbegin(), kinds.rend(), ensure);
    } else {
        std::for_each(kinds.begin(), kinds.end(), ensure);
    }
}

// ---- Matters ----

class CBaseItemMatter : public CClampingItem::IItemMatter {
public:
    explicit CBaseItemMatter(CClampingItem& item) : m_item(item) {}

protected:
    // A box design owned by the item under its id, made and attached; null when refused.
    CDesignMap* MakeBoxDesign()
    {
        CDataFactory* factory = m_item.GetDataFactory();
        if (!factory) {
            return nullptr;
        }
        XPtr<CDataUnknown> made;
        // The design gets the rule's own id, which is also the id of its reference group.
        factory->CreateFromRegistry(&m_item, kTypeBoxDesign, m_item.GetId(), made);
        if (!made) {
            return nullptr;
        }
        factory->AddObject(made.Get());
        // A refused design stays detached. An accepted one is read back from the item, where
        // AttachChild has stored it; the item owns it and the caller only borrows it.
        return made->IsDetached() ? nullptr : DesignMapOf(m_item.Design());
    }
    CDesignMap* Design() const { return DesignMapOf(m_item.Design()); }

    // A plain reference is enough because the item owns its matter and drops it in its destructor;
    // a counted pointer would form a cycle.
    CClampingItem& m_item;
};

// A chart's rules: the box-level looks and the look of every field.
class CItemBoxDesign final : public CBaseItemMatter {
public:
    using CBaseItemMatter::CBaseItemMatter;

    std::vector<int32_t> GetListKinds(int32_t listId) override
    {
        if (listId < 0) {
            return KindsOf(kBoxLevelKinds);
        }
        return FieldValueKinds(FieldWordOf(&m_item, listId));
    }
    bool CreateDesign() override
    {
        CDesignMap* design = MakeBoxDesign();
        if (!design) {
            return false;
        }
        // Only the box-level list is filled now. The remaining allowed kinds, such as the branch
        // style, are not made here.
        Ensure(design->List(kBoxListId),
               {kPropBoxStyle, kPropBoxShadow, kPropLineStyle, kPropL6PositionStyle,
                kPropPositionLayout},
               false);
        // A field's list, with the items the field allows, comes when it is first asked for.
        return true;
    }
    void OnFieldListMade(CDesignList* list, XChFieldDef* field) override
    {
        if (list && field) {
            Ensure(list, FieldValueKinds(field->GetTypeWord()), true);
        }
    }
    // Adds what the new type word calls for; items made for the old word are not removed here,
    // which is why the old word is not needed.
    void OnFieldWordChanged(XChFieldDef* fieldDef, uint32_t /*oldWord*/) override
    {
        if (fieldDef) {
            AddFieldItems(fieldDef);
        }
    }

private:
    void AddFieldItems(XChFieldDef* field)
    {
        CDesignMap* design = Design();
        if (design) {
            Ensure(design->List(field->GetId()), FieldValueKinds(field->GetTypeWord()), true);
        }
    }
};

// A profile's rules: the profile's looks and the look of every profile item.
class CItemProfile final : public CBaseItemMatter {
public:
    using CBaseItemMatter::CBaseItemMatter;

    std::vector<int32_t> GetListKinds(int32_t listId) override
    {
        if (listId < 0) {
            return KindsOf(kProfileBoxKinds);
        }
        // The list id doubles as a field definition id: a profile item and its field share one id,
        // and an id without a field counts as general text.
        return ItemKinds(FieldWordOf(&m_item, listId));
    }
    bool CreateDesign() override
    {
        // Without an owning profile nothing is made, not even the box-level looks, as there would
        // be no items to make lists for.
        CDataUnknown* profile = Profile();
        if (!profile) {
            return false;
        }
        CDesignMap* design = MakeBoxDesign();
        CDesignList* box = design ? design->List(kBoxListId) : nullptr;
        if (!box) {
            return false;
        }
        Ensure(box, {kPropBoxStyle, kPropBoxShadow, kPropProfileStyle}, false);
        XPtr<XIterator> items;
        // Covers the items the profile already has; those that come later arrive through
        // OnObjectCreated.
        profile->GetObjects(kTypeProfileItem, &items);
        for (const XPtr<XObj>& next : ItemsOf(items.Get())) {
            if (CDataUnknown* item = next->AsDataObject()) {
                AddProfileItemKinds(item->GetId());
            }
        }
        return true;
    }
    void OnObjectCreated(CDataUnknown* object) override
    {
        if (object && object->GetTypeCode() == kTypeProfileItem) {
            AddProfileItemKinds(object->GetId());
        }
    }
    void OnFieldWordChanged(XChFieldDef* fieldDef, uint32_t /*oldWord*/) override
    {
        if (fieldDef) {
            // The field's id serves as the list id here as well, so the kinds go to the list of
            // the profile item with that id.
            AddProfileItemKinds(fieldDef->GetId());
        }
    }

private:
    std::vector<int32_t> ItemKinds(uint32_t word)
    {
        // The profile's special rule, and the project's, show a picture field's value as text.
        if (word == kTypeWordPicture && (IsSpecialItem() || m_item.GetId() == kProjectItemId)) {
            word = kNoFieldWord;
        }
        // A picture field in an ordinary rule gets image style and picture shadow; in the special
        // rule its word has just been replaced, so it gets text style and text shadow.
        return IsPictureKind(word) ? KindsOf(kProfilePictureItemKinds)
                                   : KindsOf(kProfileTextItemKinds);
    }
    bool IsSpecialItem()
    {
        CDataUnknown* owner = Profile();
        auto* profile = dynamic_cast<XChProfile*>(owner);
        XPtr<XChClampingItem> special;
        // CClampingItem has two base classes, so the cast makes both sides pointers to the same
        // base before they are compared.
        return profile && profile->GetSpecialItem(special) &&
               special.Get() == static_cast<XChClampingItem*>(&m_item);
    }
    void AddProfileItemKinds(int32_t itemId)
    {
        CDesignMap* design = Design();
        if (design) {
            Ensure(design->List(itemId), ItemKinds(FieldWordOf(&m_item, itemId)), true);
        }
    }
    // The profile is found through the owners rather than held: the profile holds its rules,
    // and a counted reference back would keep both alive for ever.
    CDataUnknown* Profile() { return FindOwningProfile(&m_item); }
};

// A hierarchy's rules: branch arrangements.
class CItemChartRules final : public CBaseItemMatter {
public:
    using CBaseItemMatter::CBaseItemMatter;

    std::vector<int32_t> GetListKinds(int32_t /*listId*/) override
    {
        // A hierarchy's rule has a single list, so the list id makes no difference.
        return KindsOf(kChartRulesKinds);
    }
    bool CreateDesign() override
    {
        CDataFactory* factory = m_item.GetDataFactory();
        if (!factory) {
            return false;
        }
        // The design is a bare design list here, not a box design, so GetDesignList finds it while
        // GetBoxDesign and LineStyleItem answer with nothing.
        XPtr<CDesignList> list = CDesignList::Make(&m_item, kBoxListId);
        factory->AddObject(list.Get());
        if (list->IsDetached()) {
            return false;
        }
        list->GetOrCreateItem(nullptr, kPropGroupLayout, kGroupLayoutFields);
        return true;
    }
};

// The project's rules and those of a field definition: fixed lists.
class CItemFieldDef final : public CBaseItemMatter {
public:
    // The scope is settled when the matter is made. A later change of the field's restriction bit
    // does not reach it; only a new matter from Attach would.
    CItemFieldDef(CClampingItem& item, bool scope) : CBaseItemMatter(item), m_scope(scope) {}

    std::vector<int32_t> GetListKinds(int32_t listId) override
    {
        // Out of scope no list allows anything, so CreateDesign still makes the box design but
        // puts no items into it.
        if (!m_scope) {
            return {};
        }
        if (listId == kBoxListId) {
            return KindsOf(kProjectBoxKinds);
        }
        if (listId == kPictureListId) {
            return KindsOf(kProjectPictureKinds);
        }
        if (listId >= kFirstLevelList && listId <= kLastLevelList) {
            return KindsOf(kProjectLevelKinds);
        }
        return {};
    }
    bool CreateDesign() override
    {
        CDesignMap* design = MakeBoxDesign();
        if (!design) {
            return false;
        }
        // Asking GetListKinds for the kinds means a new design starts with everything its lists
        // allow, unlike a chart's or a profile's rule.
        for (int32_t listId : {kBoxListId, kPictureListId, 1, 2, 3, 4}) {
            Ensure(design->List(listId), GetListKinds(listId), false);
        }
        return true;
    }

private:
    bool m_scope;
};

}  // namespace

CDataUnknown* FindOwningClamping(CDataUnknown* object)
{
    // The limit of 65536 steps ends the walk with null even if the owners should form a ring.
    constexpr int kMaxOwnerSteps = 1 << 16;
    for (int steps = 0; object && steps < kMaxOwnerSteps; ++steps) {
        if (object->GetTypeCode() == kTypeClamping) {
            return object;
        }
        object = object->GetOwner();
    }
    return nullptr;
}

bool AppliesToProject(CDataUnknown* item)
{
    CDataUnknown* owner = item ? item->GetOwner() : nullptr;
    if (!owner) {
        return false;
    }
    // A rule directly under the project has no set in between, so this is decided before a set is
    // looked for.
    if (owner->GetTypeCode() == kTypeProject) {
        return true;
    }
    auto* set = dynamic_cast<CClamping*>(FindOwningClamping(item));
    return set && set->AppliesToProject();
}

// Only makes the item, without group, design or matter; those come when it is attached.
bool CClampingItem::Create(CDataUnknown* owner, int32_t id, XPtr<CDataUnknown>& out)
{
    out = XPtr<CDataUnknown>(new CClampingItem(owner, id));
    return true;
}

CClampingItem::CClampingItem(CDataUnknown* owner, int32_t id) : CDataHolded(owner, id) {}

CClampingItem::~CClampingItem()
{
    // The matter refers to this item and reads its design, so it goes before the design is
    // released.
    m_matter.reset();
    m_design.ResetObjectPtr();
    m_refGroup.ResetObjectPtr();
}

std::vector<int32_t> CClampingItem::ListKinds(int32_t listId)
{
    // Only Attach outside a replay sets the matter, so a rule that has so far been attached only
    // in a replay allows no kinds.
    return m_matter ? m_matter->GetListKinds(listId) : std::vector<int32_t>{};
}

CDesignItem* CClampingItem::LineStyleItem() const
{
    // The type code is tested as well as the class, so only a box design counts. The result
    // belongs to the list; callers must not keep it past a change of the design.
    CDesignMap* design = DesignMapOf(m_design.Get());
    CDesignList* box =
        design && m_design->GetTypeCode() == kTypeBoxDesign ? design->List(kBoxListId) : nullptr;
    return box ? box->Item(kPropLineStyle) : nullptr;
}

// ---- XChClampingItem ----

bool CClampingItem::GetExpGroup(XPtr<XChExpGroup>& out)
{
    out = XPtr<XChExpGroup>::Cast(m_refGroup.Root());
    return !out.IsNull();
}

// This and GetDesignList exclude each other: the rule has one design, so at most one of them
// succeeds. The output is cleared first and stays null on failure.
bool CClampingItem::GetBoxDesign(XPtr<XChBoxDesign>& out)
{
    out.ResetObjectPtr();
    if (m_design && m_design->GetTypeCode() == kTypeBoxDesign) {
        out = XPtr<XChBoxDesign>::Cast(m_design.Root());
    }
    return !out.IsNull();
}

bool CClampingItem::GetDesignList(XPtr<XChDesignList>& out)
{
    out.ResetObjectPtr();
    if (m_design && m_design->GetTypeCode() == kTypeDesignList) {
        out = XPtr<XChDesignList>::Cast(m_design.Root());
    }
    return !out.IsNull();
}

void CClampingItem::InitFrom(XObj* source)
{
    // Another rule lends its switch and its box-level looks.
    CDataUnknown* data = source ? source->AsDataObject() : nullptr;
    auto* rule = data ? ExactCast<CClampingItem>(data) : nullptr;
    if (!rule || rule == this) {
        return;
    }
    CDataFactory* factory = GetDataFactory();
    // The scope lasts until the function returns, so the switch and all the looks are set within
    // it.
    CDoingScope doing(factory);
    const uint8_t flag = rule->Flag();
    SetProperty(kClampingItemPropFlag, &flag, 0);
    CDesignMap* from = DesignMapOf(rule->Design());
    CDesignMap* to = DesignMapOf(m_design.Get());
    CDesignList* looks = from ? from->List(kBoxListId) : nullptr;
    CDesignList* target = to ? to->List(kBoxListId) : nullptr;
    // The switch has been taken over by now; when either rule has no box-level list, it is all
    // that is taken.
    if (!looks || !target) {
        return;
    }
    // Kinds the target has and the source lacks keep their style. Lists of single fields are not
    // copied, only the box-level one.
    for (const auto& [kind, item] : looks->Items()) {
        XPtr<XProperty> style;
        XPtr<XChDesignItem> made;
        // The style is read into a fresh property, and its mask tells the target which fields the
        // item needs. A kind that fails at any of these steps is passed over and the rest go on.
        if (CreateProperty(&style, kind) && item->GetStyle(*style, 0) &&
            target->GetOrCreateItem(&made, kind, style->GetMask()) && made) {
            made->AsDataObject()->SetStyle(style.Get());
        }
    }
}

// ---- Name and value ----

void CClampingItem::GetDisplayName(QString& out)
{
    out.clear();
    if (auto* group = dynamic_cast<XObject*>(m_refGroup.Get())) {
        group->GetDisplayName(out);
    }
}

bool CClampingItem::GetName(XVariant& out)
{
    // Gives the whole byte, not just the switch bit, so a flag of 3 reads as 3 and SetName with
    // that number restores it.
    out.AssignInt(m_flag);
    return true;
}

void CClampingItem::SetName(const XVariant& value)
{
    switch (value.Kind()) {
        case kVarBool: {
            // A truth value touches only bit 0x1: true turns 0x6 into 0x7, and false turns it
            // back, leaving the other bits alone.
            const auto flag =
                static_cast<uint8_t>(value.GetBool() ? (m_flag | kFlagOn) : (m_flag & ~kFlagOn));
            SetProperty(kClampingItemPropFlag, &flag, 0);
            return;
        }
        case kVarInt: {
            // A number replaces the whole byte and keeps only its low eight bits, so 257 becomes
            // 1.
            const auto flag = static_cast<uint8_t>(value.GetInt());
            SetProperty(kClampingItemPropFlag, &flag, 0);
            return;
        }
        default:
            // Any other kind of value names the reference group instead, the same object
            // GetDisplayName reads from; without a group it is dropped.
            if (m_refGroup) {
                m_refGroup->SetNameFromValue(value);
            }
            return;
    }
}

// ---- Properties ----

int32_t CClampingItem::SetPropertyById(int32_t propertyId, const void* value, int32_t extra)
{
    switch (propertyId) {
        case kClampingItemPropFlag: {
            uint8_t flag = 0;
            // A null value counts as flag 0, which switches the rule off.
            if (value) {
                std::memcpy(&flag, value, sizeof(flag));
            }
            SetFlag(flag);
            return 0;
        }
        case kClampingItemPropLineMask:
        case kClampingItemPropLineRecord1:
        case kClampingItemPropLineRecord2:
        case kClampingItemPropLineRecord3:
            // The box design's line style is kept as properties of the rule, so these ids are
            // passed on to it unchanged. Without a line style item the value is dropped, and the
            // answer is still 0.
            if (CDesignItem* line = LineStyleItem()) {
                line->SetProperty(propertyId, value, extra);
            }
            return 0;
        case kClampingItemPropPlaceLast:
            if (CDataUnknown* owner = GetOwner()) {
                // The pin keeps the rule alive while its owner moves it; the null second entry
                // means no rule follows, so it lands at the end.
                XPtr<CDataUnknown> pin(this);
                SObjectPair pair{this, nullptr};
                owner->SetProperty(kStructureBefore, &pair, kTypeClampingItem);
            }
            return 0;
        default:
            return 0;
    }
}

void CClampingItem::SetFlag(uint8_t flag)
{
    // Setting the same value again leaves no undo record and sends no notice.
    if (flag == m_flag) {
        return;
    }
    if (CDataFactory* factory = GetDataFactory()) {
        // Has to run before the assignment below, as the old value is read straight from m_flag.
        factory->RecordValueChange(this, kClampingItemPropFlag, &m_flag, &flag, 0, 0);
    }
    m_flag = flag;
    TellCharts();
}

void CClampingItem::TellCharts()
{
    CDataUnknown* set = GetOwner();
    // Only rules in a set tell anyone. A set under a profile or a hierarchy matches neither branch
    // below, so a change there sends no notice from here.
    if (!set || set->GetTypeCode() != kTypeClamping) {
        return;
    }
    CDataUnknown* owner = set->GetOwner();
    const int32_t type = owner ? owner->GetTypeCode() : kTypeNone;
    if (type == kTypeChart) {
        ywx::NotifyChanged(owner, kChartRestrictionsChanged);
        ywx::NotifyChanged(owner, kChartLookChanged);
    } else if (type == kTypeProject) {
        // Only the charts: the project's charts are found through its hierarchies, not among
        // every object it keeps by storage key.
        if (auto* project = dynamic_cast<CProject*>(owner)) {
            project->ForEachChart(
                [](XChart* chart, void*) {
                    CDataUnknown* data = chart ? chart->AsDataObject() : nullptr;
                    ywx::NotifyChanged(data, kChartRestrictionsChanged);
                    ywx::NotifyChanged(data, kChartLookChanged);
                },
                nullptr);
        }
    }
}

// ---- Life ----

std::unique_ptr<CClampingItem::IItemMatter> CClampingItem::ChooseMatter()
{
    CChart* chart = FindOwningChart(this);
    CDataUnknown* profile = FindOwningProfile(this);
    const bool forProject = AppliesToProject(this);
    // No chart, no profile and no project scope leaves a hierarchy's rule. A chart is tested
    // before a profile, and both before the project, so the nearest kind of use decides.
    if (!chart && !profile && !forProject) {
        return std::make_unique<CItemChartRules>(*this);
    }
    if (chart) {
        return std::make_unique<CItemBoxDesign>(*this);
    }
    if (profile) {
        return std::make_unique<CItemProfile>(*this);
    }
    // A field definition's set applies while the field keeps its restriction bit; the
    // project's own item always does.
    bool scope = false;
    CDataUnknown* set = FindOwningClamping(this);
    // A field definition's set carries the field's id, so the set's id finds the field. A rule
    // directly under the project has no set and looks with kNextFreeId.
    const int32_t fieldId = set ? set->GetId() : kNextFreeId;
    XPtr<XChFieldDef> field;
    XProject* project = ProjectOf(this);
    if (project && project->FindFieldDef(fieldId, &field) && field &&
        (field->GetTypeWord() & kFieldHasRestrictions) != 0) {
        scope = true;
    } else if (OwnerType(this) == kTypeProject) {
        // Reached when no field with the restriction bit was found: of the rules directly under
        // the project, only the one with id -1 is in scope.
        scope = GetId() == kProjectItemId;
    }
    return std::make_unique<CItemFieldDef>(*this, scope);
}

bool CClampingItem::Attach()
{
    CDataFactory* factory = GetDataFactory();
    // In a replay nothing is made here: WriteChildren wrote out the group and the design, and
    // AttachChild refuses a second one of either.
    if (factory && !IsReplayingAny(this)) {
        if (!m_refGroup) {
            XPtr<CDataUnknown> group;
            factory->CreateFromRegistry(this, kTypeRefGroup, GetId(), group);
            if (group) {
                factory->AddObject(group.Get());
            }
        }
        // Must come before CreateDesign, which belongs to it. It is chosen even when the design
        // already exists, since the notices and ListKinds need it.
        m_matter = ChooseMatter();
        if (!m_design) {
            // The result does not stop the attach: a rule whose design could not be made still
            // stands, without a design.
            m_matter->CreateDesign();
        }
    }
    return CDataHolded::Attach();
}

void CClampingItem::unComplete()
{
    CDataFactory* factory = GetDataFactory();
    if (factory && !IsReplayingAny(this)) {
        // Leaving the set and dropping children can release references, so the pin keeps the rule
        // alive through this block.
        XPtr<CDataUnknown> pin(this);
        // A rule of a set goes to the end of it first as well, so that undo puts it back
        // where it stood: the order of a set's rules is part of the file.
        if (CDataUnknown* owner = GetOwner()) {
            SObjectPair pair{this, nullptr};
            owner->SetProperty(kStructureBefore, &pair, kTypeClampingItem);
        }
        // The design goes before the group, the reverse of the order in which Attach makes them.
        for (XPtr<CDataUnknown>* member : {&m_design, &m_refGroup}) {
            // RemoveObject is expected to empty the member through DetachChild. The loop looks
            // again in case another object has taken the place.
            while (XPtr<CDataUnknown> held = *member) {
                factory->RemoveObject(held.Get());
                if (member->Get() == held.Get()) {
                    break;  // a child that will not go would otherwise hold the loop
                }
            }
        }
    }
    // Made only after the children have gone, so their removals come ahead of the rule's own
    // record.
    CStructureRecordOnEntry record(this);
    CDataHolded::unComplete();
}

bool CClampingItem::AttachChild(CDataUnknown* child)
{
    if (!child) {
        return false;
    }
    switch (child->GetTypeCode()) {
        case kTypeDesignList:
        case kTypeBoxDesign:
            // Box designs and design lists share one place, so a rule with either refuses both.
            if (m_design) {
                return false;
            }
            m_design = XPtr<CDataUnknown>(child);
            return true;
        case kTypeRefGroup:
            if (m_refGroup) {
                return false;
            }
            m_refGroup = XPtr<CDataUnknown>(child);
            return true;
        default:
            return false;
    }
}

void CClampingItem::DetachChild(CDataUnknown* child)
{
    for (XPtr<CDataUnknown>* member : {&m_design, &m_refGroup}) {
        if (child && member->Get() == child) {
            // The member is emptied before Detach runs, so whatever Detach calls finds the place
            // free, while the local pointer keeps the child alive.
            XPtr<CDataUnknown> held = std::move(*member);
            held->Detach();
            return;
        }
    }
}

bool CClampingItem::FindObject(int32_t typeCode, int32_t /*id*/, XPtr<CDataUnknown>& out)
{
    CDataUnknown* found = nullptr;
    // The id is ignored, as there is at most one child of each sort. Either design type code finds
    // the design, whichever of the two it is.
    if (typeCode == kTypeDesignList || typeCode == kTypeBoxDesign) {
        found = m_design.Get();
    } else if (typeCode == kTypeRefGroup) {
        found = m_refGroup.Get();
    }
    out = XPtr<CDataUnknown>(found);
    return found != nullptr;
}

void CClampingItem::GetObjects(int32_t typeCode, XPtr<XIterator>& out)
{
    CDataUnknown* found = nullptr;
    // Unlike FindObject, the design is given only under its own type code, so a walk over both
    // codes meets it once.
    if ((typeCode == kTypeDesignList || typeCode == kTypeBoxDesign) && m_design &&
        m_design->GetTypeCode() == typeCode) {
        found = m_design.Get();
    } else if (typeCode == kTypeRefGroup) {
        found = m_refGroup.Get();
    }
    if (!found) {
        // With nothing to give, the iterator itself is null, not an empty one.
        out.ResetObjectPtr();
        return;
    }
    out = XPtr<XIterator>(new CFakeIterator(static_cast<XObj*>(found)));
}

// ---- Notices ----

void CClampingItem::OnObjectCreated(CDataUnknown* object)
{
    // The braces copy both counted pointers, so group and design stay alive even if a notice makes
    // the rule drop them. Both hear the news before the matter does.
    for (const XPtr<CDataUnknown>& member : {m_refGroup, m_design}) {
        if (member) {
            member->OnObjectCreated(object);
        }
    }
    if (m_matter) {
        m_matter->OnObjectCreated(object);
    }
}

void CClampingItem::OnObjectDeleted(CDataUnknown* object)
{
    if (XPtr<CDataUnknown> design = m_design) {
        design->OnObjectDeleted(object);
    }
}

void CClampingItem::OnFieldWordChanged(XChFieldDef* fieldDef, uint32_t oldWord)
{
    // The design hears first and adjusts itself; only then does the matter add the kinds the new
    // word calls for.
    if (XPtr<CDataUnknown> design = m_design) {
        design->OnFieldWordChanged(fieldDef, oldWord);
    }
    if (m_matter) {
        m_matter->OnFieldWordChanged(fieldDef, oldWord);
    }
}

// ---- Writing ----

namespace {

// Keeps a design item out of its list while the list is written, and puts it back whatever
// happens meanwhile.
class CItemOutOfList {
public:
    // A null list or a kind it does not hold leaves m_item null, and the destructor then has
    // nothing to put back.
    CItemOutOfList(CDesignList* list, int32_t kind)
        : m_list(list), m_item(list ? list->TakeItemOut(kind) : nullptr)
    {
    }
    ~CItemOutOfList()
    {
        if (m_item) {
            m_list->PutItemBack(m_item.Get());
        }
    }
    // A copy would put the same item back twice.
    CItemOutOfList(const CItemOutOfList&) = delete;
    CItemOutOfList& operator=(const CItemOutOfList&) = delete;

private:
    CDesignList* m_list;
    XPtr<CDesignItem> m_item;
};

}  // namespace

void CClampingItem::WriteReferences(XAction& action)
{
    // WriteChildren leaves the line style out of the design, so its references have to be written
    // here with the rule's.
    if (CDesignItem* line = LineStyleItem()) {
        line->WriteReferences(action);
    }
    CDataHolded::WriteReferences(action);
}

void CClampingItem::WriteProperties(XAction& action)
{
    action.OnProperty(kClampingItemPropFlag, &m_flag, 0);
    if (CDesignItem* line = LineStyleItem()) {
        // A line style item that holds no style is written with mask 0.
        const uint32_t mask = line->Held() ? line->Held()->GetMask() : 0;
        action.OnProperty(kClampingItemPropLineMask, &mask, 0);
        for (int i = 0; i < CDesignItem::kRecordCount; ++i) {
            const XPtr<CDataCached>& record = line->Record(i);
            const int32_t id = record ? record->GetId() : kNextFreeId;
            // The ids lie 16 apart, so i = 0, 1, 2 gives 58, 74 and 90, the three line record ids.
            // A missing record is written as kNextFreeId, so each id is present.
            action.OnProperty(kClampingItemPropLineRecord1 + 16 * i, &id, 0);
        }
    }
    // Read back, this moves the rule to the end of its set, so rules written one after another in
    // set order end up in that order again.
    action.OnProperty(kClampingItemPropPlaceLast, nullptr, 0);
    CDataHolded::WriteProperties(action);
}

void CClampingItem::WriteChildren(XAction& action)
{
    if (XPtr<CDataUnknown> group = m_refGroup) {
        action.OnChild(group.Get());
    }
    if (XPtr<CDataUnknown> design = m_design) {
        // The item writes the line style itself (properties 36 to 90), so the design goes
        // without it.
        CDesignMap* map = DesignMapOf(design.Get());
        // For a design that is not a box design the list is null and nothing is taken out.
        CItemOutOfList out(
            map && design->GetTypeCode() == kTypeBoxDesign ? map->List(kBoxListId) : nullptr,
            kPropLineStyle);
        // The line style is back in its list as soon as this block ends, before the base class
        // writes its part.
        action.OnChild(design.Get());
    }
    CDataHolded::WriteChildren(action);
}

}  // namespace ywx
