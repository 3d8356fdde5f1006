#pragma once

#include <map>
#include <set>
#include <vector>

#include "undo/CDataHolded.h"

namespace ywx {

// Property ids of the chart cache.
enum EChartCacheProperty : int32_t {
    kChartCacheOrder = 20,  // a chart's storage number: the chart moves to the end
    kChartCacheLink = 38,   // linked person's id high, target person's id low
};

// The charts of a scenario in their order, and the links between its persons shown nowhere.
// Links are kept by person id, so that a removed person leaves no pointer behind; a reverse
// index answers who points at a person without a walk over every link.
class CChartCache final : public CDataHolded {
public:
    explicit CChartCache(CDataUnknown* scenario) : CDataHolded(scenario, kTypeNone) {}

    int32_t GetTypeCode() override { return kTypeChartCache; }
    int32_t SetPropertyById(int32_t propertyId, const void* value, int32_t extra) override;
    void WriteProperties(XAction& action) override;
    bool HasName() override { return false; }
    void GetDisplayName(QString& out) override { out = QStringLiteral("--ChartCache--"); }

    // The chart list (chart issue: a chart joins its scenario's list when it attaches).
    void AddChart(CDataUnknown* chart);
    void RemoveChart(CDataUnknown* chart);
    // Takes the chart out of the list and puts it before next (at the end when next is not
    // listed); answers the chart that preceded it, or null.
    CDataUnknown* MoveChart(CDataUnknown* chart, CDataUnknown* next);
    const std::vector<XPtr<CDataUnknown>>& Charts() const { return m_charts; }

    // -1 when the person has no target.
    int32_t GetLinkTarget(int32_t personId) const;
    // The persons whose target is the person, in ascending id.
    std::vector<int32_t> GetLinkedPersons(int32_t personId) const;
    void EraseLink(int32_t personId);
    bool IsEmpty() const { return m_charts.empty() && m_links.empty(); }

private:
    ~CChartCache() override = default;

    void SetLink(int32_t linked, int32_t target);
    void EraseLinkEntry(int32_t linked);

    std::vector<XPtr<CDataUnknown>> m_charts;
    std::map<int32_t, int32_t> m_links;
    std::map<int32_t, std::set<int32_t>> m_sources;
};

}  // namespace ywx
