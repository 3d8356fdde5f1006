// The layout maker factory: which code a box is laid out with and which maker class arranges it.

#include <gtest/gtest.h>

#include "layout/FakeOutline.h"
#include "layout/makers/CVTreeMaker.h"
#include "layout/makers/LayoutMakerFactory.h"

using namespace nsLayout;
using qvtest::CFakeContour;

namespace {

// A parent maker at a level, with the pass its children read.
struct CParent {
    // The box is declared before the maker because the maker is built from its address. Both of
    // the maker's pointers, to the box and to the pass, lead back into this object, so a copy's
    // maker would still refer to the object it was copied from.
    CFakeContour box;
    CVTreeMaker maker;
    CLayoutPassInfo pass;
    // The pass is attached in the body, once every member exists. With the default autoLayout of
    // -1 a box keeps its own code: code 5 stays 5 in EveryCodeHasItsClass, while modes 1 to 4
    // below replace it.
    explicit CParent(int level, int code = 0, int autoLayout = -1) : maker(&box, code)
    {
        pass.autoLayout = autoLayout;
        maker.m_pPass = &pass;
        maker.m_level = level;
    }
};

// Adds one box under the parent and gives it count children. The parent owns the result, so the
// pointer is good only as long as the parent is. A count of 0 makes a leaf.
CFakeContour* WithChildren(CFakeContour& parent, int count)
{
    CFakeContour* box = parent.Add();
    for (int i = 0; i < count; ++i) {
        box->Add();
    }
    return box;
}

// Each row builds a parent at parentLevel and a box one level below it, fills in the chart's
// statistics for that level, and compares only the code of the decision.
TEST(LayoutMakerFactoryTest, AutomaticLayoutChoosesTheCode)
{
    struct Case {
        const char* name;
        // The rows with 11, 12 and 14 are expected to act as modes 1, 2 and 4: 60 children under
        // 11 give the same code as 25 under 1.
        int mode;
        int levels;
        int parentLevel;
        int children;
        int maxChildren;  // of the box's level
        // Goes into leafChildren for the box's level. In a deeper chart under mode 1 it tips the
        // choice: 2 gives code 3, 0 gives the plain tree.
        int leaves;
        // The box's own code before the decision. Code 5 gives way to the automatic choice,
        // whereas 256 becomes 0 and 20 is kept even with 30 children.
        int code;
        int want;
    };
    // Code 278, a multi-column tree, with 3 or 4 added from bit 16 up: 278 + 3 * 65536 = 196886,
    // and with 4 it is 262422.
    const int mc6 = 278 + (3 << 16);
    const int mc8 = 278 + (4 << 16);
    // The two-level rows of mode 1 stand on both sides of each limit: up to 6 children give 0, 7
    // to 24 give 9, 25 to 60 give mc6, and 61 gives mc8. The level 3 rows of mode 2 share a widest
    // count of 30, so the box's own 10, 3 or 13 children make the difference between 6, 10 and 8.
    const Case cases[] = {
        {"mode 1, two levels, 6", 1, 2, 0, 6, 0, 0, 5, 0},
        {"mode 1, two levels, 7", 1, 2, 0, 7, 0, 0, 5, 9},
        {"mode 1, two levels, 24", 1, 2, 0, 24, 0, 0, 5, 9},
        {"mode 1, two levels, 25", 1, 2, 0, 25, 0, 0, 5, mc6},
        {"mode 1, two levels, 60", 11, 2, 0, 60, 0, 0, 5, mc6},
        {"mode 1, two levels, 61", 1, 2, 0, 61, 0, 0, 5, mc8},
        {"mode 1, two levels, level 2", 1, 2, 1, 3, 0, 0, 5, 10},
        {"mode 1, deeper chart, leaves", 1, 3, 0, 7, 0, 2, 5, 3},
        {"mode 1, deeper chart, no leaves", 1, 3, 0, 7, 0, 0, 5, 0},
        {"mode 2, level 3, clamped row", 2, 4, 2, 10, 30, 0, 5, 6},
        {"mode 2, level 3, narrow level", 2, 4, 2, 3, 30, 0, 5, 10},
        {"mode 2, level 3, many", 12, 4, 2, 13, 30, 0, 5, 8},
        {"mode 2, level 2", 2, 4, 1, 13, 30, 0, 5, 0},
        {"mode 3, level 1", 3, 4, 0, 2, 0, 0, 5, 3},
        {"mode 4, level 1, 30", 14, 4, 0, 30, 0, 0, 5, mc6},
        {"mode 5 keeps the code", 5, 4, 0, 30, 0, 0, 5, 5},
        {"no code set stays", 1, 2, 0, 30, 0, 0, 256, 0},
        {"co-managers stay", 1, 2, 0, 30, 0, 0, 20, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CParent parent(c.parentLevel, 0, c.mode);
        parent.pass.levelCount = c.levels;
        // Both arrays need an entry for each level before one is written below. The zeros leave
        // the other levels without any influence on the result.
        parent.pass.maxChildren.assign(size_t(c.levels), 0);
        parent.pass.leafChildren.assign(size_t(c.levels), 0);
        // Levels count from 1 below the root, while the arrays count from 0. A parent at level 2
        // puts the box at level 3, whose figures go into entry 2 of the four.
        const size_t level = size_t(c.parentLevel + 1);
        parent.pass.maxChildren[level - 1] = c.maxChildren;
        parent.pass.leafChildren[level - 1] = c.leaves;
        CFakeContour* box = WithChildren(parent.box, c.children);
        box->code = c.code;
        EXPECT_EQ(DecideLayoutMaker(box, &parent.maker, nullptr, 0).code, c.want);
    }
}

// Covers the changes made to a code without automatic layout: assistant codes on boxes that are
// not groups, left and right twins, and code 19 by its surroundings. The root and multi-record
// boxes follow after the table.
TEST(LayoutMakerFactoryTest, CodesOfPlainBoxesHintsAndTheRoot)
{
    struct Case {
        const char* name;
        int code;
        // Passed as the last argument of the decision. It replaces a code only by that code's own
        // mirror twin: 10 turns into 11 under hint 11, but stays 10 under hint 13.
        int hint;
        int parentCode;
        bool group;
        bool multiRecord;
        int want;
    };
    // The assistant codes are 21 plus multiples of 32, so 53 is 21 + 32 and 245 is 21 + 7 * 32. On
    // a box that is not a group each one falls back to an ordinary arrangement; a group keeps it.
    const Case cases[] = {
        {"53 on a plain box", 53, 0, 0, false, false, 10},
        {"85 on a plain box", 85, 0, 0, false, false, 6},
        {"117 on a plain box", 117, 0, 0, false, false, 16},
        {"149 on a plain box", 149, 0, 0, false, false, 1},
        {"181 on a plain box", 181, 0, 0, false, false, 2},
        {"213 on a plain box", 213, 0, 0, false, false, 0},
        {"245 on a plain box", 245, 0, 0, false, false, 19},
        {"21 on a plain box", 21, 0, 0, false, false, 11},
        {"a group keeps 53", 53, 0, 0, true, false, 53},
        {"right twin under a left hint", 10, 11, 0, true, false, 11},
        {"box list twin", 17, 18, 0, true, false, 18},
        {"hint of another twin", 10, 13, 0, true, false, 10},
        {"19 under co-managers", 19, 0, 20, false, false, 16},
        {"19 in a group", 19, 0, 0, true, false, 16},
        {"19 elsewhere", 19, 0, 0, false, false, 19},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CParent parent(0, c.parentCode);
        CFakeContour* box = WithChildren(parent.box, 2);
        box->code = c.code;
        box->group = c.group;
        box->multiRecord = c.multiRecord;
        EXPECT_EQ(DecideLayoutMaker(box, &parent.maker, nullptr, c.hint).code, c.want);
    }
    // The root takes no automatic code and starts at level 0.
    CFakeContour root;
    // Code 5 is one that modes 1 to 4 would replace. Without a parent maker there is no pass to
    // take a mode from, so it must come back as it is.
    root.code = 5;
    root.Add();
    const CMakerDecision d = DecideLayoutMaker(&root, nullptr, nullptr, 0);
    EXPECT_EQ(d.code, 5);
    EXPECT_EQ(d.level, 0);
    // A multi-record box under automatic layout is a plain tree.
    CParent parent(0, 0, 1);
    parent.pass.levelCount = 2;
    // With 30 children in a two-level chart under mode 1 an ordinary box would get 278 + (3 <<
    // 16), so the expected 0 can come only from the multi-record state.
    CFakeContour* multi = WithChildren(parent.box, 30);
    multi->multiRecord = true;
    multi->code = 5;
    EXPECT_EQ(DecideLayoutMaker(multi, &parent.maker, nullptr, 0).code, 0);
}

// Checks the decision first and then the maker made from it, since the class, the stored code and
// the code the maker reports have to agree.
TEST(LayoutMakerFactoryTest, EveryCodeHasItsClass)
{
    using E = EMakerClass;
    struct Case {
        const char* name;
        int code;
        E cls;
        // The code the decision carries, which differs from the box's where the class falls back
        // to the plain tree: 256, 25, 31 and 22 + (4 << 8) are all stored as 0.
        int stored;
        bool built;
    };
    // The family codes are 22 plus a member number times 256: 278 is member 1, 534 member 2 and
    // 790 member 3, while member 4 has no class of its own. Bits from 16 up do not affect the
    // class and stay in the stored code, as in 22 + (2 << 16).
    const Case cases[] = {
        {"tree", 0, E::kVTree, 0, true},
        {"tree right", 1, E::kVTree, 1, true},
        {"stagger left", 5, E::kVTree, 5, true},
        {"not set", 256, E::kVTree, 0, true},
        {"multi-column line 6", 6, E::kMultiColumnLine, 6, true},
        {"multi-column tree 7", 7, E::kMultiColumnTree, 7, true},
        {"multi-column line 8", 8, E::kMultiColumnLine, 8, true},
        {"multi-column tree 9", 9, E::kMultiColumnTree, 9, true},
        {"one column right", 10, E::kOneColumnRight, 10, true},
        {"one column left", 11, E::kOneColumnLeft, 11, true},
        {"one column right centre", 12, E::kOneColumnRightCenter, 12, true},
        {"one column left centre", 13, E::kOneColumnLeftCenter, 13, true},
        {"one column right list", 14, E::kOneColumnRightList, 14, true},
        {"one column left list", 15, E::kOneColumnLeftList, 15, true},
        {"box list centre", 16, E::kBoxListCenter, 16, true},
        {"box list right", 17, E::kBoxListRight, 17, true},
        {"box list left", 18, E::kBoxListLeft, 18, true},
        {"box list superior", 19, E::kBoxListSuperior, 19, true},
        {"co-managers", 20, E::kCoManagers, 20, true},
        {"family line", 22 + (2 << 16), E::kMultiColumnLine, 22 + (2 << 16), true},
        {"family tree", 278, E::kMultiColumnTree, 278, true},
        {"banding line", 534, E::kBandingLine, 534, true},
        {"banding tree", 790, E::kBandingTree, 790, true},
        {"family member 4", 22 + (4 << 8), E::kVTree, 0, true},
        {"rightest", 23, E::kOneColumnRightest, 23, true},
        {"leftest", 24, E::kOneColumnLeftest, 24, true},
        {"kind 25", 25, E::kVTree, 0, true},
        {"kind 31", 31, E::kVTree, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CParent parent(0);
        CFakeContour* box = WithChildren(parent.box, 2);
        box->code = c.code;
        const CMakerDecision d = DecideLayoutMaker(box, &parent.maker, nullptr, 0);
        EXPECT_EQ(d.makerClass, c.cls);
        EXPECT_EQ(d.code, c.stored);
        // Classes still to come are laid out as the plain tree until they land.
        EXPECT_EQ(IsMakerClassBuilt(d.makerClass), c.built);
        // The new maker points to the parent's maker, so the parent is declared earlier in the
        // loop body and is destroyed after it.
        const auto maker = CreateLayoutMaker(box, &parent.maker, nullptr, 0);
        EXPECT_EQ(maker->GetCode(), c.built ? c.stored : 0);
        EXPECT_EQ(maker->GetParent(), &parent.maker);
    }
}

// Every box here hangs from the same parent, and each decision depends on the state of the box it
// is asked about. Where a code is set, it would lead to another class if the state did not come
// first.
TEST(LayoutMakerFactoryTest, BoxStateComesBeforeTheCode)
{
    using E = EMakerClass;
    CParent parent(0);
    CFakeContour* free = WithChildren(parent.box, 2);
    free->freeForm = true;
    EXPECT_EQ(DecideLayoutMaker(free, &parent.maker, nullptr, 0).makerClass, E::kFreeForm);
    // With a maker as the third argument the free-form state is passed over, and the same box is
    // arranged as a plain tree.
    EXPECT_EQ(DecideLayoutMaker(free, &parent.maker, &parent.maker, 0).makerClass, E::kVTree);
    CFakeContour* drill = WithChildren(parent.box, 2);
    drill->drillDown = true;
    // Code 10 alone would give the one-column right class.
    drill->code = 10;
    EXPECT_EQ(DecideLayoutMaker(drill, &parent.maker, nullptr, 0).makerClass, E::kDrill);
    CFakeContour* collapsed = WithChildren(parent.box, 2);
    collapsed->collapsed = true;
    // Code 9 alone would give a multi-column tree, though the box does have two children.
    collapsed->code = 9;
    EXPECT_EQ(DecideLayoutMaker(collapsed, &parent.maker, nullptr, 0).makerClass, E::kEmpty);
    CFakeContour* leaf = WithChildren(parent.box, 0);
    // Without children the co-managers code has nothing to arrange, so the decision drops it and
    // carries 256, the code for "not set".
    leaf->code = 20;
    const CMakerDecision d = DecideLayoutMaker(leaf, &parent.maker, nullptr, 0);
    EXPECT_EQ(d.makerClass, E::kEmpty);
    EXPECT_EQ(d.code, 256);
    // Assistants but no regular children: the empty maker keeps the assistants' group.
    CFakeContour* manager = parent.box.Add();
    // The group is the manager's only child, which leaves the manager with no regular children at
    // all.
    CFakeContour* assistants = WithChildren(*manager, 2);
    assistants->code = 21;
    assistants->group = true;
    const auto maker = CreateLayoutMaker(manager, &parent.maker, nullptr, 0);
    EXPECT_FALSE(maker->IsLeaf());
}

// The class of an assistants' group depends on its own code, on its manager's maker and on the
// maker above that. Each row builds this chain of three and asks about the group at its lower end.
TEST(LayoutMakerFactoryTest, AssistantGroupsByVariantAndPlacement)
{
    using E = EMakerClass;
    struct Case {
        const char* name;
        int code;
        int parentCode;  // the manager's maker
        int grandCode;   // the manager's parent maker; -1 for none
        // The manager's place among its siblings. Under multi-column parents an even index puts
        // the line on the left and an odd one on the right, whatever side the code names.
        int managerIndex;
        bool parentIsGroup;
        E cls;
    };
    // The first rows show each variant by itself. In the later ones the surroundings override the
    // line codes: 149 is a right line alone, a left line when the manager stands in a left column
    // (11), and a right column when the manager's code is 19 or its parent's is 181.
    const Case cases[] = {
        {"one column left", 21, 0, -1, 0, false, E::kOneColumnLeftAssist},
        {"one column right", 53, 0, -1, 0, false, E::kOneColumnRightAssist},
        {"two columns", 85, 0, -1, 0, false, E::kTwoColumnAssist},
        {"box list", 117, 0, -1, 0, false, E::kBoxListAssist},
        {"unlisted variant", 21 + 0x100, 0, -1, 0, false, E::kOneColumnRightAssist},
        {"superior list", 245, 0, -1, 0, false, E::kBoxListSuperiorAssist},
        {"superior list in a group", 245, 0, -1, 0, true, E::kBoxListAssist},
        {"superior list under co-managers", 245, 0, 20, 0, false, E::kBoxListAssist},
        {"line right, no grandparent", 149, 0, -1, 0, false, E::kLineRightAssist},
        {"line left, no grandparent", 181, 0, -1, 0, false, E::kLineLeftAssist},
        {"line centre, no grandparent", 213, 0, -1, 0, false, E::kLineCenterAssist},
        {"manager's list on top", 149, 19, 0, 0, false, E::kOneColumnRightAssist},
        {"manager's list on top, both", 213, 19, 0, 0, false, E::kTwoColumnAssist},
        {"left column", 149, 0, 11, 0, false, E::kLineLeftAssist},
        {"right column", 181, 0, 12, 0, false, E::kLineRightAssist},
        {"multi-column even", 149, 0, 6, 2, false, E::kLineLeftAssist},
        {"multi-column odd", 149, 0, 22, 3, false, E::kLineRightAssist},
        {"under co-managers", 181, 0, 20, 0, false, E::kOneColumnLeftAssist},
        {"assistant of assistants", 213, 0, 53, 0, false, E::kLineRightAssist},
        {"two-column assistants, odd", 213, 0, 85, 1, false, E::kLineRightAssist},
        {"assistant line parent", 149, 0, 181, 0, false, E::kOneColumnRightAssist},
        {"plain tree grandparent", 213, 0, 0, 0, false, E::kLineCenterAssist},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CFakeContour grandBox;
        // Always built, but linked only for a grandCode of 0 or more. A row with -1 therefore
        // tests a manager without a parent maker, which differs from a plain tree grandparent of
        // code 0. It is declared before the parent, whose maker may point to it.
        CVTreeMaker grand(&grandBox, c.grandCode < 0 ? 0 : c.grandCode);
        CParent parent(1, c.parentCode);
        parent.box.group = c.parentIsGroup;
        if (c.grandCode >= 0) {
            parent.maker.m_pParent = &grand;
        }
        parent.maker.m_index = c.managerIndex;
        CFakeContour* group = WithChildren(parent.box, 2);
        group->group = true;
        group->code = c.code;
        EXPECT_EQ(DecideLayoutMaker(group, &parent.maker, nullptr, 0).makerClass, c.cls);
        // Every assistant maker is its owner's companion.
        EXPECT_TRUE(IsMakerClassBuilt(c.cls));
        EXPECT_TRUE(CreateLayoutMaker(group, &parent.maker, nullptr, 0)->IsCompanion());
    }
}

}  // namespace
