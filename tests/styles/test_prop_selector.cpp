/*
 * Exercises the selector that CreateIntersectSelector builds from a count and an array of property
 * kinds, asking it back through HasPropId, GetPropIds and Accept.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/XPtr.h"
#include "styles/CShadowStyle.h"
#include "styles/EXProperty.h"
#include "styles/IXPropSelector.h"
#include "styles/XPropT.h"

using namespace ywx;

TEST(PropSelectorTest, IntersectSelectorHoldsACopyOfItsKinds)
{
    // kinds is passed in as written, duplicates included, and must come back from GetPropIds in
    // the same order; present and absent are probes for HasPropId.
    struct Case {
        std::vector<int32_t> kinds;
        std::vector<int32_t> present;
        std::vector<int32_t> absent;
    } const cases[] = {
        {{}, {}, {kPropBoxStyle, kPropTextStyle, -1}},
        {{kPropTextStyle, kPropTextShadow}, {kPropTextStyle, kPropTextShadow}, {kPropBoxStyle}},
        {{kPropTextShadow, kPropTextStyle, kPropTextShadow},
         {kPropTextStyle, kPropTextShadow},
         {kPropBoxStyle, kPropNoKind}},
        {{kPropProjectStyle, kPropDesignItemStyle, kPropFieldValStyle},
         {kPropFieldValStyle, kPropProjectStyle},
         {kPropTextStyle2}},
    };
    for (const Case& c : cases) {
        std::vector<int32_t> list = c.kinds;
        const XPtr<IXPropSelector> selector =
            CreateIntersectSelector(static_cast<int>(list.size()), list.data());
        ASSERT_TRUE(selector);
        // Overwriting with -7 first exposes a selector that kept the pointer, since shrinking is a
        // request the library need not honour.
        list.assign(list.size(), -7);  // the creator's array may change or go afterwards
        list.clear();
        list.shrink_to_fit();
        for (const int32_t kind : c.present) {
            EXPECT_TRUE(selector->HasPropId(kind)) << kind;
        }
        for (const int32_t kind : c.absent) {
            EXPECT_FALSE(selector->HasPropId(kind)) << kind;
        }
        const int32_t* ids = nullptr;
        const int count = selector->GetPropIds(&ids);
        ASSERT_EQ(c.kinds.size(), static_cast<size_t>(count));
        EXPECT_EQ(c.kinds, std::vector<int32_t>(ids, ids + count));
        EXPECT_EQ(count == 0, ids == nullptr);
    }
}

TEST(PropSelectorTest, SelectorAcceptsEveryPropertyAndRefusesBadCounts)
{
    const int32_t kinds[] = {kPropBoxShadow};
    const XPtr<IXPropSelector> selector = CreateIntersectSelector(1, kinds);
    XPropAuto<CPropT<CShadowStyle, kPropTextShadow>> shadow(0);
    // The selector lists kPropBoxShadow, yet it accepts a text shadow and even null: Accept does
    // not go by the list.
    EXPECT_TRUE(selector->Accept(&shadow));
    EXPECT_TRUE(selector->Accept(nullptr));

    // The last count is INT_MIN, written as a subtraction because 2147483648 does not fit an int.
    // kinds still holds one entry, so a selector that ignored the count would find it.
    for (const int count : {0, -1, -2147483647 - 1}) {
        const XPtr<IXPropSelector> empty = CreateIntersectSelector(count, kinds);
        ASSERT_TRUE(empty);
        EXPECT_EQ(0, empty->GetPropIds(nullptr));
        EXPECT_FALSE(empty->HasPropId(kPropBoxShadow));
    }
    // Three kinds without an array give an empty selector, and the ids may then be asked for
    // without an out pointer.
    EXPECT_EQ(0, CreateIntersectSelector(3, nullptr)->GetPropIds(nullptr));
}
