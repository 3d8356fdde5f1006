// The format warnings: which files get them, and their texts with the links filled in.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include "print/filedlg/CLostFormatDlg.h"
#include "print/filedlg/CWarningFormatDlg.h"
#include "print/filedlg/FormatWarningText.h"
#include "util/AppDataSettings.h"

namespace qvtest {
namespace {

// Checks which format versions call for a warning, and how the warning texts get their mail link,
// site link, font size and version name. The fixture points the application data folder at a
// temporary directory, where each test writes its own "AppData.ini" before any text is built. The
// link builders are tested first on their own, then through the placeholder filling, and finally
// as plain text read back from the two dialogs on screen. The shared QApplication is created once,
// and its arguments are static because Qt keeps referring to them for as long as it lives.
void EnsureFormatWarningApp()
{
    if (QApplication::instance()) {
        return;
    }
    static int argc = 1;
    static char name[] = "qv-format-warning-tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
}

// An "AppData.ini" of the test's own.
class FormatWarningTest : public ::testing::Test {
protected:
    FormatWarningTest()
    {
        EnsureFormatWarningApp();
        ywx::SetAppDataBaseFolder(m_dir.path());
    }
    // The override is withdrawn here, before m_dir removes the folder it points to.
    ~FormatWarningTest() override { ywx::SetAppDataBaseFolder(QString()); }

    // Truncating makes each call replace the earlier contents. A failed ASSERT leaves only this
    // helper, not the test that called it.
    void WriteAppData(const QByteArray& text)
    {
        QFile file(m_dir.filePath("AppData.ini"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }

    QTemporaryDir m_dir;
};

TEST(FormatVersionTest, OnlyVersionsAboveElevenNoughtAreWarnedAbout)
{
    // The minor number counts only at major 11: 10.9 is not warned about, while 11.1 and 12.0 are.
    const struct {
        int major;
        int minor;
        bool warned;
    } cases[] = {{11, 0, false}, {10, 9, false}, {11, 1, true}, {12, 0, true}, {0, 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.major << "." << c.minor);
        EXPECT_EQ(ywx::NeedsFormatWarning(c.major, c.minor), c.warned);
    }
    // A negative size loses its sign, so -12 and 12 would read the same.
    EXPECT_EQ(ywx::FontSizeText(-12), QStringLiteral("12 px"));
    EXPECT_EQ(ywx::FontSizeText(15), QStringLiteral("15 px"));
}

TEST_F(FormatWarningTest, LinksTakeTheConfiguredAddressesSafelyOrTheBuiltInOnes)
{
    // One address is escaped in two ways: percent codes inside the mailto link, HTML entities in
    // the visible text. In the site link the "&" between parameters becomes "&amp;". A javascript
    // address is refused and the built-in one is used, as it is when a key is absent.
    const struct {
        const char* ini;
        const char* mail;
        const char* site;
    } cases[] = {
        {"[Default]\nSupportEmail=help@example.org\n",
         "<a href=\"mailto:help@example.org?subject=Need Quorvin "
         "Upgrade\">\"help@example.org\"</a>",
         "<a href=\"http://www.quorvin.com\" target = \"_blank\">www.quorvin.com</a>"},
        {"[Default]\nSupportEmail=x\"><b>@e.org\n[Application Data]\n"
         "VisitLink=https://e.org/a?b=1&c=2\nVisitLinkText=E & <O>\n",
         "<a href=\"mailto:x%22%3E%3Cb%3E@e.org?subject=Need Quorvin Upgrade\">"
         "\"x&quot;&gt;&lt;b&gt;@e.org\"</a>",
         "<a href=\"https://e.org/a?b=1&amp;c=2\" target = \"_blank\">E &amp; &lt;O&gt;</a>"},
        {"[Application Data]\nVisitLink=javascript:alert(1)\n",
         "<a href=\"mailto:support@quorvin.com?subject=Need Quorvin Upgrade\">"
         "\"support@quorvin.com\"</a>",
         "<a href=\"http://www.quorvin.com\" target = \"_blank\">www.quorvin.com</a>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ini);
        // The file changes on every pass within one process, so the builders must pick up the
        // current contents and not keep values from the previous case.
        WriteAppData(c.ini);
        QString mail;
        QString site;
        ASSERT_TRUE(ywx::BuildSupportMailLink(&mail));
        ASSERT_TRUE(ywx::BuildWebSiteLink(&site));
        EXPECT_EQ(mail, QString::fromLatin1(c.mail));
        EXPECT_EQ(site, QString::fromLatin1(c.site));
    }
    EXPECT_FALSE(ywx::BuildSupportMailLink(nullptr));
    EXPECT_FALSE(ywx::BuildWebSiteLink(nullptr));
}

TEST_F(FormatWarningTest, EveryPlaceholderIsReplacedWhereverItStands)
{
    WriteAppData("[Default]\nSupportEmail=help@example.org\n");
    QString text = QStringLiteral("<MailTeam>|<QVFontSize>|<MailTeam>|<QVFontName>|<QVVersion>");
    ASSERT_TRUE(ywx::FillWarningFormatText(text, 0));
    // Each mail link contains "mailto:" once, in its target and not in its visible text, so a
    // count of two matches the two placeholders.
    EXPECT_EQ(text.count(QStringLiteral("mailto:help@example.org")), 2);
    EXPECT_FALSE(text.contains(QStringLiteral("<MailTeam>")));
    EXPECT_FALSE(text.contains(QStringLiteral("<QVFontSize>")));
    EXPECT_TRUE(text.contains(QStringLiteral("<QVVersion>"))) << "not a placeholder of this text";
    const int height = ywx::InterfaceFontHeight(QApplication::font());
    // The bars in the template enclose the size on both sides, so a match shows that nothing else
    // was inserted with it.
    EXPECT_TRUE(text.contains(QStringLiteral("|%1 px|").arg(height)));

    EXPECT_FALSE(ywx::FillLostFormatText(text, 0));
    QString none;
    // Resource number 1 names no HTML text, so loading fails; a null output pointer fails even
    // with a valid number.
    EXPECT_FALSE(ywx::LoadHtmlResource(&none, 1));
    EXPECT_FALSE(ywx::LoadHtmlResource(nullptr, ywx::kHtmlLostFormat));
}

TEST_F(FormatWarningTest, TheDialogsShowTheirTextsWithTheValuesFilledIn)
{
    WriteAppData("[Default]\nSupportEmail=help@example.org\n");
    ywx::CWarningFormatDlg warning;
    warning.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&warning));
    EXPECT_EQ(warning.windowTitle(), QStringLiteral("Quorvin"));
    EXPECT_FALSE(warning.IconControl()->pixmap().isNull());
    ASSERT_TRUE(warning.TextControl()->IsLoaded());
    // Plain text drops the markup, and simplified() folds line breaks and runs of blanks into
    // single spaces, so the comparison does not depend on how the text wraps.
    const QString shown = warning.TextControl()->toPlainText().simplified();
    EXPECT_TRUE(shown.contains(
        QStringLiteral("created with a newer version of Quorvin; some features and formatting "
                       "may not be available. Please email our support team at "
                       "\"help@example.org\" to get access")));
    warning.accept();

    // The version name contains tags on purpose. If they were inserted as markup, the plain text
    // would lose them; finding "<b>2030</b>" in it shows that the name was escaped.
    ywx::CLostFormatDlg lost(QStringLiteral("Quorvin <b>2030</b>"));
    lost.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&lost));
    ASSERT_TRUE(lost.TextControl()->IsLoaded());
    const QString lostText = lost.TextControl()->toPlainText().simplified();
    EXPECT_TRUE(lostText.contains(QStringLiteral("created with Quorvin <b>2030</b>. You will")))
        << "the version name is text, not markup";
    EXPECT_TRUE(lostText.contains(QStringLiteral("or visit www.quorvin.com for more")));
    QString version;
    EXPECT_TRUE(lost.GetVersionName(&version));
    // A null output pointer is refused with false, like in the link builders.
    EXPECT_FALSE(lost.GetVersionName(nullptr));
    lost.accept();
}

}  // namespace
}  // namespace qvtest
