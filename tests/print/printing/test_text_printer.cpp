/*
 * Checks the plain text printer from line splitting up to the finished PDF. PrintTextOn is tested
 * on a given printer, and the PDF is read back with command line tools; PrintText goes through the
 * print dialog, which a queued timer answers. The fixture uses 96 dots per inch both as the
 * reference and for its PDF printers, so a line takes 18 dots and page heights can be chosen to
 * the dot.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include "PrintingTestSupport.h"
#include "print/CPrintDlgEx.h"
#include "print/CSimpleTextPrinter.h"

namespace {

using ywx::CSimpleTextPrinter;

// A text printer as a panel makes one: it prints the text it was given.
class CTreeTextPrinter final : public CSimpleTextPrinter {
public:
    QString text;
    bool PrintText(const QString& documentName) override
    {
        return PrintTextWithDialog(text, documentName, nullptr);
    }
};

// What a PDF file says: its page count and its text, through poppler's tools.
struct SPdfContent {
    // Stays -1 when pdfinfo does not finish in time or prints no page count, so a failed read
    // cannot pass for an empty document.
    int pages = -1;
    QString text;
};

SPdfContent ReadPdf(const QString& path)
{
    SPdfContent content;
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {path});
    // Also false when the program cannot be started; the caller then gets -1 pages and no text.
    if (!info.waitForFinished(20000)) {
        return content;
    }
    for (const QString& line : QString::fromUtf8(info.readAllStandardOutput()).split('\n')) {
        if (line.startsWith(QLatin1String("Pages:"))) {
            // Drops the six characters of "Pages:" and the padding after it.
            content.pages = line.mid(6).trimmed().toInt();
        }
    }
    QProcess text;
    // The last "-" sends the text to standard output. The tool ends a page with a form feed, on
    // which the test splits the pages.
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (text.waitForFinished(20000)) {
        content.text = QString::fromUtf8(text.readAllStandardOutput());
    }
    return content;
}

bool HasPdfTools()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty() &&
           !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty();
}

class TextPrinterTest : public qvprinttest::PrintingTest {
protected:
    void SetUp() override
    {
        qvprinttest::PrintingTest::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so no test writes into a
        // missing folder.
        ASSERT_TRUE(m_dir.isValid());
        m_printer.SetReferenceDpi(kDpi);
    }
    void TearDown() override
    {
        // The asker is global and its lambda refers to locals of the test that are gone by now, so
        // it must be taken out here.
        ywx::SetPrintFileNameAsker(nullptr);
        qvprinttest::PrintingTest::TearDown();
    }
    // A PDF printer at 96 dots per inch whose printable height is the given number of dots.
    std::unique_ptr<QPrinter> PdfPrinter(const QString& name, int heightDots)
    {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setResolution(kDpi);
        printer->setOutputFileName(m_dir.filePath(name));
        // Dots become points at 72 to the inch: 180 dots are 180 * 72 / 96 = 135 points.
        // ExactMatch keeps Qt from taking a standard size that is merely close, and the empty
        // margins below make the whole height printable.
        const QPageSize size(QSizeF(400.0 * 72 / kDpi, heightDots * 72.0 / kDpi), QPageSize::Point,
                             QString(), QPageSize::ExactMatch);
        printer->setPageLayout(QPageLayout(size, QPageLayout::Portrait, QMarginsF()));
        return printer;
    }
    static QString Lines(int count)
    {
        QString text;
        for (int i = 1; i <= count; ++i) {
            text += QStringLiteral("Line%1\r\n").arg(i);
        }
        return text;
    }

    static constexpr int kDpi = 96;
    QTemporaryDir m_dir;
    CTreeTextPrinter m_printer;
};

TEST_F(TextPrinterTest, SplitsLinesAndCountsWhatFitsOnAPage)
{
    // A tab becomes four spaces, empty lines are dropped, and both "\r\n" and "\n" end a line.
    EXPECT_EQ(CSimpleTextPrinter::SplitLines(QStringLiteral("Root\r\n\tChild\r\n\r\n\t\tLeaf\n")),
              (QStringList{QStringLiteral("Root"), QStringLiteral("    Child"),
                           QStringLiteral("        Leaf")}));
    EXPECT_TRUE(CSimpleTextPrinter::SplitLines(QStringLiteral("\r\n\r\n\n")).isEmpty());

    // A line is 18 dots times the scale and only whole lines count: 179 / 18 gives 9, and 6250 /
    // (18 * 6.25) = 55.6 gives 55.
    struct SCase {
        int height;
        double scale;
        int lines;
    } const cases[] = {
        {180, 1.0, 10},  // the tenth line ends exactly at the bottom
        {179, 1.0, 9},  {17, 1.0, 0}, {36, 2.0, 1}, {35, 2.0, 0}, {6250, 6.25, 55}, {0, 1.0, 0},
    };
    for (const SCase& c : cases) {
        EXPECT_EQ(CSimpleTextPrinter::LinesPerPage(c.height, c.scale), c.lines)
            << c.height << " " << c.scale;
    }
}

TEST_F(TextPrinterTest, PrintsPagesOfLinesToPdf)
{
    if (!HasPdfTools()) {
        GTEST_SKIP() << "pdfinfo and pdftotext are needed to read the PDF";
    }
    auto printer = PdfPrinter(QStringLiteral("tree.pdf"), 180);
    // Guards the way through points and back: at 179 dots a page would hold nine lines and the
    // checks below would mislead.
    ASSERT_EQ(printer->pageLayout().paintRectPixels(kDpi).height(), 180);
    // At ten lines a page, 25 lines fill two pages and leave five for the third.
    QString text = Lines(25);
    text.replace(QStringLiteral("Line2\r\n"), QStringLiteral("\tLine2\r\n"));
    ASSERT_TRUE(m_printer.PrintTextOn(text, *printer, QString()));
    const SPdfContent pdf = ReadPdf(printer->outputFileName());
    EXPECT_EQ(pdf.pages, 3);
    const QStringList pages = pdf.text.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    ASSERT_GE(pages.size(), 3);
    // Ten lines a page, the tenth on the first page, the eleventh on the second.
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Line10")));
    EXPECT_FALSE(pages[0].contains(QStringLiteral("Line11")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Line11")));
    EXPECT_TRUE(pages[2].contains(QStringLiteral("Line25")));
    // The line break in the search text keeps "Line1" from matching "Line10".
    EXPECT_LT(pages[0].indexOf(QStringLiteral("Line1\n")),
              pages[0].indexOf(QStringLiteral("Line2")));
}

TEST_F(TextPrinterTest, NothingToPrintOrNoRoomAnswersFalse)
{
    auto printer = PdfPrinter(QStringLiteral("empty.pdf"), 180);
    EXPECT_FALSE(m_printer.PrintTextOn(QStringLiteral("\r\n\r\n"), *printer, QString()));
    // The text is found to be empty before the printer creates its file.
    EXPECT_FALSE(QFile::exists(printer->outputFileName()));
    // A page lower than a line holds no line: the text is not dropped silently.
    auto low = PdfPrinter(QStringLiteral("low.pdf"), 17);
    EXPECT_FALSE(m_printer.PrintTextOn(Lines(3), *low, QString()));

    m_printer.text = QStringLiteral("\r\n\n");
    // No timer is queued to answer a dialog, so the empty text must be turned away before one
    // opens, or the test would hang.
    EXPECT_FALSE(m_printer.PrintText(QString()));
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(TextPrinterTest, WithoutADefaultPrinterSaysSo)
{
    printers.hasDefault = false;
    m_printer.text = Lines(2);
    EXPECT_FALSE(m_printer.HasPrinter());
    // The missing printer is reported by a message and the answer is still true, so true does not
    // mean that something was printed.
    EXPECT_TRUE(m_printer.PrintText(QString()));
    EXPECT_EQ(messages, QStringList{QStringLiteral("Default printer is absent")});
}

TEST_F(TextPrinterTest, PrintsToAFileChosenAfterTheDialog)
{
    const QString target = m_dir.filePath(QStringLiteral("chosen.pdf"));
    bool answer = true;
    // Captures by reference, so the same asker serves both runs: changing answer switches between
    // a cancelled and an accepted file name.
    ywx::SetPrintFileNameAsker([&](QWidget*, QString& path) {
        path = target;
        return answer;
    });
    // Starts as true so that false below proves the lambda ran and found the range hidden.
    bool rangeShown = true;
    const auto acceptWithFile = [&rangeShown] {
        auto* dialog = dynamic_cast<ywx::CPrintDlgEx*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        rangeShown = dialog->Control(ywx::CPrintDlgEx::kIdPrintRange)->isVisible();
        qobject_cast<QCheckBox*>(dialog->Control(ywx::CPrintDlgEx::kIdPrintToFile))
            ->setChecked(true);
        dialog->accept();
    };
    m_printer.text = Lines(3);
    // Cancelling the file name ends quietly.
    answer = false;
    // Queued before PrintText, which blocks in the dialog's own event loop until the dialog is
    // closed; the timer fires inside that loop.
    QTimer::singleShot(0, acceptWithFile);
    EXPECT_TRUE(m_printer.PrintText(QString()));
    EXPECT_FALSE(rangeShown);
    EXPECT_FALSE(QFile::exists(target));

    answer = true;
    QTimer::singleShot(0, acceptWithFile);
    EXPECT_TRUE(m_printer.PrintText(QStringLiteral("Tree")));
    EXPECT_TRUE(QFile::exists(target));
    EXPECT_TRUE(messages.isEmpty());

    // Cancelling the dialog prints nothing and is no failure.
    QFile::remove(target);
    // The file of the earlier run is removed by now, so the last check would notice a new one.
    QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
    EXPECT_TRUE(m_printer.PrintText(QString()));
    EXPECT_FALSE(QFile::exists(target));
}

}  // namespace
