/*
 * Gathers what happens to a project's objects during an edit and answers queries about it. Reports
 * arrive through the collect, flag and type-change methods and are stored in parallel: ordered
 * lists for some types, a flag entry per object, and one word of merged flags per type. The keys
 * of the list maps are fixed at construction and decide which types are listed at all. Entries and
 * lists hold references, so the raw pointers used as map keys stay valid until the object is taken
 * out or everything is cleared.
 */
#include "core/CUpdateInfo.h"

#include "core/TypeCodes.h"
#include "core/XUpdateOwner.h"

namespace ywx {

namespace {

// Types whose creations are listed, in the order the lists are made; deletions are listed for
// the same types and connectors.
constexpr int32_t kCreationListTypes[] = {
    kTypeRefGroup,  kTypeProfile,  kTypeReport,   kTypeIndex,   kTypeSummary,  kTypeEasyDesign,
    kTypeBoxDesign, kTypeFieldDef, kTypeScenario, kTypeOffice,  kTypePerson,   kTypeAuxLine,
    kTypeChart,     kTypeSubChart, kTypePosition, kTypeDrawing, kTypeCriteria, kTypeStagingAreaItem,
};
constexpr int32_t kDeletionOnlyListTypes[] = {kTypeConnector};
constexpr int32_t kKind8ListTypes[] = {
    kTypeRefGroup,   kTypeClamping,  kTypeProfile,  kTypeReport,   kTypeIndex,  kTypeSummary,
    kTypeEasyDesign, kTypeBoxDesign, kTypeFieldDef, kTypeScenario, kTypeOffice, kTypePerson,
    kTypeChart,      kTypeSubChart,  kTypeConstant, kTypeCriteria,
};

}  // namespace

void CUpdateInfo::CObjectList::Append(CDataUnknown* object)
{
    m_items.emplace_back(object);
    // Storing the iterator is sound because a std::list iterator stays valid until its own element
    // is erased, even when the element is spliced into another list.
    m_index.emplace(object, std::prev(m_items.end()));
}

// Takes out every listing of the object, since one reported twice has two nodes. The index leads
// straight to them, so the cost does not grow with the length of the list.
void CUpdateInfo::CObjectList::RemoveAll(CDataUnknown* object)
{
    auto [first, last] = m_index.equal_range(object);
    if (first == last) {
        return;
    }
    // Keep the references until the bookkeeping is done: a release may re-enter.
    Items removed;
    for (auto it = first; it != last; ++it) {
        removed.splice(removed.end(), m_items, it->second);
    }
    m_index.erase(first, last);
}

void CUpdateInfo::CObjectList::Clear()
{
    // The old items are destroyed on return, when both members are already empty.
    Items removed;
    removed.swap(m_items);
    // A new index: clear() keeps the buckets of the largest edit so far, and every later
    // commit would walk them again.
    Index().swap(m_index);
}

void CUpdateInfo::CObjectList::CopyTo(CStdListIterator& out) const
{
    for (const XPtr<CDataUnknown>& object : m_items) {
        out.Add(object.Get());
    }
}

// Indexing with no assignment creates an empty list, and the mere presence of the key marks the
// type as listed. Connectors get a key in the deleted map only, so their creation is not
// collected.
CUpdateInfo::CUpdateInfo(XUpdateOwner& owner) : m_owner(owner)
{
    for (int32_t type : kCreationListTypes) {
        m_created[type];
        m_deleted[type];
    }
    for (int32_t type : kDeletionOnlyListTypes) {
        m_deleted[type];
    }
    for (int32_t type : kKind8ListTypes) {
        m_kind8[type];
    }
}

CUpdateInfo::~CUpdateInfo()
{
    // The owner is going away: its clearing hooks are not called from here.
    ClearAll();
}

uint32_t CUpdateInfo::GetFlags(XObj* object)
{
    CDataUnknown* data = object ? object->AsDataObject() : nullptr;
    // An object of another factory answers 0, the same as one without an entry.
    if (!data || data->GetDataFactory() != m_owner.GetUpdateFactory()) {
        return 0;
    }
    auto type = m_objectFlags.find(data->GetTypeCode());
    if (type == m_objectFlags.end()) {
        return 0;
    }
    auto entry = type->second.find(data);
    return entry == type->second.end() ? 0 : entry->second.flags;
}

// Kinds 1, 2 and 8 read the lists, in reporting order and with duplicates; any other kind is a bit
// mask over the flag entries. Kind 3, for example, is no list kind, so it yields each object of
// the type that has bit 1 or bit 2, once.
bool CUpdateInfo::Enumerate(int32_t kind, int32_t typeCode, XPtr<XIterator>* out)
{
    std::map<int32_t, CObjectList>* lists = nullptr;
    switch (kind) {
        case kUpdateCreated:
            lists = &m_created;
            break;
        case kUpdateDeleted:
            lists = &m_deleted;
            break;
        case kUpdateKind8:
            lists = &m_kind8;
            break;
        default:
            break;
    }
    if (lists) {
        XPtr<CStdListIterator> iterator(new CStdListIterator);
        if (const CObjectList* list = FindList(*lists, typeCode)) {
            list->CopyTo(*iterator);
        }
        // A list kind succeeds even for a type that is not listed: the caller gets an empty
        // iterator and true. The mask path below instead returns false when the type has no flag
        // map.
        iterator->Reset();
        if (out) {
            *out = XPtr<XIterator>(iterator.Get());
        }
        return true;
    }
    auto type = m_objectFlags.find(typeCode);
    if (type == m_objectFlags.end()) {
        if (out) {
            out->ResetObjectPtr();
        }
        return false;
    }
    XPtr<CStdListIterator> iterator(new CStdListIterator);
    for (const auto& [object, entry] : type->second) {
        if (entry.flags & static_cast<uint32_t>(kind)) {
            iterator->Add(object);
        }
    }
    iterator->Reset();
    if (out) {
        *out = XPtr<XIterator>(iterator.Get());
    }
    return true;
}

XObj* CUpdateInfo::GetProject()
{
    return m_owner.GetUpdateProject();
}

bool CUpdateInfo::GetTypeChanges(TypeChangeMap& out)
{
    out.clear();
    for (const auto& [object, entry] : m_typeChanges) {
        out.emplace(static_cast<XObj*>(object), entry.change);
    }
    return !out.empty();
}

CDataFactory* CUpdateInfo::GetDataFactory()
{
    return m_owner.GetUpdateFactory();
}

// The owner's hooks bracket the clearing. Hint, scope and area are left as they are; Start sets
// those.
void CUpdateInfo::Reset()
{
    m_owner.BeforeUpdatesCleared();
    ClearAll();
    m_owner.AfterUpdatesCleared();
}

void CUpdateInfo::ClearAll()
{
    // Everything is taken out of the members first, so that objects released below find the
    // collector empty if they reach it.
    std::map<CDataUnknown*, STypeChangeEntry> typeChanges;
    typeChanges.swap(m_typeChanges);
    for (auto& [object, entry] : typeChanges) {
        entry.change.Clear();
    }
    for (auto* lists : {&m_deleted, &m_created, &m_kind8}) {
        for (auto& [type, list] : *lists) {
            list.Clear();
        }
    }
    std::map<int32_t, FlagMap> objectFlags;
    objectFlags.swap(m_objectFlags);
    // The keys stay and only the words go to zero, which GetTypeWord reports just like a missing
    // key.
    for (auto& [type, word] : m_typeWords) {
        word = 0;
    }
}

void CUpdateInfo::Start(int32_t hint, int32_t scope)
{
    m_hint = hint;
    m_scope = scope;
    m_rect = SUpdateRect{};
}

void CUpdateInfo::MergeScope(int32_t scope)
{
    // Zero means no scope yet. Merging 3, 0 and 2 in turn from zero gives 3, 3 and then 2.
    if (m_scope == 0) {
        m_scope = scope;
    } else if (scope != 0 && scope < m_scope) {
        m_scope = scope;
    }
}

void CUpdateInfo::Close()
{
    m_owner.OnCollectorClosed();
}

CUpdateInfo::CObjectList* CUpdateInfo::FindList(std::map<int32_t, CObjectList>& lists,
                                                int32_t typeCode)
{
    // Uses find rather than indexing, because a lookup that added a key would turn the type into a
    // listed one.
    auto it = lists.find(typeCode);
    return it == lists.end() ? nullptr : &it->second;
}

void CUpdateInfo::CollectCreatedObject(CDataUnknown* object)
{
    if (!object) {
        return;
    }
    // An object of an unlisted type is passed over entirely: it gets neither a list entry nor the
    // created flag.
    if (CObjectList* list = FindList(m_created, object->GetTypeCode())) {
        AddFlags(object, kUpdateCreated);
        list->Append(object);
    }
}

void CUpdateInfo::CollectDeletedObject(CDataUnknown* object)
{
    if (!object) {
        return;
    }
    if (CObjectList* list = FindList(m_deleted, object->GetTypeCode())) {
        // Flags are merged, so an object created and then deleted in one edit carries 3 and stands
        // in both lists.
        AddFlags(object, kUpdateDeleted);
        list->Append(object);
    }
}

void CUpdateInfo::AddFlags(CDataUnknown* object, uint32_t flags)
{
    if (!object) {
        return;
    }
    const int32_t type = object->GetTypeCode();
    if (type != kTypeProject) {
        SFlagEntry& entry = m_objectFlags[type][object];
        // The reference is taken once, with the new entry; later calls only merge bits.
        if (!entry.object) {
            entry.object = XPtr<CDataUnknown>(object);
        }
        entry.flags |= flags;
    }
    m_typeWords[type] |= flags;
}

void CUpdateInfo::SetFlags(CDataUnknown* object, uint32_t flags)
{
    if (!object) {
        return;
    }
    const int32_t type = object->GetTypeCode();
    if (type != kTypeProject) {
        auto typeIt = m_objectFlags.find(type);
        FlagMap* objects = typeIt == m_objectFlags.end() ? nullptr : &typeIt->second;
        // The default iterator is a placeholder: the test below checks the map pointer first and
        // so never compares it.
        auto entry = objects ? objects->find(object) : FlagMap::iterator();
        if (objects && entry != objects->end()) {
            // A list bit missing from the new flags takes the object off that list. The reverse
            // does not hold: setting a bit here adds nothing to a list.
            if (!(flags & kUpdateCreated)) {
                if (CObjectList* list = FindList(m_created, type)) {
                    list->RemoveAll(object);
                }
            }
            if (!(flags & kUpdateDeleted)) {
                if (CObjectList* list = FindList(m_deleted, type)) {
                    list->RemoveAll(object);
                }
            }
            if (!(flags & kUpdateKind8)) {
                if (CObjectList* list = FindList(m_kind8, type)) {
                    list->RemoveAll(object);
                }
            }
            if (flags == 0) {
                // Moving the reference out delays the release until after the erase, so the object
                // cannot go away while its map node is being removed.
                XPtr<CDataUnknown> hold = std::move(entry->second.object);
                objects->erase(entry);
                return;
            }
            entry->second.flags = flags;
        } else if (flags != 0) {
            m_objectFlags[type][object] = SFlagEntry{XPtr<CDataUnknown>(object), flags};
        }
    }
    m_typeWords[type] |= flags;
}

uint32_t CUpdateInfo::GetTypeWord(int32_t typeCode) const
{
    auto it = m_typeWords.find(typeCode);
    return it == m_typeWords.end() ? 0 : it->second;
}

std::vector<std::pair<XPtr<CDataUnknown>, uint32_t>> CUpdateInfo::GetFlaggedObjects(
    int32_t typeCode) const
{
    // The result holds its own references, so a caller may change flags or clear the collector
    // while walking it.
    std::vector<std::pair<XPtr<CDataUnknown>, uint32_t>> result;
    auto type = m_objectFlags.find(typeCode);
    if (type != m_objectFlags.end()) {
        result.reserve(type->second.size());
        for (const auto& [object, entry] : type->second) {
            result.emplace_back(entry.object, entry.flags);
        }
    }
    return result;
}

const CTypeChange* CUpdateInfo::NoteTypeChange(CDataUnknown* object, const XVariant& oldValue,
                                               uint8_t flag)
{
    if (!object) {
        return nullptr;
    }
    // Only the first call stores the old value. If an object goes from A to B with flag 0 and then
    // from B to C with flag 1, the entry keeps A and flag 1.
    auto it = m_typeChanges.find(object);
    if (it == m_typeChanges.end()) {
        it = m_typeChanges
                 .emplace(object,
                          STypeChangeEntry{XPtr<CDataUnknown>(object), CTypeChange(oldValue, 0)})
                 .first;
    }
    it->second.change.SetFlag(flag);
    // Map elements do not move, so the pointer survives later insertions; it ends with the
    // clearing of the collector.
    return &it->second.change;
}

}  // namespace ywx
