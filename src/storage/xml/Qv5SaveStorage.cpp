/*
 * Writes a project as XML while the project walks itself into this storage. Serialize starts the
 * walk, whose BeginObject, PutProperty and EndObject calls have to nest properly, because m_open
 * keeps a stack of the elements still waiting for their end. For a property, FormatValue leaves
 * the text in m_value and its manner of writing in a marker, and AppendAttribute puts both into
 * the element's start tag. Texts and longer arrays become numbered entries, and the attribute then
 * holds just the number. A kind with no written form sets m_dropped, after which the walk is
 * refused and Serialize yields no document.
 */
#include "storage/xml/Qv5SaveStorage.h"

#include <QByteArray>
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "core/CProject.h"
#include "core/TypeCodes.h"
#include "definitions/XChFieldDef.h"
#include "entities/CFieldVal.h"
#include "storage/ChartFileInfo.h"
#include "storage/FormatIds.h"
#include "storage/xml/CAscii85.h"
#include "storage/xml/Qv5Format.h"
#include "storage/zdx/ObjectStreamFormat.h"

namespace QV5 {

namespace {

using ZD5::EValueKind;

// Types whose doubles are kept bit for bit besides the project, authors and date values.
constexpr int32_t kLastExactType = 4000;
// Type codes 4001 to 9999 lie between the two exact ranges, so a single double there is written as
// its shortest decimal unless IsExact makes an exception for the type.
constexpr int32_t kFirstExactTypeAgain = 10000;

// What the document's root tells of the project: its data version and its person count.
constexpr uint32_t kInfoRequest = 0x1 | 0x4;
constexpr uint32_t kFormatIdBits = 0xFFFF;
// The file information packs two values into one word: 0x00030012 holds format id 0x12 in its low
// half and template version 3 above it.
constexpr int kTemplateVersionShift = 16;
constexpr int kHexDigits = 8;

constexpr char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

constexpr char kUnitCr = '\r';

// The longest text of a number: a double's shortest round-trip form or an int64 amount.
constexpr size_t kNumberChars = 32;

// Copies the element out instead of casting the pointer, so a payload needs no particular
// alignment. The index counts elements of T, not bytes.
template <class T>
T Load(const void* data, size_t index)
{
    T value;
    std::memcpy(&value, static_cast<const uint8_t*>(data) + index * sizeof(T), sizeof(T));
    return value;
}

void AppendInt(std::string& out, int64_t value)
{
    // An int64 takes at most 20 characters with its sign, so the conversion cannot run out of room
    // and its error code needs no check.
    char buffer[kNumberChars];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    out.append(buffer, result.ptr);
}

// The shortest text that reads back as the same double, in the C locale.
void AppendDouble(std::string& out, double value)
{
    char buffer[kNumberChars];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    out.append(buffer, result.ptr);
}

// An amount in ten-thousandths as the exact decimal of its currency units, without trailing
// zeros: 1234567 is 123.4567, 1230000 is 123.
void AppendAmount(std::string& out, int64_t amount)
{
    // Negating in unsigned arithmetic keeps the smallest int64 correct; its positive counterpart
    // does not fit the signed type, and negating it there would be undefined.
    const uint64_t magnitude =
        amount < 0 ? 0 - static_cast<uint64_t>(amount) : static_cast<uint64_t>(amount);
    const auto scale = static_cast<uint64_t>(kAmountScale);
    // The sign is written apart from the digits because the whole part may be zero: -500 becomes
    // "-0.05", and a signed quotient of 0 would have lost the minus.
    if (amount < 0) {
        out.push_back('-');
    }
    char buffer[kNumberChars];
    auto result = std::to_chars(buffer, buffer + sizeof(buffer), magnitude / scale);
    out.append(buffer, result.ptr);
    uint64_t fraction = magnitude % scale;
    if (fraction == 0) {
        return;
    }
    char digits[kAmountDecimals];
    // Filled from the last place backwards so that leading zeros of the fraction survive: 500
    // gives the digits 0500, which the next loop trims to 05.
    for (int i = kAmountDecimals - 1; i >= 0; --i) {
        digits[i] = static_cast<char>('0' + fraction % 10);
        fraction /= 10;
    }
    int used = kAmountDecimals;
    // Needs no lower bound: the fraction is not zero here, so some digit stops the loop.
    while (digits[used - 1] == '0') {
        --used;
    }
    out.push_back('.');
    out.append(digits, static_cast<size_t>(used));
}

// Writes the low 32 bits first, then the high ones, each as a signed number. The double 1.0 has
// the bits 0x3FF0000000000000 and becomes "0;1072693248"; an int64 of -1 becomes "-1;-1".
void AppendHalves(std::string& out, uint64_t bits)
{
    AppendInt(out, static_cast<int32_t>(static_cast<uint32_t>(bits)));
    out.push_back(';');
    AppendInt(out, static_cast<int32_t>(static_cast<uint32_t>(bits >> 32)));
}

// The characters XML 1.0 allows in a document. Surrogate values fall into the gap between 0xD7FF
// and 0xE000, which is how a lone one gets filtered out.
bool IsXmlChar(uint32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// Does no checking of its own, so the caller has to pass a valid code point; AppendEscapedText
// asks IsXmlChar first. For example 0x20AC becomes the three bytes E2 82 AC.
void AppendUtf8(std::string& out, uint32_t c)
{
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// A text entry's content: nine characters as references, the rest as UTF-8; characters XML
// cannot carry at all (controls, lone surrogates) are left out, so that the file parses.
void AppendEscapedText(std::string& out, const char16_t* units, int32_t count)
{
    for (int32_t i = 0; i < count; ++i) {
        uint32_t c = units[i];
        // Joins a surrogate pair into one code point and skips its second unit: D83D DE00 becomes
        // 0x1F600. The bound on i + 1 keeps a high surrogate at the very end from reading past the
        // text.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < count && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00u);
            ++i;
        }
        // Each continue here moves on to the next character of the loop, past the UTF-8 step
        // below. White space goes out as references because a parser turns a literal carriage
        // return into a line feed and may drop text made of blanks alone.
        switch (c) {
            case '&':
                out.append("&amp;");
                continue;
            case '<':
                out.append("&lt;");
                continue;
            case '>':
                out.append("&gt;");
                continue;
            case '\'':
                out.append("&apos;");
                continue;
            case '"':
                out.append("&quot;");
                continue;
            case kUnitCr:
                out.append("&#xD;");
                continue;
            case '\n':
                out.append("&#xA;");
                continue;
            case '\t':
                out.append("&#x9;");
                continue;
            case ' ':
                out.append("&#x20;");
                continue;
            default:
                break;
        }
        if (IsXmlChar(c)) {
            AppendUtf8(out, c);
        }
    }
}

// Type 12 with id 7 gives "x12u7". The leading letter is required, since an XML name cannot start
// with a digit.
void AppendElementName(std::string& out, int32_t typeCode, int32_t id)
{
    out.push_back('x');
    AppendInt(out, typeCode);
    out.push_back('u');
    AppendInt(out, id);
}

}  // namespace

CSaveStorage::CSaveStorage(ywx::CProject& project) : m_project(project) {}

// Keeps the first code, so that errors following from an earlier failure do not hide its cause.
void CSaveStorage::SetError(int32_t code)
{
    if (m_error == 0) {
        m_error = code;
    }
}

// Decides from the type alone, except for field values, where the field's definition has to be
// looked up by id.
bool CSaveStorage::IsExact(int32_t typeCode, int32_t id)
{
    if (typeCode == ywx::kTypeProject || typeCode == ywx::kTypeAuthor) {
        return true;
    }
    if (typeCode == ywx::kTypeFieldVal) {
        // Dates keep their time of day; a value without its definition is taken as no date.
        const auto [at, added] = m_exactFieldValues.try_emplace(id, false);
        // Looks the definition up just once per id, as a project can hold many values of the same
        // field. A failed lookup is remembered as false as well.
        if (added) {
            ywx::XPtr<ywx::XChFieldDef> definition;
            at->second = m_project.FindFieldDef(id, &definition) && definition &&
                         definition->GetBaseType() == ywx::kBaseTypeDate;
        }
        return at->second;
    }
    return (typeCode >= 0 && typeCode <= kLastExactType) || typeCode >= kFirstExactTypeAgain;
}

bool CSaveStorage::BeginObject(int32_t typeCode, int32_t id, bool /*real*/)
{
    // Once a property was lost the document is useless, so further objects are refused and the
    // walk can end early.
    if (m_dropped) {
        SetError(kErrorWrite);
        return false;
    }
    // A start tag stays open until the first child arrives, because its attributes are still being
    // added and a childless element ends in "/>". tagEnd remembers the position of the ">" so that
    // later attributes can be inserted before it. The parent reference must not be used after the
    // push_back below, which may move the stack.
    if (!m_open.empty() && m_open.back().tagOpen) {
        SOpen& parent = m_open.back();
        m_objects.push_back('>');
        parent.tagOpen = false;
        parent.tagEnd = m_objects.size() - 1;
    }
    // The project goes out under a fixed id whatever its real one is. The written id is kept on
    // the stack so that the end tag gets the same name as the start tag.
    const int32_t writtenId = typeCode == ywx::kTypeProject ? kProjectWrittenId : id;
    m_objects.append(kLineBreak);
    m_objects.push_back('<');
    AppendElementName(m_objects, typeCode, writtenId);
    m_open.push_back(SOpen{typeCode, writtenId, 0, 0, true, IsExact(typeCode, id)});
    return true;
}

void CSaveStorage::EndObject(int32_t /*typeCode*/, int32_t /*id*/, bool /*real*/)
{
    // An end without an open object means the walk is out of step, which counts as a failed write.
    if (m_dropped || m_open.empty()) {
        SetError(kErrorWrite);
        return;
    }
    // The element is named from the stack, not from the arguments, so the tags match even if the
    // caller passes something else.
    const SOpen& element = m_open.back();
    if (element.tagOpen) {
        m_objects.append("/>");
    } else {
        m_objects.append(kLineBreak);
        m_objects.append("</");
        AppendElementName(m_objects, element.typeCode, element.writtenId);
        m_objects.push_back('>');
    }
    m_open.pop_back();
}

// Splits the id into the value's kind and, from bit 4 up, the property's number: 0x123 has the
// number 0x12, written as 18. The end-of-properties mark writes nothing and leaves the start tag
// open.
void CSaveStorage::PutProperty(int32_t propertyId, const void* value, int32_t count)
{
    if (m_open.empty() || m_dropped || propertyId == kEndOfProperties) {
        return;
    }
    SOpen& element = m_open.back();
    const int32_t kind = propertyId & ZD5::kKindMask;
    const int32_t number = propertyId >> 4;
    char marker = kMarkerPlain;
    if (!FormatValue(kind, value, count, element.exact, element.typeCode == ywx::kTypeFieldVal,
                     marker)) {
        // The format has no place for it: the write fails rather than lose the value.
        m_dropped = true;
        SetError(kErrorWrite);
        return;
    }
    AppendAttribute(element, marker, number, kind);
}

// Builds a name of marker, sequence, number and kind, such as M0.18.3 for a marker M. The sequence
// number keeps names distinct when a property repeats, since XML forbids two equal attribute names
// in one tag. The value needs no escaping, as m_value holds numbers and semicolons.
void CSaveStorage::AppendAttribute(SOpen& element, char marker, int32_t number, int32_t kind)
{
    std::string& attribute = m_attribute;
    attribute.clear();
    attribute.push_back(' ');
    attribute.push_back(marker);
    AppendInt(attribute, element.sequence++);
    attribute.push_back('.');
    AppendInt(attribute, number);
    attribute.push_back('.');
    AppendInt(attribute, kind);
    attribute.append("=\"");
    attribute.append(m_value);
    attribute.push_back('"');
    if (element.tagOpen) {
        m_objects.append(attribute);
        return;
    }
    // A property after the first child still belongs to the start tag.
    m_objects.insert(element.tagEnd, attribute);
    // Moves the mark behind the inserted text so that the next late attribute follows this one.
    // Offsets of the enclosing elements lie earlier in the buffer and stay valid.
    element.tagEnd += attribute.size();
}

// Null data still gives an attribute, with an empty value, and counts as success; false is left
// for kinds that cannot be written. count matters for texts and arrays alone.
bool CSaveStorage::FormatValue(int32_t kind, const void* value, int32_t count, bool exact,
                               bool fieldValue, char& marker)
{
    m_value.clear();
    marker = kMarkerPlain;
    const bool hasData = value != nullptr;
    const int32_t n = hasData && count > 0 ? count : 0;
    switch (static_cast<EValueKind>(kind)) {
        case ZD5::kKindByte:
            if (hasData) {
                AppendInt(m_value, Load<int8_t>(value, 0));
            }
            return true;
        case ZD5::kKindShort:
            if (hasData) {
                AppendInt(m_value, Load<int16_t>(value, 0));
            }
            return true;
        case ZD5::kKindInt:
        case ZD5::kKindPackedInt:
            if (hasData) {
                AppendInt(m_value, Load<int32_t>(value, 0));
            }
            return true;
        case ZD5::kKindFirstEmpty:
            return true;
        case ZD5::kKindText: {
            const auto* units = static_cast<const char16_t*>(value);
            int32_t length = 0;
            // Stops at a zero unit or at count, whichever comes first, so the text need not be
            // terminated.
            while (length < n && Load<char16_t>(units, static_cast<size_t>(length)) != 0) {
                ++length;
            }
            AddText(units, length, marker);
            return true;
        }
        case ZD5::kKindLong:
            if (hasData) {
                const auto amount = Load<int64_t>(value, 0);
                // The same 64 bits read differently by owner: 1234567 is the amount "123.4567" in
                // a field value and the halves "1234567;0" elsewhere.
                if (fieldValue) {
                    marker = kMarkerAmount;
                    AppendAmount(m_value, amount);
                } else {
                    marker = kMarkerHalves;
                    AppendHalves(m_value, static_cast<uint64_t>(amount));
                }
            }
            return true;
        case ZD5::kKindDouble:
            if (hasData) {
                const auto number = Load<double>(value, 0);
                if (exact) {
                    marker = kMarkerHalves;
                    uint64_t bits = 0;
                    std::memcpy(&bits, &number, sizeof(bits));
                    AppendHalves(m_value, bits);
                } else {
                    AppendDouble(m_value, number);
                }
            }
            return true;
        case ZD5::kKindBytes:
        case ZD5::kKindInts:
        case ZD5::kKindLongs:
        case ZD5::kKindDoubles: {
            const int shift = ZD5::ElementShift(kind);
            // A long is written as two halves and so counts twice against the inline limit: three
            // longs are six numbers.
            const int64_t numbers = kind == ZD5::kKindLongs ? 2 * static_cast<int64_t>(n) : n;
            if (n > kInlineNumbers || numbers > kInlineNumbers) {
                AddStream(value, static_cast<size_t>(n) << shift, marker);
                return true;
            }
            // The marker also carries how many numbers follow, so two longs give the plain marker
            // plus 4. An empty or null array keeps the plain marker and an empty value.
            marker = static_cast<char>(kMarkerPlain + numbers);
            for (int32_t i = 0; i < n; ++i) {
                if (i > 0) {
                    m_value.push_back(';');
                }
                const auto index = static_cast<size_t>(i);
                if (kind == ZD5::kKindBytes) {
                    AppendInt(m_value, Load<int8_t>(value, index));
                } else if (kind == ZD5::kKindInts) {
                    AppendInt(m_value, Load<int32_t>(value, index));
                } else if (kind == ZD5::kKindLongs) {
                    AppendHalves(m_value, Load<uint64_t>(value, index));
                } else {
                    AppendDouble(m_value, Load<double>(value, index));
                }
            }
            return true;
        }
        default:
            // Narrow texts belong to the object stream's own encoding; the rest carry nothing.
            return false;
    }
}

// Puts the text into the next numbered entry and leaves that number as the attribute's value.
// Entries count from 1; an empty text gets none, and its attribute has the text marker with an
// empty value. Equal texts are not shared.
void CSaveStorage::AddText(const char16_t* units, int32_t count, char& marker)
{
    marker = kMarkerText;
    if (count <= 0) {
        return;
    }
    const int32_t number = ++m_stringCount;
    AppendInt(m_value, number);
    m_strings.append(kLineBreak);
    m_strings.push_back('<');
    m_strings.push_back(kTextEntryLetter);
    AppendInt(m_strings, number);
    m_strings.push_back('>');
    AppendEscapedText(m_strings, units, count);
    m_strings.append("</");
    m_strings.push_back(kTextEntryLetter);
    AppendInt(m_strings, number);
    m_strings.push_back('>');
}

// Stores the raw bytes as base-85 digits in a numbered CDATA entry, with stream numbers counted
// separately from text numbers.
void CSaveStorage::AddStream(const void* bytes, size_t size, char& marker)
{
    marker = kMarkerStream;
    const int32_t number = ++m_streamCount;
    AppendInt(m_value, number);
    QByteArray text = QV4::CAscii85::Encode(static_cast<const uint8_t*>(bytes), size);
    // "]]" would end the section early; the digits never include "}".
    text.replace("]]", "}}");
    m_streams.append(kLineBreak);
    m_streams.push_back('<');
    m_streams.push_back(kStreamEntryLetter);
    AppendInt(m_streams, number);
    m_streams.append("><![CDATA[");
    const auto length = static_cast<size_t>(text.size());
    if (length <= kStreamLineLength) {
        m_streams.append(text.constData(), length);
    } else {
        // Every piece starts on a new line and a last line break follows the final one. The
        // minimum cuts the last piece to what is left, so two and a half lines of digits make
        // three pieces.
        for (size_t at = 0; at < length; at += kStreamLineLength) {
            m_streams.push_back('\n');
            m_streams.append(text.constData() + at, std::min(kStreamLineLength, length - at));
        }
        m_streams.push_back('\n');
    }
    m_streams.append("]]></");
    m_streams.push_back(kStreamEntryLetter);
    AppendInt(m_streams, number);
    m_streams.push_back('>');
}

// The walk has to come first, since it fills the buffers and counts joined below. The buffers are
// given up on the way, so a second call cannot produce the document again.
bool CSaveStorage::Serialize(std::string& out)
{
    out.clear();
    ywx::XPtr<ywx::CDataUnknown> pin(&m_project);
    if (!m_project.SaveTo(static_cast<ywx::XStorage*>(this))) {
        SetError(kErrorWrite);
    }
    // An object left open would leave the document without its end tags.
    if (!m_open.empty()) {
        SetError(kErrorWrite);
    }
    if (m_error != 0) {
        return false;
    }
    ywx::CChartFileInfo info;
    m_project.GetProjectInfo(info, kInfoRequest);

    // Reserves roughly the final size up front, so that joining large buffers does not keep
    // reallocating the document.
    out.reserve(sizeof(kDeclaration) + m_strings.size() + m_objects.size() + m_streams.size() +
                kNumberChars * 4);
    out.append(kDeclaration);
    out.push_back('<');
    out.append(kRootName);
    out.push_back(' ');
    out.append(kXVersionName);
    out.append("=\"");
    char hex[kHexDigits + 1];
    // Pads to exactly eight digits, so version 5 reads 00000005; the buffer has one more place for
    // the terminator.
    std::snprintf(hex, sizeof(hex), "%08X", static_cast<unsigned>(info.version));
    out.append(hex, kHexDigits);
    out.append("\" ");
    const auto formatWord = static_cast<uint32_t>(info.kind);
    const auto formatId = static_cast<int16_t>(formatWord & kFormatIdBits);
    // The root carries one of two attributes: a template gets its version from the upper half of
    // the word, any other project its person count.
    if (ywx::IsTemplateFormatId(formatId)) {
        out.append(kTemplateName);
        out.append("=\"");
        AppendInt(out, formatWord >> kTemplateVersionShift);
    } else {
        out.append(kBoxCountName);
        out.append("=\"");
        AppendInt(out, info.sixthWord);
    }
    out.append("\">");

    out.append(kLineBreak);
    out.push_back('<');
    out.append(kStringsName);
    // The strings element is written even when there are no texts, whereas the streams element
    // further down is left out when empty.
    if (m_stringCount == 0) {
        out.append("/>");
    } else {
        out.push_back('>');
        out.append(m_strings);
        out.append(kLineBreak);
        out.append("</");
        out.append(kStringsName);
        out.push_back('>');
    }
    // Swapping with a temporary releases the memory, which clear() would normally keep. Freeing
    // each buffer right after it is copied limits how much of the document exists twice.
    std::string().swap(m_strings);
    out.append(m_objects);
    std::string().swap(m_objects);
    if (m_streamCount > 0) {
        out.append(kLineBreak);
        out.push_back('<');
        out.append(kStreamsName);
        out.push_back('>');
        out.append(m_streams);
        out.append(kLineBreak);
        out.append("</");
        out.append(kStreamsName);
        out.push_back('>');
    }
    std::string().swap(m_streams);
    out.append(kLineBreak);
    out.append("</");
    out.append(kRootName);
    out.push_back('>');
    return true;
}

}  // namespace QV5
