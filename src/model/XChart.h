#pragma once

#include <cstdint>

#include "core/XPtr.h"

namespace ywx {

class CChartStyle;
class CDataUnknown;
class CShadowStyle;
class CSplitStyle;
class CTextStyle;
class XChAuxLine;
class XChBoxDesign;
class XChClamping;
class XChExpGroup;
class XChHierarchy;
class XChIndex;
class XChPosition;
class XChProfile;
class XChReport;
class XChScenario;
class XChSubChart;
class XChSummary;
class XIterator;
class XProperty;

// Called for every position a chart walk visits.
using PositionVisitor = void (*)(XChPosition* position, void* context);

// What a chart is asked to make a drawing from: the kind, the object to anchor it to (may be
// null) and the value of the drawing's property 322.
struct SDrawingRequest {
    int32_t drawingKind = 0;
    XObj* anchor = nullptr;
    int16_t value322 = 0;
};

// One chart page of a project. Lookups answer false, -1 or an empty iterator when there is
// nothing to answer; the bodies here are those answers, for objects that are no full chart.
class XChart : public virtual XObj {
public:
    // Bits of the chart's flag word.
    static constexpr uint32_t kFlagDesignGuard = 0x2;  // span sub-charts
    static constexpr uint32_t kFlagDesignsApplied = 0x8000;

    virtual int64_t GetStorageKey() { return -1; }
    virtual int32_t GetId() { return -1; }
    virtual bool GetChartStyle(CChartStyle& /*record*/) { return false; }
    virtual bool GetSplitStyle(CSplitStyle& /*record*/) { return false; }
    virtual bool GetSecondTextShadow(CShadowStyle& /*record*/) { return false; }
    virtual bool GetSecondTextStyle(CTextStyle& /*record*/) { return false; }
    virtual bool GetTextStyle(CTextStyle& /*record*/) { return false; }
    virtual int32_t GetHierarchy(XPtr<XChHierarchy>& out);
    virtual int32_t GetScenario(XPtr<XChScenario>& out);
    virtual void GetLevelDesigns(XPtr<XIterator>& out);
    virtual bool GetLevelDesign(int32_t level, XPtr<XChBoxDesign>& out);
    virtual void CreateClampingItem(XObj* source, XPtr<XChBoxDesign>& out);
    virtual int32_t GetClamping(XPtr<XChClamping>& out);
    virtual bool GetSubCharts(XPtr<XIterator>& out);
    virtual bool FindSubChart(int32_t id, XPtr<XChSubChart>& out);
    virtual bool GetMainSubChart(XPtr<XChSubChart>& out);
    virtual void RemoveExtraSubCharts() {}
    virtual void DissolvePositionGroups() {}
    virtual bool GetShownSubCharts(XPtr<XIterator>& out);
    virtual bool FindShownSubChart(int32_t id, XPtr<XChSubChart>& out);
    virtual bool GetFirstShownSubChart(XPtr<XChSubChart>& out);
    virtual int32_t GetRefGroup(XPtr<XChExpGroup>& out);
    virtual int32_t GetProfile(XPtr<XChProfile>& out);
    virtual int32_t GetReport(XPtr<XChReport>& out);
    virtual int32_t GetIndex(XPtr<XChIndex>& out);
    virtual int32_t GetSummary(XPtr<XChSummary>& out);
    virtual bool GetFreeDrawings(XPtr<XIterator>& out);
    virtual bool GetAnchoredDrawings(XPtr<XIterator>& out);
    virtual bool GetAuxLines(XPtr<XIterator>& out);
    virtual bool IsUnsplitOrSuspended() { return true; }
    virtual bool TakePendingFlag() { return false; }
    virtual void NotifyDrawingDefaults(int32_t /*drawingKind*/, int32_t /*code*/, void* /*data*/) {}
    virtual void NotifyAllDrawingDefaults(int32_t /*code*/, void* /*data*/) {}
    virtual void NotifyLevelZeroItems(int32_t /*code*/, void* /*data*/) {}
    virtual bool ApplyToLevelItems(int32_t /*level*/, int32_t /*fieldId*/, XProperty* /*property*/)
    {
        return false;
    }
    virtual bool ApplyToSubChartDesign(int32_t /*part*/, XProperty* /*property*/) { return false; }
    virtual bool ApplyToDrawingDefaults(int32_t /*drawingKind*/, XProperty* /*property*/)
    {
        return false;
    }
    virtual bool ApplyToAllDrawingDefaults(XProperty* /*property*/) { return false; }
    // Answers what the new drawing's set-up answered; -1 when no drawing was made.
    virtual int32_t CreateDrawing(const SDrawingRequest& /*request*/) { return -1; }
    virtual bool CreateHierarchyAuxLine(XPtr<XChAuxLine>& out);
    virtual void WalkPositions(PositionVisitor /*visitor*/, void* /*context*/,
                               bool /*onlyKinds2to4*/, bool /*skipState10*/)
    {
    }
    virtual int32_t GetMaxLevel() { return 0; }
    virtual void LinkPositionsByKeyField() {}
    virtual void RecalculateFormulas() {}
    // Answers the former span flag.
    virtual bool SetSpanSubCharts(bool /*on*/) { return false; }

    // As the project's copy and maintenance use the chart: the flag word, the ring bracket of a
    // copy and the chart's design.
    virtual uint32_t GetChartFlags() { return 0; }
    virtual void SetChartFlags(uint32_t /*flags*/) {}
    // Rings read from a file wait until the copy ends: opened when it begins, built when it
    // ends.
    virtual void OpenPendingReferences() {}
    virtual void ResolvePendingReferences() {}
    // Applies the chart's design to the chart from its root.
    virtual void ApplyDesignFromRoot() {}
    // The design item the chart keeps under the id of a sub-title of its sub-charts.
    virtual bool FindSubTitleItem(int32_t /*subTitleId*/, XPtr<CDataUnknown>* /*out*/)
    {
        return false;
    }

    // The root position of the chart's main sub-chart; null for none.
    virtual XChPosition* GetRootPosition() { return nullptr; }
    // The project-wide storage number the chart received when it was made.
    virtual int32_t GetStorageNumber() { return 0; }

    // The chart's visibility mode (its split state) and its setter; -1 when unknown.
    virtual int32_t GetVisibilityMode() { return -1; }
    virtual void SetVisibilityMode(int32_t /*mode*/) {}
    // The position after this one in its ring of the chart; null when it is in none.
    virtual XChPosition* FindRingSuccessor(XChPosition* /*position*/) { return nullptr; }

    // The pass through which the chart's filter group marks its boxes: the pass begins (the
    // chart's filter mode reset) and hands out the top box, false when there is none; each box
    // gets its marks (bits 0x10, 0x20, 0x40 of its state word); the end sets the filter mode
    // from the group's options.
    virtual bool BeginRefGroupPass(XPtr<XChPosition>& root);
    virtual void SetPositionMarks(XChPosition* /*position*/, uint32_t /*marks*/) {}
    virtual void EndRefGroupPass() {}

protected:
    ~XChart() override = default;
};

}  // namespace ywx
