/*
 * Tests the printing of documents that a chart links to, from the link text to the print system.
 * The early tests check one step each: which targets count as documents, how they become paths and
 * which file contents can be printed. Later ones load a chart built by LinkChartDocument, or fake
 * one out of drawings, and follow the gathering, the selection dialog, the progress dialog and the
 * final message. Modal dialogs block the test that opens them, so whatever operates them is put on
 * a timer first.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <string>

#include "LinkChart.h"
#include "PrintingTestSupport.h"
#include "core/XIterator.h"
#include "core/XObj.h"
#include "entities/XChDrawing.h"
#include "model/XChart.h"
#include "print/CPrintLinksDlg.h"
#include "print/CPrintLinksProgressDlg.h"
#include "print/LinkTests.h"
#include "print/LinkedDocuments.h"
#include "storage/xml/ContentReadFixture.h"
#include "styles/CDrawingStyle.h"

namespace {

using ywx::SPrintedChart;

// A drawing whose link the test gives.
class CLinkingDrawing final : public ywx::CObj, public ywx::XChDrawing {
public:
    explicit CLinkingDrawing(QString link) : m_link(std::move(link)) {}
    bool GetDrawingStyle(ywx::CDrawingStyle& style) override
    {
        style.text2.SetString(m_link);
        // Only text2 is filled, and the mask says so.
        style.mask = ywx::CDrawingStyle::kMaskText2;
        return true;
    }

private:
    QString m_link;
};

// A chart of drawings alone: free and anchored ones.
class CDrawingsChart final : public ywx::CObj, public ywx::XChart {
public:
    QStringList freeLinks;
    QStringList anchoredLinks;
    // Each call builds a new iterator from the current links, so the same chart can be asked
    // repeatedly, as happens when a test passes it twice.
    bool GetFreeDrawings(ywx::XPtr<ywx::XIterator>& out) override { return List(freeLinks, out); }
    bool GetAnchoredDrawings(ywx::XPtr<ywx::XIterator>& out) override
    {
        return List(anchoredLinks, out);
    }

private:
    static bool List(const QStringList& links, ywx::XPtr<ywx::XIterator>& out)
    {
        ywx::XPtr<ywx::CStdListIterator> list(new ywx::CStdListIterator);
        for (const QString& link : links) {
            ywx::XPtr<CLinkingDrawing> drawing(new CLinkingDrawing(link));
            // The drawing has two bases; the cast picks the interface under which it goes into the
            // list.
            list->Add(static_cast<ywx::XChDrawing*>(drawing.Get()));
        }
        list->Reset();
        out = ywx::XPtr<ywx::XIterator>::Cast(list.Root());
        return true;
    }
};

// Joins the content reader that loads a chart into m_project, the printing doubles, and a
// temporary folder that serves as the base for relative links.
class LinkedDocumentsTest : public qvtest::ContentReadTest {
protected:
    void SetUp() override
    {
        m_support.Install();
        ASSERT_TRUE(m_dir.isValid());
        // QFile creates a file but not its folder, so docs has to exist before Write puts files
        // there.
        QDir(m_dir.path()).mkpath(QStringLiteral("docs"));
    }
    void TearDown() override { m_support.Uninstall(); }

    // A file of the test's folder with the content.
    QString Write(const QString& name, const QByteArray& content)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // The destructor of file closes it and flushes the content, so the returned path can be
        // read at once.
        file.write(content);
        return path;
    }
    // Lists the charts of m_project in the form the link functions take. The callback captures
    // nothing, so the vector reaches it through the context pointer.
    std::vector<SPrintedChart> LoadedCharts()
    {
        std::vector<SPrintedChart> charts;
        m_project->ForEachChart(
            [](ywx::XChart* chart, void* context) {
                static_cast<std::vector<SPrintedChart>*>(context)->push_back({chart, nullptr});
            },
            &charts);
        return charts;
    }

    qvprinttest::CPrintingEnvironment m_support;
    QTemporaryDir m_dir;
};

TEST_F(LinkedDocumentsTest, TellsDocumentNamesFromWebAndMailAddresses)
{
    // A scheme needs no slashes to count: ftp:files is already an address. A mail address has
    // exactly one @ with text on both sides, so a@b is one, while @ab, ab@ and a@b@c pass as
    // document names.
    struct SCase {
        const char* text;
        bool printable;
    } const cases[] = {
        {"", false},
        {"docs/plan.pdf", true},
        {"http://example.org/a.pdf", false},
        {"https://example.org", false},
        {"ftp:files", false},
        {"mailto:x", false},
        {"a@b", false},
        // Only exact, lower-case schemes are web addresses here; opening them is refused later.
        {"HTTP://example.org/a.pdf", true},
        {"@ab", true},
        {"ab@", true},
        {"a@b@c", true},
    };
    for (const SCase& c : cases) {
        EXPECT_EQ(ywx::IsPrintableLinkTarget(QString::fromLatin1(c.text)), c.printable) << c.text;
    }
}

TEST_F(LinkedDocumentsTest, ResolvesOnlyLocalPaths)
{
    // Backslashes become slashes and dot segments are folded, so ../c.pdf from /charts/dept gives
    // /charts/c.pdf, outside the base folder. An absolute path ignores the base. Schemes in either
    // case, drive letters, server shares and blank text are turned down.
    const QString base = QStringLiteral("/charts/dept");
    struct SCase {
        const char* target;
        bool local;
        const char* path;
    } const cases[] = {
        {"docs/a.pdf", true, "/charts/dept/docs/a.pdf"},
        {"docs\\b.pdf", true, "/charts/dept/docs/b.pdf"},
        {"../c.pdf", true, "/charts/c.pdf"},
        {"/srv/d.pdf", true, "/srv/d.pdf"},
        {"HTTP://example.org/a.pdf", false, ""},
        {"file:///etc/passwd", false, ""},
        {"Smb:share/a.pdf", false, ""},
        {"C:\\docs\\a.pdf", false, ""},
        {"//server/share/a.pdf", false, ""},
        {"\\\\server\\share\\a.pdf", false, ""},
        {"  ", false, ""},
    };
    for (const SCase& c : cases) {
        QString path;
        EXPECT_EQ(ywx::ResolveLinkedDocument(QString::fromLatin1(c.target), base, path), c.local)
            << c.target;
        if (c.local) {
            EXPECT_EQ(path, QString::fromLatin1(c.path)) << c.target;
        }
    }
    // A relative target cannot be resolved without a base folder.
    QString path;
    EXPECT_FALSE(ywx::ResolveLinkedDocument(QStringLiteral("a.pdf"), QString(), path));
}

TEST_F(LinkedDocumentsTest, PrintsOnlyFilesWhoseContentThePrintSystemTakes)
{
    // Contents with zero bytes are given with their length, as QByteArray would otherwise stop at
    // the first zero. The literal before ELF is split because E is a hex digit and would be read
    // as part of the escape.
    struct SCase {
        const char* name;
        QByteArray content;
        bool printable;
    } const cases[] = {
        {"a.pdf", "%PDF-1.4\n", true},
        {"a.ps", "%!PS-Adobe-3.0\n", true},
        {"a.png", QByteArray("\x89PNG\r\n\x1a\n\0\0", 10), true},
        {"a.jpg", QByteArray("\xFF\xD8\xFF\xE0\0\x10", 6), true},
        {"notes.txt", "Plan\r\n\tDetails\n", true},
        // The name does not decide: a program or an office file named like a PDF stays out.
        {"fake.pdf",
         QByteArray("\x7F"
                    "ELF\x02\x01\0\0",
                    8),
         false},
        {"sheet.xlsx", QByteArray("PK\x03\x04\x14\0", 6), false},
        {"empty.txt", QByteArray(), false},
    };
    for (const SCase& c : cases) {
        const QString path = Write(QString::fromLatin1(c.name), c.content);
        // Fresh for each case: the reason has to be empty exactly when the document is printable.
        QString reason;
        EXPECT_EQ(ywx::CheckPrintableDocument(path, reason), c.printable) << c.name;
        EXPECT_EQ(reason.isEmpty(), c.printable) << c.name;
    }
    // A missing file and a folder are refused as well, not only unfit content.
    QString reason;
    EXPECT_FALSE(
        ywx::CheckPrintableDocument(m_dir.filePath(QStringLiteral("missing.pdf")), reason));
    EXPECT_FALSE(ywx::CheckPrintableDocument(m_dir.filePath(QStringLiteral("docs")), reason));
}

TEST_F(LinkedDocumentsTest, GathersEachDocumentOnceInTheOrderMet)
{
    // Five links give two documents: the second docs/a.pdf is a duplicate, the mail and web
    // addresses drop out, and the absolute path is kept as it is. The file docs/a.pdf is not
    // created here, since gathering does not ask whether a document exists.
    const QString absolute = Write(QStringLiteral("b.txt"), "text");
    ASSERT_EQ(Load(qvprinttest::LinkChartDocument({"Plan: docs/a.pdf", "Plan again: docs/a.pdf",
                                                   "Mail: a@b", "Web: http://example.org",
                                                   "B: " + absolute.toStdString()})),
              0);
    EXPECT_TRUE(ywx::HasPrintableLinks(m_project.Get()));
    const QStringList documents = ywx::GatherLinkedDocuments(LoadedCharts(), m_dir.path());
    EXPECT_EQ(documents, (QStringList{m_dir.filePath(QStringLiteral("docs/a.pdf")), absolute}));
}

TEST_F(LinkedDocumentsTest, ALinkFieldWithoutValuesOffersPrintingButListsNothing)
{
    // The link field alone makes HasPrintableLinks true, without a look at the values. With
    // nothing gathered, PrintLinkedDocuments must return without a dialog; no timer is set here,
    // so an opened one would block the test.
    ASSERT_EQ(Load(qvprinttest::LinkChartDocument({})), 0);
    EXPECT_TRUE(ywx::HasPrintableLinks(m_project.Get()));
    const ywx::SLinkedPrintOutcome outcome =
        ywx::PrintLinkedDocuments(LoadedCharts(), m_dir.path(), QString(), nullptr);
    EXPECT_FALSE(outcome.selectionShown);
    EXPECT_FALSE(outcome.progressShown);
    EXPECT_TRUE(m_support.submitter.Sent().empty());
}

TEST_F(LinkedDocumentsTest, WithoutLinkFieldsOrDrawingLinksNothingIsOffered)
{
    // The name field is still there, but it does not count as a link. A null chart is answered
    // with false.
    ASSERT_EQ(Load(qvprinttest::LinkChartDocument({}, false)), 0);
    EXPECT_FALSE(ywx::HasPrintableLinks(m_project.Get()));
    EXPECT_FALSE(ywx::HasPrintableLinks(nullptr));
}

TEST_F(LinkedDocumentsTest, DrawingsAddTheirLinksOncePerChart)
{
    // Free drawings come before anchored ones, so the order is a.pdf, then b.pdf. The anchored
    // a.pdf repeats the free one, and the second entry for the same chart adds nothing.
    ywx::XPtr<CDrawingsChart> chart(new CDrawingsChart);
    chart->freeLinks = {QStringLiteral("docs/a.pdf"), QStringLiteral("mailto:x")};
    chart->anchoredLinks = {QStringLiteral("docs/b.pdf"), QStringLiteral("docs/a.pdf")};
    ywx::XChart* model = chart.Get();
    const QStringList documents =
        ywx::GatherLinkedDocuments({{model, nullptr}, {model, nullptr}}, QStringLiteral("/c"));
    EXPECT_EQ(documents,
              (QStringList{QStringLiteral("/c/docs/a.pdf"), QStringLiteral("/c/docs/b.pdf")}));
}

TEST_F(LinkedDocumentsTest, UncheckingEveryDocumentPrintsNothing)
{
    Write(QStringLiteral("docs/a.pdf"), "%PDF-1.4\n");
    ASSERT_EQ(Load(qvprinttest::LinkChartDocument({"A: docs/a.pdf"})), 0);
    bool listed = false;
    // Runs inside the event loop of the modal dialog that PrintLinkedDocuments opens below, so it
    // has to be queued before that call. A failing ASSERT leaves only this lambda, not the test.
    QTimer::singleShot(0, [&listed] {
        auto* dialog = dynamic_cast<ywx::CPrintLinksDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        // Taken before the click: the document starts out checked, so it is the button that
        // empties the choice.
        listed = dialog->GetList()->count() == 1 &&
                 dialog->GetList()->item(0)->checkState() == Qt::Checked;
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("id12655")),
                          Qt::LeftButton);
        // Accepts instead of cancelling, so that nothing is printed because nothing is checked.
        dialog->accept();
    });
    const ywx::SLinkedPrintOutcome outcome =
        ywx::PrintLinkedDocuments(LoadedCharts(), m_dir.path(), QString(), nullptr);
    EXPECT_TRUE(listed);
    EXPECT_TRUE(outcome.selectionShown);
    EXPECT_FALSE(outcome.progressShown);
    EXPECT_TRUE(m_support.submitter.Sent().empty());
}

TEST_F(LinkedDocumentsTest, PrintsTheChosenDocumentsAndListsTheFailuresAtTheEnd)
{
    // Each of the five documents ends differently or tests the order: a.pdf and b.txt are sent,
    // c.txt is refused on submission, d.bin has unfit content and missing.pdf does not exist. That
    // makes 2 printed and 3 failures.
    const QString pdf = Write(QStringLiteral("docs/a.pdf"), "%PDF-1.4\n");
    const QString text = Write(QStringLiteral("docs/b.txt"), "notes\n");
    const QString refused = Write(QStringLiteral("docs/c.txt"), "refused\n");
    Write(QStringLiteral("docs/d.bin"), QByteArray("\0\1\2", 3));
    // Compared as text with the submitted path, so it has to be the full path that Write returned.
    m_support.submitter.refused = {refused};
    ASSERT_EQ(
        Load(qvprinttest::LinkChartDocument({"A: docs/a.pdf", "B: docs/b.txt", "C: docs/c.txt",
                                             "D: docs/d.bin", "E: docs/missing.pdf"})),
        0);
    // Only the selection dialog needs an answer, with every document left checked; the progress
    // dialog ends by itself.
    QTimer::singleShot(0, [] {
        auto* dialog = dynamic_cast<ywx::CPrintLinksDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->accept();
    });
    const ywx::SLinkedPrintOutcome outcome =
        ywx::PrintLinkedDocuments(LoadedCharts(), m_dir.path(), QStringLiteral("Office"), nullptr);
    EXPECT_TRUE(outcome.progressShown);
    EXPECT_EQ(outcome.printed, 2);
    const auto sent = m_support.submitter.Sent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], std::make_pair(QStringLiteral("Office"), pdf));
    EXPECT_EQ(sent[1], std::make_pair(QStringLiteral("Office"), text));
    // Failures keep the order of the links, whatever their cause: c.txt first, missing.pdf last.
    ASSERT_EQ(outcome.failures.size(), 3);
    EXPECT_TRUE(outcome.failures[0].startsWith(refused));
    EXPECT_TRUE(outcome.failures[2].startsWith(m_dir.filePath(QStringLiteral("docs/missing.pdf"))));
    // One message for all three failures together, not one for each.
    ASSERT_EQ(m_support.messages.size(), 1);
    EXPECT_TRUE(m_support.messages[0].contains(refused));
}

TEST_F(LinkedDocumentsTest, AbortDuringThePauseStillPrintsThatDocumentButNotTheNext)
{
    const QString first = Write(QStringLiteral("one.pdf"), "%PDF-1.4\n");
    const QString second = Write(QStringLiteral("two.pdf"), "%PDF-1.4\n");
    ywx::CPrintLinksProgressDlg dialog({first, second}, QString(), nullptr);
    QString linkDuringPause;
    QString countBefore;
    // Abort as soon as the first document shows: its pause has just begun.
    QTimer poll;
    // The poll runs in the event loop of exec(). Once linkDuringPause is filled the condition no
    // longer holds, so Abort is clicked once only.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (linkDuringPause.isEmpty() && dialog.GetLinkText() == first) {
            linkDuringPause = dialog.GetLinkText();
            countBefore = dialog.GetCountText();
            QTest::mouseClick(dialog.GetAbortButton(), Qt::LeftButton);
        }
    });
    // Must start before exec(), which does not return until the dialog closes.
    poll.start(5);
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_EQ(linkDuringPause, first);
    // The count rises only after the pause: it reads 0 of 2 at the click and 1 of 2 at the end,
    // since the document already shown is still sent. The second is never submitted.
    EXPECT_EQ(countBefore, QStringLiteral("Printed 0 of 2"));
    EXPECT_EQ(dialog.GetPrintedCount(), 1);
    EXPECT_EQ(dialog.GetCountText(), QStringLiteral("Printed 1 of 2"));
    EXPECT_EQ(dialog.GetProgressBar()->value(), 1);
    const auto sent = m_support.submitter.Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].second, first);
}

}  // namespace
