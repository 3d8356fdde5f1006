/*
 * Checks how a book's table of contents is laid out, numbered, indented and linked, without a real
 * book or printer. Each test fills a fake source with entries, builds a CQVContent over it and the
 * shared 8 by 10 inch page, and paints it for a fake print job onto a recording device. The
 * assertions then read back the recorded texts, their places and the link areas. Row and page
 * counts depend on the fonts present, so they are worked out from heights that the object itself
 * reports rather than written as fixed numbers.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "BookPageFakes.h"
#include "PrintFakes.h"
#include "RecordingPaintDevice.h"
#include "platform/text/TestGuiApp.h"
#include "scene/CQVContent.h"
#include "scene/ChartDrawContext.h"

using namespace ywx;
using booktest::CFakeBookSource;
using Entry = booktest::CFakeBookSource::SContentsEntry;
using printtest::CFakePrintJob;
using qvtest::SRecordedPrimitive;

namespace {

// Several expected values come from this size: a twentieth of the 8 in width gives side margins of
// 0.4 in, and a fortieth gives an indentation step of 0.2 in. Changing the page means changing the
// sums that use a literal 8 or 10 below.
const CDRect kPage(0, 0, 8, 10);

// Draws one contents page for the job and returns what was recorded. The job's current page picks
// the page drawn. Pass `out` when the test needs the link areas, because they are left in the
// context and not in the returned list.
std::vector<SRecordedPrimitive> Paint(CQVContent& contents, ChartPrintJob* job, bool links = false,
                                      ChartDrawContext* out = nullptr)
{
    ChartDrawContext local;
    // Binding a reference lets the caller's context be filled in place, while callers that only
    // want the drawing use the local one, which dies on return.
    ChartDrawContext& context = out != nullptr ? *out : local;
    context.InitFromScale(1.0, nullptr);
    context.printJob = job;
    context.linkOutput = links;
    return qvtest::PaintInches([&](qvplatform::CGraphics& g) { contents.Draw(g, &context); });
}

// Only the first character is examined, so a joined text such as "5, 3" counts as one number.
// Entry titles and headings in these tests must therefore not begin with a digit.
bool IsNumber(const QString& text)
{
    // The empty test has to come first, since front() may not be called on an empty string.
    return !text.isEmpty() && text.front().isDigit();
}

// The page-number texts drawn, in order.
std::vector<QString> NumbersDrawn(const std::vector<SRecordedPrimitive>& drawn)
{
    std::vector<QString> numbers;
    for (const auto& t : booktest::Texts(drawn)) {
        if (IsNumber(t.text)) numbers.push_back(t.text);
    }
    return numbers;
}

// A book: cover, contents, chart 7 of 2 pages, chart 9 of 3 pages, index.
CFakePrintJob Book()
{
    // Each element gives its page count, its special kind and its chart number, with -1 for
    // elements that are not charts. Counting from 1, the cover is page 1, the contents 2, chart 7
    // pages 3 to 4, chart 9 pages 5 to 7 and the index 8.
    CFakePrintJob job;
    job.elements = {{1, ChartPrintJob::kSpecialCover, -1},
                    {1, ChartPrintJob::kSpecialContents, -1},
                    {2, 0, 7},
                    {3, 0, 9},
                    {1, ChartPrintJob::kSpecialIndex, -1}};
    // Pages of the job are counted from zero here, so 1 is the contents page, right after the
    // one-page cover.
    job.currentPage = 1;
    return job;
}

}  // namespace

// Texts are measured with the platform's fonts.
class ContentsPage : public testing::Test {
protected:
    // Qt needs a GUI application before fonts can be used. Doing this ahead of each test lets any
    // of them run alone.
    void SetUp() override { qvtest::EnsureGuiApp(); }
};

TEST_F(ContentsPage, LayoutAndIdentity)
{
    auto source = std::make_shared<CFakeBookSource>();
    // A hundred equal entries of level 0 make the page count depend on the row height alone.
    source->contents.assign(100,
                            Entry{IPublishingData::kEntrySubChart, QStringLiteral("x"), 0, {}});
    CQVContent contents(printtest::Holding(source), &kPage);
    EXPECT_EQ(contents.GetKind(), ekContents);
    EXPECT_EQ(contents.GetPageType(), CQVPrintElem::kPageContents);
    EXPECT_EQ(contents.GetName(), QStringLiteral("Content"));
    // The element's name slot answers the same.
    EXPECT_EQ(static_cast<const CQVElement&>(contents).GetText(), contents.GetName());
    // The row is the taller of the entry and sub-entry lines.
    EXPECT_GT(contents.GetEntryRowHeight(), contents.GetSubEntryRowHeight());
    EXPECT_EQ(contents.GetRowHeight(), contents.GetEntryRowHeight());
    const CQVPrintElem::SPageBand band = contents.GetTitleBand();
    EXPECT_GT(band.height, 0);
    EXPECT_NEAR(band.gap, band.height * 0.5, 1e-9);  // a one-line heading
    const double row = contents.GetRowHeight();
    // The title band, its gap above and below and half a row are taken off the page, and the cast
    // drops any partial row. With a band of 0.5 in, a gap of 0.25 in and rows of 0.25 in, 8.875 in
    // remain, which holds 35 rows.
    const int rows = static_cast<int>((10 - 2 * band.gap - band.height - row * 0.5) / row);
    EXPECT_EQ(contents.GetRowsPerPage(), rows);
    // Division rounded up: at 35 rows a page, (100 + 34) / 35 gives 3 pages.
    EXPECT_EQ(contents.GetPageCount(false), (100 + rows - 1) / rows);

    // A count beyond any real book is bounded, a negative one is none.
    source->contentsCount = 1 << 30;
    CQVContent huge(printtest::Holding(source), &kPage);
    // The count stops at one million entries, although the source claims 1 << 30.
    EXPECT_EQ(huge.GetPageCount(false), (1000000 + rows - 1) / rows);
    source->contentsCount = -3;
    CQVContent negative(printtest::Holding(source), &kPage);
    // Even with no entries there is one page, so callers do not get a count of zero.
    EXPECT_EQ(negative.GetPageCount(false), 1);
    source->contentsCount.reset();

    // With no source at all there is still one page, and painting it may leave at most one
    // primitive. Without a print job, even a filled contents draws nothing.
    CQVContent bare(PublishingDataHolder{}, &kPage);
    EXPECT_EQ(bare.GetPageCount(false), 1);
    CFakePrintJob job = Book();
    EXPECT_TRUE(Paint(bare, &job).size() <= 1);
    EXPECT_TRUE(Paint(contents, nullptr).empty());
}

// Printed alone the contents numbers its entries one after another, skipping kinds 2 and 3;
// in a book they take the pages of their charts and elements.
TEST_F(ContentsPage, PageNumbers)
{
    auto source = std::make_shared<CFakeBookSource>();
    source->contents = {
        {IPublishingData::kEntryCover, QStringLiteral("Cover"), 0, {}},
        {IPublishingData::kEntrySubChart, QStringLiteral("Sales"), 0, {9, 7}},
        {IPublishingData::kEntryUnnumberedA, QStringLiteral("Part two"), 0, {}},
        {IPublishingData::kEntrySubChart, QStringLiteral("Nobody"), 0, {}},
        {IPublishingData::kEntryUnnumberedB, QStringLiteral("Note"), 0, {}},
        {IPublishingData::kEntryIndex, QStringLiteral("Index"), 0, {}},
        {IPublishingData::kEntrySubChart, QStringLiteral("Elsewhere"), 0, {42}},
    };
    CQVContent contents(printtest::Holding(source), &kPage);

    CFakePrintJob alone;
    alone.elements = {{1, ChartPrintJob::kSpecialContents, -1}};
    // The two unnumbered entries do not use up a number: Cover is 1, Sales 2, Nobody 3, Index 4
    // and Elsewhere 5. Having no charts does not matter when printed alone.
    EXPECT_EQ(NumbersDrawn(Paint(contents, &alone)),
              (std::vector<QString>{"1", "2", "3", "4", "5"}));

    CFakePrintJob book = Book();
    const auto drawn = Paint(contents, &book);
    // Sales lists charts 9 and 7, so it shows their first pages in that order, unsorted: "5, 3".
    // Nobody has no chart and gets no number. Chart 42 is not in the job, and its entry shows 9,
    // one past the eight pages.
    EXPECT_EQ(NumbersDrawn(drawn), (std::vector<QString>{"1", "5, 3", "8", "9"}));
    // Entries without a number get no dot leader.
    for (const char* plain : {"Part two", "Nobody", "Note"}) {
        // FindText also finds a text that continues after the wanted words, as the lookup of Sales
        // with its dots shows. Comparing the full text below is what proves that no leader was
        // added.
        const SRecordedPrimitive* t = booktest::FindText(drawn, QString::fromLatin1(plain));
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->text, QString::fromLatin1(plain));
    }
    const SRecordedPrimitive* sales = booktest::FindText(drawn, QStringLiteral("Sales"));
    ASSERT_NE(sales, nullptr);
    EXPECT_TRUE(sales->text.endsWith(QStringLiteral("...")));
}

// Levels 0 and 1 are not indented, deeper ones by a fortieth of the width each, up to half
// the width; the source may ask for no indentation at all. Line breaks become spaces.
TEST_F(ContentsPage, IndentationAndOneLineTexts)
{
    for (const int indentation : {0, IPublishingData::kNoIndentation}) {
        SCOPED_TRACE(indentation);
        auto source = std::make_shared<CFakeBookSource>();
        source->indentation = indentation;
        source->contents = {
            {IPublishingData::kEntryUnnumberedA, QStringLiteral("L0"), 0, {}},
            {IPublishingData::kEntryUnnumberedA, QStringLiteral("L1"), 1, {}},
            {IPublishingData::kEntryUnnumberedA, QStringLiteral("L2"), 2, {}},
            {IPublishingData::kEntryUnnumberedA, QStringLiteral("L30"), 30, {}},
            {IPublishingData::kEntryUnnumberedA, QStringLiteral("A\r\nB\rC\nD"), 0, {}},
        };
        CQVContent contents(printtest::Holding(source), &kPage);
        CFakePrintJob job = Book();
        const auto drawn = Paint(contents, &job);
        // Gives the left edge of a text in device pixels, at 100 to the inch. A fatal assertion
        // cannot be used in a lambda that returns a value, so a missing text is reported and 0
        // stands in for its place.
        auto x = [&](const char* text) {
            const SRecordedPrimitive* t = booktest::FindText(drawn, QString::fromLatin1(text));
            EXPECT_NE(t, nullptr);
            return t != nullptr ? t->bounds.left() : 0.0;
        };
        const double base = x("L0");
        const bool indent = indentation != IPublishingData::kNoIndentation;
        EXPECT_NEAR(x("L1") - base, 0, 0.5);
        // Level 2 is one step deeper than level 1: 8 / 40 is 0.2 in, or 20 pixels.
        EXPECT_NEAR(x("L2") - base, indent ? 100 * 8 / 40.0 : 0, 0.5);
        // Level 30 would need 29 steps, or 5.8 in, so the limit applies. It holds the text at 4 in
        // from the page's edge, which is 3.6 in, or 360 pixels, beyond the 0.4 in margin.
        EXPECT_NEAR(x("L30") - base, indent ? 100 * (4 - 8 / 20.0) : 0, 0.5);
        EXPECT_NE(booktest::FindText(drawn, QStringLiteral("A B C D")), nullptr);
        // Deeper entries are drawn in the sub-entry style.
        const SRecordedPrimitive* l0 = booktest::FindText(drawn, QStringLiteral("L0"));
        const SRecordedPrimitive* l2 = booktest::FindText(drawn, QStringLiteral("L2"));
        ASSERT_TRUE(l0 != nullptr && l2 != nullptr);
        EXPECT_GT(l0->fontPixelSize, l2->fontPixelSize);
    }
}

// Later pages carry " Continued" and start at entry rowsPerPage × page.
TEST_F(ContentsPage, SecondPage)
{
    auto source = std::make_shared<CFakeBookSource>();
    for (int i = 0; i < 80; ++i) {
        source->contents.push_back(
            {IPublishingData::kEntryUnnumberedA, QStringLiteral("Entry %1").arg(i), 0, {}});
    }
    CQVContent contents(printtest::Holding(source), &kPage);
    // The number of rows depends on the fonts, so this makes sure that 80 entries really spill
    // onto a second page before it is asked for.
    ASSERT_GE(contents.GetPageCount(false), 2);
    CFakePrintJob job;
    job.elements = {{contents.GetPageCount(false), ChartPrintJob::kSpecialContents, -1}};
    job.currentPage = 1;
    const auto texts = booktest::Texts(Paint(contents, &job));
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts[0].text, QStringLiteral("Contents Continued"));
    // Entries are named from zero, so with 35 rows a page the second page opens with "Entry 35".
    // The unnumbered kind keeps dots and numbers out of the compared text.
    EXPECT_EQ(texts[1].text, QStringLiteral("Entry %1").arg(contents.GetRowsPerPage()));
}

// Six entries yield four links, in entry order. A chart entry links to the first chart it lists,
// here 9 and not 7, while an entry without charts and an unnumbered one yield none.
TEST_F(ContentsPage, Links)
{
    auto source = std::make_shared<CFakeBookSource>();
    source->contents = {
        {IPublishingData::kEntrySubChart, QStringLiteral("Sales"), 0, {9, 7}},
        {IPublishingData::kEntrySubChart, QStringLiteral("Nobody"), 0, {}},
        {IPublishingData::kEntryCover, QStringLiteral("Cover"), 0, {}},
        {IPublishingData::kEntryContents, QStringLiteral("Contents"), 0, {}},
        {IPublishingData::kEntryIndex, QStringLiteral("Index"), 0, {}},
        {IPublishingData::kEntryUnnumberedA, QStringLiteral("Part"), 0, {}},
    };
    CQVContent contents(printtest::Holding(source), &kPage);
    CFakePrintJob job = Book();
    ChartDrawContext context;
    Paint(contents, &job, true, &context);
    std::vector<QString> links;
    for (const SLinkRegion& r : context.linkRegions) links.push_back(r.link);
    EXPECT_EQ(links, (std::vector<QString>{"sbi::9", "tit::", "cnt::", "idx::"}));
    // The whole cell of the entry, in inches.
    const QRectF first = context.linkRegions.front().pageRect;
    // The area runs from margin to margin, 0.4 in to 7.6 in, so it covers the dots and page number
    // as well as the title.
    EXPECT_NEAR(first.left(), 8 / 20.0, 1e-9);
    EXPECT_NEAR(first.right(), 8 - 8 / 20.0, 1e-9);
    EXPECT_NEAR(first.height(), contents.GetRowHeight(), 1e-9);
}

// A recorded page hands back the link areas it collected; a file that cannot be written hands
// back none, even to a list that held some.
TEST_F(ContentsPage, RecordedPageYieldsItsLinks)
{
    auto source = std::make_shared<CFakeBookSource>();
    source->contents = {
        {IPublishingData::kEntrySubChart, QStringLiteral("Sales"), 0, {9}},
        {IPublishingData::kEntryContents, QStringLiteral("Contents"), 0, {}},
    };
    CQVContent contents(printtest::Holding(source), &kPage);
    CFakePrintJob job = Book();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::vector<SLinkRegion> regions;
    ASSERT_TRUE(
        contents.RenderToMetafile(dir.filePath(QStringLiteral("c.svg")), 0, 0, &job, &regions));
    std::vector<QString> links;
    for (const SLinkRegion& r : regions) links.push_back(r.link);
    EXPECT_EQ(links, (std::vector<QString>{"sbi::9", "cnt::"}));
    // The size must be certain before the two regions are indexed, hence the fatal form.
    ASSERT_EQ(regions.size(), 2u);
    EXPECT_GT(regions[0].pageRect.width(), 0.0);
    EXPECT_LT(regions[0].pageRect.top(), regions[1].pageRect.top());

    // The list still holds the two regions from the successful call, which is what makes the
    // emptiness check below meaningful.
    EXPECT_FALSE(
        contents.RenderToMetafile(dir.filePath(QStringLiteral("c.emf")), 0, 0, &job, &regions));
    EXPECT_TRUE(regions.empty());
}

// Output kind 2 counts pages without the page-count flag; every other kind with it.
TEST_F(ContentsPage, PageCountFlagByOutputKind)
{
    for (const int kind : {IPublishingData::kSourceComponent, IPublishingData::kSourcePrinter,
                           IPublishingData::kSourceChart}) {
        SCOPED_TRACE(kind);
        auto source = std::make_shared<CFakeBookSource>();
        source->outputKind = kind;
        source->contents = {{IPublishingData::kEntrySubChart, QStringLiteral("Sales"), 0, {7}},
                            {IPublishingData::kEntryIndex, QStringLiteral("Index"), 0, {}}};
        CQVContent contents(printtest::Holding(source), &kPage);
        // This job wraps the usual book and records the flag passed with each page count request,
        // so the test sees what was asked and not just the numbers printed.
        booktest::CFlagJob job;
        job.job = Book();
        Paint(contents, &job);
        const bool expected = kind != IPublishingData::kSourceComponent;
        // Two numbered entries, one for chart 7 and one for the index, leave two flags, and both
        // must agree with the output kind.
        EXPECT_EQ(job.flags, (std::vector<bool>{expected, expected}));
    }
}
