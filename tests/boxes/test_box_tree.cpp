/*
 * Checks a tree of boxes built over a tree of positions: child lists, walks, searches, ancestor
 * questions, reordering, moving and deletion. BuildBoxTree turns linked positions into boxes, and
 * the tests then change state bits on the positions, which the boxes consult at the next call, so
 * no rebuild is needed. Visitors are plain function pointers, so whatever they collect or compare
 * travels through the void pointer handed to ForEachBox and the Find calls.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "BoxTreeFakes.h"
#include "scene/CQVChart.h"
#include "scene/CQVConnectorSegment.h"

using namespace ywx;
using qvtest::BuildBoxTree;
using qvtest::CTreePosition;

namespace {

// Appends the box to the vector behind context, so the caller must pass a std::vector of
// CQVGroupBox pointers; the cast checks nothing.
void Record(CQVGroupBox* box, void* context)
{
    static_cast<std::vector<CQVGroupBox*>*>(context)->push_back(box);
}

bool IsBox(CQVGroupBox* box, void* /*context*/)
{
    return !box->IsGroup();
}

std::vector<CQVGroupBox*> Walk(CQVGroupBox& root, int flags)
{
    std::vector<CQVGroupBox*> seen;
    root.ForEachBox(&Record, flags, &seen);
    return seen;
}

// A root box with three children: a, a group g (with member m), and b.
struct STree {
    // The positions are linked before the boxes are built, and the boxes are then fetched by
    // index, so the numbers passed to GetChildAt must follow the order of the Add calls.
    STree()
    {
        rootPosition = new CTreePosition;
        aPosition = rootPosition->Add();
        gPosition = rootPosition->Add(kLinkGroup);
        mPosition = gPosition->Add();
        bPosition = rootPosition->Add();
        root.reset(BuildBoxTree(nullptr, rootPosition.Get()));
        a = root->GetChildAt(0);
        g = root->GetChildAt(1);
        m = g->GetChildAt(0);
        b = root->GetChildAt(2);
    }
    // Declared ahead of root so that it is destroyed after it: members go in reverse order, and
    // the boxes refer to these positions. The raw pointers below merely borrow.
    XPtr<CTreePosition> rootPosition;
    CTreePosition* aPosition;
    CTreePosition* gPosition;
    CTreePosition* mPosition;
    CTreePosition* bPosition;
    std::unique_ptr<CQVGroupBox> root;
    CQVGroupBox* a;
    CQVGroupBox* g;
    CQVGroupBox* m;
    CQVGroupBox* b;
};

}  // namespace

TEST(BoxTree, ChildListsAndNeighbours)
{
    STree t;
    EXPECT_EQ(t.root->GetKind(), ekBox);
    EXPECT_EQ(t.g->GetKind(), ekGroupBox);
    EXPECT_TRUE(t.g->IsGroup());
    EXPECT_LT(t.root->GetSerialNumber(), t.a->GetSerialNumber());
    EXPECT_EQ(t.a->GetParent(), t.root.get());
    EXPECT_EQ(t.root->GetChildCount(), 3);
    EXPECT_EQ(t.root->GetChildAt(3), nullptr);
    EXPECT_EQ(t.root->GetChildAt(-1), nullptr);
    // Null stands for the place before the first child and after the last, so a loop can start
    // with null and end when null comes back.
    EXPECT_EQ(t.root->GetChildAfter(nullptr), t.a);
    EXPECT_EQ(t.root->GetChildAfter(t.a), t.g);
    EXPECT_EQ(t.root->GetChildAfter(t.b), nullptr);
    EXPECT_EQ(t.root->GetChildBefore(nullptr), t.b);
    EXPECT_EQ(t.root->GetChildBefore(t.a), nullptr);
    EXPECT_EQ(t.root->GetChildAfter(t.m), nullptr);  // not a child of the root
    EXPECT_TRUE(t.g->HasSingleChild());
    EXPECT_FALSE(t.root->HasSingleChild());

    // A group box has no extent; its level is its superior box's.
    CDRect r(1, 2, 3, 4);
    EXPECT_TRUE(t.g->GetRect(r).IsNull());
    // Groups add no level: g reports 1 like the root, and m inside it is 2, not 3.
    EXPECT_EQ(t.g->GetLevel(), 1);
    EXPECT_EQ(t.m->GetLevel(), 2);

    // Removing from an owning list deletes the child; a stranger is not removed.
    CQVGroupBox stranger(nullptr);
    EXPECT_FALSE(t.root->RemoveChild(&stranger));
    EXPECT_FALSE(t.root->RemoveChild(nullptr));
    // t.g dangles from here on, so what follows touches just a and b, which must now be direct
    // neighbours.
    EXPECT_TRUE(t.root->RemoveChild(t.g));
    EXPECT_EQ(t.root->GetChildCount(), 2);
    EXPECT_EQ(t.root->GetChildAfter(t.a), t.b);
    EXPECT_EQ(t.root->GetChildBefore(t.b), t.a);

    // A list that does not own its children takes every equal entry out and answers false.
    CQVGroupBox holder(nullptr);
    // Needed before child is added, because child lives on the stack and an owning list would
    // delete it.
    holder.SetOwnsChildren(false);
    CQVGroupBox child(nullptr);
    holder.AddChild(&child);
    holder.AddChild(&child);
    EXPECT_FALSE(holder.RemoveChild(&child));
    EXPECT_EQ(holder.GetChildCount(), 0);
}

TEST(BoxTree, ForEachBoxFlags)
{
    STree t;
    // Hidden a (its children would still be walked), collapsed root.
    t.aPosition->state = kStateHidden;
    // Built without a parent and then handed to a; the 3 is its level, one below a at level 2.
    t.a->AddChild(new CQVBox(nullptr, nullptr, t.aPosition->Add(), 3));
    CQVGroupBox* aChild = t.a->GetChildAt(0);
    EXPECT_EQ(Walk(*t.root, 0), (std::vector<CQVGroupBox*>{t.root.get(), aChild, t.g, t.m, t.b}));
    EXPECT_EQ(Walk(*t.root, kWalkHidden),
              (std::vector<CQVGroupBox*>{t.root.get(), t.a, aChild, t.g, t.m, t.b}));

    // A hidden box being edited in place counts as shown.
    t.a->SetEditing(true);
    EXPECT_EQ(Walk(*t.root, 0).size(), 6u);
    t.a->SetEditing(false);

    // A collapsed box is visited, its children only with flag 2.
    t.rootPosition->state = kStateCollapsed;
    EXPECT_EQ(Walk(*t.root, 0), (std::vector<CQVGroupBox*>{t.root.get()}));
    // Five, not six, because a is still hidden from the start of the test.
    EXPECT_EQ(Walk(*t.root, kWalkCollapsed).size(), 5u);
    t.rootPosition->state = 0;

    // Ghosts are left out with flag 8, their branch is not.
    t.gPosition->state = kStateGhost;
    // m is marked too and drops out on its own account. With a still hidden, three boxes remain.
    t.mPosition->state = kStateGhost;
    EXPECT_EQ(Walk(*t.root, kWalkSkipGhosts),
              (std::vector<CQVGroupBox*>{t.root.get(), aChild, t.b}));
}

TEST(BoxTree, ForEachBoxWalksEveryCoBoxAfterItsSiblings)
{
    XPtr<CTreePosition> rootPosition(new CTreePosition);
    // Two co-boxes, since with one a walk that can hold back just a single box would pass as well.
    rootPosition->Add(kLinkCoBox);
    rootPosition->Add(kLinkCoManaged);
    rootPosition->Add(kLinkCoBox);
    rootPosition->Add(kLinkCoManaged);
    std::unique_ptr<CQVGroupBox> root(BuildBoxTree(nullptr, rootPosition.Get()));
    const auto& c = root->GetChildren();
    // Both held-back co-boxes are walked, in order, after the others.
    EXPECT_EQ(Walk(*root, 0), (std::vector<CQVGroupBox*>{root.get(), c[1], c[3], c[0], c[2]}));
}

TEST(BoxTree, FindFirstAndLastBoxOrders)
{
    STree t;
    std::vector<CQVGroupBox*> seen;
    // Returning false refuses every box, so the search runs to its end and seen holds its full
    // order.
    auto recordAll = [](CQVGroupBox* box, void* context) {
        static_cast<std::vector<CQVGroupBox*>*>(context)->push_back(box);
        return false;
    };
    EXPECT_EQ(t.root->FindFirstBox(recordAll, 0, &seen), nullptr);
    EXPECT_EQ(seen, (std::vector<CQVGroupBox*>{t.root.get(), t.a, t.g, t.m, t.b}));
    seen.clear();
    t.root->FindLastBox(recordAll, 0, &seen);
    // Siblings come last to first, but a parent still precedes its children: g is seen before m.
    // That is why the last match for IsBox below is the root, which is tested first.
    EXPECT_EQ(seen, (std::vector<CQVGroupBox*>{t.root.get(), t.b, t.g, t.m, t.a}));

    EXPECT_EQ(t.g->FindFirstBox(&IsBox, 0, nullptr), t.m);
    EXPECT_EQ(t.root->FindLastBox(&IsBox, 0, nullptr), t.root.get());
    // The root's children stay out of a collapsed root's search unless flag 2 is set.
    t.rootPosition->state = kStateCollapsed;
    auto notRoot = [](CQVGroupBox* box, void* context) { return box != context; };
    EXPECT_EQ(t.root->FindFirstBox(notRoot, 0, t.root.get()), nullptr);
    EXPECT_EQ(t.root->FindFirstBox(notRoot, kWalkCollapsed, t.root.get()), t.a);
}

TEST(BoxTree, SuperiorAncestorsAndFreeFormBranches)
{
    // root > co-box > (group > member); the box after the co-box stands in for it.
    XPtr<CTreePosition> rootPosition(new CTreePosition);
    CTreePosition* coPosition = rootPosition->Add(kLinkCoBox);
    CTreePosition* groupPosition = coPosition->Add(kLinkGroup);
    groupPosition->Add();
    CTreePosition* nextPosition = rootPosition->Add(kLinkCoManaged);
    std::unique_ptr<CQVGroupBox> root(BuildBoxTree(nullptr, rootPosition.Get()));
    CQVGroupBox* coBox = root->GetChildAt(0);
    CQVGroupBox* member = coBox->GetChildAt(0)->GetChildAt(0);
    CQVGroupBox* next = root->GetChildAt(1);

    EXPECT_EQ(member->FindSuperiorBox(false), next);
    nextPosition->state = kStateGhost;
    EXPECT_EQ(member->FindSuperiorBox(false), next);
    // With true a ghost does not qualify, so the search goes on up to the root.
    EXPECT_EQ(member->FindSuperiorBox(true), root.get());
    EXPECT_EQ(root->FindSuperiorBox(false), nullptr);

    EXPECT_TRUE(member->AreAncestorsExpanded());
    coPosition->state = kStateCollapsed;
    EXPECT_FALSE(member->AreAncestorsExpanded());
    EXPECT_TRUE(coBox->AreAncestorsExpanded());

    EXPECT_FALSE(member->IsInFreeFormBranch());
    coPosition->state = kStateFreeFormBranch;
    EXPECT_TRUE(member->IsInFreeFormBranch());
    EXPECT_FALSE(next->IsInFreeFormBranch());
    // Marked once per layout pass, the answers stay until the next reset.
    root->MarkFreeFormBranches();
    coPosition->state = 0;
    EXPECT_TRUE(member->IsInFreeFormBranch());
    // Resetting the member itself is enough for it to look at the positions again, where the bit
    // is already cleared.
    member->ResetLayout();
    EXPECT_FALSE(member->IsInFreeFormBranch());
}

TEST(BoxTree, SyncChildOrderFollowsTheModel)
{
    XPtr<CTreePosition> rootPosition(new CTreePosition);
    for (int i = 0; i < 3; ++i) {
        rootPosition->Add();
    }
    std::unique_ptr<CQVGroupBox> root(BuildBoxTree(nullptr, rootPosition.Get()));
    std::vector<CQVGroupBox*> before = root->GetChildren();
    // A box whose position is no child, and the model order reversed.
    XPtr<CTreePosition> stray(new CTreePosition);
    auto* extra = new CQVBox(nullptr, root.get(), stray.Get(), 2);
    std::vector<XPtr<CTreePosition>> reversed(rootPosition->children.rbegin(),
                                              rootPosition->children.rend());
    rootPosition->children = reversed;
    root->SyncChildOrder();
    // Boxes with a place in the model come first in its order; the one without goes to the end.
    EXPECT_EQ(root->GetChildren(),
              (std::vector<CQVGroupBox*>{before[2], before[1], before[0], extra}));
    EXPECT_EQ(root->GetChildAfter(before[2]), before[1]);
    EXPECT_EQ(root->GetChildBefore(extra), before[0]);

    // Nothing happens without a position.
    CQVGroupBox bare(nullptr);
    new CQVGroupBox(nullptr, &bare);
    bare.SyncChildOrder();
    EXPECT_EQ(bare.GetChildCount(), 1);
}

TEST(BoxTree, OffsetByMovesTheBranchAndItsConnectors)
{
    STree t;
    t.g->SetRect(1, 1, 2, 2);
    t.m->SetRect(1, 2, 3, 3);
    t.g->SetAlternateRect(CDRect(0, 0, 4, 4));
    nsLayout::ISegment* segment = t.g->GetConnector().CreateSegment(nullptr, 0);
    // Connector segments hold absolute points, so they have to move along: the start goes from (1,
    // 1) to (1.5, 0).
    segment->SetPoints(1, 1, 1, 2);
    t.g->OffsetBy(0.5, -1);
    EXPECT_EQ(t.g->GetOrigin(), CDPoint(1.5, 0));
    EXPECT_EQ(t.g->GetLayoutRect(), CDRect(1.5, 0, 1.5, 0));  // a group has no size
    EXPECT_EQ(t.g->GetAlternateRect(), CDRect(0.5, -1, 4.5, 3));
    EXPECT_EQ(t.m->GetLayoutRect(), CDRect(1.5, 1, 3.5, 2));
    double x = 0;
    double y = 0;
    segment->GetStart(x, y);
    EXPECT_DOUBLE_EQ(x, 1.5);
    EXPECT_DOUBLE_EQ(y, 0);
    EXPECT_EQ(t.a->GetOrigin(), CDPoint(0, 0));  // outside the branch
}

TEST(BoxTree, DeepChainIsWalkedMovedAndDeletedWithoutRecursion)
{
    // Deep enough that one stack frame per box could exhaust the call stack in a walk, a move or a
    // destructor.
    constexpr int kDepth = 100000;
    XPtr<CTreePosition> position(new CTreePosition);
    auto root = std::make_unique<CQVBox>(nullptr, nullptr, position.Get(), 1);
    CQVGroupBox* tip = root.get();
    for (int i = 1; i < kDepth; ++i) {
        tip = new CQVBox(nullptr, tip, position.Get(), i + 1);
    }
    int count = 0;
    root->ForEachBox([](CQVGroupBox*, void* c) { ++*static_cast<int*>(c); }, 0, &count);
    EXPECT_EQ(count, kDepth);
    EXPECT_EQ(root->FindFirstBox([](CQVGroupBox* b, void* c) { return b == c; }, 0, tip), tip);
    root->OffsetBy(1, 2);
    EXPECT_EQ(tip->GetOrigin(), CDPoint(1, 2));
    EXPECT_EQ(tip->FindSuperiorBox(false)->GetLevel(), kDepth - 1);
    // Deletes the chain while position is still alive and makes the destructor a step of the test.
    root.reset();
}
