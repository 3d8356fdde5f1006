/*
 * Reads the auxiliary lines of a chart document into the root sub-chart's chart. For each line
 * element the style and both ends are gathered first, the ends by looking up position records in
 * the context's table; only then is a line created and given its auxiliary style and, if one is
 * found, its line style. The position and line tables therefore have to be filled before
 * ReadAuxLines runs.
 */
#include <QString>
#include <array>

#include "entities/XChAuxLine.h"
#include "entities/XChSubChart.h"
#include "model/XChart.h"
#include "storage/FileResult.h"
#include "storage/xml/CLin.h"
#include "storage/xml/CPos.h"
#include "storage/xml/ChartContent.h"
#include "storage/xml/ContentSupport.h"
#include "storage/xml/InfoAccess.h"
#include "styles/CAuxLineStyle.h"

namespace QVML {

namespace {

using Node = CXmlReadContext::Node;
using LineStyle = ywx::XPropAuto<ywx::CPropT<ywx::CAuxLineStyle, ywx::kPropAuxLineStyle>>;

constexpr uint8_t kEdgeByteMask = 0xFF;

// The end a position element gives a line: false when the id names no position of the
// hierarchy. A box without a record (a group, or one never built) leaves the end unset.
bool ReadEnd(CXmlReadContext& context, Node node, std::string_view path, ywx::XPtr<ywx::XObj>& end)
{
    QString id;
    context.ReadAttr(node, path, id);
    const auto* record = LookupInfo<QV4::CPos>(context.Table(kTablePositions), id, false);
    if (!record) {
        return false;
    }
    // A record without a model still counts as found: end stays as it was and the result is true,
    // so the line is kept.
    if (record->model) {
        if (ywx::CDataUnknown* backbone = record->model->GetRecordObject()) {
            end = ywx::XPtr<ywx::XObj>(static_cast<ywx::XObj*>(backbone));
        }
    }
    return true;
}

void ReadAuxLine(CXmlReadContext& context, ywx::XChart& chart, Node node)
{
    LineStyle style(0);
    // Marks the whole style as set, so that fields the element leaves out are posted too, with the
    // values they have here.
    style.mask = ywx::CAuxLineStyle::kAllFieldsMask;
    std::array<double, 3> displacement{};
    context.ReadNumber(node, "qvml:auxDisplacement/@d1", displacement[0]);
    context.ReadNumber(node, "qvml:auxDisplacement/@d2", displacement[1]);
    context.ReadNumber(node, "qvml:auxDisplacement/@d3", displacement[2]);
    style.auxDisplacement.SetDoubleArray(static_cast<int32_t>(displacement.size()),
                                         displacement.data());
    int32_t edge = 0;
    context.ReadInt(node, "@edgeOne", edge);
    // Only the low byte is kept: 258 becomes 2, and -1 becomes 255.
    style.edgeOne = static_cast<uint8_t>(edge & kEdgeByteMask);
    // Set back to 0 so that the first edge's value can't carry over to the second.
    edge = 0;
    context.ReadInt(node, "@edgeTwo", edge);
    style.edgeTwo = static_cast<uint8_t>(edge & kEdgeByteMask);
    // Checked before the line is created, so an unknown position leaves no half-made line in the
    // chart. When the first end fails, the second isn't looked up.
    if (!ReadEnd(context, node, "@positionOne", style.positionOne) ||
        !ReadEnd(context, node, "@positionTwo", style.positionTwo)) {
        return;
    }
    ywx::XPtr<ywx::XChAuxLine> line;
    if (!chart.CreateHierarchyAuxLine(line) || !line) {
        return;
    }
    PostStyle(context, line.Root(), &style);
    QString lineRef;
    context.ReadAttr(node, "@lineInfoRef", lineRef);
    // The line style is optional: a reference that finds no record leaves the new line with its
    // auxiliary style alone.
    if (auto* lineStyle = LookupInfo<QV4::CLin>(context.Table(kTableLines), lineRef, false)) {
        PostStyle(context, line.Root(), lineStyle);
    }
}

}  // namespace

// The answer is kFileOk in each case: without a root sub-chart or chart there is nowhere to put
// lines, and a line that can't be read doesn't fail the document.
int32_t ReadAuxLines(CXmlReadContext& context)
{
    ywx::XPtr<ywx::XChart> chart;
    ywx::XChSubChart* subChart = context.RootSubChart();
    if (!subChart || !subChart->GetChart(&chart) || !chart) {
        return ywx::kFileOk;
    }
    context.ForEachNode(CXmlReadContext::kNoNode,
                        "/qvml:chart/qvml:hierarchy/qvml:auxLines/qvml:auxLine", [&](Node node) {
                            // Made anew for each element before it is read and asked afterwards,
                            // so that a line left out is reported with its own node while the loop
                            // goes on to the next.
                            CRefusalWatch watch(context);
                            ReadAuxLine(context, *chart, node);
                            watch.LeftOut(node, QStringLiteral("An auxiliary line"));
                        });
    return ywx::kFileOk;
}

}  // namespace QVML
