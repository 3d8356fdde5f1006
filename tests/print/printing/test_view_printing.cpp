/*
 * Drives the print command of the chart view with a scripted dialog. OpenView writes a document to
 * a temporary folder, opens it through the application and shows its chart; PrintChart then asks
 * the registered dialog, the file name runner and, for linked documents, a second dialog before
 * files reach the submitter. The dialog, handlers and print range are registered globally, so
 * SetUp sets them for each test and TearDown resets them.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTimer>

#include "LinkChart.h"
#include "PrintingTestSupport.h"
#include "app/AppStartup.h"
#include "app/CQVExtView.h"
#include "app/CQuorvinReaderApp.h"
#include "print/CPrintDlgEx.h"
#include "print/CPrintLinksDlg.h"
#include "ui/grid/XPrintDialog.h"

namespace {

// Answers the print command as the test says, and keeps what it was asked.
class CAnsweringDialog final : public ywx::XPrintDialog {
public:
    EAnswer answer = kCancelled;
    bool asked = false;
    ywx::PrintRange seenRange;
    ywx::SPrintDialogRequest seenRequest;

    // The chart view must go through AskFor, which carries the request; reaching this overload
    // fails the test.
    EAnswer Ask(QWidget*, ywx::PrintRange&, ywx::CPrinterSettings&, QPrinter&) override
    {
        ADD_FAILURE() << "the chart view asks with its request";
        return kCancelled;
    }
    EAnswer AskFor(QWidget*, ywx::PrintRange& range, ywx::CPrinterSettings&, QPrinter&,
                   const ywx::SPrintDialogRequest& request) override
    {
        asked = true;
        // Copied before the answer changes the range, so the tests see what the view offered.
        seenRange = range;
        seenRequest = request;
        // Printing to a file leads to the file name runner, so no real printer is needed; the
        // second flag makes the linked documents follow the chart.
        if (answer == kPrint) {
            range.printToFile = true;
            range.printLinkedDocuments = true;
        }
        return answer;
    }
};

class ViewPrintingTest : public qvprinttest::PrintingTest {
protected:
    void SetUp() override
    {
        qvprinttest::PrintingTest::SetUp();
        ywx::StartApplication(nullptr);
        // The fakes of the test replace what the start-up registered.
        m_environment.Uninstall();
        m_environment.Install();
        ASSERT_TRUE(m_dir.isValid());
        // Registers a pointer to a member of the fixture, so TearDown has to unregister it before
        // the fixture is destroyed.
        ywx::RegisterPrintDialog(&dialog);
        // GetPrintRange returns a reference to a range that outlives the view. Without the reset,
        // the choices of one test, such as printing to a file, would carry over to the next.
        ywx::CQVExtView::GetPrintRange(ywx::CQVExtView::kRangeChart) = ywx::PrintRange{};
        ywx::CQVExtView::SetMessageHandler(
            [this](const QString& text) { messages.push_back(text); });
        m_app = ywx::XPtr<ywx::CQuorvinReaderApp>(
            new ywx::CQuorvinReaderApp(QLocale::c(), m_dir.path()));
        // OpenView makes the view itself, so the application must not open windows of its own.
        m_app->SetCreatesWindows(false);
    }
    void TearDown() override
    {
        ywx::CQVExtView::SetMessageHandler(nullptr);
        ywx::CQVExtView::SetFileNameRunner(nullptr);
        ywx::CQVExtView::GetPrintRange(ywx::CQVExtView::kRangeChart) = ywx::PrintRange{};
        ywx::RegisterPrintDialog(nullptr);
        qvprinttest::PrintingTest::TearDown();
    }

    // Gives null when the document cannot be opened, so callers assert on the result. Fatal
    // assertions need a void function, hence ADD_FAILURE and EXPECT here.
    std::unique_ptr<ywx::CQVExtView> OpenView(const std::string& document)
    {
        const QString path = m_dir.filePath(QStringLiteral("links.qvml"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(document.data(), static_cast<qint64>(document.size()));
        // Closing writes out the buffered data before the application reads the file.
        file.close();
        if (!m_app->OpenDocumentFile(path)) {
            ADD_FAILURE() << m_app->GetStartError().toStdString();
            return nullptr;
        }
        auto view = std::make_unique<ywx::CQVExtView>(&m_frame);
        view->SetQuiet(true);
        view->OnInitialUpdate();
        EXPECT_TRUE(view->ShowChart(m_app->GetOpenChart(), nullptr, nullptr));
        return view;
    }

    CAnsweringDialog dialog;
    QTemporaryDir m_dir;
    QWidget m_frame;
    // Declared last and so destroyed first, while the folder it was given still exists.
    ywx::XPtr<ywx::CQuorvinReaderApp> m_app;
};

TEST_F(ViewPrintingTest, ThePrintCommandAsksWithWhatToPrintAndTheLinkedDocuments)
{
    const auto view = OpenView(qvprinttest::LinkChartDocument({}));
    ASSERT_TRUE(view);
    // The scripted answer is still kCancelled, so nothing prints and the command answers false.
    EXPECT_FALSE(view->PrintChart(false));
    ASSERT_TRUE(dialog.asked);
    EXPECT_FALSE(dialog.seenRequest.simple);
    EXPECT_FALSE(dialog.seenRequest.selectionAllowed);
    // One chart with one sub-chart: a page list only helps when the page settings need pages.
    const uint8_t few = ywx::CPrintDlgEx::kHintFewCharts | ywx::CPrintDlgEx::kHintFewSubCharts;
    // The mask checks two hints and leaves the others free.
    EXPECT_EQ(dialog.seenRequest.pageHints & few, few);
    // A link field, even without values, offers the linked documents.
    EXPECT_TRUE(dialog.seenRange.linkedDocumentsAvailable);
}

TEST_F(ViewPrintingTest, LinkedDocumentsFollowThePrintedChart)
{
    QDir(m_dir.path()).mkpath(QStringLiteral("docs"));
    QFile document(m_dir.filePath(QStringLiteral("docs/a.pdf")));
    ASSERT_TRUE(document.open(QIODevice::WriteOnly));
    document.write("%PDF-1.4\n");
    document.close();
    // Three values name one file twice and once nothing; a single document is expected, so repeats
    // are merged and empty values skipped.
    const auto view =
        OpenView(qvprinttest::LinkChartDocument({"A: docs/a.pdf", "", "A: docs/a.pdf"}));
    ASSERT_TRUE(view);
    const QString pdf = m_dir.filePath(QStringLiteral("chart.pdf"));
    ywx::CQVExtView::SetFileNameRunner([&pdf](QWidget*, const QString&, const QString&,
                                              const QString&, const QString&, QString& chosen) {
        chosen = pdf;
        return true;
    });
    dialog.answer = ywx::XPrintDialog::kPrint;
    int selections = 0;
    // A repeating timer, because the links dialog opens at some point during PrintChart; a single
    // shot at the start could fire too early.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&selections] {
        if (auto* links = dynamic_cast<ywx::CPrintLinksDlg*>(QApplication::activeModalWidget())) {
            // Any count but one adds 100, so a sum of 1 proves that the dialog came once and
            // listed one document.
            selections += links->GetDocuments().size() == 1 ? 1 : 100;
            links->accept();
        }
    });
    answer.start(20);
    EXPECT_TRUE(view->PrintChart(false));
    answer.stop();
    EXPECT_TRUE(QFile::exists(pdf));
    EXPECT_EQ(selections, 1);
    const auto sent = submitter.Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].second, m_dir.filePath(QStringLiteral("docs/a.pdf")));
}

}  // namespace
