// Assistants standing beside their owner on its level, and the invariants of branches that mix
// every one-column, box-list and assistant arrangement in the four orientations.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "layout/MakerTestTools.h"
#include "layout/makers/CFreeFormMaker.h"
#include "layout/makers/CLineAssistMaker.h"

using namespace nsLayout;
using qvtest::BoxOf;
using qvtest::CBox;
using qvtest::CFakeContour;
using qvtest::ExpectSegmentAt;
using qvtest::MakeSpacing;
using qvtest::RunMakers;

namespace {

// An owner of 1 x 0.5 at the root with an assistants' group and one regular child.
struct COwner {
    CFakeContour root{1.0, 0.5};
    CFakeContour* group;
    std::vector<CFakeContour*> assistants;
    CFakeContour* child;
    COwner(int code, const std::vector<double>& heights)
    {
        root.spacing = MakeSpacing(0.25, 0.25, 0.125, 0.125, 0.25);
        group = root.Add(0, 0);
        group->group = true;
        group->code = code;
        for (const double h : heights) {
            assistants.push_back(group->Add(1.0, h));
        }
        child = root.Add(1.0, 0.5);
    }
};

TEST(LineAssistMakerTest, AssistantsStandBesideTheOwnerBySide)
{
    struct Case {
        int code;
        std::vector<double> lefts;  // of the assistants' boxes, in order
    };
    const Case cases[] = {
        {213, {-2.75, -1.625, 0.625}},  // two left (the second next to the owner), one right
        {149, {0.625, 1.75, 2.875}},
        {181, {-3.875, -2.75, -1.625}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        COwner t(c.code, {0.5, 0.5, 0.5});
        auto maker = RunMakers(t.root);
        ASSERT_NE(maker->GetCompanion(), nullptr);
        for (size_t i = 0; i < t.assistants.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_DOUBLE_EQ(BoxOf(t.assistants[i]).t, 0.0);
            EXPECT_DOUBLE_EQ(BoxOf(t.assistants[i]).l, c.lefts[i]);
        }
        const auto links = t.group->SegmentsOfKind(kSegDrop);
        ASSERT_EQ(links.size(), 3u);
        for (const auto* s : links) {
            EXPECT_DOUBLE_EQ(s->y1, 0.25);
            EXPECT_DOUBLE_EQ(s->y2, 0.25);
        }
        EXPECT_TRUE(qvtest::Overlaps(t.root).empty());
    }
}

TEST(LineAssistMakerTest, TopAlignmentSharesTheLeastAnchorOffset)
{
    // Owner 0.5 high, assistants 0.75 and 0.25: every anchor 0.125 below the common top.
    COwner t(213, {0.75, 0.25});
    auto maker = RunMakers(t.root, 0, 1);
    for (const auto* s : t.group->SegmentsOfKind(kSegDrop)) {
        EXPECT_DOUBLE_EQ(s->y1, 0.125);
        EXPECT_DOUBLE_EQ(s->y2, 0.125);
    }
    for (const CFakeContour* a : t.assistants) {
        EXPECT_DOUBLE_EQ(BoxOf(a).t, 0.0);
    }
}

TEST(LineAssistMakerTest, SubtreesStartBelowTheOwnersLevel)
{
    for (const int flags : {1, 2, 3}) {
        SCOPED_TRACE(flags);
        COwner t(213, {1.0, 0.25});
        for (CFakeContour* a : t.assistants) {
            a->Add(1.5, 0.5);
            a->Add(1.5, 0.5);
        }
        auto maker = RunMakers(t.root, 0, flags);
        double level = BoxOf(&t.root).b;
        for (const CFakeContour* a : t.assistants) {
            level = std::max(level, BoxOf(a).b);
        }
        for (const CFakeContour* a : t.assistants) {
            for (const auto& c : a->children) {
                EXPECT_GT(BoxOf(c.get()).t, level);
            }
        }
        EXPECT_TRUE(qvtest::Overlaps(t.root).empty());
    }
}

TEST(LineAssistMakerTest, HiddenOwnerWithoutAssistantLinesPassesThrough)
{
    COwner t(149, {0.5});
    t.root.hidden = true;
    t.assistants[0]->hidden = true;
    auto maker = RunMakers(t.root);
    const auto through = t.root.SegmentsOfKind(kSegThrough);
    ASSERT_EQ(through.size(), 1u);
    ExpectSegmentAt(through[0], 0.0, 0.25, 0.0, 0.5);
}

// The maker that serves a box (companions included), found without recursion.
CLayoutMaker* MakerOf(CLayoutMaker* root, const IContour* box)
{
    std::vector<CLayoutMaker*> open{root};
    while (!open.empty()) {
        CLayoutMaker* m = open.back();
        open.pop_back();
        if (m->GetContour() == box) {
            return m;
        }
        for (int i = 0; i < m->GetChildCount(); ++i) {
            open.push_back(m->GetChild(i));
        }
        if (m->GetCompanion() != nullptr) {
            open.push_back(m->GetCompanion());
        }
    }
    return nullptr;
}

// A free-form box in a list or beside its owner keeps, for its route, a plain drop from its centre
// up to its top made by its parent's box: ends on boxes at both ends, no arrow, and no through
// piece of its own even when hidden.
TEST(LineAssistMakerTest, FreeFormChildrenKeepAPlainDropForTheirRoute)
{
    for (const int code : {149, 117, 16}) {
        for (const bool hidden : {false, true}) {
            SCOPED_TRACE(testing::Message() << code << (hidden ? " hidden" : ""));
            // Assistants in a group beside the owner, or (16) a box list straight under it.
            COwner t(code == 16 ? 149 : code, {0.5, 0.5});
            CFakeContour* box = t.assistants[0];
            if (code == 16) {
                t.root.code = code;
                box = t.child;
            }
            box->freeForm = true;
            box->hidden = hidden;
            auto maker = RunMakers(t.root);
            CLayoutMaker* m = MakerOf(maker.get(), box);
            ASSERT_NE(m, nullptr);
            CFreeFormMaker* free = m->AsFreeFormMaker();
            ASSERT_NE(free, nullptr);
            const auto* drop = static_cast<const qvtest::CFakeSegment*>(free->GetLink().incoming);
            ASSERT_NE(drop, nullptr);
            EXPECT_EQ(drop->kind, kSegDrop);
            EXPECT_EQ(drop->target, box);
            EXPECT_EQ(drop->startJoin, kJoinBox);
            EXPECT_EQ(drop->endJoin, kJoinBox);
            EXPECT_FALSE(drop->endArrow);
            EXPECT_EQ(free->GetLink().through, nullptr);
        }
    }
}

TEST(TwoColumnAssistMakerTest, AssistantsAroundOneLineThenTheOwnersStem)
{
    COwner t(85, {0.5, 0.5, 0.5});
    auto maker = RunMakers(t.root);
    ASSERT_NE(maker->GetCompanion(), nullptr);
    EXPECT_EQ(t.group->appliedCode, 85);
    // Two per row around the owner's centre line, the third alone in the left column.
    const CBox a0 = BoxOf(t.assistants[0]);
    const CBox a1 = BoxOf(t.assistants[1]);
    const CBox a2 = BoxOf(t.assistants[2]);
    EXPECT_LT(a0.r, 0.0);
    EXPECT_GT(a1.l, 0.0);
    EXPECT_DOUBLE_EQ(a0.t, a1.t);
    EXPECT_DOUBLE_EQ(a0.r, -a1.l);
    EXPECT_LT(a2.r, 0.0);
    EXPECT_GT(a2.t, a0.b);
    // The owner's own stem starts at the last assistant's centre and its child hangs below.
    const auto stems = t.root.SegmentsOfKind(kSegStem);
    const auto drops = t.root.SegmentsOfKind(kSegDrop);
    ASSERT_EQ(stems.size() + drops.size(), 1u);
    const auto* ownerLine = stems.empty() ? drops[0] : stems[0];
    EXPECT_DOUBLE_EQ(ownerLine->y1, (a2.t + a2.b) / 2);
    EXPECT_DOUBLE_EQ(ownerLine->x1, 0.0);
    EXPECT_GT(BoxOf(t.child).t, a2.b);
    EXPECT_TRUE(qvtest::Overlaps(t.root).empty());
}

TEST(ColumnArrangementsTest, DeepChainStaysIterative)
{
    // Every arrangement of this family down a chain far deeper than any call stack would allow
    // to recurse through.
    const int codes[] = {10, 16, 19, 23, 14, 12, 17};
    CFakeContour root(1.0, 0.5);
    root.spacing = MakeSpacing(0.125, 0.125, 0.125, 0.125);
    std::vector<CFakeContour*> chain{&root};
    for (int i = 0; i < 20000; ++i) {
        chain.back()->code = codes[i % 7];
        chain.push_back(chain.back()->Add(1.0, 0.5));
    }
    auto maker = RunMakers(root);
    EXPECT_GT(BoxOf(chain.back()).t, BoxOf(chain[chain.size() - 2]).b);
    maker.reset();
    // Take the outline apart from the bottom: its own destructors would nest along the chain.
    for (size_t i = chain.size(); i-- > 1;) {
        chain[i - 1]->children.clear();
    }
}

// A box's extent along the depth of a chart of the given orientation: (start, end).
std::pair<double, double> Depth(int orientation, const CBox& b)
{
    switch (orientation) {
        case 0:
            return {b.t, b.b};
        case 1:
            return {b.l, b.r};
        case 2:
            return {-b.r, -b.l};
        default:
            return {-b.b, -b.t};
    }
}

// Random branches over every arrangement of this family, in the four orientations.
TEST(ColumnArrangementsTest, GeneratedBranchesKeepOrderGapsAndFrames)
{
    const int codes[] = {0, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 23, 24};
    const int assistantCodes[] = {21, 53, 85, 117, 149, 181, 213, 245};
    std::mt19937 rng(55);
    auto pick = [&rng](int n) { return int(rng() % unsigned(n)); };
    for (int round = 0; round < 400; ++round) {
        const int orientation = round % 4;
        SCOPED_TRACE(testing::Message() << "round " << round);
        CFakeContour root(1.0 + 0.25 * pick(4), 0.5);
        root.spacing = MakeSpacing(0.125 * pick(3), 0.125 * (1 + pick(2)), 0.125, 0.125, 0.25);
        root.frameThickness = 4.0 / 144;
        root.groupFrameThickness = 4.0 / 144;
        std::vector<std::pair<CFakeContour*, int>> open{{&root, 0}};
        while (!open.empty()) {
            auto [box, depth] = open.back();
            open.pop_back();
            box->code = codes[pick(13)];
            if (depth >= 3) {
                continue;
            }
            if (!box->group && pick(3) == 0) {
                CFakeContour* group = box->Add(0, 0);
                group->group = true;
                group->code = assistantCodes[pick(8)];
                for (int i = 1 + pick(3); i > 0; --i) {
                    CFakeContour* a = group->Add(0.5 + 0.25 * pick(4), 0.25 + 0.25 * pick(2));
                    a->groupFrameThickness = 4.0 / 144;
                    open.emplace_back(a, depth + 2);
                }
            }
            for (int i = pick(4); i > 0; --i) {
                CFakeContour* c = box->Add(0.5 + 0.25 * pick(4), 0.25 + 0.25 * pick(2));
                c->groupFrameThickness = 4.0 / 144;
                open.emplace_back(c, depth + 1);
            }
        }
        auto maker = RunMakers(root, orientation, 1 + pick(15));
        const auto overlaps = qvtest::Overlaps(root);
        EXPECT_TRUE(overlaps.empty());
        // Children of a column stand in child order along the depth of the chart.
        for (const CFakeContour* parent : qvtest::AllBoxes(root)) {
            const int kind = parent->appliedCode & 0x1F;
            if (!((kind >= 10 && kind <= 19) || kind == 23 || kind == 24)) {
                continue;
            }
            const CFakeContour* prev = nullptr;
            for (const auto& c : parent->children) {
                if (c->group) {
                    continue;
                }
                if (prev != nullptr) {
                    // The next child stands vertSpacing below the one before, or grpDistance
                    // below the whole branch of one with regular children. A box whose only
                    // subordinates are assistants is followed at vertSpacing below them.
                    const bool branch = std::any_of(prev->children.begin(), prev->children.end(),
                                                    [](const auto& d) { return !d->group; });
                    const double need = branch ? 0.25 : 0.125;
                    double end = Depth(orientation, BoxOf(prev)).second;
                    for (const CFakeContour* d :
                         qvtest::AllBoxes(*const_cast<CFakeContour*>(prev))) {
                        end = std::max(end, Depth(orientation, BoxOf(d)).second);
                    }
                    const double gap = Depth(orientation, BoxOf(c.get())).first - end;
                    EXPECT_GE(gap, need - 1e-6) << "code " << kind;
                    const CBox a = BoxOf(prev);
                    const CBox b = BoxOf(c.get());
                    const double eps = 1e-9;
                    switch (orientation) {
                        case 0:
                            EXPECT_LE(a.b, b.t + eps);
                            break;
                        case 1:
                            EXPECT_LE(a.r, b.l + eps);
                            break;
                        case 2:
                            EXPECT_LE(b.r, a.l + eps);
                            break;
                        default:
                            EXPECT_LE(b.b, a.t + eps);
                            break;
                    }
                }
                prev = c.get();
            }
            // Listed children inside their frame.
            if (kind >= 16 && kind <= 19 && parent->frameSource != 0) {
                for (const auto& c : parent->children) {
                    if (c->group) {
                        continue;
                    }
                    const CBox b = BoxOf(c.get());
                    EXPECT_GE(b.l, parent->outer[0] - 1e-9);
                    EXPECT_GE(b.t, parent->outer[1] - 1e-9);
                    EXPECT_LE(b.r, parent->outer[2] + 1e-9);
                    EXPECT_LE(b.b, parent->outer[3] + 1e-9);
                }
            }
        }
    }
}

}  // namespace
