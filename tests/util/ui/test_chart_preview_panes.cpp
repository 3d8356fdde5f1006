// The file dialogs' chart panes: the stored or rendered thumbnail of a chart file, fitted and
// centred; and the live chart of a template, scaled into the pane with its symbols hidden.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QTest>
#include <string>

#include "../bench/ChartXmlGenerator.h"
#include "UtilUiTestSupport.h"
#include "core/CProject.h"
#include "storage/ChartFileInfo.h"
#include "storage/FileResult.h"
#include "storage/Thumbnail.h"
#include "styles/CProjectStyle.h"
#include "util/ui/CChartPreview.h"
#include "util/ui/CTemplatePreview.h"

namespace qvtest {
namespace {

QByteArray PreviewPngBytes(int width, int height, QColor color)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    // The buffer writes straight into bytes, which is declared first so that it outlives the
    // buffer.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The bytes are stored without a look at their content, so a test can also wrap data that is no
// picture.
ywx::CThumbnail PreviewThumbnailOf(const QByteArray& bytes)
{
    ywx::CThumbnail thumbnail;
    thumbnail.Assign(7, 0, 0, static_cast<int>(bytes.size()), bytes.constData());
    return thumbnail;
}

// Lets the pane's load run to its end.
bool SettlePreview(ywx::CPreviewBase& pane)
{
    // qWaitFor keeps the event loop running, which lets the load make progress. All three
    // conditions have to hold together, and after 60000 milliseconds the wait gives up with false,
    // so callers assert the result.
    return QTest::qWaitFor(
        [&pane] { return !pane.IsBusy() && !pane.IsPending() && pane.IsReady(); }, 60000);
}

TEST(ChartPreviewGeometryTest, TheBitmapIsReducedToFitAndCentred)
{
    // In the second row the width decides: 88 / 176 halves the bitmap to 88 x 88, and (120 - 88) /
    // 2 puts its top at 16. In the first row nothing is scaled, and (400 - 100) / 2 gives the left
    // edge 150. An empty bitmap gives an empty rectangle.
    const struct {
        QSize client;
        QSize bitmap;
        QRect drawn;
    } cases[] = {
        {{400, 300}, {100, 80}, {150, 110, 100, 80}},
        {{88, 120}, {176, 176}, {0, 16, 88, 88}},
        // Never enlarged.
        {{1000, 1000}, {176, 100}, {412, 450, 176, 100}},
        {{100, 100}, {0, 0}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ywx::PreviewBitmapRect(c.client, c.bitmap), c.drawn);
    }
}

TEST(ChartPreviewGeometryTest, TheFileRecordDecidesWhereThePreviewComesFrom)
{
    using ywx::EChartPreviewSource;
    constexpr uint32_t kReadable = ywx::CChartFileInfo::kFlagReadable;
    constexpr uint32_t kProtected = ywx::CChartFileInfo::kFlagProtected;
    // Kinds 6 and 0x10002 both leave 2 when divided by 4, and such records pass with no readable
    // flag and version 0. Other positive kinds need the flag and a known version. The lowest two
    // bits of -2 are also those of 2, so negative kinds have to be kept out of that rule. A failed
    // read gives nothing even for kind 2, and a protected chart may show its stored picture but is
    // not rendered.
    const struct {
        const char* name;
        int32_t result;
        uint32_t flags;
        int32_t kind;
        uint32_t version;
        bool thumbnail;
        EChartPreviewSource expected;
    } cases[] = {
        {"status 2 mod 4", 0, 0, 6, 0, false, EChartPreviewSource::kRenderedChart},
        {"status 2 mod 4, stored", 0, 0, 0x10002, 0, true, EChartPreviewSource::kStoredThumbnail},
        {"readable, the default version", 0, kReadable, 1, 0xF2, false,
         EChartPreviewSource::kRenderedChart},
        {"readable, version B01F2", 0, kReadable, 3, 0xB01F2, true,
         EChartPreviewSource::kStoredThumbnail},
        {"readable, version B00F3", 0, kReadable, 3, 0xB00F3, true, EChartPreviewSource::kNothing},
        {"readable, version C00F2", 0, kReadable, 3, 0xC00F2, true, EChartPreviewSource::kNothing},
        {"not readable", 0, 0, 1, 0xF2, true, EChartPreviewSource::kNothing},
        {"status 0", 0, kReadable, 0, 0xF2, true, EChartPreviewSource::kNothing},
        {"negative status", 0, kReadable, -2, 0xF2, true, EChartPreviewSource::kNothing},
        {"read failed", ywx::kFileNoData, kReadable, 2, 0xF2, true, EChartPreviewSource::kNothing},
        {"protected, no thumbnail", 0, kReadable | kProtected, 2, 0xF2, false,
         EChartPreviewSource::kNothing},
        {"protected, stored", 0, kReadable | kProtected, 2, 0xF2, true,
         EChartPreviewSource::kStoredThumbnail},
    };
    // One small picture serves all rows, because only the presence of a thumbnail matters to the
    // choice.
    const ywx::CThumbnail stored = PreviewThumbnailOf(PreviewPngBytes(4, 4, Qt::red));
    for (const auto& c : cases) {
        // Adds the row's name to a failure message, since the loop would otherwise not tell which
        // row failed.
        SCOPED_TRACE(c.name);
        ywx::CChartFileInfo info;
        info.flags = c.flags;
        info.kind = c.kind;
        info.version = c.version;
        if (c.thumbnail) {
            info.thumbnail.CopyFrom(stored);
        }
        EXPECT_EQ(ywx::ChooseChartPreviewSource(c.result, info), c.expected);
    }
}

TEST(ChartPreviewGeometryTest, StoredThumbnailsFitIn176OnWhite)
{
    // 352 x 176 is twice the limit in width, so both sides are halved to 176 x 88 and (88, 44) is
    // the middle.
    const QImage wide =
        ywx::MakePreviewBitmap(PreviewThumbnailOf(PreviewPngBytes(352, 176, Qt::blue)));
    EXPECT_EQ(wide.size(), QSize(176, 88));
    EXPECT_EQ(wide.pixelColor(88, 44), QColor(Qt::blue));
    EXPECT_EQ(ywx::MakePreviewBitmap(PreviewThumbnailOf(PreviewPngBytes(100, 80, Qt::red))).size(),
              QSize(100, 80));

    // Transparent pixels come out white.
    QImage clear(10, 10, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so it has to be filled before it is saved.
    clear.fill(Qt::transparent);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    clear.save(&buffer, "PNG");
    EXPECT_EQ(ywx::MakePreviewBitmap(PreviewThumbnailOf(bytes)).pixelColor(5, 5),
              QColor(Qt::white));

    // Bytes that are no picture, and a header that claims a picture of a million rows.
    EXPECT_TRUE(ywx::MakePreviewBitmap(PreviewThumbnailOf("not a picture")).isNull());
    // Starts as a proper file of one pixel, whose height field is then overwritten in place.
    QByteArray huge = PreviewPngBytes(1, 1, Qt::red);
    // The height of the PNG header, big-endian at byte 20.
    huge[20] = 0x00;
    // The four bytes 00 0F 42 40 make 0x000F4240, which is 1000000. They follow 8 bytes of
    // signature, 8 of chunk length and type, and 4 of width.
    huge[21] = 0x0F;
    huge[22] = 0x42;
    huge[23] = 0x40;
    EXPECT_TRUE(ywx::MakePreviewBitmap(PreviewThumbnailOf(huge)).isNull());
    // A thumbnail that was never assigned gives a null image as well, so callers have one test for
    // all failures.
    EXPECT_TRUE(ywx::MakePreviewBitmap(ywx::CThumbnail()).isNull());
}

class ChartPreviewPaneTest : public CUtilUiTestBase {
protected:
    // The chart is written below the fixture's temporary directory and goes away with it; the
    // returned path is what RequestPreview takes.
    QString WriteGeneratedChart(const QString& name, int persons)
    {
        const std::string text = qvbench::CChartXmlGenerator(11).Generate(persons);
        return WriteBytes(name, QByteArray(text.data(), static_cast<qsizetype>(text.size())));
    }
};

TEST_F(ChartPreviewPaneTest, AChartWithoutAStoredPictureIsRenderedAndDrawnCentred)
{
    const QString chart = WriteGeneratedChart("org.qvml", 12);
    // The pane is local to the test body, so it is destroyed before the fixture's destructor lets
    // go of the application passed here.
    ywx::CChartPreview pane(m_app.Get());
    pane.resize(400, 300);
    pane.RequestPreview(chart);
    ASSERT_TRUE(SettlePreview(pane));
    const QImage thumbnail = pane.GetThumbnail();
    ASSERT_FALSE(thumbnail.isNull());
    // The exact size depends on the rendered chart, so only the upper bound is checked.
    EXPECT_LE(thumbnail.width(), ywx::kPreviewBitmapSide);
    EXPECT_LE(thumbnail.height(), ywx::kPreviewBitmapSide);

    const QImage shown = pane.grab().toImage();
    // The pane is larger than the picture, so nothing is scaled and the picture's first pixel must
    // appear unchanged at the corner of this rectangle. A picture at most 176 wide starts at x =
    // 112 or further right in a pane of 400, which leaves (2, 2) as background.
    const QRect drawn = ywx::PreviewBitmapRect(pane.size(), thumbnail.size());
    EXPECT_EQ(shown.pixelColor(drawn.topLeft()), thumbnail.pixelColor(0, 0));
    EXPECT_EQ(shown.pixelColor(2, 2), pane.BackgroundColor()) << "outside the picture";

    // A file that is no chart leaves the pane empty.
    const QString notes = WriteBytes("notes.qvml", "These are notes.");
    // The same pane is used again, so this also checks that the earlier picture is dropped.
    pane.RequestPreview(notes);
    // A load that fails must still end in the ready state, or this wait would run into its time
    // limit.
    ASSERT_TRUE(SettlePreview(pane));
    EXPECT_TRUE(pane.GetThumbnail().isNull());
    const QImage empty = pane.grab().toImage();
    EXPECT_EQ(empty.pixelColor(200, 150), pane.BackgroundColor());
}

TEST_F(ChartPreviewPaneTest, AStoredPictureIsShownWithoutLoadingTheChart)
{
    // A chart file whose record holds a picture is not loaded: the picture is all it needs.
    ywx::CChartFileInfo info;
    // The version keeps its default, which counts as known; with an unknown one this kind would
    // give kNothing.
    info.flags = ywx::CChartFileInfo::kFlagReadable;
    info.kind = 1;
    info.thumbnail.CopyFrom(PreviewThumbnailOf(PreviewPngBytes(20, 10, Qt::green)));
    EXPECT_EQ(ywx::ChooseChartPreviewSource(ywx::kFileOk, info),
              ywx::EChartPreviewSource::kStoredThumbnail);
    // 20 x 10 is below the limit and keeps its size, so (10, 5) lies inside the picture.
    EXPECT_EQ(ywx::MakePreviewBitmap(info.thumbnail).pixelColor(10, 5), QColor(Qt::green));
}

TEST_F(ChartPreviewPaneTest, TheTemplatePaneMapsThePageIntoThePane)
{
    // The smaller of the two ratios is the scale. For 800 x 600 in 200 x 300 these are 0.25 and
    // 0.5, so the page becomes 200 x 150 and (300 - 150) / 2 puts it 75 down. The second row is
    // the same case turned on its side, with the gap at the left.
    const struct {
        QSize page;
        QSize client;
        QRect viewport;
    } cases[] = {
        {{800, 600}, {200, 300}, {0, 75, 200, 150}},
        {{600, 800}, {300, 200}, {75, 0, 150, 200}},
        {{100, 100}, {50, 50}, {0, 0, 50, 50}},
    };
    for (const auto& c : cases) {
        const ywx::STemplatePreviewMapping mapping =
            ywx::ComputeTemplatePreviewMapping(c.client, c.page);
        // The window stays in page units; only the viewport carries the scaling and the centring.
        EXPECT_EQ(mapping.window, c.page);
        EXPECT_EQ(mapping.viewport, c.viewport);
    }
    // A zero side in either the page or the pane makes the mapping invalid, so IsValid has to be
    // checked before the rectangles are used.
    EXPECT_FALSE(ywx::ComputeTemplatePreviewMapping({100, 100}, {0, 10}).IsValid());
    EXPECT_FALSE(ywx::ComputeTemplatePreviewMapping({100, 0}, {10, 10}).IsValid());
}

TEST_F(ChartPreviewPaneTest, TheTemplatePaneShowsTheChartWithoutSymbols)
{
    const QString chart = WriteGeneratedChart("design.qvml", 8);
    ywx::CTemplatePreview pane(m_app.Get());
    pane.resize(300, 200);
    pane.RequestPreview(chart);
    ASSERT_TRUE(SettlePreview(pane));
    ASSERT_TRUE(pane.HasScene());
    ywx::XPtr<ywx::CProject> project = pane.GetProject();
    ASSERT_TRUE(project);
    // The mask names the one setting that is asked for, and showSymbols is the field that answers
    // it.
    ywx::CProjectStyle style(ywx::CProjectStyle::kMaskShowSymbols);
    ASSERT_TRUE(project->GetProjectStyle(style));
    // The symbols are switched off in the project that the pane holds, not just left out while
    // painting.
    EXPECT_EQ(style.showSymbols, 0);

    const QSize page = pane.GetScenePageSize();
    const ywx::STemplatePreviewMapping mapping =
        ywx::ComputeTemplatePreviewMapping(pane.size(), page);
    ASSERT_TRUE(mapping.IsValid());
    // The chart's white page covers the viewport; the shadow colour shows beside it.
    const QImage shown = pane.grab().toImage();
    // What the chart draws at its centre is not known here, so the pixel only has to differ from
    // the background.
    EXPECT_EQ(shown.pixelColor(mapping.viewport.center()).rgb() == pane.BackgroundColor().rgb(),
              false);
    // A strip beside the page exists only when the height limits the scale. A square page in this
    // 300 x 200 pane becomes 200 x 200 and starts at x = 50, while a wide page may start at 0 and
    // leave nothing to check.
    if (mapping.viewport.left() > 1) {
        EXPECT_EQ(shown.pixelColor(0, pane.height() / 2), pane.BackgroundColor());
    }

    // A file that does not read empties the pane.
    pane.RequestPreview(WriteBytes("broken.qvml", "<qvml:chart"));
    ASSERT_TRUE(SettlePreview(pane));
    EXPECT_FALSE(pane.HasScene());
    // The local project pointer may still be set at this point; what counts is that the pane no
    // longer hands one out.
    EXPECT_FALSE(pane.GetProject());
}

}  // namespace
}  // namespace qvtest
