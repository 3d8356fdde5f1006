// The command line's print and conversion runs, as a script starts them: no window, the
// result in the output file or the reason on stderr with a failing exit code.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include "FirstLightSupport.h"
#include "PdfFacts.h"
#include "TestFiles.h"

namespace {

struct SRun {
    int exitCode = -1;
    QString errors;
};

class PrintCommandLineTest : public ::testing::Test {
protected:
    // Runs the program headless in a home of its own.
    SRun Run(const QStringList& arguments)
    {
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), m_dir.filePath("home"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath("home/config"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.filePath("runtime"));
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        // No printer: a print queue of the machine must not receive the test's pages.
        environment.insert(QStringLiteral("CUPS_SERVER"), m_dir.filePath("no-cups"));
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(QV_READER_PROGRAM), arguments);
        SRun run;
        // A guard against a hang, not a time limit.
        if (!program.waitForStarted() || !program.waitForFinished(180000)) {
            program.kill();
            program.waitForFinished();
            return run;
        }
        run.exitCode = program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -2;
        run.errors = QString::fromLocal8Bit(program.readAllStandardError());
        return run;
    }

    QString Path(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }
    // Files of the folder other than those the test made.
    QStringList Leftovers() const
    {
        return QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    QTemporaryDir m_dir;
    const QString m_sample = qvtest::SampleChartPath();
};

}  // namespace

TEST_F(PrintCommandLineTest, PdfConversionWritesThePrintedPages)
{
    QDir().mkpath(m_dir.filePath("home"));
    const SRun run = Run({QStringLiteral("-ppdf"), m_sample, Path("chart.pdf")});
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    const qvtest::SPdfFacts pdf = qvtest::ReadPdfFacts(Path("chart.pdf"));
    EXPECT_TRUE(pdf.readable);
    EXPECT_TRUE(pdf.complete);
    EXPECT_GE(pdf.pageCount, 1);
    ASSERT_EQ(pdf.mediaBoxes.size(), static_cast<size_t>(pdf.pageCount));
    for (const QSizeF& box : pdf.mediaBoxes) {
        // A sheet of paper, not a chart-sized canvas: A4 or Letter either way round.
        EXPECT_GE(std::min(box.width(), box.height()), 590);
        EXPECT_LE(std::max(box.width(), box.height()), 843);
    }
    // Only the PDF is left in the folder.
    EXPECT_EQ(Leftovers(), QStringList{"chart.pdf"});
}

TEST_F(PrintCommandLineTest, HtmlConversionWritesThePageAndItsPicture)
{
    QDir().mkpath(m_dir.filePath("home"));
    const SRun run = Run({QStringLiteral("-phtml"), m_sample, Path("chart.html")});
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    QFile page(Path("chart.html"));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(page.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("<img border=\"0\" src=\"chart.jpg\">")))
        << text.toStdString();
    const QImage picture(Path("chart.jpg"));
    ASSERT_FALSE(picture.isNull());
    EXPECT_GT(picture.width(), 100);
    EXPECT_GT(picture.height(), 50);
    EXPECT_EQ(Leftovers(), (QStringList{"chart.html", "chart.jpg"}));
}

TEST_F(PrintCommandLineTest, RunsThatCannotBeDoneFailWithAReasonAndNoOutput)
{
    QDir().mkpath(m_dir.filePath("home"));
    qvtest::WriteFile(Path("broken.qvml"), "<?xml version=\"1.0\"?><chart");
    const struct {
        QStringList arguments;
        const char* said;
    } cases[] = {
        {{"-phtml", m_sample}, "HTML page"},
        {{"-phtml", m_sample, m_dir.filePath("no/such/folder/chart.html")}, "cannot be written"},
        {{"-ppdf", Path("broken.qvml"), Path("out.pdf")}, "broken.qvml"},
        {{"-ppdf", m_sample, m_dir.filePath("no/such/folder/out.pdf")}, "cannot be written"},
        {{"-p", m_sample}, "printer"},
        {{"-pt", m_sample, "no-such-queue"}, "no-such-queue"},
    };
    for (const auto& c : cases) {
        const SRun run = Run(c.arguments);
        EXPECT_NE(run.exitCode, 0) << c.said;
        EXPECT_GT(run.exitCode, -1) << c.said << " did not end";
        EXPECT_TRUE(run.errors.contains(QString::fromLatin1(c.said)))
            << c.said << ": " << run.errors.toStdString();
        EXPECT_EQ(Leftovers(), QStringList{"broken.qvml"}) << c.said;
    }
}
