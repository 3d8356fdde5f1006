#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "BookPageFakes.h"
#include "PrintFakes.h"
#include "RecordingPaintDevice.h"
#include "platform/text/TestGuiApp.h"
#include "scene/CQVIndex.h"
#include "scene/ChartDrawContext.h"

using namespace ywx;
using booktest::CFakeBookSource;
using printtest::CFakePrintJob;
using qvtest::SRecordedPrimitive;

namespace {

QString Name(int i)
{
    return QStringLiteral("Name %1").arg(i, 2, 10, QLatin1Char('0'));
}

std::shared_ptr<CFakeBookSource> SourceWith(int entries)
{
    auto source = std::make_shared<CFakeBookSource>();
    for (int i = 0; i < entries; ++i) {
        source->index.push_back({Name(i), {}});
    }
    return source;
}

// An index page 8 in wide whose height leaves room for exactly the rows asked for; the
// heading and the row height do not depend on the height.
std::unique_ptr<CQVIndex> IndexWithRows(const std::shared_ptr<CFakeBookSource>& source, int rows)
{
    const CDRect tall(0, 0, 8, 100);
    CQVIndex probe(printtest::Holding(source), &tall);
    const CQVPrintElem::SPageBand band = probe.GetTitleBand();
    const double row = probe.GetCellSize().cy;
    const CDRect page(0, 0, 8, 2 * band.gap + band.height + row * 0.5 + row * (rows + 0.5));
    return std::make_unique<CQVIndex>(printtest::Holding(source), &page);
}

// A job of the index alone, at a page of it.
CFakePrintJob JobAt(const CQVIndex& index, int page)
{
    CFakePrintJob job;
    job.elements.push_back({index.GetPageCount(false), ChartPrintJob::kSpecialIndex, -1});
    job.currentPage = page;
    return job;
}

std::vector<SRecordedPrimitive> Paint(CQVIndex& index, ChartPrintJob* job, bool links = false,
                                      ChartDrawContext* out = nullptr)
{
    ChartDrawContext local;
    ChartDrawContext& context = out != nullptr ? *out : local;
    context.InitFromScale(1.0, nullptr);
    context.printJob = job;
    context.linkOutput = links;
    return qvtest::PaintInches([&](qvplatform::CGraphics& g) { index.Draw(g, &context); });
}

// The names drawn, without their dot leaders.
std::vector<QString> NamesDrawn(const std::vector<SRecordedPrimitive>& drawn)
{
    std::vector<QString> names;
    for (const auto& t : booktest::Texts(drawn)) {
        if (t.text.startsWith(QStringLiteral("Name "))) names.push_back(t.text.left(7));
    }
    return names;
}

}  // namespace

// Texts are measured with the platform's fonts.
class IndexPage : public testing::Test {
protected:
    void SetUp() override { qvtest::EnsureGuiApp(); }
};

TEST_F(IndexPage, LayoutAndPageCount)
{
    auto source = SourceWith(25);
    auto index = IndexWithRows(source, 4);
    EXPECT_EQ(index->GetKind(), ekIndex);
    EXPECT_EQ(index->GetPageType(), CQVPrintElem::kPageIndex);
    EXPECT_EQ(index->GetName(), QStringLiteral("Index"));
    // The element's name slot answers the same.
    EXPECT_EQ(static_cast<const CQVElement&>(*index).GetText(), index->GetName());
    EXPECT_EQ(index->GetColumnCount(), 3);  // the source's largest number
    EXPECT_EQ(index->GetRowsPerPage(), 4);
    EXPECT_EQ(index->GetEntriesPerPage(), 12);
    EXPECT_EQ(index->GetPageCount(false), 3);
    // Three columns and their two gaps of a tenth of a column fill 90 % of the width.
    const double column = index->GetCellSize().cx;
    EXPECT_NEAR(column * 3.2, 8 * 0.9, 1e-9);
    EXPECT_NEAR(index->GetColumnPitch(), column * 1.1, 1e-9);

    // Without a source, or with no entries, one page.
    const CDRect page(0, 0, 8, 10);
    CQVIndex bare(PublishingDataHolder{}, &page);
    EXPECT_EQ(bare.GetPageCount(false), 1);
    EXPECT_EQ(bare.GetColumnCount(), 1);
    // A negative count is no entries.
    auto wild = SourceWith(2);
    wild->indexCount = -5;
    CQVIndex negative(printtest::Holding(wild), &page);
    EXPECT_EQ(negative.GetEntryCount(), 0);
    EXPECT_EQ(negative.GetPageCount(false), 1);
}

TEST_F(IndexPage, ColumnsFollowTheWidestEntry)
{
    auto source = SourceWith(3);
    source->maxColumns = 100;
    const CDRect narrow(0, 0, 1, 10);
    CQVIndex one(printtest::Holding(source), &narrow);
    EXPECT_EQ(one.GetColumnCount(), 1);
    const CDRect wide(0, 0, 40, 10);
    CQVIndex many(printtest::Holding(source), &wide);
    EXPECT_GT(many.GetColumnCount(), 3);
    EXPECT_LT(many.GetColumnCount(), 100);
}

// The entries of each page, the heading with " Continued" after the first page, and nothing
// without a print job.
TEST_F(IndexPage, PagesAndHeading)
{
    auto source = SourceWith(25);
    auto index = IndexWithRows(source, 4);

    EXPECT_TRUE(Paint(*index, nullptr).empty());

    struct SCase {
        int page;
        QString heading;
        QString first;
        size_t count;
    };
    const SCase cases[] = {
        {0, QStringLiteral("Index"), Name(0), 12},
        {1, QStringLiteral("Index Continued"), Name(12), 12},
        {2, QStringLiteral("Index Continued"), Name(24), 1},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.page);
        CFakePrintJob job = JobAt(*index, c.page);
        const auto drawn = Paint(*index, &job);
        const auto texts = booktest::Texts(drawn);
        ASSERT_FALSE(texts.empty());
        EXPECT_EQ(texts.front().text, c.heading);
        EXPECT_EQ(texts.front().penColor, QColor(0, 255, 0));  // the entries' colour
        const auto names = NamesDrawn(drawn);
        ASSERT_EQ(names.size(), c.count);
        EXPECT_EQ(names.front(), c.first);
    }

    auto empty = SourceWith(0);
    auto bare = IndexWithRows(empty, 4);
    EXPECT_EQ(bare->GetPageCount(false), 1);
    CFakePrintJob job = JobAt(*bare, 0);
    const auto texts = booktest::Texts(Paint(*bare, &job));
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts.front().text, QStringLiteral("Index"));
}

// Column-first order fills the rows used on the page before the next column; row-first fills
// each row across the columns.
TEST_F(IndexPage, EntryPlacement)
{
    for (const bool down : {true, false}) {
        SCOPED_TRACE(down);
        auto source = SourceWith(10);
        source->downColumns = down;
        auto index = IndexWithRows(source, 4);
        CFakePrintJob job = JobAt(*index, 0);
        const auto drawn = Paint(*index, &job);
        auto at = [&](int i) {
            const SRecordedPrimitive* t = booktest::FindText(drawn, Name(i));
            EXPECT_NE(t, nullptr);
            return t != nullptr ? t->bounds.topLeft() : QPointF();
        };
        const double pitch = index->GetColumnPitch() * 100;
        const double row = index->GetCellSize().cy * 100;
        // Entry 5: row 1 of column 1 going down (4 rows used); row 1 of column 2 going across.
        const QPointF origin = at(0);
        const QPointF five = at(5);
        EXPECT_NEAR(five.x() - origin.x(), (down ? 1 : 2) * pitch, 1.0);
        EXPECT_NEAR(five.y() - origin.y(), row, 1.0);
        const QPointF nine = at(9);
        EXPECT_NEAR(nine.x() - origin.x(), (down ? 2 : 0) * pitch, 1.0);
        EXPECT_NEAR(nine.y() - origin.y(), (down ? 1 : 3) * row, 1.0);
    }
}

// Page numbers are the first pages of the charts in the job, joined; a chart outside the job
// numbers after the last page; an entry without references gets dots and no number.
TEST_F(IndexPage, PageNumbersAndKeys)
{
    auto source = std::make_shared<CFakeBookSource>();
    source->index = {
        {QStringLiteral("Ann"), {}},
        {QStringLiteral("Bob"), {7}},
        {QStringLiteral("Cy"), {9, 7}},
        {QStringLiteral("Di"), {7, 9, 7, 9, 42}},
    };
    const CDRect page(0, 0, 8, 10);
    CQVIndex index(printtest::Holding(source), &page);
    EXPECT_EQ(source->keyQueries.size(), 4u);  // every entry's keys read while laying out
    source->keyQueries.clear();

    CFakePrintJob job;
    job.elements = {{1, ChartPrintJob::kSpecialCover, -1},
                    {1, ChartPrintJob::kSpecialIndex, -1},
                    {2, 0, 7},
                    {3, 0, 9}};
    job.currentPage = 1;
    const auto texts = booktest::Texts(Paint(index, &job));
    std::vector<QString> all;
    for (const auto& t : texts) all.push_back(t.text);
    auto has = [&](const QString& s) { return std::find(all.begin(), all.end(), s) != all.end(); };
    EXPECT_TRUE(has(QStringLiteral("3")));
    EXPECT_TRUE(has(QStringLiteral("5, 3")));
    EXPECT_TRUE(has(QStringLiteral("3, 5, 3, 5, 8")));

    const SRecordedPrimitive* ann = booktest::FindText(texts, QStringLiteral("Ann"));
    ASSERT_NE(ann, nullptr);
    EXPECT_TRUE(ann->text.endsWith(QStringLiteral("...")));
    // Only the entry of more than two references is asked for its keys again.
    EXPECT_EQ(source->keyQueries.size(), 1u);
    EXPECT_EQ(source->keyQueries.count(3), 1u);
}

// With links, each number of an entry gets an area running on from the previous one, so the
// first covers the name, its dots and the first number.
TEST_F(IndexPage, Links)
{
    auto source = std::make_shared<CFakeBookSource>();
    source->index = {{QStringLiteral("Cy"), {9, 7}}, {QStringLiteral("Ann"), {}}};
    source->maxColumns = 1;
    const CDRect page(0, 0, 8, 10);
    CQVIndex index(printtest::Holding(source), &page);
    CFakePrintJob job;
    job.elements = {{1, ChartPrintJob::kSpecialIndex, -1}, {2, 0, 7}, {3, 0, 9}};

    ChartDrawContext context;
    Paint(index, &job, false, &context);
    EXPECT_TRUE(context.linkRegions.empty());
    Paint(index, &job, true, &context);
    ASSERT_EQ(context.linkRegions.size(), 2u);
    const SLinkRegion& first = context.linkRegions[0];
    const SLinkRegion& second = context.linkRegions[1];
    EXPECT_EQ(first.link, QStringLiteral("sbi::9"));
    EXPECT_EQ(second.link, QStringLiteral("sbi::7"));
    // Output units of a surface in inches at page scale 1 are inches; a single column is wider
    // with its gap than the usable width, so it starts at the left margin.
    EXPECT_NEAR(first.pageRect.left(), 8 * 0.05, 1e-6);
    EXPECT_NEAR(second.pageRect.left(), first.pageRect.right(), 1e-9);
    EXPECT_GT(first.pageRect.width(), second.pageRect.width());
}
