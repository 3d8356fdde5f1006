// What a chart read from a file answers about its sub-charts: the boxes a sub-chart walk meets
// from its top box down, and the sub-chart each nested sub-chart stands under.
#include "SubChartsFixture.h"

namespace {

class SubChartMembersTest : public qvsubtest::SubChartsTest {
protected:
    // The names of the boxes the walk of the sub-chart visits, in walk order.
    static QStringList MemberNames(ywx::XChSubChart* subChart)
    {
        QStringList names;
        ywx::VisitIfMemberEx(
            subChart,
            [](ywx::XChPosition* position, void* context) {
                static_cast<QStringList*>(context)->append(NameOfBox(position));
            },
            &names);
        return names;
    }
    static ywx::XChSubChart* ParentOf(ywx::XChSubChart* subChart)
    {
        ywx::XPtr<ywx::XChSubChart> parent;
        if (!subChart || !subChart->GetParentSubChart(parent)) {
            return nullptr;
        }
        return parent.Get();
    }
};

TEST_F(SubChartMembersTest, AWalkGoesFromTheTopBoxDownToTheBoxesThatStartNestedSubCharts)
{
    const struct {
        int top;
        QStringList names;
    } cases[] = {
        {3, {"Cy Sales", "Di East", "Ed Lead"}},
        {5, {"Ed Lead", "Flo Rep"}},
        {7, {"Gus Help", "Hal Desk"}},
    };
    for (const auto& c : cases) {
        ywx::XChSubChart* subChart = SubChartOf(c.top);
        ASSERT_NE(subChart, nullptr) << c.top;
        EXPECT_EQ(MemberNames(subChart), c.names) << c.top;
    }
    // The main sub-chart stops at the boxes whose branches continue elsewhere.
    EXPECT_EQ(MemberNames(m_main.Get()),
              (QStringList{"Ann Chief", "Bob Aide", "Cy Sales", "Gus Help"}));
}

TEST_F(SubChartMembersTest, ANestedSubChartStandsUnderTheSubChartThatShowsItsTopBox)
{
    EXPECT_EQ(ParentOf(SubChartOf(3)), m_main.Get());
    EXPECT_EQ(ParentOf(SubChartOf(7)), m_main.Get());
    EXPECT_EQ(ParentOf(SubChartOf(5)), SubChartOf(3));
    EXPECT_EQ(ParentOf(m_main.Get()), nullptr);

    // The panel lists the nested sub-chart under its parent, one level deeper.
    m_panel->show();
    m_panel->PassShownState(true);
    ShowInView(nullptr);
    ywx::CSubChartTreeModel* model = m_panel->GetTreeModel();
    EXPECT_EQ(model->DepthOf(ItemOfName(QStringLiteral("Sales"))), 1);
    EXPECT_EQ(model->DepthOf(ItemOfName(QStringLiteral("East"))), 2);
    EXPECT_EQ(model->DepthOf(ItemOfName(QStringLiteral("Support"))), 1);
}

}  // namespace
