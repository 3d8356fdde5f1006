#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <memory>

#include "BookPageFakes.h"
#include "PrintFakes.h"
#include "RecordingPaintDevice.h"
#include "platform/text/TestGuiApp.h"
#include "scene/CQVCover.h"
#include "scene/ChartDrawContext.h"

using namespace ywx;
using booktest::CFakeBookSource;
using qvtest::EPrimitive;
using qvtest::SRecordedPrimitive;

namespace {

// Paints the cover in inches at 100 dots per inch, so that a device pixel is 0.01 in.
std::vector<SRecordedPrimitive> PaintCover(CQVCover& cover, bool withContext = true)
{
    return qvtest::PaintInches([&](qvplatform::CGraphics& g) {
        ChartDrawContext context;
        context.InitFromScale(1.0, nullptr);
        cover.Draw(g, withContext ? &context : nullptr);
    });
}

// A page of the height wanted: an inch of margin round a page 6.5 in wide.
std::shared_ptr<CFakeBookSource> SourceWithPage(double height)
{
    auto source = std::make_shared<CFakeBookSource>();
    source->paper = CDSize(8.5, height + 2);
    source->coverMain = QStringLiteral("Main");
    source->coverTop = QStringLiteral("Top");
    source->coverBottom = QStringLiteral("Bottom");
    return source;
}

}  // namespace

// Texts are measured with the platform's fonts.
class CoverPage : public testing::Test {
protected:
    void SetUp() override { qvtest::EnsureGuiApp(); }
};

TEST_F(CoverPage, IdentityAndNothingWithoutContextOrSource)
{
    auto source = SourceWithPage(9);
    CQVCover cover(printtest::Holding(source));
    EXPECT_EQ(cover.GetKind(), ekCover);
    EXPECT_EQ(cover.GetPageType(), CQVPrintElem::kPageCover);
    EXPECT_EQ(cover.GetName(), QStringLiteral("Cover"));
    // The element's name slot answers the same.
    EXPECT_EQ(static_cast<const CQVElement&>(cover).GetText(), cover.GetName());
    EXPECT_EQ(cover.GetPageCount(false), 1);
    EXPECT_TRUE(PaintCover(cover, false).empty());

    CQVCover bare(PublishingDataHolder{});
    EXPECT_TRUE(PaintCover(bare).empty());
}

// The top and bottom bands show only on a page higher than a band; the main text keeps the
// whole page unless it is higher than both bands together.
TEST_F(CoverPage, BandsByPageHeight)
{
    struct SCase {
        double height;
        bool top;
        bool bottom;
        bool bands;         // bands drawn
        double mainTop;     // inches from the page's top
        double mainBottom;  // inches from the page's top
    };
    const SCase cases[] = {
        {1.5, true, true, false, 0, 1.5},   {2.5, true, true, true, 0, 2.5},
        {4.0, true, true, true, 1.5, 2.5},  {4.0, true, false, true, 1.5, 2.5},
        {4.0, false, false, false, 0, 4.0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.height);
        auto source = SourceWithPage(c.height);
        if (!c.top) source->coverTop.clear();
        if (!c.bottom) source->coverBottom.clear();
        CQVCover cover(printtest::Holding(source));
        const auto drawn = PaintCover(cover);

        const SRecordedPrimitive* main = booktest::FindText(drawn, QStringLiteral("Main"));
        ASSERT_NE(main, nullptr);
        ASSERT_TRUE(main->clipped);
        EXPECT_NEAR(main->clipBounds.top(), 100 * (1 + c.mainTop), 0.5);
        EXPECT_NEAR(main->clipBounds.bottom(), 100 * (1 + c.mainBottom), 0.5);
        EXPECT_NEAR(main->clipBounds.left(), 100, 0.5);
        EXPECT_NEAR(main->clipBounds.right(), 750, 0.5);

        const SRecordedPrimitive* top = booktest::FindText(drawn, QStringLiteral("Top"));
        const SRecordedPrimitive* bottom = booktest::FindText(drawn, QStringLiteral("Bottom"));
        EXPECT_EQ(top != nullptr, c.bands && c.top);
        EXPECT_EQ(bottom != nullptr, c.bands && c.bottom);
        if (top != nullptr) {
            EXPECT_NEAR(top->clipBounds.top(), 100, 0.5);
            EXPECT_NEAR(top->clipBounds.bottom(), 250, 0.5);
        }
        if (bottom != nullptr) {
            EXPECT_NEAR(bottom->clipBounds.top(), 100 * (1 + c.height - 1.5), 0.5);
            EXPECT_NEAR(bottom->clipBounds.bottom(), 100 * (1 + c.height), 0.5);
        }
        // The main text is drawn last, over the bands.
        EXPECT_EQ(booktest::Texts(drawn).back().text, QStringLiteral("Main"));
    }
}

// The picture fills the page, or the whole paper for output kind 8; a path that names no
// readable picture draws nothing and leaves the texts as they are.
TEST_F(CoverPage, Picture)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString picture = dir.filePath(QStringLiteral("cover.png"));
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(picture));
    const QString notPicture = dir.filePath(QStringLiteral("cover.jpg"));
    {
        QFile f(notPicture);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a picture at all");
    }
    const QString folder = dir.filePath(QStringLiteral("folder.png"));
    ASSERT_TRUE(QDir().mkdir(folder));

    struct SCase {
        QString path;
        int outputKind;
        QRectF expected;  // device pixels; empty for no picture
    };
    const SCase cases[] = {
        {picture, IPublishingData::kSourceComponent, QRectF(100, 100, 650, 900)},
        {picture, IPublishingData::kSourcePrinter, QRectF(0, 0, 850, 1100)},
        {QString(), IPublishingData::kSourceComponent, QRectF()},
        {dir.filePath(QStringLiteral("missing.png")), IPublishingData::kSourceComponent, QRectF()},
        {notPicture, IPublishingData::kSourceComponent, QRectF()},
        {folder, IPublishingData::kSourceComponent, QRectF()},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        auto source = SourceWithPage(9);
        source->coverPicture = c.path;
        source->outputKind = c.outputKind;
        CQVCover cover(printtest::Holding(source));
        const auto drawn = PaintCover(cover);
        std::vector<QRectF> images;
        for (const auto& p : drawn) {
            if (p.kind == EPrimitive::Image || p.kind == EPrimitive::Pixmap) {
                images.push_back(p.bounds);
            }
        }
        if (c.expected.isEmpty()) {
            EXPECT_TRUE(images.empty());
        } else {
            ASSERT_EQ(images.size(), 1u);
            EXPECT_NEAR(images[0].left(), c.expected.left(), 0.5);
            EXPECT_NEAR(images[0].top(), c.expected.top(), 0.5);
            EXPECT_NEAR(images[0].right(), c.expected.right(), 0.5);
            EXPECT_NEAR(images[0].bottom(), c.expected.bottom(), 0.5);
            // Drawn first, under the texts.
            EXPECT_TRUE(drawn.front().kind == EPrimitive::Image ||
                        drawn.front().kind == EPrimitive::Pixmap);
        }
        EXPECT_EQ(booktest::Texts(drawn).size(), 3u);
    }
}
