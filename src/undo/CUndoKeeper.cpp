/*
 * Turns recorded steps whose records name objects by handle into stored bytes that name them by
 * Unid, and back. In both directions CDoing::ConvertBuffer works through a converter that collects
 * the output and asks an IGetData for each Unid or object. SetStoredData checks and keeps the
 * stored bytes, and GetLiveDoing later builds the live doing from them and holds on to it.
 * Conversions through the keeper's own getter also fill its Unid cache, which FindObject consults
 * before it searches the project. An export gathers its objects in a separate cache, from which
 * its snapshot is written.
 */
#include "undo/CUndoKeeper.h"

#include <cstring>
#include <vector>

#include "core/CDataUnknown.h"
#include "undo/CRecordHandles.h"
#include "undo/ChangeRecordFormat.h"

namespace ywx {

namespace {

constexpr int32_t kHandleSize = 4;

CRecordHandles& Handles()
{
    return CRecordHandles::Instance();
}

// Writes a conversion's records into one block allocated at its upper bound.
class CConverterBase : public CDoing::IBufObjConverter {
public:
    CConverterBase(CUndoKeeper::IGetData& getData, size_t capacity) : m_getData(getData)
    {
        m_out.reserve(capacity);
    }
    void Write(const uint8_t* bytes, size_t length) override
    {
        m_out.insert(m_out.end(), bytes, bytes + length);
    }
    // The bytes written, copied once into an exact block; 0 and nothing when none.
    int32_t GetWritten(std::shared_ptr<CUndoBuf>& out) const
    {
        if (m_out.empty()) {
            out.reset();
            return 0;
        }
        out = std::make_shared<CUndoBuf>(m_out.data(), m_out.size());
        return static_cast<int32_t>(m_out.size());
    }

protected:
    // Held by reference, so the getter must outlive the converter.
    CUndoKeeper::IGetData& m_getData;

private:
    std::vector<uint8_t> m_out;
};

class CPdu2Unid final : public CConverterBase {
public:
    using CConverterBase::CConverterBase;
    // Side 0 is the form read and side 1 the form written: here 4 bytes in and 24 out.
    int32_t GetReferenceSize(int32_t side) override
    {
        return side == 0 ? kHandleSize : side == 1 ? static_cast<int32_t>(kUnidSize) : -1;
    }
    bool ConvertReference(const uint8_t* source, uint8_t* target) override
    {
        // If the handle resolves to no object, the getters in this file write 24 zero bytes and
        // the conversion goes on.
        m_getData.GetUnid(Handles().Resolve(ReadRecordWord(source)), target);
        return true;
    }
};

// Each object found gets a mention of its own while the conversion's bytes wait to become a
// doing, which takes mentions of its own; the converter lets its mentions go at the end.
class CUnid2Pdu final : public CConverterBase {
public:
    using CConverterBase::CConverterBase;
    ~CUnid2Pdu()
    {
        // One release per acquire: an object named three times was pushed three times and is
        // released three times.
        for (uint32_t handle : m_mentions) {
            Handles().Release(handle);
        }
    }
    int32_t GetReferenceSize(int32_t side) override
    {
        return side == 0 ? static_cast<int32_t>(kUnidSize) : side == 1 ? kHandleSize : -1;
    }
    bool ConvertReference(const uint8_t* source, uint8_t* target) override
    {
        // A Unid without an object becomes the null handle; it does not fail the conversion.
        const XPtr<CDataUnknown> object = m_getData.GetObject(ReadUnid(source));
        uint32_t handle = CRecordHandles::kNullHandle;
        if (object) {
            handle = Handles().Acquire(object.Get());
            m_mentions.push_back(handle);
        }
        WriteRecordWord(target, handle);
        return true;
    }

private:
    std::vector<uint32_t> m_mentions;
};

// Lays entries end to end in the map's order, 28 bytes each: three objects give 84 bytes, with the
// second handle at offset 52. An empty cache gives an empty block, not a null pointer.
void WriteSnapshot(const CUndoKeeper::UnidCache& cache, std::shared_ptr<CUndoBuf>& out)
{
    std::vector<uint8_t> bytes(cache.size() * CUndoKeeper::kSnapshotEntrySize);
    uint8_t* at = bytes.data();
    for (const auto& [unid, object] : cache) {
        WriteUnid(unid, at);
        WriteRecordWord(at + kUnidSize, Handles().Find(object.Get()));
        at += CUndoKeeper::kSnapshotEntrySize;
    }
    out = std::make_shared<CUndoBuf>(bytes.data(), bytes.size());
}

// Rewrites a twin position's key as the plain position key with the same id, so that both forms
// compare equal. Other keys stay as they are and answer false.
bool CanonicalTwinKey(SUnid& unid)
{
    if (KeyType(unid.own) != kUnidTwinPosition) {
        return false;
    }
    unid.own = MakeObjectKey(kTypePosition, KeyId(unid.own));
    return true;
}

}  // namespace

// Sends both lookups through the keeper, so that a conversion leaves the objects it met in the
// keeper's cache. Without a keeper it gives zero Unids and no objects.
class CUndoKeeper::CStandardGetData final : public IGetData {
public:
    explicit CStandardGetData(CUndoKeeper* keeper) : m_keeper(keeper) {}
    void GetUnid(CDataUnknown* object, uint8_t* out) override
    {
        if (m_keeper) {
            m_keeper->CacheUnid(object, out);
        } else {
            std::memset(out, 0, kUnidSize);
        }
    }
    XPtr<CDataUnknown> GetObject(const SUnid& unid) override
    {
        return m_keeper ? m_keeper->FindObject(unid, true) : XPtr<CDataUnknown>();
    }

private:
    CUndoKeeper* m_keeper;
};

void CGenerateGetData::GetUnid(CDataUnknown* object, uint8_t* out)
{
    std::memset(out, 0, kUnidSize);
    // The mapper is not asked about a null object. If it answers null, the reference stays zero
    // and the object is left out of the snapshot.
    CDataUnknown* mapped = m_mapper && object ? m_mapper(object) : object;
    if (!mapped) {
        return;
    }
    const SUnid unid = MakeUnid(mapped);
    WriteUnid(unid, out);
    // The first object under a Unid stays when the mapper sends several to the same one, whereas
    // CacheUnid keeps the latest.
    m_cache.try_emplace(unid, mapped);
}

CUndoKeeper::CUndoKeeper(XProject* project) : m_project(project) {}

CUndoKeeper::~CUndoKeeper()
{
    m_cache.clear();
    Reset();
}

// Drops both forms together, because the live one is derived from the stored one. The Unid cache
// is left alone.
void CUndoKeeper::Reset()
{
    m_stored.reset();
    m_live.reset();
}

bool CUndoKeeper::IsSoundStoredData(const uint8_t* bytes, int32_t length)
{
    // The marker is compared as a signed byte: 1 and 0 pass, 0xFF reads as -1 and passes, 2 is
    // refused.
    if (!bytes || length <= 0 || static_cast<int8_t>(bytes[0]) > kStoredMarker) {
        return false;
    }
    std::vector<SRecordView> records;
    // A marker with nothing after it passes, since there is no record to reject; GetLiveDoing then
    // makes no doing from it.
    if (!ListRecordsBackward(bytes + 1, static_cast<size_t>(length - 1), kUnidSize, records)) {
        return false;
    }
    // Callbacks name routines of a running program and never come from outside; kinds this
    // reader does not know could not be replayed.
    for (const SRecordView& record : records) {
        if (record.unknown || record.kind == kRecordCallback) {
            return false;
        }
    }
    return true;
}

bool CUndoKeeper::SetStoredData(const uint8_t* bytes, int32_t length)
{
    // The bytes must not lie in the block the keeper holds, because it may be freed here before
    // they are read.
    Reset();
    if (!IsSoundStoredData(bytes, length)) {
        return false;
    }
    m_stored = std::make_shared<CUndoBuf>(bytes, static_cast<size_t>(length));
    return true;
}

int32_t CUndoKeeper::CopyStoredData(std::shared_ptr<CUndoBuf>& out) const
{
    if (!m_stored || m_stored->GetSize() == 0) {
        return 0;
    }
    out = std::make_shared<CUndoBuf>(m_stored->GetBytes(), m_stored->GetSize());
    return static_cast<int32_t>(m_stored->GetSize());
}

int32_t CUndoKeeper::ExportDoing(std::shared_ptr<CUndoBuf>& stored,
                                 std::shared_ptr<CUndoBuf>& snapshot, const uint8_t* records,
                                 int32_t length, const ObjectMapper& mapper)
{
    if (!records || length <= 0) {
        return -1;
    }
    CGenerateGetData generate(mapper);
    std::shared_ptr<CUndoBuf> converted;
    // The getter passed here replaces the standard one, so an export does not touch the keeper's
    // own cache.
    if (!MakeStoredData(converted, records, length, &generate)) {
        return -1;
    }
    WriteSnapshot(generate.Cache(), snapshot);
    std::vector<uint8_t> bytes;
    bytes.reserve(converted->GetSize() + 1);
    bytes.push_back(static_cast<uint8_t>(kStoredMarker));
    bytes.insert(bytes.end(), converted->GetBytes(), converted->GetBytes() + converted->GetSize());
    stored = std::make_shared<CUndoBuf>(bytes.data(), bytes.size());
    return static_cast<int32_t>(bytes.size());
}

int32_t CUndoKeeper::SaveUnidCache(std::shared_ptr<CUndoBuf>& out) const
{
    if (m_cache.empty()) {
        return -1;
    }
    WriteSnapshot(m_cache, out);
    return static_cast<int32_t>(out->GetSize());
}

bool CUndoKeeper::LoadUnidCache(const uint8_t* entries, int32_t byteCount)
{
    // Cleared before the input is checked, so a call that answers false also leaves the cache
    // empty.
    m_cache.clear();
    if (!entries || byteCount <= 0) {
        return false;
    }
    // The division drops a partial entry at the end: 60 bytes hold two entries of 28, and the last
    // 4 bytes are ignored.
    const size_t count = static_cast<size_t>(byteCount) / kSnapshotEntrySize;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* entry = entries + i * kSnapshotEntrySize;
        const SUnid unid = ReadUnid(entry);
        CDataUnknown* object = Handles().Resolve(ReadRecordWord(entry + kUnidSize));
        if (!object) {
            continue;
        }
        // A handle given up and taken again names another object: the Unid tells.
        SUnid made = MakeUnid(object);
        SUnid given = unid;
        // Compared as they stand first, then in canonical form, so that an object known by its
        // twin position key still matches a plain position key with the same id.
        if (made != given) {
            CanonicalTwinKey(made);
            CanonicalTwinKey(given);
            if (made != given) {
                continue;
            }
        }
        // The key is the Unid as the snapshot gives it, not the canonical copy used for the
        // comparison.
        m_cache.insert_or_assign(unid, XPtr<CDataUnknown>(object));
    }
    return true;
}

std::shared_ptr<CDoing> CUndoKeeper::GetLiveDoing()
{
    // A made doing is reused until Reset. A failed conversion leaves m_live empty, so the next
    // call tries again.
    if (!m_live && m_stored && m_stored->GetSize() > 1 &&
        static_cast<int8_t>(m_stored->GetBytes()[0]) <= kStoredMarker) {
        CStandardGetData getData(this);
        std::shared_ptr<CDoing> made;
        if (MakeLiveDoing(made, m_stored->GetBytes() + 1,
                          static_cast<int32_t>(m_stored->GetSize() - 1), &getData)) {
            m_live = std::move(made);
        }
    }
    return m_live;
}

void CUndoKeeper::ReplayLive(int32_t direction)
{
    // The local pointer keeps the doing alive through the replay even if m_live is reset
    // meanwhile.
    if (const std::shared_ptr<CDoing> live = GetLiveDoing()) {
        live->Replay(direction);
    }
}

bool CUndoKeeper::GetLiveChangedValues(MemberChangeMap& map, uint32_t sides)
{
    const std::shared_ptr<CDoing> live = GetLiveDoing();
    return live && CDoing::GetChangedValues(*live, map, sides);
}

XPtr<CDataUnknown> CUndoKeeper::FindObject(const SUnid& unid, bool resolve)
{
    if (unid.IsNull()) {
        return {};
    }
    // A cached null counts as an answer: a Unid once looked up in vain is not searched for again
    // until the cache is cleared or CacheUnid overwrites the entry.
    auto cached = m_cache.find(unid);
    if (cached != m_cache.end()) {
        return cached->second;
    }
    if (!resolve) {
        return {};
    }
    XPtr<CDataUnknown> found;
    // The shared resolver exists only while MakeLiveDoing runs; at other times one is made for
    // this single Unid.
    if (m_resolver) {
        found = m_resolver->Resolve(unid);
    } else {
        CUnidResolver resolver(m_project);
        found = resolver.Resolve(unid);
    }
    SUnid key = unid;
    CanonicalTwinKey(key);
    m_cache.insert_or_assign(key, found);
    return found;
}

void CUndoKeeper::CacheUnid(CDataUnknown* object, uint8_t* out)
{
    std::memset(out, 0, kUnidSize);
    if (!object) {
        return;
    }
    const SUnid unid = MakeUnid(object);
    WriteUnid(unid, out);
    // Overwrites what was there, including a null that FindObject left for this Unid.
    m_cache.insert_or_assign(unid, XPtr<CDataUnknown>(object));
}

bool CUndoKeeper::MakeLiveDoing(std::shared_ptr<CDoing>& out, const uint8_t* bytes, int32_t length,
                                IGetData* getData)
{
    out.reset();
    CStandardGetData standard(this);
    // One resolver serves the whole conversion, so that a chart's boxes are mapped once.
    m_resolver = std::make_unique<CUnidResolver>(m_project);
    {
        std::shared_ptr<CUndoBuf> pointers;
        // References shrink from 24 to 4 bytes, so the input length bounds the output. The
        // converter must live until the doing is built: its mentions keep the handles in the new
        // bytes valid until the doing has taken its own.
        CUnid2Pdu converter(getData ? *getData : standard,
                            static_cast<size_t>(std::max(length, 0)));
        if (CDoing::ConvertBuffer(converter, bytes, length, CDoing::kBufferStored) &&
            converter.GetWritten(pointers) > 0) {
            auto doing = std::make_shared<CDoing>(pointers->GetBytes(),
                                                  static_cast<int32_t>(pointers->GetSize()));
            // A doing that ends up with an empty buffer counts as a failure, and out stays empty.
            if (doing->GetBufferLength() > 0) {
                out = std::move(doing);
            }
        }
    }
    // Let go on success and failure alike, so that no later lookup uses maps made for this
    // conversion.
    m_resolver.reset();
    return static_cast<bool>(out);
}

bool CUndoKeeper::MakeStoredData(std::shared_ptr<CUndoBuf>& out, const uint8_t* bytes,
                                 int32_t length, IGetData* getData)
{
    CStandardGetData standard(this);
    return ConvertToUnids(bytes, length, out, getData ? *getData : standard) > 0;
}

int32_t CUndoKeeper::ConvertToUnids(const uint8_t* bytes, int32_t length,
                                    std::shared_ptr<CUndoBuf>& out, IGetData& getData)
{
    if (!bytes || length <= 0) {
        return 0;
    }
    // A reference grows from 4 to 24 bytes: six times the input bounds the output.
    CPdu2Unid converter(getData, static_cast<size_t>(length) * 6);
    // On failure out is left untouched. For scale, a record of three words and two references
    // grows from 20 to 60 bytes, well within the 120 reserved.
    if (!CDoing::ConvertBuffer(converter, bytes, length, CDoing::kBufferInMemory)) {
        return 0;
    }
    return converter.GetWritten(out);
}

int32_t CUndoKeeper::ConvertToPointers(const uint8_t* bytes, int32_t length,
                                       std::shared_ptr<CUndoBuf>& out, IGetData& getData)
{
    if (!bytes || length <= 0) {
        return 0;
    }
    // The converter's mentions end when this method returns, so the handles written to out stay
    // valid only while something else mentions them.
    CUnid2Pdu converter(getData, static_cast<size_t>(length));
    if (!CDoing::ConvertBuffer(converter, bytes, length, CDoing::kBufferStored)) {
        return 0;
    }
    return converter.GetWritten(out);
}

}  // namespace ywx
