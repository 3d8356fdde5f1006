/*
 * Checks the conversions between Qt's page types and the printer records: paper codes to QPageSize
 * and back, a QPageLayout to metrics in dots, and settings applied to a paint device and read back
 * from a QPrinter. The device checks write to PDF targets in a temporary directory, so they don't
 * depend on an installed printer. The last test goes the other way and asks for a printer that
 * doesn't exist, expecting refusals instead of invented answers.
 */
#include <gtest/gtest.h>

#include <QPdfWriter>
#include <QPrinter>
#include <QTemporaryDir>

#include "platform/text/TestGuiApp.h"
#include "print/QtPrinterSystem.h"
#include "text/page/PaperSizes.h"

namespace {

using namespace ywx;

class QtPrintersTest : public ::testing::Test {
protected:
    // Runs before each test, so the call has to bear repeating. QPdfWriter and QPrinter need a
    // living QGuiApplication.
    void SetUp() override { qvtest::EnsureGuiApp(); }
};

TEST_F(QtPrintersTest, PaperCodesMapToQtSizesAndBack)
{
    // Qt's own size when it agrees with the paper table, the table's size otherwise.
    struct SCase {
        int code;
        double width;
        double height;
    } const cases[] = {
        {9, 8.26771653543307, 11.69291338582677},
        {1, 8.5, 11},
        {4, 17, 11},
        {75, 11, 8.5},
        {39, 14.875, 11},
        {50, 8.5, 11},
    };
    for (const SCase& c : cases) {
        // A4 is 210 x 297 mm, so 210 / 25.4 gives the 8.2677 of the table, while Qt's own inch
        // size is rounded to 8.27. The tolerance of 0.02 inch lets either source pass.
        const QSizeF inches = PageSizeOfPaperCode(c.code).size(QPageSize::Inch);
        EXPECT_NEAR(inches.width(), c.width, 0.02) << c.code;
        EXPECT_NEAR(inches.height(), c.height, 0.02) << c.code;
    }
    EXPECT_EQ(PageSizeOfPaperCode(9).id(), QPageSize::A4);
    EXPECT_EQ(PageSizeOfPaperCode(1).id(), QPageSize::Letter);

    // The second argument matters only for a size without a code: A4 answers 9 whatever the index,
    // while 3 x 4 inches at index 3 answers the first unnamed code plus 3.
    EXPECT_EQ(PaperCodeOfPageSize(QPageSize(QPageSize::A4), 3), 9);
    EXPECT_EQ(PaperCodeOfPageSize(QPageSize(QSizeF(3, 4), QPageSize::Inch), 3),
              CQtPrinterSystem::kFirstUnnamedPaper + 3);
}

TEST_F(QtPrintersTest, LayoutMetricsGivePrintableAreaInDots)
{
    QPageLayout layout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(),
                       QPageLayout::Inch, QMarginsF(0.25, 0.25, 0.25, 0.25));
    // Letter is 8.5 x 11 inches, so 600 dpi gives 5100 x 6600 dots. The offsets come from the
    // minimum margins, the last layout argument, and not from the zero page margins: 0.25 * 600 =
    // 150. The printable width is then 5100 - 2 * 150 = 4800.
    const SPrinterDeviceMetrics m = MetricsOfLayout(layout, 600);
    EXPECT_EQ(m.dotsPerInchX, 600);
    EXPECT_EQ(m.physicalWidth, 5100);
    EXPECT_EQ(m.physicalHeight, 6600);
    EXPECT_EQ(m.offsetX, 150);
    EXPECT_EQ(m.offsetY, 150);
    EXPECT_EQ(m.printableWidth, 4800);
    EXPECT_EQ(m.printableHeight, 6300);

    // Layouts in other units give the same dots.
    const QPageLayout inPoints(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(),
                               QPageLayout::Point, QMarginsF(18, 18, 18, 18));
    // 18 points are 18 / 72 = 0.25 inch, the same margin as above.
    const SPrinterDeviceMetrics points = MetricsOfLayout(inPoints, 600);
    EXPECT_EQ(points.offsetX, 150);
    EXPECT_EQ(points.printableHeight, 6300);

    // Turning swaps the sides, and the new resolution scales them: 11 * 300 = 3300 wide and 8.5 *
    // 300 = 2550 high.
    layout.setOrientation(QPageLayout::Landscape);
    const SPrinterDeviceMetrics turned = MetricsOfLayout(layout, 300);
    EXPECT_EQ(turned.physicalWidth, 3300);
    EXPECT_EQ(turned.physicalHeight, 2550);
}

TEST_F(QtPrintersTest, SettingsSetADeviceUpAndComeBackFromAPrinter)
{
    QTemporaryDir dir;
    QPdfWriter pdf(dir.filePath(QStringLiteral("page.pdf")));
    CPrinterSettings settings;
    settings.fields = CPrinterSettings::kFieldOrientation | CPrinterSettings::kFieldPaperCode;
    settings.orientation = CPrinterSettings::kLandscape;
    settings.paperCode = 9;
    CQtPrinterSystem printers;
    ASSERT_TRUE(printers.ApplyToDevice(settings, pdf));
    EXPECT_EQ(pdf.pageLayout().pageSize().id(), QPageSize::A4);
    EXPECT_EQ(pdf.pageLayout().orientation(), QPageLayout::Landscape);

    // A custom size in tenths of a millimetre.
    settings.fields = CPrinterSettings::kFieldPaperLength | CPrinterSettings::kFieldPaperWidth;
    // The length is the page height: 2794 tenths are 279.4 mm, and the width of 2159 is 215.9 mm.
    // The paper code's field bit is not set this time, so the size has to come from the two
    // dimensions.
    settings.paperCode = kPaperCustom;
    settings.paperLength = 2794;
    settings.paperWidth = 2159;
    ASSERT_TRUE(printers.ApplyToDevice(settings, pdf));
    const QSizeF mm = pdf.pageLayout().pageSize().size(QPageSize::Millimeter);
    EXPECT_NEAR(mm.width(), 215.9, 0.1);
    EXPECT_NEAR(mm.height(), 279.4, 0.1);

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("job.pdf")));
    CPrinterSettings job;
    job.fields = CPrinterSettings::kFieldOrientation | CPrinterSettings::kFieldPaperCode |
                 CPrinterSettings::kFieldCopies | CPrinterSettings::kFieldCollate;
    // The orientation bit is set but no orientation is assigned, so the record's initial value is
    // applied; it has to come back as portrait.
    job.paperCode = 5;
    job.copies = 2;
    job.collate = true;
    ASSERT_TRUE(printers.ApplyToDevice(job, printer));
    const CPrinterSettings back = SettingsOfPrinter(printer, job);
    EXPECT_EQ(back.paperCode, 5);
    EXPECT_EQ(back.orientation, CPrinterSettings::kPortrait);
    EXPECT_EQ(back.copies, 2);
    EXPECT_TRUE(back.collate);
}

TEST_F(QtPrintersTest, UnknownPrinterAnswersFalse)
{
    CQtPrinterSystem printers;
    const QString name = QStringLiteral("no printer of this name");
    CPrinterSettings settings;
    // The metrics and edit calls take the printer's name from the settings, the others as an
    // argument.
    settings.printerName = name;
    SPrinterDeviceMetrics metrics;
    QStringList names;
    std::vector<int16_t> codes;
    EXPECT_FALSE(printers.GetPrinterDefaults(name, settings));
    EXPECT_FALSE(printers.GetDeviceMetrics(settings, metrics));
    EXPECT_FALSE(printers.GetPaperNames(name, names));
    EXPECT_FALSE(printers.GetPaperCodes(name, codes));
    CPrinterSettings edited;
    EXPECT_FALSE(printers.EditSettings(nullptr, settings, edited));
    EXPECT_EQ(printers.ListPrinters().contains(name), false);
}

}  // namespace
