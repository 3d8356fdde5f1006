/*
 * Turns chart-wide settings (tree spacing, number and money formats, page setup, title) into value
 * records and writes each as an XML element. The constructors copy or derive the values,
 * SameValues decides whether two records count as one, and the hashes take in only fields that are
 * compared exactly, so records equal within a tolerance still hash alike. Write leaves out some
 * attributes whose absence has a meaning of its own. The chart record names its title, box, print
 * and space records by id, so those ids must be known before it is constructed.
 */
#include <QtEndian>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "core/XVariant.h"
#include "definitions/XChFieldDef.h"
#include "entities/XChSubChart.h"
#include "entities/XChSubTitle.h"
#include "platform/text/CodePages.h"
#include "storage/xml/XmlValues.h"
#include "storage/xml/infos/CXmlWriteContext.h"
#include "storage/xml/infos/ChCqvAmountInfo.h"
#include "storage/xml/infos/ChCqvChartInfo.h"
#include "storage/xml/infos/ChCqvPrintInfo.h"
#include "storage/xml/infos/ChCqvSpaceInfo.h"
#include "storage/xml/infos/InfoWords.h"
#include "styles/CAmountStyle.h"
#include "styles/CMoneyStyle.h"
#include "styles/CSpacingStyle.h"
#include "styles/CSubChartStyle.h"
#include "styles/EXProperty.h"
#include "styles/ObjectProperty.h"
#include "styles/XPropT.h"

namespace QV4_WRITE {

namespace {

using ywx::CSubChartStyle;

// The title is the first sub-title of a chart.
constexpr int32_t kTitleId = 0;
// A printer settings block as the system lays it out: orientation and paper size are its only
// values that a chart keeps.
constexpr size_t kDevModeSize = 220;
// Both values are 16 bits wide, so they fill bytes 76 to 77 and 78 to 79 of the block.
constexpr size_t kOrientationOffset = 76;
constexpr size_t kPaperOffset = 78;
// Margins closer than this are the same margins.
constexpr double kMarginTolerance = 1e-6;

constexpr int kSeparatorChars = 3;
constexpr int kCurrencyChars = 6;
constexpr int32_t kBaseTypeMoney = 3;

// The text of a terminated character buffer, cut to limit characters.
template <size_t N>
QString BufferText(const char16_t (&buffer)[N], int limit)
{
    // Stops at the terminator, the buffer's end or the limit, whichever comes first, so a full
    // buffer without a terminator is not read past its end. With limit 6, "USD" gives 3 characters
    // and "ABCDEFGH" gives "ABCDEF".
    qsizetype length = 0;
    while (length < static_cast<qsizetype>(N) && length < limit && buffer[length] != u'\0') {
        ++length;
    }
    // The constructor copies the characters, so the text does not depend on how long the style
    // lives.
    return QString(reinterpret_cast<const QChar*>(buffer), length);
}

bool SameMargin(double a, double b)
{
    // The difference is absolute: 0.5 and 0.5000005 are the same margin, 0.5 and 0.500002 are not.
    // A NaN margin matches nothing, not even itself.
    return std::fabs(a - b) <= kMarginTolerance;
}

}  // namespace

ChCqvSpaceInfo::ChCqvSpaceInfo(const ywx::CSpacingStyle& style, double minWidth, double minHeight)
    : boxMinWidth(minWidth),
      boxMinHeight(minHeight),
      topSpacing(style.topSpacing),
      bottomSpacing(style.bottomSpacing),
      horizSpacing(style.horizSpacing),
      vertSpacing(style.vertSpacing),
      grpDistance(style.grpDistance)
{
}

bool ChCqvSpaceInfo::SameValues(const ChCqvSpaceInfo& other) const
{
    return NearlyEqual(boxMinWidth, other.boxMinWidth) &&
           NearlyEqual(boxMinHeight, other.boxMinHeight) &&
           NearlyEqual(topSpacing, other.topSpacing) &&
           NearlyEqual(bottomSpacing, other.bottomSpacing) &&
           NearlyEqual(horizSpacing, other.horizSpacing) &&
           NearlyEqual(vertSpacing, other.vertSpacing) &&
           NearlyEqual(grpDistance, other.grpDistance);
}

bool ChCqvSpaceInfo::IsSameAs(const ChCqv& other) const
{
    return SameKindValues(*this, other);
}

bool ChCqvSpaceInfo::Write(QV4::CXmlWriteContext& writer, Element parent, QStringView indent)
{
    const Element element = BeginElement(writer, "spaceInfo", parent, indent);
    writer.SetRealAttribute(element, "boxMinWidth", boxMinWidth);
    writer.SetRealAttribute(element, "boxMinHeight", boxMinHeight);
    writer.SetRealAttribute(element, "topSpacing", topSpacing);
    writer.SetRealAttribute(element, "bottomSpacing", bottomSpacing);
    writer.SetRealAttribute(element, "horizSpacing", horizSpacing);
    writer.SetRealAttribute(element, "vertSpacing", vertSpacing);
    writer.SetRealAttribute(element, "grpDistance", grpDistance);
    return true;
}

template <class Style>
void ChCqvAmountInfo::TakeNumberFields(const Style& style)
{
    // The digits count as given whatever their number, so 0 decimals is also marked in format and
    // written.
    digits = style.numDigits;
    format |= kDigits;
    decimalSeparator = BufferText(style.decimalSep, kSeparatorChars);
    thousandSeparator = BufferText(style.thousandSep, kSeparatorChars);
    // One separator is enough to set the bit. Write then stores both, so an empty one is kept as
    // empty beside the other.
    if (!decimalSeparator.isEmpty() || !thousandSeparator.isEmpty()) {
        format |= kSeparators;
    }
    // A set flag is written as given and shown, a clear one not at all, so that the reader
    // takes back what was shown.
    if (style.leadingZero != 0) {
        format |= kLeadingZeroGiven | kLeadingZeroShown;
    }
}

ChCqvAmountInfo::ChCqvAmountInfo(const ywx::CMoneyStyle& money)
{
    // Has to come before TakeNumberFields, which only adds bits to format; assigned afterwards, it
    // would wipe them out.
    format = kMoney;
    TakeNumberFields(money);
    currency = BufferText(money.currency, kCurrencyChars);
    // Only the order for positive amounts is looked at; any order other than kSymbolBefore counts
    // as the symbol not coming before.
    currencyBefore = money.positiveOrder == ywx::CMoneyStyle::kSymbolBefore;
}

ChCqvAmountInfo::ChCqvAmountInfo(const ywx::CAmountStyle& amount)
{
    TakeNumberFields(amount);
}

ChCqvAmountInfo::ChCqvAmountInfo(ywx::XChFieldDef* fieldDef)
{
    if (fieldDef == nullptr) {
        // Without a field definition the record keeps its default values.
        return;
    }
    // The base type decides which property holds the format. The constructor for that style then
    // builds a temporary that is assigned over this whole record, so anything set here beforehand
    // would be lost.
    if (fieldDef->GetBaseType() == kBaseTypeMoney) {
        ywx::XPropAuto<ywx::CPropT<ywx::CMoneyStyle, ywx::kPropMoneyFormat>> money(
            ywx::CMoneyStyle::kAllFieldsMask);
        ywx::GetObjectProperty(fieldDef, &money);
        *this = ChCqvAmountInfo(static_cast<const ywx::CMoneyStyle&>(money));
        return;
    }
    ywx::XPropAuto<ywx::CPropT<ywx::CAmountStyle, ywx::kPropAmountFormat>> amount(
        ywx::CAmountStyle::kAllFieldsMask);
    ywx::GetObjectProperty(fieldDef, &amount);
    *this = ChCqvAmountInfo(static_cast<const ywx::CAmountStyle&>(amount));
}

bool ChCqvAmountInfo::SameValues(const ChCqvAmountInfo& other) const
{
    return format == other.format && digits == other.digits &&
           currencyBefore == other.currencyBefore && decimalSeparator == other.decimalSeparator &&
           thousandSeparator == other.thousandSeparator && currency == other.currency;
}

bool ChCqvAmountInfo::IsSameAs(const ChCqv& other) const
{
    return SameKindValues(*this, other);
}

size_t ChCqvAmountInfo::ExactHash() const
{
    // All six fields are compared exactly in SameValues, so all six can go into the hash. A field
    // added to one should be added to the other, unless it is compared with a tolerance.
    size_t seed = 0;
    HashInt(seed, format);
    HashInt(seed, digits);
    HashInt(seed, currencyBefore);
    HashText(seed, decimalSeparator);
    HashText(seed, thousandSeparator);
    HashText(seed, currency);
    return seed;
}

bool ChCqvAmountInfo::Write(QV4::CXmlWriteContext& writer, Element parent, QStringView indent)
{
    const Element element = BeginElement(writer, "amountInfo", parent, indent);
    std::array<char, 16> text{};
    // Hexadecimal without a prefix: 26 is written as "1A". A 32-bit value needs at most 8 digits,
    // so the 16 characters hold it with its terminator and n is the full length of the text.
    const int n = std::snprintf(text.data(), text.size(), "%X", format);
    writer.Document().SetAttributeAscii(element, "format",
                                        std::string_view(text.data(), static_cast<size_t>(n)));
    // The bits just written also decide which attributes follow, so the format value and the
    // attributes cannot disagree.
    if ((format & kDigits) != 0) {
        writer.SetIntAttribute(element, "iDigits", digits);
    }
    if ((format & kSeparators) != 0) {
        writer.SetAttribute(element, "sDecimal", decimalSeparator);
        writer.SetAttribute(element, "sThousand", thousandSeparator);
    }
    if (IsCurrency()) {
        writer.SetAttribute(element, "sCurrency", currency);
        writer.SetBoolAttribute(element, "cyBefore", currencyBefore);
    }
    return true;
}

ChCqvPrintInfo::ChCqvPrintInfo(const ywx::CSubChartStyle& style)
    : marginLeft(style.margins.left),
      marginTop(style.margins.top),
      marginRight(style.margins.right),
      marginBottom(style.margins.bottom),
      centerHorizontally((style.options & CSubChartStyle::kOptionCenterHorizontally) != 0),
      centerVertically((style.options & CSubChartStyle::kOptionCenterVertically) != 0),
      downThenOver((style.options & CSubChartStyle::kPageDownThenOver) != 0),
      pageOverlap(style.pageOverlap),
      pagesAcross(style.pageAcross),
      pagesDown(style.pageDown),
      orientation(style.orientation),
      paperSize(style.paperSize)
{
}

bool ChCqvPrintInfo::SameValues(const ChCqvPrintInfo& other) const
{
    // Flags, counts and codes must match exactly; only the overlap and the margins have a
    // tolerance.
    return centerHorizontally == other.centerHorizontally &&
           centerVertically == other.centerVertically && downThenOver == other.downThenOver &&
           pagesAcross == other.pagesAcross && pagesDown == other.pagesDown &&
           orientation == other.orientation && paperSize == other.paperSize &&
           NearlyEqual(pageOverlap, other.pageOverlap) &&
           SameMargin(marginLeft, other.marginLeft) && SameMargin(marginTop, other.marginTop) &&
           SameMargin(marginRight, other.marginRight) &&
           SameMargin(marginBottom, other.marginBottom);
}

bool ChCqvPrintInfo::IsSameAs(const ChCqv& other) const
{
    return SameKindValues(*this, other);
}

size_t ChCqvPrintInfo::ExactHash() const
{
    // Margins and overlap stay out on purpose: left margins of 1.0 and 1.0000005 are the same to
    // SameValues but would hash differently, and a lookup would then keep two records for one page
    // setup.
    size_t seed = 0;
    HashInt(seed, centerHorizontally);
    HashInt(seed, centerVertically);
    HashInt(seed, downThenOver);
    HashInt(seed, pagesAcross);
    HashInt(seed, pagesDown);
    HashInt(seed, orientation);
    HashInt(seed, paperSize);
    return seed;
}

bool ChCqvPrintInfo::Write(QV4::CXmlWriteContext& writer, Element parent, QStringView indent)
{
    const Element element = BeginElement(writer, "printInfo", parent, indent);
    // Starts as 220 zero bytes. Only the two values below are filled in, so the other 216 bytes
    // stay zero.
    QByteArray devMode(static_cast<qsizetype>(kDevModeSize), '\0');
    // Each value is cut to 16 bits and stored low byte first whatever the host's byte order: an
    // orientation of 2 becomes the bytes 02 00 at offsets 76 and 77.
    qToLittleEndian<uint16_t>(static_cast<uint16_t>(orientation),
                              devMode.data() + kOrientationOffset);
    qToLittleEndian<uint16_t>(static_cast<uint16_t>(paperSize), devMode.data() + kPaperOffset);
    const QByteArray encoded = QV4::CXmlWriteContext::EncodeA85(devMode);
    const Element block = writer.CreateElement("devmode");
    // The encoded text can contain characters such as < and &, which ordinary XML text would have
    // to escape; a CDATA section takes them as they are.
    const Element section = writer.CreateCDataSection();
    writer.AppendCData(section,
                       std::string_view(encoded.constData(), static_cast<size_t>(encoded.size())));
    writer.AppendDirect(block, section);
    writer.AppendDirect(element, block);
    const Element margins = writer.CreateElement("margins");
    writer.SetRealAttribute(margins, "left", marginLeft);
    writer.SetRealAttribute(margins, "top", marginTop);
    writer.SetRealAttribute(margins, "right", marginRight);
    writer.SetRealAttribute(margins, "bottom", marginBottom);
    writer.AppendDirect(element, margins);
    // Only the cleared flag is written, so a missing attribute has to mean centred. The same goes
    // for the vertical flag below.
    if (!centerHorizontally) {
        writer.SetBoolAttribute(element, "centerHorizontally", false);
    }
    if (!centerVertically) {
        writer.SetBoolAttribute(element, "centerVertically", false);
    }
    // Over, then down is what a reader assumes without the attribute.
    if (downThenOver) {
        // The attribute has the opposite sense of the field, so a set downThenOver is written as
        // false.
        writer.SetBoolAttribute(element, "printOverAndDown", false);
    }
    writer.SetRealAttribute(element, "pageOverlap", pageOverlap);
    // 0 and 1 both leave the attribute out, while 3 gives pageAcross="3". SameValues still tells 0
    // and 1 apart, so two records can differ here and yet be written alike.
    if (pagesAcross > 1) {
        writer.SetIntAttribute(element, "pageAcross", pagesAcross);
    }
    if (pagesDown > 1) {
        writer.SetIntAttribute(element, "pageDown", pagesDown);
    }
    return true;
}

ChCqvChartInfo::ChCqvChartInfo(ywx::XChSubChart* chart, const QString& title, const QString& box,
                               const QString& print, const QString& space, int32_t titleCharset)
    : titleRef(title), boxRef(box), printRef(print), spaceRef(space), charset(titleCharset)
{
    // A missing chart or title leaves titleBytes empty, but the ids and the charset set above are
    // kept, so the record can still be written.
    ywx::XPtr<ywx::XChSubTitle> subTitle;
    if (chart == nullptr || !chart->FindSubTitle(kTitleId, subTitle) || !subTitle) {
        return;
    }
    ywx::XVariant text;
    subTitle->GetPlainText(text, true);
    QString plain;
    text.ToCString(plain);
    if (!plain.isEmpty()) {
        // The text is turned into bytes here, once, in the code page of the title's charset. Write
        // does not store that charset in the element, so the bytes can be read back only by a
        // reader that learns it elsewhere.
        titleBytes = qvplatform::TextToBytes(plain, QVML::CodePageOfXmlCharset(charset));
    }
}

bool ChCqvChartInfo::SameValues(const ChCqvChartInfo& other) const
{
    // The charset counts although Write does not store it, because equal bytes can be different
    // texts: 0xE4 is "ä" in Windows-1252 and "д" in Windows-1251.
    return charset == other.charset && titleBytes == other.titleBytes &&
           titleRef == other.titleRef && boxRef == other.boxRef && printRef == other.printRef &&
           spaceRef == other.spaceRef;
}

bool ChCqvChartInfo::IsSameAs(const ChCqv& other) const
{
    return SameKindValues(*this, other);
}

size_t ChCqvChartInfo::ExactHash() const
{
    size_t seed = 0;
    HashCombine(seed, qHash(titleBytes));
    HashText(seed, titleRef);
    HashText(seed, boxRef);
    HashText(seed, printRef);
    HashText(seed, spaceRef);
    HashInt(seed, charset);
    return seed;
}

bool ChCqvChartInfo::Write(QV4::CXmlWriteContext& writer, Element parent, QStringView indent)
{
    const Element element = BeginElement(writer, "chartInfo", parent, indent);
    // An empty id means there is no such record, so its attribute is left out rather than written
    // as a reference to nothing.
    if (!boxRef.isEmpty()) {
        writer.SetAttribute(element, "boxInfoRef", boxRef);
    }
    if (!printRef.isEmpty()) {
        writer.SetAttribute(element, "printInfoRef", printRef);
    }
    if (!spaceRef.isEmpty()) {
        writer.SetAttribute(element, "spaceInfoRef", spaceRef);
    }
    // The title element is written even for a chart without a title; it then has no reference if
    // titleRef is empty too.
    const Element title = writer.CreateElement("title");
    writer.AppendDirect(element, title);
    if (!titleRef.isEmpty()) {
        writer.SetAttribute(title, "valueInfoRef", titleRef);
    }
    writer.SetA85Bytes(title, titleBytes);
    return true;
}

}  // namespace QV4_WRITE
