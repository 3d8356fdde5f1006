#pragma once

#include <cstdint>

#include "core/XPtr.h"
#include "storage/XSerializerRegistry.h"

namespace ywx {
class XSaveFilter;
class XSerializer;
}  // namespace ywx

namespace QV5 {

// Writes a project as an object-storage XML document: the whole document is built in memory
// and handed to the save filter in one write, only when the walk succeeded.
class CWriter final : public ywx::XDataWriter, public ywx::CObj {
public:
    // The version code of the format.
    static constexpr int32_t kVersionCode = 0x111F2;
    // The largest document handed over in one write.
    static constexpr int64_t kLargestDocument = 0x7FFFFFFF;

    explicit CWriter(ywx::XSaveFilter* filter);
    ~CWriter() override;

    // XDataWriter
    int32_t Start(int32_t /*value*/) override { return 0; }
    // 0, -1 when the walk or an object failed, -5 when the document could not be set up, 103
    // when the document is too large for one write.
    int32_t Write(ywx::CProject& project) override;
    int32_t GetTargetVersion() override { return kVersionCode; }

private:
    ywx::XPtr<ywx::XSaveFilter> m_filter;
};

// The writer factory of the object-storage format: ids 0 and 8 make a writer.
bool CreateObjectStorageWriter(ywx::XSaveFilter& filter, ywx::XPtr<ywx::XDataWriter>& out,
                               int32_t requestedId, ywx::XSerializer& registry);

}  // namespace QV5
