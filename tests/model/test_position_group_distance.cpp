// The distance between groups that positions take from their chart's sub-chart design follows
// every change of the design item it comes from.
#include <gtest/gtest.h>

#include "PositionFixture.h"
#include "definitions/CDesignItem.h"
#include "definitions/XChBoxDesign.h"
#include "model/SpacingReadPass.h"
#include "styles/CSpacingStyle.h"
#include "styles/EXProperty.h"
#include "styles/XPropT.h"
#include "styles/XProperty.h"

namespace qvtest {
namespace {

// A sub-chart design whose one list hands out whichever design item the test puts in.
class CGroupDistanceDesign final : public CSubChartDesignFake {
public:
    using CSubChartDesignFake::CSubChartDesignFake;
    bool FindItem(int32_t kind, XPtr<XChDesignItem>& out) override
    {
        out = kind == kPropBranchSpacing && m_item ? XPtr<XChDesignItem>(m_item.Get())
                                                   : XPtr<XChDesignItem>();
        return !out.IsNull();
    }
    XPtr<CDesignItem> m_item;
};

XPtr<XProperty> GroupDistanceStyle(double distance)
{
    XPtr<XProperty> property;
    if (!CreateProperty(&property, kPropBranchSpacing)) {
        return property;
    }
    if (auto* spacing = dynamic_cast<XPropT<CSpacingStyle>*>(property.Get())) {
        spacing->grpDistance = distance;
        spacing->mask = CSpacingStyle::kMaskGrpDistance;
    }
    return property;
}

// A design item that holds a group distance alone.
XPtr<CDesignItem> DistanceItem(CProject* project, int32_t id, double distance)
{
    XPtr<CDesignItem> item = CDesignItem::Make(project, id);
    item->SetHeld(GroupDistanceStyle(distance));
    return item;
}

// Gives the chart a sub-chart design that hands out the item the test puts in it.
XPtr<CGroupDistanceDesign> GiveDesign(CPosFakeChart& chart, CProject* project)
{
    XPtr<CGroupDistanceDesign> design(new CGroupDistanceDesign(project));
    chart.m_subChartDesign = XPtr<CDataUnknown>(static_cast<CDataUnknown*>(design.Get()));
    return design;
}

// What a box reads of the distance; -1 when the position gives none.
double GroupDistanceOf(CPosition& box)
{
    CSpacingStyle spacing(CSpacingStyle::kMaskGrpDistance);
    if (!box.GetBranchSpacing(spacing, true) || !(spacing.mask & CSpacingStyle::kMaskGrpDistance)) {
        return -1.0;
    }
    return spacing.grpDistance;
}

// Every way the item's answer can change is seen by the next read: a new held style, a change
// made through the held style, another item, an item that holds nothing (the position's own
// distance stands) and the first item again.
TEST_F(PositionTest, GroupDistanceFollowsEveryChangeOfTheDesignItem)
{
    CPosition* box = Person(m_root, 10);
    ASSERT_NE(box, nullptr);
    // Without a design item the position's own spacing answers.
    const double own = GroupDistanceOf(*box);
    XPtr<CGroupDistanceDesign> design = GiveDesign(*m_chart, m_project.Get());
    XPtr<CDesignItem> first = DistanceItem(m_project.Get(), 1, 0.25);
    XPtr<CDesignItem> second = DistanceItem(m_project.Get(), 2, 2.0);
    XPtr<CDesignItem> empty = CDesignItem::Make(m_project.Get(), 3);

    design->m_item = first;
    EXPECT_EQ(GroupDistanceOf(*box), 0.25);
    EXPECT_EQ(GroupDistanceOf(*box), 0.25);
    first->SetHeld(GroupDistanceStyle(0.5));
    EXPECT_EQ(GroupDistanceOf(*box), 0.5);
    if (auto* held = dynamic_cast<XPropT<CSpacingStyle>*>(first->Held())) {
        held->grpDistance = 1.5;
    }
    EXPECT_EQ(GroupDistanceOf(*box), 1.5);
    design->m_item = second;
    EXPECT_EQ(GroupDistanceOf(*box), 2.0);
    design->m_item = empty;
    EXPECT_EQ(GroupDistanceOf(*box), own);
    design->m_item = first;
    EXPECT_EQ(GroupDistanceOf(*box), 1.5);

    design->m_item = nullptr;
    m_chart->m_subChartDesign = nullptr;
}

// A layout reads the spacing of every box inside a read pass, which keeps the item it found for
// the chart: what the item holds is still seen at once, and another item as soon as the model
// changes; two charts do not share what is kept.
TEST_F(PositionTest, GroupDistanceInAReadPassFollowsTheModel)
{
    CPosition* box = Person(m_root, 10);
    CPosition* sibling = Person(m_root, 11);
    ASSERT_NE(box, nullptr);
    ASSERT_NE(sibling, nullptr);
    XPtr<CGroupDistanceDesign> design = GiveDesign(*m_chart, m_project.Get());
    XPtr<CDesignItem> first = DistanceItem(m_project.Get(), 1, 0.25);
    XPtr<CDesignItem> second = DistanceItem(m_project.Get(), 2, 2.0);
    design->m_item = first;
    // Another chart of the project, with an item of its own.
    CPosFakeChart* otherChart = nullptr;
    {
        CSetUpScope setUp(*m_project);
        otherChart = dynamic_cast<CPosFakeChart*>(
            m_project->CreateObject(m_hierarchy, kTypeChart, kChartId + 1, nullptr));
    }
    ASSERT_NE(otherChart, nullptr);
    CPosition* otherBox = Box(otherChart, kNextFreeId + 1);
    ASSERT_NE(otherBox, nullptr);
    XPtr<CGroupDistanceDesign> otherDesign = GiveDesign(*otherChart, m_project.Get());
    otherDesign->m_item = DistanceItem(m_project.Get(), 4, 3.0);
    {
        const CSpacingReadPass pass;
        EXPECT_EQ(GroupDistanceOf(*box), 0.25);
        EXPECT_EQ(GroupDistanceOf(*otherBox), 3.0);
        EXPECT_EQ(GroupDistanceOf(*sibling), 0.25);
        first->SetHeld(GroupDistanceStyle(0.5));
        EXPECT_EQ(GroupDistanceOf(*sibling), 0.5);
        design->m_item = second;
        m_project->NotifyChanged(static_cast<CDataUnknown*>(design.Get()), 1);
        EXPECT_EQ(GroupDistanceOf(*box), 2.0);
        {
            // A pass inside another keeps its own; the outer one answers again after it.
            const CSpacingReadPass inner;
            design->m_item = nullptr;
            m_project->NotifyChanged(static_cast<CDataUnknown*>(design.Get()), 1);
            EXPECT_EQ(GroupDistanceOf(*box), GroupDistanceOf(*sibling));
        }
        design->m_item = first;
        m_project->NotifyChanged(static_cast<CDataUnknown*>(design.Get()), 1);
        EXPECT_EQ(GroupDistanceOf(*box), 0.5);
    }
    EXPECT_EQ(CSpacingReadPass::Current(), nullptr);

    design->m_item = nullptr;
    m_chart->m_subChartDesign = nullptr;
    otherDesign->m_item = nullptr;
    otherChart->m_subChartDesign = nullptr;
}

}  // namespace
}  // namespace qvtest
