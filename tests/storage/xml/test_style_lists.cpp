/*
 * Reads short style lists written as XML text and checks the values their entries hold afterwards.
 * A test passes its lists to ReadStyles, fetches an entry by table and id with Info, or the
 * table's default with Default, and compares its fields and mask bits. Much of what is checked
 * concerns values that are absent, out of range or misspelt: depending on the field, they come
 * from the list's default entry, from a built-in default, or from a fixed value. References
 * between lists, such as text to font or chart to print settings, are followed too. DevModeText
 * builds the encoded printer block for the chart test.
 */
#include <gtest/gtest.h>

#include <QString>
#include <algorithm>
#include <string>

#include "XmlTestSupport.h"
#include "storage/xml/CAmt.h"
#include "storage/xml/CArw.h"
#include "storage/xml/CBck.h"
#include "storage/xml/CBox.h"
#include "storage/xml/CBrn.h"
#include "storage/xml/CFnt.h"
#include "storage/xml/CLin.h"
#include "storage/xml/CPht.h"
#include "storage/xml/CShd.h"
#include "storage/xml/CSpc.h"
#include "storage/xml/CSub.h"
#include "storage/xml/CTxt.h"
#include "storage/xml/CUrl.h"

namespace {

using namespace qvtest;
using namespace QVML;

// The standard shadow offset, expected both where an offset is absent and where it is out of
// range. Being a computed fraction, it is compared with EXPECT_DOUBLE_EQ, while offsets taken from
// the text are compared exactly.
constexpr double kEighteenth = 1.0 / 18;

// Size and sign of an offset are kept apart: x='-3' gives offsetX 3 and a direction that says x
// was negative. The ids b and c add offsets of 150 and -150, which are replaced by the standard
// offset.
TEST(XmlShadowInfos, OffsetsBecomeMagnitudesWithADirection)
{
    auto read = ReadStyles(
        "<shadows>"
        "<shadowInfo id='a' style='drop'><offset x='-3' y='2'/></shadowInfo>"
        "<shadowInfo id='a' style='line'/>"
        "<shadowInfo id='b'><offset x='150' y='-0.5'/></shadowInfo>"
        "<shadowInfo id='c' style='odd'><offset x='-150' y='-1'/>"
        "<shadowColor colorref='1234567'/><hiliteColor red='0.5'/></shadowInfo>"
        "<shadowInfo id='d'/>"
        "</shadows>");
    auto* a = read->Info<QV4::CShd>(kTableShadows, "a");
    // An ASSERT, since the lines below dereference the pointer and a missing entry would crash the
    // run instead of failing this test.
    ASSERT_NE(a, nullptr);
    // The first element of an id wins.
    EXPECT_EQ(a->style, ywx::CShadowStyle::kShadowDrop);
    EXPECT_EQ(a->offsetX, 3);
    EXPECT_EQ(a->offsetY, 2);
    EXPECT_EQ(a->direction, ywx::CShadowStyle::kDirectionXNegated);
    auto* b = read->Info<QV4::CShd>(kTableShadows, "b");
    EXPECT_DOUBLE_EQ(b->offsetX, kEighteenth);
    EXPECT_EQ(b->offsetY, 0.5);
    EXPECT_EQ(b->direction, ywx::CShadowStyle::kDirectionYNegated);
    auto* c = read->Info<QV4::CShd>(kTableShadows, "c");
    EXPECT_EQ(c->style, 0);
    EXPECT_DOUBLE_EQ(c->offsetX, kEighteenth);
    // The sign counts even when the size is rejected: x='-150' falls back to 1/18 but still marks
    // x as negative, and with y='-1' both are negated.
    EXPECT_EQ(c->direction, ywx::CShadowStyle::kDirectionBothNegated);
    // Only the low 24 bits of the hexadecimal number are kept, so 1234567 loses its leading 1 and
    // becomes 0x234567.
    EXPECT_EQ(c->shadowColor, 0x234567u);
    // Colour parts are fractions with red in the lowest byte: 0.5 becomes 0x80, and the green and
    // blue that are not given count as 0.
    EXPECT_EQ(c->hiliteColor, 0x80u);
    // Without an offset element both are the standard offset; the rest comes from the
    // built-in default, as the list names none.
    auto* d = read->Info<QV4::CShd>(kTableShadows, "d");
    EXPECT_DOUBLE_EQ(d->offsetX, kEighteenth);
    EXPECT_DOUBLE_EQ(d->offsetY, kEighteenth);
    EXPECT_EQ(d->direction, 0);
    EXPECT_EQ(d->mask, ywx::CShadowStyle::kAllFieldsMask);
    EXPECT_EQ(d->hiliteColor, 0xFFFFFFu);
}

// An entry takes what it lacks from the entry named by defaultInfoRef, even when that entry stands
// later in the list: f1 is empty and precedes f2, yet gets both its face and its charset.
TEST(XmlStyleLists, DefaultsComeFromTheNamedInfoElseBuiltIn)
{
    auto read = ReadStyles(
        "<fonts defaultInfoRef='f2'>"
        "<fontInfo id='f1'/>"
        "<fontInfo id='f2' faceName='Verdana'><winCharset>russian</winCharset></fontInfo>"
        "</fonts>"
        "<shadows defaultInfoRef='nothing'><shadowInfo id='s'/></shadows>");
    auto* f1 = read->Info<QV4::CFnt>(kTableFonts, "f1");
    EXPECT_EQ(f1->FaceName(), QStringLiteral("Verdana"));
    EXPECT_EQ(f1->logFont.lfCharSet, 204);
    EXPECT_EQ(read->Default<QV4::CFnt>(kTableFonts), read->Info<QV4::CFnt>(kTableFonts, "f2"));
    // An unknown default id gives a built-in default outside the map.
    auto* shadowDefault = read->Default<QV4::CShd>(kTableShadows);
    ASSERT_NE(shadowDefault, nullptr);
    EXPECT_FALSE(shadowDefault->HasElement());
    // The size stays 1 because only the element s is counted; a built-in default added to the
    // table would make it 2.
    EXPECT_EQ(read->context->Table(kTableShadows).Size(), 1u);
}

// The last argument of LookupInfo decides whether a lookup without an id may answer with the
// table's default. CastInfo checks the class of an entry, can hand it out through a reference, and
// answers false for a null entry.
TEST(XmlTypedAccess, LookupsByIdDefaultAndClass)
{
    auto read = ReadStyles("<shadows defaultInfoRef='s'><shadowInfo id='s'/></shadows>");
    CInfoHolder& shadows = read->context->Table(kTableShadows);
    EXPECT_NE(LookupInfo<QV4::CShd>(shadows, QString(), true), nullptr);
    EXPECT_EQ(LookupInfo<QV4::CShd>(shadows, QString(), false), nullptr);
    EXPECT_EQ(LookupInfo<QV4::CShd>(shadows, QStringLiteral("x"), false), nullptr);
    // An entry of another class is no entry, and does not fall back.
    EXPECT_EQ(LookupInfo<QV4::CFnt>(shadows, QStringLiteral("s"), true), nullptr);
    InfoRef<QV4::CShd> ref;
    EXPECT_TRUE(CastInfo<QV4::CShd>(shadows.GetDefault(), &ref));
    EXPECT_EQ(ref.Get(), shadows.GetDefault());
    EXPECT_FALSE(CastInfo<QV4::CTxt>(shadows.GetDefault()));
    EXPECT_FALSE(CastInfo<QV4::CTxt>(nullptr));
}

// The 40 letters are cut to 31, as a LOGFONT face name has room for 32 characters including the
// closing zero. The charset word is matched with its case, so 'Russian' is not 'russian'.
TEST(XmlFontInfos, FaceNamesAreCutAndCharsetWordsExact)
{
    const std::string face(40, 'F');
    auto read = ReadStyles("<fonts><fontInfo id='f' faceName='" + face +
                           "'><winCharset>Russian</winCharset></fontInfo></fonts>");
    auto* font = read->Info<QV4::CFnt>(kTableFonts, "f");
    EXPECT_EQ(font->FaceName(), QString(31, QLatin1Char('F')));
    EXPECT_EQ(font->logFont.lfCharSet, 0);
    // The mask bit is set although the word was unknown, so charset 0 counts as a value this font
    // gives and not as one left open.
    EXPECT_TRUE(font->mask & ywx::CTextStyle::kMaskCharSet);
}

// The entry base is the default text, and u, p and n each leave out or misstate something
// different, so that each field shows whether it comes from the entry, its font, or base.
TEST(XmlTextInfos, StyleSizeFontAndDefaults)
{
    auto read = ReadStyles(
        "<fonts defaultInfoRef='arial'>"
        "<fontInfo id='arial' faceName='Arial'/>"
        "<fontInfo id='tahoma' faceName='Tahoma'><winCharset>russian</winCharset></fontInfo>"
        "</fonts>"
        "<texts defaultInfoRef='base'>"
        "<textInfo id='base' size='9' align='right' typeFormat='F. LAST' fontInfoRef='arial'>"
        "<color colorref='ff'/></textInfo>"
        "<textInfo id='u' style='underline' size='-12' fontInfoRef='tahoma'/>"
        "<textInfo id='p' style='bolditalic' size='12' align='middle' typeFormat='Last'/>"
        "<textInfo id='n'><color colorref='ff000000'/></textInfo>"
        "</texts>");
    auto* u = read->Info<QV4::CTxt>(kTableTexts, "u");
    EXPECT_EQ(u->logFont.lfWeight, 400);
    EXPECT_EQ(u->logFont.lfUnderline, 1);
    EXPECT_EQ(u->logFont.lfItalic, 0);
    EXPECT_EQ(u->logFont.lfStrikeOut, 0);
    // The sign of the size does not matter: size='-12' here and size='12' in p both give -12. In a
    // LOGFONT a negative height asks for a character height instead of a cell height.
    EXPECT_EQ(u->logFont.lfHeight, -12);
    // The referenced font wins over the default text's face.
    EXPECT_EQ(u->FaceName(), QStringLiteral("Tahoma"));
    EXPECT_EQ(u->logFont.lfCharSet, 204);
    EXPECT_EQ(u->align, 26);
    EXPECT_EQ(u->color, 0xFFu);
    auto* p = read->Info<QV4::CTxt>(kTableTexts, "p");
    EXPECT_EQ(p->logFont.lfWeight, 700);
    EXPECT_EQ(p->logFont.lfItalic, 1);
    EXPECT_EQ(p->logFont.lfHeight, -12);
    EXPECT_EQ(p->FaceName(), QStringLiteral("Arial"));
    // An unknown alignment gives none of its own: the default's.
    EXPECT_EQ(p->align, 26);
    // One name format for the chart, from the default text element.
    EXPECT_EQ(read->Info<QV4::CTxt>(kTableTexts, "base")->nameFormat, 12);
    EXPECT_EQ(p->nameFormat, 12);
    // The no-colour value leaves the colour to the default.
    EXPECT_EQ(read->Info<QV4::CTxt>(kTableTexts, "n")->color, 0xFFu);
    // The document has no shadows list, so the text is expected to share the very object that the
    // shadow table gives as its default, not an equal copy.
    EXPECT_EQ(u->shadow.Get(), read->Default<QV4::CShd>(kTableShadows));
}

// Neither list names a default, so the default text is the built-in one, with all ten bits of its
// mask set.
TEST(XmlTextInfos, BuiltInDefaultAndDefaultCharset)
{
    auto read = ReadStyles(
        "<fonts>"
        "<fontInfo id='r'><winCharset>russian</winCharset></fontInfo>"
        "<fontInfo id='e'><winCharset>easteurope</winCharset></fontInfo>"
        "</fonts>"
        "<texts><textInfo id='1' fontInfoRef='r'/><textInfo id='2' fontInfoRef='r'/>"
        "<textInfo id='3' fontInfoRef='e'/><textInfo id='4' typeFormat='Last'/></texts>");
    auto* fallback = read->Default<QV4::CTxt>(kTableTexts);
    EXPECT_EQ(fallback->mask, 0x3FFu);
    EXPECT_EQ(fallback->logFont.lfHeight, -10);
    EXPECT_EQ(fallback->align, 30);
    EXPECT_EQ(fallback->FaceName(), QStringLiteral("Arial"));
    // A format on another element than the default's is not the chart's.
    EXPECT_EQ(read->Info<QV4::CTxt>(kTableTexts, "4")->nameFormat, 0);
    // The charset for the whole document follows from the fonts the texts use: texts 1 and 2 lead
    // to russian, 3 to easteurope, and 4 names no font. The expected answer is 204, the russian
    // one.
    EXPECT_EQ(read->context->DefaultCharset(), 204);
}

// The entry x gives a usable direction but an invalid width and pattern, so it mixes its own
// values with those of base; y gives nothing and takes even its direction from base.
TEST(XmlLineInfos, DirectionWidthPatternAndArrows)
{
    auto read = ReadStyles(
        "<arrows><arrowInfo id='a' height='0.1' length='0.2'/></arrows>"
        "<lines defaultInfoRef='base'>"
        "<lineInfo id='base' direction='lb2rt' width='0.02' style='dashed'/>"
        "<lineInfo id='x' direction='lt2rb' width='-1' style='wavy' startArrowInfoRef='none' "
        "endArrowInfoRef='a'><color colorref='FF'/></lineInfo>"
        "<lineInfo id='y'/>"
        "</lines>");
    auto* x = read->Info<QV4::CLin>(kTableLines, "x");
    EXPECT_EQ(x->direction, 1);
    EXPECT_EQ(x->width, 0.02);
    // An unknown pattern word gives no pattern of its own.
    EXPECT_EQ(x->style, static_cast<uint32_t>(ywx::kPenDashed));
    EXPECT_EQ(x->color, 0xFFu);
    // An unknown arrow is the arrows default: no arrow, as that default has no element.
    EXPECT_EQ(x->startArrow.kind, 0);
    EXPECT_EQ(x->endArrow.kind, 1);
    EXPECT_EQ(x->endArrow.length, 0.2);
    EXPECT_EQ(x->lineMode, 2);
    auto* y = read->Info<QV4::CLin>(kTableLines, "y");
    EXPECT_EQ(y->direction, 2);
    auto* fallback = read->Info<QV4::CLin>(kTableLines, "base");
    // The default line names no colour, and its mask has to say so; a set bit would pass off a
    // colour that nobody gave as one chosen in the document.
    EXPECT_EQ(fallback->mask & ywx::CLineStyle::kMaskColor, 0u);
}

// The boxes cover a fill from the box's own colour, from a referenced background, from the
// backgrounds default, and no fill at all.
TEST(XmlBoxInfos, ShapeFrameAndFill)
{
    auto read = ReadStyles(
        "<backgrounds defaultInfoRef='white'>"
        "<backgroundInfo id='white'/>"
        "<backgroundInfo id='red' style='simple'><simpleColor colorref='FF'/></backgroundInfo>"
        "</backgrounds>"
        "<boxes defaultInfoRef='base'>"
        "<boxInfo id='base' style='double'><lineColor colorref='00FF00'/></boxInfo>"
        "<boxInfo id='star' shape='star' style='fancy' lineStyle='dotted'>"
        "<lineColor colorref='ff000000'/><color colorref='FF0000'/></boxInfo>"
        "<boxInfo id='both' backgroundInfoRef='red'><color colorref='0000FF'/></boxInfo>"
        "<boxInfo id='none'><color colorref='ff000000'/></boxInfo>"
        "</boxes>");
    auto* star = read->Info<QV4::CBox>(kTableBoxes, "star");
    EXPECT_EQ(star->shape, 1);
    EXPECT_TRUE(star->mask & ywx::CBoxStyle::kMaskShape);
    EXPECT_EQ(star->frameStyle, ywx::CBoxStyle::kFrameDouble);
    // The no-colour value ff000000 leaves the line colour to the default box, which gives 00FF00.
    EXPECT_EQ(star->lineColor, 0x00FF00u);
    EXPECT_EQ(star->lineStyle, static_cast<uint32_t>(ywx::kPenDotted));
    EXPECT_EQ(star->background.kind, 1u);
    EXPECT_EQ(star->background.color, 0xFF0000u);
    auto* both = read->Info<QV4::CBox>(kTableBoxes, "both");
    EXPECT_EQ(both->background.color, 0xFFu);
    auto* none = read->Info<QV4::CBox>(kTableBoxes, "none");
    // For the fill, the no-colour value means no fill: the box gets kind 0 and does not take the
    // white of the default background. This differs from line and text colours, where the same
    // value leaves the choice to the default.
    EXPECT_EQ(none->background.kind, 0u);
    // The base box takes the backgrounds default: simple white.
    auto* base = read->Info<QV4::CBox>(kTableBoxes, "base");
    EXPECT_EQ(base->background.kind, 1u);
    EXPECT_EQ(base->background.color, 0xFFFFFFu);
    // Boxes without the element: frame single, pattern solid.
    auto read2 = ReadStyles("");
    auto* builtIn = read2->Default<QV4::CBox>(kTableBoxes);
    EXPECT_EQ(builtIn->mask, 0x3Fu);
    EXPECT_EQ(builtIn->frameStyle, ywx::CBoxStyle::kFrameSingle);
}

// Covers gradients with good and bad numbers, fills whose picture cannot be had, and a simple fill
// without a colour.
TEST(XmlBackgroundInfos, KindsAndTheirValues)
{
    auto read = ReadStyles(
        "<files><fileInfo id='f' type='png'/></files>"
        "<backgrounds>"
        "<backgroundInfo id='g1' style='gradient' gradVar='300' boxAligned='true' "
        "gradStyle='from_center' gradType='single'/>"
        "<backgroundInfo id='g2' style='gradient' gradVar='0x10'/>"
        "<backgroundInfo id='t' style='texture' textureFileInfoRef='f' boxAligned='true'/>"
        "<backgroundInfo id='p' style='picture' pictureFileInfoRef='missing'>"
        "<pictureColor colorref='FF'/></backgroundInfo>"
        "<backgroundInfo id='n' style='simple'><simpleColor colorref='ff000000'/>"
        "</backgroundInfo>"
        "</backgrounds>");
    auto* g1 = read->Info<QV4::CBck>(kTableBackgrounds, "g1");
    EXPECT_EQ(g1->background.kind, 2u);
    // The value 300 is rejected and becomes 0, not cut to some upper limit. The entry g2 shows
    // that a hexadecimal number with its prefix is accepted: 0x10 gives 16.
    EXPECT_EQ(g1->background.gradVar, 0);
    EXPECT_EQ(g1->background.flags, 0x80u);
    EXPECT_EQ(g1->background.gradStyle, 0x500);
    EXPECT_EQ(g1->background.gradType, 0);
    EXPECT_EQ(g1->background.gradColor2, 0xFFFFFFu);
    EXPECT_EQ(read->Info<QV4::CBck>(kTableBackgrounds, "g2")->background.gradVar, 16);
    EXPECT_EQ(read->Info<QV4::CBck>(kTableBackgrounds, "g2")->background.gradType, 0x8000);
    // A texture without its picture: no fill, no flags.
    auto* t = read->Info<QV4::CBck>(kTableBackgrounds, "t");
    EXPECT_EQ(t->background.kind, 0u);
    EXPECT_EQ(t->background.flags, 0u);
    // Unlike the texture above, a picture fill whose file is unknown still ends as a simple fill,
    // kind 1; this entry also carries a pictureColor.
    EXPECT_EQ(read->Info<QV4::CBck>(kTableBackgrounds, "p")->background.kind, 1u);
    auto* n = read->Info<QV4::CBck>(kTableBackgrounds, "n");
    EXPECT_EQ(n->background.kind, 0u);
    // The no-colour value stays in the colour field, but kind 0 is what says that nothing is
    // filled, so the kind has to be read before the colour.
    EXPECT_EQ(n->background.color, 0xFF000000u);
    EXPECT_EQ(read->Info<QV4::CUrl>(kTableFiles, "f")->format, 0);
}

// With both a url and content, the url is kept as the location and the content is dropped, so
// bytes stays empty. The second file holds the same encoded text broken by a newline, which the
// decoder has to skip.
TEST(XmlFileInfos, LinkedFilesWinOverBytes)
{
    auto read = ReadStyles(
        "<files><fileInfo id='l' type='jpeg' url='a.jpg'>+B>H</fileInfo>"
        "<fileInfo id='b' type='bmp'><![CDATA[+B\n>H]]></fileInfo></files>");
    auto* linked = read->Info<QV4::CUrl>(kTableFiles, "l");
    EXPECT_EQ(linked->format, 4);
    EXPECT_EQ(linked->location, QStringLiteral("a.jpg"));
    EXPECT_TRUE(linked->bytes.isEmpty());
    auto* bytes = read->Info<QV4::CUrl>(kTableFiles, "b");
    EXPECT_EQ(bytes->format, 1);
    EXPECT_EQ(bytes->Bytes(), QByteArray("abc"));
    // Without a project no picture is made.
    ywx::XPtr<ywx::XObj> picture;
    EXPECT_FALSE(QV4::CUrl::GetPicture(bytes, picture, *read->context));
    EXPECT_FALSE(QV4::CUrl::GetPicture(nullptr, picture, *read->context));
}

// With cx alone, the given 0.5 is dropped as well and the standard 20/72 is used. With both
// lengths the values are taken without their sign, so cx='-0.5' gives 0.5.
TEST(XmlPhotoInfos, TargetSizeNeedsBothLengths)
{
    auto read = ReadStyles(
        "<photos><photoInfo id='half'><targetSize cx='0.5'/></photoInfo>"
        "<photoInfo id='mid' align='middle' retainAspectRatio='false'>"
        "<targetSize cx='-0.5' cy='0.25'/></photoInfo></photos>");
    auto* half = read->Info<QV4::CPht>(kTablePhotos, "half");
    EXPECT_DOUBLE_EQ(half->targetSize.first, 20.0 / 72);
    EXPECT_EQ(half->Align(), 30);
    auto* mid = read->Info<QV4::CPht>(kTablePhotos, "mid");
    // The word 'middle' is known for photos, though text entries treat it as an unknown alignment.
    EXPECT_EQ(mid->Align(), 6);
    EXPECT_TRUE(mid->NoAspectRatio());
    EXPECT_EQ(mid->targetSize.first, 0.5);
    EXPECT_EQ(mid->targetSize.second, 0.25);
    EXPECT_EQ(mid->mask, 0x2Fu);
}

// The format is a hexadecimal set of bits: 1F has bits 0 to 4, 11 has bits 0 and 4, and 10 has bit
// 4 alone. Bit 0 makes the entry a money style; without it, as in n, the amount style is filled.
TEST(XmlAmountInfos, FormatBitsChooseWhatIsRead)
{
    auto read = ReadStyles(
        "<amounts defaultInfoRef='base'>"
        "<amountInfo id='base' format='1F' iDigits='4' sDecimal='.' sThousand=',' "
        "cyBefore='true' sCurrency='EUR'/>"
        "<amountInfo id='m' format='11'/>"
        "<amountInfo id='n' format='10'/>"
        "<amountInfo id='s' format='1' sDecimal=';'/>"
        "<amountInfo id='long' format='3' sDecimal='12345' sCurrency='ABCDEFGH'/>"
        "</amounts>");
    auto* m = read->Info<QV4::CAmt>(kTableAmounts, "m");
    EXPECT_TRUE(m->money);
    // The entry m gives no iDigits, yet its digits are expected to be 2 with the mask bit set, not
    // the 4 of base. The plain amount n gets 3 in the same case.
    EXPECT_EQ(m->moneyStyle->numDigits, 2);
    EXPECT_TRUE(m->moneyStyle->mask & ywx::CMoneyStyle::kMaskNumDigits);
    auto* n = read->Info<QV4::CAmt>(kTableAmounts, "n");
    EXPECT_FALSE(n->money);
    EXPECT_EQ(n->amountStyle->numDigits, 3);
    auto* base = read->Info<QV4::CAmt>(kTableAmounts, "base");
    EXPECT_EQ(base->moneyStyle->leadingZero, -1);
    EXPECT_EQ(base->moneyStyle->positiveOrder, 0);
    EXPECT_EQ(base->moneyStyle->negativeOrder, 2);
    // Separators are read only with their bit; the rest comes from the default's money style.
    auto* s = read->Info<QV4::CAmt>(kTableAmounts, "s");
    EXPECT_EQ(QString::fromUtf16(s->moneyStyle->decimalSep), QStringLiteral("."));
    EXPECT_EQ(QString::fromUtf16(s->moneyStyle->currency), QStringLiteral("EUR"));
    auto* cut = read->Info<QV4::CAmt>(kTableAmounts, "long");
    // Format 3 adds bit 1 to the money bit, and the texts are then read but cut to fit: the
    // decimal separator to three characters, the currency to six.
    EXPECT_EQ(QString::fromUtf16(cut->moneyStyle->decimalSep), QStringLiteral("123"));
    EXPECT_EQ(QString::fromUtf16(cut->moneyStyle->currency), QStringLiteral("ABCDEF"));
}

// The branch style comes from style and align together: tree with left gives 2, list with left
// gives 14. A connector without a reference is the default line, here l1.
TEST(XmlBranchInfos, ArrangementsAndConnectors)
{
    auto read = ReadStyles(
        "<lines defaultInfoRef='l1'><lineInfo id='l1'/><lineInfo id='l2'/></lines>"
        "<branches>"
        "<branchInfo id='tl' style='tree' align='left' inConnectorRef='l2'>"
        "<displacement x='0.5' y='0.25'/><boxDisplacement x='0.125'/></branchInfo>"
        "<branchInfo id='ll' style='list' align='left'/>"
        "<branchInfo id='odd' style='spiral'/>"
        "</branches>");
    auto* tl = read->Info<QV4::CBrn>(kTableBranches, "tl");
    EXPECT_EQ(tl->style, 2);
    EXPECT_EQ(tl->displacement.first, 0.5);
    EXPECT_EQ(tl->boxDisplacement.first, 0.125);
    EXPECT_EQ(tl->inConnector.Get(), read->Info<QV4::CLin>(kTableLines, "l2"));
    EXPECT_EQ(tl->outConnector.Get(), read->Info<QV4::CLin>(kTableLines, "l1"));
    EXPECT_EQ(read->Info<QV4::CBrn>(kTableBranches, "ll")->style, 14);
    auto* odd = read->Info<QV4::CBrn>(kTableBranches, "odd");
    EXPECT_EQ(odd->style, 0);
    // An unknown style word gives style 0 and still sets the mask bit, so the entry counts as
    // having chosen a style, unlike an unknown text alignment, which is left to the default.
    EXPECT_TRUE(odd->mask & ywx::CBranchLayout::kMaskStyle);
    // From the built-in default.
    EXPECT_EQ(odd->assistantStyle, 21);
}

// Negative spacings are treated as not given, whereas photo sizes and shadow offsets keep their
// magnitude. The mask has all five low bits set even though the element holds just one usable
// value.
TEST(XmlSpaceInfos, NegativeValuesComeFromTheDefault)
{
    auto read = ReadStyles(
        "<spaces><spaceInfo id='s' vertSpacing='-1' topSpacing='0.5' boxMinWidth='-2'/>"
        "</spaces>");
    auto* s = read->Info<QV4::CSpc>(kTableSpaces, "s");
    EXPECT_DOUBLE_EQ(s->vertSpacing, 7.0 / 72);
    EXPECT_EQ(s->topSpacing, 0.5);
    EXPECT_EQ(s->boxMinWidth, 0.625);
    EXPECT_EQ(s->mask, 0x1Fu);
}

// A printer settings block of the size given with orientation 2 and paper 9 at their offsets,
// in the documents' Ascii85 form.
std::string DevModeText(int size)
{
    QByteArray bytes(size, '\0');
    if (size >= 80) {
        bytes[76] = 2;
        bytes[78] = 9;
    }
    // Encode in the documents' form: full groups, then one digit more than bytes.
    std::string out;
    // Each group of four bytes is one big-endian number. Bytes 76 to 79 are 2, 0, 9, 0, so the
    // value is 0x02000900, its base-85 digits are 0, 54, 54, 45, 11, and the text is "!WWN,".
    for (int i = 0; i < size; i += 4) {
        const int n = std::min(4, size - i);
        uint32_t value = 0;
        for (int k = 0; k < n; ++k) {
            value = (value << 8) | static_cast<uint8_t>(bytes[i + k]);
        }
        // Only a full group of zeros has the short form 'z'; a shorter one is written out, as its
        // length tells how many bytes it holds. With size 220, 54 of the 55 groups are a 'z'.
        if (n == 4 && value == 0) {
            out += 'z';
            continue;
        }
        char digits[5];
        // Division yields the lowest digit first, so the array is filled from its end. For n bytes
        // n + 1 digits are enough: 85 to the fifth is larger than 2 to the 32nd.
        for (int d = n; d >= 0; --d) {
            digits[d] = static_cast<char>('!' + value % 85);
            value /= 85;
        }
        out.append(digits, static_cast<size_t>(n + 1));
    }
    return out;
}

// The chart c1 names no print settings and takes the default p1, while c2 refers to p2. The two
// differ in page order, page counts and length of the printer block.
TEST(XmlChartInfos, PrintSettingsTitleAndReferences)
{
    const std::string styles =
        "<fonts><fontInfo id='cyr'><winCharset>russian</winCharset></fontInfo></fonts>"
        "<texts><textInfo id='t' fontInfoRef='cyr'/></texts>"
        "<prints defaultInfoRef='p1'>"
        "<printInfo id='p1' printOverAndDown='true' pageDown='0' pageAcross='2' "
        "centerHorizontally='no'><margins top='0.5'/><devmode>" +
        DevModeText(220) +
        "</devmode></printInfo>"
        "<printInfo id='p2' printOverAndDown='false' pageDown='2'><devmode>" +
        DevModeText(40) +
        "</devmode></printInfo>"
        "</prints>"
        "<charts>"
        "<chartInfo id='c1'><title valueInfoRef='t' filter='A85'>#7</title></chartInfo>"
        "<chartInfo id='c2' printInfoRef='p2'><title>Plain</title></chartInfo>"
        "</charts>";
    auto read = ReadStyles(styles);
    auto* c1 = read->Info<QV4::CSub>(kTableCharts, "c1");
    // The option bit is the reverse of the attribute: printOverAndDown='true' clears 0x40, and
    // 'false' in p2 sets it.
    EXPECT_EQ(c1->options & 0x40u, 0u);
    // The word 'no' does not switch centring off; the chart stays centred.
    EXPECT_TRUE(c1->CenterHorizontally());
    EXPECT_EQ(c1->margins.top, 0.5);
    EXPECT_EQ(c1->pageAcross, 2);
    // A pageDown of 0 counts as not given, so its mask bit stays clear, while the pageAcross of 2
    // is taken.
    EXPECT_EQ(c1->mask & ywx::CSubChartStyle::kMaskPageDown, 0u);
    EXPECT_EQ(c1->orientation, 2);
    EXPECT_EQ(c1->paperSize, 9);
    // The filtered title is a byte that becomes a letter only through a charset. That charset is
    // reached from the title's valueInfoRef to text t and on to font cyr, so changing either entry
    // changes the expected letter.
    EXPECT_EQ(c1->title, QString(QChar(0x0410)));
    auto* c2 = read->Info<QV4::CSub>(kTableCharts, "c2");
    EXPECT_EQ(c2->options & 0x40u, 0x40u);
    EXPECT_EQ(c2->pageDown, 2);
    // A block too short for the two values gives neither.
    EXPECT_EQ(c2->mask & (ywx::CSubChartStyle::kMaskOrientation | ywx::CSubChartStyle::kMaskPaper),
              0u);
    EXPECT_EQ(c2->title, QStringLiteral("Plain"));
    // Without print settings only the options word is given.
    auto bare = ReadStyles("<charts><chartInfo id='c'/></charts>");
    auto* c = bare->Info<QV4::CSub>(kTableCharts, "c");
    EXPECT_EQ(c->mask, 0x100u);
    EXPECT_EQ(c->options, 0x30u);
}

}  // namespace
