/*
 * Edits a tree of boxes that exists side by side in several charts, keeping the trees in step: an
 * edit finds the counterpart of a box in each chart and repeats the change there under one shared
 * record or position id. Inserting, moving, grouping and deleting are built from a few steps,
 * chiefly Relink, SetGroup and SetArrangement, which call one another until the structure settles.
 * Since such a step can detach or replace boxes, methods hold the boxes they still need, copy
 * child lists before walking them and look structure up again afterwards. Edits open a
 * CDoingScope, and regrouping that merely prepares or tidies up a move runs under a CUndoLocker on
 * the tracking object.
 */
#include <map>
#include <memory>
#include <vector>

#include <algorithm>

#include "core/CDataFactory.h"
#include "core/ResultCodes.h"
#include "core/XCommand.h"
#include "definitions/XChBoxDesign.h"
#include "model/CChart.h"
#include "model/CHierarchy.h"
#include "model/CPosition.h"
#include "model/CRecord.h"
#include "model/PositionLevel.h"
#include "model/StructureSupport.h"
#include "storage/XSubChartKeeper.h"
#include "styles/CBranchLayout.h"
#include "styles/CLineStyle.h"
#include "styles/CShadowStyle.h"
#include "styles/EXProperty.h"
#include "styles/XPropT.h"
#include "undo/CCoManagerTrackSolver.h"

namespace ywx {

namespace {

// Arrangement code that leaves an arrangement as it is.
constexpr int32_t kKeepArrangement = 256;
// Move modes and branch move types: after, before or under the target.
constexpr int32_t kMoveAfter = 0;
constexpr int32_t kMoveBefore = 1;
constexpr int32_t kMoveUnder = 2;
// Flag of EnsureGroup: the assistants group (1) or a new group with a child (0).
constexpr int32_t kGroupOfAssistants = 1;
constexpr int32_t kGroupWithChild = 0;
// Record flag that makes a record a co-manager group's record.
constexpr uint8_t kRecordGroupFlag = kRecordFlagGroup;

// Gives null both for a null interface and for one that is not a CPosition, so callers test the
// result once and need no check of the argument.
CPosition* AsPosition(XChPosition* position)
{
    return position ? dynamic_cast<CPosition*>(position) : nullptr;
}

// The cast names the adaptor base explicitly, as that is the path from CPosition to the interface.
// AsPosition reverses it, so a box passed through both comes back as the same pointer.
XChPosition* AsInterface(CPosition* position)
{
    return position ? static_cast<detail::CPositionChAdaptor*>(position) : nullptr;
}

void SetInt(CDataUnknown* object, int32_t propertyId, int32_t value)
{
    object->SetProperty(propertyId, &value, 0);
}

// The order within the pair matters: the box to place comes first and its reference second. The
// reference may be null, and OrderAcrossCharts passes null when it has none. The array lives just
// for the duration of the call.
void Place(CPosition* owner, int32_t code, CPosition* child, CPosition* reference)
{
    CDataUnknown* pair[2] = {child, reference};
    owner->SetProperty(code, pair, kTypePosition);
}

// Asks for the continuation with a null chart, in contrast to the loops that pass a particular
// one. Null in gives null out, as with Parent and BranchParent, so these helpers can be nested
// without checks between them.
CPosition* Primary(CPosition* position)
{
    return position ? position->FindContinuationInChart(nullptr) : nullptr;
}

CPosition* Parent(CPosition* position)
{
    return position ? position->GetOwnerPosition() : nullptr;
}

bool IsRecordPosition(CPosition* position)
{
    return position && IsHierarchyLinkKind(position->GetLinkKind());
}

bool HoldsGroup(const CPosition* position)
{
    return position && (position->StoredState() & kStateHasGroups) != 0;
}

// Tests the bit that SetNumberedGroup sets and clears. A box marked this way keeps its group even
// when one member is left, and Relink gives newcomers a group of their own in it.
bool IsNumberedMember(const CPosition* position)
{
    return position && (position->StoredState() & kStateCombined) != 0;
}

// The children besides the assistants group.
size_t MemberCount(const CPosition* position)
{
    if (!position) {
        return 0;
    }
    // The assistants group is stored among the children, so it is taken off the total: three
    // children of which one is the assistants group count as two members. With no such group
    // nothing is subtracted.
    return position->Children().size() - (position->AssistantGroupChild() ? 1U : 0U);
}

// Unlike FirstMember, this does not skip the assistants group, so a box whose sole child is that
// group returns it here.
CPosition* LastChild(const CPosition* position)
{
    return position && !position->Children().empty() ? position->Children().back() : nullptr;
}

// The first child after the assistants group.
CPosition* FirstMember(const CPosition* position)
{
    // The position must not be null here, in contrast to MemberCount and LastChild. A box with
    // nothing but an assistants group gives null.
    for (CPosition* child : position->Children()) {
        if (child != position->AssistantGroupChild()) {
            return child;
        }
    }
    return nullptr;
}

// The parent, or the parent's parent when the parent only groups.
CPosition* BranchParent(CPosition* position)
{
    // One grouping level is skipped at most. A box in group G of box B gives B, and a box directly
    // under B gives B too, which lets callers compare branches without caring about groups.
    CPosition* parent = Parent(position);
    return parent && parent->IsGroup() ? parent->GetOwnerPosition() : parent;
}

// The co-box of the parent of a co-manager.
CPosition* GroupRecordOfParent(CPosition* position)
{
    CPosition* parent = Parent(position);
    return parent ? parent->CoBoxChild() : nullptr;
}

// A group left with one member whose last child is not slotted, and which no numbered group
// keeps, is dissolved.
bool GroupShouldDissolve(const CPosition* position)
{
    if (!HoldsGroup(position) || MemberCount(position) > 1 || IsNumberedMember(position)) {
        return false;
    }
    // A box with no children at all has nothing slotted, so it dissolves. If the assistants group
    // is the last child, it is the slot bit of that group that decides.
    const CPosition* last = LastChild(position);
    return !last || (last->StoredState() & kStateGroupSlot) == 0;
}

// The co-managers of a box: its children besides the assistants group and the co-box.
size_t CoManagerCount(const CPosition* position)
{
    // The count includes the box that is about to leave, which matters to MovePosition: it
    // compares with 2, so three co-managers still form a group after one has gone. The position
    // must not be null.
    size_t count = 0;
    for (CPosition* child : position->Children()) {
        if (child != position->AssistantGroupChild() && child != position->CoBoxChild()) {
            ++count;
        }
    }
    return count;
}

// The grouping box above a position whose parent only groups; null for none.
CPosition* OldBranchGroup(CPosition* position)
{
    // Must be called before the position moves or is removed, because the way to its old group
    // runs through its present parent. Relink and DeletePositionEverywhere keep the result for
    // their clean-up at the end.
    CPosition* parent = Parent(Primary(position));
    if (!parent || !parent->IsGroup()) {
        return nullptr;
    }
    CPosition* grand = Primary(parent->GetOwnerPosition());
    return HoldsGroup(grand) ? grand : nullptr;
}

// Whether the target lies in the branch of the position (the position itself included).
bool IsInBranch(CPosition* target, const CPosition* top)
{
    // Walks from the target up to the root. A null target lies in no branch, so a destination
    // without an owner is not refused by callers that pass the owner.
    for (CPosition* up = target; up; up = up->GetOwnerPosition()) {
        if (up == top) {
            return true;
        }
    }
    return false;
}

// The list of a level design that styles the box as a whole.
constexpr int32_t kBoxList = -1;
constexpr int32_t kNoLevel = -1;
// What the level defaults leave alone: the spacing's own field 0x10; of the box content
// layout only the layout itself; of the position layout only its placement fields.
constexpr uint32_t kSpacingKeptField = 0x10;
constexpr uint32_t kLevelLayoutFields = 0x1;
constexpr uint32_t kLevelPositionFields = 0x302F0;

// The style of the kind that a design list of the level design gives; null when none.
XPtr<XProperty> LevelStyle(XChBoxDesign* design, int32_t listId, int32_t kind)
{
    XPtr<XChDesignList> list;
    XPtr<XChDesignItem> item;
    XPtr<XProperty> property;
    // The order of the tests matters: the list and item are filled in by the calls, and each is
    // checked before it is used. A call that succeeds but leaves its pointer null counts as no
    // style.
    if (!design || !design->FindDesignList(listId, list) || !list || !list->FindItem(kind, item) ||
        !item) {
        return {};
    }
    CDataUnknown* data = item->AsDataObject();
    if (!data || !CreateProperty(&property, kind) || !property) {
        return {};
    }
    // The mask works in both directions. All bits set asks for all fields, and what is left after
    // GetStyle tells which fields the item gave. An empty mask is the same as no style, so callers
    // need not test for it.
    property->SetMask(~0U);
    if (!data->GetStyle(*property, 0) || property->GetMask() == 0) {
        return {};
    }
    return property;
}

}  // namespace

// A chart without a counterpart still gets an entry, with a null position. This keeps index i on
// the same chart in each such list, which Relink needs when it walks two lists together, so the
// null entries must not be dropped.
std::vector<CHierarchy::SCounterpart> CHierarchy::CounterpartsOf(CPosition* position)
{
    std::vector<SCounterpart> out;
    for (const XPtr<CChart>& chart : ChartsInOrder()) {
        out.push_back({chart, XPtr<CPosition>(position->FindContinuationInChart(chart.Get()))});
    }
    return out;
}

// Prefers the box found by FindPositionInChart and falls back to the continuation. Length and
// chart order match those of CounterpartsOf, and a chart that has neither box gets a null entry.
std::vector<CHierarchy::SCounterpart> CHierarchy::BoxesOf(CPosition* position)
{
    std::vector<SCounterpart> out;
    for (const XPtr<CChart>& chart : ChartsInOrder()) {
        CPosition* box = position->FindPositionInChart(chart.Get());
        if (!box) {
            box = position->FindContinuationInChart(chart.Get());
        }
        out.push_back({chart, XPtr<CPosition>(box)});
    }
    return out;
}

// A target named in another chart than the moved box stands for its counterpart in the box's
// chart.
CPosition* CHierarchy::InChartOf(CPosition* target, CPosition* position)
{
    // Two boxes of the same chart, or a null position, leave the target as it is. If the
    // position's chart has no counterpart of the target the result is null, which callers treat as
    // nothing to move to.
    if (!target || !position || target->GetChartObject() == position->GetChartObject()) {
        return target;
    }
    return target->FindContinuationInChart(position->GetChartObject());
}

// Returns a copy of the list, so the loops over it do not depend on m_charts while they create and
// remove boxes. Entries that are not a CChart are left out, so the result can be shorter than
// m_charts.
std::vector<XPtr<CChart>> CHierarchy::ChartsInOrder()
{
    std::vector<XPtr<CChart>> charts;
    charts.reserve(m_charts.size());
    for (const auto& [id, chart] : m_charts) {
        if (auto* typed = dynamic_cast<CChart*>(chart)) {
            charts.emplace_back(typed);
        }
    }
    return charts;
}

XChTracking* CHierarchy::Tracking(XPtr<XChTracking>& hold)
{
    return ProjectTracking(this, hold);
}

// Makes the record in two steps: a data object from Creator, then the record that the factory
// builds from it. An id already in m_records is refused, as is kNextFreeId, and any failure gives
// null.
CRecord* CHierarchy::MakeRecord(int32_t id, bool group)
{
    CDataFactory* factory = GetDataFactory();
    XPtr<CDataUnknown> made;
    if (!factory || id == kNextFreeId || m_records.count(id) != 0 ||
        !CRecord::Creator(this, id, made) || !made) {
        return nullptr;
    }
    if (group) {
        // The group flag goes into the data object before the record is created from it, so the
        // record has the flag from the start instead of gaining it in a later change.
        factory->SetPropertyQuiet(made.Get(), kRecordFlags, &kRecordGroupFlag, 0);
    }
    return dynamic_cast<CRecord*>(factory->CreateObject(this, kTypeRecord, id, made.Get()));
}

// Acts just when the caller gave no id. False therefore means either that an id was given or that
// making the record failed, and callers tell the two apart by the id: if it is still kNextFreeId
// afterwards, there is no record. A given id is passed on unchecked and leaves out untouched.
bool CHierarchy::EnsureRecord(XPtr<CRecord>* out, int32_t& id, bool group)
{
    if (!out || id != kNextFreeId) {
        return false;
    }
    CDataFactory* factory = GetDataFactory();
    // Without a factory this stays kNextFreeId, which MakeRecord refuses, so the missing factory
    // ends in the same failure path as a failed creation.
    const int32_t next = factory ? factory->PeekNextId(kTypeRecord) : kNextFreeId;
    CRecord* made = MakeRecord(next, group);
    *out = XPtr<CRecord>(made);
    if (!made) {
        return false;
    }
    id = next;
    return true;
}

// The format object belongs to the hierarchy and the lines to the charts, all under one id. The
// format comes first, so when it cannot be made no chart gets a line, and the caller receives
// kNextFreeId.
int32_t CHierarchy::CreateAuxLine(int32_t id)
{
    CDataFactory* factory = GetDataFactory();
    if (!factory) {
        return kNextFreeId;
    }
    CDoingScope doing(factory);
    if (id == kNextFreeId) {
        id = factory->PeekNextId(kTypeAuxFmt);
    }
    if (id == kNextFreeId || !factory->CreateObject(this, kTypeAuxFmt, id, nullptr)) {
        return kNextFreeId;
    }
    for (const XPtr<CChart>& chart : ChartsInOrder()) {
        factory->CreateObject(chart.Get(), kTypeAuxLine, id, nullptr);
    }
    return id;
}

// Asking for the assistants group can be repeated, because an existing one is returned. Asking
// with kGroupWithChild makes a new grouping child on each call. The position in out is the one in
// the caller's own chart.
void CHierarchy::EnsureGroup(CPosition* position, XPtr<XChPosition>* out, int32_t flag)
{
    if (out) {
        out->ResetObjectPtr();
    }
    if (!position) {
        return;
    }
    // The pointer is declared before the locker so that it is destroyed after it: C++ destroys
    // locals in reverse order, and the locker was built from the object this pointer holds. Other
    // methods here keep the same order.
    XPtr<XChTracking> tracking;
    CUndoLocker locker(Tracking(tracking));
    if (flag == kGroupOfAssistants && position->AssistantGroupChild()) {
        if (out) {
            *out = XPtr<XChPosition>(AsInterface(position->AssistantGroupChild()));
        }
        return;
    }
    CDoingScope doing(GetDataFactory());
    XPtr<XChPosition> made;
    if (flag == kGroupOfAssistants) {
        CreateGroupPositions(&made, AsInterface(position), kNextFreeId);
    } else {
        CreateGroupAndChild(&made, AsInterface(position), kNextFreeId);
    }
    // Passing a null chart styles the new group in all charts, although made is the box of a
    // single one. If the position's own chart got no box, made is null and no style is copied.
    if (made) {
        CopyBranchStyle(made.Get(), nullptr);
    }
    if (out) {
        *out = made;
    }
}

// Makes the co-box record and its positions of a co-managers branch that has none yet.
void CHierarchy::EnsureCoBox(CPosition* position)
{
    // A co-box is made just for a box in the co-managers arrangement that has neither groups nor a
    // co-box yet, so repeated calls change nothing. Null is accepted.
    if (!position || HoldsGroup(position) || !IsCoManagersCode(position->BranchArrangement()) ||
        position->CoBoxChild()) {
        return;
    }
    CDataFactory* factory = GetDataFactory();
    const int32_t id = factory ? factory->PeekNextId(kTypeRecord) : kNextFreeId;
    // The record is made once and comes before its positions, which refer to it by id in each
    // chart. If it cannot be made, no chart is changed.
    if (!MakeRecord(id, true)) {
        return;
    }
    for (const XPtr<CChart>& chart : ChartsInOrder()) {
        if (CPosition* counterpart = position->FindContinuationInChart(chart.Get())) {
            chart->NewPosition(counterpart, id, false, nullptr);
        }
    }
}

int32_t CHierarchy::AddCoManager(XPtr<XChPosition>* out, XChPosition* position, int32_t id)
{
    // The new box of a group: a grouping child made in every chart, after the position's
    // members were gathered into a group box when it held none.
    return CreateGroupAndChild(out, position, id);
}

// Adds a sibling next to the position in each chart that shows it. A box without an owner can have
// no sibling and gives kNextFreeId. A given recordId is used as it stands, so a caller that
// already made the record gets just the boxes.
int32_t CHierarchy::InsertPositionBeside(XPtr<XChPosition>* out, XChPosition* position, bool before,
                                         int32_t recordId)
{
    if (out) {
        out->ResetObjectPtr();
    }
    CPosition* p = AsPosition(position);
    if (!p || !p->GetOwnerPosition()) {
        return kNextFreeId;
    }
    CDoingScope doing(GetDataFactory());
    XPtr<CPosition> hold(p);
    XPtr<CRecord> record;
    EnsureRecord(&record, recordId, false);
    if (recordId == kNextFreeId) {
        return kNextFreeId;
    }
    CDataUnknown* current = p->GetChartObject();
    for (const XPtr<CChart>& chart : ChartsInOrder()) {
        CPosition* counterpart = p->FindContinuationInChart(chart.Get());
        CPosition* made =
            counterpart ? chart->CreateSiblingPosition(counterpart, before, recordId) : nullptr;
        if (made && out && chart.Get() == current) {
            *out = XPtr<XChPosition>(AsInterface(made));
        }
    }
    return recordId;
}

// The new box rarely goes straight under the given one. For a co-manager the host is the co-box,
// for a box with groups it is the last group, and for a numbered box without groups a group is
// made first. The host is settled once and then looked up in each chart.
int32_t CHierarchy::InsertSubordinate(XPtr<XChPosition>* out, XChPosition* position,
                                      int32_t recordId)
{
    if (out) {
        out->ResetObjectPtr();
    }
    CPosition* p = AsPosition(position);
    if (!p) {
        return kNextFreeId;
    }
    CDoingScope doing(GetDataFactory());
    // Read before p is replaced, because Primary and the co-box lookup may lead to a box of
    // another chart, while out has to return the new box in the chart the caller works in.
    CDataUnknown* current = p->GetChartObject();
    if (p->GetLinkKind() == kLinkCoManaged) {
        p = GroupRecordOfParent(Primary(p));
    }
    if (!p) {
        return kNextFreeId;
    }
    if (HoldsGroup(p) || IsNumberedMember(p)) {
        // A numbered box must not take a subordinate directly. EnsureGroup gathers its present
        // members and adds a new grouping child, and the last child read below then serves as the
        // host.
        if (!HoldsGroup(p)) {
            XPtr<XChTracking> tracking;
            CUndoLocker locker(Tracking(tracking));
            EnsureGroup(p->FindPositionInChart(nullptr), nullptr, kGroupWithChild);
        }
        p = LastChild(Primary(p));
    } else {
        p = Primary(p);
    }
    if (!p) {
        return kNextFreeId;
    }
    XPtr<CPosition> hold(p);
    // Comes before EnsureRecord because both take the next free record id. The co-box has used its
    // id by the time the id of the new record is asked for, so the two cannot be given the same
    // one.
    EnsureCoBox(p);
    XPtr<CRecord> record;
    EnsureRecord(&record, recordId, false);
    if (recordId == kNextFreeId) {
        return kNextFreeId;
    }
    for (const XPtr<CChart>& chart : ChartsInOrder()) {
        CPosition* counterpart = p->FindContinuationInChart(chart.Get());
        CPosition* made = counterpart ? chart->CreateChildPosition(counterpart, recordId) : nullptr;
        if (made && out && chart.Get() == current) {
            *out = XPtr<XChPosition>(AsInterface(made));
        }
    }
    return recordId;
}

// Adds an assistant: the box goes into the assistants group, which is made in all charts first if
// it is not there. The record is created after the group, and one new box per chart then shares
// its id.
int32_t CHierarchy::InsertGroupMember(XPtr<XChPosition>* out, XChPosition* position,
                                      int32_t recordId)
{
    if (out) {
        out->ResetObjectPtr();
    }
    CPosition* p = AsPosition(position);
    if (!p) {
        return kNextFreeId;
    }
    CDoingScope doing(GetDataFactory());
    CDataUnknown* current = p->GetChartObject();
    // A co-manager's assistants belong to its co-box: the group is made there, where the new
    // member goes, not on the co-manager.
    if (p->GetLinkKind() == kLinkCoManaged) {
        p = GroupRecordOfParent(Primary(p));
    }
    if (!p) {
        return kNextFreeId;
    }
    XPtr<CPosition> hold(p);
    {
        XPtr<XChTracking> tracking;
        CUndoLocker locker(Tracking(tracking));
        EnsureGroup(p->FindPositionInChart(nullptr), nullptr, kGroupOfAssistants);
    }
    XPtr<CRecord> record;
    EnsureRecord(&record, recordId, false);
    if (recordId == kNextFreeId) {
        return kNextFreeId;
    }
    for (const XPtr<CChart>& chart : ChartsInOrder()) {
        CPosition* counterpart = p->FindContinuationInChart(chart.Get());
        // Looked up anew for each chart, since each counterpart has its own assistants group. A
        // chart where the box or its group is missing is skipped, and the others still get their
        // new box.
        CPosition* group = counterpart ? counterpart->AssistantGroupChild() : nullptr;
        CPosition* made = group ? chart->CreateChildPosition(group, recordId) : nullptr;
        if (made && out && chart.Get() == current) {
            *out = XPtr<XChPosition>(AsInterface(made));
        }
    }
    return recordId;
}

// Puts a new box between the position and its owner. An ordinary box is handled by
// InsertPositionAbove in each chart. For a co-manager the whole set moves under the new manager,
// in one of two ways depending on whether tracking is on. A box without an owner is refused.
int32_t CHierarchy::InsertManager(XPtr<XChPosition>* out, XChPosition* position, int32_t recordId)
{
    if (out) {
        out->ResetObjectPtr();
    }
    CPosition* p = AsPosition(position);
    if (!p || !p->GetOwnerPosition()) {
        return kNextFreeId;
    }
    CDoingScope doing(GetDataFactory());
    XPtr<CPosition> hold(p);
    CDataUnknown* current = p->GetChartObject();
    XPtr<CRecord> record;
    EnsureRecord(&record, recordId, false);
    if (recordId == kNextFreeId) {
        return kNextFreeId;
    }
    if (p->GetLinkKind() != kLinkCoManaged) {
        for (const XPtr<CChart>& chart : ChartsInOrder()) {
            CPosition* counterpart = p->FindContinuationInChart(chart.Get());
            CPosition* made =
                counterpart ? chart->InsertPositionAbove(counterpart, recordId) : nullptr;
            if (made && out && chart.Get() == current) {
                *out = XPtr<XChPosition>(AsInterface(made));
            }
        }
        return recordId;
    }
    // A new manager of co-managers: it takes their place, and they become its co-managers.
    const bool tracking = IsTrackingOn(this);
    XPtr<CPosition> parent(p->GetOwnerPosition());
    // Code 0 ends the co-managers arrangement before anything moves, so the boxes are plain
    // children while they are relinked. Both paths below set the arrangement again once the moves
    // are over.
    SetArrangement(AsInterface(parent.Get()), 0, kNextFreeId);
    if (tracking) {
        // Each co-manager moves under the new manager as one tracked edit of its own.
        XPtr<XChPosition> madeFace;
        // The record was already made above, so the id passed here is a real one.
        // InsertSubordinate then adds boxes for it and does not make a second record.
        InsertSubordinate(&madeFace, AsInterface(parent.Get()), recordId);
        XPtr<CPosition> n(AsPosition(madeFace.Get()));
        if (!n) {
            return recordId;
        }
        // Copied first because Relink takes boxes out of Children() while the loop runs. The
        // assistants group stays with the parent, and the new manager must not be moved under
        // itself.
        std::vector<XPtr<CPosition>> others;
        for (CPosition* child : parent->Children()) {
            if (child != parent->AssistantGroupChild() && child != n.Get()) {
                others.emplace_back(child);
            }
        }
        for (const XPtr<CPosition>& child : others) {
            if (child->IsDetached()) {
                continue;
            }
            {
                // The first half of the move puts the child into a fresh group under the same
                // parent. The block ends the locker before the solver starts, so the second half,
                // to the new manager, is the one that takes place without it.
                XPtr<XChTracking> hold;
                CUndoLocker locker(Tracking(hold));
                XPtr<XChPosition> group;
                if (CPosition* host = Primary(BranchParent(child.Get()))) {
                    EnsureGroup(host, &group, kGroupWithChild);
                }
                if (group) {
                    Relink(AsInterface(child.Get()), group.Get(), true);
                }
            }
            Utils::CCoManagerTrackSolver solver(child.Get(), 0,
                                                Utils::CCoManagerTrackSolver::kOwnerArrangement);
            Relink(AsInterface(child.Get()), AsInterface(n.Get()), true);
        }
        // Set after all the children have arrived, because entering the arrangement works on the
        // members present at that moment. With co-managers A and B under P, the new manager N
        // takes the arrangement for A and B, then the owner of N takes it for N.
        SetArrangement(AsInterface(n.Get()), kArrangementCoManagers, kNextFreeId);
        if (CPosition* above = n->GetOwnerPosition()) {
            SetArrangement(AsInterface(above), kArrangementCoManagers, kNextFreeId);
        }
        if (out) {
            *out = XPtr<XChPosition>(AsInterface(n.Get()));
        }
        return recordId;
    }
    XPtr<CPosition> made;
    for (const XPtr<CChart>& chart : ChartsInOrder()) {
        CPosition* counterpart = parent->FindContinuationInChart(chart.Get());
        CPosition* child =
            counterpart ? chart->CreateChildPosition(counterpart, recordId) : nullptr;
        if (!child) {
            continue;
        }
        if (chart.Get() == current) {
            made = XPtr<CPosition>(child);
        }
        // Without tracking, the boxes move chart by chart through ReparentPosition. The list is
        // again a copy, because each move shortens the sibling list it was taken from.
        std::vector<XPtr<CPosition>> others;
        for (CPosition* sibling : counterpart->Children()) {
            if (sibling != counterpart->AssistantGroupChild() && sibling != child) {
                others.emplace_back(sibling);
            }
        }
        for (const XPtr<CPosition>& sibling : others) {
            chart->ReparentPosition(sibling.Get(), child, true);
        }
    }
    if (made) {
        // The new manager comes before its parent here as well. Both calls wait until all charts
        // have been rearranged, as SetArrangement reaches the other charts by itself.
        SetArrangement(AsInterface(made.Get()), kArrangementCoManagers, kNextFreeId);
    }
    SetArrangement(AsInterface(parent.Get()), kArrangementCoManagers, kNextFreeId);
    if (out && made) {
        *out = XPtr<XChPosition>(AsInterface(made.Get()));
    }
    return recordId;
}

// Makes one grouping box per chart under a single position id. These boxes have no record, so the
// id comes from the position counter. The id is returned even when no chart had a counterpart to
// put a box under.
int32_t CHierarchy::CreateGroupPositions(XPtr<XChPosition>* out, XChPosition* position, int32_t id)
{
    if (out) {
        out->ResetObjectPtr();
    }
    CPosition* p = AsPosition(position);
    CDataFactory* factory = GetDataFactory();
    if (!p || !factory) {
        return kNextFreeId;
    }
    CDoingScope doing(factory);
    XPtr<CPosition> hold(p);
    if (id == kNextFreeId) {
        id = factory->PeekNextId(kTypePosition);
    }
    CDataUnknown* current = p->GetChartObject();
    for (const XPtr<CChart>& chart : ChartsInOrder()) {
        CPosition* counterpart = p->FindContinuationInChart(chart.Get());
        if (!counterpart) {
            continue;
        }
        // Read per chart, as the counterparts may differ. The new group receives the assistant
        // arrangement of its owner in both slots, through the function that NewPosition is given,
        // and the value is captured by copy.
        const int32_t assistants = counterpart->AssistantArrangement();
        CPosition* made = chart->NewPosition(counterpart, id, false, [assistants](CPosition& g) {
            g.PresetArrangements(assistants, assistants);
        });
        if (made && out && chart.Get() == current) {
            *out = XPtr<XChPosition>(AsInterface(made));
        }
    }
    return id;
}

int32_t CHierarchy::CreateGroupAndChild(XPtr<XChPosition>* out, XChPosition* position, int32_t id)
{
    if (out) {
        out->ResetObjectPtr();
    }
    CPosition* p = AsPosition(position);
    CDataFactory* factory = GetDataFactory();
    if (!p || !factory) {
        return kNextFreeId;
    }
    CDoingScope doing(factory);
    XPtr<CPosition> hold(p);
    if (id == kNextFreeId) {
        id = factory->PeekNextId(kTypePosition);
    }
    // The id was just peeked, so it is marked as used before SetGroup peeks at the same counter.
    // If id 7 is meant for the new child, the group box that gathers the old members must get
    // another number.
    factory->NoteUsedId(kTypePosition, id);
    // Members that stand directly under the box are first gathered into a group, so that the new
    // grouping child becomes a second group next to them and not a sibling of plain boxes.
    if (!HoldsGroup(p) && MemberCount(p) > 0) {
        SetGroup(position, true, kKeepArrangement, factory->PeekNextId(kTypePosition), 1);
    }
    XPropAuto<CPropT<CLineStyle, kPropLineStyle>> line(
        CLineStyle::kMaskDirection | CLineStyle::kMaskColor | CLineStyle::kMaskWidth);
    // The line and shadow styles are read once, from the given position, and reused for all
    // charts. An empty mask means there is nothing to hand on, and the style call is then skipped.
    const bool hasLine = p->GetStyle(line, 0) && line.GetMask() != 0;
    XPropAuto<CPropT<CShadowStyle, kPropLineShadow>> shadow(CShadowStyle::kAllFieldsMask);
    const bool hasShadow = p->GetStyle(shadow, 0) && shadow.GetMask() != 0;
    CDataUnknown* current = p->GetChartObject();
    for (const XPtr<CChart>& chart : ChartsInOrder()) {
        CPosition* counterpart = p->FindContinuationInChart(chart.Get());
        CPosition* made = counterpart ? chart->CreateChildPosition(counterpart, id) : nullptr;
        if (!made) {
            continue;
        }
        if (hasLine) {
            made->SetStyle(line);
        }
        if (hasShadow) {
            made->SetStyle(shadow);
        }
        if (out && chart.Get() == current) {
            *out = XPtr<XChPosition>(AsInterface(made));
        }
    }
    return id;
}

// Hands the branch, line and shadow styles of the parent to the position, in one chart or, with a
// null chart, in all of them. The return value is true in all cases, including a null position and
// a box without a parent, where nothing is copied.
bool CHierarchy::CopyBranchStyle(XChPosition* position, XChart* chart)
{
    CPosition* n = AsPosition(position);
    CPosition* q = Primary(n);
    CPosition* r = Parent(q);
    if (!r) {
        return true;
    }
    XPropAuto<CPropT<CBranchLayout, kPropBranchStyle>> branch(CBranchLayout::kMaskAssistantStyle |
                                                              CBranchLayout::kMaskStyle);
    const bool hasBranch = r->GetStyle(branch, 0);
    // Just the style field is written below, so a box in an assistants arrangement gets the
    // parent's assistant style moved into that field.
    if (IsAssistantsCode(q->BranchArrangement())) {
        branch.style = branch.assistantStyle;
    }
    // The co-managers code is not handed down as a style, because it needs a co-box record and a
    // changed structure that SetArrangement builds. Code 0 takes its place.
    if (IsCoManagersCode(branch.style)) {
        branch.style = 0;
    }
    // Must be worked out before the next line overwrites the mask, since the mask still tells here
    // whether the parent gave a style at all. Afterwards it limits what is written to the style
    // field.
    const bool applyBranch = hasBranch && (branch.GetMask() & CBranchLayout::kMaskStyle) != 0;
    branch.SetMask(CBranchLayout::kMaskStyle);
    XPropAuto<CPropT<CLineStyle, kPropLineStyle>> line(CLineStyle::kAllFieldsMask);
    const bool hasLine = r->GetStyle(line, 0) && line.GetMask() != 0;
    XPropAuto<CPropT<CShadowStyle, kPropLineShadow>> shadow(CShadowStyle::kAllFieldsMask);
    const bool hasShadow = r->GetStyle(shadow, 0) && shadow.GetMask() != 0;
    for (const XPtr<CChart>& each : ChartsInOrder()) {
        if (chart && static_cast<XChart*>(each.Get()) != chart) {
            continue;
        }
        CPosition* counterpart = n->FindContinuationInChart(each.Get());
        if (!counterpart) {
            continue;
        }
        if (applyBranch) {
            counterpart->SetStyle(branch);
        }
        if (hasLine) {
            counterpart->SetStyle(line);
        }
        if (hasShadow) {
            counterpart->SetStyle(shadow);
        }
    }
    return true;
}

void CHierarchy::DeletePositionEverywhere(XChPosition* position)
{
    CPosition* p = AsPosition(position);
    if (!p) {
        return;
    }
    CDoingScope doing(GetDataFactory());
    XPtr<CPosition> hold(p);
    XPtr<CPosition> group(OldBranchGroup(p));
    // All counterparts are gathered before the first removal. They are found through p, and p is
    // itself one of the boxes removed, so a later lookup through it could fail.
    std::map<int32_t, std::pair<XPtr<CChart>, XPtr<CPosition>>> counterparts;
    for (const XPtr<CChart>& chart : ChartsInOrder()) {
        if (CPosition* counterpart = p->FindContinuationInChart(chart.Get())) {
            counterparts.emplace(chart->GetId(),
                                 std::make_pair(chart, XPtr<CPosition>(counterpart)));
        }
    }
    while (!counterparts.empty()) {
        auto first = counterparts.begin();
        // A copy of the pair, not a reference, because the entry is erased on the next line. The
        // copied pointers keep the chart and the box usable during the removal.
        const auto [chart, counterpart] = first->second;
        counterparts.erase(first);
        chart->RemovePositionFromChart(counterpart.Get());
    }
    // The group's fate is decided after the box has left all charts, as one member fewer may be
    // what makes it dissolve. It can also have been detached by the removal, and is then left
    // alone.
    if (group && !group->IsDetached() && GroupShouldDissolve(group.Get())) {
        XPtr<XChTracking> tracking;
        CUndoLocker locker(Tracking(tracking));
        SetGroup(AsInterface(group.Get()), false, kKeepArrangement, kNextFreeId, 0);
    }
}

// Moves a box under a new parent in each chart; the other moves end up here. With cleanup false a
// group left with one member stays standing, which suits a caller that still has members to take
// from it.
void CHierarchy::Relink(XChPosition* position, XChPosition* parent, bool cleanup)
{
    CPosition* p = AsPosition(position);
    CPosition* q = AsPosition(parent);
    if (!p || !q) {
        return;
    }
    CDoingScope doing(GetDataFactory());
    XPtr<CPosition> hold(p);
    XPtr<CPosition> holdParent(q);
    XPtr<CPosition> group(OldBranchGroup(p));
    // The box in whose branch the position will end up, with a grouping parent skipped. If that is
    // the box it came from, the move is a mere regrouping. From group G1 to group G2 of box B both
    // ends are B, so the locker gets the tracking object; from A to B it gets null.
    CPosition* landing = q->IsGroup() ? Primary(q->GetOwnerPosition()) : q;
    const bool quiet = group ? landing == group.Get() : landing == BranchParent(p);
    XPtr<XChTracking> tracking;
    CUndoLocker locker(quiet ? Tracking(tracking) : nullptr);
    // A numbered box takes no member directly. A new group is made in it and the target becomes
    // its last child, which is then held in place of the old target.
    if (IsRecordPosition(q) && IsNumberedMember(q)) {
        EnsureGroup(q->FindPositionInChart(nullptr), nullptr, kGroupWithChild);
        q = LastChild(q);
        if (!q) {
            return;
        }
        holdParent = XPtr<CPosition>(q);
    }
    // If the target is in the co-managers arrangement without a co-box, one is made now, so that
    // the targets gathered next belong to the finished structure.
    EnsureCoBox(q);
    // Both ends are found in every chart before any chart moves: a grouping box is found
    // through its owners, which the first move may change.
    const std::vector<SCounterpart> moved = BoxesOf(p);
    const std::vector<SCounterpart> targets = CounterpartsOf(q);
    for (size_t i = 0; i < moved.size() && i < targets.size(); ++i) {
        CChart* chart = moved[i].chart.Get();
        CPosition* box = moved[i].position.Get();
        CPosition* target = targets[i].position.Get();
        if (!box || !target) {
            continue;
        }
        chart->ReparentPosition(box, target, true);
        // Once the box has landed under a target with a co-box, the sub-chart found by its id is
        // removed if its branch went on there. The test comes after the reparenting, so it reads
        // the state the box has at its new place.
        if (target->CoBoxChild() && (box->StoredState() & kStateBranchOnSubChart)) {
            chart->RemovePosition(chart->SubChartWithId(box->GetId()));
        }
    }
    if (group && cleanup && !group->IsDetached() && GroupShouldDissolve(group.Get())) {
        XPtr<XChTracking> groupTracking;
        CUndoLocker groupLocker(Tracking(groupTracking));
        SetGroup(AsInterface(group.Get()), false, kKeepArrangement, kNextFreeId, 0);
    }
}

// Gives the box the same place among its siblings in each chart. The reference is looked up per
// chart; a null reference, or one that a chart lacks, is passed on as null. Codes other than the
// two placing ones are ignored.
void CHierarchy::OrderAcrossCharts(XChPosition* position, int32_t code, XChPosition* reference)
{
    CPosition* p = AsPosition(position);
    CPosition* r = AsPosition(reference);
    if (!p || (code != kPosPropPlaceAfter && code != kPosPropPlaceBefore)) {
        return;
    }
    CDoingScope doing(GetDataFactory());
    for (const XPtr<CChart>& chart : ChartsInOrder()) {
        CPosition* counterpart = p->FindContinuationInChart(chart.Get());
        CPosition* owner = Parent(counterpart);
        if (!owner) {
            continue;
        }
        Place(owner, code, counterpart, r ? r->FindContinuationInChart(chart.Get()) : nullptr);
    }
}

// Writes the assistant arrangement to the given box and does not visit its counterparts, in
// contrast to the loops in SetArrangement.
void CHierarchy::SetPositionValue84(XChPosition* position, int32_t value)
{
    if (CPosition* p = AsPosition(position)) {
        SetInt(p, kPosPropAssistantArrangement, value);
    }
}

// Plain codes are just written, but entering or leaving the co-managers arrangement rebuilds the
// branch. The meaning of preferredId depends on the direction: on leaving it names the member that
// keeps the co-box's contents, on entering it is the id wanted for the co-box record.
// kKeepArrangement changes nothing.
void CHierarchy::SetArrangement(XChPosition* position, int32_t code, int32_t preferredId)
{
    CPosition* p = AsPosition(position);
    if (!p || code == kKeepArrangement) {
        return;
    }
    CDoingScope doing(GetDataFactory());
    XPtr<CPosition> hold(p);
    const int32_t present = p->BranchArrangement();
    // A change between assistants and co-managers goes through code 0. From assistants to
    // co-managers the first inner call just writes 0, and the second then sees an ordinary branch
    // and builds the co-box. The other way round, the co-box is taken apart before the assistants
    // code is written.
    if (IsAssistantsCode(code) != IsAssistantsCode(present)) {
        if (IsAssistantsCode(present) && IsCoManagersCode(code)) {
            SetArrangement(position, 0, kNextFreeId);
            SetArrangement(position, code, preferredId);
            return;
        }
        if (IsCoManagersCode(present)) {
            SetArrangement(position, 0, kNextFreeId);
        }
        for (const XPtr<CChart>& chart : ChartsInOrder()) {
            if (CPosition* counterpart = p->FindContinuationInChart(chart.Get())) {
                SetInt(counterpart, kPosPropBranchArrangement, code);
            }
        }
        return;
    }
    // Both codes are co-managers codes or neither is, so the structure stays as it is and the code
    // is written to the given box.
    if (IsCoManagersCode(code) == IsCoManagersCode(present)) {
        SetInt(p, kPosPropBranchArrangement, code);
        return;
    }
    p = Primary(p);
    hold = XPtr<CPosition>(p);
    if (IsCoManagersCode(present)) {
        CPosition* coBox = p->CoBoxChild();
        // The code says co-managers but no co-box was ever built, so there is nothing to take
        // apart and the new code is written to each counterpart.
        if (!coBox) {
            for (const XPtr<CChart>& chart : ChartsInOrder()) {
                if (CPosition* counterpart = p->FindContinuationInChart(chart.Get())) {
                    SetInt(counterpart, kPosPropBranchArrangement, code);
                }
            }
            return;
        }
        // The member that keeps the co-box's record and subordinates.
        int32_t keeperId = kNextFreeId;
        // The first member is the default keeper, and preferredId wins just when it is really a
        // member. With members 4 and 9, a preferred 9 gives 9 and a preferred 12 gives 4. With no
        // members the keeper stays kNextFreeId.
        for (CPosition* child : p->Children()) {
            if (child == p->AssistantGroupChild() || child == coBox) {
                continue;
            }
            if (keeperId == kNextFreeId) {
                keeperId = child->GetId();
            }
            if (preferredId != kNextFreeId && child->GetId() == preferredId) {
                keeperId = preferredId;
                break;
            }
        }
        // The counterparts are collected in full before the first chart is restructured, because
        // finding them goes through p, whose surroundings change in this loop.
        for (const SCounterpart& each : CounterpartsOf(p)) {
            if (each.position) {
                each.chart->SetCoManagerStructure(each.position.Get(), keeperId, code);
            }
        }
        return;
    }
    // Entering the co-managers arrangement: each member's subordinates become a group of the
    // co-box.
    std::vector<XPtr<CPosition>> members;
    for (CPosition* child : p->Children()) {
        if (child != p->AssistantGroupChild()) {
            members.emplace_back(child);
        }
    }
    // Done before the co-box exists, so that the subordinates of each member already form a unit
    // when the chart code rearranges them. Members without subordinates are left as they are by
    // SetGroup.
    for (const XPtr<CPosition>& member : members) {
        SetGroup(AsInterface(member.Get()), true, kKeepArrangement, kNextFreeId, 0);
    }
    CDataFactory* factory = GetDataFactory();
    int32_t recordId = preferredId;
    // The wanted id is used if no record has it. Otherwise the next free one is taken, so a clash
    // does not stop the change.
    if (recordId == kNextFreeId || m_records.count(recordId) != 0) {
        recordId = factory ? factory->PeekNextId(kTypeRecord) : kNextFreeId;
    }
    if (!MakeRecord(recordId, true)) {
        return;
    }
    for (const SCounterpart& each : CounterpartsOf(p)) {
        if (each.position) {
            each.chart->SetCoManagerStructure(each.position.Get(), recordId, code);
        }
    }
    CPosition* coBox = p->CoBoxChild();
    // If just one member had subordinates, the co-box may end up with a single group, which is no
    // use as a level of its own. It is dissolved under the locker, as a follow-up of the change
    // and not as an edit in itself.
    if (coBox && GroupShouldDissolve(coBox)) {
        XPtr<XChTracking> tracking;
        CUndoLocker locker(Tracking(tracking));
        SetGroup(AsInterface(coBox), false, kKeepArrangement, kNextFreeId, 0);
    }
}

// Turning on gathers the direct members of a box into one new grouping child; turning off merges
// the groups back into the box. A box already in the wanted state is not regrouped. The code is
// the arrangement to set afterwards, and the id is that of the new group box.
void CHierarchy::SetGroup(XChPosition* position, bool on, int32_t code, int32_t id, int32_t flag)
{
    CPosition* q = Primary(AsPosition(position));
    CDataFactory* factory = GetDataFactory();
    if (!q || !factory) {
        return;
    }
    CDoingScope doing(factory);
    XPtr<CPosition> hold(q);
    if (on) {
        // There is nothing to gather when groups exist already or there are no members. If the box
        // has a co-box as well, its co-managers arrangement ends here, so this early return can
        // still change the branch.
        if (HoldsGroup(q) || MemberCount(q) == 0) {
            if (q->CoBoxChild()) {
                SetArrangement(AsInterface(q), 0, kNextFreeId);
            }
            return;
        }
        if (id == kNextFreeId) {
            id = factory->PeekNextId(kTypePosition);
        }
    } else {
        if (!HoldsGroup(q)) {
            return;
        }
        // Several groups merge into one branch, which can have a single arrangement, so the first
        // group lends its own unless the caller named one. Groups with a co-box give it up first;
        // otherwise two co-boxes could meet in the same branch. With one group or none,
        // kKeepArrangement stays in force.
        if (MemberCount(q) > 1) {
            if (code == kKeepArrangement) {
                if (CPosition* first = FirstMember(q)) {
                    code = first->BranchArrangement();
                }
            }
            std::vector<XPtr<CPosition>> members;
            for (CPosition* child : q->Children()) {
                if (child != q->AssistantGroupChild() && child->CoBoxChild()) {
                    members.emplace_back(child);
                }
            }
            for (const XPtr<CPosition>& member : members) {
                SetArrangement(AsInterface(member.Get()), 0, kNextFreeId);
            }
        }
    }
    for (const SCounterpart& each : CounterpartsOf(q)) {
        if (each.position) {
            each.chart->ChangeGroupLevel(each.position.Get(), id, on, flag != 0);
        }
    }
    if (code == kKeepArrangement) {
        return;
    }
    // After dissolving, the members stand under the box itself, so the box takes the code. After
    // gathering they stand under the new last child, and that one takes it.
    if (!on) {
        SetArrangement(AsInterface(q), code, kNextFreeId);
    } else if (CPosition* last = LastChild(q)) {
        SetArrangement(AsInterface(last), code, kNextFreeId);
    }
}

void CHierarchy::SetNumberedGroup(XChPosition* position, bool on, int32_t number)
{
    CPosition* p = AsPosition(position);
    CDataFactory* factory = GetDataFactory();
    if (!p || !factory) {
        return;
    }
    CDoingScope doing(factory);
    XPtr<CPosition> hold(p);
    // The members are gathered before the mark is set, so a numbered box that has members also has
    // a group to hold them.
    if (on && !HoldsGroup(p) && MemberCount(p) > 0) {
        SetGroup(position, true, kKeepArrangement, factory->PeekNextId(kTypePosition), 1);
    }
    // Only a mark that comes with a group number is a split.
    constexpr int32_t kNoSplitGroup = -1;
    auto* project = dynamic_cast<CProject*>(factory);
    XSubChartKeeper* keeper = project ? project->GetSubChartKeeper() : nullptr;
    for (const XPtr<CChart>& chart : ChartsInOrder()) {
        CPosition* counterpart = p->FindContinuationInChart(chart.Get());
        if (!counterpart) {
            continue;
        }
        XPtr<CPosition> holdCounterpart(counterpart);
        const bool was = (counterpart->StoredState() & kStateCombined) != 0;
        // The stored word holds other bits too, and just the hierarchy bits are written back, with
        // the combined bit changed. Writing the full word would push unrelated state through the
        // property.
        uint32_t state = counterpart->StoredState() & kStateHierarchyBits;
        state = on ? (state | kStateCombined) : (state & ~static_cast<uint32_t>(kStateCombined));
        SetInt(counterpart, kPosPropStateWord, static_cast<int32_t>(state));
        SetInt(counterpart, kPosPropCombineNumber, number);
        // Read back from the box and not taken from the argument, so the keeper hears of real
        // changes alone: setting a mark that is already there reports nothing.
        const bool now = (counterpart->StoredState() & kStateCombined) != 0;
        if (!keeper || was == now) {
            continue;
        }
        // A box whose branch goes on on a sub-chart takes the mark through its twin there; the
        // keeper follows the box of the chart itself.
        CPosition* shown = (counterpart->StoredState() & kStateTwin) && counterpart->Twin()
                               ? counterpart->Twin()
                               : counterpart;
        // A cleared mark is reported whatever the number. A set mark needs a number above -1, so 0
        // is reported as a split and -1 is not.
        if (!now) {
            keeper->OnSplitCleared(AsInterface(shown));
        } else if (number > kNoSplitGroup) {
            keeper->OnSplitSet(AsInterface(shown));
        }
    }
    // Comes after the loop because GroupShouldDissolve says no as long as the mark is on the box.
    // With the mark gone, a group of one has no reason left to stand.
    if (!on && GroupShouldDissolve(p)) {
        SetGroup(position, false, kKeepArrangement, kNextFreeId, 0);
    }
}

// Wraps MovePosition for callers that may move a box within its own branch: such a move gets the
// tracking object in the locker, and a real change of branch does not. A box without a branch
// parent is not moved.
void CHierarchy::MovePositionGuarded(XChPosition* position, XChPosition* target, int32_t mode)
{
    CPosition* p = AsPosition(position);
    CPosition* t = InChartOf(AsPosition(target), p);
    target = AsInterface(t);
    CPosition* a = BranchParent(p);
    if (!p || !t || !a) {
        return;
    }
    CDoingScope doing(GetDataFactory());
    XPtr<CPosition> hold(p);
    XPtr<CPosition> holdTarget(t);
    bool quiet = false;
    if (mode == kMoveUnder) {
        // Subordinates of a co-manager hang under its co-box, so co-managers at either end are
        // replaced by their co-box before comparing. Otherwise two co-managers of the same group
        // would look like two different branches.
        CPosition* from = a->GetLinkKind() == kLinkCoManaged ? GroupRecordOfParent(a) : a;
        CPosition* to = t->GetLinkKind() == kLinkCoManaged ? GroupRecordOfParent(t) : t;
        quiet = from == to || (to && to->IsGroup() && BranchParent(to) == from);
    } else {
        quiet = BranchParent(t) == a;
    }
    XPtr<XChTracking> tracking;
    CUndoLocker locker(quiet ? Tracking(tracking) : nullptr);
    // True here means that a tracked assistant was sent under the target. If it is now in the
    // target's own branch, it is linked into the assistants group, which is made first when there
    // is none.
    if (MovePosition(position, target, mode) && t == BranchParent(p)) {
        if (!t->AssistantGroupChild()) {
            CreateGroupPositions(nullptr, target, kNextFreeId);
        }
        if (CPosition* group = t->AssistantGroupChild()) {
            Relink(position, AsInterface(group), true);
        }
    }
}

// Moves a box after, before or under the target and lets the box's kind decide where exactly it
// lands. The result does not tell whether the move took place: it is true just for an assistant
// moved under a target while tracking is on, including calls that return early.
bool CHierarchy::MovePosition(XChPosition* position, XChPosition* target, int32_t mode)
{
    CPosition* p = AsPosition(position);
    CPosition* t = InChartOf(AsPosition(target), p);
    target = AsInterface(t);
    if (!p || !t) {
        return false;
    }
    const bool tracking = IsTrackingOn(this);
    const bool answer = tracking && p->GetLinkKind() == kLinkAssistant && mode == kMoveUnder;
    // The whole move reaches Track Changes as one edit of the position.
    std::unique_ptr<Utils::CCoManagerTrackSolver> solver;
    if (tracking) {
        solver = std::make_unique<Utils::CCoManagerTrackSolver>(
            p, answer ? 0 : Utils::CCoManagerTrackSolver::kFlagNoAssistantKeeper,
            Utils::CCoManagerTrackSolver::kOwnerArrangement);
    }
    if (t == p) {
        return answer;
    }
    CDoingScope doing(GetDataFactory());
    XPtr<CPosition> hold(p);
    XPtr<CPosition> holdTarget(t);
    const int32_t order = mode == kMoveAfter ? kPosPropPlaceAfter : kPosPropPlaceBefore;
    // Read before anything moves, because the link kind follows from the place in the structure
    // and would be different after the first step.
    const bool coManager = p->GetLinkKind() == kLinkCoManaged;
    // A co-manager whose group keeps more than one member after it leaves moves alone;
    // otherwise the move must not go into its own branch, and a co-manager's group ends.
    auto refusedOrReset = [&](CPosition* from) {
        CPosition* parent = Parent(p);
        // The box itself is still counted. With three co-managers two remain, so the group stays
        // and the box moves alone. With two, one would remain, so the arrangement is reset to 0
        // before the move.
        const bool largeGroup = coManager && parent && CoManagerCount(parent) > 2;
        if (largeGroup) {
            return false;
        }
        // When the co-manager group is about to end, the whole branch of the parent is affected,
        // so the destination is checked against the parent and not just against the moving box.
        // True tells the caller to stop.
        CPosition* top = coManager ? parent : p;
        if (IsInBranch(from, top)) {
            return true;
        }
        if (coManager && parent) {
            SetArrangement(AsInterface(parent), 0, kNextFreeId);
        }
        return false;
    };
    if (t->GetLinkKind() == kLinkCoManaged) {
        XPtr<CPosition> k(GroupRecordOfParent(t));
        if (!k) {
            return answer;
        }
        // Both boxes belong to the same co-manager group. Before and after are then a change of
        // order, with no relinking, and the group is kept. This test has to come before
        // refusedOrReset, which would refuse the move or end the group.
        if (coManager && GroupRecordOfParent(p) == k.Get()) {
            if (mode != kMoveUnder) {
                Place(t->GetOwnerPosition(), order, p, t);
            } else {
                // With groups in the co-box the box joins the last one, since a box that holds
                // groups takes its members through them. Without groups it goes straight under the
                // co-box.
                CPosition* under = HoldsGroup(k.Get()) ? LastChild(k.Get()) : k.Get();
                Relink(position, AsInterface(under), true);
            }
            return answer;
        }
        if (refusedOrReset(Parent(t))) {
            return answer;
        }
        if (mode == kMoveUnder) {
            if (p->GetLinkKind() == kLinkAssistant) {
                if (!k->AssistantGroupChild()) {
                    CreateGroupPositions(nullptr, AsInterface(k.Get()), kNextFreeId);
                }
                if (CPosition* group = k->AssistantGroupChild()) {
                    Relink(position, AsInterface(group), true);
                }
                return answer;
            }
            XPtr<CPosition> under(HoldsGroup(k.Get()) ? LastChild(k.Get()) : k.Get());
            // A box with its own members is not put into a co-managers branch directly. The
            // arrangement is taken off for the move and set again after it, so that SetArrangement
            // also arranges the newcomer's subordinates.
            const bool regroup = MemberCount(p) > 0 && under && under->CoBoxChild();
            if (regroup) {
                SetArrangement(AsInterface(under.Get()), 0, kNextFreeId);
            }
            if (under) {
                Relink(position, AsInterface(under.Get()), true);
            }
            if (regroup) {
                SetArrangement(AsInterface(under.Get()), kArrangementCoManagers, kNextFreeId);
            }
            return answer;
        }
        // The box is about to become a co-manager, and co-managers have their subordinates in the
        // shared co-box. Its assistants and members are therefore handed to the co-box before it
        // takes its place beside the target.
        if (MemberCount(p) > 0) {
            XPtr<XChTracking> hold2;
            CUndoLocker locker(Tracking(hold2));
            while (CPosition* group = p->AssistantGroupChild()) {
                const size_t before = group->Children().size();
                // If the co-box has an assistants group, the assistants join it one at a time. If
                // it has none, the whole group moves over in one step and the loop ends.
                if (k->AssistantGroupChild() && before != 0) {
                    Relink(AsInterface(group->Children().front()),
                           AsInterface(k->AssistantGroupChild()), true);
                } else {
                    Relink(AsInterface(group), AsInterface(k.Get()), true);
                }
                // Without progress the loop would never end, so it stops when the same group is
                // still there with the same number of assistants.
                if (p->AssistantGroupChild() == group && group->Children().size() == before) {
                    break;
                }
            }
            // Both sides are gathered into groups first, so the members of the moving box arrive
            // as a group of their own next to those already in the co-box and do not mix with
            // them.
            SetGroup(AsInterface(k.Get()), true, kKeepArrangement, kNextFreeId, 0);
            SetGroup(position, true, kKeepArrangement, kNextFreeId, 0);
            while (MemberCount(p) > 0) {
                CPosition* last = LastChild(p);
                Relink(AsInterface(last), AsInterface(k.Get()), true);
                if (LastChild(p) == last) {
                    break;
                }
            }
            if (GroupShouldDissolve(k.Get())) {
                SetGroup(AsInterface(k.Get()), false, kKeepArrangement, kNextFreeId, 0);
            }
        }
        XPtr<CPosition> parent(t->GetOwnerPosition());
        Relink(position, AsInterface(parent.Get()), true);
        // The place among the co-managers is set just if the box really arrived under that parent;
        // otherwise the pair handed to Place would not be siblings.
        if (p->GetOwnerPosition() == parent.Get()) {
            Place(parent.Get(), order, p, t);
        }
        return answer;
    }
    if (refusedOrReset(Parent(t))) {
        return answer;
    }
    if (mode == kMoveUnder) {
        if (p->GetLinkKind() == kLinkAssistant) {
            if (!t->AssistantGroupChild()) {
                CreateGroupPositions(nullptr, target, kNextFreeId);
            }
            if (CPosition* group = t->AssistantGroupChild()) {
                Relink(position, AsInterface(group), true);
            }
            return answer;
        }
        // The only member of the target's group keeps the group standing through a stand-in
        // box while it moves, so that the move is tracked as a move and not as a regrouping.
        XPtr<CPosition> standIn;
        CPosition* ownGroup = Parent(p);
        if (tracking && HoldsGroup(t) && ownGroup && ownGroup->IsGroup() &&
            ownGroup->GetOwnerPosition() == t && MemberCount(ownGroup) == 1) {
            XPtr<XChTracking> hold;
            CUndoLocker locker(Tracking(hold));
            XPtr<XChPosition> made;
            InsertPositionBeside(&made, position, false, kNextFreeId);
            standIn = XPtr<CPosition>(AsPosition(made.Get()));
            XPtr<XChPosition> group;
            if (CPosition* host = Primary(BranchParent(p))) {
                EnsureGroup(host, &group, kGroupWithChild);
            }
            if (group) {
                Relink(position, group.Get(), true);
            }
        }
        XPtr<CPosition> under(HoldsGroup(t) ? LastChild(t) : t);
        const bool regroup = MemberCount(p) > 0 && under && under->CoBoxChild();
        if (regroup) {
            SetArrangement(AsInterface(under.Get()), 0, kNextFreeId);
        }
        // After the regrouping the last group may be the box itself or lie in its branch. Linking
        // to it would make a loop in the tree, so the box then stays where it is.
        if (under && under.Get() != p && !IsInBranch(under.Get(), p)) {
            Relink(position, AsInterface(under.Get()), true);
        }
        // The arrangement goes back onto the box's new owner as found after the move. The owner is
        // tested because the move may not have happened.
        if (regroup && p->GetOwnerPosition()) {
            SetArrangement(AsInterface(p->GetOwnerPosition()), kArrangementCoManagers, kNextFreeId);
        }
        if (standIn && !standIn->IsDetached()) {
            XPtr<XChTracking> hold;
            CUndoLocker locker(Tracking(hold));
            if (auto* project = dynamic_cast<CProject*>(GetDataFactory())) {
                project->ExecuteCommand(XCommand::InitKind4ForObject(standIn.Get()));
            }
        }
        return answer;
    }
    // A target without an owner has no siblings, so nothing can be placed before or after it.
    XPtr<CPosition> parent(t->GetOwnerPosition());
    if (!parent) {
        return answer;
    }
    Relink(position, AsInterface(parent.Get()), true);
    if (p->GetOwnerPosition() != parent.Get()) {
        return answer;
    }
    Place(parent.Get(), order, p, t);
    CDataUnknown* current = p->GetChartObject();
    // Relink already moved the box in the other charts, but the placing above concerned one chart.
    // Here the same order is repeated where the box arrived under the matching owner. If a chart
    // lacks the target, the reference is null.
    for (const XPtr<CChart>& chart : ChartsInOrder()) {
        if (chart.Get() == current) {
            continue;
        }
        CPosition* owner = parent->FindContinuationInChart(chart.Get());
        CPosition* moved = p->FindContinuationInChart(chart.Get());
        if (owner && moved && moved->GetOwnerPosition() == owner) {
            Place(owner, order, moved, t->FindContinuationInChart(chart.Get()));
        }
    }
    return answer;
}

// Moves what is below the box and not the box itself: beside the target for the first two types,
// under it otherwise. Co-managers as targets stand for their co-box. A destination inside the
// branch being moved is refused.
void CHierarchy::MoveBranch(XChPosition* position, XChPosition* target, int32_t type)
{
    CPosition* p = AsPosition(position);
    CPosition* q = Primary(p);
    CPosition* t = InChartOf(AsPosition(target), q);
    if (!q || !t) {
        return;
    }
    if (t->GetLinkKind() == kLinkCoManaged) {
        t = GroupRecordOfParent(t);
    }
    // For a move beside the target the new parent is the target's owner, so it is the owner that
    // must not lie in the branch. For a move under it, the target itself is tested.
    if (!t || IsInBranch(type == kMoveUnder ? t : t->GetOwnerPosition(), q)) {
        return;
    }
    CDoingScope doing(GetDataFactory());
    XPtr<CPosition> hold(q);
    XPtr<CPosition> holdTarget(t);
    const bool tracking = IsTrackingOn(this);
    if (type == kMoveAfter || type == kMoveBefore) {
        // Assistants cannot stand beside the target as such, so they first become ordinary members
        // at the end of the box and then leave with the rest. The loop ends when the last
        // assistant does not budge.
        while (CPosition* group = q->AssistantGroupChild()) {
            CPosition* last = LastChild(group);
            if (!last) {
                break;
            }
            XPtr<CPosition> moved(last);
            Relink(AsInterface(last), AsInterface(q), true);
            OrderAcrossCharts(AsInterface(last), kPosPropPlaceAfter, nullptr);
            if (q->AssistantGroupChild() == group && LastChild(group) == last) {
                break;
            }
        }
        while (MemberCount(q) > 0) {
            // Tested in each round and not once before the loop, since moving a member can leave
            // groups or a co-managers arrangement behind that would hide the remaining members.
            if (HoldsGroup(q)) {
                SetGroup(AsInterface(q), false, 0, kNextFreeId, 0);
            }
            if (IsCoManagersCode(q->BranchArrangement()) && !HoldsGroup(q)) {
                SetArrangement(AsInterface(q), 0, kNextFreeId);
            }
            // The direction keeps the order of the members. Moving 1, 2, 3 before T takes the
            // first each time: 1 T, then 1 2 T, then 1 2 3 T. Moving them after T takes the last
            // each time: T 3, then T 2 3, then T 1 2 3.
            CPosition* member = type == kMoveBefore ? FirstMember(q) : LastChild(q);
            if (!member) {
                break;
            }
            XPtr<CPosition> moved(member);
            MovePositionGuarded(AsInterface(member), AsInterface(t), type);
            if (member->GetOwnerPosition() == q) {
                break;  // the member did not move: the rest would not either
            }
        }
    } else {
        while (CPosition* group = q->AssistantGroupChild()) {
            const size_t before = group->Children().size();
            // With no assistants group at the target the whole group goes over. Otherwise the
            // assistants join the existing one from the front, one per round, and an emptied group
            // ends the loop.
            if (!t->AssistantGroupChild()) {
                Relink(AsInterface(group), AsInterface(t), true);
            } else if (before != 0) {
                Relink(AsInterface(group->Children().front()),
                       AsInterface(t->AssistantGroupChild()), true);
            } else {
                break;
            }
            if (q->AssistantGroupChild() == group && group->Children().size() == before) {
                break;
            }
        }
        if (tracking) {
            MoveBranchTracked(q, t);
        } else if (!HoldsGroup(t)) {
            SetGroup(AsInterface(t), true, kKeepArrangement, kNextFreeId, 0);
        }
        if (!tracking) {
            // The source is gathered as the target was, so what moves are whole groups. The branch
            // then arrives as one group beside the target's own members, and its boxes stay
            // together.
            if (!HoldsGroup(q)) {
                SetGroup(AsInterface(q), true, kKeepArrangement, kNextFreeId, 0);
            }
            while (MemberCount(q) > 0) {
                CPosition* member = FirstMember(q);
                if (!member) {
                    break;
                }
                XPtr<CPosition> moved(member);
                Relink(AsInterface(member), AsInterface(t), true);
                if (member->GetOwnerPosition() == q) {
                    break;
                }
            }
        }
    }
    // If the target had nothing of its own, the moved group is its sole member and the extra level
    // goes away again. SetGroup ignores a target that holds no group.
    if (MemberCount(t) <= 1) {
        XPtr<XChTracking> hold;
        CUndoLocker locker(Tracking(hold));
        SetGroup(AsInterface(t), false, kKeepArrangement, kNextFreeId, 0);
    }
}

// The members of q go to t one record position at a time, each as one tracked move.
void CHierarchy::MoveBranchTracked(CPosition* q, CPosition* t)
{
    CPosition* first = q->Children().empty() ? nullptr : q->Children().front();
    // A box with no children also comes in here, and the loop then has nothing to do. A grouping
    // first child under a co-box is left to the code below, which gives the members a new group
    // that takes over the arrangement.
    if (!first || (first->IsGroup() && !q->CoBoxChild())) {
        // A grouping first child hands its members over itself; each round must move some.
        while (MemberCount(q) > 0) {
            CPosition* front = q->Children().front();
            const size_t before = q->Children().size();
            const size_t inside = front->Children().size();
            if (!front->IsGroup() || inside == 0) {
                break;
            }
            XPtr<CPosition> group(front);
            // The call comes back to this method with the group as the source, one level further
            // down. The sizes compared afterwards show whether anything moved, and the loop stops
            // when nothing did.
            MoveBranch(AsInterface(front), AsInterface(t), kMoveUnder);
            if (q->Children().size() == before && !group->IsDetached() &&
                group->Children().size() == inside) {
                break;
            }
        }
        return;
    }
    XPtr<CPosition> destination(t);
    // An empty target can take the members directly, unless they come from a co-managers branch.
    // Otherwise they get a new group at the target, and that group takes over the arrangement code
    // of the source.
    if (MemberCount(t) != 0 || q->CoBoxChild()) {
        XPtr<XChPosition> group;
        if (CPosition* host = t->FindPositionInChart(nullptr)) {
            EnsureGroup(host, &group, kGroupWithChild);
        }
        destination = XPtr<CPosition>(AsPosition(group.Get()));
        if (destination) {
            SetInt(destination.Get(), kPosPropBranchArrangement, q->BranchArrangement());
        }
    }
    if (!destination) {
        return;
    }
    const std::vector<XPtr<CPosition>> children(q->Children().begin(), q->Children().end());
    for (const XPtr<CPosition>& child : children) {
        // Grouping boxes are not moved as such, a box may have been detached by an earlier round,
        // and a box that contains the destination would close a loop in the tree.
        if (!IsRecordPosition(child.Get()) || child->IsDetached() ||
            IsInBranch(destination.Get(), child.Get())) {
            continue;
        }
        Utils::CCoManagerTrackSolver solver(child.Get(), 0,
                                            Utils::CCoManagerTrackSolver::kOwnerArrangement);
        // No clean-up here: dissolving the source's old group halfway would restructure the boxes
        // still waiting in the list.
        Relink(AsInterface(child.Get()), AsInterface(destination.Get()), false);
    }
}

// Gives a box the styles that the design of its level prescribes, first to its field formats and
// then to the box itself, in one chart or, with a null chart, in all. The result is true in all
// cases. The co-managers arrangement is applied as a structural change between the two passes.
bool CHierarchy::ApplyLevelDefaults(XChPosition* position, XChart* chart)
{
    CPosition* n = AsPosition(position);
    CPosition* host = n ? n->FindPositionInChart(nullptr) : nullptr;
    if (!host) {
        return true;
    }
    CDoingScope doing(GetDataFactory());
    XPtr<CPosition> hold(host);
    const int32_t kind = host->GetLinkKind();
    int32_t level = kNoLevel;
    if (kind == kLinkCoBox || kind == kLinkCoManaged || kind == kLinkSubordinate) {
        // Levels below the last designed one share its design, hence the upper limit. Assistants
        // use level 0 wherever they stand, and the remaining kinds ask for the design of kNoLevel.
        level = std::min(GetPositionLevel(AsInterface(host)), CChart::kHighestLevel);
    } else if (kind == kLinkAssistant) {
        level = 0;
    }
    std::vector<XPtr<CChart>> charts;
    for (const XPtr<CChart>& each : ChartsInOrder()) {
        if (!chart || static_cast<XChart*>(each.Get()) == chart) {
            charts.push_back(each);
        }
    }
    auto designOf = [level](CChart* each) {
        XPtr<XChBoxDesign> design;
        each->GetLevelDesign(level, design);
        return design;
    };
    // The style is written with its mask narrowed to the fields in keep, and the mask is put back
    // afterwards, so the style object leaves this function as it came. If none of the wanted
    // fields is present, the target is not touched.
    auto apply = [](CDataUnknown* target, const XPtr<XProperty>& style, uint32_t keep) {
        if (target && style && (style->GetMask() & keep) != 0) {
            const uint32_t mask = style->GetMask();
            style->SetMask(mask & keep);
            target->SetStyle(*style);
            style->SetMask(mask);
        }
    };
    constexpr uint32_t kAll = ~0U;
    if (kind != kLinkCoBox) {
        for (const XPtr<CChart>& each : charts) {
            CPosition* counterpart = host->FindContinuationInChart(each.Get());
            const XPtr<XChBoxDesign> design = designOf(each.Get());
            if (!counterpart || !design) {
                continue;
            }
            XPtr<XIterator> formats;
            counterpart->GetFieldFormats(formats);
            // The formats are collected before any of them is styled, so the iterator is no longer
            // in use when they change.
            std::vector<XPtr<CDataUnknown>> list;
            XPtr<XObj> next;
            while (formats && formats->Next(next)) {
                if (CDataUnknown* format = next->AsDataObject()) {
                    list.emplace_back(format);
                }
                next.ResetObjectPtr();
            }
            for (const XPtr<CDataUnknown>& format : list) {
                XPtr<XProperty> picture;
                // Whether a field shows a picture is found by asking for its image style: all bits
                // are requested, and an empty answer means text. The comma expression is there to
                // set the mask in the middle of the condition.
                const bool holdsPicture = CreateProperty(&picture, kPropImageStyle) && picture &&
                                          (picture->SetMask(kAll), true) &&
                                          format->GetStyle(*picture, 0) && picture->GetMask() != 0;
                // Picture fields take the image style and the picture shadow, other fields the
                // text shadow and the text style, so neither sort receives a style meant for the
                // other.
                const int32_t kinds[2] = {holdsPicture ? kPropImageStyle : kPropTextShadow,
                                          holdsPicture ? kPropPictureShadow : kPropTextStyle};
                for (int32_t styleKind : kinds) {
                    apply(format.Get(), LevelStyle(design.Get(), format->GetId(), styleKind), kAll);
                }
            }
        }
    }
    // A co-managers code in the design cannot be written as a plain style, because the co-box
    // would be missing. SetArrangement builds the structure, and the style bit is then taken out
    // of the mask so that the pass below does not write the code over it. The box's own chart
    // decides this for all charts.
    uint32_t branchKeep = kAll;
    if (CChart* own = dynamic_cast<CChart*>(host->GetChartObject())) {
        const XPtr<XChBoxDesign> design = designOf(own);
        const XPtr<XProperty> branch = LevelStyle(design.Get(), kBoxList, kPropBranchStyle);
        auto* typed = branch ? dynamic_cast<XPropT<CBranchLayout>*>(branch.Get()) : nullptr;
        if (typed && (typed->GetMask() & CBranchLayout::kMaskStyle) &&
            IsCoManagersCode(typed->GetRecord().style)) {
            if (kind != kLinkCoManaged) {
                SetArrangement(AsInterface(host), kArrangementCoManagers, kNextFreeId);
            }
            branchKeep = ~static_cast<uint32_t>(CBranchLayout::kMaskStyle);
        }
    }
    for (const XPtr<CChart>& each : charts) {
        // Looked up again after SetArrangement, which may have rebuilt the branch, and held
        // because the style calls below work on it one after another.
        CPosition* counterpart = host->FindContinuationInChart(each.Get());
        const XPtr<XChBoxDesign> design = designOf(each.Get());
        if (!counterpart || !design) {
            continue;
        }
        XPtr<CPosition> holdCounterpart(counterpart);
        auto take = [&](int32_t styleKind, uint32_t keep) {
            apply(counterpart, LevelStyle(design.Get(), kBoxList, styleKind), keep);
        };
        if (counterpart->GetLinkKind() != kLinkCoManaged) {
            take(kPropBranchStyle, branchKeep);
        }
        take(kPropBranchSpacing, ~kSpacingKeptField);
        // The link kind is read from the counterpart as it is now. A co-box skips the layout,
        // position, shadow and box styles and takes the spacing, line and label styles like the
        // other kinds.
        if (counterpart->GetLinkKind() != kLinkCoBox) {
            take(kPropL6PositionStyle, kLevelLayoutFields);
            take(kPropPositionLayout, kLevelPositionFields);
            take(kPropBoxShadow, kAll);
            take(kPropBoxStyle, kAll);
        }
        take(kPropLineStyle, kAll);
        take(kPropLineShadow, kAll);
        take(kPropLineLabelStyle, kAll);
    }
    return true;
}

}  // namespace ywx
