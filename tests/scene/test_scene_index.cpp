#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "SceneFakes.h"
#include "scene/SceneIndex.h"

using namespace ywx;
using scenetest::CSceneElement;

namespace {

std::vector<CQVElement*> Query(const CSceneIndex& index, const CDRect& area, int kinds = 0,
                               bool reverse = false)
{
    std::vector<CQVElement*> out;
    index.Query(area, kinds, reverse, out);
    return out;
}

}  // namespace

TEST(SceneIndex, QueriesInWalkOrderByKind)
{
    CSceneElement a(ekBox), b(ekConnector), c(ekBox), far(ekBox), huge(ekFreeObject);
    CSceneIndex index;
    index.BulkLoad({{&a, {0, 0, 1, 1}},
                    {&b, {0.5, 0.5, 2, 0.6}},
                    {&c, {1.5, 0, 2.5, 1}},
                    {&far, {100, 100, 101, 101}},
                    {&huge, {-1000, -1000, 1000, 1000}},
                    {&a, {50, 50, 51, 51}}});  // a repeat keeps the first
    EXPECT_EQ(index.GetCount(), 5u);
    EXPECT_EQ(Query(index, {0.9, 0.2, 1.6, 0.55}), (std::vector<CQVElement*>{&a, &b, &c, &huge}));
    EXPECT_EQ(Query(index, {0.9, 0.2, 1.6, 0.55}, ekBox, true), (std::vector<CQVElement*>{&c, &a}));
    // Edges count; a reversed area is the same area.
    EXPECT_EQ(Query(index, {2.5, 1, 2.5, 1}, ekBox), (std::vector<CQVElement*>{&c}));
    EXPECT_EQ(Query(index, {2.5, 1, 2.4, 0.9}, ekBox), (std::vector<CQVElement*>{&c}));
    std::vector<CQVElement*> out;
    index.QueryPoint({100.5, 100.5}, 0.1, ekBox, false, out);
    EXPECT_EQ(out, (std::vector<CQVElement*>{&far}));
    // An area wider than everything occupied.
    EXPECT_EQ(Query(index, {-1e6, -1e6, 1e6, 1e6}, ekBox).size(), 3u);
}

TEST(SceneIndex, IncrementalChangesKeepTheOrder)
{
    std::vector<std::unique_ptr<CSceneElement>> elements;
    for (int i = 0; i < 4; ++i) {
        elements.push_back(std::make_unique<CSceneElement>(ekBox));
    }
    CSceneIndex index;
    index.BulkLoad({{elements[0].get(), {0, 0, 1, 1}}, {elements[1].get(), {0, 0, 1, 1}}});
    index.InsertAfter(elements[2].get(), {0, 0, 1, 1}, elements[0].get());
    index.InsertAfter(elements[3].get(), {0, 0, 1, 1}, nullptr);
    EXPECT_EQ(Query(index, {0, 0, 1, 1}),
              (std::vector<CQVElement*>{elements[3].get(), elements[0].get(), elements[2].get(),
                                        elements[1].get()}));

    // Many insertions at one place use up the gaps and renumber.
    std::vector<std::unique_ptr<CSceneElement>> more;
    for (int i = 0; i < 80; ++i) {
        more.push_back(std::make_unique<CSceneElement>(ekBox));
        index.InsertAfter(more.back().get(), {5, 5, 6, 6}, elements[0].get());
    }
    const auto found = Query(index, {5, 5, 6, 6});
    ASSERT_EQ(found.size(), more.size());
    for (size_t i = 0; i < more.size(); ++i) {
        EXPECT_EQ(found[i], more[more.size() - 1 - i].get());
    }

    EXPECT_TRUE(index.Update(elements[1].get(), {10, 10, 11, 11}));
    EXPECT_TRUE(Query(index, {0, 0, 1, 1}, 0).size() == 3u);
    EXPECT_EQ(Query(index, {10.5, 10.5, 10.6, 10.6}),
              (std::vector<CQVElement*>{elements[1].get()}));
    EXPECT_TRUE(index.Remove(elements[1].get()));
    EXPECT_FALSE(index.Remove(elements[1].get()));
    EXPECT_FALSE(index.Update(elements[1].get(), {}));
    EXPECT_TRUE(Query(index, {10.5, 10.5, 10.6, 10.6}).empty());
}

TEST(SceneIndex, UnusableRectanglesAreKeptApartNotLost)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    CSceneElement odd(ekBox), farAway(ekBox), plain(ekBox);
    CSceneIndex index;
    index.BulkLoad(
        {{&odd, {nan, 0, 1, 1}}, {&farAway, {1e300, 0, inf, 1}}, {&plain, {0, 0, 1, 1}}});
    EXPECT_EQ(index.GetCount(), 3u);
    // A rectangle that cannot meet anything is never found, and a bad area finds nothing.
    EXPECT_EQ(Query(index, {0, 0, 1, 1}), (std::vector<CQVElement*>{&plain}));
    EXPECT_TRUE(Query(index, {nan, nan, nan, nan}).empty());
    EXPECT_TRUE(index.Remove(&farAway));
    EXPECT_TRUE(index.Update(&odd, {0, 0, 0.5, 0.5}));
    EXPECT_EQ(Query(index, {0, 0, 0.1, 0.1}), (std::vector<CQVElement*>{&odd, &plain}));
}
