#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <cmath>
#include <limits>

#include "PrintFakes.h"
#include "RecordingPaintDevice.h"
#include "platform/graphics/CGraphics.h"
#include "scene/CQVPrintElem.h"
#include "scene/CXHLinkUtils.h"
#include "scene/ChartDrawContext.h"
#include "scene/TextDrawing.h"
#include "text/RichTextTestSupport.h"
#include "util/ScreenDpi.h"

using namespace ywx;
using printtest::CFakePrintJob;
using printtest::CFakePublishing;
using printtest::Holding;
using qvplatform::CGraphics;

namespace {

CTextStyle PlainStyle()
{
    CTextStyle s(CTextStyle::kAllFieldsMask);
    s.logFont = LOGFONTW{};
    s.SetFaceName(u"Liberation Sans");
    s.logFont.lfHeight = -12;
    s.logFont.lfWeight = 400;
    s.color = 0;
    return s;
}

// A page of the index kind: no title band.
class CIndexLikePage final : public CQVPrintElem {
public:
    using CQVPrintElem::CQVPrintElem;
    int GetPageType() const override { return kPageIndex; }
};

// A page that records how it was drawn.
class CDrawnPage final : public CQVPrintElem {
public:
    using CQVPrintElem::CQVPrintElem;
    void Draw(CGraphics& g, ChartDrawContext* context) override
    {
        ++draws;
        sawLinks = SupportsLinks(context);
        job = context != nullptr ? context->printJob : nullptr;
        options = context != nullptr ? context->outputOption1 * 256 + context->outputOption2 : -1;
        g.SetPageScale(5);  // the page gives the surface back whatever it does
    }
    int draws = 0;
    bool sawLinks = false;
    ChartPrintJob* job = nullptr;
    int options = 0;
};

class PrintElemTest : public qvtest::RichTextTest {
protected:
    std::shared_ptr<CFakePublishing> m_publishing = std::make_shared<CFakePublishing>();

    void SetUp() override
    {
        qvtest::RichTextTest::SetUp();
        m_publishing->headerStyle = PlainStyle();
    }
};

}  // namespace

TEST_F(PrintElemTest, PageRectangleAndLayout)
{
    // Without a publishing source there is no layout and no page.
    CQVPrintElem bare;
    CDRect rect(1, 2, 3, 4);
    bare.GetPageRect(rect, 0);
    EXPECT_EQ(rect, CDRect());
    EXPECT_EQ(bare.GetLayoutOptions(false), nullptr);
    EXPECT_EQ(bare.GetPageCount(false), 1);
    EXPECT_EQ(bare.GetPageType(), CQVPrintElem::kPageChart);

    // The printable area, from the paper's printable corner.
    CQVPrintElem page(nullptr, Holding(m_publishing));
    page.GetPageRect(rect, 0);
    EXPECT_EQ(rect, CDRect(1, 1, 7.5, 10));
    LayoutOptions* layout = page.GetLayoutOptions(false);
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(page.GetLayoutOptions(false), layout);  // cached
    layout->minimumMargins = CDRect(0.25, 1.5, 0, 0);
    page.GetPageRect(rect, 0);
    EXPECT_EQ(rect, CDRect(0.75, 0, 7.25, 9));  // the top offset stops at 0
    page.ResetPageLayout();
    EXPECT_EQ(page.GetCachedLayoutOptions(), nullptr);

    // A fixed page rectangle ignores paper and margins.
    const CDRect fixed(0.5, 0.5, 4, 6);
    CQVPrintElem fixedPage(nullptr, Holding(m_publishing), &fixed);
    fixedPage.GetPageRect(rect, 0);
    EXPECT_EQ(rect, fixed);
}

TEST_F(PrintElemTest, HeaderBandsMeasureLinesAndShares)
{
    // A text just wider than half the page's 6.5 inches stays on one line only at full width.
    const double dpi = GetScreenDpi().x;
    QString wide = QStringLiteral("Quarterly");
    while (MeasureTextSize(nullptr, 0, wide, PlainStyle()).width() < 3.6 * dpi) {
        wide += QStringLiteral(" report");
    }
    m_publishing->texts[CQVPrintElem::kTextHeaderCentre] = wide;
    CQVPrintElem page(nullptr, Holding(m_publishing));
    page.MeasureHeaderFooter();
    EXPECT_TRUE(page.IsHeaderCentreAlone());
    EXPECT_FALSE(page.IsFooterCentreAlone());
    const double alone = page.GetHeaderBand().height;
    EXPECT_GT(alone, 0);
    EXPECT_EQ(page.GetFooterBand().height, 0);
    // Measured as if on page 100 of 100, for no chart.
    ASSERT_FALSE(m_publishing->asked.empty());
    EXPECT_EQ(m_publishing->asked.front().page, 100);
    EXPECT_EQ(m_publishing->asked.front().pages, 100);
    EXPECT_EQ(m_publishing->asked.front().key, IPublishingData::kNoChartKey);

    m_publishing->texts[CQVPrintElem::kTextHeaderLeft] = QStringLiteral("L");
    page.MeasureHeaderFooter();
    EXPECT_FALSE(page.IsHeaderCentreAlone());
    EXPECT_GT(page.GetHeaderBand().height, alone);  // half the width: more lines

    // Three lines: the gap is half of one of them; the footer row has its own flag.
    m_publishing->texts = {};
    m_publishing->texts[CQVPrintElem::kTextFooterCentre] = QStringLiteral("one\rtwo\rthree");
    page.MeasureHeaderFooter();
    EXPECT_EQ(page.GetHeaderBand().height, 0);  // measured afresh
    EXPECT_TRUE(page.IsFooterCentreAlone());
    const CQVPrintElem::SPageBand footer = page.GetFooterBand();
    EXPECT_GT(footer.height, 0);
    EXPECT_NEAR(footer.gap, footer.height / 6, 1e-9);
}

TEST_F(PrintElemTest, HeaderFooterTextsTakeTheirPlaces)
{
    const double dpi = GetScreenDpi().x;
    m_publishing->texts[CQVPrintElem::kTextHeaderCentre] = QStringLiteral("Centre");
    m_publishing->texts[CQVPrintElem::kTextFooterRight] = QStringLiteral("Right");
    m_publishing->texts[CQVPrintElem::kTextTitleBand] = QStringLiteral("Band");
    CIndexLikePage page(nullptr, Holding(m_publishing));
    page.MeasureHeaderFooter();

    const auto draw = [&](ChartDrawContext* context) {
        qvtest::CRecordingPaintDevice device(900, 1100, static_cast<int>(dpi));
        QPainter painter(&device);
        CGraphics g(painter);
        g.SetPageUnit(qvplatform::kUnitInch);
        m_publishing->asked.clear();
        page.DrawHeaderFooter(g, context, CDRect(1, 1, 7.5, 10), nullptr);
        std::vector<qvtest::SRecordedPrimitive> texts;
        for (const auto& p : device.Primitives()) {
            if (p.kind == qvtest::EPrimitive::Text) texts.push_back(p);
        }
        return texts;
    };
    auto texts = draw(nullptr);
    ASSERT_GE(texts.size(), 2u);
    // The lone centre text starts at the page's left; the right footer in the last quarter,
    // above the bottom less its gap.
    EXPECT_NEAR(texts.front().bounds.left() / dpi, 1.0, 0.1);
    EXPECT_GT(texts.back().bounds.left() / dpi, 1 + 6.5 * 0.75 - 0.05);
    EXPECT_LT(texts.back().bounds.bottom() / dpi, 10.0);
    EXPECT_GT(texts.back().bounds.top() / dpi, 9.0);
    // Not a chart page: no title band; page 1 of 1 without a print job.
    for (const auto& ask : m_publishing->asked) {
        EXPECT_NE(ask.position, CQVPrintElem::kTextTitleBand);
        EXPECT_EQ(ask.page, 1);
        EXPECT_EQ(ask.pages, 1);
    }

    // Beside a left text the centre text keeps to the middle half; a print job numbers pages.
    m_publishing->texts[CQVPrintElem::kTextHeaderLeft] = QStringLiteral("Left");
    page.MeasureHeaderFooter();
    CFakePrintJob job;
    job.elements = {{3}, {4}};
    job.currentPage = 5;
    ChartDrawContext context;
    context.InitFromScale(1.0, nullptr);
    context.printJob = &job;
    texts = draw(&context);
    bool centreInMiddle = false;
    for (const auto& t : texts) {
        centreInMiddle |= std::fabs(t.bounds.left() / dpi - (1 + 6.5 / 4)) < 0.1;
    }
    EXPECT_TRUE(centreInMiddle);
    ASSERT_FALSE(m_publishing->asked.empty());
    EXPECT_EQ(m_publishing->asked.front().page, 6);
    EXPECT_EQ(m_publishing->asked.front().pages, 7);

    // Without a publishing source nothing is drawn.
    CQVPrintElem bare;
    qvtest::CRecordingPaintDevice device(100, 100, 96);
    QPainter painter(&device);
    CGraphics g(painter);
    bare.DrawHeaderFooter(g, nullptr, CDRect(0, 0, 1, 1), nullptr);
    EXPECT_TRUE(device.Primitives().empty());
}

TEST_F(PrintElemTest, ChartPagesAskForTheTitleBandAndTheChartsSecondText)
{
    m_publishing->texts[CQVPrintElem::kTextTitleBand] = QStringLiteral("Band");
    m_publishing->chartTexts[CQVPrintElem::kTextHeaderLeft] = QStringLiteral("Second");
    CQVPrintElem page(nullptr, Holding(m_publishing));
    qvtest::CRecordingPaintDevice device(900, 1100, 96);
    QPainter painter(&device);
    CGraphics g(painter);
    g.SetPageUnit(qvplatform::kUnitInch);
    const int64_t key = 0x12345678ABLL;
    page.DrawHeaderFooter(g, nullptr, CDRect(1, 1, 7.5, 10), &key);
    ASSERT_EQ(m_publishing->asked.size(), 7u);
    EXPECT_EQ(m_publishing->asked.front().position, CQVPrintElem::kTextTitleBand);
    EXPECT_EQ(m_publishing->asked.front().key, key);
    int texts = 0;
    for (const auto& p : device.Primitives()) {
        texts += p.kind == qvtest::EPrimitive::Text ? 1 : 0;
    }
    EXPECT_EQ(texts, 2);
}

TEST_F(PrintElemTest, MapRectToOutput)
{
    QImage image(10, 10, QImage::Format_ARGB32);
    QPainter painter(&image);
    CGraphics g(painter);
    g.SetPageUnit(qvplatform::kUnitInch);
    CQVPrintElem page(nullptr, Holding(m_publishing));
    // Output kind 8 measures up from the paper's bottom.
    EXPECT_EQ(page.MapRectToOutput(g, CDRect(1, 1, 2, 3)), CDRect(1, 10, 2, 8));

    m_publishing->outputKind = IPublishingData::kSourceChart;
    g.TranslateTransform(0.5, 0.25);
    g.SetPageScale(2);
    page.SetOutputZoom(4);
    EXPECT_EQ(page.MapRectToOutput(g, CDRect(1, 1, 2, 3)), CDRect(0.75, 0.625, 1.25, 1.625));
    page.SetOutputZoom(0);  // no zoom: the page scale alone
    EXPECT_EQ(page.MapRectToOutput(g, CDRect(1, 1, 2, 3)), CDRect(3, 2.5, 5, 6.5));
}

TEST_F(PrintElemTest, BackgroundFromThePaperCornerForOutputKind8)
{
    m_publishing->background.kind = CBackgroundValue::kSimpleColor;
    m_publishing->background.color = 0x0000FF;  // red
    const auto pixelAt = [&](double x, double y) {
        QImage image(96 * 9, 96 * 11, QImage::Format_RGB32);
        image.fill(Qt::white);
        image.setDotsPerMeterX(3780);  // 96 dots per inch
        image.setDotsPerMeterY(3780);
        QPainter painter(&image);
        CGraphics g(painter);
        CQVPrintElem page(nullptr, Holding(m_publishing));
        page.PrepareGraphics(g, nullptr, nullptr);
        page.DrawBackground(g, nullptr);
        painter.end();
        return image.pixelColor(static_cast<int>(x * 96), static_cast<int>(y * 96));
    };
    EXPECT_EQ(pixelAt(0.5, 0.5), QColor(Qt::red));
    EXPECT_EQ(pixelAt(4, 5), QColor(Qt::red));
    m_publishing->outputKind = IPublishingData::kSourceChart;
    // Any other kind paints the page rectangle only; this kind's layout has no paper at all.
    EXPECT_EQ(pixelAt(0.5, 0.5), QColor(Qt::white));
}

TEST_F(PrintElemTest, DotLeader)
{
    const CTextStyle style = PlainStyle();
    const QString name = QStringLiteral("Smith, Anna");
    const auto widthWith = [&](int dots) {
        return MeasureTextSizeInches(name + QString(dots, u'.'), style, 0).cx;
    };
    struct SCase {
        double width;
        int dots;
    } const cases[] = {
        {widthWith(1) - 1e-3, 0},                       // not even one dot fits
        {(widthWith(37) + widthWith(38)) / 2, 37},      // room for exactly 37
        {widthWith(1), 0},                              // one dot needs more than its width
        {std::numeric_limits<double>::infinity(), 0},   // no finite width
        {std::numeric_limits<double>::quiet_NaN(), 0},  //
    };
    for (const SCase& c : cases) {
        QString text = name;
        AppendDotLeader(nullptr, text, c.width, style);
        EXPECT_EQ(text, name + QString(c.dots, u'.')) << c.width;
    }
    // A vast width stops at the cap.
    QString text = name;
    AppendDotLeader(nullptr, text, 1e9, style);
    EXPECT_EQ(text.size(), name.size() + 10000);
}

TEST_F(PrintElemTest, RenderToMetafile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    CDrawnPage page(nullptr, Holding(m_publishing));
    CFakePrintJob job;
    const QString svg = dir.filePath(QStringLiteral("page.svg"));
    ASSERT_TRUE(page.RenderToMetafile(svg, 1, 2, &job));
    EXPECT_EQ(page.draws, 1);
    EXPECT_TRUE(page.sawLinks);
    EXPECT_EQ(page.job, &job);
    EXPECT_EQ(page.options, 258);
    QFile file(svg);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("<svg"));

    EXPECT_TRUE(page.RenderToMetafile(dir.filePath(QStringLiteral("page.pdf")), 0, 0, nullptr));
    // What cannot be written answers false: another format, a missing folder, no page at all.
    EXPECT_FALSE(page.RenderToMetafile(dir.filePath(QStringLiteral("page.emf")), 0, 0, nullptr));
    EXPECT_FALSE(page.RenderToMetafile(dir.filePath(QStringLiteral("no/page.svg")), 0, 0, nullptr));
    CDrawnPage bare;
    EXPECT_FALSE(bare.RenderToMetafile(dir.filePath(QStringLiteral("bare.svg")), 0, 0, nullptr));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("bare.svg"))));
}

TEST(PrintElemLinks, TargetsAndContextFlag)
{
    ChartDrawContext context;
    EXPECT_FALSE(CQVPrintElem::SupportsLinks(nullptr));
    EXPECT_FALSE(CQVPrintElem::SupportsLinks(&context));
    context.linkOutput = true;
    EXPECT_TRUE(CQVPrintElem::SupportsLinks(&context));
    EXPECT_TRUE(context.WantsExactText());

    CXHLinkUtils links(context);
    links.AddChartLink(CDRect(1, 4, 3, 2), 1234567890123LL);
    links.AddContentsLink(CDRect(0, 0, 1, 1));
    links.AddIndexLink(CDRect(0, 0, 1, 1));
    links.AddCoverLink(CDRect(0, 0, 1, 1));
    ASSERT_EQ(context.linkRegions.size(), 4u);
    EXPECT_EQ(context.linkRegions[0].link, QStringLiteral("sbi::1234567890123"));
    EXPECT_EQ(context.linkRegions[0].pageRect, QRectF(1, 2, 2, 2));  // an upside-down area
    EXPECT_EQ(context.linkRegions[1].link, QStringLiteral("cnt::"));
    EXPECT_EQ(context.linkRegions[2].link, QStringLiteral("idx::"));
    EXPECT_EQ(context.linkRegions[3].link, QStringLiteral("tit::"));
}
