/*
 * Runs the project's edits: they nest by a depth count, and just the end of the outermost one
 * commits. That end first lets queued work run inside the edit, then either replays the open step
 * backwards on failure or moves it to the undo list, and last turns the collected update flags
 * into flags for charts, sub-charts and positions. m_updates carries flags and scope through the
 * whole path, m_doing holds the open step, and m_replaying keeps edits opened during a replay from
 * becoming steps. Each BeginDoing needs its own EndDoing or CommitDoing, and a caller of
 * CommitDoing that gets a result must reset the updates afterwards.
 */
#include <deque>
#include <utility>
#include <vector>

#include "core/CProject.h"
#include "core/CProjectRecorder.h"
#include "core/CTypeChange.h"
#include "core/TypeCodes.h"
#include "core/TypedLookups.h"
#include "core/XTypeChangeSink.h"
#include "definitions/XChFieldDef.h"
#include "model/XChartUpdate.h"
#include "storage/XSubChartKeeper.h"
#include "styles/CFieldDefStyle.h"
#include "styles/CFormula6.h"
#include "styles/CProjectStyle.h"
#include "styles/EXProperty.h"
#include "styles/XFinishedDownloads.h"
#include "undo/CDoing.h"

namespace ywx {

namespace {

// The status that asks for a roll-back although it lies among the successes.
constexpr int32_t kStatusRollBack = 3;

// Update flags of the project's type word.
constexpr uint32_t kProjectRefreshAll = 0x8000;
constexpr uint32_t kProjectArrangeAll = 0x10000;
constexpr uint32_t kProjectRepaintAll = 0x20000;
constexpr uint32_t kProjectLayoutAll = 0x40000;
constexpr uint32_t kProjectRecalculate = 0x80000;
constexpr uint32_t kProjectSubCharts = 0x100000;
constexpr uint32_t kProjectLevels = 0x200000;

// Update flags of the field definitions' type word.
constexpr uint32_t kFieldFormulaMarker = 0x80000;
// Any one of these bits in the field definitions' type word gives each chart kChartRefreshFlag in
// UpdateChart.
constexpr uint32_t kFieldRedrawBits[] = {0x4000, 0x10000, 0x8};

// Update flags of positions.
constexpr uint32_t kPositionDeferredA = 0x200000;
// Handled in a second pass after kPositionDeferredA, so a position that gets this bit during the
// first pass is still served in the same commit.
constexpr uint32_t kPositionDeferredB = 0x400000;
constexpr uint32_t kPositionSubChartChanged = 0x100000;
constexpr uint32_t kPositionRefresh = 0x8000;
// What a changed position reports to its sub-chart: position bit, sub-chart bit.
constexpr std::pair<uint32_t, uint32_t> kPositionToSubChart[] = {
    {0x8000, 0x4000}, {0x80000, 0x4000}, {0x10, 0x4000},   {0x10000, 0x200}, {0x20000, 0x800},
    {0x40000, 0x400}, {0x4000, 0x1000},  {0x2000, 0x2000}, {0x1000, 0x4},    {0x800, 0x4},
};

// Update flags of charts, sub-charts and the charts' roots.
constexpr uint32_t kChartRefreshAll = 0x8000;
constexpr uint32_t kChartRefresh = 0x4000;
constexpr uint32_t kChartRefreshFlag = 0x2000;
constexpr uint32_t kChartRepaint = 0x1000;
constexpr uint32_t kChartBranches = 0x800;
// UpdateChart treats this like kChartBranches: either bit makes it rebuild the sub-chart lists,
// and both stay in the chart's final flags.
constexpr uint32_t kChartBranchesToo = 0x400;
constexpr uint32_t kChartRedraw = 0x200;
constexpr uint32_t kChartEmpty = 0x100;
// Copied back from the chart's stored flags after its marks were refreshed, so the bit survives if
// that refresh set it.
constexpr uint32_t kChartKept = 0x20;
constexpr uint32_t kChartRootChanged = 0x8;
constexpr uint32_t kChartRemoved = 0x4;
constexpr uint32_t kChartRebuild = 0x10000;
constexpr uint32_t kChartRebuildToo = 0x20000;
constexpr uint32_t kChartLayout = 0x40000;
constexpr uint32_t kChartRecalculated = 0x80000;
constexpr uint32_t kChartSecondRoot = 0x100000;
constexpr uint32_t kChartFormulas = 0x200000;
constexpr uint32_t kChartSubChartRedraw = 0x400000;
constexpr uint32_t kChartSubChartLayout = 0x800000;
constexpr uint32_t kChartSubChartBranches = 0x1000000;
constexpr uint32_t kChartConnections = 0x2000000;
constexpr uint32_t kChartLevels = 0x4000000;
// Covers bits 16 to 20, from kChartRebuild to kChartSecondRoot. They steer UpdateChart and are
// then removed; UpdateChangedPositions applies the same mask to positions, whose bits in that
// range have other names.
constexpr uint32_t kChartTransient = 0x1F0000;
// The starting work of a chart that is new or belongs to a full refresh. UpdateChart takes several
// of these bits out again as it carries out what they ask for.
constexpr uint32_t kChartFullWork = kChartLevels | kChartLayout | kChartFormulas |
                                    kChartConnections | kChartRefreshAll | kChartRefresh |
                                    kChartRefreshFlag | kChartBranches | kChartRootChanged;
// Sub-charts have their own reading of the bits: 0x100 is kChartEmpty on a chart but this flag on
// a sub-chart, so the two sets must not be mixed.
constexpr uint32_t kSubChartArrange = 0x100;
constexpr uint32_t kSubChartLayout = 0x80;
constexpr uint32_t kSubChartRefreshAll = 0x8000;

// Field definitions whose type group is this one carry the formula marker.
constexpr int32_t kFormulaTypeGroup = 13;
constexpr int kTypeGroupShift = 8;
constexpr uint32_t kTypeGroupMask = 0xFF;
constexpr uint32_t kFieldFlagFormulaMarker = 0x40;
// The field definition's 16-bit flags as a property.
constexpr int32_t kPropFieldFlags = 370;
// Changes of field definitions after which the project chooses its linked fields again.
constexpr uint32_t kFieldWordRelink = 0x30013;
// The value list kind of a formula that maps values ("map").
constexpr int32_t kFormulaListMap = 0x006D6170;

// Ends a step taken from the undo or redo list. Those lists hold plain pointers and own them, so
// each step must pass through here exactly once, and the release replay has to come before the
// delete because it needs the step's records.
void DestroyDoing(CDoing* doing)
{
    doing->Replay(CDoing::kReplayRelease);
    delete doing;
}

// Gives null both for a null object and for one without the chart interface, so callers test the
// result before they use it.
XChartUpdate* ChartOf(CDataUnknown* object)
{
    return object ? dynamic_cast<XChartUpdate*>(object) : nullptr;
}

// Copies what is left in the iterator into a list that holds a reference to each object. Callers
// can then set flags or change the project while they walk the list. A null iterator gives an
// empty list, and entries without a data object are skipped. The iterator is used up afterwards,
// so a second walk needs a new one.
std::vector<XPtr<CDataUnknown>> Collect(XPtr<XIterator>& iterator)
{
    std::vector<XPtr<CDataUnknown>> objects;
    XPtr<XObj> next;
    while (iterator && iterator->Next(next)) {
        if (CDataUnknown* data = next->AsDataObject()) {
            objects.emplace_back(data);
        }
        next.ResetObjectPtr();
    }
    return objects;
}

}  // namespace

// ---- Opening and closing ----

int32_t CProject::BeginDoing(int32_t hint, int32_t scope, bool undoable)
{
    // The returned depth is the one before this call: 0 for the outermost edit, 1 for the first
    // one nested in it. The count also rises during a replay, so the matching end is needed there
    // too.
    const int32_t depth = m_doingDepth++;
    // An edit opened by what a replay undoes or redoes is part of that replay: a step of its own
    // would end the step being replayed under it.
    if (depth != 0 || m_replaying) {
        // A nested edit adds its scope to the running one, but its hint counts only while none is
        // set: the first non-zero hint wins.
        m_updates->MergeScope(scope);
        if (m_updates->GetHint() == 0) {
            m_updates->SetHint(hint);
        }
        return depth;
    }
    m_updates->Start(hint, scope);
    if (IsRecordingSuspended()) {
        m_undoable = false;
        m_doingRecords = false;
        // A step left by an undo command outside any edit has nothing to keep here.
        m_doing.reset();
    } else {
        m_doing = std::make_unique<CDoing>(QString(), QString());
        m_undoable = undoable;
        m_doingRecords = true;
    }
    // The edit starts with nothing to report; CommitSteps or RollBack decides that anew at the
    // end. Clearing the undo count here means that a non-zero value at commit time comes from an
    // undo or redo command run within this edit.
    m_updates->SetNothingToReport(true);
    m_lastUndoCount = 0;
    return depth;
}

// Without force a name only fills an empty slot, so among nested edits the first to give a name
// keeps it. A null argument leaves that name alone. Returns false when no step is open, for
// instance while recording is suspended.
bool CProject::SetDoingNames(const QString* name, const QString* secondName, bool force)
{
    if (!m_doing) {
        return false;
    }
    if (name && (force || m_doing->GetName().isEmpty())) {
        m_doing->SetName(*name);
    }
    if (secondName && (force || m_doing->GetSecondName().isEmpty())) {
        m_doing->SetSecondName(*secondName);
    }
    return true;
}

// Force replaces the scope, which RollBack and DiscardCurrentDoing use to put it back to 0;
// otherwise the scope is merged into what the edit has gathered so far.
void CProject::SetUpdateScope(int32_t scope, bool force)
{
    if (force) {
        m_updates->SetScope(scope);
    } else {
        m_updates->MergeScope(scope);
    }
}

// A nested end, or one during a replay, returns kResultOk even if code was a failure. The failure
// waits as the last error until the outermost end, which rolls everything back and returns it.
int32_t CProject::EndDoing(int32_t code, bool overwrite)
{
    CDataFactory::SetLastError(code, overwrite);
    if (!CommitDoing()) {
        return kResultOk;
    }
    // Read before the updates are reset, since AfterUpdatesCleared puts the last error back to
    // kResultOk.
    const int32_t error = GetLastError();
    m_updates->Reset();
    return error;
}

void CProject::AddPendingAction(std::function<void(CProject&)> action)
{
    // An empty function is dropped here because calling it in RunPendingActions would throw.
    if (action) {
        m_pendingActions.push_back(std::move(action));
    }
}

void CProject::RunPendingActions()
{
    // An action may queue further ones; they run in the same pass, inside the edit.
    for (size_t i = 0; i < m_pendingActions.size(); ++i) {
        // Moved out of the list before the call: an action may queue another one, and the growing
        // vector could then move its elements while the function is still running.
        std::function<void(CProject&)> action = std::move(m_pendingActions[i]);
        action(*this);
    }
    m_pendingActions.clear();
}

void CProject::AfterUpdatesCleared()
{
    DropEmptiedScenarios();
    PurgeUnreferenced();
    m_collectorClosed = false;
    // Comes last, so an error set by the two clean-up calls above is cleared as well.
    CDataFactory::SetLastError(kResultOk, true);
}

// Returns null unless this call closed the outermost edit outside a replay. Otherwise the result
// points to the project's own m_updates, which the caller must not delete but has to reset once it
// has read the flags, as EndDoing does.
CUpdateInfo* CProject::CommitDoing()
{
    if (m_doingDepth <= 0) {
        // An end without a beginning: nothing is open that could be committed.
        return nullptr;
    }
    // The keeper and the pending actions run while the depth is still 1. Edits they open are
    // therefore nested ones and end up in the same step; after the decrement below they would
    // start an edit of their own.
    if (m_doingDepth == 1 && !m_replaying && m_subChartKeeper) {
        m_subChartKeeper->Reconcile();
    }
    if (m_doingDepth == 1 && !m_replaying) {
        RunPendingActions();
    }
    if (--m_doingDepth > 0 || m_replaying) {
        return nullptr;
    }
    RunDeferredArrangements(kPositionDeferredA, false);
    RunDeferredArrangements(kPositionDeferredB, true);
    MarkFirstFormulaField();
    if (HasPendingDownloads()) {
        ProcessFinishedDownloads();
    }
    // Read only now, so a failure left by the pending actions, the deferred arrangements or the
    // downloads also rolls back the whole edit.
    const int32_t error = GetLastError();
    if (error == kStatusRollBack || IsFailureCode(error)) {
        RollBack(error);
    } else {
        CommitSteps();
    }
    // Runs after the step was stored or dropped, so m_doing is already empty when the charts do
    // their follow-up work.
    if (m_updates->HasUpdates() ||
        (m_updates->GetTypeWord(kTypeProject) & kProjectRefreshAll) != 0) {
        ComputeUpdateFlags();
    }
    m_updates->Close();
    return m_updates.get();
}

// Serves all positions that carry the given bit: the first pass normalizes grouped arrangements,
// the second sorts group children. The type word is tested first, so an edit without such
// positions costs no walk.
void CProject::RunDeferredArrangements(uint32_t bit, bool second)
{
    if ((m_updates->GetTypeWord(kTypePosition) & bit) == 0) {
        return;
    }
    // The depth is 0 at this point of the commit. Raising it makes edits opened by the positions
    // nested, so their ends cannot start a second commit inside this one.
    ++m_doingDepth;
    for (auto& [position, flags] : m_updates->GetFlaggedObjects(kTypePosition)) {
        if ((flags & bit) == 0) {
            continue;
        }
        // The bit is taken off the position before its method runs, and also from deleted
        // positions, which are then skipped. Its other flags stay for UpdateChangedPositions.
        const uint32_t current = m_updates->GetFlags(position.Get()) & ~bit;
        m_updates->SetFlags(position.Get(), current);
        if ((current & kUpdateDeleted) != 0) {
            continue;
        }
        if (auto* update = dynamic_cast<XPositionUpdate*>(position.Get())) {
            if (second) {
                update->SortGroupChildren();
            } else {
                update->NormalizeGroupedArrangement();
            }
        }
    }
    m_updates->SetTypeWord(kTypePosition, m_updates->GetTypeWord(kTypePosition) & ~bit);
    --m_doingDepth;
}

// Sees to it that one field definition of the formula type group carries the marker flag. It walks
// the fields in project order and changes nothing if a marked one exists; otherwise the first
// field of the group gets the flag. Without any such field only the request bit is cleared.
void CProject::MarkFirstFormulaField()
{
    if ((m_updates->GetTypeWord(kTypeFieldDef) & kFieldFormulaMarker) == 0) {
        return;
    }
    ++m_doingDepth;
    std::vector<XPtr<CDataUnknown>> fields(m_fieldOrder.Items().begin(),
                                           m_fieldOrder.Items().end());
    XPtr<CDataUnknown> first;
    uint32_t firstFlags = 0;
    bool marked = false;
    for (const XPtr<CDataUnknown>& field : fields) {
        // The group is the second byte of the type: 0x0D05 shifted right by 8 gives 0x0D, which is
        // 13 and matches, while 0x0C05 gives 12 and is passed over.
        CFieldDefStyle style(CFieldDefStyle::kAllFieldsMask);
        if (!GetTypedStyle(*field, style, kPropFieldDefStyle, 0) ||
            ((static_cast<uint32_t>(style.type) >> kTypeGroupShift) & kTypeGroupMask) !=
                kFormulaTypeGroup) {
            continue;
        }
        if ((style.flags & kFieldFlagFormulaMarker) != 0) {
            marked = true;
            break;
        }
        if (!first) {
            first = field;
            firstFlags = style.flags;
        }
    }
    if (!marked && first) {
        // The property takes the whole 16-bit flag word, so the marker is added to the flags read
        // before: 0x0001 becomes 0x0041. Writing the marker alone would wipe the others.
        const auto flags = static_cast<uint16_t>(firstFlags | kFieldFlagFormulaMarker);
        first->SetPropertyById(kPropFieldFlags, &flags, 0);
    }
    m_updates->SetTypeWord(kTypeFieldDef,
                           m_updates->GetTypeWord(kTypeFieldDef) & ~kFieldFormulaMarker);
    --m_doingDepth;
}

void CProject::ProcessFinishedDownloads()
{
    const FinishedDownloadsProcessor processor = FinishedDownloadsProcessorSlot();
    if (!processor) {
        return;
    }
    // The former state is kept and put back, so recording that was already off stays off after the
    // processor has run.
    const bool wasOff = SetRecordingOff(true);
    processor(*this);
    SetRecordingOff(wasOff);
}

void CProject::RollBack(int32_t error)
{
    if (m_doing) {
        // The replay only runs if the step has a stream to detach. m_replaying is set for its
        // duration, so edits opened by the restored objects do not start or commit anything.
        m_replaying = m_doing->DetachStream();
        if (m_replaying) {
            m_doing->Replay(CDoing::kReplayUndo);
            m_doing->Replay(CDoing::kReplayRelease);
            m_replaying = false;
        }
        m_collectorClosed = true;
        m_updates->Reset();
        m_collectorClosed = false;
        SetUpdateScope(0, true);
        m_doing.reset();
        m_updates->SetNothingToReport(true);
    } else {
        // Nothing was recorded, so nothing could be restored: the views must look again.
        m_updates->SetNothingToReport(false);
    }
    // Set again by force, because the reset above may have cleared it and EndDoing still has to
    // return the error that caused the roll-back.
    CDataFactory::SetLastError(error, true);
}

// Decides what becomes of the finished step. Without a step, everything is flagged for a refresh.
// A step with records goes to the front of the undo list and ends the redo list. A step without
// records is dropped.
void CProject::CommitSteps()
{
    const bool keepHistory = m_undoable && m_undoEnabled;
    if (!m_doing) {
        m_updates->SetFlags(this, kProjectRefreshAll);
        m_updates->SetNothingToReport(false);
    } else if (m_doing->DetachStream()) {
        ClearRedoSteps();
        PushUndoStep(m_doing.release());
        // An edit that cannot be undone makes the older steps unusable too, since they would be
        // replayed on a state they do not know. So the whole undo list goes, including the step
        // just pushed.
        if (!keepHistory) {
            ClearUndoSteps();
        }
        m_updates->SetNothingToReport(false);
    } else {
        m_doing.reset();
        if (!keepHistory) {
            ClearRedoSteps();
            ClearUndoSteps();
            m_updates->SetNothingToReport(false);
        } else {
            // An undo or redo command leaves an empty step and a non-zero count. Both lists then
            // stay as the command arranged them, and the views are still told that something
            // changed.
            m_updates->SetNothingToReport(m_lastUndoCount == 0);
        }
    }
    m_doing.reset();
}

// ---- The update flags of an outermost edit ----

void CProject::ComputeUpdateFlags()
{
    // The charts' own fix-ups may open edits; they must not commit on their own.
    ++m_doingDepth;
    // The words are read once, before the charts are worked on, so each chart is judged by the
    // same project and field flags whatever the updates before it add.
    const uint32_t projectWord = m_updates->GetTypeWord(kTypeProject);
    const bool full = (projectWord & kProjectRefreshAll) != 0;
    const uint32_t fieldWord = m_updates->GetTypeWord(kTypeFieldDef);
    if (full || (fieldWord & kFieldWordRelink) != 0) {
        SelectLinkedFieldDefs();
    }
    uint32_t result = 0;

    XPtr<XIterator> deleted;
    m_updates->Enumerate(kUpdateDeleted, kTypeChart, &deleted);
    for (const XPtr<CDataUnknown>& chart : Collect(deleted)) {
        // A chart both created and deleted in this edit was never seen outside it, so its flags
        // become 0 and nothing is reported. Other deleted charts keep just the deleted flag.
        if ((m_updates->GetFlags(chart.Get()) & kUpdateCreated) != 0) {
            m_updates->SetFlags(chart.Get(), 0);
        } else {
            m_updates->SetFlags(chart.Get(), kUpdateDeleted);
            result = kUpdateDeleted;
        }
    }

    // The charts are copied and held first, since their updates below may change m_chartKeys.
    std::vector<XPtr<CDataUnknown>> charts;
    charts.reserve(m_chartKeys.size());
    for (const auto& [key, object] : m_chartKeys) {
        if (CDataUnknown* data = object ? object->AsDataObject() : nullptr) {
            charts.emplace_back(data);
        }
    }
    for (const XPtr<CDataUnknown>& chart : charts) {
        result |= UpdateChart(chart.Get(), projectWord, fieldWord, full);
    }
    m_updates->SetTypeWord(kTypeChart, result);

    // Has to come before the loop below: it adds flags to sub-charts, and that loop gives a full
    // refresh only to sub-charts that still have none.
    UpdateChangedPositions();

    for (const XPtr<CDataUnknown>& chart : charts) {
        XChartUpdate* update = ChartOf(chart.Get());
        if (!update || m_updates->GetFlags(chart.Get()) != 0) {
            continue;
        }
        XPtr<XIterator> subCharts;
        update->GetSubCharts(subCharts);
        for (const XPtr<CDataUnknown>& subChart : Collect(subCharts)) {
            if (m_updates->GetFlags(subChart.Get()) == 0) {
                m_updates->SetFlags(subChart.Get(), kSubChartRefreshAll);
            }
        }
    }
    --m_doingDepth;
}

// Works out one chart's flags. It gathers the work from the chart, its owner, the project and the
// field definitions, carries out levels, formulas and connections in that order, passes flags on
// to the sub-charts, and stores and returns what is left. For a full refresh with levels and
// formulas both handled and nothing else added, 0x4E808 remains: layout, the three refresh bits,
// branches and root changed.
uint32_t CProject::UpdateChart(CDataUnknown* chart, uint32_t projectWord, uint32_t fieldWord,
                               bool full)
{
    XChartUpdate* update = ChartOf(chart);
    CDataUnknown* owner = chart->GetOwner();
    const uint32_t ownerFlags = owner ? m_updates->GetFlags(owner) : 0;
    uint32_t work = m_updates->GetFlags(chart) & ~kChartRemoved;
    bool repaint = false;
    bool arranged = false;

    if (full || (work & kUpdateCreated) != 0) {
        work |= kChartFullWork;
    } else if ((projectWord & kProjectArrangeAll) != 0) {
        work |= kChartRefreshFlag;
    } else if ((projectWord & kProjectRepaintAll) != 0) {
        repaint = true;
        work |= kChartRepaint | kChartFormulas;
    } else if ((projectWord & kProjectLayoutAll) != 0) {
        work |= kChartRefreshFlag;
    }
    if ((projectWord & kProjectLevels) != 0) {
        work |= kChartLevels;
    }
    if ((projectWord & kProjectRecalculate) != 0) {
        work |= kChartFormulas;
    }
    if ((projectWord & kProjectSubCharts) != 0) {
        work |= kChartSubChartRedraw | kChartSubChartLayout;
    }
    for (uint32_t bit : kFieldRedrawBits) {
        if ((fieldWord & bit) != 0) {
            work |= kChartRefreshFlag;
        }
    }
    if ((ownerFlags & kChartRebuildToo) != 0) {
        work |= kChartFormulas | kChartConnections;
    }

    if ((work & kChartLayout) != 0) {
        m_updates->AddFlags(chart, kChartRefreshAll);
        work |= kChartSubChartRedraw | kChartSubChartLayout | kChartRefreshAll;
        if (update) {
            update->RefreshRefGroupMarks();
        }
        arranged = true;
    } else if (CDataUnknown* root = update ? update->GetChartRoot() : nullptr) {
        const uint32_t rootFlags = m_updates->GetFlags(root);
        if ((rootFlags & kChartRefreshAll) != 0 || (ownerFlags & kChartRebuildToo) != 0 ||
            (work & kChartRebuild) != 0 || (work & kChartRebuildToo) != 0) {
            update->RefreshRefGroupMarks();
            arranged = true;
        } else if ((rootFlags & kChartRefresh) != 0) {
            update->ApplyRefGroupHighlight((rootFlags & kChartRefreshFlag) != 0);
            arranged = true;
        }
        if ((rootFlags & kChartRootChanged) != 0) {
            work |= kChartSubChartRedraw | kChartSubChartLayout;
        }
    }
    if ((work & kChartRootChanged) != 0) {
        work |= kChartSubChartRedraw | kChartSubChartLayout;
    }
    if (arranged) {
        // Read afresh, because refreshing the marks or the highlight may have added flags to the
        // chart after work was filled.
        const uint32_t current = m_updates->GetFlags(chart);
        if ((current & kChartRecalculated) != 0) {
            work |= kChartFormulas | kChartBranches;
            repaint = true;
        } else if ((current & kChartSecondRoot) != 0) {
            work |= update && update->IsSecondRootEmpty() ? kChartEmpty : kChartRefreshFlag;
            repaint = true;
            work |= kChartFormulas;
        } else if ((current & kChartEmpty) != 0) {
            work |= kChartEmpty;
        }
        work |= current & kChartKept;
    }
    // This also removes a layout request that has been served above. If kChartLayout is in the
    // final flags, it was set again by the formula branch below.
    work &= ~kChartTransient;

    CProjectStyle style(CProjectStyle::kMaskLinkedFieldDef | CProjectStyle::kMaskSetting40);
    const bool haveStyle = GetProjectStyle(style);
    const bool fixLevels = haveStyle && (style.mask & CProjectStyle::kMaskLinkedFieldDef) != 0 &&
                           style.linkedFieldDef != 0;
    const bool noFormulas =
        haveStyle && (style.mask & CProjectStyle::kMaskSetting40) != 0 && style.setting40 != 0;
    // Levels come before formulas and ask for them, so values are calculated on the corrected
    // levels. If no linked field is set and no undo or redo ran, the level bit stays in the
    // result.
    if ((work & kChartLevels) != 0 && (fixLevels || m_lastUndoCount != 0)) {
        m_replaying = true;
        ++m_doingDepth;
        if (update) {
            update->FixLevels();
        }
        --m_doingDepth;
        m_replaying = false;
        work = (work | kChartFormulas) & ~kChartLevels;
    }
    if ((work & kChartFormulas) != 0 && !noFormulas) {
        // While m_replaying is set, DoFinalize still notes type changes but tells no listeners, so
        // recalculated values do not set off further reactions.
        m_replaying = true;
        if (update) {
            update->RecalculateFormulas();
        }
        NotifyNewMappedFormulas();
        m_replaying = false;
        // The request is exchanged for a layout. When the project's setting turns formulas off,
        // this branch is skipped and kChartFormulas stays in the returned flags instead.
        work = (work & ~kChartFormulas) | kChartLayout;
        m_updates->AddFlags(chart, kChartRefreshAll);
        if (update) {
            update->RefreshRefGroupMarks();
        }
    }
    if ((work & kChartConnections) != 0) {
        if (update) {
            update->RefreshConnections();
        }
        work &= ~kChartConnections;
    }
    if (repaint) {
        work |= kChartRedraw;
    }
    if ((work & (kChartBranches | kChartBranchesToo)) != 0 && update) {
        update->RebuildSubChartLists();
    }
    if (update) {
        // Each pair links a condition to the bit all sub-charts receive. The sub-charts are
        // fetched anew for each pass, as Collect uses up the iterator.
        const std::pair<bool, uint32_t> passes[] = {
            {(ownerFlags & kChartRebuild) != 0, kSubChartArrange},
            {(work & kChartSubChartRedraw) != 0, kChartRedraw},
            {(work & kChartSubChartLayout) != 0, kSubChartLayout},
            {(work & kChartSubChartBranches) != 0, kChartBranches},
        };
        for (const auto& [applies, flags] : passes) {
            if (!applies) {
                continue;
            }
            XPtr<XIterator> subCharts;
            update->GetSubCharts(subCharts);
            for (const XPtr<CDataUnknown>& subChart : Collect(subCharts)) {
                m_updates->AddFlags(subChart.Get(), flags);
            }
        }
    }
    work &= ~(kChartSubChartRedraw | kChartSubChartLayout | kChartSubChartBranches);
    // Replaces the stored flags rather than adding to them, so bits set on the chart along the way
    // last only if work holds them too.
    m_updates->SetFlags(chart, work);
    return work;
}

void CProject::NotifyNewMappedFormulas()
{
    XPtr<XIterator> created;
    m_updates->Enumerate(kUpdateCreated, kTypeFieldDef, &created);
    for (const XPtr<CDataUnknown>& field : Collect(created)) {
        auto* definition = dynamic_cast<XChFieldDef*>(field.Get());
        if (!definition || definition->GetKind() != kFieldDefKindFormula) {
            continue;
        }
        CFieldDefStyle style(CFieldDefStyle::kMaskFlagLink);
        if (!GetTypedStyle(*field, style, kPropFieldDefStyle, 0) ||
            (style.flags & CFieldDefStyle::kFlagLink) == 0) {
            continue;
        }
        CFormula6 formula(CFormula6::kMaskList);
        if (GetTypedStyle(*field, formula, kPropFormula6, 0) &&
            formula.listKind == kFormulaListMap) {
            // New formulas that map other fields' values tell their dependants.
            OnFieldFlagChanged(definition);
        }
    }
}

// Passes each changed position's flags on to the sub-chart it belongs to, then strips the
// transient bits. Flags 0x100000, for example, first gain 0x8000, which gives the sub-chart
// 0x4000, and the position ends with 0x8000.
void CProject::UpdateChangedPositions()
{
    for (auto& [position, stored] : m_updates->GetFlaggedObjects(kTypePosition)) {
        uint32_t flags = stored;
        if ((flags & kPositionSubChartChanged) != 0) {
            m_updates->SetTypeWord(kTypePosition,
                                   m_updates->GetTypeWord(kTypePosition) | kPositionRefresh);
            // A changed sub-chart outweighs a deleted flag here: with that bit removed the
            // position passes the test below and is still updated.
            flags = (flags | kPositionRefresh) & ~kUpdateDeleted;
        }
        // A detached position no longer keeps its owner alive, and a teardown deletes without
        // flagging: such a position has nothing left to update.
        if (position->IsDetached()) {
            continue;
        }
        CDataUnknown* owner = position->GetOwner();
        if ((flags & kUpdateDeleted) != 0 ||
            (owner && owner->GetTypeCode() == kTypeSubChart && owner->GetId() == kNextFreeId)) {
            continue;
        }
        auto* update = dynamic_cast<XPositionUpdate*>(position.Get());
        CDataUnknown* subChart = update ? update->FindOwningSubChart() : nullptr;
        if (subChart) {
            for (const auto& [positionBit, subChartBit] : kPositionToSubChart) {
                if ((flags & positionBit) != 0) {
                    m_updates->AddFlags(subChart, subChartBit);
                }
            }
        }
        m_updates->SetFlags(position.Get(), flags & ~kChartTransient);
    }
}

// ---- The undo and redo lists ----

void CProject::PushUndoStep(CDoing* doing)
{
    // The front of the list is the newest step, the one an undo takes first. The list owns the
    // pointer from here on.
    if (doing) {
        m_undoSteps.push_front(doing);
    }
}

void CProject::ClearUndoSteps()
{
    // The list is taken first, so a release that reaches back finds it empty.
    DoingList steps;
    steps.swap(m_undoSteps);
    for (CDoing* doing : steps) {
        DestroyDoing(doing);
    }
}

void CProject::ClearRedoSteps()
{
    DoingList steps;
    steps.swap(m_redoSteps);
    // The front of the redo list is the step to redo next, thus the oldest edit in it. Walking
    // from the back releases the newest edit first, the same order as in ClearUndoSteps.
    for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
        DestroyDoing(*it);
    }
}

void CProject::PrepareEdit(bool clearUndo, bool clearRedo)
{
    if (clearRedo) {
        ClearRedoSteps();
    }
    if (clearUndo) {
        ClearUndoSteps();
    }
    // Comes after the lists are cleared, so it finds the objects as the released steps leave them.
    PurgeUnreferenced();
}

// With a null argument this only tells whether there is a step to undo. Otherwise it hands out an
// iterator over the project's own list and returns true even if that list is empty. GetRedoSteps
// works the same way.
bool CProject::GetUndoSteps(XPtr<XIterator>* out)
{
    if (!out) {
        return !m_undoSteps.empty();
    }
    *out = XPtr<XIterator>(
        new CListIterator<CDoing, std::deque<CDoing*>>(static_cast<XProject*>(this), &m_undoSteps));
    return static_cast<bool>(*out);
}

bool CProject::GetRedoSteps(XPtr<XIterator>* out)
{
    if (!out) {
        return !m_redoSteps.empty();
    }
    *out = XPtr<XIterator>(
        new CListIterator<CDoing, std::deque<CDoing*>>(static_cast<XProject*>(this), &m_redoSteps));
    return static_cast<bool>(*out);
}

// Takes back what the open step has recorded and drops it, without touching the last error. Unlike
// RollBack it does not set m_replaying itself, so the caller must have done so.
void CProject::DiscardCurrentDoing()
{
    if (!m_doing) {
        return;
    }
    if (m_doing->DetachStream()) {
        m_doing->Replay(CDoing::kReplayUndo);
        m_doing->Replay(CDoing::kReplayRelease);
        m_collectorClosed = true;
        m_updates->Reset();
        m_collectorClosed = false;
    }
    SetUpdateScope(0, true);
    m_doing.reset();
}

// A negative count undoes that many steps, a positive one redoes them, and either stops early when
// its list runs out. With undo steps C, B, A from the front, -2 undoes C, then B, leaving A to
// undo and B, C to redo; +1 then redoes B. A count of 0 only discards the open step.
void CProject::UndoRedoCommand(int32_t count)
{
    if (IsRecordingSuspended()) {
        CDataFactory::SetLastError(kErrRefused, false);
        return;
    }
    m_doingRecords = false;
    m_replaying = true;
    DiscardCurrentDoing();
    for (int32_t left = count; left < 0 && !m_undoSteps.empty(); ++left) {
        CDoing* doing = m_undoSteps.front();
        doing->Replay(CDoing::kReplayUndo);
        m_undoSteps.pop_front();
        m_redoSteps.push_front(doing);
    }
    for (int32_t left = count; left > 0 && !m_redoSteps.empty(); --left) {
        CDoing* doing = m_redoSteps.front();
        doing->Replay(CDoing::kReplayRedo);
        m_redoSteps.pop_front();
        m_undoSteps.push_front(doing);
    }
    m_lastUndoCount = count;
    // An empty step takes the place of the discarded one, so an enclosing edit reaches the branch
    // of CommitSteps that keeps both lists.
    m_doing = std::make_unique<CDoing>(QString(), QString());
    m_replaying = false;
}

// ---- Recording hooks the project keeps itself ----

XChangeRecorder* CProject::GetChangeRecorder()
{
    // A recorder installed on the factory (a test's, a tool's) takes the changes instead.
    if (XChangeRecorder* installed = CDataFactory::GetChangeRecorder()) {
        return installed;
    }
    return m_recorder.get();
}

// The list holds one reference for each listener. An object already listed is not added again, so
// the single release in NoteDetached balances it.
void CProject::NoteAttached(CDataUnknown* object)
{
    if (m_sinksClosed || !object || !object->AsTypeChangeSink()) {
        return;
    }
    if (!m_typeChangeSinks.Contains(object)) {
        object->AddRef();
        m_typeChangeSinks.PushBack(object);
    }
}

void CProject::NoteDetached(CDataUnknown* object)
{
    if (m_sinksClosed) {
        return;
    }
    // The reference goes last: releasing it may end the object.
    if (m_typeChangeSinks.Erase(object)) {
        object->Release();
    }
}

bool CProject::IsReachableSink(CDataUnknown* object) const
{
    // A sink hears only while it and every owner above it are attached to this project. The
    // loop's length is the nesting depth, which a file decides: no recursion.
    for (CDataUnknown* at = object; at; at = at->GetOwner()) {
        if (at == static_cast<const CDataUnknown*>(this)) {
            return true;
        }
        if (at->IsDetached() || at->GetDataFactory() != this) {
            return false;
        }
    }
    return false;
}

// Notes the old value of a changed type and tells the listeners. During a replay the change is
// still noted, but nobody is told. The object is held throughout, since a listener might drop the
// last other reference to it.
void CProject::DoFinalize(CDataUnknown* object, XVariant oldValue, int32_t flag)
{
    if (!object) {
        return;
    }
    XPtr<CDataUnknown> hold(object);
    const CTypeChange* entry =
        m_updates->NoteTypeChange(object, oldValue, static_cast<uint8_t>(flag));
    if (m_replaying || !entry || m_typeChangeSinks.Empty()) {
        return;
    }
    // The listeners get a copy of the entry, so they do not depend on the one kept in m_updates
    // while they make changes of their own.
    expression::CTypeChangeMap changes;
    changes.emplace(static_cast<XObj*>(object),
                    XPtr<expression::ITypeChange>(new CTypeChange(*entry)));
    // Only the objects that listen are told, not every object of the project: a change costs
    // the listeners, so an edit of many type changes stays linear. The listeners are taken
    // first, held, since one may attach or detach others while it hears.
    const std::vector<CDataUnknown*>& listed = m_typeChangeSinks.View();
    const std::vector<XPtr<CDataUnknown>> sinks(listed.begin(), listed.end());
    for (const XPtr<CDataUnknown>& sink : sinks) {
        // Tested right before each call, not when the list is copied, because a listener called
        // earlier may have detached this one.
        if (!IsReachableSink(sink.Get())) {
            continue;
        }
        if (XTypeChangeSink* listener = sink->AsTypeChangeSink()) {
            listener->OnTypeChanges(changes);
        }
    }
}

// Adds the start value to the newest finished step, not to the one still open in m_doing. Returns
// true even when there is no step and nothing was stored.
bool CProject::RememberValueInLastStep(CDataUnknown* object, int32_t propertyId, double first,
                                       double second, int32_t value)
{
    if (m_undoSteps.empty()) {
        return true;
    }
    m_undoSteps.front()->AddStartValue(object, propertyId, first, second, value);
    return true;
}

}  // namespace ywx
