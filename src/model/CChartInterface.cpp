/*
 * Gives XChart its default answers, for an object that has none of the things asked for. The
 * methods read no state and only reset or replace their out pointer, so they can be called in any
 * order. Lookups for an id return -1 and those with a yes or no return false, both with the
 * pointer cleared, while requests for a list hand out a substitute iterator instead of null.
 */
#include "definitions/XChBoxDesign.h"
#include "definitions/XChClamping.h"
#include "definitions/XChExpGroup.h"
#include "definitions/XChIndex.h"
#include "entities/XChAuxLine.h"
#include "entities/XChScenario.h"
#include "entities/XChSubChart.h"
#include "model/XChHierarchy.h"
#include "model/XChPosition.h"
#include "model/XChart.h"
#include "reports/XChProfile.h"
#include "reports/XChReport.h"
#include "reports/XChSummary.h"

namespace ywx {

// What an object that is no full chart answers: nothing.

namespace {
// Clears the pointer before answering, so an object left there by an earlier call cannot be taken
// for the result.
template <class T>
int32_t NoId(XPtr<T>& out)
{
    out.ResetObjectPtr();
    return -1;
}
template <class T>
bool NotFound(XPtr<T>& out)
{
    out.ResetObjectPtr();
    return false;
}
// Unlike the other helpers, this one leaves an object in the pointer, so a caller that loops
// without looking at the return value still has an iterator to call.
bool EmptyIterator(XPtr<XIterator>& out)
{
    out = XPtr<XIterator>(new CFakeIterator);
    return false;
}
}  // namespace

int32_t XChart::GetHierarchy(XPtr<XChHierarchy>& out)
{
    return NoId(out);
}
int32_t XChart::GetScenario(XPtr<XChScenario>& out)
{
    return NoId(out);
}
// The false from the helper is dropped here, so the caller has just the iterator to go by.
void XChart::GetLevelDesigns(XPtr<XIterator>& out)
{
    EmptyIterator(out);
}
bool XChart::GetLevelDesign(int32_t, XPtr<XChBoxDesign>& out)
{
    return NotFound(out);
}
void XChart::CreateClampingItem(XObj*, XPtr<XChBoxDesign>& out)
{
    out.ResetObjectPtr();
}
int32_t XChart::GetClamping(XPtr<XChClamping>& out)
{
    return NoId(out);
}
bool XChart::GetSubCharts(XPtr<XIterator>& out)
{
    return EmptyIterator(out);
}
bool XChart::FindSubChart(int32_t, XPtr<XChSubChart>& out)
{
    return NotFound(out);
}
bool XChart::GetMainSubChart(XPtr<XChSubChart>& out)
{
    return NotFound(out);
}
bool XChart::GetShownSubCharts(XPtr<XIterator>& out)
{
    return EmptyIterator(out);
}
bool XChart::FindShownSubChart(int32_t, XPtr<XChSubChart>& out)
{
    return NotFound(out);
}
bool XChart::GetFirstShownSubChart(XPtr<XChSubChart>& out)
{
    return NotFound(out);
}
bool XChart::BeginRefGroupPass(XPtr<XChPosition>& root)
{
    root.ResetObjectPtr();
    return false;
}

int32_t XChart::GetRefGroup(XPtr<XChExpGroup>& out)
{
    return NoId(out);
}
int32_t XChart::GetProfile(XPtr<XChProfile>& out)
{
    return NoId(out);
}
int32_t XChart::GetReport(XPtr<XChReport>& out)
{
    return NoId(out);
}
int32_t XChart::GetIndex(XPtr<XChIndex>& out)
{
    return NoId(out);
}
int32_t XChart::GetSummary(XPtr<XChSummary>& out)
{
    return NoId(out);
}
bool XChart::GetFreeDrawings(XPtr<XIterator>& out)
{
    return EmptyIterator(out);
}
bool XChart::GetAnchoredDrawings(XPtr<XIterator>& out)
{
    return EmptyIterator(out);
}
bool XChart::GetAuxLines(XPtr<XIterator>& out)
{
    return EmptyIterator(out);
}
bool XChart::CreateHierarchyAuxLine(XPtr<XChAuxLine>& out)
{
    return NotFound(out);
}

}  // namespace ywx
