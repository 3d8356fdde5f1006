/*
 * Exercises HTML profile templates from end to end: building a default template from a project's
 * fields, parsing template text into typed pieces, rendering those pieces with field values, and
 * reading template files from disk. The fixture enters three field names into one view, and most
 * tests parse into that view, optionally set values, then render. Names have to be entered before
 * parsing, because a placeholder becomes a value, link or picture piece only when its name is
 * known. Parsed pieces stay in the view, so one parse can be rendered repeatedly with different
 * values.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QUrl>
#include <memory>

#include "ProfileHtmlFixture.h"
#include "panels/info/ProfileHtmlTemplate.h"

namespace {

using ywx::ProfilePanel::CProfileTemplate;
using ywx::ProfilePanel::IHtmlBit;

class ProfileTemplateTest : public qvtest::ProfileHtmlTest {
protected:
    ProfileTemplateTest()
    {
        // The arguments decide which row the default template builds: Name gives a plain value,
        // Mail with its third argument set to true gives a link, and Photo gives an image.
        m_name = Field(QStringLiteral("Name"));
        m_mail = Field(QStringLiteral("Mail"), ywx::kTypeWordGeneral, true);
        m_photo = Field(QStringLiteral("Photo"), ywx::kTypeWordPicture);
        // The names are taken from the project, so the three fields must already exist at this
        // point.
        m_view.EnterFieldNames(m_project.Get());
        m_view.SetPlaceholderPictureUrl(QStringLiteral("file:///tmp/placeholder.gif"));
    }

    // Reduces the parsed pieces to their kind numbers in template order, so a whole parse can be
    // compared with one expected vector.
    std::vector<int> Kinds() const
    {
        std::vector<int> kinds;
        for (const auto& piece : m_view.Pieces()) {
            kinds.push_back(piece->GetKind());
        }
        return kinds;
    }

    // Gives the template one value per field: text, link text or picture.
    void SetValues(const QString& name, const QString& link, IQvImage* picture)
    {
        // Values are appended in the order in which the constructor created the fields: Name,
        // Mail, Photo.
        ywx::XPtr<ywx::CXFieldValVector> values(new ywx::CXFieldValVector);
        auto text = std::make_unique<ywx::CXFieldVal>(static_cast<ywx::XChFieldDef*>(m_name));
        text->SetText(name);
        values->Append(std::move(text));
        auto mail = std::make_unique<ywx::CXFieldVal>(static_cast<ywx::XChFieldDef*>(m_mail));
        mail->SetText(link);
        // Text and link text get the same string, so the visible [@Mail@] and the one inside href
        // start from the same address and differ only in how rendering treats them.
        mail->SetLinkText(link);
        values->Append(std::move(mail));
        auto photo = std::make_unique<ywx::CXFieldVal>(static_cast<ywx::XChFieldDef*>(m_photo));
        // With a null picture the Photo value is still appended, only without an object. That is a
        // different case from a view with no values at all, and both are tested below.
        if (picture) {
            // Kept in a member so that the wrapper lives on after this function returns, while
            // later renders still read it. The next call with a picture replaces it.
            m_picture = ywx::XPtr<qvtest::CPhPicture>(new qvtest::CPhPicture(picture));
            photo->SetObject(static_cast<ywxpu::IPUPicture*>(m_picture.Get()));
        }
        values->Append(std::move(photo));
        m_view.SetFieldValues(values);
    }

    ywx::CFieldDef* m_name = nullptr;
    ywx::CFieldDef* m_mail = nullptr;
    ywx::CFieldDef* m_photo = nullptr;
    ywx::XPtr<qvtest::CPhPicture> m_picture;
    CProfileTemplate m_view;
};

// Uses a project of its own, because the fixture's project already has three fields and the first
// check needs one with none.
TEST_F(ProfileTemplateTest, DefaultTemplateOfOneTextField)
{
    ywx::XPtr<ywx::CProject> project(new ywx::CProject(m_host.Get()));
    ASSERT_TRUE(project->Attach());
    QString text = QStringLiteral("old");
    // Failure also empties the output: the text goes in as "old" and comes back empty, so a caller
    // never keeps a stale template.
    EXPECT_FALSE(ywx::ProfilePanel::BuildDefaultProfileTemplate(project.Get(), text));
    EXPECT_TRUE(text.isEmpty());
    EXPECT_FALSE(ywx::ProfilePanel::BuildDefaultProfileTemplate(nullptr, text));

    ywx::XPtr<ywx::XChFieldDef> made;
    {
        // The field is created and named inside a setup scope, and the scope closes before the
        // template is built from the project.
        qvtest::CSetUpScope setUp(*project);
        project->CreateFieldDef(&made, -1);
        ASSERT_TRUE(made);
        made->AsDataObject()->SetName(ywx::XVariant::InitString(QStringLiteral("Name")));
    }
    ASSERT_TRUE(ywx::ProfilePanel::BuildDefaultProfileTemplate(project.Get(), text));
    // The field name is used twice in its row, once as the caption "Name:" and once inside the
    // placeholder [@Name@].
    EXPECT_EQ(text, QStringLiteral("<html>\n<head>\n<title>Profile</title>\n</head>\n<body>\n"
                                   "<TABLE id=\"Tbl1\" cellSpacing=\"1\" cellPadding=\"1\" "
                                   "width=\"400\" border=\"0\" height=\"70\">\n"
                                   "<TR>\n<TD width=\"100\"><i>Name:</i>\n</TD>\n<TD>\n"
                                   "<P><B>[@Name@]</B></P>\n</TD>\n</TR>\n"
                                   "</TABLE>\n</body>\n</html>\n"));
}

TEST_F(ProfileTemplateTest, DefaultTemplateRowsForLinksAndPictures)
{
    QString text;
    ASSERT_TRUE(ywx::ProfilePanel::BuildDefaultProfileTemplate(m_project.Get(), text));
    EXPECT_TRUE(text.contains(QStringLiteral(
        "<TD><STRONG><a href=\"[@Mail@]\" target=\"_blank\">[@Mail@]</a></STRONG></TD>")));
    EXPECT_TRUE(text.contains(
        QStringLiteral("<TD><img src=\"[@Photo@]\" align=\"left\" height=\"200\"></TD>")));

    // The default template parses into the piece kinds its rows ask for.
    ywx::ProfilePanel::ParseProfileTemplate(m_view, text);
    // Mail's row holds two placeholders of different kinds: the one in href becomes the link piece
    // and the one between the tags a value piece. With Name's own value that makes the two values
    // expected at least.
    const std::vector<int> kinds = Kinds();
    EXPECT_GE(std::count(kinds.begin(), kinds.end(), IHtmlBit::kKindValue), 2);  // Name, Mail
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), IHtmlBit::kKindLink), 1);
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), IHtmlBit::kKindPicture), 1);
}

TEST_F(ProfileTemplateTest, PlaceholderKindsFollowTheTextBeforeThem)
{
    // The placeholder count and the piece list are checked separately because they can differ: "a
    // [@Nobody@] b" counts one placeholder although both of its pieces are plain text, while an
    // unclosed mark counts none.
    struct SCase {
        const char* text;
        std::vector<int> kinds;
        int placeholders;
    };
    const int t = IHtmlBit::kKindText;
    const int v = IHtmlBit::kKindValue;
    const int p = IHtmlBit::kKindPicture;
    const int l = IHtmlBit::kKindLink;
    // The characters straight before a mark choose the kind. After <a href=" the Mail mark becomes
    // a link, but a text that starts with href=" has nothing in front of the attribute, so its
    // mark stays a plain value.
    const SCase cases[] = {
        {"<img src=\"[@Photo@]\">", {t, p, t}, 1},
        {"<a href=\"[@Mail@]\">x</a>", {t, l, t}, 1},
        {"href=\"[@Name@]\"", {t, v, t}, 1},  // the prefix is exactly href="
        {"src=\"[@Photo@]\"", {t, v, t}, 1},  // too short for an attribute
        {"[@Name@][@Mail@]", {v, v}, 2},      // at the start and right after another
        {"a [@Nobody@] b", {t, t}, 1},        // unknown: kept as written
        {"a [@Name b", {t}, 0},               // no closing mark
        {"[@@]", {t}, 1},                     // an empty name is never looked up
        {"", {}, 0},
    };
    for (const SCase& c : cases) {
        // All cases share one view, so pieces and count are reset here to keep the results of one
        // case out of the next.
        m_view.ClearPieces();
        m_view.SetPlaceholderCount(0);
        ywx::ProfilePanel::ParseProfileTemplate(m_view, QString::fromUtf8(c.text));
        EXPECT_EQ(Kinds(), c.kinds) << c.text;
        EXPECT_EQ(m_view.GetPlaceholderCount(), c.placeholders) << c.text;
    }

    // Text that holds no known placeholder renders exactly as written.
    m_view.ClearPieces();
    // Combines an unknown name with a mark that is never closed. Both must survive the split into
    // pieces and the joining in the render, character for character.
    const QString plain = QStringLiteral("a [@Nobody@] b [@Name c");
    ywx::ProfilePanel::ParseProfileTemplate(m_view, plain);
    EXPECT_EQ(ywx::ProfilePanel::RenderProfileTemplate(m_view), plain);
}

TEST_F(ProfileTemplateTest, ValuesAreEscapedAndEmailLinksGetMailto)
{
    // Parsed once and rendered twice below with different values, so the pieces must read the
    // values at render time.
    ywx::ProfilePanel::ParseProfileTemplate(
        m_view, QStringLiteral("<p>[@Name@]</p><a href=\"[@Mail@]\">[@Mail@]</a>"));
    SetValues(QStringLiteral("<b>Ann & \"Bo\"</b>"), QStringLiteral("a@b.com"), nullptr);
    EXPECT_EQ(ywx::ProfilePanel::RenderProfileTemplate(m_view),
              QStringLiteral("<p>&lt;b&gt;Ann &amp; &quot;Bo&quot;&lt;/b&gt;</p>"
                             "<a href=\"mailto:a@b.com\">a@b.com</a>"));

    // An address cannot leave its attribute.
    SetValues(QString(), QStringLiteral("x\" onclick=\"y"), nullptr);
    // The quotes turn into &quot; in the attribute as well as in the text, so the href ends where
    // the template closes it. This value has no @ and therefore gets no mailto: prefix.
    EXPECT_EQ(ywx::ProfilePanel::RenderProfileTemplate(m_view),
              QStringLiteral("<p></p><a href=\"x&quot; onclick=&quot;y\">x&quot; "
                             "onclick=&quot;y</a>"));

    const std::pair<const char*, const char*> links[] = {
        {"a@b.com", "mailto:a@b.com"},
        {" a@b.com ", "mailto: a@b.com "},
        {"MAILTO:x@y", "MAILTO:x@y"},
        {"ftp://x@y", "ftp://x@y"},
        {"FTP://x@y", "FTP://x@y"},
        {"@abc", "@abc"},
        {"abc@", "abc@"},
        {"http://site", "http://site"},
    };
    for (const auto& [in, out] : links) {
        EXPECT_EQ(ywx::ProfilePanel::ProfileLinkAddress(QString::fromUtf8(in)),
                  QString::fromUtf8(out))
            << in;
    }
}

TEST_F(ProfileTemplateTest, PicturesBySourceKind)
{
    ywx::ProfilePanel::ParseProfileTemplate(m_view, QStringLiteral("<img src=\"[@Photo@]\">"));
    // The picture lies between the text before it and the text after it, which is why it is at
    // index 1.
    ASSERT_EQ(m_view.Pieces().size(), 3u);
    // A borrowed pointer: the view owns the piece, so this is valid only until ClearPieces.
    auto* piece = dynamic_cast<ywx::ProfilePanel::TImgSrcHtml*>(m_view.Pieces()[1].get());
    ASSERT_NE(piece, nullptr);
    // The piece has its file name right after parsing, before any value is set.
    ASSERT_FALSE(piece->GetPictureFile().isEmpty());
    EXPECT_TRUE(QFileInfo(piece->GetTempFile()).fileName().startsWith(QStringLiteral("~Im")));
    EXPECT_EQ(piece->GetPictureUrl(), QStringLiteral("file://") + piece->GetPictureFile());
    // The files live in a folder only this user can enter.
    EXPECT_EQ(QFileInfo(ywx::ProfilePanel::ProfileTempFolder()).permissions() &
                  (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther),
              QFile::Permissions());

    // Renders whatever values the view holds at the moment of the call, so a change to a picture
    // shows up without parsing again.
    const auto render = [this] { return ywx::ProfilePanel::RenderProfileTemplate(m_view); };
    qvtest::CPhImage file(IQvImage::kImagePath, QStringLiteral("/pics/ann.png"));
    SetValues(QString(), QString(), &file);
    EXPECT_EQ(render(), QStringLiteral("<img src=\"file:///pics/ann.png\">"));

    // A web address is used as it stands apart from escaping: the & between its parameters becomes
    // &amp; inside the attribute.
    qvtest::CPhImage web(IQvImage::kImageUrl, QStringLiteral("http://host/a.jpg?x=1&y=2"));
    SetValues(QString(), QString(), &web);
    EXPECT_EQ(render(), QStringLiteral("<img src=\"http://host/a.jpg?x=1&amp;y=2\">"));

    // An embedded picture has no address of its own, so rendering writes its bytes to the piece's
    // file and puts that file's URL into src.
    qvtest::CPhImage stored(IQvImage::kImageEmbedded, QString(), QByteArray("JPEGDATA"));
    SetValues(QString(), QString(), &stored);
    EXPECT_EQ(render(),
              QStringLiteral("<img src=\"") + piece->GetPictureUrl() + QStringLiteral("\">"));
    EXPECT_EQ(stored.m_askedFormat, 4u);
    QFile copy(piece->GetPictureFile());
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), QByteArray("JPEGDATA"));
    // Closed so that the second open below reads the rewritten file from its start.
    copy.close();
    // Rendered again, the copy is written anew.
    stored.m_bytes = QByteArray("OTHER");
    // The returned text is ignored; the call is made for its side effect of writing the file.
    render();
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), QByteArray("OTHER"));
    copy.close();

    // A stored picture that gives no bytes shows nothing; a value without a picture and no
    // value at all show the placeholder picture.
    stored.m_bytes.clear();
    // The value still has its picture here, just without bytes, so src is empty instead of falling
    // back to the placeholder.
    EXPECT_EQ(render(), QStringLiteral("<img src=\"\">"));
    SetValues(QString(), QString(), nullptr);
    EXPECT_EQ(render(), QStringLiteral("<img src=\"file:///tmp/placeholder.gif\">"));
    m_view.SetFieldValues({});
    EXPECT_EQ(render(), QStringLiteral("<img src=\"file:///tmp/placeholder.gif\">"));

    // Destroying the pieces takes their files.
    const QString temp = piece->GetTempFile();
    m_view.ClearPieces();
    EXPECT_FALSE(QFileInfo::exists(temp));
}

TEST_F(ProfileTemplateTest, WithoutAnItemValuesAndLinksAreEmpty)
{
    // SetValues is never called here, so each piece has to cope with a view that has no values:
    // value and link render as nothing, pictures as the placeholder.
    ywx::ProfilePanel::ParseProfileTemplate(
        m_view, QStringLiteral("[@Name@]|<a href=\"[@Mail@]\">|<img src=\"[@Photo@]\">|"
                               "<img src=\"[@Photo@]\">"));
    EXPECT_EQ(ywx::ProfilePanel::RenderProfileTemplate(m_view),
              QStringLiteral("|<a href=\"\">|<img src=\"file:///tmp/placeholder.gif\">|"
                             "<img src=\"file:///tmp/placeholder.gif\">"));
    // Two placeholders of one picture field own files of their own.
    std::vector<QString> files;
    for (const auto& piece : m_view.Pieces()) {
        if (auto* picture = dynamic_cast<ywx::ProfilePanel::TImgSrcHtml*>(piece.get())) {
            files.push_back(picture->GetPictureFile());
        }
    }
    ASSERT_EQ(files.size(), 2u);
    // With separate files, writing or removing the picture of one piece cannot disturb the other.
    EXPECT_NE(files[0], files[1]);
}

TEST_F(ProfileTemplateTest, FieldNamesKeepTheFirstDefinition)
{
    // A separate view, since the fixture's view already knows a field called Name.
    CProfileTemplate view;
    view.AddFieldName(QStringLiteral("Name"), 5);
    // Of the two ids given for the same name the first wins, so the lookup below yields 5, and the
    // empty name adds nothing: the count ends at 1.
    view.AddFieldName(QStringLiteral("Name"), 6);
    view.AddFieldName(QString(), 7);
    int32_t id = 0;
    ASSERT_TRUE(view.FindFieldId(QStringLiteral("Name"), id));
    EXPECT_EQ(id, 5);
    EXPECT_FALSE(view.FindFieldId(QStringLiteral("name"), id));  // names match exactly
    EXPECT_EQ(view.FieldNameCount(), 1);
}

TEST_F(ProfileTemplateTest, TemplatesAreReadFromLocalFilesOnly)
{
    QString text;
    // The file starts with the UTF-8 byte order mark, which must not appear in the text; the bytes
    // C3 A9 decode to é.
    const QString utf8 = WriteTemplate(QByteArray("\xEF\xBB\xBF<p>\xC3\xA9</p>"), "a.htm");
    ASSERT_TRUE(ywx::ProfilePanel::ReadProfileTemplateFile(utf8, text));
    EXPECT_EQ(text, QStringLiteral("<p>\u00E9</p>"));
    // The same file named by a file URL instead of a path must give the same text.
    ASSERT_TRUE(
        ywx::ProfilePanel::ReadProfileTemplateFile(QUrl::fromLocalFile(utf8).toString(), text));
    EXPECT_EQ(text, QStringLiteral("<p>\u00E9</p>"));

    // Without a byte order mark the charset in the meta tag decides: byte C0 in windows-1251 is
    // U+0410. Only the end is compared because the meta tag stays in the text.
    const QString meta =
        WriteTemplate(QByteArray("<meta http-equiv=\"Content-Type\" content=\"text/html; "
                                 "charset=windows-1251\"><p>\xC0</p>"),
                      "b.htm");
    ASSERT_TRUE(ywx::ProfilePanel::ReadProfileTemplateFile(meta, text));
    EXPECT_TRUE(text.endsWith(QStringLiteral("<p>\u0410</p>")));

    // With neither mark nor charset, byte 80 reads as the euro sign, as it does in Windows-1252.
    const QString plain = WriteTemplate(QByteArray("<p>\x80</p>"), "c.htm");
    ASSERT_TRUE(ywx::ProfilePanel::ReadProfileTemplateFile(plain, text));
    EXPECT_EQ(text, QStringLiteral("<p>\u20AC</p>"));

    // The length is given explicitly for the two bytes of the little-endian mark. The text after
    // it has eight characters of two bytes each, hence 16; copying them raw relies on a
    // little-endian host.
    QByteArray utf16("\xFF\xFE", 2);
    utf16.append(reinterpret_cast<const char*>(u"<p>x</p>"), 16);
    ASSERT_TRUE(ywx::ProfilePanel::ReadProfileTemplateFile(WriteTemplate(utf16, "d.htm"), text));
    EXPECT_EQ(text, QStringLiteral("<p>x</p>"));

    // One byte over the limit, the smallest size that has to be refused.
    const QString big = WriteTemplate(
        QByteArray(static_cast<int>(CProfileTemplate::kMaxTemplateBytes) + 1, 'a'), "e.htm");
    for (const QString& refused :
         {big, m_files.filePath(QStringLiteral("missing.htm")), m_files.path(),
          QStringLiteral("http://example.com/t.htm"), QStringLiteral("https://example.com/t"),
          QStringLiteral("ftp://example.com/t"), QStringLiteral("file://server/share/t.htm"),
          QStringLiteral("//server/share/t.htm"), QString()}) {
        // Refilled on each round, so an empty result proves that this very call cleared the text.
        text = QStringLiteral("old");
        EXPECT_FALSE(ywx::ProfilePanel::ReadProfileTemplateFile(refused, text))
            << refused.toStdString();
        EXPECT_TRUE(text.isEmpty()) << refused.toStdString();
    }
}

TEST_F(ProfileTemplateTest, PlaceholderGifIsOneTransparentPixel)
{
    // Decoded by Qt's own GIF reader, so the bytes must form a complete image and not merely start
    // like one.
    QImage image;
    ASSERT_TRUE(image.loadFromData(ywx::ProfilePanel::ProfilePlaceholderGif(), "GIF"));
    EXPECT_EQ(image.size(), QSize(1, 1));
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
}

}  // namespace
