// Printing and previewing a chart through its view: the pages of the print loop in order, the
// PDF that a job writes, the preview's switch of the view's elements and its way back, charts
// printed with their sub-charts at one page size, and the failures the user is told of.
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <memory>

#include "FirstLightSupport.h"
#include "PdfFacts.h"
#include "app/CQVExtView.h"
#include "app/CQVPreviewDialogBar.h"
#include "app/CQVPrintPreview.h"
#include "app/CQuorvinReaderApp.h"
#include "app/CSelection.h"
#include "boxes/CQVBox.h"
#include "core/XChartApp.h"
#include "core/XIterator.h"
#include "find/FindHolder.h"
#include "model/XChart.h"
#include "scene/CQVChart.h"
#include "scene/CQVSelection.h"

using namespace ywx;

namespace {

// Builds a print range for the tests below. An empty list stands for all pages, and -1 between two
// pages stands for the run from one to the other, so {1, -1, 3} prints pages 1, 2 and 3.
PrintRange Pages(std::vector<int32_t> list, int copies, bool collate)
{
    PrintRange range;
    // Read before the list is moved from on the next line; afterwards its content is no longer
    // defined.
    range.allPages = list.empty();
    range.pageList = std::move(list);
    range.copies = copies;
    range.collate = collate ? 1 : 0;
    return range;
}

// A view that cannot open its preview window.
class CNoPreviewView final : public CQVExtView {
public:
    using CQVExtView::CQVExtView;

protected:
    // Refusing here sends PrintPreview down its failure path, after it has already begun to change
    // the view.
    bool StartPreview() override { return false; }
};

// Gives a test its own program, temporary folder and frame. The message handler, the file name
// runner and the print range are static state of CQVExtView that outlives a test, so the
// constructor and destructor reset them between tests.
class ChartPrintingTest : public ::testing::Test {
protected:
    ChartPrintingTest()
    {
        m_app = XPtr<CQuorvinReaderApp>(new CQuorvinReaderApp(QLocale::c(), m_dir.path()));
        m_app->SetCreatesWindows(false);
        m_frame.setWindowTitle(QStringLiteral("Sample"));
        // The handler captures this fixture, so it must be taken away again before the fixture
        // goes. The texts are kept in order for tests that compare the whole list.
        CQVExtView::SetMessageHandler([this](const QString& text) { m_messages.append(text); });
        // GetPrintRange hands out a reference to the shared range, so this assignment clears what
        // an earlier test may have set there.
        CQVExtView::GetPrintRange(CQVExtView::kRangeChart) = PrintRange{};
    }
    ~ChartPrintingTest() override
    {
        CQVExtView::SetMessageHandler(nullptr);
        // A runner set by a test may capture that test's locals by reference. They are gone once
        // the test body ends, so the runner must not stay set for the next test.
        CQVExtView::SetFileNameRunner(nullptr);
        CQVExtView::GetPrintRange(CQVExtView::kRangeChart) = PrintRange{};
    }

    // A view in the frame showing the sample's current chart.
    template <class View = CQVExtView>
    std::unique_ptr<View> OpenView()
    {
        // A function that returns a value cannot use the ASSERT macros, so a failed opening is
        // recorded here and null is returned. Callers stop on it with ASSERT_TRUE(view).
        if (!m_app->OpenDocumentFile(qvtest::SampleChartPath())) {
            ADD_FAILURE() << m_app->GetStartError().toStdString();
            return nullptr;
        }
        // The view is owned by the test's local pointer and so is destroyed before m_frame, which
        // belongs to the fixture.
        auto view = std::make_unique<View>(&m_frame);
        view->SetQuiet(true);
        view->OnInitialUpdate();
        EXPECT_TRUE(view->ShowChart(m_app->GetOpenChart(), nullptr, nullptr));
        return view;
    }

    QString PdfPath(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }

    // Printing to a PDF file needs no real printer and leaves a result that ReadPdfFacts can read
    // back. The path is fixed in the printer, so a job with another target gets a new one.
    static std::unique_ptr<QPrinter> PdfPrinter(const QString& path)
    {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(path);
        return printer;
    }

    // The widget application comes before the frame.
    const bool m_started = (qvtest::EnsureReaderStarted(), true);
    // Declared before m_app and therefore destroyed after it: the program that was given this path
    // is gone before the folder is deleted.
    QTemporaryDir m_dir;
    XPtr<CQuorvinReaderApp> m_app;
    QWidget m_frame;
    // Filled through the static message handler. The destructor's body clears that handler before
    // this list is destroyed.
    QStringList m_messages;
};

TEST_F(ChartPrintingTest, CtrlFShowsTheFindWindowThroughTheFindHolder)
{
    const std::unique_ptr<CQVExtView> view = OpenView();
    ASSERT_TRUE(view);
    XChartApp* app = view->GetChartApp();
    ASSERT_NE(app, nullptr);
    nsFind::FindHolder* holder = app->GetFindHolder();
    ASSERT_NE(holder, nullptr);
    // Checked first, so that the change to true below can come from the key press alone.
    EXPECT_FALSE(holder->GetShown()->Get());
    QTest::keyClick(view.get(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(holder->GetShown()->Get());
    EXPECT_EQ(holder->GetCaption()->Get(), QStringLiteral("Find"));
}

}  // namespace

TEST(PrintPageOrderTest, CopiesCollationAndMissingPages)
{
    // Two copies of pages 1 to 3 come out set after set when collated, and page by page (1, 1, 2,
    // 2, 3, 3) when not. The order of the list is kept, zero copies count as one, and a chart
    // without pages gives an empty order whatever the number of copies.
    const struct {
        PrintRange range;
        int pageCount;
        std::vector<int> pages;
    } cases[] = {
        {Pages({1, -1, 3}, 2, true), 5, {1, 2, 3, 1, 2, 3}},
        {Pages({1, -1, 3}, 2, false), 5, {1, 1, 2, 2, 3, 3}},
        {Pages({}, 1, false), 2, {1, 2}},
        // Pages the chart does not have are left out, with no blank page in their place.
        {Pages({3, 9, 1}, 1, false), 3, {3, 1}},
        {Pages({}, 0, false), 4, {1, 2, 3, 4}},
        {Pages({}, 3, true), 0, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PrintPageOrder(c.range, c.pageCount), c.pages)
            << "copies " << c.range.copies << " collate " << c.range.collate;
    }
}

TEST_F(ChartPrintingTest, APrintoutWritesEveryCopyOfItsPagesOnTheChartsPaper)
{
    const std::unique_ptr<CQVExtView> view = OpenView();
    ASSERT_TRUE(view);
    const int pages = view->GetTotalPageCount();
    // With zero pages the count of 2 * pages below would also match an empty printout.
    ASSERT_GE(pages, 1);
    const LayoutOptions* layout = view->GetChart()->GetLayoutOptions(false);
    ASSERT_NE(layout, nullptr);

    CQVExtView::GetPrintRange(CQVExtView::kRangeChart) = Pages({}, 2, true);
    const QString path = PdfPath("two.pdf");
    const std::unique_ptr<QPrinter> printer = PdfPrinter(path);
    ASSERT_TRUE(view->PrintChart(true, printer.get())) << m_messages.join('\n').toStdString();

    const qvtest::SPdfFacts pdf = qvtest::ReadPdfFacts(path);
    ASSERT_TRUE(pdf.readable);
    EXPECT_TRUE(pdf.complete);
    // The copies are written out as pages of the one file: a chart of three pages gives six.
    EXPECT_EQ(pdf.pageCount, 2 * pages);
    ASSERT_EQ(pdf.mediaBoxes.size(), static_cast<size_t>(pdf.pageCount));
    // The paper the chart was laid out for, in points.
    for (const QSizeF& box : pdf.mediaBoxes) {
        // The paper size is in inches and a point is 1/72 inch, so a width of 8.5 must give 612
        // points. The tolerance of one point leaves room for rounding in the PDF.
        EXPECT_NEAR(box.width(), layout->paperSize.cx * 72, 1.0);
        EXPECT_NEAR(box.height(), layout->paperSize.cy * 72, 1.0);
    }
    // The view shows its own chart again, on its first page.
    EXPECT_EQ(view->GetCurrentPage(), 0);
    EXPECT_TRUE(m_messages.isEmpty());
}

TEST_F(ChartPrintingTest, TheCurrentChartPrintsWithItsSubCharts)
{
    const std::unique_ptr<CQVExtView> view = OpenView();
    ASSERT_TRUE(view);
    const int shownPages = view->GetTotalPageCount();
    // The other fields keep the defaults the fixture has just set, so one copy of the whole range
    // is not asked for here explicitly.
    CQVExtView::GetPrintRange(CQVExtView::kRangeChart).printWhat = PrintRange::kCurrentChart;
    const QString path = PdfPath("with-sub-charts.pdf");
    const std::unique_ptr<QPrinter> printer = PdfPrinter(path);
    ASSERT_TRUE(view->PrintChart(true, printer.get()));
    // The chart's pages, then at least one page of its sub-chart.
    EXPECT_GT(qvtest::ReadPdfFacts(path).pageCount, shownPages);
}

TEST_F(ChartPrintingTest, PrintToFileAsksForTheNameAndWritesThere)
{
    const std::unique_ptr<CQVExtView> view = OpenView();
    ASSERT_TRUE(view);
    CQVExtView::GetPrintRange(CQVExtView::kRangeChart).printToFile = true;
    QStringList asked;
    QString answer = PdfPath("chosen.prn");
    // Takes the place of the file dialog: it records what it was asked and hands back the prepared
    // name. Since it captures by reference, clearing the answer later turns the same runner into a
    // cancelled dialog.
    CQVExtView::SetFileNameRunner([&](QWidget*, const QString& title, const QString& name,
                                      const QString& extension, const QString& filter,
                                      QString& chosen) {
        asked = {title, name, extension, filter};
        chosen = answer;
        return !answer.isEmpty();
    });
    const std::unique_ptr<QPrinter> printer = PdfPrinter(PdfPath("ignored.pdf"));
    ASSERT_TRUE(view->PrintChart(true, printer.get()));
    // The filter is made of pairs of a text and a pattern, separated by bars and ended by two
    // bars.
    EXPECT_EQ(asked, (QStringList{"Print to File", "Output.prn", "prn",
                                  "Printer Files (*.prn)|*.prn|All Files (*.*)|*.*||"}));
    // The file is a PDF in spite of its extension, because the printer's output format stays as
    // PdfPrinter set it.
    EXPECT_GE(qvtest::ReadPdfFacts(PdfPath("chosen.prn")).pageCount, 1);
    EXPECT_FALSE(QFile::exists(PdfPath("ignored.pdf")));

    // Cancelling the name prints nothing.
    answer.clear();
    EXPECT_FALSE(view->PrintChart(true, printer.get()));
    EXPECT_FALSE(QFile::exists(PdfPath("ignored.pdf")));
}

TEST_F(ChartPrintingTest, AJobThatCannotStartSaysSoAndGivesTheWindowBack)
{
    const std::unique_ptr<CQVExtView> view = OpenView();
    ASSERT_TRUE(view);
    // Not quiet: the window is disabled for the job and the progress dialog shows.
    view->SetQuiet(false);
    // The folder in this path does not exist, so the printer cannot open its file and the job
    // fails at its start.
    const std::unique_ptr<QPrinter> printer =
        PdfPrinter(m_dir.filePath(QStringLiteral("no/such/folder/out.pdf")));
    EXPECT_FALSE(view->PrintChart(true, printer.get()));
    EXPECT_EQ(m_messages, QStringList{"Could not start print job."});
    // The window was disabled for the job, so the failure path has to enable it again as well.
    EXPECT_TRUE(m_frame.isEnabled());
}

TEST_F(ChartPrintingTest, APreviewShowsPrintChartsAndEndingItRestoresTheView)
{
    const std::unique_ptr<CQVExtView> view = OpenView();
    ASSERT_TRUE(view);
    CQVChart* shown = view->GetChart();
    CQVBoxList boxes;
    shown->CollectBoxes(boxes, false);
    ASSERT_GE(boxes.GetCount(), 3u);
    auto box = boxes.begin();
    CQVSelection* selection = view->GetSelection();
    for (int i = 0; i < 3; ++i, ++box) {
        selection->Add(*box);
    }
    // A copy, because the preview empties the selection. Comparing it afterwards checks both the
    // order and that the very same elements come back.
    const std::list<CQVElement*> before = selection->GetElementList();

    ASSERT_TRUE(view->PrintPreview());
    EXPECT_TRUE(view->IsInPreview());
    EXPECT_TRUE(selection->IsEmpty());
    EXPECT_EQ(m_frame.windowTitle(), QStringLiteral("Sample - Preview"));
    // The preview prints charts of its own; the shown scene waits aside.
    EXPECT_NE(view->GetChart(), shown);
    EXPECT_TRUE(view->GetParkedPrintElements().Contains(shown));
    ASSERT_NE(view->GetPreviewWindow(), nullptr);
    EXPECT_NE(view->GetPreviewWindow()->GetBar()->Action(CQVPreviewDialogBar::kCmdNextPage),
              nullptr);

    // The bar's Close ends it.
    view->GetPreviewWindow()->GetBar()->Action(CQVPreviewDialogBar::kCmdClose)->trigger();
    // No events are processed after the trigger, so closing must have restored the view by the
    // time trigger returns.
    EXPECT_FALSE(view->IsInPreview());
    EXPECT_EQ(view->GetChart(), shown);
    EXPECT_TRUE(view->GetParkedPrintElements().IsEmpty());
    EXPECT_EQ(selection->GetElementList(), before);
    EXPECT_EQ(m_frame.windowTitle(), QStringLiteral("Sample"));
    EXPECT_EQ(view->GetPreviewWindow(), nullptr);
}

TEST_F(ChartPrintingTest, APreviewThatCannotStartSaysSoAndRestoresTheView)
{
    const std::unique_ptr<CNoPreviewView> view = OpenView<CNoPreviewView>();
    ASSERT_TRUE(view);
    CQVChart* shown = view->GetChart();
    CQVBoxList boxes;
    shown->CollectBoxes(boxes, false);
    ASSERT_FALSE(boxes.IsEmpty());
    view->GetSelection()->Add(boxes.GetHead());

    EXPECT_FALSE(view->PrintPreview());
    EXPECT_EQ(m_messages, QStringList{"Command failed."});
    EXPECT_FALSE(view->IsInPreview());
    EXPECT_EQ(view->GetChart(), shown);
    // Just the shown chart is left: the charts made for the preview must not stay among the
    // elements.
    EXPECT_EQ(view->GetPrintElements().GetCount(), 1u);
    EXPECT_TRUE(view->GetSelection()->Contains(boxes.GetHead()));
    EXPECT_EQ(m_frame.windowTitle(), QStringLiteral("Sample"));
}

TEST_F(ChartPrintingTest, ChartsPrintedTogetherShareTheLargestPageSize)
{
    const std::unique_ptr<CQVExtView> view = OpenView();
    ASSERT_TRUE(view);
    XChart* chart = view->GetChartObject();
    // This view has no frame and is never shown; it serves to collect the charts of a job and
    // match their pages.
    CQVExtView job(nullptr);
    job.SetQuiet(true);
    job.AddChartWithSubCharts(chart);
    // The sample has one sub-chart besides the chart itself, on a smaller page.
    ASSERT_EQ(job.GetPrintElements().GetCount(), 2u);
    std::vector<CQVChart*> charts;
    for (CQVPrintElem* element : job.GetPrintElements()) {
        charts.push_back(static_cast<CQVChart*>(element));
    }
    // Both sizes are copied before MatchPageSizes changes the charts, as the expected size is
    // worked out from them.
    const CDSize a = charts[0]->GetPageExtent();
    const CDSize b = charts[1]->GetPageExtent();
    // If the pages were already equal, the matching below would prove nothing.
    ASSERT_FALSE(std::abs(a.cx - b.cx) < 1e-6 && std::abs(a.cy - b.cy) < 1e-6);

    // Every entry already prints: nothing extra is made.
    job.AddSubChartCharts(chart);
    EXPECT_TRUE(job.GetExtraPrintCharts().IsEmpty());
    job.MatchPageSizes(chart);
    // Width and height are taken separately, so the result may be a size that neither chart had: 8
    // by 11 and 11 by 8 give 11 by 11.
    const CDSize largest(std::max(a.cx, b.cx), std::max(a.cy, b.cy));
    for (CQVChart* printChart : charts) {
        EXPECT_NEAR(printChart->GetPageExtent().cx, largest.cx, 1e-6);
        EXPECT_NEAR(printChart->GetPageExtent().cy, largest.cy, 1e-6);
    }

    // A chart printed alone measures its page against the others kept aside.
    CQVExtView single(nullptr);
    single.AddPrintChart(FindShownSubChart(view->GetChart()), 0);
    ASSERT_EQ(single.GetPrintElements().GetCount(), 1u);
    single.AddSubChartCharts(chart);
    // The other chart is kept apart from the print elements: it counts for the page size but adds
    // no pages to the job. It has to be there before MatchPageSizes runs.
    EXPECT_EQ(single.GetExtraPrintCharts().GetCount(), 1u);
    single.MatchPageSizes(chart);
    const CDSize matched =
        static_cast<CQVChart*>(single.GetPrintElements().GetHead())->GetPageExtent();
    EXPECT_NEAR(matched.cx, largest.cx, 1e-6);
    EXPECT_NEAR(matched.cy, largest.cy, 1e-6);
}

namespace {

TEST_F(ChartPrintingTest, TheSelectionPrintsAsABookOfItsOwnAndNothingSelectedPrintsNothing)
{
    const std::unique_ptr<CQVExtView> view = OpenView();
    ASSERT_TRUE(view);
    CQVExtView::GetPrintRange(CQVExtView::kRangeChart).printWhat = PrintRange::kSelection;

    // Nothing selected: no book, no file, and the user is told.
    const QString none = PdfPath("none.pdf");
    std::unique_ptr<QPrinter> printer = PdfPrinter(none);
    EXPECT_FALSE(view->PrintChart(true, printer.get()));
    // QFileInfo gives size 0 for a missing file, so this accepts no file as well as an empty one.
    EXPECT_FALSE(QFileInfo(none).size() > 0);
    EXPECT_EQ(view->GetLastPrintError(), QStringLiteral("Command failed."));

    // One box selected: its book prints.
    CQVBoxList boxes;
    view->GetChart()->CollectBoxes(boxes, false);
    CQVBox* chosen = nullptr;
    for (CQVBox* box : boxes) {
        // Co-boxes and hidden boxes are passed over, so the book is made from an ordinary visible
        // box.
        if (!box->IsCoBox() && !box->IsHidden()) {
            chosen = box;
            break;
        }
    }
    ASSERT_NE(chosen, nullptr);
    view->SelectElement(chosen, true, false, false, true);
    // A new name and printer keep this result apart from that of the refused job.
    const QString one = PdfPath("one.pdf");
    printer = PdfPrinter(one);
    ASSERT_TRUE(view->PrintChart(true, printer.get())) << m_messages.join('\n').toStdString();
    const qvtest::SPdfFacts pdf = qvtest::ReadPdfFacts(one);
    ASSERT_TRUE(pdf.readable);
    EXPECT_GE(pdf.pageCount, 1);
}

}  // namespace
