// Files that are no charts, or broken ones, opened as the program opens a file: each gives a
// clear message and a clean failure, and the chart that was open stays open.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include "FirstLightSupport.h"
#include "TestFiles.h"
#include "app/CQuorvinReaderApp.h"

using namespace ywx;

namespace {

// Kept in a static because Record is a free function with no fixture to reach. The list therefore
// outlives each test, and the fixture clears it.
QStringList& Messages()
{
    static QStringList messages;
    return messages;
}

void Record(const QString& text)
{
    Messages().append(text);
}

// Gives an empty array when the sample cannot be opened, which the bad-file test checks first so
// that its half-length case is a real one.
QByteArray SampleBytes()
{
    QFile file(qvtest::SampleChartPath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs the application without windows and sends its messages to Record, where the tests can
// compare them.
class OpenBadInputTest : public ::testing::Test {
protected:
    OpenBadInputTest()
    {
        qvtest::EnsureReaderStarted();
        m_app = XPtr<CQuorvinReaderApp>(new CQuorvinReaderApp(QLocale::c(), m_dir.path()));
        m_app->SetCreatesWindows(false);
        m_app->SetMessageFunction(&Record);
        Messages().clear();
    }

    // Returns the full path, so a case table can write its file and name it in one expression.
    QString Write(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(name);
        qvtest::WriteFile(path, bytes);
        return path;
    }

    QTemporaryDir m_dir;
    XPtr<CQuorvinReaderApp> m_app;
};

}  // namespace

TEST_F(OpenBadInputTest, EachBadFileGivesItsMessageAndKeepsTheOpenChart)
{
    const QByteArray sample = SampleBytes();
    ASSERT_FALSE(sample.isEmpty());
    ASSERT_TRUE(m_app->OpenDocumentFile(qvtest::SampleChartPath()));
    // Kept to compare identity after each failure: the very same project must remain, not a
    // reloaded copy.
    CProject* const open = m_app->GetOpenProject();
    ASSERT_NE(open, nullptr);

    struct SCase {
        const char* name;
        QString path;
        // A fragment the message has to contain, not its whole text.
        const char* says;
    };
    // The explicit length is needed because the data contains zero bytes; without it the array
    // would end at the first zero, after 8 bytes. The 16 are 8 of signature, 4 of length and 4 for
    // IHDR.
    const QByteArray pngStart("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    // The files are written while this table is built, so all of them exist before the first one
    // is opened. Input that begins with the right root but breaks off counts as damaged; content
    // with no such root is not a chart.
    const SCase cases[] = {
        {"missing file", m_dir.filePath(QStringLiteral("nowhere.qvml")), "no readable file"},
        {"a folder", m_dir.path(), "no readable file"},
        {"empty file", Write(QStringLiteral("empty.qvml"), QByteArray()), "not a chart"},
        {"plain text", Write(QStringLiteral("notes.qvml"), "These are my notes, not a chart."),
         "not a chart"},
        {"a picture", Write(QStringLiteral("photo.qvml"), pngStart), "not a chart"},
        {"cut in half", Write(QStringLiteral("half.qvml"), sample.left(sample.size() / 2)),
         "damaged"},
        {"cut after the root's start",
         Write(QStringLiteral("start.qvml"),
               "<?xml version=\"1.0\"?>\n<qvml:chart xmlns:qvml=\"urn:yarrowmede:qvml\">"),
         "damaged"},
        {"wrong root element",
         Write(QStringLiteral("root.qvml"),
               "<?xml version=\"1.0\"?>\n<qvml:organisation xmlns:qvml=\"urn:yarrowmede:qvml\">"
               "<qvml:hierarchy/></qvml:organisation>"),
         "not a chart"},
        {"root of another namespace",
         Write(QStringLiteral("other.qvml"),
               "<?xml version=\"1.0\"?>\n<chart><hierarchy/></chart>"),
         "not a chart"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so the comparison below demands exactly one message, equal to the
        // start error.
        Messages().clear();
        EXPECT_FALSE(m_app->OpenDocumentFile(c.path));
        const QString error = m_app->GetStartError();
        EXPECT_TRUE(error.contains(c.path)) << error.toStdString();
        EXPECT_TRUE(error.contains(QLatin1String(c.says))) << error.toStdString();
        // Opened from the window, the user is told.
        EXPECT_EQ(Messages(), QStringList{error});
        // Nothing that was open is lost.
        EXPECT_EQ(m_app->GetOpenProject(), open);
        // Since the path and project survive each failure, each case starts from the same open
        // chart.
        EXPECT_EQ(m_app->GetOpenPath(), qvtest::SampleChartPath());
    }
}

TEST_F(OpenBadInputTest, OpeningAnotherChartReplacesTheOpenOne)
{
    ASSERT_TRUE(m_app->OpenDocumentFile(qvtest::SampleChartPath()));
    // The bytes are the same as the sample's, so only the path shows which of the two is open.
    const QString copy = Write(QStringLiteral("copy.qvml"), SampleBytes());
    ASSERT_TRUE(m_app->OpenDocumentFile(copy));
    EXPECT_EQ(m_app->GetOpenPath(), copy);
    EXPECT_NE(m_app->GetOpenChart(), nullptr);
    // Index 0 is the file opened last.
    EXPECT_EQ(m_app->GetRecentFile(0), copy);
    EXPECT_TRUE(Messages().isEmpty());
}
