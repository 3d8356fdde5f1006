/*
 * Tests boxes against a criteria expression and marks a whole chart's boxes as shown, filtered out
 * or hidden. ApplyCriteriaFilter reads the expression and options from a group, then either judges
 * each box by itself with FlatVisit or lets KeepTree also keep the boxes above a match. Both work
 * on one SFilterRun, which carries the evaluation context, and set their marks between the chart's
 * begin and end calls. MatchesCriteria answers for a single box with a context of its own and sets
 * no marks.
 */
#include "definitions/CriteriaMatching.h"

#include <unordered_set>
#include <vector>

#include "core/CDataFactory.h"
#include "core/XChProject.h"
#include "core/XIterator.h"
#include "definitions/CRefGroup.h"
#include "definitions/XChExpGroup.h"
#include "expressions/CExpression.h"
#include "expressions/CPosCountContext.h"
#include "model/XChPosition.h"
#include "model/XChart.h"
#include "styles/CExpGroupStyle.h"
#include "styles/IL6BoxLayout.h"

namespace ywx {

namespace {

// Box kinds that can match: the boxes that stand for a person below a manager.
constexpr int32_t kFirstMatchingKind = 2;
// The range is inclusive: kinds 2, 3 and 4 can match, 1 and 5 cannot.
constexpr int32_t kLastMatchingKind = 4;
// A child of this kind makes its siblings visible when it is shown.
constexpr int32_t kAssistantLikeKind = 1;
constexpr int32_t kSideKind = 2;

bool IsMatchingKind(XChPosition* position)
{
    const int32_t kind = position->GetKind();
    return kind >= kFirstMatchingKind && kind <= kLastMatchingKind;
}

// Null as soon as one step is missing: the object, its data object, the factory or a root that is
// a project.
XChProject* ProjectOf(XObj* object)
{
    CDataUnknown* data = object ? object->AsDataObject() : nullptr;
    CDataFactory* factory = data ? data->GetDataFactory() : nullptr;
    return factory ? dynamic_cast<XChProject*>(factory->GetRootObject()) : nullptr;
}

// State shared by one filter run. Matches uses expression without a null check, so it may be
// called only when hasCriteria is true; count is kept by the flat form alone.
struct SFilterRun {
    XChart* chart = nullptr;
    XPtr<CExpression> expression;
    XPtr<ywxutils::CPosCountContext> context;
    uint32_t filteredOut = kFilterOut;
    bool hasCriteria = false;
    int32_t count = 0;

    bool Matches(XChPosition* position)
    {
        if (!IsMatchingKind(position)) {
            return false;
        }
        // Points the shared context at this box, so only one box can be evaluated at a time.
        context->SetPosition(position, nullptr);
        return expression->Matches(context.Get());
    }
};

// Boxes of kinds that cannot match stay shown but are not counted. With a criteria, a box of kind
// 1 is shown, while one of kind 3 that fails gets the filtered-out mark.
void FlatVisit(XChPosition* position, void* data)
{
    auto& run = *static_cast<SFilterRun*>(data);
    if (!position) {
        return;
    }
    const bool matchingKind = IsMatchingKind(position);
    if (!run.hasCriteria) {
        run.chart->SetPositionMarks(position, kFilterShown);
        run.count += matchingKind ? 1 : 0;
        return;
    }
    if (matchingKind && run.Matches(position)) {
        run.chart->SetPositionMarks(position, kFilterShown);
        ++run.count;
        return;
    }
    run.chart->SetPositionMarks(position, matchingKind ? run.filteredOut : kFilterShown);
}

// Collects the children up front and holds a reference to each, so the walk does not depend on a
// live iterator.
std::vector<XPtr<XChPosition>> ChildrenOf(XChPosition* position)
{
    std::vector<XPtr<XChPosition>> children;
    XPtr<XIterator> iterator;
    position->GetChildren(iterator);
    XPtr<XObj> next;
    while (iterator && iterator->Next(next)) {
        if (auto child = XPtr<XChPosition>::Cast(next.Get())) {
            children.push_back(child);
        }
        next.ResetObjectPtr();
    }
    return children;
}

// One box of the tree form, while its children are kept or dropped.
struct SKeepFrame {
    XPtr<XChPosition> position;
    std::vector<XPtr<XChPosition>> children;
    // Index of the child being walked. It moves on when that child is finished or skipped, not
    // when it is entered.
    size_t next = 0;
    bool matches = false;
    int32_t keptChildren = 0;
    int32_t keptSideChildren = 0;
    // If several children have this kind, the last one walked is remembered.
    XPtr<XChPosition> assistantLike;
};

// Keeps the boxes that match and the paths to them; a deep chart is walked with a stack of
// its own.
bool KeepTree(SFilterRun& run, XChPosition* top)
{
    // A box is tested on the way down and marked on the way up, so its children's marks are final
    // when its own is chosen. The answer tells whether the top box was kept.
    std::vector<SKeepFrame> stack;
    // A box met a second time (a damaged structure) is not walked again.
    std::unordered_set<XChPosition*> visited;
    auto enter = [&](XChPosition* position) {
        visited.insert(position);
        SKeepFrame frame;
        frame.position = XPtr<XChPosition>(position);
        frame.matches = run.Matches(position);
        frame.children = ChildrenOf(position);
        stack.push_back(std::move(frame));
    };
    enter(top);
    bool lastKept = false;
    while (!stack.empty()) {
        SKeepFrame& frame = stack.back();
        if (frame.next < frame.children.size()) {
            XChPosition* child = frame.children[frame.next].Get();
            if (visited.count(child) != 0) {
                ++frame.next;
                continue;
            }
            if (child->GetKind() == kAssistantLikeKind) {
                frame.assistantLike = frame.children[frame.next];
            }
            // Pushing can move the stack's storage and leave frame dangling, so the loop must
            // restart without touching it again.
            enter(child);
            continue;
        }
        XChPosition* position = frame.position.Get();
        // Example with children of kind 1 (hidden), kind 2 (kept) and kind 2 (hidden):
        // keptSideChildren is 1, so the first is shown, keptChildren becomes 3 and the last turns
        // from hidden to filtered out. Their parent is then kept even if it does not match.
        if (XChPosition* assistant = frame.assistantLike.Get();
            assistant &&
            ((assistant->GetState(false) & kFilterHidden) == 0 || frame.keptSideChildren > 0)) {
            run.chart->SetPositionMarks(assistant, kFilterShown);
            frame.keptChildren = static_cast<int32_t>(frame.children.size());
            for (const XPtr<XChPosition>& child : frame.children) {
                if (child->GetKind() == kSideKind && (child->GetState(false) & kFilterHidden)) {
                    run.chart->SetPositionMarks(child.Get(), run.filteredOut);
                }
            }
        }
        bool kept = true;
        if (frame.matches) {
            run.chart->SetPositionMarks(position, kFilterShown);
        } else if (frame.keptChildren == 0) {
            // Neither a match nor on the way to one; the parent does not count this box as kept.
            run.chart->SetPositionMarks(position, kFilterHidden);
            kept = false;
        } else {
            run.chart->SetPositionMarks(position,
                                        IsMatchingKind(position) ? run.filteredOut : kFilterShown);
        }
        // Read before the pop, which destroys the frame and its reference to the box.
        const int32_t kind = position->GetKind();
        stack.pop_back();
        lastKept = kept;
        if (!stack.empty()) {
            SKeepFrame& parent = stack.back();
            ++parent.next;
            if (kept) {
                ++parent.keptChildren;
                if (kind == kSideKind) {
                    ++parent.keptSideChildren;
                }
            }
        }
    }
    return lastKept;
}

}  // namespace

// A missing box, or a missing or empty expression, counts as a match. Unlike the chart filter,
// this does not look at the box's kind. The scope matters only if it is a box layout.
bool MatchesCriteria(XChPosition* position, CExpression* expression, XObj* scope)
{
    if (!position || !expression || expression->IsEmpty()) {
        return true;
    }
    XPtr<ywxutils::CPosCountContext> context(
        new ywxutils::CPosCountContext(ProjectOf(position), false));
    auto layout = XPtr<ywxl6::ILSBoxLayout>::Cast(scope);
    context->SetPosition(position, layout.Get());
    return expression->Matches(context.Get());
}

// Answers whether anything was left: at least one counted box in the flat form, or a kept top box
// in the tree form.
bool ApplyCriteriaFilter(XChart* chart, XChExpGroup* group)
{
    if (!chart || !group) {
        return false;
    }
    SFilterRun run;
    run.chart = chart;
    group->GetExpression(run.expression);
    // One context for the whole run: formula fields are not searched by ANYFIELD here.
    run.context =
        XPtr<ywxutils::CPosCountContext>(new ywxutils::CPosCountContext(ProjectOf(chart), true));
    CExpGroupStyle style(CExpGroupStyle::kMaskGroupOptions);
    // Without a style or an options field the value is 0, which means the flat form and the
    // ordinary filtered-out mark.
    const uint32_t options =
        group->GetGroupStyle(style) && (style.mask & CExpGroupStyle::kMaskGroupOptions)
            ? static_cast<uint32_t>(style.groupOptions)
            : 0;
    if (options & kGroupValueSecondForm) {
        run.filteredOut = kFilterOutSecondForm;
    }
    XPtr<XChPosition> top;
    // Opens the pass and supplies the top box. There must be no return between here and
    // EndRefGroupPass, or the pass would stay open.
    chart->BeginRefGroupPass(top);
    run.hasCriteria = run.expression && !run.expression->IsEmpty();
    bool answer = false;
    // Without a criteria the tree form also takes the flat walk, which shows every box it visits
    // and needs no expression.
    if ((options & kGroupValueTreeForm) && run.hasCriteria) {
        answer = top && KeepTree(run, top.Get());
    } else {
        chart->WalkPositions(&FlatVisit, &run, false, false);
        answer = run.count > 0;
    }
    chart->EndRefGroupPass();
    return answer;
}

}  // namespace ywx
