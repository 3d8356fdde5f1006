#include <gtest/gtest.h>

#include <memory>

#include "../boxes/BoxTreeFakes.h"
#include "boxes/CQVBox.h"
#include "view/ViewHelpers.h"

namespace {

using namespace ywx;

TEST(ViewHelpersTest, SelectableBoxesAreOrdinaryHierarchyBoxes)
{
    const struct {
        int32_t kind;
        bool selectable;
    } cases[] = {{kLinkCoBox, false},
                 {kLinkUnnumbered, false},
                 {kLinkAssistant, true},
                 {kLinkSubordinate, true}};
    for (const auto& c : cases) {
        ywx::XPtr<qvtest::CTreePosition> position(new qvtest::CTreePosition(c.kind));
        CQVBox box(nullptr, nullptr, position.Get(), 1);
        EXPECT_EQ(IsSelectableBox(&box), c.selectable) << c.kind;
    }
    EXPECT_FALSE(IsSelectableBox(nullptr));
}

TEST(ViewHelpersTest, ABoxWithoutPositionHasNoSubChart)
{
    CQVBox box(nullptr, nullptr, nullptr, 1);
    EXPECT_EQ(GetBoxSubChart(&box), nullptr);
    EXPECT_EQ(GetBoxSubChart(nullptr), nullptr);
    EXPECT_FALSE(IsSelectableBox(&box));
}

}  // namespace
