/*
 * Turns the chart-wide records of the oldest generation's chart group into style objects and sends
 * each to the project defaults, the chart or the current sub-chart. ReadChartGroup splits the work
 * by pass: pass 0 builds the default text style from style blocks, pass 1 applies everything else,
 * and later passes do nothing here. The state behind m_older links the records: a units record
 * sets the scale that later lengths are multiplied by, and font and fill ids are looked up in
 * tables that must be filled beforehand. Page records only store values, and the group's closing
 * mark sends them as one sub-chart style. A style block likewise gathers its properties in
 * accumulators until its own closing mark.
 */
#include <QFileInfo>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/CDataUnknown.h"
#include "core/CProject.h"
#include "core/XCommand.h"
#include "core/XProjectHost.h"
#include "entities/XChSubChart.h"
#include "entities/XChSubTitle.h"
#include "model/StylePosting.h"
#include "storage/FileResult.h"
#include "storage/qvx/CReader.h"
#include "storage/qvx/Framing.h"
#include "storage/qvx/OlderCodes.h"
#include "storage/qvx/OlderReaderState.h"
#include "storage/qvx/ReaderRecords.h"
#include "styles/CAmountStyle.h"
#include "styles/CBoxStyle.h"
#include "styles/CLineStyle.h"
#include "styles/CMoneyStyle.h"
#include "styles/CNameStyle.h"
#include "styles/CPosLayout.h"
#include "styles/CProjectStyle.h"
#include "styles/CShadowStyle.h"
#include "styles/CSpacingStyle.h"
#include "styles/CSubChartStyle.h"
#include "styles/CSubTitleStyle.h"
#include "text/page/PaperSizes.h"

namespace QVX {

namespace {

using ywx::CPropT;
using ywx::XPropAuto;

// Tags that pass 1 acts on inside the chart group; a tag not listed here falls through to the
// default case of ReadChartRecord and is ignored.
enum EChartRecord : uint16_t {
    kRecordSubChart = 0x20,
    kRecordUnits = 0x21,
    kRecordPageSetup = 0x22,
    kRecordRootBox = 0x24,
    kRecordBoxFrame = 0x53,
    kRecordSpacing = 0x54,
    kRecordLine = 0x56,
    kRecordStyleProperty = 0x61,
    kRecordBoxFill = 0x84,
    kRecordPrinter = 0x89,
    kRecordMarker91 = 0x91,
    kRecordBoxShadow = 0x92,
    kRecordLineShadow = 0x93,
    kRecordLineEnd = 0x94,
    kRecordSubChartFrame = 0x95,
    kRecordSubChartShadow = 0x96,
    kRecordProjectFlag = 0x98,
    kRecordPaging = 0x9B,
    kRecordChartFill = 0xA1,
    kRecordSubChartFill = 0xA2,
    kRecordReportBytes = 0xA7,
    kRecordReportSize = 0xA8,
};

// Opening mark of a style block. The closing mark is derived from it with CloseMarkOf, so the two
// cannot drift apart.
constexpr uint16_t kGroupStyleBlock = 0x4010;
// Project mode held while styles go to the sub-chart; each switch to it is paired with a return to
// m_savedMode.
constexpr int32_t kTitleMode = 2;
// Used when a units record gives no usable ratio; a stored length of 144 then becomes 1.0.
constexpr double kDefaultScale = 1.0 / 144.0;
// Added to the page's top origin after scaling, so it is in scaled units and does not follow the
// file's scale.
constexpr double kTopEdgeExtra = 14.0 / 72.0;
// First fill switch that means no fill: 68 still gives a plain colour, 69 gives none.
constexpr uint32_t kUnfilledAbove = 69;
// End of the fixed part of the sub-chart record, whose last field is the four-byte height at 28.
// The fill switch starts right behind it and may be cut short.
constexpr size_t kSubChartRecordFields = 32;
constexpr size_t kFillSwitchAt = 32;
// Frames and lines both turn this pattern into a solid pen and switch the drawing off by another
// field, the frame style or the line mode.
constexpr uint32_t kPatternNoLine = 5;
// A style record is a property word at 0, a four-byte value at 2 and this word at 6, which makes
// eight bytes.
constexpr size_t kRunWordAt = 6;
constexpr size_t kStyleRecordSize = 8;

// Page flags the records set.
constexpr uint32_t kPageFlag1 = 1;
constexpr uint32_t kPageFlag2 = 2;
constexpr uint32_t kPageFlag64 = 64;
// Derived by the paging record, unlike the three flags above, which the page setup record copies
// from words of its own.
constexpr uint32_t kPageFlagScaled = 128;
// Bits of the printer record's flags that tell which of its fields hold a value; a field without
// its bit must not replace what the page setup record gave.
constexpr uint32_t kPrinterOrientation = 1;
constexpr uint32_t kPrinterPaper = 2;
// Bounds for the whole percentage stored in the sub-chart style only; the margins use the factor
// without these bounds.
constexpr int kMinScalePercent = 10;
constexpr int kMaxScalePercent = 400;

// Title kinds that the two title heights of the sub-chart record reach.
constexpr int32_t kHeaderTitles[] = {1, 3};
// Both title lists must keep two entries, since the sub-chart record walks them through a bare
// pointer with a fixed count of two.
constexpr int32_t kFooterTitles[] = {4, 6};

// Style block properties.
enum EStyleProperty : uint16_t {
    kPropFontFlags = 1,
    kPropFont = 2,
    kPropColour = 3,
    kPropWrap = 6,
    kPropAlign = 7,
    kPropNameFormat = 8,
    kPropSize = 9,
    // The shadow properties have no case in ApplyStyleProperty; they reach the shadow accumulator
    // through its default branch.
    kPropShadowColour1 = 10,
    kPropShadowColour2 = 11,
    kPropShadowOffset2 = 12,
    kPropShadowOffset1 = 13,
    kPropShadowType = 14,
};
// Bits of the font flags value. They combine, so 5 means bold and underlined.
constexpr uint32_t kFontBold = 1;
constexpr uint32_t kFontItalic = 2;
constexpr uint32_t kFontUnderline = 4;
constexpr uint32_t kFontStrikeOut = 0x400;
constexpr int32_t kWeightBold = 700;
constexpr int32_t kWeightNormal = 400;
// Alignment given to each stored value other than 0 and 2, and the start value of the default
// text.
constexpr uint8_t kAlignOther = 6;
constexpr uint32_t kDefaultTextColour = 0x282828;
// In a LOGFONT a negative height asks for a character height instead of a cell height;
// ApplyStyleProperty forces the same sign on stored sizes.
constexpr int32_t kDefaultTextHeight = -12;
constexpr uint32_t kColourBits = 0xFFFFFF;

// Leaves by exception, so code after a failed Need never runs and no caller has to test a result.
void Reject()
{
    throw CReader::CReadError{ywx::kFileBadFraming};
}

// A record must hold its fixed fields and, when asked, the minimum length its first word states.
void Need(size_t length, const uint8_t* data, size_t fieldsEnd, bool statedMinimum)
{
    // The stated minimum is an extra test on top of the fixed fields: a 10-byte record whose first
    // word says 12 is rejected even if only 8 bytes are read from it. A record longer than stated
    // passes. The length < 2 test comes first so that the first word is not read from a record too
    // short to hold it.
    if (length < fieldsEnd || (statedMinimum && (length < 2 || ReadU16(data) > length))) {
        Reject();
    }
}

// Reinterprets the stored word as signed, so 0xFFF6 becomes -10; used for offsets and other fields
// that may be negative.
int16_t I16(const uint8_t* p)
{
    return static_cast<int16_t>(ReadU16(p));
}

int32_t I32(const uint8_t* p)
{
    return static_cast<int32_t>(ReadU32(p));
}

// Clears the whole field first and copies at most size - 1 units, so longer text is cut and a
// terminator remains. The size must be at least 1, because size - 1 is unsigned and would wrap at
// 0.
void SetTextField(char16_t* field, size_t size, const QString& text)
{
    std::fill(field, field + size, u'\0');
    const auto count = std::min<size_t>(size - 1, static_cast<size_t>(text.size()));
    for (size_t i = 0; i < count; ++i) {
        field[i] = text.at(static_cast<qsizetype>(i)).unicode();
    }
}

// Wraps the byte in a view of length one, so the conversion needs no terminator behind it.
QString OneCharacter(uint8_t byte)
{
    const char c = static_cast<char>(byte);
    return NarrowToWideText(QByteArrayView(&c, 1));
}

}  // namespace

// Sends a style with a property command.
void CReader::SendStyle(ywx::XObj* property, ywx::XObj* target)
{
    // Does nothing when the project, style or target is missing, so callers may pass the current
    // sub-chart's pointer unchecked. The observer runs before the command and therefore sees the
    // style as the reader built it.
    if (m_project && property && target) {
        if (m_styleObserver) {
            m_styleObserver(property, target);
        }
        m_project->ExecuteCommand(ywx::XCommand::InitKind6WithObject(property, target));
    }
}

// Dereferences m_project without a test, so callers must know that a project is set.
ywx::XObj* CReader::ProjectObject()
{
    ywx::XProject& project = *m_project;
    return &project;
}

// Gives null without a current sub-chart or when that sub-chart yields no chart, which ToChart
// takes as nothing to do. The result is a bare pointer: keep it only as long as the chart is held
// elsewhere.
ywx::XObj* CReader::ChartOfSubChart()
{
    ywx::XPtr<ywx::XChart> chart;
    if (!m_currentSubChart || !m_currentSubChart->GetChart(&chart) || !chart) {
        return nullptr;
    }
    return chart.Get();
}

// Applies the style through the chart helper instead of SendStyle's command, which is why the
// observer has to be called here as well. The project mode is left as it is.
void CReader::ToChart(ywx::XObj* property, bool alsoTheChart)
{
    if (ywx::XObj* chart = ChartOfSubChart(); chart && property && property->AsProperty()) {
        if (m_styleObserver) {
            m_styleObserver(property, chart);
        }
        ywx::ApplyPropertyToChart(chart, property->AsProperty(), alsoTheChart);
    }
}

// Brackets the send with the title mode and then goes back to m_savedMode, not to the mode found
// on entry. Code that already holds the title mode for several sends should call SendStyle
// directly, as the sub-chart record does; calling this in between would end its title mode early.
void CReader::ToSubChart(ywx::XObj* property)
{
    if (!m_project || !m_currentSubChart) {
        return;
    }
    m_project->SetMode(kTitleMode);
    SendStyle(property, m_currentSubChart.Get());
    m_project->SetMode(m_savedMode);
}

// Tests the project before anything else because ProjectObject dereferences it.
void CReader::ToProjectDefaults(ywx::XObj* property)
{
    if (m_project && property && property->AsProperty()) {
        if (m_styleObserver) {
            m_styleObserver(property, ProjectObject());
        }
        ywx::ApplyPropertyToProjectDefaults(ProjectObject(), property->AsProperty());
    }
}

// Expects at least eight bytes, which the caller checks with Need. Each handled property sets its
// field together with the matching mask bit, so a finished block sends only what its records
// named. The target is the default text style or the text accumulator, depending on toDefault.
void CReader::ApplyStyleProperty(const uint8_t* data, bool toDefault, bool chartPass1)
{
    COlderState& s = *m_older;
    const uint16_t property = ReadU16(data);
    const uint32_t value = ReadU32(data + 2);
    const bool run = ReadU16(data + kRunWordAt) != 0;
    // Taken before the run test below, so a name format counts even when its run word is not zero.
    // It bypasses the accumulators and goes to the project defaults at once.
    if (chartPass1 && property == kPropNameFormat) {
        XPropAuto<CPropT<ywx::CNameStyle, ywx::kPropNameFormat>> name(
            ywx::CNameStyle::kMaskNameFormat);
        name.nameFormat = NameFormatFromFile(static_cast<int>(value));
        ToProjectDefaults(&name);
        return;
    }
    // A nonzero run word drops the property here, so it changes neither the default text nor the
    // accumulators.
    if (run) {
        return;
    }
    ywx::CTextStyle& text = toDefault ? *s.defaultText : *s.textAccumulator;
    switch (property) {
        case kPropFontFlags:
            text.logFont.lfWeight = (value & kFontBold) ? kWeightBold : kWeightNormal;
            text.logFont.lfItalic = (value & kFontItalic) ? 1 : 0;
            text.logFont.lfUnderline = (value & kFontUnderline) ? 1 : 0;
            text.logFont.lfStrikeOut = (value & kFontStrikeOut) ? 1 : 0;
            text.mask |= ywx::CTextStyle::kMaskWeight | ywx::CTextStyle::kMaskItalic |
                         ywx::CTextStyle::kMaskUnderline | ywx::CTextStyle::kMaskStrikeOut;
            return;
        case kPropFont: {
            // The font id is the low word of the value. An id missing from the font table leaves
            // face, character set and mask bits untouched, so the earlier font stays in force.
            const auto found = s.fonts.find(ReadU16(data + 2));
            if (found != s.fonts.end()) {
                text.SetFaceName(found->second.face);
                text.logFont.lfCharSet = found->second.charset;
                text.mask |= ywx::CTextStyle::kMaskFaceName | ywx::CTextStyle::kMaskCharSet;
            }
            return;
        }
        case kPropColour:
            text.color = value & kColourBits;
            text.mask |= ywx::CTextStyle::kMaskColor;
            return;
        case kPropWrap:
            // The default text keeps the wrap value 0 it got when the block opened.
            if (!toDefault) {
                text.wordWrap = value != 0 ? 1 : 0;
                text.mask |= ywx::CTextStyle::kMaskWordWrap;
            }
            return;
        case kPropAlign:
            // Only 0 and 2 are kept as they are; a stored 1, for example, becomes 6.
            text.align = value == 0 ? 0 : value == 2 ? 2 : kAlignOther;
            text.mask |= ywx::CTextStyle::kMaskAlign;
            return;
        case kPropSize:
            // The stored sign does not matter: 12 and -12 both give -12, a character height.
            text.logFont.lfHeight = -std::abs(static_cast<int32_t>(value));
            text.mask |= ywx::CTextStyle::kMaskHeight;
            return;
        default:
            break;
    }
    // The default text style has no shadow, so properties without a case above end here for it.
    if (toDefault) {
        return;
    }
    AccumulateShadowProperty(*s.shadowAccumulator, property, value, ReadU16(data + 2), s.scale);
}

// Runs at the block's closing mark and sends what ApplyStyleProperty gathered. Later records of
// the same group can still override it on the chart.
void CReader::FinishChartStyleBlock()
{
    COlderState& s = *m_older;
    // The two shadow offsets arrive in separate records, so the direction can be worked out only
    // once the block is complete.
    if (s.shadowAccumulator->mask != 0) {
        ShadowDirectionFromOffsets(*s.shadowAccumulator);
    }
    for (ywx::XObj* accumulator : {static_cast<ywx::XObj*>(s.shadowAccumulator.Get()),
                                   static_cast<ywx::XObj*>(s.textAccumulator.Get())}) {
        // An accumulator with an empty mask had no properties in this block and is not sent.
        // Otherwise it goes to the project defaults and to the existing chart.
        if (accumulator->AsProperty()->GetMask() != 0) {
            ToProjectDefaults(accumulator);
            ToChart(accumulator, true);
        }
    }
    // Fields are taken as set by their mask bit, so clearing the masks is enough to keep this
    // block's values out of a later send.
    s.shadowAccumulator->mask = 0;
    s.textAccumulator->mask = 0;
}

// Receives group marks as well as records; marks come without data, so their cases must not read
// any. In pass 0 a style block starts a fresh default text style and its properties overwrite
// single fields of it.
void CReader::ReadChartGroup(uint16_t tag, size_t length, const uint8_t* data)
{
    COlderState& s = *m_older;
    if (m_pass == 0) {
        if (tag == kGroupStyleBlock) {
            ywx::CTextStyle& text = *s.defaultText;
            // Every field gets a value and its mask bit, so the style is complete even if the
            // block names no property. The font structure is cleared before the face, height and
            // weight are set, since clearing it later would wipe them. A second block starts over
            // from these values.
            text.mask = ywx::CTextStyle::kAllFieldsMask;
            text.logFont = ywx::LOGFONTW{};
            text.SetFaceName(u"Calibri");
            text.logFont.lfHeight = kDefaultTextHeight;
            text.logFont.lfWeight = kWeightNormal;
            text.color = kDefaultTextColour;
            text.wordWrap = 0;
            text.align = kAlignOther;
        } else if (tag == kRecordStyleProperty) {
            Need(length, data, kStyleRecordSize, false);
            ApplyStyleProperty(data, true, false);
        }
        return;
    }
    if (m_pass != 1) {
        return;
    }
    switch (tag) {
        case kGroupStyleBlock:
            // The offsets are zeroed along with the mask because the direction is derived from
            // both of them: a block that states only one offset would otherwise combine it with
            // one left from an earlier block.
            s.shadowAccumulator->offsetX = 0;
            s.shadowAccumulator->offsetY = 0;
            s.shadowAccumulator->mask = 0;
            s.textAccumulator->mask = 0;
            return;
        case CloseMarkOf(kGroupStyleBlock):
            FinishChartStyleBlock();
            return;
        case kRecordStyleProperty:
            Need(length, data, kStyleRecordSize, false);
            ApplyStyleProperty(data, false, true);
            return;
        // The page values come from several records, so they are sent only when the group ends.
        case CloseMarkOf(kGroupOlderChart):
            FinishPageSetup();
            return;
        default:
            ReadChartRecord(tag, length, data);
            return;
    }
}

// Handles one pass 1 record. Most cases check the length first, so a short record throws before
// any style is built or sent; a few tolerate short or unusable records and skip them.
void CReader::ReadChartRecord(uint16_t tag, size_t length, const uint8_t* data)
{
    COlderState& s = *m_older;
    // Copied on entry: a units record changes s.scale for the records after it, so its place in
    // the file decides which lengths it affects.
    const double scale = s.scale;
    using BoxProp = XPropAuto<CPropT<ywx::CBoxStyle, ywx::kPropBoxStyle>>;
    // A box style of a frame record (0x53, 0x95).
    const auto frameStyle = [&](BoxProp& box) {
        Need(length, data, 13, true);
        box.shape = FrameKindFromFile(ReadU16(data + 4));
        box.frameStyle = BorderKindFromFile(ReadU16(data + 2));
        const uint16_t pattern = ReadU16(data + 8);
        box.lineStyle = PatternFromFile(pattern);
        // Overrides both values set just above: the frame is switched off and the pen is left at a
        // valid solid style.
        if (pattern == kPatternNoLine) {
            box.frameStyle = ywx::CBoxStyle::kFrameNone;
            box.lineStyle = ywx::kPenSolid;
        }
        box.lineColor = ColourFromFile(data + 10);
    };
    // A shadow of a shadow record (0x92, 0x93, 0x96).
    const auto shadowOf = [&](ywx::CShadowStyle& shadow) {
        Need(length, data, 15, true);
        shadow.style = ShadowTypeFromFile(ReadU16(data + 2));
        // The vertical offset is stored first, at 4, and the horizontal one at 6. Both are signed:
        // at a scale of 1/144, -72 becomes -0.5.
        shadow.offsetX = I16(data + 6) * scale;
        shadow.offsetY = I16(data + 4) * scale;
        shadow.shadowColor = ColourFromFile(data + 8);
        shadow.hiliteColor = ColourFromFile(data + 12);
        // Must come last, since it works from the offsets just stored.
        ShadowDirectionFromOffsets(shadow);
    };
    const auto fillOf = [&](BoxProp& box) {
        Need(length, data, 4, false);
        // An id that no fill was collected for returns false, and the caller then sends nothing,
        // leaving the present background alone.
        const auto found = s.fills.find(ReadU32(data));
        if (found == s.fills.end()) {
            return false;
        }
        SFillContext context;
        context.project = m_project;
        QString path;
        // The context's folder stays unset for a project that has no file path yet.
        if (m_project && m_project->GetFilePath(path) && !path.isEmpty()) {
            context.folder = QFileInfo(path).absolutePath();
        }
        box.background = found->second->Decoded(context);
        return true;
    };

    switch (tag) {
        case kRecordSubChart: {
            // Writers of this generation end the record inside its fill switch: the switch is
            // read from the bytes that are there.
            Need(length, data, kSubChartRecordFields, true);
            // The mode changes only after the length check, so a rejected record cannot leave it
            // switched. The sends below share this mode until it is put back at the end of the
            // case; an early return in between would leave the project in title mode.
            m_project->SetMode(kTitleMode);
            const std::pair<int32_t, const int32_t*> heights[] = {{I32(data + 24), kHeaderTitles},
                                                                  {I32(data + 28), kFooterTitles}};
            for (const auto& [height, kinds] : heights) {
                // A zero height leaves the titles' own distance alone. The sign of other heights
                // is dropped: -288 at a scale of 1/144 gives 2.0.
                if (height == 0 || !m_currentSubChart) {
                    continue;
                }
                XPropAuto<CPropT<ywx::CSubTitleStyle, ywx::kPropSubTitleStyle>> title(
                    ywx::CSubTitleStyle::kMaskTitleValue);
                title.titleValue = std::abs(static_cast<double>(height)) * scale;
                for (int i = 0; i < 2; ++i) {
                    ywx::XPtr<ywx::XChSubTitle> found;
                    if (m_currentSubChart->FindSubTitle(kinds[i], found) && found) {
                        // The title mode reaches the title design only; the title keeps a
                        // value of its own, which takes the distance from a send in the read's
                        // own mode once the design holds the field.
                        SendStyle(&title, found.Get());
                        m_project->SetMode(m_savedMode);
                        SendStyle(&title, found.Get());
                        m_project->SetMode(kTitleMode);
                    }
                }
            }
            // Both formats start with empty masks, and each field below adds its bit only when the
            // record states it, so unstated fields do not overwrite the project defaults. A zero
            // byte for a separator counts as unstated.
            XPropAuto<CPropT<ywx::CAmountStyle, ywx::kPropAmountFormat>> amount(0);
            XPropAuto<CPropT<ywx::CMoneyStyle, ywx::kPropMoneyFormat>> money(0);
            if (data[9] != 0) {
                SetTextField(amount.thousandSep, ywx::CAmountStyle::kSeparatorSize,
                             OneCharacter(data[9]));
                SetTextField(money.thousandSep, ywx::CMoneyStyle::kSeparatorSize,
                             OneCharacter(data[9]));
                amount.mask |= ywx::CAmountStyle::kMaskThousandSep;
                money.mask |= ywx::CMoneyStyle::kMaskThousandSep;
            }
            if (data[8] != 0) {
                SetTextField(amount.decimalSep, ywx::CAmountStyle::kSeparatorSize,
                             OneCharacter(data[8]));
                SetTextField(money.decimalSep, ywx::CMoneyStyle::kSeparatorSize,
                             OneCharacter(data[8]));
                amount.mask |= ywx::CAmountStyle::kMaskDecimalSep;
                money.mask |= ywx::CMoneyStyle::kMaskDecimalSep;
            }
            // A count of zero or less leaves the number of digits in both formats unchanged.
            if (I16(data + 12) > 0) {
                amount.numDigits = I16(data + 12);
                money.numDigits = I16(data + 12);
                amount.mask |= ywx::CAmountStyle::kMaskNumDigits;
                money.mask |= ywx::CMoneyStyle::kMaskNumDigits;
            }
            if (data[4] != 0) {
                // Reads at most four bytes and cuts the symbol so that the currency field keeps
                // room for its terminator.
                const QString symbol = NarrowToWideText(
                    ReadNarrowText(data + 4, 4).left(ywx::CMoneyStyle::kCurrencySize - 1));
                SetTextField(money.currency, ywx::CMoneyStyle::kCurrencySize, symbol);
                money.mask |= ywx::CMoneyStyle::kMaskCurrency;
            }
            // Unlike the fields above, the two orders are set whatever the record holds, so the
            // money style goes out with at least these.
            const bool after = ReadU16(data + 10) != 0;
            money.negativeOrder = after ? 2 : 5;
            money.positiveOrder = after ? 0 : 1;
            money.mask |=
                ywx::CMoneyStyle::kMaskNegativeOrder | ywx::CMoneyStyle::kMaskPositiveOrder;
            ToProjectDefaults(&amount);
            ToProjectDefaults(&money);
            BoxProp box(ywx::CBoxStyle::kMaskBackground);
            // Built byte by byte, lowest first, with absent bytes counting as zero. A 32-byte
            // record gives 0 and a plain colour; a 33-byte record ending in 69 gives 69 and no
            // fill.
            uint32_t fillSwitch = 0;
            for (size_t i = 0; i < 4 && kFillSwitchAt + i < length; ++i) {
                fillSwitch |= static_cast<uint32_t>(data[kFillSwitchAt + i]) << (8 * i);
            }
            if (fillSwitch < kUnfilledAbove) {
                box.background.kind = ywx::CBackgroundValue::kSimpleColor;
                box.background.flags = 0;
                box.background.color = ColourFromFile(data + 16);
            } else {
                box.background.kind = ywx::CBackgroundValue::kNone;
                box.background.color = ywx::kNoColor;
            }
            SendStyle(&box, m_currentSubChart.Get());
            // A negative distance means none is stated; zero is a real value and is sent.
            if (I32(data + 20) >= 0) {
                XPropAuto<CPropT<ywx::CSpacingStyle, ywx::kPropBranchSpacing>> spacing(
                    ywx::CSpacingStyle::kMaskGrpDistance);
                spacing.grpDistance = I32(data + 20) * scale;
                SendStyle(&spacing, m_currentSubChart.Get());
            }
            m_project->SetMode(m_savedMode);
            return;
        }
        case kRecordUnits: {
            Need(length, data, 8, true);
            // The first factor is made a double before multiplying, since the product of two large
            // words would not fit an int.
            const double product = static_cast<double>(ReadU16(data + 4)) * ReadU16(data + 6);
            // With 72 and 100 the scale is 100 / 7200, or 1/72. A zero product would divide by
            // zero, so it takes the default scale, as does a nonzero word at 2.
            s.scale = (product == 0 || ReadU16(data + 2) != 0) ? kDefaultScale : 100.0 / product;
            return;
        }
        case kRecordPageSetup: {
            Need(length, data, 44, true);
            s.orientation = ReadU16(data + 4) == 0 ? ywx::CSubChartStyle::kOrientationPortrait
                                                   : ywx::CSubChartStyle::kOrientationLandscape;
            const std::pair<size_t, uint32_t> flags[] = {
                {6, kPageFlag64}, {8, kPageFlag2}, {10, kPageFlag1}};
            for (const auto& [at, bit] : flags) {
                // Each flag is set or cleared, so a later page setup record fully replaces the
                // three flags of an earlier one and leaves the scaled flag alone.
                s.pageFlags = ReadU16(data + at) != 0 ? s.pageFlags | bit : s.pageFlags & ~bit;
            }
            // The second and third margins are exchanged on reading: slot 1 comes from byte 20 and
            // slot 2 from byte 16. FinishPageSetup relies on this slot order.
            const size_t marginAt[] = {12, 20, 16, 24};
            for (int i = 0; i < 4; ++i) {
                s.margins[i] = I32(data + marginAt[i]) * scale;
            }
            s.furtherLength = std::abs(static_cast<double>(I32(data + 28))) * scale;
            s.paperCode = static_cast<int>(ReadU32(data + 32));
            s.originLeft = std::abs(static_cast<double>(I32(data + 36))) * scale;
            s.originTop = std::abs(static_cast<double>(I32(data + 40))) * scale + kTopEdgeExtra;
            return;
        }
        case kRecordRootBox:
            // A record too short for the key is passed over, not rejected, and the earlier key
            // stays.
            if (length > 1) {
                s.rootKey = ReadU16(data);
            }
            return;
        case kRecordBoxFrame:
        case kRecordSubChartFrame: {
            // The pixel frame bit is in the mask although the record has no such field, so the
            // value the style was constructed with is sent along.
            BoxProp box(ywx::CBoxStyle::kMaskShape | ywx::CBoxStyle::kMaskFrameStyle |
                        ywx::CBoxStyle::kMaskLineColor | ywx::CBoxStyle::kMaskLineStyle |
                        ywx::CBoxStyle::kMaskPixelFrame);
            frameStyle(box);
            if (tag == kRecordBoxFrame) {
                ToChart(&box, false);
            } else {
                ToSubChart(&box);
            }
            return;
        }
        case kRecordSpacing: {
            Need(length, data, 18, true);
            // One record feeds two styles: the words from 10 on are spacings, while those at 6 and
            // 8 are the box size, which goes out as a position layout.
            XPropAuto<CPropT<ywx::CSpacingStyle, ywx::kPropBranchSpacing>> spacing(
                ywx::CSpacingStyle::kMaskTopSpacing | ywx::CSpacingStyle::kMaskBottomSpacing |
                ywx::CSpacingStyle::kMaskHorizSpacing | ywx::CSpacingStyle::kMaskVertSpacing);
            spacing.topSpacing = ReadU16(data + 10) * scale;
            spacing.bottomSpacing = ReadU16(data + 12) * scale;
            spacing.horizSpacing = ReadU16(data + 14) * scale;
            spacing.vertSpacing = ReadU16(data + 16) * scale;
            ToChart(&spacing, true);
            XPropAuto<CPropT<ywx::CPosLayout, ywx::kPropPositionLayout>> layout(
                ywx::CPosLayout::kMaskBoxSize);
            layout.boxSize.first = ReadU16(data + 6) * scale;
            layout.boxSize.second = ReadU16(data + 8) * scale;
            ToChart(&layout, false);
            return;
        }
        case kRecordLine: {
            Need(length, data, 11, true);
            XPropAuto<CPropT<ywx::CLineStyle, ywx::kPropLineStyle>> line(
                ywx::CLineStyle::kMaskStyle | ywx::CLineStyle::kMaskColor |
                ywx::CLineStyle::kMaskWidth | ywx::CLineStyle::kMaskLineMode);
            const uint16_t pattern = ReadU16(data + 2);
            line.style = PatternFromFile(pattern);
            // The line mode carries the choice between no line (1) and a line (2), because the
            // pattern itself is replaced by solid when there is none.
            line.lineMode = pattern == kPatternNoLine ? 1 : 2;
            if (pattern == kPatternNoLine) {
                line.style = ywx::kPenSolid;
            }
            line.color = ColourFromFile(data + 8);
            line.width = std::abs(static_cast<double>(I16(data + 4))) * scale;
            ToChart(&line, true);
            return;
        }
        case kRecordBoxFill: {
            Need(length, data, 10, true);
            BoxProp box(ywx::CBoxStyle::kMaskBackground);
            // The switch is a single word here and always present, unlike the four-byte one of the
            // sub-chart record that may be cut short.
            if (ReadU16(data + 8) < kUnfilledAbove) {
                box.background.kind = ywx::CBackgroundValue::kSimpleColor;
                box.background.color = ColourFromFile(data + 4);
            } else {
                box.background.kind = ywx::CBackgroundValue::kNone;
                box.background.color = ywx::kNoColor;
            }
            box.background.flags = 0;
            ToChart(&box, false);
            return;
        }
        case kRecordPrinter: {
            // The record must hold both parts whose sizes it states at 36 and 38. The sum is taken
            // as size_t, so two large words cannot overflow it.
            if (length < 48 || length < size_t{ReadU16(data + 36)} + ReadU16(data + 38)) {
                return;  // a printer record shorter than its own parts is passed over
            }
            // Only flagged fields replace the orientation and paper code. These share their state
            // with the page setup record, so whichever record comes later in the file wins.
            const uint32_t flags = ReadU32(data + 40);
            if (flags & kPrinterOrientation) {
                s.orientation = I16(data + 44);
            }
            if (flags & kPrinterPaper) {
                s.paperCode = I16(data + 46);
            }
            return;
        }
        // Only the length is checked; the record changes nothing.
        case kRecordMarker91:
            Need(length, data, 2, true);
            return;
        case kRecordBoxShadow:
        case kRecordSubChartShadow: {
            XPropAuto<CPropT<ywx::CShadowStyle, ywx::kPropBoxShadow>> shadow(
                ywx::CShadowStyle::kAllFieldsMask);
            shadowOf(shadow);
            if (tag == kRecordBoxShadow) {
                ToChart(&shadow, false);
            } else {
                ToSubChart(&shadow);
            }
            return;
        }
        case kRecordLineShadow: {
            XPropAuto<CPropT<ywx::CShadowStyle, ywx::kPropLineShadow>> shadow(
                ywx::CShadowStyle::kAllFieldsMask);
            shadowOf(shadow);
            ToChart(&shadow, true);
            return;
        }
        case kRecordLineEnd: {
            Need(length, data, 12, true);
            const uint16_t end = ReadU16(data + 8);
            // Values other than 0 (start) and 1 (end) name no line end, and the record is ignored.
            if (end != 0 && end != 1) {
                return;
            }
            XPropAuto<CPropT<ywx::CLineStyle, ywx::kPropLineStyle>> line(
                end == 0 ? ywx::CLineStyle::kMaskStartArrow : ywx::CLineStyle::kMaskEndArrow);
            // Must pick the same end as the mask above, or the filled arrow would not be the one
            // that is sent.
            ywx::CArrowFormat& arrow = end == 0 ? line.startArrow : line.endArrow;
            arrow.kind = LineEndFlagFromFile(ReadU16(data + 2));
            arrow.height = ReadU16(data + 4) * scale;
            arrow.length = ReadU16(data + 6) * scale;
            arrow.offset = ReadU16(data + 10) * scale;
            ToChart(&line, true);
            return;
        }
        case kRecordProjectFlag: {
            Need(length, data, 4, false);
            XPropAuto<CPropT<ywx::CProjectStyle, ywx::kPropProjectStyle>> project(
                ywx::CProjectStyle::kMaskSetting40);
            project.setting40 = ReadU16(data + 2) != 0 ? 1 : 0;
            SendStyle(&project, ProjectObject());
            return;
        }
        case kRecordPaging: {
            Need(length, data, 10, false);
            const uint16_t percent = ReadU16(data + 4);
            // The scaled flag needs a zero word at 2 and a nonzero percentage; otherwise it is
            // cleared, even if an earlier record set it.
            s.pageFlags = (ReadU16(data + 2) == 0 && percent != 0) ? s.pageFlags | kPageFlagScaled
                                                                   : s.pageFlags & ~kPageFlagScaled;
            // Stored in tenths of a percent: 500 gives a factor of 0.5. Zero keeps the earlier
            // factor, and the factor is taken even when the scaled flag ends up clear.
            if (percent != 0) {
                s.scaleFactor = percent / 1000.0;
            }
            // Page counts of zero are raised to 1.
            s.countAcross = std::max<int>(1, ReadU16(data + 6));
            s.countDown = std::max<int>(1, ReadU16(data + 8));
            return;
        }
        case kRecordChartFill:
        case kRecordSubChartFill: {
            BoxProp box(ywx::CBoxStyle::kMaskBackground);
            if (!fillOf(box)) {
                return;
            }
            if (tag == kRecordChartFill) {
                ToChart(&box, false);
            } else {
                ToSubChart(&box);
            }
            return;
        }
        case kRecordReportSize: {
            // Starts a new collection and discards bytes gathered for an earlier one. The byte
            // records that follow are ignored unless this leaves the collection pending.
            Need(length, data, 4, false);
            const uint32_t size = ReadU32(data);
            s.reportBytes.clear();
            // Report bytes the rest of the file cannot hold are never collected.
            s.reportPending = size <= BytesLeftFrom(data + length);
            s.reportSize = s.reportPending ? size : 0;
            // With a size of zero no byte record is needed to complete the collection, so it is
            // completed here with an empty piece.
            if (s.reportPending && size == 0) {
                ReadReportBytes(0, data);
            }
            return;
        }
        case kRecordReportBytes:
            ReadReportBytes(length, data);
            return;
        default:
            return;
    }
}

// Joins the report bytes from as many records as it takes and hands them over when the announced
// size is reached exactly. For a size of 1000, pieces of 600 and 400 are delivered; pieces of 600
// and 500 discard the whole collection.
void CReader::ReadReportBytes(size_t length, const uint8_t* data)
{
    COlderState& s = *m_older;
    if (!s.reportPending) {
        return;
    }
    // The collected size never exceeds reportSize, so the subtraction cannot wrap, and comparing
    // with what is left avoids a sum that could overflow.
    if (length > s.reportSize - static_cast<uint64_t>(s.reportBytes.size())) {
        s.reportPending = false;
        s.reportBytes.clear();
        s.reportBytes.squeeze();
        return;
    }
    s.reportBytes.append(reinterpret_cast<const char*>(data), static_cast<qsizetype>(length));
    if (static_cast<uint64_t>(s.reportBytes.size()) != s.reportSize) {
        return;
    }
    // The state is emptied before the bytes are handed over, so the collection is closed whatever
    // the receiver does. Without a backing the bytes are dropped.
    const QByteArray packed = std::move(s.reportBytes);
    s.reportBytes = QByteArray();
    s.reportPending = false;
    if (ywx::XBacking* backing = m_project ? m_project->GetBacking() : nullptr) {
        backing->UnpackReports(ProjectObject(), packed);
    }
}

// Combines the values from the page setup, printer and paging records into one style for the
// current sub-chart. Without a sub-chart or its data object nothing is sent.
void CReader::FinishPageSetup()
{
    COlderState& s = *m_older;
    ywx::CDataUnknown* subChart = m_currentSubChart ? m_currentSubChart->AsDataObject() : nullptr;
    if (!subChart || !m_project) {
        return;
    }
    XPropAuto<CPropT<ywx::CSubChartStyle, ywx::kPropSubChartStyle>> style(
        ywx::CSubChartStyle::kAllFieldsMask);
    // Starts from the sub-chart's present style, because the full mask set next sends every field:
    // those not assigned below go back with the values they had.
    subChart->GetStyle(style, 0);
    style.mask = ywx::CSubChartStyle::kAllFieldsMask;
    style.options = s.pageFlags;
    const double f = s.scaleFactor;
    // The scale factor applies to the margins and the page overlap; the paper size and the stored
    // origin are used as they are.
    const ywx::CQuadD margins{s.margins[0] * f, s.margins[1] * f, s.margins[2] * f,
                              s.margins[3] * f};
    style.margins = margins;
    const ywx::CDSize paper = ywx::GetPaperSize(s.paperCode);
    const bool landscape = s.orientation == ywx::CSubChartStyle::kOrientationLandscape;
    // Paper sizes are looked up by code alone, so landscape exchanges width and height here.
    style.paperExtent.first = landscape ? paper.cy : paper.cx;
    style.paperExtent.second = landscape ? paper.cx : paper.cy;
    // The area left between the margins. A width of 8.5 with margins of 1 on both sides leaves
    // 6.5; margins wider than the paper give 0, not a negative size.
    style.pairA.first = std::max(0.0, style.paperExtent.first - (margins.left + margins.right));
    style.pairA.second = std::max(0.0, style.paperExtent.second - (margins.top + margins.bottom));
    // The origin is stored relative to the margins and can be negative when the margin is larger.
    style.subChartPair.first = s.originLeft - margins.left;
    style.subChartPair.second = s.originTop - margins.top;
    style.orientation = s.orientation;
    style.paperSize = s.paperCode;
    style.pageMargins = margins;
    style.pageOverlap = s.furtherLength * f;
    style.pageAcross = s.countAcross;
    style.pageDown = s.countDown;
    // Fractions of a percent are cut off, then the bounds apply: a factor of 0.05 gives 5 and is
    // raised to 10, and 5.0 gives 500 and is lowered to 400.
    const double percent = std::trunc(f * 100.0);
    style.scale1 = static_cast<int32_t>(std::clamp(percent, static_cast<double>(kMinScalePercent),
                                                   static_cast<double>(kMaxScalePercent)));
    ToSubChart(&style);
}

}  // namespace QVX
