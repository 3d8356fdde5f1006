#pragma once

#include <cstdint>

#include "core/XObj.h"
#include "storage/XSerializer.h"
#include "storage/XSerializerRegistry.h"

namespace QVS {

// A template file is a project file of a template project: its reader and writer wrap those of
// the project format.
class CReader final : public ywx::CObj, public ywx::XDataReader {
public:
    explicit CReader(ywx::XDataReader* inner) : m_inner(inner) {}

    int32_t Configure(int32_t value) override;
    // The file must turn out to be a template; otherwise 106.
    int32_t Read(ywx::CProject& project) override;
    int32_t GetFileInfo(ywx::CChartFileInfo& info) override;

private:
    ywx::XPtr<ywx::XDataReader> m_inner;
};

class CWriter final : public ywx::CObj, public ywx::XDataWriter {
public:
    explicit CWriter(ywx::XDataWriter* inner) : m_inner(inner) {}

    // Templates are never checked: the default answers nothing lost.
    int32_t Start(int32_t value) override;
    int32_t Write(ywx::CProject& project) override;
    int32_t GetTargetVersion() override;

private:
    ywx::XPtr<ywx::XDataWriter> m_inner;
};

// Takes a file only when asked by the template extension or a template id (never by -1), and
// only when a project reader takes it.
bool CreateTemplateReader(ywx::XReadFilter& filter, ywx::XPtr<ywx::XDataReader>& out,
                          int32_t requestedId, ywx::XSerializer& registry);
// Takes a save of a template project in a template id of generation 1 or later (0 means 18),
// written by the project writer of the id below it.
bool CreateTemplateWriter(ywx::XSaveFilter& filter, ywx::XPtr<ywx::XDataWriter>& out,
                          int32_t requestedId, ywx::XSerializer& registry);

}  // namespace QVS
