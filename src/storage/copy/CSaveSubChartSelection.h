#pragma once

#include <vector>

#include "core/XPtr.h"
#include "storage/SaveServices.h"

namespace ywx {

class XSaveChoice;

// A sub-chart that a save writes, seen as a selection: its boxes, then the drawings on it, then
// its auxiliary lines. Drawings keep the flags and the rectangle their own style gives them.
class CSaveSubChartSelection final : public CObj, public XSelection {
public:
    explicit CSaveSubChartSelection(XSaveChoice& choice);

    XObj* GetRootSubChart() override { return m_subChart.Get(); }
    void GetSelectedObjects(XPtr<XIterator>& out) override;
    int32_t GetDrawingFlags(XObj* object, bool isLabel) override;
    void GetDrawingRect(SDrawingRect& out, XObj* object, bool isLabel) override;
    bool CanCopy(XObj* /*object*/) override { return true; }

    static XPtr<XSelection> Make(XSaveChoice& choice);

private:
    std::vector<XPtr<XObj>> m_items;
    XPtr<XObj> m_subChart;
    XPtr<XSaveChoice> m_choice;
};

}  // namespace ywx
