#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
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

// Random loads, insertions, moves and removals against a plain list in walk order: enough of
// them that the index packs itself again several times, on both of its limits.
TEST(SceneIndex, ChangesOneByOneAnswerAsAPlainListWould)
{
    struct SModelItem {
        CQVElement* element;
        CDRect rect;
    };
    std::mt19937 random(11);
    std::vector<std::unique_ptr<CSceneElement>> pool;
    for (int i = 0; i < 400; ++i) {
        pool.push_back(std::make_unique<CSceneElement>(i % 3 == 0 ? ekConnector : ekBox));
    }
    std::uniform_int_distribution<size_t> pick(0, pool.size() - 1);
    std::uniform_real_distribution<double> place(0.0, 30.0);
    std::uniform_real_distribution<double> extent(-2.0, 2.0);  // negative: inverted rectangles
    std::uniform_int_distribution<int> action(0, 9);
    const auto randomRect = [&] {
        const double x = place(random);
        const double y = place(random);
        return CDRect(x, y, x + extent(random), y + extent(random));
    };
    std::vector<SModelItem> model;
    const auto find = [&model](const CQVElement* element) {
        return std::find_if(model.begin(), model.end(),
                            [element](const SModelItem& item) { return item.element == element; });
    };
    CSceneIndex index;
    for (int step = 0; step < 6000; ++step) {
        CQVElement* element = pool[pick(random)].get();
        const CDRect rect = randomRect();
        if (step % 2000 == 0) {
            // A whole load, repeats included, replaces everything.
            std::vector<CSceneIndex::SItem> items;
            model.clear();
            for (int i = 0; i < 300; ++i) {
                CQVElement* e = pool[pick(random)].get();
                const CDRect r = randomRect();
                items.push_back({e, r});
                if (find(e) == model.end()) {
                    model.push_back({e, r});
                }
            }
            index.BulkLoad(items);
        }
        switch (action(random)) {
            case 0:
            case 1:
            case 2: {
                CQVElement* after = pool[pick(random)].get();
                index.InsertAfter(element, rect, after);
                if (const auto at = find(element); at != model.end()) {
                    at->rect = rect;
                } else {
                    const auto before = find(after);
                    model.insert(before == model.end() ? model.begin() : before + 1,
                                 {element, rect});
                }
                break;
            }
            case 3:
                index.Append(element, rect);
                if (const auto at = find(element); at != model.end()) {
                    at->rect = rect;
                } else {
                    model.push_back({element, rect});
                }
                break;
            case 4:
            case 5:
            case 6: {
                const auto at = find(element);
                ASSERT_EQ(index.Remove(element), at != model.end());
                if (at != model.end()) {
                    model.erase(at);
                }
                break;
            }
            default: {
                const auto at = find(element);
                ASSERT_EQ(index.Update(element, rect), at != model.end());
                if (at != model.end()) {
                    at->rect = rect;
                }
                break;
            }
        }
        ASSERT_EQ(index.GetCount(), model.size());
        if (step % 50 != 0) {
            continue;
        }
        for (const SModelItem& item : model) {
            CDRect kept;
            ASSERT_TRUE(index.GetRect(item.element, kept));
            CDRect normal = item.rect;
            normal.Normalize();
            ASSERT_EQ(kept, normal);
        }
        for (const int kinds : {0, int(ekBox)}) {
            CDRect area = randomRect();
            area.Inflate(3, 3);
            // Every fifth an area over the whole space, which the index answers by a pass in
            // order over what it packed.
            if (step % 250 == 0) {
                area = CDRect(-10, -10, 40, 40);
            }
            std::vector<CQVElement*> expected;
            CDRect probe = area;
            probe.Normalize();
            for (const SModelItem& item : model) {
                CDRect r = item.rect;
                r.Normalize();
                if ((kinds == 0 || (item.element->GetKind() & kinds) != 0) && r.Meets(probe)) {
                    expected.push_back(item.element);
                }
            }
            ASSERT_EQ(Query(index, area, kinds), expected) << "step " << step;
            std::reverse(expected.begin(), expected.end());
            ASSERT_EQ(Query(index, area, kinds, true), expected) << "step " << step;
        }
    }
}

// A layout loads the scene again and again, mostly unchanged: a load of the same rectangles
// answers with the elements of that load, one with a change answers for the change, and the
// changes made one by one between loads leave nothing behind.
TEST(SceneIndex, ReloadsAnswerForTheLatestLoadOnly)
{
    CSceneElement a(ekBox), b(ekBox), c(ekConnector), d(ekBox);
    const CDRect ra(0, 0, 1, 1);
    const CDRect rb(2, 0, 3, 1);
    const CDRect rc(1, 0.4, 2, 0.6);
    CSceneIndex index;
    index.BulkLoad({{&a, ra}, {&b, rb}, {&c, rc}});
    index.Append(&d, {0.5, 0.5, 2.5, 0.7});
    index.Remove(&b);
    // The same rectangles, other elements at two of the places.
    index.BulkLoad({{&b, ra}, {&a, rb}, {&c, rc}});
    EXPECT_EQ(index.GetCount(), 3u);
    EXPECT_EQ(Query(index, {0.5, 0.5, 0.5, 0.5}), (std::vector<CQVElement*>{&b}));
    EXPECT_EQ(Query(index, {0.9, 0.5, 2.1, 0.5}), (std::vector<CQVElement*>{&b, &a, &c}));
    // One moved, and one more.
    index.BulkLoad({{&b, ra}, {&a, {5, 5, 6, 6}}, {&c, rc}, {&d, rb}});
    EXPECT_EQ(Query(index, {2.5, 0.5, 2.5, 0.5}), (std::vector<CQVElement*>{&d}));
    EXPECT_EQ(Query(index, {5.5, 5.5, 5.5, 5.5}), (std::vector<CQVElement*>{&a}));
    // Nothing is answered while a load is under way.
    index.BeginBulkLoad(1);
    index.AddBulk(&a, ra);
    EXPECT_TRUE(Query(index, {-10, -10, 10, 10}).empty());
    index.EndBulkLoad();
    EXPECT_EQ(Query(index, {-10, -10, 10, 10}), (std::vector<CQVElement*>{&a}));
}

// A reload that moves only a few elements keeps the packed tree and answers the moved ones
// from the loose list; one that moves more than the list may hold packs everything again.
// Either way, and after changes one by one since, the answers are those of the plain list.
TEST(SceneIndex, ReloadsWithAFewMovesAnswerAsAPlainListWould)
{
    constexpr size_t kCount = 640;
    // The loose list's limit for this many live entries.
    constexpr size_t kLimit = 256 + kCount / 64;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<std::unique_ptr<CSceneElement>> pool;
    std::vector<CSceneIndex::SItem> items;
    for (size_t i = 0; i < kCount; ++i) {
        pool.push_back(std::make_unique<CSceneElement>(i % 4 == 0 ? ekConnector : ekBox));
        const double x = static_cast<double>(i % 32);
        const double y = static_cast<double>(i / 32);
        items.push_back({pool.back().get(), {x, y, x + 0.8, y + 0.8}});
    }
    items[7].rect = {nan, 0, 1, 1};  // never found, packed or not
    std::unique_ptr<CSceneIndex> index;
    const auto expectPlainAnswers = [&](const char* label) {
        for (const CDRect& area : {CDRect(-1, -1, 40, 40), CDRect(3.5, 2.5, 9.2, 7.9),
                                   CDRect(0.5, 0.5, 0.5, 0.5), CDRect(31, 19, 31.1, 19.1)}) {
            for (const int kinds : {0, int(ekConnector)}) {
                std::vector<CQVElement*> expected;
                for (const CSceneIndex::SItem& item : items) {
                    if ((kinds == 0 || (item.element->GetKind() & kinds) != 0) &&
                        item.rect.Meets(area)) {
                        expected.push_back(item.element);
                    }
                }
                ASSERT_EQ(Query(*index, area, kinds), expected) << label;
                std::reverse(expected.begin(), expected.end());
                ASSERT_EQ(Query(*index, area, kinds, true), expected) << label;
            }
        }
    };
    std::mt19937 random(5);
    std::uniform_int_distribution<size_t> pick(0, kCount - 1);
    // With the bad rectangle made good: none, a few, up to the limit, one over it.
    for (const size_t moves : {size_t{0}, size_t{3}, kLimit - 1, kLimit + 1}) {
        index = std::make_unique<CSceneIndex>();
        index->BulkLoad(items);
        std::vector<CSceneIndex::SItem> saved = items;
        // Moves far away, onto other elements, and from a bad rectangle to a good one.
        for (size_t m = 0; m < moves; ++m) {
            CDRect& r = items[(m * 97 + 13) % kCount].rect;
            r = m % 2 == 0 ? CDRect(50 + m, 50, 51 + m, 51) : CDRect(3.6, 2.6, 3.7, 2.7);
        }
        if (moves > 0) {
            items[7].rect = {4, 3, 4.5, 3.5};
        }
        index->BulkLoad(items);
        expectPlainAnswers("after the reload");
        // Changes one by one on top of a reload keep answering as the list does.
        for (int step = 0; step < 40; ++step) {
            const size_t at = pick(random);
            const CDRect rect(static_cast<double>(step % 8), 1, static_cast<double>(step % 8) + 2,
                              3);
            ASSERT_TRUE(index->Update(items[at].element, rect));
            items[at].rect = rect;
        }
        expectPlainAnswers("after changes one by one");
        items = saved;
    }
}

// A layout pass loads the elements of the last load in the same order; the table from elements
// to entries may stand only when nothing was added or removed one by one since. Whatever came
// before, a reload answers for its own elements: found, moved and removed one by one, and in
// its order.
TEST(SceneIndex, ReloadsOfTheSameElementsFindExactlyThose)
{
    CSceneElement a(ekBox), b(ekConnector), c(ekBox), d(ekBox);
    const CDRect ra(0, 0, 1, 1);
    const CDRect rb(1, 0, 2, 1);
    const CDRect rc(2, 0, 3, 1);
    const CDRect rd(3, 0, 4, 1);
    using SItems = std::vector<CSceneIndex::SItem>;
    const SItems abc{{&a, ra}, {&b, rb}, {&c, rc}};
    struct SCase {
        const char* name;
        SItems first;
        void (*between)(CSceneIndex&, CQVElement*, CQVElement*, CQVElement*, CQVElement*);
        SItems second;
    };
    const auto none = [](CSceneIndex&, CQVElement*, CQVElement*, CQVElement*, CQVElement*) {};
    const SCase cases[] = {
        {"unchanged", abc, none, abc},
        {"moved since", abc,
         [](CSceneIndex& i, CQVElement*, CQVElement* eb, CQVElement*, CQVElement*) {
             i.Update(eb, {7, 7, 8, 8});
         },
         abc},
        {"moved in the load", abc, none, {{&a, ra}, {&b, {9, 9, 10, 10}}, {&c, rc}}},
        {"removed since", abc,
         [](CSceneIndex& i, CQVElement*, CQVElement* eb, CQVElement*, CQVElement*) {
             i.Remove(eb);
         },
         abc},
        {"removed since and loaded twice", abc,
         [](CSceneIndex& i, CQVElement*, CQVElement* eb, CQVElement*, CQVElement*) {
             i.Remove(eb);
         },
         {{&a, ra}, {&c, rb}, {&c, rc}}},
        {"two removed since", abc,
         [](CSceneIndex& i, CQVElement* ea, CQVElement*, CQVElement* ec, CQVElement*) {
             i.Remove(ea);
             i.Remove(ec);
         },
         {{&a, ra}, {&b, rb}, {&d, rc}}},
        {"added since", abc,
         [](CSceneIndex& i, CQVElement*, CQVElement*, CQVElement*, CQVElement* ed) {
             i.Append(ed, {3, 0, 4, 1});
         },
         abc},
        {"added and removed since", abc,
         [](CSceneIndex& i, CQVElement*, CQVElement*, CQVElement*, CQVElement* ed) {
             i.InsertAfter(ed, {3, 0, 4, 1}, nullptr);
             i.Remove(ed);
         },
         abc},
        {"inserted since and loaded last", abc,
         [](CSceneIndex& i, CQVElement* ea, CQVElement*, CQVElement*, CQVElement* ed) {
             i.InsertAfter(ed, {3, 0, 4, 1}, ea);
         },
         {{&a, ra}, {&b, rb}, {&c, rc}, {&d, rd}}},
        {"one fewer", abc, none, {{&a, ra}, {&b, rb}}},
        {"one more", abc, none, {{&a, ra}, {&b, rb}, {&c, rc}, {&d, rd}}},
        {"another order", abc, none, {{&a, ra}, {&c, rb}, {&b, rc}}},
        {"another element", abc, none, {{&a, ra}, {&d, rb}, {&c, rc}}},
        {"repeat in the first", {{&a, ra}, {&b, rb}, {&a, rd}, {&c, rc}}, none, abc},
        {"repeat in the second", abc, none, {{&a, ra}, {&b, rb}, {&b, rd}}},
    };
    for (const SCase& test : cases) {
        CSceneIndex index;
        index.BulkLoad(test.first);
        test.between(index, &a, &b, &c, &d);
        index.BulkLoad(test.second);
        // What the second load holds: each element once, at its first rectangle.
        SItems expected;
        for (const CSceneIndex::SItem& item : test.second) {
            if (std::none_of(expected.begin(), expected.end(),
                             [&](const auto& e) { return e.element == item.element; })) {
                expected.push_back(item);
            }
        }
        std::vector<CQVElement*> order;
        for (const CSceneIndex::SItem& item : expected) {
            order.push_back(item.element);
        }
        EXPECT_EQ(index.GetCount(), expected.size()) << test.name;
        EXPECT_EQ(Query(index, {-100, -100, 100, 100}), order) << test.name;
        for (CQVElement* element : {static_cast<CQVElement*>(&a), static_cast<CQVElement*>(&b),
                                    static_cast<CQVElement*>(&c), static_cast<CQVElement*>(&d)}) {
            const auto at = std::find_if(expected.begin(), expected.end(),
                                         [&](const auto& e) { return e.element == element; });
            CDRect rect;
            ASSERT_EQ(index.GetRect(element, rect), at != expected.end()) << test.name;
            if (at != expected.end()) {
                EXPECT_EQ(rect, at->rect) << test.name;
            }
        }
        // A move one by one is answered beside the packed ones, in the load's order.
        if (!expected.empty()) {
            ASSERT_TRUE(index.Update(expected.back().element, {50, 50, 51, 51})) << test.name;
            EXPECT_EQ(Query(index, {-100, -100, 100, 100}), order) << test.name;
        }
        // Each goes exactly once, and what is left still answers in order.
        for (size_t i = 0; i < expected.size(); ++i) {
            ASSERT_TRUE(index.Remove(expected[i].element)) << test.name;
            EXPECT_FALSE(index.Remove(expected[i].element)) << test.name;
            order.erase(order.begin());
            EXPECT_EQ(Query(index, {-100, -100, 100, 100}), order) << test.name;
        }
        EXPECT_EQ(index.GetCount(), 0u) << test.name;
    }
}
