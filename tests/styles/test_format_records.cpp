/*
 * Checks the cached format records that a project keeps for style properties. A style goes in
 * through interning, which returns an existing record when an equal one is cached; GetName writes
 * a record back into a style, and WriteProperties into a log that can be replayed into a fresh
 * record. The tests follow values along these paths and check that normalised values still find
 * their record, that older file formats leave out what they cannot hold, and that default records
 * with id 0 follow the regional settings. Pointer equality between two results means that the
 * styles share one record.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "FormatRecordFixture.h"
#include "core/ResultCodes.h"
#include "styles/CAmountFmt.h"
#include "styles/CAmountStyle.h"
#include "styles/CArrowFmt.h"
#include "styles/CBoxFmt.h"
#include "styles/CBoxStyle.h"
#include "styles/CLineFmt.h"
#include "styles/CLineStyle.h"
#include "styles/CLogFont.h"
#include "styles/CMoneyFmt.h"
#include "styles/CMoneyStyle.h"
#include "styles/CPictureFmt.h"
#include "styles/CQvImageStyle.h"
#include "styles/CShadow.h"
#include "styles/CShadowStyle.h"
#include "styles/CSpacingFmt.h"
#include "styles/CSpacingStyle.h"
#include "styles/CSubChartFmt.h"
#include "styles/CSubChartStyle.h"
#include "styles/CTextFmt.h"
#include "styles/CTextStyle.h"
#include "styles/StyleValues.h"

using namespace ywx;
using namespace qvtest;

namespace {

// The mask defaults to the four bits that a line record needs. A caller can pass fewer to get an
// incomplete style, as the refusal test does with 0x07.
XPtr<XPropT<CLineStyle>> Line(uint32_t pen, COLORREF color, double width, uint32_t mask = 0x0F)
{
    XPtr<XPropT<CLineStyle>> line = MakeStyle<CLineStyle>(kPropLineStyle, mask);
    line->style = pen;
    line->color = color;
    line->width = width;
    line->direction = CLineStyle::kDirectionTopLeftToBottomRight;
    return line;
}

// The font structure is zeroed before the face is set; the other way round the face would be
// wiped. Italic and centred alignment are set so that the way back has values other than zero to
// show.
XPtr<XPropT<CTextStyle>> Text(const QString& face, int32_t height)
{
    XPtr<XPropT<CTextStyle>> text =
        MakeStyle<CTextStyle>(kPropTextStyle, CTextStyle::kAllFieldsMask);
    std::memset(&text->logFont, 0, sizeof text->logFont);
    text->SetFaceName(face);
    text->logFont.lfHeight = height;
    text->logFont.lfWeight = kFontWeightNormal;
    text->logFont.lfItalic = 1;
    text->align = kTextAlignCenter;
    return text;
}

// The two parameters are the values that the record packs into its format flags; the rest stays
// fixed so that records differ by these alone.
XPtr<XPropT<CAmountStyle>> Amount(int16_t trailingZeros, int16_t leadingZero)
{
    XPtr<XPropT<CAmountStyle>> amount =
        MakeStyle<CAmountStyle>(kPropAmountFormat, CAmountStyle::kAllFieldsMask);
    amount->grouping = 3;
    SetFixedText(amount->thousandSep, u",");
    amount->numDigits = 2;
    SetFixedText(amount->decimalSep, u".");
    amount->trailingZeros = trailingZeros;
    amount->negativeOrder = 1;
    amount->leadingZero = leadingZero;
    return amount;
}

// The frame is 2.0 wide (0.5 to 2.5) and 1.0 high (0.25 to 1.25), which the mode 2 test reads back
// as a size. The two switches differ so that a mix-up between them would show.
XPtr<XPropT<CQvImageStyle>> Image(int32_t sizeMode)
{
    XPtr<XPropT<CQvImageStyle>> image =
        MakeStyle<CQvImageStyle>(kPropImageStyle, CPictureFmt::kRecordBits);
    image->sizeMode = sizeMode;
    image->scaleX = 50;
    image->scaleY = 60;
    image->frame = {0.5, 0.25, 2.5, 1.25};
    image->imageSwitch1 = 1;
    image->imageSwitch2 = 0;
    image->align = CQvImageStyle::kAlignCenter;
    return image;
}

}  // namespace

TEST_F(FormatRecordTest, LinesOfNoPenShareOneRecordWrittenWithoutColourAndWidth)
{
    auto* first = Intern<CLineFmt>(Line(kPenNone, 0x0000FF, 0.1).Get(), kTypeLineFmt);
    auto* second = Intern<CLineFmt>(Line(kPenNone, 0x00FF00, 0.3).Get(), kTypeLineFmt);
    ASSERT_NE(first, nullptr);
    // Colour and width are different in the two styles, but without a pen both are normalised to 0
    // and kNoPenWidth, so the second style finds the first record.
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->color, 0u);
    EXPECT_DOUBLE_EQ(first->width, CLineFmt::kNoPenWidth);

    auto back = MakeStyle<CLineStyle>(kPropLineStyle, 0x0F);
    // The variant refers to the style object itself, so GetName writes through it and the results
    // are read from back.
    XVariant target = XVariant::InitObject(back.Get());
    ASSERT_TRUE(first->GetName(target));
    EXPECT_EQ(back->color, 0u);
    EXPECT_DOUBLE_EQ(back->width, CLineFmt::kNoPenWidth);

    CPropertyLog log;
    first->WriteProperties(log);
    // Colour and width are not written for a line without a pen. The replayed record must
    // therefore arrive at the same normalised values without having read them.
    EXPECT_EQ(log.Ids(), (std::vector<int32_t>{CLineFmt::kIdStyle, CLineFmt::kIdDirection}));
    XPtr<CDataUnknown> read = Fresh(kTypeLineFmt, 40);
    log.ReplayInto(*read);
    // A cast to a reference throws when the type is wrong, so a record of another class fails the
    // test here without a null check.
    auto& copy = dynamic_cast<CLineFmt&>(*read);
    EXPECT_EQ(copy.style, static_cast<uint32_t>(kPenNone));
    EXPECT_EQ(copy.color, 0u);
    EXPECT_DOUBLE_EQ(copy.width, CLineFmt::kNoPenWidth);
}

TEST_F(FormatRecordTest, EndCapsAreNotPartOfTheLineRecord)
{
    // The pen value carries bits beyond the plain style. The record drops them and keeps
    // kPenSolid, so the plain solid line of the same colour and width finds it, while a width of
    // 0.03 instead of 0.02 makes a new record.
    auto* capped = Intern<CLineFmt>(Line(0x12100, 0x123456, 0.02).Get(), kTypeLineFmt);
    ASSERT_NE(capped, nullptr);
    EXPECT_EQ(capped->style, static_cast<uint32_t>(kPenSolid));
    EXPECT_EQ(Intern<CLineFmt>(Line(kPenSolid, 0x123456, 0.02).Get(), kTypeLineFmt), capped);
    EXPECT_NE(Intern<CLineFmt>(Line(kPenSolid, 0x123456, 0.03).Get(), kTypeLineFmt), capped);
}

TEST_F(FormatRecordTest, IncompleteStyleIsRefusedAndChangesNothing)
{
    auto* record = Intern<CLineFmt>(Line(kPenDashed, 0x10, 0.5).Get(), kTypeLineFmt);
    ASSERT_NE(record, nullptr);
    // Clears the last error first, so that the one read below must come from this SetName call.
    m_project->SetLastError(kResultOk, true);
    // Mask 0x07 lacks one of the four bits in 0x0F. The record must check the mask before it
    // stores anything, or a refused style would leave it half changed.
    record->SetName(XVariant::InitObject(Line(kPenSolid, 0x20, 0.1, 0x07).Get()));
    EXPECT_EQ(m_project->GetLastError(), kErrRefused);
    EXPECT_EQ(record->style, static_cast<uint32_t>(kPenDashed));
    EXPECT_EQ(record->color, 0x10u);
    EXPECT_DOUBLE_EQ(record->width, 0.5);
    // A property of another class is no value at all.
    auto text = Text(QStringLiteral("Arial"), 10);
    // Neither the comparison nor the way back accepts a property of another class, and both answer
    // false.
    EXPECT_FALSE(record->IsEqualTo(text.Get()));
    XVariant target = XVariant::InitObject(text.Get());
    EXPECT_FALSE(record->GetName(target));
}

TEST_F(FormatRecordTest, RecordWritesOnlyTheFieldsAsked)
{
    auto* record = Intern<CLineFmt>(Line(kPenDotted, 0x10, 0.5).Get(), kTypeLineFmt);
    ASSERT_NE(record, nullptr);
    // Nothing of the record asked for: no field written, none of its bits set.
    auto none = MakeStyle<CLineStyle>(kPropLineStyle, CLineStyle::kMaskStartArrow);
    // A marker value: it must still be 7 afterwards, since the style bit is not in the mask.
    // GetName returns true all the same, because asking for nothing is not an error.
    none->style = 7;
    XVariant target = XVariant::InitObject(none.Get());
    EXPECT_TRUE(record->GetName(target));
    EXPECT_EQ(none->GetMask(), CLineStyle::kMaskStartArrow);
    EXPECT_EQ(none->style, 7u);
    // Colour alone.
    auto colour =
        MakeStyle<CLineStyle>(kPropLineStyle, CLineStyle::kMaskColor | CLineStyle::kMaskEndArrow);
    XVariant colourTarget = XVariant::InitObject(colour.Get());
    EXPECT_TRUE(record->GetName(colourTarget));
    // The arrow bit does not belong to the line record, and it stays in the mask beside the colour
    // bit.
    EXPECT_EQ(colour->GetMask(), CLineStyle::kMaskColor | CLineStyle::kMaskEndArrow);
    EXPECT_EQ(colour->color, 0x10u);
    // The marked mask is wider than the mask: it holds the record's own bits and both arrow bits
    // although just the colour was asked for.
    EXPECT_EQ(colour->GetMarkedMask(),
              CLineStyle::kMaskStartArrow | CLineStyle::kMaskEndArrow | CLineFmt::kRecordBits);
}

TEST_F(FormatRecordTest, ShadowsWithoutShadowShareOneRecord)
{
    // Kind, highlight colour and offset vary between calls. The shadow colour is fixed at
    // 0x333333, so the 0 found in the record without a shadow can only come from normalising.
    auto shadow = [](int32_t kind, COLORREF hilite, double offset) {
        auto s = MakeStyle<CShadowStyle>(kPropBoxShadow, CShadowStyle::kAllFieldsMask);
        s->style = kind;
        s->hiliteColor = hilite;
        s->shadowColor = 0x333333;
        s->offsetX = s->offsetY = offset;
        s->direction = CShadowStyle::kDirectionXNegated;
        return s;
    };
    auto* none = Intern<CShadow>(shadow(CShadowStyle::kShadowNone, 0x1, 0.3).Get(), kTypeShadow);
    ASSERT_NE(none, nullptr);
    // Another highlight colour and another offset, 0.7 instead of 0.3, still give the same record,
    // because a shadow of kind none has all of this replaced by fixed values.
    EXPECT_EQ(Intern<CShadow>(shadow(CShadowStyle::kShadowNone, 0x2, 0.7).Get(), kTypeShadow),
              none);
    EXPECT_DOUBLE_EQ(none->offsetX, 1.0 / 18);
    EXPECT_DOUBLE_EQ(none->offsetY, 1.0 / 18);
    EXPECT_EQ(none->hiliteColor, 0xFFFFFFu);
    EXPECT_EQ(none->shadowColor, 0u);

    // Only the two-coloured kinds keep a highlight colour.
    for (int32_t kind : {CShadowStyle::kShadowDrop, CShadowStyle::kShadowDiff}) {
        // The offset is 0.1 on both sides, so the highlight colour is the sole difference. It is
        // replaced by 0xFFFFFF for these two kinds, and the second style finds the first record.
        auto* one = Intern<CShadow>(shadow(kind, 0x0000FF, 0.1).Get(), kTypeShadow);
        ASSERT_NE(one, nullptr);
        EXPECT_EQ(one->hiliteColor, 0xFFFFFFu) << kind;
        EXPECT_EQ(Intern<CShadow>(shadow(kind, 0x00FF00, 0.1).Get(), kTypeShadow), one);
    }
    auto* raised =
        Intern<CShadow>(shadow(CShadowStyle::kShadowRaised, 0x0000FF, 0.1).Get(), kTypeShadow);
    ASSERT_NE(raised, nullptr);
    EXPECT_EQ(raised->hiliteColor, 0x0000FFu);
    // The raised kind keeps its highlight colour, so a change from 0x0000FF to 0x00FF00 must give
    // a second record.
    EXPECT_NE(
        Intern<CShadow>(shadow(CShadowStyle::kShadowRaised, 0x00FF00, 0.1).Get(), kTypeShadow),
        raised);
}

TEST_F(FormatRecordTest, TextHeightIsKeptNegative)
{
    auto* record = Intern<CTextFmt>(Text(QStringLiteral("Arial"), 12).Get(), kTypeTextFmt);
    ASSERT_NE(record, nullptr);
    // Heights of 12 and -12 are one value to the record, which keeps -12. The way back returns the
    // negative form, not the 12 that was put in.
    EXPECT_EQ(Intern<CTextFmt>(Text(QStringLiteral("Arial"), -12).Get(), kTypeTextFmt), record);
    auto back = MakeStyle<CTextStyle>(kPropTextStyle, CTextStyle::kAllFieldsMask);
    XVariant target = XVariant::InitObject(back.Get());
    ASSERT_TRUE(record->GetName(target));
    EXPECT_EQ(back->logFont.lfHeight, -12);
    EXPECT_EQ(back->logFont.lfItalic, 1);
    EXPECT_EQ(back->align, kTextAlignCenter);
    // The face is not the text format's: its bit is kept, not written.
    EXPECT_EQ(back->GetMask(), CTextStyle::kAllFieldsMask);

    // A style without word wrap matches whatever wrap value the record keeps.
    record->wrap = 3;
    EXPECT_TRUE(record->IsEqualTo(Text(QStringLiteral("Arial"), 12).Get()));

    // The same record is written for two file formats: version 6 gets no wrap property, the log's
    // default version does. The record itself does not depend on the format.
    CPropertyLog older(kFormatVersion6);
    record->WriteProperties(older);
    EXPECT_EQ(older.Find(CTextFmt::kIdWrap), nullptr);
    CPropertyLog current;
    record->WriteProperties(current);
    EXPECT_NE(current.Find(CTextFmt::kIdWrap), nullptr);
    // A positive stored height is a character height.
    XPtr<CDataUnknown> read = Fresh(kTypeTextFmt, 9);
    const int32_t height = 20;
    // A height read from a file goes through the same rule as one from a style: 20 is stored as
    // -20.
    read->SetPropertyById(CTextFmt::kIdHeight, &height, 0);
    EXPECT_EQ(dynamic_cast<CTextFmt&>(*read).height, -20);
}

TEST_F(FormatRecordTest, FacesDifferingInCaseShareOneRecord)
{
    auto* record = Intern<CLogFont>(Text(QStringLiteral("Arial"), 10).Get(), kTypeLogFont);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(Intern<CLogFont>(Text(QStringLiteral("ARIAL"), 10).Get(), kTypeLogFont), record);
    auto back = MakeStyle<CTextStyle>(kPropTextStyle, CTextStyle::kMaskFaceName);
    XVariant target = XVariant::InitObject(back.Get());
    ASSERT_TRUE(record->GetName(target));
    // The shared record keeps the spelling that created it. Interning ARIAL found it but did not
    // rename it.
    EXPECT_EQ(back->FaceName(), QStringLiteral("Arial"));

    // A face fills at most 31 characters and its terminator, wherever it is copied.
    auto longFace = Text(QString(40, QChar(u'x')), 10);
    // Every slot of the array is overwritten, including the one for the terminator, so a reader
    // must stop at the end of the array and not look for a zero.
    for (char16_t& c : longFace->logFont.lfFaceName) {
        c = u'x';  // no terminator at all
    }
    auto* cut = Intern<CLogFont>(longFace.Get(), kTypeLogFont);
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(cut->faceName.size(), CLogFont::kMaxFaceLength);
    // The same unterminated face must be cut the same way on the second lookup, or it would not
    // find its record.
    EXPECT_EQ(Intern<CLogFont>(longFace.Get(), kTypeLogFont), cut);
    const QString stored(40, QChar(u'y'));
    XPtr<CDataUnknown> read = Fresh(kTypeLogFont, 5);
    // The stored text has 40 characters and passes its length as the count; the record keeps the
    // first kMaxFaceLength of them.
    read->SetPropertyById(CLogFont::kIdFaceName, stored.utf16(),
                          static_cast<int32_t>(stored.size()));
    EXPECT_EQ(dynamic_cast<CLogFont&>(*read).faceName.size(), CLogFont::kMaxFaceLength);
}

TEST_F(FormatRecordTest, FaceFoldingDecidesWhichFacesShareARecord)
{
    // Letter case folds as Unicode folds it, also where a character outside ASCII folds into
    // ASCII (the Kelvin sign, the long s); the faces compare at their stored length.
    const QString longLower = QString(CLogFont::kMaxFaceLength, QChar(u'x'));
    const QString longUpper = QString(CLogFont::kMaxFaceLength, QChar(u'X'));
    const struct Case {
        const char* name;
        QString first;
        QString second;
        bool shared;
    } cases[] = {
        {"ascii case", QStringLiteral("Times New Roman"), QStringLiteral("tIMES nEW rOMAN"), true},
        {"other letter", QStringLiteral("Arial"), QStringLiteral("Arian"), false},
        {"longer", QStringLiteral("Arial"), QStringLiteral("Arial "), false},
        {"digits and signs", QStringLiteral("Font-9_@"), QStringLiteral("FONT-9_@"), true},
        {"accented", QStringLiteral("\u00C9cole"), QStringLiteral("\u00E9COLE"), true},
        {"kelvin sign", QStringLiteral("\u212Aarla"), QStringLiteral("karla"), true},
        {"long s", QStringLiteral("\u017Fans"), QStringLiteral("SANS"), true},
        {"accent is no letter", QStringLiteral("\u00C9cole"), QStringLiteral("Ecole"), false},
        {"cut before it differs", longLower + QStringLiteral("A"), longUpper + QStringLiteral("b"),
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* first = Intern<CLogFont>(Text(c.first, 10).Get(), kTypeLogFont);
        auto* second = Intern<CLogFont>(Text(c.second, 10).Get(), kTypeLogFont);
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        // Both directions count: faces that must share give one pointer, and faces that must not
        // give two, as with the trailing space after Arial.
        EXPECT_EQ(first == second, c.shared);
        // Asking again finds the same records, whichever face comes first.
        EXPECT_EQ(Intern<CLogFont>(Text(c.second, 10).Get(), kTypeLogFont), second);
        EXPECT_EQ(Intern<CLogFont>(Text(c.first, 10).Get(), kTypeLogFont), first);
    }
}

TEST_F(FormatRecordTest, AmountFormatFlagsAndLeadingZero)
{
    // Two trailing zeros give format flags of 4 in memory. The nonzero id shows that this is a new
    // record and not the default one.
    auto* record = Intern<CAmountFmt>(Amount(2, -1).Get(), kTypeAmountFmt);
    ASSERT_NE(record, nullptr);
    EXPECT_NE(record->GetId(), 0);
    EXPECT_EQ(record->formatFlags, 4);
    auto back = MakeStyle<CAmountStyle>(kPropAmountFormat, CAmountStyle::kAllFieldsMask);
    XVariant target = XVariant::InitObject(back.Get());
    ASSERT_TRUE(record->GetName(target));
    EXPECT_EQ(back->trailingZeros, 2);
    // The marked mask ends as exactly the bits that this record can fill.
    EXPECT_EQ(back->GetMarkedMask(), CAmountFmt::kRecordBits);

    CPropertyLog log;
    record->WriteProperties(log);
    // The file holds 5 where memory holds 4: the extra bit 0 carries the leading zero value of -1.
    // No separate property is written for it, and the replay below turns 5 back into flags 4 and
    // leadingZero -1.
    EXPECT_EQ(log.Value<uint16_t>(CAmountFmt::kIdFlags), 5);
    EXPECT_EQ(log.Find(CAmountFmt::kIdLeadingZero), nullptr);
    XPtr<CDataUnknown> read = Fresh(kTypeAmountFmt, 7);
    log.ReplayInto(*read);
    auto& copy = dynamic_cast<CAmountFmt&>(*read);
    EXPECT_EQ(copy.leadingZero, -1);
    EXPECT_EQ(copy.formatFlags, 4);
    EXPECT_TRUE(copy.IsEqualTo(Amount(2, -1).Get()));

    // A padding width needs its own property, which older formats do not have.
    auto* padded = Intern<CAmountFmt>(Amount(0, 3).Get(), kTypeAmountFmt);
    ASSERT_NE(padded, nullptr);
    CPropertyLog current;
    padded->WriteProperties(current);
    EXPECT_EQ(current.Value<int16_t>(CAmountFmt::kIdLeadingZero), 3);
    CPropertyLog older(kFormatVersion6);
    padded->WriteProperties(older);
    EXPECT_EQ(older.Find(CAmountFmt::kIdLeadingZero), nullptr);
}

TEST_F(FormatRecordTest, MoneyFormatKeepsSixSymbolCharactersInFiles)
{
    auto money = MakeStyle<CMoneyStyle>(kPropMoneyFormat, CMoneyStyle::kAllFieldsMask);
    SetFixedText(money->thousandSep, u".");
    SetFixedText(money->decimalSep, u",");
    SetFixedText(money->currency, u"EUR");
    money->positiveOrder = CMoneyStyle::kSymbolAfter;
    money->numDigits = 2;
    auto* record = Intern<CMoneyFmt>(money.Get(), kTypeMoneyFmt);
    ASSERT_NE(record, nullptr);
    // Interning the unchanged style again must return the same record, which requires hash and
    // comparison to treat the fixed text fields alike.
    EXPECT_EQ(Intern<CMoneyFmt>(money.Get(), kTypeMoneyFmt), record);
    CPropertyLog log;
    record->WriteProperties(log);
    ASSERT_NE(log.Find(CMoneyFmt::kIdCurrency), nullptr);
    // The symbol is written at a fixed length, not at the length of EUR. The replayed record must
    // still equal the style, so the padding must not count as text.
    EXPECT_EQ(log.Find(CMoneyFmt::kIdCurrency)->count, CMoneyFmt::kStoredCurrencyLength);
    XPtr<CDataUnknown> read = Fresh(kTypeMoneyFmt, 3);
    log.ReplayInto(*read);
    EXPECT_TRUE(dynamic_cast<CMoneyFmt&>(*read).IsEqualTo(money.Get()));
}

TEST_F(FormatRecordTest, BoxOutlineIsNormalisedAndFoundAgain)
{
    auto box = MakeStyle<CBoxStyle>(kPropBoxStyle, CBoxStyle::kAllFieldsMask);
    // Shape 0 and no pen together with a double frame are values that the record does not keep: it
    // turns them into a rectangle with a solid line. Interning the same style again must apply
    // this before it compares, or it would create a second record.
    box->shape = 0;
    box->lineStyle = kPenNone;
    box->frameStyle = CBoxStyle::kFrameDouble;
    box->lineColor = 0x666666;
    box->pixelFrame = 1;
    auto* record = Intern<CBoxFmt>(box.Get(), kTypeBoxFmt);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->shape, CBoxStyle::kShapeRect);
    EXPECT_EQ(record->lineStyle, static_cast<uint32_t>(kPenSolid));
    EXPECT_EQ(Intern<CBoxFmt>(box.Get(), kTypeBoxFmt), record);

    auto back = MakeStyle<CBoxStyle>(kPropBoxStyle, CBoxStyle::kAllFieldsMask);
    XVariant target = XVariant::InitObject(back.Get());
    ASSERT_TRUE(record->GetName(target));
    // The style gets back the normalised values, not the 0 and kPenNone that were put in.
    EXPECT_EQ(back->shape, CBoxStyle::kShapeRect);
    EXPECT_EQ(back->lineStyle, static_cast<uint32_t>(kPenSolid));
    EXPECT_EQ(back->pixelFrame, 1);

    // A picture frame is a rectangle; the pixel flag is not its business.
    auto image = MakeStyle<CQvImageStyle>(kPropImageStyle, CBoxFmt::kImageBits);
    image->frameStyle = CBoxStyle::kFrameDouble;
    image->lineColor = 0x666666;
    image->lineStyle = kPenSolid;
    EXPECT_EQ(Intern<CBoxFmt>(image.Get(), kTypeBoxFmt), record);
    image->lineColor = 0x777777;
    auto* frame = Intern<CBoxFmt>(image.Get(), kTypeBoxFmt);
    ASSERT_NE(frame, nullptr);
    EXPECT_NE(frame, record);
    EXPECT_EQ(frame->shape, CBoxStyle::kShapeRect);
    // A record made from an image style starts without the pixel flag, unlike the box record,
    // whose flag is 1.
    EXPECT_EQ(frame->boxFlags, 0);

    CPropertyLog older(kFormatVersion8);
    record->WriteProperties(older);
    // Format version 8 has no box flags property, so the pixel flag is lost in such a file; the
    // default version writes it as a single byte.
    EXPECT_EQ(older.Find(CBoxFmt::kIdBoxFlags), nullptr);
    CPropertyLog current;
    record->WriteProperties(current);
    EXPECT_EQ(current.Value<uint8_t>(CBoxFmt::kIdBoxFlags), 1);
}

TEST_F(FormatRecordTest, PicturePlacementBySizeMode)
{
    auto* tiled = Intern<CPictureFmt>(Image(CPictureFmt::kSizeMode1).Get(), kTypePictureFmt);
    ASSERT_NE(tiled, nullptr);
    EXPECT_EQ(tiled->pictureFlags & CPictureFmt::kFlagModeBits, CPictureFmt::kFlagMode1);
    // The frame passed in had its right edge at 2.5 and its bottom at 1.25. In mode 1 the record
    // does not keep that frame; the next check shows that the scale alone tells such records
    // apart.
    EXPECT_DOUBLE_EQ(tiled->frame.right, 5.0 / 18);
    EXPECT_DOUBLE_EQ(tiled->frame.bottom, 25.0 / 72);
    // The flag has the opposite sense of the style's switch: imageSwitch2 is 0, so the flag is
    // set. The way back must turn it round again and return 0.
    EXPECT_EQ(tiled->pictureFlags & CPictureFmt::kFlagSwitch2Off, CPictureFmt::kFlagSwitch2Off);
    // Mode 1 compares the scale only.
    auto otherFrame = Image(CPictureFmt::kSizeMode1);
    otherFrame->frame = {1, 1, 9, 9};
    EXPECT_EQ(Intern<CPictureFmt>(otherFrame.Get(), kTypePictureFmt), tiled);

    auto back = MakeStyle<CQvImageStyle>(kPropImageStyle, CPictureFmt::kRecordBits);
    XVariant target = XVariant::InitObject(back.Get());
    ASSERT_TRUE(tiled->GetName(target));
    EXPECT_EQ(back->sizeMode, CPictureFmt::kSizeMode1);
    EXPECT_DOUBLE_EQ(back->frame.right, 5.0 / 18);
    EXPECT_EQ(back->imageSwitch1, 1);
    EXPECT_EQ(back->imageSwitch2, 0);

    // Mode 2 is written as mode 0 with the area's size for older formats only.
    auto* both = Intern<CPictureFmt>(Image(CPictureFmt::kSizeMode2).Get(), kTypePictureFmt);
    ASSERT_NE(both, nullptr);
    CPropertyLog older(kFormatVersion6);
    both->WriteProperties(older);
    EXPECT_EQ(older.Ids(), (std::vector<int32_t>{CPictureFmt::kIdFlags, CPictureFmt::kIdScale}));
    EXPECT_EQ(older.Value<uint16_t>(CPictureFmt::kIdFlags) & CPictureFmt::kFlagModeBits,
              CPictureFmt::kFlagMode0);
    // The pair is the size of the frame: 2.5 - 0.5 = 2.0 and 1.25 - 0.25 = 1.0.
    const auto size = older.Value<std::array<double, 2>>(CPictureFmt::kIdScale);
    EXPECT_DOUBLE_EQ(size[0], 2.0);
    EXPECT_DOUBLE_EQ(size[1], 1.0);
    // Mode 2 is stored with all mode bits set. Writing for the older format must not change the
    // record, which is why the flags are read again after it.
    EXPECT_EQ(both->pictureFlags & CPictureFmt::kFlagModeBits, CPictureFmt::kFlagModeBits);
    CPropertyLog current;
    both->WriteProperties(current);
    XPtr<CDataUnknown> read = Fresh(kTypePictureFmt, 8);
    current.ReplayInto(*read);
    EXPECT_TRUE(dynamic_cast<CPictureFmt&>(*read).IsEqualTo(Image(CPictureFmt::kSizeMode2).Get()));

    // A placement read without a mode while loading is sized by its area.
    {
        // The scope object marks the project as loading until the end of this block, so the
        // property has to be set inside it.
        CDataFactory::CQuietScope loading(*m_project);
        XPtr<CDataUnknown> loaded = Fresh(kTypePictureFmt, 11);
        const uint16_t flags = 0x1E;
        loaded->SetPropertyById(CPictureFmt::kIdFlags, &flags, 0);
        // Loading adds a bit to what was read: 0x1E | 0x400 = 0x41E.
        EXPECT_EQ(dynamic_cast<CPictureFmt&>(*loaded).pictureFlags, 0x41E);
    }
    // A sizing mode the record does not know is no mode: such values share one record.
    auto* unknown = Intern<CPictureFmt>(Image(7).Get(), kTypePictureFmt);
    ASSERT_NE(unknown, nullptr);
    EXPECT_EQ(Intern<CPictureFmt>(Image(7).Get(), kTypePictureFmt), unknown);
    // An unknown mode such as 7 leaves the mode bits empty. The second lookup must reduce 7 in the
    // same way to find the record.
    EXPECT_EQ(unknown->pictureFlags & CPictureFmt::kFlagModeBits, 0);
}

TEST_F(FormatRecordTest, ArrowTakesTheStartArrowFirst)
{
    auto line = MakeStyle<CLineStyle>(kPropLineStyle,
                                      CLineStyle::kMaskStartArrow | CLineStyle::kMaskEndArrow);
    // Both arrows are set and differ in kind and size, so the result shows which one was taken:
    // the head of length 0.2, not the square of 0.3.
    line->startArrow = {CArrowFormat::kArrowHead, 0.1, 0.2, 0.0};
    line->endArrow = {CArrowFormat::kArrowSquare, 0.3, 0.3, 0.0};
    auto* arrow = Intern<CArrowFmt>(line.Get(), kTypeArrowFmt);
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(arrow->kind, CArrowFormat::kArrowHead);
    EXPECT_DOUBLE_EQ(arrow->length, 0.2);
    // Without arrows the style is refused.
    auto bare = MakeStyle<CLineStyle>(kPropLineStyle, CLineStyle::kMaskColor);
    XPtr<CDataUnknown> fresh = Fresh(kTypeArrowFmt, 4);
    // The last error is reset first, so that the refusal read below is from this call.
    m_project->SetLastError(kResultOk, true);
    fresh->SetName(XVariant::InitObject(bare.Get()));
    EXPECT_EQ(m_project->GetLastError(), kErrRefused);
    // The end without an arrow is the default record.
    auto none = MakeStyle<CLineStyle>(kPropLineStyle, CLineStyle::kMaskEndArrow);
    // The sizes of 0.5 do not matter without an arrow: the style is reduced to the default, and
    // the lookup returns the default record with id 0 instead of creating one.
    none->endArrow = {CArrowFormat::kArrowNone, 0.5, 0.5, 0.5};
    auto* plain = Intern<CArrowFmt>(none.Get(), kTypeArrowFmt);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetId(), 0);
}

TEST_F(FormatRecordTest, SpacingRoundTrip)
{
    auto spacing = MakeStyle<CSpacingStyle>(kPropBranchSpacing, CSpacingStyle::kAllFieldsMask);
    spacing->topSpacing = 0.1;
    spacing->bottomSpacing = 0.2;
    spacing->horizSpacing = 0.3;
    spacing->vertSpacing = 0.4;
    spacing->grpDistance = 9;
    auto* record = Intern<CSpacingFmt>(spacing.Get(), kTypeSpacingFmt);
    ASSERT_NE(record, nullptr);
    // Values within the tolerance are the same spacing.
    spacing->topSpacing = 0.1 + 5e-10;
    EXPECT_EQ(Intern<CSpacingFmt>(spacing.Get(), kTypeSpacingFmt), record);
    CPropertyLog log;
    record->WriteProperties(log);
    XPtr<CDataUnknown> read = Fresh(kTypeSpacingFmt, 2);
    log.ReplayInto(*read);
    // The style still has the shifted top spacing here, so the replayed 0.1 is compared within the
    // tolerance too.
    EXPECT_TRUE(dynamic_cast<CSpacingFmt&>(*read).IsEqualTo(spacing.Get()));
    auto back = MakeStyle<CSpacingStyle>(kPropBranchSpacing, CSpacingStyle::kAllFieldsMask);
    XVariant target = XVariant::InitObject(back.Get());
    ASSERT_TRUE(record->GetName(target));
    EXPECT_DOUBLE_EQ(back->vertSpacing, 0.4);
    // The full mask on the way back shows that the record can fill all the fields of the style.
    EXPECT_EQ(back->GetMask(), CSpacingStyle::kAllFieldsMask);
}

TEST_F(FormatRecordTest, DefaultRecordsOfANewProject)
{
    // The bare test project has no data source; its own attach did not fail.
    EXPECT_NE(m_project->GetLastError(), kErrOwnAttach);
    for (int32_t type :
         {kTypeSubChartFmt, kTypePictureUrl, kTypeAmountFmt, kTypeMoneyFmt, kTypeArrowFmt}) {
        // The records with id 0 are the defaults, present before a style has been interned.
        EXPECT_NE(m_project->FindCachedRecord(type, 0), nullptr) << type;
    }
    // Without regional settings: the fallbacks, and Letter paper.
    auto* amount = dynamic_cast<CAmountFmt*>(m_project->FindCachedRecord(kTypeAmountFmt, 0));
    ASSERT_NE(amount, nullptr);
    EXPECT_EQ(amount->grouping, 3);
    EXPECT_EQ(amount->thousandSep[0], u',');
    EXPECT_EQ(amount->negativeOrder, 2);
    auto* money = dynamic_cast<CMoneyFmt*>(m_project->FindCachedRecord(kTypeMoneyFmt, 0));
    ASSERT_NE(money, nullptr);
    EXPECT_EQ(money->currency[0], u'$');
    EXPECT_EQ(money->leadingZero, -1);
    EXPECT_EQ(money->numDigits, 2);
    auto* page = dynamic_cast<CSubChartFmt*>(m_project->FindCachedRecord(kTypeSubChartFmt, 0));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->paperCode, CSubChartStyle::kPaperLetter);
    // The first paper value is the long side of a Letter sheet, 11 inches.
    EXPECT_DOUBLE_EQ(page->paper.first, 11.0);

    // A value equal to a default record is that record; the next new one is 1.
    auto back = MakeStyle<CAmountStyle>(kPropAmountFormat, CAmountStyle::kAllFieldsMask);
    XVariant target = XVariant::InitObject(back.Get());
    // Reads the default record into a style, so that interning this style must lead back to the
    // default itself.
    ASSERT_TRUE(amount->GetName(target));
    EXPECT_EQ(Intern<CAmountFmt>(back.Get(), kTypeAmountFmt), amount);
    back->numDigits = 4;
    EXPECT_EQ(Intern<CAmountFmt>(back.Get(), kTypeAmountFmt)->GetId(), 1);
}

TEST_F(FormatRecordTest, DefaultPageSetupFollowsTheRegion)
{
    // Measure 0 selects metric paper. The thousands separator and the currency symbol are longer
    // than their fields on purpose of the check below, which looks at where they are cut.
    XPtr<CFakeLocale> metric(
        new CFakeLocale({{kLocaleIMeasure, QStringLiteral("0")},
                         {kLocaleSGrouping, QStringLiteral("3;0")},
                         {kLocaleSThousand, QStringLiteral("\u00A0\u00A0\u00A0\u00A0")},
                         {kLocaleILZero, QStringLiteral("1")},
                         {kLocaleSCurrency, QStringLiteral("ABCDEFG")}}));
    XPtr<CDataCached> page(CSubChartFmt0::CreateDefault(m_project.Get(), metric.Get()));
    auto& fmt = dynamic_cast<CSubChartFmt&>(*page);
    EXPECT_EQ(fmt.flags, 0x233);
    EXPECT_EQ(fmt.orientation, CSubChartStyle::kOrientationLandscape);
    EXPECT_EQ(fmt.paperCode, CSubChartStyle::kPaperA4);
    // A4 in inches, long side first: 297 mm / 25.4 = 11.69 and 210 mm / 25.4 = 8.27.
    EXPECT_DOUBLE_EQ(fmt.paper.first, 11.692913385826772);
    EXPECT_DOUBLE_EQ(fmt.paper.second, 8.267716535433072);
    EXPECT_DOUBLE_EQ(fmt.margins.left, 0.25);
    EXPECT_EQ(std::vector<int16_t>(fmt.values, fmt.values + 4),
              (std::vector<int16_t>{1, 1, 100, 100}));

    XPtr<CDataCached> amount(CAmountFmt0::CreateDefault(m_project.Get(), metric.Get()));
    auto& a = dynamic_cast<CAmountFmt&>(*amount);
    // The grouping text 3;0 gives the number 3, and a leading zero setting of 1 becomes -1, the
    // value that the styles use.
    EXPECT_EQ(a.grouping, 3);
    EXPECT_EQ(a.leadingZero, -1);
    // Four characters came in and three are kept, because the fourth slot belongs to the
    // terminator.
    EXPECT_EQ(a.thousandSep[3], u'\0');
    XPtr<CDataCached> money(CMoneyFmt0::CreateDefault(m_project.Get(), metric.Get()));
    // The symbol is cut from seven characters to five. Reading it with fromUtf16 and no length
    // relies on a terminator within the field.
    EXPECT_EQ(QString::fromUtf16(dynamic_cast<CMoneyFmt&>(*money).currency),
              QStringLiteral("ABCDE"));
}

TEST_F(FormatRecordTest, PageSetupComparesTheCustomSizeOnlyForCustomPaper)
{
    auto page = MakeStyle<CSubChartStyle>(kPropSubChartStyle, CSubChartStyle::kAllFieldsMask);
    page->options = CSubChartStyle::kOptionCenterHorizontally | CSubChartStyle::kPageDownThenOver;
    page->paperSize = CSubChartStyle::kPaperA4;
    // The size is set although the paper is A4. Changing it from 3 by 4 to 5 by 6 must find the
    // same record, while the change of an option below must give another one.
    page->paperExtent = {3, 4};
    page->orientation = CSubChartStyle::kOrientationPortrait;
    page->scale1 = 80;
    auto* record = Intern<CSubChartFmt>(page.Get(), kTypeSubChartFmt);
    ASSERT_NE(record, nullptr);
    page->paperExtent = {5, 6};
    EXPECT_EQ(Intern<CSubChartFmt>(page.Get(), kTypeSubChartFmt), record);
    page->options &= ~CSubChartStyle::kOptionCenterHorizontally;
    EXPECT_NE(Intern<CSubChartFmt>(page.Get(), kTypeSubChartFmt), record);

    CPropertyLog log;
    record->WriteProperties(log);
    // The custom size is not written for A4 paper, just as it is not compared.
    EXPECT_EQ(log.Find(CSubChartFmt::kIdCustomSize), nullptr);
    XPtr<CDataUnknown> read = Fresh(kTypeSubChartFmt, 12);
    log.ReplayInto(*read);
    // The option was cleared above to force a second record. It must be back before the
    // comparison, since the first record was made with it.
    page->options |= CSubChartStyle::kOptionCenterHorizontally;
    EXPECT_TRUE(dynamic_cast<CSubChartFmt&>(*read).IsEqualTo(page.Get()));
    auto back = MakeStyle<CSubChartStyle>(kPropSubChartStyle, CSubChartStyle::kAllFieldsMask);
    XVariant target = XVariant::InitObject(back.Get());
    ASSERT_TRUE(record->GetName(target));
    EXPECT_EQ(back->scale1, 80);
    EXPECT_TRUE(back->CenterHorizontally());
    EXPECT_EQ(back->GetMarkedMask(), CSubChartFmt::kRecordBits);
}

// Styles whose values a record keeps only in a normalised form still find the record made from
// them, through the cache's hash and the record's comparison alike.
TEST_F(FormatRecordTest, NormalisedStylesFindTheirRecordAgain)
{
    // The property is held by its base class, so that styles of different classes fit into one
    // table, and by XPtr, so that they stay alive during the loop.
    struct Case {
        const char* name;
        XPtr<XProperty> property;
        int32_t type;
    };
    auto amount = Amount(5, 0);
    // Puts a character behind the one-character separator. It is not part of the text, so it must
    // not reach the hash or the comparison.
    amount->thousandSep[3] = u'x';
    auto shadow = MakeStyle<CShadowStyle>(kPropTextShadow, CShadowStyle::kAllFieldsMask);
    shadow->style = CShadowStyle::kShadowCont;
    shadow->hiliteColor = 0x123456;
    shadow->offsetX = 0.1;
    auto wrapped = Text(QStringLiteral("Verdana"), 9);
    wrapped->wordWrap = 2;
    auto box = MakeStyle<CBoxStyle>(kPropBoxStyle, CBoxStyle::kAllFieldsMask);
    // Neither value is a plain one: the shape is 0x100 and the pixel switch is 2 instead of 0 or
    // 1, so hash and comparison must reduce them in the same way.
    box->shape = 0x100;
    box->pixelFrame = 2;
    auto image = Image(CPictureFmt::kSizeMode0);
    image->imageSwitch1 = 2;
    auto page = MakeStyle<CSubChartStyle>(kPropSubChartStyle, CSubChartStyle::kAllFieldsMask);
    page->subChartPair = {1, 2};
    // With custom paper the extent counts, unlike in the A4 case of the page setup test.
    page->paperSize = CSubChartStyle::kPaperCustom;
    page->paperExtent = {7, 9};
    // The extra bit 0x200 on the dashed pen has to be dropped on the lookup too.
    auto capped = Line(kPenDashed | 0x200, 0x1, 0.01);
    const Case cases[] = {
        {"amount", amount, kTypeAmountFmt}, {"shadow", shadow, kTypeShadow},
        {"text", wrapped, kTypeTextFmt},    {"face", wrapped, kTypeLogFont},
        {"box", box, kTypeBoxFmt},          {"placement", image, kTypePictureFmt},
        {"page", page, kTypeSubChartFmt},   {"line", capped, kTypeLineFmt},
    };
    for (const Case& c : cases) {
        CDataCached* record = m_project->InternValue(c.property.Get(), c.type);
        ASSERT_NE(record, nullptr) << c.name;
        // Checks the comparison on its own. The second InternValue below goes through the hash as
        // well, so a mismatch between the two shows up as a second record.
        EXPECT_TRUE(record->IsEqualTo(c.property.Get())) << c.name;
        EXPECT_EQ(m_project->InternValue(c.property.Get(), c.type), record) << c.name;
    }
}

namespace {

// A project whose application services answer the regional settings.
class CHostedProject final : public CDataFactory {
public:
    // Takes the host as a plain pointer and does not own it, so the host must outlive the project.
    // It may be null. The format id is what the project reports as the version of the file being
    // loaded.
    explicit CHostedProject(XIFHolder* host, int32_t formatId = 0)
        : CDataFactory(nullptr), m_host(host), m_formatId(formatId)
    {
    }
    // Called in this destructor because the overrides below still answer here; once the base
    // destructor runs, virtual calls no longer reach this class.
    ~CHostedProject() override { CDataCacher::unComplete(); }
    int32_t GetTypeCode() override { return kTypeProject; }
    bool HasName() override { return false; }
    void GetDisplayName(QString& out) override { out.clear(); }
    void AcceptAction(XAction&) override {}
    XIFHolder* GetHostInterfaceHolder() override { return m_host; }
    int32_t GetLoadFormatId() const override { return m_formatId; }

private:
    XIFHolder* m_host;
    int32_t m_formatId;
};

}  // namespace

TEST_F(FormatRecordTest, DefaultRecordsTakeTheRegionalSettings)
{
    XPtr<CFakeLocale> metric(new CFakeLocale({{kLocaleIMeasure, QStringLiteral("0")},
                                              {kLocaleSDecimal, QStringLiteral(",")},
                                              {kLocaleICurrDigits, QStringLiteral("3")}}));
    // The locale is declared before the project and is therefore destroyed after it, which the
    // project's plain pointer needs.
    XPtr<CHostedProject> project(new CHostedProject(metric.Get()));
    // Attaching comes before the lookups, which expect the default records to be in the cache.
    project->Attach();
    auto* page = dynamic_cast<CSubChartFmt0*>(project->FindCachedRecord(kTypeSubChartFmt, 0));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->paperCode, CSubChartStyle::kPaperA4);
    auto* amount = dynamic_cast<CAmountFmt0*>(project->FindCachedRecord(kTypeAmountFmt, 0));
    ASSERT_NE(amount, nullptr);
    EXPECT_EQ(amount->decimalSep[0], u',');
    auto* money = dynamic_cast<CMoneyFmt0*>(project->FindCachedRecord(kTypeMoneyFmt, 0));
    ASSERT_NE(money, nullptr);
    EXPECT_EQ(money->numDigits, 3);
    // Index 0 of the defaults is the page setup. The cast brings both pointers to the same base
    // type for the comparison.
    EXPECT_EQ(project->DefaultRecord(0).Get(), static_cast<CDataCached*>(page));
}

// Stored properties come from files: any id, any value and any count that fits the reader's
// buffer leave a record that can still be written, compared and given back.
TEST_F(FormatRecordTest, DamagedStoredPropertiesAreHarmless)
{
    uint8_t buffer[96];
    // With every byte 0xFF an integer reads as -1 and a double as NaN, values that ordinary range
    // checks are easily written without.
    std::memset(buffer, 0xFF, 64);
    std::memset(buffer + 64, 0, 32);  // texts without a count end within the buffer
    auto line = Line(kPenSolid, 0, 0.1);
    auto box = MakeStyle<CBoxStyle>(kPropBoxStyle, CBoxStyle::kAllFieldsMask);
    for (int32_t type : CDataCacher::kCachedTypes) {
        if (type == kTypeBoxLayout || type == kTypeL6Root) {
            continue;
        }
        // Each combination of type, id and count gets a fresh record, so 256 ids and 5 counts make
        // 1280 records for one type, and one bad value cannot hide the effect of another.
        for (int32_t id = 0; id <= 0xFF; ++id) {
            for (int32_t count : {-1, 0, 1, 2, 4}) {
                XPtr<CDataUnknown> read = Fresh(type, 1000 + id);
                ASSERT_TRUE(read) << type;
                read->SetPropertyById(id, buffer, count);
                // The same property once more without a value, so the record must test the pointer
                // before it reads, whatever the count says.
                read->SetPropertyById(id, nullptr, count);
                CPropertyLog log;
                // From here on the results are ignored: the test passes when writing, comparing
                // and giving back all return.
                read->AcceptAction(log);
                auto& record = dynamic_cast<CDataCached&>(*read);
                record.IsEqualTo(line.Get());
                record.IsEqualTo(box.Get());
                XVariant target = XVariant::InitObject(box.Get());
                record.GetName(target);
            }
        }
    }
}

TEST_F(FormatRecordTest, PageSetupsOfOlderFilesStartAtFullScale)
{
    struct Case {
        int32_t formatId;
        bool loading;
        // The scale is 100 when the project is loading a file of format 12 or lower, and 0
        // otherwise. Formats 12 and 13 mark the border, format 9 outside of loading stays at 0,
        // and format id 0 does not count as an old file.
        int16_t scale;
    } const cases[] = {{9, true, 100}, {12, true, 100}, {13, true, 0},
                       {29, true, 0},  {9, false, 0},   {0, true, 0}};
    for (const Case& c : cases) {
        XPtr<CHostedProject> project(new CHostedProject(nullptr, c.formatId));
        XPtr<CDataUnknown> page;
        if (c.loading) {
            // The scope must still be open while the record is created, because the starting scale
            // is chosen at that moment. It ends with this block, so the check below runs outside
            // of loading.
            CDataFactory::CQuietScope loading(*project);
            project->CreateObjectOfType(kTypeSubChartFmt, 4, &page);
        } else {
            project->CreateObjectOfType(kTypeSubChartFmt, 4, &page);
        }
        ASSERT_TRUE(page);
        EXPECT_EQ(dynamic_cast<CSubChartFmt&>(*page).values[3], c.scale) << c.formatId;
    }
}
