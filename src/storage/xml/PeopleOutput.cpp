/*
 * Writes the person elements with their field values, and the field definitions those values refer
 * to. WritePerson walks a position's fields, has WriteFieldDef write each definition that is still
 * missing, and hands the value to WritePhotoValue or WriteTextValue, which register styles and
 * images with the writer and keep only their ids in the element. CLabelFields remembers for each
 * layout which fields show a label, so one object should serve many persons. Definition names are
 * held back in m_pendingNames, because their encoding depends on the character sets of the
 * registered texts; FinishFieldDefNames therefore has to run after the last text is registered.
 */
#include <QString>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

#include "core/CDataUnknown.h"
#include "core/XIterator.h"
#include "core/XVariant.h"
#include "definitions/XChFieldDef.h"
#include "entities/XChField.h"
#include "model/CPosition.h"
#include "platform/text/CodePages.h"
#include "storage/xml/ChartOutput.h"
#include "storage/xml/XmlValues.h"
#include "storage/xml/infos/ChCqvAmountInfo.h"
#include "storage/xml/infos/ChCqvFileInfo.h"
#include "storage/xml/infos/ChCqvPhotoInfo.h"
#include "storage/xml/infos/ChCqvTextInfo.h"
#include "styles/CFieldDefStyle.h"
#include "styles/CFieldValStyle.h"
#include "styles/CL6ItemStyle.h"
#include "styles/CPictureStyle.h"
#include "styles/CQvImageStyle.h"
#include "styles/CShadowStyle.h"
#include "styles/CTextStyle.h"
#include "styles/EXProperty.h"
#include "styles/IL6BoxLayout.h"
#include "styles/ILSBoxLayout.h"
#include "styles/ILSCell.h"
#include "styles/IPUPicture.h"
#include "styles/LayoutCellKeys.h"
#include "styles/XPropT.h"
#include "util/TextCodePage.h"

namespace QV4 {

namespace {

using Element = CXmlWriteContext::Element;

// Base types of field definitions.
enum EFieldType : int32_t {
    kFieldMoney = 3,
    kFieldNumber = 4,
    kFieldPicture = 5,
};
// The low byte of a format code is the base type: 0xC05 ends in 05, which is kFieldPicture.
constexpr uint32_t kBaseTypeMask = 0xFF;
// A format code with this bit is an amount, whatever its other bits say.
constexpr uint32_t kFormatAmountBit = 0x10000;
// Numbers beyond this are kept as the one large value readers know.
constexpr double kLargestNumber = 1e15;
// A value of 2e15 is written as 1e16, while 1e15 itself is still kept as it is.
constexpr double kLargeNumberWritten = 1e16;
constexpr int32_t kFieldItem = 0;
constexpr int32_t kBodyBand = 0;
// Amounts are whole numbers of ten-thousandths, so 12345 stands for 1.2345.
constexpr int kCurrencyScale = 10000;

struct SFormatWord {
    uint32_t format;
    const char16_t* word;
};
// The whole code has to match, not just its low byte. 0x20B03 needs a row of its own because it
// does not contain kFormatAmountBit.
constexpr SFormatWord kFormatWords[] = {
    {0x201, u"zip"},    {0x401, u"phone"}, {0x501, u"ssn"},
    {0x601, u"title"},  {0x702, u"name"},  {0x904, u"amount"},
    {0xA03, u"amount"}, {0xC05, u"photo"}, {0x20B03, u"amount"},
};

// The order of the tests matters: a link is a link whatever its format, then the amount bit
// decides, and only then the table. Code 0x10404 has base type 4 and the amount bit, so it gives
// amount without being listed. A code that matches nothing is text.
const char16_t* TypeWordOf(ywx::XChFieldDef& fieldDef)
{
    const uint32_t format = fieldDef.GetTypeWord();
    const int32_t type = static_cast<int32_t>(format & kBaseTypeMask);
    // A picture field is not reported as a link even when it is one, so that it can still reach
    // the photo entry of the table.
    if (fieldDef.IsLinkField() && type != kFieldPicture) {
        return u"link";
    }
    if ((format & kFormatAmountBit) != 0 && (type == kFieldMoney || type == kFieldNumber)) {
        return u"amount";
    }
    for (const SFormatWord& entry : kFormatWords) {
        if (entry.format == format) {
            return entry.word;
        }
    }
    return u"text";
}

// Used both for the id of a definition and for the references to it, which keeps the two spelled
// alike: id 17 gives FldDef_17 in either place.
QString FieldDefRef(int32_t id)
{
    return QStringLiteral("FldDef_") + QString::number(id);
}

// A currency amount in ten-thousandths as a decimal number, exactly.
std::string CurrencyText(int64_t amount)
{
    // The sign is taken off first and the rest is integer arithmetic, so no digit is lost to
    // rounding. An amount of -5000 has whole part 0 and fraction 5000, and gives -0.5.
    const bool negative = amount < 0;
    // Through unsigned, so that the smallest amount has a magnitude too.
    const uint64_t magnitude =
        negative ? uint64_t{0} - static_cast<uint64_t>(amount) : static_cast<uint64_t>(amount);
    std::string text = negative ? "-" : "";
    text += std::to_string(magnitude / kCurrencyScale);
    uint64_t fraction = magnitude % kCurrencyScale;
    if (fraction != 0) {
        std::string digits = std::to_string(fraction);
        // Brings back the leading zeros that to_string drops: for 10050 the fraction 50 becomes
        // 0050, then 005 once the trailing zero is gone, and the text is 1.005.
        digits.insert(0, 4 - digits.size(), '0');
        while (!digits.empty() && digits.back() == '0') {
            digits.pop_back();
        }
        text += '.';
        text += digits;
    }
    return text;
}

// The value a field value holds; an empty variant when it holds none.
ywx::XVariant ValueOf(ywx::XObj* value)
{
    ywx::XVariant out;
    ywx::CDataUnknown* data = value != nullptr ? value->AsDataObject() : nullptr;
    if (data != nullptr) {
        // For a field value, GetName is the call that delivers the content.
        data->GetName(out);
    }
    return out;
}

// Turns a variant into a double. Dates count as numbers too, and text does when all of it, apart
// from white space around it, parses as one. Other kinds, the empty one included, return false.
bool NumberOf(const ywx::XVariant& value, double& out)
{
    switch (value.Kind()) {
        case ywx::kVarNumber:
        case ywx::kVarDate:
            out = value.GetDouble();
            return true;
        case ywx::kVarAmount:
            out = static_cast<double>(value.GetAmount()) / kCurrencyScale;
            return true;
        case ywx::kVarText: {
            bool ok = false;
            out = value.Text().trimmed().toDouble(&ok);
            return ok;
        }
        default:
            return false;
    }
}

// An amount is passed through untouched, without the detour over a double. Other kinds are
// converted and rounded to the nearest ten-thousandth, so 12.34 becomes 123400.
bool AmountOf(const ywx::XVariant& value, int64_t& out)
{
    if (value.Kind() == ywx::kVarAmount) {
        out = value.GetAmount();
        return true;
    }
    double number = 0;
    // The limit keeps the product inside int64_t: 9.2e14 times 10000 is 9.2e18, just below the
    // largest value of about 9.22e18. Infinity and NaN have to go as well, as they cannot be
    // rounded to an integer.
    if (!NumberOf(value, number) || !std::isfinite(number) || std::fabs(number) >= 9.2e14) {
        return false;
    }
    out = std::llround(number * kCurrencyScale);
    return true;
}

// The text kept beside a link value, the address it leads to.
QString LinkTextOf(ywx::XObj* value)
{
    ywx::CDataUnknown* data = value != nullptr ? value->AsDataObject() : nullptr;
    if (data == nullptr) {
        return {};
    }
    ywx::XPropAuto<ywx::CPropT<ywx::CFieldValStyle, ywx::kPropFieldValStyle>> style(
        ywx::CFieldValStyle::kMaskValue);
    QString text;
    // The call can succeed without delivering the value, so the mask is checked as well.
    if (data->GetStyle(style, 0) && (style.mask & ywx::CFieldValStyle::kMaskValue) != 0) {
        style.value.ToCString(text);
    }
    return text;
}

void WritePhotoValue(CXmlWriteContext& writer, ywx::XChField& field, const ywx::XVariant& value,
                     Element element)
{
    ywx::CQvImageStyle image(ywx::CQvImageStyle::kAllFieldsMask);
    if (!field.GetPictureStyle(image, 0)) {
        image.mask = 0;
    }
    auto* picture = dynamic_cast<ywxpu::IPUPicture*>(value.GetObject());
    IQvImage* record = picture != nullptr ? picture->GetImage() : nullptr;
    // A value that holds no image leaves the element with its fieldDefRef alone.
    if (record == nullptr) {
        return;
    }
    const QString fileRef =
        writer.Files()
            .FindOrAdd(QV4_WRITE::ChCqvFileInfo(record, QV4_WRITE::ChCqvFileInfo::kPhoto))
            .Id();
    writer.SetAttribute(element, "fileInfoRef", fileRef);
    // The file entry is made from the image alone, the photo entry from the image and its
    // placement in the box; the element refers to both.
    const ywx::CPictureStyle placement = QV4_WRITE::PlacementFromImageStyle(image);
    writer.SetAttribute(
        element, "valueInfoRef",
        writer.Photos().FindOrAdd(QV4_WRITE::ChCqvPhotoInfo(placement, record)).Id());
}

// Writes one of three forms: money and number fields get an amount attribute, or blank when there
// is no usable value, and all other fields get encoded text. Each form also sets valueInfoRef, so
// the style is registered whatever the value is.
void WriteTextValue(CXmlWriteContext& writer, ywx::XChField& field, ywx::XChFieldDef& fieldDef,
                    ywx::XObj* holder, const ywx::XVariant& value, bool showLabel, Element element)
{
    ywx::CTextStyle text(ywx::CTextStyle::kAllFieldsMask);
    if (!field.GetTextStyle(text, 0)) {
        text.mask = 0;
    }
    ywx::CShadowStyle shadow(ywx::CShadowStyle::kAllFieldsMask);
    if (!field.GetTextShadowStyle(shadow, 0)) {
        shadow.mask = 0;
    }
    const QV4_WRITE::ChCqvTextInfo* info = &writer.AddTextInfo(text, shadow, showLabel);
    const int32_t type = fieldDef.GetBaseType();
    if (type == kFieldMoney) {
        int64_t amount = 0;
        // Text that cannot be read as a number ends up blank, just like an empty value.
        if (value.Kind() == ywx::kVarEmpty || !AmountOf(value, amount)) {
            writer.SetAttribute(element, "valueInfoRef", info->Id());
            writer.SetBoolAttribute(element, "blank", true);
            return;
        }
        writer.SetAttribute(element, "valueInfoRef", info->Id());
        // Written from the integer amount, so the decimals are exact.
        writer.Document().SetAttributeAscii(element, "amount", CurrencyText(amount));
        return;
    }
    if (type == kFieldNumber) {
        double number = 0;
        writer.SetAttribute(element, "valueInfoRef", info->Id());
        if (value.Kind() == ywx::kVarEmpty || !NumberOf(value, number) || !std::isfinite(number)) {
            writer.SetBoolAttribute(element, "blank", true);
            return;
        }
        writer.SetDoubleAttribute(
            element, "amount", std::fabs(number) > kLargestNumber ? kLargeNumberWritten : number);
        return;
    }
    QString whole;
    // A value of another kind adds no text of its own.
    if (value.Kind() == ywx::kVarText) {
        whole = value.Text();
    }
    if (fieldDef.IsLinkField()) {
        const QString link = LinkTextOf(holder);
        if (!link.isEmpty()) {
            // The text Site with the link example gives "Site: example" as one string.
            whole += QStringLiteral(": ") + link;
        }
    }
    bool lossless = true;
    QByteArray bytes = qvplatform::TextToBytes(whole, info->GetCodePage(), &lossless);
    if (!lossless) {
        // A text its style's character set cannot hold takes the set its characters need.
        text.logFont.lfCharSet = ywx::DetectTextCharset(whole);
        // The pointer moves on to the new entry, so that the reference and the bytes written below
        // belong to the same character set. The entry registered first stays with the writer.
        info = &writer.AddTextInfo(text, shadow, showLabel);
        bytes = qvplatform::TextToBytes(whole, info->GetCodePage());
    }
    writer.SetAttribute(element, "valueInfoRef", info->Id());
    writer.SetA85Bytes(element, bytes);
}

}  // namespace

// Tells whether the layout shows a label for the field. The first question about a layout reads
// all its cells and stores the fields found; later ones only look them up. The key is the layout's
// address, so the answers hold only while that layout exists and does not change.
bool CLabelFields::ShowsLabel(ywxl6::ILSBoxLayout* layout, int32_t fieldId)
{
    if (layout == nullptr) {
        return false;
    }
    const auto [found, added] = m_layouts.try_emplace(layout);
    std::unordered_set<int32_t>& fields = found->second;
    if (added) {
        // A layout that is not a form keeps the empty set just added, so it shows no labels.
        auto* form = dynamic_cast<nsLayoutBox::IForm*>(layout);
        auto takeCell = [&](int32_t row, int32_t column) {
            ywx::XPtr<ywxl6::ILSCell> cell;
            if (!layout->GetCell(row, column, &cell) || !cell) {
                return;
            }
            ywx::XPtr<ywxl6::ILSItem> item;
            // Items are asked for by rising index until the cell has no more.
            for (int32_t index = 0; cell->GetItem(index, &item) && item; ++index) {
                ywx::XPtr<ywx::XChFieldDef> field;
                const int32_t id =
                    item->GetItemKind() == kFieldItem ? item->GetFieldDef(&field) : -1;
                if (id >= 0 && field) {
                    ywx::XPropAuto<ywx::CPropT<ywx::CL6ItemStyle, ywx::kPropL6ItemStyle>> style(
                        ywx::CL6ItemStyle::kMaskShowLabel);
                    if (item->GetStyle(style) &&
                        (style.itemFlags & ywx::CL6ItemStyle::kFlagShowLabel) != 0) {
                        fields.insert(field->GetId());
                    }
                }
                // Lets the next GetItem start from an empty pointer.
                item.ResetObjectPtr();
            }
        };
        if (form != nullptr) {
            const int32_t rows = form->GetCount(kBodyBand, true);
            const int32_t columns = form->GetCount(kBodyBand, false);
            for (int32_t row = 0; row < rows; ++row) {
                for (int32_t column = 0; column < columns; ++column) {
                    takeCell(row, column);
                }
            }
            // Outside the body, the band number takes the place of the column when a cell is
            // fetched.
            for (int32_t band = ywxl6::kBandHeaderFirst; band <= ywxl6::kBandFooterSecond; ++band) {
                const int32_t bandRows = form->GetCount(band, true);
                for (int32_t row = 0; row < bandRows; ++row) {
                    takeCell(row, band);
                }
            }
        }
    }
    return fields.count(fieldId) != 0;
}

// Returns false when there is no people section or a field definition cannot be written. In the
// second case the person element is already in the tree with the values written so far.
bool WritePerson(CXmlWriteContext& writer, ywx::CPosition& position, int32_t number,
                 CLabelFields& labels)
{
    const QStringView unit = CXmlWriteContext::IndentUnit();
    const QString two = unit.toString() + unit.toString();
    const QString three = two + unit.toString();
    const Element people = writer.Sections().people;
    if (people == CXmlWriteContext::kNoElement) {
        return false;
    }
    const Element person = writer.CreateElement("person");
    writer.AppendChild(people, person, unit);
    writer.SetAttribute(person, "id", QStringLiteral("person_") + QString::number(number));
    const Element values = writer.CreateElement("fieldValues");
    writer.AppendChild(person, values, two);

    const ywx::XPtr<ywxl6::ILSBoxLayout> layout = BoxLayoutOf(position);
    ywx::XPtr<ywx::XIterator> formats;
    position.GetFieldFormats(formats);
    ywx::XPtr<ywx::XObj> item;
    // Without a field list the loop is skipped, and the person is still written with empty
    // fieldValues.
    while (formats && formats->Next(item)) {
        ywx::XPtr<ywx::XChField> field = ywx::XPtr<ywx::XChField>::Cast(item.Get());
        item.ResetObjectPtr();
        ywx::XPtr<ywx::XChFieldDef> fieldDef;
        if (!field || !field->GetFieldDef(fieldDef) || !fieldDef) {
            continue;
        }
        ywx::XPtr<ywx::XObj> holder;
        // A field without a value goes on with a null holder, from which ValueOf makes an empty
        // variant. Money and number fields then come out blank, and other fields are skipped.
        if (!field->GetValue(holder)) {
            holder.ResetObjectPtr();
        }
        const ywx::XVariant value = ValueOf(holder.Get());
        const int32_t type = fieldDef->GetBaseType();
        // A box has a value for every field; one that holds nothing is absent, except that an
        // empty amount is written as blank.
        const bool holdsNothing = value.Kind() == ywx::kVarEmpty ||
                                  (value.Kind() == ywx::kVarText && value.Text().isEmpty());
        if (holdsNothing && type != kFieldMoney && type != kFieldNumber) {
            continue;
        }
        const int32_t id = fieldDef->GetId();
        // Done after the test for empty values, so a definition is not written for the sake of a
        // value that is left out.
        if (!writer.IsFieldDefWritten(id) && !writer.WriteFieldDef(fieldDef.Get())) {
            return false;
        }
        if (type == kFieldPicture) {
            const Element element = writer.CreateElement("fieldPhotoValue");
            writer.AppendChild(values, element, three);
            writer.SetAttribute(element, "fieldDefRef", FieldDefRef(id));
            WritePhotoValue(writer, *field, value, element);
            continue;
        }
        const Element element = writer.CreateElement("fieldTextValue");
        writer.AppendChild(values, element, three);
        writer.SetAttribute(element, "fieldDefRef", FieldDefRef(id));
        WriteTextValue(writer, *field, *fieldDef, holder.Get(), value,
                       labels.ShowsLabel(layout.Get(), id), element);
    }
    // The indentation before each closing tag: two units for fieldValues, one for person.
    writer.AppendText(values, two);
    writer.AppendText(person, unit);
    return true;
}

// Does not check whether the definition is there already; callers ask IsFieldDefWritten first, or
// the element would appear twice.
bool CXmlWriteContext::WriteFieldDef(ywx::XChFieldDef* fieldDef)
{
    const Element section = m_sections.fieldDefs;
    if (section == kNoElement || fieldDef == nullptr) {
        return false;
    }
    const int32_t id = fieldDef->GetId();
    const Element element = CreateElement("fieldDef");
    AppendChild(section, element, IndentUnit());
    MarkFieldDefWritten(id);
    SetAttribute(element, "id", FieldDefRef(id));
    SetIntAttribute(element, "uid", id);
    SetAttribute(element, "type", QStringView(TypeWordOf(*fieldDef)));
    const int32_t type = fieldDef->GetBaseType();
    // Only money and number fields have an amount format to refer to.
    if (type == kFieldMoney || type == kFieldNumber) {
        SetAttribute(element, "valueInfoRef",
                     Amounts().FindOrAdd(QV4_WRITE::ChCqvAmountInfo(fieldDef)).Id());
    }
    QString name;
    fieldDef->GetDisplayName(name);
    // The name waits here with its element until FinishFieldDefNames knows the code page.
    m_pendingNames.emplace_back(element, name);
    return true;
}

// Returns the character set used by the most registered texts, or 0 when none has a set that
// counts. Entries are counted, not the values that refer to them.
int32_t CXmlWriteContext::DocumentCharset() const
{
    // Counted as a reader sees them: a set without a word of its own reads back as none.
    std::map<int32_t, int> counts;
    for (size_t i = 0; i < m_texts.Size(); ++i) {
        const int32_t charset =
            QVML::CharsetOfXmlWord(QVML::XmlWordOfCharset(m_texts.At(i).charset));
        if (charset != 0) {
            ++counts[charset];
        }
    }
    int32_t best = 0;
    int bestCount = 0;
    for (const auto& [charset, count] : counts) {
        // The map runs in ascending order and only a larger count replaces the best, so on a tie
        // the lowest character set wins and the result stays the same from run to run.
        if (count > bestCount) {
            bestCount = count;
            best = charset;
        }
    }
    return best;
}

// Encodes all waiting names in one code page, that of the document's character set.
void CXmlWriteContext::FinishFieldDefNames()
{
    const int codePage = QVML::CodePageOfXmlCharset(DocumentCharset());
    for (const auto& [element, name] : m_pendingNames) {
        SetA85Text(element, name, codePage);
    }
    // A second call finds nothing left to do, and a definition written after this one needs
    // another call to get its name.
    m_pendingNames.clear();
}

}  // namespace QV4
