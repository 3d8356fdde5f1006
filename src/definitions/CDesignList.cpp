/*
 * Keeps design items in a map under their kind, each with a reference the map owns, and creates,
 * finds, writes and removes them. GetOrCreateItem checks a new kind against what the list's place
 * allows and then posts kind and field mask to the item, while AddItem takes a finished property.
 * The owner and the list's id decide how the list behaves: in a box design it stands for a field
 * and answers that field's name and styles, and under a sub-chart design it holds a title whose
 * character formats flow into its text-style item.
 */
#include "definitions/CDesignList.h"

#include <algorithm>
#include <vector>

#include "core/CDataUnknownTyped.h"
#include "core/ExactCast.h"
#include "core/XProject.h"
#include "definitions/CClampingItem.h"
#include "definitions/XChFieldDef.h"
#include "entities/XChSubChart.h"
#include "model/CChart.h"
#include "model/XChPosition.h"
#include "styles/CDesignItemStyle.h"
#include "styles/CQvImageStyle.h"
#include "styles/CShadowStyle.h"
#include "styles/CTextStyle.h"
#include "styles/FieldTypeWord.h"
#include "styles/IXPropSelector.h"
#include "styles/StylePropLists.h"
#include "text/CRichTextImpl.h"

namespace ywx {

namespace {

// Notices a list sends.
constexpr uint32_t kNoticeOwner = 4;
constexpr uint32_t kNoticeChartText = 0x800000;

// A sub-chart design keeps its title texts in its lists.
constexpr int32_t kSubChartDesignId = -41;

// Flags word of a field list without a field definition, and its data type.
constexpr uint32_t kNoFieldFlags = 0x20101;
constexpr int32_t kNoFieldDataType = 257;

// Format versions at which items of newer kinds are written.
constexpr int32_t kVersionKinds54 = 0x000600F2;
constexpr int32_t kVersionAllKinds = 0x000700F2;
constexpr int32_t kCurrentVersion = 0x000B00F2;
constexpr int32_t kFirstKindAfterV5 = 44;
constexpr int32_t kFirstKindAfterV6 = 54;

// Fields of a character format that describe the paragraph, not the characters.
constexpr uint32_t kParagraphFields = CTextStyle::kMaskAlign | CTextStyle::kMaskWordWrap;

// Longest title text the character walk reads; a title is a line or two.
constexpr int kMaxFormattedChars = 1 << 16;

constexpr int kMaxOwnerSteps = 1 << 16;

CDataUnknown* FindOwnerOfType(CDataUnknown* object, int32_t typeCode)
{
    for (int steps = 0; object && steps < kMaxOwnerSteps; ++steps) {
        if (object->GetTypeCode() == typeCode) {
            return object;
        }
        object = object->GetOwner();
    }
    return nullptr;
}

int32_t VersionOf(XAction& action)
{
    // A writer that names no version gets the current format, so nothing is held back from it.
    const int32_t* version = action.GetFormatVersion();
    return version ? *version : kCurrentVersion;
}

bool Replaying(CDataFactory* factory)
{
    return !factory || factory->IsReplaying() || factory->IsRecordingSuspended();
}

}  // namespace

CDataUnknown* FindOwningProfile(CDataUnknown* object)
{
    return FindOwnerOfType(object, kTypeProfile);
}

XPtr<CDesignList> CDesignList::Make(CDataUnknown* owner, int32_t id)
{
    return XPtr<CDesignList>(new CDesignList(owner, id));
}

CDesignList::CDesignList(CDataUnknown* owner, int32_t id) : CDataTNamed(owner, id)
{
    if (!owner) {
        return;
    }
    CDataUnknown* above = owner->GetOwner();
    // The item type is settled here once, from the owner chain as it stands, so the owner must
    // already have its own owner. A box design under the project gives easy designs and a serial
    // number; the same design under a chart gives neither.
    const int32_t ownerType = owner->GetTypeCode();
    const int32_t aboveType = above ? above->GetTypeCode() : kTypeNone;
    // Project-level designs and restrictions hold easy designs, every other design plain items.
    const bool easy = ownerType == kTypeClampingItem ||
                      (ownerType == kTypeBoxDesign &&
                       (aboveType == kTypeClampingItem || aboveType == kTypeProject));
    if (!easy) {
        return;
    }
    m_itemType = kTypeEasyDesign;
    if (CDataFactory* factory = GetDataFactory()) {
        m_globalKey = factory->NextSerialNumber();
    }
}

CDesignList::~CDesignList()
{
    MapReleaseAll(m_items);
}

int64_t CDesignList::GetStorageKey()
{
    // Number 7 gives (kTypeProject << 32) | 7, the form that CDataTNamed::WriteProperties
    // recognises and writes as a storage number. The number goes through uint32_t because a
    // negative one would otherwise fill the type half with ones.
    if (m_globalKey == -1) {
        return kNoStorageKey;
    }
    constexpr int kKeyTypeShift = 32;
    return (static_cast<int64_t>(kTypeProject) << kKeyTypeShift) |
           static_cast<uint32_t>(m_globalKey);
}

void CDesignList::ChangeKey(int32_t key)
{
    ChangeStorageKey(key, &m_globalKey);
}

CDesignItem* CDesignList::Item(int32_t kind) const
{
    // Looks only at the items already in the map, where FindItem first loads on demand. The
    // pointer comes without a reference of its own.
    auto it = m_items.find(kind);
    return it == m_items.end() ? nullptr : it->second;
}

void CDesignList::GetItems(XPtr<XIterator>& out)
{
    GetChildList(m_itemType, out);
}

bool CDesignList::FindItem(int32_t kind, XPtr<XChDesignItem>& out)
{
    LoadOnDemand(kUserChildrenNotLoaded);
    // The items are held as what they are: no run-time type test per look-up.
    return LookupObjectById(m_items, kind, out);
}

bool CDesignList::GetOrCreateItem(XPtr<XChDesignItem>* out, int32_t kind, uint32_t mask)
{
    XPtr<XChDesignItem> local;
    XPtr<XChDesignItem>& result = out ? *out : local;
    result.ResetObjectPtr();
    CDataFactory* factory = GetDataFactory();
    CDoingScope doing(factory);
    // Holds the list for the length of the call, whatever the creation and the posted style set
    // off.
    XPtr<CDataUnknown> pin(this);
    if (!FindItem(kind, result)) {
        const int32_t* kinds = nullptr;
        int count = 0;
        std::vector<int32_t> allowed;
        // Only a kind that is not in the list yet is checked. The nearest fitting rule decides: a
        // restriction around the list, then the box list with its profile or position kinds, then
        // the data type of the field whose id the list carries. An empty set of kinds refuses
        // everything.
        if (CDataUnknown* rule = FindOwningClampingItem(this)) {
            // What a restriction allows is said by what it is a restriction of.
            if (auto* item = ExactCast<CClampingItem>(rule)) {
                allowed = item->ListKinds(GetId());
            }
            kinds = allowed.data();
            count = static_cast<int>(allowed.size());
        } else if (GetId() == kBoxListId) {
            count = FindOwningProfile(this) ? GetProfilePropIds(&kinds, -1)
                                            : GetPositionPropIds(&kinds, 10);
        } else {
            XPtr<XChFieldDef> field;
            XProject* project =
                factory ? dynamic_cast<XProject*>(factory->GetOwnerInterface()) : nullptr;
            // Without a project, or for an id it does not know, the kinds of kNoFieldDataType
            // apply, so such a list can still get items.
            const int32_t dataType = project && project->FindFieldDef(GetId(), &field) && field
                                         ? field->GetDataType()
                                         : kNoFieldDataType;
            count = GetFieldValPropIds(&kinds, dataType);
        }
        if (!kinds || std::find(kinds, kinds + count, kind) == kinds + count) {
            return false;
        }
        XPtr<CDesignItem> made;
        // Items are found again by their id, which is their kind, so an object made under any
        // other id is of no use and counts as a failure.
        if (CreateObjectTyped(m_itemType, made, kind) != kind || !made) {
            result.ResetObjectPtr();
            return false;
        }
        result = XPtr<XChDesignItem>::Cast(made.Root());
    }
    auto* item = dynamic_cast<CDesignItem*>(result.Get());
    if (!item) {
        result.ResetObjectPtr();
        return false;
    }
    // An item that was already there receives the mask too, so the call can change an existing
    // style. CDesignItem::SetStyle cuts the mask to the fields of the kind, and a plain item in a
    // design list sets all its fields regardless.
    XPropAuto<CPropT<CDesignItemStyle, kPropDesignItemStyle>> style(
        CDesignItemStyle::kAllFieldsMask);
    style.propKind = kind;
    style.propFields = static_cast<int32_t>(mask);
    item->CDataUnknown::SetStyle(&style);
    return true;
}

XPtr<CDesignItem> CDesignList::TakeItemOut(int32_t kind)
{
    // Neither this nor PutItemBack records undo or sends a notice. A caller that takes an item out
    // and does not put it back must see to both.
    auto it = m_items.find(kind);
    if (it == m_items.end()) {
        return {};
    }
    // The map's reference goes over to the caller.
    XPtr<CDesignItem> item;
    item.Attach(it->second);
    m_items.erase(it);
    return item;
}

void CDesignList::PutItemBack(CDesignItem* item)
{
    // An item whose kind is taken by now is left out, and the map adds no reference to it; the
    // caller's own reference is then what keeps it.
    if (!item || m_items.count(item->GetId()) != 0) {
        return;
    }
    item->AddRef();
    m_items.emplace(item->GetId(), item);
}

bool CDesignList::MakeOwnChild(int32_t typeCode, int32_t id, XPtr<CDataUnknown>& out)
{
    if (typeCode != kTypeDesignItem) {
        return false;
    }
    out = XPtr<CDataUnknown>(CDesignItem::Make(this, id).Get());
    return true;
}

CDesignItem* CDesignList::AddItem(int32_t kind, XPtr<XProperty> property)
{
    CDataFactory* factory = GetDataFactory();
    if (!factory || !property) {
        return nullptr;
    }
    XPtr<CDataUnknown> made;
    // Plain items are made by the list itself, as they never go through the creator registry; easy
    // designs come from there.
    if (m_itemType == kTypeDesignItem) {
        MakeOwnChild(kTypeDesignItem, kind, made);
    } else {
        factory->CreateFromRegistry(this, m_itemType, kind, made);
    }
    auto* item = dynamic_cast<CDesignItem*>(made.Get());
    if (!item) {
        return nullptr;
    }
    // The property is set and the kind prepared before the item joins the list, so nobody meets it
    // without its style.
    item->SetHeld(std::move(property));
    item->ReinitialiseFromKind();
    factory->AddObject(item);
    // AddObject may leave the item detached, and that counts as failure. On success the caller
    // gets a bare pointer, since the local reference ends here.
    return item->IsDetached() ? nullptr : item;
}

// ---- Field format ----

bool CDesignList::InBoxDesign()
{
    CDataUnknown* owner = GetOwner();
    return owner && owner->GetTypeCode() == kTypeBoxDesign;
}

XChFieldDef* CDesignList::FieldDef(XPtr<XChFieldDef>& hold)
{
    hold.ResetObjectPtr();
    CDataFactory* factory = GetDataFactory();
    auto* project = factory ? dynamic_cast<XProject*>(factory->GetOwnerInterface()) : nullptr;
    // The list's id serves as the field's id, so the box list and lists outside a box design have
    // no field. The returned pointer lives only as long as hold does, and hold is emptied whenever
    // the look-up fails.
    if (!InBoxDesign() || GetId() == kBoxListId || !project ||
        !project->FindFieldDef(GetId(), &hold)) {
        hold.ResetObjectPtr();
    }
    return hold.Get();
}

bool CDesignList::GetFieldDef(XPtr<XChFieldDef>& out)
{
    return FieldDef(out) != nullptr;
}

uint32_t CDesignList::GetTypeWord()
{
    XPtr<XChFieldDef> field;
    return FieldDef(field) ? field->GetFlags() : kNoFieldFlags;
}

int32_t CDesignList::GetBaseType()
{
    XPtr<XChFieldDef> field;
    // Without a field this answers 0, not the kNoFieldDataType with which GetOrCreateItem chooses
    // its kinds.
    return FieldDef(field) ? field->GetDataType() : 0;
}

int32_t CDesignList::GetValueKind()
{
    XPtr<XChFieldDef> field;
    return FieldDef(field) ? GetFieldValueKind(field->GetFlags()) : 0;
}

// Answers only inside a box design. Otherwise, or when the kind has no item, the mask is cleared,
// so a caller who looks at the mask alone also sees that no field was given.
template <class T>
bool CDesignList::ItemStyle(T& record, int32_t kind)
{
    CDesignItem* item = InBoxDesign() ? Item(kind) : nullptr;
    if (!item) {
        record.mask = 0;
        return false;
    }
    return item->GetRecordStyle(record, kind, 0);
}

bool CDesignList::GetPictureShadowStyle(CShadowStyle& style, uint8_t /*flag*/)
{
    return ItemStyle(style, kPropPictureShadow);
}

bool CDesignList::GetPictureStyle(CQvImageStyle& style, uint8_t /*flag*/)
{
    return ItemStyle(style, kPropImageStyle);
}

bool CDesignList::GetTextShadowStyle(CShadowStyle& style, uint8_t /*flag*/)
{
    return ItemStyle(style, kPropTextShadow);
}

bool CDesignList::GetTextStyle(CTextStyle& style, uint8_t /*flag*/)
{
    return ItemStyle(style, kPropTextStyle);
}

bool CDesignList::GetPosition(XPtr<XChPosition>& out)
{
    out.ResetObjectPtr();
    if (!InBoxDesign()) {
        return false;
    }
    out = XPtr<XChPosition>::Cast(static_cast<XObj*>(GetOwner()));
    return !out.IsNull();
}

// ---- Data object ----

bool CDesignList::GetName(XVariant& out)
{
    CDataUnknown* owner = GetOwner();
    // A field list takes its name from the field definition and answers true with an empty name
    // when the field is unknown. A title list answers its text, and any other list the stored
    // name.
    if (GetId() != kBoxListId && owner && owner->GetTypeCode() == kTypeBoxDesign) {
        XPtr<XChFieldDef> field;
        QString name;
        if (FieldDef(field)) {
            field->GetDisplayName(name);
        }
        out.SetString(name);
        return true;
    }
    if (GetId() != kBoxListId && owner && owner->GetId() == kSubChartDesignId) {
        out.SetString(m_text);
        return true;
    }
    return CDataTNamed::GetName(out);
}

void CDesignList::SetName(const XVariant& value)
{
    CDataUnknown* owner = GetOwner();
    if (GetId() != kBoxListId && owner && owner->GetTypeCode() == kTypeBoxDesign) {
        // The name belongs to the field definition, so a new one is dropped here without an error.
        return;
    }
    if (GetId() != kBoxListId && owner && owner->GetId() == kSubChartDesignId) {
        QString text;
        value.GetString(text);
        // An empty text is posted as well: its count is 0, so SetText reads up to the terminator,
        // gets an empty string and clears the title.
        SetProperty(kListPropText, text.utf16(), static_cast<int32_t>(text.size()));
        return;
    }
    CDataTNamed::SetName(value);
}

void CDesignList::GetObjects(int32_t /*typeCode*/, XPtr<XIterator>& out)
{
    MapGetObjects(m_items, static_cast<XChDesignList*>(this), out);
}

bool CDesignList::FindObject(int32_t /*typeCode*/, int32_t id, XPtr<CDataUnknown>& out)
{
    return LookupObjectById(m_items, id, out);
}

int32_t CDesignList::SetPropertyById(int32_t propertyId, const void* value, int32_t extra)
{
    if (propertyId == kListPropText) {
        SetText(static_cast<const char16_t*>(value), extra);
        return 0;
    }
    // The base class answers non-zero when the name changed. That becomes a notice to the owner,
    // and the caller always gets 0. A new storage number answers 0 and so sends no notice.
    const int32_t flags = CDataTNamed::SetPropertyById(propertyId, value, extra);
    if (flags != 0) {
        CDataFactory* factory = GetDataFactory();
        if (factory && GetOwner()) {
            factory->NotifyChanged(GetOwner(), kNoticeOwner);
        }
    }
    return 0;
}

void CDesignList::SetText(const char16_t* text, int32_t count)
{
    QString newText;
    if (text) {
        newText = count > 0 ? QString::fromUtf16(text, count) : QString::fromUtf16(text);
    }
    if (newText != m_text) {
        CDataFactory* factory = GetDataFactory();
        if (factory) {
            factory->RecordValueChange(this, kListPropText, m_text.utf16(), newText.utf16(),
                                       static_cast<int32_t>(m_text.size()),
                                       static_cast<int32_t>(newText.size()));
        }
        m_text = newText;
        CDataUnknown* owner = GetOwner();
        // The notice goes two levels up, past the design that holds the list to the owner of that
        // design.
        if (factory && owner && owner->GetOwner()) {
            factory->NotifyChanged(owner->GetOwner(), kNoticeChartText);
        }
    }
    // This runs even when the text is the same as before, so posting it again brings the
    // text-style item into line with the formats in the text. An empty title leaves the item's
    // style alone.
    if (!m_text.isEmpty()) {
        FollowTextFormats();
    }
}

void CDesignList::FollowTextFormats()
{
    // Without a text-style item there is nothing for the formats to go to.
    CDesignItem* item = Item(kPropTextStyle);
    if (!item) {
        return;
    }
    XPropAuto<CPropT<CTextStyle, kPropTextStyle>> style(0);
    if (!item->GetStyle(style, 0)) {
        return;
    }
    CRichTextImpl service;
    service.SetText(m_text, style);
    CTextStyle run(0);
    QString character;
    bool any = false;
    for (int position = 0; position < kMaxFormattedChars; ++position) {
        // The mask is reset for each character; otherwise fields the previous one defined would
        // still count as defined by this one.
        run.mask = 0;
        if (!service.GetCharAt(position, run, character)) {
            break;
        }
        any = true;
        XPropAuto<CPropT<CTextStyle, kPropTextStyle>> defined(0);
        defined.CopyFrom(run);
        // Alignment and word wrap are taken out of the copy before the merge, so the item keeps
        // its own values for these two whatever the text says.
        defined.mask &= ~kParagraphFields;
        style.Merge(&defined, defined.mask);
    }
    // Reached when not even the first character could be read. The text is set anew and the format
    // common to all of it is used instead, again without the paragraph fields.
    if (!any) {
        service.SetText(m_text, style);
        CTextStyle common(0);
        service.GetCommonFormat(common);
        XPropAuto<CPropT<CTextStyle, kPropTextStyle>> defined(0);
        defined.CopyFrom(common);
        defined.mask &= ~kParagraphFields;
        style.Merge(&defined, defined.mask);
    } else {
        // The walk stopped inside the text; the edit is left empty for the next user.
        QString rest;
        service.GetPlainText(rest);
    }
    item->CDataUnknown::SetStyle(&style);
}

bool CDesignList::Attach()
{
    CStructureRecordOnExit record(this);
    return CDataTNamed::Attach();
}

void CDesignList::unComplete()
{
    CDataFactory* factory = GetDataFactory();
    if (!Replaying(factory)) {
        // The items may hold the last references to the list, so it is pinned while they go. The
        // first entry is fetched anew each round because a removal changes the map and would leave
        // a kept iterator invalid.
        XPtr<CDataUnknown> pin(this);
        while (!m_items.empty()) {
            const size_t before = m_items.size();
            factory->RemoveObject(m_items.begin()->second);
            if (m_items.size() == before) {
                break;  // an item that will not go would otherwise hold the loop
            }
        }
    }
    CStructureRecordOnEntry record(this);
    CDataTNamed::unComplete();
}

bool CDesignList::AttachChild(CDataUnknown* child)
{
    return MapAttachChild(m_items, child);
}

void CDesignList::DetachChild(CDataUnknown* child)
{
    MapDetachChild(m_items, child);
}

void CDesignList::WriteProperties(XAction& action)
{
    CDataUnknown* owner = GetOwner();
    // Only title lists write a text. The codes are expanded in a copy for versions below
    // kVersionKinds54, and m_text itself keeps them.
    if (GetId() != kBoxListId && owner && owner->GetId() == kSubChartDesignId) {
        // Older readers know no field codes in titles: they get the codes' values.
        QString written = m_text;
        CDesignItem* item = Item(kPropTextStyle);
        if (VersionOf(action) < kVersionKinds54 && !m_text.isEmpty() && item) {
            XPropAuto<CPropT<CTextStyle, kPropTextStyle>> style(0);
            item->GetStyle(style, 0);
            CRichTextImpl service;
            service.SetText(m_text, style);
            // The codes stand for values of the chart's main sub-chart.
            XPtr<XChSubChart> subChart;
            if (auto* chart = dynamic_cast<XChart*>(FindOwningChart(this))) {
                chart->GetMainSubChart(subChart);
            }
            constexpr int32_t kCodeFirst = 15;
            constexpr int32_t kCodeSecond = 16;
            // Both calls run before their results are tested. Joined by || in a single expression,
            // the second code would stay unexpanded whenever the first was found.
            const bool first = service.ExpandFieldCode(kCodeFirst, subChart.Get());
            const bool second = service.ExpandFieldCode(kCodeSecond, subChart.Get());
            if (first || second) {
                CTextStyle format(0);
                service.GetRtf(format, written);
            } else {
                // No code was found, so the stored text is written as it is; the service is read
                // only to empty it.
                QString discard;
                service.GetPlainText(discard);
            }
        }
        action.OnProperty(kListPropText, written.utf16(), static_cast<int32_t>(written.size()));
    }
    CDataTNamed::WriteProperties(action);
}

void CDesignList::WriteChildren(XAction& action)
{
    const int32_t version = VersionOf(action);
    std::vector<XPtr<CDataUnknown>> children;
    children.reserve(m_items.size());
    for (const auto& [kind, item] : m_items) {
        // Below 0x000600F2 kinds from 44 on are left out, and below 0x000700F2 those from 54 on.
        // Version 0x000600F2 itself thus gets kind 53 but not kind 54.
        if (version < kVersionKinds54 && kind >= kFirstKindAfterV5) {
            continue;
        }
        if (version < kVersionAllKinds && kind >= kFirstKindAfterV6) {
            continue;
        }
        children.emplace_back(static_cast<CDataUnknown*>(item));
    }
    // The children were gathered with references first, so a writer that changes the list during
    // OnChild cannot upset the loop.
    for (const XPtr<CDataUnknown>& child : children) {
        action.OnChild(child.Get());
    }
}

void CDesignList::EnumProperties(uint8_t /*flag*/, XPropVisitor* visitor, IXPropSelector* selector,
                                 XPropFilter* filter)
{
    std::vector<XPtr<CDataUnknown>> items;
    items.reserve(m_items.size());
    for (const auto& [kind, item] : m_items) {
        items.emplace_back(static_cast<CDataUnknown*>(item));
    }
    for (const XPtr<CDataUnknown>& data : items) {
        auto* item = static_cast<CDesignItem*>(data.Get());
        const int32_t kind = item->Kind();
        // Held counts as a change of the style, so even this listing gives the items new stamps
        // and makes values kept under the old ones stale.
        if (!item->Held() || (selector && !selector->HasPropId(kind)) ||
            (filter && filter->SkipsKind(kind, this))) {
            continue;
        }
        XPtr<XProperty> clone;
        // The selector and the visitor get a clone, so narrowing its mask or changing it leaves
        // the item's own style as it was.
        if (!item->Held()->Clone(&clone) || !clone) {
            continue;
        }
        if (filter) {
            uint32_t mask = clone->GetMask();
            // A filter may only take fields away. With a clone mask of 0x6 an answer of 0x2 is
            // used, while 0xA is ignored because 0x8 is not set in the clone, which then keeps
            // 0x6.
            if (filter->NarrowsMask(kind, &mask) && (mask & ~clone->GetMask()) == 0) {
                clone->SetMask(mask);
            }
        }
        if (selector && !selector->Accept(clone.Get())) {
            continue;
        }
        if (visitor) {
            visitor->VisitProperty(clone.Get());
        }
    }
}

void KeepOutOfKeyRegister(CDesignList* list)
{
    CDataFactory* factory = list ? list->GetDataFactory() : nullptr;
    if (!factory) {
        return;
    }
    // Objects without a key are passed over. The others are taken out of the register, but their
    // key numbers are not reset here, so GetStorageKey goes on answering them.
    if (list->GetStorageKey() != kNoStorageKey) {
        factory->UnregisterStorageKey(list);
    }
    for (const auto& [kind, item] : list->Items()) {
        if (item->GetStorageKey() != kNoStorageKey) {
            factory->UnregisterStorageKey(item);
        }
    }
}

}  // namespace ywx
