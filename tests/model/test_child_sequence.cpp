/*
 * Runs the same edits on a CChildSequence<int> and on a std::vector, then compares size, order,
 * indexes and lookup results. Two tests draw their edits from std::mt19937 with a fixed seed, so a
 * failing step comes up again on the next run. The first keeps values unique and stresses
 * positions; the second draws from six values, so that copies pile up while the list crosses
 * kIndexedSize in both directions. The others follow one small list step by step and build one
 * long list by push_back alone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "model/ChildSequence.h"

namespace qvtest {
namespace {

using ywx::CChildSequence;

std::vector<int> Listed(const CChildSequence<int>& list)
{
    return std::vector<int>(list.begin(), list.end());
}

// Every operation against a plain vector, many times over at random places: order, indexes,
// finding and iterating backwards must agree after each step.
TEST(ChildSequenceTest, AgreesWithAPlainListUnderRandomEdits)
{
    std::mt19937 random(42);
    CChildSequence<int> list;
    std::vector<int> expected;
    int next = 0;
    for (int step = 0; step < 4000; ++step) {
        const auto size = expected.size();
        const int choice = static_cast<int>(random() % 6);
        // An empty list is forced to insert, which keeps the modulo by size and pop_back below
        // away from size 0. Choices 0, 1 and 3 add while 2 and 4 remove, so the list tends to grow
        // over the 4000 steps.
        if (choice <= 1 || size == 0) {
            // The range is size + 1 because inserting before end is legal: with 3 elements the
            // place runs from 0 to 3.
            const size_t at = size == 0 ? 0 : random() % (size + 1);
            auto it = list.begin();
            std::advance(it, static_cast<std::ptrdiff_t>(at));
            EXPECT_EQ(*list.insert(it, next), next);
            expected.insert(expected.begin() + static_cast<std::ptrdiff_t>(at), next);
            ++next;
        } else if (choice == 2) {
            const int value = expected[random() % size];
            auto found = list.find(value);
            ASSERT_NE(found, list.end());
            const size_t index = list.index_of(found);
            ASSERT_EQ(expected[index], value);
            auto after = list.erase(found);
            expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(index));
            // erase answers the element that moved into the gap. Erasing index 2 of 3 leaves none
            // there, so end is expected and the shortened size, 2, equals the index.
            EXPECT_EQ(after == list.end() ? expected.size() : list.index_of(after), index);
            // Values come from next and do not repeat, so no second copy can be found after the
            // erase.
            EXPECT_EQ(list.find(value), list.end());
        } else if (choice == 3) {
            list.push_front(next);
            expected.insert(expected.begin(), next++);
        } else if (choice == 4) {
            list.pop_back();
            expected.pop_back();
        } else {
            const size_t at = random() % size;
            EXPECT_EQ(list[at], expected[at]);
            EXPECT_EQ(list.index_of(list.find(expected[at])), at);
        }
        ASSERT_EQ(list.size(), expected.size());
    }
    EXPECT_EQ(Listed(list), expected);
    std::vector<int> backwards;
    for (auto it = list.end(); it != list.begin();) {
        backwards.push_back(*--it);
    }
    std::reverse(backwards.begin(), backwards.end());
    EXPECT_EQ(backwards, expected);
}

TEST(ChildSequenceTest, AValueListedTwiceIsFoundFirstAndOnceMoreAfterAnErase)
{
    CChildSequence<int> list = {7, 1, 7, 2};
    EXPECT_EQ(list.index_of(list.find(7)), 0u);
    list.erase(list.find(7));
    // Without its first 7 the list is {1, 7, 2}, so the remaining copy is at index 1.
    EXPECT_EQ(list.index_of(list.find(7)), 1u);
    list.erase(list.find(7));
    EXPECT_EQ(list.find(7), list.end());
    EXPECT_EQ(Listed(list), (std::vector<int>{1, 2}));
    list.clear();
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(list.begin(), list.end());
}

// Values listed several times, in a list that grows past the size from which it keeps an index
// and shrinks back below it, over and over: finding always answers the first copy, as a scan of
// a plain list does, whether the copies came before or after the index was made.
TEST(ChildSequenceTest, CopiesAreFoundFirstAcrossTheIndexedSize)
{
    std::mt19937 random(7);
    CChildSequence<int> list;
    std::vector<int> expected;
    constexpr int kValues = 6;
    const size_t top = 3 * CChildSequence<int>::kIndexedSize;
    bool growing = true;
    for (int step = 0; step < 3000; ++step) {
        if (expected.size() >= top) {
            growing = false;
        } else if (expected.empty()) {
            growing = true;
        }
        const int value = static_cast<int>(random() % kValues);
        // While growing, three draws in four insert; while shrinking, one in four does. The
        // direction turns only at top or at empty, so the size swings across kIndexedSize instead
        // of hovering near it.
        if (growing ? random() % 4 != 0 : random() % 4 == 0) {
            const size_t at = random() % (expected.size() + 1);
            auto it = list.begin();
            std::advance(it, static_cast<std::ptrdiff_t>(at));
            list.insert(it, value);
            expected.insert(expected.begin() + static_cast<std::ptrdiff_t>(at), value);
        } else if (!expected.empty()) {
            auto first = std::find(expected.begin(), expected.end(), value);
            auto found = list.find(value);
            if (first == expected.end()) {
                ASSERT_EQ(found, list.end());
                continue;
            }
            ASSERT_NE(found, list.end());
            ASSERT_EQ(list.index_of(found), static_cast<size_t>(first - expected.begin()));
            list.erase(found);
            expected.erase(first);
        }
        ASSERT_EQ(list.size(), expected.size());
        // The values not edited are looked up too, because an insert or erase shifts the positions
        // of whatever lies behind it.
        for (int other = 0; other < kValues; ++other) {
            auto first = std::find(expected.begin(), expected.end(), other);
            auto found = list.find(other);
            if (first == expected.end()) {
                ASSERT_EQ(found, list.end()) << "step " << step;
            } else {
                ASSERT_EQ(list.index_of(found), static_cast<size_t>(first - expected.begin()))
                    << "step " << step;
            }
        }
    }
    EXPECT_EQ(Listed(list), expected);
}

// A list built only at its ends (as a file is read) stays balanced enough for a long list.
TEST(ChildSequenceTest, LongListsBuiltAtOneEnd)
{
    CChildSequence<int> list;
    constexpr int kCount = 200000;
    for (int i = 0; i < kCount; ++i) {
        list.push_back(i);
    }
    // Each value equals its position, so the expected answer is the index itself.
    EXPECT_EQ(list[kCount / 2], kCount / 2);
    EXPECT_EQ(list.index_of(list.find(kCount - 1)), static_cast<size_t>(kCount - 1));
    EXPECT_EQ(list.front(), 0);
    EXPECT_EQ(list.back(), kCount - 1);
}

}  // namespace
}  // namespace qvtest
