#pragma once

#include <cstdint>

#include "core/XPtr.h"

namespace ywx {

class CDataUnknown;
class XChPosition;

// A chart, as the project's copy repairs and maintenance actions use it.
class XChart : public virtual XObj {
public:
    // Bits of the chart's flag word.
    static constexpr uint32_t kFlagDesignGuard = 0x2;
    static constexpr uint32_t kFlagDesignsApplied = 0x8000;

    virtual uint32_t GetChartFlags() { return 0; }
    virtual void SetChartFlags(uint32_t /*flags*/) {}
    // References that a copy leaves pending: opened when the copy begins, looked up and linked
    // when it ends.
    virtual void OpenPendingReferences() {}
    virtual void ResolvePendingReferences() {}
    // Applies the chart's design to the chart from its root.
    virtual void ApplyDesignFromRoot() {}
    // The design item the chart keeps under the id of a sub-title of its sub-charts.
    virtual bool FindSubTitleItem(int32_t /*subTitleId*/, XPtr<CDataUnknown>* /*out*/)
    {
        return false;
    }

    // The root position of the chart's top sub-chart; null for none.
    virtual XChPosition* GetRootPosition() { return nullptr; }
    // The project-wide storage number the chart received when it was made.
    virtual int32_t GetStorageNumber() { return 0; }

    // Declared ahead for the position entity; implemented by its owner.
    // Whether the chart counts all boxes: recording is suspended or the split state is below 2.
    virtual bool IsUnsplitOrSuspended() { return false; }
    // The chart's split state (its visibility mode) and its setter; -1 when unknown.
    virtual int32_t GetSplitState() { return -1; }
    virtual void SetSplitState(int32_t /*state*/) {}
    // Answers the span bit (0x2) and sets it to on.
    virtual bool SetSpanSubCharts(bool /*on*/) { return false; }
    virtual bool FindShownSubChart(int32_t /*id*/, XPtr<XObj>* out)
    {
        if (out) {
            out->ResetObjectPtr();
        }
        return false;
    }
    virtual bool FindSubChart(int32_t /*id*/, XPtr<XObj>* out)
    {
        if (out) {
            out->ResetObjectPtr();
        }
        return false;
    }
    // The position after this one in its ring of the chart; null when it is in none.
    virtual XChPosition* FindRingSuccessor(XChPosition* /*position*/) { return nullptr; }
    // The restriction set and its id; -1 and an empty out pointer when there is none.
    virtual int32_t GetClamping(XPtr<XObj>* out)
    {
        if (out) {
            out->ResetObjectPtr();
        }
        return -1;
    }

protected:
    ~XChart() override = default;
};

}  // namespace ywx
