/*
 * Turns a chart's positions, or rows appended by hand, into an outline stored as one vector in
 * pre-order, where the subtree of a row is the range from the row up to its end. Build walks the
 * positions and finishes the outline itself; the manual way is StartRows, then AppendRow for each
 * row, then Finish. Finish derives child lists, depths and subtree ends, on which the lookups and
 * the visibility walks depend. Opening and closing rows then keeps a count of visible rows per
 * level, from which the deepest visible level follows.
 */
#include "panels/tree/CTreeRows.h"

#include <algorithm>
#include <unordered_set>

#include "core/XPtr.h"
#include "model/PositionCodes.h"
#include "model/PositionLevel.h"
#include "model/XChPosition.h"

namespace ywx {

namespace {

// Where the walk of one position stands.
enum EStage : int32_t {
    // A position goes from start to assistants, then either through its subordinates or, when it
    // has a co-box, through the co-managed ones and the co-box, and then to done.
    kStageStart,
    kStageAssistants,
    kStageSubordinates,
    kStageCoManaged,
    kStageCoBox,
    kStageDone,
};

// Stands in for one recursive call of the walk: it remembers how far a position has got while the
// positions below it are handled by frames above it on the stack.
struct SFrame {
    XPtr<XChPosition> position;
    int32_t parentRow = CTreeRows::kNoRow;
    // Stays kNoRow when the position shows no row; its boxes then go under parentRow.
    int32_t own = CTreeRows::kNoRow;
    int32_t stage = kStageStart;
    // The next assistant or subordinate to visit; it starts again at 0 when the assistants are
    // through.
    int32_t index = 0;
    int32_t assistants = 0;
    std::vector<std::pair<XPtr<XChPosition>, int32_t>> subordinates;  // with their kinds
    // An index into subordinates, not the child number in the chart, since null children are
    // dropped from that list.
    int32_t firstCoBox = -1;
    int32_t group = CTreeRows::kNoRow;
    // Where the co-box's boxes go: the row of the last co-managed subordinate.
    int32_t anchor = CTreeRows::kNoRow;
    bool wantsResult = false;  // the frame's result becomes its caller's anchor
};

QString WithoutLineBreaks(QString text)
{
    // The pair goes first, so that a Windows line break becomes one space and not two.
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

// Text returns a reference, so the empty answer needs an object that outlives the call.
const QString& EmptyText()
{
    static const QString empty;
    return empty;
}

}  // namespace

void CTreeRows::Clear()
{
    m_rows.clear();
    m_holds.clear();
    m_texts.clear();
    m_columns = 0;
    m_childStart.clear();
    m_children.clear();
    m_topRows.clear();
    m_positionRows.clear();
    m_deepestLevel = -1;
    m_visiblePerLevel.clear();
    m_deepestVisible = -1;
}

// Level counts boxes only, while depth, set in Finish, counts group rows too. Below a box of level
// 2 a group row gets level 3, and the boxes under that group row get level 3 as well.
int32_t CTreeRows::AddRow(XChPosition* position, int32_t parent)
{
    SRow row;
    row.parent = parent;
    row.position = position;
    if (parent != kNoRow) {
        const SRow& above = m_rows[static_cast<size_t>(parent)];
        // The boxes under a group row stand beside it, not below it.
        row.level = above.position ? above.level + 1 : above.level;
    }
    const auto index = static_cast<int32_t>(m_rows.size());
    m_rows.push_back(row);
    // Texts lie row after row with m_columns slots each, so the column count must be set before
    // the first row is added.
    m_texts.resize(m_texts.size() + static_cast<size_t>(m_columns));
    if (position) {
        m_holds.emplace_back(position);
        m_deepestLevel = std::max(m_deepestLevel, row.level);
        // If an id comes twice, the later row is the one found.
        m_positionRows[position->GetId()] = index;
    }
    return index;
}

void CTreeRows::StartRows(int32_t columns)
{
    Clear();
    m_columns = std::max(columns, 0);
}

// Rows must come in pre-order, each parent before its children and each subtree complete before
// the next begins. An unknown parent makes a top row; surplus texts are dropped and missing ones
// stay empty. With 3 columns, row 2 and column 1 use slot 7.
int32_t CTreeRows::AppendRow(int32_t parent, std::vector<QString> texts)
{
    if (parent < kNoRow || parent >= RowCount()) {
        parent = kNoRow;
    }
    const int32_t row = AddRow(nullptr, parent);
    m_rows[static_cast<size_t>(row)].plain = true;
    for (int32_t c = 0; c < m_columns && c < static_cast<int32_t>(texts.size()); ++c) {
        m_texts[static_cast<size_t>(row) * static_cast<size_t>(m_columns) +
                static_cast<size_t>(c)] =
            WithoutLineBreaks(std::move(texts[static_cast<size_t>(c)]));
    }
    return row;
}

// The walk keeps its own stack instead of recursing, so a very long chain of positions can't
// exhaust the call stack. Each turn of the loop advances the topmost frame by one step.
void CTreeRows::Build(XChPosition* top, const std::vector<int32_t>& fieldIds,
                      const TextReader& reader)
{
    Clear();
    m_columns = static_cast<int32_t>(fieldIds.size());
    if (!top) {
        Finish();
        return;
    }
    // Each position is visited once, which also ends the walk if the links form a circle; a
    // repeated position adds nothing where it turns up again.
    std::unordered_set<XChPosition*> seen;
    std::vector<SFrame> stack;
    int32_t lastResult = kNoRow;
    auto push = [&](XPtr<XChPosition> position, int32_t parentRow, bool wantsResult) {
        if (!position || !seen.insert(position.Get()).second) {
            // A skipped position never gets a frame that could report back, so the caller's anchor
            // is set here to the row it would have hung under.
            if (wantsResult) {
                stack.back().anchor = parentRow;
            }
            return;
        }
        SFrame frame;
        frame.position = std::move(position);
        frame.parentRow = parentRow;
        frame.wantsResult = wantsResult;
        stack.push_back(std::move(frame));
    };
    // The top has no caller, so it must not ask for a result: the stack is still empty here.
    push(XPtr<XChPosition>(top), kNoRow, false);
    while (!stack.empty()) {
        // A push can move the stack's storage and leave this reference dangling, so each case
        // updates its stage and index before pushing and doesn't touch the frame afterwards.
        SFrame& frame = stack.back();
        XChPosition* position = frame.position.Get();
        // A position without a row of its own passes its boxes on to the row above it.
        const int32_t target = frame.own != kNoRow ? frame.own : frame.parentRow;
        switch (frame.stage) {
            case kStageStart: {
                // Without a column there is nothing to show a row in.
                if (IsKindCode2To4(position) && m_columns > 0) {
                    frame.own = AddRow(position, frame.parentRow);
                    for (int32_t c = 0; c < m_columns; ++c) {
                        m_texts[static_cast<size_t>(frame.own) * static_cast<size_t>(m_columns) +
                                static_cast<size_t>(c)] =
                            reader ? WithoutLineBreaks(
                                         reader(position, fieldIds[static_cast<size_t>(c)]))
                                   : QString();
                    }
                }
                // The children are read once into the frame, so the later stages work on a fixed
                // list; negative counts are taken as 0.
                int32_t assistants = 0;
                const int32_t count = std::max(position->GetChildCount(assistants), 0);
                frame.assistants = std::max(assistants, 0);
                frame.subordinates.reserve(static_cast<size_t>(count));
                for (int32_t j = 0; j < count; ++j) {
                    XPtr<XChPosition> child;
                    const int32_t kind = position->GetChild(j, &child);
                    if (!child) {
                        continue;
                    }
                    // With a null child, a plain one and then a co-box, this gives 1, the co-box's
                    // place in the shortened list.
                    if (kind == kLinkCoBox && frame.firstCoBox < 0) {
                        frame.firstCoBox = static_cast<int32_t>(frame.subordinates.size());
                    }
                    frame.subordinates.emplace_back(std::move(child), kind);
                }
                frame.stage = kStageAssistants;
                frame.index = 0;
                break;
            }
            // Assistants come before subordinates and before the group row, which is added only
            // after their subtrees are complete, as pre-order demands.
            case kStageAssistants:
                if (frame.index < frame.assistants) {
                    XPtr<XChPosition> assistant;
                    position->GetAssistant(frame.index++, &assistant);
                    push(std::move(assistant), target, false);
                    break;
                }
                frame.index = 0;
                if (frame.firstCoBox < 0) {
                    frame.stage = kStageSubordinates;
                    break;
                }
                frame.group = AddRow(nullptr, target);
                // If there is no co-managed subordinate, the co-box's boxes hang under the
                // manager's row.
                frame.anchor = target;
                frame.stage = kStageCoManaged;
                break;
            case kStageSubordinates:
                if (frame.index < static_cast<int32_t>(frame.subordinates.size())) {
                    auto& [child, kind] = frame.subordinates[static_cast<size_t>(frame.index++)];
                    push(child, target, false);
                    break;
                }
                frame.stage = kStageDone;
                break;
            case kStageCoManaged:
                // Every subordinate but the co-boxes goes under the group row, in order.
                if (frame.index < static_cast<int32_t>(frame.subordinates.size())) {
                    auto& [child, kind] = frame.subordinates[static_cast<size_t>(frame.index++)];
                    if (kind != kLinkCoBox) {
                        // Each finished subordinate overwrites the anchor, so the last one wins:
                        // with group row 4 and childless co-managed rows 5 and 6, the co-box's
                        // boxes go under row 6.
                        push(child, frame.group, true);
                    }
                    break;
                }
                frame.stage = kStageCoBox;
                break;
            case kStageCoBox: {
                // The first co-box shows no row; its boxes hang under the last co-managed row.
                // Later co-boxes and their boxes are not shown.
                frame.stage = kStageDone;
                XPtr<XChPosition> coBox =
                    frame.subordinates[static_cast<size_t>(frame.firstCoBox)].first;
                push(std::move(coBox), frame.anchor, false);
                break;
            }
            default: {
                lastResult = target;
                // Read before the pop destroys the frame.
                const bool wantsResult = frame.wantsResult;
                stack.pop_back();
                if (wantsResult && !stack.empty()) {
                    stack.back().anchor = lastResult;
                }
                break;
            }
        }
    }
    Finish();
}

// Runs once after the rows are complete; m_topRows is only appended to here and emptied in Clear.
// The child lists share one array: with parents none, 0, 1 and 0 for rows 0 to 3, m_childStart
// becomes 0, 2, 3, 3, 3 and m_children 1, 3, 2, so row 0 owns slots 0 and 1 and row 1 owns slot 2.
void CTreeRows::Finish()
{
    const size_t n = m_rows.size();
    m_childStart.assign(n + 1, 0);
    for (size_t i = 0; i < n; ++i) {
        const int32_t parent = m_rows[i].parent;
        if (parent == kNoRow) {
            m_rows[i].indexInParent = static_cast<int32_t>(m_topRows.size());
            m_topRows.push_back(static_cast<int32_t>(i));
        } else {
            ++m_childStart[static_cast<size_t>(parent) + 1];
        }
    }
    for (size_t i = 0; i < n; ++i) {
        m_childStart[i + 1] += m_childStart[i];
    }
    // A parent always precedes its children, so its depth is ready when theirs is computed.
    for (size_t i = 0; i < n; ++i) {
        const int32_t parent = m_rows[i].parent;
        m_rows[i].depth = parent == kNoRow ? 0 : m_rows[static_cast<size_t>(parent)].depth + 1;
    }
    m_children.assign(static_cast<size_t>(m_childStart[n]), kNoRow);
    // Counts the children already placed for each row, which gives both the next free slot and the
    // child's index in its parent.
    std::vector<int32_t> filled(n, 0);
    for (size_t i = 0; i < n; ++i) {
        const int32_t parent = m_rows[i].parent;
        if (parent == kNoRow) {
            continue;
        }
        const auto p = static_cast<size_t>(parent);
        m_rows[i].indexInParent = filled[p];
        m_children[static_cast<size_t>(m_childStart[p] + filled[p]++)] = static_cast<int32_t>(i);
    }
    // Rows were made in pre-order: a subtree ends where its last descendant does.
    for (size_t i = n; i-- > 0;) {
        // Going backwards, each row passes its settled end up to its parent. With parents none, 0,
        // 1 and 0, the ends of rows 0 to 3 become 4, 3, 3 and 4.
        SRow& row = m_rows[i];
        if (row.end < static_cast<int32_t>(i) + 1) {
            row.end = static_cast<int32_t>(i) + 1;
        }
        if (row.parent != kNoRow) {
            SRow& parent = m_rows[static_cast<size_t>(row.parent)];
            parent.end = std::max(parent.end, row.end);
        }
    }
    // Comes last, because counting jumps over closed rows by their ends.
    RecountVisible();
}

// kNoRow asks for the number of top rows; a row out of range has no children.
int32_t CTreeRows::ChildCount(int32_t row) const
{
    if (row == kNoRow) {
        return static_cast<int32_t>(m_topRows.size());
    }
    if (row < 0 || row >= RowCount()) {
        return 0;
    }
    const auto r = static_cast<size_t>(row);
    return m_childStart[r + 1] - m_childStart[r];
}

int32_t CTreeRows::Child(int32_t row, int32_t index) const
{
    if (index < 0 || index >= ChildCount(row)) {
        return kNoRow;
    }
    if (row == kNoRow) {
        return m_topRows[static_cast<size_t>(index)];
    }
    return m_children[static_cast<size_t>(m_childStart[static_cast<size_t>(row)] + index)];
}

const QString& CTreeRows::Text(int32_t row, int32_t column) const
{
    if (row < 0 || row >= RowCount() || column < 0 || column >= m_columns) {
        return EmptyText();
    }
    return m_texts[static_cast<size_t>(row) * static_cast<size_t>(m_columns) +
                   static_cast<size_t>(column)];
}

int32_t CTreeRows::FindPositionRow(int32_t positionId) const
{
    const auto it = m_positionRows.find(positionId);
    return it == m_positionRows.end() ? kNoRow : it->second;
}

// Only the ancestors matter: a closed row is itself visible if all rows above it are open.
bool CTreeRows::IsVisible(int32_t row) const
{
    if (row < 0 || row >= RowCount()) {
        return false;
    }
    for (int32_t up = Row(row).parent; up != kNoRow; up = Row(up).parent) {
        if (!Row(up).expanded) {
            return false;
        }
    }
    return true;
}

// If row 0 is open and row 1 is closed with end 3, the result begins 0, 1, 3. The ascending order
// is what CTreeModel relies on when it removes a run of rows.
std::vector<int32_t> CTreeRows::VisibleRows() const
{
    std::vector<int32_t> rows;
    for (int32_t i = 0; i < RowCount();) {
        rows.push_back(i);
        i = Row(i).expanded ? i + 1 : Row(i).end;
    }
    return rows;
}

void CTreeRows::RecountVisible()
{
    // There is at least one slot, even when no row has a position and m_deepestLevel is still -1.
    m_visiblePerLevel.assign(static_cast<size_t>(std::max(m_deepestLevel, 0)) + 1, 0);
    m_deepestVisible = -1;
    for (int32_t i = 0; i < RowCount();) {
        const int32_t level = Row(i).level;
        ++m_visiblePerLevel[static_cast<size_t>(level)];
        m_deepestVisible = std::max(m_deepestVisible, level);
        i = Row(i).expanded ? i + 1 : Row(i).end;
    }
}

// Adds (sign 1) or removes (sign -1) the rows below row that its opening shows.
void CTreeRows::CountSubtree(int32_t row, int32_t sign)
{
    // The row's own flag isn't consulted, so the same rows are counted whether it has just been
    // opened or just been closed.
    const int32_t end = Row(row).end;
    for (int32_t i = row + 1; i < end;) {
        const int32_t level = Row(i).level;
        m_visiblePerLevel[static_cast<size_t>(level)] += sign;
        if (sign > 0) {
            m_deepestVisible = std::max(m_deepestVisible, level);
        }
        i = Row(i).expanded ? i + 1 : Row(i).end;
    }
    // Removing rows can empty the deepest levels: with counts 1, 4, 0, 0 the deepest visible level
    // drops from 3 to 1.
    while (m_deepestVisible >= 0 && m_visiblePerLevel[static_cast<size_t>(m_deepestVisible)] == 0) {
        --m_deepestVisible;
    }
}

void CTreeRows::SetExpanded(int32_t row, bool expanded)
{
    if (row < 0 || row >= RowCount() || Row(row).expanded == expanded) {
        return;
    }
    const bool shown = IsVisible(row);
    m_rows[static_cast<size_t>(row)].expanded = expanded;
    // Rows below a hidden row aren't in the counts, so the flag is enough; it takes effect when a
    // closed ancestor opens and CountSubtree reads it.
    if (!shown) {
        return;
    }
    CountSubtree(row, expanded ? 1 : -1);
}

// Sets the flags for the row and its whole subtree without touching the counts, so RecountVisible
// has to follow, and ResetShownRows where a model shows these rows. With chosenLevel 2, boxes of
// level 1 open and those of level 2 or deeper close.
void CTreeRows::ApplyLevelQuiet(int32_t row, int32_t chosenLevel)
{
    if (row < 0 || row >= RowCount()) {
        return;
    }
    for (int32_t i = Row(row).end; i-- > row;) {
        SRow& current = m_rows[static_cast<size_t>(i)];
        if (HasChildren(i)) {
            // Rows without a position open whatever their level, so that a group row doesn't hide
            // the boxes that share its level.
            current.expanded = current.level < chosenLevel || current.position == nullptr;
        }
    }
}

}  // namespace ywx
