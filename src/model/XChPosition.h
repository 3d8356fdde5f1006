#pragma once

#include <cstdint>

#include "core/XIterator.h"
#include "core/XObj.h"
#include "core/XPtr.h"

namespace ywxl6 {
class ILSBoxLayout;
}

namespace ywx {

class CBoxStyle;
class CBranchLayout;
class CDataUnknown;
class CL6PosStyle;
class CLineStyle;
class CPosLayout;
class CShadowStyle;
class CSpacingStyle;
class XChConnector;
class XChField;
class XChHierarchy;
class XChRecord;
class XChScenario;
class XChart;

// Kinds of positions as the backbone reads them.
enum EPositionKind : int32_t {
    kPositionKindGroupRecord = 1,  // the position of a group record
    kPositionKindAssistant = 2,    // never among the backbone downs
    kPositionKindGrouping = 6,     // a grouping position, whose children are its members
};

// What the hierarchy, its records and the field values need of a position (a box of a chart).
// Positions hand out plain pointers that stay valid while their chart lives.
class XChPosition : public virtual XObj {
public:
    virtual int32_t GetKind() { return 0; }
    // The record the position stands for; null for none.
    virtual CDataUnknown* GetRecordObject() { return nullptr; }
    virtual CDataUnknown* GetChartObject() { return nullptr; }
    virtual CDataUnknown* GetSubChartObject() { return nullptr; }
    // Drops the cached content and layout of the box.
    virtual void ResetCachedLayout() {}
    virtual XChPosition* GetParentPosition() { return nullptr; }
    // The number of children; memberCount receives the members of the group position.
    virtual int32_t GetChildCount(int32_t& /*memberCount*/) { return 0; }
    // The child at the index and its kind; null past the end.
    virtual XChPosition* GetChildKind(int32_t /*index*/, int32_t& /*kind*/) { return nullptr; }
    // The member at the index of the position's group; null past the end.
    virtual XChPosition* GetGroupMember(int32_t /*index*/) { return nullptr; }
    // The nearest ancestor of kind 1 to 4 and its kind; null for none.
    virtual XChPosition* GetBackboneAncestor(int32_t& /*kind*/) { return nullptr; }
    // The position of the same record in the chart; null for none.
    virtual XChPosition* GetTwinInChart(CDataUnknown* /*chart*/) { return nullptr; }
    // The box that shows the position: itself, or the multi-record box hosting it.
    virtual XChPosition* GetDisplayedForm() { return nullptr; }

    // As the project's copy repairs use it.
    // Kind of a position that only groups records.
    static constexpr int32_t kKindRecordGroup = 6;
    // Bits of the position's state word.
    static constexpr uint32_t kStateMultiRecord = 0x8;
    static constexpr uint32_t kStateSecondSide = 0x400000;
    // Sides of a position's box layout.
    static constexpr int32_t kSideFirst = 1;
    static constexpr int32_t kSideSecond = 2;

    virtual int32_t GetKindCode() { return 0; }
    virtual uint32_t GetStateWord(int32_t /*which*/) { return 0; }
    // The records of the position, its own current record among them.
    virtual void GetRecords(XPtr<XIterator>& out) { out.ResetObjectPtr(); }
    virtual bool GetCurrentRecord(XPtr<XObj>* /*out*/) { return false; }
    virtual void RebuildMultiRecordArrangement() {}
    virtual void RebuildSingleRecordArrangement() {}
    // Renews the position's box layout for a side: the layout root of its layout style is
    // copied, refreshed from the position's box style and applied again.
    virtual void RenewBoxLayout(int32_t /*side*/) {}

    // The position entity's own operations. Out arguments are optional: without one an
    // operation only answers whether the object exists; failures clear the out pointer and
    // answer false, or -1 for numbers.
    virtual int32_t GetId() { return -1; }
    // Style records of the kinds 16, 17, 18, 0, 1, 51: the fields named by the record's mask
    // (0 for all) are filled; false with mask 0 when the position has no such style.
    virtual bool GetBranchStyle(CBranchLayout& /*style*/, bool /*clamped*/) { return false; }
    virtual bool GetBranchSpacing(CSpacingStyle& /*style*/, bool /*clamped*/) { return false; }
    virtual bool GetPositionLayout(CPosLayout& /*style*/, bool /*clamped*/) { return false; }
    virtual bool GetBoxStyle(CBoxStyle& /*style*/, bool /*clamped*/) { return false; }
    virtual bool GetBoxShadow(CShadowStyle& /*style*/, bool /*clamped*/) { return false; }
    virtual bool GetClampedLineStyle(CLineStyle& /*style*/) { return false; }
    virtual bool GetL6PositionStyle(CL6PosStyle& /*style*/, bool /*clamped*/) { return false; }
    // The instance of the project's default box content layout that the box shows.
    virtual bool GetBoxLayout(XPtr<ywxl6::ILSBoxLayout>* out, bool clamped);
    virtual int32_t GetLinkKind() { return -1; }
    // The state word as reported for the position's link kind; effective applies the
    // position-layout style.
    // Sets or clears bits of the stored state word directly, without recording: the chart's
    // ring passes keep ring membership in the words of the positions and their twins.
    virtual void SetStoredStateBits(uint32_t /*mask*/, bool /*on*/) {}
    virtual uint32_t GetState(bool /*effective*/) { return 0; }
    virtual bool IsBranchOnSubChart() { return false; }
    virtual int32_t GetCombineNumber() { return -1; }
    virtual bool IsCombineMaster() { return false; }
    virtual XChPosition* GetCombineMaster() { return nullptr; }
    virtual bool GetHierarchy(XPtr<XChHierarchy>* out);
    virtual bool GetSubChart(XPtr<XObj>* out) { return Fail(out); }
    virtual bool GetScenario(XPtr<XChScenario>* out);
    virtual bool GetChart(XPtr<XChart>* out);
    virtual bool GetTwin(XPtr<XChPosition>* out) { return Fail(out); }
    virtual bool GetBranchSubChart(XPtr<XObj>* subChart, XPtr<XChPosition>* root)
    {
        Fail(subChart);
        return Fail(root);
    }
    virtual bool CanBreakIntoSubChart(bool /*quick*/) { return false; }
    // The successor of the box in its ring of the chart, and that successor's twin.
    virtual bool GetRingNext(XPtr<XChPosition>* next, XPtr<XChPosition>* twin)
    {
        Fail(twin);
        return Fail(next);
    }
    virtual bool GetRecord(XPtr<XChRecord>* out);
    virtual void GetConnectors(XPtr<XIterator>& out) { out.ResetObjectPtr(); }
    virtual bool FindConnector(int32_t id, XPtr<XChConnector>* out);
    virtual void GetFieldFormats(XPtr<XIterator>& out) { out.ResetObjectPtr(); }
    virtual bool FindFieldFormat(int32_t id, XPtr<XChField>* out);
    virtual void GetDrawings(XPtr<XIterator>& out) { out.ResetObjectPtr(); }
    virtual int32_t GetGroupIndex() { return -1; }
    virtual int32_t GetGroupSlot() { return -1; }
    virtual bool CanEditStructure() { return false; }
    virtual bool CanCreateRelative(uint32_t /*kind*/) { return false; }
    // The children as the layout places them.
    virtual void GetLayoutChildren(XPtr<XIterator>& out) { out.ResetObjectPtr(); }
    // The other members of the combined box this position heads, and their count.
    virtual int32_t GetCombinedPartners(XPtr<XIterator>* out)
    {
        Fail(out);
        return 0;
    }
    // The index-th listed child and its link kind; -1 when there is none.
    virtual int32_t GetChild(int32_t /*index*/, XPtr<XChPosition>* out)
    {
        Fail(out);
        return -1;
    }
    virtual bool GetAssistantGroup(XPtr<XChPosition>* out) { return Fail(out); }
    virtual int32_t GetAssistant(int32_t /*index*/, XPtr<XChPosition>* out)
    {
        Fail(out);
        return -1;
    }
    // The owner position and its link kind; -1 for none.
    virtual int32_t GetParent(XPtr<XChPosition>* out)
    {
        Fail(out);
        return -1;
    }
    virtual void GetChildren(XPtr<XIterator>& out) { out.ResetObjectPtr(); }
    // The nearest ancestor of link kind 1 to 4 and its kind; -1 for none.
    virtual int32_t GetManager(XPtr<XChPosition>* out)
    {
        Fail(out);
        return -1;
    }
    virtual bool GetOwnerCoBox(XPtr<XChPosition>* out) { return Fail(out); }
    // The same listings with the chart's split state at 0 for the call.
    virtual int32_t GetChildCountUnsplit(int32_t& /*assistants*/) { return 0; }
    virtual int32_t GetChildUnsplit(int32_t /*index*/, XPtr<XChPosition>* out)
    {
        Fail(out);
        return -1;
    }
    virtual bool GetAssistantGroupUnsplit(XPtr<XChPosition>* out) { return Fail(out); }
    virtual int32_t GetAssistantUnsplit(int32_t /*index*/, XPtr<XChPosition>* out)
    {
        Fail(out);
        return -1;
    }
    virtual int32_t GetParentUnsplit(XPtr<XChPosition>* out)
    {
        Fail(out);
        return -1;
    }
    virtual void GetChildrenUnsplit(XPtr<XIterator>& out) { out.ResetObjectPtr(); }
    virtual int32_t GetManagerUnsplit(XPtr<XChPosition>* out)
    {
        Fail(out);
        return -1;
    }
    virtual bool GetOwnerCoBoxUnsplit(XPtr<XChPosition>* out) { return Fail(out); }
    // Structure edits through the hierarchy: a relative of kind 0 (after), 1 (before), 2
    // (subordinate), 3 (group member) or 4 (manager); the sub-chart that continues the
    // branch; the assistants group; a subordinate with a given record id.
    virtual bool CreateRelative(int32_t /*kind*/, XPtr<XChPosition>* out) { return Fail(out); }
    virtual bool CreateSubChart(XPtr<XObj>* out, bool /*flag*/) { return Fail(out); }
    virtual bool GetOrCreateAssistantGroup(XPtr<XChPosition>* out, bool /*existing*/)
    {
        return Fail(out);
    }
    virtual bool InsertSubordinate(XPtr<XChPosition>* out, int32_t /*id*/, bool /*place*/)
    {
        return Fail(out);
    }
    virtual bool PlaceInHierarchy(bool /*noChart*/) { return false; }
    virtual bool GetBranchSubChartOfCoManaged(XPtr<XObj>* subChart, XPtr<XChPosition>* position)
    {
        Fail(subChart);
        return Fail(position);
    }
    virtual bool GetBranchSubChartSpanning(XPtr<XObj>* subChart, XPtr<XChPosition>* root)
    {
        Fail(subChart);
        return Fail(root);
    }
    // The other position of the same record in the same chart, as the chart asks for it.
    virtual bool GetTwin(XPtr<XChPosition>& out) { return GetTwin(&out); }
    // The other position of the same record in the same chart, from either side of the pair;
    // null for none. The chart's ring passes keep the marks of both boxes in step.
    virtual XChPosition* GetTwinLink() { return nullptr; }

    // The position's own value object for a field id; false without one.
    virtual bool FindValue(int32_t /*fieldId*/, XPtr<XObj>& out)
    {
        out.ResetObjectPtr();
        return false;
    }
    // The position linked to this one; false without one.
    virtual bool GetLinkedPosition(int32_t /*flag*/, XPtr<XObj>& out)
    {
        out.ResetObjectPtr();
        return false;
    }

protected:
    ~XChPosition() override = default;

    template <class T>
    static bool Fail(XPtr<T>* out)
    {
        if (out) {
            out->ResetObjectPtr();
        }
        return false;
    }
};

}  // namespace ywx
