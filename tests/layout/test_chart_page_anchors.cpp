#include <gtest/gtest.h>

#include <QString>
#include <vector>

#include "FreeObjectFakes.h"
#include "ListIterators.h"
#include "core/DataCreators.h"
#include "core/ProjectFixture.h"
#include "entities/XChAuxLine.h"
#include "layout/StatusTextScope.h"
#include "model/XChart.h"
#include "scene/CQVChart.h"
#include "styles/CDrawingStyle.h"
#include "styles/XPropT.h"

using namespace ywx;
using qvtest::CFakeFreeObj;

namespace {

class CUnroutedLine final : public CObj, public XChAuxLine {};

// A chart of a project, with auxiliary lines that have no ends.
class CProjectChart final : public qvtest::CFakeEntity<XChart> {
public:
    using CFakeEntity::CFakeEntity;
    bool GetAuxLines(XPtr<XIterator>& out) override
    {
        out = qvtest::ListOf<XChAuxLine>(m_lines);
        return true;
    }
    std::vector<XPtr<CUnroutedLine>> m_lines;
};

// A drawing of a project that keeps the anchor code and rectangle of its drawing style.
class CStyledDrawing final : public qvtest::CFakeEntity<XChDrawing> {
public:
    using CFakeEntity::CFakeEntity;
    bool GetDrawingStyle(CDrawingStyle& style) override
    {
        style.flagsHigh = m_vertical;
        style.left = m_rect.left;
        style.top = m_rect.top;
        style.right = m_rect.right;
        style.bottom = m_rect.bottom;
        return true;
    }
    void SetStyle(XProperty& property) override
    {
        auto* style = dynamic_cast<XPropT<CDrawingStyle>*>(&property);
        if (style == nullptr) {
            return;
        }
        ++m_writes;
        m_mask = style->mask;
        m_vertical = style->flagsHigh;
        m_rect = CDRect(style->left, style->top, style->right, style->bottom);
    }

    int m_vertical = 16;
    CDRect m_rect{1, 1, 2, 2};
    int m_writes = 0;
    uint32_t m_mask = 0;
};

class CStatusLine final : public IStatusText {
public:
    CStatusLine() { RegisterStatusText(this); }
    ~CStatusLine() override { RegisterStatusText(nullptr); }
    CStatusLine(const CStatusLine&) = delete;
    CStatusLine& operator=(const CStatusLine&) = delete;
    void SetStatusText(const QString& text) override { m_texts.push_back(text); }
    std::vector<QString> m_texts;
};

class ChartPageAnchorsTest : public qvtest::CProjectTest {
protected:
    ChartPageAnchorsTest()
    {
        // Kinds the fixture's project takes directly stand in for the chart and the drawing.
        m_oldChart = BindCreateFunction(kChartType, &qvtest::MakeFake<CProjectChart, kChartType>,
                                        kCreateDefault);
        m_oldDrawing = BindCreateFunction(
            kDrawingType, &qvtest::MakeFake<CStyledDrawing, kDrawingType>, kCreateDefault);
        m_project = MakeProject();
        m_model = dynamic_cast<CProjectChart*>(Create(*m_project, kChartType, 1));
        m_drawing = dynamic_cast<CStyledDrawing*>(Create(*m_project, kDrawingType, 2));
    }
    ~ChartPageAnchorsTest() override
    {
        BindCreateFunction(kDrawingType, m_oldDrawing, kCreateDefault);
        BindCreateFunction(kChartType, m_oldChart, kCreateDefault);
    }

    static constexpr int32_t kChartType = kTypeProfile;
    static constexpr int32_t kDrawingType = kTypeReport;

    // A background object of the drawing, anchored below the title and headers at (0, 1.5).
    CFakeFreeObj* AddAnchored(CQVChart& chart)
    {
        auto* object = new CFakeFreeObj(&chart, m_drawing->m_rect, false);
        object->m_drawing = m_drawing;
        object->m_verticalFromDrawing = true;
        object->m_origins[16] = {0, 1.5};
        object->m_origins[0] = {0, 0};
        object->Recalc();
        chart.GetPageFreeObjects().AddTail(object);
        return object;
    }

    CreateFunction m_oldChart = nullptr;
    CreateFunction m_oldDrawing = nullptr;
    XPtr<CProject> m_project;
    CProjectChart* m_model = nullptr;
    CStyledDrawing* m_drawing = nullptr;
};

}  // namespace

TEST_F(ChartPageAnchorsTest, BelowTitleBackgroundObjectsMoveToTheTopAnchorOnce)
{
    ASSERT_NE(m_model, nullptr);
    ASSERT_NE(m_drawing, nullptr);
    CQVChart chart(m_model);
    ASSERT_EQ(chart.GetChartData(), m_project.Get());
    CFakeFreeObj* object = AddAnchored(chart);
    CDRect before;
    object->GetRect(before);

    chart.StorePageAnchoredRects();
    EXPECT_EQ(m_drawing->m_writes, 1);
    EXPECT_EQ(m_drawing->m_vertical, 0);
    EXPECT_EQ(m_drawing->m_mask, CDrawingStyle::kMaskFlagsHigh | 0xF0u);
    EXPECT_EQ(m_drawing->m_rect, CDRect(1, 2.5, 2, 3.5));
    // Placed from its new anchor, the object stands where it stood.
    object->m_stored = m_drawing->m_rect;
    object->Recalc();
    CDRect after;
    EXPECT_EQ(object->GetRect(after), before);

    // Later passes leave it alone.
    chart.StorePageAnchoredRects();
    EXPECT_EQ(m_drawing->m_writes, 1);
}

TEST_F(ChartPageAnchorsTest, OnlyBackgroundObjectsBelowTheTitleAreRewritten)
{
    CQVChart chart(m_model);
    CFakeFreeObj* foreground = AddAnchored(chart);
    // The same object in the foreground list is not a background object.
    chart.GetPageFreeObjects().Remove(foreground);
    chart.GetChartFreeObjects().AddTail(foreground);
    auto* plain = new CFakeFreeObj(&chart);
    plain->m_vertical = 16;  // no drawing behind it
    chart.GetPageFreeObjects().AddTail(plain);
    chart.StorePageAnchoredRects();
    EXPECT_EQ(m_drawing->m_writes, 0);
}

TEST_F(ChartPageAnchorsTest, RoutingShowsItsProgressAndAlwaysClearsTheIndex)
{
    CStatusLine status;
    CQVChart chart(m_model);
    // No lines: no text, but an index left from before is cleared.
    chart.GetEdgeIndex().Build(&chart, true);
    chart.RouteAuxLines();
    EXPECT_TRUE(status.m_texts.empty());
    EXPECT_FALSE(chart.GetEdgeIndex().IsBuilt());

    m_model->m_lines.emplace_back(new CUnroutedLine);
    chart.RebuildAuxLines();
    ASSERT_EQ(chart.GetAuxLines().GetCount(), 1u);
    chart.RouteAuxLines();
    EXPECT_EQ(status.m_texts, (std::vector<QString>{QStringLiteral("Auxline building..."), {}}));
    EXPECT_FALSE(chart.GetEdgeIndex().IsBuilt());

    // A chart without project data has no status line to show it in.
    status.m_texts.clear();
    {
        StatusTextScope scope(nullptr, QStringLiteral("x"), true);
    }
    {
        StatusTextScope scope(m_project.Get(), QStringLiteral("y"), false);
    }
    EXPECT_TRUE(status.m_texts.empty());
}
