#include "layout/BoxTreePasses.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "boxes/CQVBox.h"
#include "boxes/CQVGroupBox.h"
#include "boxes/MeasureAhead.h"
#include "boxes/content/CQVBoxLayoutInfo.h"
#include "boxes/content/CQVLabel.h"
#include "boxes/content/IContentArranger.h"
#include "boxes/style/CQVBoxStyle.h"
#include "core/CDataUnknown.h"
#include "layout/CLayoutInfo.h"
#include "model/XChPosition.h"
#include "platform/ClaimedRuns.h"
#include "scene/CQVChart.h"
#include "scene/TextPremeasure.h"
#include "styles/CShadowStyle.h"

namespace ywx {

namespace {

constexpr double kEps = 1e-6;
// How the vertical alignment code places content in a taller box.
constexpr int32_t kAlignTop = 0;
constexpr int32_t kAlignBottom = 8;
// Shapes whose content sits lower in the outline than the box's centre.
constexpr double kTwoRootTwo = 2.8284271247461903;

CQVBox* AsBox(CQVGroupBox* element)
{
    return element != nullptr && !element->IsGroup() ? static_cast<CQVBox*>(element) : nullptr;
}

// Visits the children of every group box of the branch below root in tree order: each child
// before its own children. Each group on the walk's path carries a state of its own, rootState
// for root. visit(group, state, slot, child) is given the state of the child's group (to read
// or update) and the child's index among its siblings; it answers the child's own state, and
// the walk enters the child only when there is one. The walk keeps its own stack, so a chain
// of any depth is walked.
template <class State, class Visit>
void WalkChildrenWith(CQVGroupBox* root, State rootState, Visit&& visit)
{
    struct SFrame {
        CQVGroupBox* group;
        size_t next;
        State state;
    };
    std::vector<SFrame> stack;
    stack.push_back({root, 0, std::move(rootState)});
    while (!stack.empty()) {
        SFrame& top = stack.back();
        const std::vector<CQVGroupBox*>& children = top.group->GetChildren();
        if (top.next >= children.size()) {
            stack.pop_back();
            continue;
        }
        const size_t slot = top.next++;
        CQVGroupBox* child = children[slot];
        std::optional<State> childState = visit(top.group, top.state, slot, child);
        if (childState.has_value()) {
            stack.push_back({child, 0, std::move(*childState)});
        }
    }
}

// The same walk without a state: visit(group, child) answers whether the walk enters the
// child.
template <class Visit>
void WalkChildren(CQVGroupBox* root, Visit&& visit)
{
    struct SNone {};
    WalkChildrenWith(
        root, SNone{},
        [&visit](CQVGroupBox* group, SNone&, size_t, CQVGroupBox* child) -> std::optional<SNone> {
            if (visit(group, child)) {
                return SNone{};
            }
            return std::nullopt;
        });
}

}  // namespace

double LevelContentOffset(int32_t alignment, int32_t shape, bool shapeSwitch, double t, double h)
{
    double d = 0.0;
    if (alignment == kAlignTop) {
        d = 0.0;
    } else if (alignment == kAlignBottom) {
        d = std::max(t - h, 0.0);
    } else {
        d = std::max((t - h) / 2, 0.0);
    }
    if (d <= kEps) {
        return d;
    }
    switch (shape) {
        case CBoxStyle::kShapeTriangle:
            return d / 2;
        case CBoxStyle::kShapeTriangleInRectangle:
        case CBoxStyle::kShapeInvTriangleInRectangle:
            return shapeSwitch ? d : d / 2;
        case CBoxStyle::kShapeCircleInTriangle:
            return shapeSwitch ? d / 2 : d / kTwoRootTwo;
        default:
            return d;
    }
}

// ---- Shared column widths ----

void MergeColumnWidths(IContentArranger& target, const IContentArranger& source)
{
    std::vector<double>& shared = target.SharedColumnWidths();
    const std::vector<double> widths = source.GetColumnWidths();
    const size_t count =
        std::min(widths.size(), static_cast<size_t>(std::max(source.GetColumnCount(), 0)));
    for (size_t i = 0; i < count; ++i) {
        if (i < shared.size()) {
            shared[i] = std::max(shared[i], widths[i]);
        } else {
            shared.push_back(widths[i]);
        }
    }
}

CColumnWidthIndex::CColumnWidthIndex(size_t siblings) : m_widths(siblings) {}

void CColumnWidthIndex::Set(size_t sibling, const std::vector<double>& widths)
{
    if (sibling >= m_widths.size()) {
        return;
    }
    std::vector<double>& old = m_widths[sibling];
    for (size_t i = 0; i < old.size(); ++i) {
        std::multiset<double>& column = m_columns[i];
        column.erase(column.find(old[i]));
    }
    old = widths;
    if (m_columns.size() < widths.size()) {
        m_columns.resize(widths.size());
    }
    for (size_t i = 0; i < widths.size(); ++i) {
        m_columns[i].insert(widths[i]);
    }
}

std::vector<double> CColumnWidthIndex::Widest() const
{
    size_t count = m_columns.size();
    while (count > 0 && m_columns[count - 1].empty()) {
        --count;
    }
    std::vector<double> widest(count);
    for (size_t i = 0; i < count; ++i) {
        // A sibling with column i has every column below it, so no column here is empty.
        widest[i] = *m_columns[i].rbegin();
    }
    return widest;
}

namespace {

// The column widths an arranger reports for its columns.
std::vector<double> ArrangerColumns(IContentArranger* arranger)
{
    if (arranger == nullptr) {
        return {};
    }
    std::vector<double> widths = arranger->GetColumnWidths();
    widths.resize(
        std::min(widths.size(), static_cast<size_t>(std::max(arranger->GetColumnCount(), 0))));
    std::replace_if(
        widths.begin(), widths.end(), [](double w) { return w != w; }, 0.0);
    return widths;
}

// Trees with fewer boxes are read on the calling thread alone: threads would cost about what
// they save.
constexpr size_t kLeastBoxesReadAside = kLeastBoxesMeasuredAhead;
// Boxes a thread takes at a time.
constexpr size_t kReadClaim = 256;

// Runs work(n) for every n below count, spread over several threads when there are many. A
// claim of boxes whose work fails is left there; the failure of the claim that comes first
// is answered once every thread has ended (null: none failed).
std::exception_ptr RunOnThreads(size_t count, const std::function<void(size_t)>& work)
{
    std::mutex failureLock;
    std::exception_ptr failure;
    size_t failedAt = count;
    const auto run = [&](size_t first, size_t end) noexcept {
        try {
            for (size_t n = first; n < end; ++n) {
                work(n);
            }
        } catch (...) {
            const std::lock_guard<std::mutex> guard(failureLock);
            if (first < failedAt) {
                failedAt = first;
                failure = std::current_exception();
            }
        }
    };
    // As many threads as the measure passes take.
    const int threads = count < kLeastBoxesReadAside ? 1 : MeasureThreadCount();
    // The work takes references to the positions and design items that boxes share.
    const bool shared = threads > 1;
    if (shared) {
        ShareRefCounts(true);
    }
    qvplatform::RunClaimedRuns(count, kReadClaim, static_cast<unsigned>(std::max(threads, 1)), run);
    if (shared) {
        ShareRefCounts(false);
    }
    return failure;
}

// The same for reads that only keep values: a read that fails is left out, and what it would
// have kept is read where it is asked for.
void ReadOnThreads(size_t count, const std::function<void(size_t)>& readOne)
{
    RunOnThreads(count, readOne);
}

// Gives a box of automatic height (or of the uniform size) the height of its level once the
// level heights are settled, its content placed in the taller box as its alignment says.
// Changes the box alone.
void GiveLevelHeight(CQVBox& box, int level, const CLayoutInfo& info, int levelCount)
{
    const bool uniform = box.GetChart() != nullptr && box.GetChart()->UsesUniformBoxSize();
    if (!box.IsAutoHeight() && !uniform) {
        return;
    }
    const CDSize size = box.GetSize();
    const double t = uniform ? info.GetUniformSize().cy : info.GetLevelHeight(level);
    double h = size.cy;
    CQVBoxLayoutInfo* arranger = box.GetActiveLayout();
    if (h + kEps >= t) {
        if (arranger != nullptr) {
            arranger->SetVerticalOffset(0.0);
        }
        return;
    }
    if (arranger != nullptr) {
        // Boxes of a level with decorations below keep their content clear of the
        // decorations' room even when they have none themselves.
        const bool roomBelow =
            info.HasLevelFlags() ? info.GetLevelFlag(level) : level + 1 < levelCount;
        if (!box.NeedsRoomBelow(false) && roomBelow) {
            h += box.GetRoomBelow(true);
        }
        // The shape and pixel frame of the box's style, as its drawing takes them.
        int32_t shape = 0;
        bool pixelFrame = false;
        if (box.GetPosition() != nullptr) {
            CBoxStyle frame(0);
            box.ReadOwnFrameFields(frame);
            shape = (box.GetLayoutFlags() & kLayoutShapeSwitch) != 0
                        ? frame.shape
                        : static_cast<int32_t>(CBoxStyle::kShapeRect);
            pixelFrame = frame.pixelFrame != 0;
        }
        arranger->SetVerticalOffset(
            LevelContentOffset(arranger->GetVerticalAlignment(), shape, pixelFrame, t, h));
    }
    box.SetSize(CDSize(size.cx, t));
}

}  // namespace

// ---- The passes ----

int CQVGroupBox::CountLevels(int& maximum, bool skipCollapsed, int level)
{
    CQVChart* chart = GetChart();
    std::vector<int> maxChildren;
    std::vector<int> leafCounts;
    if (chart != nullptr) {
        maxChildren = chart->GetLevelMaxChildren();
        leafCounts = chart->GetLevelLeafCounts();
    }
    auto note = [&](CQVGroupBox* box, int boxLevel) {
        if (chart == nullptr || boxLevel < 1) {
            return;
        }
        const int c = box->GetChildCount();
        while (static_cast<int>(maxChildren.size()) < boxLevel) {
            maxChildren.push_back(0);
            leafCounts.push_back(0);
        }
        int& most = maxChildren[static_cast<size_t>(boxLevel - 1)];
        most = std::max(most, c);
        if (c == 0 && boxLevel > 1) {
            ++leafCounts[static_cast<size_t>(boxLevel - 2)];
        }
    };

    int counted = 0;
    note(this, level);
    WalkChildrenWith(
        this, level,
        [&](CQVGroupBox*, int& groupLevel, size_t, CQVGroupBox* child) -> std::optional<int> {
            int childLevel = groupLevel;
            if (!child->IsGroup()) {
                ++counted;
                childLevel = groupLevel + 1;
                maximum = std::max(maximum, childLevel);
            }
            if (skipCollapsed && child->IsCollapsed()) {
                return std::nullopt;
            }
            note(child, childLevel);
            return childLevel;
        });
    if (chart != nullptr) {
        chart->SetLevelValues(std::move(maxChildren), std::move(leafCounts));
    }
    return counted;
}

void CQVGroupBox::MeasureTree(CLayoutInfo* info)
{
    // Text measures are kept from here to the end of the level pass: nothing the texts read
    // changes in between.
    CQVLabel::OpenMeasureMemo();
    // No box's measure changes which boxes the walk enters: the boxes are listed first and
    // measured in the walk's order, on other threads too when there are many.
    std::vector<CQVBox*> boxes;
    WalkChildren(this, [&boxes](CQVGroupBox*, CQVGroupBox* child) {
        if (CQVBox* box = AsBox(child)) {
            boxes.push_back(box);
        }
        return !child->IsCollapsed();
    });
    MeasureBoxesInOrder(boxes, info);
}

void CQVGroupBox::ShareColumnWidths(CLayoutInfo* info)
{
    // Each group on the walk's path keeps the column index of its children, made when its
    // first sharing child is met and kept up to date as its children are measured again.
    using IndexPtr = std::unique_ptr<CColumnWidthIndex>;
    WalkChildrenWith(this, IndexPtr(),
                     [info](CQVGroupBox* group, IndexPtr& index, size_t slot,
                            CQVGroupBox* child) -> std::optional<IndexPtr> {
                         const std::vector<CQVGroupBox*>& children = group->GetChildren();
                         CQVBox* box = AsBox(child);
                         IContentArranger* arranger = box != nullptr ? box->GetArranger() : nullptr;
                         if (arranger != nullptr && arranger->SharesColumns()) {
                             if (group->GetParent() != nullptr) {
                                 if (!index) {
                                     index = std::make_unique<CColumnWidthIndex>(children.size());
                                     for (size_t i = 0; i < children.size(); ++i) {
                                         if (CQVBox* sibling = AsBox(children[i])) {
                                             index->Set(i, ArrangerColumns(sibling->GetArranger()));
                                         }
                                     }
                                 }
                                 arranger->SharedColumnWidths() = index->Widest();
                                 box->Measure(info);
                                 index->Set(slot, ArrangerColumns(box->GetArranger()));
                             } else {
                                 box->Measure(info);
                             }
                         }
                         if (child->IsCollapsed()) {
                             return std::nullopt;
                         }
                         return IndexPtr();
                     });
}

void CQVGroupBox::EqualiseLevelSizes(CLayoutInfo* info, int pass)
{
    CQVChart* chart = GetChart();
    const int levelCount = chart != nullptr ? chart->GetLevelCount() : 0;
    if (pass == 0 && info != nullptr) {
        // The level widths are settled and a box's new width changes no other box: the boxes
        // narrower than their levels are widened first, on other threads too when there are
        // many, and the levels then take their heights in the walk's order.
        std::vector<std::pair<CQVBox*, int>> boxes;
        std::vector<CQVBox*> narrow;
        std::vector<double> widths;
        WalkChildren(this, [&](CQVGroupBox* group, CQVGroupBox* child) {
            if (CQVBox* box = AsBox(child)) {
                const int n = box->GetParent() != nullptr ? group->GetLevelCount() : 0;
                const int level = box->GetLevel() + n - 1;
                const bool uniform =
                    box->GetChart() != nullptr && box->GetChart()->UsesUniformBoxSize();
                if (box->IsAutoWidth() || uniform) {
                    const double t =
                        uniform ? info->GetUniformSize().cx : info->GetLevelWidth(level);
                    if (t > box->GetSize().cx + kEps) {
                        narrow.push_back(box);
                        widths.push_back(t);
                    }
                }
                boxes.emplace_back(box, level);
            }
            return !child->IsCollapsed();
        });
        WidenBoxesInOrder(narrow, widths, info);
        for (const auto& [box, level] : boxes) {
            const bool uniform =
                box->GetChart() != nullptr && box->GetChart()->UsesUniformBoxSize();
            const CDSize size = box->GetSize();
            if (uniform) {
                info->RaiseUniformHeight(size.cy);
            } else if (box->IsAutoHeight() && !box->IsMultiRecord()) {
                info->RaiseLevelHeight(level, size.cy);
            }
        }
        return;
    }
    if (pass != 0 && info != nullptr) {
        // The level heights are settled: each box takes its own from them and changes no other
        // box, so the boxes are given theirs on other threads too when there are many.
        std::vector<std::pair<CQVBox*, int>> boxes;
        WalkChildren(this, [&boxes](CQVGroupBox* group, CQVGroupBox* child) {
            if (CQVBox* box = AsBox(child)) {
                const int n = box->GetParent() != nullptr ? group->GetLevelCount() : 0;
                boxes.emplace_back(box, box->GetLevel() + n - 1);
            }
            return !child->IsCollapsed();
        });
        const std::exception_ptr failure = RunOnThreads(boxes.size(), [&](size_t i) {
            const auto [box, level] = boxes[i];
            GiveLevelHeight(*box, level, *info, levelCount);
        });
        if (failure) {
            std::rethrow_exception(failure);
        }
    }
    if (pass == 1) {
        EndMeasureTeam();
        CQVLabel::CloseMeasureMemo();
        ReleaseActiveTextPremeasure();
    }
}

namespace {

// The boxes the layout makers are made for: the root and every box not below a collapsed one.
std::vector<const CQVGroupBox*> MakerBoxes(CQVGroupBox* root)
{
    std::vector<const CQVGroupBox*> boxes{root};
    WalkChildren(root, [&boxes](CQVGroupBox*, CQVGroupBox* child) {
        boxes.push_back(child);
        return !child->IsCollapsed();
    });
    return boxes;
}

}  // namespace

void CQVGroupBox::KeepOutlineReads()
{
    // Only a value kept in an open scope is found again by the walks that follow.
    if (s_readStamp == 0) {
        return;
    }
    const std::vector<const CQVGroupBox*> boxes = MakerBoxes(this);
    // Each box's own values first, each box read by one thread, which writes what it keeps into
    // that box alone; every read is of the model, which nothing changes meanwhile. What the
    // arranging run and the bounds walks ask later (spacing, shape, shadow) follows from the
    // model alone too: read in the same visit, while the box and its position are at hand,
    // instead of in a walk of their own after the measuring.
    ReadOnThreads(boxes.size(), [&boxes](size_t n) {
        const CQVGroupBox* box = boxes[n];
        box->GetPositionState(false);
        box->GetPositionState(true);
        box->GetPositionKind();
        box->KeptArrangementCode();
        box->KeptPositionSpacing();
        if (!box->IsGroup()) {
            box->KeptOwnShape();
        }
        CShadowStyle shadow(CShadowStyle::kAllFieldsMask);
        box->GetBoxShadowPlacement(shadow);
    });
    // Then the child counts, which read the codes the children keep: counted aside without
    // writing to any box, and kept here. A box whose state was not kept is left to its walk.
    constexpr int kNotCounted = -1;
    std::vector<std::pair<int, int>> counts(boxes.size(), {kNotCounted, 0});
    ReadOnThreads(boxes.size(), [&boxes, &counts](size_t n) {
        const CQVGroupBox* box = boxes[n];
        if (box->IsKept(kKeptState)) {
            box->CountShownChildren(counts[n].first, counts[n].second, false);
        }
    });
    for (size_t n = 0; n < boxes.size(); ++n) {
        if (counts[n].first != kNotCounted) {
            boxes[n]->KeepChildCounts(counts[n].first, counts[n].second);
        }
    }
}

void CQVGroupBox::MoveBoxesTo(PlaceFn place, void* context)
{
    struct SFrame {
        CQVGroupBox* box;
        CDPoint move;  // what the boxes above moved it by
        bool belowCollapsed;
    };
    std::vector<SFrame> pending{{this, CDPoint(), false}};
    while (!pending.empty()) {
        const SFrame frame = pending.back();
        pending.pop_back();
        CQVGroupBox* box = frame.box;
        CDPoint move = frame.move;
        const CDPoint origin = box->GetOrigin().Add(move.x, move.y);
        CDPoint target;
        if (!frame.belowCollapsed && place(box, origin, target, context)) {
            move = move.Add(target.x - origin.x, target.y - origin.y);
        }
        if (move.x != 0.0 || move.y != 0.0) {
            box->MoveOwnBy(move.x, move.y);
        }
        const bool collapsed = frame.belowCollapsed || box->IsCollapsed();
        for (auto child = box->m_children.rbegin(); child != box->m_children.rend(); ++child) {
            pending.push_back({*child, move, collapsed});
        }
    }
}

void CQVBox::UpdateDrillFlags()
{
    if (m_chart == nullptr || !m_chart->HasMarkedIds()) {
        return;
    }
    XChPosition* position = GetPosition();
    CDataUnknown* data = position != nullptr ? position->AsDataObject() : nullptr;
    if (data == nullptr || !m_chart->IsMarkedId(data->GetId())) {
        return;
    }
    if (FindSuperiorBox(false) != nullptr) {
        m_drillDown = true;
    } else {
        m_drillMarked = true;
    }
}

}  // namespace ywx
