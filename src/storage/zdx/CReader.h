#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/XPtr.h"
#include "platform/io/SecretBytes.h"
#include "storage/XSerializerRegistry.h"
#include "storage/zdx/CLoadStorage.h"

namespace ywx {
class XBacking;
class XReadFilter;
class XSerializer;
struct CChartFileInfo;
}  // namespace ywx

namespace ZD5 {

// Result of a read that ended with an exception (a property setter's, for instance).
inline constexpr int32_t kReadException = 121;

// Reads an object stream, plain or packed, into a project: each record becomes a call on the
// load storage it is built on. The plain form is read from the source as the records need its
// bytes; the packed form's payload is read whole first, deciphered and expanded.
class CReader : public ywx::XDataReader, public CLoadStorage {
public:
    // Without a filter the reader reads what SetInput gives it.
    explicit CReader(ywx::XReadFilter* filter);
    ~CReader() override;

    // XDataReader
    int32_t Read(ywx::CProject& project) override;
    int32_t GetFileInfo(ywx::CChartFileInfo& info) override;

    // Reads records up to the end of the outermost object: 0, 11 when the load was asked to
    // stop, 180 for a damaged record, or the storage's error.
    int32_t ReadRecords();

protected:
    // Reads from bytes in memory instead of the filter.
    void SetInput(std::vector<uint8_t> bytes);

private:
    enum class EHeader { kPlain, kPacked, kDamaged };

    // Reads the packed header after its signature and the payload behind it; 0 or a result code.
    int32_t ReadPacked(ywx::CChartFileInfo& info, bool forInfoOnly);
    int32_t ReadHeaderFields(ywx::CChartFileInfo& info, bool keepKeyText);
    int32_t OpenPayload(ywx::CProject& project, int32_t kind, std::vector<uint8_t>& payload);
    bool ReadFilterBytes(void* out, size_t count);
    bool ReadFilterInt(int32_t& value);
    // Reads up to count bytes from the filter, growing out only as they arrive.
    bool ReadFilterInto(std::vector<uint8_t>& out, size_t count);

    // The next count bytes of the records, or null when the data ends first.
    const uint8_t* ReadBytes(size_t count);
    bool ReadPackedInt(int32_t& value);
    int32_t ReadProperty(int32_t propertyId);

    ywx::XPtr<ywx::XReadFilter> m_filter;
    // The records: the whole payload of a packed stream, or the bytes of a plain one read so
    // far, from m_position to m_end.
    std::vector<uint8_t> m_data;
    size_t m_position = 0;
    size_t m_end = 0;
    bool m_refills = false;
    // Values handed to the storage are copied here first, so that the setters read them aligned.
    std::vector<uint64_t> m_scratch;
    std::vector<char16_t> m_units;
    uint32_t m_protection = 0;
    // The key text of a stream protected by an access list, as the header gives its bytes.
    qvplatform::CSecretBytes m_keyText;
    ywx::XBacking* m_backing = nullptr;
};

// Reads one object's content from bytes in memory into a given object.
class CObjectReader : public CReader {
public:
    class CObjSerializer;

    CObjectReader(ywx::CDataUnknown* object, ywx::CProject* project);

    // 0 or the reader's result.
    int32_t ReadFrom(const uint8_t* bytes, int32_t count);
};

// The reader factory of the object-stream rows.
bool CreateObjectStreamReader(ywx::XReadFilter& filter, ywx::XPtr<ywx::XDataReader>& out,
                              int32_t requestedId, ywx::XSerializer& registry);

// The key text of an access list from its stored bytes: UTF-16 after FF FE, else ANSI text.
QString KeyTextFromBytes(const std::vector<uint8_t>& bytes);

}  // namespace ZD5
