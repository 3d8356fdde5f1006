#pragma once

#include <cstddef>
#include <cstdint>

#include "core/XPtr.h"
#include "storage/XSerializerRegistry.h"

namespace ywx {
class XSaveBytes;
class XSaveFilter;
class XSerializer;
}  // namespace ywx

namespace ZD5 {

// Writes a project as a packed object stream: the records are built in memory, compressed and,
// for a protected project, enciphered, then written behind the header to the save filter.
// Without a save filter it writes bare records into a payload sink its user gives it.
class CWriter : public ywx::XDataWriter, public ywx::CObj {
public:
    class CObjSerializer;

    CWriter(ywx::XSaveFilter* filter, int32_t formatId);
    ~CWriter() override;

    // XDataWriter
    int32_t Start(int32_t /*value*/) override { return 0; }
    int32_t Write(ywx::CProject& project) override;
    int32_t GetTargetVersion() override { return m_version; }

    // To the payload sink while one is set, else to the save filter.
    bool WriteBytes(const void* bytes, size_t count);
    void SetPayloadSink(ywx::XSaveBytes* sink) { m_payload = sink; }
    int32_t GetFormatId() const { return m_formatId; }

private:
    ywx::XPtr<ywx::XSaveFilter> m_filter;
    ywx::XSaveBytes* m_payload = nullptr;
    int32_t m_formatId;
    int32_t m_version;
};

// The writer factory of the object-stream rows: 0 asks for the newest format.
bool CreateObjectStreamWriter(ywx::XSaveFilter& filter, ywx::XPtr<ywx::XDataWriter>& out,
                              int32_t requestedId, ywx::XSerializer& registry);

}  // namespace ZD5
