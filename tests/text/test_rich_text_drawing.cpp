#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "RecordingPaintDevice.h"
#include "platform/graphics/CGraphics.h"
#include "styles/CShadowStyle.h"
#include "text/RichTextDrawing.h"
#include "text/RichTextTestSupport.h"
#include "util/ScreenDpi.h"

using namespace ywx;
using qvplatform::CGraphics;
using qvtest::CRecordingPaintDevice;
using qvtest::EPrimitive;

namespace {

class RichTextDrawingTest : public qvtest::RichTextTest {
protected:
    static CTextStyle Style()
    {
        CTextStyle s(CTextStyle::kAllFieldsMask);
        s.logFont = LOGFONTW{};
        s.SetFaceName(u"Liberation Sans");
        s.logFont.lfHeight = -12;
        s.logFont.lfWeight = 400;
        s.color = 0;
        return s;
    }

    static std::vector<qvtest::SRecordedPrimitive> Texts(const CRecordingPaintDevice& d)
    {
        std::vector<qvtest::SRecordedPrimitive> out;
        for (const auto& p : d.Primitives()) {
            if (p.kind == EPrimitive::Text) out.push_back(p);
        }
        return out;
    }

    static QRect InkBounds(const QImage& image)
    {
        QRect r;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (qGray(image.pixel(x, y)) < 128) r = r.united(QRect(x, y, 1, 1));
            }
        }
        return r;
    }
};

constexpr COLORREF kRed = 0x0000FF;
constexpr COLORREF kBlue = 0xFF0000;

}  // namespace

TEST_F(RichTextDrawingTest, DeviceRectangleUsesOffsetsAndResolution)
{
    QImage image(10, 10, QImage::Format_ARGB32);
    QPainter painter(&image);
    CGraphics g(painter, 600, 300);
    g.SetPageUnit(qvplatform::kUnitInch);
    g.TranslateTransform(0.5, 0.25);
    g.ScaleTransform(3, 3);  // scaling plays no part
    const CDRect r = ToDeviceRect(&g, CDRect(1, 1, 2, 2));
    EXPECT_EQ(r, CDRect(900, 375, 1500, 675));
    EXPECT_EQ(ToDeviceRect(&g, CDRect(1, 1, 2, 2), 96, 96), CDRect(144, 120, 240, 216));
    EXPECT_EQ(ToDeviceRect(nullptr, CDRect(1, 1, 2, 2), 10, 20), CDRect(10, 20, 20, 40));
}

TEST_F(RichTextDrawingTest, ShadowCopiesThenTheTextInItsOwnColours)
{
    const double dpi = GetScreenDpi().x;
    CShadowStyle shadow(CShadowStyle::kAllFieldsMask);
    shadow.offsetX = 3 / dpi;  // three device pixels
    shadow.offsetY = 0;
    shadow.shadowColor = kRed;
    shadow.hiliteColor = kBlue;
    const QString rtf =
        QStringLiteral("{\\rtf1{\\colortbl;\\red0\\green128\\blue0;}\\cf1 Hi\\par}");

    auto draw = [&](int kind, bool exact) {
        shadow.style = kind;
        auto device = std::make_unique<CRecordingPaintDevice>(400, 400, static_cast<int>(dpi));
        QPainter painter(device.get());
        CGraphics g(painter);
        g.SetPageUnit(qvplatform::kUnitInch);
        DrawRichTextScaled(&g, Style(), rtf, CDRect(1, 1, 3, 2), 1.0, exact, &shadow, false);
        painter.end();
        return Texts(*device);
    };
    for (bool exact : {false, true}) {
        auto trail = draw(CShadowStyle::kShadowCont, exact);
        ASSERT_EQ(trail.size(), 4u) << exact;
        for (int i = 0; i < 3; ++i) EXPECT_EQ(trail[i].penColor, QColor(255, 0, 0)) << exact;
        EXPECT_EQ(trail[3].penColor, QColor(0, 128, 0)) << exact;
        EXPECT_NEAR(trail[2].points[0].x() - trail[3].points[0].x(), 3, 0.6) << exact;
        EXPECT_NEAR(trail[0].points[0].x() - trail[3].points[0].x(), 1, 0.6) << exact;

        auto drop = draw(CShadowStyle::kShadowDrop, exact);
        ASSERT_EQ(drop.size(), 2u);
        EXPECT_EQ(drop[0].penColor, QColor(255, 0, 0));
        EXPECT_EQ(drop[1].penColor, QColor(0, 128, 0));

        auto raised = draw(CShadowStyle::kShadowRaised, exact);
        ASSERT_EQ(raised.size(), 7u);
        EXPECT_EQ(raised[0].penColor, QColor(255, 0, 0));
        EXPECT_GT(raised[0].points[0].x(), raised[6].points[0].x());
        EXPECT_EQ(raised[3].penColor, QColor(0, 0, 255));
        EXPECT_LT(raised[3].points[0].x(), raised[6].points[0].x());
        auto sunken = draw(CShadowStyle::kShadowSunken, exact);
        ASSERT_EQ(sunken.size(), 7u);
        EXPECT_EQ(sunken[0].penColor, QColor(0, 0, 255));
        EXPECT_GT(sunken[0].points[0].x(), sunken[6].points[0].x());
        EXPECT_EQ(sunken[3].penColor, QColor(255, 0, 0));
        EXPECT_LT(sunken[3].points[0].x(), sunken[6].points[0].x());
    }
}

TEST_F(RichTextDrawingTest, DirectPathLaysOutAtDeviceSizeExactPathScales)
{
    const QString text = QStringLiteral("{\\rtf1 Wide text here\\par}");
    QImage direct(400, 200, QImage::Format_ARGB32);
    direct.fill(Qt::white);
    QImage exact(400, 200, QImage::Format_ARGB32);
    exact.fill(Qt::white);
    for (QImage* image : {&direct, &exact}) {
        QPainter painter(image);
        CGraphics g(painter, 96, 96);
        g.SetPageUnit(qvplatform::kUnitInch);
        g.TranslateTransform(0.25, 0.25);
        g.ScaleTransform(2, 2);  // the rectangle covers twice its size on the device
        DrawRichTextScaled(&g, Style(), text, CDRect(0, 0, 1.5, 0.5), 1.0, image == &exact, nullptr,
                           false);
    }
    const QRect d = InkBounds(direct);
    const QRect e = InkBounds(exact);
    ASSERT_FALSE(d.isEmpty());
    ASSERT_FALSE(e.isEmpty());
    // The direct path places the text by the offsets alone: at (24, 24), at its own size.
    EXPECT_NEAR(d.left(), 24, 3);
    EXPECT_LT(d.right(), 24 + 150);
    // The exact path is scaled by the world: twice as large.
    EXPECT_NEAR(e.left(), 24, 3);
    EXPECT_NEAR(double(e.height()) / d.height(), 2.0, 0.35);
}

TEST_F(RichTextDrawingTest, NothingWithoutASurfaceAndEmptyText)
{
    DrawRichTextScaled(nullptr, Style(), u"{\\rtf1 x}", CDRect(0, 0, 1, 1), 1, true, nullptr,
                       false);
    CRecordingPaintDevice device(100, 100, 96);
    QPainter painter(&device);
    CGraphics g(painter);
    DrawRichTextScaled(&g, Style(), u"", CDRect(0, 0, 50, 50), 1, false, nullptr, false);
    DrawRichTextToDC(g, true, u"", RECT{0, 0, 50, 50});
    painter.end();
    EXPECT_TRUE(Texts(device).empty());
}

// A rectangle that rounds to no pixel row is clipped away whole on a raster surface, and one
// that scales to no pixel either way paints nothing anywhere: nothing of the text or its shadow
// reaches the surface, so none of it is read and laid out there. Other surfaces (vector files)
// are given a text of no row as before; a rectangle of a pixel or two still paints.
TEST_F(RichTextDrawingTest, TextInARectangleOfNoPixelsIsNotPainted)
{
    CShadowStyle shadow(CShadowStyle::kAllFieldsMask);
    shadow.style = CShadowStyle::kShadowCont;
    shadow.offsetX = 0.03;
    shadow.offsetY = 0;
    const QString rtf = QStringLiteral("{\\rtf1 Hi\\par}");
    struct SCase {
        CDRect target;
        bool exact;
        bool recorded;  // on a surface other than the raster engine's
    };
    const SCase cases[] = {
        {{1, 1, 3, 1.001}, false, true},  // no row: clipped away, but still given
        {{1, 1, 3, 1.02}, false, true},   // two rows
        {{1, 1, 3, 1.001}, true, false},  // scaled: no row
        {{1, 1, 1.001, 2}, true, false},  // no column
        {{1, 1, 3, 1.02}, true, true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.target.top << " " << c.target.right << " " << c.exact);
        CRecordingPaintDevice device(400, 400, 96);
        QPainter painter(&device);
        CGraphics g(painter, 96, 96);
        g.SetPageUnit(qvplatform::kUnitInch);
        DrawRichTextScaled(&g, Style(), rtf, c.target, 1.0, c.exact, &shadow, false);
        painter.end();
        EXPECT_EQ(!Texts(device).empty(), c.recorded);
        // On an image nothing of a rectangle of no pixels shows, skipped or clipped.
        QImage image(400, 400, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter onImage(&image);
        CGraphics raster(onImage, 96, 96);
        raster.SetPageUnit(qvplatform::kUnitInch);
        DrawRichTextScaled(&raster, Style(), rtf, c.target, 1.0, c.exact, &shadow, false);
        onImage.end();
        if (c.target.Height() < 0.01 || c.target.Width() < 0.01) {
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    ASSERT_EQ(image.pixel(x, y), qRgb(255, 255, 255)) << x << " " << y;
                }
            }
        }
    }
}

// A centred line that does not wrap still stands in the middle of its rectangle; a line longer
// than the rectangle starts at its left edge.
TEST_F(RichTextDrawingTest, CentredLinesWithoutWrappingAlignInTheirRectangle)
{
    CTextStyle style = Style();
    style.wordWrap = 0;
    const auto inkOf = [&style](const QString& text) {
        QImage image(600, 100, QImage::Format_ARGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            CGraphics g(painter, 96, 96);
            g.SetPageUnit(qvplatform::kUnitInch);
            DrawRichTextScaled(&g, style, text, CDRect(0, 0, 6, 0.5), 1.0, false, nullptr, false);
        }
        return InkBounds(image);
    };
    const QRect centred = inkOf(QStringLiteral("{\\rtf1\\qc Title\\par}"));
    ASSERT_FALSE(centred.isEmpty());
    EXPECT_NEAR(centred.center().x(), 300, 20);
    const QRect longer = inkOf(QStringLiteral("{\\rtf1\\qc ") + QString(120, QChar(u'W')) +
                               QStringLiteral("\\par}"));
    ASSERT_FALSE(longer.isEmpty());
    EXPECT_LT(longer.left(), 6);
}
