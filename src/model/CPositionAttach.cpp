#include <algorithm>
#include <iterator>
#include <memory>
#include <typeinfo>

#include "core/CProject.h"
#include "core/DataCreators.h"
#include "core/ExactCast.h"
#include "core/XCommand.h"
#include "core/XProject.h"
#include "definitions/CDesignItem.h"
#include "definitions/CDesignList.h"
#include "definitions/XChBoxDesign.h"
#include "definitions/XChFieldDef.h"
#include "entities/CFieldFmt.h"
#include "entities/COnnector.h"
#include "entities/XChDrawing.h"
#include "entities/XChSubChart.h"
#include "model/CHierarchy.h"
#include "model/CPosition.h"
#include "model/CPropCopier.h"
#include "model/CRecord.h"
#include "model/ExternActions.h"
#include "model/ModelSupport.h"
#include "model/StructureSupport.h"
#include "model/XChHierarchy.h"
#include "model/XChart.h"
#include "model/XChartUpdate.h"
#include "styles/CPosLayout.h"
#include "styles/EXProperty.h"
#include "styles/XPropT.h"
#include "styles/XProperty.h"
#include "undo/CCoManagerTrackSolver.h"
#include "undo/CUndoActionScope.h"
#include "undo/XChTracking.h"
#include "undo/XDoingGroups.h"

namespace ywx {

namespace {

// Doing-group tags of attaching and detaching a position.
constexpr int32_t kTagAttach = 258;
constexpr int32_t kTagDetach = 260;
// The chart's property that takes a position out of its ring: (position id, position id).
constexpr int32_t kChartPropLeaveRing = 150;
// Change flag the hierarchy receives when boxes come and go.
constexpr uint32_t kChangedHierarchyBoxes = 0x20000;

XObj* ProjectObjectOf(CDataUnknown* object)
{
    CDataFactory* factory = object->GetDataFactory();
    return factory ? factory->GetOwnerInterface() : nullptr;
}

// The object whose doing groups an attach or a detach opens: none for the program's own
// project class while it keeps no groups, which saves a failing cross cast per box on the
// paths that open and release a chart.
XObj* GroupsObjectOf(CDataUnknown* object)
{
    XObj* project = ProjectObjectOf(object);
    if constexpr (!std::is_base_of_v<XDoingGroups, CProject>) {
        if (project && typeid(*project) == typeid(CProject)) {
            return nullptr;
        }
    }
    return project;
}

// Hands the arrangement properties a connector writes to another connector.
class CArrangementForwarder final : public XAction {
public:
    explicit CArrangementForwarder(CDataUnknown* target) : m_target(target) {}
    void OnProperty(int32_t propertyId, const void* value, int32_t length) override
    {
        if (value && (propertyId == kPosPropAssistantArrangement ||
                      propertyId == kPosPropBranchArrangement)) {
            m_target->SetProperty(propertyId, value, length);
        }
    }

private:
    CDataUnknown* m_target;
};

XChTracking* TrackingOf(CDataUnknown* object, XPtr<XChTracking>& hold)
{
    XProject* project = ProjectOf(object);
    if (!project || !project->GetTracking(&hold)) {
        hold.ResetObjectPtr();
    }
    return hold.Get();
}

// Removes the first entry of a map through the factory until the map is empty; an entry that
// did not leave is taken out here, so that the loop always ends.
template <class Map, class Erase>
void RemoveAll(CDataFactory* factory, Map& map, Erase&& erase)
{
    while (!map.empty()) {
        CDataUnknown* first = map.begin()->second;
        XPtr<CDataUnknown> hold(first);
        factory->RemoveObject(first);
        if (!map.empty() && map.begin()->second == first) {
            erase(first);
        }
    }
}

}  // namespace

// Whether the object is among the owners of the position.
bool StandsAbove(const CDataUnknown* object, const CDataUnknown* position)
{
    for (const CDataUnknown* up = position->GetOwner(); up; up = up->GetOwner()) {
        if (up == object) {
            return true;
        }
    }
    return false;
}

// Brackets a position's detaching: takes its dependants out of the project first, so that undo
// can bring them back, and unbinds it from its record at the end.
class CPositionDetachAction final : public IExternAction {
public:
    explicit CPositionDetachAction(CPosition* position) : m_position(position)
    {
        if ((position->CDataUnknown::GetStateWord() & kStateAttachBegun) == 0) {
            return;
        }
        m_done = true;
        CDataFactory* factory = position->GetDataFactory();
        const int32_t id = position->GetId();
        const uint32_t state = position->GetState(false);
        if ((state & kStateInRing) && !(state & kStateTwin) && position->m_chartObject) {
            const int64_t pair =
                (static_cast<int64_t>(static_cast<uint32_t>(id)) << 32) | static_cast<uint32_t>(id);
            position->m_chartObject->SetProperty(kChartPropLeaveRing, &pair, 0);
        }
        CPosition* owner = position->GetOwnerPosition();
        if (!position->IsReplayingAny() && owner &&
            !IsAssistantsCode(position->m_branchArrangement) && !position->IsCoBox()) {
            CDataUnknown* pair[2] = {position, nullptr};
            owner->SetProperty(kPosPropPlaceBefore, pair, kTypePosition);
        }
        if ((position->m_stateBits & kStateBranchOnSubChart) && position->m_chartObject &&
            factory) {
            XPtr<CDataUnknown> subChart;
            // A damaged file can root that sub-chart in this very box's own branch: removing it
            // would remove the box again, without end.
            if (position->m_chartObject->FindObject(kTypeSubChart, id, &subChart) && subChart &&
                !StandsAbove(subChart.Get(), position)) {
                factory->RemoveObject(subChart.Get());
            }
        }
        // The branch leaves deepest first, each box after its children and a co-box after
        // its siblings, as nested detaching would take it; the walk keeps the stack flat.
        if (factory) {
            for (const XPtr<CPosition>& below : position->BranchPostOrder()) {
                if (!below->IsDetached()) {
                    factory->RemoveObject(below.Get());
                }
            }
        }
        while (factory && !position->m_children.empty()) {
            CPosition* first = position->m_children.front();
            XPtr<CDataUnknown> hold(static_cast<CDataUnknown*>(first));
            factory->RemoveObject(first);
            if (!position->m_children.empty() && position->m_children.front() == first) {
                position->RemoveChild(first);
            }
        }
        if (factory && position->m_coBox) {
            XPtr<XChTracking> tracking;
            CUndoLocker locker(TrackingOf(position, tracking));
            XPtr<CPosition> coBox = position->m_coBox;
            factory->RemoveObject(coBox.Get());
            if (position->m_coBox == coBox) {
                position->m_coBox.ResetObjectPtr();
            }
        }
        if (position->IsHierarchyBox() && !(state & kStateTwin)) {
            m_action =
                std::make_unique<CUndoActionScope>(TrackingOf(position, m_tracking), kTagDetach);
        }
        m_group = std::make_unique<CDoingGroupScope>(GroupsObjectOf(position), kTagDetach);
        while (factory && position->DrawingCount() != 0) {
            const size_t before = position->DrawingCount();
            XChDrawing* drawing = position->FirstDrawing();
            XPtr<CDataUnknown> data(drawing->AsDataObject());
            if (data) {
                factory->RemoveObject(data.Get());
            }
            // Drawings leave through their own detach, which unbinds them from the box.
            if (position->DrawingCount() == before) {
                position->RemoveDrawing(position->FirstDrawing());
            }
        }
        if (position->IsHierarchyBox() && !position->IsReplayingAny()) {
            const int32_t none = kTypeNone;
            position->SetProperty(kPosPropCustomBoxLayout, &none, 0);
            const int32_t layoutId = position->CopyDefaultLayout(nullptr);
            if (layoutId != kTypeNone) {
                position->SetProperty(kPosPropBoxLayout, &layoutId, 0);
            }
        }
    }
    ~CPositionDetachAction() override
    {
        m_group.reset();
        m_action.reset();
        if (m_done) {
            m_position->UnbindFromRecord();
            m_position->InvalidateLayoutCache();
        }
    }
    CPositionDetachAction(const CPositionDetachAction&) = delete;
    CPositionDetachAction& operator=(const CPositionDetachAction&) = delete;

private:
    XPtr<CPosition> m_position;
    XPtr<XChTracking> m_tracking;
    std::unique_ptr<CUndoActionScope> m_action;
    std::unique_ptr<CDoingGroupScope> m_group;
    bool m_done = false;
};

namespace {

// The doing group of an attach on the program's own project, opened there directly: the
// general scope finds the project's groups by a cross cast that costs more per box than the
// rest of the group.
class CProjectGroupScope final : public IExternAction {
    static_assert(std::is_base_of_v<XDoingGroups, CProject>);

public:
    CProjectGroupScope(CProject& project, int32_t tag)
        : m_project(&project), m_counted(project.OpenDoingGroup(tag))
    {
    }
    ~CProjectGroupScope() override
    {
        if (m_counted) {
            m_project->EndDoingGroup();
        }
    }
    CProjectGroupScope(const CProjectGroupScope&) = delete;
    CProjectGroupScope& operator=(const CProjectGroupScope&) = delete;

private:
    XPtr<CProject> m_project;
    bool m_counted;
};

}  // namespace

std::unique_ptr<IExternAction> CPosition::GetExternActionPtr(EExtAction code)
{
    if (code == kExtAttach) {
        CDataFactory* factory = GetDataFactory();
        if (factory && typeid(*factory) == typeid(CProject)) {
            return std::make_unique<CProjectGroupScope>(static_cast<CProject&>(*factory),
                                                        kTagAttach);
        }
        return std::make_unique<Utils::CSepAutoDel>(GroupsObjectOf(this), kTagAttach);
    }
    if (code == kExtDetach) {
        return std::make_unique<CPositionDetachAction>(this);
    }
    return nullptr;
}

void CPosition::BindToRecord()
{
    if (GetId() == kNextFreeId) {
        m_linkKind = kLinkUnnumbered;
        return;
    }
    XPtr<XChHierarchy> hierarchy;
    XPtr<XChRecord> found;
    if (!GetHierarchy(&hierarchy) || !hierarchy->FindRecord(GetId(), found)) {
        m_linkKind = kLinkGroup;
        return;
    }
    auto* record = ExactCast<CRecord>(found.Get());
    if (!record) {
        m_linkKind = kLinkGroup;
        return;
    }
    m_record = XPtr<CDataUnknown>(static_cast<CDataUnknown*>(record));
    if (m_stateBits & kStateTwin) {
        for (XChPosition* shown : record->Positions()) {
            auto* other = ExactCast<CPosition>(shown);
            if (other && other != this && other->m_chartObject == m_chartObject) {
                m_twin = other;
                other->m_twin = this;
                m_stateBits = (m_stateBits & ~kStateTwinCopiedBits) |
                              (other->m_stateBits & kStateTwinCopiedBits);
                break;
            }
        }
    }
    // The box whose id names its sub-chart is that sub-chart's root.
    if (m_owningSubChart && m_owningSubChart->GetId() == GetId()) {
        if (auto* subChart = dynamic_cast<XChSubChart*>(m_owningSubChart)) {
            subChart->SetRootPosition(static_cast<detail::CPositionChAdaptor*>(this));
        }
    }
    record->BindPosition(this);
    m_linkKind = (record->GetFlags() & kRecordFlagGroup) ? kLinkCoBox : kLinkSubordinate;
}

void CPosition::UnbindFromRecord()
{
    auto* record = ExactCast<CRecord>(m_record.Get());
    if (!record) {
        return;
    }
    if (m_stateBits & kStateTwin) {
        // Only a root that is this very box is unbound; another box's binding stays.
        XPtr<XChSubChart> subChart;
        XChPosition* self = static_cast<detail::CPositionChAdaptor*>(this);
        if (m_chart && m_chart->FindSubChart(GetId(), subChart) && subChart &&
            subChart->GetRootPosition() == self) {
            subChart->SetRootPosition(nullptr);
        }
        if (m_twin && m_twin->m_twin == this) {
            m_twin->m_twin = nullptr;
        }
        m_twin = nullptr;
    }
    XPtr<CDataUnknown> hold = m_record;
    m_record.ResetObjectPtr();
    record->UnbindPosition(this);
}

namespace {

// Makes a dependant of the position through the registry; nothing when its class has no
// creator yet.
void CreateDependant(CDataUnknown* owner, int32_t typeCode, int32_t id)
{
    CDataFactory* factory = owner->GetDataFactory();
    if (!factory) {
        return;
    }
    XPtr<CDataUnknown> object;
    factory->CreateFromRegistry(owner, typeCode, id, object);
    if (object) {
        factory->AddObject(object.Get());
    }
}

// Attaches a dependant the position made itself, as the registry's would be attached.
void AttachMadeDependant(CDataFactory& factory, XPtr<CDataUnknown> made)
{
    factory.AddObject(made.Get());
}

}  // namespace

void CPosition::TakeDesignDefaults()
{
    // The chart's default design (level -1, its entry for the box as a whole) gives a new box
    // its format records; they are the box's starting point, not a change.
    XPtr<XChBoxDesign> design;
    XPtr<XChDesignList> list;
    CDataFactory* factory = GetDataFactory();
    if (!factory || !m_chart || !m_chart->GetLevelDesign(kNextFreeId, design) || !design ||
        !design->FindDesignList(kNextFreeId, list) || !list) {
        return;
    }
    struct SDefault {
        int kind;
        uint32_t fields;
        int32_t typeCode;
        XPtr<CDataCached> CPosition::*member;
        bool boxOnly;
    };
    static const SDefault kDefaults[] = {
        {kPropLineStyle, 0x10, kTypeArrowFmt, &CPosition::m_startArrowFmt, false},
        {kPropLineStyle, 0x20, kTypeArrowFmt, &CPosition::m_endArrowFmt, false},
        {kPropLineStyle, 0x0F, kTypeLineFmt, &CPosition::m_lineFmt, false},
        {kPropLineShadow, 0x3F, kTypeShadow, &CPosition::m_lineShadowFmt, false},
        {kPropBoxStyle, 0x02, kTypeBckFmt, &CPosition::m_backgroundFmt, true},
        {kPropBoxStyle, 0x3D, kTypeBoxFmt, &CPosition::m_boxFmt, true},
        {kPropBoxShadow, 0x3F, kTypeShadow, &CPosition::m_boxShadowFmt, true},
        {kPropBranchSpacing, 0x0F, kTypeSpacingFmt, &CPosition::m_spacingFmt, true},
    };
    // Every new box reads the same items, so each entry keeps the style it read last under the
    // item and the item's style stamp. The value cache only reads the style, so the kept one is
    // handed to it as it is, and it answers the record it found for it last while none of the
    // type's records has changed since.
    struct SKept {
        const CDataUnknown* item = nullptr;
        uint64_t stamp = 0;
        XPtr<XProperty> style;  // null: the item gave nothing for the entry
        CDataCacher::SInternMemo interned;
    };
    thread_local SKept kept[std::size(kDefaults)];
    // A loaded list of the list class itself answers from its own map, without a counted
    // reference per item; the list holds its items while the box reads them.
    const CDesignList* ownList = typeid(*list.Get()) == typeid(CDesignList) &&
                                         (static_cast<CDesignList*>(list.Get())->GetStateWord() &
                                          kUserChildrenNotLoaded) == 0
                                     ? static_cast<CDesignList*>(list.Get())
                                     : nullptr;
    for (size_t index = 0; index < std::size(kDefaults); ++index) {
        const SDefault& entry = kDefaults[index];
        if (entry.boxOnly && IsGroup()) {
            continue;
        }
        XPtr<XChDesignItem> item;
        CDataUnknown* data = nullptr;
        if (ownList) {
            data = ownList->Item(entry.kind);
        } else if (list->FindItem(entry.kind, item) && item) {
            data = item->AsDataObject();
        }
        if (!data) {
            continue;
        }
        // Only the item class itself answers from its held style alone.
        auto* designItem =
            typeid(*data) == typeid(CDesignItem) ? static_cast<CDesignItem*>(data) : nullptr;
        SKept& memo = kept[index];
        XPtr<XProperty> style;
        if (designItem && memo.item == data && memo.stamp == designItem->StyleStamp()) {
            style = memo.style;
        } else {
            if (!CreateProperty(&style, entry.kind)) {
                continue;
            }
            style->SetMask(entry.fields);
            if (!data->GetStyle(*style, 0) || (style->GetMask() & entry.fields) == 0) {
                style.ResetObjectPtr();
            } else {
                style->SetMask(style->GetMask() & entry.fields);
            }
            if (designItem) {
                memo.item = data;
                memo.stamp = designItem->StyleStamp();
                memo.style = style;
                memo.interned = {};
            }
        }
        if (!style) {
            continue;
        }
        CDataCached* record =
            style == memo.style
                ? factory->InternKeptValue(style.Get(), entry.typeCode, memo.interned)
                : factory->InternValue(style.Get(), entry.typeCode);
        if (record) {
            this->*entry.member = XPtr<CDataCached>(record);
        }
    }
}

bool CPosition::Attach()
{
    std::unique_ptr<IExternAction> action = GetExternActionPtr(kExtAttach);
    {
        CStructureRecordOnExit record(this);
        BindToRecord();
    }
    if (!IsReplayingAny()) {
        CPosition* owner = GetOwnerPosition();
        if (m_linkKind == kLinkSubordinate && owner && IsGroupedCode(owner->m_branchArrangement)) {
            m_groupIndex = 0;
            if (!owner->m_children.empty() &&
                owner->m_children.back()->m_linkKind == kLinkSubordinate) {
                const int32_t last = owner->m_children.back()->m_groupIndex;
                const size_t size = static_cast<size_t>(GroupSizeOf(owner->m_branchArrangement));
                bool full = owner->m_children.size() >= size;
                for (size_t i = 0; full && i < size; ++i) {
                    const CPosition* child = owner->m_children[owner->m_children.size() - 1 - i];
                    full = child->m_linkKind == kLinkSubordinate && child->m_groupIndex == last;
                }
                m_groupIndex = last + (full ? 1 : 0);
            }
        }
        TakeDesignDefaults();
        XPtr<CDataCached> layout;
        const int32_t layoutId = CopyDefaultLayout(&layout);
        if (layoutId != kTypeNone) {
            SetProperty(kPosPropBoxLayout, &layoutId, 0);
        }
        CDataFactory* factory = GetDataFactory();
        if (IsHierarchyBox()) {
            if (XProject* project = ProjectOf(this)) {
                const std::vector<CDataUnknown*>* order = project->FieldDefOrder();
                if (order && m_fieldFormats.empty()) {
                    m_fieldFormats.reserve(order->size());
                }
                CFieldFmtLevelScope levelDesign(this);
                // Every box makes a format per field definition: while the registry would make
                // them as the class does, they are made here with the definition at hand.
                const bool direct = factory && CreatesWith(kTypeFieldFmt, &CFieldFmt::Creator);
                ForEachFieldDef(*project, [&](XChFieldDef& def, CDataUnknown& data) {
                    const int32_t id = data.GetId();
                    if (def.GetKind() == kFieldDefKindFormula) {
                        CreateDependant(this, kTypeFieldVal, id);
                    }
                    if (direct) {
                        AttachMadeDependant(*factory, new CFieldFmt(this, id, def));
                    } else {
                        CreateDependant(this, kTypeFieldFmt, id);
                    }
                });
            }
        }
        const bool directConnectors = factory && CreatesWith(kTypeConnector, &COnnector::Creator);
        for (int32_t id = 0; id < kConnectorCount; ++id) {
            if (directConnectors) {
                AttachMadeDependant(*factory, new COnnector(this, id));
            } else {
                CreateDependant(this, kTypeConnector, id);
            }
        }
        if ((m_stateBits & kStateTwin) && m_twin) {
            CPosition* twin = m_twin;
            SetProperty(kPosPropAssistantArrangement, &twin->m_assistantArrangement, 0);
            SetProperty(kPosPropBranchArrangement, &twin->m_branchArrangement, 0);
            SetProperty(kPosPropAssistantOffset, &twin->Offsets().assistant, kExtraFollowUp);
            auto idOf = [](const XPtr<CDataCached>& format) {
                return format ? format->GetId() : kTypeNone;
            };
            const std::pair<int32_t, const XPtr<CDataCached>*> formats[] = {
                {kPosPropStartArrow, &twin->m_startArrowFmt},
                {kPosPropEndArrow, &twin->m_endArrowFmt},
                {kPosPropLineFmt, &twin->m_lineFmt},
                {kPosPropLineShadow, &twin->m_lineShadowFmt}};
            for (const auto& [id, format] : formats) {
                const int32_t value = idOf(*format);
                SetProperty(id, &value, 0);
            }
            const uint32_t state = twin->m_stateBits & ~static_cast<uint32_t>(kStateBit20);
            SetProperty(kPosPropStateWord, &state, 0);
            SetProperty(kPosPropBoxOffset, &twin->m_boxOffset, kExtraFollowUp);
            SetProperty(kPosPropBoxOffsetExtra, &twin->m_boxOffsetExtra, 0);
            const std::pair<int32_t, const XPtr<CDataCached>*> more[] = {
                {kPosPropBoxShadow, &twin->m_boxShadowFmt},
                {kPosPropBackground, &twin->m_backgroundFmt},
                {kPosPropBoxFmt, &twin->m_boxFmt},
                {kPosPropSpacing, &twin->m_spacingFmt},
                {kPosPropBoxLayout, &twin->m_boxLayout}};
            for (const auto& [id, format] : more) {
                const int32_t value = idOf(*format);
                SetProperty(id, &value, 0);
            }
            if (twin->m_customBoxLayout) {
                const int32_t value = idOf(twin->m_customBoxLayout);
                SetProperty(kPosPropCustomBoxLayout, &value, 0);
            }
            // The secondary box shows the primary's own values, styled alike.
            CPropCopier copier(nullptr, nullptr);
            for (const auto& [fieldId, source] : twin->m_fieldValues) {
                auto target = m_fieldValues.find(fieldId);
                if (target != m_fieldValues.end()) {
                    XVariant value;
                    source->GetValue(value);
                    target->second->SetNameFromValue(value);
                    copier.Copy(target->second, source, nullptr);
                }
            }
            for (const auto& [fieldId, source] : twin->m_fieldFormats) {
                auto target = m_fieldFormats.find(fieldId);
                if (target != m_fieldFormats.end()) {
                    copier.Copy(target->second, source, nullptr);
                }
            }
            for (const auto& [connectorId, source] : twin->m_connectors) {
                auto target = m_connectors.find(connectorId);
                if (target != m_connectors.end()) {
                    CArrangementForwarder forward(target->second);
                    source->AcceptAction(forward);
                }
            }
        }
    }
    SetStateBits(~0U, false);
    const bool attached = CDataHolded::Attach();
    if (!attached) {
        // A box its owner refuses (a damaged file) must not stay bound: its record, its twin and
        // its dependants would keep pointers to it after it is gone.
        CDataFactory* factory = GetDataFactory();
        if (factory && !IsReplayingAny()) {
            RemoveAll(factory, m_connectors, [this](CDataUnknown* object) { DetachChild(object); });
            RemoveAll(factory, m_fieldFormats,
                      [this](CDataUnknown* object) { DetachChild(object); });
            RemoveAll(factory, m_fieldValues,
                      [this](CDataUnknown* object) { DetachChild(object); });
        }
        UnbindFromRecord();
    }
    SyncSplitMark();
    action.reset();
    return attached;
}

void CPosition::unComplete()
{
    CStructureRecordOnEntry record(this);
    // Going: not attached any more, whatever the state word says.
    if (CHierarchy* home = SplitHome()) {
        home->NoteSplitMark(this, false);
        SetSplitHome(nullptr);
    }
    CDataFactory* factory = GetDataFactory();
    if (factory && !IsReplayingAny()) {
        RemoveAll(factory, m_connectors, [this](CDataUnknown* object) { DetachChild(object); });
        RemoveAll(factory, m_fieldFormats, [this](CDataUnknown* object) { DetachChild(object); });
        RemoveAll(factory, m_fieldValues, [this](CDataUnknown* object) { DetachChild(object); });
    }
    CDataHolded::unComplete();
}

void CPosition::InsertChild(CPosition* child, bool front)
{
    if (child != m_coBox.Get()) {
        child->AddRef();
    }
    if (front) {
        m_children.push_front(child);
    } else {
        m_children.push_back(child);
    }
    ListChildId(child);
    ChildrenChanged();
}

bool CPosition::RemoveChild(CPosition* child)
{
    auto listed = m_children.find(child);
    if (listed == m_children.end()) {
        return false;
    }
    m_children.erase(listed);
    UnlistChildId(child);
    ChildrenChanged();
    if (child != m_coBox.Get()) {
        child->Release();
    }
    return true;
}

void CPosition::ListChildId(CPosition* child)
{
    constexpr size_t kIndexedChildren = PositionList::kIndexedSize;
    if (m_childIds) {
        m_childIds->emplace(child->GetId(), child);
        return;
    }
    if (m_children.size() <= kIndexedChildren) {
        return;
    }
    // Every listed child is filed, the new one among them.
    m_childIds = std::make_unique<std::unordered_multimap<int32_t, CPosition*>>();
    m_childIds->reserve(m_children.size());
    for (CPosition* listed : m_children) {
        m_childIds->emplace(listed->GetId(), listed);
    }
}

void CPosition::UnlistChildId(CPosition* child)
{
    if (!m_childIds) {
        return;
    }
    auto [first, last] = m_childIds->equal_range(child->GetId());
    for (auto it = first; it != last; ++it) {
        if (it->second == child) {
            m_childIds->erase(it);
            break;
        }
    }
}

CPosition* CPosition::ChildWithId(int32_t id) const
{
    if (m_childIds) {
        auto [first, last] = m_childIds->equal_range(id);
        if (first == last) {
            return nullptr;
        }
        if (std::next(first) == last) {
            return first->second;
        }
        // Children sharing an id (a damaged file) are told apart by their order.
    }
    for (CPosition* child : m_children) {
        if (child->GetId() == id) {
            return child;
        }
    }
    return nullptr;
}

void CPosition::NotifyTwin(uint32_t flags)
{
    NotifyChanged(this, flags);
    if (m_twin) {
        NotifyChanged(m_twin, flags);
    }
}

// After a child joined or left: the box and its twin (co-managed children when the box is a
// co-box or arranges co-managers without groups), then the hierarchy's boxes.
void CPosition::NotifyChildrenChanged()
{
    const uint32_t flags =
        IsCoBox() || (IsCoManagersCode(m_branchArrangement) && (m_stateBits & kStateHasGroups) == 0)
            ? kChangedCoChildren
            : kChangedChildren;
    NotifyTwin(flags);
    XPtr<XChHierarchy> hierarchy;
    if (GetHierarchy(&hierarchy)) {
        NotifyChanged(hierarchy->AsDataObject(), kChangedHierarchyBoxes);
    }
}

bool CPosition::AttachChild(CDataUnknown* child)
{
    if (!child) {
        return false;
    }
    auto intoMap = [child](auto& map) {
        auto [it, inserted] = map.emplace(child->GetId(), child);
        if (!inserted) {
            return false;
        }
        child->AddRef();
        return true;
    };
    switch (child->GetTypeCode()) {
        case kTypeFieldVal:
            return IsHierarchyBox() && intoMap(m_fieldValues);
        case kTypeConnector:
            return intoMap(m_connectors);
        case kTypeFieldFmt:
            return IsHierarchyBox() && intoMap(m_fieldFormats);
        case kTypePosition:
            break;
        default:
            return false;
    }
    auto* position = static_cast<CPosition*>(child);
    const int32_t kind = position->m_linkKind;
    if (kind == kLinkGroup && IsAssistantsCode(position->m_branchArrangement)) {
        if (m_assistantGroup) {
            return false;
        }
        m_assistantGroup = position;
        InsertChild(position, true);
    } else if (kind == kLinkGroup) {
        if (HasChildWithId(position->GetId())) {
            return false;
        }
        InsertChild(position, false);
        m_stateBits |= kStateHasGroups;
        if (m_twin) {
            m_twin->m_stateBits |= kStateHasGroups;
        }
    } else if (kind == kLinkCoBox) {
        if (m_coBox) {
            return false;
        }
        m_coBox = XPtr<CPosition>(position);
        if (OrdinaryCount() > 0) {
            CPosition* group = m_assistantGroup;
            if (group) {
                m_children.pop_front();
            }
            for (CPosition* other : m_children) {
                other->m_linkKind = kLinkCoManaged;
            }
            m_children.push_front(position);
            ListChildId(position);
            if (group) {
                m_children.push_front(group);
            }
            ChildrenChanged();
        }
    } else {
        if (HasChildWithId(position->GetId())) {
            return false;
        }
        if (m_coBox && m_children.size() == (m_assistantGroup ? 1U : 0U)) {
            InsertChild(m_coBox.Get(), false);
        }
        position->m_linkKind = m_coBox                                 ? kLinkCoManaged
                               : IsAssistantsCode(m_branchArrangement) ? kLinkAssistant
                                                                       : kLinkSubordinate;
        InsertChild(position, false);
    }
    NotifyChildrenChanged();
    return true;
}

void CPosition::DetachChild(CDataUnknown* child)
{
    if (!child) {
        return;
    }
    auto fromMap = [child](auto& map) {
        auto it = map.find(child->GetId());
        if (it != map.end() && it->second == child) {
            map.erase(it);
            child->Release();
        }
    };
    switch (child->GetTypeCode()) {
        case kTypeFieldVal:
            fromMap(m_fieldValues);
            return;
        case kTypeConnector:
            fromMap(m_connectors);
            return;
        case kTypeFieldFmt:
            fromMap(m_fieldFormats);
            return;
        case kTypePosition:
            break;
        default:
            return;
    }
    auto* position = static_cast<CPosition*>(child);
    XPtr<CPosition> hold(position);
    if (position == m_assistantGroup) {
        m_assistantGroup = nullptr;
        RemoveChild(position);
    } else if (position == m_coBox.Get()) {
        CPosition* group = m_assistantGroup;
        if (group && !m_children.empty() && m_children.front() == group) {
            m_children.pop_front();
        }
        if (!m_children.empty() && m_children.front() == position) {
            m_children.pop_front();
            UnlistChildId(position);
        }
        for (CPosition* other : m_children) {
            other->m_linkKind = kLinkSubordinate;
        }
        if (group) {
            m_children.push_front(group);
        }
        m_coBox.ResetObjectPtr();
        ChildrenChanged();
    } else {
        RemoveChild(position);
        if (m_coBox && m_children.size() == (m_assistantGroup ? 2U : 1U) &&
            m_children.back() == m_coBox.Get()) {
            RemoveChild(m_coBox.Get());
        }
    }
    if (OrdinaryCount() == 0) {
        m_stateBits &= ~static_cast<uint32_t>(kStateHasGroups);
        if (m_twin) {
            m_twin->m_stateBits &= ~static_cast<uint32_t>(kStateHasGroups);
        }
    }
    NotifyChildrenChanged();
}

void CPosition::Reparent(const void* value)
{
    constexpr int32_t kTagReparent = 259;
    auto* target = static_cast<CDataUnknown*>(const_cast<void*>(value));
    CDataUnknown* old = GetOwner();
    CDataFactory* factory = GetDataFactory();
    if (!target || target == old || target->GetTypeCode() != kTypePosition || !old ||
        target->GetDataFactory() != factory) {
        return;
    }
    // A box never moves below itself.
    for (CDataUnknown* up = target; up; up = up->GetOwner()) {
        if (up == this) {
            return;
        }
    }
    auto* newOwner = static_cast<CPosition*>(target);
    CPosition* oldOwner = GetOwnerPosition();
    XPtr<XChTracking> tracking;
    if (!IsReplayingAny() && oldOwner) {
        CUndoLocker locker(TrackingOf(this, tracking));
        CDataUnknown* pair[2] = {this, nullptr};
        oldOwner->SetProperty(kPosPropPlaceBefore, pair, kTypePosition);
    }
    {
        CUndoLocker locker(TrackingOf(this, tracking));
        XPtr<CPosition> hold(this);
        XPtr<CDataUnknown> holdOld(old);
        old->DetachChild(this);
        UpdateAttachedBit(true);
        ChangeOwner(newOwner);
        newOwner->AttachChild(this);
        UpdateAttachedBit(false);
    }
    // The branch may now lie on another sub-chart.
    if (newOwner->m_owningSubChart != m_owningSubChart) {
        CDataUnknown* subChart = newOwner->m_owningSubChart;
        m_owningSubChart = subChart;
        for (const XPtr<CPosition>& below : BranchPostOrder()) {
            below->m_owningSubChart = subChart;
        }
    }
    if (factory) {
        CDoingGroupScope group(GroupsObjectOf(this), kTagReparent);
        factory->RecordReferenceChange(this, kPosPropReparent, old, newOwner);
    }
    for (CPosition* owner : {oldOwner, newOwner}) {
        if (!owner) {
            continue;
        }
        const uint32_t flag = owner->IsCoBox() || (IsCoManagersCode(owner->m_branchArrangement) &&
                                                   (owner->m_stateBits & kStateHasGroups) == 0)
                                  ? kChangedCoChildren
                                  : kChangedCombine;
        owner->NotifyTwin(flag);
    }
    NotifyChanged(m_chartObject, kChangedPlaced);
}

void CPosition::DeletePosition(int32_t flags)
{
    constexpr int32_t kKeepPosition = 0x1;
    if (!CanEditStructure()) {
        return;
    }
    CDataFactory* factory = GetDataFactory();
    CDoingScope doing(factory);
    XPtr<CPosition> hold(this);
    const bool hasDependants =
        !m_children.empty() || (m_assistantGroup && !m_assistantGroup->m_children.empty());
    auto* project = dynamic_cast<CProject*>(factory);
    // The children and assistants must be handed up before the box goes; when nobody can move
    // them the box stays, rather than taking its branch with it.
    if (hasDependants && (!project || !ChartCommandHandlerSlot())) {
        if (factory) {
            factory->SetLastError(kErrRefused, false);
        }
        return;
    }
    if (m_stateBits & kStateCombined) {
        CPosition* owner = GetOwnerPosition();
        if (m_linkKind != kLinkCoManaged && owner && factory) {
            const CPeerGroups& groups = owner->Grouping();
            auto partners = groups.m_members.find(this);
            if (partners != groups.m_members.end()) {
                for (CPosition* partner : partners->second) {
                    factory->CollectChanged(partner, 0);
                }
            }
        }
        XPropAuto<CPropT<CPosLayout, kPropPositionLayout>> leave(CPosLayout::kMaskOrder);
        leave.layoutFlags = 0;
        leave.order = -1;
        SetStyle(leave);
    }
    XChHierarchy* hierarchy = Hierarchy();
    CPosition* owner = GetOwnerPosition();
    auto* self = static_cast<detail::CPositionChAdaptor*>(this);
    const int32_t ownerArrangement = owner ? owner->m_branchArrangement : 0;
    const bool tracking = IsTrackingOn(this);
    if (hierarchy) {
        if (m_linkKind == kLinkCoManaged && owner && owner->OrdinaryCount() == 1 &&
            owner->ListsCoBox()) {
            hierarchy->SetArrangement(static_cast<detail::CPositionChAdaptor*>(owner), 0,
                                      kNextFreeId);
        } else if (m_stateBits & kStateHasGroups) {
            hierarchy->SetGroup(self, false, 0, kNextFreeId, 0);
        } else if (IsCoManagersCode(m_branchArrangement)) {
            XPtr<XChTracking> tracking;
            CUndoLocker locker(TrackingOf(this, tracking));
            hierarchy->SetArrangement(self, 0, kNextFreeId);
        }
    }
    // The assistants go up beside the box's manager, the children beside the box itself.
    if (project) {
        constexpr int32_t kMoveAfter = 0;
        constexpr int32_t kMoveUnder = 2;
        auto handOver = [project](CPosition* child, CPosition* reference, int32_t mode) {
            XCommand command(kCmdSubtreeMove);
            XVariant value;
            value.SetObjectPair(reference, mode);
            command.SetValue(value);
            command.SetTarget(child);
            project->ExecuteCommand(command);
        };
        // A hand-over that fails or moves nothing ends the deletion; the edit then rolls back
        // what was changed so far.
        auto refused = [project](bool moved) {
            if (!moved && !IsFailureCode(project->GetLastError())) {
                project->SetLastError(kErrRefused, false);
            }
            return IsFailureCode(project->GetLastError());
        };
        CPosition* coBoxOwner = GetCoBoxOwner();
        while (m_assistantGroup && !m_assistantGroup->m_children.empty()) {
            CPosition* first = m_assistantGroup->m_children.front();
            handOver(first, coBoxOwner, kMoveUnder);
            const bool moved = !m_assistantGroup || m_assistantGroup->m_children.empty() ||
                               m_assistantGroup->m_children.front() != first;
            if (refused(moved)) {
                return;
            }
        }
        // Each child goes right after the box, the last one first, so that they keep their
        // order beside it.
        while (!m_children.empty()) {
            CPosition* last = m_children.back();
            handOver(last, this, kMoveAfter);
            if (refused(m_children.empty() || m_children.back() != last)) {
                return;
            }
        }
    }
    if (flags & kKeepPosition) {
        return;
    }
    if (hierarchy) {
        // While Track Changes records, the removal reaches it as one plain deletion, in the
        // arrangement the box stood in before it dissolved its own.
        std::unique_ptr<Utils::CCoManagerTrackSolver> solver;
        if (tracking) {
            solver = std::make_unique<Utils::CCoManagerTrackSolver>(this, 0, ownerArrangement);
        }
        hierarchy->DeletePositionEverywhere(self);
    }
    // Without a hierarchy that mirrors the deletion the box at least leaves its own chart.
    if (factory && !IsDetached()) {
        factory->RemoveObject(this);
    }
}

}  // namespace ywx
