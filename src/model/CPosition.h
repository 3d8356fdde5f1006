#pragma once

#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "core/CDataCached.h"
#include "core/ChildIdMap.h"
#include "model/CDrawingBind.h"
#include "model/ConnectorSlots.h"
#include "model/PositionCodes.h"
#include "model/PositionGroups.h"
#include "model/XChPosition.h"
#include "model/XChartUpdate.h"
#include "styles/IL6BoxLayout.h"
#include "styles/StyleValues.h"
#include "undo/CDataHolded.h"

namespace ywx {

class CHierarchy;
class CL5PosStyle;
class CRecord;
class XChClamping;
class XChart;

namespace detail {

// The two interfaces name their parent query alike with different answers; each adaptor gives
// the query of one interface its own name.
class CPositionChAdaptor : public XChPosition {
public:
    XChPosition* GetParentPosition() final { return OwnerPositionInterface(); }

protected:
    virtual XChPosition* OwnerPositionInterface() = 0;
    ~CPositionChAdaptor() override = default;
};

class CPositionUpdateAdaptor : public XPositionUpdate {
public:
    CDataUnknown* GetParentPosition() final { return OwnerPositionObject(); }

protected:
    virtual CDataUnknown* OwnerPositionObject() = 0;
    ~CPositionUpdateAdaptor() override = default;
};

}  // namespace detail

// One box of a chart (type -39): where a record, a group of boxes, a co-manager box or an
// assistant is shown. Positions own their child positions, so a chart's positions form a tree.
class CPosition final : public detail::CPositionChAdaptor,
                        public detail::CPositionUpdateAdaptor,
                        public CDataHolded,
                        public CDrawingBind {
public:
    static bool Creator(CDataUnknown* owner, int32_t id, XPtr<CDataUnknown>& out);
    // The person the position's record links; false without a record or person. The refresh
    // after picture downloads asks it through the service installed by InstallServices.
    static bool PersonOf(CDataUnknown* position, XPtr<CDataUnknown>& out);
    // Gives the model's shared services what they need of positions; once at start-up.
    static void InstallServices();

    CPosition(CDataUnknown* owner, int32_t id);

    // XChPosition: the queries of the hierarchy, records and copies.
    int32_t GetKind() override { return m_linkKind; }
    CDataUnknown* GetRecordObject() override;
    CDataUnknown* GetChartObject() override { return m_chartObject; }
    CDataUnknown* GetSubChartObject() override { return FindOwningSubChart(); }
    void ResetCachedLayout() override { InvalidateLayoutCache(); }
    int32_t GetChildCount(int32_t& assistants) override;
    XChPosition* GetChildKind(int32_t index, int32_t& kind) override;
    XChPosition* GetGroupMember(int32_t index) override;
    XChPosition* GetBackboneAncestor(int32_t& kind) override;
    XChPosition* GetTwinInChart(CDataUnknown* chart) override;
    XChPosition* GetDisplayedForm() override { return GetEffectivePosition(); }
    int32_t GetKindCode() override { return m_linkKind; }
    uint32_t GetStateWord(int32_t which) override { return GetState(which != 0); }
    bool GetCurrentRecord(XPtr<XObj>* out) override;

    // XChPosition: the entity's operations.
    int32_t GetId() override { return CDataUnknown::GetId(); }
    bool GetBranchStyle(CBranchLayout& style, bool clamped) override;
    bool GetBranchSpacing(CSpacingStyle& style, bool clamped) override;
    bool GetPositionLayout(CPosLayout& style, bool clamped) override;
    bool GetBoxStyle(CBoxStyle& style, bool clamped) override;
    bool GetBoxShadow(CShadowStyle& style, bool clamped) override;
    bool GetClampedLineStyle(CLineStyle& style) override;
    bool GetL6PositionStyle(CL6PosStyle& style, bool clamped) override;
    bool GetBoxLayout(XPtr<ywxl6::ILSBoxLayout>* out, bool clamped) override;
    int32_t GetLinkKind() override { return m_linkKind; }
    uint32_t GetState(bool effective) override;
    bool IsBranchOnSubChart() override;
    int32_t GetCombineNumber() override;
    bool IsCombineMaster() override;
    XChPosition* GetCombineMaster() override { return CombineMaster(); }
    bool GetHierarchy(XPtr<XChHierarchy>* out) override;
    bool GetSubChart(XPtr<XObj>* out) override;
    bool GetScenario(XPtr<XChScenario>* out) override;
    bool GetChart(XPtr<XChart>* out) override;
    bool GetTwin(XPtr<XChPosition>* out) override;
    using detail::CPositionChAdaptor::GetTwin;
    bool FindValue(int32_t fieldId, XPtr<XObj>& out) override;
    bool GetBranchSubChart(XPtr<XObj>* subChart, XPtr<XChPosition>* root) override;
    bool CanBreakIntoSubChart(bool quick) override;
    bool GetRingNext(XPtr<XChPosition>* next, XPtr<XChPosition>* twin) override;
    bool GetRecord(XPtr<XChRecord>* out) override;
    void GetConnectors(XPtr<XIterator>& out) override;
    bool FindConnector(int32_t id, XPtr<XChConnector>* out) override;
    void GetFieldFormats(XPtr<XIterator>& out) override;
    bool FindFieldFormat(int32_t id, XPtr<XChField>* out) override;
    void GetDrawings(XPtr<XIterator>& out) override { CDrawingBind::GetDrawings(out); }
    int32_t GetGroupIndex() override;
    int32_t GetGroupSlot() override;
    bool CanEditStructure() override;
    bool CanCreateRelative(uint32_t kind) override;
    void GetLayoutChildren(XPtr<XIterator>& out) override;
    int32_t GetCombinedPartners(XPtr<XIterator>* out) override;
    int32_t GetChild(int32_t index, XPtr<XChPosition>* out) override;
    bool GetAssistantGroup(XPtr<XChPosition>* out) override;
    int32_t GetAssistant(int32_t index, XPtr<XChPosition>* out) override;
    int32_t GetParent(XPtr<XChPosition>* out) override;
    // The parent GetParent answers, uncounted.
    CPosition* WalkParent() const;
    void GetChildren(XPtr<XIterator>& out) override;
    int32_t GetManager(XPtr<XChPosition>* out) override;
    bool GetOwnerCoBox(XPtr<XChPosition>* out) override;
    int32_t GetChildCountUnsplit(int32_t& assistants) override;
    int32_t GetChildUnsplit(int32_t index, XPtr<XChPosition>* out) override;
    bool GetAssistantGroupUnsplit(XPtr<XChPosition>* out) override;
    int32_t GetAssistantUnsplit(int32_t index, XPtr<XChPosition>* out) override;
    int32_t GetParentUnsplit(XPtr<XChPosition>* out) override;
    void GetChildrenUnsplit(XPtr<XIterator>& out) override;
    int32_t GetManagerUnsplit(XPtr<XChPosition>* out) override;
    bool GetOwnerCoBoxUnsplit(XPtr<XChPosition>* out) override;
    bool CreateRelative(int32_t kind, XPtr<XChPosition>* out) override;
    bool CreateSubChart(XPtr<XObj>* out, bool flag) override;
    bool GetOrCreateAssistantGroup(XPtr<XChPosition>* out, bool existing) override;
    bool InsertSubordinate(XPtr<XChPosition>* out, int32_t id, bool place) override;
    bool PlaceInHierarchy(bool noChart) override;
    bool GetBranchSubChartOfCoManaged(XPtr<XObj>* subChart, XPtr<XChPosition>* position) override;
    bool GetBranchSubChartSpanning(XPtr<XObj>* subChart, XPtr<XChPosition>* root) override;

    // XPositionUpdate
    void NormalizeGroupedArrangement() override;
    void SortGroupChildren() override;
    CDataUnknown* FindOwningSubChart() override;
    bool IsDeletable() override { return CanEditStructure(); }
    void DeleteWithBranch() override;
    void GetSubordinates(std::vector<XPtr<CDataUnknown>>& out) override;
    CDataUnknown* GetSpecialSubordinate(int32_t which) override;
    bool HasSubPosition() override { return m_assistantGroup != nullptr; }

    // Data object
    int32_t GetTypeCode() override { return kTypePosition; }
    bool GetStyle(XProperty& property, uint8_t flag) override;
    void SetStyle(XProperty& property) override;
    using CDataUnknown::SetStyle;
    void GetObjects(int32_t typeCode, XPtr<XIterator>& out) override;
    bool FindObject(int32_t typeCode, int32_t id, XPtr<CDataUnknown>& out) override;
    using CDataUnknown::FindObject;
    using CDataUnknown::GetObjects;
    int32_t SetPropertyById(int32_t propertyId, const void* value, int32_t extra) override;
    std::unique_ptr<IExternAction> GetExternActionPtr(EExtAction code) override;
    bool Attach() override;
    void unComplete() override;
    bool AttachChild(CDataUnknown* child) override;
    void DetachChild(CDataUnknown* child) override;
    void WriteReferences(XAction& action) override;
    void WriteProperties(XAction& action) override;
    void WriteChildren(XAction& action) override;
    int32_t GetPropIds(const int32_t** kinds) override;
    bool HasName() override;
    void GetDisplayName(QString& out) override;

    // Change reactions (CPositionReactions.cpp): hierarchy boxes keep a field value (formula
    // fields) and a field format per field definition and take removed objects out of their
    // content.
    void OnObjectDeleted(CDataUnknown* object) override;
    void OnObjectCreated(CDataUnknown* object) override;
    void OnFieldWordChanging(XChFieldDef* fieldDef, uint32_t newWord) override;
    void OnFieldWordChanged(XChFieldDef* fieldDef, uint32_t oldWord) override;
    void OnFieldTypeChanging(XChFieldDef* fieldDef, int32_t newType) override;
    void OnFieldTypeChanged(XChFieldDef* fieldDef, int32_t oldType) override;
    void OnFieldFlagChanging(XChFieldDef* fieldDef) override;
    void OnFieldFlagChanged(XChFieldDef* fieldDef) override;

    // Operations other parts of the model use.
    CPosition* GetOwnerPosition() const;
    // The owner position, or its owner when the owner is a group.
    CPosition* GetCoBoxOwner() const;
    // The position itself, or the primary box when this is the secondary box of a record.
    CPosition* GetEffectivePosition();
    // The position that shows this position's record in the chart; null for none.
    CPosition* FindPositionInChart(CDataUnknown* chart);
    // The same, followed onto the continuation of a branch: the twin of a position whose
    // branch goes on on a sub-chart (state bit 0) instead of the primary form.
    CPosition* FindContinuationInChart(CDataUnknown* chart);
    void InvalidateLayoutCache();
    CPosition* CombineMaster();
    void BindToRecord();
    void UnbindFromRecord();
    // Dissolves the position's own arrangement, hands its assistants and children up and,
    // unless flags has bit 0, removes it through the hierarchy.
    void DeletePosition(int32_t flags);

    // Plain accessors.
    uint32_t StoredState() const { return m_stateBits; }
    int32_t BranchArrangement() const { return m_branchArrangement; }
    int32_t AssistantArrangement() const { return m_assistantArrangement; }
    int32_t StoredGroupIndex() const { return m_groupIndex; }
    int32_t StoredCombineNumber() const { return m_combineNumber; }
    CPosition* Twin() const { return m_twin; }
    CDataCached* SpacingFormat() const { return m_spacingFmt.Get(); }
    const CPairD& AssistantOffset() const { return Offsets().assistant; }
    // Gives a position that is not attached yet its two arrangement codes, unrecorded: the
    // codes decide where its owner files it when it attaches.
    void PresetArrangements(int32_t branch, int32_t assistants)
    {
        m_branchArrangement = branch;
        m_assistantArrangement = assistants;
    }
    CPosition* AssistantGroupChild() const { return m_assistantGroup; }
    CPosition* CoBoxChild() const { return m_coBox.Get(); }
    const PositionList& Children() const { return m_children; }
    XChart* Chart() const { return m_chart; }
    bool IsHierarchyBox() const { return IsHierarchyLinkKind(m_linkKind); }
    bool IsGroup() const { return m_linkKind == kLinkGroup; }
    bool IsCoBox() const { return m_linkKind == kLinkCoBox; }
    bool IsUnnumberedOrGroupKind() const
    {
        return m_linkKind == kLinkUnnumbered || m_linkKind == kLinkGroup;
    }
    // Whether the chart counts all boxes (lists children with bit 4 too).
    bool ChartCountsAllBoxes() const;
    bool IsListed(const CPosition* child) const;
    // The grouping of this position's children, kept until the layout cache is dropped.
    const CPeerGroups& Grouping();
    void DropGrouping();
    const std::vector<CPosition*>& SplitListing();
    void SetLinkKind(int32_t kind) { m_linkKind = kind; }
    XChPosition* GetTwinLink() override
    {
        return m_twin ? static_cast<detail::CPositionChAdaptor*>(m_twin) : nullptr;
    }
    // Sets or clears stored state bits without recording: for the chart's own passes (marks,
    // rings, key linking), whose changes are recorded by the chart.
    void SetStoredStateBits(uint32_t mask, bool on) override
    {
        m_stateBits = on ? (m_stateBits | mask) : (m_stateBits & ~mask);
        SyncSplitMark();
        ChildrenChanged();
    }
    // The hierarchy that lists the box among its split-marked ones lets go of it first when
    // it goes away itself.
    void ForgetSplitHome()
    {
        if (m_seldom) {
            m_seldom->splitHome = nullptr;
        }
    }

private:
    friend class CPositionDetachAction;
    ~CPosition() override;

    XChPosition* OwnerPositionInterface() override { return GetOwnerPosition(); }
    CDataUnknown* OwnerPositionObject() override { return GetOwnerPosition(); }

    bool IsReplaying() const;
    bool IsReplayingAny() const;
    // Keeps the hierarchy's set of split-marked boxes in step with the state word and with
    // the box's being attached; called wherever either changes.
    void SyncSplitMark();
    // Every position below this one, each after its own children, a co-box that is not listed
    // after the listed children.
    std::vector<XPtr<CPosition>> BranchPostOrder();
    bool ListsCoBox() const;
    // The root position of a sub-chart; null for none.
    static CPosition* RootOfSubChart(XObj* subChart);
    XChHierarchy* Hierarchy();
    // Interns a layout as the box content layout record (field 1) or own layout record (field
    // 2) of a position style; -1 when no record came back.
    int32_t InternLayout(ywxl6::ILSBoxLayout* layout, uint32_t field, XPtr<CDataCached>* out);
    // The id of an interned, normal copy of the project's default layout; -1 for none.
    int32_t CopyDefaultLayout(XPtr<CDataCached>* out);
    // Listing helpers.
    bool ListingSuppressed();
    void ListedChildren(std::vector<CPosition*>& out);
    int32_t Level();
    // Child list helpers.
    void InsertChild(CPosition* child, bool front);
    bool RemoveChild(CPosition* child);
    bool HasChildWithId(int32_t id) const { return ChildWithId(id) != nullptr; }
    // The first listed child with the id; null for none.
    CPosition* ChildWithId(int32_t id) const;
    // Keep the id index of a long child list in step with a child listed or unlisted.
    void ListChildId(CPosition* child);
    void UnlistChildId(CPosition* child);
    size_t OrdinaryStart() const;
    size_t OrdinaryCount() const { return m_children.size() - OrdinaryStart(); }

    // Property setters.
    void SetState(uint32_t value, int32_t extra);
    void SetHierarchyState(uint32_t value);
    struct SOffsets;
    void SetPair(int32_t id, CPairD SOffsets::*field, const void* value, uint32_t change);
    void SetAssistantArrangement(int32_t value);
    void SetBranchArrangement(int32_t value, int32_t extra);
    void SetFormat(int32_t id, XPtr<CDataCached>& field, int32_t typeCode, const void* value);
    void SetBoxLayout(int32_t id, XPtr<CDataCached>& field, const void* value);
    void SetGroupIndex(int32_t id, int32_t value);
    void SetGroupSpacing(int32_t recordId);
    void TakeDesignDefaults();
    void SetLegacyLayout(int32_t recordId);
    // For files older than box content layouts: lists the legacy layout made from the box's
    // layout, once per layout through the writer's map.
    void WriteLegacyLayoutReference(XAction& action);
    // The older position style (kind 24) that shows the box's layout; false when none.
    bool GetLegacyPositionStyle(CL5PosStyle& style);
    // Takes a field definition, profile or criteria object out of the box content, or puts it
    // back.
    void ChangeMembership(CDataUnknown* object, bool remove);
    // The field's format takes the text style and text shadow of the neighbour field's format.
    void TakeNeighbourTextStyles(int32_t fieldId, int32_t neighbourId);
    void SetCombineNumber(int32_t value);
    // Change reactions (CPositionReactions.cpp).
    CDataUnknown* FieldValueOf(int32_t fieldId) const;
    CDataUnknown* FieldFormatOf(int32_t fieldId) const;
    // Hands a field definition's notice on to the box's dependants: first to the formula value,
    // when the field is a formula, then to the field's format, each held while it reacts.
    template <class OnValue, class OnFormat>
    void PassFieldNotice(XChFieldDef* fieldDef, OnValue onValue, OnFormat onFormat);
    // Numbers the children's groups from 0 in their order: a group ends where the stored group
    // index changes or when it holds groupSize children.
    static void RenumberGroups(const std::vector<CPosition*>& children, int32_t groupSize);
    void MakeFieldDependant(int32_t typeCode, int32_t fieldId);
    void DropFieldDependant(int32_t typeCode, int32_t fieldId);
    // The person's value of the field, through the record; null for none.
    CDataUnknown* PersonValueOf(int32_t fieldId, XPtr<CDataUnknown>& hold);
    // Whether the chart is the first chart of the record's scenario.
    bool IsOnPrimaryChart();
    void PlaceChild(int32_t id, const void* value, int32_t extra);
    void Reparent(const void* value);
    void NotifyTwin(uint32_t flags);
    void NotifyChildrenChanged();
    void ChildrenChanged();

    // Styles.
    bool GetBoxStyleOf(XProperty& property, uint32_t asked, bool clamped);
    bool GetShadowStyleOf(XProperty& property, uint32_t asked, bool clamped);
    bool GetLineStyleOf(XProperty& property, uint32_t asked, bool clamped);
    bool GetBranchStyleOf(XProperty& property, uint32_t asked);
    bool GetSpacingStyleOf(XProperty& property, uint32_t asked, bool clamped);
    bool GetPosLayoutOf(XProperty& property, uint32_t asked, bool clamped);
    bool GetL6StyleOf(XProperty& property, uint32_t asked, bool clamped);
    void SetPosLayout(XProperty& property);
    void SetBranchStyle(XProperty& property);
    void SetGroupLayout(XProperty& property);
    void PassToConnectors(XProperty& property, uint32_t fields);
    // An instance of the own layout that the chart's design of the box's level gives; null
    // for none.
    XPtr<ywxl6::ILSBoxLayout> LevelDesignLayout();
    // The chart's restriction set when it holds rules; null otherwise.
    XChClamping* ActiveClamping(XPtr<XObj>& hold);
    // What the chart's restrictions make of the box content layout, the layout flags and the
    // offset; kept until the layout cache is dropped.
    void ComputeEffectiveLayout(XChClamping* clamping);
    bool GetCachedStyle(XProperty& property, uint32_t asked, XPtr<XProperty>& cache, bool& valid,
                        XChClamping* clamping);

    // Dependants by id: seven connectors, and a field format (and a value for formula fields)
    // per field definition.
    using DependantMap = CChildIdMap<CDataUnknown>;
    CConnectorSlots m_connectors;
    PositionList m_children;
    // Child id -> child, for the duplicate test of attaching and lookups by id; made only once
    // the child list grows long, shorter lists are scanned.
    std::unique_ptr<std::unordered_multimap<int32_t, CPosition*>> m_childIds;
    XPtr<CDataUnknown> m_record;
    DependantMap m_fieldValues;
    DependantMap m_fieldFormats;
    CPosition* m_twin = nullptr;
    CPosition* m_assistantGroup = nullptr;
    XPtr<CPosition> m_coBox;
    int32_t m_linkKind = kLinkUnbound;
    uint32_t m_stateBits = 0;
    int32_t m_assistantArrangement = kArrangementAssistants;
    int32_t m_branchArrangement = 0;
    int32_t m_groupIndex = -1;
    int32_t m_combineNumber = -1;
    XPtr<CDataCached> m_boxLayout;
    XPtr<CDataCached> m_customBoxLayout;
    XPtr<CDataCached> m_backgroundFmt;
    XPtr<CDataCached> m_boxFmt;
    XPtr<CDataCached> m_boxShadowFmt;
    XPtr<CDataCached> m_spacingFmt;
    XPtr<CDataCached> m_startArrowFmt;
    XPtr<CDataCached> m_endArrowFmt;
    XPtr<CDataCached> m_lineFmt;
    XPtr<CDataCached> m_lineShadowFmt;
    XChart* m_chart = nullptr;
    CDataUnknown* m_chartObject = nullptr;
    // The sub-chart at the top of the owner chain; owners never change.
    CDataUnknown* m_owningSubChart = nullptr;
    XPtr<ywxl6::ILSBoxLayout> m_effectiveLayout;
    int32_t m_effectiveLayoutSource = -1;
    uint32_t m_effectiveFlags = 0;
    CPairD m_boxOffset;
    double m_boxOffsetExtra = 0.0;
    // The offsets few boxes are given: made on the first that is not zero, so that the rest
    // carry one pointer for them; without them the branch and assistant offsets read as zero.
    struct SOffsets {
        CPairD branch;
        CPairD assistant;
        // What the chart's restrictions make of the box offset, kept with the effective layout
        // when it is not the box offset itself.
        CPairD effective;
        double effectiveExtra = 0.0;
        bool ownEffective = false;
    };
    const SOffsets& Offsets() const { return m_offsets ? *m_offsets : NoOffsets(); }
    SOffsets& OwnOffsets();
    static const SOffsets& NoOffsets();
    std::unique_ptr<SOffsets> m_offsets;
    // What only some boxes need, made on first use, so that the rest carry one pointer for it.
    struct SSeldom {
        // Effective box style and shadow under the chart's restrictions, kept until the layout
        // cache is dropped.
        XPtr<XProperty> boxStyleCache;
        XPtr<XProperty> boxShadowCache;
        // The children listed while the chart is split (no assistant group, none excluded),
        // kept until the children or their exclusion change, so that index access costs no
        // scan.
        std::vector<CPosition*> splitListing;
        // The hierarchy whose split-marked set lists the box; null while it is not listed.
        CHierarchy* splitHome = nullptr;
    };
    SSeldom& Seldom();
    CHierarchy* SplitHome() const { return m_seldom ? m_seldom->splitHome : nullptr; }
    void SetSplitHome(CHierarchy* home);

    bool m_boxStyleValid = false;
    bool m_boxShadowValid = false;
    bool m_groupingWithHidden = false;
    bool m_splitListingValid = false;
    std::unique_ptr<CPeerGroups> m_grouping;
    std::unique_ptr<SSeldom> m_seldom;
};

}  // namespace ywx
