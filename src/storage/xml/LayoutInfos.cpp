/*
 * Fills amount, branch and spacing infos from their chart XML elements, with a mask that records
 * which fields were set. Each ReadInfo has two paths. Without an element it takes built-in values
 * or the defaults of the project or the lines table; with one it reads the attributes, sets mask
 * bits and finally merges the default info of its own table. That default's values are taken as
 * they stand at that moment, so it has to be read before the infos that lean on it. Branch infos
 * also hold references to line infos, which they look up while being read.
 */
#include <QString>
#include <algorithm>

#include "core/CProject.h"
#include "core/XStyleDefaultsSource.h"
#include "storage/xml/CAmt.h"
#include "storage/xml/CBrn.h"
#include "storage/xml/CLin.h"
#include "storage/xml/CSpc.h"
#include "storage/xml/CXmlReadContext.h"
#include "storage/xml/InfoAccess.h"

namespace QV4 {

namespace {

using ywx::CAmountStyle;
using ywx::CMoneyStyle;

// Bits of an amount info's "@format".
enum : uint32_t {
    kFormatMoney = 0x01,
    kFormatSeparators = 0x02,
    kFormatLeadingZero = 0x04,
    kFormatLeadingZeroShown = 0x08,
    kFormatDigits = 0x10,
};
constexpr int32_t kMoneyDigitsPreset = 2;
constexpr int32_t kAmountDigitsPreset = 3;
constexpr int kSeparatorChars = 3;
constexpr int kCurrencyChars = 6;
// Where the currency symbol stands: before the number, or after it.
constexpr int16_t kNegativeBefore = 2;
constexpr int16_t kNegativeAfter = 5;

// Spacings for a chart without a spacing element: about 0.153 for the outer ones and 0.097 for the
// vertical one.
constexpr double kDefaultOuterSpacing = 11.0 / 72;
constexpr double kDefaultVertSpacing = 7.0 / 72;
constexpr int32_t kDefaultAssistantStyle = ywx::CBranchLayout::kBranchOneColumnAssistants;

// Copies at most limit characters into the terminated buffer of size limit + 1.
template <size_t N>
void CopyChars(char16_t (&to)[N], const QString& text, int limit)
{
    // The smallest of the three bounds wins, so neither a long text nor a limit larger than the
    // buffer can write past the end. With a limit of 3, "abcd" is stored as "abc".
    const int count =
        std::min<int>({limit, static_cast<int>(N) - 1, static_cast<int>(text.size())});
    // Clearing the whole buffer removes any earlier, longer text and supplies the terminator,
    // since count never exceeds N - 1.
    std::fill(std::begin(to), std::end(to), u'\0');
    for (int i = 0; i < count; ++i) {
        to[i] = text[i].unicode();
    }
}

// The values an amount info reads the same way into the money and the number styles.
template <class Style>
void ReadNumberFields(QVML::CXmlReadContext& context, CXml::Node node, uint32_t format,
                      int32_t digitsPreset, Style& style)
{
    // The format bit decides whether digits count as set; the attribute only supplies the number.
    // Format 0x10 without "@iDigits" starts from the amount preset of 3, format 0x11 from the
    // money preset of 2.
    if (format & kFormatDigits) {
        int32_t digits = digitsPreset;
        context.ReadInt(node, "@iDigits", digits);
        style.numDigits = static_cast<int16_t>(digits);
        style.mask |= Style::kMaskNumDigits;
    }
    // Without this bit both separator attributes are ignored, even when the element has them. With
    // it, each separator is marked only if its own attribute is there.
    if (format & kFormatSeparators) {
        QString text;
        if (context.ReadAttr(node, "@sDecimal", text)) {
            CopyChars(style.decimalSep, text, kSeparatorChars);
            style.mask |= Style::kMaskDecimalSep;
        }
        if (context.ReadAttr(node, "@sThousand", text)) {
            CopyChars(style.thousandSep, text, kSeparatorChars);
            style.mask |= Style::kMaskThousandSep;
        }
    }
    // Two bits work together: 0x04 says the setting is given, 0x08 what it is. So 0x0C shows the
    // leading zero, 0x04 alone stores 0, and 0x08 alone changes nothing.
    if (format & kFormatLeadingZero) {
        style.leadingZero = (format & kFormatLeadingZeroShown) ? Style::kLeadingZeroShown : 0;
        style.mask |= Style::kMaskLeadingZero;
    }
}

// The project's default of a table written into the property; no field when it has none.
void FillFromProject(QVML::CXmlReadContext& context, ywx::XStyleDefaultsSource::EValueTable table,
                     ywx::XProperty& property)
{
    // The cast gives null both for no project and for a project that offers no default tables.
    // Callers set the full mask beforehand, so it has to be cleared on failure, or fields nobody
    // filled would pass as set.
    auto* source = dynamic_cast<ywx::XStyleDefaultsSource*>(context.Project());
    if (!source || !source->FillFromDefaultTable(table, &property)) {
        property.SetMask(0);
    }
}

}  // namespace

CAmt::CAmt(Node node) : CXml(node), moneyStyle(new MoneyProp()), amountStyle(new AmountProp()) {}

void CAmt::ReadInfo(QVML::CXmlReadContext& context)
{
    money = false;
    // With no element there is no format to choose by, so both styles are filled from the project
    // and money stays false.
    if (!HasElement()) {
        amountStyle->mask = CAmountStyle::kAllFieldsMask;
        FillFromProject(context, ywx::XStyleDefaultsSource::kTableAmountFormat, *amountStyle);
        moneyStyle->mask = CMoneyStyle::kAllFieldsMask;
        FillFromProject(context, ywx::XStyleDefaultsSource::kTableMoneyFormat, *moneyStyle);
        return;
    }
    const Node node = GetNode();
    uint32_t format = 0;
    context.ReadHex(node, "@format", format);
    money = (format & kFormatMoney) != 0;
    CAmt* fallback = QVML::LookupInfo<CAmt>(context.Table(QVML::kTableAmounts), {}, true);
    // An empty id asks for the table's default, which may be the very info being read; it must not
    // be merged into itself.
    if (fallback == this) {
        fallback = nullptr;
    }
    // Only the style the money bit selects is read and merged; the other one is left alone.
    if (!money) {
        ReadNumberFields(context, node, format, kAmountDigitsPreset, *amountStyle);
        if (fallback) {
            amountStyle->Merge(fallback->amountStyle.Get(), 0);
        }
        return;
    }
    ReadNumberFields(context, node, format, kMoneyDigitsPreset, *moneyStyle);
    QString text;
    if (context.ReadAttr(node, "@cyBefore", text)) {
        if (text == u"true") {
            moneyStyle->negativeOrder = kNegativeBefore;
            moneyStyle->positiveOrder = CMoneyStyle::kSymbolBefore;
        } else if (text == u"false") {
            moneyStyle->negativeOrder = kNegativeAfter;
            moneyStyle->positiveOrder = CMoneyStyle::kSymbolAfter;
        }
        moneyStyle->mask |= CMoneyStyle::kMaskNegativeOrder | CMoneyStyle::kMaskPositiveOrder;
    }
    if (context.ReadAttr(node, "@sCurrency", text)) {
        CopyChars(moneyStyle->currency, text, kCurrencyChars);
        moneyStyle->mask |= CMoneyStyle::kMaskCurrency;
    }
    if (fallback) {
        moneyStyle->Merge(fallback->moneyStyle.Get(), 0);
    }
}

void CBrn::ReadInfo(QVML::CXmlReadContext& context)
{
    const QVML::CInfoHolder& lines = context.Table(QVML::kTableLines);
    CBrn* fallback = QVML::LookupInfo<CBrn>(context.Table(QVML::kTableBranches), {}, true);
    // An info without an element takes no values from another branch info; its connectors then
    // come from the default line below.
    if (fallback == this || !HasElement()) {
        fallback = nullptr;
    }
    if (fallback) {
        inConnector = fallback->inConnector;
        outConnector = fallback->outConnector;
        pipeConnector = fallback->pipeConnector;
    } else {
        // All three connectors share ownership of the same line info, so a change made through one
        // shows in the others. The reference is null when the lines table has no default.
        const ywx::XPtr<CLin> line(QVML::LookupInfo<CLin>(lines, QString(), true));
        inConnector = line;
        outConnector = line;
        pipeConnector = line;
    }
    displacement = ywx::CPairD{};
    boxDisplacement = ywx::CPairD{};
    if (!HasElement()) {
        mask = kAllFieldsMask;
        assistantStyle = kDefaultAssistantStyle;
        style = kBranchTree;
        return;
    }
    const Node node = GetNode();
    mask = 0;
    QString text;
    if (context.ReadAttr(node, "@style", text)) {
        QString align;
        context.ReadAttr(node, "@align", align);
        style = ywx::BranchStyleFromXml(text, align);
        mask |= kMaskStyle;
    }
    // The offsets were zeroed above and the mask bit is set unconditionally, so an element without
    // a displacement counts as one with an explicit offset of 0, 0.
    context.ReadNumber(node, "qvml:displacement/@x", displacement.first);
    context.ReadNumber(node, "qvml:displacement/@y", displacement.second);
    mask |= kMaskDisplacement;
    context.ReadNumber(node, "qvml:boxDisplacement/@x", boxDisplacement.first);
    context.ReadNumber(node, "qvml:boxDisplacement/@y", boxDisplacement.second);
    // A missing attribute keeps the connector chosen above, from the default branch or line. An
    // attribute whose id is not found gives the default of the lines table instead, not the
    // default branch's connector.
    if (context.ReadAttr(node, "@inConnectorRef", text)) {
        inConnector = ywx::XPtr<CLin>(QVML::LookupInfo<CLin>(lines, text, true));
    }
    if (context.ReadAttr(node, "@outConnectorRef", text)) {
        outConnector = ywx::XPtr<CLin>(QVML::LookupInfo<CLin>(lines, text, true));
    }
    if (context.ReadAttr(node, "@pipeConnectorRef", text)) {
        pipeConnector = ywx::XPtr<CLin>(QVML::LookupInfo<CLin>(lines, text, true));
    }
    if (fallback) {
        Merge(fallback, 0);
    }
}

void CSpc::ReadInfo(QVML::CXmlReadContext& context)
{
    if (!HasElement()) {
        mask = kAllFieldsMask;
        topSpacing = kDefaultOuterSpacing;
        bottomSpacing = kDefaultOuterSpacing;
        horizSpacing = kDefaultOuterSpacing;
        vertSpacing = kDefaultVertSpacing;
        grpDistance = kDefaultOuterSpacing;
        boxMinWidth = kDefaultMinWidth;
        boxMinHeight = kDefaultMinHeight;
        return;
    }
    const Node node = GetNode();
    mask = 0;
    struct SField {
        const char* path;
        double* value;
        uint32_t bit;
    };
    const SField fields[] = {
        {"@topSpacing", &topSpacing, kMaskTopSpacing},
        {"@bottomSpacing", &bottomSpacing, kMaskBottomSpacing},
        {"@horizSpacing", &horizSpacing, kMaskHorizSpacing},
        {"@vertSpacing", &vertSpacing, kMaskVertSpacing},
        {"@grpDistance", &grpDistance, kMaskGrpDistance},
    };
    for (const SField& field : fields) {
        // The negative start value and the test together drop missing and negative spacings: 0 is
        // accepted and marked, while -0.5 leaves both field and bit untouched.
        double value = -1;
        if (context.ReadNumber(node, field.path, value) && value >= 0) {
            *field.value = value;
            mask |= field.bit;
        }
    }
    CSpc* fallback = QVML::LookupInfo<CSpc>(context.Table(QVML::kTableSpaces), {}, true);
    if (fallback == this) {
        fallback = nullptr;
    }
    double width = -1;
    double height = -1;
    context.ReadNumber(node, "@boxMinWidth", width);
    context.ReadNumber(node, "@boxMinHeight", height);
    // The minimum sizes get no mask bit here, so their fallback is settled by hand before the
    // merge: own value if not negative, then the default info's, then the constant. A width of 0
    // is kept as 0.
    boxMinWidth = width >= 0 ? width : (fallback ? fallback->boxMinWidth : kDefaultMinWidth);
    boxMinHeight = height >= 0 ? height : (fallback ? fallback->boxMinHeight : kDefaultMinHeight);
    if (fallback) {
        Merge(fallback, 0);
    }
}

}  // namespace QV4
