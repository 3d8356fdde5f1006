/*
 * Tests how styled text is formatted, drawn and measured. Drawing is checked in two ways: by the
 * bounds of dark pixels in an image, and by a recording device that lists each painted text with
 * its colour and position. Measuring is checked against font metrics, against other measuring
 * functions, and against its own earlier answers, since sizes and word widths are remembered per
 * font and format. The tests of that memory run through hundreds of font sizes so that remembered
 * entries are displaced. Nearly all of them depend on the Liberation Sans face for their
 * proportions.
 */
#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <vector>

#include "RecordingPaintDevice.h"
#include "platform/graphics/CGraphics.h"
#include "platform/text/TestGuiApp.h"
#include "scene/ChartDrawContext.h"
#include "scene/TextDrawing.h"
#include "styles/CShadowStyle.h"
#include "styles/CTextStyle.h"

using namespace ywx;
using qvplatform::CGraphics;
using qvtest::CRecordingPaintDevice;
using qvtest::EPrimitive;

namespace {

// A COLORREF holds red in its lowest byte and blue in its third, the reverse of the usual RRGGBB
// notation.
constexpr COLORREF kRed = 0x0000FF;
constexpr COLORREF kBlue = 0xFF0000;

class TextDrawingTest : public ::testing::Test {
protected:
    // Qt needs a GUI application object before fonts can be used, so each test makes sure that one
    // exists.
    void SetUp() override { qvtest::EnsureGuiApp(); }

    // Builds a style with every field set, starting from a zeroed font record so that italic and
    // underline are off. The point size is stored as a negative height, which in a LOGFONT means
    // the height of the characters and not of the line.
    static CTextStyle Style(const char16_t* face, int points, uint8_t align = 0, bool wrap = false)
    {
        CTextStyle s(CTextStyle::kAllFieldsMask);
        s.logFont = LOGFONTW{};
        s.SetFaceName(face);
        s.logFont.lfHeight = -points;
        s.logFont.lfWeight = 400;
        s.align = align;
        s.wordWrap = wrap ? 1 : 0;
        s.color = 0;
        return s;
    }

    // Dark pixels' bounds in an image.
    static QRect InkBounds(const QImage& image)
    {
        // A null rectangle united with a pixel is that pixel, so the bounds grow from the first
        // dark pixel found. An image without ink returns an empty rectangle, which callers check
        // before they use its edges.
        QRect r;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // The cut at middle grey leaves out the pale pixels that smoothing puts around a
                // glyph.
                if (qGray(image.pixel(x, y)) < 128) {
                    r = r.united(QRect(x, y, 1, 1));
                }
            }
        }
        return r;
    }

    // Keeps the painting order, which the shadow tests rely on to tell the copies from the text on
    // top of them.
    static std::vector<qvtest::SRecordedPrimitive> Texts(const CRecordingPaintDevice& d)
    {
        std::vector<qvtest::SRecordedPrimitive> out;
        for (const auto& p : d.Primitives()) {
            if (p.kind == EPrimitive::Text) out.push_back(p);
        }
        return out;
    }
};

}  // namespace

TEST_F(TextDrawingTest, StringFormatFromTheAlignmentByte)
{
    struct Case {
        uint8_t align;
        int h;
        int v;
    };
    // The byte holds both directions. 0x18 centres vertically, and 0x08 alone puts the text at the
    // far edge. Added to that, 0x06 centres horizontally and 0x02 moves the text to the far side:
    // 0x1E is 0x18 + 0x06, and 0x1A is 0x18 + 0x02.
    const Case cases[] = {{0x1E, kPlaceCenter, kPlaceCenter},
                          {0x1A, kPlaceFar, kPlaceCenter},
                          {0x18, kPlaceNear, kPlaceCenter},
                          {0x00, kPlaceNear, kPlaceNear},
                          {0x08, kPlaceNear, kPlaceFar}};
    for (const Case& c : cases) {
        const STextFormat f =
            MakeTextStringFormat(Style(u"Liberation Sans", 10, c.align), nullptr, true, -1, false);
        EXPECT_EQ(f.align, c.h) << int(c.align);
        EXPECT_EQ(f.lineAlign, c.v) << int(c.align);
    }
    // Trailing spaces are counted for near-aligned text that doesn't wrap. Far alignment or
    // wrapping, tried one at a time below, turns the counting off.
    EXPECT_TRUE(
        MakeTextStringFormat(Style(u"A", 10, 0), nullptr, true, -1, false).measureTrailingSpaces);
    EXPECT_FALSE(MakeTextStringFormat(Style(u"A", 10, 0x02), nullptr, true, -1, false)
                     .measureTrailingSpaces);
    EXPECT_FALSE(MakeTextStringFormat(Style(u"A", 10, 0, true), nullptr, true, -1, false)
                     .measureTrailingSpaces);

    // The alignment byte asks for vertical centring, as in the table above, but the placement
    // passed as 2 wins over it and gives far. The -1 used elsewhere leaves the choice to the byte.
    const STextFormat given = MakeTextStringFormat(Style(u"A", 10, 0x18), nullptr, false, 2, true);
    EXPECT_EQ(given.lineAlign, kPlaceFar);
    EXPECT_TRUE(given.noWrap);
    EXPECT_EQ(given.trimming, kTrimEllipsis);
    ChartDrawContext offScreen;
    offScreen.offScreen = true;
    // This style doesn't wrap either, yet off screen the format is not marked as unwrapped.
    EXPECT_FALSE(MakeTextStringFormat(Style(u"A", 10), &offScreen, false, -1, false).noWrap);
}

TEST_F(TextDrawingTest, FontStyleFallsBackToWhatTheFaceOffers)
{
    // This face comes in bold and italic, so all three requests are kept.
    LOGFONTW lf = Style(u"Liberation Sans", 10).logFont;
    lf.lfWeight = 700;
    lf.lfItalic = 1;
    lf.lfUnderline = 1;
    EXPECT_EQ(FontStyleFromLogFont(lf), kFontBold | kFontItalic | kFontUnderline);
    // This face has a regular cut and nothing else, so both the weight of 800 and the italic are
    // dropped.
    LOGFONTW regularOnly = Style(u"DejaVu Math TeX Gyre", 10).logFont;
    regularOnly.lfWeight = 800;
    regularOnly.lfItalic = 1;
    EXPECT_EQ(FontStyleFromLogFont(regularOnly), kFontRegular);
    // With a face that isn't installed there is nothing to check the request against, and the
    // italic stays.
    LOGFONTW unknown = Style(u"No Such Face Here", 10).logFont;
    unknown.lfItalic = 1;
    EXPECT_EQ(FontStyleFromLogFont(unknown), kFontItalic);
}

TEST_F(TextDrawingTest, TextLandsWhereItsAlignmentPutsIt)
{
    struct Case {
        uint8_t align;
        bool left, right, top, bottom;  // which edges the ink must be near
    };
    // At 100 dots per inch the text area runs from pixel 50 to pixel 250 both ways. The flags say
    // which of its edges the ink must be close to; centred text is close to none.
    const Case cases[] = {{0x00, true, false, true, false},
                          {0x1E, false, false, false, false},
                          {0x0A, false, true, false, true}};
    for (const Case& c : cases) {
        QImage image(300, 300, QImage::Format_ARGB32);
        image.fill(Qt::white);
        {
            // The painter lives in a block of its own so that it has finished with the image
            // before the pixels are read.
            QPainter painter(&image);
            CGraphics g(painter, 100, 100);
            g.SetPageUnit(qvplatform::kUnitInch);
            DrawStyledText(g, nullptr, u"Mm", QRectF(0.5, 0.5, 2, 2),
                           Style(u"Liberation Sans", 12, c.align), nullptr, false, -1, false);
        }
        const QRect ink = InkBounds(image);
        ASSERT_FALSE(ink.isEmpty()) << int(c.align);
        EXPECT_TRUE(ink.left() >= 50 && ink.right() <= 250 && ink.top() >= 50 &&
                    ink.bottom() <= 252)
            << int(c.align);
        // Each edge is compared with its flag, so ink at an edge where it doesn't belong fails as
        // well. The vertical limits are wider, 10 pixels against 6, because a line is taller than
        // the ink in it.
        EXPECT_EQ(ink.left() < 56, c.left) << int(c.align);
        EXPECT_EQ(ink.right() > 244, c.right) << int(c.align);
        EXPECT_EQ(ink.top() < 60, c.top) << int(c.align);
        EXPECT_EQ(ink.bottom() > 240, c.bottom) << int(c.align);
        if (c.align == 0x1E) {
            // The middle of 50 to 250 is 150. The tolerance is larger vertically because the line
            // is centred as a whole, with its room for descenders that "Mm" doesn't have.
            EXPECT_NEAR(ink.center().x(), 150, 3);
            EXPECT_NEAR(ink.center().y(), 150, 6);
        }
    }
}

TEST_F(TextDrawingTest, ShadowCopiesFollowTheKind)
{
    CShadowStyle shadow(CShadowStyle::kAllFieldsMask);
    shadow.offsetX = 0.02;
    shadow.offsetY = 0.02;
    shadow.shadowColor = kRed;
    shadow.hiliteColor = kBlue;
    const CTextStyle style = Style(u"Liberation Sans", 10);

    // Draws one letter with the given kind of shadow and returns the texts in painting order. The
    // shadow copies come first and the letter itself last, so that it covers them. The painter is
    // ended before the recording is read.
    auto draw = [&](int kind) {
        shadow.style = kind;
        auto device = std::make_unique<CRecordingPaintDevice>(400, 400, 96);
        QPainter painter(device.get());
        CGraphics g(painter);
        g.SetPageUnit(qvplatform::kUnitInch);
        DrawStyledText(g, nullptr, u"A", QRectF(1, 1, 1, 1), style, &shadow, false, -1, false);
        painter.end();
        return Texts(*device);
    };

    // One copy in the shadow colour, then the letter. The copy is off by the whole offset: 0.02 in
    // * 96 = 1.92 pixels.
    auto drop = draw(CShadowStyle::kShadowDrop);
    ASSERT_EQ(drop.size(), 2u);
    EXPECT_EQ(drop[0].penColor, QColor(255, 0, 0));
    EXPECT_EQ(drop[1].penColor, QColor(0, 0, 0));
    EXPECT_NEAR(drop[0].points[0].x() - drop[1].points[0].x(), 0.02 * 96, 0.02);

    // 0.02 in at 96 dpi is 1.92 pixels: two steps of 0.02 / 1.92 in.
    auto trail = draw(CShadowStyle::kShadowCont);
    ASSERT_EQ(trail.size(), 3u);
    // This comes to exactly one pixel: 1.92 is rounded up to two copies, set 1 and 2 pixels away
    // from the letter. The nearer copy is painted first.
    const double step = 0.02 / 1.92 * 96;
    EXPECT_NEAR(trail[0].points[0].x() - trail[2].points[0].x(), step, 0.02);
    EXPECT_NEAR(trail[1].points[0].y() - trail[2].points[0].y(), 2 * step, 0.02);
    EXPECT_EQ(trail[0].penColor, QColor(255, 0, 0));

    // Four copies and then the letter at index 4. The copies start with the shadow colour to the
    // right and go on at index 2 with the highlight colour to the left. The sunken kind below
    // swaps the two colours.
    auto raised = draw(CShadowStyle::kShadowRaised);
    ASSERT_EQ(raised.size(), 5u);
    EXPECT_EQ(raised[0].penColor, QColor(255, 0, 0));
    EXPECT_GT(raised[0].points[0].x(), raised[4].points[0].x());
    EXPECT_EQ(raised[2].penColor, QColor(0, 0, 255));
    EXPECT_LT(raised[2].points[0].x(), raised[4].points[0].x());
    auto sunken = draw(CShadowStyle::kShadowSunken);
    ASSERT_EQ(sunken.size(), 5u);
    EXPECT_EQ(sunken[0].penColor, QColor(0, 0, 255));
    EXPECT_EQ(sunken[2].penColor, QColor(255, 0, 0));

    // This kind paints two copies, and the first takes the highlight colour.
    auto other = draw(CShadowStyle::kShadowDiff);
    ASSERT_EQ(other.size(), 3u);
    EXPECT_EQ(other[0].penColor, QColor(0, 0, 255));
}

TEST_F(TextDrawingTest, HostileShadowOffsetsStayBounded)
{
    CShadowStyle shadow(CShadowStyle::kAllFieldsMask);
    shadow.style = CShadowStyle::kShadowCont;
    const CTextStyle style = Style(u"Liberation Sans", 10);
    // A trail takes about one copy per pixel of offset, so 1e9 inches would mean billions of them,
    // and infinity or NaN gives no usable count. The limit of 257 leaves room for 256 copies and
    // the text, which must be painted whatever the offset is.
    for (double offset :
         {1e9, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
        shadow.offsetX = offset;
        CRecordingPaintDevice device(100, 100, 96);
        QPainter painter(&device);
        CGraphics g(painter);
        g.SetPageUnit(qvplatform::kUnitInch);
        DrawStyledText(g, nullptr, u"A", QRectF(0, 0, 1, 1), style, &shadow, false, -1, false);
        painter.end();
        EXPECT_LE(Texts(device).size(), 257u) << offset;
        EXPECT_GE(Texts(device).size(), 1u) << offset;
    }
}

TEST_F(TextDrawingTest, DimmedColoursAndHighlight)
{
    CTextStyle style = Style(u"Liberation Sans", 10);
    style.color = kRed;
    ChartDrawContext printing;
    printing.InitFromScale(1.0, nullptr);
    printing.dimmed = true;
    printing.offScreen = true;
    ChartDrawContext onScreen;
    onScreen.dimmed = true;
    // A range that isn't empty is highlighted and an empty one isn't. Each context gets one of the
    // two, so a single loop covers both outcomes.
    const STextRange range{1, 2};
    const STextRange empty{0, 0};
    for (const ChartDrawContext* c : {&printing, &onScreen}) {
        CRecordingPaintDevice device(200, 200, 96);
        QPainter painter(&device);
        CGraphics g(painter);
        DrawStyledText(g, c, u"abcd", QRectF(0, 0, 150, 50), style, nullptr, true, -1, false,
                       c == &printing ? &range : &empty);
        painter.end();
        const auto texts = Texts(device);
        ASSERT_EQ(texts.size(), 1u);
        if (c == &printing) {
            // Dimming off screen replaces the red with an opaque grey. The highlight is a
            // translucent green rectangle painted after the text, which makes it the last
            // primitive.
            EXPECT_EQ(texts[0].penColor, QColor(170, 170, 170));
            ASSERT_EQ(device.Primitives().back().kind, EPrimitive::Rect);
            EXPECT_EQ(device.Primitives().back().brushColor, QColor(0, 255, 0, 80));
        } else {
            // On screen the text keeps its own red and is dimmed by a low alpha of 32. With an
            // empty range nothing follows the text.
            EXPECT_EQ(texts[0].penColor, QColor(255, 0, 0, 32));
            EXPECT_EQ(device.Primitives().back().kind, EPrimitive::Text);
        }
    }
}

TEST_F(TextDrawingTest, MeasuringRules)
{
    const CTextStyle style = Style(u"Liberation Sans", 12);
    QImage screen(1, 1, QImage::Format_ARGB32);
    // 3780 dots per metre * 0.0254 is about 96 dots per inch, which makes 12 points 16 pixels. One
    // pixel of image is enough, since just its resolution matters here.
    screen.setDotsPerMeterX(3780);  // 96 dpi
    screen.setDotsPerMeterY(3780);
    const QFont font = MakeStyleFont(style, 16);  // 12 pt at 96 dpi
    const QFontMetricsF metrics(font, TextLayoutDevice());

    STextFormat trailing;
    trailing.measureTrailingSpaces = true;
    // With trailing spaces counted, a word includes the spaces after it, so the candidates are
    // "ab" with two spaces and "cd". The check against a bare "ab" proves that the spaces added
    // width.
    const double widest = WidestWordWidth(font, u"ab  cd", &trailing);
    EXPECT_NEAR(widest,
                std::max(WidestWordWidth(font, u"ab  ", &trailing),
                         WidestWordWidth(font, u"cd", &trailing)),
                1e-9);
    EXPECT_GT(widest, WidestWordWidth(font, u"ab", &trailing));
    EXPECT_EQ(WidestWordWidth(font, u"", nullptr), 0.0);
    // Line breaks and tabs separate words just as spaces do, so "bbbb" is measured alone.
    EXPECT_NEAR(WidestWordWidth(font, u"a\r\nbbbb\tcc", nullptr),
                WidestWordWidth(font, u"bbbb", nullptr), 1e-9);

    const int oneLine = MeasureTextHeight(&screen, 100, u"0", style);
    EXPECT_NEAR(oneLine, metrics.height() + 1, 1.5);
    EXPECT_EQ(MeasureTextHeight(&screen, 100, u"Hello", style), oneLine);
    // The extra pixel is added once per text and not per line, so two lines come out slightly
    // below twice the height of one. The 3 leaves room for that and for rounding.
    EXPECT_GT(MeasureTextHeight(&screen, 100, u"Hello\nthere", style), 2 * oneLine - 3);

    const double zero = metrics.horizontalAdvance(u'0');
    const QSize one = MeasureTextSize(&screen, 0, u"0", style);
    // A single digit measures 1.4 times its advance, so the size includes 0.4 of a digit beyond
    // the glyph itself.
    EXPECT_NEAR(one.width(), 1.4 * zero, 1.0);
    EXPECT_GE(one.height(), static_cast<int>(metrics.height()));

    CTextStyle wrapping = Style(u"Liberation Sans", 12, 0, true);
    // With wrapping on, a width of 0 still breaks the text between words, so it gets narrower and
    // taller. Without wrapping it stays on one line.
    const QSize wrapped = MeasureTextSize(&screen, 0, u"alpha beta gamma", wrapping);
    const QSize flat = MeasureTextSize(&screen, 0, u"alpha beta gamma", style);
    EXPECT_LT(wrapped.width(), flat.width());
    EXPECT_GT(wrapped.height(), flat.height());

    int lines = 0;
    // At width 0 each of the three words takes a line of its own; ten inches hold all three on
    // one.
    const CDSize inches = MeasureTextSizeInches(u"alpha beta gamma", wrapping, 0, &lines);
    EXPECT_EQ(lines, 3);
    EXPECT_GT(inches.cx, 0.0);
    MeasureTextSizeInches(u"alpha beta gamma", wrapping, 10, &lines);
    EXPECT_EQ(lines, 1);

    const QRect bounds = MeasureTextBounds(&screen, QRect(10, 10, 200, 100), u"", style);
    // The bounds leave out the extra pixel that MeasureTextHeight adds, hence the + 1.
    EXPECT_EQ(bounds.height() + 1, oneLine);  // an empty text takes one line

    EXPECT_TRUE(IsBrightColour(0xFFFFFF));
    // The three channels are added up and must exceed 600: 0xC8 is 200, and 3 * 200 only reaches
    // the limit. White gives 765.
    EXPECT_FALSE(IsBrightColour(0xC8C8C8));  // 600 exactly
}

// A one-word text wrapped at a width that holds it measures as the laid-out text does, for
// scripts, codes that break inside (hyphens, dots) and every placement; anything else is left to
// the layout.
TEST_F(TextDrawingTest, AOneWordTextMeasuresAsItsLayout)
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSizeF(11);
    STextFormat plain;
    STextFormat placed;
    placed.align = kPlaceCenter;
    placed.lineAlign = kPlaceFar;
    STextFormat trailing;
    trailing.align = kPlaceFar;
    trailing.measureTrailingSpaces = true;
    const STextFormat formats[] = {plain, placed, trailing};
    const QString words[] = {QStringLiteral("p10042@example.com"),
                             QStringLiteral("E204518"),
                             QStringLiteral("CC-0417"),
                             QStringLiteral("Zürich"),
                             QStringLiteral("東京都千代田区"),
                             QStringLiteral("القاهرة"),
                             QStringLiteral("Anna-Lena"),
                             QStringLiteral("office/affine")};
    for (const STextFormat& format : formats) {
        for (const QString& word : words) {
            const double natural = WidestWordWidth(font, word, &format);
            // The exact width is the tightest case, where the slightest difference in rounding
            // would break the word. The other two leave a little room and a lot of it.
            for (const double width : {natural, natural + 0.3, natural * 3}) {
                SCOPED_TRACE(word.toStdString() + " at " + std::to_string(width));
                QSizeF shortcut;
                ASSERT_TRUE(MeasureOneWordText(font, word, format, width, shortcut));
                int lines = 0;
                const QSizeF laidOut = MeasureLaidOutText(font, word, format, width, &lines);
                EXPECT_EQ(lines, 1);
                // No tolerance is allowed, because the shortcut is meant to give the very size
                // that the full layout gives.
                EXPECT_EQ(shortcut.width(), laidOut.width());
                EXPECT_EQ(shortcut.height(), laidOut.height());
            }
        }
    }
    // The shortcut declines by returning false: for a space, line break or tab in the text, for an
    // empty text, for a format without wrapping, and below for a width one unit too narrow for the
    // word.
    STextFormat flat;
    flat.noWrap = true;
    QSizeF size;
    const double wide = 1000;
    EXPECT_FALSE(MeasureOneWordText(font, u"two words", plain, wide, size));
    EXPECT_FALSE(MeasureOneWordText(font, u"line\nbreak", plain, wide, size));
    EXPECT_FALSE(MeasureOneWordText(font, u"tab\tbed", plain, wide, size));
    EXPECT_FALSE(MeasureOneWordText(font, u"", plain, wide, size));
    EXPECT_FALSE(MeasureOneWordText(font, u"unwrapped", flat, wide, size));
    const double natural = WidestWordWidth(font, u"narrower", &plain);
    EXPECT_FALSE(MeasureOneWordText(font, u"narrower", plain, natural - 1, size));
}

// Measurements are remembered; each must still answer for its own font, width and format.
TEST_F(TextDrawingTest, RememberedMeasurementsKeepTheirOwnFontWidthAndFormat)
{
    const QString text = QStringLiteral("alpha beta gamma delta");
    QFont small(QStringLiteral("Liberation Sans"));
    small.setPointSizeF(10);
    QFont large = small;
    large.setPointSizeF(20);
    QFont bold = small;
    bold.setBold(true);
    STextFormat plain;
    STextFormat centred;
    centred.align = kPlaceCenter;

    int lines = 0;
    // A width of 0 sets no limit here, so all four words stay on one line even though the format
    // allows wrapping.
    const QSizeF first = MeasureLaidOutText(small, text, plain, 0, &lines);
    EXPECT_EQ(lines, 1);
    // Twice the point size should roughly double the width. The factor of 1.5 leaves room for
    // hinting but still fails if the answer for the small font comes back.
    const QSizeF big = MeasureLaidOutText(large, text, plain, 0);
    EXPECT_GT(big.width(), first.width() * 1.5);
    EXPECT_GT(MeasureLaidOutText(bold, text, plain, 0).width(), first.width());
    // Half the natural width forces a break. Text and font are the same as in the first call, so
    // just the width tells the two entries apart.
    const QSizeF wrapped = MeasureLaidOutText(small, text, plain, first.width() / 2, &lines);
    EXPECT_GE(lines, 2);
    EXPECT_GT(wrapped.height(), first.height());
    // Centring moves the text without changing its size, so this format must give the same answer.
    EXPECT_EQ(MeasureLaidOutText(small, text, centred, 0), first);
    EXPECT_LT(MeasureLaidOutText(small, u"alpha", plain, 0).width(), first.width());
    // Asked again, the first answer is unchanged.
    EXPECT_EQ(MeasureLaidOutText(small, text, plain, 0, &lines), first);
    // The line count has to be remembered along with the size; otherwise it would still hold the
    // count from the wrapped call.
    EXPECT_EQ(lines, 1);
}

// Remembered measurements go with their fonts: once more fonts have been used than are kept,
// a font met afresh never gets the answer of one it took the place of.
TEST_F(TextDrawingTest, RememberedMeasurementsSurviveManyFonts)
{
    const QString text = QStringLiteral("alpha beta");
    STextFormat plain;
    QFont base(QStringLiteral("Liberation Sans"));
    base.setPointSizeF(10);
    const QSizeF first = MeasureLaidOutText(base, text, plain, 0);
    QFont sized = base;
    std::vector<QSizeF> sizes;
    // Runs through 600 sizes from 10.5 to 160.25 points, more than are kept, so that entries of
    // earlier fonts are displaced. Each result is saved for the comparison at the end.
    for (int i = 0; i < 600; ++i) {
        sized.setPointSizeF(10.5 + i * 0.25);
        sizes.push_back(MeasureLaidOutText(sized, text, plain, 0));
    }
    // Past the fonts kept, new fonts start over; a large one must not answer as the first did.
    QFont large = base;
    large.setPointSizeF(40);
    // Four times the point size of the first font, so the text must be well over three times as
    // wide. An answer left over from the first font would be equal to it and fail.
    EXPECT_GT(MeasureLaidOutText(large, text, plain, 0).width(), first.width() * 3);
    EXPECT_EQ(MeasureLaidOutText(base, text, plain, 0), first);
    // Goes back to the first size of the loop, whose answer must be the same whether it was kept
    // or is measured again.
    sized.setPointSizeF(10.5);
    EXPECT_EQ(MeasureLaidOutText(sized, text, plain, 0), sizes.front());
    EXPECT_GT(sizes.back().width(), sizes.front().width());
}

TEST_F(TextDrawingTest, OnDeviceContextDrawsInPixels)
{
    QImage image(200, 100, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        CGraphics dc(painter, 96, 96);
        // Here the rectangle is in pixels. It spans 100 to 190 across, and 0x06 centres the text
        // horizontally, so the ink should be centred at 100 + 45 = 145.
        DrawStyledTextOnDC(dc, nullptr, u"Mm", QRect(100, 20, 90, 60),
                           Style(u"Liberation Sans", 12, 0x06), nullptr, false, -1, false);
        EXPECT_EQ(dc.GetPageUnit(), qvplatform::kUnitPixel);
    }
    const QRect ink = InkBounds(image);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_GE(ink.left(), 100);
    EXPECT_LE(ink.right(), 190);
    EXPECT_NEAR(ink.center().x(), 145, 3);
}

// The widest word is kept per font, format and word: asked again, in another font, after many
// other fonts, or with the trailing spaces counted, it is exactly the width of the word measured
// on its own.
TEST_F(TextDrawingTest, KeptWordWidthsAreTheWordsOwnWidths)
{
    QFont regular(QStringLiteral("Liberation Sans"));
    regular.setPointSizeF(10);
    QFont bold = regular;
    bold.setBold(true);
    QFont larger = regular;
    larger.setPointSizeF(17);
    STextFormat plain;
    STextFormat trailing;
    trailing.measureTrailingSpaces = true;
    STextFormat centred;
    centred.align = kPlaceCenter;

    // The reference value: the word laid out alone and without a width limit, which doesn't go
    // through the search for the widest word.
    const auto own = [](const QFont& font, QStringView word, const STextFormat& format) {
        return MeasureLaidOutText(font, word, format, 0).width();
    };
    struct SCase {
        const char16_t* text;
        const char16_t* widest;
    };
    // Each text is paired with its widest word. "Wolfgang" keeps its two spaces because they
    // belong to the word when trailing spaces are counted; the other formats ignore them on both
    // sides of the comparison.
    const SCase cases[] = {
        {u"Sales Manager", u"Manager"},
        {u"Wolfgang  Li", u"Wolfgang  "},
        {u"Kraków\r\nSão Paulo", u"Kraków"},
        {u"Ω\tΣωκράτης", u"Σωκράτης"},
        {u"single", u"single"},
    };
    // The first round fills the memory of widths. The second asks the same questions after 600
    // other fonts have passed through.
    for (int round = 0; round < 2; ++round) {
        for (const QFont* font : {&regular, &bold, &larger}) {
            for (const STextFormat* format : {&plain, &trailing, &centred}) {
                for (const SCase& c : cases) {
                    SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
                    EXPECT_EQ(WidestWordWidth(*font, c.text, format),
                              own(*font, c.widest, *format));
                }
            }
        }
        // Many fonts later the numbers of fonts start over; the widths must not follow them.
        QFont other = regular;
        // The sizes run from 30.5 to 180.25 points, clear of the 10 and 17 under test. They all
        // measure "Manager", the widest word of the first case, so a width kept for the wrong font
        // would show up in the second round.
        for (int i = 0; i < 600; ++i) {
            other.setPointSizeF(30.5 + i * 0.25);
            WidestWordWidth(other, u"Manager", &plain);
        }
    }
    // Confirms that the fonts really give different widths; if they didn't, the comparisons above
    // could not notice a mix-up between them.
    EXPECT_GT(WidestWordWidth(larger, u"Sales Manager", &plain),
              WidestWordWidth(regular, u"Sales Manager", &plain));
}
