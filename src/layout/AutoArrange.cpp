/*
 * Chooses how the branches of a chart are arranged, either by a fixed rule for each box or by
 * fitting the whole chart to its paper. CQVChart::AutoArrange reads the mode; other than in the
 * fit mode it walks the boxes and gives each the code the rule finds from its level and child
 * counts. The fit mode clears the stored sizes, sorts the boxes by level and works from the
 * deepest level with children up to the top. For each level it collects entries, changes the
 * columns of one entry at a time while the level's shape is off, and stores sizes and codes in the
 * boxes before the next level is measured. The level totals live in a segment tree whose order is
 * the order the entries were added in.
 */
#include "layout/AutoArrange.h"

#include <algorithm>
#include <climits>

#include "boxes/CQVBox.h"
#include "boxes/CQVGroupBox.h"
#include "core/CDataFactory.h"
#include "core/CProject.h"
#include "layout/BalancedOrder.h"
#include "scene/CQVChart.h"
#include "styles/CBranchLayout.h"
#include "styles/CChartStyle.h"
#include "text/page/PageSettings.h"

namespace ywx {

namespace {

using B = CBranchLayout;

// A branch-layout value of 256 leaves that field as it is stored.
constexpr int32_t kKeepValue = 256;
[[maybe_unused]] constexpr int kCodeKindMask = 0x1F;
// The widest row the rules count with.
constexpr int kRuleRowLimit = 12;
// Multi-column trees of the column family: six columns up to 60 children, eight above.
constexpr int kColumnFamilyTree = 0x116;
// Half the column count goes into the bits from 16 up: six columns give 0x116 + (3 << 16) =
// 0x30116, eight give 0x40116.
constexpr int kColumnsShift = 16;
constexpr int kSixColumnsHalf = 3;
constexpr int kEightColumnsHalf = 4;
constexpr int kTreeMostChildren = 6;
constexpr int kFourColumnsMostChildren = 24;
constexpr int kSixColumnsMostChildren = 60;
// Entries of the shape fit whose code lies in this range are taken for assistants' groups.
constexpr int kAssistantCodeFirst = B::kBranchOneColumnAssistants;
constexpr int kAssistantCodeLast = B::kBranchBoxAssistants;

// The shape test: a chart whose aspect lies within these factors of the paper's is kept.
constexpr double kShapeLow = 0.66;
// The two factors are roughly reciprocal, so a chart may be about one and a half times too wide or
// too tall before it is rearranged.
constexpr double kShapeHigh = 1.5;
constexpr double kShapeTolerance = 1e-6;

// Stands for "no floor" in the running totals. A quarter of the smallest value leaves room to add
// sizes to it without overflow, while it stays below any real size.
constexpr int64_t kNoFloor = INT64_MIN / 4;

int ColumnFamilyTree(int count)
{
    const int half = count <= kSixColumnsMostChildren ? kSixColumnsHalf : kEightColumnsHalf;
    return kColumnFamilyTree + (half << kColumnsShift);
}

// The top box of a two-level chart: a tree, then four columns, then the column family.
int WideTopCode(int count)
{
    return count <= kFourColumnsMostChildren ? B::kBranchFourColumnsTree : ColumnFamilyTree(count);
}

// Translates a column choice of the fit into a stored branch code. Four columns are handled by the
// default case, as is any value without a case of its own.
int CodeOfColumns(int columns)
{
    switch (columns) {
        case kArrangeSideBySide:
            return B::kBranchTree;
        case kArrangeOneColumn:
            return B::kBranchOneColumn;
        case kArrangeTwoColumns:
            return B::kBranchTwoColumns;
        default:
            return B::kBranchFourColumns;
    }
}

// Levels count from 1 and the vector from 0, so level 1 reads element 0. A level outside the
// vector gives 0, which the rule then takes as no children or no leaves.
int LevelStatistic(const std::vector<int>& values, int level)
{
    if (level < 1 || static_cast<size_t>(level) > values.size()) {
        return 0;
    }
    return values[static_cast<size_t>(level - 1)];
}

int Saturate(int64_t value)
{
    return static_cast<int>(std::clamp<int64_t>(value, INT_MIN, INT_MAX));
}

}  // namespace

// Depends on its input alone, so equal input gives equal codes. The fallback is worked out first
// because several modes share it for the levels below the top.
int ArrangementRuleCode(const ArrangementRuleInput& in)
{
    // The cap matters for the halving below: with at most 10 children per box on the level, a box
    // with 6 gets two columns (6 > 5) and one with 5 stays at one. With 40 the cap makes the half
    // 6, so 7 children are enough.
    const int maxPerRow = std::min(in.maxChildren, kRuleRowLimit);
    int fallback = B::kBranchOneColumn;
    if (in.count > kRuleRowLimit) {
        fallback = B::kBranchFourColumns;
    } else if (maxPerRow >= 4 && in.count > 4 && in.count > maxPerRow / 2) {
        fallback = B::kBranchTwoColumns;
    }
    // Comes before the mode is looked at, so such boxes get a tree even in a mode that otherwise
    // keeps the present code.
    if (in.level < 1 || in.multiRecord) {
        return B::kBranchTree;
    }
    switch (in.mode) {
        case 0:
            if (in.levels <= 2) {
                if (in.level != 1) {
                    return B::kBranchOneColumn;
                }
                return in.count <= kTreeMostChildren ? B::kBranchTree : WideTopCode(in.count);
            }
            if (in.level == 1) {
                // Staggering needs both more than six children and at least one childless box on
                // the level below; otherwise the top box keeps a plain tree.
                return in.count > kTreeMostChildren && in.leaves != 0 ? B::kBranchStaggerTree
                                                                      : B::kBranchTree;
            }
            return fallback;
        case 1:
            return in.level <= 2 ? B::kBranchTree : fallback;
        case 2:
            return in.level == 1 ? B::kBranchStaggerTree : fallback;
        case 3:
            return in.level == 1 ? WideTopCode(in.count) : fallback;
        default:
            return in.code;
    }
}

void ApplyArrangementRule(CQVGroupBox* box, const CChartStyle& style)
{
    if (box == nullptr) {
        return;
    }
    // Preset to the keep value, so that a box for which no code is written is recognised below and
    // left alone.
    int code = kKeepValue;
    box->GetArrangementCode(&code);
    if (code == kKeepValue || B::IsAssistantCode(code) || B::IsCoManagerCode(code)) {
        return;
    }
    // Only the low 16 bits of the style value count; the mode and the balanced-order flag are both
    // taken from them.
    const int setting = static_cast<uint16_t>(style.chartValue5);
    ArrangementRuleInput in;
    in.mode = setting & kAutoArrangeModeMask;
    in.level = box->GetLevel();
    in.code = code;
    int assistants = 0;
    box->GetChildCounts(&in.count, &assistants);
    in.multiRecord = box->IsMultiRecord();
    const CQVChart* chart = box->GetChart();
    // Without a chart the box is treated as part of a two-level one, and the level statistics keep
    // their zeros.
    in.levels = chart != nullptr ? chart->GetLevelCount() : 2;
    if (chart != nullptr) {
        in.maxChildren = LevelStatistic(chart->GetLevelMaxChildren(), in.level);
        in.leaves = LevelStatistic(chart->GetLevelLeafCounts(), in.level);
    }
    // The second layout value is read and handed back unchanged along with the new code; if it
    // can't be read, the keep value leaves it as stored.
    int32_t other = kKeepValue;
    if (!box->GetBranchLayoutValue(other)) {
        other = kKeepValue;
    }
    const int chosen = ArrangementRuleCode(in);
    box->SetBranchLayout(chosen, other);

    // A range test on the numeric codes, so it depends on the tree variants lying between these
    // two constants. Children are reordered only under such a code.
    const bool treeArrangement = chosen >= B::kBranchTree && chosen <= B::kBranchStaggerTreeLeft;
    if ((setting & kAutoArrangeBalancedOrder) != 0 && box->GetChildren().size() > 1 &&
        treeArrangement && in.count > 1) {
        SortChildrenBalanced(*box);
    }
}

void ResetBranchSize(CQVGroupBox* box)
{
    if (box != nullptr) {
        box->SetCellExtent({0, 0});
    }
}

// ---- ChartLayoutInfo ----

ChartLayoutInfo::ChartLayoutInfo(CQVChart* chart, int level) : m_chart(chart), m_level(level) {}

ChartLayoutInfo::~ChartLayoutInfo() = default;

// A new entry can change the number of leaves, so the tree is rebuilt at the next Evaluate.
// Growing the vector may also move the entries, so a pointer from an earlier Evaluate must not be
// used after this.
void ChartLayoutInfo::AddEntry(const LayoutBranchCandidate& entry)
{
    m_entries.push_back(entry);
    m_built = false;
}

// Applies left, then right: max(max(x + a1, f1) + a2, f2) equals max(x + a1 + a2, max(f1 + a2,
// f2)). The operands can't be swapped, since a floor met early is raised by later additions. The
// outer bound keeps a missing floor from drifting below kNoFloor.
ChartLayoutInfo::SNode ChartLayoutInfo::Combine(const SNode& left, const SNode& right)
{
    SNode out;
    out.widthAdd = left.widthAdd + right.widthAdd;
    out.widthFloor = std::max({left.widthFloor + right.widthAdd, right.widthFloor, kNoFloor});
    out.heightAdd = left.heightAdd + right.heightAdd;
    out.heightFloor = std::max({left.heightFloor + right.heightAdd, right.heightFloor, kNoFloor});
    // Ties keep the earlier entry.
    const SNode& best = left.key >= right.key ? left : right;
    out.key = best.key;
    out.best = best.best;
    return out;
}

// Branches stand side by side, so widths add up and the tallest sets the height; an assistants'
// group does the reverse. Order counts: a branch of height 4 gives a floor of 5, and a group of
// height 3 after it makes 8, whereas the group first gives max(3, 5) = 5.
ChartLayoutInfo::SNode ChartLayoutInfo::LeafOf(size_t index) const
{
    const LayoutBranchCandidate& entry = m_entries[index];
    std::pair<int, int> extent;
    entry.GetCellExtent(extent);
    SNode node;
    if (entry.list) {
        // An assistants' group stacks on the level and never becomes the candidate.
        node.widthFloor = extent.first;
        node.heightAdd = extent.second;
        node.heightFloor = kNoFloor;
        return node;
    }
    // An entry without width still counts as one unit. The height is widened to 64 bits before the
    // 1 is added, so it can't overflow.
    const int64_t w = std::max(extent.first, 1);
    const int64_t h = int64_t{extent.second} + 1;
    node.widthAdd = w;
    node.widthFloor = kNoFloor;
    node.heightFloor = h;
    node.key = m_level == 1 ? w : h;
    node.best = index;
    return node;
}

// The tree is an array with the root at 1 and the children of i at 2i and 2i + 1. Five entries
// take 8 leaves in 16 slots, and the spare leaves hold an identity that changes no total. With no
// entries the root itself is that identity, so Evaluate gives 0, 0 and null.
void ChartLayoutInfo::Build()
{
    m_leaves = 1;
    while (m_leaves < m_entries.size()) {
        m_leaves *= 2;
    }
    SNode identity;
    identity.widthFloor = kNoFloor;
    identity.heightFloor = kNoFloor;
    m_tree.assign(2 * m_leaves, identity);
    for (size_t i = 0; i < m_entries.size(); ++i) {
        m_tree[m_leaves + i] = LeafOf(i);
    }
    // Runs downward so that both children are ready before their parent. The unsigned index stops
    // at 1, as slot 0 is unused.
    for (size_t i = m_leaves - 1; i >= 1; --i) {
        m_tree[i] = Combine(m_tree[2 * i], m_tree[2 * i + 1]);
    }
    m_built = true;
}

// Needs a built tree. Only the path to the root is recomputed: with 8 leaves, entry 5 refreshes
// slots 13, 6, 3 and 1.
void ChartLayoutInfo::Update(size_t index)
{
    size_t node = m_leaves + index;
    m_tree[node] = LeafOf(index);
    for (node /= 2; node >= 1; node /= 2) {
        m_tree[node] = Combine(m_tree[2 * node], m_tree[2 * node + 1]);
    }
}

LayoutBranchCandidate* ChartLayoutInfo::Evaluate(int& width, int& height)
{
    if (!m_built) {
        Build();
    }
    const SNode& all = m_tree[1];
    // The totals start at 0.
    width = Saturate(std::max(all.widthAdd, all.widthFloor));
    height = Saturate(std::max(all.heightAdd, all.heightFloor));
    // The pointer leads into the entry vector, so SetColumns can change that entry and find its
    // index again.
    return all.key >= 0 ? &m_entries[all.best] : nullptr;
}

// Ignores null and pointers outside this level's entries, because the index is computed from the
// pointer. Before the first build nothing needs refreshing, as Build measures each entry with its
// current columns.
void ChartLayoutInfo::SetColumns(LayoutBranchCandidate* entry, int columns)
{
    if (entry == nullptr || entry < m_entries.data() ||
        entry >= m_entries.data() + m_entries.size()) {
        return;
    }
    entry->arrangement = columns;
    if (m_built) {
        Update(static_cast<size_t>(entry - m_entries.data()));
    }
}

void CollectLevelEntries(CQVGroupBox* box, ChartLayoutInfo& info)
{
    if (box == nullptr || box->IsGroup() || box->GetLevel() != info.GetLevel() ||
        box->IsCollapsed()) {
        return;
    }
    bool standsIn = false;
    for (CQVGroupBox* child : box->GetChildren()) {
        if (!child->IsGroup()) {
            continue;
        }
        int code = 0;
        child->GetArrangementCode(&code);
        LayoutBranchCandidate entry;
        entry.branch = child;
        entry.arrangement = kArrangeOneColumn;
        entry.list = code >= kAssistantCodeFirst && code <= kAssistantCodeLast;
        info.AddEntry(entry);
        standsIn = standsIn || !entry.list;
    }
    // A box whose only group children are assistants' groups gets its own entry after theirs, and
    // so does a box without group children.
    if (!standsIn) {
        LayoutBranchCandidate entry;
        entry.branch = box;
        // The starting points match the direction of the fit: the top level starts at its widest
        // and is narrowed, lower levels start at one column and are spread out.
        entry.arrangement = info.GetLevel() == 1 ? kArrangeSideBySide : kArrangeOneColumn;
        info.AddEntry(entry);
    }
}

// ---- The chart's run ----

void FitLevelColumns(ChartLayoutInfo& info)
{
    int width = 0;
    int height = 0;
    LayoutBranchCandidate* candidate = info.Evaluate(width, height);
    if (info.GetLevel() == 1) {
        // With a height of 10 the limit is 18 + 2 = 20, so a width of 21 starts another round. The
        // 64-bit products keep saturated totals from overflowing.
        while (int64_t{width} > (int64_t{height} * 9) / 5 + 2) {
            // One column is as narrow as an entry gets, so the fit ends once the widest entry is
            // there, even if others could still shrink.
            if (candidate == nullptr || candidate->arrangement == kArrangeOneColumn) {
                break;
            }
            // Halving works because the arrangement values step from four columns to two and then
            // to one.
            const int columns = candidate->arrangement == kArrangeSideBySide
                                    ? kArrangeFourColumns
                                    : candidate->arrangement / 2;
            info.SetColumns(candidate, columns);
            int newWidth = 0;
            int newHeight = 0;
            LayoutBranchCandidate* next = info.Evaluate(newWidth, newHeight);
            // A change that does not narrow the level ends the fit; it stays made.
            if (newWidth >= width) {
                break;
            }
            width = newWidth;
            height = newHeight;
            candidate = next;
        }
        return;
    }
    // There is no test for progress here. The loop still ends, because each round moves one entry
    // a step towards four columns and a candidate already there stops it.
    while (int64_t{height} > int64_t{width} + 2) {
        if (candidate == nullptr || candidate->arrangement == kArrangeFourColumns) {
            break;
        }
        const int columns = candidate->arrangement == kArrangeSideBySide
                                ? kArrangeOneColumn
                                : candidate->arrangement * 2;
        info.SetColumns(candidate, columns);
        candidate = info.Evaluate(width, height);
    }
}

namespace {

// Stores each entry's extent in its box and gives the box the code of its columns.
void StoreLevel(ChartLayoutInfo& info)
{
    for (const LayoutBranchCandidate& entry : info.GetEntries()) {
        // The entry's box belongs to the chart's tree, which the run may change.
        auto* box = const_cast<CQVGroupBox*>(entry.branch);
        std::pair<int, int> extent;
        entry.GetCellExtent(extent);
        // Stored before the tests below, so boxes that keep their old code still get their new
        // size.
        box->SetCellExtent(extent);
        int code = 0;
        box->GetArrangementCode(&code);
        if (code == B::kBranchComanagers) {
            continue;
        }
        const size_t children = box->GetChildren().size();
        // A group with at most one child has nothing to spread over columns, so its code stays.
        if (box->IsGroup() && children <= 1) {
            continue;
        }
        int chosen = CodeOfColumns(entry.arrangement);
        if (entry.list) {
            chosen = children < 2 ? B::kBranchOneColumnAssistants : B::kBranchTwoColumnAssistants;
        }
        box->SetBranchLayout(chosen, kKeepValue);
    }
}

// Whether the chart's content already has about the shape of its paper.
bool HasPaperShape(const CQVChart& chart)
{
    PageSettings settings;
    // Only the settings the chart holds: a chart that was never laid out has none, and asking
    // for them here would load them from the printer.
    if (!chart.GetPageSettings(settings)) {
        // Without page settings there is no shape to compare with, so the fit goes ahead.
        return false;
    }
    const CDRect bounds = chart.GetContentBounds(true, false);
    const double chartAspect =
        bounds.Height() > kShapeTolerance ? bounds.Width() / bounds.Height() : 1.0;
    double paperWidth = settings.paperSize.cx;
    double paperHeight = settings.paperSize.cy;
    // The target is then the whole block of sheets: two pages of 210 by 297 side by side have an
    // aspect of 420 / 297, about 1.41, so a chart of 300 by 200 (1.5) gives a ratio near 1.06 and
    // is kept.
    if (settings.fitToPages) {
        paperWidth *= settings.pagesWide;
        paperHeight *= settings.pagesTall;
    }
    const double paperAspect = paperHeight > kShapeTolerance ? paperWidth / paperHeight : 1.0;
    const double ratio = paperAspect > kShapeTolerance ? chartAspect / paperAspect : 1.0;
    return ratio >= kShapeLow && ratio <= kShapeHigh;
}

}  // namespace

// Answers false only when the fit mode finds the shape already close enough. That is decided
// before the edit is opened, so such a call starts no edit.
bool CQVChart::AutoArrange(const CChartStyle* style)
{
    // Declared outside the branch because style may point to it for the rest of the run.
    CChartStyle own(CChartStyle::kMaskChartValue5);
    if (style == nullptr) {
        ReadChartStyle(own);
        style = &own;
    }
    const int mode = static_cast<uint16_t>(style->chartValue5) & kAutoArrangeModeMask;
    CQVGroupBox* root = m_rootGroupBox;
    if (mode == kAutoArrangeFitToPaper && HasPaperShape(*this)) {
        return false;
    }
    // One edit: one undo step and one batch of notifications for the whole run.
    CDoingScope doing(GetChartData());
    if (root == nullptr) {
        return true;
    }
    if (mode != kAutoArrangeFitToPaper) {
        root->ForEachBox(
            [](CQVGroupBox* box, void* context) {
                ApplyArrangementRule(box, *static_cast<const CChartStyle*>(context));
            },
            kWalkHidden, const_cast<CChartStyle*>(style));
        return true;
    }

    // Sizes left from an earlier run must be gone before any level is measured.
    root->ForEachBox([](CQVGroupBox* box, void*) { ResetBranchSize(box); },
                     kWalkHidden | kWalkCollapsed | kWalkInner, nullptr);

    // The boxes of every level in walk order, from one walk: levels 1 to levels - 1.
    const int levels = GetLevelCount();
    if (levels < 2) {
        return true;
    }
    struct SBucket {
        int levels;
        std::vector<std::pair<int, CQVGroupBox*>> boxes;
    } bucket{levels, {}};
    root->ForEachBox(
        [](CQVGroupBox* box, void* context) {
            auto& b = *static_cast<SBucket*>(context);
            // Groups are given level 0 and so drop out here; they come in later through their
            // parent in CollectLevelEntries. The deepest level is dropped too, and the bounds keep
            // the level a valid index for the counts below.
            const int level = box->IsGroup() ? 0 : box->GetLevel();
            if (level >= 1 && level < b.levels && !box->IsCollapsed()) {
                b.boxes.emplace_back(level, box);
            }
        },
        kWalkHidden, &bucket);
    // After the running sum, level s occupies [start[s - 1], start[s]). With four levels and 1, 3
    // and 5 boxes on the first three, start is 0, 1, 4, 9, 9, and level 2 takes places 1 to 3.
    std::vector<size_t> start(static_cast<size_t>(levels) + 1, 0);
    for (const auto& [level, box] : bucket.boxes) {
        ++start[static_cast<size_t>(level)];
    }
    for (size_t i = 1; i < start.size(); ++i) {
        start[i] += start[i - 1];
    }
    // Counting sort, stable: each level keeps the walk order.
    std::vector<CQVGroupBox*> byLevel(bucket.boxes.size());
    // A copy serves as the write positions, since start is still needed as the level bounds in the
    // loop below.
    std::vector<size_t> next(start.begin(), start.end() - 1);
    for (const auto& [level, box] : bucket.boxes) {
        byLevel[next[static_cast<size_t>(level - 1)]++] = box;
    }

    // Deepest level first, so that the sizes and codes of the levels below are already stored when
    // a level is fitted.
    for (int s = levels - 1; s >= 1; --s) {
        ChartLayoutInfo info(this, s);
        for (size_t i = start[static_cast<size_t>(s - 1)]; i < start[static_cast<size_t>(s)]; ++i) {
            CollectLevelEntries(byLevel[i], info);
        }
        FitLevelColumns(info);
        StoreLevel(info);
    }
    return true;
}

}  // namespace ywx
