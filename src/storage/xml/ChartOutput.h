#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "core/XPtr.h"
#include "entities/XChScenario.h"
#include "entities/XChSubChart.h"
#include "model/XChart.h"
#include "storage/xml/infos/CXmlWriteContext.h"

namespace ywx {
class CPosition;
class CProject;
}  // namespace ywx
namespace ywxl6 {
class ILSBoxLayout;
}

// The section writers of a saved chart document. Each answers false when its section could not
// be written, which fails the save.
namespace QV4 {

// The chart a chart document holds: the project's first scenario, its first chart and that
// chart's top sub-chart.
struct SWrittenChart {
    ywx::XPtr<ywx::XChScenario> scenario;
    ywx::XPtr<ywx::XChart> chart;
    ywx::XPtr<ywx::XChSubChart> top;
};
// False when the project lacks any of the three.
bool FindWrittenChart(ywx::CProject* project, SWrittenChart& out);

// The box layout that a position's box layout style names; null for none.
ywx::XPtr<ywxl6::ILSBoxLayout> BoxLayoutOf(ywx::CPosition& position);

// Per box layout, the fields whose items show their label; a layout is looked at once for the
// whole save.
class CLabelFields {
public:
    bool ShowsLabel(ywxl6::ILSBoxLayout* layout, int32_t fieldId);

private:
    std::unordered_map<const ywxl6::ILSBoxLayout*, std::unordered_set<int32_t>> m_layouts;
};

// The person of a position as the "people" section holds it, with its field values; number is
// the record number the position is about to take.
bool WritePerson(CXmlWriteContext& writer, ywx::CPosition& position, int32_t number,
                 CLabelFields& labels);

// The "company" element with every group and position of the written chart.
bool WriteHierarchy(CXmlWriteContext& writer);

// The "parameters" section, placed as the chart's first section.
bool WriteParameters(CXmlWriteContext& writer);
// The six page titles into "titles".
bool WriteTitles(CXmlWriteContext& writer);
// "auxLines" and "freeObjects" inside "hierarchy".
bool WriteAuxLines(CXmlWriteContext& writer);
bool WriteFreeObjects(CXmlWriteContext& writer);

// The text of parameter lines with backslash, line feed, carriage return, tab and space
// escaped; false, with nothing made, when the text already holds one of the escapes, which
// would not read back as it was.
bool EscapeParameterLines(const QString& text, QString& out, bool& escaped);

// Builds the whole document of the project into the writer; false when a section failed.
bool FillChartDocument(CXmlWriteContext& writer);

}  // namespace QV4
