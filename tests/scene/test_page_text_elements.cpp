/*
 * Checks page text elements on their own and the margin guides of a chart with fixed page
 * geometry. The first test builds a title and a header with no chart, so it sees only their
 * rectangles, sizes and defaults. The guide tests share a fake chart: a rebuild must come first,
 * since it links the guides to their chart, and then points are hit-tested or the lines are drawn
 * on a recording device and compared in pixels.
 */
#include <gtest/gtest.h>

#include <QPainter>

#include "RecordingPaintDevice.h"
#include "SceneFakes.h"
#include "platform/graphics/CGraphics.h"
#include "scene/CQVChart.h"
#include "scene/CQVHeader.h"
#include "scene/CQVMargins.h"
#include "scene/CQVTitle.h"

using namespace ywx;

namespace {

// A letter page with an inch of margin on every side.
class CPagedChart final : public CQVChart {
public:
    // The static pointer holds the model, so the charts of both guide tests are built on the same
    // one.
    CPagedChart() : CQVChart(s_model.Get()) {}
    void GetPageRect(CDRect& rect, int /*flag*/) const override { rect = CDRect(0, 0, 8.5, 11); }
    CDRect GetPageAreaRect(int /*flag*/) const override { return {1, 1, 7.5, 10}; }

    // A model without positions: the guides learn their chart from a rebuild of a model.
    static inline XPtr<scenetest::CSceneChart> s_model{new scenetest::CSceneChart};
};

}  // namespace

TEST(PageTextElements, TextAndEditRectangles)
{
    CQVTitle title;
    title.SetRect(CDRect(1, 2, 3, 4));
    CDRect rect;
    title.GetTextRect(rect);
    EXPECT_EQ(rect, CDRect(1, 2, 3, 4));  // no override rectangle
    title.SetPrintRect(CDRect(0, 0, 0, 5e-7));
    title.GetTextRect(rect);
    EXPECT_EQ(rect, CDRect(1, 2, 3, 4));  // below the threshold: still none
    // No width and 2e-6 of height already count as an override, so the limit lies between 5e-7 and
    // 2e-6.
    title.SetPrintRect(CDRect(0, 0, 0, 2e-6));
    title.GetTextRect(rect);
    EXPECT_EQ(rect.bottom, 2e-6);
    // The edit rectangle stays the layout one even while the override set above is in force.
    EXPECT_TRUE(title.GetEditRect(rect));
    EXPECT_EQ(rect, CDRect(1, 2, 3, 4));
    EXPECT_EQ(title.GetIndex(), 0);
    EXPECT_EQ(title.GetData(), nullptr);
    EXPECT_EQ(title.GetNext(), nullptr);  // no chart

    CQVHeader header;
    header.SetRect(CDRect(1, 2, 3, 4));
    header.GetTextRect(rect);
    EXPECT_EQ(rect, CDRect());  // a header's own rectangle, even empty
    header.SetHeight(0.5, 0.75);
    EXPECT_EQ(header.GetWidth(), 0.5);
    EXPECT_EQ(header.GetHeight(), 0.75);
    EXPECT_EQ(header.GetIndex(), 1);
    EXPECT_EQ(header.GetKind(), ekHeader);

    // Filled beforehand to show that a failed read leaves the caller's string alone.
    QString text = QStringLiteral("kept");
    EXPECT_FALSE(GetValueTextInMode2(nullptr, text));
    EXPECT_EQ(text, QStringLiteral("kept"));
}

TEST(PageMarginGuides, HitParts)
{
    CPagedChart chart;
    CQVMargins& margins = chart.GetMargins();
    EXPECT_FALSE(margins.ContainsPoint({1, 1}, nullptr));  // no chart before the rebuild
    chart.Rebuild();
    ASSERT_EQ(margins.GetChart(), &chart);

    struct SCase {
        CDPoint point;
        int part;
    };
    const SCase cases[] = {
        {{1, 1}, CQVMargins::kGuideLeft},  // where left and top cross
        {{7.5, 5}, CQVMargins::kGuideRight},
        {{0.5, 1}, CQVMargins::kGuideTop},        // on the top guide beyond the area
        {{4, 10.005}, CQVMargins::kGuideBottom},  // within the line's half width
        {{-0.5, 1}, CQVMargins::kGuideNone},      // beyond the page edge
        {{4, 5}, CQVMargins::kGuideNone},
    };
    for (const SCase& c : cases) {
        EXPECT_EQ(margins.HitGuide(c.point, nullptr), c.part) << c.point.x << "," << c.point.y;
        EXPECT_EQ(margins.ContainsPoint(c.point, nullptr), c.part != CQVMargins::kGuideNone);
        auto info = margins.HitTest(c.point, 0, nullptr);
        // A miss gives no hit info at all; it is mapped to 0 here, which must equal kGuideNone.
        EXPECT_EQ(info != nullptr ? info->part : 0, c.part);
    }
    // The part passed in comes back as it is, though the point lies on the left guide.
    auto forced = margins.HitTest({1, 5}, 5, nullptr);
    ASSERT_NE(forced, nullptr);
    EXPECT_EQ(forced->part, 5);
    // Starts as ones so that a rectangle left untouched would not equal the empty one.
    CDRect bounds(1, 1, 1, 1);
    EXPECT_EQ(margins.GetRect(bounds), CDRect());
}

TEST(PageMarginGuides, FourDottedHairlines)
{
    CPagedChart chart;
    chart.Rebuild();
    qvtest::CRecordingPaintDevice device(900, 1200, 100);
    QPainter painter(&device);
    qvplatform::CGraphics g(painter);
    // One inch becomes 100 pixels, yet the pen must still be 1 wide below.
    painter.scale(100, 100);
    chart.GetMargins().Draw(g, nullptr);
    painter.end();
    const auto& drawn = device.Primitives();
    ASSERT_EQ(drawn.size(), 4u);
    for (const auto& line : drawn) {
        EXPECT_EQ(line.kind, qvtest::EPrimitive::Line);
        EXPECT_EQ(line.penColor, QColor(0, 0, 0));
        EXPECT_EQ(line.penWidth, 1.0);
        EXPECT_EQ(line.dashes, (QVector<qreal>{1, 1}));
    }
    // The left guide comes first and the bottom one last, each across the whole page: x = 1 inch
    // gives 100, running down to 11 * 100 = 1100.
    EXPECT_EQ(drawn[0].points, QPolygonF({QPointF(100, 0), QPointF(100, 1100)}));
    EXPECT_EQ(drawn[3].points, QPolygonF({QPointF(0, 1000), QPointF(850, 1000)}));
}
