/*
 * Surrounds the rejection of one tracked change with the work needed before and after it. The
 * fixers act or take notes in their constructors, while the item and its boxes can still be read;
 * two of them finish in their destructors. A CRejectRepair must therefore be built before the
 * replay and destroyed after it. Each fixer tests the item's flags for itself, so one item may set
 * off several.
 */
#include "undo/RejectRepair.h"

#include <algorithm>
#include <vector>

#include "core/CDataFactory.h"
#include "core/CProject.h"
#include "core/TypeCodes.h"
#include "core/XCommand.h"
#include "core/XIterator.h"
#include "entities/CScenario.h"
#include "entities/XChDrawing.h"
#include "model/CChart.h"
#include "model/CHierarchy.h"
#include "model/CPosition.h"
#include "model/CRecord.h"
#include "model/PositionCodes.h"
#include "model/XChPerson.h"
#include "undo/CTrackItem.h"
#include "undo/CTrackReplayPause.h"
#include "undo/CTracking.h"
#include "undo/TrackCodes.h"
#include "undo/TrackInfo.h"
#include "undo/TrackStructure.h"

namespace ywx {

namespace {

namespace ts = ::ywx::TrackStructure;

constexpr int32_t kAddedBox = kChangeOnBoxes | kChangeAdd;
constexpr int32_t kKeepArrangement = 256;
constexpr int32_t kNewId = -1;
// DeletePosition flag: the box itself stays; the replay that follows removes it.
constexpr int32_t kKeepPosition = 1;
constexpr int32_t kGroupDissolveFlag = 1;
constexpr int32_t kLevelMask = ~kChangeKindMask & 0xFFFF;

// Null for a missing item, for an item without info and for info of another type, so callers test
// just the result.
XPtr<nmTrack::IInfoBase> InfoOf(CTrackItem* item)
{
    XPtr<XObj> info;
    if (!item || !item->GetTrackInfo(&info)) {
        return {};
    }
    return XPtr<nmTrack::IInfoBase>::Cast(info.Get());
}

XPtr<nmTrack::IHumanInfo> SubjectInfoOf(CTrackItem* item)
{
    XPtr<nmTrack::IHumanInfo> subject;
    if (XPtr<nmTrack::IInfoBase> info = InfoOf(item)) {
        info->GetSubjectInfo(subject);
    }
    return subject;
}

// The type code is checked before the cast, so objects of other types give null.
CPosition* AsBox(XObj* object)
{
    CDataUnknown* data = object ? object->AsDataObject() : nullptr;
    return data && data->GetTypeCode() == kTypePosition ? dynamic_cast<CPosition*>(data) : nullptr;
}

CPosition* SubjectBoxOf(CTrackItem* item)
{
    XPtr<nmTrack::IHumanInfo> subject = SubjectInfoOf(item);
    return subject ? AsBox(subject->GetPosition(nullptr)) : nullptr;
}

// The item's factory is the project itself; any other factory gives null.
CProject* ProjectOfItem(CTrackItem* item)
{
    CDataFactory* factory = item ? item->GetDataFactory() : nullptr;
    return factory ? dynamic_cast<CProject*>(factory) : nullptr;
}

// Searches only the scenario the iterator yields last. An id of -1 stands for no person and ends
// the search at once.
XPtr<XChPerson> PersonOfLastScenario(CProject* project, int32_t id)
{
    XPtr<XChPerson> person;
    if (!project || id == -1) {
        return person;
    }
    XPtr<XIterator> scenarios;
    project->GetScenarios(&scenarios);
    XPtr<XObj> next;
    XPtr<XObj> last;
    while (scenarios && scenarios->Next(next)) {
        // The iterator offers no direct way to its end here, so each step overwrites the one
        // before.
        last = next;
    }
    auto* scenario = last ? dynamic_cast<CScenario*>(last->AsDataObject()) : nullptr;
    if (scenario) {
        scenario->FindPerson(id, person);
    }
    return person;
}

// What hangs on an added box goes before the replay removes the box.
class CAddedBoxClearer final : public CRejectRepair::CFixer {
public:
    explicit CAddedBoxClearer(CTrackItem* item)
    {
        // The flags must match exactly: an addition that carries another level bit as well is left
        // alone.
        if ((item->GetFlags() & 0xFFFF) != kAddedBox) {
            return;
        }
        XPtr<CPosition> box(SubjectBoxOf(item));
        CChart* chart = box ? ts::ChartOf(box.Get()) : nullptr;
        CDataFactory* factory = box ? box->GetDataFactory() : nullptr;
        if (!box || !chart || !factory) {
            return;
        }
        // The chart is needed again after the removals, so it is held like the box.
        XPtr<CDataUnknown> holdChart(chart);
        CTrackReplayPause pause(box.Get());
        // The list is read anew on each turn, because removing a drawing is expected to shorten
        // it.
        while (!box->BoundDrawings().empty()) {
            CDataUnknown* last = box->BoundDrawings().back()->AsDataObject();
            const size_t before = box->BoundDrawings().size();
            factory->RemoveObject(last);
            // If the removal did not shorten the list, the loop would never end, so it gives up
            // here.
            if (box->BoundDrawings().size() >= before) {
                break;
            }
        }
        // The box has to survive this call, since the branch deletion below and the replay still
        // work on it.
        box->DeletePosition(kKeepPosition);
        chart->DeleteBranchSubChart(box.Get());
    }
};

// A group box that a rejected addition or move leaves empty goes afterwards.
class CEmptyGroupRemover final : public CRejectRepair::CFixer {
public:
    explicit CEmptyGroupRemover(CTrackItem* item)
    {
        const int32_t kind = item->GetChangeKind();
        if ((kind == kChangeAdd && (item->GetFlags() & kChangeOnBoxes) != 0) ||
            kind == kChangeMove) {
            CPosition* box = SubjectBoxOf(item);
            // The owner is noted now because the box may hang elsewhere, or be gone, once the
            // rejection is done.
            m_box = XPtr<CPosition>(box ? box->GetOwnerPosition() : nullptr);
        }
    }
    ~CEmptyGroupRemover() override
    {
        CPosition* group = m_box.Get();
        // The replay may have removed the group already, and a group that still has children must
        // stay.
        if (!group || group->IsDetached() || !group->IsGroup() || !group->Children().empty()) {
            return;
        }
        // The owner and the slot state are read before the group is removed and can no longer be
        // asked.
        XPtr<CPosition> owner(group->GetOwnerPosition());
        const bool slotted = (group->StoredState() & kStateGroupSlot) != 0;
        if (CDataFactory* factory = group->GetDataFactory()) {
            factory->RemoveObject(group);
        }
        // The owner's own grouping is dissolved only if it has one member or none left. With two
        // members left it stays, as it does when the removed group was slotted or the owner is
        // combined.
        if (!owner || owner->IsDetached() || slotted || ts::MemberCount(owner.Get()) > 1 ||
            (owner->StoredState() & kStateCombined) != 0) {
            return;
        }
        CChart* chart = ts::ChartOf(owner.Get());
        CHierarchy* hierarchy = ts::HierarchyOf(owner.Get());
        if (chart && hierarchy) {
            CTrackReplayPause pause(chart);
            hierarchy->SetGroup(static_cast<detail::CPositionChAdaptor*>(owner.Get()), false,
                                kKeepArrangement, kNewId, kGroupDissolveFlag);
        }
    }

private:
    // Holding the group lets the destructor ask whether it is detached even after the replay
    // removed it.
    XPtr<CPosition> m_box;
};

// Before an addition is rejected: moves that came back where they were are accepted, and the
// field values of an added person are emptied.
class CRejectPreparer final : public CRejectRepair::CFixer {
public:
    explicit CRejectPreparer(CTrackItem* item)
    {
        if (item->GetChangeKind() != kChangeAdd) {
            return;
        }
        // The two levels are tested separately, so an addition with both bits gets both
        // treatments.
        const int32_t level = item->GetFlags() & kLevelMask;
        if (level & kChangeOnBoxes) {
            AcceptReturnedMoves(item);
        }
        if (level & kChangeOnData) {
            EmptyPerson(item);
        }
    }

private:
    static void AcceptReturnedMoves(CTrackItem* item)
    {
        CPosition* box = SubjectBoxOf(item);
        auto* tracking = dynamic_cast<CTracking*>(item->GetOwner());
        if (!box || !tracking || !IsHierarchyLinkKind(box->GetLinkKind())) {
            return;
        }
        // Accepting an item may change the tracking's list, so the loop runs over a copy that also
        // keeps the items alive.
        const std::vector<XPtr<CTrackItem>> items(tracking->Items().Items().begin(),
                                                  tracking->Items().Items().end());
        for (const XPtr<CTrackItem>& each : items) {
            // An item can have been detached by an acceptance earlier in this loop.
            if (each->IsDetached() || each->GetChangeKind() != kChangeMove) {
                continue;
            }
            XPtr<nmTrack::IInfoBase> info = InfoOf(each.Get());
            XPtr<nmTrack::IHumanInfo> parent;
            XPtr<nmTrack::IHumanInfo> former;
            // A move counts as returned when its present and former parent give the same box, for
            // example from box 3 to box 5 and back to 3.
            if (info && info->GetParentInfo(parent) && info->GetFormerParentInfo(former) &&
                parent->GetPosition(nullptr) == former->GetPosition(nullptr)) {
                tracking->AcceptItem(each.Get());
            }
        }
    }
    static void EmptyPerson(CTrackItem* item)
    {
        XPtr<nmTrack::IHumanInfo> subject = SubjectInfoOf(item);
        const int32_t id = subject ? subject->GetPersonId() : -1;
        XPtr<XChPerson> person = PersonOfLastScenario(ProjectOfItem(item), id);
        if (!person) {
            return;
        }
        // The values are gathered first, so the person's list is not being walked while its values
        // change.
        std::vector<XPtr<XObj>> values;
        XPtr<XIterator> list;
        person->GetFieldValues(list);
        XPtr<XObj> next;
        while (list && list->Next(next)) {
            values.push_back(next);
        }
        // Goes from last to first and sets an empty variant on each value; the value objects
        // themselves are not removed here.
        for (auto it = values.rbegin(); it != values.rend(); ++it) {
            if (CDataUnknown* value = (*it)->AsDataObject()) {
                value->SetName(XVariant());
            }
        }
    }
};

// The record an assignment made for the person goes after its reject.
class CAssignmentUnlinker final : public CRejectRepair::CFixer {
public:
    // Only takes notes: the person, the box and the project are found now, while the item can
    // still be asked. If the id or the box is missing, the person stays null and the destructor
    // does nothing.
    explicit CAssignmentUnlinker(CTrackItem* item)
    {
        if (item->GetChangeKind() != kChangeAssign) {
            return;
        }
        XPtr<nmTrack::IInfoBase> info = InfoOf(item);
        if (!info) {
            return;
        }
        XPtr<nmTrack::IHumanInfo> subject;
        info->GetSubjectInfo(subject);
        const int32_t id = subject ? subject->GetPersonId() : -1;
        XPtr<nmTrack::IHumanInfo> assignment;
        info->GetAssignmentInfo(assignment);
        m_box = XPtr<CPosition>(assignment ? AsBox(assignment->GetPosition(nullptr)) : nullptr);
        if (id != -1 && m_box) {
            m_person = PersonOfLastScenario(ProjectOfItem(item), id);
        }
        m_project = ProjectOfItem(item);
    }
    ~CAssignmentUnlinker() override
    {
        if (!m_person || !m_box || !m_project) {
            return;
        }
        CHierarchy* hierarchy = ts::HierarchyOf(m_box.Get());
        XChPosition* box = static_cast<detail::CPositionChAdaptor*>(m_box.Get());
        XPtr<XIterator> records;
        m_person->GetRecords(records);
        XPtr<XObj> next;
        while (records && records->Next(next)) {
            auto* record = dynamic_cast<CRecord*>(next->AsDataObject());
            XPtr<XChHierarchy> owner;
            // Records of the person in other hierarchies are passed over.
            if (!record || !record->GetHierarchy(owner) || !owner ||
                owner->AsDataObject() != static_cast<CDataUnknown*>(hierarchy)) {
                continue;
            }
            // Only the assignment's own record is undone: the person stays assigned where other
            // boxes show it.
            const auto& shown = record->Positions();
            // A record shown in no box is taken as the assignment's own; otherwise the assigned
            // box must be among its boxes. If one record is shown in box 8 and another in box 9,
            // rejecting the assignment to box 8 touches just the first.
            const bool boxless = shown.empty();
            if (!boxless && std::find(shown.begin(), shown.end(), box) == shown.end()) {
                continue;
            }
            // Emptying the record may drop other references to it, and the command below still
            // needs it.
            XPtr<CRecord> hold(record);
            record->SetName(XVariant());
            if (boxless) {
                m_project->ExecuteCommand(XCommand::InitKind4ForObject(record));
            }
            // Stops at the first record that fits, so one rejection undoes one record at most.
            return;
        }
    }

private:
    XPtr<XChPerson> m_person;
    XPtr<CPosition> m_box;
    CProject* m_project = nullptr;
};

}  // namespace

CRejectRepair::CRejectRepair(CTrackItem* item)
{
    if (!item) {
        return;
    }
    // The preparer may accept items of the tracking, so this one is held until all fixers have
    // read it.
    XPtr<CTrackItem> pin(item);
    // The order of construction matters: what hangs on an added box is cleared before the preparer
    // accepts moves. Entries not set here stay null.
    m_fixers[0] = std::make_unique<CAddedBoxClearer>(item);
    m_fixers[2] = std::make_unique<CEmptyGroupRemover>(item);
    m_fixers[3] = std::make_unique<CRejectPreparer>(item);
    m_fixers[5] = std::make_unique<CAssignmentUnlinker>(item);
}

CRejectRepair::~CRejectRepair()
{
    // Runs backwards, so the assignment's record is undone before an empty group is removed.
    // Resetting a null entry does nothing, which also covers a repair built without an item.
    for (auto it = m_fixers.rbegin(); it != m_fixers.rend(); ++it) {
        it->reset();
    }
}

}  // namespace ywx
