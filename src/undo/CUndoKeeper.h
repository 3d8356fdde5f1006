#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "core/XPtr.h"
#include "undo/CDoing.h"
#include "undo/CUndoBuf.h"
#include "undo/Unid.h"

namespace ywx {

class CDataUnknown;
class XProject;

// Keeps one recorded step in two forms: the stored form, in which every object reference is a
// Unid (so that it can be saved with the project and read back), and the live form, a doing
// whose records name objects by record handle. The live form is made from the stored one on
// first need. Objects met on the way are kept under their Unids.
//
// Stored form: a marker byte (at most 1), then the change records with 24-byte Unids in place
// of the 4-byte handles, every record 20 bytes longer per reference, in reverse order of
// recording.
class CUndoKeeper {
public:
    // Gives the Unid of an object and the object of a Unid during a conversion.
    class IGetData {
    public:
        virtual ~IGetData() = default;
        virtual void GetUnid(CDataUnknown* object, uint8_t* out) = 0;
        virtual XPtr<CDataUnknown> GetObject(const SUnid& unid) = 0;
    };
    // Maps an object to the one whose Unid stands for it in an export.
    using ObjectMapper = std::function<CDataUnknown*(CDataUnknown*)>;
    using UnidCache = std::map<SUnid, XPtr<CDataUnknown>>;

    // Bytes of one snapshot entry: the Unid and the object's record handle.
    static constexpr size_t kSnapshotEntrySize = kUnidSize + 4;
    // The marker byte of the stored form this keeper writes.
    static constexpr int8_t kStoredMarker = 1;

    explicit CUndoKeeper(XProject* project);
    ~CUndoKeeper();
    CUndoKeeper(const CUndoKeeper&) = delete;
    CUndoKeeper& operator=(const CUndoKeeper&) = delete;

    void Reset();
    // Takes a copy of stored bytes after checking them whole: the marker, every record's kind,
    // length and Unids. False, with the keeper empty, for anything else.
    bool SetStoredData(const uint8_t* bytes, int32_t length);
    // A copy of the stored data into out; its byte count (0, out untouched, when empty).
    int32_t CopyStoredData(std::shared_ptr<CUndoBuf>& out) const;
    const std::shared_ptr<CUndoBuf>& GetStoredData() const { return m_stored; }

    // Turns records held in memory into stored form (marker included) and the snapshot of the
    // objects they name; the stored length, or -1 when nothing came out.
    int32_t ExportDoing(std::shared_ptr<CUndoBuf>& stored, std::shared_ptr<CUndoBuf>& snapshot,
                        const uint8_t* records, int32_t length,
                        const ObjectMapper& mapper = nullptr);

    // The cache as snapshot entries in Unid order; its byte count, or -1 when it is empty.
    int32_t SaveUnidCache(std::shared_ptr<CUndoBuf>& out) const;
    // Replaces the cache by the whole entries of a snapshot. An entry whose handle no longer
    // names the object it was made for is passed over. False without entries.
    bool LoadUnidCache(const uint8_t* entries, int32_t byteCount);
    void ClearUnidCache() { m_cache.clear(); }
    const UnidCache& GetUnidCache() const { return m_cache; }

    // The live form, made on first need; empty without stored data or when it does not convert.
    std::shared_ptr<CDoing> GetLiveDoing();
    void ReplayLive(int32_t direction);
    bool GetLiveChangedValues(MemberChangeMap& map, uint32_t sides);

    // The object of a Unid: from the cache, or else (when allowed) found in the project and
    // cached, also when nothing is found.
    XPtr<CDataUnknown> FindObject(const SUnid& unid, bool resolve);
    // The Unid of an object into out (24 bytes), remembered in the cache.
    void CacheUnid(CDataUnknown* object, uint8_t* out);

    bool MakeLiveDoing(std::shared_ptr<CDoing>& out, const uint8_t* bytes, int32_t length,
                       IGetData* getData = nullptr);
    bool MakeStoredData(std::shared_ptr<CUndoBuf>& out, const uint8_t* bytes, int32_t length,
                        IGetData* getData = nullptr);
    static int32_t ConvertToUnids(const uint8_t* bytes, int32_t length,
                                  std::shared_ptr<CUndoBuf>& out, IGetData& getData);
    static int32_t ConvertToPointers(const uint8_t* bytes, int32_t length,
                                     std::shared_ptr<CUndoBuf>& out, IGetData& getData);

    // Whether bytes are a whole stored step: marker at most 1, then records of the known kinds
    // that fit the bytes, with whole Unids.
    static bool IsSoundStoredData(const uint8_t* bytes, int32_t length);

private:
    class CStandardGetData;

    XProject* m_project;
    std::shared_ptr<CUndoBuf> m_stored;
    std::shared_ptr<CDoing> m_live;
    UnidCache m_cache;
    // The resolver of the conversion under way; it keeps its maps for that one conversion.
    std::unique_ptr<CUnidResolver> m_resolver;
};

// Gathers the Unids of the objects an export names, through an optional mapper.
class CGenerateGetData final : public CUndoKeeper::IGetData {
public:
    explicit CGenerateGetData(CUndoKeeper::ObjectMapper mapper = nullptr)
        : m_mapper(std::move(mapper))
    {
    }
    void GetUnid(CDataUnknown* object, uint8_t* out) override;
    XPtr<CDataUnknown> GetObject(const SUnid&) override { return {}; }
    const CUndoKeeper::UnidCache& Cache() const { return m_cache; }

private:
    CUndoKeeper::ObjectMapper m_mapper;
    CUndoKeeper::UnidCache m_cache;
};

}  // namespace ywx
