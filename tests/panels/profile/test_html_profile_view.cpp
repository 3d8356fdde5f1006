/*
 * Tests the HTML profile view, which fills a template file with the field values of the item
 * shown. The fixture makes two fields, a person with a name and a view without a parent; a test
 * then gives the view an item, a profile and a context and runs the event loop, because the
 * template read stays pending until events are processed. The tests look at the number of reads,
 * the parsed pieces, the produced HTML and the plain text. They also cover the stream's byte order
 * mark, the placeholder picture file and the handling of resources and links.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTextDocument>
#include <QUrl>

#include "ProfileHtmlFixture.h"
#include "panels/info/CHtmlProfileCtl.h"
#include "view/ViewInterfaces.h"

namespace {

using ywx::ProfilePanel::CHtmlProfileCtl;

// Keeps the links it is asked to open.
class CHtLinkOpener final : public ywx::ILinkOpener {
public:
    bool OpenLink(const QString& link, bool, bool, const QString&, bool, ywx::XObj*) override
    {
        m_links.push_back(link);
        return true;
    }
    std::vector<QString> m_links;
};

// Holds one view and one person for each test. The person has a value for Name but none for Photo,
// so a Photo placeholder has to be filled with the placeholder picture.
class HtmlProfileViewTest : public qvtest::ProfileHtmlTest {
protected:
    HtmlProfileViewTest()
    {
        m_name = Field(QStringLiteral("Name"));
        m_photo = Field(QStringLiteral("Photo"), ywx::kTypeWordPicture);
        m_person = ywx::XPtr<qvtest::CPhPerson>(new qvtest::CPhPerson);
        // The angle brackets are there on purpose: they must be escaped in the HTML and come back
        // as plain characters in the text.
        m_person->m_values.push_back(
            Value(m_name, ywx::XVariant::InitString(QStringLiteral("Ann <x>"))));
        m_view = CHtmlProfileCtl::CreateHtmlProfileCtl(nullptr, QRect(0, 0, 300, 200), 103);
    }
    // The view has no parent widget to delete it. Doing it here also means it goes while the
    // person and the project still exist; a test that deletes it earlier must set the pointer to
    // null.
    ~HtmlProfileViewTest() override { delete m_view; }

    // Hands the view a profile the way the panel does, and lets the template load.
    void Show(ywx::XChProfile* profile, ywx::XObj* item)
    {
        // The context can come last because the template is parsed later, in processEvents, when
        // item, profile and context are all in place.
        m_view->SetItem(item);
        m_view->SetProfile(profile);
        m_view->SetContext(m_project.Get());
        QCoreApplication::processEvents();
    }

    ywx::CProfile* HtmlProfile(const QString& location)
    {
        return Profile(QStringLiteral("Html"), ywx::CProfileStyle::kProfileHtml, 0, 0, location);
    }

    ywx::CFieldDef* m_name = nullptr;
    ywx::CFieldDef* m_photo = nullptr;
    ywx::XPtr<qvtest::CPhPerson> m_person;
    CHtmlProfileCtl* m_view = nullptr;
};

TEST_F(HtmlProfileViewTest, ShowsTheItemInItsTemplateReadOnce)
{
    ASSERT_NE(m_view, nullptr);
    EXPECT_FALSE(m_view->isVisible());
    EXPECT_EQ(m_view->GetKind(), ywx::IProfileControl::kViewHtml);
    const QString path =
        WriteTemplate("<html><body><p id=\"n\">[@Name@]</p><img src=\"[@Photo@]\"></body></html>");
    ywx::CProfile* profile = HtmlProfile(path);
    Show(profile, m_person.Get());
    EXPECT_FALSE(m_view->IsLoading());
    EXPECT_EQ(m_view->GetTemplateReads(), 1);
    EXPECT_EQ(m_view->Template().GetPlaceholderCount(), 2);
    // Checks the escaped form in the markup; the plain text two lines on must show the same value
    // unescaped.
    EXPECT_TRUE(m_view->GetShownHtml().contains(QStringLiteral("<p id=\"n\">Ann &lt;x&gt;</p>")));
    EXPECT_TRUE(m_view->GetShownHtml().contains(m_view->GetPlaceholderPictureUrl()));
    EXPECT_TRUE(m_view->toPlainText().contains(QStringLiteral("Ann <x>")));

    // Other items render the parsed template again without reading it.
    m_view->SetItem(nullptr);
    // With no item the placeholder becomes empty text and the markup around it stays. This is
    // checked before events run, so the render does not wait for a read.
    EXPECT_TRUE(m_view->GetShownHtml().contains(QStringLiteral("<p id=\"n\"></p>")));
    m_view->SetItem(m_person.Get());
    QCoreApplication::processEvents();
    EXPECT_EQ(m_view->GetTemplateReads(), 1);

    // Setting the profile again reads the template again.
    Show(profile, m_person.Get());
    EXPECT_EQ(m_view->GetTemplateReads(), 2);
}

TEST_F(HtmlProfileViewTest, TheProfileShownWhenTheReadCompletesDecides)
{
    // The files need names of their own, or the second template would overwrite the first and the
    // test could not tell them apart.
    ywx::CProfile* first = HtmlProfile(WriteTemplate("<p>first [@Name@]</p>", "1.htm"));
    ywx::CProfile* second = HtmlProfile(WriteTemplate("<p>second [@Name@]</p>", "2.htm"));
    m_view->SetContext(m_project.Get());
    m_view->SetItem(m_person.Get());
    m_view->SetProfile(first);
    m_view->SetProfile(second);  // while the first read is still pending
    EXPECT_TRUE(m_view->IsLoading());
    QCoreApplication::processEvents();
    EXPECT_EQ(m_view->toPlainText(), QStringLiteral("second Ann <x>"));
    // Two profiles were set but one read took place: the pending read looks up the profile when it
    // runs, so the first file is not opened at all.
    EXPECT_EQ(m_view->GetTemplateReads(), 1);
}

TEST_F(HtmlProfileViewTest, TemplateWithoutPlaceholdersIsReadOnce)
{
    ywx::CProfile* profile = HtmlProfile(WriteTemplate("<p>Plain page</p>"));
    Show(profile, m_person.Get());
    // Goes person, null, person. Without placeholders the page does not depend on the item, so it
    // must survive each change, the null one included.
    for (int i = 0; i < 3; ++i) {
        m_view->SetItem(i % 2 ? nullptr : m_person.Get());
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(m_view->GetTemplateReads(), 1);
    EXPECT_EQ(m_view->Template().GetPlaceholderCount(), 0);
    EXPECT_EQ(m_view->toPlainText(), QStringLiteral("Plain page"));
}

TEST_F(HtmlProfileViewTest, UnreadableOrOtherProfilesShowNothing)
{
    const QString good = WriteTemplate("<p>[@Name@]</p>");
    // Three ways to have no template: a location that is not a local file, a local file that does
    // not exist, and no location set at all.
    for (const QString& location : {QStringLiteral("http://example.com/t.htm"),
                                    m_files.filePath(QStringLiteral("no.htm")), QString()}) {
        // A good page is shown first in each round, so that an empty view afterwards proves the
        // old page was cleared and not just that nothing was loaded.
        Show(HtmlProfile(good), m_person.Get());
        ASSERT_FALSE(m_view->toPlainText().isEmpty());
        Show(HtmlProfile(location), m_person.Get());
        EXPECT_FALSE(m_view->IsLoading()) << location.toStdString();
        EXPECT_TRUE(m_view->Template().Pieces().empty()) << location.toStdString();
        EXPECT_TRUE(m_view->toPlainText().isEmpty()) << location.toStdString();
    }
    // A grid profile is no page.
    Show(HtmlProfile(good), m_person.Get());
    Show(Profile(QStringLiteral("Grid"), 0), m_person.Get());
    EXPECT_TRUE(m_view->Template().Pieces().empty());
    // Without a project no field is known: nothing is parsed.
    m_view->SetContext(nullptr);
    // The context is cleared before the profile is set and Show is not used, because Show would
    // put the project back.
    m_view->SetProfile(HtmlProfile(good));
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_view->Template().Pieces().empty());
}

TEST_F(HtmlProfileViewTest, PagesGoOverWithOneByteOrderMark)
{
    // The second text already starts with U+FEFF, which is the bytes FF FE in little-endian
    // UTF-16. Adding a mark blindly would give FF FE FF FE.
    for (const QString& text : {QStringLiteral("<p>x</p>"), QStringLiteral("\uFEFF<p>x</p>")}) {
        m_view->LoadHtmlFromString(text);
        const QByteArray stream = m_view->GetLastStream();
        // Makes sure that the two bytes after the mark exist; on a shorter stream the check for a
        // second mark would pass without proving anything.
        ASSERT_GE(stream.size(), 4);
        EXPECT_EQ(stream.left(2), QByteArray("\xFF\xFE", 2));
        EXPECT_NE(stream.mid(2, 2), QByteArray("\xFF\xFE", 2));
        EXPECT_EQ(m_view->toPlainText(), QStringLiteral("x"));
    }
    // Raw bytes must bring their own mark: a stream without one is refused, whereas
    // LoadHtmlFromString takes plain text.
    EXPECT_FALSE(m_view->LoadHtmlFromStream(QByteArray("<p>no mark</p>")));
}

TEST_F(HtmlProfileViewTest, PlaceholderPictureIsMadeAgainWhenDeleted)
{
    const QString first = m_view->GetPlaceholderPicturePath();
    ASSERT_TRUE(QFileInfo::exists(first));
    EXPECT_EQ(m_view->GetPlaceholderPictureUrl(), QStringLiteral("file://") + first);
    QFile::remove(first);
    // The item is null, so Photo has no value and rendering needs the placeholder picture whose
    // file was just removed.
    Show(HtmlProfile(WriteTemplate("<img src=\"[@Photo@]\">")), nullptr);
    // The path is asked for again, as the new file need not have the old name.
    EXPECT_TRUE(QFileInfo::exists(m_view->GetPlaceholderPicturePath()));
    EXPECT_TRUE(m_view->GetShownHtml().contains(m_view->GetPlaceholderPictureUrl()));

    const QString path = m_view->GetPlaceholderPicturePath();
    // The file belongs to the view and must go with it. The pointer is then cleared so that the
    // fixture's destructor does not delete the view twice.
    delete m_view;
    m_view = nullptr;
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST_F(HtmlProfileViewTest, ResourcesComeFromLocalFilesAndLinksOpenOutside)
{
    const QString picture = WriteTemplate(ywx::ProfilePanel::ProfilePlaceholderGif(), "p.gif");
    QTextDocument* document = m_view->document();
    // QTextDocument passes a resource it does not hold to the text widget that owns it, so this
    // goes through the view's own loading. An invalid variant means the view refused.
    EXPECT_TRUE(
        document->resource(QTextDocument::ImageResource, QUrl::fromLocalFile(picture)).isValid());
    EXPECT_FALSE(document
                     ->resource(QTextDocument::ImageResource,
                                QUrl(QStringLiteral("http://example.com/a.gif")))
                     .isValid());

    CHtLinkOpener opener;
    ywx::ILinkOpener* old = ywx::GetLinkOpener();
    ywx::SetLinkOpener(&opener);
    // The signal is emitted directly, which tests the view's handling of a link without having to
    // find and click an anchor on a laid-out page.
    emit m_view->anchorClicked(QUrl(QStringLiteral("mailto:a@b.com")));
    // Put back before the assertions, since a failing ASSERT leaves the test at once and the
    // global pointer would then outlive the local opener.
    ywx::SetLinkOpener(old);
    ASSERT_EQ(opener.m_links.size(), 1u);
    EXPECT_EQ(opener.m_links[0], QStringLiteral("mailto:a@b.com"));
    // The view itself never navigates.
    EXPECT_FALSE(m_view->openLinks());
    EXPECT_TRUE(m_view->source().isEmpty());
}

}  // namespace
