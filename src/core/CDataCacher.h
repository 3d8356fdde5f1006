#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/CDataCached.h"
#include "core/TypeSlots.h"
#include "core/XDataFactory.h"
#include "util/IDwnldNotify.h"

class IQvImgMgr;
class IQvStreamMgr;

namespace ywx {

class XIFHolder;

// How one cached value type makes its records and hashes values. Both hash functions must
// give equal hashes for a record and a property whose values are equal; without them the
// type's records are compared one by one.
struct SCachedTypeFunctions {
    // A new record with the id, owned by the cache's data object; null on failure.
    CDataCached* (*create)(CDataUnknown* owner, int32_t id) = nullptr;
    uint64_t (*hashProperty)(XProperty& property) = nullptr;
    uint64_t (*hashRecord)(CDataCached& record) = nullptr;
    // The type's default record (id 0), for the types a project has one of; it may take its
    // values from the application's services.
    CDataCached* (*createDefault)(CDataUnknown* owner, XIFHolder* host) = nullptr;
};

// The value cache: the innermost layer of every data factory. It keeps one id map per cached
// type, interns values into shared records, and queues the picture downloads that finished.
class CDataCacher : public XDataFactory, public CDataUnknown, public IDwnldNotify {
public:
    // The cached types in the order the cache registers them.
    static constexpr int32_t kCachedTypes[] = {
        kTypePictureUrl, kTypePictureFmt,  kTypeAmountFmt,  kTypeMoneyFmt,  kTypeArrowFmt,
        kTypeLineFmt,    kTypeLogFont,     kTypeTextFmt,    kTypeBckFmt,    kTypeBoxFmt,
        kTypeShadow,     kTypeSubChartFmt, kTypeSpacingFmt, kTypeBoxLayout, kTypeL6Root,
    };
    static constexpr int kDefaultRecordCount = 7;
    // The types of the default records, in the order they are made.
    static constexpr int32_t kDefaultRecordTypes[kDefaultRecordCount] = {
        kTypeSubChartFmt, kTypePictureUrl, kTypeBoxLayout, kTypeL6Root,
        kTypeAmountFmt,   kTypeMoneyFmt,   kTypeArrowFmt,
    };
    static constexpr int kSharedRecordCount = 9;
    // Downloads that may run at once for one project.
    static constexpr int32_t kProjectDownloadLimit = 50;

    // Installs how records of a cached type are made; answers the functions installed
    // before. Called once at start-up by the format records, and by tests.
    static SCachedTypeFunctions RegisterCachedType(int32_t typeCode,
                                                   const SCachedTypeFunctions& functions);

    // XDataFactory
    CDataCached* InternValue(XProperty* property, int32_t typeCode) override;
    CDataUnknown* GetRootObject() override;

    // What InternValue answered for a property that its caller keeps alive and unchanged.
    struct SInternMemo {
        const XProperty* property = nullptr;
        CDataCached* record = nullptr;  // filed in the cache while generation holds
        uint64_t generation = 0;
    };
    // InternValue for a kept property: while no record of the type has come, gone or changed
    // since the memo was made for this very property, the record it holds is the answer, and
    // the search is spared. The memo must be cleared whenever the caller lets the property go.
    CDataCached* InternKeptValue(XProperty* property, int32_t typeCode, SInternMemo& memo);
    // InternValue for a new value of a holder whose record is now current: when an intern
    // would answer that very record, it is answered without the search. Holders are given
    // the same value over and over (a branch's line shadow reaches the box above through five
    // connectors), and the record they hold is the one an earlier intern answered.
    CDataCached* InternValueOver(XProperty* property, int32_t typeCode,
                                 const CDataUnknown* current);

    // While a reader applies the same style objects to many holders, it may promise that a
    // style stays unchanged: a value interned over a holder for it is then kept, and given the
    // same style, holder and fields again while no record of the type has come, gone or changed,
    // the record found before is the answer, with no value merged or searched for. The answers
    // are kept while a CKeptStylesScope is open and forgotten when the outermost one closes;
    // a style counts as kept only inside its CKeptStyle, which needs such a scope around it.
    class CKeptStylesScope {
    public:
        explicit CKeptStylesScope(CDataCacher& cacher);
        ~CKeptStylesScope();
        CKeptStylesScope(const CKeptStylesScope&) = delete;
        CKeptStylesScope& operator=(const CKeptStylesScope&) = delete;

    private:
        CDataCacher& m_cacher;
    };
    // The style is applied unchanged while it lives, and has the same value whenever it is
    // applied in the same CKeptStylesScope.
    class CKeptStyle {
    public:
        CKeptStyle(CDataCacher& cacher, const XProperty* style);
        ~CKeptStyle();
        CKeptStyle(const CKeptStyle&) = delete;
        CKeptStyle& operator=(const CKeptStyle&) = delete;

    private:
        CDataCacher& m_cacher;
        const XProperty* m_saved;
    };
    // The record kept for the style, with the fields it carries, interned over the holder in
    // the type under the fields; null when none is kept or it no longer stands. The answer
    // counts as the last one interned.
    CDataCached* KeptInternOver(const XProperty* style, uint32_t carried,
                                const CDataUnknown* holder, int32_t typeCode, uint32_t fields);
    // Keeps the record just interned for the style over the holder, where both are filed.
    void KeepInternOver(const XProperty* style, uint32_t carried, CDataUnknown* holder,
                        int32_t typeCode, uint32_t fields, CDataCached* record);

    bool HasCachedType(int32_t typeCode) const { return TypeOf(typeCode) != nullptr; }
    // Detaches every cached record that only the cache still holds.
    void PurgeUnreferenced();

    // Files a cached record that attaches to the cache's data object; false for a type that
    // is not cached. The owner's AttachChild calls it.
    bool AttachCachedChild(CDataUnknown* child);
    // Takes a record out of its id map and drops the map's reference.
    void DetachCachedChild(CDataUnknown* child);
    // The record of (type, id), no reference; null when absent.
    CDataCached* FindCachedRecord(int32_t typeCode, int32_t id) const;
    void GetCachedRecords(int32_t typeCode, XPtr<XIterator>& out);
    // The cache looks at a record anew after its value changed.
    void NoteRecordChanged(CDataCached& record);

    // While a holder is given the id of a record just interned, the record itself, so that the
    // holder need not look it up again. Only the record the last InternValue answered is
    // offered, and only while it stays filed; scopes nest.
    class CInternedScope {
    public:
        CInternedScope(CDataCacher& cacher, CDataCached* record, int32_t typeCode);
        ~CInternedScope();
        CInternedScope(const CInternedScope&) = delete;
        CInternedScope& operator=(const CInternedScope&) = delete;

    private:
        CDataCacher& m_cacher;
        CDataCached* m_savedRecord;
        int32_t m_savedType;
        int32_t m_savedId;
    };
    // The record of the innermost scope when it is the one of (type, id) that a lookup through
    // the project would find; null otherwise.
    CDataCached* InternedRecord(int32_t typeCode, int32_t id);

    // Holders of the default records and of the shared records of box content layouts.
    XPtr<CDataCached>& DefaultRecord(int index) { return m_defaultRecords[index]; }
    XPtr<CDataCached>& SharedRecord(int index) { return m_sharedRecords[index]; }
    // Whether every shared record of box content layouts is made, so that a new layout item
    // interns nothing.
    bool HasAllSharedRecords() const;
    // Uses up the id that a new record of the type (next free id) would take, as making one
    // and dropping it unfiled does; false where that making would fail.
    bool UseUpNextRecordId(int32_t typeCode);
    // The maker of the type's new records; null for a type that is not cached or has none.
    CDataCached* (*CreatorOf(int32_t typeCode) const)(CDataUnknown*, int32_t);

    // The application's services from which default records take their values; none in the
    // bare cache.
    virtual XIFHolder* GetHostInterfaceHolder() { return nullptr; }
    // The format id of the file being read, 0 when unknown; records of older formats start
    // some values differently.
    virtual int32_t GetLoadFormatId() const { return 0; }

    // Download notices.
    void SetDownloadSink(IDwnldNotify* sink);
    bool HasPendingDownloads();
    // Takes the finished downloads from the front of the queue, one by one, and hands each to
    // the function while the queue is locked; the function may report back to the cache.
    void TakeFinishedDownloads(const std::function<void(CQvImg*)>& take);
    IQvImgMgr* GetPictureManager() const { return m_pictureManager; }

    // IDwnldNotify
    void OnStarted(CQvImg* picture) override;
    void OnDownloaded(CQvImg* picture, int32_t value) override;
    void OnFailed(CQvImg* picture, int32_t result, const QString& address,
                  const QString& status) override;
    void OnChanged(CQvImg* picture) override;

    // The cache's data object.
    bool AttachChild(CDataUnknown* child) override { return AttachCachedChild(child); }
    void DetachChild(CDataUnknown* child) override { DetachCachedChild(child); }
    bool FindObject(int32_t typeCode, int32_t id, XPtr<CDataUnknown>& out) override;
    void GetObjects(int32_t typeCode, XPtr<XIterator>& out) override;
    using CDataUnknown::FindObject;
    using CDataUnknown::GetObjects;
    void unComplete() override;
    bool HasName() override { return false; }
    void GetDisplayName(QString& out) override { out.clear(); }

protected:
    CDataCacher();
    ~CDataCacher() override;

    // Makes the default records; false when one does not attach.
    bool AttachCache();
    // Makes and attaches the default records (id 0) in their order; false when one that is
    // made does not attach. A type without a default maker installed has none.
    virtual bool MakeDefaultRecords();
    // A record of the type with the id (or the type's next id for -1), not yet attached.
    bool CreateCachedRecord(int32_t typeCode, int32_t id, XPtr<CDataUnknown>* out);

private:
    struct SCachedType {
        SCachedTypeFunctions functions;
        int32_t nextId = 1;
        std::map<int32_t, CDataCached*> records;  // each holds the map's reference
        // Hash index over the records whose hash is known; each hash's ids in id order, so
        // that taking one out and finding the first equal one stay cheap in a crowded hash.
        std::unordered_map<uint64_t, std::set<int32_t>> idsByHash;
        std::unordered_map<int32_t, uint64_t> hashOfId;
        std::unordered_set<int32_t> unhashed;
        // Changes whenever a record is filed, unfiled or changes its value; unique across every
        // cache of the process, so that no memo of another cache or an earlier state matches.
        uint64_t generation = NextGeneration();
        // Records an intern answered that were the first of their hash's ids, with that hash
        // and the generation of the answer. While the generation holds, no id came to or left
        // any hash, so an equal value of that hash is the record's.
        struct SFirstOfHash {
            const CDataCached* record = nullptr;  // compared, not followed, until it matches
            uint64_t hash = 0;
            uint64_t generation = 0;
        };
        static constexpr size_t kFirstOfHashCount = 8;
        std::array<SFirstOfHash, kFirstOfHashCount> firstOfHash{};
        size_t nextFirstOfHash = 0;
        bool Hashing() const { return functions.hashProperty && functions.hashRecord; }
    };

    static uint64_t NextGeneration();

    // The type's entry of m_types; null for a type that is not cached.
    SCachedType* TypeOf(int32_t typeCode) const
    {
        const size_t slot = TypeSlotOf(typeCode);
        return slot == kNoTypeSlot ? nullptr : m_typeSlots[slot];
    }

    // The next id not in use, kNoCachedId when none is left.
    static constexpr int32_t kNoCachedId = -1;
    static int32_t TakeFreeId(SCachedType& type);
    void IndexRecord(SCachedType& type, int32_t id, uint64_t hash);
    void UnindexRecord(SCachedType& type, int32_t id);
    void HashPending(SCachedType& type);
    CDataCached* FindEqual(SCachedType& type, XProperty* property, uint64_t hash);
    // InternValue with the property's hash known (0 for a type without hashing).
    CDataCached* InternHashed(SCachedType& type, XProperty* property, int32_t typeCode,
                              uint64_t hash);
    static void NoteFirstOfHash(SCachedType& type, const CDataCached* record, uint64_t hash);
    void DetachAllOfType(int32_t typeCode);
    void ReleaseDefaultRecords();

    std::map<int32_t, SCachedType> m_types;
    // The entries of m_types by type slot, for the lookups every intern and every filing makes.
    std::array<SCachedType*, kTypeSlotCount> m_typeSlots{};
    XPtr<CDataCached> m_sharedRecords[kSharedRecordCount];
    XPtr<CDataCached> m_defaultRecords[kDefaultRecordCount];
    // The record being interned, which its filing indexes under the property's hash.
    CDataUnknown* m_interning = nullptr;
    // The record the last InternValue answered, filed under (type, id) while it is set.
    CDataCached* m_lastInterned = nullptr;
    int32_t m_lastInternedType = 0;
    int32_t m_lastInternedId = 0;
    // The record of the innermost CInternedScope, filed under (type, id) while it is set.
    CDataCached* m_scopeRecord = nullptr;
    int32_t m_scopeType = 0;
    int32_t m_scopeId = 0;
    // A record that leaves its filing is no longer offered.
    void ForgetOffered(const CDataCached* record);
    uint64_t m_interningHash = 0;

    struct SKeptKey {
        const XProperty* style;
        uint32_t carried;
        const CDataUnknown* holder;
        int32_t typeCode;
        uint32_t fields;
        bool operator==(const SKeptKey&) const = default;
    };
    struct SKeptAnswer {
        CDataCached* record;  // compared and handed out only while the generation holds
        uint64_t generation;
    };
    // A few dozen answers, each asked for several times a box while a large chart is read: an
    // open table of a power-of-two size, found without the division of a node map's buckets.
    class CKeptAnswers {
    public:
        const SKeptAnswer* Find(const SKeptKey& key) const;
        void Put(const SKeptKey& key, const SKeptAnswer& answer);
        bool Empty() const { return m_count == 0; }
        void Clear();

    private:
        struct SSlot {
            SKeptKey key{};
            SKeptAnswer answer{};
            bool used = false;
        };
        static size_t Hash(const SKeptKey& key);
        // The slot of the key, or the free one where it would go.
        size_t SlotOf(const SKeptKey& key) const;
        // At most half full, so that every probe meets a free slot soon.
        std::vector<SSlot> m_slots;
        size_t m_count = 0;
    };
    int m_keptScopes = 0;
    const XProperty* m_keptStyle = nullptr;
    CKeptAnswers m_keptAnswers;

    // Recursive: telling a finished download may report back through OnChanged.
    std::recursive_mutex m_downloadLock;
    IDwnldNotify* m_downloadSink = nullptr;
    std::deque<CQvImg*> m_finishedDownloads;
    IQvImgMgr* m_pictureManager = nullptr;
    IQvStreamMgr* m_pictureStreams = nullptr;
};

}  // namespace ywx
