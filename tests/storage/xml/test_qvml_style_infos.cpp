/*
 * Exercises the writer that turns chart styles into numbered XML info records, and the tree those
 * records are written into. A test hands styles to a CXmlWriteContext, which finds an equal record
 * or adds a new one, then compares ids, list sizes and exact markup. Several tests go on to write
 * the lists out, read them back through the XML reader and compare the resulting fields. Ids count
 * up in the order in which records are first added, so a new registration put before existing ones
 * shifts the numbers and references expected after it. The helpers at the top fill in a whole
 * style, so that a test states just the values it varies.
 */
#include <gtest/gtest.h>

#include <QString>
#include <string>
#include <vector>

#include "FakePicture.h"
#include "WriteTestSupport.h"
#include "storage/xml/CArw.h"
#include "storage/xml/CAscii85.h"
#include "storage/xml/CBck.h"
#include "storage/xml/CBox.h"
#include "storage/xml/CFnt.h"
#include "storage/xml/CLin.h"
#include "storage/xml/CPht.h"
#include "storage/xml/CShd.h"
#include "storage/xml/CTxt.h"
#include "storage/xml/CUrl.h"
#include "styles/CBoxStyle.h"
#include "styles/CLineStyle.h"
#include "styles/CShadowStyle.h"
#include "styles/CTextStyle.h"

namespace {

using QV4::CXmlWriteContext;
using QV4::CXmlWriteTree;
using namespace QV4_WRITE;
using namespace Qt::StringLiterals;
using ywx::CBackgroundValue;
using ywx::CBoxStyle;
using ywx::CLineStyle;
using ywx::CShadowStyle;
using ywx::CTextStyle;

CTextStyle InfoTextStyle(const QString& face, uint8_t charset, int32_t height = -13)
{
    CTextStyle style(CTextStyle::kAllFieldsMask);
    // Zeroing the font leaves italic, underline and strikeout off. The text test relies on this
    // when it expects a plain style to be written without a style attribute.
    style.logFont = {};
    style.SetFaceName(face);
    style.logFont.lfCharSet = charset;
    style.logFont.lfHeight = height;
    style.logFont.lfWeight = 400;
    // The text tests look at the bits under mask 6. 30 & 6 is 6, which is written as "center",
    // while 24 & 6 is 0 and reads back as 0.
    style.align = 30;
    return style;
}

// Kind 0 stands for no shadow in these tests. The default offsets, direction and colours are still
// filled in for it, so that a test can show the record drops them.
CShadowStyle InfoShadow(int32_t kind, double x = 0.05, double y = 0.05, int32_t direction = 0,
                        uint32_t colour = 0x808080)
{
    CShadowStyle style(CShadowStyle::kAllFieldsMask);
    style.style = kind;
    style.offsetX = x;
    style.offsetY = y;
    style.direction = direction;
    style.shadowColor = colour;
    style.hiliteColor = 0xFFFFFF;
    return style;
}

CLineStyle InfoLine(int32_t direction, double width, uint32_t pen = ywx::kPenSolid)
{
    CLineStyle style(CLineStyle::kAllFieldsMask);
    style.direction = direction;
    style.width = width;
    style.style = pen;
    style.color = 0x0000FF;
    return style;
}

// Boxes built here share one simple background colour, so adding many of them to a writer yields a
// single background record unless the test changes the background.
CBoxStyle InfoBox(int32_t shape, int32_t frame = CBoxStyle::kFrameSingle,
                  uint32_t pen = ywx::kPenSolid)
{
    CBoxStyle style(CBoxStyle::kAllFieldsMask);
    style.shape = shape;
    style.frameStyle = frame;
    style.lineStyle = pen;
    style.lineColor = 0x123456;
    style.background.kind = CBackgroundValue::kSimpleColor;
    style.background.color = 0xABCDEF;
    return style;
}

// The markup of the first element the list wrote, written on its own.
template <class Kind>
std::string WrittenAlone(CXmlWriteContext& writer, Kind& record)
{
    // The record is written into a fresh group that this helper does not attach to the chart. If
    // nothing was written the result is an empty string, so a comparison in the caller fails
    // instead of an index running past the end. Callers pass copies of listed records, which keeps
    // the stored ones out of the write.
    const auto group = writer.CreateElement("group");
    EXPECT_TRUE(record.Write(writer, group, u"  "));
    const auto children = qvtest::ChildElements(writer.Document(), group);
    return children.empty() ? std::string() : qvtest::Markup(writer.Document(), children[0]);
}

// Adding a text also adds its font and shadow, and the text record keeps their ids as references.
// Asking again with equal styles must find the records in all three lists.
TEST(QvmlInfoRegistry, NumbersEachKindAndReturnsTheStoredRecord)
{
    CXmlWriteContext writer;
    const ChCqvTextInfo& text =
        writer.AddTextInfo(InfoTextStyle(u"Arial"_s, 0), InfoShadow(0), false);
    EXPECT_EQ(text.Id(), u"TextInfo_1"_s);
    EXPECT_EQ(text.fontRef, u"FontInfo_1"_s);
    EXPECT_EQ(text.shadowRef, u"ShadowInfo_1"_s);
    // The same style again is the stored record: nothing grows, no id changes.
    const ChCqvTextInfo& again =
        writer.AddTextInfo(InfoTextStyle(u"Arial"_s, 0), InfoShadow(0), false);
    EXPECT_EQ(&again, &text);
    EXPECT_EQ(writer.Texts().Size(), 1u);
    EXPECT_EQ(writer.Fonts().Size(), 1u);

    // Reals 8e-10 apart are one record, 1e-9 apart two; the first equal record wins.
    auto& lines = writer.Lines();
    // This reference is held while more lines are added, and its address is compared afterwards.
    // The list must therefore keep its records in place when it grows.
    const ChCqvLineInfo& base = lines.FindOrAdd(ChCqvLineInfo(InfoLine(1, 0.5), {}, {}, {}));
    EXPECT_EQ(&lines.FindOrAdd(ChCqvLineInfo(InfoLine(1, 0.5 + 8e-10), {}, {}, {})), &base);
    EXPECT_EQ(lines.FindOrAdd(ChCqvLineInfo(InfoLine(1, 0.5 + 1e-9), {}, {}, {})).Id(),
              u"LineInfo_2"_s);
    // This value is 1e-10 from base and 9e-10 from LineInfo_2, so it is close to both. The search
    // has to return the earlier record.
    EXPECT_EQ(&lines.FindOrAdd(ChCqvLineInfo(InfoLine(1, 0.5 + 1e-10), {}, {}, {})), &base);
    // The number is 3 although this is the fifth request, because a request answered with a stored
    // record uses up no number.
    EXPECT_EQ(lines.FindOrAdd(ChCqvLineInfo(InfoLine(1, 0.5 + 1e-6), {}, {}, {})).Id(),
              u"LineInfo_3"_s);
    // A record of another kind is never the same.
    EXPECT_FALSE(base.IsSameAs(text));

    // File infos share one list and one counter whatever their prefix.
    qvtest::CWriterTestImage photo(IQvImage::kImagePath, 3, u"C:/pics/a.png"_s);
    auto& files = writer.Files();
    // The same image is added under three kinds and gives three records, so the kind takes part in
    // the comparison as well as choosing the prefix.
    EXPECT_EQ(files.FindOrAdd(ChCqvFileInfo(&photo, ChCqvFileInfo::kPhoto)).Id(), u"Photo_1"_s);
    EXPECT_EQ(files.FindOrAdd(ChCqvFileInfo(&photo, ChCqvFileInfo::kTexture)).Id(), u"Texture_2"_s);
    EXPECT_EQ(files.FindOrAdd(ChCqvFileInfo(&photo, ChCqvFileInfo::kPicture)).Id(), u"Picture_3"_s);
}

// Writing an empty list counts as success, and no element appears for it. The expected markup also
// shows that CreateElement takes the bare name and the "qvml:" prefix is added for it.
TEST(QvmlInfoRegistry, EmptyListLeavesOnlyTheClosingLineBreak)
{
    CXmlWriteContext writer;
    const auto group = writer.CreateElement("fonts");
    EXPECT_TRUE(writer.Fonts().WriteAll(writer, group, u"  "));
    writer.AppendText(group);
    EXPECT_EQ(qvtest::Markup(writer.Document(), group), "<qvml:fonts>\n</qvml:fonts>");
}

TEST(QvmlWriteTree, SerialisesWesternBytesAndReadsBack)
{
    CXmlWriteContext writer;
    const auto probe = writer.CreateElement("probe");
    writer.AppendChild(writer.ChartElement(), probe);
    // Euro is in windows-1252, omega is not; a tab, a line break and a return in an attribute
    // must survive; U+0001 cannot be carried at all and goes.
    const QString value = u"a\u20AC\u03A9<&\">\t\n\r\u0001z"_s;
    writer.SetAttribute(probe, "value", value);
    const auto section = writer.CreateCDataSection();
    // The two pieces are split so that one ends in a bracket and the next begins with one. The
    // writer puts a blank after each closing bracket, giving "x] ] >y] ] z", so the end mark of
    // the section cannot form within a piece or across the join.
    writer.AppendCData(section, "x]]>y]");
    writer.AppendCData(section, "]z");
    writer.AppendDirect(probe, section);
    const QByteArray bytes = writer.Serialize();
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"windows-1252\"?>"));
    // Byte 80 hex is the euro sign in windows-1252. Omega has no byte there and becomes the
    // reference &#937;. Tab, line feed and return must be references too, since an XML parser
    // turns the bare characters into blanks inside an attribute.
    EXPECT_TRUE(bytes.contains("a\x80&#937;&lt;&amp;&quot;&gt;&#9;&#10;&#13;z"));
    EXPECT_TRUE(bytes.contains("<![CDATA[x] ] >y] ] z]]>"));

    qvtest::SStyleRead read;
    // An assertion that ends the test is needed here, because the steps below walk the parsed
    // tree.
    ASSERT_EQ(QVML::ParseChartXml(bytes, &read.tree).outcome, QVML::EParseOutcome::kChart);
    QVML::CXmlReadContext context(read.tree, nullptr, nullptr);
    QString back;
    const auto node = context.FirstNode(QVML::CXmlReadContext::kNoNode, "/qvml:chart/qvml:probe");
    ASSERT_TRUE(context.ReadAttr(node, "@value", back));
    // The reader's parser hands an ampersand of an attribute on as "&#38;"; the rest comes back
    // as it was.
    back.replace(u"&#38;"_s, u"&"_s);
    // The expected value equals the input except for U+0001, which was dropped on writing.
    EXPECT_EQ(back, u"a\u20AC\u03A9<&\">\t\n\rz"_s);
}

TEST(QvmlWriteTree, AsciiEightyFiveForms)
{
    CXmlWriteContext writer;
    const auto chart = writer.ChartElement();
    const auto text = writer.CreateElement("text");
    const auto empty = writer.CreateElement("empty");
    const auto shortBinary = writer.CreateElement("short");
    const auto longBinary = writer.CreateElement("long");
    for (const auto element : {text, empty, shortBinary, longBinary}) {
        writer.AppendChild(chart, element);
    }
    // The last argument is the code page used to turn the text into bytes before encoding. The
    // read below must name the same page, 1251, to get the Cyrillic letters back.
    writer.SetA85Text(text, u"\u0416\u0438\u0432\u043E"_s, 1251);
    writer.SetA85Text(empty, u""_s, 1252);
    writer.SetA85Binary(shortBinary, QByteArray("abc"));
    QByteArray big(100, '\x5D');
    writer.SetA85Binary(longBinary, big);
    const CXmlWriteTree& tree = writer.Document();
    EXPECT_EQ(tree.Attribute(text, "filter"), u"A85"_s);
    // The check is for a null string, not merely an empty one: an empty text gets no filter
    // attribute, and the next line shows that it gets no child node either.
    EXPECT_TRUE(tree.Attribute(empty, "filter").isNull());
    EXPECT_EQ(tree.FirstChild(empty), CXmlWriteTree::kNoNode);
    // Three bytes encode to four characters, well under the limit, so the text stays on one line.
    const QString shortText = tree.Text(shortBinary);
    EXPECT_FALSE(shortText.contains(u'\n'));
    // Longer than 80 characters: pieces of 72 after a line break and four blanks.
    const QStringList pieces = tree.Text(longBinary).split(u"\n    "_s);
    // 100 bytes encode to 125 characters, as every 4 bytes become 5. The text both starts and ends
    // with the separator, so splitting gives an empty piece, one of 72 characters, the remaining
    // 53, and another empty piece.
    ASSERT_GE(pieces.size(), 3);
    EXPECT_TRUE(pieces.front().isEmpty());
    EXPECT_TRUE(pieces.back().isEmpty());
    EXPECT_EQ(pieces[1].size(), 72);

    qvtest::SStyleRead read;
    ASSERT_EQ(QVML::ParseChartXml(writer.Serialize(), &read.tree).outcome,
              QVML::EParseOutcome::kChart);
    QVML::CXmlReadContext context(read.tree, nullptr, nullptr);
    const auto node = [&](const char* path) {
        return context.FirstNode(QVML::CXmlReadContext::kNoNode, path);
    };
    EXPECT_EQ(context.ReadText(node("/qvml:chart/qvml:text"), 1251), u"\u0416\u0438\u0432\u043E"_s);
    QByteArray bytes;
    ASSERT_TRUE(context.ReadBinary(node("/qvml:chart/qvml:short"), bytes));
    EXPECT_EQ(bytes, QByteArray("abc"));
    // The buffer still holds "abc" from the read before. Comparing it with big also shows that a
    // read replaces the old content and does not append to it.
    ASSERT_TRUE(context.ReadBinary(node("/qvml:chart/qvml:long"), bytes));
    EXPECT_EQ(bytes, big);
}

// Fonts are told apart by charset and by exact face name, so "Arial" and "arial" are two records.
TEST(QvmlFontInfos, CharsetsAndFaceNamesStayApart)
{
    CXmlWriteContext writer;
    auto& fonts = writer.Fonts();
    // A braced list is evaluated from left to right, so the numbers are given out in the order
    // written here. Function arguments would not promise that order.
    const QString ids[] = {
        fonts.FindOrAdd(ChCqvFontInfo(InfoTextStyle(u"Arial"_s, 0))).Id(),
        fonts.FindOrAdd(ChCqvFontInfo(InfoTextStyle(u"Arial"_s, 204))).Id(),
        fonts.FindOrAdd(ChCqvFontInfo(InfoTextStyle(u"arial"_s, 0))).Id(),
        fonts.FindOrAdd(ChCqvFontInfo(InfoTextStyle(u"Arial"_s, 100))).Id(),
        fonts.FindOrAdd(ChCqvFontInfo(InfoTextStyle(u""_s, 129))).Id(),
    };
    EXPECT_EQ(ids[3], u"FontInfo_4"_s);
    // At counts from 0 while ids count from 1, so At(4) is FontInfo_5.
    ChCqvFontInfo unnamed = fonts.At(4);
    EXPECT_NE(WrittenAlone(writer, unnamed).find("faceName=\"\">"), std::string::npos);
    EXPECT_EQ(fonts.Size(), 5u);
    ChCqvFontInfo fourth = fonts.At(3);
    // Charset 100 is written as the word "ansi", yet it did not merge with the first record. The
    // comparison uses the number in the style, not the word that is written.
    EXPECT_EQ(WrittenAlone(writer, fourth),
              "<qvml:fontInfo id=\"FontInfo_4\" faceName=\"Arial\">\n    "
              "<qvml:winCharset>ansi</qvml:winCharset></qvml:fontInfo>");

    auto read = qvtest::ReadWritten(qvtest::WriteInfoLists(writer));
    const struct {
        const char* id;
        const char16_t* face;
        int charset;
    } expected[] = {{"FontInfo_1", u"Arial", 0},
                    {"FontInfo_2", u"Arial", 204},
                    {"FontInfo_3", u"arial", 0},
                    {"FontInfo_4", u"Arial", 0},
                    // An empty face name is written empty; the reader then takes the default's.
                    {"FontInfo_5", u"Arial", 129}};
    // FontInfo_1 and FontInfo_4 read back alike, because charsets 0 and 100 share one word in the
    // markup. The row id is streamed into each check so that a failure names its row.
    for (const auto& row : expected) {
        auto* font = read->Info<QV4::CFnt>(QVML::kTableFonts, row.id);
        ASSERT_NE(font, nullptr) << row.id;
        EXPECT_EQ(font->FaceName(), QString::fromUtf16(row.face)) << row.id;
        EXPECT_EQ(font->logFont.lfCharSet, row.charset) << row.id;
    }
}

// A shadow's direction has no attribute of its own. It is carried by the signs of the two offsets:
// direction 2 makes both negative, direction 1 just the x offset.
TEST(QvmlShadowInfos, NoneIsOneRecordAndDirectionsGiveSigns)
{
    CXmlWriteContext writer;
    auto& shadows = writer.Shadows();
    const ChCqvShadowInfo& none = shadows.FindOrAdd(ChCqvShadowInfo(InfoShadow(0, 0.1, 0.2, 1)));
    // Offsets, direction and colour all differ from the first shadow, but with kind 0 the record
    // clears such values on construction, so both styles end up as the same one.
    EXPECT_EQ(&shadows.FindOrAdd(ChCqvShadowInfo(InfoShadow(0, 0.3, 0.4, 2, 0x00FF00))), &none);
    EXPECT_EQ(none.offsetX, 0);
    EXPECT_EQ(none.shadowColor, 0u);
    shadows.FindOrAdd(ChCqvShadowInfo(InfoShadow(1, 3, 2, 2)));
    shadows.FindOrAdd(ChCqvShadowInfo(InfoShadow(1, 3, 2, 1)));
    shadows.FindOrAdd(ChCqvShadowInfo(InfoShadow(1, 3, 2, 1, 0x0000FF)));
    // Kind 12 is not treated like kind 0 when the record is made. It reads back as style 0, but
    // still with direction 3 and its own colour.
    shadows.FindOrAdd(ChCqvShadowInfo(InfoShadow(12, 0.05, 0.05, 3)));
    ASSERT_EQ(shadows.Size(), 5u);
    ChCqvShadowInfo first = shadows.At(0);
    // A shadow of style "none" is still written with its child elements, all at zero. Even the
    // highlight colour, white in the helper, comes out as 000000.
    EXPECT_EQ(WrittenAlone(writer, first),
              "<qvml:shadowInfo id=\"ShadowInfo_1\" style=\"none\"><qvml:shadowColor "
              "colorref=\"000000\"/><qvml:hiliteColor colorref=\"000000\"/><qvml:offset x=\"0\" "
              "y=\"0\"/></qvml:shadowInfo>");
    ChCqvShadowInfo both = shadows.At(1);
    EXPECT_NE(WrittenAlone(writer, both).find("<qvml:offset x=\"-3\" y=\"-2\"/>"),
              std::string::npos);
    ChCqvShadowInfo onlyX = shadows.At(2);
    EXPECT_NE(WrittenAlone(writer, onlyX).find("<qvml:offset x=\"-3\" y=\"2\"/>"),
              std::string::npos);

    auto read = qvtest::ReadWritten(qvtest::WriteInfoLists(writer));
    const struct {
        const char* id;
        int32_t style;
        int32_t direction;
        uint32_t colour;
    } expected[] = {{"ShadowInfo_2", 1, 2, 0x808080},
                    {"ShadowInfo_3", 1, 1, 0x808080},
                    {"ShadowInfo_4", 1, 1, 0x0000FF},
                    {"ShadowInfo_5", 0, 3, 0x808080}};
    for (const auto& row : expected) {
        auto* shadow = read->Info<QV4::CShd>(QVML::kTableShadows, row.id);
        ASSERT_NE(shadow, nullptr) << row.id;
        EXPECT_EQ(shadow->style, row.style) << row.id;
        EXPECT_EQ(shadow->direction, row.direction) << row.id;
        EXPECT_EQ(shadow->shadowColor, row.colour) << row.id;
    }
    // The file holds -3. The reader moves the sign into the direction and hands back the plain
    // distance.
    EXPECT_EQ(read->Info<QV4::CShd>(QVML::kTableShadows, "ShadowInfo_2")->offsetX, 3);
}

TEST(QvmlTextInfos, EmphasisSizeAlignmentAndFlags)
{
    CXmlWriteContext writer;
    CTextStyle plain = InfoTextStyle(u"Arial"_s, 0, -13);
    CTextStyle positive = InfoTextStyle(u"Arial"_s, 0, 13);
    CTextStyle weight599 = plain;
    weight599.logFont.lfWeight = 599;
    CTextStyle emphasised = plain;
    emphasised.logFont.lfWeight = 600;
    emphasised.logFont.lfItalic = 1;
    emphasised.logFont.lfStrikeOut = 1;
    emphasised.wordWrap = 1;
    emphasised.color = 0xFF;
    CTextStyle four = plain;
    four.align = 4;
    CTextStyle left = plain;
    left.align = 24;
    const CShadowStyle none = InfoShadow(0);
    const QString plainId = writer.AddTextInfo(plain, none, false).Id();
    // Just the size of the height counts, so 13 and -13 are one record with size 13. The reader
    // gives the height back as negative.
    EXPECT_EQ(writer.AddTextInfo(positive, none, false).Id(), plainId);
    // Bold starts at weight 600. 599 is written like 400, so this style falls together with the
    // plain one.
    EXPECT_EQ(writer.AddTextInfo(weight599, none, false).Id(), plainId);
    EXPECT_EQ(writer.AddTextInfo(emphasised, none, true).Id(), u"TextInfo_2"_s);
    // 4 & 6 is 4, neither the 6 of the centred style nor the 0 of the left one, so it gets its own
    // record. It nevertheless reads back with both bits set.
    EXPECT_EQ(writer.AddTextInfo(four, none, false).Id(), u"TextInfo_3"_s);
    EXPECT_EQ(writer.AddTextInfo(left, InfoShadow(1), false).Id(), u"TextInfo_4"_s);
    // A shadow of another colour is another shadow info and so another text info.
    EXPECT_EQ(writer.AddTextInfo(left, InfoShadow(1, 0.05, 0.05, 0, 0x1), false).Id(),
              u"TextInfo_5"_s);
    ChCqvTextInfo second = writer.Texts().At(1);
    // Bold, italic and strikethrough belong to the text info and not to the font info, which is
    // why this text still refers to FontInfo_1.
    EXPECT_EQ(WrittenAlone(writer, second),
              "<qvml:textInfo id=\"TextInfo_2\" fontInfoRef=\"FontInfo_1\" "
              "shadowInfoRef=\"ShadowInfo_1\" size=\"13\" align=\"center\" style=\"bold italic "
              "strikethrough\" wordWrap=\"true\" showLabel=\"true\"><qvml:color "
              "colorref=\"0000FF\"/></qvml:textInfo>");
    ChCqvTextInfo first = writer.Texts().At(0);
    const std::string plainMarkup = WrittenAlone(writer, first);
    // Values at their default are left out: a plain text has no style attribute, and its switches
    // are absent, not written as "false".
    EXPECT_EQ(plainMarkup.find("style="), std::string::npos);
    EXPECT_EQ(plainMarkup.find("false"), std::string::npos);

    auto read = qvtest::ReadWritten(qvtest::WriteInfoLists(writer));
    auto* bold = read->Info<QV4::CTxt>(QVML::kTableTexts, "TextInfo_2");
    ASSERT_NE(bold, nullptr);
    EXPECT_EQ(bold->logFont.lfHeight, -13);
    // Weight 600 went in, but the file carries just the word "bold", so the reader returns its
    // fixed bold weight.
    EXPECT_EQ(bold->logFont.lfWeight, ywx::kFontWeightBold);
    EXPECT_EQ(bold->logFont.lfItalic, 1);
    EXPECT_EQ(bold->logFont.lfUnderline, 0);
    EXPECT_EQ(bold->logFont.lfStrikeOut, 1);
    EXPECT_EQ(bold->wordWrap, 1);
    EXPECT_TRUE(bold->showLabel);
    EXPECT_EQ(bold->color, 0xFFu);
    EXPECT_EQ(bold->FaceName(), u"Arial"_s);
    EXPECT_EQ(read->Info<QV4::CTxt>(QVML::kTableTexts, "TextInfo_4")->align & 6, 0);
    EXPECT_EQ(read->Info<QV4::CTxt>(QVML::kTableTexts, "TextInfo_3")->align & 6, 6);
    // This compares pointers. The reader must resolve the reference to the very object held in the
    // shadow table, not to an equal copy. ShadowInfo_1 is the empty shadow, so the first real one
    // is number 2.
    EXPECT_EQ(read->Info<QV4::CTxt>(QVML::kTableTexts, "TextInfo_4")->shadow.Get(),
              read->Info<QV4::CShd>(QVML::kTableShadows, "ShadowInfo_2"));
}

TEST(QvmlPictureInfos, PhotoAndFileInfos)
{
    CXmlWriteContext writer;
    ywx::CPictureStyle stretched(ywx::CPictureStyle::kAllFieldsMask);
    stretched.SetNoAspectRatio(true);
    stretched.SetAlign(30);
    qvtest::CWriterTestImage linked(IQvImage::kImagePath, 1, u"C:/Pics/Boss.BMP"_s);
    // This path differs from the one above in letter case alone, and the two must end up as one
    // file record.
    qvtest::CWriterTestImage lower(IQvImage::kImagePath, 1, u"c:/pics/boss.bmp"_s);
    qvtest::CWriterTestImage png(IQvImage::kImageEmbedded, 3, {}, QByteArray("PNGDATA"));
    qvtest::CWriterTestImage jpeg(IQvImage::kImageEmbedded, 4, {}, QByteArray("JPEGDATA"));
    qvtest::CWriterTestImage unknown(IQvImage::kImageEmbedded, 0, {}, QByteArray("RAW"));
    QByteArray longBytes;
    for (int i = 0; i < 160; ++i) {
        // The values run from 1 to 160, so no group of four zero bytes occurs. Ascii85 can shorten
        // such a group, which would upset the exact length of 160 / 4 * 5 = 200 checked below.
        longBytes.push_back(static_cast<char>(i + 1));
    }
    qvtest::CWriterTestImage big(IQvImage::kImageEmbedded, 1, {}, longBytes);

    const ChCqvPhotoInfo& photo = writer.Photos().FindOrAdd(ChCqvPhotoInfo(stretched, &linked));
    EXPECT_EQ(photo.width, 1.25);
    auto& files = writer.Files();
    const QString linkedId = files.FindOrAdd(ChCqvFileInfo(&linked, 0)).Id();
    EXPECT_EQ(files.FindOrAdd(ChCqvFileInfo(&lower, 0)).Id(), linkedId);
    const ChCqvFileInfo& pngInfo = files.FindOrAdd(ChCqvFileInfo(&png, 0));
    // An image of format 3 is stored as a converted bitmap, whereas the format 4 image below keeps
    // its bytes and reads back as JPEG.
    EXPECT_EQ(pngInfo.format, ChCqvFileInfo::kFormatBmp);
    EXPECT_EQ(pngInfo.data, QByteArray("convertedPNGDATA"));
    files.FindOrAdd(ChCqvFileInfo(&jpeg, 0));
    files.FindOrAdd(ChCqvFileInfo(&unknown, 0));
    ChCqvFileInfo bigInfo = files.FindOrAdd(ChCqvFileInfo(&big, 0));
    // Six images were offered but the two paths share a record, which leaves five. The unknown
    // format is thus At(3), and the long one is Photo_5.
    ASSERT_EQ(files.Size(), 5u);

    ChCqvPhotoInfo photoCopy = photo;
    EXPECT_EQ(WrittenAlone(writer, photoCopy),
              "<qvml:photoInfo id=\"PhotoInfo_1\" align=\"center\" retainAspectRatio=\"false\">"
              "<qvml:targetSize cx=\"1.25\" cy=\"1.5\"/></qvml:photoInfo>");
    ChCqvFileInfo unknownInfo = files.At(3);
    // For an image of unknown format the type attribute is left out, as there is no word to give.
    EXPECT_EQ(WrittenAlone(writer, unknownInfo).find("type="), std::string::npos);
    // 200 encoded characters: lines of 80, 80 and 40, each after a line break, and a last one.
    const QByteArray encoded = QV4::CXmlWriteContext::EncodeA85(longBytes);
    ASSERT_EQ(encoded.size(), 200);
    const auto group = writer.CreateElement("group");
    bigInfo.Write(writer, group, u"  ");
    const QString section = writer.Document().Text(
        writer.Document().FirstChild(qvtest::ChildElements(writer.Document(), group)[0]));
    const QString expected = u"\n"_s + QString::fromLatin1(encoded.left(80)) + u"\n"_s +
                             QString::fromLatin1(encoded.mid(80, 80)) + u"\n"_s +
                             QString::fromLatin1(encoded.mid(160)) + u"\n"_s;
    // File data has its own layout, lines of 80 without indentation, unlike the indented pieces of
    // 72 that SetA85Binary produces.
    EXPECT_EQ(section, expected);

    auto read = qvtest::ReadWritten(qvtest::WriteInfoLists(writer));
    auto* url = read->Info<QV4::CUrl>(QVML::kTableFiles, "Photo_1");
    ASSERT_NE(url, nullptr);
    // The record keeps the spelling of the path that was added first, so the original upper case
    // letters survive.
    EXPECT_EQ(url->location, u"C:/Pics/Boss.BMP"_s);
    auto* converted = read->Info<QV4::CUrl>(QVML::kTableFiles, "Photo_2");
    EXPECT_EQ(converted->format, QV4::CUrl::kFormatBmp);
    EXPECT_EQ(converted->Bytes(), QByteArray("convertedPNGDATA"));
    auto* kept = read->Info<QV4::CUrl>(QVML::kTableFiles, "Photo_3");
    EXPECT_EQ(kept->format, QV4::CUrl::kFormatJpeg);
    EXPECT_EQ(kept->Bytes(), QByteArray("JPEGDATA"));
    // The line breaks put into the encoded text must not reach the decoded bytes.
    EXPECT_EQ(read->Info<QV4::CUrl>(QVML::kTableFiles, "Photo_5")->Bytes(), longBytes);
    auto* placed = read->Info<QV4::CPht>(QVML::kTablePhotos, "PhotoInfo_1");
    ASSERT_NE(placed, nullptr);
    EXPECT_TRUE(placed->NoAspectRatio());
    EXPECT_EQ(placed->Align(), ywx::CPictureStyle::kAlignCenter);
    EXPECT_EQ(placed->targetSize.first, 1.25);
}

TEST(QvmlBackgroundInfos, KindsWordsAndReferences)
{
    CXmlWriteContext writer;
    qvtest::CWriterTestImage image(IQvImage::kImagePath, 1, u"C:/tex.bmp"_s);
    // The fake picture is given a plain pointer to the image. Declaring the image first means it
    // is destroyed after this pointer.
    auto picture = ywx::XPtr<qvtest::CFakePicture>(new qvtest::CFakePicture(&image));
    const auto box = [&](uint32_t kind) {
        CBoxStyle style = InfoBox(1);
        // Resets the whole background, so that nothing of the helper's simple colour is left
        // before the kind and colour are set.
        style.background = CBackgroundValue{};
        style.background.kind = kind;
        style.background.color = 0x00FF00;
        return style;
    };
    CBoxStyle transparent = box(CBackgroundValue::kNone);
    CBoxStyle seven = box(7);
    CBoxStyle gradient = box(CBackgroundValue::kGradient);
    gradient.background.gradStyle = CBackgroundValue::kGradientDiagonalDown;
    gradient.background.gradColor2 = 0x0000FF;
    gradient.background.flags = CBackgroundValue::kFlagBoxAligned;
    // Copying the gradient also carries over its second colour and the box-aligned flag. Gradient
    // style 0 is written as "horizontal".
    CBoxStyle horizontal = gradient;
    horizontal.background.gradStyle = 0;
    horizontal.background.gradType = CBackgroundValue::kGradientDouble;
    horizontal.background.gradVar = 3;
    CBoxStyle texture = box(CBackgroundValue::kTexture);
    texture.background.picture = ywx::XPtr<ywx::XObj>(picture.Get());
    CBoxStyle pictured = box(CBackgroundValue::kPicture);
    pictured.background.picture = ywx::XPtr<ywx::XObj>(picture.Get());
    pictured.background.placement = 0x100;
    CBoxStyle bareTexture = box(CBackgroundValue::kTexture);
    CBoxStyle simple = box(CBackgroundValue::kSimpleColor);
    CBoxStyle simpleOtherGradient = simple;
    simpleOtherGradient.background.gradStyle = CBackgroundValue::kGradientFromCenter;
    const CShadowStyle none = InfoShadow(0);
    for (const CBoxStyle* style : {&transparent, &seven, &gradient, &horizontal, &texture,
                                   &pictured, &bareTexture, &simple, &simpleOtherGradient}) {
        // Adding a box registers its background as well, and for a texture or picture the file
        // behind it. The checks below therefore look at lists this test never adds to directly.
        writer.AddBoxInfo(*style, none);
    }
    // The simple backgrounds differ only in what a simple colour does not show.
    EXPECT_EQ(writer.Backgrounds().Size(), 8u);
    // The texture and the picture use the same image but count as two files because their kinds
    // differ. The texture without a picture adds none.
    EXPECT_EQ(writer.Files().Size(), 2u);
    const CXmlWriteTree& tree = writer.Document();
    const auto written = [&](size_t i) {
        ChCqvBackgroundInfo record = writer.Backgrounds().At(i);
        return WrittenAlone(writer, record);
    };
    EXPECT_EQ(written(0),
              "<qvml:backgroundInfo id=\"BackgroundInfo_1\" style=\"transparent\">"
              "<qvml:simpleColor colorref=\"00FF00\"/></qvml:backgroundInfo>");
    // Kind 7 has no word of its own and is written as "transparent". It stays apart from the real
    // transparent background, which also writes its colour.
    EXPECT_EQ(written(1), "<qvml:backgroundInfo id=\"BackgroundInfo_2\" style=\"transparent\"/>");
    EXPECT_EQ(written(2),
              "<qvml:backgroundInfo id=\"BackgroundInfo_3\" style=\"gradient\" "
              "boxAligned=\"true\" gradStyle=\"diagonal_down\" gradType=\"single\">"
              "<qvml:gradColor1 colorref=\"00FF00\"/><qvml:gradColor2 colorref=\"0000FF\"/>"
              "</qvml:backgroundInfo>");
    EXPECT_NE(written(3).find("gradStyle=\"horizontal\" gradType=\"double\" gradVar=\"3\""),
              std::string::npos);
    EXPECT_EQ(written(4),
              "<qvml:backgroundInfo id=\"BackgroundInfo_5\" style=\"texture\" "
              "textureFileInfoRef=\"Texture_1\"/>");
    EXPECT_EQ(written(5),
              "<qvml:backgroundInfo id=\"BackgroundInfo_6\" style=\"picture\" "
              "retainAspectRatio=\"false\" pictureFileInfoRef=\"Picture_2\">"
              "<qvml:pictureColor colorref=\"00FF00\"/></qvml:backgroundInfo>");
    // A texture without a picture is still a valid record. It is written without a reference, so
    // no id is named that has no file info.
    EXPECT_EQ(written(6).find("FileInfoRef"), std::string::npos);
    (void)tree;

    auto read = qvtest::ReadWritten(qvtest::WriteInfoLists(writer));
    const struct {
        const char* id;
        uint32_t kind;
        int32_t gradStyle;
        int32_t gradType;
    } expected[] = {{"BackgroundInfo_3", CBackgroundValue::kGradient,
                     CBackgroundValue::kGradientDiagonalDown, CBackgroundValue::kGradientSingle},
                    {"BackgroundInfo_4", CBackgroundValue::kGradient,
                     CBackgroundValue::kGradientHorizontal, CBackgroundValue::kGradientDouble},
                    {"BackgroundInfo_8", CBackgroundValue::kSimpleColor, 0, 0}};
    for (const auto& row : expected) {
        auto* fill = read->Info<QV4::CBck>(QVML::kTableBackgrounds, row.id);
        ASSERT_NE(fill, nullptr) << row.id;
        EXPECT_EQ(fill->background.kind, row.kind) << row.id;
        EXPECT_EQ(fill->background.color, 0x00FF00u) << row.id;
        // Gradient fields are compared for gradient rows alone; for the simple colour the zeros in
        // the table are just fillers.
        if (row.kind == CBackgroundValue::kGradient) {
            EXPECT_EQ(fill->background.gradStyle, row.gradStyle) << row.id;
            EXPECT_EQ(fill->background.gradType, row.gradType) << row.id;
            EXPECT_EQ(fill->background.gradColor2, 0x0000FFu) << row.id;
        }
    }
    EXPECT_EQ(read->Info<QV4::CBck>(QVML::kTableBackgrounds, "BackgroundInfo_3")->background.flags,
              uint32_t{CBackgroundValue::kFlagBoxAligned});
    EXPECT_EQ(
        read->Info<QV4::CBck>(QVML::kTableBackgrounds, "BackgroundInfo_4")->background.gradVar, 3);
}

TEST(QvmlBoxAndLineInfos, WordsReferencesAndSharing)
{
    CXmlWriteContext writer;
    const CShadowStyle none = InfoShadow(0);
    const QString rectId = writer.AddBoxInfo(InfoBox(0), none).Id();
    // Each of these shapes takes a box record of its own. With the rectangle as number 1 they fill
    // 2 to 4, which makes the rhombus below BoxInfo_5.
    for (const int32_t shape : {1, 10, 100}) {
        CBoxStyle style = InfoBox(shape);
        EXPECT_NE(writer.AddBoxInfo(style, none).Id(), QString()) << shape;
    }
    CBoxStyle otherMask = InfoBox(0);
    // The mask says which fields of the style are set and takes no part in the comparison, so the
    // first box is found again.
    otherMask.mask = CBoxStyle::kMaskShape;
    EXPECT_EQ(writer.AddBoxInfo(otherMask, none).Id(), rectId);
    const ChCqvBoxInfo& rhombus =
        writer.AddBoxInfo(InfoBox(CBoxStyle::kShapeRhombus, 13, ywx::kPenNone), InfoShadow(1));
    ChCqvBoxInfo rhombusCopy = rhombus;
    // Frame style 13 is written as "none". The shadow is number 2 because the empty shadow of the
    // earlier boxes took number 1. Colours are written as plain hex digits in the order of the
    // number, 0x123456 as "123456".
    EXPECT_EQ(WrittenAlone(writer, rhombusCopy),
              "<qvml:boxInfo id=\"BoxInfo_5\" shape=\"rhombus\" style=\"none\" "
              "lineStyle=\"none\" backgroundInfoRef=\"BackgroundInfo_1\" "
              "shadowInfoRef=\"ShadowInfo_2\"><qvml:lineColor colorref=\"123456\"/>"
              "</qvml:boxInfo>");
    ChCqvBoxInfo bare(InfoBox(0, CBoxStyle::kFrameSingle, 1), {}, {});
    // This record was never added to a list, so it has to be given a number by hand before it has
    // a usable id. Its empty references leave both reference attributes out.
    bare.SetNumber(9);
    EXPECT_EQ(WrittenAlone(writer, bare),
              "<qvml:boxInfo id=\"BoxInfo_9\" shape=\"rect\" style=\"single\" "
              "lineStyle=\"none\"><qvml:lineColor colorref=\"123456\"/></qvml:boxInfo>");

    CLineStyle up = InfoLine(4, 0.02);
    up.startArrow = {ywx::CArrowFormat::kArrowHead, 0.1, 0.2, 0.0};
    CLineStyle down = InfoLine(3, 0.02, ywx::kPenDashed);
    // Equal to the start arrow of the other line, so both lines share ArrowInfo_1. The last two
    // numbers are the length and the offset, as the read back shows.
    down.startArrow = {ywx::CArrowFormat::kArrowHead, 0.1, 0.2, 0.0};
    down.endArrow = {ywx::CArrowFormat::kArrowSquare, 0.3, 0.3, 0.1};
    const ChCqvLineInfo& upInfo = writer.AddLineInfo(up, InfoShadow(1));
    EXPECT_EQ(upInfo.startArrowRef, u"ArrowInfo_1"_s);
    // An arrow left untouched gets no record, and the empty reference means no attribute is
    // written for it.
    EXPECT_TRUE(upInfo.endArrowRef.isEmpty());
    const ChCqvLineInfo& downInfo = writer.AddLineInfo(down, none);
    EXPECT_EQ(downInfo.startArrowRef, u"ArrowInfo_1"_s);
    EXPECT_EQ(downInfo.endArrowRef, u"ArrowInfo_2"_s);
    // The reference was taken before the second line was added and is used after it, which again
    // needs records that stay in place.
    ChCqvLineInfo upCopy = upInfo;
    EXPECT_EQ(WrittenAlone(writer, upCopy),
              "<qvml:lineInfo id=\"LineInfo_1\" direction=\"lb2rt\" style=\"solid\" "
              "width=\"0.02\" shadowInfoRef=\"ShadowInfo_2\" startArrowInfoRef=\"ArrowInfo_1\">"
              "<qvml:color colorref=\"0000FF\"/></qvml:lineInfo>");
    ChCqvLineInfo nullPen(InfoLine(3, 0.01, ywx::kPenNone), {}, {}, {});
    EXPECT_NE(WrittenAlone(writer, nullPen).find("direction=\"lt2rb\" style=\"none\""),
              std::string::npos);

    auto read = qvtest::ReadWritten(qvtest::WriteInfoLists(writer));
    auto* box = read->Info<QV4::CBox>(QVML::kTableBoxes, "BoxInfo_5");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->shape, CBoxStyle::kShapeRhombus);
    EXPECT_EQ(box->frameStyle, CBoxStyle::kFrameNone);
    EXPECT_EQ(box->lineStyle, uint32_t{ywx::kPenNone});
    EXPECT_EQ(box->lineColor, 0x123456u);
    // The box element holds no fill colour. This value arrives through the reference to
    // BackgroundInfo_1, so it also checks that the reader resolves it.
    EXPECT_EQ(box->background.color, 0xABCDEFu);
    EXPECT_EQ(read->Info<QV4::CBox>(QVML::kTableBoxes, "BoxInfo_1")->shape, CBoxStyle::kShapeRect);
    auto* line = read->Info<QV4::CLin>(QVML::kTableLines, "LineInfo_2");
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->direction, CLineStyle::kDirectionTopLeftToBottomRight);
    EXPECT_EQ(line->style, uint32_t{ywx::kPenDashed});
    // Widths and arrow sizes are compared at float precision, not bit for bit as doubles.
    EXPECT_FLOAT_EQ(static_cast<float>(line->width), 0.02f);
    EXPECT_EQ(line->color, 0x0000FFu);
    EXPECT_FLOAT_EQ(static_cast<float>(line->startArrow.length), 0.2f);
    EXPECT_FLOAT_EQ(static_cast<float>(line->endArrow.offset), 0.1f);
    EXPECT_EQ(read->Info<QV4::CLin>(QVML::kTableLines, "LineInfo_1")->direction,
              CLineStyle::kDirectionBottomLeftToTopRight);
}

}  // namespace
