// Boxes over real positions of a project: a position that also reports to another manager
// through the chart's ring of linked positions, and a position that holds several records.

#include <gtest/gtest.h>

#include <memory>

#include "RenderingFakes.h"
#include "boxes/BoxDrawing.h"
#include "boxes/CQVBox.h"
#include "boxes/content/CQVLabel.h"
#include "boxes/content/CQVSubBox.h"
#include "model/PositionFixture.h"
#include "platform/text/TestGuiApp.h"
#include "scene/CHitTestInfo.h"
#include "scene/CQVChart.h"
#include "scene/ChartDrawContext.h"

namespace qvtest {
namespace {

using ywx::CDPoint;
using ywx::CDRect;
using ywx::CQVBox;

constexpr double kPt = 1.0 / 72;

// Manager 10 has subordinate 30, which also reports to manager 20 through the ring of 30 and
// 31 (31 sits under 20).
class LinkedBoxTest : public PositionTest {
protected:
    LinkedBoxTest()
    {
        EnsureGuiApp();
        CPosition* first = Person(m_root, 10);
        CPosition* second = Person(m_root, 20);
        m_self = Person(first, 30);
        m_other = Person(second, 31);
        Link({m_self, m_other});
        m_view = std::make_unique<ywx::CQVChart>(m_chart);
        m_view->SetDisplayMode(2);
        m_view->SetListSwitch(true);
        m_box = std::make_unique<CQVBox>(m_view.get(), nullptr, m_self, 1);
        m_box->SetRect(1, 1, 3, 3);
        m_box->SetSelected(true);
        m_box->MeasureAlsoReportsTo();
    }
    ~LinkedBoxTest() override
    {
        m_box.reset();
        m_view.reset();
    }

    void Link(std::initializer_list<CPosition*> ring)
    {
        m_chart->m_ring.clear();
        const auto* last = ring.end() - 1;
        for (const auto* it = ring.begin(); it != ring.end(); ++it) {
            m_chart->m_ring[*it] = it == last ? *ring.begin() : *(it + 1);
            (*it)->SetStoredStateBits(ywx::kStateInRing, true);
        }
    }

    CPosition* m_self = nullptr;
    CPosition* m_other = nullptr;
    std::unique_ptr<ywx::CQVChart> m_view;
    std::unique_ptr<CQVBox> m_box;
};

bool Dark(const QColor& c)
{
    return c.red() + c.green() + c.blue() < 3 * 128;
}

TEST_F(LinkedBoxTest, OneNameSplitsTheListIntoHeadingAndOneRow)
{
    ASSERT_TRUE(m_box->HasAlsoReportsTo());
    EXPECT_EQ(m_box->CountAlsoReportsTo(), 1);
    const double listHeight = m_box->GetAlsoReportsToSize().cy;
    ASSERT_GT(listHeight, 0.2);

    // The rows lie under the heading, at the bottom of the box.
    CDRect rows;
    double areaLeft = 0;
    double areaRight = 0;
    m_box->GetAlsoReportsToRect(rows, &areaLeft, &areaRight);
    const double heading = m_view->GetListHeadingHeight();
    EXPECT_GT(heading, 0);
    EXPECT_NEAR(rows.bottom - (rows.top - heading), listHeight - kPt, 1e-9);
    EXPECT_LE(areaLeft, rows.left);
    EXPECT_GE(areaRight, rows.right);

    // The drawn entry takes the second of two equal rows of the list height less 4 points:
    // its icon's arrow runs through the middle of that row, the icon's inside is clear.
    SInchCanvas canvas(400, 400);
    ywx::ChartDrawContext context;
    context.InitFromScale(1.0, nullptr);
    m_box->DrawAlsoReportsTo(*canvas.g, &context);
    const double row = (listHeight - 4 * kPt) / 2;
    const double middle = rows.top - heading + 3 * kPt + row * 1.5;
    const double x = rows.left + 0.055;
    EXPECT_TRUE(Dark(canvas.At(x, middle)));
    EXPECT_FALSE(Dark(canvas.At(x, middle - 0.025)));
}

TEST_F(LinkedBoxTest, ListHitsFindTheRowUnderThePointAndSkipTheHeading)
{
    ywx::ChartDrawContext context;
    context.InitFromScale(1.0, nullptr);
    CDRect rows;
    m_box->GetAlsoReportsToRect(rows, nullptr, nullptr);
    const double heading = m_view->GetListHeadingHeight();
    const double x = rows.Center().x;

    // One name: every point of the rows is its row 0; the heading is no entry.
    auto hit = m_box->HitTest({x, rows.bottom - 0.01}, 0, &context);
    EXPECT_EQ(hit->part, ywx::kBoxHitAlsoReportsTo);
    EXPECT_EQ(hit->GetSubValue(), 0);
    EXPECT_NE(m_box->HitTest({x, rows.top - heading / 2}, 0, &context)->part,
              ywx::kBoxHitAlsoReportsTo);

    // Two names: the rows rectangle is halved between them.
    CPosition* third = Person(m_root, 40);
    Link({m_self, m_other, third});
    m_box->MeasureAlsoReportsTo();
    ASSERT_EQ(m_box->CountAlsoReportsTo(), 2);
    m_box->GetAlsoReportsToRect(rows, nullptr, nullptr);
    const struct {
        double share;  // of the rows' height, from their top
        int row;
    } cases[] = {{0.05, 0}, {0.45, 0}, {0.55, 1}, {0.95, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.share);
        hit = m_box->HitTest({x, rows.top + c.share * rows.Height()}, 0, &context);
        EXPECT_EQ(hit->part, ywx::kBoxHitAlsoReportsTo);
        EXPECT_EQ(hit->GetSubValue(), c.row);
    }
    // Without the selection the list answers no hit.
    m_box->SetSelected(false);
    EXPECT_NE(m_box->HitTest({x, rows.top + 0.05 * rows.Height()}, 0, &context)->part,
              ywx::kBoxHitAlsoReportsTo);
}

TEST_F(LinkedBoxTest, SubBoxAreaOfAMultiRecordBoxAnswersTheBoxItself)
{
    m_self->SetStoredStateBits(ywx::kStateMultiRecordPosition, true);
    CGridArranger grid;
    CQVBox& box = *m_box;
    auto sub = std::make_unique<ywx::CQVSubBox>(&box, nullptr, &grid);
    auto label = std::make_unique<ywx::CQVLabel>(&box, nullptr, &grid);
    label->Place(CDRect(0, 0, 1, 0.5));
    grid.elements = {sub.get(), label.get()};
    box.SetLayoutManager(&grid);
    // The sub-box covers the label.
    const CDRect area = box.GetElementRect(*label);
    sub->Place(area);
    ASSERT_GT(area.Width(), 0);

    ywx::ChartDrawContext context;
    context.InitFromScale(1.0, nullptr);
    auto hit = box.HitTest(area.Center(), 0, &context);
    EXPECT_EQ(hit->part, ywx::kBoxHitInnerBox);
    auto* child = dynamic_cast<ywx::CMRBChildHitTestInfo*>(hit.get());
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->element, &box);
    EXPECT_EQ(child->innerPart, ywx::kBoxHitLabel);
    auto* inner = dynamic_cast<ywx::CBoxHitTestInfo*>(child->inner.get());
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->element, label.get());

    // Outside the sub-box the box answers for its content as any box does.
    const CDPoint outside(area.right + 0.1, area.top + 0.01);
    hit = box.HitTest(outside, 0, &context);
    EXPECT_EQ(dynamic_cast<ywx::CMRBChildHitTestInfo*>(hit.get()), nullptr);
    EXPECT_EQ(hit->part, ywx::kBoxHitNothing);

    // A box of one record has no sub-box area.
    m_self->SetStoredStateBits(ywx::kStateMultiRecordPosition, false);
    hit = box.HitTest(area.Center(), 0, &context);
    EXPECT_EQ(hit->part, ywx::kBoxHitLabel);
    box.SetLayoutManager(nullptr);
}

}  // namespace
}  // namespace qvtest
