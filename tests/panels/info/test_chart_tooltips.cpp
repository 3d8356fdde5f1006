// The chart tooltips' drawing: the shadow blur, the balloon's geometry from its styles, its
// sizing and painting, and the comment note's sizing, painting and offering rules.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <cmath>
#include <limits>
#include <vector>

#include "../../ListIterators.h"
#include "../../WidgetTestApp.h"
#include "boxes/CQVBox.h"
#include "core/ProjectFixture.h"
#include "core/TypeCodes.h"
#include "core/XIterator.h"
#include "core/XObj.h"
#include "core/XVariant.h"
#include "entities/XChDrawing.h"
#include "model/XChPosition.h"
#include "model/XChart.h"
#include "panels/info/CCommentTooltip.h"
#include "panels/info/CProfileTooltip.h"
#include "panels/info/CStandardProfileTooltip.h"
#include "panels/info/TooltipShadowBlur.h"
#include "reports/XChProfile.h"
#include "scene/CQVChart.h"
#include "scene/CQVComment.h"
#include "styles/CBoxStyle.h"
#include "styles/CDrawingStyle.h"
#include "styles/CProfileItemStyle.h"
#include "styles/CShadowStyle.h"
#include "styles/CTextStyle.h"
#include "util/ScreenDpi.h"

namespace {

using namespace ywx;

// The naive 7 x 7 average with the square cut at the edges, as the blur must give it.
QImage NaiveTipBlur(const QImage& source)
{
    // The sums read the source and the results go to a copy, so pixels already averaged never feed
    // into later averages.
    QImage out = source.copy();
    for (int y = 0; y < source.height(); ++y) {
        for (int x = 0; x < source.width(); ++x) {
            int r = 0;
            int g = 0;
            int b = 0;
            int n = 0;
            // Clamping both ranges cuts the square at the borders: at x = 0 the columns run from 0
            // to 3, four instead of seven.
            for (int v = std::max(0, y - 3); v <= std::min(source.height() - 1, y + 3); ++v) {
                for (int u = std::max(0, x - 3); u <= std::min(source.width() - 1, x + 3); ++u) {
                    const QRgb p = source.pixel(u, v);
                    r += qRed(p);
                    g += qGreen(p);
                    b += qBlue(p);
                    ++n;
                }
            }
            // Dividing by the number of pixels really visited keeps the edges from darkening. The
            // division truncates, and the blur has to truncate alike for the pictures to be equal.
            out.setPixel(x, y, qRgb(r / n, g / n, b / n));
        }
    }
    return out;
}

// Checks the blur first on two single dots with averages worked out by hand, then on noise against
// NaiveTipBlur, and last on pictures it must refuse.
TEST(ChartTooltipBlur, AveragesSevenBySevenCutAtTheEdges)
{
    QImage dot(20, 20, QImage::Format_RGB32);
    dot.fill(Qt::white);
    // The two black dots are ten pixels apart in both directions, so no 7 x 7 square holds both
    // and each average sees one at most.
    dot.setPixel(10, 10, qRgb(0, 0, 0));
    dot.setPixel(0, 0, qRgb(0, 0, 0));
    ASSERT_TRUE(BlurTooltipShadow(dot));
    // 48 white of 49 in the middle; 15 of 16 in the corner, whose square is cut to 4 x 4.
    EXPECT_EQ(qRed(dot.pixel(10, 10)), 48 * 255 / 49);
    // The square around 13 reaches back to 10 and still holds the dot: 48 * 255 / 49 is 249. One
    // pixel further it starts at 11, and the white stays 255.
    EXPECT_EQ(qRed(dot.pixel(13, 13)), 48 * 255 / 49);
    EXPECT_EQ(qRed(dot.pixel(14, 14)), 255);
    // The corner's square covers 0 to 3 both ways, so one black pixel weighs more: 15 * 255 / 16
    // gives 239.
    EXPECT_EQ(qRed(dot.pixel(0, 0)), 15 * 255 / 16);
    EXPECT_EQ(qAlpha(dot.pixel(0, 0)), 255);

    // Any picture, against the naive sum: the same integer averages.
    QImage noise(37, 23, QImage::Format_ARGB32_Premultiplied);
    // The fixed seed gives the same noise on every run, and the unequal sides would expose a
    // mix-up of width and height.
    QRandomGenerator random(135);
    for (int y = 0; y < noise.height(); ++y) {
        for (int x = 0; x < noise.width(); ++x) {
            noise.setPixel(x, y,
                           qRgb(random.bounded(256), random.bounded(256), random.bounded(256)));
        }
    }
    // The expected picture has to be computed first, because BlurTooltipShadow overwrites its
    // argument.
    const QImage expected = NaiveTipBlur(noise);
    ASSERT_TRUE(BlurTooltipShadow(noise));
    EXPECT_EQ(noise, expected);

    // Only 32-bit pictures are blurred; anything else is left alone.
    QImage grey(8, 8, QImage::Format_Grayscale8);
    grey.fill(7);
    EXPECT_FALSE(BlurTooltipShadow(grey));
    QImage none;
    EXPECT_FALSE(BlurTooltipShadow(none));
}

TEST(ChartTooltipBalloon, FrameWidthsByFrameCode)
{
    // The index is the frame code. Widths do not simply rise with it: codes 9 to 12 give 7, 5, 6
    // and 7, while 13, 14 and the negative code below give none.
    const int expected[] = {0, 0, 1, 2, 3, 4, 4, 5, 6, 7, 5, 6, 7, 0, 0};
    for (int code = 0; code < 15; ++code) {
        EXPECT_EQ(CProfileTooltip::FrameWidthOf(code), expected[code]) << code;
    }
    EXPECT_EQ(CProfileTooltip::FrameWidthOf(-1), 0);
}

TEST(ChartTooltipBalloon, ShadowInsetsByTypeAndDirection)
{
    // The insets are signed like the four deltas of an inward adjustment: left and top are
    // positive, right and bottom negative. Types 5 and 6 take twice the offset on every side and 7
    // and 8 take it once, whereas for types 1, 2 and 4 the direction picks the sides. The drop
    // shadows of types 1 and 2 keep one pixel less than the offset, 9 instead of 10.
    struct SCase {
        int32_t type;
        int32_t direction;
        QMargins insets;
    };
    // 0.1 inch at 96 dpi is 10 pixels (9.6 rounded).
    const SCase cases[] = {
        {5, 0, {20, 20, -20, -20}}, {6, 3, {20, 20, -20, -20}}, {7, 1, {10, 10, -10, -10}},
        {8, 2, {10, 10, -10, -10}}, {4, 0, {10, 0, -10, -10}},  {4, 1, {10, 0, -10, -10}},
        {4, 2, {10, 10, -10, 0}},   {4, 3, {10, 10, -10, 0}},   {1, 0, {0, 0, -9, -9}},
        {1, 1, {9, 0, 0, -9}},      {1, 2, {9, 9, 0, 0}},       {2, 3, {0, 9, -9, 0}},
        {3, 9, {0, 0, 0, 0}},
    };
    for (const SCase& k : cases) {
        CShadowStyle shadow(CShadowStyle::kAllFieldsMask);
        shadow.style = k.type;
        shadow.direction = k.direction;
        shadow.offsetX = 0.1;
        shadow.offsetY = 0.1;
        EXPECT_EQ(CProfileTooltip::ShadowInsets(shadow, 96, 96), k.insets)
            << k.type << "/" << k.direction;
    }
    // A damaged offset gives no room rather than a wrapped one.
    CShadowStyle damaged(CShadowStyle::kAllFieldsMask);
    // Type 7 uses the offset on all sides, so both bad values reach the result: the NaN becomes 0
    // on the left, and the huge one must stay within 4096 at the top.
    damaged.style = 7;
    damaged.offsetX = std::numeric_limits<double>::quiet_NaN();
    damaged.offsetY = 1e300;
    const QMargins insets = CProfileTooltip::ShadowInsets(damaged, 96, 96);
    EXPECT_EQ(insets.left(), 0);
    EXPECT_LE(insets.top(), 4096);
}

TEST(ChartTooltipBalloon, OutlineHasItsPointerOnTheGivenSide)
{
    // QRect's second corner is inclusive, so a right of 119 means an edge at 120. The height is
    // 100, which puts the pointer's middle at y = 60, its base 15 above and below at 45 and 75,
    // and its tip 15 pixels outside the edge.
    const QRect balloon(QPoint(20, 10), QPoint(119, 109));  // edges 20, 10, 120, 110
    EXPECT_EQ(CProfileTooltip::BalloonOutline(balloon, 0),
              QPolygon({{20, 10}, {120, 10}, {120, 110}, {20, 110}, {20, 75}, {5, 60}, {20, 45}}));
    EXPECT_EQ(
        CProfileTooltip::BalloonOutline(balloon, 1),
        QPolygon({{20, 10}, {120, 10}, {120, 45}, {135, 60}, {120, 75}, {120, 110}, {20, 110}}));
    // A balloon lower than the pointer keeps the pointer's base within its edges.
    const QRect low(QPoint(0, 0), QPoint(49, 9));
    // The middle of this 10 pixel high balloon is y = 5, so an unclamped base would run from -10
    // to 20. Points 4 and 6 are the base's lower and upper ends, and they are held to 10 and 0.
    const QPolygon outline = CProfileTooltip::BalloonOutline(low, 0);
    EXPECT_EQ(outline[4], QPoint(0, 10));
    EXPECT_EQ(outline[6], QPoint(0, 0));
}

// A profile line whose style has a first background colour.
class CTipLine final : public CObj, public XChProfileItem {
public:
    // Reference counting goes to CObj, so there is one count whichever base the object is used
    // through.
    int AddRef() override { return CObj::AddRef(); }
    int Release() override { return CObj::Release(); }
    int32_t GetId() override { return 1; }
    // The mask declares which fields are filled in; a reader that follows it takes the first
    // background and nothing else from this style.
    bool GetItemStyle(CProfileItemStyle& style, XChPosition*) override
    {
        style.mask = CProfileItemStyle::kMaskFirstBackground;
        style.firstBackground.kind = CBackgroundValue::kSimpleColor;
        style.firstBackground.color = m_colour;
        return true;
    }
    bool GetPictureShadowStyle(bool, CShadowStyle&, XChPosition*) override { return false; }
    bool GetImageStyle(bool, CQvImageStyle&, XChPosition*) override { return false; }
    bool GetShadowStyle(bool, CShadowStyle&, XChPosition*) override { return false; }
    bool GetTextStyle(bool, CTextStyle&, XChPosition*) override { return false; }
    // A COLORREF keeps red in the lowest byte and blue in the third, so this value is pure green.
    COLORREF m_colour = 0x0000FF00;
};

// A profile with a box style, a shadow style and lines.
class CTipProfile final : public CObj, public XChProfile {
public:
    int AddRef() override { return CObj::AddRef(); }
    int Release() override { return CObj::Release(); }
    // Only the frame style and the line colour are declared valid. The line colour is red in
    // COLORREF order, distinct from the green fill that the tests look for.
    bool GetBoxStyle(CBoxStyle& style, XChPosition*) override
    {
        style.mask = CBoxStyle::kMaskFrameStyle | CBoxStyle::kMaskLineColor;
        style.frameStyle = m_frame;
        style.lineColor = 0x000000FF;
        return true;
    }
    // One offset serves both axes, in inches, and every field is declared valid, so the defaults
    // below mean a shadow of type 0 without any offset.
    bool GetShadowStyle(CShadowStyle& style, XChPosition*) override
    {
        style.mask = CShadowStyle::kAllFieldsMask;
        style.style = m_shadow;
        style.offsetX = m_offset;
        style.offsetY = m_offset;
        style.direction = m_direction;
        style.shadowColor = 0;
        return true;
    }
    void GetItems(XPtr<XIterator>& out) override
    {
        // Each call builds a new list, so a line added between two calls is seen by the next one.
        // Reset puts the list back at its start after the adds.
        XPtr<CStdListIterator> list(new CStdListIterator);
        for (const auto& line : m_lines) {
            list->Add(static_cast<XChProfileItem*>(line.Get()));
        }
        list->Reset();
        out = XPtr<XIterator>(list.Get());
    }
    int32_t m_frame = CBoxStyle::kFrameNone;
    int32_t m_shadow = 0;
    double m_offset = 0;
    int32_t m_direction = 0;
    std::vector<XPtr<CTipLine>> m_lines;
};

// A balloon whose content has a fixed size.
class CFixedBalloon final : public CProfileTooltip {
public:
    // The maximum is ignored on purpose, which leaves the bounding of the size to
    // CProfileTooltip's own Measure.
    void MeasureContent(QSize& out, const QSize*) override { out = m_content; }
    // Paints nothing and keeps the rectangle, so a test can check where the balloon places its
    // content and the fill stays visible there.
    void PaintContent(const QRect& rect) override { m_contentRect = rect; }
    QSize m_content{40, 10};
    QRect m_contentRect;
};

// Makes sure the widget test application exists before each test and supplies white canvases with
// a fixed resolution.
class ChartTooltipProfile : public ::testing::Test {
protected:
    ChartTooltipProfile() { qvtest::EnsureWidgetTestApp(); }
    static QImage Canvas(int w, int h)
    {
        QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
        // 3780 dots per metre times 0.0254 is 96.01 dpi, so offsets in inches come to the same
        // pixels as in the 96 dpi cases above.
        image.setDotsPerMeterX(3780);  // 96 dpi
        image.setDotsPerMeterY(3780);
        image.fill(Qt::white);
        return image;
    }
};

// Follows Measure from bare content, through a profile with frame and shadow, to content larger
// than the maximum.
TEST_F(ChartTooltipProfile, LowContentGetsAVerticalMarginAndTheStylesTheirRoom)
{
    CFixedBalloon balloon;
    QSize size;
    balloon.Measure(size, nullptr);
    // Content 10 high: a margin of 10 above and below makes the 30 the pointer needs.
    EXPECT_EQ(balloon.GetVerticalMargin(), 10);
    // The extra 15 in the width is the pointer's room beside the content.
    EXPECT_EQ(size, QSize(40 + 15, 30));

    XPtr<CTipProfile> profile(new CTipProfile);
    profile->m_frame = CBoxStyle::kFrameDouble;  // 2 pixels
    profile->m_shadow = 5;                       // twice the offset on every side
    profile->m_offset = 0.1;                     // 10 pixels
    balloon.SetProfile(profile.Get());
    balloon.Measure(size, nullptr);
    // Across: content 40, shadow 20 on either side, the 2 pixel frame twice and the pointer's 15,
    // in all 99. Down: the pointer's minimum of 30 with the same shadow and frame, in all 74.
    EXPECT_EQ(size, QSize(40 + 20 + 4 + 20 + 15, 30 + 20 + 4 + 20));
    // The pointer's middle meets the anchor: (74 + 2 + 20 - 16) / 2 above it.
    QPoint offset;
    balloon.GetAnchorOffset(offset, QRect(0, 0, size.width(), size.height()));
    EXPECT_EQ(offset, QPoint(0, -40));

    // A tall content needs no margin; the maximum bounds the answer.
    balloon.m_content = QSize(5000, 300);
    // Content 300 high is well over the 30 the pointer needs, so the vertical margin drops to 0,
    // and both dimensions are then cut to the maximum.
    const QSize maximum(800, 200);
    balloon.Measure(size, &maximum);
    EXPECT_EQ(balloon.GetVerticalMargin(), 0);
    EXPECT_EQ(size, QSize(800, 200));
}

TEST_F(ChartTooltipProfile, PaintsTheBalloonBesideItsPointerInTheFirstLinesColour)
{
    XPtr<CTipProfile> profile(new CTipProfile);
    profile->m_frame = 13;     // no frame width, the frame path still drawn
    profile->m_direction = 9;  // no shadow room either
    CFixedBalloon balloon;
    balloon.SetProfile(profile.Get());
    QSize size;
    // With neither frame nor shadow room the size is 55 x 30, so every position checked below
    // comes from the pointer's 15 pixels and the vertical margin of 10.
    balloon.Measure(size, nullptr);
    QImage canvas = Canvas(size.width(), size.height());
    {
        // The inner block ends the painter before the canvas is read or filled again.
        QPainter painter(&canvas);
        balloon.Paint(painter, QRect(QPoint(0, 0), size));
    }
    EXPECT_TRUE(balloon.IsShown());
    // Without lines the fill is white; the content sits inside the margins.
    EXPECT_EQ(balloon.FillColour(), QColor(Qt::white));
    EXPECT_EQ(balloon.m_contentRect, QRect(15, 10, 40, 11));

    profile->m_lines.emplace_back(new CTipLine);
    // The line was added after SetProfile, so this holds only if the colour is read from the
    // profile when asked for, not stored when the profile is set.
    EXPECT_EQ(balloon.FillColour(), QColor(0, 255, 0));
    balloon.OnHide();
    EXPECT_FALSE(balloon.IsShown());
    // The canvas still carries the first, white balloon; clearing it ensures that the green found
    // below comes from the second painting.
    canvas.fill(Qt::white);
    {
        QPainter painter(&canvas);
        balloon.Paint(painter, QRect(QPoint(0, 0), size));
    }
    // The balloon's inside and the pointer's tip region are green; beside the pointer is not.
    EXPECT_EQ(QColor(canvas.pixel(35, 15)), QColor(0, 255, 0));
    // At x = 8 the point lies left of the balloon, inside the pointer whose tip is at half height,
    // y = 15. The corner at (2, 2) is outside the pointer's slanted edge and stays white.
    EXPECT_EQ(QColor(canvas.pixel(8, 15)), QColor(0, 255, 0));
    EXPECT_EQ(QColor(canvas.pixel(2, 2)), QColor(Qt::white));

    // The pointer on the right: the balloon starts at the left edge.
    balloon.SetArrowSide(CProfileTooltip::kArrowRight);
    canvas.fill(Qt::white);
    {
        QPainter painter(&canvas);
        balloon.Paint(painter, QRect(QPoint(0, 0), size));
    }
    EXPECT_EQ(balloon.m_contentRect, QRect(0, 10, 40, 11));
    EXPECT_EQ(QColor(canvas.pixel(2, 15)), QColor(0, 255, 0));
}

// Uses shadow type 1 with direction 0, whose insets leave room at the right and bottom, and
// samples one pixel in that room, one above the shadow and one inside the balloon.
TEST_F(ChartTooltipProfile, ADropShadowDarkensOnlyBesideTheBalloon)
{
    XPtr<CTipProfile> profile(new CTipProfile);
    profile->m_shadow = 1;
    profile->m_offset = 0.1;
    profile->m_lines.emplace_back(new CTipLine);
    CFixedBalloon balloon;
    balloon.m_content = QSize(120, 60);
    balloon.SetProfile(profile.Get());
    QSize size;
    // The size is 120 + 15 + 9 by 60 + 9, so 144 x 69: content this high needs no margin, and the
    // balloon itself ends at x = 135 and y = 60.
    balloon.Measure(size, nullptr);
    QImage canvas = Canvas(size.width(), size.height());
    {
        QPainter painter(&canvas);
        balloon.Paint(painter, QRect(QPoint(0, 0), size));
    }
    // The balloon keeps 9 pixels free at the right and bottom; the shadow falls there.
    const QColor belowRight(canvas.pixel(size.width() - 7, size.height() - 7));
    // Seven pixels in from the corner is (137, 62), just past the balloon. The exact shade depends
    // on the blur, so the test asks only for something darker than white and, the shadow being
    // black, for equal red and blue.
    EXPECT_LT(belowRight.red(), 255);
    EXPECT_EQ(belowRight.red(), belowRight.blue());
    // Above the balloon nothing falls.
    EXPECT_EQ(QColor(canvas.pixel(size.width() - 7, 1)), QColor(Qt::white));
    // Inside the balloon the fill must cover the shadow, so the shadow has to be drawn first.
    EXPECT_EQ(QColor(canvas.pixel(60, 30)), QColor(0, 255, 0));
}

// A null profile and one without lines count alike as having no items.
TEST(ChartTooltipProfileItems, AStandardTooltipNeedsLines)
{
    EXPECT_FALSE(ProfileHasItems(nullptr));
    XPtr<CTipProfile> profile(new CTipProfile);
    EXPECT_FALSE(ProfileHasItems(profile.Get()));
    profile->m_lines.emplace_back(new CTipLine);
    EXPECT_TRUE(ProfileHasItems(profile.Get()));
    // Without a project and a view nothing is shown either way.
    CStandardProfileTooltip tooltip;
    // The profile does have a line here, so the refusal comes from the missing project and view.
    tooltip.SetProfile(profile.Get());
    EXPECT_FALSE(tooltip.HasContent());
}

TEST(ChartTooltipComment, MarginsAndSizesInWholePixels)
{
    // Two points at 96 dpi: 2.67, rounded to 3.
    EXPECT_EQ(CCommentTooltip::MarginForDpi(96), 3);
    // Two points are 2/72 inch, which at 144 dpi is exactly 4 pixels.
    EXPECT_EQ(CCommentTooltip::MarginForDpi(144), 4);
    EXPECT_EQ(CCommentTooltip::InchesToPixels(1.5, 96), 144);
    // 0.005 inch is 0.48 pixel and rounds down to 0. Negative, NaN and infinite lengths give 0 as
    // well, whereas a finite length that is too large is held to kMaxPixels.
    EXPECT_EQ(CCommentTooltip::InchesToPixels(0.005, 96), 0);
    EXPECT_EQ(CCommentTooltip::InchesToPixels(-2, 96), 0);
    EXPECT_EQ(CCommentTooltip::InchesToPixels(std::numeric_limits<double>::quiet_NaN(), 96), 0);
    EXPECT_EQ(CCommentTooltip::InchesToPixels(std::numeric_limits<double>::infinity(), 96), 0);
    EXPECT_EQ(CCommentTooltip::InchesToPixels(1e12, 96), CCommentTooltip::kMaxPixels);
}

// A comment drawing with a text and state bits, bound to nothing.
class CTipNote final : public qvtest::CFakeEntity<XChDrawing> {
public:
    CTipNote() : CFakeEntity(nullptr, 1, kTypeDrawing) {}
    int32_t GetDrawingType() override { return kDrawingComment; }
    // The text is the same whatever the second argument, and a test may change it between calls.
    bool GetRichText(XVariant& out, int32_t) override
    {
        out.SetString(m_text);
        return true;
    }
    // Describes a comment 2 x 1.5 inches in size, anchored to the position in m_anchor; a null
    // anchor leaves it unattached.
    bool GetDrawingStyle(CDrawingStyle& style) override
    {
        style.drawingKind = kDrawingComment;
        style.anchorKind = CDrawingStyle::kAnchorPosition;
        style.anchor = XPtr<XObj>(m_anchor);
        style.left = 0;
        style.top = 0;
        style.right = 2.0;
        style.bottom = 1.5;
        return true;
    }
    bool GetTextStyle(CTextStyle& style) override
    {
        style.SetFaceName(u"Arial");
        style.logFont.lfHeight = -13;
        // The same alignment value as in the sizing test, where it makes the text start at the
        // body offset. Word wrap is off so that the activation test can see both settings arrive
        // in the tooltip.
        style.align = 0x08;
        style.wordWrap = 0;
        return true;
    }
    QString m_text = QStringLiteral("Check the budget");
    // A plain pointer, because the position already holds the note in m_drawings and a counted one
    // back would form a cycle. The position must outlive the note's use.
    XObj* m_anchor = nullptr;
};

// A position with children and drawings.
class CTipNotePosition final : public CObj, public XChPosition {
public:
    int AddRef() override { return CObj::AddRef(); }
    int Release() override { return CObj::Release(); }
    int32_t GetLinkKind() override { return 2; }
    void GetChildren(XPtr<XIterator>& out) override
    {
        out = qvtest::ListOf<XChPosition>(m_children);
    }
    void GetDrawings(XPtr<XIterator>& out) override
    {
        out = qvtest::ListOf<XChDrawing>(m_drawings);
    }
    std::vector<XPtr<CTipNotePosition>> m_children;
    std::vector<XPtr<XChDrawing>> m_drawings;
};

// A chart model that supplies just the root position, from which the children and their drawings
// are reached. The returned pointer is borrowed, so the model has to be kept while the chart uses
// it.
class CTipNoteModel final : public CObj, public XChart {
public:
    int AddRef() override { return CObj::AddRef(); }
    int Release() override { return CObj::Release(); }
    XChPosition* GetRootPosition() override { return m_root.Get(); }
    XPtr<CTipNotePosition> m_root;
};

// A chart whose layout leaves the boxes where a test puts them.
class CTipNoteChart final : public CQVChart {
public:
    using CQVChart::CQVChart;
    // An empty layout cannot replace the rectangle that the activation test sets on its box.
    void Layout(const CLayoutInfo&) override {}
};

TEST(ChartTooltipComment, OffersOnlyShownPopupCommentsWithText)
{
    // One note and one comment serve all the cases, so each round has to set the state bits, the
    // text and the selection anew.
    qvtest::EnsureWidgetTestApp();
    CQVChart chart;
    XPtr<CTipNote> note(new CTipNote);
    CQVComment comment(note.Get(), &chart);
    struct SCase {
        const char* name;
        uint32_t state;
        const char* text;
        bool selected;
        bool open;
        bool offered;
    };
    // Being selected does not withdraw the offer; being the comment open in the view does. The
    // popup bit is required, and the hidden bit overrides it.
    const SCase cases[] = {
        {"popup", CCommentTooltip::kCommentPopup, "Note", false, false, true},
        {"no popup bit, comments shown", 0, "Note", false, false, false},
        {"hidden", CCommentTooltip::kCommentPopup | CCommentTooltip::kCommentHidden, "Note", false,
         false, false},
        {"empty", CCommentTooltip::kCommentPopup, "", false, false, false},
        {"selected, not open", CCommentTooltip::kCommentPopup, "Note", true, false, true},
        {"open in the view", CCommentTooltip::kCommentPopup, "Note", true, true, false},
    };
    for (const SCase& k : cases) {
        SCOPED_TRACE(k.name);
        // Both bits are cleared before the case's own are set, since setting alone would carry a
        // hidden bit into the next case.
        note->SetStateBits(CCommentTooltip::kCommentPopup | CCommentTooltip::kCommentHidden, false);
        note->SetStateBits(k.state, true);
        note->m_text = QString::fromUtf8(k.text);
        comment.SetSelected(k.selected);
        EXPECT_EQ(CQVBaseTooltip::IsCommentOffered(comment, nullptr, k.open ? &comment : nullptr),
                  k.offered);
    }
}

TEST(ChartTooltipComment, SizedFromTheNoteAndPaintedAsACardWithAPointer)
{
    qvtest::EnsureWidgetTestApp();
    CCommentTooltip tooltip;
    // 2 x 1 inch at 96 dpi, bottom-aligned text a quarter inch down.
    tooltip.SetNote(QString(), CDRect(0, 0, 2, 1), 0.25, 0x08, false, 96, 96);
    EXPECT_EQ(tooltip.GetMargin(), 3);
    // The width is 2 inches or 192 pixels, 10 for the pointer and a 3 pixel margin on either side,
    // 208 in all. The height has no pointer part: 96 + 6 is 102.
    EXPECT_EQ(tooltip.GetSize(), QSize(192 + 10 + 6, 96 + 6));
    // A quarter inch at 96 dpi is 24 pixels. Alignment 0x10 alone ignores this offset, while 0x18
    // contains the 0x08 bit and uses it again.
    EXPECT_EQ(tooltip.GetTextTop(), 24);
    EXPECT_FALSE(tooltip.GetWordWrap());
    tooltip.SetNote(QString(), CDRect(0, 0, 2, 1), 0.25, 0x10, true, 96, 96);
    EXPECT_EQ(tooltip.GetTextTop(), 0);
    tooltip.SetNote(QString(), CDRect(0, 0, 2, 1), 0.25, 0x18, true, 96, 96);
    EXPECT_EQ(tooltip.GetTextTop(), 24);
    QSize size;
    const QSize maximum(100, 50);
    tooltip.Measure(size, &maximum);
    EXPECT_EQ(size, QSize(100, 50));

    // A chart size beyond any screen is held to the maximum pixel size.
    tooltip.SetNote(QString(), CDRect(0, 0, 1e9, std::numeric_limits<double>::quiet_NaN()), 0, 0,
                    true, 96, 96);
    // The limit applies to the whole width, with pointer and margins included rather than added on
    // top. The NaN height counts as 0 and leaves the two margins of 3.
    EXPECT_EQ(tooltip.GetSize(), QSize(CCommentTooltip::kMaxPixels, 6));

    tooltip.SetNote(QString(), CDRect(0, 0, 1, 0.5), 0, 0, true, 96, 96);
    tooltip.Measure(size, nullptr);
    // The card measures 112 x 54, and the four extra pixels each way leave room for the shadow
    // that falls 2 pixels beyond it.
    QImage canvas(size.width() + 4, size.height() + 4, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::white);
    {
        QPainter painter(&canvas);
        tooltip.Paint(painter, QRect(QPoint(0, 0), size));
    }
    EXPECT_TRUE(tooltip.IsShown());
    // Light yellow body with a black outline from x = 10, its shadow 2 pixels down and right.
    EXPECT_EQ(QColor(canvas.pixel(30, 20)), QColor(0xFF, 0xFF, 0xE0));
    EXPECT_EQ(QColor(canvas.pixel(10, 20)), QColor(Qt::black));
    EXPECT_EQ(QColor(canvas.pixel(size.width() + 1, size.height() + 1)), QColor(Qt::black));
    // The shadow starts 2 pixels right of the body's left edge at 10, so below the card x = 11 is
    // still untouched.
    EXPECT_EQ(QColor(canvas.pixel(11, size.height() + 1)), QColor(Qt::white));
    // The pointer: its line across the corner and the solid triangle at its foot.
    EXPECT_EQ(QColor(canvas.pixel(5, 5)), QColor(Qt::black));
    EXPECT_EQ(QColor(canvas.pixel(0, 9)), QColor(Qt::black));
    // This corner lies on the outer side of the pointer's line, where nothing is painted.
    EXPECT_EQ(QColor(canvas.pixel(2, 2)), QColor(Qt::white));
}

// Runs the whole path from a model through a rebuilt chart to the tooltip, which must find the
// comment from the box it is given.
TEST(ChartTooltipComment, ActivationReadsTheBoxsFirstComment)
{
    qvtest::EnsureWidgetTestApp();
    XPtr<CTipNoteModel> model(new CTipNoteModel);
    model->m_root = XPtr<CTipNotePosition>(new CTipNotePosition);
    model->m_root->m_children.emplace_back(new CTipNotePosition);
    CTipNotePosition* noted = model->m_root->m_children.back().Get();
    XPtr<CTipNote> note(new CTipNote);
    // The link is needed in both directions: the note's style names the position as its anchor,
    // and the position lists the note among its drawings.
    note->m_anchor = noted;
    noted->m_drawings.emplace_back(note.Get());
    CTipNoteChart chart(model.Get());
    // The boxes are looked up after Rebuild, which makes them from the model's positions.
    chart.Rebuild();
    auto* box = dynamic_cast<CQVBox*>(chart.FindBoxByPosition(noted, 7));
    auto* root = dynamic_cast<CQVBox*>(chart.FindBoxByPosition(model->m_root.Get(), 7));
    ASSERT_NE(box, nullptr);
    ASSERT_NE(root, nullptr);
    // The box gets its rectangle before the comment's Recalc, so the anchored note is worked out
    // from the final place.
    box->SetRect(1, 1, 3, 2);
    auto* comment = new CQVComment(note.Get(), &chart);
    chart.GetChartFreeObjects().AddTail(comment);
    comment->Recalc();

    CCommentTooltip tooltip;
    tooltip.SetChart(&chart);
    // A box without a comment has nothing to show.
    tooltip.SetElement(root);
    EXPECT_FALSE(tooltip.Activate(nullptr));
    tooltip.SetElement(box);
    EXPECT_EQ(tooltip.GetPosition(), noted);
    ASSERT_TRUE(tooltip.Activate(nullptr));
    EXPECT_EQ(tooltip.GetText(), QStringLiteral("Check the budget"));
    EXPECT_FALSE(tooltip.GetWordWrap());
    // Activation uses the real screen resolution, so the expected sizes are computed with the same
    // dpi and helper functions instead of being fixed in pixels.
    const SScreenDpi dpi = GetScreenDpi();
    const int margin = CCommentTooltip::MarginForDpi(dpi.x);
    const CDRect& body = comment->GetBodyRect();
    EXPECT_EQ(tooltip.GetSize(),
              QSize(CCommentTooltip::InchesToPixels(body.Width(), dpi.x) + 10 + 2 * margin,
                    CCommentTooltip::InchesToPixels(body.Height(), dpi.y) + 2 * margin));
    EXPECT_EQ(tooltip.GetTextTop(),
              CCommentTooltip::InchesToPixels(comment->GetBodyOffset(), dpi.y));
    // Once painted it is shown and refuses another activation until hidden.
    QImage canvas(tooltip.GetSize(), QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::white);
    {
        QPainter painter(&canvas);
        tooltip.Paint(painter, canvas.rect());
    }
    // Paint marked the tooltip as shown, and OnHide clears that mark, so the same element can be
    // activated again without another SetElement.
    EXPECT_FALSE(tooltip.Activate(nullptr));
    tooltip.OnHide();
    EXPECT_TRUE(tooltip.Activate(nullptr));
}

}  // namespace
