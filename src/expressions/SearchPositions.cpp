/*
 * Finds the positions and persons of a chart that a request asks for and puts them into the lists
 * the request points to. The chart comes from the request's scope, and one run object then carries
 * the shared state: the request itself, the set of positions collected so far and one context for
 * evaluating criteria. The mode picks the walk: around start positions, over given candidates,
 * down from the top of the chart, or over persons. Without criteria a walk around starts is
 * bounded by levels; with criteria the levels are not consulted and positions are kept by
 * matching. Positions are gathered first and copied to the second list, then persons are appended
 * there.
 */
#include "expressions/SearchPositions.h"

#include <algorithm>
#include <limits>
#include <unordered_set>
#include <vector>

#include "core/CDataUnknown.h"
#include "core/CProject.h"
#include "core/ExactCast.h"
#include "core/TypeCodes.h"
#include "core/XChProject.h"
#include "core/XIterator.h"
#include "entities/XChScenario.h"
#include "expressions/CExpression.h"
#include "expressions/CPosCountContext.h"
#include "expressions/PosSearchRequest.h"
#include "model/CPosition.h"
#include "model/ChartHelpers.h"
#include "model/XChPerson.h"
#include "model/XChPosition.h"
#include "model/XChart.h"

namespace ywx {

namespace {

constexpr int32_t kKindCoManagerGroup = 1;
constexpr int32_t kKindCoManager = 2;
constexpr int32_t kKindBox = 4;
constexpr int32_t kKindUnnumbered = 5;
constexpr int32_t kKindGroup = 6;
// The manager relation of a position whose managers share it through a co-manager group.
constexpr int32_t kRelationThroughGroup = 1;
// Ends the walk up the managers in CollectAncestors.
constexpr int32_t kRelationNone = -1;
// A position that stands for another one.
constexpr uint32_t kStateStandsFor = 0x04;
// Collected only when hidden positions are asked for.
constexpr uint32_t kStateSearchHidden = 0x20;

// Kinds 2 to 4 can be collected. The group kinds 1 and 6, and kind 5, lie outside the range, so
// walks pass through them to their children without putting them into the results.
bool IsCollectableKind(XChPosition* position)
{
    const int32_t kind = position->GetKindCode();
    return kind >= kKindCoManager && kind <= kKindBox;
}

// A scope that is not itself a chart is resolved by climbing its chain of owners to the nearest
// object with the chart type code. Gives null for a null scope or when no owner is a chart; the
// callers check for that.
XChart* ChartOfScope(XObj* scope)
{
    if (auto* chart = dynamic_cast<XChart*>(scope)) {
        return chart;
    }
    for (CDataUnknown* data = scope ? scope->AsDataObject() : nullptr; data;
         data = data->GetOwner()) {
        if (data->GetTypeCode() == kTypeChart) {
            return dynamic_cast<XChart*>(data);
        }
    }
    return nullptr;
}

// Every child of a position, shown or not, in its list order.
void AllChildren(XChPosition* position, std::vector<XPtr<XChPosition>>& out)
{
    out.clear();
    // An exact CPosition gives its child list directly; other implementations are asked through
    // the iterator, where objects that are not positions are skipped.
    if (auto* real = ExactCast<CPosition>(position)) {
        for (CPosition* child : real->Children()) {
            out.emplace_back(static_cast<XChPosition*>(child));
        }
        return;
    }
    XPtr<XIterator> children;
    position->GetChildren(children);
    XPtr<XObj> next;
    while (children && children->Next(next)) {
        if (auto child = XPtr<XChPosition>::Cast(next.Get())) {
            out.push_back(std::move(child));
        }
        // Emptied before the next call, so that each round starts with an empty out pointer.
        next.ResetObjectPtr();
    }
}

// The children the chart shows below a position: its assistants' group, then the others.
void ShownChildren(XChPosition* position, std::vector<XPtr<XChPosition>>& out)
{
    out.clear();
    XPtr<XChPosition> assistants;
    // The assistants' group comes from a call of its own and is put first, which fixes its place
    // in the order of the results.
    if (position->GetAssistantGroup(&assistants) && assistants) {
        out.push_back(std::move(assistants));
    }
    XPtr<XIterator> children;
    position->GetChildren(children);
    XPtr<XObj> next;
    while (children && children->Next(next)) {
        if (auto child = XPtr<XChPosition>::Cast(next.Get())) {
            out.push_back(std::move(child));
        }
        next.ResetObjectPtr();
    }
}

// One run of a search request.
class CSearchRun {
public:
    // Criteria that are present but empty count as no criteria, so such a request takes the
    // level-bounded walk and also collects managers and peers. Without a chart the project stays
    // null.
    CSearchRun(PosSearchRequest& request, XChart* chart)
        : m_request(request),
          m_chart(chart),
          m_hasCriteria(request.criteria && !request.criteria->IsEmpty())
    {
        CDataUnknown* data = chart ? chart->AsDataObject() : nullptr;
        m_project = data ? GetOwningProject(data) : nullptr;
    }

    void Run();

private:
    // A negative maximum means no limit, while 0 is full from the start and collects nothing. The
    // sign is tested first because the cast to size_t would turn -1 into a huge number.
    bool IsFull() const
    {
        return m_request.maxResults >= 0 &&
               m_request.results->size() >= static_cast<size_t>(m_request.maxResults);
    }
    bool IsVisited(XChPosition* position) const { return m_visited.count(position) != 0; }
    bool IsCollectable(XChPosition* position) const
    {
        return IsCollectableKind(position) &&
               (m_request.includeHidden || (position->GetState(false) & kStateSearchHidden) == 0);
    }
    // Managers and peers: hidden ones are never collected.
    bool IsCollectableRelative(XChPosition* position) const
    {
        return IsCollectableKind(position) &&
               (position->GetState(false) & kStateSearchHidden) == 0 && !IsVisited(position);
    }
    // Adds the position and marks it visited in one step, so the visited set holds collected
    // positions only. Once the limit is reached the call does nothing, which lets callers such as
    // CollectAncestors omit their own check.
    void Collect(XChPosition* position)
    {
        if (IsFull()) {
            return;
        }
        m_request.results->emplace_back(position);
        m_visited.insert(position);
    }
    // The position this one links to, or empty when links are not followed, there is no link, or
    // the linked object is not a position.
    XPtr<XChPosition> LinkedOf(XChPosition* position) const
    {
        XPtr<XObj> linked;
        if (!m_request.followLinks || !position->GetLinkedPosition(0, linked) || !linked) {
            return {};
        }
        return XPtr<XChPosition>::Cast(linked.Get());
    }
    void ChildrenOf(XChPosition* position, std::vector<XPtr<XChPosition>>& out) const
    {
        if (m_request.includeHidden) {
            AllChildren(position, out);
        } else {
            ShownChildren(position, out);
        }
    }
    // Created on first use, so a run without criteria builds no context. The same object is then
    // pointed at one position or person after another.
    ywxutils::CPosCountContext& Context()
    {
        if (!m_context) {
            m_context =
                XPtr<ywxutils::CPosCountContext>(new ywxutils::CPosCountContext(m_project, false));
        }
        return *m_context;
    }
    bool Matches(XChPosition* position)
    {
        if (!m_hasCriteria) {
            return true;
        }
        // The context has to be set before the criteria are evaluated, since it still stands for
        // the object tested before. The call to Context() also makes sure m_context exists for the
        // next line.
        Context().SetPosition(position, nullptr);
        return m_request.criteria->Matches(m_context.Get());
    }

    void SearchAroundStarts();
    // The start positions of mode 0: each listed one and, for a co-manager, the group of the
    // subordinates it shares.
    std::vector<XPtr<XChPosition>> StartPositions();
    void CollectBranch(XChPosition* start, int32_t depth, int32_t skip);
    void SearchBranch(XChPosition* start);
    void CollectAncestors(XChPosition* position, int32_t first, int32_t last);
    void CollectPeers(XChPosition* position);
    void CollectCandidates();
    void CollectPersons();

    PosSearchRequest& m_request;
    XChart* m_chart;
    XChProject* m_project = nullptr;
    bool m_hasCriteria;
    XPtr<ywxutils::CPosCountContext> m_context;
    // Collected positions, shared by all walks of the run. Positions that were walked but not
    // collected are tracked separately inside each walk.
    std::unordered_set<XChPosition*> m_visited;
};

std::vector<XPtr<XChPosition>> CSearchRun::StartPositions()
{
    std::vector<XPtr<XChPosition>> starts;
    if (!m_request.start) {
        return starts;
    }
    // The iterator is the caller's and may already have been advanced, so it is rewound first.
    m_request.start->Reset();
    XPtr<XObj> next;
    while (m_request.start->Next(next)) {
        auto position = XPtr<XChPosition>::Cast(next.Get());
        next.ResetObjectPtr();
        if (!position) {
            continue;
        }
        // Only a co-manager is asked for its shared box, which then follows it directly in the
        // list as a start of its own.
        const bool coManager = position->GetKindCode() == kKindCoManager;
        starts.push_back(position);
        XPtr<XChPosition> shared;
        if (coManager && position->GetOwnerCoBox(&shared) && shared) {
            starts.push_back(std::move(shared));
        }
    }
    return starts;
}

// Walks down from start without criteria. Depth is the number of levels still allowed, skip the
// number still to pass before collecting. With depth 2 and skip 1 the start is passed over, its
// children (1, 0) and grandchildren (0, -1) are collected, and the next level (-1, -1) is dropped.
// Groups use up a level like other positions.
void CSearchRun::CollectBranch(XChPosition* start, int32_t depth, int32_t skip)
{
    struct SStep {
        XPtr<XChPosition> position;
        int32_t depth;
        int32_t skip;
    };
    std::vector<SStep> stack;
    stack.push_back({XPtr<XChPosition>(start), depth, skip});
    // A position whose children were taken once is not walked again: links could lead round.
    std::unordered_set<XChPosition*> walked;
    std::vector<XPtr<XChPosition>> children;
    while (!stack.empty()) {
        if (IsFull()) {
            return;
        }
        SStep step = std::move(stack.back());
        stack.pop_back();
        XChPosition* position = step.position.Get();
        // A position collected earlier is dropped together with its branch, so overlapping starts
        // do not produce duplicates.
        if (step.depth < 0 || IsVisited(position)) {
            continue;
        }
        if (IsCollectable(position) && step.skip <= 0) {
            Collect(position);
        }
        // The position itself has been collected, but its children are taken from the position it
        // links to. SearchBranch differs: there the linked position replaces it altogether.
        XPtr<XChPosition> below = LinkedOf(position);
        if (!below) {
            below = step.position;
        }
        if (!walked.insert(below.Get()).second) {
            continue;
        }
        ChildrenOf(below.Get(), children);
        // Held at -1, which already means collect, so the count does not keep falling on deep
        // branches.
        const int32_t childSkip = std::max(step.skip - 1, -1);
        // Pushed in reverse because the stack gives back the last element first; children
        // therefore come out in list order, each followed by its own branch.
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            stack.push_back({std::move(*it), step.depth - 1, childSkip});
        }
    }
}

// Walks the whole branch without a depth limit and collects what matches. A position that fails
// the criteria does not end the walk: its children are still searched.
void CSearchRun::SearchBranch(XChPosition* start)
{
    std::vector<XPtr<XChPosition>> stack{XPtr<XChPosition>(start)};
    std::unordered_set<XChPosition*> walked;
    std::vector<XPtr<XChPosition>> children;
    while (!stack.empty()) {
        XPtr<XChPosition> position = std::move(stack.back());
        stack.pop_back();
        if (!position) {
            continue;
        }
        if (IsFull()) {
            return;
        }
        // The walked set is needed besides the visited one, because positions that did not match
        // are not in the latter and a circle of links through them would not end.
        if (IsVisited(position.Get()) || !walked.insert(position.Get()).second) {
            continue;
        }
        if (XPtr<XChPosition> linked = LinkedOf(position.Get())) {
            // The linked position is searched in its place.
            stack.push_back(std::move(linked));
            continue;
        }
        if (IsCollectable(position.Get()) && Matches(position.Get())) {
            Collect(position.Get());
        }
        ChildrenOf(position.Get(), children);
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            stack.push_back(std::move(*it));
        }
    }
}

// Walks up the managers, counting levels from -1 for the direct manager. With first -3 and last -2
// the direct manager is passed over, the next two are collected, and the walk stops at -4. With
// first at 0 or above the loop is not entered, so the default levels collect no managers.
void CSearchRun::CollectAncestors(XChPosition* position, int32_t first, int32_t last)
{
    XPtr<XChPosition> current(position);
    // Any value but kRelationNone would do here; it only lets the loop start and is replaced by
    // GetManager before it is used.
    int32_t relation = kRelationThroughGroup;
    int32_t level = -1;
    // A damaged chart could lead back to a box met before: the walk ends there.
    std::unordered_set<XChPosition*> met;
    std::vector<XPtr<XChPosition>> members;
    while (current && relation != kRelationNone && level >= first) {
        if (!met.insert(current.Get()).second) {
            return;
        }
        // A position that stands for another one continues from its twin, so the managers found
        // are those of the twin.
        if (m_request.followLinks && (current->GetState(false) & kStateStandsFor) != 0) {
            if (XChPosition* target = current->GetTwinLink()) {
                current = XPtr<XChPosition>(target);
            }
        }
        XPtr<XChPosition> manager;
        relation = current->GetManager(&manager);
        // The walk goes on from this one manager even when several co-managers are collected
        // below, and also when the level is still above last and nothing is collected.
        current = manager;
        if (manager && level <= last) {
            if (relation == kRelationThroughGroup) {
                // Reached through a co-manager group: the managers are its co-managers.
                XPtr<XChPosition> owner;
                if (manager->GetParent(&owner) >= 0 && owner) {
                    // The returned manager's parent holds the co-managers, so its full child list
                    // is taken; the collectable test then drops groups, hidden positions and those
                    // already collected.
                    AllChildren(owner.Get(), members);
                    for (const XPtr<XChPosition>& member : members) {
                        if (IsCollectableRelative(member.Get())) {
                            Collect(member.Get());
                        }
                    }
                }
            } else if (IsCollectableRelative(manager.Get())) {
                Collect(manager.Get());
            }
        }
        // Reached only when first is the smallest int32_t; decrementing further would overflow.
        if (level == std::numeric_limits<int32_t>::min()) {
            return;
        }
        --level;
    }
}

// Peers are the other children of the same manager. They are read from the full child list, but
// hidden ones are still filtered out by IsCollectableRelative.
void CSearchRun::CollectPeers(XChPosition* position)
{
    XPtr<XChPosition> manager;
    if (position->GetManager(&manager) < 0 || !manager) {
        return;
    }
    std::vector<XPtr<XChPosition>> siblings;
    AllChildren(manager.Get(), siblings);
    std::vector<XPtr<XChPosition>> pending;
    std::vector<XPtr<XChPosition>> children;
    for (const XPtr<XChPosition>& sibling : siblings) {
        if (sibling.Get() == position) {
            continue;
        }
        // Groups stand for their members, flattened in their order.
        pending.assign(1, sibling);
        // Guards against groups that contain each other: a group is opened once per sibling.
        std::unordered_set<XChPosition*> flattened;
        while (!pending.empty()) {
            XPtr<XChPosition> element = std::move(pending.back());
            pending.pop_back();
            const int32_t kind = element->GetKindCode();
            if (kind == kKindUnnumbered || kind == kKindGroup) {
                if (!flattened.insert(element.Get()).second) {
                    continue;
                }
                AllChildren(element.Get(), children);
                for (auto it = children.rbegin(); it != children.rend(); ++it) {
                    pending.push_back(std::move(*it));
                }
                continue;
            }
            // The position is compared again here because it may turn up as a member of a sibling
            // group, where the test on the siblings does not see it.
            if (element.Get() != position && IsCollectableRelative(element.Get())) {
                Collect(element.Get());
            }
        }
    }
}

void CSearchRun::SearchAroundStarts()
{
    const std::vector<XPtr<XChPosition>> starts = StartPositions();
    // Changing the mode in the request hands the work to the whole-chart step of Run, which tests
    // the mode afterwards. The levels of the request have no effect there.
    if (starts.empty()) {
        // Nothing to search around: the whole chart.
        m_request.mode = PosSearchRequest::kWholeChart;
        m_request.start = nullptr;
        return;
    }
    for (const XPtr<XChPosition>& start : starts) {
        if (m_hasCriteria) {
            SearchBranch(start.Get());
            continue;
        }
        // A position that stands for another is searched from the one it is linked to.
        XPtr<XChPosition> from = start;
        XPtr<XObj> linked;
        // Here the state flag decides, not followLinks, and only the start of the walk down is
        // exchanged; CollectAncestors and CollectPeers below still get the listed position.
        if ((start->GetState(false) & kStateStandsFor) != 0 &&
            start->GetLinkedPosition(0, linked) && linked) {
            if (auto target = XPtr<XChPosition>::Cast(linked.Get())) {
                from = std::move(target);
            }
        }
        // Negative first levels concern managers only, so the walk down skips none for them. A
        // negative last level gives a negative depth and collects nothing below, which leaves only
        // managers and, if asked for, peers.
        CollectBranch(from.Get(), m_request.lastLevel, std::max(m_request.firstLevel, 0));
    }
    if (m_hasCriteria) {
        // Criteria collect no managers and no peers.
        return;
    }
    // A second pass, after all branches are done: CollectBranch drops a position already collected
    // along with its branch, so a start collected early as another's manager or peer would lose
    // its subordinates. It also puts managers and peers after the branches in the results.
    for (const XPtr<XChPosition>& start : starts) {
        CollectAncestors(start.Get(), m_request.firstLevel, m_request.lastLevel);
        if (m_request.includePeers) {
            CollectPeers(start.Get());
        }
    }
}

void CSearchRun::CollectCandidates()
{
    if (!m_request.start) {
        return;
    }
    m_request.start->Reset();
    XPtr<XObj> next;
    while (m_request.start->Next(next)) {
        auto candidate = XPtr<XChPosition>::Cast(next.Get());
        next.ResetObjectPtr();
        if (IsFull()) {
            return;
        }
        // Candidates are tested against the criteria alone. Kind, hidden state and the visited set
        // play no part, so a candidate listed twice is added twice.
        if (candidate && Matches(candidate.Get())) {
            m_request.results->push_back(std::move(candidate));
        }
    }
}

// Appends persons of the chart's scenario to the second list, in the order the scenario gives
// them. The maximum number of results is not applied to them.
void CSearchRun::CollectPersons()
{
    XPtr<XChScenario> scenario;
    if (!m_chart || m_chart->GetScenario(scenario) < 0 || !scenario) {
        return;
    }
    CDataUnknown* chartObject = m_chart->AsDataObject();
    XPtr<XIterator> persons;
    scenario->GetPersons(persons);
    XPtr<XObj> next;
    while (persons && persons->Next(next)) {
        auto person = XPtr<XChPerson>::Cast(next.Get());
        next.ResetObjectPtr();
        if (!person) {
            continue;
        }
        if (person->IsAbsentFrom(chartObject)) {
            // Not shown in the chart: taken only when unplaced persons are asked for and the
            // chart's data holds the person.
            XPtr<XChScenario> own;
            // An absent person needs both the request's flag and a scenario of its own that is the
            // same object as the chart's; the two are compared by their root pointers.
            if (!m_request.includeUnplacedPersons || !person->GetScenario(own) ||
                own.Root() != scenario.Root()) {
                continue;
            }
        }
        if (m_hasCriteria) {
            // Points the shared context at the person in place of the last position, so the same
            // criteria can be evaluated for both kinds of object.
            Context().SetPerson(person.Get());
            if (!m_request.criteria->Matches(m_context.Get())) {
                continue;
            }
        }
        m_request.secondList->emplace_back(person.Root());
    }
}

void CSearchRun::Run()
{
    // Has to come before the whole-chart test, since a search without usable starts switches the
    // mode to kWholeChart.
    if (m_request.mode == PosSearchRequest::kAroundStarts) {
        SearchAroundStarts();
    }
    if (m_request.mode == PosSearchRequest::kWholeChart ||
        m_request.mode == PosSearchRequest::kChartThenPersons) {
        if (XChPosition* top = m_chart ? m_chart->GetRootPosition() : nullptr) {
            if (m_hasCriteria) {
                SearchBranch(top);
            } else {
                // The largest depth stands for no limit and skip 0 collects from the top position
                // itself on.
                CollectBranch(top, std::numeric_limits<int32_t>::max(), 0);
            }
        }
    }
    if (m_request.mode == PosSearchRequest::kCandidates) {
        CollectCandidates();
    }
    // Copied before the persons are added, so in mode 4 the second list holds the positions first
    // and the persons after them.
    if (m_request.secondList) {
        for (const XPtr<XChPosition>& position : *m_request.results) {
            m_request.secondList->emplace_back(position.Root());
        }
    }
    if (m_request.mode == PosSearchRequest::kPersons ||
        m_request.mode == PosSearchRequest::kChartThenPersons) {
        CollectPersons();
    }
}

}  // namespace

// A request that fails its check ends here without a search. The run works on the caller's request
// by reference and may change its mode and start, so a request should be filled anew for another
// search.
void SearchPositions(PosSearchRequest& request)
{
    if (!request.IsValid()) {
        return;
    }
    CSearchRun run(request, ChartOfScope(request.scope.Get()));
    run.Run();
}

}  // namespace ywx
