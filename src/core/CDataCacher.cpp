/*
 * Shares records between equal values of a type, so that many objects can refer to one record by
 * its id. InternValue searches for an equal record, through a hash index where the type has hash
 * functions, and otherwise creates one that AttachCachedChild files with a reference. Filing,
 * removing or changing a record gives its type a new generation; memos and kept answers hold only
 * while that number stays the same. The cache also owns the picture manager and queues pictures
 * whose downloads ended until TakeFinishedDownloads collects them.
 */
#include "core/CDataCacher.h"

#include <algorithm>
#include <atomic>
#include <utility>

#include "core/CDataFactory.h"
#include "styles/XProperty.h"
#include "util/IQvImgMgr.h"

namespace ywx {

namespace {

// Built at the first call, so a registration made during the static initialisation of another
// source file still finds a map to write to.
std::map<int32_t, SCachedTypeFunctions>& CachedTypeRegistry()
{
    static std::map<int32_t, SCachedTypeFunctions> registry;
    return registry;
}

bool IsCachedTypeCode(int32_t typeCode)
{
    const auto& types = CDataCacher::kCachedTypes;
    return std::find(std::begin(types), std::end(types), typeCode) != std::end(types);
}

// The constructor uses TypeSlotOf as an index into m_typeSlots, so a cached type without a slot
// has to stop the build.
constexpr bool AllCachedTypesHaveSlots()
{
    for (int32_t typeCode : CDataCacher::kCachedTypes) {
        if (TypeSlotOf(typeCode) == kNoTypeSlot) {
            return false;
        }
    }
    return true;
}
static_assert(AllCachedTypesHaveSlots());

// Order in which PurgeUnreferenced looks at the types.
constexpr int32_t kPurgeOrder[] = {
    kTypeL6Root,    kTypeBoxLayout, kTypeSubChartFmt, kTypeSpacingFmt, kTypePictureFmt,
    kTypeAmountFmt, kTypeMoneyFmt,  kTypeArrowFmt,    kTypeLineFmt,    kTypeLogFont,
    kTypeTextFmt,   kTypeBckFmt,    kTypeBoxFmt,      kTypeShadow,     kTypePictureUrl,
};

// Order in which an emptied cache detaches its records; box layouts and layout roots are left
// to the project.
constexpr int32_t kEmptyingOrder[] = {
    kTypeSubChartFmt, kTypeSpacingFmt, kTypePictureFmt, kTypeAmountFmt, kTypeMoneyFmt,
    kTypeArrowFmt,    kTypeLineFmt,    kTypeLogFont,    kTypeTextFmt,   kTypeBckFmt,
    kTypeBoxFmt,      kTypeShadow,     kTypePictureUrl,
};

// Moves the type's counter past an id that was used.
void RaiseNextId(int32_t& nextId, int32_t used)
{
    // Negative ids and ids from the ceiling up leave the counter alone. With the counter at 5, a
    // used 9 moves it to 10, while a used 3 leaves it at 5.
    if (used >= 0 && used < kIdCeiling) {
        nextId = std::max(nextId, used + 1);
    }
}

}  // namespace

// Answers the functions registered before, so that a caller can put them back; they are empty for
// a first registration or an unknown type. Each cache copies the registry in its constructor, so a
// later registration does not reach caches that already exist.
SCachedTypeFunctions CDataCacher::RegisterCachedType(int32_t typeCode,
                                                     const SCachedTypeFunctions& functions)
{
    if (!IsCachedTypeCode(typeCode)) {
        return {};
    }
    SCachedTypeFunctions& slot = CachedTypeRegistry()[typeCode];
    const SCachedTypeFunctions old = slot;
    slot = functions;
    return old;
}

CDataCacher::CDataCacher() : CDataUnknown(nullptr, kProjectId)
{
    const auto& registry = CachedTypeRegistry();
    for (int32_t typeCode : kCachedTypes) {
        SCachedType& type = m_types[typeCode];
        // The slots hold addresses of entries in m_types, so an entry must not be moved or erased
        // while the cache lives.
        m_typeSlots[TypeSlotOf(typeCode)] = &type;
        auto it = registry.find(typeCode);
        if (it != registry.end()) {
            type.functions = it->second;
        }
    }
    m_pictureManager = CreateImgMgr(nullptr, kProjectDownloadLimit, false);
    if (m_pictureManager) {
        m_pictureStreams = m_pictureManager->GetStreamManager();
        m_pictureManager->SetNotifySink(this);
    }
}

CDataCacher::~CDataCacher()
{
    // The sink goes first, so that the manager no longer reports to a cache that is being
    // destroyed.
    if (m_pictureManager) {
        m_pictureManager->SetNotifySink(nullptr);
        m_pictureManager->Delete();
        m_pictureManager = nullptr;
    }
    ReleaseDefaultRecords();
    // Records still filed lose the cache's reference; they are not detached any more, since
    // the owner that would take them out is being destroyed.
    for (auto& [typeCode, type] : m_types) {
        // The map is emptied by the swap before the first release, so code that runs during a
        // release finds no half-released entries in it.
        std::map<int32_t, CDataCached*> records;
        records.swap(type.records);
        for (auto& [id, record] : records) {
            record->Release();
        }
    }
}

// One counter serves the types of all caches in the process, starting at 1, so a generation noted
// for one type cannot match that of another. Only the uniqueness of the number matters, which is
// why relaxed ordering is enough.
uint64_t CDataCacher::NextGeneration()
{
    static std::atomic<uint64_t> last{0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

// Answers from the caller's memo when the same property object comes again and the type has not
// changed since. The generation is compared before the record is followed, because a removed
// record may be gone. IsEqualTo is still needed: the property may have been edited in place under
// the same address.
CDataCached* CDataCacher::InternKeptValue(XProperty* property, int32_t typeCode, SInternMemo& memo)
{
    SCachedType* type = TypeOf(typeCode);
    if (type && property && memo.property == property && memo.record &&
        memo.generation == type->generation && memo.record->IsEqualTo(property)) {
        m_lastInterned = memo.record;
        m_lastInternedType = typeCode;
        m_lastInternedId = memo.record->GetId();
        return memo.record;
    }
    CDataCached* record = InternValue(property, typeCode);
    // Only a filed record goes into the memo, since its removal gives the type a new generation
    // and so ends the memo.
    memo = {};
    if (type && record && FindCachedRecord(typeCode, record->GetId()) == record) {
        memo.property = property;
        memo.record = record;
        memo.generation = type->generation;
    }
    return record;
}

// A short cut for a holder that already refers to a record: if current leads the id list of its
// hash, it is compared before any search. The result is the same as that of InternValue. Types
// with records still unhashed take the plain way, because one of those could be equal and have a
// lower id.
CDataCached* CDataCacher::InternValueOver(XProperty* property, int32_t typeCode,
                                          const CDataUnknown* current)
{
    SCachedType* type = TypeOf(typeCode);
    if (!type || !property || !current || !type->Hashing() || !type->unhashed.empty()) {
        return InternValue(property, typeCode);
    }
    for (const SCachedType::SFirstOfHash& first : type->firstOfHash) {
        // The pointer is only compared until the generation matches; an older entry may name a
        // record that no longer exists.
        if (first.record != current || first.generation != type->generation) {
            continue;
        }
        // The search would look among the ids of the value's hash, in id order, for the first
        // equal record: this one leads that list.
        auto* record = const_cast<CDataCached*>(first.record);
        const uint64_t hash = type->functions.hashProperty(*property);
        if (hash != first.hash || !record->IsEqualTo(property)) {
            // The hash is known by now, so the search goes on with it and the property is not
            // hashed a second time.
            return InternHashed(*type, property, typeCode, hash);
        }
        m_lastInterned = record;
        m_lastInternedType = typeCode;
        m_lastInternedId = record->GetId();
        return record;
    }
    return InternValue(property, typeCode);
}

// Scopes may nest; the kept answers last until the outermost one ends.
CDataCacher::CKeptStylesScope::CKeptStylesScope(CDataCacher& cacher) : m_cacher(cacher)
{
    ++m_cacher.m_keptScopes;
}

CDataCacher::CKeptStylesScope::~CKeptStylesScope()
{
    if (--m_cacher.m_keptScopes == 0) {
        // The styles may change or go once the scope is over: nothing kept for them stays.
        m_cacher.m_keptAnswers.Clear();
        m_cacher.m_keptStyle = nullptr;
    }
}

// Names the style whose answers may be kept and puts the former one back at its end, so nested
// objects have to end in reverse order. Without an open CKeptStylesScope the style is null, and
// KeptInternOver and KeepInternOver then do nothing.
CDataCacher::CKeptStyle::CKeptStyle(CDataCacher& cacher, const XProperty* style)
    : m_cacher(cacher), m_saved(cacher.m_keptStyle)
{
    m_cacher.m_keptStyle = cacher.m_keptScopes > 0 ? style : nullptr;
}

CDataCacher::CKeptStyle::~CKeptStyle()
{
    m_cacher.m_keptStyle = m_saved;
}

// Finds the record answered earlier for the same five key values; null means that the caller has
// to intern for itself. A hit sets the last-interned fields just as InternValue does, because
// CInternedScope checks its record against them.
CDataCached* CDataCacher::KeptInternOver(const XProperty* style, uint32_t carried,
                                         const CDataUnknown* holder, int32_t typeCode,
                                         uint32_t fields)
{
    if (!style || style != m_keptStyle || m_keptAnswers.Empty()) {
        return nullptr;
    }
    const SCachedType* type = TypeOf(typeCode);
    const SKeptAnswer* found = m_keptAnswers.Find({style, carried, holder, typeCode, fields});
    if (!type || !found || found->generation != type->generation) {
        return nullptr;
    }
    // While the generation holds, the holder and the record are filed as they were, with the
    // values they had: the intern would answer the same record.
    CDataCached* record = found->record;
    m_lastInterned = record;
    m_lastInternedType = typeCode;
    m_lastInternedId = record->GetId();
    return record;
}

void CDataCacher::KeepInternOver(const XProperty* style, uint32_t carried, CDataUnknown* holder,
                                 int32_t typeCode, uint32_t fields, CDataCached* record)
{
    if (!style || style != m_keptStyle || !record) {
        return;
    }
    const SCachedType* type = TypeOf(typeCode);
    // Only filed records have every change of their value seen by the generation.
    if (!type || FindCachedRecord(typeCode, record->GetId()) != record ||
        (holder && FindCachedRecord(typeCode, holder->GetId()) != holder)) {
        return;
    }
    // The answer is stamped with the present generation, so the next filing, removal or change in
    // this type makes it useless without a search for it here.
    m_keptAnswers.Put({style, carried, holder, typeCode, fields}, {record, type->generation});
}

size_t CDataCacher::CKeptAnswers::Hash(const SKeptKey& key)
{
    // Pointers differ mostly in their middle bits: each word is spread over the whole hash.
    uint64_t hash = reinterpret_cast<uintptr_t>(key.style) * 0x9E3779B97F4A7C15ull;
    hash ^= reinterpret_cast<uintptr_t>(key.holder) * 0xC2B2AE3D27D4EB4Full;
    hash ^= ((uint64_t{key.carried} << 32) | static_cast<uint32_t>(key.typeCode)) *
            0x165667B19E3779F9ull;
    hash ^= uint64_t{key.fields} * 0x27D4EB2F165667C5ull;
    // SlotOf uses the low bits only, so the better mixed high bits of the products are folded down
    // into them.
    return static_cast<size_t>(hash ^ (hash >> 29));
}

// Linear probing: answers the slot that holds the key, or else the first free one. The mask needs
// a power of two as size, and the loop needs at least one free slot to end; Put keeps both true.
// In a table of 16, a probe that finds slot 15 taken goes on at slot 0.
size_t CDataCacher::CKeptAnswers::SlotOf(const SKeptKey& key) const
{
    const size_t mask = m_slots.size() - 1;
    size_t slot = Hash(key) & mask;
    while (m_slots[slot].used && !(m_slots[slot].key == key)) {
        slot = (slot + 1) & mask;
    }
    return slot;
}

const CDataCacher::SKeptAnswer* CDataCacher::CKeptAnswers::Find(const SKeptKey& key) const
{
    // A table without entries may have no slots either, and SlotOf would then read outside the
    // vector.
    if (m_count == 0) {
        return nullptr;
    }
    const SSlot& slot = m_slots[SlotOf(key)];
    return slot.used ? &slot.answer : nullptr;
}

void CDataCacher::CKeptAnswers::Put(const SKeptKey& key, const SKeptAnswer& answer)
{
    // Keeps the table at most half full. The first entry makes 16 slots; the eighth still fits,
    // since 8 * 2 is not above 16, and the ninth doubles the table to 32. Old entries are placed
    // anew, as their slots depend on the size.
    if ((m_count + 1) * 2 > m_slots.size()) {
        std::vector<SSlot> old =
            std::exchange(m_slots, std::vector<SSlot>(std::max<size_t>(16, m_slots.size() * 2)));
        for (const SSlot& kept : old) {
            if (kept.used) {
                m_slots[SlotOf(kept.key)] = kept;
            }
        }
    }
    SSlot& slot = m_slots[SlotOf(key)];
    if (!slot.used) {
        slot.key = key;
        slot.used = true;
        ++m_count;
    }
    slot.answer = answer;
}

void CDataCacher::CKeptAnswers::Clear()
{
    m_slots = {};
    m_count = 0;
}

// Remembers a record that leads the id list of its hash, for InternValueOver. A record noted
// before is renewed in place, so that it takes up one entry only; otherwise the entries are
// overwritten in turn.
void CDataCacher::NoteFirstOfHash(SCachedType& type, const CDataCached* record, uint64_t hash)
{
    for (SCachedType::SFirstOfHash& first : type.firstOfHash) {
        if (first.record == record) {
            first = {record, hash, type.generation};
            return;
        }
    }
    type.firstOfHash[type.nextFirstOfHash] = {record, hash, type.generation};
    type.nextFirstOfHash = (type.nextFirstOfHash + 1) % SCachedType::kFirstOfHashCount;
}

CDataUnknown* CDataCacher::GetRootObject()
{
    return FindOrCreate(this, kTypeProject, kProjectId, false);
}

// The two maps mirror each other: one finds the ids of a hash in id order, the other finds the
// hash by which an id is taken out again.
void CDataCacher::IndexRecord(SCachedType& type, int32_t id, uint64_t hash)
{
    type.idsByHash[hash].insert(id);
    type.hashOfId[id] = hash;
}

// Goes by the hash stored at filing, not by the record, whose value may have changed already. An
// id still waiting in unhashed has no stored hash and ends at the early return.
void CDataCacher::UnindexRecord(SCachedType& type, int32_t id)
{
    type.unhashed.erase(id);
    auto it = type.hashOfId.find(id);
    if (it == type.hashOfId.end()) {
        return;
    }
    if (auto ids = type.idsByHash.find(it->second); ids != type.idsByHash.end()) {
        ids->second.erase(id);
        if (ids->second.empty()) {
            type.idsByHash.erase(ids);
        }
    }
    type.hashOfId.erase(it);
}

void CDataCacher::HashPending(SCachedType& type)
{
    if (type.unhashed.empty()) {
        return;
    }
    // An id is either pending or indexed, not both. Pending ids without a record are dropped.
    for (int32_t id : type.unhashed) {
        auto it = type.records.find(id);
        if (it != type.records.end()) {
            IndexRecord(type, id, type.functions.hashRecord(*it->second));
        }
    }
    type.unhashed.clear();
}

// Does not move the counter: callers do that with RaiseNextId once the record exists, so a failed
// creation uses up no id.
int32_t CDataCacher::TakeFreeId(SCachedType& type)
{
    // Ids are never reused: past the counter only ids at or above the ceiling can be taken, and
    // those that are are stepped over.
    int32_t id = type.nextId;
    while (type.records.count(id) != 0) {
        // Stops here because a further increment would overflow the signed id.
        if (id == INT32_MAX) {
            return kNoCachedId;
        }
        ++id;
    }
    return id;
}

CDataCached* CDataCacher::FindEqual(SCachedType& type, XProperty* property, uint64_t hash)
{
    // Without hash functions the records are compared one by one, in the map's order.
    if (!type.Hashing()) {
        for (auto& [id, record] : type.records) {
            if (record->IsEqualTo(property)) {
                return record;
            }
        }
        return nullptr;
    }
    // Equal values hash equally, so the first equal record in id order is among the records
    // of this hash; they are compared in id order.
    HashPending(type);
    const auto ids = type.idsByHash.find(hash);
    if (ids == type.idsByHash.end()) {
        return nullptr;
    }
    // Only a match on the first id is noted. Behind a record with a lower id and the same hash,
    // the short cut in InternValueOver could pass over that one although it is equal.
    bool first = true;
    for (const int32_t id : ids->second) {
        auto it = type.records.find(id);
        if (it != type.records.end() && it->second->IsEqualTo(property)) {
            if (first) {
                NoteFirstOfHash(type, it->second, hash);
            }
            return it->second;
        }
        first = false;
    }
    return nullptr;
}

CDataCached* CDataCacher::InternValue(XProperty* property, int32_t typeCode)
{
    SCachedType* found = TypeOf(typeCode);
    if (!found || !property) {
        return nullptr;
    }
    const uint64_t hash = found->Hashing() ? found->functions.hashProperty(*property) : 0;
    return InternHashed(*found, property, typeCode, hash);
}

CDataCached* CDataCacher::InternHashed(SCachedType& type, XProperty* property, int32_t typeCode,
                                       uint64_t hash)
{
    // Cleared first, so that after a failed intern no older record can pass for the result.
    m_lastInterned = nullptr;
    if (CDataCached* equal = FindEqual(type, property, hash)) {
        m_lastInterned = equal;
        m_lastInternedType = typeCode;
        m_lastInternedId = equal->GetId();
        return equal;
    }
    if (!type.functions.create) {
        return nullptr;
    }
    const int32_t id = TakeFreeId(type);
    if (id == kNoCachedId) {
        return nullptr;
    }
    XPtr<CDataCached> record(type.functions.create(this, id));
    if (!record) {
        return nullptr;
    }
    RaiseNextId(type.nextId, id);
    // The value is set before the record is attached, so that the hash handed over below fits what
    // is filed.
    record->SetNameFromValue(XVariant::InitObject(property));
    // AttachCachedChild knows the record by this pointer and indexes it at once with the hash
    // already computed; any other record goes to the pending ids.
    m_interning = record.Get();
    m_interningHash = hash;
    const bool attached = record->Attach();
    m_interning = nullptr;
    if (attached && FindCachedRecord(typeCode, id) == record.Get()) {
        m_lastInterned = record.Get();
        m_lastInternedType = typeCode;
        m_lastInternedId = id;
        if (type.Hashing()) {
            const auto ids = type.idsByHash.find(hash);
            // The new record is noted only if no lower id shares its hash: with ids 4 and 9 under
            // one hash, 9 is not noted.
            if (ids != type.idsByHash.end() && !ids->second.empty() && *ids->second.begin() == id) {
                NoteFirstOfHash(type, record.Get(), hash);
            }
        }
    }
    // The map's reference keeps an attached record alive once this one goes.
    return attached ? record.Get() : nullptr;
}

// Makes a record without filing it. The id is the next free one for kNextFreeId, otherwise the
// given one, which must not be taken.
bool CDataCacher::CreateCachedRecord(int32_t typeCode, int32_t id, XPtr<CDataUnknown>* out)
{
    if (out) {
        out->ResetObjectPtr();
    }
    auto typeIt = m_types.find(typeCode);
    if (typeIt == m_types.end()) {
        return false;
    }
    SCachedType& type = typeIt->second;
    if (type.records.count(id) != 0) {
        return false;
    }
    const int32_t used = id == kNextFreeId ? TakeFreeId(type) : id;
    if (used == kNoCachedId) {
        return false;
    }
    CDataCached* made = type.functions.create ? type.functions.create(this, used) : nullptr;
    if (!made) {
        return false;
    }
    // The counter moves as soon as the record is made, so its id stays used up even if the record
    // is never filed.
    RaiseNextId(type.nextId, used);
    XPtr<CDataUnknown> record(made);
    if (out) {
        *out = record;
    }
    return true;
}

// Keeps later ids the same as if the record had been made, for a caller that leaves it out.
bool CDataCacher::UseUpNextRecordId(int32_t typeCode)
{
    // The same checks and counter step as CreateCachedRecord(typeCode, kNextFreeId), without
    // the record.
    auto typeIt = m_types.find(typeCode);
    if (typeIt == m_types.end()) {
        return false;
    }
    SCachedType& type = typeIt->second;
    if (type.records.count(kNextFreeId) != 0 || !type.functions.create) {
        return false;
    }
    const int32_t used = TakeFreeId(type);
    if (used == kNoCachedId) {
        return false;
    }
    RaiseNextId(type.nextId, used);
    return true;
}

CDataCached* (*CDataCacher::CreatorOf(int32_t typeCode) const)(CDataUnknown*, int32_t)
{
    auto typeIt = m_types.find(typeCode);
    return typeIt == m_types.end() ? nullptr : typeIt->second.functions.create;
}

bool CDataCacher::HasAllSharedRecords() const
{
    for (const XPtr<CDataCached>& record : m_sharedRecords) {
        if (!record) {
            return false;
        }
    }
    return true;
}

// Files a record under its type and id. The map's reference lasts until the record is replaced or
// detached, or the cache ends. Answers false for null, for a type not cached here and for an
// object that is no CDataCached.
bool CDataCacher::AttachCachedChild(CDataUnknown* child)
{
    if (!child) {
        return false;
    }
    SCachedType* found = TypeOf(child->GetTypeCode());
    auto* record = found ? dynamic_cast<CDataCached*>(child) : nullptr;
    if (!record) {
        return false;
    }
    SCachedType& type = *found;
    const int32_t id = record->GetId();
    type.generation = NextGeneration();
    // Taken before an old record is released, so that filing the same record a second time cannot
    // destroy it.
    record->AddRef();
    auto it = type.records.find(id);
    if (it != type.records.end()) {
        // A record filed under a taken id replaces the one there.
        CDataCached* old = it->second;
        // The old record leaves the offered pointers and the index before its reference goes,
        // which may be the last one.
        ForgetOffered(old);
        UnindexRecord(type, id);
        it->second = record;
        old->Release();
    } else {
        type.records.emplace(id, record);
    }
    if (type.Hashing()) {
        if (child == m_interning) {
            IndexRecord(type, id, m_interningHash);
        } else {
            // Records read from a file get their value after they are filed; they are hashed
            // when the next value is interned.
            type.unhashed.insert(id);
        }
    }
    return true;
}

// Takes out only the very object filed under the id; a child already removed, or one whose id now
// belongs to another record, is left alone. That lets callers use it right after the record's own
// Detach.
void CDataCacher::DetachCachedChild(CDataUnknown* child)
{
    if (!child) {
        return;
    }
    SCachedType* found = TypeOf(child->GetTypeCode());
    if (!found) {
        return;
    }
    SCachedType& type = *found;
    auto it = type.records.find(child->GetId());
    if (it == type.records.end() || it->second != child) {
        return;
    }
    CDataCached* record = it->second;
    ForgetOffered(record);
    type.generation = NextGeneration();
    // The entry goes before Detach is called, so a call that comes back here finds nothing and
    // returns. The release comes last because the record is used until then.
    type.records.erase(it);
    UnindexRecord(type, record->GetId());
    record->Detach();
    record->Release();
}

void CDataCacher::NoteRecordChanged(CDataCached& record)
{
    SCachedType* found = TypeOf(record.GetTypeCode());
    if (!found) {
        return;
    }
    SCachedType& type = *found;
    type.generation = NextGeneration();
    auto it = type.records.find(record.GetId());
    if (!type.Hashing() || it == type.records.end() || it->second != &record) {
        return;
    }
    // The stored hash no longer fits. The id goes back to the pending ones, so a record whose
    // fields are set one after another is hashed once, at the next search.
    UnindexRecord(type, record.GetId());
    type.unhashed.insert(record.GetId());
}

// Clears the pointers that are followed without a generation check, before the record may be
// destroyed. Memos, kept answers and first-of-hash entries need no such step, since the new
// generation rules them out.
void CDataCacher::ForgetOffered(const CDataCached* record)
{
    if (record == m_lastInterned) {
        m_lastInterned = nullptr;
    }
    if (record == m_scopeRecord) {
        m_scopeRecord = nullptr;
    }
}

// Offers the record just interned to InternedRecord while the scope lasts. If it is not the last
// interned one, or the type differs, nothing is offered and lookups take their usual way.
CDataCacher::CInternedScope::CInternedScope(CDataCacher& cacher, CDataCached* record,
                                            int32_t typeCode)
    : m_cacher(cacher),
      m_savedRecord(cacher.m_scopeRecord),
      m_savedType(cacher.m_scopeType),
      m_savedId(cacher.m_scopeId)
{
    const bool filed =
        record && record == cacher.m_lastInterned && typeCode == cacher.m_lastInternedType;
    cacher.m_scopeRecord = filed ? record : nullptr;
    cacher.m_scopeType = typeCode;
    cacher.m_scopeId = filed ? cacher.m_lastInternedId : 0;
}

CDataCacher::CInternedScope::~CInternedScope()
{
    // The outer scope's record is offered again only while it is still filed where it was; the
    // pointer is compared, not followed, since the record may be gone.
    const bool filed =
        m_savedRecord && m_cacher.FindCachedRecord(m_savedType, m_savedId) == m_savedRecord;
    m_cacher.m_scopeRecord = filed ? m_savedRecord : nullptr;
    m_cacher.m_scopeType = m_savedType;
    m_cacher.m_scopeId = m_savedId;
}

// Null only means that the caller has to make the ordinary lookup, not that the record is missing.
CDataCached* CDataCacher::InternedRecord(int32_t typeCode, int32_t id)
{
    if (!m_scopeRecord || m_scopeType != typeCode || m_scopeId != id) {
        return nullptr;
    }
    // The lookup it stands for asks the factory's root object, which may first load what it
    // holds; the answer is known only where the factory is that root and files the record.
    CDataUnknown* root = GetRootObject();
    if (root != static_cast<CDataUnknown*>(this) ||
        (root->GetUserBits() & kUserChildrenNotLoaded) != 0) {
        return nullptr;
    }
    return m_scopeRecord;
}

// The pointer comes without a reference of its own, so a caller that may detach records meanwhile
// has to hold it.
CDataCached* CDataCacher::FindCachedRecord(int32_t typeCode, int32_t id) const
{
    const SCachedType* type = TypeOf(typeCode);
    if (!type) {
        return nullptr;
    }
    auto it = type->records.find(id);
    return it == type->records.end() ? nullptr : it->second;
}

void CDataCacher::GetCachedRecords(int32_t typeCode, XPtr<XIterator>& out)
{
    auto typeIt = m_types.find(typeCode);
    if (typeIt == m_types.end()) {
        out.ResetObjectPtr();
        return;
    }
    out = XPtr<XIterator>(new CMapIterator<CDataCached>(this, &typeIt->second.records));
}

bool CDataCacher::FindObject(int32_t typeCode, int32_t id, XPtr<CDataUnknown>& out)
{
    CDataCached* record = FindCachedRecord(typeCode, id);
    // The out pointer is overwritten in either case, with null when nothing is found.
    out = XPtr<CDataUnknown>(record);
    return record != nullptr;
}

void CDataCacher::GetObjects(int32_t typeCode, XPtr<XIterator>& out)
{
    if (HasCachedType(typeCode)) {
        GetCachedRecords(typeCode, out);
        return;
    }
    CDataUnknown::GetObjects(typeCode, out);
}

// A count of 1 is the map's own reference, so nobody else holds the record. If a purged record
// held one of a type later in kPurgeOrder, that one is counted without it in the same call.
void CDataCacher::PurgeUnreferenced()
{
    for (int32_t typeCode : kPurgeOrder) {
        auto typeIt = m_types.find(typeCode);
        if (typeIt == m_types.end()) {
            continue;
        }
        // Collected first, because detaching erases from the map being walked.
        std::vector<CDataCached*> unreferenced;
        for (auto& [id, record] : typeIt->second.records) {
            if (record->RefCount() <= 1) {
                unreferenced.push_back(record);
            }
        }
        for (CDataCached* record : unreferenced) {
            // Detaching drops the map's reference, which may be the last; this one keeps the
            // record alive through both calls.
            XPtr<CDataCached> hold(record);
            record->Detach();
            // An owner that does not take the record out leaves it to the cache.
            DetachCachedChild(record);
        }
    }
}

bool CDataCacher::AttachCache()
{
    return MakeDefaultRecords();
}

bool CDataCacher::MakeDefaultRecords()
{
    XIFHolder* host = GetHostInterfaceHolder();
    for (int i = 0; i < kDefaultRecordCount; ++i) {
        auto typeIt = m_types.find(kDefaultRecordTypes[i]);
        if (typeIt == m_types.end() || !typeIt->second.functions.createDefault) {
            // A project without one of its default records is not whole: a layer left unstarted
            // must show at once, not as missing formats later. The older box layout model has
            // no maker at all, so its record stays out until one registers.
            if (kDefaultRecordTypes[i] == kTypeBoxLayout && typeIt != m_types.end() &&
                !typeIt->second.functions.create) {
                continue;
            }
            return false;
        }
        XPtr<CDataCached> record(typeIt->second.functions.createDefault(this, host));
        if (!record || !record->Attach()) {
            return false;
        }
        SCachedType& type = typeIt->second;
        // The record brings its own id, so the counter has to step past it before values are
        // interned.
        RaiseNextId(type.nextId, record->GetId());
        // This second reference keeps PurgeUnreferenced from taking the default record out.
        m_defaultRecords[i] = record;
    }
    return true;
}

void CDataCacher::ReleaseDefaultRecords()
{
    for (XPtr<CDataCached>& record : m_defaultRecords) {
        record.ResetObjectPtr();
    }
    for (XPtr<CDataCached>& record : m_sharedRecords) {
        record.ResetObjectPtr();
    }
}

void CDataCacher::DetachAllOfType(int32_t typeCode)
{
    auto typeIt = m_types.find(typeCode);
    if (typeIt == m_types.end()) {
        return;
    }
    auto& records = typeIt->second.records;
    // Starts again at the first entry each time, since a detach may take out other records as
    // well. DetachCachedChild removes the entry if Detach did not, so the loop gets on.
    while (!records.empty()) {
        CDataCached* first = records.begin()->second;
        XPtr<CDataCached> hold(first);
        first->Detach();
        DetachCachedChild(first);
    }
}

// The sink is taken off before the queue is emptied, and the default records are let go before
// their types are detached. The picture manager itself stays until the destructor.
void CDataCacher::unComplete()
{
    if (m_pictureManager) {
        m_pictureManager->SetNotifySink(nullptr);
    }
    {
        std::lock_guard<std::recursive_mutex> guard(m_downloadLock);
        m_finishedDownloads.clear();
    }
    ReleaseDefaultRecords();
    for (int32_t typeCode : kEmptyingOrder) {
        DetachAllOfType(typeCode);
    }
}

// The callbacks run under the same lock, so this waits for one under way on another thread; after
// the return the old sink is not called again. Null turns the telling off.
void CDataCacher::SetDownloadSink(IDwnldNotify* sink)
{
    std::lock_guard<std::recursive_mutex> guard(m_downloadLock);
    m_downloadSink = sink;
}

bool CDataCacher::HasPendingDownloads()
{
    std::lock_guard<std::recursive_mutex> guard(m_downloadLock);
    return !m_finishedDownloads.empty();
}

// The lock stays held while take runs, so downloads that end on other threads wait. It is
// recursive, so take may call these methods again on its own thread, and the queue is tested anew
// each round.
void CDataCacher::TakeFinishedDownloads(const std::function<void(CQvImg*)>& take)
{
    std::lock_guard<std::recursive_mutex> guard(m_downloadLock);
    while (!m_finishedDownloads.empty()) {
        // Out of the queue before it is told, so that what the telling removes is not lost
        // twice.
        CQvImg* picture = m_finishedDownloads.front();
        m_finishedDownloads.pop_front();
        take(picture);
    }
}

// The sink belongs to the application; whatever it throws must not reach the picture
// manager's download threads.
void CDataCacher::OnStarted(CQvImg* picture)
{
    std::lock_guard<std::recursive_mutex> guard(m_downloadLock);
    try {
        if (m_downloadSink) {
            m_downloadSink->OnStarted(picture);
        }
    } catch (...) {
    }
}

void CDataCacher::OnDownloaded(CQvImg* picture, int32_t /*value*/)
{
    std::lock_guard<std::recursive_mutex> guard(m_downloadLock);
    // Queued before the sink is told, so that a sink asking HasPendingDownloads at once gets true.
    // The picture stays queued if the sink throws or there is none.
    m_finishedDownloads.push_back(picture);
    try {
        if (m_downloadSink) {
            m_downloadSink->OnDownloaded(picture, 1);
        }
    } catch (...) {
    }
}

void CDataCacher::OnFailed(CQvImg* picture, int32_t result, const QString& address,
                           const QString& status)
{
    std::lock_guard<std::recursive_mutex> guard(m_downloadLock);
    // A failed picture counts as finished too, so that whoever empties the queue hears of it.
    m_finishedDownloads.push_back(picture);
    try {
        if (m_downloadSink) {
            m_downloadSink->OnFailed(picture, result, address, status);
        }
    } catch (...) {
    }
}

void CDataCacher::OnChanged(CQvImg* picture)
{
    std::lock_guard<std::recursive_mutex> guard(m_downloadLock);
    try {
        if (m_downloadSink) {
            m_downloadSink->OnChanged(picture);
        }
    } catch (...) {
        return;
    }
    // A picture may have been queued more than once; all its entries go, but only after the sink
    // took the call without throwing or when there is no sink.
    m_finishedDownloads.erase(
        std::remove(m_finishedDownloads.begin(), m_finishedDownloads.end(), picture),
        m_finishedDownloads.end());
}

}  // namespace ywx
