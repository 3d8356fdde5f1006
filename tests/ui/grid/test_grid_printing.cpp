/*
 * Checks grid printing from the cutting of rows and columns into page bands up to whole jobs
 * written to a PDF file. A job asks the registered printer system for a printer, lets the
 * registered print dialog choose the range, plans the pages, then draws them one by one through
 * DrawPreparedPage while a progress dialog shows. The fixture puts its own printer system, dialog
 * and message handler in those global places and takes them out again afterwards. Layout tests
 * skip the job: they prepare pages for a given size and draw them on a recording device, whose
 * texts and rectangles are then compared.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QPicture>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <map>

#include "GridTestApp.h"
#include "RecordingPaintDevice.h"
#include "text/page/XPrinterSystem.h"
#include "ui/grid/CQVGridWnd.h"
#include "ui/grid/CQVPrintingDialog.h"
#include "ui/grid/CQtPrintDialog.h"
#include "ui/grid/XPrintDialog.h"

using ywx::CGridPages;
using ywx::CGridPrintState;
using ywx::CPrinterSettings;
using ywx::CQVGridWnd;
using ywx::CQVPrintingDialog;
using ywx::PrintRange;
using ywx::SGridBand;
using ywx::XPrintDialog;

namespace gridprint {

// A grid with a printed header column, that notes what the print job showed at each page and
// can press Cancel on a chosen page.
class CHeaderedGrid : public CQVGridWnd {
public:
    // Handed to the print code by PrintHeaderColumnWidth; at 0 the header column takes no width.
    int headerColumnWidth = 0;
    // Counted from 0 like the pages drawn, so -1 matches no page.
    int cancelOnPage = -1;
    std::vector<int> drawnPages;
    std::vector<QString> pageTexts;
    QString documentText;
    QString printerText;
    QString portText;

    void DrawPreparedPage(QPainter& painter, int page) override
    {
        drawnPages.push_back(page);
        // The job's progress dialog is not handed out by the grid, so it is looked up among the
        // application's widgets. When a test draws a page directly no such dialog is visible, and
        // only the page number is noted.
        for (QWidget* widget : QApplication::allWidgets()) {
            auto* progress = dynamic_cast<CQVPrintingDialog*>(widget);
            if (progress && progress->isVisible()) {
                pageTexts.push_back(progress->ItemText(CQVPrintingDialog::kItemPage));
                documentText = progress->ItemText(CQVPrintingDialog::kItemDocument);
                printerText = progress->ItemText(CQVPrintingDialog::kItemPrinter);
                portText = progress->ItemText(CQVPrintingDialog::kItemPort);
                if (page == cancelOnPage) {
                    // The click comes before the base class draws, so the page on which Cancel is
                    // pressed is still drawn and only the following ones are dropped.
                    QTest::mouseClick(progress->CancelButton(), Qt::LeftButton);
                }
                break;
            }
        }
        CQVGridWnd::DrawPreparedPage(painter, page);
    }

protected:
    int PrintHeaderColumnWidth() const override { return headerColumnWidth; }
};

// One printer, "Office Laser", whose jobs go to a PDF file; or none at all.
class CPdfPrinters : public ywx::XPrinterSystem {
public:
    // Can be switched off in the middle of a test, to see what the grid still holds from an
    // earlier query.
    bool hasPrinter = true;
    QString outputFile;

    QStringList ListPrinters() override
    {
        return hasPrinter ? QStringList{QStringLiteral("Office Laser")} : QStringList{};
    }
    bool GetDefaultPrinter(QString& name) override
    {
        name = hasPrinter ? QStringLiteral("Office Laser") : QString();
        return hasPrinter;
    }
    bool GetPrinterDefaults(const QString& name, CPrinterSettings& out) override
    {
        if (!hasPrinter) {
            return false;
        }
        out = {};
        out.printerName = name;
        return true;
    }
    // Paper lists, the settings editor and the device metrics answer false; the tests here print
    // without them.
    bool GetPaperNames(const QString&, QStringList&) override { return false; }
    bool GetPaperCodes(const QString&, std::vector<int16_t>&) override { return false; }
    bool EditSettings(QObject*, const CPrinterSettings&, CPrinterSettings&) override
    {
        return false;
    }
    bool GetDeviceMetrics(const CPrinterSettings&, ywx::SPrinterDeviceMetrics&) override
    {
        return false;
    }
    bool ApplyToDevice(const CPrinterSettings&, QPagedPaintDevice& device) override
    {
        // Only a QPrinter has an output file to set; another paged device is left as it is and
        // still reported as done.
        if (auto* printer = dynamic_cast<QPrinter*>(&device)) {
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(outputFile);
        }
        return true;
    }
};

// Answers the print dialog as told, with the range it is given.
class CAnsweringPrintDialog : public XPrintDialog {
public:
    EAnswer answer = kPrint;
    PrintRange chosen;
    int asked = 0;

    EAnswer Ask(QWidget*, PrintRange& range, CPrinterSettings&, QPrinter&) override
    {
        ++asked;
        // A cancelled dialog leaves the caller's range alone, while kSettingsChanged passes the
        // chosen range on just as kPrint does.
        if (answer != kCancelled) {
            range = chosen;
        }
        return answer;
    }
};

int PdfPageCount(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return -1;
    }
    // Latin-1 turns each byte into one character, so binary parts of the PDF cannot upset the
    // search.
    const QString bytes = QString::fromLatin1(file.readAll());
    // The last character class keeps out the page tree: "/Type /Page" followed by a line break
    // counts, "/Type /Pages" does not. The result is the number of page objects, so copies that
    // the job drew itself are counted too.
    return static_cast<int>(bytes.count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]"))));
}

std::vector<QString> TextsOf(const std::vector<qvtest::SRecordedPrimitive>& primitives)
{
    std::vector<QString> texts;
    for (const auto& p : primitives) {
        if (p.kind == qvtest::EPrimitive::Text) {
            texts.push_back(p.text);
        }
    }
    return texts;
}

bool Contains(const std::vector<QString>& texts, const QString& text)
{
    // Compares whole texts, so "0,1" is not found in "10,1".
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

class GridPrintingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        printers.outputFile = dir.filePath(QStringLiteral("grid.pdf"));
        // The registrations are global and point into this fixture, so TearDown has to clear them
        // before the members are destroyed.
        ywx::RegisterPrinterSystem(&printers);
        ywx::RegisterPrintDialog(&dialog);
        ywx::SetPrintJobMessageHandler([this](const QString& text) { messages.push_back(text); });
        // The progress dialog shows the window title as the name of the document.
        grid.setWindowTitle(QStringLiteral("Staff"));
    }
    void TearDown() override
    {
        ywx::RegisterPrinterSystem(nullptr);
        ywx::RegisterPrintDialog(nullptr);
        ywx::SetPrintJobMessageHandler({});
    }

    // columns x rows cells "r,c" under a header row "H<c>", each column 100 and each row 20
    // pixels.
    void Fill(int columns, int rows)
    {
        // Holds back the view's updates until the whole table is in place.
        CQVGridWnd::CRedrawLock lock(&grid);
        for (int column = 0; column < columns; ++column) {
            grid.SetColumnHeaderText(column, QStringLiteral("H%1").arg(column));
        }
        grid.SetColumnWidths(0, columns - 1, 100);
        for (int row = 0; row < rows; ++row) {
            for (int column = 0; column < columns; ++column) {
                grid.SetCellText(column, row, QStringLiteral("%1,%2").arg(row).arg(column));
            }
        }
        grid.SetRowHeights(0, rows - 1, 20);
    }

    qvtest::SGridAppReady appReady;
    QTemporaryDir dir;
    CPdfPrinters printers;
    CAnsweringPrintDialog dialog;
    std::vector<QString> messages;
    // Declared last and so destroyed first, while the printers, the dialog and the application it
    // may use still exist.
    CHeaderedGrid grid;
};

}  // namespace gridprint

using gridprint::GridPrintingTest;

TEST(GridPageBands, CutsRowsAndColumnsIntoBands)
{
    struct SCase {
        const char* name;
        bool columns;
        std::vector<int> extents;
        int usable;
        // A band is its first index, its last index (included) and the offset that centres it; row
        // bands keep offset 0.
        std::vector<SGridBand> bands;
        std::vector<int> extentsAfter;
    };
    // An exact fit stays in one band: with 20 usable, rows 10, 0 and 10 go together and the next
    // 10 starts a new band. A row of 500 on a page of 100 keeps its height, but a column of 900 is
    // cut to 600. The column of 50 before it cannot share that page and is centred at (600 - 50) /
    // 2 = 275. In the last case 200 + 200 leaves 100 of 500, hence offset 50, and 200 + 100 leaves
    // 200, hence offset 100.
    const SCase cases[] = {
        {"a row taller than the page stands alone",
         false,
         {20, 500, 20},
         100,
         {{0, 0, 0}, {1, 1, 0}, {2, 2, 0}},
         {20, 500, 20}},
        {"rows fill a band up to the page",
         false,
         {10, 10, 10, 10},
         25,
         {{0, 1, 0}, {2, 3, 0}},
         {10, 10, 10, 10}},
        {"hidden rows take no room",
         false,
         {10, 0, 10, 10},
         20,
         {{0, 2, 0}, {3, 3, 0}},
         {10, 0, 10, 10}},
        {"one band is centred", true, {300}, 600, {{0, 0, 150}}, {300}},
        {"a column wider than the page is narrowed",
         true,
         {50, 900},
         600,
         {{0, 0, 275}, {1, 1, 0}},
         {50, 600}},
        {"each band centres what it leaves",
         true,
         {200, 200, 200, 100},
         500,
         {{0, 1, 50}, {2, 3, 100}},
         {200, 200, 200, 100}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A copy, because SplitColumnBands narrows wide columns in the list it is given.
        std::vector<int> extents = c.extents;
        const std::vector<SGridBand> bands = c.columns ? ywx::SplitColumnBands(extents, c.usable)
                                                       : ywx::SplitRowBands(extents, c.usable);
        ASSERT_EQ(bands.size(), c.bands.size());
        for (size_t i = 0; i < bands.size(); ++i) {
            EXPECT_EQ(bands[i].first, c.bands[i].first) << i;
            EXPECT_EQ(bands[i].last, c.bands[i].last) << i;
            EXPECT_EQ(bands[i].offset, c.bands[i].offset) << i;
        }
        EXPECT_EQ(extents, c.extentsAfter);
    }
}

TEST(GridPageBands, RefusesPagesWithoutRoomOrTooMany)
{
    CGridPages pages;
    pages.pageSize = QSize(100, 100);
    // Each column and each row is as large as the page, so every one of them needs a band of its
    // own.
    pages.columnWidths.assign(300, 100);
    pages.rowHeights.assign(300, 100);
    // 300 x 300 pages is above what a job can hold.
    EXPECT_FALSE(pages.Plan());
    EXPECT_EQ(pages.PageCount(), 0);

    pages.columnWidths.assign(2, 100);
    pages.rowHeights.assign(2, 100);
    EXPECT_TRUE(pages.Plan());
    // Two column bands times two row bands; the same object can be planned again after a refusal.
    EXPECT_EQ(pages.PageCount(), 4);

    // Headers as wide or tall as the page leave no room.
    pages.leftHeaderWidth = 100;
    EXPECT_FALSE(pages.Plan());
    // Set back to 0 so that the next refusal can come only from the header row.
    pages.leftHeaderWidth = 0;
    pages.topHeaderHeight = 100;
    EXPECT_FALSE(pages.Plan());
}

TEST_F(GridPrintingTest, AGridWithoutRowsOrColumnsIsNotPrintable)
{
    EXPECT_FALSE(grid.IsPrintable());
    EXPECT_FALSE(grid.PreparePrintPages(QSize(500, 500), CQVGridWnd::kPaintPrinter));
    // Columns alone are not enough: there are still no rows to print.
    grid.SetColumnCount(3);
    EXPECT_FALSE(grid.PreparePrintPages(QSize(500, 500), CQVGridWnd::kPaintPrinter));
    EXPECT_FALSE(grid.DoPrint());
    EXPECT_EQ(grid.DoPrintPreview(), nullptr);
    // The refusal comes before the user is asked anything.
    EXPECT_EQ(dialog.asked, 0);
}

TEST_F(GridPrintingTest, PagesGoAcrossFirstWithTheHeadersOnEveryPage)
{
    Fill(3, 4);
    grid.headerColumnWidth = 40;
    // Room for two columns and two rows under the header row: 2 x 2 pages.
    const int header = grid.GetHeaderRowHeight();
    ASSERT_GT(header, 0);
    // Without the headers 250 by 45 pixels are left. Two columns of 100 fit and a third would need
    // 300; two rows of 20 fit and a third would need 60.
    ASSERT_TRUE(grid.PreparePrintPages(QSize(40 + 250, header + 45), CQVGridWnd::kPaintPrinter));
    ASSERT_EQ(grid.PreparedPageCount(), 4);
    // The second band holds only the third column, so it is centred at 75.
    EXPECT_EQ(grid.PreparedPages().columnBands[1].offset, (250 - 100) / 2);

    struct SPage {
        int firstRow;
        int firstColumn;
        int lastColumn;
    };
    // Page 1 stays in the top rows and moves right; only page 2 moves down to row 2. With two
    // column bands, page 2 is therefore row band 1, column band 0.
    const SPage expected[] = {{0, 0, 1}, {0, 2, 2}, {2, 0, 1}, {2, 2, 2}};
    for (int page = 0; page < 4; ++page) {
        SCOPED_TRACE(page);
        qvtest::CRecordingPaintDevice device(400, 400);
        {
            // The inner block ends the painter before the recorded primitives are read.
            QPainter painter(&device);
            grid.DrawPreparedPage(painter, page);
        }
        const std::vector<QString> texts = gridprint::TextsOf(device.Primitives());
        const SPage& e = expected[page];
        for (int column = 0; column < 3; ++column) {
            const bool shown = column >= e.firstColumn && column <= e.lastColumn;
            EXPECT_EQ(gridprint::Contains(texts, QStringLiteral("H%1").arg(column)), shown);
            for (int row = 0; row < 4; ++row) {
                // Each row band holds exactly two rows here, so the first row and the one after it
                // are the whole page.
                const bool cellShown = shown && (row == e.firstRow || row == e.firstRow + 1);
                EXPECT_EQ(gridprint::Contains(texts, QStringLiteral("%1,%2").arg(row).arg(column)),
                          cellShown);
            }
        }
        // The header column runs down the left edge, past the corner, on every page.
        const double offset = grid.PreparedPages().ColumnBandOfPage(page).offset + 1;
        int headerFills = 0;
        for (const auto& p : device.Primitives()) {
            // The header column moves with the centred band: on page 1 it starts at 75, not at 0.
            // Its width is the 40 set above plus one pixel.
            if (p.kind == qvtest::EPrimitive::Rect && p.bounds.left() == offset - 1 &&
                p.bounds.width() == 41) {
                ++headerFills;
            }
        }
        EXPECT_EQ(headerFills, 3);  // the corner and two rows
    }
}

TEST_F(GridPrintingTest, PaperShowsNormalColoursAndTheGridLines)
{
    Fill(2, 1);
    // The low byte is red in this colour value, unlike in Qt's own QRgb.
    grid.SetGridLinesColor(0x0000FF);  // red
    grid.SetFocusCell(0, 0, 0);
    // Everything is selected so that the highlight colour would turn up on paper if the screen's
    // colours were used.
    grid.selectAll();
    ASSERT_TRUE(grid.IsCellSelected(0, 0));
    ASSERT_TRUE(grid.PreparePrintPages(QSize(500, 500), CQVGridWnd::kPaintPrinter));
    qvtest::CRecordingPaintDevice device(600, 600);
    {
        QPainter painter(&device);
        grid.DrawPreparedPage(painter, 0);
    }
    const QColor highlight = grid.palette().color(QPalette::Highlight);
    const int header = grid.GetHeaderRowHeight();
    int whiteCells = 0;
    int redFrames = 0;
    for (const auto& p : device.Primitives()) {
        if (p.kind != qvtest::EPrimitive::Rect) {
            continue;
        }
        EXPECT_NE(p.brushColor, highlight);
        // Data cells start below the header row, one pixel in.
        if (p.bounds.top() == header + 1 && p.brushColor == QColor(Qt::white)) {
            ++whiteCells;
        }
        // The frame starts one pixel above the white fill, at the very bottom of the header row,
        // which tells the two rectangles of a cell apart.
        if (p.bounds.top() == header && p.brushColor == QColor(Qt::red)) {
            ++redFrames;
        }
    }
    EXPECT_EQ(whiteCells, 2);
    EXPECT_EQ(redFrames, 2);
}

TEST_F(GridPrintingTest, PrintingDirectlyPrintsTheChosenPagesAndCopiesToThePrinter)
{
    Fill(1, 30);
    // The default printer is taken on the first print and then kept.
    CPrinterSettings held;
    ASSERT_TRUE(grid.OnQueryPrinterSetup(held));
    EXPECT_EQ(held.printerName, QStringLiteral("Office Laser"));
    // From here on only the settings the grid has kept can answer, so the second query and the
    // whole print job prove that they are held.
    printers.hasPrinter = false;
    ASSERT_TRUE(grid.OnQueryPrinterSetup(held));

    dialog.chosen.copies = 2;
    dialog.chosen.allPages = false;
    // Pages in the range are counted from 1, while DrawPreparedPage counts from 0: page 1 here is
    // page 0 in the list below.
    dialog.chosen.pageList = {1};
    ASSERT_TRUE(grid.DoPrint());
    EXPECT_EQ(dialog.asked, 1);
    // Two copies mean the page is drawn twice by the job itself, and the PDF holds two pages.
    EXPECT_EQ(grid.drawnPages, (std::vector<int>{0, 0}));
    EXPECT_EQ(gridprint::PdfPageCount(printers.outputFile), 2);
    EXPECT_EQ(grid.pageTexts,
              (std::vector<QString>{QStringLiteral("Page 1"), QStringLiteral("Page 1")}));
    EXPECT_EQ(grid.documentText, QStringLiteral("Staff"));
    EXPECT_EQ(grid.printerText, QStringLiteral("Office Laser"));
    EXPECT_EQ(grid.portText, QStringLiteral("on ") + printers.outputFile);
    EXPECT_TRUE(grid.isEnabled());
    EXPECT_TRUE(messages.empty());
}

TEST_F(GridPrintingTest, TheDialogCanEndTheJobBeforeItStarts)
{
    Fill(1, 3);
    // Changed settings end the job just like Cancel does: nothing is drawn and no output file
    // appears.
    for (const XPrintDialog::EAnswer answer :
         {XPrintDialog::kCancelled, XPrintDialog::kSettingsChanged}) {
        dialog.answer = answer;
        EXPECT_FALSE(grid.DoPrint());
    }
    EXPECT_TRUE(grid.drawnPages.empty());
    EXPECT_FALSE(QFile::exists(printers.outputFile));
}

TEST_F(GridPrintingTest, WithoutAnyPrinterNothingPrints)
{
    Fill(1, 3);
    printers.hasPrinter = false;
    CPrinterSettings settings;
    EXPECT_FALSE(grid.OnQueryPrinterSetup(settings));
    EXPECT_FALSE(grid.DoPrint());
    EXPECT_EQ(grid.DoPrintPreview(), nullptr);
    // The missing printer is noticed before the dialog would open.
    EXPECT_EQ(dialog.asked, 0);
    EXPECT_TRUE(grid.drawnPages.empty());
}

TEST_F(GridPrintingTest, CancelStopsBeforeTheNextPage)
{
    Fill(1, 60);
    // The test brings its own printer and calls the two job steps itself, so neither the print
    // dialog nor the registered printer system has to answer.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(printers.outputFile);
    ASSERT_TRUE(grid.PreparePrintPages(printer, false));
    // With a single page there would be no next page for Cancel to stop.
    ASSERT_GE(grid.PreparedPageCount(), 2);
    grid.cancelOnPage = 0;
    EXPECT_FALSE(grid.SendPagesToPrinter(printer, false));
    EXPECT_EQ(grid.drawnPages, std::vector<int>{0});
    // The aborted state can still be read after the job has returned, while the busy flag and the
    // disabled window are put back.
    EXPECT_TRUE(ywx::IsPrintAborted());
    EXPECT_TRUE(grid.isEnabled());
    EXPECT_EQ(grid.PrintState().options & CGridPrintState::kBusy, 0u);
}

TEST_F(GridPrintingTest, APrinterThatCannotStartIsReported)
{
    Fill(1, 3);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    // The folder does not exist, so the file cannot be opened when the job starts.
    printer.setOutputFileName(dir.filePath(QStringLiteral("missing/folder/grid.pdf")));
    // Planning succeeds all the same, as it does not need the output file; the failure shows only
    // when the pages are sent.
    ASSERT_TRUE(grid.PreparePrintPages(printer, false));
    EXPECT_FALSE(grid.SendPagesToPrinter(printer, false));
    EXPECT_EQ(messages, std::vector<QString>{QStringLiteral("Could not start print job.")});
    EXPECT_TRUE(grid.drawnPages.empty());
    EXPECT_TRUE(grid.isEnabled());
}

TEST_F(GridPrintingTest, ThePreviewShowsThePreparedPages)
{
    Fill(2, 80);
    QPrintPreviewDialog* preview = grid.DoPrintPreview();
    ASSERT_NE(preview, nullptr);
    auto* pages = preview->findChild<QPrintPreviewWidget*>();
    ASSERT_NE(pages, nullptr);
    // Makes the preview ask for its pages now, so that the counts can be compared without waiting
    // for the dialog to be shown.
    pages->updatePreview();
    EXPECT_GE(grid.PreparedPageCount(), 2);
    EXPECT_EQ(pages->pageCount(), grid.PreparedPageCount());
    // The mask picks out the bits that tell preview from printer; other paint flags may be set
    // beside them.
    EXPECT_EQ(grid.PreparedPages().paintFlags & CQVGridWnd::kPaintPrintingMask,
              CQVGridWnd::kPaintPrintPreview);
    // Deleted by the test while the grid whose pages it shows is still alive.
    delete preview;
}

TEST(GridPrintDialog, TheRangeTakesWhatThePrintDialogLeftOnThePrinter)
{
    // No fixture is used here, and a QPrinter needs the application.
    qvtest::EnsureGridTestApp();
    struct SCase {
        const char* name;
        int copies;
        bool collate;
        const char* pages;  // empty: all pages
        std::vector<int32_t> pageList;
        int32_t collated;
    };
    // Collation counts only with more than one copy, so one copy with the flag set still gives 0.
    // The run 3-5 is stored as its first page, the marker and its last page, not as three pages.
    const SCase cases[] = {
        {"all pages, one copy", 1, true, "", {}, 0},
        {"collated copies", 3, true, "", {}, 1},
        {"uncollated copies", 2, false, "", {}, 0},
        {"single pages and a run", 1, false, "1,3-5", {1, 3, PrintRange::kRangeMarker, 5}, 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setCopyCount(c.copies);
        printer.setCollateCopies(c.collate);
        const QString pages = QString::fromLatin1(c.pages);
        if (!pages.isEmpty()) {
            printer.setPrintRange(QPrinter::PageRange);
            printer.setPageRanges(QPageRanges::fromString(pages));
        }
        PrintRange range;
        // A left-over list must be replaced, even when all pages are chosen and the result is
        // empty.
        range.pageList = {7};
        ywx::TakePrintRangeFromPrinter(printer, range);
        EXPECT_EQ(range.copies, c.copies);
        EXPECT_EQ(range.collate, c.collated);
        EXPECT_EQ(range.allPages, pages.isEmpty());
        EXPECT_EQ(range.pageList, c.pageList);
        // The job makes the copies: the printer is told one.
        EXPECT_EQ(printer.copyCount(), 1);
    }
}

TEST_F(GridPrintingTest, EmptyAndJoinedPositionsKeepTheCellsAfterThemInTheirColumns)
{
    // Row 0: a cell, an empty position, a cell. Row 1: a cell joined over two columns, a cell.
    grid.SetColumnWidths(0, 2, 100);
    grid.SetCellText(0, 0, QStringLiteral("a"));
    grid.SetCellText(2, 0, QStringLiteral("c"));
    grid.SetCellText(0, 1, QStringLiteral("joined"));
    grid.SetCellText(2, 1, QStringLiteral("after"));
    ASSERT_TRUE(grid.JoinCells(0, 1, 2, 1));
    // The three columns take 300 of the 301 pixels, so all of them share one page.
    ASSERT_TRUE(grid.PreparePrintPages(QSize(301, 500), CQVGridWnd::kPaintPrinter));
    ASSERT_EQ(grid.PreparedPageCount(), 1);
    qvtest::CRecordingPaintDevice device(400, 600);
    {
        QPainter painter(&device);
        grid.DrawPreparedPage(painter, 0);
    }
    const double offset = grid.PreparedPages().columnBands[0].offset + 1;
    std::map<QString, double> left;
    for (const auto& p : device.Primitives()) {
        if (p.kind == qvtest::EPrimitive::Text) {
            // Measured from the left edge of the first column, so the values do not depend on how
            // the band is centred.
            left[p.text] = p.bounds.left() - offset;
        }
    }
    // Checked first because reading a missing key from the map would add it with 0 and hide that
    // the text was never drawn.
    ASSERT_EQ(left.count(QStringLiteral("c")), 1u);
    ASSERT_EQ(left.count(QStringLiteral("after")), 1u);
    // Both start in the third column, 200 pixels in, past the cell's margin.
    EXPECT_GE(left[QStringLiteral("c")], 200);
    EXPECT_LT(left[QStringLiteral("c")], 210);
    // If the joined cell moved the position on by one column only, this text would start near 100.
    EXPECT_GE(left[QStringLiteral("after")], 200);
    EXPECT_LT(left[QStringLiteral("after")], 210);
}
