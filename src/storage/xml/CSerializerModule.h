#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "core/XPtr.h"
#include "storage/XSerializer.h"

namespace QVML {

// The XML chart formats as the registry sees them: .qv5, named by id and extension only, and
// .qvml with its recogniser.
class CSerializerModule final : public ywx::XSerializerModule {
public:
    // Leading bytes the recogniser looks at.
    static constexpr int32_t kHeaderSize = 12;
    static constexpr int32_t kQv5Format = 8;
    static constexpr int32_t kQvmlFormat = 4;

    CSerializerModule();
    ~CSerializerModule() override;
    int Count() const override { return static_cast<int>(m_entries.size()); }
    const ywx::SSerializerEntry* Entries() const override { return m_entries.data(); }

private:
    std::array<ywx::SSerializerEntry, 2> m_entries;
};

// Whether the leading bytes start an XML document the reader takes: "<?xml" in ASCII, or in
// UTF-16 after its byte-order mark.
bool LooksLikeXmlChart(const uint8_t* bytes, int count);

// The reader factory of the .qvml entry.
bool CreateChartReader(ywx::XReadFilter& filter, ywx::XPtr<ywx::XDataReader>& out,
                       int32_t requestedId, ywx::XSerializer& registry);

// The module factory that start-up registers.
std::unique_ptr<ywx::XSerializerModule> CreateXmlModule();

}  // namespace QVML
