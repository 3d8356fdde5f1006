#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "scene/LayoutBranchCandidate.h"

namespace ywx {

class CChartStyle;
class CQVChart;
class CQVGroupBox;

// The automatic-arrangement setting of the chart style: the low four bits are the mode, and a
// flag asks for the balanced order of children.
enum EAutoArrangeSetting : int {
    kAutoArrangeModeMask = 0xF,
    kAutoArrangeFitToPaper = 4,
    kAutoArrangeBalancedOrder = 0x20,
};

// What the fixed per-box rule reads. Levels count from 1 (the top box); a caller that lays out
// a branch takes its offset off both level and levels first. The level statistics are 0 when
// the level lies outside them.
struct ArrangementRuleInput {
    int mode = 0;         // 0 to 3 pick a rule; any other keeps the code
    int level = 0;        // the box's level
    int levels = 0;       // the number of levels of the chart
    int count = 0;        // the box's regular children
    int maxChildren = 0;  // the most children of any box of the level
    int leaves = 0;       // the childless boxes one level below
    bool multiRecord = false;
    int code = 0;  // the code the box has now
};

// The arrangement code that the fixed rule of the mode gives a box. The layout's automatic
// modes and the stored automatic arrangement both decide by it.
int ArrangementRuleCode(const ArrangementRuleInput& input);

// The per-box rule of the modes other than 4: sets the box's arrangement code in the model
// and, when the setting asks for it, puts the box's children in balanced order (both undoable).
void ApplyArrangementRule(CQVGroupBox* box, const CChartStyle& style);

// Both branch-size counters to 0.
void ResetBranchSize(CQVGroupBox* box);

// The branches of one level of the chart for fitting its shape to the paper. The totals of the
// level are kept in a tree over the entries, so that a change of one entry's columns costs
// O(log entries) to bring them up to date rather than measuring every entry again.
class ChartLayoutInfo {
public:
    ChartLayoutInfo(CQVChart* chart, int level);
    virtual ~ChartLayoutInfo();
    ChartLayoutInfo(const ChartLayoutInfo&) = delete;
    ChartLayoutInfo& operator=(const ChartLayoutInfo&) = delete;

    CQVChart* GetChart() const { return m_chart; }
    int GetLevel() const { return m_level; }
    void AddEntry(const LayoutBranchCandidate& entry);
    const std::vector<LayoutBranchCandidate>& GetEntries() const { return m_entries; }

    // The level's width and height in box units and the entry to adjust next: the first of the
    // widest (level 1) or tallest (other levels) entries that are no assistant group; null when
    // there is none.
    LayoutBranchCandidate* Evaluate(int& width, int& height);
    // Changes an entry's columns; the next Evaluate sees the change.
    void SetColumns(LayoutBranchCandidate* entry, int columns);

private:
    // What one entry or a run of entries does to the running totals: each of width and height
    // goes x -> max(x + add, floor); runs compose.
    struct SNode {
        int64_t widthAdd = 0;
        int64_t widthFloor = 0;
        int64_t heightAdd = 0;
        int64_t heightFloor = 0;
        int64_t key = -1;  // the best key of the run; -1 when it holds no candidate
        size_t best = 0;   // the first entry with that key
    };
    static SNode Combine(const SNode& left, const SNode& right);
    SNode LeafOf(size_t index) const;
    void Build();
    void Update(size_t index);

    CQVChart* m_chart;
    int m_level;
    std::vector<LayoutBranchCandidate> m_entries;
    std::vector<SNode> m_tree;
    size_t m_leaves = 0;
    bool m_built = false;
};

// Fits one level's columns: narrows the top level while it is too wide for its height (side by
// side, then four, two and one column), or deepens the columns of a lower level while it is too
// tall for its width (one, two, then four columns), one candidate at a time.
void FitLevelColumns(ChartLayoutInfo& info);

// Adds the entries of one box to the level's collection: an entry for each of its group
// children, and one for the box itself unless a group child that is no assistants' group
// stands for it.
void CollectLevelEntries(CQVGroupBox* box, ChartLayoutInfo& info);

}  // namespace ywx
