#include <gtest/gtest.h>

#include <QPainter>
#include <array>
#include <cmath>

#include "RecordingPaintDevice.h"
#include "core/XObj.h"
#include "core/XVariant.h"
#include "entities/SubChartFixture.h"
#include "entities/XChSubChart.h"
#include "entities/XChSubTitle.h"
#include "platform/graphics/CGraphics.h"
#include "scene/CQVChart.h"
#include "scene/CQVHeader.h"
#include "scene/CQVTitle.h"
#include "scene/ChartDrawContext.h"
#include "scene/TextDrawing.h"
#include "styles/CShadowStyle.h"
#include "styles/CSubTitleStyle.h"
#include "styles/CTextStyle.h"
#include "text/CRichTextImpl.h"
#include "text/RichTextTestSupport.h"
#include "util/ScreenDpi.h"

using namespace ywx;
using qvplatform::CGraphics;

namespace {

CTextStyle PlainStyle(int points = 12, bool wrap = true)
{
    CTextStyle s(CTextStyle::kAllFieldsMask);
    s.logFont = LOGFONTW{};
    s.SetFaceName(u"Liberation Sans");
    s.logFont.lfHeight = -points;
    s.logFont.lfWeight = 400;
    s.color = 0;
    s.wordWrap = wrap ? 1 : 0;
    return s;
}

class CFakeSubTitle final : public CObj, public XChSubTitle {
public:
    bool GetSubTitleStyle(CSubTitleStyle& s) override
    {
        s.titleValue = width;
        return true;
    }
    bool GetTextStyle(CTextStyle& s) override
    {
        s = style;
        return true;
    }
    bool GetTextShadowStyle(CShadowStyle& /*s*/) override { return false; }
    void GetText(XVariant& out, bool useContext) override
    {
        ++reads;
        expanded = useContext;
        out = XVariant::InitString(text);
    }

    QString text;
    double width = 1.0;
    CTextStyle style = PlainStyle();
    int reads = 0;
    bool expanded = false;
};

class CFakeSubChart final : public CObj, public XChSubChart {
public:
    bool FindSubTitle(int32_t id, XPtr<XChSubTitle>& out) override
    {
        out = nullptr;
        if (id < 0 || id >= kSubTitleCount || !titles[static_cast<size_t>(id)]) {
            return false;
        }
        out = titles[static_cast<size_t>(id)];
        return true;
    }
    std::array<XPtr<CFakeSubTitle>, kSubTitleCount> titles;
};

// A chart that shows a fake sub-chart with all seven subtitles.
class CTitleChart final : public CQVChart {
public:
    CTitleChart()
    {
        for (auto& title : m_subChart->titles) {
            title = new CFakeSubTitle;
        }
        SetTitleAreaSize({7, 1});
    }
    bool GetSubChart(XPtr<XChSubChart>& out) const override
    {
        out = m_subChart;
        return true;
    }
    CFakeSubTitle& SubTitle(int position) { return *m_subChart->titles[size_t(position)]; }
    CQVTitle& Element(int position) { return *GetTitleElement(position); }

    XPtr<CFakeSubChart> m_subChart{new CFakeSubChart};
};

class PageTextTest : public qvtest::RichTextTest {
protected:
    CTitleChart m_chart;
    const SScreenDpi m_dpi = GetScreenDpi();

    void Measure(int position, double& left, double& right, int pass, bool simple = false)
    {
        m_chart.Element(position).Measure(&m_chart, left, right, simple, pass);
    }
};

// The text primitives a drawing left on a recording device.
std::vector<qvtest::SRecordedPrimitive> DrawnTexts(const qvtest::CRecordingPaintDevice& device)
{
    std::vector<qvtest::SRecordedPrimitive> out;
    for (const auto& p : device.Primitives()) {
        if (p.kind == qvtest::EPrimitive::Text) out.push_back(p);
    }
    return out;
}

}  // namespace

TEST_F(PageTextTest, SideTextsSetTheExtentsAndCentreTextsWhatIsLeft)
{
    // A narrow side text is measured at half an inch, which becomes its row's extent.
    m_chart.SubTitle(1).width = 0.2;
    m_chart.SubTitle(1).text = QStringLiteral("x");
    double left = 0;
    double right = 0;
    Measure(1, left, right, 0);
    EXPECT_EQ(left, 0.5);
    EXPECT_EQ(right, 0);
    auto& header = static_cast<CQVHeader&>(m_chart.Element(1));
    EXPECT_EQ(header.GetWidth(), 0.5);
    EXPECT_GT(header.GetHeight(), 0);
    EXPECT_EQ(header.GetNaturalHeight(), header.GetHeight());
    EXPECT_TRUE(m_chart.SubTitle(1).expanded);  // field codes expanded

    // With no room left between the sides the centre is measured at 0 and the area grows.
    left = 3.5;
    right = 4;
    Measure(2, left, right, 0);
    EXPECT_EQ(m_chart.GetTitleAreaSize().cx, 7.5);
    EXPECT_EQ(m_chart.Element(2).GetHeight(), 0);  // no text, not simple
    // With a text, the centre wraps to its widest word and the area also takes that width.
    const QString centre = QStringLiteral("Administration Headquarters");
    m_chart.SubTitle(2).text = centre;
    m_chart.SetTitleAreaSize({7, 1});
    QSize atZero;
    QSize onOneLine;
    ASSERT_TRUE(MeasureRichText(m_chart.SubTitle(2).style, centre, 0, 0, atZero));
    ASSERT_TRUE(MeasureRichText(m_chart.SubTitle(2).style, centre, 2000, 0, onOneLine));
    ASSERT_LT(atZero.width(), onOneLine.width());
    ASSERT_GT(atZero.width(), atZero.height());  // not widened
    left = 3.5;
    right = 4;
    Measure(2, left, right, 0);
    EXPECT_NEAR(m_chart.Element(2).GetNaturalWidth(), atZero.width() / m_dpi.x, 1e-9);
    EXPECT_NEAR(m_chart.GetTitleAreaSize().cx, 7.5 + atZero.width() / m_dpi.x, 1e-9);

    // A right text wider than its width grows the right extent by the excess.
    m_chart.SubTitle(3).width = 0.5;
    m_chart.SubTitle(3).style = PlainStyle(12, false);
    m_chart.SubTitle(3).text = QStringLiteral("Human Resources and Facilities");
    left = right = 0;
    Measure(3, left, right, 0);
    const auto& rightHeader = static_cast<CQVHeader&>(m_chart.Element(3));
    EXPECT_GT(right, 0.5);
    EXPECT_NEAR(right, rightHeader.GetWidth(), 1e-9);
}

TEST_F(PageTextTest, TitleWidthFollowsItsText)
{
    // Wider than the page: the title area takes the excess.
    m_chart.SetTitleAreaSize({1, 1});
    m_chart.SubTitle(0).style = PlainStyle(12, false);
    m_chart.SubTitle(0).text = QStringLiteral("Organisation of the Northern Region Sales Offices");
    double left = 0;
    double right = 0;
    Measure(0, left, right, 0);
    const double natural = m_chart.Element(0).GetNaturalWidth();
    EXPECT_GT(natural, 1.0);
    EXPECT_NEAR(m_chart.GetTitleAreaSize().cx, natural, 1.0 / m_dpi.x);

    // A one-word title narrower than its line is widened until it is at least as wide as tall.
    m_chart.SetTitleAreaSize({0.01, 1});
    m_chart.SubTitle(0).style = PlainStyle(48);
    m_chart.SubTitle(0).text = QStringLiteral("I");
    Measure(0, left, right, 0);
    const CQVTitle& title = m_chart.Element(0);
    const double widthPx = title.GetNaturalWidth() * m_dpi.x;
    const double heightPx = title.GetNaturalHeight() / CQVTitle::kLineAllowance * m_dpi.y;
    EXPECT_GE(widthPx + 0.5, heightPx);
    EXPECT_GT(m_chart.GetTitleAreaSize().cx, 0.1);
}

TEST_F(PageTextTest, EmptyAndHiddenTexts)
{
    double left = 0;
    double right = 0;
    // An empty title measured simple still gets one "|" line with its allowance.
    Measure(0, left, right, 0, true);
    const QSize bar = MeasureTextSize(nullptr, 0, QStringLiteral("|"), PlainStyle());
    EXPECT_DOUBLE_EQ(m_chart.Element(0).GetHeight(), bar.height() / m_dpi.y * 1.05);
    Measure(0, left, right, 0, false);
    EXPECT_EQ(m_chart.Element(0).GetHeight(), 0);

    // Hidden by the chart, or without a subtitle: sized 0 by 0 after pass 0.
    m_chart.SubTitle(0).text = QStringLiteral("Title");
    m_chart.SubTitle(4).text = QStringLiteral("Footer");
    m_chart.PageViewOptions().omitTitle = true;
    m_chart.PageViewOptions().omitHeaders = true;
    Measure(0, left, right, 0);
    Measure(4, left, right, 0);
    EXPECT_EQ(m_chart.Element(0).GetHeight(), 0);
    EXPECT_EQ(m_chart.Element(4).GetHeight(), 0);
    m_chart.PageViewOptions().omitTitle = false;
    m_chart.m_subChart->titles[0] = nullptr;
    Measure(0, left, right, 0);
    EXPECT_EQ(m_chart.Element(0).GetHeight(), 0);
    EXPECT_EQ(m_chart.Element(0).GetData(), nullptr);
}

TEST_F(PageTextTest, SecondPassNeverLowersHeightOrMinimumWidth)
{
    m_chart.PageViewOptions().useMinimumMargins = true;
    m_chart.SubTitle(0).text = QStringLiteral("Board of Directors\rand the Executive Committee");
    double left = 0;
    double right = 0;
    Measure(0, left, right, 0);
    const CQVTitle& title = m_chart.Element(0);
    const double height = title.GetHeight();
    const double minWidth = title.GetMinWidth();
    EXPECT_GT(minWidth, 0);
    EXPECT_LT(minWidth, m_chart.GetTitleAreaSize().cx);

    m_chart.SubTitle(0).text = QStringLiteral("Board");
    Measure(0, left, right, 1);
    EXPECT_EQ(title.GetHeight(), height);
    EXPECT_EQ(title.GetMinWidth(), minWidth);
    EXPECT_EQ(title.GetNaturalHeight(), height);  // the first pass's size stays the band

    // A text that wraps to more lines than the measured size keeps the narrowest width that
    // does not add a line.
    m_chart.SubTitle(0).text = QStringLiteral("Regional Operations Management");
    Measure(0, left, right, 0);
    const double narrow = title.GetMinWidth();
    const QSize full = MeasureTextSize(nullptr, 0, QStringLiteral("Regional Operations Management"),
                                       PlainStyle(12, false));
    EXPECT_LE(narrow, (full.width() + 2) / m_dpi.x + 1e-9);
    EXPECT_GT(narrow, 0.5);
}

TEST_F(PageTextTest, TextRectangles)
{
    struct SCase {
        int position;
        CDRect layout;
        double height;
        CDRect expected;
    } const cases[] = {
        // Zero-height footer: grows up by 0.1 before the allowance comes off.
        {4, {1, 5, 3, 5}, 0.0, {1, 4.9, 3, 5}},
        {5, {1, 5, 3, 5}, 0.21, {1, 4.905, 3, 4.995}},
        // Zero-height title at the top and lower down; a zero-height header grows down.
        {0, {0, 0, 5, 0}, 0.0, {0, 0.1, 5, 0.2}},
        {0, {0, 2, 5, 2}, 0.0, {0, 2, 5, 2.1}},
        {2, {1, 1, 3, 1}, 0.0, {1, 1, 3, 1.1}},
        // Zero-width headers: 0.2 wide from left 0, else 0.2 to the left.
        {1, {0, 0, 0, 0.5}, 0.0, {0, 0, 0.2, 0.5}},
        {3, {3, 0, 3, 0.5}, 0.0, {2.8, 0, 3, 0.5}},
    };
    for (const SCase& c : cases) {
        CQVTitle& element = m_chart.Element(c.position);
        element.SetRect(c.layout);
        element.SetHeight(1, c.height);
        CDRect rect;
        element.GetTextRect(rect, false);
        EXPECT_NEAR(rect.left, c.expected.left, 1e-9) << c.position;
        EXPECT_NEAR(rect.top, c.expected.top, 1e-9) << c.position;
        EXPECT_NEAR(rect.right, c.expected.right, 1e-9) << c.position;
        EXPECT_NEAR(rect.bottom, c.expected.bottom, 1e-9) << c.position;
    }
    // With the flag the title takes its override when set; a header always its override.
    CQVTitle& title = m_chart.Element(0);
    title.SetRect(CDRect(0, 1, 5, 2));
    title.SetHeight(0, 0);
    CDRect rect;
    title.GetTextRect(rect, true);
    EXPECT_EQ(rect, CDRect(0, 1, 5, 2));
    title.SetPrintRect(CDRect(0, 3, 5, 4));
    title.GetTextRect(rect, true);
    EXPECT_EQ(rect, CDRect(0, 3, 5, 4));
    CQVTitle& header = m_chart.Element(6);
    header.SetRect(CDRect(1, 1, 2, 2));
    header.SetPrintRect(CDRect());
    header.GetTextRect(rect, true);
    EXPECT_EQ(rect, CDRect(0, -0.1, 0.2, 0));  // a footer grows up
}

TEST_F(PageTextTest, HitTestsAndCycle)
{
    CQVTitle& title = m_chart.Element(0);
    title.SetHitRect(CDRect(0, 1, 4, 2));
    EXPECT_TRUE(title.ContainsPoint({0, 1}, nullptr));
    EXPECT_FALSE(title.ContainsPoint({4, 1.5}, nullptr));  // right and bottom are outside
    EXPECT_FALSE(title.ContainsPoint({1, 2}, nullptr));
    EXPECT_EQ(title.HitTest({1, 1.5}, 0, nullptr)->part, kHitPartBody);

    struct SCase {
        int position;
        CDPoint point;
        int part;
    } const cases[] = {
        {1, {2, 0.25}, CQVHeader::kHitRightBoundary},
        {1, {1, 0.25}, kHitPartBody},
        {4, {2, 0.25}, CQVHeader::kHitRightBoundary},
        {3, {0, 0.25}, CQVHeader::kHitLeftBoundary},
        {6, {0, 0.25}, CQVHeader::kHitLeftBoundary},
        {3, {2, 0.25}, kHitPartBody},
        {2, {2, 0.25}, kHitPartBody},  // the centre has no boundaries
    };
    for (const SCase& c : cases) {
        CQVTitle& element = m_chart.Element(c.position);
        element.SetRect(CDRect(0, 0, 2, 0.5));
        EXPECT_EQ(element.HitTest(c.point, 0, nullptr)->part, c.part) << c.position;
    }

    EXPECT_EQ(m_chart.Element(6).GetNext(), &m_chart.Element(0));
    EXPECT_EQ(m_chart.Element(0).GetPrevious(), &m_chart.Element(6));
    EXPECT_EQ(m_chart.Element(3).GetNext(), &m_chart.Element(4));
}

TEST_F(PageTextTest, DrawingPassesAndTheTitleScale)
{
    m_chart.SubTitle(0).text = QStringLiteral("Title");
    double left = 0;
    double right = 0;
    Measure(0, left, right, 0);
    CQVTitle& title = m_chart.Element(0);
    title.SetRect(CDRect(1, 1, 6, 1.5));

    const auto draw = [&](ChartDrawContext* context) {
        qvtest::CRecordingPaintDevice device(800, 400, static_cast<int>(m_dpi.x));
        QPainter painter(&device);
        CGraphics g(painter);
        g.SetPageUnit(qvplatform::kUnitInch);
        g.TranslateTransform(0.5, 0.5);
        title.Draw(g, context);
        EXPECT_EQ(g.GetPageScale(), 1.0);  // the surface comes back as it was
        EXPECT_EQ(g.GetTransform(), QTransform::fromTranslate(0.5, 0.5));
        return DrawnTexts(device).size();
    };
    // Two passes, each drawing the text; one when the context asks for a single pass.
    m_chart.SubTitle(0).reads = 0;
    EXPECT_GT(draw(nullptr), 0u);
    EXPECT_EQ(m_chart.SubTitle(0).reads, 2);
    ChartDrawContext context;
    context.InitFromScale(1.0, nullptr);
    context.singlePass = true;
    m_chart.SubTitle(0).reads = 0;
    draw(&context);
    EXPECT_EQ(m_chart.SubTitle(0).reads, 1);
    EXPECT_FALSE(context.transformChanged);

    // Scaled titles change the transform for their first pass and give it back.
    m_chart.SetPrintScaled(true);
    m_chart.SetPrintScale(2);
    EXPECT_GT(draw(&context), 0u);
    EXPECT_TRUE(context.transformChanged);

    // Nothing while the element is edited or the chart hides it.
    title.SetEditing(true);
    EXPECT_EQ(draw(nullptr), 0u);
    title.SetEditing(false);
    m_chart.PageViewOptions().omitTitle = true;
    EXPECT_EQ(draw(nullptr), 0u);
}

// A scaled title's first pass draws its text s times larger, with the surface's origin (the
// world offset) where it was: a point p of the page lands at s * p + offset.
TEST_F(PageTextTest, ScaledTitleDrawsLargerAroundTheOrigin)
{
    m_chart.SubTitle(0).text = QStringLiteral("Title");
    double left = 0;
    double right = 0;
    Measure(0, left, right, 0);
    CQVTitle& title = m_chart.Element(0);
    title.SetRect(CDRect(1, 1, 6, 1.5));
    const double offset = 0.5;
    const auto firstText = [&](double scale) {
        m_chart.SetPrintScaled(scale != 1.0);
        m_chart.SetPrintScale(scale);
        qvtest::CRecordingPaintDevice device(1600, 800, static_cast<int>(m_dpi.x));
        QPainter painter(&device);
        CGraphics g(painter);
        g.SetPageUnit(qvplatform::kUnitInch);
        g.TranslateTransform(offset, offset);
        ChartDrawContext context;
        context.InitFromScale(1.0, nullptr);
        context.offScreen = true;  // both drawn exactly, as the scaled pass always is
        title.Draw(g, &context);
        const auto texts = DrawnTexts(device);
        return texts.empty() ? qvtest::SRecordedPrimitive{} : texts.front();
    };
    const auto plain = firstText(1);
    const auto scaled = firstText(2);
    ASSERT_FALSE(plain.points.isEmpty());
    ASSERT_FALSE(scaled.points.isEmpty());
    const QPointF origin(offset * m_dpi.x, offset * m_dpi.y);
    const QPointF p = plain.points.front() - origin;
    const QPointF q = scaled.points.front() - origin;
    ASSERT_GT(p.x(), 0);
    EXPECT_NEAR(q.x(), 2 * p.x(), 2.0);
    EXPECT_NEAR(q.y(), 2 * p.y(), 2.0);
    EXPECT_NEAR(scaled.bounds.width(), 2 * plain.bounds.width(), 0.1 * plain.bounds.width());
    EXPECT_NEAR(scaled.bounds.height(), 2 * plain.bounds.height(), 0.1 * plain.bounds.height());
}

TEST_F(PageTextTest, DrawScaledKeepsTheAnchor)
{
    m_chart.SubTitle(4).text = QStringLiteral("Footer");
    double left = 0;
    double right = 0;
    Measure(4, left, right, 0);
    CQVTitle& footer = m_chart.Element(4);
    footer.SetPrintRect(CDRect(2, 3, 4, 4));
    const auto firstText = [&](double scale) {
        qvtest::CRecordingPaintDevice device(800, 800, static_cast<int>(m_dpi.x));
        QPainter painter(&device);
        CGraphics g(painter);
        g.SetPageUnit(qvplatform::kUnitInch);
        footer.DrawScaled(g, scale, nullptr);
        const auto texts = DrawnTexts(device);
        return texts.empty() ? QPointF(-1000, -1000) : texts.front().points.front();
    };
    const QPointF plain = firstText(1);
    const QPointF scaled = firstText(2);
    ASSERT_GT(plain.x(), 0);
    // Left and bottom anchor a bottom-left footer: moved by (2/2 - 2, 4/2 - 4) inches.
    EXPECT_NEAR(scaled.x() - plain.x(), -1.0 * m_dpi.x, 1.0);
    EXPECT_NEAR(scaled.y() - plain.y(), -2.0 * m_dpi.y, 1.0);
    // A scale of 0 moves nothing.
    EXPECT_NEAR(firstText(0).x(), plain.x(), 1.0);
}

namespace qvtest {
namespace {

// The page texts of a real chart: the shown sub-chart's subtitles, read with the project's value
// mode switched only for the time of the read.
class PageTextModelTest : public SubChartTest {};

TEST_F(PageTextModelTest, ReadsTheChartWideTextThenItsOwnAndGivesTheModeBack)
{
    EnsureGuiApp();
    RichTextStartup(true);
    CRichTextImpl rich;
    XRichText* former = SetDrawingRichText(&rich);
    XPtr<CDataUnknown> found;
    m_main->FindObject(kTypeSubTitle, 0, &found);
    auto* subTitle = dynamic_cast<CSubTitle*>(found.Get());
    ASSERT_NE(subTitle, nullptr);
    {
        CSetUpScope setUp(*m_project);
        const QString text = QStringLiteral("Sales");
        subTitle->SetPropertyById(kSubTitlePropText, text.utf16(),
                                  static_cast<int32_t>(text.size()));
    }
    CQVChart chart(m_chart);
    chart.SetTitleAreaSize({7, 1});
    const int32_t before = m_project->GetProjectMode();
    double left = 0;
    double right = 0;
    CQVTitle& title = *chart.GetTitleElement(0);
    // Pass 0 reads the chart-wide text (value mode 2), empty here; pass 1 the sub-chart's own.
    title.Measure(&chart, left, right, false, 0);
    EXPECT_EQ(title.GetData(), static_cast<XObj*>(static_cast<XChSubTitle*>(subTitle)));
    EXPECT_EQ(title.GetHeight(), 0);
    EXPECT_EQ(m_project->GetProjectMode(), before);
    title.Measure(&chart, left, right, false, 1);
    EXPECT_GT(title.GetHeight(), 0);
    EXPECT_EQ(m_project->GetProjectMode(), before);
    QString text;
    title.GetText(text, false, true);
    EXPECT_TRUE(text.contains(QStringLiteral("Sales")));
    title.GetText(text, true, true);
    EXPECT_FALSE(text.contains(QStringLiteral("Sales")));

    qvtest::CRecordingPaintDevice device(800, 400, 96);
    QPainter painter(&device);
    CGraphics g(painter);
    g.SetPageUnit(qvplatform::kUnitInch);
    title.SetRect(CDRect(0, 0, 7, title.GetHeight()));
    title.Draw(g, nullptr);
    EXPECT_FALSE(DrawnTexts(device).empty());
    EXPECT_EQ(m_project->GetProjectMode(), before);
    SetDrawingRichText(former);
    FreeThreadAuxRichEdits();
}

}  // namespace
}  // namespace qvtest
