// The application's navigation service over the reader's windows: showing a sub-chart or a box
// in the active chart view, the chart that view shows, and printing a list of sub-charts.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <vector>

#include "FirstLightSupport.h"
#include "PdfFacts.h"
#include "SubChartsDocument.h"
#include "app/CQVExtView.h"
#include "app/CQuorvinReaderApp.h"
#include "app/CSelection.h"
#include "core/XIterator.h"
#include "entities/XChSubChart.h"
#include "layout/PrintRange.h"
#include "model/XChPosition.h"
#include "model/XChart.h"
#include "panels/common/CQVPalette.h"
#include "panels/common/ModelAccess.h"
#include "panels/subcharts/CChartsViewCtrl.h"
#include "panels/subcharts/CSubChartTreeModel.h"
#include "panels/subcharts/SECTreeCtrlEnter.h"
#include "platform/settings/RegistryStore.h"
#include "scene/CQVChart.h"
#include "scene/CQVSelection.h"
#include "ui/CQVRMainFrame.h"
#include "ui/PaletteCreators.h"
#include "ui/grid/XPrintDialog.h"
#include "ui/panels/CPaletteManager.h"
#include "util/AppDataSettings.h"
#include "view/CQVView.h"

using namespace ywx;

namespace {

// The print dialog's answer: print into a PDF file, or cancel.
class CNavPdfDialog final : public XPrintDialog {
public:
    // An empty path answers as a user who cancels, leaving the range and the printer untouched.
    // Otherwise the range goes back to its defaults and the printer is pointed at a PDF file, so
    // no real printer is needed. The count goes up before either answer, so a test can tell a
    // cancelled dialog from one that never opened.
    EAnswer Ask(QWidget*, PrintRange& range, CPrinterSettings&, QPrinter& printer) override
    {
        ++asked;
        if (path.isEmpty()) {
            return kCancelled;
        }
        range = PrintRange{};
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        return kPrint;
    }
    QString path;
    int asked = 0;
};

// Gives each test a reader whose home, settings and program folder all lie in a temporary folder.
// A test calls Start first; until then there is no application.
class NavigationServiceTest : public ::testing::Test {
protected:
    // The old environment values are read in the initializer list, before the body overwrites
    // them. The folders and settings path have to be redirected before Start creates the
    // application, or it would work with the user's own.
    NavigationServiceTest()
        : m_savedHome(qgetenv("HOME")), m_savedConfig(qgetenv("XDG_CONFIG_HOME"))
    {
        qvtest::EnsureReaderStarted();
        qputenv("HOME", m_dir.filePath("home").toUtf8());
        qputenv("XDG_CONFIG_HOME", m_dir.filePath("home/config").toUtf8());
        QDir().mkpath(m_dir.filePath("home"));
        QDir().mkpath(m_dir.filePath("program"));
        // Has to be read before the next line replaces it, because the destructor puts this path
        // back.
        m_savedSettings = qvplatform::SettingsFilePath();
        qvplatform::SetSettingsFilePath(m_dir.filePath("settings.ini"));
        SetAppDataBaseFolder(m_dir.filePath("program"));
        // The handler captures this fixture, so the destructor has to remove it before the fixture
        // is gone.
        CQVExtView::SetMessageHandler([this](const QString& text) { m_messages.append(text); });
        RegisterPrintDialog(&m_dialog);
    }
    ~NavigationServiceTest() override
    {
        // The application exits first, while the dialog, the message handler and the redirected
        // paths are still in place for it. It is null when a test ends before Start has created
        // it.
        if (m_app) {
            m_app->ExitInstance();
            m_app.ResetObjectPtr();
        }
        RegisterPrintDialog(nullptr);
        ClearPaletteCreators();
        CQVExtView::SetMessageHandler(nullptr);
        // The range is reached through a static function that returns a reference, so it outlives
        // the fixture. Resetting it keeps one test's print range out of the next.
        CQVExtView::GetPrintRange(CQVExtView::kRangeChartList) = PrintRange{};
        SetAppDataBaseFolder(QString());
        qvplatform::SetSettingsFilePath(m_savedSettings);
        qputenv("HOME", m_savedHome);
        qputenv("XDG_CONFIG_HOME", m_savedConfig);
    }

    // The reader with its main window, showing the chart of the sub-charts document when
    // withDocument is set.
    void Start(bool withDocument)
    {
        // The first entry stands where the program name stands in argv; the document path, if
        // there is one, follows it.
        QStringList arguments{QStringLiteral("reader")};
        if (withDocument) {
            const QString path = m_dir.filePath("subcharts.qvml");
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(QByteArray::fromStdString(qvtest::SubChartsDocument()));
            file.close();
            arguments << path;
        }
        m_app =
            XPtr<CQuorvinReaderApp>(new CQuorvinReaderApp(QLocale::c(), m_dir.filePath("program")));
        ASSERT_TRUE(m_app->InitInstance(arguments)) << m_app->GetStartError().toStdString();
        // Lets events queued during start-up run, so that the tests look at windows that have
        // settled.
        QApplication::processEvents();
    }
    // The chart's sub-charts, the main one first.
    std::vector<XPtr<XChSubChart>> SubCharts() const
    {
        // Entries that are not sub-charts are skipped, and with no open chart the result is empty.
        // That is why the tests check for a size of 4 before they index into it.
        std::vector<XPtr<XChSubChart>> found;
        XChart* chart = m_app->GetOpenChart();
        XPtr<XIterator> list;
        if (chart != nullptr) {
            chart->GetSubCharts(list);
        }
        XPtr<XObj> item;
        while (list && list->Next(item)) {
            if (auto subChart = XPtr<XChSubChart>::Cast(item.Get())) {
                found.push_back(subChart);
            }
            // Empties the holder so that the next call to Next starts with no object from the
            // previous pass.
            item.ResetObjectPtr();
        }
        return found;
    }

    // Declared first, so it exists before the constructor builds paths from it and is destroyed
    // after the other members.
    QTemporaryDir m_dir;
    QByteArray m_savedHome;
    QByteArray m_savedConfig;
    QString m_savedSettings;
    XPtr<CQuorvinReaderApp> m_app;
    CNavPdfDialog m_dialog;
    QStringList m_messages;
};

TEST_F(NavigationServiceTest, WithoutADocumentNothingIsShownOrPrinted)
{
    Start(false);
    ASSERT_EQ(m_app->GetActiveChartView(), nullptr);
    INavigation* navigation = m_app->GetNavigation();
    ASSERT_NE(navigation, nullptr);
    EXPECT_EQ(navigation->GetActiveChart(), nullptr);
    EXPECT_EQ(navigation->GetActiveSelectionSink(), nullptr);
    EXPECT_FALSE(navigation->NavigateTo(nullptr, nullptr));
    EXPECT_FALSE(navigation->PrintObjects({}));
    // Both requests above were refused before the dialog was reached.
    EXPECT_EQ(m_dialog.asked, 0);
}

TEST_F(NavigationServiceTest, ASubChartNavigatedToShowsInTheActiveView)
{
    Start(true);
    CQVView* view = m_app->GetActiveChartView();
    ASSERT_NE(view, nullptr);
    INavigation* navigation = m_app->GetNavigation();
    EXPECT_EQ(navigation->GetActiveChart(), static_cast<XObj*>(m_app->GetOpenChart()));
    // The vector holds the sub-charts through XPtr, and the raw pointers passed on below are taken
    // from it.
    const std::vector<XPtr<XChSubChart>> subCharts = SubCharts();
    ASSERT_EQ(subCharts.size(), 4u);
    EXPECT_EQ(FindShownSubChart(view->GetChart()), subCharts[0].Get());

    // Sub-chart 0 is showing at the start, so beginning with 1 makes each step a real change.
    // Ending with 0 brings back the sub-chart whose boxes are used below.
    for (size_t i : {size_t(1), size_t(2), size_t(3), size_t(0)}) {
        ASSERT_TRUE(navigation->NavigateTo(subCharts[i].Get(), nullptr)) << i;
        EXPECT_EQ(m_app->GetActiveChartView(), view) << i;
        EXPECT_EQ(FindShownSubChart(view->GetChart()), subCharts[i].Get()) << i;
        // The view still shows the same chart.
        EXPECT_EQ(navigation->GetActiveChart(), static_cast<XObj*>(m_app->GetOpenChart())) << i;
    }

    // A box of the shown sub-chart is selected.
    std::vector<XChPosition*> boxes;
    // The lambda captures nothing; it gets the vector through the context pointer and casts it
    // back to the same type that is passed in as &boxes.
    VisitIfMemberEx(
        subCharts[0].Get(),
        [](XChPosition* position, void* context) {
            static_cast<std::vector<XChPosition*>*>(context)->push_back(position);
        },
        &boxes);
    ASSERT_GE(boxes.size(), 2u);
    ASSERT_TRUE(navigation->NavigateTo(boxes[1], nullptr));
    ASSERT_NE(view->GetSelection(), nullptr);
    // Checks how many items are selected, not which one.
    EXPECT_EQ(view->GetSelection()->GetCount(), 1);

    // Nothing to show: nothing moves.
    EXPECT_FALSE(navigation->NavigateTo(nullptr, nullptr));
}

TEST_F(NavigationServiceTest, AClickInTheSubChartsPanelShowsThatSubChart)
{
    Start(true);
    CQVRMainFrame* frame = m_app->GetMainFrame();
    ASSERT_NE(frame, nullptr);
    // The frame is sized and shown so that the tree has a real layout; the click below is aimed by
    // row rectangles.
    frame->resize(1000, 700);
    frame->show();
    frame->GetPaletteManager()->ShowPalette(CQVPalette::kSubCharts, false);
    QApplication::processEvents();
    auto* panel = dynamic_cast<CChartsViewCtrl*>(
        frame->GetPaletteManager()->GetPalette(CQVPalette::kSubCharts));
    ASSERT_NE(panel, nullptr);
    CSubChartTreeModel* model = panel->GetTreeModel();
    ASSERT_EQ(model->ItemCount(), 4);
    CQVView* view = m_app->GetActiveChartView();
    ASSERT_NE(view, nullptr);
    // As in the test above, the first click leaves sub-chart 0 and the last one returns to it, so
    // each click has to change the view.
    for (int item : {2, 3, 0}) {
        const QModelIndex index = model->IndexOfItem(item);
        // Scrolling comes before measuring, because visualRect depends on the scroll position and
        // a row outside the viewport could not be clicked.
        panel->GetTree()->scrollTo(index);
        const QRect box = panel->GetTree()->CheckBoxRect(index);
        const QRect row = panel->GetTree()->visualRect(index);
        // Aims 12 pixels right of the check box, so the click lands on the label and not on the
        // box, but stays 2 pixels inside the row. With the box ending at 30 and the row at 200, x
        // is 42; with the row ending at 40, x is 38.
        const QPoint label(std::min(box.right() + 12, row.right() - 2), row.center().y());
        // Sent to the viewport, since the rectangles above are in viewport coordinates.
        QTest::mouseClick(panel->GetTree()->viewport(), Qt::LeftButton, Qt::NoModifier, label);
        QApplication::processEvents();
        EXPECT_EQ(FindShownSubChart(view->GetChart()), model->SubChartOf(item)) << item;
    }
}

TEST_F(NavigationServiceTest, PrintingTwoSubChartsPrintsTwoChartsOrNothingWhenCancelled)
{
    Start(true);
    INavigation* navigation = m_app->GetNavigation();
    const std::vector<XPtr<XChSubChart>> subCharts = SubCharts();
    ASSERT_EQ(subCharts.size(), 4u);
    CQVView* view = m_app->GetActiveChartView();
    ASSERT_NE(view, nullptr);
    // Kept only to compare afterwards: printing other sub-charts must not swap the chart in the
    // view.
    CQVChart* shown = view->GetChart();

    m_dialog.path = m_dir.filePath("two.pdf");
    EXPECT_TRUE(navigation->PrintObjects({subCharts[1].Get(), subCharts[3].Get()}))
        << m_messages.join('\n').toStdString();
    EXPECT_EQ(m_dialog.asked, 1);
    const qvtest::SPdfFacts pdf = qvtest::ReadPdfFacts(m_dialog.path);
    ASSERT_TRUE(pdf.readable);
    EXPECT_TRUE(pdf.complete);
    // One page for each of the two sub-charts in the list.
    EXPECT_EQ(pdf.pageCount, 2);
    // The shown view keeps what it showed.
    EXPECT_EQ(view->GetChart(), shown);

    // Cancelled: nothing printed.
    m_dialog.path.clear();
    // The cleared path makes the dialog answer cancelled, so the count still rises to 2 although
    // nothing is printed.
    EXPECT_FALSE(navigation->PrintObjects({subCharts[2].Get()}));
    EXPECT_EQ(m_dialog.asked, 2);
    // Nothing printable in the list: no dialog.
    EXPECT_FALSE(navigation->PrintObjects({nullptr}));
    EXPECT_EQ(m_dialog.asked, 2);
    // Covers all three print calls: neither the cancelled one nor the one with only a null entry
    // reports a message.
    EXPECT_TRUE(m_messages.isEmpty());
}

}  // namespace
