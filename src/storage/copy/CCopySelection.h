#pragma once

#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "expressions/IExprNode.h"
#include "storage/copy/CCopyStorage.h"

namespace ywx {

class CPosition;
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
    // One box of the selection copy's writing pass.
    struct SBoxFrame {
        CDataUnknown* source = nullptr;
        // Written into the copy of its partner: ends without tidying.
        bool mapped = false;
        // A group: ends without tidying, then the target it was begun from is current again.
        bool group = false;
        // The box passed over with everything in it.
        bool skipped = false;
        // The target the box was begun into, and the one to make current again after a group.
        XPtr<CDataUnknown> target;
        XPtr<CDataUnknown> restore;
    };

    void CopyBox(CDataUnknown& position);
    void CopyDrawing(CDataUnknown& drawing);
    void CopyFirstRelatedLabel(CDataUnknown& object);
    void Refuse(XObj* object);
    bool IsCopiedSubChart(CDataUnknown* subChart) const;
    void CountUp(int32_t typeCode);
    void CountDown(int32_t typeCode);
    void SetUpFirstBox(CDataUnknown& subChart);
    bool PutExpression(int32_t propertyId, const void* value, int32_t extra);
    void CopyLinesAndLabels();
    void CopyContext();
    void BringTargetSubChartUpToDate();
    // The writing pass's regrouping of boxes: where a box begins, and the tidying of its
    // groups when it ends.
    SBoxFrame BeginBox(CDataUnknown& source, CDataUnknown& current, int32_t id);
    void PlaceCoBox(CPosition& source, CPosition& box);
    bool PlaceGroup(CPosition& source, CPosition& box, SBoxFrame& frame);
    void PlaceMember(CPosition& source, CPosition& box);
    // A new empty group below the box, made the current target in place of the enclosing one.
    CPosition* InsertGroup(CPosition& box, bool inserted);
    // The box takes the arrangement of the source box's owner.
    static void SetArrangementOf(CPosition& box, CPosition& source);
    void TidyGroups(CDataUnknown* current);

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
    // Boxes that stand for a split box on its sub-chart: their content goes into the copy of
    // the box they stand for, once that is written (null until then).
    std::unordered_map<CDataUnknown*, XPtr<CDataUnknown>> m_positionMap;
    // The boxes of the writing pass, innermost last.
    std::vector<SBoxFrame> m_boxFrames;
    // Groups the copy inserted where the source has no box: the end of the enclosing box
    // tidies the box that holds them.
    std::unordered_set<CDataUnknown*> m_insertedGroups;
};

}  // namespace ywx
