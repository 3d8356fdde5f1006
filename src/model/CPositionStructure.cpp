/*
 * Creates relatives, assistant groups and sub-charts for a position, and finds the sub-chart on
 * which its branch goes on. The creating methods first ask whether the chart allows the step, then
 * let the hierarchy or the data factory make the edit inside a CDoingScope, and report whether an
 * object came of it. Lookups first follow co-managed, combined and twin links to the position that
 * stands for the branch. The hierarchy is reached through the chart object, so a position without
 * one can create nothing.
 */
#include "core/ExactCast.h"
#include "core/XProject.h"
#include "entities/XChSubChart.h"
#include "model/CHierarchy.h"
#include "model/CPosition.h"
#include "model/ModelSupport.h"
#include "model/XChHierarchy.h"
#include "model/XChart.h"

namespace ywx {

namespace {

// Relatives a position can create.
enum ERelative : int32_t {
    kRelativeAfter = 0,
    kRelativeBefore = 1,
    kRelativeSubordinate = 2,
    kRelativeGroupMember = 3,
    // CreateRelative serves this in the default case of its switch, so any other kind that
    // CanCreateRelative lets through would make a manager too.
    kRelativeManager = 4,
};

// The way leads through the adaptor base, and a null position stays null.
XChPosition* AsPosition(CPosition* position)
{
    return static_cast<detail::CPositionChAdaptor*>(position);
}

// The output is overwritten on failure as well, so a caller never keeps an older position in it. A
// null output is allowed when only the answer matters.
bool Answer(const XPtr<XChPosition>& made, XPtr<XChPosition>* out)
{
    if (out) {
        *out = made;
    }
    return !made.IsNull();
}

}  // namespace

XChHierarchy* CPosition::Hierarchy()
{
    CDataUnknown* owner = m_chartObject ? m_chartObject->GetOwner() : nullptr;
    return CastVia<CHierarchy, XChHierarchy>(owner);
}

// Prefers the root that the sub-chart names itself. Where that is missing or not a CPosition, the
// first position among the sub-chart's data objects stands in for it.
CPosition* CPosition::RootOfSubChart(XObj* subChart)
{
    if (auto* typed = dynamic_cast<XChSubChart*>(subChart)) {
        if (auto* root = dynamic_cast<CPosition*>(typed->GetRootPosition())) {
            return root;
        }
    }
    CDataUnknown* data = subChart ? subChart->AsDataObject() : nullptr;
    if (!data) {
        return nullptr;
    }
    XPtr<XIterator> positions;
    data->GetObjects(kTypePosition, &positions);
    XPtr<XObj> first;
    if (positions && positions->Reset() && positions->Next(first)) {
        return dynamic_cast<CPosition*>(first.Get());
    }
    return nullptr;
}

bool CPosition::CreateRelative(int32_t kind, XPtr<XChPosition>* out)
{
    if (!CanCreateRelative(static_cast<uint32_t>(kind))) {
        XPtr<XObj> subChart;
        XPtr<XChPosition> root;
        // A refused subordinate can still go below the root of the sub-chart that carries the
        // branch. The comparison with this position stops the call from recursing on itself
        // without end; other kinds of relative fail at once.
        if (kind == kRelativeSubordinate && GetBranchSubChart(&subChart, &root) && root &&
            root.Get() != AsPosition(this)) {
            return root->CreateRelative(kind, out);
        }
        return Answer(nullptr, out);
    }
    XChHierarchy* hierarchy = Hierarchy();
    if (!hierarchy) {
        return Answer(nullptr, out);
    }
    // The scope opens only after all checks have passed and covers both the insertion and the
    // level defaults.
    CDoingScope doing(GetDataFactory());
    XPtr<XChPosition> made;
    switch (kind) {
        case kRelativeAfter:
        case kRelativeBefore:
            hierarchy->InsertPositionBeside(&made, AsPosition(this), kind == kRelativeBefore,
                                            kNextFreeId);
            break;
        case kRelativeSubordinate:
            hierarchy->InsertSubordinate(&made, AsPosition(this), kNextFreeId);
            break;
        case kRelativeGroupMember:
            hierarchy->InsertGroupMember(&made, AsPosition(this), kNextFreeId);
            break;
        default:
            hierarchy->InsertManager(&made, AsPosition(this), kNextFreeId);
            break;
    }
    if (made) {
        hierarchy->ApplyLevelDefaults(made.Get(), nullptr);
    }
    return Answer(made, out);
}

bool CPosition::CreateSubChart(XPtr<XObj>* out, bool /*flag*/)
{
    if (out) {
        // Clearing first means that each early return below leaves the caller with an empty
        // result.
        out->ResetObjectPtr();
    }
    CDataFactory* factory = GetDataFactory();
    if (!factory || !m_chartObject || !CanBreakIntoSubChart(false)) {
        return false;
    }
    CPosition* source = GetEffectivePosition();
    // The branch of a co-managed position belongs to its owner's co-box, so the sub-chart is made
    // for the co-box. It gets the id of that source position, the same key by which
    // GetBranchSubChartSpanning looks a sub-chart up.
    if (source->m_linkKind == kLinkCoManaged && source->GetOwnerPosition() &&
        source->GetOwnerPosition()->m_coBox) {
        source = source->GetOwnerPosition()->m_coBox.Get();
    }
    CDoingScope doing(factory);
    CDataUnknown* made =
        factory->CreateObject(m_chartObject, kTypeSubChart, source->GetId(), nullptr);
    if (out && made) {
        *out = XPtr<XObj>(static_cast<XObj*>(made));
    }
    return made != nullptr;
}

// With existing set, a group already there is returned and a new one is made only when there is
// none. Without it, a group and a child are made on each call. Permission is asked of this
// position, although the work is done on the effective one or its owner's co-box.
bool CPosition::GetOrCreateAssistantGroup(XPtr<XChPosition>* out, bool existing)
{
    const bool allowed =
        IsCoBox() ? ChartCountsAllBoxes() : CanCreateRelative(kRelativeSubordinate);
    CPosition* target = GetEffectivePosition();
    if (target->m_linkKind == kLinkCoManaged) {
        CPosition* owner = target->GetOwnerPosition();
        target = owner ? owner->m_coBox.Get() : nullptr;
    }
    if (!allowed || !target) {
        return Answer(nullptr, out);
    }
    if (existing && target->m_assistantGroup) {
        return Answer(XPtr<XChPosition>(AsPosition(target->m_assistantGroup)), out);
    }
    XChHierarchy* hierarchy = Hierarchy();
    if (!hierarchy) {
        return Answer(nullptr, out);
    }
    CDoingScope doing(GetDataFactory());
    XPtr<XChPosition> made;
    if (existing) {
        hierarchy->CreateGroupPositions(&made, AsPosition(target), kNextFreeId);
    } else {
        hierarchy->CreateGroupAndChild(&made, AsPosition(target), kNextFreeId);
    }
    return Answer(made, out);
}

bool CPosition::InsertSubordinate(XPtr<XChPosition>* out, int32_t id, bool place)
{
    const bool allowed =
        IsGroup() ? ChartCountsAllBoxes() : CanCreateRelative(kRelativeSubordinate);
    XChHierarchy* hierarchy = Hierarchy();
    if (!allowed || !hierarchy) {
        return Answer(nullptr, out);
    }
    // A given id must not belong to a record of the hierarchy yet; kNextFreeId skips the test, as
    // there is no particular id to look for.
    if (id != kNextFreeId) {
        XPtr<XChRecord> existing;
        if (hierarchy->FindRecord(id, existing)) {
            return Answer(nullptr, out);
        }
    }
    CDoingScope doing(GetDataFactory());
    XPtr<XChPosition> made;
    hierarchy->InsertSubordinate(&made, AsPosition(this), id);
    if (place && made) {
        hierarchy->ApplyLevelDefaults(made.Get(), nullptr);
    }
    return Answer(made, out);
}

bool CPosition::PlaceInHierarchy(bool noChart)
{
    XChHierarchy* hierarchy = Hierarchy();
    if (!hierarchy) {
        return false;
    }
    XChart* chart = noChart ? nullptr : m_chart;
    return IsUnnumberedOrGroupKind() ? hierarchy->CopyBranchStyle(AsPosition(this), chart)
                                     : hierarchy->ApplyLevelDefaults(AsPosition(this), chart);
}

// A co-managed position usually shares the sub-chart of its owner's co-box. It is asked for its
// own sub-chart when there is no co-box, or when the first main child after the assistant group is
// a co-box.
bool CPosition::GetBranchSubChartOfCoManaged(XPtr<XObj>* subChart, XPtr<XChPosition>* position)
{
    CPosition* owner = m_linkKind == kLinkCoManaged ? GetOwnerPosition() : nullptr;
    if (!owner || !owner->m_coBox) {
        return GetBranchSubChart(subChart, position);
    }
    // When the owner's branch goes on elsewhere, the children are read from its twin, if there is
    // one, and not from the owner.
    CPosition* shown =
        (owner->m_stateBits & kStateBranchOnSubChart) && owner->m_twin ? owner->m_twin : owner;
    const std::vector<CPosition*>& main = shown->Grouping().m_main;
    size_t at = 0;
    if (at < main.size() && main[at] == shown->m_assistantGroup) {
        ++at;
    }
    if (at < main.size() && main[at]->IsCoBox()) {
        return GetBranchSubChart(subChart, position);
    }
    if (!owner->m_coBox->GetBranchSubChart(subChart, nullptr)) {
        if (position) {
            position->ResetObjectPtr();
        }
        return false;
    }
    // The position handed out is this position's own twin, not the root of the co-box's sub-chart;
    // without a twin it is empty although the answer is true.
    if (position) {
        *position = m_twin ? XPtr<XChPosition>(AsPosition(m_twin)) : XPtr<XChPosition>();
    }
    return true;
}

bool CPosition::GetBranchSubChartSpanning(XPtr<XObj>* subChart, XPtr<XChPosition>* root)
{
    CPosition* q = this;
    bool continued = (m_stateBits & kStateBranchOnSubChart) != 0;
    // A combined box is looked up under its master's id, and the branch counts as continued if
    // either of the two carries the sub-chart bit.
    if (m_stateBits & kStateCombined) {
        CPosition* master = CombineMaster();
        if (master) {
            q = master;
            continued = continued ||
                        (master != this && (master->m_stateBits & kStateBranchOnSubChart) != 0);
        }
    }
    XPtr<XChSubChart> spanning;
    if (continued && m_chart) {
        // The chart's span setting is switched on for this one search and then put back to what it
        // was, so that later searches are not affected.
        const bool spanned = m_chart->SetSpanSubCharts(true);
        m_chart->FindSubChart(q->GetId(), spanning);
        m_chart->SetSpanSubCharts(spanned);
    }
    const XPtr<XObj> found(spanning);
    if (subChart) {
        *subChart = found;
    }
    CPosition* top = found ? RootOfSubChart(found.Get()) : nullptr;
    if (root) {
        *root = top ? XPtr<XChPosition>(AsPosition(top)) : XPtr<XChPosition>();
    }
    // The answer depends on the sub-chart alone; root may be empty even when this is true.
    return !found.IsNull();
}

}  // namespace ywx
