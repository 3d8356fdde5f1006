#pragma once

#include <cstdint>
#include <vector>

#include "core/XCommand.h"
#include "core/XIterator.h"
#include "core/XPtr.h"

namespace ywx {

class CProject;
class XChHierarchy;
class XChPerson;
class XChPosition;
class XChStagingAreaItem;
class XChart;

// What the staging area reads of and asks of the model, in one place: the project that holds
// an object, the commands sent to it, the hierarchy's staging items and the chart boxes.
namespace StagingModel {

// Kinds of boxes as the staging area reads them (the link kind of a position).
constexpr int32_t kKindCoBox = 1;
constexpr int32_t kKindCoManaged = 2;
constexpr int32_t kKindAssistant = 3;
constexpr int32_t kKindSubordinate = 4;
constexpr int32_t kKindUnnumbered = 5;
constexpr int32_t kKindGroup = 6;
// State bits: a linked box, and a box that stands for another.
constexpr uint32_t kStateLinked = 0x4;
constexpr uint32_t kStateStandsFor = 0x400000;
// Relations of a new box to an existing one.
constexpr int32_t kRelationAfter = 0;
constexpr int32_t kRelationBefore = 1;
constexpr int32_t kRelationBelow = 2;

// The project that holds the object; null for none.
CProject* ProjectOf(XObj* object);
template <class I>
CProject* ProjectOfInterface(I* object)
{
    return ProjectOf(detail::RootOf(object));
}
// Hands the command to the project; nothing without one.
void Send(CProject* project, XCommand command);

// The hierarchy's top-level staging items, in order; and a new one.
void GetStagingItems(XChHierarchy* hierarchy, XPtr<XIterator>& out);
bool CreateTopItem(XChHierarchy* hierarchy, XPtr<XChStagingAreaItem>& out);
// The hierarchy's first chart; null without one.
XPtr<XChart> FirstChart(XChHierarchy* hierarchy);
// Whether the person is an orphan of the chart (no box of the chart's hierarchy and no staging
// item of it shows the person); with no chart, whether nothing shows the person.
bool IsOrphan(XChPerson* person, XChart* chart);
// The persons linked below the person, in order.
void LinkedPersons(XChPerson* person, std::vector<XPtr<XChPerson>>& out);

int32_t KindOf(XChPosition* position);
uint32_t StateOf(XChPosition* position);
// The boxes right below: assistants first, then the listed children, each once.
void ChildPositions(XChPosition* position, std::vector<XPtr<XChPosition>>& out);
XPtr<XChPosition> OwnerPosition(XChPosition* position);
// The top box of the sub-chart at the top of the position's chart; null when the chart has none.
XPtr<XChPosition> SubChartTop(XChPosition* position);
// Where the position's branch continues (the root of its branch's sub-chart); null for none.
XPtr<XChPosition> BranchPosition(XChPosition* position);
// The box a box that stands for another stands for; null for none.
XPtr<XChPosition> RepresentedPosition(XChPosition* position);
// The co-box whose branch a co-managed box shares; null for other kinds.
XPtr<XChPosition> SharedBranch(XChPosition* position);
// The box a linked box is linked to; null for none.
XPtr<XChPosition> LinkPosition(XChPosition* position);
// The arrangement code of the branch below the position; false when the position gives none.
bool BranchLayoutCode(XChPosition* position, int32_t& code);
// A new box related to the position; null when the position refuses.
XPtr<XChPosition> AddRelatedPosition(XChPosition* position, int32_t relation);

}  // namespace StagingModel

}  // namespace ywx
