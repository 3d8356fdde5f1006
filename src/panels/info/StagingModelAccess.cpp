/*
 * Reads the chart model for the staging area and passes commands on to the project that holds it.
 * These are free functions without shared state: each takes plain pointers, accepts null, and
 * reports a failed lookup as an empty pointer, an empty list, zero or false, so calls can be
 * chained without a test at every step. Where a list or pointer is filled through an argument, it
 * is emptied first, so no result of an earlier call survives a failure. The relations between
 * boxes build on StateOf, KindOf and ChildPositions.
 */
#include "panels/info/StagingModelAccess.h"

#include <unordered_set>

#include "core/CProject.h"
#include "entities/XChSubChart.h"
#include "model/CHierarchy.h"
#include "model/XChHierarchy.h"
#include "model/XChPerson.h"
#include "model/XChPosition.h"
#include "model/XChStagingAreaItem.h"
#include "model/XChart.h"
#include "panels/common/XTypedIter.h"
#include "styles/CBranchLayout.h"

namespace ywx::StagingModel {

namespace {

CHierarchy* HierarchyData(XChHierarchy* hierarchy)
{
    return hierarchy ? dynamic_cast<CHierarchy*>(hierarchy) : nullptr;
}

}  // namespace

CProject* ProjectOf(XObj* object)
{
    // Goes from the object to its data object and on to the factory that holds it. A factory that
    // is not a CProject gives null through the dynamic cast.
    CDataUnknown* data = object ? object->AsDataObject() : nullptr;
    CDataFactory* factory = data ? data->GetDataFactory() : nullptr;
    return factory ? dynamic_cast<CProject*>(factory) : nullptr;
}

void Send(CProject* project, XCommand command)
{
    if (project) {
        project->ExecuteCommand(std::move(command));
    }
}

void GetStagingItems(XChHierarchy* hierarchy, XPtr<XIterator>& out)
{
    out.ResetObjectPtr();
    if (CHierarchy* data = HierarchyData(hierarchy)) {
        data->GetStagingAreaItems(out);
    }
}

bool CreateTopItem(XChHierarchy* hierarchy, XPtr<XChStagingAreaItem>& out)
{
    out.ResetObjectPtr();
    CHierarchy* data = HierarchyData(hierarchy);
    if (!data) {
        return false;
    }
    XPtr<CDataUnknown> made;
    data->CreateStagingAreaItem(made);
    // Success is read from the cast: if nothing was made, or the new object is not a staging item,
    // out stays empty and the result is false.
    out = XPtr<XChStagingAreaItem>::Cast(made ? made.Root() : nullptr);
    return static_cast<bool>(out);
}

XPtr<XChart> FirstChart(XChHierarchy* hierarchy)
{
    if (!hierarchy) {
        return {};
    }
    XPtr<XIterator> charts;
    hierarchy->GetCharts(charts);
    XPtr<XChart> first;
    NextAs<XChart>(charts, first);
    return first;
}

bool IsOrphan(XChPerson* person, XChart* chart)
{
    if (!person) {
        return false;
    }
    return person->IsAbsentFrom(chart ? chart->AsDataObject() : nullptr);
}

void LinkedPersons(XChPerson* person, std::vector<XPtr<XChPerson>>& out)
{
    out.clear();
    XPtr<XIterator> sources;
    if (!person || !person->GetLinkSources(sources) || !sources) {
        return;
    }
    XPtr<XChPerson> next;
    XPtr<XObj> object;
    // Ends at the first empty object even if Next reports success. A source that is not a person
    // is skipped, and the reference is dropped before Next fills it again.
    while (sources->Next(object) && object) {
        next = XPtr<XChPerson>::Cast(object.Root());
        object.ResetObjectPtr();
        if (next) {
            out.push_back(std::move(next));
        }
    }
}

int32_t KindOf(XChPosition* position)
{
    return position ? position->GetKindCode() : 0;
}

uint32_t StateOf(XChPosition* position)
{
    return position ? position->GetState(false) : 0;
}

void ChildPositions(XChPosition* position, std::vector<XPtr<XChPosition>>& out)
{
    out.clear();
    if (!position) {
        return;
    }
    int32_t assistants = 0;
    // The call returns the number of listed children and writes the number of assistants to its
    // argument. A negative count is taken as zero.
    const int32_t count = std::max(position->GetChildCount(assistants), 0);
    // A box found in both lists keeps its first place: assistants A, B and children B, C give A,
    // B, C.
    std::unordered_set<XChPosition*> seen;
    for (int32_t i = 0; i < std::max(assistants, 0); ++i) {
        XPtr<XChPosition> child;
        position->GetAssistant(i, &child);
        if (child && seen.insert(child.Get()).second) {
            out.push_back(std::move(child));
        }
    }
    for (int32_t i = 0; i < count; ++i) {
        XPtr<XChPosition> child;
        position->GetChild(i, &child);
        if (child && seen.insert(child.Get()).second) {
            out.push_back(std::move(child));
        }
    }
}

XPtr<XChPosition> OwnerPosition(XChPosition* position)
{
    XPtr<XChPosition> owner;
    if (position) {
        position->GetParent(&owner);
    }
    return owner;
}

XPtr<XChPosition> SubChartTop(XChPosition* position)
{
    XPtr<XChart> chart;
    if (!position || !position->GetChart(&chart) || !chart) {
        return {};
    }
    XPtr<XChSubChart> subChart;
    if (!chart->GetMainSubChart(subChart) || !subChart) {
        return {};
    }
    return XPtr<XChPosition>(subChart->GetTopPosition());
}

XPtr<XChPosition> BranchPosition(XChPosition* position)
{
    XPtr<XChPosition> root;
    if (position) {
        position->GetBranchSubChart(nullptr, &root);
    }
    // A root that is the position itself counts as no continuation, so a caller following branches
    // does not arrive at the box it came from.
    return root.Get() == position ? XPtr<XChPosition>() : root;
}

XPtr<XChPosition> RepresentedPosition(XChPosition* position)
{
    if (!position || (StateOf(position) & kStateStandsFor) == 0) {
        return {};
    }
    return XPtr<XChPosition>(position->GetCombineMaster());
}

XPtr<XChPosition> SharedBranch(XChPosition* position)
{
    // KindOf gives 0 for null, which is not the co-managed kind, so a null position leaves here
    // too.
    if (KindOf(position) != kKindCoManaged) {
        return {};
    }
    XPtr<XChPosition> owner = OwnerPosition(position);
    if (!owner) {
        return {};
    }
    std::vector<XPtr<XChPosition>> children;
    ChildPositions(owner.Get(), children);
    // Goes up to the owner and down again, since the co-box is a sibling. The first one in
    // ChildPositions order wins.
    for (XPtr<XChPosition>& child : children) {
        if (KindOf(child.Get()) == kKindCoBox) {
            return child;
        }
    }
    return {};
}

XPtr<XChPosition> LinkPosition(XChPosition* position)
{
    if (!position || (StateOf(position) & kStateLinked) == 0) {
        return {};
    }
    return XPtr<XChPosition>(position->GetTwinLink());
}

bool BranchLayoutCode(XChPosition* position, int32_t& code)
{
    if (!position) {
        return false;
    }
    // Asks for the style alone. The mask is tested again after the call because it tells whether
    // the position supplied a style; if not, code keeps the caller's value.
    CBranchLayout layout(CBranchLayout::kMaskStyle);
    if (!position->GetBranchStyle(layout, false) ||
        (layout.mask & CBranchLayout::kMaskStyle) == 0) {
        return false;
    }
    code = layout.style;
    return true;
}

XPtr<XChPosition> AddRelatedPosition(XChPosition* position, int32_t relation)
{
    XPtr<XChPosition> made;
    if (position) {
        position->CreateRelative(relation, &made);
    }
    return made;
}

}  // namespace ywx::StagingModel
