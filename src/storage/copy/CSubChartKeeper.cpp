/*
 * Recording, judging and changing are kept apart here. Record stores each mark event in m_pending
 * together with the old sub-chart's settings; RunCommitPass sorts the marked positions into
 * m_groups; ReconcileGroup counts the twins of a group and queues its verdict in m_toDelete and
 * m_toRecreate; ApplyDecisions turns both queues into project commands. No command runs before
 * that last step, so the groups are all judged against the state the edit left. m_processed is
 * shared by the steps of a pass and keeps a settled position from being decided again.
 */
#include "storage/copy/CSubChartKeeper.h"

#include <algorithm>

#include "core/CProject.h"
#include "core/ExactCast.h"
#include "core/TypeCodes.h"
#include "core/XCommand.h"
#include "core/XIterator.h"
#include "definitions/XChFieldDef.h"
#include "entities/CSubChart.h"
#include "entities/XChDrawing.h"
#include "entities/XChScenario.h"
#include "entities/XChSubChart.h"
#include "model/CChart.h"
#include "model/CHierarchy.h"
#include "model/CPosition.h"
#include "model/PositionCodes.h"
#include "model/XChart.h"
#include "styles/CDrawingStyle.h"
#include "styles/CSplitStyle.h"
#include "styles/EXProperty.h"
#include "styles/XPropT.h"

namespace ywx {

namespace {

// The looks of a sub-chart that carry over, in the order they are read and applied again.
constexpr int32_t kCarriedKinds[] = {kPropSubChartStyle, kPropBranchStyle, kPropBranchSpacing,
                                     kPropLineStyle,     kPropLineShadow,  kPropBoxStyle,
                                     kPropBoxShadow};
// Drawing types that carry over.
constexpr int32_t kFirstCarriedDrawing = 1;
constexpr int32_t kLastCarriedDrawing = 6;
// The style flag with which an object gives what it holds.
constexpr uint8_t kHeldStyle = 0;

CPosition* PositionOf(XChPosition* position)
{
    // Null gives null, so callers can pass a lookup's result straight in and test once.
    return position ? ExactCast<CPosition>(position->AsDataObject()) : nullptr;
}

bool IsInChart(CPosition* position)
{
    return position && !position->IsDetached() && !position->IsNotAttached();
}

// The twin link: a split position with a sub-chart and that sub-chart's root box point at
// each other.
CPosition* TwinOf(CPosition* position)
{
    return position ? position->Twin() : nullptr;
}

// The sub-chart of the position's chart that bears the id; never the chart's main one nor a
// spare, which a box id may happen to equal.
CDataUnknown* SubChartBearing(CPosition* position, int32_t id)
{
    CDataUnknown* chart = position ? position->GetChartObject() : nullptr;
    // Refused before the lookup because results of this function end up in AddToDelete: a match on
    // either id would queue the main sub-chart or the spare for deletion.
    if (!chart || id == chart->GetId() || id == CChart::kSpareSubChartId) {
        return nullptr;
    }
    XPtr<CDataUnknown> found;
    if (!chart->FindObject(kTypeSubChart, id, &found) || !found) {
        return nullptr;
    }
    // The pointer is borrowed, as found lets go of its hold on return; AddToDelete takes a new
    // hold on what must last until the commands run.
    return found.Get();
}

// The sub-chart a split position heads: the one that bears its id.
CDataUnknown* SubChartOf(CPosition* position)
{
    // The link runs by id alone: a head with id 12 has the sub-chart with id 12. When another
    // member becomes head, the old sub-chart is no longer found through the new one.
    return position ? SubChartBearing(position, position->GetId()) : nullptr;
}

// The sub-chart that holds the box (a twin on a sub-chart's root); never a chart's main one.
CDataUnknown* HoldingSubChart(CPosition* box)
{
    CDataUnknown* subChart = box ? box->FindOwningSubChart() : nullptr;
    CDataUnknown* chart = box ? box->GetChartObject() : nullptr;
    // The main sub-chart is recognised by sharing its chart's id; without this test a caller could
    // queue it for deletion.
    if (!subChart || subChart->GetTypeCode() != kTypeSubChart ||
        (chart && subChart->GetId() == chart->GetId())) {
        return nullptr;
    }
    return subChart;
}

// The split style of the position's chart: whether it names by a field, and which.
XObj* NamingFieldDef(CPosition* position, XPtr<XObj>& hold)
{
    XChart* chart = position ? position->Chart() : nullptr;
    CSplitStyle style(CSplitStyle::kAllFieldsMask);
    if (!chart || !chart->GetSplitStyle(style) ||
        (style.mask & CSplitStyle::kMaskSplitFieldDef) == 0 || !style.splitFieldDef) {
        return nullptr;
    }
    // The caller's hold keeps the field definition referenced once the local style is gone; the
    // returned pointer is good only as long as that hold.
    hold = style.splitFieldDef;
    return hold.Get();
}

// The text of the position's value of the field: its own (formula) value, else its person's.
QString FieldText(CPosition* position, XObj* fieldDef)
{
    CDataUnknown* def = fieldDef->AsDataObject();
    if (!def) {
        return {};
    }
    const int32_t fieldId = def->GetId();
    XPtr<XObj> entry;
    // The person is asked only when the position has no entry for the field. An own entry that
    // exists but yields no value ends in an empty text below, not in the person's value.
    if (!position->FindValue(fieldId, entry) || !entry) {
        XPtr<CDataUnknown> person;
        XPtr<CDataUnknown> value;
        if (CPosition::PersonOf(position, person) && person &&
            person->FindObject(kTypeFieldVal, fieldId, &value) && value) {
            entry = XPtr<XObj>(static_cast<XObj*>(value.Get()));
        }
    }
    CDataUnknown* data = entry ? entry->AsDataObject() : nullptr;
    XVariant value;
    if (!data || !data->GetValue(value)) {
        return {};
    }
    // The field definition rewrites the value in place, so its kind is tested again before the
    // text is taken.
    if (value.Kind() != kVarText) {
        XChFieldDef* typed = fieldDef->AsFieldDef();
        if (!typed || !typed->FormatValueAsText(value) || value.Kind() != kVarText) {
            return {};
        }
    }
    return value.Text();
}

}  // namespace

std::unique_ptr<XSubChartKeeper> CSubChartKeeper::Make(CDataFactory* project)
{
    // A factory that is not a CProject gets no keeper, so users of the keeper must allow for null.
    auto* typed = dynamic_cast<CProject*>(project);
    return typed ? std::make_unique<CSubChartKeeper>(typed) : nullptr;
}

// ---- Recording ----

void CSubChartKeeper::Record(XChPosition* position, int32_t mode)
{
    CPosition* box = PositionOf(position);
    // Marks that change during a replay or while tracking is suspended are not noted as events,
    // nor are those of another project's positions.
    if (!box || box->GetDataFactory() != m_project || m_project->IsReplaying() ||
        m_project->IsTrackingSuspended()) {
        return;
    }
    SSplitChange change;
    change.mode = mode;
    // Twin and settings are read at the event, since the rest of the edit may remove them before
    // the pass runs. Only a position whose id a sub-chart bears gets filled settings; another
    // member of the group may record hadTwin with settings left unfilled.
    change.hadTwin = TwinOf(box) != nullptr;
    if (change.hadTwin) {
        if (CDataUnknown* subChart = SubChartOf(box)) {
            CaptureSubChart(subChart, change.settings);
        }
    }
    AddPendingChange(box, std::move(change));
}

void CSubChartKeeper::AddPendingChange(CPosition* position, SSplitChange change)
{
    SPending& entry = m_pending[position];
    // The first event takes a hold, which keeps the position alive and so keeps the map's raw
    // pointer key valid until the pass clears the entry.
    if (!entry.hold) {
        entry.hold = XPtr<CPosition>(position);
    }
    entry.changes.push_back(std::move(change));
}

const std::vector<CSubChartKeeper::SSplitChange>* CSubChartKeeper::FindPendingChanges(
    CPosition* position) const
{
    auto it = m_pending.find(position);
    // Null means that nothing was recorded. An entry that exists has at least one change, oldest
    // first.
    return it == m_pending.end() ? nullptr : &it->second.changes;
}

// ---- The pass ----

void CSubChartKeeper::RunCommitPass()
{
    // Positions left from the previous pass would otherwise be skipped by both loops below.
    m_processed.clear();
    XPtr<XIterator> scenarios;
    m_project->GetScenarios(&scenarios);
    XPtr<XObj> first;
    if (scenarios && scenarios->Next(first) && first) {
        auto* scenario = dynamic_cast<XChScenario*>(first.Get());
        XPtr<XIterator> hierarchies;
        if (scenario) {
            scenario->GetHierarchies(hierarchies);
        }
        XPtr<XObj> item;
        while (hierarchies && hierarchies->Next(item)) {
            auto* hierarchy = item ? ExactCast<CHierarchy>(item->AsDataObject()) : nullptr;
            item.ResetObjectPtr();
            if (!hierarchy || hierarchy->SplitMarked().empty()) {
                continue;
            }
            // Held: reconciling reads the boxes while the set stays as it is.
            std::vector<XPtr<CPosition>> marked;
            marked.reserve(hierarchy->SplitMarked().size());
            for (CPosition* position : hierarchy->SplitMarked()) {
                marked.emplace_back(position);
            }
            // Clears and refills m_groups for this hierarchy alone, so it has to run before the
            // ReconcileGroup calls that look their group up there.
            IndexGroups(marked);
            for (const XPtr<CPosition>& position : marked) {
                // One call settles a whole group: of three boxes that share a number, the first
                // brings in all three and the other two are skipped here.
                if (m_processed.count(position.Get()) == 0) {
                    ReconcileGroup(position.Get());
                }
            }
        }
    }
    for (auto& [position, entry] : m_pending) {
        // Left over are positions that no group has settled. They are acted on only if clearing
        // the mark was their single event; a position whose mark was set and then cleared has two
        // events and is passed over.
        if (m_processed.count(position) != 0 || entry.changes.size() != 1 ||
            entry.changes.front().mode != kModeCleared || !IsInChart(position)) {
            continue;
        }
        m_processed.insert(position);
        if (CDataUnknown* subChart = SubChartOf(position)) {
            AddToDelete(subChart);
        }
        // The mark was cleared on a position that had a twin then: it gets a fresh sub-chart with
        // the settings read at that moment. Without a twin, the old sub-chart is only deleted.
        if (entry.changes.front().hadTwin) {
            AddToRecreate(position, entry.changes.front().settings);
        }
    }
    for (const auto& [position, entry] : m_pending) {
        m_processed.insert(position);
    }
    // The groups hold plain pointers whose holds in the marked list ended with the loop above, so
    // they must not be used past this point.
    m_groups.clear();
    m_pending.clear();
    ApplyDecisions();
    // Events of the keeper's own changes are not looked at again.
    m_pending.clear();
}

// Decides for the position's whole group by how many members have a twin: none, all or some. It
// only queues work, and it needs IndexGroups to have run for the position's hierarchy.
void CSubChartKeeper::ReconcileGroup(CPosition* position)
{
    if (!IsInChart(position) || (position->StoredState() & kStateTwin) != 0 ||
        !position->GetOwnerPosition()) {
        return;
    }
    // The owner is part of the key because a number tells groups apart only among siblings: number
    // 2 under one owner and number 2 under another are two groups.
    auto found = m_groups.find({position->GetOwnerPosition(), position->StoredCombineNumber()});
    if (found == m_groups.end() || found->second.empty()) {
        return;
    }
    const std::vector<CPosition*>& group = found->second;
    for (CPosition* member : group) {
        m_processed.insert(member);
    }
    const size_t n = group.size();
    CPosition* head = group.front();
    size_t twins = 0;
    for (CPosition* member : group) {
        twins += TwinOf(member) ? 1 : 0;
    }

    if (twins == 0) {
        // No member has a sub-chart: one is made only when the marks came with a twin.
        size_t i = 0;
        size_t j = 0;
        size_t e = 0;
        SSubChartSettings record;
        for (CPosition* member : group) {
            const std::vector<SSplitChange>* changes = FindPendingChanges(member);
            if (!changes) {
                continue;
            }
            // Newest event first, so the record takes the latest filled settings of the first
            // member that has any.
            for (auto change = changes->rbegin(); change != changes->rend(); ++change) {
                if (change->mode != kModeSet) {
                    continue;
                }
                // Events are counted here, not members: a mark set twice on one member adds 2.
                ++i;
                if (!record.filled && change->settings.filled) {
                    record = change->settings;
                }
                if (change->hadTwin) {
                    ++j;
                } else if (member->Children().empty()) {
                    ++e;
                }
            }
        }
        // There must be as many set events as members, at least one with a twin, and the others on
        // boxes without children. For n = 3, one event with a twin and two on childless boxes give
        // i = 3, j = 1, e = 2, and the head gets a sub-chart. If one of those two boxes has
        // children, e is 1, j + e is 2, and nothing is made.
        if (i == n && j > 0 && j + e == n) {
            AddToRecreate(head, std::move(record));
        }
        return;
    }

    if (twins == n) {
        if (CDataUnknown* subChart = SubChartOf(head)) {
            auto* typed = dynamic_cast<XChSubChart*>(subChart);
            CPosition* top = typed ? PositionOf(typed->GetTopPosition()) : nullptr;
            // Equal counts are required first, which also keeps k below n when group[k] is read in
            // the loop.
            bool fits = top && top->Children().size() == n;
            if (fits) {
                size_t k = 0;
                for (auto it = top->Children().begin(); fits && it != top->Children().end();
                     ++it, ++k) {
                    // Order matters, not just membership: for a group A, B whose sub-chart lists
                    // the twins of B, A, the test fails at k = 0 and the sub-chart is rebuilt.
                    fits = TwinOf(*it) == group[k];
                }
            }
            if (!fits) {
                SSubChartSettings record;
                // Settings are read while the old sub-chart still exists; the deletion itself
                // waits for ApplyDecisions.
                CaptureSubChart(subChart, record);
                AddToDelete(subChart);
                AddToRecreate(head, std::move(record));
            }
            return;
        }
        // The group's head has changed: its old sub-chart bears another member's id, or
        // holds the head's twin.
        CDataUnknown* old = nullptr;
        // Starts at 1 because the head's own id was tried above. The first sub-chart found ends
        // the search.
        for (size_t l = 1; l < n && !old; ++l) {
            old = SubChartBearing(group[l], group[l]->GetId());
        }
        if (!old) {
            old = HoldingSubChart(TwinOf(head));
        }
        // If no old sub-chart turns up, the record stays unfilled and the new one gets the default
        // name and no carried looks.
        SSubChartSettings record;
        if (old) {
            CaptureSubChart(old, record);
            AddToDelete(old);
        }
        AddToRecreate(head, std::move(record));
        return;
    }

    // Some members have a sub-chart, some not.
    size_t newlySplit = 0;
    for (CPosition* member : group) {
        const std::vector<SSplitChange>* changes = FindPendingChanges(member);
        // Only the latest event counts: a mark set and then cleared does not make the member newly
        // split.
        newlySplit += changes && !changes->empty() && changes->back().mode == kModeSet ? 1 : 0;
    }
    SSubChartSettings record;
    // With four members, two twins and two other members just marked, or with a single twin,
    // sub-charts are looked up by each member's own id. With two twins and one just marked, 3 is
    // not 4, so the search goes through the sub-chart that holds each twin.
    if (twins + newlySplit == n || twins == 1) {
        for (CPosition* member : group) {
            if (CDataUnknown* subChart = SubChartOf(member)) {
                CaptureSubChart(subChart, record);
                AddToDelete(subChart);
            }
        }
    } else {
        for (CPosition* member : group) {
            CDataUnknown* subChart = HoldingSubChart(TwinOf(member));
            if (!subChart) {
                continue;
            }
            AddToDelete(subChart);
            // Members whose twins lie on the same sub-chart reach it repeatedly. AddToDelete
            // ignores the repeats, and this test stops the capture from appending the same looks
            // again.
            if (!record.filled) {
                CaptureSubChart(subChart, record);
            }
        }
    }
    // One new sub-chart under the first member replaces those queued above.
    AddToRecreate(head, std::move(record));
}

void CSubChartKeeper::IndexGroups(const std::vector<XPtr<CPosition>>& marked)
{
    // A group is the marked siblings that share a number, in their owner's list order; the
    // owner's index of each member spares a walk over all its children.
    m_groups.clear();
    for (const XPtr<CPosition>& position : marked) {
        CPosition* owner = position->GetOwnerPosition();
        // The same tests open ReconcileGroup, so a position left out here is turned away there
        // too.
        if (!owner || (position->StoredState() & kStateTwin) != 0 || !IsInChart(position.Get())) {
            continue;
        }
        m_groups[{owner, position->StoredCombineNumber()}].push_back(position.Get());
    }
    for (auto& [key, members] : m_groups) {
        const PositionList& list = key.first->Children();
        std::vector<std::pair<size_t, CPosition*>> placed;
        placed.reserve(members.size());
        for (CPosition* member : members) {
            auto at = list.find(member);
            // A member missing from its owner's list is dropped. That can leave a group empty,
            // which ReconcileGroup checks before it takes the front.
            if (at != list.end()) {
                placed.emplace_back(list.index_of(at), member);
            }
        }
        // Sorting decides the head: members at indexes 5, 2 and 3 come out as 2, 3, 5, and the one
        // at 2 leads the group. Different boxes have different indexes, so the pointer in the pair
        // does not affect the order.
        std::sort(placed.begin(), placed.end());
        members.clear();
        for (const auto& entry : placed) {
            members.push_back(entry.second);
        }
    }
}

void CSubChartKeeper::AddToDelete(CDataUnknown* subChart)
{
    // Compared by identity, since several members can lead to the same sub-chart and it should get
    // one delete command.
    for (const XPtr<CDataUnknown>& listed : m_toDelete) {
        if (listed.Get() == subChart) {
            return;
        }
    }
    m_toDelete.emplace_back(subChart);
}

void CSubChartKeeper::AddToRecreate(CPosition* position, SSubChartSettings settings)
{
    // A second call for the same position replaces the earlier settings instead of merging with
    // them.
    SRecreate& entry = m_toRecreate[position];
    entry.hold = XPtr<CPosition>(position);
    entry.settings = std::move(settings);
}

void CSubChartKeeper::ApplyDecisions()
{
    // Deletions and creations run in ascending id, so that the step is the same on every run.
    std::vector<XPtr<CDataUnknown>> deletions = std::move(m_toDelete);
    m_toDelete.clear();
    std::stable_sort(deletions.begin(), deletions.end(),
                     [](const XPtr<CDataUnknown>& a, const XPtr<CDataUnknown>& b) {
                         return a->GetId() < b->GetId();
                     });
    // Deletions go before creations because a sub-chart is found by its head's id: a rebuilt one
    // would otherwise meet its predecessor still bearing that id.
    for (const XPtr<CDataUnknown>& subChart : deletions) {
        // A sub-chart that is already detached by the time its turn comes gets no command.
        if (!subChart->IsDetached()) {
            m_project->ExecuteCommand(XCommand::InitKind4ForObject(subChart.Get()));
        }
    }
    std::vector<SRecreate> creations;
    creations.reserve(m_toRecreate.size());
    for (auto& [position, entry] : m_toRecreate) {
        // The map is keyed by address and has no order to rely on, so its entries move to a list
        // that can be sorted.
        creations.push_back(std::move(entry));
    }
    m_toRecreate.clear();
    std::stable_sort(
        creations.begin(), creations.end(),
        [](const SRecreate& a, const SRecreate& b) { return a.hold->GetId() < b.hold->GetId(); });
    for (const SRecreate& entry : creations) {
        // Asked again because the deletions may have taken the position out of the chart; the hold
        // keeps it alive for the question.
        if (IsInChart(entry.hold.Get())) {
            RecreateSubChart(entry.hold.Get(), false, entry.settings);
        }
    }
}

// False means that no sub-chart was made. A drawing that cannot be made is skipped and does not
// change the result.
bool CSubChartKeeper::RecreateSubChart(CPosition* position, bool flag,
                                       const SSubChartSettings& settings)
{
    XPtr<XObj> made;
    if (!position->CreateSubChart(&made, flag) || !made) {
        return false;
    }
    XObj* subChart = made.Root();
    // A naming field beats the carried name, so the name follows the field's present value. The
    // default is worked out after CreateSubChart, with the new sub-chart already made.
    const QString name = IsNamedByField(position) || settings.name.isEmpty()
                             ? DefaultSubChartName(position)
                             : settings.name;
    m_project->ExecuteCommand(XCommand::InitKind5WithText(name, subChart));
    for (const XPtr<XProperty>& property : settings.properties) {
        m_project->ExecuteCommand(XCommand::InitKind6WithObject(property.Get(), subChart));
    }
    XChart* chart = position->Chart();
    CDataUnknown* chartObject = position->GetChartObject();
    for (const SDrawingSettings& drawingSettings : settings.drawings) {
        // A missing chart gives -1 too, so the one test for a negative id covers both cases.
        const int32_t id = chart ? chart->CreateDrawing(SDrawingRequest{}) : -1;
        XPtr<CDataUnknown> drawing;
        if (id < 0 || !chartObject || !chartObject->FindObject(kTypeDrawing, id, &drawing) ||
            !drawing) {
            continue;
        }
        for (const XPtr<XProperty>& property : drawingSettings.properties) {
            // The captured style still names the old sub-chart as its anchor, so it is pointed at
            // the new one before the command applies it. This writes into the captured property
            // itself, which the const settings reach only through a pointer.
            if (property->GetPropId() == kPropDrawingStyle) {
                if (auto* style = RecordOf<CDrawingStyle>(*property)) {
                    style->anchor = made;
                }
            }
            m_project->ExecuteCommand(
                XCommand::InitKind6WithObject(property.Get(), drawing.Root()));
        }
    }
    return true;
}

// ---- Settings ----

bool CSubChartKeeper::CaptureSubChart(CDataUnknown* subChart, SSubChartSettings& record)
{
    if (!subChart) {
        return false;
    }
    // Set before anything is read, so that a sub-chart without a name or looks still counts as
    // captured.
    record.filled = true;
    QString name;
    subChart->GetDisplayName(name);
    record.name = name;
    for (int32_t kind : kCarriedKinds) {
        XPtr<XProperty> property;
        // A property that comes back with an empty mask has nothing to carry, and leaving it out
        // spares a command later.
        if (CreateProperty(&property, kind) && subChart->GetStyle(*property, kHeldStyle) &&
            property->GetMask() != 0) {
            record.properties.push_back(property);
        }
    }
    auto* typed = dynamic_cast<XChSubChart*>(subChart);
    XPtr<XIterator> drawings;
    // Still a success without drawings, as the name and looks are already in the record.
    if (!typed || !typed->GetBoundDrawings(drawings)) {
        return true;
    }
    XPtr<XObj> item;
    while (drawings && drawings->Next(item)) {
        auto* drawing = dynamic_cast<XChDrawing*>(item.Get());
        CDataUnknown* data = item ? item->AsDataObject() : nullptr;
        item.ResetObjectPtr();
        if (!drawing || !data) {
            continue;
        }
        SDrawingSettings kept;
        kept.type = drawing->GetDrawingType();
        bool keep = kept.type >= kFirstCarriedDrawing && kept.type <= kLastCarriedDrawing;
        const int32_t* kinds = nullptr;
        // A type outside 1 to 6, such as 0 or 7, gets a count of 0 and skips the loop.
        const int32_t count = keep ? data->GetPropIds(&kinds) : 0;
        for (int32_t k = 0; keep && kinds && k < count; ++k) {
            XPtr<XProperty> property;
            // A property that cannot be read is dropped by itself; only a wrong anchor below drops
            // the whole drawing.
            if (!CreateProperty(&property, kinds[k]) || !data->GetStyle(*property, kHeldStyle) ||
                property->GetMask() == 0) {
                continue;
            }
            if (kinds[k] == kPropDrawingStyle) {
                // Only a drawing anchored to the sub-chart itself follows it.
                auto* style = RecordOf<CDrawingStyle>(*property);
                if (!style || style->anchorKind != CDrawingStyle::kAnchorClass256) {
                    keep = false;
                    break;
                }
            }
            kept.properties.push_back(property);
        }
        if (keep) {
            record.drawings.push_back(std::move(kept));
        }
    }
    return true;
}

bool CSubChartKeeper::IsNamedByField(CPosition* position)
{
    XPtr<XObj> hold;
    return NamingFieldDef(position, hold) != nullptr;
}

QString CSubChartKeeper::DefaultSubChartName(CPosition* position)
{
    QString name;
    XPtr<XObj> hold;
    if (XObj* fieldDef = NamingFieldDef(position, hold)) {
        name = FieldText(position, fieldDef);
    }
    // An empty field text counts as no name and falls through to the numbered one.
    if (!name.isEmpty()) {
        return name;
    }
    int count = 0;
    if (XChart* chart = position ? position->Chart() : nullptr) {
        // The full list, not only its first entry.
        const bool spanned = chart->SetSpanSubCharts(true);
        XPtr<XIterator> subCharts;
        // The listing is taken between the two SetSpanSubCharts calls, the second of which puts
        // the chart's previous setting back.
        chart->GetSubCharts(subCharts);
        chart->SetSpanSubCharts(spanned);
        count = subCharts ? subCharts->GetCount() : 0;
    }
    // Three listed sub-charts give "Sub-chart3"; without a chart or a list the name is
    // "Sub-chart0".
    return QString::asprintf("Sub-chart%d", count);
}

}  // namespace ywx
