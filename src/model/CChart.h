#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "definitions/CDataTNamed.h"
#include "model/ChartHelpers.h"
#include "model/XChart.h"
#include "model/XChartUpdate.h"

namespace ywx {

class CChartStyle;
class CExpression;
class CPosition;
class CSplitStyle;

// Property ids of a chart. They are stored in files and undo records and never change.
enum EChartProperty : int32_t {
    kChartPropRefGroup = 26,
    kChartPropProfile = 58,
    kChartPropReport = 74,
    kChartPropIndex = 90,
    kChartPropFlags = 100,
    kChartPropValue116 = 116,
    kChartPropValue132 = 132,
    kChartPropRingHead = 148,
    kChartPropRingLink = 150,
    kChartPropRingStart = 164,
    kChartPropRingMember = 180,
    kChartPropRingEnd = 204,
    kChartPropValue212 = 212,
    kChartPropBackground = 214,
    kChartPropSplitKind = 228,
    kChartPropSplitExpression = 241,
    kChartPropSplitText = 243,
    kChartPropSplitInt = 244,
    kChartPropSplitFieldDef = 250,
    kChartPropSplitField = 266,
    kChartPropSplitOption = 276,
    kChartPropValue288 = 288,
    kChartPropFlags304 = 304,
    kChartPropTextFont = 330,
    kChartPropTextFormat = 346,
    kChartPropSecondTextMode = 352,
    kChartPropSecondTextFont = 378,
    kChartPropSecondTextFormat = 394,
    kChartPropSecondTextField1 = 410,
    kChartPropSecondTextField2 = 426,
    kChartPropSecondTextShadow = 442,
    kChartPropValue450 = 450,
    kChartPropValue466 = 466,
    kChartPropFlags480 = 480,
    kChartPropFlags496 = 496,
    kChartPropValue520 = 520,
    kChartPropValue530 = 530,
    kChartPropSummary = 554,
    kChartPropFlag560 = 560,
    kChartPropBuffer577 = 577,
    // Replay of the reference properties 26, 58, 74, 90 and 554: an object with its type code.
    kChartPropReferenceReplay = -68,
};

// Change flags a chart reports for itself.
enum EChartChange : uint32_t {
    kChartChangedEmptyBoxes = 0x80,
    kChartChangedFlags = 0x800,
    kChartChangedLook = 0x2000,
    kChartChangedSplit = 0x8000,
    kChartChangedRefGroup = 0x40000,
    kChartChangedFreeDrawings = 0x400000,
};

// The value of structure codes -20 and -36 for a drawing: the drawing and the place it moves
// before (-20) or after (-36).
struct SChartDrawingMove {
    CDataUnknown* drawing;
    CDataUnknown* place;
};

// The value of property 150: the first position's id in the high half, the second's in the
// low half.
constexpr int64_t MakeRingLink(int32_t first, int32_t second)
{
    return static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(first)) << 32) |
                                static_cast<uint32_t>(second));
}

// The chart's side of its interface and of the end of an edit share the name GetSubCharts with
// different answers; each side hands it to its own operation.
class CChartSide : public XChart {
public:
    bool GetSubCharts(XPtr<XIterator>& out) final { return ListSubCharts(out); }

protected:
    virtual bool ListSubCharts(XPtr<XIterator>& out) = 0;
};

class CChartUpdateSide : public XChartUpdate {
public:
    void GetSubCharts(XPtr<XIterator>& out) final { ListSubChartsForUpdate(out); }

protected:
    virtual void ListSubChartsForUpdate(XPtr<XIterator>& out) = 0;
};

// One chart page of a project (type -42): its box designs per level, its sub-charts, drawings
// and auxiliary lines, its restriction set, the definitions it uses and its chart-wide styles.
class CChart final : public CChartSide, public CChartUpdateSide, public CDataTNamed {
public:
    static bool Creator(CDataUnknown* owner, int32_t id, XPtr<CDataUnknown>& out);

    CChart(CDataUnknown* owner, int32_t id);

    // Level designs exist for the levels -1 to 15.
    static constexpr int32_t kLowestLevel = -1;
    static constexpr int32_t kHighestLevel = 15;
    // The sub-chart design's id, and the id of spare sub-charts.
    static constexpr int32_t kSubChartDesignId = -41;
    static constexpr int32_t kSpareSubChartId = -1;

    // XChart
    int64_t GetStorageKey() override;
    int32_t GetId() override { return CDataUnknown::GetId(); }
    bool GetChartStyle(CChartStyle& record) override;
    bool GetSplitStyle(CSplitStyle& record) override;
    bool GetSecondTextShadow(CShadowStyle& record) override;
    bool GetSecondTextStyle(CTextStyle& record) override;
    bool GetTextStyle(CTextStyle& record) override;
    int32_t GetHierarchy(XPtr<XChHierarchy>& out) override;
    int32_t GetScenario(XPtr<XChScenario>& out) override;
    void GetLevelDesigns(XPtr<XIterator>& out) override;
    bool GetLevelDesign(int32_t level, XPtr<XChBoxDesign>& out) override;
    void CreateClampingItem(XObj* source, XPtr<XChBoxDesign>& out) override;
    int32_t GetClamping(XPtr<XChClamping>& out) override;
    bool ListSubCharts(XPtr<XIterator>& out) override;
    bool FindSubChart(int32_t id, XPtr<XChSubChart>& out) override;
    bool GetMainSubChart(XPtr<XChSubChart>& out) override;
    void RemoveExtraSubCharts() override;
    void DissolvePositionGroups() override;
    bool GetShownSubCharts(XPtr<XIterator>& out) override;
    bool FindShownSubChart(int32_t id, XPtr<XChSubChart>& out) override;
    bool GetFirstShownSubChart(XPtr<XChSubChart>& out) override;
    int32_t GetRefGroup(XPtr<XChExpGroup>& out) override;
    int32_t GetProfile(XPtr<XChProfile>& out) override;
    int32_t GetReport(XPtr<XChReport>& out) override;
    int32_t GetIndex(XPtr<XChIndex>& out) override;
    int32_t GetSummary(XPtr<XChSummary>& out) override;
    bool GetFreeDrawings(XPtr<XIterator>& out) override;
    bool GetAnchoredDrawings(XPtr<XIterator>& out) override;
    bool GetAuxLines(XPtr<XIterator>& out) override;
    bool IsUnsplitOrSuspended() override;
    bool TakePendingFlag() override;
    void NotifyDrawingDefaults(int32_t drawingKind, int32_t code, void* data) override;
    void NotifyAllDrawingDefaults(int32_t code, void* data) override;
    void NotifyLevelZeroItems(int32_t code, void* data) override;
    bool ApplyToLevelItems(int32_t level, int32_t fieldId, XProperty* property) override;
    bool ApplyToSubChartDesign(int32_t part, XProperty* property) override;
    bool ApplyToDrawingDefaults(int32_t drawingKind, XProperty* property) override;
    bool ApplyToAllDrawingDefaults(XProperty* property) override;
    int32_t CreateDrawing(const SDrawingRequest& request) override;
    bool CreateHierarchyAuxLine(XPtr<XChAuxLine>& out) override;
    void WalkPositions(PositionVisitor visitor, void* context, bool onlyKinds2to4,
                       bool skipState10) override;
    int32_t GetMaxLevel() override;
    void LinkPositionsByKeyField() override;
    void RecalculateFormulas() override;
    bool SetSpanSubCharts(bool on) override;
    uint32_t GetChartFlags() override { return static_cast<uint32_t>(m_flags); }
    void SetChartFlags(uint32_t flags) override { m_flags = static_cast<int32_t>(flags); }
    void OpenPendingReferences() override {}
    void ResolvePendingReferences() override { BuildPendingRings(); }
    void ApplyDesignFromRoot() override {}
    bool FindSubTitleItem(int32_t subTitleId, XPtr<CDataUnknown>* out) override;
    XChPosition* GetRootPosition() override { return MainSubChartRoot(); }
    XChPosition* FindRingSuccessor(XChPosition* position) override;
    // The split state, as the positions' unsplit listings switch it off for a call.
    int32_t GetVisibilityMode() override { return m_splitState; }
    void SetVisibilityMode(int32_t mode) override { m_splitState = mode; }
    int32_t GetStorageNumber() override { return m_serialNumber; }

    // XChartUpdate
    CDataUnknown* GetChartRoot() override;
    bool IsSecondRootEmpty() override { return false; }
    void FixLevels() override {}
    void RefreshConnections() override {}
    void ListSubChartsForUpdate(XPtr<XIterator>& out) override { ListSubCharts(out); }

    // Change reactions (CChartReactions.cpp): how the chart follows the objects it refers to
    // and keeps the reference-group marks and its sub-chart lists up to date.
    void OnObjectCreated(CDataUnknown* object) override;
    void OnObjectDeleted(CDataUnknown* object) override;
    void OnFieldWordChanging(XChFieldDef* fieldDef, uint32_t newWord) override;
    void OnFieldWordChanged(XChFieldDef* fieldDef, uint32_t oldWord) override;
    void OnFieldTypeChanging(XChFieldDef* fieldDef, int32_t newType) override;
    void OnFieldTypeChanged(XChFieldDef* fieldDef, int32_t oldType) override;
    void OnFieldFlagChanging(XChFieldDef* fieldDef) override;
    void OnFieldFlagChanged(XChFieldDef* fieldDef) override;
    void RemoveReferences(const CReferenceMap& replacements) override;
    // Hands the deletion to every dependant: level designs, restriction set, sub-charts.
    void ForwardDeletion(CDataUnknown* object);
    // Bit 0x2 of the profile's options is about to change (before) or has changed.
    void OnProfileFlagChanged(CDataUnknown* profile, bool before);
    bool RefreshRefGroupMarks() override;
    bool ApplyRefGroupHighlight(bool flag) override;
    void RebuildSubChartLists() override;
    bool BeginRefGroupPass(XPtr<XChPosition>& root) override;
    void SetPositionMarks(XChPosition* position, uint32_t marks) override;
    void EndRefGroupPass() override;

    // Data object
    int32_t GetTypeCode() override { return kTypeChart; }
    bool GetStyle(XProperty& property, uint8_t flag) override;
    void SetStyle(XProperty& property) override;
    using CDataUnknown::SetStyle;
    void GetObjects(int32_t typeCode, XPtr<XIterator>& out) override;
    bool FindObject(int32_t typeCode, int32_t id, XPtr<CDataUnknown>& out) override;
    using CDataUnknown::FindObject;
    using CDataUnknown::GetObjects;
    int32_t SetPropertyById(int32_t propertyId, const void* value, int32_t extra) override;
    void ChangeKey(int32_t key) override { ChangeStorageKey(key, &m_serialNumber); }
    bool Attach() override;
    void unComplete() override;
    // Removes the sub-charts, spare sub-charts, clamping and sub-chart design the chart made
    // for itself.
    void RemoveOwnChildren(CDataFactory& factory);
    bool AttachChild(CDataUnknown* child) override;
    void DetachChild(CDataUnknown* child) override;
    void Recache(XRecache& recache) override;
    void RemapReferences(XRefMapper& mapper) override;
    void WriteReferences(XAction& action) override;
    void WriteProperties(XAction& action) override;
    void WriteChildren(XAction& action) override;
    int32_t GetPropIds(const int32_t** kinds) override;

    // Every position, none left out.
    void WalkPositionsPlain(PositionVisitor visitor, void* context)
    {
        WalkPositions(visitor, context, false, false);
    }
    // The walk over the positions from a root, as the chart's walk makes it.
    void WalkFrom(XChPosition* root, PositionVisitor visitor, void* context, bool onlyKinds2to4,
                  bool skipState10, bool span);
    // The same walk handing each visited position its level (GetPositionLevel), taken from
    // its parent's on the way when levels is set (-1 otherwise), so that the levels of a whole
    // branch cost one walk.
    using LevelVisitor = void (*)(XChPosition* position, int32_t level, void* context);
    void WalkWithLevels(XChPosition* root, LevelVisitor visitor, void* context, bool onlyKinds2to4,
                        bool skipState10, bool span, bool levels);
    // The number of levels of the position's branch below it (0 for a leaf), within the part
    // of the chart it is on; excluded boxes count with includeExcluded (their children always
    // do). -1 for a non-position, a position of link kind other than 2 to 4 or of another
    // chart. A co-managed subordinate measures the branch under its owner's co-box.
    int32_t GetBranchDepth(XObj* position, bool includeExcluded);
    // The visitors with which the chart's sub-chart lists are rebuilt.
    static void AddToSubCharts(XChPosition* position, void* chart);
    static void AddToShownSubCharts(XChPosition* position, void* chart);

    // Structure operations on the positions of this chart (CChartStructure.cpp). The
    // hierarchy picks the position of each chart; these only place, move and delete them.
    // A new position with the id beside the reference (before it, else after it).
    CPosition* CreateSiblingPosition(CPosition* reference, bool before, int32_t id);
    CPosition* CreateChildPosition(CPosition* owner, int32_t id);
    // The root of the second spare sub-chart, where Track Changes parks positions while it
    // rebuilds a co-manager structure; null for none.
    CPosition* TrackParkingPosition() const;
    // A new position with the id between the position and its owner.
    CPosition* InsertPositionAbove(CPosition* position, int32_t id);
    void ReparentPosition(CPosition* position, CPosition* newOwner, bool deleteEmptyGroup);
    // Gives the position a co-box with the id, or dissolves its co-box into the child with
    // the id; then gives it the arrangement.
    void SetCoManagerStructure(CPosition* position, int32_t id, int32_t arrangement);
    // Inserts a group level with the id below the position, or dissolves the level below it.
    void ChangeGroupLevel(CPosition* position, int32_t id, bool insert, bool copyLineStyles);
    void RemovePositionFromChart(CPosition* position);
    void DeleteBranchSubChart(CPosition* position);
    // A new position under the owner, registered inside a creation action; preset runs before
    // it attaches. Null when the owner refuses it.
    CPosition* NewPosition(CPosition* owner, int32_t id, bool twin,
                           const std::function<void(CPosition&)>& preset);
    // The sub-chart filed under the id; null for none.
    CDataUnknown* SubChartWithId(int32_t id) const;
    // Deletes an object of the chart through the project; nothing for null or a deleted one.
    void RemovePosition(CDataUnknown* object);

    // The first chart of a new default project waits for its first showing.
    void SetPendingFlag() { m_pendingFlag = 1; }

    // Read access for the chart's own tests and the passes that read its fields.
    int32_t SplitKind() const { return m_splitKind; }
    const XVariant& SplitValue() const { return m_splitValue; }
    int32_t SplitState() const { return m_splitState; }
    void SetSplitState(int32_t state) { m_splitState = state; }
    int32_t Flags() const { return m_flags; }
    uint8_t Flags304() const { return m_flags304; }
    uint8_t SecondTextMode() const { return m_secondTextMode; }
    const XVariant& Buffer577() const { return m_buffer577; }
    CDataUnknown* SpareSubChart(int index) const
    {
        return (index == 0 ? m_spareSubChart1 : m_spareSubChart2).Get();
    }
    CDataUnknown* ClampingObject() const { return m_clamping.Get(); }
    CDataUnknown* SubChartDesign() const { return m_subChartDesign.Get(); }
    const std::vector<CDataUnknown*>& SubChartList() const { return m_subCharts.Items(); }
    const std::vector<CDataUnknown*>& ShownSubChartList() const { return m_shownSubCharts.Items(); }
    // Empties both sub-chart lists before the visitors fill them again.
    void ClearSubChartLists()
    {
        m_subCharts.Clear();
        m_shownSubCharts.Clear();
    }
    // Moves a drawing from the end of one drawing list to the end of the other when it becomes
    // bound (or free); false when it is not in the list it leaves.
    bool SwitchDrawingList(CDataUnknown* drawing, bool bound);
    const CIdIndexedList& FreeDrawings() const { return m_freeDrawings; }
    const CIdIndexedList& AnchoredDrawings() const { return m_anchoredDrawings; }
    const CObjectMap<CDataUnknown>& LevelDesigns() const { return m_levelDesigns; }
    XChPosition* MainSubChartRoot() const { return RootOf(m_mainSubChart); }
    XChPosition* ShownSubChartRoot() const { return RootOf(m_shownSubChart); }
    const CPositionRings& Rings() const { return m_rings; }

private:
    void ForLevelDesigns(const std::function<void(CDataUnknown&)>& notice);
    // Which dependants a field notice reaches (CChartReactions.cpp).
    enum EDependants : uint32_t {
        kToLevelDesigns = 0x1,
        kToClamping = 0x2,
        kToSubCharts = 0x4,
        kAllDependants = 0x7,
    };
    void ForDependants(uint32_t which, const std::function<void(CDataUnknown&)>& notice);
    // Sets the reference property to the first object of the list that is not the one going
    // (and not excluded from charts, for profiles), or to none.
    void MoveToNextOf(int32_t propertyId, XIterator* list, CDataUnknown* going);
    ~CChart() override;

    // Properties (CChartProperties.cpp).
    int32_t SetReference(int32_t propertyId, int32_t id, int32_t typeCode, bool recordAsReplay,
                         XPtr<CDataUnknown>& member, uint32_t notify);
    template <class T>
    int32_t SetValue(int32_t propertyId, T& member, const void* value, uint32_t notify);
    int32_t SetSplitKind(int32_t kind);
    int32_t SetSplitExpression(const void* value, int32_t length);
    int32_t SetBuffer577(const void* value, int32_t length);
    int32_t ReplayReference(const void* value, int32_t typeCode);
    int32_t MoveDrawing(int32_t code, const void* value);
    void ForwardMembership(const void* value, int32_t extra);
    void NotifySelf(uint32_t flags);
    void NotifySecondText();
    CExpression* SplitExpression() const;
    void SplitExpressionBytes(QByteArray& out) const;
    void OnExcludedProfileRead();
    int32_t ProfileIdForWrite(int32_t version);
    bool RefGroupWritable(int32_t version);

    // Styles (CChartStyles.cpp).
    bool GetChartStyleFields(XProperty& property, uint32_t requested);
    bool GetSplitStyleFields(XProperty& property, uint32_t requested);
    bool GetTextFields(XProperty& property, uint32_t requested, CDataUnknown* font,
                       CDataUnknown* format);
    void SetChartStyleFields(XProperty& property);
    void SetSplitStyleFields(XProperty& property);
    void ApplyDefaultSplitStyle();

    // Rings (CChartRings.cpp).
    int32_t SetRingProperty(int32_t propertyId, const void* value);
    XChPosition* FindPositionById(int32_t id);
    void SetRingHead(int32_t id);
    // Moves the head mark from the ring's head to another member, recorded as property 148.
    void PassRingHead(XChPosition* head, XChPosition* position);
    void LinkRing(int32_t first, int32_t second);
    // Takes the member out of its ring, recorded as property 150 with the member's id.
    void UnlinkFromRing(XChPosition* position);
    void BuildPendingRings();

    static XChPosition* RootOf(CDataUnknown* subChart);

    // Structure helpers (CChartStructure.cpp).
    // The root of the first spare sub-chart, where conversions park positions; null for none.
    CPosition* ParkingPosition() const;
    // Moves every child of from under to, the front (or back) one each time.
    void MoveChildren(CPosition* from, CPosition* to, bool front);

    // Children (CChartChildren.cpp).
    bool AttachSubChart(CDataUnknown* child);
    void DetachSubChart(CDataUnknown* child);
    void DropSingle(XPtr<CDataUnknown>& member, CDataUnknown* child);
    bool FirstOf(const std::vector<CDataUnknown*>& list, XPtr<XIterator>& out);
    bool FindIn(const CSubChartList& list, int32_t id, XPtr<XChSubChart>& out);
    bool CreateLevelDesign(int32_t level);
    // Makes a child of the type through the factory and adds it to the project; null when the
    // type has no class.
    CDataUnknown* MakeChild(int32_t typeCode, int32_t id);
    bool ApplyToItem(CDataUnknown* design, int32_t itemId, XProperty* property);
    void GiveDefaults();

    XPtr<CDataUnknown> m_subChartDesign;
    CObjectMap<CDataUnknown> m_levelDesigns;
    XPtr<CDataUnknown> m_clampingItem;
    XPtr<CDataUnknown> m_clamping;
    CObjectMap<CDataUnknown> m_subChartsById;
    XPtr<CDataUnknown> m_spareSubChart1;
    XPtr<CDataUnknown> m_spareSubChart2;
    CIdIndexedList m_freeDrawings;
    CIdIndexedList m_anchoredDrawings;
    CIdIndexedList m_auxLines;
    XPtr<CDataUnknown> m_refGroup;
    int32_t m_splitState = 0;
    XPtr<CDataUnknown> m_profile;
    XPtr<CDataUnknown> m_report;
    XPtr<CDataUnknown> m_index;
    XPtr<CDataUnknown> m_summary;
    int32_t m_flags = 0x8002;
    uint8_t m_pendingFlag = 0;
    int32_t m_serialNumber = 0;
    CSubChartList m_subCharts;
    // The sub-charts whose roots are the chart's main and shown roots. The roots are asked for
    // when needed: a sub-chart joins its chart before its root position joins it, and the root
    // may leave while the sub-chart stays.
    CDataUnknown* m_mainSubChart = nullptr;
    CSubChartList m_shownSubCharts;
    CDataUnknown* m_shownSubChart = nullptr;
    CPositionRings m_rings;
    int32_t m_value116 = 0;
    int32_t m_value132 = 5;
    int32_t m_value212 = 0;
    uint64_t m_background = kAutomaticBackground;
    uint8_t m_value288 = 0xFF;
    uint8_t m_flags304 = 0;
    uint8_t m_secondTextMode = 0;
    int16_t m_value450 = 1;
    int16_t m_value466 = 1;
    uint8_t m_flags480 = 1;
    uint8_t m_flags496 = 0;
    double m_value520 = 0.625;
    int16_t m_value530 = 0;
    uint8_t m_flag560 = 0;
    XPtr<CDataUnknown> m_secondTextField1;
    XPtr<CDataUnknown> m_secondTextField2;
    XPtr<CDataUnknown> m_textFont;
    XPtr<CDataUnknown> m_textFormat;
    XPtr<CDataUnknown> m_secondTextFont;
    XPtr<CDataUnknown> m_secondTextFormat;
    XPtr<CDataUnknown> m_secondTextShadow;
    XVariant m_buffer577;
    // Both start as "no split" so that a chart that never received them writes nothing
    // inconsistent back.
    int32_t m_splitKind = -1;
    XVariant m_splitValue;
    XPtr<CDataUnknown> m_splitField;
    int32_t m_splitInt = -1;

public:
    // Both words of the background say "automatic".
    static constexpr uint64_t kAutomaticBackground = 0xFF000000FF000000ULL;
};

// A visitor of the level walk that keeps the largest level it is handed in the int32_t that
// the context points to.
void MaxLevelVisitor(XChPosition* position, int32_t level, void* context);

}  // namespace ywx
