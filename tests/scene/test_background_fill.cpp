#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <functional>

#include "FakePicture.h"
#include "RecordingPaintDevice.h"
#include "platform/graphics/CGraphics.h"
#include "scene/BackgroundFill.h"
#include "scene/ChartDrawContext.h"
#include "styles/CBackgroundValue.h"
#include "styles/CPictureStyle.h"
#include "styles/IPUPicture.h"
#include "util/IQvImage.h"

using namespace ywx;
using qvtest::CFakePicture;
using qvtest::EPrimitive;

namespace {

// A COLORREF keeps red in its lowest byte and blue in its third, the reverse of a QRgb, so
// 0x0000FF is red here.
constexpr COLORREF kRed = 0x0000FF;
constexpr COLORREF kBlue = 0xFF0000;

CBackgroundValue Gradient(int style, int variant)
{
    CBackgroundValue b;
    b.kind = CBackgroundValue::kGradient;
    b.color = kRed;
    b.gradColor2 = kBlue;
    b.gradStyle = style;
    b.gradVar = static_cast<uint8_t>(variant);
    return b;
}

// Fills a white 100 x 40 pixel image in pixel units.
QImage FillImage(const CBackgroundValue& b, ChartDrawContext* context = nullptr)
{
    // Both end colours differ from the white ground by 255 in at least one channel, so a pixel the
    // fill missed cannot pass for either.
    QImage image(100, 40, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    qvplatform::CGraphics g(painter);
    const CDRect rect(0, 0, 100, 40);
    FillBackground(g, b, rect, rect, context);
    return image;
}

// Compares channel by channel and ignores alpha. The tolerance absorbs the distance from a pixel's
// centre to the gradient's end: with two parts over 40 rows the colour moves about 13 per row, so
// the first row is already some 6 off the pure colour.
bool Near(QRgb pixel, QColor expected, int tolerance = 20)
{
    const QColor c = QColor::fromRgba(pixel);
    return std::abs(c.red() - expected.red()) <= tolerance &&
           std::abs(c.green() - expected.green()) <= tolerance &&
           std::abs(c.blue() - expected.blue()) <= tolerance;
}

std::vector<qvtest::SRecordedPrimitive> Record(const std::function<void(qvplatform::CGraphics&)>& f)
{
    qvtest::CRecordingPaintDevice device(800, 800, 100);
    {
        // The inner scope destroys the graphics and then the painter, which ends painting before
        // the primitives are read and before the device goes away.
        QPainter painter(&device);
        qvplatform::CGraphics g(painter);
        f(g);
    }
    return device.Primitives();
}

// An image that records what a fill hands it.
class CRecordingImage final : public IQvImage {
public:
    int32_t GetSourceKind() override { return kImageEmbedded; }
    // The test owns the image on its stack, so releasing it must not delete it.
    void Release() override {}
    bool FillRectF(QPainter&, const QRectF& rect, bool angled, const QTransform* transform,
                   double angle) override
    {
        filled = rect;
        styled = angled;
        hadTransform = transform != nullptr;
        // The parameter hides the member of the same name, hence this->. The matrix is copied
        // because the pointer need not outlive the call.
        if (transform != nullptr) this->transform = *transform;
        reduction = angle;
        return true;
    }
    bool DrawOnGraphics(QPainter&, const CImgDrawRequest& request) override
    {
        drawn = request.rectF;
        flags = request.flags;
        transparency = request.transparency;
        margin = request.marginRight;
        // -1 marks a request that came without a style; the width is copied out for the same
        // reason as the matrix above.
        targetWidth = request.style != nullptr ? request.style->targetSize.first : -1;
        return true;
    }

    QRectF filled, drawn;
    bool styled = false, hadTransform = false;
    QTransform transform;
    double reduction = -1, targetWidth = 0;
    uint32_t flags = 0;
    float transparency = -1;
    int margin = 0;
};

}  // namespace

// Style and variant together decide the colours. With styles 0 and 256 variant 1 swaps them and
// variant 2 makes two parts; with 512 variant 1 makes two parts, and with 768 variant 2 swaps.
// Style 1024 does neither at variant 3.
TEST(BackgroundFill, GradientColoursSwapAndTwoPartByStyle)
{
    struct SCase {
        int style, variant;
        bool swapped, twoPart;
    };
    const SCase cases[] = {
        {0, 0, false, false},    {0, 1, true, false},     {256, 2, false, true},
        {256, 3, true, true},    {512, 1, false, true},   {768, 2, true, false},
        {768, 3, true, true},    {1280, 0, false, false}, {1280, 2, true, false},
        {1024, 3, false, false},
    };
    for (const SCase& c : cases) {
        QColor first, second;
        // Starts as true so that the rows expecting false fail unless GradientColours really
        // writes it.
        bool twoPart = true;
        GradientColours(Gradient(c.style, c.variant), first, second, twoPart);
        // The value's first colour is red, so a blue first colour means the pair was swapped.
        EXPECT_EQ(first == QColor(0, 0, 255), c.swapped) << c.style << " " << c.variant;
        EXPECT_EQ(twoPart, c.twoPart) << c.style << " " << c.variant;
    }
}

TEST(BackgroundFill, GradientPixels)
{
    const QColor red(255, 0, 0), blue(0, 0, 255);
    struct SProbe {
        int x, y;
        QColor colour;
    };
    struct SCase {
        int style, variant;
        std::vector<SProbe> probes;
    };
    // Probes sit at the ends of each gradient, and at its middle where it turns. For 256/3 the
    // colours are swapped and in two parts, so it runs blue at x 0, red at 50 and blue again at
    // 99. For 1024 the variant moves the starting corner instead: red is top left with 0 and top
    // right with 2.
    const SCase cases[] = {
        {256, 0, {{0, 20, red}, {99, 20, blue}}},
        {256, 1, {{0, 20, blue}, {99, 20, red}}},
        {256, 3, {{0, 20, blue}, {50, 20, red}, {99, 20, blue}}},
        {0, 0, {{50, 0, red}, {50, 39, blue}}},
        {0, 2, {{50, 0, red}, {50, 19, blue}, {50, 39, red}}},
        {1024, 2, {{99, 0, red}, {0, 39, blue}}},
        {1024, 0, {{0, 0, red}, {99, 39, blue}}},
        {1280, 0, {{50, 20, red}, {0, 0, blue}, {99, 39, blue}}},
        {512, 0, {{0, 0, red}, {99, 39, blue}}},
        {512, 1, {{0, 0, red}, {99, 39, red}}},
        {768, 0, {{99, 0, red}, {0, 39, blue}}},
    };
    for (const SCase& c : cases) {
        const QImage image = FillImage(Gradient(c.style, c.variant));
        for (const SProbe& p : c.probes) {
            EXPECT_TRUE(Near(image.pixel(p.x, p.y), p.colour))
                << c.style << "/" << c.variant << " at " << p.x << "," << p.y << ": "
                << QColor(image.pixel(p.x, p.y)).name().toStdString();
        }
    }
}

// Covers a default value, a kind and a gradient style that have no fill, and a texture whose
// picture pointer is null. With no context there is no page to cover either, so nothing may reach
// the device.
TEST(BackgroundFill, OtherKindsAndStylesPaintNothing)
{
    CBackgroundValue none;
    CBackgroundValue five;
    five.kind = 5;
    const CBackgroundValue oddStyle = Gradient(0x1600, 0);
    CBackgroundValue noPicture;
    noPicture.kind = CBackgroundValue::kTexture;
    for (const CBackgroundValue* b :
         std::vector<const CBackgroundValue*>{&none, &five, &oddStyle, &noPicture}) {
        const auto p = Record([&](auto& g) {
            FillBackground(g, *b, CDRect(0, 0, 10, 10), CDRect(0, 0, 10, 10), nullptr);
        });
        EXPECT_TRUE(p.empty()) << b->kind;
    }
}

TEST(BackgroundFill, SolidDimmingAndTwoPartTarget)
{
    CBackgroundValue solid;
    solid.kind = CBackgroundValue::kSimpleColor;
    solid.color = kRed;
    ChartDrawContext context;
    context.dimmed = true;
    auto p = Record([&](auto& g) {
        FillBackground(g, solid, CDRect(0, 0, 10, 10), CDRect(0, 0, 10, 10), &context);
        // The lambda holds the context by reference, so this changes the second fill alone. On
        // screen a dimmed red keeps its hue at alpha 32; off screen it becomes an opaque light
        // grey.
        context.offScreen = true;
        FillBackground(g, solid, CDRect(0, 0, 10, 10), CDRect(0, 0, 10, 10), &context);
    });
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0].brushColor, QColor(255, 0, 0, 32));
    EXPECT_EQ(p[1].brushColor.rgba(), 0xFFD3D3D3u);

    // Only the right half's brush meets a target on the right half.
    p = Record([&](auto& g) {
        // The gradient spans x 0 to 100 and its two parts meet at 50, so a target starting at 60
        // misses the left part. The one primitive left is bounded by the target, not by the half.
        FillBackground(g, Gradient(256, 2), CDRect(0, 0, 100, 40), CDRect(60, 0, 100, 40), nullptr);
    });
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].bounds, QRectF(60, 0, 40, 40));
    EXPECT_EQ(p[0].brushStyle, Qt::LinearGradientPattern);
}

TEST(BackgroundFill, PicturesGetWhatThePlacementAsks)
{
    CRecordingImage image;
    CBackgroundValue texture;
    texture.kind = CBackgroundValue::kTexture;
    texture.picture = ywx::XPtr<XObj>(new CFakePicture(&image));
    ChartDrawContext context;
    context.dimmed = true;
    Record([&](auto& g) {
        // With inches as the page unit, the rectangle is 2 by 2 inches with its corner at (1, 2),
        // and that corner is also the offset expected in the texture's transform.
        g.SetPageUnit(qvplatform::kUnitInch);
        FillBackground(g, texture, CDRect(1, 2, 3, 4), CDRect(1, 2, 3, 4), &context);
    });
    EXPECT_EQ(image.filled, QRectF(1, 2, 2, 2));
    EXPECT_TRUE(image.styled);
    ASSERT_TRUE(image.hadTransform);
    EXPECT_DOUBLE_EQ(image.transform.m11(), 1.0 / 100);
    EXPECT_DOUBLE_EQ(image.transform.dx(), 1);
    EXPECT_DOUBLE_EQ(image.transform.dy(), 2);
    // Dimming reaches a texture through this last argument, not through a brush colour.
    EXPECT_DOUBLE_EQ(image.reduction, 0.5);

    CBackgroundValue fitted = texture;
    fitted.kind = CBackgroundValue::kPicture;
    // The four numbers in rect all differ, so a margin taken from the wrong one would show; the 3
    // expected below equals the third.
    fitted.rectFlags = 1;
    fitted.rect = {1, 2, 3, 4};
    Record([&](auto& g) {
        g.SetPageUnit(qvplatform::kUnitInch);
        FillBackground(g, fitted, CDRect(1, 2, 3, 4), CDRect(1, 2, 3, 4), nullptr);
    });
    // The drawn rectangle is 1/144 inch wider than the 2 inches asked for, while the style's
    // target size stays exactly 2.
    EXPECT_NEAR(image.drawn.width(), 2 + 1.0 / 144, 1e-12);
    EXPECT_EQ(image.flags, 0x11u);
    EXPECT_EQ(image.margin, 3);
    EXPECT_FLOAT_EQ(image.transparency, 0);
    EXPECT_DOUBLE_EQ(image.targetWidth, 2);

    // Without an image the page background is still covered, white.
    CBackgroundValue missing = texture;
    // Here the picture object exists but yields no image, unlike the null pointer tested earlier.
    missing.picture = ywx::XPtr<XObj>(new CFakePicture(nullptr));
    ChartDrawContext page;
    page.drawingPage = true;
    const auto p = Record([&](auto& g) {
        FillBackground(g, missing, CDRect(0, 0, 10, 10), CDRect(0, 0, 5, 5), &page);
        FillBackground(g, missing, CDRect(0, 0, 10, 10), CDRect(0, 0, 5, 5), nullptr);
    });
    // Two fills, one primitive: the call with the drawingPage context paints white and the one
    // without a context paints nothing. The 10 by 10 area is larger than the 5 by 5 target, so the
    // fill has to be clipped.
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].brushColor, QColor(Qt::white));
    EXPECT_TRUE(p[0].clipped);
}
