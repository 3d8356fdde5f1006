#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "core/XPtr.h"

namespace ywx {

class XChPosition;

// The rows of the Tree panel's outline, held in flat arrays in display (pre-order) order: a row
// per box of kinds 2 to 4 and a "Co-Managers" group row where a manager has a co-box. Each row
// knows its parent, its level, its position and whether it is open; the children of a row are
// listed in one shared array. The subtree of a row is the run of rows from it to its end.
class CTreeRows {
public:
    static constexpr int32_t kNoRow = -1;

    // Reads the text of a position's value for a field; the rows then make line breaks spaces.
    using TextReader = std::function<QString(XChPosition* position, int32_t fieldId)>;

    struct SRow {
        int32_t parent = kNoRow;  // kNoRow for a top row
        int32_t indexInParent = 0;
        int32_t level = 0;
        int32_t depth = 0;                // rows above it: how far the outline indents it
        int32_t end = 0;                  // one past the last row of the subtree
        XChPosition* position = nullptr;  // null for a group row
        bool expanded = false;
        bool plain = false;  // a row of a derived tree: neither a box nor a group
    };

    CTreeRows() = default;

    void Clear();
    // Builds the rows under the top position with one text per field. A position reached twice
    // (a damaged chart that loops) gets no second row.
    void Build(XChPosition* top, const std::vector<int32_t>& fieldIds, const TextReader& reader);

    // Rows of a derived tree, appended in display (pre-order) order below an earlier row
    // (kNoRow: at the top) with one text per column; FinishRows completes them.
    void StartRows(int32_t columns);
    int32_t AppendRow(int32_t parent, std::vector<QString> texts);
    void FinishRows() { Finish(); }

    int32_t RowCount() const { return static_cast<int32_t>(m_rows.size()); }
    int32_t ColumnCount() const { return m_columns; }
    const SRow& Row(int32_t row) const { return m_rows[static_cast<size_t>(row)]; }
    bool IsGroupRow(int32_t row) const { return Row(row).position == nullptr && !Row(row).plain; }
    bool HasChildren(int32_t row) const { return ChildCount(row) > 0; }
    // The children of a row; kNoRow stands for the root, whose children are the top rows.
    int32_t ChildCount(int32_t row) const;
    int32_t Child(int32_t row, int32_t index) const;
    const QString& Text(int32_t row, int32_t column) const;
    // The row of a position id; kNoRow when none shows it.
    int32_t FindPositionRow(int32_t positionId) const;
    // The highest level of a position row; -1 without one.
    int32_t DeepestLevel() const { return m_deepestLevel; }

    // Opening and closing keep the count of shown rows per level, so the deepest shown level is
    // known without a walk.
    void SetExpanded(int32_t row, bool expanded);
    // Sets many rows at once; the counts are rebuilt once at the end (EndBulk).
    void SetExpandedQuiet(int32_t row, bool expanded)
    {
        m_rows[static_cast<size_t>(row)].expanded = expanded;
    }
    void RecountVisible();
    // The deepest level of a row shown through open ancestors (top rows always are); -1 when
    // there are no rows.
    int32_t DeepestVisibleLevel() const { return m_deepestVisible; }
    // Opens the rows of the subtree of row (children before their parent) whose level is below
    // chosenLevel, and every group row; closes the others. Counts are not kept: RecountVisible.
    void ApplyLevelQuiet(int32_t row, int32_t chosenLevel);
    // Whether the row is shown: every ancestor open.
    bool IsVisible(int32_t row) const;
    // The rows shown, in display order.
    std::vector<int32_t> VisibleRows() const;

private:
    int32_t AddRow(XChPosition* position, int32_t parent);
    void Finish();
    void CountSubtree(int32_t row, int32_t sign);

    std::vector<SRow> m_rows;
    // The rows' positions stay alive as long as the rows, whatever happens to their chart.
    std::vector<XPtr<XChPosition>> m_holds;
    std::vector<QString> m_texts;  // rows x columns
    int32_t m_columns = 0;
    std::vector<int32_t> m_childStart;  // per row, into m_children; one extra at the end
    std::vector<int32_t> m_children;
    std::vector<int32_t> m_topRows;
    std::unordered_map<int32_t, int32_t> m_positionRows;
    int32_t m_deepestLevel = -1;
    std::vector<int32_t> m_visiblePerLevel;
    int32_t m_deepestVisible = -1;
};

}  // namespace ywx
