/*
 * Writes a project's main sub-chart as a stream of tagged records grouped by open and close marks.
 * The work has two halves. A collecting pass numbers the fields, layouts and fonts, counts the
 * boxes and prepares formatted texts, because the tables go out ahead of the boxes that refer to
 * them by index. The writing pass then emits field definitions and the chart group. There the box
 * tree hands out the box numbers that the lines look up afterwards, and backgrounds get fill
 * numbers as they are met, so the fill table follows its users. Output passes through Mark and
 * Record, which share the m_ok state.
 */
#include "storage/qvx/OlderRecordSet.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <unordered_set>

#include "core/CDataUnknown.h"
#include "core/CProject.h"
#include "core/XIterator.h"
#include "core/XProjectHost.h"
#include "core/XVariant.h"
#include "definitions/XChFieldDef.h"
#include "definitions/XDesignDefaults.h"
#include "definitions/XFieldCtgStyles.h"
#include "entities/CDrawing.h"
#include "entities/XChAuxLine.h"
#include "entities/XChDrawing.h"
#include "entities/XChField.h"
#include "entities/XChSubChart.h"
#include "entities/XChSubTitle.h"
#include "model/PositionCodes.h"
#include "model/XChPosition.h"
#include "model/XChart.h"
#include "storage/qvx/FillBlock.h"
#include "storage/qvx/Framing.h"
#include "storage/qvx/RecordStreamWriter.h"
#include "storage/xml/ContentSupport.h"
#include "storage/xml/infos/ChCqvPhotoInfo.h"
#include "styles/CAmountStyle.h"
#include "styles/CAuxLineStyle.h"
#include "styles/CBackgroundValue.h"
#include "styles/CBoxStyle.h"
#include "styles/CBranchLayout.h"
#include "styles/CDrawingStyle.h"
#include "styles/CFieldDefStyle.h"
#include "styles/CFieldValStyle.h"
#include "styles/CL6PosStyle.h"
#include "styles/CLSBoxLayoutStyle.h"
#include "styles/CLSItemStyle.h"
#include "styles/CLineStyle.h"
#include "styles/CMoneyStyle.h"
#include "styles/CNameStyle.h"
#include "styles/CPictureStyle.h"
#include "styles/CPictureUrl.h"
#include "styles/CPosLayout.h"
#include "styles/CProjectStyle.h"
#include "styles/CQvImageStyle.h"
#include "styles/CShadowStyle.h"
#include "styles/CSpacingStyle.h"
#include "styles/CSubChartStyle.h"
#include "styles/CSubTitleStyle.h"
#include "styles/CTextStyle.h"
#include "styles/EXProperty.h"
#include "styles/IBoxLayoutService.h"
#include "styles/ILSBoxLayout.h"
#include "styles/ILSItemsRow.h"
#include "styles/ILSLegacyCell.h"
#include "styles/ILSLegacyField.h"
#include "styles/ILSLegacyItem.h"
#include "styles/ILSRow.h"
#include "styles/XPropT.h"
#include "text/XRichText.h"

namespace QVX {

using ywx::XPtr;

namespace {

// Groups by number.
constexpr uint16_t Open(int group)
{
    return static_cast<uint16_t>(kTagMarkBit + group);
}
// The same value as the opening mark plus kTagCloseBit, so a group's two marks differ by that
// amount alone.
constexpr uint16_t Close(int group)
{
    return static_cast<uint16_t>(kTagMarkBit + kTagCloseBit + group);
}
// The two "More" groups continue a field or font list after its thirtieth entry. kGroupFields
// serves twice: inside the field definitions and again for the values of a single box.
enum EGroup : int {
    kGroupOlderChartBody = 3,
    kGroupFieldDefs = 5,
    kGroupBoxes = 6,
    kGroupBranch = 7,
    kGroupFields = 8,
    kGroupTitles = 9,
    kGroupLayouts = 10,
    kGroupFonts = 11,
    kGroupBranchEnd = 12,
    kGroupFreeObjects = 14,
    kGroupAttributes = 16,
    kGroupLines = 18,
    kGroupFills = 22,
    kGroupMoreFields = 23,
    kGroupMoreFonts = 25,
    kGroupFill = 32,
    kGroupReports = 34,
};
// A tag's meaning can depend on the group around it: kRecText carries field names, field values,
// titles and drawing texts, and the frame, shadow and fill records of boxes are used again for
// free drawings.
enum ERecord : uint16_t {
    kRecFieldCount = 0x0010,
    kRecFieldNumber = 0x0011,
    kRecFieldKind = 0x0012,
    kRecChart = 0x0020,
    kRecUnit = 0x0021,
    kRecPageSetup = 0x0022,
    kRecLayout = 0x0023,
    kRecRoot = 0x0024,
    kRecFontFace = 0x0025,
    kRecTitle = 0x0026,
    kRecBranchHead = 0x0041,
    kRecBranchLayout = 0x0042,
    kRecBoxNumber = 0x0050,
    kRecBoxHead = 0x0051,
    kRecBoxFrame = 0x0053,
    kRecBoxSpacing = 0x0054,
    kRecText = 0x0060,
    kRecAttribute = 0x0061,
    kRecNumber = 0x0070,
    kRecNumberFormat = 0x0071,
    kRecBoxShadow = 0x0092,
    kRecChartFrame = 0x0095,
    kRecChartShadow = 0x0096,
    kRecChartOption = 0x0098,
    kRecPageCount = 0x009B,
    kRecFontNumber = 0x009C,
    kRecBoxFill = 0x00A1,
    kRecChartFill = 0x00A2,
    kRecFillData = 0x00A3,
    kRecPlacement = 0x0080,
    kRecObjectHead = 0x0083,
    kRecObjectFill = 0x0084,
    kRecPicture = 0x0085,
    kRecAuxLine = 0x0055,
    kRecLineLook = 0x0056,
    kRecLineShadow = 0x0093,
    kRecArrow = 0x0094,
    kRecLinkLength = 0x009E,
    kRecLinkText = 0x009D,
    kRecFillSize = 0x00A4,
    kRecReportData = 0x00A7,
    kRecReportSize = 0x00A8,
    kRecProjectOptions = 0x0FFD,
};

// Field kinds of the kind record.
enum EFieldKind : uint16_t {
    kKindName = 1,
    kKindText = 2,
    kKindNumber = 3,
    kKindPicture = 4,
    kKindLink = 6,
};
// Data types (the low byte of a field's type word).
enum EDataType : int32_t {
    kTypeName = 2,
    kTypeMoney = 3,
    kTypeNumber = 4,
    kTypePicture = 5,
};
// Compared with the second byte of a field's type word, and also the category whose money format
// serves as the project default in the chart record.
constexpr int32_t kMoneyTypeGroup = 10;
// The field with this id ignores its link flag when a record kind is chosen, so it goes out by its
// data type and gets no link length and link text records.
constexpr int32_t kLinkedPictureId = 5;
// After this many entries the open field group is closed and the rest follow in kGroupMoreFields,
// where field numbers are 32-bit instead of 16-bit.
constexpr int32_t kMostFieldsInGroup = 30;
constexpr int32_t kMostFontsInGroup = 30;
// Marks "no parent" in box numbers and "no layout" in a box head. The limit on the number of boxes
// keeps real box numbers below it.
constexpr uint16_t kNoNumber = 0xFFFF;
constexpr uint32_t kNoColour = 0xFFFFFFFF;
// The highest box number a 16-bit record can name.
constexpr int32_t kMostBoxes = 0xFFFE;
// Box kinds of the box head.
enum EBoxKind : int {
    kBoxOrdinary = 0,
    kBoxCoManager = 1,
    kBoxAssistant = 2,
    // Used for groups and for the assistants holder. WriteBox gives this kind a head and a spacing
    // record of size zero, with no frame, shadow, fill or values.
    kBoxNoContent = 4,
};
constexpr double kUnitsPerInch = 144.0;
constexpr int32_t kChartStyleMode = 2;
// Currency amounts are whole ten-thousandths.
constexpr double kAmountScale = 10000.0;
// The ANSI code page names a text font's character set 0.
constexpr uint16_t kDefaultUnitDivisor = 100;

using TextProp = ywx::XPropAuto<ywx::CPropT<ywx::CTextStyle, ywx::kPropTextStyle>>;
using ShadowProp = ywx::XPropAuto<ywx::CPropT<ywx::CShadowStyle, ywx::kPropTextShadow>>;
using ProjectProp = ywx::XPropAuto<ywx::CPropT<ywx::CProjectStyle, ywx::kPropProjectStyle>>;
using BranchProp = ywx::XPropAuto<ywx::CPropT<ywx::CBranchLayout, ywx::kPropBranchStyle>>;
using FieldValProp = ywx::XPropAuto<ywx::CPropT<ywx::CFieldValStyle, ywx::kPropFieldValStyle>>;
using ItemProp = ywx::XPropAuto<ywx::CPropT<ywx::CLSItemStyle, ywx::kPropLSItemStyle>>;

// A zeroed record body. With withSize the first word holds the whole length, itself included:
// Buffer(34) starts with the word 34 and its payload begins at offset 2. That form needs a size of
// at least 2. Bytes a caller does not set go out as zero, and several records rely on this for
// their unused words.
std::vector<uint8_t> Buffer(size_t size, bool withSize = true)
{
    std::vector<uint8_t> data(size, 0);
    if (withSize) {
        PutU16(data.data(), static_cast<uint16_t>(size));
    }
    return data;
}
// Keeps the low 16 bits of the value, so -1 becomes 0xFFFF. The offset is not checked: at + 2 must
// not pass the end of the buffer.
void Put16(std::vector<uint8_t>& data, size_t at, uint32_t value)
{
    PutU16(data.data() + at, static_cast<uint16_t>(value));
}
void Put32(std::vector<uint8_t>& data, size_t at, uint32_t value)
{
    PutU32(data.data() + at, value);
}
// Stores the signed unit count as its 32-bit pattern, which lets negative offsets and
// displacements survive. Needs four bytes from the offset on.
void PutLength(std::vector<uint8_t>& data, size_t at, double inches)
{
    Put32(data, at, static_cast<uint32_t>(LengthTo144(inches)));
}
// The variant for fields that have room for a word only. It has a conversion of its own,
// LengthTo144Word, instead of cutting the 32-bit result.
void PutLengthWord(std::vector<uint8_t>& data, size_t at, double inches)
{
    Put16(data, at, static_cast<uint16_t>(LengthTo144Word(inches)));
}
// Red, blue, green.
void PutColour(std::vector<uint8_t>& data, size_t at, uint32_t colour)
{
    // The model keeps red in the low byte, then green, then blue, and the last two change places
    // here. For example 0x00332211 is stored as 11 33 22. Three bytes are written, and a fourth
    // one keeps whatever the buffer held.
    data[at] = static_cast<uint8_t>(colour);
    data[at + 1] = static_cast<uint8_t>(colour >> 16);
    data[at + 2] = static_cast<uint8_t>(colour >> 8);
}
// A zero-terminated wide text of at most size characters.
QString FixedText(const char16_t* text, size_t size)
{
    // The size test comes before the character is read, so an array filled to its last element
    // without a terminator is not read beyond its end.
    size_t length = 0;
    while (length < size && text[length] != 0) {
        ++length;
    }
    return QString::fromUtf16(text, static_cast<qsizetype>(length));
}
// The first character of a symbol in the file's code page.
uint8_t FirstByte(const char16_t* symbol, size_t size)
{
    // The symbol is converted before the byte is taken, so a character that needs several bytes in
    // the code page gives its first byte. An empty symbol gives 0.
    const QByteArray bytes = OlderText(FixedText(symbol, size));
    return bytes.isEmpty() ? 0 : static_cast<uint8_t>(bytes.at(0));
}

// The money format's bytes shared by the chart record and the number formats: the currency code
// (its first three characters) and the symbol's placement at 4 and 10 when wanted, the decimal and
// grouping symbols at 8 and 9, the decimals at 12.
void PutMoneyFormat(std::vector<uint8_t>& data, const ywx::CMoneyStyle& money, bool withCurrency)
{
    if (withCurrency) {
        // At most three bytes land at offsets 4 to 6. Both callers leave byte 7 at zero, which
        // ends the code, and a shorter code is followed by more zeros.
        const QByteArray code =
            OlderText(FixedText(money.currency, ywx::CMoneyStyle::kCurrencySize)).left(3);
        std::memcpy(data.data() + 4, code.constData(), static_cast<size_t>(code.size()));
        // Bit 0 of the order decides: an even order such as 2 writes 1, an odd one such as 3
        // writes 0.
        Put16(data, 10, (money.positiveOrder & 1) == 0 ? 1 : 0);
    }
    data[8] = FirstByte(money.decimalSep, ywx::CMoneyStyle::kSeparatorSize);
    data[9] = FirstByte(money.thousandSep, ywx::CMoneyStyle::kSeparatorSize);
    Put16(data, 12, static_cast<uint32_t>(money.numDigits));
}
// Face and character set identify a font here; size, weight and colour travel as text attributes
// instead. The separator byte keeps a face ending in digits from running into the set: "X1" with
// set 2 and "X" with set 12 would otherwise both read "X12".
std::string FontKey(const ywx::CTextStyle& text)
{
    return FixedText(text.logFont.lfFaceName, ywx::kLogFontFaceSize).toStdString() + '\x01' +
           std::to_string(text.logFont.lfCharSet);
}

// The older arrangement code of an ordinary branch and its alignment.
void OrdinaryArrangement(int32_t model, uint16_t& code, uint16_t& alignment)
{
    static constexpr uint16_t kCodes[] = {0,  0, 0,  1, 1, 1, 3,  15, 4, 8, 2, 16, 12,
                                          22, 5, 18, 6, 9, 7, 19, 34, 0, 0, 2, 16};
    static constexpr uint16_t kAlign[] = {0, 2, 1, 0, 2, 1};
    // A style outside a table gives 0. Styles 0 to 2 share code 0 and styles 3 to 5 share code 1,
    // and the alignment tells the three apart: style 4 gives code 1 with alignment 2. From style 6
    // on the alignment is 0 and the code alone carries the arrangement.
    code = model >= 0 && model < static_cast<int32_t>(std::size(kCodes)) ? kCodes[model] : 0;
    alignment = model >= 0 && model < static_cast<int32_t>(std::size(kAlign)) ? kAlign[model] : 0;
}

// The listed styles are 21 plus a multiple of 32. The multiple that gives 53 has no case of its
// own and falls to the default 29, as does any style outside this pattern.
uint16_t AssistantsArrangement(int32_t model)
{
    switch (model) {
        case 21:
            return 23;
        case 85:
            return 25;
        case 117:
            return 28;
        case 149:
            return 32;
        case 181:
            return 24;
        case 213:
            return 26;
        case 245:
            return 33;
        default:
            return 29;
    }
}

// Decides between two ways to store a background: a solid one puts its colour into the head
// record, another kind writes a no-colour marker there and a separate record with its fill number.
// Head and fill record must use the same answer.
bool IsSolid(const ywx::CBackgroundValue& background)
{
    return background.kind == ywx::CBackgroundValue::kSimpleColor;
}

// Mixes the fields in the manner of FNV, starting from the kind. The picture counts by its
// address, so backgrounds whose pictures are separate objects normally land in different buckets
// and get separate fill numbers. The hash narrows the search and FillNumber still compares the
// values.
uint64_t FillHash(const ywx::CBackgroundValue& b)
{
    uint64_t h = b.kind;
    const auto mix = [&h](uint64_t v) { h = (h ^ v) * 0x100000001B3ULL; };
    mix(b.flags);
    mix(b.color);
    mix(static_cast<uint32_t>(b.gradStyle));
    mix(static_cast<uint32_t>(b.gradType));
    mix(b.gradVar);
    mix(b.gradColor2);
    mix(reinterpret_cast<uintptr_t>(b.picture.Get()));
    return h;
}

// A child that cannot be fetched is left out, so the result may be shorter than the count the
// position reports. The assistants count is required by the call but not used.
std::vector<XPtr<ywx::XChPosition>> ChildrenOf(ywx::XChPosition& position)
{
    std::vector<XPtr<ywx::XChPosition>> out;
    int32_t assistants = 0;
    const int32_t count = position.GetChildCount(assistants);
    for (int32_t i = 0; i < count; ++i) {
        XPtr<ywx::XChPosition> child;
        if (position.GetChild(i, &child) >= 0 && child) {
            out.push_back(child);
        }
    }
    return out;
}

// Boxes that take the children of a co-box that gave way, by box.
using AdoptedChildren = std::unordered_map<ywx::XChPosition*, std::vector<XPtr<ywx::XChPosition>>>;

// The records list a branch whose first box is a group as groups only, and a reader hangs
// every group's members below the manager. Where groups and other boxes share a branch, the
// groups give way to their members, so that no box loses its content or its place. A co-box
// among the members cannot lead that branch (the records would take every box of it for a
// co-manager and drop their branches): it gives way too, and its children go below the first
// co-manager, where the records put a co-managed branch's children.
void FlattenMixedGroups(std::vector<XPtr<ywx::XChPosition>>& children, AdoptedChildren& adopted)
{
    const auto isGroup = [](const XPtr<ywx::XChPosition>& child) {
        return child->GetKindCode() == ywx::kLinkGroup;
    };
    // Branches made up of groups alone, or without a group, stay as they are. An empty list also
    // leaves here, since none_of is true for it.
    if (std::none_of(children.begin(), children.end(), isGroup) ||
        std::all_of(children.begin(), children.end(), isGroup)) {
        return;
    }
    std::vector<XPtr<ywx::XChPosition>> flat;
    for (const XPtr<ywx::XChPosition>& child : children) {
        if (!isGroup(child)) {
            flat.push_back(child);
            continue;
        }
        std::vector<XPtr<ywx::XChPosition>> orphans;
        for (const XPtr<ywx::XChPosition>& member : ChildrenOf(*child)) {
            // The co-box's children wait in orphans for the next member that is kept. With members
            // C (a co-box over x and y), m1 and m2, the flat list receives m1 and m2, and x and y
            // are noted under m1.
            if (member->GetKindCode() == ywx::kLinkCoBox) {
                const std::vector<XPtr<ywx::XChPosition>> below = ChildrenOf(*member);
                orphans.insert(orphans.end(), below.begin(), below.end());
                continue;
            }
            flat.push_back(member);
            if (!orphans.empty()) {
                // Appended rather than assigned, because the member may already have adopted
                // children. WriteBoxTree adds this list to the member's own children when it
                // reaches that box, so adoption has to happen before the member is visited.
                auto& list = adopted[member.Get()];
                list.insert(list.end(), orphans.begin(), orphans.end());
                orphans.clear();
            }
        }
        // A co-box without co-managers: its children stand in its place.
        flat.insert(flat.end(), orphans.begin(), orphans.end());
    }
    children = std::move(flat);
}

// Collects the whole iteration into strong references, so callers can loop without holding the
// iterator. The pointer is cleared before it is handed to Next again, and a null iterator gives an
// empty list.
std::vector<XPtr<ywx::XObj>> Items(ywx::XIterator* iterator)
{
    std::vector<XPtr<ywx::XObj>> out;
    XPtr<ywx::XObj> item;
    while (iterator && iterator->Next(item)) {
        out.push_back(item);
        item.ResetObjectPtr();
    }
    return out;
}

// Positions are known by their data object, as the lines that end at them name them.
ywx::XObj* Key(ywx::XChPosition* position)
{
    return position ? position->AsDataObject() : nullptr;
}

// The value is read through GetName of the holder's data object. Without a holder or a data object
// the result is an empty variant, which the callers treat as no value.
ywx::XVariant ValueOf(ywx::XObj* holder)
{
    ywx::XVariant out;
    ywx::CDataUnknown* data = holder ? holder->AsDataObject() : nullptr;
    if (data) {
        data->GetName(out);
    }
    return out;
}

}  // namespace

COlderRecordSet::COlderRecordSet(CRecordStreamWriter& records, ywx::CProject& project)
    : m_records(records), m_project(project)
{
}

COlderRecordSet::~COlderRecordSet() = default;

// The first failure sticks: once m_ok is false the short circuit keeps the writer from being
// called again. That is why most callers ignore the return value and simply go on.
bool COlderRecordSet::Mark(uint16_t tag)
{
    m_ok = m_ok && m_records.WriteMark(tag);
    return m_ok;
}

// An empty body or one above kMaxRecordData fails the whole write, not just this record. Long data
// therefore has to be split or cut before it gets here.
bool COlderRecordSet::Record(uint16_t tag, const std::vector<uint8_t>& data)
{
    m_ok = m_ok && !data.empty() && data.size() <= kMaxRecordData &&
           m_records.WriteRecord(tag, data.data(), data.size());
    return m_ok;
}

// The body is the bare value without a leading size word, unlike the records built by Buffer with
// its default argument.
bool COlderRecordSet::WordRecord(uint16_t tag, uint16_t value)
{
    std::vector<uint8_t> data(2);
    PutU16(data.data(), value);
    return Record(tag, data);
}

bool COlderRecordSet::DwordRecord(uint16_t tag, uint32_t value)
{
    std::vector<uint8_t> data(4);
    PutU32(data.data(), value);
    return Record(tag, data);
}

bool COlderRecordSet::TextRecord(uint16_t tag, const QByteArray& text)
{
    // Texts longer than a record can frame are cut: the record stays readable.
    std::vector<uint8_t> data(
        text.constData(), text.constData() + std::min<qsizetype>(text.size(), kMaxRecordData - 1));
    // The cut above leaves one byte free for this terminator, so the longest text fills a record
    // exactly. The terminator also makes an empty text a body of one byte, which Record accepts.
    data.push_back(0);
    return Record(tag, data);
}

// Each run takes eight bytes: kind at 0, value at 2, text position at 6. The runs keep the order
// of the list, and an empty list still writes the two marks.
bool COlderRecordSet::Attributes(const std::vector<SOlderAttribute>& attributes)
{
    Mark(Open(kGroupAttributes));
    for (const SOlderAttribute& attribute : attributes) {
        std::vector<uint8_t> data = Buffer(8, false);
        Put16(data, 0, attribute.kind);
        Put32(data, 2, attribute.value);
        Put16(data, 6, attribute.position);
        Record(kRecAttribute, data);
    }
    return Mark(Close(kGroupAttributes));
}

// Spreads a byte string over successive records with the same tag. If a piece fails, m_ok makes
// the remaining Record calls do nothing.
bool COlderRecordSet::ChunkedBytes(uint16_t tag, const QByteArray& bytes)
{
    for (const std::vector<uint8_t>& piece :
         OlderChunks(reinterpret_cast<const uint8_t*>(bytes.constData()),
                     static_cast<size_t>(bytes.size()))) {
        Record(tag, piece);
    }
    return m_ok;
}

// Gives the packing of the reports, which receives this object, the same field numbers that the
// definitions and layouts use.
int32_t COlderRecordSet::GetFieldId(ywx::XChFieldDef* field)
{
    return FieldNumber(field);
}

// Looks for the object itself first and then for its id, so another object standing for the same
// definition still finds the number. The result is -1 when neither is known or the pointer is
// null.
int32_t COlderRecordSet::FieldNumber(ywx::XChFieldDef* def)
{
    const auto found = m_fieldIndex.find(def);
    if (found != m_fieldIndex.end()) {
        return found->second;
    }
    if (def) {
        const auto byId = m_fieldById.find(def->GetId());
        if (byId != m_fieldById.end()) {
            return byId->second;
        }
    }
    return -1;
}

// The order of the calls matters. The field list must exist before layouts are encoded with field
// numbers, and fonts, layouts and the box count must be complete before the first record, since
// they are written ahead of the boxes. The two early returns happen before anything has been
// written.
bool COlderRecordSet::Write()
{
    if (!m_project.GetMainSubChart(&m_chart) || !m_chart) {
        return false;
    }
    // Free objects are stored from the page's corner, as record 0x0022 gives its margins.
    ywx::CSubChartStyle page(ywx::CSubChartStyle::kMaskPageMargins);
    // The margins are taken over only if the page setup really delivers them; otherwise the
    // members keep the values they already have.
    if (PageSetup(page) && (page.mask & ywx::CSubChartStyle::kMaskPageMargins)) {
        m_marginLeft = page.pageMargins.left;
        m_marginTop = page.pageMargins.top;
    }
    BuildFieldList();
    if (!CollectFontsAndCounts()) {
        return false;
    }
    WriteFieldDefinitions();
    WriteChartGroup();
    return m_ok;
}

// A field's number is its index in m_fields, so the order of the project's definitions fixes the
// numbers used in definitions, layouts, box values and reports. Items that are not field
// definitions take no number.
void COlderRecordSet::BuildFieldList()
{
    XPtr<ywx::XIterator> defs;
    m_project.GetFieldDefs(&defs);
    for (const XPtr<ywx::XObj>& item : Items(defs.Get())) {
        auto def = XPtr<ywx::XChFieldDef>::Cast(item.Get());
        if (!def) {
            continue;
        }
        SField field;
        field.def = def;
        field.dataType = def->GetBaseType() & 0xFF;
        field.link = def->IsLinkField();
        field.picture = field.dataType == kTypePicture;
        // Both maps are filled before the entry is appended, while the list's size is still the
        // index the entry will get.
        m_fieldIndex[def.Get()] = static_cast<int32_t>(m_fields.size());
        m_fieldById[def->GetId()] = static_cast<int32_t>(m_fields.size());
        m_fields.push_back(field);
        // A linked picture takes two numbers, its own and one for a companion without a definition
        // that carries the file reference. If the picture is number 2, the companion is 3 and the
        // next definition 4. Later code finds the owner at i - 1, so nothing may come between the
        // two.
        if (field.link && field.picture) {
            m_fields.push_back(SField{});
        }
    }
}

// Looks a font up without adding it; -1 means that the collecting pass did not meet it.
int32_t COlderRecordSet::FontNumber(const ywx::CTextStyle& text)
{
    const auto found = m_fontByKey.find(FontKey(text));
    return found == m_fontByKey.end() ? -1 : found->second;
}

// The number is the index in the font table. New fonts have to arrive before WriteFontTable runs,
// as a font added later would get a number the written table does not contain. This is why
// layouts, values and formatted texts are all examined in the collecting pass.
int32_t COlderRecordSet::AddFont(const ywx::CTextStyle& text)
{
    const std::string key = FontKey(text);
    const auto found = m_fontByKey.find(key);
    if (found != m_fontByKey.end()) {
        return found->second;
    }
    const auto number = static_cast<int32_t>(m_fonts.size());
    m_fonts.push_back(
        SFont{FixedText(text.logFont.lfFaceName, ywx::kLogFontFaceSize), text.logFont.lfCharSet});
    m_fontByKey.emplace(key, number);
    return number;
}

// Equal backgrounds share a number. Unlike fonts, fills are numbered while the chart and its boxes
// are being written, so the first one met gets 0 and the fill table can go out only after the last
// caller. A copy is kept, because the caller's style object is short-lived.
int32_t COlderRecordSet::FillNumber(const ywx::CBackgroundValue& background)
{
    const uint64_t hash = FillHash(background);
    const auto range = m_fillByHash.equal_range(hash);
    for (auto it = range.first; it != range.second; ++it) {
        if (m_fills[static_cast<size_t>(it->second)]->IsEqual(background)) {
            return it->second;
        }
    }
    const auto number = static_cast<int32_t>(m_fills.size());
    m_fills.push_back(std::make_unique<ywx::CBackgroundValue>(background));
    m_fillByHash.emplace(hash, number);
    return number;
}

// Answers null when the position has no box layout, when no layout service is set, or when the
// conversion fails. LayoutNumber turns that into -1.
XPtr<ywxls::ILSBoxLayout> COlderRecordSet::OlderLayoutOf(ywx::XChPosition* position)
{
    ywx::CL6PosStyle style(ywx::CL6PosStyle::kMaskBoxLayout);
    if (!position || !position->GetL6PositionStyle(style, true) ||
        (style.mask & ywx::CL6PosStyle::kMaskBoxLayout) == 0 || !style.boxLayout) {
        return {};
    }
    ywxl6::IBoxLayoutService* service = ywxl6::BoxLayoutServiceSlot();
    XPtr<ywxls::ILSBoxLayout> older;
    if (!service || !service->ConvertToLegacyLayout(style.boxLayout.Get(), &older)) {
        return {};
    }
    return older;
}

// Two caches are used: by grid object, so that boxes sharing a grid convert it once, and by
// content, so that different grids with the same result share a number. The collecting pass asks
// for every box it counts, so calls made while boxes are written are answered from the first cache
// and add nothing to the layout table already sent.
int32_t COlderRecordSet::LayoutNumber(ywx::XChPosition* position)
{
    ywx::CL6PosStyle style(ywx::CL6PosStyle::kMaskBoxLayout);
    if (!position || !position->GetL6PositionStyle(style, true) ||
        (style.mask & ywx::CL6PosStyle::kMaskBoxLayout) == 0 || !style.boxLayout) {
        return -1;
    }
    ywx::XObj* grid = style.boxLayout.Get();
    const auto known = m_layoutOfGrid.find(grid);
    if (known != m_layoutOfGrid.end()) {
        return known->second;
    }
    XPtr<ywxls::ILSBoxLayout> older = OlderLayoutOf(position);
    int32_t number = -1;
    if (older) {
        ywx::CLSBoxLayoutStyle margins(
            ywx::CLSBoxLayoutStyle::kMaskLeftMargin | ywx::CLSBoxLayoutStyle::kMaskTopMargin |
            ywx::CLSBoxLayoutStyle::kMaskRightMargin | ywx::CLSBoxLayoutStyle::kMaskBottomMargin);
        older->GetLayoutStyle(margins);
        // The number goes to offset 0, the margins to 2 to 9 in the order top, left, bottom,
        // right, and the design codes after them. The margins belong to the compared content, so
        // layouts that differ in a margin alone stay apart.
        std::vector<uint8_t> record = Buffer(10, false);
        PutLengthWord(record, 2, margins.topMargin);
        PutLengthWord(record, 4, margins.leftMargin);
        PutLengthWord(record, 6, margins.bottomMargin);
        PutLengthWord(record, 8, margins.rightMargin);
        const std::vector<uint8_t> code =
            EncodeBoxLayout(*older, [this](ywx::XChFieldDef* def) { return FieldNumber(def); });
        record.insert(record.end(), code.begin(), code.end());
        // Equal layouts share one number; the number word is left out of the comparison.
        const std::string key(record.begin() + 2, record.end());
        const auto same = m_layoutByContent.find(key);
        if (same != m_layoutByContent.end()) {
            number = same->second;
        } else {
            number = static_cast<int32_t>(m_layouts.size());
            // The number is known only once no equal layout has been found, so it is filled in
            // last.
            Put16(record, 0, static_cast<uint32_t>(number));
            m_layouts.push_back(SLayout{older, std::move(record), {}, {}});
            m_layoutByContent.emplace(key, number);
            // Runs once for each distinct layout, as its items and their fonts are the same for
            // the boxes that share it.
            TakeLayoutItems(m_layouts.back());
        }
    }
    // A failed conversion is remembered as -1 too, so it is not tried again for the next box with
    // this grid.
    m_layoutOfGrid.emplace(grid, number);
    return number;
}

// Fills shown, a flag for each field number, and shownFields, the same fields in the order of
// their first appearance. CollectFontsAndCounts uses the order to number the fonts of shown values
// first. Fonts set on the layout items themselves are added on the way.
void COlderRecordSet::TakeLayoutItems(SLayout& layout)
{
    layout.shown.assign(m_fields.size(), false);
    ywx::CLSBoxLayoutStyle style(ywx::CLSBoxLayoutStyle::kMaskRowCount |
                                 ywx::CLSBoxLayoutStyle::kMaskColumnCount);
    layout.older->GetLayoutStyle(style);
    // The header and footer areas first, then the grid, each row's cells left to right.
    std::vector<int32_t> rows = {-2, -1};
    for (int32_t row = 0; row < style.rowCount; ++row) {
        rows.push_back(row);
    }
    for (const int32_t row : rows) {
        // The two negative rows are asked for two cells each, whatever the grid's column count.
        const int32_t columns = row < 0 ? 2 : style.columnCount;
        for (int32_t column = 0; column < columns; ++column) {
            XPtr<ywxls::ILSCell> cell;
            if (!layout.older->GetCell(row, column, &cell) || !cell) {
                continue;
            }
            for (int32_t r = 0; r < cell->GetRowCount(); ++r) {
                XPtr<ywxls::ILSRow> rowItem;
                if (!cell->GetRow(r, &rowItem)) {
                    continue;
                }
                auto items = XPtr<ywxls::ILSItemsRow>::Cast(rowItem.Get());
                for (int32_t i = 0; items && i < items->GetItemCount(); ++i) {
                    XPtr<ywxls::ILSItem> item;
                    if (!items->GetItem(i, &item) || !item) {
                        continue;
                    }
                    auto* field = dynamic_cast<ywxls::ILSField*>(item.Get());
                    const auto known =
                        field ? m_fieldById.find(field->GetFieldDef(nullptr)) : m_fieldById.end();
                    // Items that are not fields, fields the project does not define and picture
                    // fields are passed over; pictures have no text and so need no font.
                    if (known == m_fieldById.end() ||
                        m_fields[static_cast<size_t>(known->second)].picture) {
                        continue;
                    }
                    // An item that carries a text style of its own shows its font.
                    TextProp text(ywx::CTextStyle::kAllFieldsMask);
                    if (ywx::CDataUnknown* data = item->AsDataObject();
                        data && data->GetStyle(text, 0) &&
                        (text.mask & ywx::CTextStyle::kMaskFaceName) != 0) {
                        AddFont(text);
                    }
                    const auto index = static_cast<size_t>(known->second);
                    // A field placed twice in a layout is listed once, at its first place.
                    if (!layout.shown[index]) {
                        layout.shown[index] = true;
                        layout.shownFields.push_back(index);
                    }
                }
            }
        }
    }
}

// Needs a field with a definition, so the companion of a linked picture must not be passed in;
// both callers see to that. A value without a format of its own or without a text style adds
// nothing, and WriteFieldValues writes no attributes in the same cases.
void COlderRecordSet::AddValueFont(ywx::XChPosition* position, const SField& field)
{
    XPtr<ywx::XChField> value;
    if (!position->FindFieldFormat(field.def->GetId(), &value) || !value) {
        return;
    }
    TextProp text(ywx::CTextStyle::kAllFieldsMask);
    if (ywx::CDataUnknown* data = value->AsDataObject(); data && data->GetStyle(text, 0)) {
        AddFont(text);
    }
}

bool COlderRecordSet::CollectFontsAndCounts()
{
    // Boxes: their layouts and the fonts of the values they show, on a stack of our own.
    std::vector<ywx::XChPosition*> stack;
    if (ywx::XChPosition* root = m_chart->GetRootPosition()) {
        stack.push_back(root);
    }
    // The root is the chart's own holder: it takes number 0 when written, has no content of its
    // own and is not counted.
    bool first = true;
    while (!stack.empty()) {
        ywx::XChPosition* position = stack.back();
        stack.pop_back();
        if (!first) {
            ++m_boxCount;
            // The fonts of what the box's layout shows come first; every other value of the box
            // writes its font too, so its font has to be in the table as well.
            const int32_t layoutNumber = LayoutNumber(position);
            const SLayout* layout =
                layoutNumber >= 0 ? &m_layouts[static_cast<size_t>(layoutNumber)] : nullptr;
            if (layout) {
                for (const size_t index : layout->shownFields) {
                    AddValueFont(position, m_fields[index]);
                }
            }
            // The second round covers the values the layout does not show. Running it after the
            // first keeps the lower font numbers for visible text.
            for (size_t i = 0; i < m_fields.size(); ++i) {
                const SField& field = m_fields[i];
                if (field.def && !field.picture && !(layout && layout->shown[i])) {
                    AddValueFont(position, field);
                }
            }
        }
        first = false;
        int32_t assistants = 0;
        const int32_t count = position->GetChildCount(assistants);
        XPtr<ywx::XChPosition> holder;
        // The assistants holder gets a box number and a record in WriteBoxTree, so it is visited
        // and counted like a box.
        if (assistants > 0 && position->GetAssistantGroup(&holder) && holder) {
            stack.push_back(holder.Get());
        }
        // Pushed from last to first, so that the stack gives the children back in their own order
        // and the font numbers follow it.
        for (int32_t i = count - 1; i >= 0; --i) {
            XPtr<ywx::XChPosition> child;
            if (position->GetChild(i, &child) >= 0 && child) {
                stack.push_back(child.Get());
            }
        }
    }
    // Box numbers are 16-bit and 0xFFFF is taken by kNoNumber. Giving up here keeps a chart with
    // too many boxes from leaving a half-written stream.
    if (m_boxCount > kMostBoxes) {
        return false;
    }
    // Titles: a text's runs give their fonts, an empty title its text style.
    for (int32_t kind = 1; kind <= 6; ++kind) {
        XPtr<ywx::XChSubTitle> title;
        ywx::CTextStyle text(ywx::CTextStyle::kAllFieldsMask);
        if (!m_chart->FindSubTitle(kind, title) || !title || !title->GetTextStyle(text)) {
            continue;
        }
        ywx::XVariant value;
        title->GetText(value, false);
        // Formatted adds the fonts of the text's characters, and its result is kept for
        // WriteTitles, so the rich text is taken apart once. A title without text still writes one
        // set of attributes and therefore needs the font of its base style.
        if (value.Kind() == ywx::kVarText && !value.Text().isEmpty()) {
            m_formatted.emplace(title.Get(), Formatted(value.Text(), text));
        } else {
            AddFont(text);
        }
    }
    // Drawings with texts.
    for (const XPtr<ywx::XObj>& item : Drawings()) {
        auto drawing = XPtr<ywx::XChDrawing>::Cast(item.Get());
        ywx::CDrawingStyle place(ywx::CDrawingStyle::kMaskDrawingKind);
        if (!drawing || !drawing->GetDrawingStyle(place)) {
            continue;
        }
        const int32_t type = place.drawingKind;
        // These are the drawing kinds that can carry text; for lines, pictures and other kinds
        // there is no font to collect.
        if (type != 3 && type != 4 && type != 5 && type != 7 && type != 8) {
            continue;
        }
        ywx::CTextStyle text(ywx::CTextStyle::kAllFieldsMask);
        drawing->GetTextStyle(text);
        ywx::XVariant value;
        // Kinds 4, 7 and 8 hold rich text and are split into runs here. Kinds 3 and 5 are plain,
        // use one font for the whole text and get no entry in m_formatted, which WriteFreeObjects
        // later takes as the sign to write them plainly.
        const bool rich = type == 4 || type == 7 || type == 8;
        if (rich) {
            drawing->GetRichText(value, 0);
        } else {
            drawing->GetPlainText(value, 0);
        }
        if (rich && value.Kind() == ywx::kVarText && !value.Text().isEmpty()) {
            m_formatted.emplace(item.Get(), Formatted(value.Text(), text));
        } else {
            AddFont(text);
        }
    }
    return true;
}

// Searches the project's category defaults for a money format. If the defaults object, the
// category or a property of the expected type is absent, the format stays as constructed with an
// empty mask.
ywx::CMoneyStyle COlderRecordSet::DefaultMoneyFormat()
{
    ywx::CMoneyStyle money(0);
    XPtr<ywx::CDataUnknown> map;
    XPtr<ywx::XProperty> found;
    auto* defaults = m_project.FindObject(ywx::kTypeDesignMap, ywx::kFieldCtgDefaultsId, &map)
                         ? dynamic_cast<ywx::XFieldCtgStyles*>(map.Get())
                         : nullptr;
    if (defaults && defaults->GetCategoryStyle(kMoneyTypeGroup, ywx::kPropMoneyFormat, found)) {
        if (auto* typed = dynamic_cast<ywx::XPropT<ywx::CMoneyStyle>*>(found.Get())) {
            money.FillFrom(typed->GetRecord());
        }
    }
    return money;
}

// Bytes 4 to 13 have the same layout as in the chart record; the flags at 16 say which parts
// count. For amounts the currency bytes and the symbol placement stay zero.
std::vector<uint8_t> COlderRecordSet::NumberFormat(const SField& field)
{
    std::vector<uint8_t> data = Buffer(18);
    Put16(data, 14, 1);
    // Three bits are set for every number format; 1 is added when a currency code was written and
    // 8 when leadingZero is -1. A money field of group 10 with leadingZero -1 therefore ends with
    // 0x1F.
    uint16_t flags = 0x2 | 0x4 | 0x10;
    if (field.dataType == kTypeMoney) {
        ywx::CMoneyStyle money(ywx::CMoneyStyle::kAllFieldsMask);
        field.def->GetMoneyStyle(money);
        // The type word holds the data type in its low byte and the group above it: 0x0A03 is data
        // type 3 in group 10. Money fields of other groups are written without a currency code.
        const bool group10 = ((field.def->GetTypeWord() >> 8) & 0xFF) == kMoneyTypeGroup;
        PutMoneyFormat(data, money, group10);
        if (group10) {
            flags |= 1;
        }
        if (money.leadingZero == -1) {
            flags |= 8;
        }
    } else {
        ywx::CAmountStyle amount(ywx::CAmountStyle::kAllFieldsMask);
        field.def->GetAmountStyle(amount);
        data[8] = FirstByte(amount.decimalSep, 4);
        data[9] = FirstByte(amount.thousandSep, 4);
        Put16(data, 12, static_cast<uint32_t>(amount.numDigits));
        if (amount.leadingZero == -1) {
            flags |= 8;
        }
    }
    Put16(data, 16, flags);
    return data;
}

// Writes one entry for each item of m_fields, companions included, so that the numbers agree with
// those used in layouts and box values. The entry is number, kind, name and, for number kinds, a
// number format.
bool COlderRecordSet::WriteFieldDefinitions()
{
    Mark(Open(kGroupFieldDefs));
    // Counts the entries of the first group only: with 35 fields the word is 30 and the remaining
    // five stand in the following group.
    WordRecord(kRecFieldCount,
               static_cast<uint16_t>(std::min<size_t>(m_fields.size(), kMostFieldsInGroup)));
    Mark(Open(kGroupFields));
    bool wide = false;
    for (size_t i = 0; i < m_fields.size(); ++i) {
        const SField& field = m_fields[i];
        if (wide) {
            DwordRecord(kRecFieldNumber, static_cast<uint32_t>(i));
        } else {
            WordRecord(kRecFieldNumber, static_cast<uint16_t>(i));
        }
        uint16_t kind = kKindText;
        QString name;
        // An entry without a definition is the companion of a linked picture. It is never the
        // first in the list, so the entry before it exists and supplies the name, for example
        // "Photo" giving "Photo.lnk".
        if (!field.def) {
            kind = kKindLink;
            m_fields[i - 1].def->GetDisplayName(name);
            name += QStringLiteral(".lnk");
        } else {
            field.def->GetDisplayName(name);
            // The link test comes first, so a linked text or number field counts as a link
            // whatever its data type. A field that matches no branch keeps the text kind set
            // above.
            if (field.link && field.def->GetId() != kLinkedPictureId) {
                kind = kKindLink;
            } else if (field.dataType == kTypeName) {
                kind = kKindName;
            } else if (field.dataType == kTypeMoney || field.dataType == kTypeNumber) {
                kind = kKindNumber;
            } else if (field.picture) {
                kind = kKindPicture;
            }
        }
        WordRecord(kRecFieldKind, kind);
        TextRecord(kRecText, OlderText(name));
        if (kind == kKindNumber) {
            Record(kRecNumberFormat, NumberFormat(field));
        }
        // Changes groups after the thirtieth entry, and only if another one follows, so exactly 30
        // fields leave no empty second group behind. WriteFieldValues makes the same change at the
        // same index.
        if (!wide && i + 1 == kMostFieldsInGroup && i + 1 < m_fields.size()) {
            Mark(Close(kGroupFields));
            Mark(Open(kGroupMoreFields));
            wide = true;
        }
    }
    Mark(Close(wide ? kGroupMoreFields : kGroupFields));
    ProjectProp style(ywx::CProjectStyle::kMaskShowSymbols | ywx::CProjectStyle::kMaskSetting10 |
                      ywx::CProjectStyle::kMaskShowHiddenFields);
    m_project.GetStyle(style, 0);
    std::vector<uint8_t> options = Buffer(34);
    // Each setting passes through a byte first, so a value of -1 is stored as 255 and not as
    // 0xFFFF.
    Put16(options, 2, static_cast<uint8_t>(style.showSymbols));
    Put16(options, 4, static_cast<uint8_t>(style.setting10));
    Put16(options, 6, static_cast<uint8_t>(style.showHiddenFields));
    Put16(options, 8, 1);
    Put16(options, 10, 1);
    Put16(options, 12, 0xFFFF);
    Put16(options, 18, 29);
    Put16(options, 20, 0xFFFF);
    Put16(options, 22, 0xFFFF);
    Record(kRecProjectOptions, options);
    return Mark(Close(kGroupFieldDefs));
}

// The record order follows the references. Layouts, fonts and defaults come before titles and
// boxes, boxes before lines because the lines need box numbers, and fills after the chart, boxes
// and free objects that ask for fill numbers.
bool COlderRecordSet::WriteChartGroup()
{
    Mark(Open(kGroupOlderChartBody));
    std::vector<uint8_t> unit = Buffer(8);
    Put16(unit, 4, static_cast<uint32_t>(kUnitsPerInch));
    Put16(unit, 6, kDefaultUnitDivisor);
    Record(kRecUnit, unit);

    ywx::CBoxStyle chartBox(ywx::CBoxStyle::kAllFieldsMask);
    ywx::CShadowStyle chartShadow(ywx::CShadowStyle::kAllFieldsMask);
    ChartBoxLook(chartBox, chartShadow);
    std::vector<uint8_t> chart = Buffer(34);
    Put16(chart, 2, static_cast<uint32_t>(std::min(m_boxCount, 0xFFFF)));
    PutMoneyFormat(chart, DefaultMoneyFormat(), true);
    Put16(chart, 14, 1);
    const bool solidChart = IsSolid(chartBox.background);
    // The colour, the marker word at 32 and the fill record further down have to agree. A solid
    // chart has its colour and 0; another background has 0xFFFFFFFF, 0xFF and a kRecChartFill
    // record.
    if (solidChart) {
        PutColour(chart, 16, chartBox.background.color);
    } else {
        Put32(chart, 16, kNoColour);
    }
    BranchProp branch(ywx::CBranchLayout::kMaskDisplacement);
    // The && serves as a guard: without a data object no style is read and the displacement keeps
    // its initial value.
    m_chart->AsDataObject() && m_chart->AsDataObject()->GetStyle(branch, 0);
    PutLength(chart, 20, branch.displacement.second);
    // The header titles' distance (titles 1 and 3), then the footer titles' (4 and 6): the
    // largest, and at least an inch.
    const auto titleDistance = [this](int32_t first, int32_t second) {
        // Starts at 144 units, one inch, as the lower bound. Title lengths of 72 and -288 units
        // give 288, since the sign is dropped. A missing title changes nothing.
        int32_t distance = kUnitsPerInch;
        for (const int32_t kind : {first, second}) {
            XPtr<ywx::XChSubTitle> title;
            ywx::CSubTitleStyle style(ywx::CSubTitleStyle::kMaskTitleValue);
            if (m_chart->FindSubTitle(kind, title) && title && title->GetSubTitleStyle(style)) {
                // The absolute value is taken in 64 bits because that of the smallest 32-bit
                // number does not fit in 32. The result is limited to INT32_MAX before it goes
                // back.
                const int64_t length =
                    std::abs(static_cast<int64_t>(LengthTo144(style.titleValue)));
                distance = static_cast<int32_t>(
                    std::max<int64_t>(distance, std::min<int64_t>(length, INT32_MAX)));
            }
        }
        return static_cast<uint32_t>(distance);
    };
    Put32(chart, 24, titleDistance(1, 3));
    Put32(chart, 28, titleDistance(4, 6));
    Put16(chart, 32, solidChart ? 0 : 0xFF);
    Record(kRecChart, chart);

    ProjectProp project(ywx::CProjectStyle::kMaskSetting40);
    m_project.GetStyle(project, 0);
    std::vector<uint8_t> option = Buffer(4);
    Put16(option, 2, static_cast<uint8_t>(project.setting40));
    Record(kRecChartOption, option);

    WritePageSetup();

    Mark(Open(kGroupLayouts));
    for (const SLayout& layout : m_layouts) {
        Record(kRecLayout, layout.record);
    }
    Mark(Close(kGroupLayouts));

    WriteFontTable();
    // The chart's default text runs, all starting at position 0: font 0, size 10, no style bits,
    // colour 0, alignment 1, no word wrap and no name format. Font 0 is the first font of the
    // table written just above.
    Attributes({{8, 0, 0},
                {5, 0, 0},
                {6, 0, 0},
                {7, 1, 0},
                {2, 0, 0},
                {9, 10, 0},
                {1, 0, 0},
                {3, 0, 0},
                {14, 0, 0}});
    WriteTitles();

    std::vector<uint8_t> frame = Buffer(16);
    // Frame, shape, pen and colour sit at the same offsets as in a box frame record. The second
    // argument selects the chart's frame codes; boxes and drawings pass false.
    Put16(frame, 2, OlderFrameCode(chartBox.frameStyle, true));
    Put16(frame, 4, OlderShapeCode(chartBox.shape));
    Put16(frame, 8, OlderPenCode(chartBox.lineStyle));
    PutColour(frame, 10, chartBox.lineColor);
    Record(kRecChartFrame, frame);
    Record(kRecChartShadow, OlderShadowRecord(chartShadow));
    if (!solidChart) {
        DwordRecord(kRecChartFill, static_cast<uint32_t>(FillNumber(chartBox.background)));
    }
    // The root's key, matching the number 0 that WriteBoxTree gives to the root position.
    WordRecord(kRecRoot, 0);
    Mark(Open(kGroupBoxes));
    WriteBoxTree();
    Mark(Close(kGroupBoxes));
    // Has to follow the boxes: WriteBoxTree fills m_boxNumbersById, and a line whose ends are not
    // in that map is skipped.
    Mark(Open(kGroupLines));
    WriteLines();
    Mark(Close(kGroupLines));
    Mark(Open(kGroupFreeObjects));
    WriteFreeObjects();
    Mark(Close(kGroupFreeObjects));
    // By now the chart, the boxes and the free objects have asked for their fill numbers, so the
    // list is complete.
    WriteFills();
    WriteReports();
    return Mark(Close(kGroupOlderChartBody));
}

bool COlderRecordSet::PageSetup(ywx::CSubChartStyle& page)
{
    // The page settings of the chart's design with the sub-chart's own centring.
    return m_chart->GetSubChartStyle(page);
}

// Tries the chart's own look first. If the box style or shadow cannot be read, or the background
// is of kind none, both are read again in the chart mode. The caller's masks are saved because the
// first attempt works on the same objects.
void COlderRecordSet::ChartBoxLook(ywx::CBoxStyle& box, ywx::CShadowStyle& shadow)
{
    const uint32_t boxMask = box.mask;
    const uint32_t shadowMask = shadow.mask;
    if (m_chart->GetBoxStyle(box) && m_chart->GetBoxShadowStyle(shadow) &&
        box.background.kind != ywx::CBackgroundValue::kNone) {
        return;
    }
    // Without a fill of its own the chart shows the one of the chart mode.
    const QVML::CModeScope mode(&m_project, kChartStyleMode, m_project.GetMode());
    // Both are rebuilt from the saved masks, so nothing left by the first reading mixes with the
    // second.
    box = ywx::CBoxStyle(boxMask);
    shadow = ywx::CShadowStyle(shadowMask);
    m_chart->GetBoxStyle(box);
    m_chart->GetBoxShadowStyle(shadow);
}

bool COlderRecordSet::WritePageSetup()
{
    ywx::CSubChartStyle page(ywx::CSubChartStyle::kAllFieldsMask);
    PageSetup(page);
    Record(kRecPageCount, OlderPageCountRecord(page));
    return Record(kRecPageSetup, OlderPageSetupRecord(page));
}

// Writes two records for each font, number with character set and then number with face name. The
// numbers run on through the second group, whose first font is 30.
bool COlderRecordSet::WriteFontTable()
{
    Mark(Open(kGroupFonts));
    bool more = false;
    for (size_t i = 0; i < m_fonts.size(); ++i) {
        // Tested before the entry is written, so the second group opens only when a thirty-first
        // font exists.
        if (i == kMostFontsInGroup) {
            Mark(Close(kGroupFonts));
            Mark(Open(kGroupMoreFonts));
            more = true;
        }
        std::vector<uint8_t> number = Buffer(4, false);
        Put16(number, 0, static_cast<uint32_t>(i));
        Put16(number, 2, m_fonts[i].charset);
        Record(kRecFontNumber, number);
        std::vector<uint8_t> face = Buffer(2, false);
        Put16(face, 0, static_cast<uint32_t>(i));
        // The limit of 32 counts characters before the conversion, so the stored name can have
        // more bytes than that in a multi-byte code page.
        const QByteArray bytes = OlderText(m_fonts[i].face.left(32));
        face.insert(face.end(), bytes.begin(), bytes.end());
        face.push_back(0);
        Record(kRecFontFace, face);
    }
    return Mark(Close(more ? kGroupMoreFonts : kGroupFonts));
}

// Six entries are written whether or not the titles exist, with indexes 0 to 5 standing for title
// kinds 1 to 6. A missing or empty title gets an empty text and one set of attributes.
bool COlderRecordSet::WriteTitles()
{
    Mark(Open(kGroupTitles));
    for (uint16_t i = 0; i < 6; ++i) {
        WordRecord(kRecTitle, i);
        XPtr<ywx::XChSubTitle> title;
        ywx::CTextStyle text(ywx::CTextStyle::kAllFieldsMask);
        ywx::CShadowStyle shadow(ywx::CShadowStyle::kAllFieldsMask);
        if (m_chart->FindSubTitle(i + 1, title) && title) {
            title->GetTextStyle(text);
            title->GetTextShadowStyle(shadow);
            // Present only for titles that had text in the collecting pass, where their fonts were
            // also added to the table.
            const auto formatted = m_formatted.find(title.Get());
            if (formatted != m_formatted.end()) {
                WriteFormattedText(formatted->second, text.wordWrap != 0, shadow);
                continue;
            }
        }
        TextRecord(kRecText, QByteArray());
        Attributes(FullTextAttributes(text, shadow, FontNumber(text)));
    }
    return Mark(Close(kGroupTitles));
}

// Walks the tree depth first on its own stack. For every manager it writes a branch head, the
// branch layout, the boxes of the branch and an empty branch-end group. Boxes are numbered from 1
// in the order they are written, so a manager's number is known before its own branch is reached.
bool COlderRecordSet::WriteBoxTree()
{
    ywx::XChPosition* root = m_chart->GetRootPosition();
    if (!root) {
        return m_ok;
    }
    struct SFrame {
        ywx::XChPosition* position;
        uint16_t parent;
        uint8_t groupFlag;
        // After the assistants' branches: the rest of the children, as a branch of this owner.
        bool rest = false;
        uint16_t owner = 0;
    };
    std::vector<SFrame> stack{{root, kNoNumber, 0}};
    AdoptedChildren adopted;
    m_boxNumbers[Key(root)] = {0, kNoNumber};
    uint16_t counter = 0;
    const auto branchLayout = [this](ywx::XChPosition* owner, bool assistants) {
        ywx::CBranchLayout branch(ywx::CBranchLayout::kAllFieldsMask);
        // The owner can be null when a manager has assistants but no holder; the default branch
        // style is then used.
        if (owner) {
            owner->GetBranchStyle(branch, true);
        }
        std::vector<uint8_t> data = Buffer(18);
        uint16_t code = 0;
        uint16_t alignment = 0;
        if (assistants) {
            code = AssistantsArrangement(branch.style);
        } else {
            OrdinaryArrangement(branch.style, code, alignment);
        }
        const int32_t x = LengthTo144(branch.displacement.first);
        Put32(data, 2, static_cast<uint32_t>(x));
        PutLength(data, 6, branch.displacement.second);
        Put16(data, 12, code);
        Put16(data, 14, code);
        // For the styles that have an alignment, 0 to 5, a horizontal displacement replaces it:
        // 0xFFFF says that the offset at 2 decides.
        if (!assistants && branch.style >= 0 && branch.style <= 5 && x != 0) {
            alignment = 0xFFFF;
        }
        Put16(data, 16, assistants ? 0 : alignment);
        Record(kRecBranchLayout, data);
    };
    // The owner's number stands three times, at 2, 4 and 8, and its parent's at 6. The word at 12
    // repeats the count for a branch of assistants and is 0 otherwise.
    const auto head = [this](uint16_t owner, uint16_t parent, size_t count, bool assistants,
                             uint8_t groupFirst, uint8_t handedDown, uint8_t coFirst) {
        std::vector<uint8_t> data = Buffer(17);
        Put16(data, 2, owner);
        Put16(data, 4, owner);
        Put16(data, 6, parent);
        Put16(data, 8, owner);
        Put16(data, 10, static_cast<uint32_t>(count));
        Put16(data, 12, assistants ? static_cast<uint32_t>(count) : 0);
        data[14] = groupFirst;
        data[15] = handedDown;
        data[16] = coFirst;
        Record(kRecBranchHead, data);
    };
    const auto number = [&](ywx::XChPosition* child, uint16_t parent) {
        ++counter;
        m_boxNumbers[Key(child)] = {counter, parent};
        // Negative ids stay out of the map. WriteLines uses -1 for a line end without a data
        // object, so that lookup has to fail.
        if (child->GetId() >= 0) {
            m_boxNumbersById[child->GetId()] = {counter, parent};
        }
        WordRecord(kRecBoxNumber, counter);
        return counter;
    };

    while (!stack.empty() && m_ok) {
        const SFrame frame = stack.back();
        stack.pop_back();
        ywx::XChPosition* p = frame.position;
        // A frame for the remaining children writes under the number of its stated owner instead
        // of the position's own number.
        uint16_t n = frame.rest ? frame.owner : m_boxNumbers[Key(p)].first;
        uint16_t a = frame.parent;
        int32_t assistants = 0;
        const int32_t count = p->GetChildCount(assistants);
        // On the first visit to a manager with assistants only the assistants' branch is written.
        // The manager is then pushed again with rest set, and that second visit skips this part
        // and writes the ordinary children.
        if (assistants > 0 && !frame.rest) {
            XPtr<ywx::XChPosition> holder;
            p->GetAssistantGroup(&holder);
            std::vector<XPtr<ywx::XChPosition>> list;
            for (int32_t i = 0; i < assistants; ++i) {
                XPtr<ywx::XChPosition> assistant;
                if (p->GetAssistant(i, &assistant) >= 0 && assistant) {
                    list.push_back(assistant);
                }
            }
            // The holder counts as one more box of the branch: two assistants and a holder give 3,
            // in both count words.
            head(n, a, list.size() + (holder ? 1 : 0), true, 0, 0, 0);
            branchLayout(holder.Get(), true);
            Mark(Open(kGroupBranch));
            for (const auto& assistant : list) {
                number(assistant.Get(), n);
                WriteBox(assistant.Get(), p, kBoxAssistant);
            }
            if (holder) {
                number(holder.Get(), n);
                WriteBox(holder.Get(), p, kBoxNoContent);
            }
            Mark(Close(kGroupBranch));
            Mark(Open(kGroupBranchEnd));
            Mark(Close(kGroupBranchEnd));
            // The assistants' own branches come first; the rest of the children follow as a
            // branch owned by the assistants holder.
            SFrame rest = frame;
            // The ordinary children hang below the holder. If box 3 has assistants 4 and 5 and
            // holder 6, the rest goes out with owner 6 and parent 3. Without a holder the
            // manager's own number and parent are used.
            rest.rest = true;
            rest.parent = holder ? n : a;
            rest.owner = holder ? m_boxNumbers[Key(holder.Get())].first : n;
            // Pushed before the assistants so that it is popped after them and after everything
            // below them.
            stack.push_back(rest);
            for (auto it = list.rbegin(); it != list.rend(); ++it) {
                stack.push_back({it->Get(), n, 0});
            }
            continue;
        }
        std::vector<XPtr<ywx::XChPosition>> children;
        for (int32_t i = 0; i < count; ++i) {
            XPtr<ywx::XChPosition> child;
            if (p->GetChild(i, &child) >= 0 && child) {
                children.push_back(child);
            }
        }
        // Children handed over by a co-box that gave way come after the box's own, and are
        // included when groups are dissolved next.
        if (const auto taken = adopted.find(p); taken != adopted.end()) {
            children.insert(children.end(), taken->second.begin(), taken->second.end());
        }
        FlattenMixedGroups(children, adopted);
        // The first child decides the kind of the whole branch, which is why mixed branches had to
        // be flattened before this point. An empty branch writes nothing.
        const int32_t firstKind = children.empty() ? 0 : children.front()->GetKindCode();
        const bool coFirst = firstKind == ywx::kLinkCoBox;
        const bool groupFirst = firstKind == ywx::kLinkGroup;
        // A leading co-box gets no box record of its own and is left out of the count: a co-box
        // followed by two co-managers gives a head with count 2.
        const size_t from = coFirst ? 1 : 0;
        const int boxKind = coFirst ? kBoxCoManager : groupFirst ? kBoxNoContent : kBoxOrdinary;
        std::vector<SFrame> below;
        if (children.size() > from) {
            // The handed-down flag is set when this manager is itself a group, so the head marks
            // the branch of its members. It is dropped if that branch starts with a co-box or a
            // group.
            head(n, a, children.size() - from, false, groupFirst ? 1 : 0,
                 coFirst || groupFirst ? 0 : frame.groupFlag, coFirst ? 1 : 0);
            branchLayout(p, false);
            Mark(Open(kGroupBranch));
            for (size_t i = from; i < children.size(); ++i) {
                number(children[i].Get(), n);
                WriteBox(children[i].Get(), p, boxKind);
            }
            Mark(Close(kGroupBranch));
            Mark(Open(kGroupBranchEnd));
            Mark(Close(kGroupBranchEnd));
            if (coFirst) {
                // The co-box's children form a branch owned by the first co-manager.
                m_boxNumbers[Key(children[0].Get())] = m_boxNumbers[Key(children[1].Get())];
                // Only the co-box is followed further. If the co-managers are 7 and 8, the branch
                // of its children is written with owner 7 and this manager as parent.
                below.push_back({children[0].Get(), n, 0});
            } else {
                for (const auto& child : children) {
                    below.push_back({child.Get(), n, static_cast<uint8_t>(groupFirst ? 1 : 0)});
                }
            }
        }
        // Depth first, children in order.
        for (auto it = below.rbegin(); it != below.rend(); ++it) {
            stack.push_back(*it);
        }
    }
    return m_ok;
}

// Writes the head, frame, shadow, an optional fill number, the spacing and the field values, in
// this order. The box needs to have been numbered just before, as the records carry no number
// themselves.
bool COlderRecordSet::WriteBox(ywx::XChPosition* position, ywx::XChPosition* parent, int boxKind)
{
    ywx::CSpacingStyle spacing(ywx::CSpacingStyle::kAllFieldsMask);
    // Spacing belongs to the branch, so it is read from the manager and repeated in each of its
    // boxes.
    if (parent) {
        parent->GetBranchSpacing(spacing, true);
    }
    const auto writeSpacing = [&](double width, double height) {
        std::vector<uint8_t> data = Buffer(20);
        PutLengthWord(data, 6, width);
        PutLengthWord(data, 8, height);
        PutLengthWord(data, 10, spacing.topSpacing);
        PutLengthWord(data, 12, spacing.bottomSpacing);
        PutLengthWord(data, 14, spacing.horizSpacing);
        PutLengthWord(data, 16, spacing.vertSpacing);
        PutLengthWord(data, 18, spacing.grpDistance);
        Record(kRecBoxSpacing, data);
    };
    std::vector<uint8_t> boxHead = Buffer(36);
    // Both auto-size words are set, the colour bytes are 0xFF and there is no layout, so the
    // record describes a box without size or look.
    if (boxKind == kBoxNoContent) {
        Put16(boxHead, 2, kBoxNoContent);
        Put16(boxHead, 10, 1);
        Put16(boxHead, 12, 1);
        boxHead[28] = boxHead[29] = boxHead[30] = boxHead[31] = 0xFF;
        Put16(boxHead, 32, kNoNumber);
        Put16(boxHead, 34, 0xFF);
        Record(kRecBoxHead, boxHead);
        writeSpacing(0, 0);
        return m_ok;
    }
    ywx::CPosLayout layout(ywx::CPosLayout::kAllFieldsMask);
    position->GetPositionLayout(layout, true);
    const uint32_t state = position->GetState(true);
    ywx::CBoxStyle box(ywx::CBoxStyle::kAllFieldsMask);
    position->GetBoxStyle(box, true);
    const bool solid = IsSolid(box.background);
    Put16(boxHead, 2, static_cast<uint32_t>(boxKind));
    Put16(boxHead, 6, (state & ywx::kStateHidden) ? 1 : 0);
    Put16(boxHead, 8, (state & ywx::kStateCollapsed) ? 1 : 0);
    Put16(boxHead, 10, (state & ywx::kStateAutoWidth) ? 1 : 0);
    Put16(boxHead, 12, (state & ywx::kStateAutoHeight) ? 1 : 0);
    // With this state bit set the stored offset is not written and stays zero.
    if ((state & ywx::kStateBit20) == 0) {
        PutLength(boxHead, 20, layout.offset.first);
        PutLength(boxHead, 24, layout.offset.second);
    }
    if (solid) {
        PutColour(boxHead, 28, box.background.color);
    } else {
        boxHead[28] = boxHead[29] = boxHead[30] = boxHead[31] = 0xFF;
    }
    // Answered from the cache filled while fonts were collected, so the number refers to a layout
    // already in the table.
    const int32_t layoutNumber = LayoutNumber(position);
    Put16(boxHead, 32, layoutNumber < 0 ? kNoNumber : static_cast<uint32_t>(layoutNumber));
    Put16(boxHead, 34, solid ? 0 : 0xFF);
    Record(kRecBoxHead, boxHead);

    std::vector<uint8_t> frame = Buffer(16);
    Put16(frame, 2, OlderFrameCode(box.frameStyle, false));
    Put16(frame, 4, OlderShapeCode(box.shape));
    Put16(frame, 8, OlderPenCode(box.lineStyle));
    PutColour(frame, 10, box.lineColor);
    Record(kRecBoxFrame, frame);
    ywx::CShadowStyle shadow(ywx::CShadowStyle::kAllFieldsMask);
    position->GetBoxShadow(shadow, true);
    Record(kRecBoxShadow, OlderShadowRecord(shadow));
    if (!solid) {
        DwordRecord(kRecBoxFill, static_cast<uint32_t>(FillNumber(box.background)));
    }
    writeSpacing(layout.boxSize.first, layout.boxSize.second);
    return WriteFieldValues(position);
}

// Searches backwards, from the last grid row up to the areas at -1 and -2 and from right to left,
// so the last item showing the field decides. The first hit ends the search even if its bit is
// clear; an earlier item with the bit set does not count.
bool COlderRecordSet::FindItemEmphasis(ywxls::ILSBoxLayout* layout, int32_t fieldId)
{
    if (!layout) {
        return false;
    }
    ywx::CLSBoxLayoutStyle style(ywx::CLSBoxLayoutStyle::kMaskRowCount |
                                 ywx::CLSBoxLayoutStyle::kMaskColumnCount);
    layout->GetLayoutStyle(style);
    for (int32_t row = style.rowCount - 1; row >= -2; --row) {
        const int32_t columns = row < 0 ? 2 : style.columnCount;
        for (int32_t column = columns - 1; column >= 0; --column) {
            XPtr<ywxls::ILSCell> cell;
            if (!layout->GetCell(row, column, &cell) || !cell) {
                continue;
            }
            for (int32_t r = cell->GetRowCount() - 1; r >= 0; --r) {
                XPtr<ywxls::ILSRow> rowItem;
                if (!cell->GetRow(r, &rowItem)) {
                    continue;
                }
                auto items = XPtr<ywxls::ILSItemsRow>::Cast(rowItem.Get());
                if (!items) {
                    continue;
                }
                for (int32_t i = items->GetItemCount() - 1; i >= 0; --i) {
                    XPtr<ywxls::ILSItem> item;
                    if (!items->GetItem(i, &item) || !item) {
                        continue;
                    }
                    auto* field = dynamic_cast<ywxls::ILSField*>(item.Get());
                    if (!field || field->GetFieldDef(nullptr) != fieldId) {
                        continue;
                    }
                    ywx::CLSItemStyle itemStyle(ywx::CLSItemStyle::kMaskWord4000);
                    // The bit counts only if the item reports the word as set in its mask;
                    // otherwise the answer is false.
                    return item->GetItemStyle(itemStyle) &&
                           (itemStyle.mask & ywx::CLSItemStyle::kMaskWord4000) != 0 &&
                           (itemStyle.itemWord & ywx::CLSItemStyle::kWordBit4000) != 0;
                }
            }
        }
    }
    return false;
}

// Writes a number record for each entry of m_fields, even if the box has no value there, so the
// sequence matches the field definitions. Value, link and attribute records follow the number they
// belong to.
bool COlderRecordSet::WriteFieldValues(ywx::XChPosition* position)
{
    Mark(Open(kGroupFields));
    bool wide = false;
    XPtr<ywxls::ILSBoxLayout> older;
    const int32_t layoutNumber = LayoutNumber(position);
    if (layoutNumber >= 0) {
        older = m_layouts[static_cast<size_t>(layoutNumber)].older;
    }
    for (size_t i = 0; i < m_fields.size() && m_ok; ++i) {
        const SField& field = m_fields[i];
        if (wide) {
            DwordRecord(kRecFieldNumber, static_cast<uint32_t>(i));
        } else {
            WordRecord(kRecFieldNumber, static_cast<uint16_t>(i));
        }
        // The companion has no definition and takes its data from the linked picture in the entry
        // before it.
        const SField& owner = field.def ? field : m_fields[i - 1];
        XPtr<ywx::XChField> value;
        ywx::XObj* holder = nullptr;
        XPtr<ywx::XObj> held;
        if (position->FindFieldFormat(owner.def->GetId(), &value) && value &&
            value->GetValue(held)) {
            // A plain pointer is enough because held keeps the object alive until the end of this
            // turn of the loop.
            holder = held.Get();
        }
        const ywx::XVariant v = ValueOf(holder);
        // The link text of a link field's value.
        QString linkText;
        if (owner.link && value) {
            FieldValProp link(ywx::CFieldValStyle::kMaskValue);
            if (ywx::CDataUnknown* data = value->AsDataObject();
                data && data->GetStyle(link, 0) && link.value.Kind() == ywx::kVarText) {
                linkText = link.value.Text();
            }
        }
        if (!field.def) {
            // The companion: the picture link's file reference as a text.
            TextRecord(kRecText, OlderText(linkText));
        } else if (field.picture) {
            ywx::CQvImageStyle image(ywx::CQvImageStyle::kAllFieldsMask);
            // If the picture style cannot be read, the mask is cleared so that the placement is
            // built from a style with nothing set.
            if (!value || !value->GetPictureStyle(image, 0)) {
                image.mask = 0;
            }
            // Called without a picture too: a value holding no object gives empty picture data,
            // and the placement record is still written.
            WritePictureRecords(v.GetObject(), QV4_WRITE::PlacementFromImageStyle(image));
        } else if (field.dataType == kTypeName &&
                   !(field.link && field.def->GetId() != kLinkedPictureId)) {
            // A name goes out as it shows: the older generation keeps no name format (the
            // chart's is always written as none), so a reader takes the text as it stands and
            // never formats it a second time.
            ywx::XVariant name;
            if (v.Kind() == ywx::kVarText) {
                name = v;
                // Formats the copy in place, leaving the value as read untouched. A value that is
                // not text goes out as an empty text.
                field.def->FormatValue(name);
            }
            TextRecord(kRecText, OlderText(name.Kind() == ywx::kVarText ? name.Text() : QString()));
        } else {
            // The kind of the value decides here, not the type of the field. A value of another
            // kind, or none at all, writes no value record.
            switch (v.Kind()) {
                case ywx::kVarText:
                    TextRecord(kRecText, OlderText(v.Text()));
                    break;
                case ywx::kVarNumber: {
                    std::vector<uint8_t> data(8);
                    const double d = v.GetDouble();
                    std::memcpy(data.data(), &d, 8);
                    Record(kRecNumber, data);
                    break;
                }
                case ywx::kVarAmount: {
                    // The amount of no value writes nothing.
                    const int64_t amount = v.GetAmount();
                    // The smallest 64-bit number stands for an amount without a value. Other
                    // amounts are divided by ten thousand, so 123456 is written as 12.3456.
                    if (amount != std::numeric_limits<int64_t>::min()) {
                        std::vector<uint8_t> data(8);
                        const double d = static_cast<double>(amount) / kAmountScale;
                        std::memcpy(data.data(), &d, 8);
                        Record(kRecNumber, data);
                    }
                    break;
                }
                default:
                    break;
            }
            if (field.link && field.def->GetId() != kLinkedPictureId) {
                const QByteArray bytes = OlderText(linkText);
                // The length includes the terminator that TextRecord appends: a link of 20 bytes
                // is announced as 21.
                DwordRecord(kRecLinkLength, static_cast<uint32_t>(bytes.size()) + 1);
                TextRecord(kRecLinkText, bytes);
            }
        }
        // Pictures and their companions have no text look. For other fields attributes are written
        // only if the value has a text style, the same condition under which AddValueFont put its
        // font into the table.
        if (!field.picture && field.def) {
            TextProp text(ywx::CTextStyle::kAllFieldsMask);
            ShadowProp shadow(ywx::CShadowStyle::kAllFieldsMask);
            ywx::CDataUnknown* data = value ? value->AsDataObject() : nullptr;
            if (data && data->GetStyle(text, 0)) {
                data->GetStyle(shadow, 0);
                std::vector<SOlderAttribute> attributes;
                uint32_t nameFormat = 0;
                if (field.dataType == kTypeName) {
                    ywx::CNameStyle name(ywx::CNameStyle::kAllFieldsMask);
                    if (field.def->GetNameStyle(name) &&
                        (name.mask & ywx::CNameStyle::kMaskNameFormat) != 0) {
                        nameFormat = static_cast<uint32_t>(name.nameFormat);
                    }
                }
                attributes.push_back({8, nameFormat, 0});
                attributes.push_back(
                    {5, FindItemEmphasis(older.Get(), field.def->GetId()) ? 1U : 0U, 0});
                std::vector<SOlderAttribute> full =
                    FullTextAttributes(text, shadow, FontNumber(text));
                // Relies on FullTextAttributes placing the font run third. A value of -1 means the
                // font is not in the table, and the run is removed so that no record names a
                // missing font.
                if (full[2].value == static_cast<uint32_t>(-1)) {
                    full.erase(full.begin() + 2);
                }
                attributes.insert(attributes.end(), full.begin(), full.end());
                Attributes(attributes);
            }
        }
        if (!wide && i + 1 == kMostFieldsInGroup && i + 1 < m_fields.size()) {
            Mark(Close(kGroupFields));
            Mark(Open(kGroupMoreFields));
            wide = true;
        }
    }
    return Mark(Close(wide ? kGroupMoreFields : kGroupFields));
}

// Used by the collecting pass and again when the drawings are written. Both look at the same
// objects, which matters because m_formatted is keyed by the drawing's pointer.
std::vector<XPtr<ywx::XObj>> COlderRecordSet::Drawings()
{
    // The chart's free drawings, then those bound to its sub-chart; a drawing in both lists is
    // written once.
    std::vector<XPtr<ywx::XObj>> out;
    std::unordered_set<ywx::XObj*> seen;
    const auto add = [&](ywx::XIterator* items) {
        for (const XPtr<ywx::XObj>& item : Items(items)) {
            // The insertion reports whether the object is new, so the first place in the order
            // wins.
            if (item && seen.insert(item.Get()).second) {
                out.push_back(item);
            }
        }
    };
    XPtr<ywx::XChart> chart;
    XPtr<ywx::XIterator> free;
    if (m_chart->GetChart(&chart) && chart && chart->GetFreeDrawings(free)) {
        add(free.Get());
    }
    XPtr<ywx::XIterator> bound;
    if (m_chart->GetBoundDrawings(bound)) {
        add(bound.Get());
    }
    return out;
}

// Walks the rich text character by character, building the bytes to store and a run wherever a
// property changes. It also adds the fonts it meets to the font table, so it must run before that
// table is written. The rich text object is shared, and each call replaces its content.
COlderRecordSet::SFormatted COlderRecordSet::Formatted(const QString& text,
                                                       const ywx::CTextStyle& base)
{
    SFormatted out;
    ywx::XRichText& rich = ywx::DrawingRichText();
    rich.SetFormattedText(base, text, m_chart.Get());
    int32_t last[4] = {0, 0, 0, 0};
    bool first = true;
    for (int position = 0;; ++position) {
        ywx::CTextStyle style(ywx::CTextStyle::kAllFieldsMask);
        QByteArray bytes;
        if (!rich.GetMultiByteCharAt(position, style, bytes)) {
            break;
        }
        style.FillFrom(base);
        // Two control characters are replaced: 0x0B by a carriage return and 0x08 by eight spaces.
        // One character can therefore add several bytes.
        if (bytes == QByteArray(1, '\x0B')) {
            bytes = QByteArray(1, '\r');
        } else if (bytes == QByteArray(1, '\x08')) {
            bytes = QByteArray(8, ' ');
        }
        // The position is the byte offset in the converted text, taken before the character is
        // appended, not the index of the character. It is capped because a run stores it in 16
        // bits.
        const auto at = static_cast<uint16_t>(std::min<qsizetype>(out.text.size(), 0xFFFF));
        // The order has to match kKinds below: font, size, style bits, colour. The height is made
        // positive because a font height can be negative.
        const int32_t values[4] = {AddFont(style), std::abs(style.logFont.lfHeight),
                                   static_cast<int32_t>(OlderStyleBits(style)),
                                   static_cast<int32_t>(style.color)};
        static constexpr uint16_t kKinds[4] = {2, 9, 1, 3};
        // Alignment is recorded once, from the first character, and holds for the whole text.
        if (first) {
            out.changes.push_back({7, OlderAlignment(style), 0});
        }
        for (size_t k = 0; k < 4; ++k) {
            // The first character writes all four runs and later ones only what differs. If just
            // the style bits change at the third single-byte character, one run of kind 1 at
            // position 2 is added.
            if (first || values[k] != last[k]) {
                out.changes.push_back({kKinds[k], static_cast<uint32_t>(values[k]), at});
                last[k] = values[k];
            }
        }
        first = false;
        out.text += bytes;
    }
    return out;
}

// Word wrap and shadow hold for the whole text and come first at position 0; the collected runs
// follow in text order.
bool COlderRecordSet::WriteFormattedText(const SFormatted& text, bool wordWrap,
                                         const ywx::CShadowStyle& shadow)
{
    TextRecord(kRecText, text.text);
    std::vector<SOlderAttribute> attributes;
    attributes.push_back({6, wordWrap ? 1U : 0U, 0});
    AppendShadowAttributes(attributes, shadow);
    attributes.insert(attributes.end(), text.changes.begin(), text.changes.end());
    return Attributes(attributes);
}

// Writes the picture data in pieces and then its placement, which also takes the pixel size. A
// missing or unreadable picture leaves no bytes and size 0, but both kinds of record go through
// the same path.
bool COlderRecordSet::WritePictureRecords(ywx::XObj* picture, const ywx::CPictureStyle& placement)
{
    constexpr int32_t kFormatEmf = 6;
    constexpr int32_t kFormatWmf = 7;
    constexpr int32_t kFormatJpeg = 4;
    int width = 0;
    int height = 0;
    QByteArray bytes;
    bool metafile = false;
    if (auto* url = dynamic_cast<ywx::CPictureUrl*>(picture); url && url->ReadBytes(bytes)) {
        if (url->formatCode == kFormatWmf) {
            // Metafiles are written as they are; no other picture is turned into one.
            metafile = true;
        } else if (url->formatCode == kFormatEmf) {
            // Enhanced metafiles are not carried over: their bytes are dropped and the size stays
            // 0 by 0.
            bytes.clear();
        } else {
            const QImage image = QImage::fromData(bytes);
            width = image.width();
            height = image.height();
            // JPEG data is kept byte for byte and decoded only for its size. Other formats are
            // encoded again as JPEG; if decoding or encoding fails, the data is left empty.
            if (url->formatCode != kFormatJpeg) {
                QByteArray jpeg;
                QBuffer buffer(&jpeg);
                if (image.isNull() || !buffer.open(QIODevice::WriteOnly) ||
                    !image.save(&buffer, "JPG")) {
                    jpeg.clear();
                }
                bytes = jpeg;
            }
        }
    }
    for (const std::vector<uint8_t>& piece :
         OlderPictureRecords(reinterpret_cast<const uint8_t*>(bytes.constData()),
                             static_cast<size_t>(bytes.size()), metafile, width, height)) {
        Record(kRecPicture, piece);
    }
    return Record(kRecPlacement, OlderPlacementRecord(placement, width, height));
}

// Shared by auxiliary lines and free line drawings. The order is look, arrows, shadow.
bool COlderRecordSet::WriteLineLook(const ywx::CLineStyle& line, const ywx::CShadowStyle& shadow)
{
    std::vector<uint8_t> look = Buffer(14);
    Put16(look, 2, OlderPenCode(line.style));
    PutLengthWord(look, 4, line.width);
    PutColour(look, 8, line.color);
    Record(kRecLineLook, look);
    const int32_t direction = line.direction;
    // Directions 1, 2, 3 and 5 count as forward, 4, 6, 7 and 8 as backward; a value outside 1 to 8
    // is neither.
    const bool forward = direction == 1 || direction == 2 || direction == 3 || direction == 5;
    const bool backward = direction == 4 || direction == 6 || direction == 7 || direction == 8;
    const auto arrow = [&](bool present, uint16_t value) {
        if (present) {
            std::vector<uint8_t> data = Buffer(14);
            Put16(data, 8, value);
            Record(kRecArrow, data);
        }
    };
    // An arrow record exists only for an end that has an arrow, start before end. With direction 4
    // and arrows at both ends the first record holds 1 and the second 0.
    arrow(line.startArrow.kind != 0, backward ? 1 : 0);
    arrow(line.endArrow.kind != 0, forward ? 1 : 0);
    return Record(kRecLineShadow, OlderShadowRecord(shadow));
}

// Each end is stored as the box's number with its parent's number, both noted when the box was
// written. Lines whose style cannot be read are skipped.
bool COlderRecordSet::WriteLines()
{
    XPtr<ywx::XIterator> lines;
    XPtr<ywx::XChart> chart;
    if (!m_chart->GetChart(&chart) || !chart || !chart->GetAuxLines(lines)) {
        return m_ok;
    }
    for (const XPtr<ywx::XObj>& item : Items(lines.Get())) {
        auto line = XPtr<ywx::XChAuxLine>::Cast(item.Get());
        ywx::CAuxLineStyle aux(ywx::CAuxLineStyle::kAllFieldsMask);
        if (!line || !line->GetAuxLineStyle(aux)) {
            continue;
        }
        // Lines name their ends by the boxes' ids. A line to a box that was not written could
        // not be read back.
        const auto idOf = [](ywx::XObj* end) {
            ywx::CDataUnknown* data = end ? end->AsDataObject() : nullptr;
            return data ? data->GetId() : -1;
        };
        const auto start = m_boxNumbersById.find(idOf(aux.positionOne.Get()));
        const auto end = m_boxNumbersById.find(idOf(aux.positionTwo.Get()));
        if (start == m_boxNumbersById.end() || end == m_boxNumbersById.end()) {
            continue;
        }
        std::vector<uint8_t> data = Buffer(26);
        Put16(data, 2, start->second.first);
        Put16(data, 4, start->second.second);
        const int32_t edgeOne = ywx::CAuxLineStyle::EdgeCode(aux.edgeOne);
        const int32_t edgeTwo = ywx::CAuxLineStyle::EdgeCode(aux.edgeTwo);
        // An edge code outside the list is replaced by a fixed one, 4 at the start. The end
        // accepts a different list and falls back to 1.
        Put16(data, 6, edgeOne == 1 || edgeOne == 2 || edgeOne == 3 || edgeOne == 5 ? edgeOne : 4);
        Put16(data, 8, end->second.first);
        Put16(data, 10, end->second.second);
        Put16(data, 12, edgeTwo == 2 || edgeTwo == 3 || edgeTwo == 4 || edgeTwo == 5 ? edgeTwo : 1);
        if (aux.auxDisplacement.Kind() == ywx::kVarDoubles) {
            const QList<double>& bends = aux.auxDisplacement.Doubles();
            // There is room for three bends, at 14, 18 and 22, which just fills the 26 bytes. A
            // longer list is left out as a whole and the fields stay zero.
            if (bends.size() >= 1 && bends.size() <= 3) {
                for (qsizetype i = 0; i < bends.size(); ++i) {
                    PutLength(data, 14 + 4 * static_cast<size_t>(i), bends[i]);
                }
            }
        }
        Record(kRecAuxLine, data);
        ywx::CLineStyle look(ywx::CLineStyle::kAllFieldsMask);
        ywx::CShadowStyle shadow(ywx::CShadowStyle::kAllFieldsMask);
        line->GetLineStyle(look);
        line->GetLineShadow(shadow);
        WriteLineLook(look, shadow);
    }
    return m_ok;
}

// Differs from a box in where the background goes: the colour has a record of its own, at offset
// 4, with 0xFF at 8 if the background is not solid. A fill number record follows in that case.
bool COlderRecordSet::WriteObjectBox(const ywx::CBoxStyle& box, const ywx::CShadowStyle& shadow)
{
    std::vector<uint8_t> frame = Buffer(16);
    Put16(frame, 2, OlderFrameCode(box.frameStyle, false));
    Put16(frame, 4, OlderShapeCode(box.shape));
    Put16(frame, 8, OlderPenCode(box.lineStyle));
    PutColour(frame, 10, box.lineColor);
    Record(kRecBoxFrame, frame);
    Record(kRecBoxShadow, OlderShadowRecord(shadow));
    std::vector<uint8_t> fill = Buffer(10);
    const bool solid = IsSolid(box.background);
    if (solid) {
        PutColour(fill, 4, box.background.color);
    } else {
        fill[4] = fill[5] = fill[6] = fill[7] = 0xFF;
        Put16(fill, 8, 0xFF);
    }
    Record(kRecObjectFill, fill);
    if (!solid) {
        DwordRecord(kRecBoxFill, static_cast<uint32_t>(FillNumber(box.background)));
    }
    return m_ok;
}

// Each drawing starts with a head giving its kind and rectangle. Lines then get their look; the
// others get a box look, followed by text or a picture where they have one.
bool COlderRecordSet::WriteFreeObjects()
{
    for (const XPtr<ywx::XObj>& item : Drawings()) {
        auto drawing = XPtr<ywx::XChDrawing>::Cast(item.Get());
        ywx::CDrawingStyle place(ywx::CDrawingStyle::kAllFieldsMask);
        if (!drawing || !drawing->GetDrawingStyle(place)) {
            continue;
        }
        const int32_t type = place.drawingKind;
        ywx::CLineStyle line(ywx::CLineStyle::kAllFieldsMask);
        drawing->GetLineStyle(line);
        ywx::CBoxStyle box(ywx::CBoxStyle::kAllFieldsMask);
        drawing->GetBoxStyle(box);
        ywx::XVariant value;
        drawing->GetPlainText(value, 0);
        // The plain text is tested even for rich kinds, so a drawing whose text is empty is
        // treated as a mere box.
        const bool texted = type >= 3 && type <= 8 && type != 6 && value.Kind() == ywx::kVarText &&
                            !value.Text().isEmpty();
        uint16_t kind = 0;
        bool lineObject = false;
        if (type == 1) {
            // Neighbouring directions share a kind: 3 and 4 give 3, 5 and 6 give 4, and the rest
            // of 1 to 8 give 5. A direction outside that range gives 0.
            static constexpr uint16_t kLineKinds[] = {0, 5, 5, 3, 3, 4, 4, 5, 5};
            kind = line.direction >= 1 && line.direction <= 8 ? kLineKinds[line.direction] : 0;
            lineObject = true;
        } else if (type == 2) {
            kind = 1;
        } else if (type == 6) {
            kind = 8;
        } else if (type >= 3 && type <= 8) {
            kind = texted ? 2 : 1;
        }
        double left = place.left;
        double top = place.top;
        double right = place.right;
        double bottom = place.bottom;
        if (!lineObject && type != 6) {
            // Boxes are stored by their outer edge: the shape's corners and the frame.
            const double side = std::min(std::abs(right - left), std::abs(bottom - top));
            // The extra width depends on the shorter side: about 0.0858 of it for rounded corners
            // and a sixth for an octagon.
            double grow = 0;
            if (box.shape == ywx::CBoxStyle::kShapeRoundRect) {
                grow = side * 0.41421356237309515 / 4.82842712474619;
            } else if (box.shape == ywx::CBoxStyle::kShapeOctagon) {
                grow = side / 6;
            }
            static constexpr int kThickness[] = {0, 0, 1, 2, 3, 4, 4, 5, 6, 7, 5, 6, 7};
            const int thickness =
                box.frameStyle >= 0 && box.frameStyle < static_cast<int32_t>(std::size(kThickness))
                    ? kThickness[box.frameStyle]
                    : 0;
            // The table gives the frame's thickness in points, 72 to the inch. An octagon with a
            // shorter side of 3 inches and frame style 5 grows by 0.5 + 4/72, about 0.556 inches,
            // on each side.
            grow += thickness / 72.0;
            left -= grow;
            top -= grow;
            right += grow;
            bottom += grow;
        }
        std::vector<uint8_t> head = Buffer(22);
        Put16(head, 2, kind);
        // The model measures from inside the margins and the record from the corner of the page,
        // so the margin is added.
        const int32_t topUnits = LengthTo144(top) + LengthTo144(m_marginTop);
        const int32_t leftUnits = LengthTo144(left) + LengthTo144(m_marginLeft);
        Put32(head, 4, static_cast<uint32_t>(topUnits));
        Put32(head, 8, static_cast<uint32_t>(leftUnits));
        // The right and bottom edges are the stored left and top plus the converted size, so
        // rounding of the position does not change the stored width and height.
        Put32(head, 12, static_cast<uint32_t>(leftUnits + LengthTo144(right - left)));
        Put32(head, 16, static_cast<uint32_t>(topUnits + LengthTo144(bottom - top)));
        const int32_t direction = line.direction;
        // The even directions of a line set this flag, which separates directions such as 3 and 4
        // that were given the same kind.
        Put16(head, 20,
              lineObject && (direction == 2 || direction == 4 || direction == 6 || direction == 8)
                  ? 1
                  : 0);
        Record(kRecObjectHead, head);
        // A line has no box, text or picture, so its records end here.
        if (lineObject) {
            ywx::CShadowStyle shadow(ywx::CShadowStyle::kAllFieldsMask);
            drawing->GetLineShadowStyle(shadow);
            WriteLineLook(line, shadow);
            continue;
        }
        ywx::CShadowStyle boxShadow(ywx::CShadowStyle::kAllFieldsMask);
        drawing->GetBoxShadowStyle(boxShadow);
        WriteObjectBox(box, boxShadow);
        if (texted) {
            ywx::CTextStyle text(ywx::CTextStyle::kAllFieldsMask);
            ywx::CShadowStyle textShadow(ywx::CShadowStyle::kAllFieldsMask);
            drawing->GetTextStyle(text);
            drawing->GetTextShadowStyle(textShadow);
            const auto formatted = m_formatted.find(item.Get());
            // Found for rich texts prepared in the collecting pass. Plain texts have no entry and
            // are written with one set of attributes for their whole length.
            if (formatted != m_formatted.end()) {
                WriteFormattedText(formatted->second, text.wordWrap != 0, textShadow);
            } else {
                TextRecord(kRecText, OlderText(value.Text()));
                Attributes(FullTextAttributes(text, textShadow, FontNumber(text)));
            }
        }
        if (type == 6) {
            ywx::CQvImageStyle image(ywx::CQvImageStyle::kAllFieldsMask);
            if (!drawing->GetImageStyle(image)) {
                image.mask = 0;
            }
            XPtr<ywx::XObj> picture;
            drawing->GetPicture(picture);
            WritePictureRecords(picture.Get(), QV4_WRITE::PlacementFromImageStyle(image));
        }
    }
    return m_ok;
}

// The index in the list is the number that box and chart records already refer to, so an entry
// that yields no block is skipped without renumbering the others.
bool COlderRecordSet::WriteFills()
{
    Mark(Open(kGroupFills));
    for (size_t i = 0; i < m_fills.size() && m_ok; ++i) {
        const QByteArray block = BuildFillBlock(*m_fills[i]);
        if (block.isEmpty()) {
            continue;
        }
        Mark(Open(kGroupFill));
        // The size covers the fill's number, written as the first data record, as well as the
        // block: a block of 1000 bytes is announced as 1004.
        DwordRecord(kRecFillSize, static_cast<uint32_t>(block.size()) + 4);
        DwordRecord(kRecFillData, static_cast<uint32_t>(i));
        ChunkedBytes(kRecFillData, block);
        Mark(Close(kGroupFill));
    }
    return Mark(Close(kGroupFills));
}

// The group is written even without reports. One report is fetched merely to see whether there are
// any; the packing then works on the whole project.
bool COlderRecordSet::WriteReports()
{
    Mark(Open(kGroupReports));
    XPtr<ywx::XIterator> reports;
    m_project.GetReports(&reports);
    XPtr<ywx::XObj> first;
    ywx::XBacking* backing = m_project.GetBacking();
    if (reports && reports->Next(first) && first && backing) {
        QByteArray packed;
        // This object is passed along so that the packed reports can ask GetFieldId for the field
        // numbers of this stream. The size record goes ahead of the data, and nothing is written
        // if packing fails or gives no bytes.
        if (backing->PackReports(&m_project, packed, this) && !packed.isEmpty()) {
            DwordRecord(kRecReportSize, static_cast<uint32_t>(packed.size()));
            ChunkedBytes(kRecReportData, packed);
        }
    }
    return Mark(Close(kGroupReports));
}

}  // namespace QVX
