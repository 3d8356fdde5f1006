#pragma once

#include <QByteArray>
#include <cstdint>

#include "core/XObj.h"
#include "core/XPtr.h"
#include "storage/XSerializerRegistry.h"

namespace ywx {
class CProject;
class XIterator;
class XSaveFilter;
class XSerializer;
}  // namespace ywx

namespace QV4 {

// Result of a save whose chart document could not be built.
constexpr int32_t kResultChartNotBuilt = 153;
// What a chart document records as the version of its project.
constexpr int32_t kChartDocumentVersion = 0x100F2;

// Writes a project as a chart document: the first chart of the first scenario, with its people,
// field definitions, titles, aux lines, free objects, parameters and de-duplicated styles.
class CWriter final : public ywx::CObj, public ywx::XDataWriter {
public:
    explicit CWriter(ywx::XSaveFilter* filter);
    ~CWriter() override;

    // A project without a main chart, and drawings bound to the page, come back as save errors.
    bool CheckLosses(ywx::CProject& project, ywx::XPtr<ywx::XIterator>& problems) override;
    // Nothing is begun before the document is whole.
    int32_t Start(int32_t value) override;
    // Builds the document and hands its bytes to the sink in one write: 0, 153 when it could not
    // be built, 103 when it came out empty or too large, 105 when the sink refused the bytes.
    int32_t Write(ywx::CProject& project) override;
    int32_t GetTargetVersion() override { return kChartDocumentVersion; }

private:
    ywx::XPtr<ywx::XSaveFilter> m_filter;
};

// The chart document of the project as bytes: 0, 153 or 103 as Write answers them.
int32_t BuildChartDocument(ywx::CProject& project, QByteArray& out);

// The writer factory of the .qvml entry (ids 0 and 4).
bool CreateChartWriter(ywx::XSaveFilter& filter, ywx::XPtr<ywx::XDataWriter>& out,
                       int32_t requestedId, ywx::XSerializer& registry);

}  // namespace QV4
