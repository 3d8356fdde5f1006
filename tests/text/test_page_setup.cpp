/*
 * Tests page setup, from the paper size table and margin clamping to the exchange of page settings
 * with a printer's settings. Most tests run against a scripted printer system and an
 * application-wide printer holder, which the fixture registers globally and the code under test
 * finds through that registration. A test fills in the fake's public fields first and then
 * triggers the lookup, because a holder searches for a printer once and keeps the outcome.
 * CPrintDataCopy objects either write through to that holder or work on private settings, and
 * several tests compare the two.
 */
#include <gtest/gtest.h>

#include <QStringList>
#include <limits>
#include <map>
#include <optional>

#include "styles/CSubChartStyle.h"
#include "text/page/CPrintDataCopy.h"
#include "text/page/CPrintDataHolder.h"
#include "text/page/PageSettings.h"
#include "text/page/PaperSizes.h"
#include "text/page/XPrinterSystem.h"

namespace {

using namespace ywx;

// Printers as the tests describe them: a list, an optional default, the ones that open, and one
// page geometry for all.
class CFakePrinters final : public XPrinterSystem {
public:
    // The count lets a test prove whether a lookup read the list at all, and how often.
    QStringList ListPrinters() override
    {
        ++listCalls;
        return printers;
    }
    // An empty defaultPrinter means there is no default, which sends the lookup on to the list.
    bool GetDefaultPrinter(QString& name) override
    {
        name = defaultPrinter;
        return !name.isEmpty();
    }
    // A name opens only if it is a key in opening, and the mapped value becomes its paper code.
    // The name itself is not written to out, so the printerName that tests read later is filled in
    // by the caller.
    bool GetPrinterDefaults(const QString& name, CPrinterSettings& out) override
    {
        if (!opening.contains(name)) {
            return false;
        }
        out = CPrinterSettings{};
        out.paperCode = opening.at(name);
        out.fields = CPrinterSettings::kFieldPaperCode | CPrinterSettings::kFieldOrientation;
        return true;
    }
    bool GetPaperNames(const QString&, QStringList& names) override
    {
        names = {QStringLiteral("Letter"), QStringLiteral("A4")};
        return true;
    }
    // The codes stand in the same order as the names above: 1 is Letter, 9 is A4.
    bool GetPaperCodes(const QString&, std::vector<int16_t>& codes) override
    {
        codes = {1, 9};
        return true;
    }
    // Three copies show that an edit arrived. The changed name shows whether the caller keeps its
    // own printer name instead of the dialog's. A declined dialog leaves out untouched.
    bool EditSettings(QObject*, const CPrinterSettings& in, CPrinterSettings& out) override
    {
        if (!confirm) {
            return false;
        }
        out = in;
        out.copies = 3;
        out.printerName = QStringLiteral("renamed by the dialog");
        return true;
    }
    // The metrics ignore the settings passed in, so a page measures as Letter portrait whatever
    // paper or orientation was asked for.
    bool GetDeviceMetrics(const CPrinterSettings&, SPrinterDeviceMetrics& out) override
    {
        if (!deviceWorks) {
            return false;
        }
        out = metrics;
        return true;
    }
    bool ApplyToDevice(const CPrinterSettings&, QPagedPaintDevice&) override { return false; }

    QStringList printers;
    QString defaultPrinter;
    std::map<QString, int16_t> opening;
    bool confirm = true;
    bool deviceWorks = true;
    int listCalls = 0;
    // Letter at 600 dpi, printable from a quarter inch inside each edge.
    SPrinterDeviceMetrics metrics{600, 600, 5100, 6600, 150, 150, 4800, 6300};
};

class PageSetupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterPrinterSystem(&m_printers);
        RegisterPrintDataHolder(&m_holder);
    }
    void TearDown() override
    {
        // The registrations point at members of this fixture, so they are cleared before those
        // members are destroyed and the next test starts without them.
        RegisterPrintDataHolder(nullptr);
        RegisterPrinterSystem(nullptr);
    }

    CFakePrinters m_printers;
    CPrintDataHolder m_holder;
};

TEST(PaperSizeTest, TableAnswersInchesOfEachCode)
{
    // Metric papers are written as millimetres divided by 25.4, for example 297 / 25.4 = 11.693
    // inches.
    constexpr double mm = 25.4;
    struct SCase {
        int code;
        double width;
        double height;
    } const cases[] = {
        {9, 8.26771653543307, 11.69291338582677},
        {10, 8.26771653543307, 11.69291338582677},
        {1, 8.5, 11},
        {4, 17, 11},
        {39, 14.875, 11},
        {8, 297 / mm, 420 / mm},
        {35, 176 / mm, 125 / mm},
        {117, 324 / mm, 229 / mm},
        {118, 458 / mm, 324 / mm},
        // Codes the table does not know are letter.
        {0, 8.5, 11},
        {50, 8.5, 11},
        {-3, 8.5, 11},
        {119, 8.5, 11},
    };
    for (const SCase& c : cases) {
        const CDSize size = GetPaperSize(c.code);
        // The tolerance absorbs rounding in the millimetre division; the code is printed to
        // identify the failing row.
        EXPECT_NEAR(size.cx, c.width, 1e-12) << c.code;
        EXPECT_NEAR(size.cy, c.height, 1e-12) << c.code;
    }
    // A4 from the table is exactly the size of a new chart's page.
    EXPECT_EQ(GetPaperSize(kPaperCodeA4), PageSettings{}.paperSize);
}

// Each margin is held between the printer's minimum and a third of the paper in its direction.
// Here left 4.0 falls to 8.5 / 3 = 2.833, top 0.1 rises to 0.25, right 0.5 is already in range,
// and bottom 5.0 falls to 11 / 3 = 3.667.
TEST(PageSettingsTest, ClampMarginsKeepsMarginsBetweenPrinterAndThirdOfPaper)
{
    PageSettings page;
    page.paperSize = {8.5, 11};
    page.minimumMargins = {0.25, 0.25, 0.25, 0.25};
    page.margins = {4.0, 0.1, 0.5, 5.0};
    page.ClampMargins();
    EXPECT_DOUBLE_EQ(page.margins.left, 8.5 / 3);
    EXPECT_DOUBLE_EQ(page.margins.top, 0.25);
    EXPECT_DOUBLE_EQ(page.margins.right, 0.5);
    EXPECT_DOUBLE_EQ(page.margins.bottom, 11.0 / 3);
}

// False means that no printer was measured, yet the page is still usable: its paper size is filled
// in from the table by paper code.
TEST_F(PageSetupTest, WithoutPrinterPaperComesFromTableAndAnswersFalse)
{
    RegisterPrinterSystem(nullptr);
    CPrintDataCopy copy;
    copy.LoadFromApp();
    EXPECT_FALSE(copy.HasPrinter());
    PageSettings page;
    page.margins = {1, 1, 1, 1};
    EXPECT_FALSE(GetPrinterPageMetrics(copy, page, nullptr));
    EXPECT_EQ(page.paperSize.cx, 8.26771653543307);
    EXPECT_EQ(page.paperSize.cy, 11.69291338582677);

    // Landscape swaps the table's width and height.
    page.landscape = true;
    EXPECT_FALSE(GetPrinterPageMetrics(copy, page, nullptr));
    EXPECT_EQ(page.paperSize.cx, 11.69291338582677);
    EXPECT_EQ(page.paperSize.cy, 8.26771653543307);

    page.landscape = false;
    // Code 4 is wider than it is high even in portrait, so 17 by 11 comes straight from the table
    // without a swap.
    page.paperCode = 4;
    GetPrinterPageMetrics(copy, page, nullptr);
    EXPECT_EQ(page.paperSize, (CDSize{17, 11}));
    EXPECT_EQ(page.margins, (CDRect{1, 1, 1, 1}));
}

// Dots become inches by dividing by the resolution. The left minimum is 150 / 600 = 0.25, and the
// right one is what remains of the paper: (5100 - 150 - 4800) / 600 = 0.25. The paper is 5100 /
// 600 = 8.5 by 6600 / 600 = 11.
TEST_F(PageSetupTest, PrinterMetricsGiveUnprintableMarginsAndPaper)
{
    m_printers.defaultPrinter = QStringLiteral("office");
    m_printers.printers = {QStringLiteral("office")};
    m_printers.opening = {{QStringLiteral("office"), 1}};
    CPrintDataCopy copy;
    copy.LoadFromApp();
    ASSERT_TRUE(copy.HasPrinter());
    PageSettings page;
    page.margins = {0.1, 2, 4, 0.3};
    ASSERT_TRUE(GetPrinterPageMetrics(copy, page, nullptr));
    EXPECT_EQ(page.resolutionX, 600);
    EXPECT_EQ(page.resolutionY, 600);
    EXPECT_EQ(page.minimumMargins, (CDRect{0.25, 0.25, 0.25, 0.25}));
    EXPECT_EQ(page.paperSize, (CDSize{8.5, 11}));
    EXPECT_EQ(page.paperCode, 1);
    EXPECT_FALSE(page.landscape);
    // Left 0.1 is raised to the minimum and right 4 is cut to a third of the width; 2 and 0.3 lie
    // in range and stay.
    EXPECT_EQ(page.margins, (CDRect{0.25, 2, 8.5 / 3, 0.3}));
    CDSize printable;
    ASSERT_TRUE(copy.GetPrintableSize(printable));
    // The printable area is 4800 / 600 = 8 by 6300 / 600 = 10.5 inches.
    EXPECT_EQ(printable, (CDSize{8, 10.5}));

    // A device that cannot be made, or that reports no resolution, changes nothing.
    const PageSettings before = page;
    // The first pass makes the device fail with a valid resolution. The second has a working
    // device with zero horizontal resolution, so one zero axis is enough for a refusal.
    for (const bool zeroDpi : {false, true}) {
        m_printers.deviceWorks = zeroDpi;
        m_printers.metrics.dotsPerInchX = zeroDpi ? 0 : 600;
        PageSettings again = page;
        EXPECT_FALSE(GetPrinterPageMetrics(copy, again, nullptr));
        EXPECT_EQ(again.paperSize, before.paperSize);
        EXPECT_EQ(again.minimumMargins, before.minimumMargins);
        EXPECT_FALSE(copy.GetPrintableSize(printable));
    }
}

// A given description replaces the measurement, so this succeeds with a copy that has no printer.
// The page keeps its own margins, clamped to the described paper: top 4 falls to 9 / 3 = 3 and the
// zeros rise to 0.5.
TEST_F(PageSetupTest, ExplicitDescriptionIsCopiedAndClamped)
{
    PageSettings description;
    description.resolutionX = 300;
    description.resolutionY = 200;
    description.paperSize = {6, 9};
    description.minimumMargins = {0.5, 0.5, 0.5, 0.5};
    description.landscape = true;
    description.paperCode = 0;
    description.margins = {9, 9, 9, 9};  // not copied
    PageSettings page;
    page.margins = {0, 4, 0, 0};
    CPrintDataCopy noPrinter;
    ASSERT_TRUE(GetPrinterPageMetrics(noPrinter, page, &description));
    EXPECT_EQ(page.resolutionX, 300);
    EXPECT_EQ(page.paperSize, (CDSize{6, 9}));
    EXPECT_TRUE(page.landscape);
    EXPECT_EQ(page.paperCode, 0);
    EXPECT_EQ(page.margins, (CDRect{0.5, 3, 0.5, 0.5}));
}

TEST_F(PageSetupTest, PageStyleIsReadThenMeasuredOnACopyOfTheApplicationsPrinter)
{
    m_printers.defaultPrinter = QStringLiteral("office");
    m_printers.opening = {{QStringLiteral("office"), 1}};
    CPrintDataCopy app;
    app.LoadFromApp();  // the application's printer: letter, portrait
    CSubChartStyle style(0x1ff00);
    // The style asks for A4 landscape while the fake measures Letter portrait, so the sizes below
    // show that the measured values end up in the page.
    style.orientation = CSubChartStyle::kOrientationLandscape;
    style.paperSize = kPaperCodeA4;
    style.pageMargins = {0.1, 1, 5, 1};

    PageSettings page;
    ASSERT_TRUE(page.LoadFromPageStyle(style, true, nullptr));
    EXPECT_EQ(page.resolutionX, 600);
    EXPECT_EQ(page.paperSize, (CDSize{8.5, 11}));
    EXPECT_EQ(page.margins, (CDRect{0.25, 1, 8.5 / 3, 1}));  // clamped to the printer
    // Only a copy was told the page's paper and orientation.
    EXPECT_EQ(m_holder.GetPrintData()->paperCode, 1);
    EXPECT_EQ(m_holder.GetPrintData()->orientation, CPrinterSettings::kPortrait);

    // Publishing metrics win over the printer.
    PageSettings metrics;
    metrics.paperSize = {6, 9};
    metrics.resolutionX = 300;
    PageSettings published;
    ASSERT_TRUE(published.LoadFromPageStyle(style, true, &metrics));
    EXPECT_EQ(published.paperSize, (CDSize{6, 9}));
    EXPECT_EQ(published.resolutionX, 300);
}

// There is no default printer here, so the list is tried in order; "broken" does not open and is
// passed over.
TEST_F(PageSetupTest, LookupTakesFirstPrinterThatOpensAndRunsOnce)
{
    m_printers.printers = {QStringLiteral("broken"), QStringLiteral("second")};
    m_printers.opening = {{QStringLiteral("second"), 9}};
    // GetPrintData runs the lookup by itself; EnsurePrinter need not be called first.
    const CPrinterSettings* current = m_holder.GetPrintData();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->printerName, QStringLiteral("second"));
    EXPECT_EQ(current->paperCode, 9);

    // A fresh holder is needed because m_holder has already found its printer and would not search
    // again.
    CPrintDataHolder empty;
    RegisterPrintDataHolder(&empty);
    m_printers.opening.clear();
    EXPECT_FALSE(empty.EnsurePrinter());
    // One list call came from each holder.
    EXPECT_EQ(m_printers.listCalls, 2);
    // Printers arriving later are not looked for again.
    m_printers.opening = {{QStringLiteral("second"), 9}};
    EXPECT_FALSE(empty.EnsurePrinter());
    EXPECT_EQ(empty.GetPrintData(), nullptr);
    EXPECT_EQ(m_printers.listCalls, 2);
    // CopyAppPrintData takes no holder and asks the registered one, which is now the empty holder.
    std::optional<CPrinterSettings> copied;
    EXPECT_FALSE(CopyAppPrintData(copied));
}

// The default stands second in the list, so list order cannot explain the result, and the list is
// not even read.
TEST_F(PageSetupTest, DefaultPrinterWinsOverTheList)
{
    m_printers.printers = {QStringLiteral("first"), QStringLiteral("chosen")};
    m_printers.defaultPrinter = QStringLiteral("chosen");
    m_printers.opening = {{QStringLiteral("first"), 1}, {QStringLiteral("chosen"), 5}};
    ASSERT_TRUE(m_holder.EnsurePrinter());
    EXPECT_EQ(m_holder.GetPrintData()->printerName, QStringLiteral("chosen"));
    EXPECT_EQ(m_printers.listCalls, 0);
}

// A copy loaded from the application writes its changes through to the holder, while one built
// from a settings value keeps them to itself.
TEST_F(PageSetupTest, PageSetupGoesIntoSettingsAndBackToApplicationOnlyFromItsCopy)
{
    m_printers.defaultPrinter = QStringLiteral("office");
    m_printers.opening = {{QStringLiteral("office"), 1}};
    CPrintDataCopy fromApp;
    fromApp.LoadFromApp();
    ASSERT_TRUE(fromApp.IsFromApp());

    PageSettings page;
    // With paper code 0 the size travels as lengths in tenths of a millimetre: 11 * 254 = 2794 and
    // 8.5 * 254 = 2159. Landscape goes into the orientation field and does not swap the two.
    page.paperCode = 0;
    page.paperSize = {8.5, 11};
    page.landscape = true;
    ASSERT_TRUE(fromApp.ApplyPageSetupToDevMode(page));
    const CPrinterSettings* app = m_holder.GetPrintData();
    EXPECT_EQ(app->paperLength, 2794);
    EXPECT_EQ(app->paperWidth, 2159);
    EXPECT_EQ(app->paperCode, 0);
    EXPECT_EQ(app->orientation, CPrinterSettings::kLandscape);
    EXPECT_TRUE(app->fields & CPrinterSettings::kFieldPaperLength);

    std::optional<CPrinterSettings> copied;
    ASSERT_TRUE(CopyAppPrintData(copied));
    // This copy starts from a snapshot of the application's settings and has no tie to the holder.
    CPrintDataCopy priv(copied);
    page.paperCode = 5;
    page.landscape = false;
    ASSERT_TRUE(priv.ApplyPageSetupToDevMode(page));
    EXPECT_EQ(priv.Settings()->paperCode, 5);
    EXPECT_EQ(priv.Settings()->orientation, CPrinterSettings::kPortrait);
    // The holder still has the code 0 written through fromApp, not the 5 given to the private
    // copy.
    EXPECT_EQ(m_holder.GetPrintData()->paperCode, 0);

    // The dialog: a private copy changes alone, the application's copy hands the result over.
    ASSERT_TRUE(priv.EditPrinterProperties(nullptr));
    EXPECT_EQ(priv.Settings()->copies, 3);
    // The name returned by the dialog is dropped; the settings stay with the printer they belonged
    // to.
    EXPECT_EQ(priv.Settings()->printerName, QStringLiteral("office"));
    EXPECT_EQ(m_holder.GetPrintData()->copies, 1);
    ASSERT_TRUE(fromApp.EditPrinterProperties(nullptr));
    EXPECT_EQ(m_holder.GetPrintData()->copies, 3);
    m_printers.confirm = false;
    EXPECT_FALSE(priv.EditPrinterProperties(nullptr));

    // Without settings there is nothing to edit or query, and these calls report that by returning
    // false.
    CPrintDataCopy none;
    EXPECT_FALSE(none.ApplyPageSetupToDevMode(page));
    EXPECT_FALSE(none.EditPrinterProperties(nullptr));
    QStringList names;
    EXPECT_FALSE(none.GetPaperNames(names));
    std::vector<int16_t> codes;
    ASSERT_TRUE(priv.GetPaperCodes(codes));
    EXPECT_EQ(codes, (std::vector<int16_t>{1, 9}));
}

// One inch is 254 tenths of a millimetre. Negative sizes become 0 and huge ones stop at the
// largest allowed value. NaN needs its own answer, since converting it to an integer is undefined
// in C++.
TEST(PrinterSettingsTest, InchesBecomeTenthsOfMillimetreWithinDeviceRange)
{
    EXPECT_EQ(InchesToTenthsOfMillimetre(11), 2794);
    EXPECT_EQ(InchesToTenthsOfMillimetre(8.5), 2159);
    EXPECT_EQ(InchesToTenthsOfMillimetre(-2), 0);
    EXPECT_EQ(InchesToTenthsOfMillimetre(1e300), CPrinterSettings::kLargestTenths);
    EXPECT_EQ(InchesToTenthsOfMillimetre(std::numeric_limits<double>::quiet_NaN()), 0);
}

}  // namespace
