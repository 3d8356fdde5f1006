#pragma once

#include "storage/copy/CCopyStorage.h"

namespace ywx {

// Copies one chart into a new project with its hierarchy, its scenario, every clamping of the
// project and the project's default tables. Scenarios and hierarchies come along without what
// lies behind them, except what the chart itself reaches; the definitions a save lists are
// copied whole.
class CCopyChart : public CCopyStorage {
public:
    explicit CCopyChart(CDataUnknown* source);
    ~CCopyChart() override;

    void CopyObject(XObj* object) override;
    bool BeginObject(int32_t typeCode, int32_t id, bool nested) override;
    void PutProperty(int32_t propertyId, const void* value, int32_t extra) override;
    void EndObject(int32_t typeCode, int32_t id, bool nested) override;

private:
    void CopyChartContext(CDataUnknown& chart);

    int32_t m_openContainers = 0;
    bool m_editing = false;
};

}  // namespace ywx
