/*
 * Copies selected boxes, drawings, lines and other objects into a new project and reshapes the box
 * tree on the way. CopyObject marks what can be decided at once and puts off lines and labels;
 * Finish settles those, marks the surrounding scenario, hierarchy and chart, and hands over to the
 * base class. BeginObject, PutProperty and EndObject then place each object in the target, where
 * all included sub-charts flow into one. A stack of box frames pairs each nested box begin with
 * its end, and the set of inserted groups tells the tidying which groups exist only because of the
 * copy.
 */
#include "storage/copy/CCopySelection.h"

#include <algorithm>
#include <cstring>

#include "core/CProject.h"
#include "core/XCommand.h"
#include "core/XIterator.h"
#include "definitions/XChConstant.h"
#include "definitions/XChFieldDef.h"
#include "definitions/XDesignDefaults.h"
#include "entities/CDrawing.h"
#include "entities/XChDrawing.h"
#include "entities/XChScenario.h"
#include "entities/XChSubChart.h"
#include "expressions/CExpression.h"
#include "expressions/CFieldDefHolder.h"
#include "model/CAuxFmt.h"
#include "model/CAuxLine.h"
#include "model/CHierarchy.h"
#include "model/CPosition.h"
#include "model/PositionCodes.h"
#include "model/PositionGroups.h"
#include "model/XChPerson.h"
#include "model/XChPosition.h"
#include "model/XChRecord.h"
#include "model/XChart.h"
#include "model/XChartUpdate.h"
#include "storage/SaveServices.h"
#include "storage/copy/CMarker.h"
#include "storage/copy/CommitSteps.h"
#include "storage/copy/CopyStorageSupport.h"
#include "styles/CDrawingStyle.h"
#include "styles/CPosLayout.h"
#include "styles/EXProperty.h"
#include "styles/XPropT.h"

namespace ywx {

namespace {

// Box kinds (link kinds) that a selection copies, and the group kinds.
constexpr int32_t kFirstCopiedBoxKind = 2;
constexpr int32_t kLastCopiedBoxKind = 4;
constexpr int32_t kBoxKindCoBox = 1;
constexpr int32_t kBoxKindCoManaged = 2;
constexpr int32_t kBoxKindUnnumbered = 5;
constexpr int32_t kBoxKindGroup = 6;
// Drawing types: a line drawing, and the label of a line.
constexpr int32_t kDrawingTypeLine = 1;
constexpr int32_t kDrawingTypeLineLabel = 8;
// Properties that hold stored expressions.
constexpr int32_t kPropExpression = 17;
constexpr int32_t kPropFieldDefExpression = 161;
// The layout flag that the box a selection without boxes gets carries.
constexpr uint32_t kFirstBoxLayoutFlag = 0x200;
constexpr int32_t kBoundsCount = 4;
// The arrangement argument of the hierarchy's group operation that keeps the arrangement.
constexpr int32_t kArrangementUnchanged = 256;

XChPosition* AsPositionInterface(CPosition* position)
{
    return position ? static_cast<detail::CPositionChAdaptor*>(position) : nullptr;
}

// Whether the box holds boxes besides its assistants group.
bool HasMembers(const CPosition& box)
{
    // The assistants group counts as one child. With it alone the test is 1 > 1 and fails; with
    // one more box beside it, it is 2 > 1 and holds.
    return box.Children().size() > (box.AssistantGroupChild() ? 1U : 0U);
}

bool IsContainer(int32_t typeCode)
{
    return typeCode == kTypeHierarchy || typeCode == kTypeChart || typeCode == kTypeScenario;
}

CDataUnknown* DataOf(XObj* object)
{
    return object ? object->AsDataObject() : nullptr;
}

std::vector<XPtr<CDataUnknown>> DataItems(XIterator* items)
{
    // Gathering the items first lets callers mark or change objects in their loop without
    // depending on the iterator. Items without a data object are dropped, so the list holds no
    // null entries.
    std::vector<XPtr<CDataUnknown>> out;
    for (const XPtr<XObj>& item : ItemsOf(items)) {
        if (CDataUnknown* data = item->AsDataObject()) {
            out.emplace_back(data);
        }
    }
    return out;
}

// The first drawing of the line-label type among the drawings bound to an object.
CDataUnknown* FirstLineLabel(CDataUnknown& object)
{
    XPtr<XIterator> bound;
    if (auto* drawing = dynamic_cast<XChDrawing*>(&object)) {
        drawing->GetBoundDrawings(bound);
    } else if (auto* line = dynamic_cast<XChAuxLine*>(&object)) {
        line->GetDrawings(bound);
    }
    for (const XPtr<CDataUnknown>& item : DataItems(bound.Get())) {
        auto* typed = dynamic_cast<XChDrawing*>(item.Get());
        if (typed && typed->GetDrawingType() == kDrawingTypeLineLabel) {
            return item.Get();
        }
    }
    return nullptr;
}

bool IsExpressionProperty(int32_t typeCode, int32_t propertyId)
{
    // A property number is tested together with its type, because 17 counts as an expression on
    // three types and 161 on field definitions alone.
    switch (typeCode) {
        case kTypeReport:
        case kTypeRefGroup:
        case kTypeCriteria:
            return propertyId == kPropExpression;
        case kTypeFieldDef:
            return propertyId == kPropFieldDefExpression;
        default:
            return false;
    }
}

int32_t KindOf(CDataUnknown* position)
{
    // Null and objects that are not boxes give 0, which matches none of the kind constants above.
    auto* typed = position ? dynamic_cast<XChPosition*>(position) : nullptr;
    return typed ? typed->GetKindCode() : 0;
}

}  // namespace

CCopySelection::CCopySelection(CDataUnknown* source, XSelection& selection, XIterator* included)
    : CCopyStorage(source, true, nullptr), m_selection(&selection)
{
    if (CProject* target = GetTargetProject()) {
        target->BeginEdit();
        m_editing = true;
    }
    m_root = XPtr<CDataUnknown>(DataOf(selection.GetRootSubChart()));
    // Every sub-chart below an included one comes along too; the walk never enters the root.
    std::vector<XPtr<CDataUnknown>> pending = DataItems(included);
    // The list serves as a stack, so it is reversed to take the sub-charts in the order given. For
    // included A and B, where A has children a1 and a2, the resulting order is A, a1, a2, B:
    // parents come before their children.
    std::reverse(pending.begin(), pending.end());
    while (!pending.empty()) {
        XPtr<CDataUnknown> subChart = pending.back();
        pending.pop_back();
        // The insert doubles as the test for repeats. A sub-chart met again is skipped with its
        // children, which were queued the first time.
        if (subChart == m_root || !m_included.insert(subChart.Get()).second) {
            continue;
        }
        m_includedOrder.push_back(subChart);
        auto* typed = dynamic_cast<XChSubChart*>(subChart.Get());
        XPtr<XIterator> children;
        if (typed && typed->GetChildSubCharts(children)) {
            std::vector<XPtr<CDataUnknown>> below = DataItems(children.Get());
            pending.insert(pending.end(), below.rbegin(), below.rend());
        }
    }
}

CCopySelection::~CCopySelection()
{
    // m_editing is set only if the constructor found a target project, so EndEdit is called just
    // when BeginEdit was.
    if (m_editing) {
        GetTargetProject()->EndEdit();
        SetSkipCommitSteps(*GetTargetProject(), kSkipCommitStepsOfNewProjects);
    }
}

void CCopySelection::Refuse(XObj* object)
{
    // The selection has the last word: an object it says can be copied is merely left out here,
    // while one it turns down fails the whole copy.
    if (!m_selection->CanCopy(object)) {
        SetError(kErrRefused);
    }
}

bool CCopySelection::IsCopiedSubChart(CDataUnknown* subChart) const
{
    return subChart && (subChart == m_root.Get() || m_included.contains(subChart));
}

void CCopySelection::CopyObject(XObj* object)
{
    CDataUnknown* data = DataOf(object);
    if (!data || GetError() != 0) {
        return;
    }
    const int32_t typeCode = data->GetTypeCode();
    switch (typeCode) {
        case kTypeDrawingLegendItem:
            // A legend item cannot go alone, so its drawing is copied in its place. If no such
            // owner is found, the inner call gets null and returns without doing anything.
            CopyObject(copysupport::OwnerOfType(data, kTypeDrawing));
            return;
        case kTypeAuxLine:
            // Whether a line comes along depends on both of its ends being marked, which is known
            // only after the whole selection was handed in. CopyLinesAndLabels decides it.
            m_lines.emplace_back(data);
            return;
        case kTypePosition:
            CopyBox(*data);
            return;
        case kTypeDrawing:
            CopyDrawing(*data);
            return;
        case kTypeConstant:
        case kTypeRefGroup:
        case kTypeProfile:
        case kTypeReport:
        case kTypeIndex:
        case kTypeSummary:
        case kTypeCriteria:
            MarkObject(data);
            return;
        default:
            // Types with a negative code go through Refuse and are not marked; the remaining types
            // are marked as they are.
            if (typeCode < 0) {
                Refuse(object);
            } else {
                MarkObject(data);
            }
            return;
    }
}

void CCopySelection::CopyBox(CDataUnknown& position)
{
    auto* typed = dynamic_cast<XChPosition*>(&position);
    if (!typed || !IsCopiedSubChart(typed->GetSubChartObject())) {
        Refuse(&position);
        return;
    }
    const int32_t kind = typed->GetKindCode();
    // Kinds 2 to 4 pass, which takes in co-managed boxes (2). Co-boxes (1), unnumbered boxes (5)
    // and groups (6) are turned down when selected directly, but the code below can still mark
    // them as companions of a copied box.
    if (kind < kFirstCopiedBoxKind || kind > kLastCopiedBoxKind) {
        Refuse(&position);
        return;
    }
    // A box that stands on its sub-chart for a split box comes with that box, which takes its
    // place: the writing pass pours its content into the copy of the split box.
    auto* box = dynamic_cast<CPosition*>(&position);
    if (box && (box->StoredState() & kStateTwin) && box->Twin()) {
        MarkObject(&position);
        // The empty entry is a placeholder. BeginBox fills it with the copy of the split box once
        // that exists, and EndObject empties it again when the content has been poured in. From
        // the next line on, typed is the split box, so the co-box and parent lookups follow that
        // box.
        m_positionMap.emplace(&position, XPtr<CDataUnknown>());
        typed = box->GetTwinLink();
    }
    // A co-managed box comes with the co-box that links it to its owner.
    if (typed->GetKindCode() == kBoxKindCoManaged) {
        XPtr<XChPosition> coBox;
        if (typed->GetOwnerCoBox(&coBox) && coBox) {
            MarkObject(coBox->AsDataObject());
        }
    }
    XPtr<XChPosition> parent;
    typed->GetParent(&parent);
    CDataUnknown* parentData = parent ? parent->AsDataObject() : nullptr;
    const int32_t parentKind = KindOf(parentData);
    // Only the direct parent is looked at. An unnumbered or group parent comes along although it
    // could not be selected itself; any other parent is left to be selected in its own right.
    if (parentKind == kBoxKindUnnumbered || parentKind == kBoxKindGroup) {
        MarkObject(parentData);
    }
    MarkObject(typed->AsDataObject());
    // With a box copied, BeginBox no longer calls SetUpFirstBox, and CopyContext also marks the
    // hierarchy's clamping.
    m_noPositionYet = false;
}

void CCopySelection::CopyDrawing(CDataUnknown& drawing)
{
    auto* typed = dynamic_cast<XChDrawing*>(&drawing);
    if (!typed) {
        return;
    }
    CDrawingStyle style(CDrawingStyle::kMaskAnchor);
    // A drawing anchored to a box waits in m_labels, because it keeps its link only if that box
    // comes along too. The set stops a drawing handed in twice from being listed twice.
    if (typed->GetDrawingStyle(style) && style.anchorKind == CDrawingStyle::kAnchorPosition &&
        DataOf(style.anchor.Get())) {
        if (m_labelSet.insert(&drawing).second) {
            m_labels.emplace_back(XPtr<CDataUnknown>(&drawing),
                                  XPtr<CDataUnknown>(DataOf(style.anchor.Get())));
        }
        return;
    }
    MarkObject(&drawing);
    // A line drawing brings its first label. Further labels bound to it come only if they are
    // selected themselves.
    if (typed->GetDrawingType() == kDrawingTypeLine) {
        CopyFirstRelatedLabel(drawing);
    }
}

void CCopySelection::CopyFirstRelatedLabel(CDataUnknown& object)
{
    if (CDataUnknown* label = FirstLineLabel(object)) {
        MarkObject(label);
    }
}

void CCopySelection::CountUp(int32_t typeCode)
{
    if (IsContainer(typeCode)) {
        ++m_openContainers;
    } else if (typeCode == kTypeSubChart) {
        ++m_openSubCharts;
    } else if (typeCode == kTypePosition) {
        ++m_openPositions;
    }
}

void CCopySelection::CountDown(int32_t typeCode)
{
    if (IsContainer(typeCode)) {
        // The floor at zero covers an end whose begin was turned down before it was counted; a
        // negative count would let later objects past the tests in BeginObject.
        m_openContainers = std::max(m_openContainers - 1, 0);
    } else if (typeCode == kTypeSubChart) {
        m_openSubCharts = std::max(m_openSubCharts - 1, 0);
    } else if (typeCode == kTypePosition) {
        m_openPositions = std::max(m_openPositions - 1, 0);
    }
}

bool CCopySelection::BeginObject(int32_t typeCode, int32_t id, bool nested)
{
    if (!nested) {
        // A begin that is not nested belongs to the marking. Inside an open container or sub-chart
        // nothing but cached types is marked, so marking a chart or scenario does not pull in all
        // its content; what is needed from there is marked one by one.
        if (!IsCachedType(typeCode)) {
            if (m_openContainers > 0 || m_openSubCharts > 0) {
                return false;
            }
            // A marked box does not bring the boxes below it, while the other objects inside it
            // are still taken.
            if (m_openPositions > 0 && typeCode == kTypePosition) {
                return false;
            }
        }
        CountUp(typeCode);
        return CCopyStorage::BeginObject(typeCode, id, nested);
    }
    CDataUnknown* source = BegunObject();
    CDataUnknown* current = Current();
    bool begun = false;
    if (current && source) {
        CDataUnknown* owner = source->GetOwner();
        if (typeCode == kTypeClamping && owner && owner->GetTypeCode() == kTypeProject) {
            // A clamping of the project goes with the field definition of its id only.
            XPtr<CDataUnknown> field;
            // The lookup goes to the target project, so a field definition has to be there before
            // the clamping with the same id arrives.
            if (!GetTargetProject()->FindObject(kTypeFieldDef, id, &field) || !field) {
                return false;
            }
        } else if (typeCode == kTypeSubChart && m_included.contains(source)) {
            // The target is looked up once, as the main sub-chart of the chart current at the
            // first included sub-chart. It is then kept for the others.
            if (!m_targetSubChart) {
                XPtr<XChSubChart> subChart;
                auto* chart = dynamic_cast<XChart*>(current);
                if (chart && chart->GetMainSubChart(subChart) && subChart) {
                    m_targetSubChart = XPtr<CDataUnknown>(subChart->AsDataObject());
                }
            }
            if (m_targetSubChart) {
                // Every included sub-chart pours its content, not its own properties, into the
                // one target sub-chart.
                m_skipProperties = true;
                // Pushing the existing sub-chart takes the place of the base class's begin, so no
                // second one is made. The skipping lasts only until kEndOfProperties, and the
                // boxes inside get their own properties as usual.
                PushCurrent(m_targetSubChart.Get());
                begun = true;
            }
        } else if (typeCode == kTypePosition) {
            m_boxFrames.push_back(BeginBox(*source, *current, id));
            CountUp(typeCode);
            return true;
        }
    }
    // EndObject pops one frame for every nested box, so a box that did not go through BeginBox
    // needs a frame as well. Without it, the ends that follow would pick up the frame of an outer
    // box.
    if (typeCode == kTypePosition) {
        SBoxFrame skipped;
        skipped.source = source;
        skipped.skipped = true;
        m_boxFrames.push_back(std::move(skipped));
    }
    if (!begun) {
        CCopyStorage::BeginObject(typeCode, id, nested);
    }
    CountUp(typeCode);
    return true;
}

CCopySelection::SBoxFrame CCopySelection::BeginBox(CDataUnknown& source, CDataUnknown& current,
                                                   int32_t id)
{
    SBoxFrame frame;
    frame.source = &source;
    // A box standing for a split box goes into the copy of that box once it is written.
    if (auto mapped = m_positionMap.find(&source);
        mapped != m_positionMap.end() && mapped->second) {
        // The mapped flag makes EndObject clear the map entry and leave the groups alone, since
        // the box was not placed by the rules below.
        frame.mapped = true;
        frame.target = mapped->second;
        PushCurrent(mapped->second.Get());
        return frame;
    }
    auto* box = dynamic_cast<CPosition*>(&source);
    bool begun = false;
    // A box directly on a sub-chart is its root box. It is not created anew: the target's root
    // becomes current, so the root boxes of all included sub-charts share one root and their
    // members end up side by side.
    if (current.GetTypeCode() == kTypeSubChart) {
        auto* subChart = dynamic_cast<XChSubChart*>(&current);
        XChPosition* root = subChart ? subChart->GetRootPosition() : nullptr;
        if (root && root->AsDataObject()) {
            if (m_noPositionYet) {
                SetUpFirstBox(current);
            }
            PushCurrent(root->AsDataObject());
            begun = true;
        }
    } else if (auto* target = dynamic_cast<CPosition*>(&current); target && box) {
        // The Place methods may swap the current box for a group or for its owner. The base
        // class's begin further down then creates the new box below whatever is current by that
        // time. Only PlaceGroup can make the current box itself, and it reports that by returning
        // true.
        switch (box->GetKindCode()) {
            case kBoxKindCoBox:
                PlaceCoBox(*box, *target);
                break;
            case kBoxKindGroup:
                begun = PlaceGroup(*box, *target, frame);
                break;
            default:
                PlaceMember(*box, *target);
                break;
        }
    }
    if (!begun) {
        CCopyStorage::BeginObject(kTypePosition, id, true);
    }
    frame.target = XPtr<CDataUnknown>(Current());
    // The split box's partner on its sub-chart, when it came along, is written into this copy.
    if (box && box->Twin() && frame.target) {
        // This relies on the split box being written before its partner. Until then the partner's
        // entry is null, and BeginBox treats the partner like any other box.
        if (auto partner = m_positionMap.find(box->Twin()); partner != m_positionMap.end()) {
            partner->second = frame.target;
        }
    }
    return frame;
}

void CCopySelection::SetArrangementOf(CPosition& box, CPosition& source)
{
    // The arrangement describes how the members of a holder stand, so it is read from the source's
    // owner and not from the source box. Without an owner it is 0.
    CPosition* owner = source.GetOwnerPosition();
    const int32_t arrangement = owner ? owner->BranchArrangement() : 0;
    box.SetProperty(kPosPropBranchArrangement, &arrangement, 0);
}

CPosition* CCopySelection::InsertGroup(CPosition& box, bool inserted)
{
    XPtr<XChHierarchy> hierarchy;
    XPtr<XChPosition> made;
    // Without a hierarchy, or if no group can be made, the current box stays unchanged and the
    // caller gets null.
    if (box.GetHierarchy(&hierarchy) && hierarchy) {
        hierarchy->CreateGroupAndChild(&made, AsPositionInterface(&box), kNextFreeId);
    }
    auto* group = made ? dynamic_cast<CPosition*>(made->AsDataObject()) : nullptr;
    if (!group) {
        return nullptr;
    }
    // A group noted here has no counterpart in the source, so no end arrives for it. TidyGroups
    // uses the note to step up from it to the box that holds it.
    if (inserted) {
        m_insertedGroups.insert(group);
    }
    ReplaceCurrent(group);
    return group;
}

void CCopySelection::PlaceCoBox(CPosition& source, CPosition& box)
{
    CPosition* holder = &box;
    // A co-box never goes into a group that holds boxes: it gets a group of its own beside it.
    if (box.IsGroup() && !box.Children().empty()) {
        if (CPosition* owner = box.GetOwnerPosition()) {
            // The note moves from the old group to the new one: if the group left behind was put
            // in by the copy, the group beside it counts as put in as well. The owner is made
            // current first, since the new group replaces the current box and has to stand on the
            // same level as the old one.
            const bool inserted = m_insertedGroups.erase(&box) > 0;
            ReplaceCurrent(owner);
            holder = InsertGroup(*owner, inserted);
        }
    }
    if (holder) {
        SetArrangementOf(*holder, source);
    }
}

bool CCopySelection::PlaceGroup(CPosition& source, CPosition& box, SBoxFrame& frame)
{
    frame.group = true;
    CPosition* holder = &box;
    // Groups do not nest: a group begun inside a group goes beside it, and the group it left
    // is current again once it ends.
    if (box.IsGroup()) {
        if (CPosition* owner = box.GetOwnerPosition()) {
            // A group that the copy put in is finished once a real group follows, so it is not
            // restored. A group from the source may still get members, so EndObject makes it
            // current again.
            if (m_insertedGroups.erase(&box) == 0) {
                frame.restore = XPtr<CDataUnknown>(&box);
            }
            ReplaceCurrent(owner);
            holder = owner;
        }
    }
    XPtr<XChHierarchy> hierarchy;
    holder->GetHierarchy(&hierarchy);
    if (IsAssistantsCode(source.BranchArrangement())) {
        // The assistants go into the box's one assistants group.
        if (CPosition* assistants = holder->AssistantGroupChild()) {
            // The group exists already and keeps its own properties; those of the source's
            // assistants group are skipped, and just its members are added.
            m_skipProperties = true;
            PushCurrent(assistants);
            return true;
        }
        // A holder without children gets its assistants group the ordinary way, through the base
        // class. If there are children, the hierarchy makes the group and is given the source
        // group's id.
        if (holder->Children().empty() || !hierarchy) {
            return false;
        }
        XPtr<XChPosition> made;
        hierarchy->CreateGroupPositions(&made, AsPositionInterface(holder), source.GetId());
        if (CDataUnknown* group = made ? made->AsDataObject() : nullptr) {
            PushCurrent(group);
            return true;
        }
        return false;
    }
    // The boxes the holder has already go into a group of their own first.
    if ((holder->StoredState() & kStateHasGroups) == 0 && hierarchy) {
        hierarchy->SetGroup(AsPositionInterface(holder), true, kArrangementUnchanged, kNextFreeId,
                            0);
    }
    return false;
}

void CCopySelection::PlaceMember(CPosition& source, CPosition& box)
{
    if (box.IsGroup()) {
        // A group arranged as co-managers takes no other box: the box gets a group beside it.
        if (source.GetKindCode() != kBoxKindCoManaged &&
            IsCoManagersCode(box.BranchArrangement()) &&
            (box.StoredState() & kStateHasGroups) == 0 && HasMembers(box)) {
            if (CPosition* owner = box.GetOwnerPosition()) {
                const bool inserted = m_insertedGroups.erase(&box) > 0;
                ReplaceCurrent(owner);
                if (CPosition* group = InsertGroup(*owner, inserted)) {
                    SetArrangementOf(*group, source);
                }
            }
        }
        return;
    }
    // Below a box that holds groups a box gets a group, unless it stood beside the groups of
    // its own box in the source already: a copy keeps that shape.
    CPosition* sourceOwner = source.GetOwnerPosition();
    // Take two included sub-charts that share the target's root, the first with groups below its
    // root and the second with plain boxes. The root now holds groups, but the source owner of the
    // second's boxes does not, so the first of those boxes opens a group. That group becomes
    // current, and the boxes after it enter it through the IsGroup branch above.
    const bool besideGroups = sourceOwner && (sourceOwner->StoredState() & kStateHasGroups) != 0;
    if ((box.StoredState() & kStateHasGroups) != 0 && !besideGroups) {
        if (CPosition* group = InsertGroup(box, true)) {
            SetArrangementOf(*group, source);
        }
    }
}

void CCopySelection::SetUpFirstBox(CDataUnknown& subChart)
{
    // Cleared before anything can fail, so this is tried once, for the first root box, and not
    // again for further sub-charts.
    m_noPositionYet = false;
    CProject* target = GetTargetProject();
    auto* typed = dynamic_cast<XChSubChart*>(&subChart);
    if (!target || !typed) {
        return;
    }
    // The field definitions are linked before the box, its record and its person are created.
    copysupport::LinkAllFieldDefs(*target);
    XPtr<XChPosition> box = copysupport::AddBoxBelowRoot(*typed);
    if (!box) {
        return;
    }
    XPtr<XChRecord> record;
    // A new person is created only if the record has none. A negative result or a missing person
    // leaves the box empty, and it still gets its layout flag.
    if (box->GetRecord(&record) && record && !record->HasPerson()) {
        XPtr<XChScenario> scenario;
        XPtr<XChPerson> person;
        if (box->GetScenario(&scenario) && scenario && scenario->CreatePerson(person) >= 0 &&
            person) {
            target->ExecuteCommand(
                XCommand::InitKind5WithValue(XVariant::InitObject(person.Get()), record.Get()));
        }
    }
    XPropAuto<CPropT<CPosLayout, kPropPositionLayout>> layout(CPosLayout::kMaskFlag200);
    layout.layoutFlags = kFirstBoxLayoutFlag;
    target->ExecuteCommand(XCommand::InitKind6WithObject(&layout, box.Get()));
}

bool CCopySelection::PutExpression(int32_t propertyId, const void* value, int32_t extra)
{
    // A result of false tells PutProperty to write the original bytes instead, so each early
    // return here keeps the expression as it was stored. The extra argument is the length in
    // bytes, and an empty value has nothing to translate.
    CProject* target = GetTargetProject();
    if (!target || extra <= 0) {
        return false;
    }
    const auto* cursor = static_cast<const uint8_t*>(value);
    const uint8_t* end = cursor + extra;
    ywxutils::CFieldDefHolder holder(target);
    XPtr<CExpression> read;
    uint8_t ok = 0;
    CExpression::ReadFromBuffer(read, cursor, end, &holder, &ok);
    if (!read || ok == 0) {
        return false;
    }
    try {
        XPtr<CExpression> renumbered;
        // Cloning with m_fieldDefMap makes the expression refer to the field definitions of the
        // target. That can change its stored length, so the size is asked for again and not taken
        // from the input.
        read->CloneWith(renumbered, target, m_fieldDefMap);
        if (!renumbered) {
            return false;
        }
        const int32_t size = renumbered->GetStoredSizeFormat1();
        std::vector<uint8_t> bytes(static_cast<size_t>(std::max(size, 0)));
        uint8_t* out = bytes.data();
        if (!bytes.empty()) {
            renumbered->WriteFormat1(out);
        }
        // Goes straight to the base class: the override in this class would recognise the
        // expression and call this method again.
        CCopyStorage::PutProperty(propertyId, bytes.empty() ? nullptr : bytes.data(),
                                  static_cast<int32_t>(bytes.size()));
        return true;
    } catch (...) {
        // An expression without a stored form keeps the bytes it came with.
        return false;
    }
}

void CCopySelection::PutProperty(int32_t propertyId, const void* value, int32_t extra)
{
    if (propertyId == copysupport::kPropChartCacheDropped &&
        copysupport::IsScenarioChartCache(Current())) {
        return;
    }
    // The mark closes the properties of one object, so a skip begun in BeginObject or PlaceGroup
    // covers that object alone. The mark itself is not passed on.
    if (propertyId == kEndOfProperties) {
        m_skipProperties = false;
        return;
    }
    CDataUnknown* source = SourceObject();
    if (m_skipProperties || !source || !Current()) {
        return;
    }
    const int32_t typeCode = source->GetTypeCode();
    if (m_fieldDefMap && value && IsExpressionProperty(typeCode, propertyId) &&
        PutExpression(propertyId, value, extra)) {
        return;
    }
    if (typeCode == kTypeDrawing) {
        const bool isLabel = m_labelSet.contains(source);
        switch (propertyId) {
            // The flags are not copied from the source. They are computed by the selection and
            // written together with the bounds below.
            case kDrawingPropFlags:
                return;
            case kDrawingPropBounds: {
                SDrawingRect rect;
                m_selection->GetDrawingRect(rect, source, isLabel);
                // The corners are sorted, since a rectangle may come with its sides swapped: left
                // 30 and right 10 are stored as 10 and 30.
                const double bounds[kBoundsCount] = {
                    std::min(rect.left, rect.right), std::min(rect.top, rect.bottom),
                    std::max(rect.left, rect.right), std::max(rect.top, rect.bottom)};
                CCopyStorage::PutProperty(propertyId, bounds, kBoundsCount);
                const auto flags =
                    static_cast<uint16_t>(m_selection->GetDrawingFlags(source, isLabel));
                CCopyStorage::PutProperty(kDrawingPropFlags, &flags, 0);
                return;
            }
            case kDrawingPropSubChart: {
                int32_t id = 0;
                if (value && m_root) {
                    std::memcpy(&id, value, sizeof(id));
                    // A drawing on the selection's root sub-chart loses its link to it and is
                    // stored with kNextFreeId. Links to other sub-charts are kept.
                    if (id == m_root->GetId()) {
                        const int32_t none = kNextFreeId;
                        CCopyStorage::PutProperty(propertyId, &none, extra);
                        return;
                    }
                }
                break;
            }
            case kDrawingPropPosition:
                // Only labels whose box stayed behind are still in the set, because
                // CopyLinesAndLabels took out the others. Their link would point to a box the copy
                // does not have.
                if (isLabel) {
                    return;
                }
                break;
            default:
                break;
        }
    }
    CCopyStorage::PutProperty(propertyId, value, extra);
}

void CCopySelection::EndObject(int32_t typeCode, int32_t id, bool nested)
{
    CountDown(typeCode);
    if (!nested || typeCode != kTypePosition || m_boxFrames.empty()) {
        CCopyStorage::EndObject(typeCode, id, nested);
        return;
    }
    SBoxFrame frame = std::move(m_boxFrames.back());
    m_boxFrames.pop_back();
    if (frame.mapped) {
        // The content is in place, so the pointer to the split box's copy is dropped.
        m_positionMap[frame.source] = XPtr<CDataUnknown>();
    } else if (!frame.skipped && !(frame.group && Current() == frame.target.Get())) {
        TidyGroups(Current());
    }
    CCopyStorage::EndObject(typeCode, id, nested);
    // Say group H begins while group G is current. G's owner becomes current and H is made below
    // it; when H ends, the owner is current again, and this line puts G back so that G's remaining
    // members land in it.
    if (frame.restore && Current()) {
        ReplaceCurrent(frame.restore.Get());
    }
}

void CCopySelection::TidyGroups(CDataUnknown* current)
{
    auto* box = current ? dynamic_cast<CPosition*>(current) : nullptr;
    // A group the copy put in ends with the box that holds it.
    if (box && m_insertedGroups.erase(box) > 0) {
        box = box->GetOwnerPosition();
    }
    if (!box) {
        return;
    }
    CProject* target = GetTargetProject();
    XPtr<XChHierarchy> hierarchy;
    box->GetHierarchy(&hierarchy);
    const uint32_t state = box->StoredState();
    if ((state & (kStateTwin | kStateCombined)) == 0 && (state & kStateHasGroups) != 0 &&
        hierarchy) {
        std::vector<XPtr<CPosition>> members;
        // The members are copied out first, because deleting a group changes the list of children.
        for (CPosition* child : box->Children()) {
            if (child != box->AssistantGroupChild()) {
                members.emplace_back(child);
            }
        }
        if (members.size() > 1) {
            // Only groups can have become empty; a plain box beside them stays.
            std::vector<XPtr<CPosition>> empty;
            for (const XPtr<CPosition>& member : members) {
                if (member->IsGroup() && member->Children().empty()) {
                    empty.push_back(member);
                }
            }
            // With three members of which one is an empty group, 1 < 3 holds and that group is
            // deleted. With two members that are both empty groups, 2 < 2 fails: the grouping is
            // dissolved as a whole and the arrangement is set to 0.
            if (empty.size() < members.size()) {
                for (const XPtr<CPosition>& group : empty) {
                    target->DeleteObject(group.Get());
                }
            } else {
                hierarchy->SetGroup(AsPositionInterface(box), false, 0, kNextFreeId, 0);
            }
        } else if (!members.empty() && (members.front()->StoredState() & kStateGroupSlot) == 0) {
            hierarchy->SetGroup(AsPositionInterface(box), false, kArrangementUnchanged, kNextFreeId,
                                0);
        }
    }
    // This check runs for every box that gets here, whether it holds groups or not, since
    // assistants are kept apart from the other members.
    if (CPosition* assistants = box->AssistantGroupChild();
        assistants && assistants->Children().empty()) {
        target->DeleteObject(assistants);
    }
}

void CCopySelection::CopyLinesAndLabels()
{
    for (const XPtr<CDataUnknown>& line : m_lines) {
        auto* typed = dynamic_cast<CAuxLine*>(line.Get());
        CAuxFmt* format = typed ? typed->Format() : nullptr;
        CDataUnknown* start = format ? format->StartRecord() : nullptr;
        CDataUnknown* end = format ? format->EndRecord() : nullptr;
        // Both ends have to be marked, or the line would end at something the copy lacks. A line
        // that misses an end is left out quietly if the selection allows it to be copied;
        // otherwise the copy fails before any label is handled.
        if (start && end && CMarker::IsMarked(*start) && CMarker::IsMarked(*end)) {
            MarkObject(line.Get());
            CopyFirstRelatedLabel(*line);
            continue;
        }
        if (!m_selection->CanCopy(line.Get())) {
            SetError(kErrRefused);
            return;
        }
    }
    for (const auto& [drawing, box] : m_labels) {
        MarkObject(drawing.Get());
        // A label whose box came along keeps its link to the box.
        if (CMarker::IsMarked(*box)) {
            m_labelSet.erase(drawing.Get());
        }
    }
}

void CCopySelection::CopyContext()
{
    CProject* source = GetSourceProject();
    CDataUnknown* root = m_root.Get();
    auto* rootSubChart = root ? dynamic_cast<XChSubChart*>(root) : nullptr;
    auto markSubTitles = [this](XChSubChart* subChart) {
        XPtr<XIterator> titles;
        if (subChart && subChart->GetSubTitles(titles)) {
            for (const XPtr<CDataUnknown>& title : DataItems(titles.Get())) {
                MarkObject(title.Get());
            }
        }
    };
    MarkObject(root);
    markSubTitles(rootSubChart);
    for (int32_t id : {kFieldCtgDefaultsId, kDrawingDefaultsId}) {
        XPtr<CDataUnknown> defaults;
        source->FindObject(kTypeDesignMap, id, &defaults);
        MarkObject(defaults.Get());
    }
    CDataUnknown* scenario = copysupport::OwnerOfType(root, kTypeScenario);
    MarkObject(scenario);
    MarkObject(copysupport::ChartCacheOf(scenario));
    CDataUnknown* hierarchy = copysupport::OwnerOfType(root, kTypeHierarchy);
    MarkObject(hierarchy);
    // The hierarchy's clamping is left out when no box was copied, as the copy then gets a newly
    // made first box.
    if (auto* typed = hierarchy ? dynamic_cast<CHierarchy*>(hierarchy) : nullptr;
        typed && !m_noPositionYet) {
        XPtr<CDataUnknown> clamping;
        typed->GetClamping(clamping);
        MarkObject(clamping.Get());
    }
    CDataUnknown* chart = copysupport::OwnerOfType(root, kTypeChart);
    MarkObject(chart);
    auto* typedChart = chart ? dynamic_cast<XChart*>(chart) : nullptr;
    if (typedChart) {
        // The chart's level designs: what the copied boxes look like comes from them.
        XPtr<XIterator> designs;
        typedChart->GetLevelDesigns(designs);
        for (const XPtr<CDataUnknown>& design : DataItems(designs.Get())) {
            MarkObject(design.Get());
        }
    }
    XPtr<XIterator> clampings;
    source->GetObjects(kTypeClamping, &clampings);
    for (const XPtr<CDataUnknown>& clamping : DataItems(clampings.Get())) {
        MarkObject(clamping.Get());
    }
    if (typedChart) {
        XPtr<XChSubChart> main;
        // The main sub-chart and its root box are marked even if the selection lies elsewhere:
        // BeginObject and BeginBox need both in the target to receive the content.
        if (typedChart->GetMainSubChart(main) && main) {
            MarkObject(main->AsDataObject());
            if (XChPosition* rootBox = main->GetRootPosition()) {
                MarkObject(rootBox->AsDataObject());
            }
        }
    }
    for (const XPtr<CDataUnknown>& included : m_includedOrder) {
        auto* subChart = dynamic_cast<XChSubChart*>(included.Get());
        if (!subChart) {
            continue;
        }
        MarkObject(included.Get());
        markSubTitles(subChart);
        XPtr<XChart> owning;
        XPtr<XChSubChart> listed;
        // The boxes are walked only if the chart lists this very sub-chart under its id, and not
        // merely another one with the same number.
        if (subChart->GetChart(&owning) && owning &&
            owning->FindSubChart(included->GetId(), listed) && listed.EqualsObject(subChart)) {
            std::vector<XPtr<CDataUnknown>> members;
            // The callback captures nothing and gets the list through its data argument. It only
            // collects; marking waits until the walk is over.
            subChart->ForEachPosition(
                [](XChPosition* position, void* data) {
                    if (CDataUnknown* object = position ? position->AsDataObject() : nullptr) {
                        static_cast<std::vector<XPtr<CDataUnknown>>*>(data)->emplace_back(object);
                    }
                },
                &members, false, true);
            for (const XPtr<CDataUnknown>& member : members) {
                MarkObject(member.Get());
            }
        }
        XPtr<XIterator> drawings;
        subChart->GetBoundDrawings(drawings);
        for (const XPtr<CDataUnknown>& drawing : DataItems(drawings.Get())) {
            MarkObject(drawing.Get());
        }
        XPtr<XIterator> lines;
        subChart->GetAuxLines(lines);
        for (const XPtr<CDataUnknown>& line : DataItems(lines.Get())) {
            MarkObject(line.Get());
        }
    }
}

void CCopySelection::BringTargetSubChartUpToDate()
{
    // The target sub-chart took the content of every included sub-chart at once: its chart
    // lists its sub-charts again from the boxes it now holds.
    CDataUnknown* chart = copysupport::OwnerOfType(m_targetSubChart.Get(), kTypeChart);
    auto* update = chart ? dynamic_cast<XChartUpdate*>(chart) : nullptr;
    if (!update) {
        return;
    }
    CDoingScope doing(GetTargetProject());
    update->RebuildSubChartLists();
}

int32_t CCopySelection::Finish(XPtr<CProject>* out)
{
    // Lines and labels come first, because they can still fail the copy, and in that case the
    // context is not marked.
    if (GetError() == 0) {
        CopyLinesAndLabels();
    }
    if (GetError() == 0) {
        CopyContext();
        // Objects made in the copy later never take an id that a copied object has.
        const int32_t next = GetSourceProject()->PeekNextId(kTypePosition);
        // If the source would give out 501 next, 500 is noted as used, so new boxes in the target
        // start above every copied id.
        if (next > 0) {
            GetTargetProject()->NoteUsedId(kTypePosition, next - 1);
        }
    }
    // Writing has to begin with no skip pending, or the first object's properties would be lost.
    m_skipProperties = false;
    const int32_t result = CCopyStorage::Finish(out);
    // m_targetSubChart is set only when an included sub-chart was written. After a failed copy,
    // neither the link nor the lists are touched.
    if (result == 0 && m_targetSubChart) {
        CProject& target = *GetTargetProject();
        target.ExecuteCommand(XCommand::XCommandWithObject(
            kCmdSetLinkedObject, m_targetSubChart.Root(), static_cast<XProject*>(&target)));
        BringTargetSubChartUpToDate();
    }
    return result;
}

}  // namespace ywx
