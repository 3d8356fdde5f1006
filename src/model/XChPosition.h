#pragma once

#include <cstdint>

#include "core/XIterator.h"
#include "core/XObj.h"
#include "core/XPtr.h"

namespace ywx {

class CDataUnknown;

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

    // Declared ahead for the field value; implemented by its owner.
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

    // Declared ahead for the chart; implemented by its owner.
    // The state word; effective answers the bits as the box shows them.
    virtual uint32_t GetState(bool /*effective*/) { return 0; }
    // The listed children in order.
    virtual void GetChildren(XPtr<XIterator>& out) { out.ResetObjectPtr(); }
    // The other position of the same record in the same chart.
    virtual bool GetTwin(XPtr<XChPosition>& out)
    {
        out.ResetObjectPtr();
        return false;
    }

protected:
    ~XChPosition() override = default;
};

}  // namespace ywx
