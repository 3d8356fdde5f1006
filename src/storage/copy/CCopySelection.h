#pragma once

#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "expressions/IExprNode.h"
#include "storage/copy/CCopyStorage.h"

namespace ywx {

class XSelection;

// Copies the boxes, lines and objects selected in one chart into a new project, with just the
// context the new project needs to show them: the chart, the included sub-charts, the scenario
// and hierarchy, the shared styles, and the definitions and designs the objects use.
class CCopySelection : public CCopyStorage {
public:
    // included: sub-charts whose content comes along into the one target sub-chart, each with
    // the sub-charts below it (null: none).
    CCopySelection(CDataUnknown* source, XSelection& selection, XIterator* included);
    ~CCopySelection() override;

    // With a map, the stored expressions are re-read against the target and their field
    // references renumbered through it.
    void SetFieldDefMap(const expression::CFieldIdMap* map) { m_fieldDefMap = map; }

    void CopyObject(XObj* object) override;
    int32_t Finish(XPtr<CProject>* out) override;
    bool BeginObject(int32_t typeCode, int32_t id, bool nested) override;
    void PutProperty(int32_t propertyId, const void* value, int32_t extra) override;
    void EndObject(int32_t typeCode, int32_t id, bool nested) override;

private:
    void CopyBox(CDataUnknown& position);
    void CopyDrawing(CDataUnknown& drawing);
    void CopyFirstRelatedLabel(CDataUnknown& object);
    void Refuse(XObj* object);
    bool IsCopiedSubChart(CDataUnknown* subChart) const;
    void CountUp(int32_t typeCode);
    void CountDown(int32_t typeCode);
    bool BeginPosition(int32_t typeCode, int32_t id);
    void SetUpFirstBox(CDataUnknown& subChart);
    bool PutExpression(int32_t propertyId, const void* value, int32_t extra);
    void CopyLinesAndLabels();
    void CopyContext();

    const expression::CFieldIdMap* m_fieldDefMap = nullptr;
    XPtr<XSelection> m_selection;
    int32_t m_openContainers = 0;
    int32_t m_openSubCharts = 0;
    int32_t m_openPositions = 0;
    bool m_noPositionYet = true;
    bool m_skipProperties = false;
    bool m_editing = false;
    XPtr<CDataUnknown> m_root;
    XPtr<CDataUnknown> m_targetSubChart;
    std::vector<XPtr<CDataUnknown>> m_lines;
    // Drawings anchored to a box, in the order they came, with their box.
    std::vector<std::pair<XPtr<CDataUnknown>, XPtr<CDataUnknown>>> m_labels;
    std::unordered_set<CDataUnknown*> m_labelSet;
    std::unordered_set<CDataUnknown*> m_included;
    std::vector<XPtr<CDataUnknown>> m_includedOrder;
};

}  // namespace ywx
