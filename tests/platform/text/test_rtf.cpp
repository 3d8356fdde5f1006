/*
 * Checks the RTF reader and writer through QTextDocument: text and formats go out through
 * WriteRtf, come back through ReadRtf and are compared character by character. Other tests feed
 * hand-written RTF, such as a word processor's output, code page escapes, damaged input and input
 * over the limits, and look at the result code and at the text that was kept. The fixture's
 * document is the shared state: Load empties and refills it, and the helpers that read text and
 * formats answer for its present content.
 */
#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "platform/text/QtTextFormats.h"
#include "platform/text/RtfReader.h"
#include "platform/text/RtfWriter.h"
#include "platform/text/TestGuiApp.h"

using namespace qvplatform;

namespace qvplatform {
// The test framework finds this overload by argument-dependent lookup and uses it to print formats
// that differ. The stream stays in hex until told otherwise, hence std::dec before the height; the
// cast makes the charset print as a number even if its type is a character type.
void PrintTo(const CharFormat& f, std::ostream* os)
{
    *os << std::hex << "mask " << f.mask << " effects " << f.effects << std::dec << " height "
        << f.height << " color " << f.color << " charset " << int(f.charset) << " face "
        << f.faceName.toStdString();
}
}  // namespace qvplatform

namespace {

class RtfTest : public ::testing::Test {
protected:
    // Runs before each test body; EnsureGuiApp returns at once when an application exists, so
    // later tests share the first one.
    void SetUp() override { qvtest::EnsureGuiApp(); }

    // The format a read starts from: 12 points, unlike the sizes the sample RTF sets, so a size
    // that was not read shows up.
    static QTextCharFormat Base()
    {
        QTextCharFormat f;
        SetFace(f, QStringLiteral("Liberation Sans"));
        f.setFontPointSize(12);
        return f;
    }

    // Clears the document first, so a test can load many samples in turn and each result stands
    // alone. The last argument is true for a whole document; the test that inserts into existing
    // text passes false.
    ERtfReadResult Load(const QString& rtf)
    {
        m_doc.clear();
        QTextCursor c(&m_doc);
        return ReadRtf(rtf, c, Base(), true);
    }

    // The document's characters, paragraph breaks as U+2029.
    QString Text() const { return Chars(m_doc); }
    static QString Chars(const QTextDocument& doc)
    {
        QString out;
        // characterCount includes the final paragraph's end, which is no part of the text: a
        // document holding "ab" counts 3 and gives 2 characters, and an empty one gives an empty
        // string.
        for (int i = 0; i < doc.characterCount() - 1; ++i) {
            out += doc.characterAt(i);
        }
        return out;
    }

    // Format of the character at a position.
    CharFormat CharAt(int pos) const
    {
        // A cursor needs a non-const document, though this one is only read.
        QTextCursor c(const_cast<QTextDocument*>(&m_doc));
        // A cursor reports the format of the character before it, so the character at 0 is asked
        // for from position 1.
        c.setPosition(pos + 1);
        return ToCharFormat(c.charFormat());
    }
    QTextBlockFormat BlockAt(int pos) const { return m_doc.findBlock(pos).blockFormat(); }

    // Positions given to CharAt and BlockAt are indexes into Text() and go stale with the next
    // Load.
    QTextDocument m_doc;
};

TEST_F(RtfTest, OwnOutputReloadsToTheSameTextAndFormats)
{
    // Every kind of format and character that our writer must carry.
    QTextCursor c(&m_doc);
    QTextCharFormat plain = Base();
    QTextCharFormat rich = plain;
    SetFace(rich, QStringLiteral("Liberation Serif"));
    rich.setFontPointSize(10.5);
    rich.setFontWeight(QFont::Bold);
    rich.setFontItalic(true);
    rich.setFontUnderline(true);
    rich.setFontStrikeOut(true);
    rich.setForeground(QColor(0x12, 0x34, 0x56));
    rich.setBackground(QColor(255, 255, 0));
    rich.setProperty(kPropProtected, true);
    QTextCharFormat greek = plain;
    greek.setProperty(kPropCharset, 161);
    c.insertText(QStringLiteral("a{b}\\c\td"), plain);
    c.insertText(QStringLiteral("Bold \u00E9"), rich);
    // The Cyrillic letter and the surrogate pair have no byte in the Greek charset of this run, so
    // the writer has to carry them in another way than the omega.
    c.insertText(QStringLiteral("\u03A9\u0416\U0001F600\u2028&[Today\u0001]"), greek);
    QTextBlockFormat centre;
    centre.setAlignment(Qt::AlignHCenter);
    SetParagraphTwips(centre, kPropLeftIndentTwips, 720);
    SetParagraphTwips(centre, kPropFirstIndentTwips, -360);
    c.setBlockFormat(centre);
    // The new paragraph starts with the centred format, indents included; the setBlockFormat below
    // replaces it, leaving just the right alignment.
    c.insertBlock();
    QTextBlockFormat right;
    right.setAlignment(Qt::AlignRight);
    c.setBlockFormat(right);
    c.insertText(QStringLiteral("end"), plain);

    const QString rtf = WriteRtf(m_doc);
    for (const QChar ch : rtf) {
        ASSERT_LT(ch.unicode(), 0x80) << "RTF must be 7-bit";
    }
    const QString text = Text();
    std::vector<CharFormat> formats;
    // Breaks get an entry too, so that the indexes of formats match those of text.
    for (int i = 0; i < text.size(); ++i) {
        formats.push_back(CharAt(i));
    }
    const QTextBlockFormat first = BlockAt(0);

    // Reload on a base that differs, so that nothing comes back from the defaults by chance.
    QTextDocument other;
    QTextCursor oc(&other);
    QTextCharFormat otherBase;
    SetFace(otherBase, QStringLiteral("Liberation Mono"));
    otherBase.setFontPointSize(20);
    otherBase.setFontWeight(QFont::Bold);
    QTextBlockFormat otherPara;
    otherPara.setAlignment(Qt::AlignRight);
    oc.setBlockFormat(otherPara);
    ASSERT_EQ(ERtfReadResult::kOk, ReadRtf(rtf, oc, otherBase, true));
    ASSERT_EQ(text, Chars(other));
    for (int i = 0; i < text.size(); ++i) {
        // The cursor after a break stands at the start of the next paragraph, where it does not
        // report the format of a character before it.
        if (text[i] == QChar::ParagraphSeparator) {
            continue;
        }
        QTextCursor at(&other);
        at.setPosition(i + 1);
        EXPECT_EQ(formats[i], ToCharFormat(at.charFormat())) << i;
    }
    // 10.5 points at 20 twips a point: half points must survive the trip.
    EXPECT_EQ(ToCharFormat(rich).height, 210);
    const QTextBlockFormat reloaded = other.findBlock(0).blockFormat();
    EXPECT_EQ(ToParaFormat(first), ToParaFormat(reloaded));
    EXPECT_EQ(720, ParagraphTwips(reloaded, kPropLeftIndentTwips));
    EXPECT_EQ(-360, ParagraphTwips(reloaded, kPropFirstIndentTwips));
    EXPECT_EQ(ParaFormat::PFA_RIGHT, ToParaFormat(other.lastBlock().blockFormat()).alignment);
    // Writing the reloaded document gives the same RTF.
    EXPECT_EQ(rtf, WriteRtf(other));
}

TEST_F(RtfTest, WordProcessorRtfKeepsTextAndCharacterFormats)
{
    const QString rtf = QStringLiteral(
        "{\\rtf1\\adeflang1025\\ansi\\ansicpg1252\\uc1\\deff0\\stshfdbch0"
        "{\\fonttbl{\\f0\\froman\\fcharset0\\fprq2{\\*\\panose 02020603050405020304}Times New "
        "Roman;}{\\f1\\fswiss\\fcharset0\\fprq2 Arial{\\*\\falt Helvetica};}"
        "{\\f2\\fswiss\\fcharset204 Arial Cyr;}}\r\n"
        "{\\colortbl;\\red0\\green0\\blue0;\\red255\\green0\\blue0;}\r\n"
        "{\\stylesheet{\\ql \\li0\\ri0\\widctlpar\\f0\\fs24 \\snext0 Normal;}"
        "{\\*\\cs10 \\additive Default Paragraph Font;}}\r\n"
        "{\\*\\rsidtbl \\rsid1\\rsid2}{\\info{\\title Org chart}{\\author Someone}}"
        "\\paperw11906\\paperh16838\\margl1440\\viewkind4\r\n"
        "\\pard\\plain \\qc\\f1\\fs20 Head {\\b\\cf2 red bold}\\par\r\n"
        "\\pard \\f0\\fs22 Pic:{\\*\\shppict{\\pict\\pngblip\\picw10\\pich10 89504e470d0a}}"
        "{\\nonshppict{\\pict\\wmetafile8 0100}}"
        " date {\\field{\\*\\fldinst {\\f1  DATE \\\\@ \"d.M.yyyy\" }}{\\fldrslt {\\i 1.2.2024}}}"
        " bin{\\*\\blipuid {\\bin4 {}}}}}!\\uc2\\u8364\\'80\\'80\\f2 \\'c6\\mysteryword42 "
        ".\\par\r\n}");
    ASSERT_EQ(ERtfReadResult::kOk, Load(rtf));
    EXPECT_EQ(QStringLiteral("Head red bold\u2029Pic: date 1.2.2024 bin!\u20AC\u0416."), Text());
    const CharFormat head = CharAt(0);
    EXPECT_EQ(QStringLiteral("Arial"), head.faceName);
    // \fs counts half points: 20 of them are 10 points, or 200 twips.
    EXPECT_EQ(200, head.height);
    EXPECT_FALSE(head.IsSet(CharFormat::CFE_BOLD));
    const CharFormat red = CharAt(5);
    EXPECT_TRUE(red.IsSet(CharFormat::CFE_BOLD));
    // The empty first entry of the colour table is number 0, so \cf2 is the red one; red sits in
    // the low byte of the colour value.
    EXPECT_EQ(0x0000FFu, red.color);
    EXPECT_EQ(ParaFormat::PFA_CENTER, ToParaFormat(BlockAt(0)).alignment);
    const int dateAt = Text().indexOf(u"1.2.2024");
    EXPECT_TRUE(CharAt(dateAt).IsSet(CharFormat::CFE_ITALIC));
    // The \f1 inside the field's instruction ends with its group, so the result still has the \f0
    // set before the field.
    EXPECT_EQ(QStringLiteral("Times New Roman"), CharAt(dateAt).faceName);
    // Byte C6 reads as this Cyrillic letter because \f2 has charset 204; the document's own code
    // page, 1252, has another letter there.
    EXPECT_EQ(204, CharAt(Text().indexOf(u'\u0416')).charset);
    // The closing \par of a document opens no empty paragraph.
    EXPECT_EQ(2, m_doc.blockCount());
}

TEST_F(RtfTest, CodePagesAndUnicodeEscapes)
{
    struct Case {
        const char* rtf;
        QString text;
    };
    const Case cases[] = {
        {"{\\rtf1\\ansi\\ansicpg1251 \\'c6}", QStringLiteral("\u0416")},
        {"{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset128 MS Gothic;}}\\f0 \\'93\\'fa}",
         QStringLiteral("\u65E5")},
        {"{\\rtf1 \\u-10179?\\u-8704?}", QStringLiteral("\U0001F600")},
        {"{\\rtf1\\uc0 \\u937 x}", QStringLiteral("\u03A9x")},
        {"{\\rtf1 {\\uc3 \\u937 abcd}e}", QStringLiteral("\u03A9de")},
        {"{\\rtf1 \\u937{x}}", QStringLiteral("\u03A9x")},  // a brace ends the fallback
        {"{\\rtf1 a\\~b\\line c\\tab d\\{\\}\\\\}", QStringLiteral("a\u00A0b\u2028c\td{}\\")},
        {"{\\rtf1 \\'zz\\'4}", QStringLiteral("zz4")},  // a bad escape is dropped
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ERtfReadResult::kOk, Load(QString::fromLatin1(c.rtf))) << c.rtf;
        EXPECT_EQ(c.text, Text()) << c.rtf;
    }
    // A wide unit inside RTF is taken as the character it is, never cut to a byte.
    Load(QStringLiteral("{\\rtf1 \u03A9}"));
    EXPECT_EQ(QStringLiteral("\u03A9"), Text());
}

// Text read before the damage stays in the document, and the result code tells what stopped the
// read. Input that does not begin with the RTF header inserts nothing, even if a header follows
// later.
TEST_F(RtfTest, DamagedInputKeepsWhatWasReadAndStops)
{
    EXPECT_EQ(ERtfReadResult::kNotRtf, Load(QStringLiteral("plain {\\rtf1 text}")));
    EXPECT_EQ(QString(), Text());
    EXPECT_EQ(ERtfReadResult::kUnbalanced, Load(QStringLiteral("{\\rtf1 open {\\b bold")));
    EXPECT_EQ(QStringLiteral("open bold"), Text());

    QString deep = QStringLiteral("{\\rtf1 start");
    for (int i = 0; i < 100000; ++i) {
        deep += u"{x";
    }
    EXPECT_EQ(ERtfReadResult::kTooDeep, Load(deep));
    EXPECT_TRUE(Text().startsWith(u"start"));
    // Each level adds one x, so the length shows how deep the read went; the 10 leaves room for
    // the word start.
    EXPECT_LT(Text().size(), kRtfMaxGroupDepth + 10);

    // Huge numbers, a \bin past the end and a cut-off escape do no harm.
    EXPECT_EQ(
        ERtfReadResult::kUnbalanced,
        Load(QStringLiteral("{\\rtf1\\fs99999999999999 a\\f-99999999999\\cf77 b\\bin999999")));
    // Numbers too large for an int, and a font and a colour that no table defines, leave the text
    // as it is.
    EXPECT_EQ(QStringLiteral("ab"), Text());
    EXPECT_EQ(ERtfReadResult::kUnbalanced, Load(QStringLiteral("{\\rtf1 a\\")));
}

TEST_F(RtfTest, InsertingIntoAParagraphKeepsItsOwnFormat)
{
    QTextCursor c(&m_doc);
    QTextBlockFormat centre;
    centre.setAlignment(Qt::AlignHCenter);
    c.setBlockFormat(centre);
    c.insertText(QStringLiteral("AZ"));
    c.setPosition(1);
    // The insertion splits the centred AZ: x joins A in a paragraph that takes the RTF's right
    // alignment, and Z keeps the centring. Here the closing \par does open a paragraph, unlike in
    // a whole document, or y and Z would run together.
    ReadRtf(QStringLiteral("{\\rtf1\\pard\\qr x\\par y\\par}"), c, Base(), false);
    EXPECT_EQ(QStringLiteral("Ax\u2029y\u2029Z"), Text());
    EXPECT_EQ(ParaFormat::PFA_RIGHT, ToParaFormat(BlockAt(0)).alignment);
    EXPECT_EQ(ParaFormat::PFA_CENTER, ToParaFormat(m_doc.lastBlock().blockFormat()).alignment);
}

TEST_F(RtfTest, FaceNamesSurviveRepeatedSaves)
{
    const struct {
        const char16_t* face;
        // Charset of the run, which the letters of the face name need not belong to.
        int charset;
    } cases[] = {
        {u"\uFF2D\uFF33 \u660E\u671D", 128},           // MS Mincho in full-width letters
        {u"\u041A\u0443\u0440\u0441\u0438\u0432", 0},  // Cyrillic in a Western run
        {u"Caf\u00E9 Fran\u00E7ais", 0},
        {u"Liberation Sans", 0},
    };
    for (const auto& c : cases) {
        const QString face = QString::fromUtf16(c.face);
        QTextDocument doc;
        QTextCursor cursor(&doc);
        QTextCharFormat f = Base();
        SetFace(f, face);
        f.setProperty(kPropCharset, c.charset);
        cursor.insertText(QStringLiteral("x"), f);
        QString rtf = WriteRtf(doc);
        // The second cycle loads what was written from the reloaded document, so a name that
        // changes only when saved again is caught as well.
        for (int cycle = 0; cycle < 2; ++cycle) {
            ASSERT_EQ(ERtfReadResult::kOk, Load(rtf));
            EXPECT_EQ(face, FaceOf(QTextCursor(&m_doc).block().begin().fragment().charFormat()))
                << "cycle " << cycle << " " << face.toStdString();
            rtf = WriteRtf(m_doc);
        }
    }
    // Another program's escapes: the fallback after \u is skipped, as \ucN says.
    const struct {
        const char* rtf;
        const char16_t* face;
    } foreign[] = {
        {"{\\rtf1{\\fonttbl{\\f0 Caf\\u233?;}}\\f0 x}", u"Caf\u00E9"},
        {"{\\rtf1{\\fonttbl{\\f0\\uc2 A\\u1046??B;}}\\f0 x}", u"A\u0416B"},
        {"{\\rtf1{\\fonttbl{\\f0\\uc0 A\\u1046 B;}}\\f0 x}", u"A\u0416B"},
    };
    for (const auto& c : foreign) {
        ASSERT_EQ(ERtfReadResult::kOk, Load(QString::fromLatin1(c.rtf)));
        EXPECT_EQ(QString::fromUtf16(c.face), FaceOf(m_doc.begin().begin().fragment().charFormat()))
            << c.rtf;
    }
}

TEST_F(RtfTest, OversizedInputIsRefused)
{
    QString huge = QStringLiteral("{\\rtf1 ");
    // One unit over the limit. The result is kTooLarge and not kUnbalanced, although no closing
    // brace follows, and nothing is inserted.
    huge.resize(kRtfMaxInputUnits + 1, u'a');
    EXPECT_EQ(ERtfReadResult::kTooLarge, Load(huge));
    EXPECT_EQ(QString(), Text());

    // Short runs each cost a format: past the run cap the read stops and keeps what it had.
    QString runs = QStringLiteral("{\\rtf1 ");
    // Bold switches at every letter, so each letter is a run of its own and the text length counts
    // the runs that were read.
    for (int i = 0; i < kRtfMaxRuns + 10; ++i) {
        runs += (i % 2) != 0 ? u"\\b x" : u"\\b0 y";
    }
    runs += u'}';
    EXPECT_EQ(ERtfReadResult::kTooLarge, Load(runs));
    // The bounds are loose, so the exact run at which the read stops may shift without failing the
    // test; the text must be neither dropped nor read far past the cap.
    EXPECT_GE(Text().size(), kRtfMaxRuns / 2);
    EXPECT_LE(Text().size(), kRtfMaxRuns + 1);
}

}  // namespace
