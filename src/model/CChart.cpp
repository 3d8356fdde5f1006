#include "model/CChart.h"

#include <algorithm>
#include <limits>
#include <unordered_set>

#include "core/CProject.h"
#include "core/ExactCast.h"
#include "core/XCommand.h"
#include "definitions/CClamping.h"
#include "definitions/XChBoxDesign.h"
#include "definitions/XChClamping.h"
#include "definitions/XChExpGroup.h"
#include "definitions/XChFieldDef.h"
#include "definitions/XChIndex.h"
#include "entities/XChAuxLine.h"
#include "entities/XChFieldVal.h"
#include "entities/XChScenario.h"
#include "entities/XChSubChart.h"
#include "model/CHierarchy.h"
#include "model/CPosition.h"
#include "model/ChartFormulaEngine.h"
#include "model/ModelSupport.h"
#include "model/PositionCodes.h"
#include "model/PositionLevel.h"
#include "model/XChPerson.h"
#include "model/XChPosition.h"
#include "model/XChRecord.h"
#include "reports/XChProfile.h"
#include "reports/XChReport.h"
#include "reports/XChSummary.h"
#include "styles/CChartStyle.h"
#include "styles/CShadowStyle.h"
#include "styles/CSplitStyle.h"
#include "styles/CTextStyle.h"
#include "util/StringTable.h"

namespace ywx {

namespace {

constexpr int kKeyTypeShift = 32;
// The name a chart made while a file is read starts with; the file's name replaces it.
constexpr int kStrDefaultChartName = 7034;

QString DefaultChartName()
{
    return LoadResString(kStrDefaultChartName);
}

// The first object of a project list for which the test answers true; null when none does.
template <class Test>
CDataUnknown* FirstMatching(XPtr<XIterator>& list, Test&& test)
{
    XPtr<XObj> next;
    while (list && list->Next(next)) {
        CDataUnknown* object = next ? next->AsDataObject() : nullptr;
        next.ResetObjectPtr();
        if (object && test(object)) {
            return object;
        }
    }
    return nullptr;
}

template <class I>
int32_t IdOut(CDataUnknown* object, XPtr<I>& out)
{
    out = XPtr<I>::Cast(static_cast<XObj*>(object));
    return out ? object->GetId() : kTypeNone;
}

}  // namespace

bool CChart::Creator(CDataUnknown* owner, int32_t id, XPtr<CDataUnknown>& out)
{
    out = XPtr<CDataUnknown>(new CChart(owner, id));
    return true;
}

CChart::CChart(CDataUnknown* owner, int32_t id) : CDataTNamed(owner, id)
{
    m_buffer577 = XVariant::InitBytes(0, nullptr);
    CDataFactory* factory = GetDataFactory();
    if (!factory) {
        return;
    }
    m_serialNumber = factory->NextSerialNumber();
    if (auto* project = dynamic_cast<XProject*>(factory->GetOwnerInterface())) {
        XPtr<XIterator> list;
        project->GetProfiles(&list);
        m_profile = XPtr<CDataUnknown>(FirstMatching(
            list, [](CDataUnknown* profile) { return !IsExcludedFromCharts(profile); }));
        list.ResetObjectPtr();
        project->GetReports(&list);
        m_report = XPtr<CDataUnknown>(FirstMatching(list, [](CDataUnknown*) { return true; }));
        list.ResetObjectPtr();
        project->GetIndexes(&list);
        m_index = XPtr<CDataUnknown>(FirstMatching(list, [](CDataUnknown*) { return true; }));
    }
    if (factory->IsRecordingSuspended()) {
        const QString name = DefaultChartName();
        CDataTNamed::SetPropertyById(kPropIdName, name.utf16(), static_cast<int32_t>(name.size()));
    }
}

CChart::~CChart()
{
    m_splitField.ResetObjectPtr();
    m_splitValue.Clear();
    m_buffer577.Clear();
    m_secondTextShadow.ResetObjectPtr();
    m_secondTextFormat.ResetObjectPtr();
    m_secondTextFont.ResetObjectPtr();
    m_textFormat.ResetObjectPtr();
    m_textFont.ResetObjectPtr();
    m_secondTextField2.ResetObjectPtr();
    m_secondTextField1.ResetObjectPtr();
    m_rings.Clear();
    m_rings.Pending().clear();
    m_summary.ResetObjectPtr();
    m_index.ResetObjectPtr();
    m_report.ResetObjectPtr();
    m_profile.ResetObjectPtr();
    m_refGroup.ResetObjectPtr();
    m_auxLines.ReleaseAll();
    m_anchoredDrawings.ReleaseAll();
    m_freeDrawings.ReleaseAll();
    m_spareSubChart2.ResetObjectPtr();
    m_spareSubChart1.ResetObjectPtr();
    ClearSubChartLists();
    MapReleaseAll(m_subChartsById);
    m_clamping.ResetObjectPtr();
    m_clampingItem.ResetObjectPtr();
    MapReleaseAll(m_levelDesigns);
    m_subChartDesign.ResetObjectPtr();
}

int64_t CChart::GetStorageKey()
{
    return (static_cast<int64_t>(kTypeProject) << kKeyTypeShift) |
           static_cast<uint32_t>(m_serialNumber);
}

int32_t CChart::GetPropIds(const int32_t** kinds)
{
    static constexpr int32_t kKinds[] = {kPropChartStyle, kPropSplitStyle, kPropTextStyle};
    if (kinds) {
        *kinds = kKinds;
    }
    return static_cast<int32_t>(std::size(kKinds));
}

int32_t CChart::GetHierarchy(XPtr<XChHierarchy>& out)
{
    return IdOut(GetOwner(), out);
}

int32_t CChart::GetScenario(XPtr<XChScenario>& out)
{
    return IdOut(GetOwner() ? GetOwner()->GetOwner() : nullptr, out);
}

int32_t CChart::GetClamping(XPtr<XChClamping>& out)
{
    // Asked for every field of every box a layout measures: one class comparison instead of a
    // cast across the virtual bases.
    CDataUnknown* clamping = m_clamping.Get();
    out = XPtr<XChClamping>(CastVia<CClamping, XChClamping>(clamping));
    return out ? clamping->GetId() : kTypeNone;
}

int32_t CChart::GetProfile(XPtr<XChProfile>& out)
{
    return IdOut(m_profile.Get(), out);
}

int32_t CChart::GetReport(XPtr<XChReport>& out)
{
    return IdOut(m_report.Get(), out);
}

int32_t CChart::GetIndex(XPtr<XChIndex>& out)
{
    return IdOut(m_index.Get(), out);
}

int32_t CChart::GetSummary(XPtr<XChSummary>& out)
{
    return IdOut(m_summary.Get(), out);
}

int32_t CChart::GetRefGroup(XPtr<XChExpGroup>& out)
{
    if (m_refGroup) {
        return IdOut(m_refGroup.Get(), out);
    }
    // Without a group of its own the chart answers the project's group 0, when there is one.
    out.ResetObjectPtr();
    if (auto* project = ProjectOf(this)) {
        project->FindRefGroup(0, &out);
    }
    return 0;
}

bool CChart::FirstOf(const std::vector<CDataUnknown*>& list, XPtr<XIterator>& out)
{
    if (list.empty()) {
        out = XPtr<XIterator>(new CFakeIterator);
        return false;
    }
    if (m_flags & kFlagDesignGuard) {
        out = XPtr<XIterator>(new CListIterator<CDataUnknown>(static_cast<XChart*>(this), &list));
    } else {
        out = XPtr<XIterator>(new CFakeIterator(static_cast<XObj*>(list.front())));
    }
    return true;
}

bool CChart::FindIn(const CSubChartList& list, int32_t id, XPtr<XChSubChart>& out)
{
    out.ResetObjectPtr();
    if ((m_flags & kFlagDesignGuard) == 0 && id != GetId()) {
        return false;
    }
    // Every listed sub-chart is the one filed under its id, so the first listed one with the id
    // is the filed one when it is listed; positions ask this for every box.
    auto filed = m_subChartsById.find(id);
    if (filed == m_subChartsById.end() || !list.Contains(filed->second)) {
        return false;
    }
    out = XPtr<XChSubChart>::Cast(static_cast<XObj*>(filed->second));
    return !out.IsNull();
}

bool CChart::ListSubCharts(XPtr<XIterator>& out)
{
    return FirstOf(m_subCharts.Items(), out);
}

bool CChart::GetShownSubCharts(XPtr<XIterator>& out)
{
    return FirstOf(m_shownSubCharts.Items(), out);
}

bool CChart::FindSubChart(int32_t id, XPtr<XChSubChart>& out)
{
    return FindIn(m_subCharts, id, out);
}

bool CChart::FindShownSubChart(int32_t id, XPtr<XChSubChart>& out)
{
    return FindIn(m_shownSubCharts, id, out);
}

namespace {
bool OwningSubChart(XChPosition* root, XPtr<XChSubChart>& out)
{
    out.ResetObjectPtr();
    CDataUnknown* found = root ? root->GetSubChartObject() : nullptr;
    out = XPtr<XChSubChart>::Cast(static_cast<XObj*>(found));
    return !out.IsNull();
}
}  // namespace

bool CChart::GetMainSubChart(XPtr<XChSubChart>& out)
{
    return OwningSubChart(MainSubChartRoot(), out);
}

bool CChart::GetFirstShownSubChart(XPtr<XChSubChart>& out)
{
    return OwningSubChart(ShownSubChartRoot(), out);
}

bool CChart::GetFreeDrawings(XPtr<XIterator>& out)
{
    return MakeDrawingIterator(static_cast<XChart*>(this), m_freeDrawings.Items(), out);
}

bool CChart::GetAnchoredDrawings(XPtr<XIterator>& out)
{
    return MakeDrawingIterator(static_cast<XChart*>(this), m_anchoredDrawings.Items(), out);
}

bool CChart::GetAuxLines(XPtr<XIterator>& out)
{
    return MakeAuxLineIterator(static_cast<XChart*>(this), m_auxLines.Items(), out);
}

void CChart::GetLevelDesigns(XPtr<XIterator>& out)
{
    GetChildList(kTypeBoxDesign, out);
}

bool CChart::IsUnsplitOrSuspended()
{
    constexpr int32_t kSplitByGroupMode = 2;
    return IsRecordingSuspended(this) || m_splitState < kSplitByGroupMode;
}

bool CChart::TakePendingFlag()
{
    return std::exchange(m_pendingFlag, 0) != 0;
}

bool CChart::SetSpanSubCharts(bool on)
{
    const bool former = (m_flags & kFlagDesignGuard) != 0;
    if (former != on) {
        m_flags ^= kFlagDesignGuard;
    }
    return former;
}

int32_t CChart::GetMaxLevel()
{
    ChartSpanScope span(this, false);
    XPtr<XChSubChart> subChart;
    return GetFirstShownSubChart(subChart) ? subChart->GetMaxLevel() : 0;
}

namespace {

// One run of the key pass: the positions met so far under each key.
struct SKeyPass {
    CProject* project = nullptr;
    XChFieldDef* field = nullptr;
    int32_t fieldId = 0;
    int32_t storage = 0;
    std::map<int32_t, XPtr<XChPosition>> keysById;
    std::map<QString, XPtr<XChPosition>> keysByText;
};

// The position's value of the key field: the person's for a person field, the box's own for a
// formula field; false when it has none.
bool ReadKeyValue(const SKeyPass& pass, XChPosition* position, XVariant& out)
{
    XPtr<CDataUnknown> holder;
    if (pass.storage == kFieldDefKindPerson || pass.storage == kFieldDefKindPersonOther) {
        auto* record = dynamic_cast<XChRecord*>(position->GetRecordObject());
        XPtr<XChPerson> person;
        XPtr<XChFieldVal> value;
        if (!record || !record->GetPerson(person) || !person ||
            !person->FindFieldValue(pass.fieldId, value) || !value) {
            return false;
        }
        holder = XPtr<CDataUnknown>(value->AsDataObject());
    } else if (pass.storage == kFieldDefKindFormula) {
        XPtr<XObj> value;
        if (!position->FindValue(pass.fieldId, value) || !value) {
            return false;
        }
        holder = XPtr<CDataUnknown>(value->AsDataObject());
    }
    if (!holder) {
        return false;
    }
    holder->GetName(out);
    return true;
}

void VisitForKey(XChPosition* position, void* context)
{
    auto& pass = *static_cast<SKeyPass*>(context);
    XVariant value;
    if (!ReadKeyValue(pass, position, value)) {
        return;
    }
    XPtr<XChPosition> found;
    XPtr<XChPosition> current(position);
    if (value.Kind() == kVarObject || value.Kind() == kVarObjectWord) {
        XObj* object = value.GetObject();
        CDataUnknown* data = object ? object->AsDataObject() : nullptr;
        const int32_t id = data ? data->GetId() : 0;
        if (id == 0) {
            return;
        }
        XPtr<XChPosition>& slot = pass.keysById[id];
        found = std::exchange(slot, current);
    } else {
        // The key is the value as the field shows it: texts are formatted too, so that two
        // spellings the field shows alike are one key.
        pass.field->FormatValueAsText(value);
        const QString text = value.Kind() == kVarText ? value.Text() : QString();
        if (text.isEmpty()) {
            return;
        }
        XPtr<XChPosition>& slot = pass.keysByText[text];
        found = std::exchange(slot, current);
    }
    if (found) {
        pass.project->ExecuteCommand(
            XCommand::XCommandWithObject(kCmdLinkObjects, current.Root(), found.Root()));
    }
}

}  // namespace

void CChart::LinkPositionsByKeyField()
{
    ChartSpanScope span(this, false);
    DissolvePositionGroups();
    SKeyPass pass;
    pass.project = GetOwningProject(this);
    XPtr<XChFieldDef> field;
    if (!pass.project || pass.project->GetLinkedFieldDef(&field, nullptr) < 0 || !field) {
        return;
    }
    pass.field = field.Get();
    pass.fieldId = field->GetId();
    pass.storage = field->GetKind();
    WalkPositions(&VisitForKey, &pass, true, true);
}

void CChart::RecalculateFormulas()
{
    ChartSpanScope span(this, false);
    if (XChartFormulaEngine* engine = GetChartFormulaEngine()) {
        engine->RecalculateChartFormulas(this);
    }
}

XChPosition* CChart::RootOf(CDataUnknown* subChart)
{
    auto* typed = dynamic_cast<XChSubChart*>(subChart);
    return typed ? typed->GetRootPosition() : nullptr;
}

CDataUnknown* CChart::GetChartRoot()
{
    XChPosition* root = MainSubChartRoot();
    return root ? root->AsDataObject() : nullptr;
}

// ---- The position walk ----

namespace {

// The level the child's own children build on (see CountedAncestorLevel), taken from its
// parent's during a walk, so that measuring a branch is linear in it. Only a parent other than
// the owner the walk came from (a twin standing in for an owner on another sub-chart) costs a
// walk up.
int32_t ChildLevelBase(XChPosition* child, XChPosition* walkedFrom, int32_t walkedFromBase)
{
    XPtr<XChPosition> parent;
    const int32_t parentKind = PositionLevelStep(child, parent);
    if (parentKind < 0) {
        return 1;
    }
    if (parent.Get() != walkedFrom) {
        return CountedAncestorLevel(child, std::numeric_limits<int32_t>::max());
    }
    if (parentKind == kLinkUnnumbered) {
        // The walk up ends at an unnumbered position, which does not count.
        return 1;
    }
    return walkedFromBase + (IsLevelLinkKind(parentKind) ? 1 : 0);
}

// The position's children in the order of its own child list: the assistant group, the
// co-box, then the others, also those that the listings leave out (excluded by the reference
// group, or below a branch continued on a sub-chart). Positions of other kinds give their
// listed children.
void ChildListOf(XChPosition* position, std::vector<XPtr<XChPosition>>& out)
{
    if (auto* real = ExactCast<CPosition>(position)) {
        for (CPosition* child : real->Children()) {
            out.emplace_back(static_cast<XChPosition*>(child));
        }
        return;
    }
    XPtr<XIterator> children;
    position->GetChildren(children);
    XPtr<XObj> child;
    while (children && children->Next(child)) {
        if (XPtr<XChPosition> typed = XPtr<XChPosition>::Cast(child.Get())) {
            out.push_back(std::move(typed));
        }
        child.ResetObjectPtr();
    }
}

struct SPlainVisit {
    PositionVisitor visitor;
    void* context;
};

void VisitPlain(XChPosition* position, int32_t /*level*/, void* context)
{
    const auto& plain = *static_cast<SPlainVisit*>(context);
    plain.visitor(position, plain.context);
}

}  // namespace

void MaxLevelVisitor(XChPosition* /*position*/, int32_t level, void* context)
{
    int32_t& deepest = *static_cast<int32_t*>(context);
    deepest = std::max(deepest, level);
}

void CChart::WalkPositions(PositionVisitor visitor, void* context, bool onlyKinds2to4,
                           bool skipState10)
{
    WalkFrom(MainSubChartRoot(), visitor, context, onlyKinds2to4, skipState10,
             (m_flags & kFlagDesignGuard) != 0);
}

void CChart::WalkFrom(XChPosition* root, PositionVisitor visitor, void* context, bool onlyKinds2to4,
                      bool skipState10, bool span)
{
    if (!visitor) {
        return;
    }
    SPlainVisit plain{visitor, context};
    WalkWithLevels(root, &VisitPlain, &plain, onlyKinds2to4, skipState10, span, false);
}

void CChart::WalkWithLevels(XChPosition* root, LevelVisitor visitor, void* context,
                            bool onlyKinds2to4, bool skipState10, bool span, bool levels)
{
    if (!root || !visitor) {
        return;
    }
    struct SStep {
        XPtr<XChPosition> position;
        // The level the position's children build on; 0 when levels are not asked for.
        int32_t base;
    };
    auto baseOf = [levels](XChPosition* position) {
        return levels ? CountedAncestorLevel(position, std::numeric_limits<int32_t>::max()) : 0;
    };
    // Depth first and pre-order, with an explicit stack: the depth of a chart is the file's.
    std::vector<SStep> stack;
    stack.push_back({XPtr<XChPosition>(root), baseOf(root)});
    // A damaged file could lead a branch back into a sub-chart already walked; each sub-chart
    // is entered once.
    std::unordered_set<CDataUnknown*> entered;
    std::vector<XPtr<XChPosition>> next;
    while (!stack.empty()) {
        SStep step = std::move(stack.back());
        stack.pop_back();
        XChPosition* position = step.position.Get();
        const uint32_t state = position->GetState(false);
        if (!skipState10 || (state & kPosStateRefGroupExcluded) == 0) {
            if (!onlyKinds2to4 || IsKindCode2To4(position)) {
                const bool counted = IsLevelLinkKind(position->GetLinkKind());
                visitor(position, levels && counted ? step.base : -1, context);
            }
        }
        XPtr<XChPosition> subChartRoot;
        if (span && (state & kPosStateBranchOnSubChart) != 0) {
            auto it = m_subChartsById.find(PositionId(position));
            if (it != m_subChartsById.end() && entered.insert(it->second).second) {
                auto subChart = XPtr<XChSubChart>::Cast(static_cast<XObj*>(it->second));
                if (subChart) {
                    subChartRoot = XPtr<XChPosition>(subChart->GetRootPosition());
                }
            }
        }
        next.clear();
        ChildListOf(position, next);
        // Pushed in reverse: the sub-chart's root is walked first, then the children in order.
        for (auto it = next.rbegin(); it != next.rend(); ++it) {
            const int32_t base = levels ? ChildLevelBase(it->Get(), position, step.base) : 0;
            stack.push_back({std::move(*it), base});
        }
        if (subChartRoot) {
            const int32_t base = baseOf(subChartRoot.Get());
            stack.push_back({std::move(subChartRoot), base});
        }
    }
}

int32_t CChart::GetBranchDepth(XObj* object, bool includeExcluded)
{
    auto* top = dynamic_cast<XChPosition*>(object);
    if (!top || !IsKindCode2To4(top) || top->GetChartObject() != static_cast<CDataUnknown*>(this)) {
        return -1;
    }
    // The branch is measured within the part of the chart it is on, also when the chart
    // spans its sub-charts.
    CChartFlagGuard span(this, false);
    XPtr<XChPosition> start(top);
    if (top->GetLinkKind() == kLinkCoManaged) {
        top->GetOwnerCoBox(&start);
    }
    const int32_t own = GetPositionLevel(top);
    int32_t deepest = own;
    WalkWithLevels(start.Get(), &MaxLevelVisitor, &deepest, true, !includeExcluded,
                   (m_flags & kFlagDesignGuard) != 0, true);
    return deepest - own;
}

void CChart::AddToSubCharts(XChPosition* position, void* chart)
{
    auto* self = static_cast<CChart*>(chart);
    if (!IsBranchOnSubChart(position)) {
        return;
    }
    // A branch shown twice (its twin on the sub-chart's root) lists its sub-chart once.
    auto it = self->m_subChartsById.find(PositionId(position));
    if (it != self->m_subChartsById.end() && !self->m_subCharts.Contains(it->second)) {
        self->m_subCharts.PushBack(it->second);
    }
}

void CChart::AddToShownSubCharts(XChPosition* position, void* chart)
{
    constexpr int32_t kSplitShowsCountedOnly = 1;
    auto* self = static_cast<CChart*>(chart);
    const uint32_t state = PositionState(position);
    if ((state & kPosStateBranchOnSubChart) == 0 || (state & kPosStateRefGroupExcluded) != 0) {
        return;
    }
    if (self->m_splitState > kSplitShowsCountedOnly) {
        int32_t second = 0;
        const int32_t first = position->GetChildCount(second);
        if (first + second == 0) {
            return;
        }
    }
    auto it = self->m_subChartsById.find(PositionId(position));
    if (it != self->m_subChartsById.end() && !self->m_shownSubCharts.Contains(it->second)) {
        self->m_shownSubCharts.PushBack(it->second);
    }
}

}  // namespace ywx
