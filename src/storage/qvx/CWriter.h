#pragma once

#include <cstdint>
#include <memory>

#include "core/XObj.h"
#include "core/XPtr.h"
#include "storage/XSaveBytes.h"
#include "storage/XSerializerRegistry.h"
#include "storage/qvx/RecordStreamWriter.h"

namespace ywx {
class XIterator;
class XSaveFilter;
class XSerializer;
}  // namespace ywx

namespace QVX {

// Writes a project as a project file of one generation: the header records, a small chart that
// older readers can open and, for every generation but the oldest, the project as an embedded
// object stream; then the summary text and the checksum trailer.
class CWriter final : public ywx::CObj, public ywx::XDataWriter {
public:
    CWriter(ywx::XSaveFilter* filter, int32_t formatId);
    ~CWriter() override;

    // Only the oldest generation loses content: the problems come back as save errors.
    bool CheckLosses(ywx::CProject& project, ywx::XPtr<ywx::XIterator>& problems) override;
    // Writes the signature.
    int32_t Start(int32_t value) override;
    // Writes everything after the signature; 0, or 105 when the body or the trailer could not
    // be written.
    int32_t Write(ywx::CProject& project) override;
    int32_t GetTargetVersion() override { return m_version; }

    int32_t FormatId() const { return m_formatId; }
    CRecordStreamWriter& Records() { return m_records; }
    ywx::XSaveFilter* Filter() const { return m_filter.Get(); }

    // The version code of a generation's project id; 0 for an id that is none.
    static int32_t VersionOfFormat(int32_t formatId);

private:
    // The save filter as the sink of the record writer.
    class CFilterSink final : public ywx::XSaveBytes {
    public:
        explicit CFilterSink(ywx::XSaveFilter* filter) : m_filter(filter) {}
        bool Write(int size, const void* data) override;
        bool Close(int) override { return true; }

    private:
        ywx::XSaveFilter* m_filter;
    };

    ywx::XPtr<ywx::XSaveFilter> m_filter;
    CFilterSink m_sink;
    CRecordStreamWriter m_records;
    int32_t m_formatId;
    int32_t m_version;
};

// The writer factory of the project-file rows: 0 asks for generation 25; ids 1 to 29.
bool CreateProjectWriter(ywx::XSaveFilter& filter, ywx::XPtr<ywx::XDataWriter>& out,
                         int32_t requestedId, ywx::XSerializer& registry);

}  // namespace QVX
