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

protected:
    ~XChart() override = default;
};

}  // namespace ywx
