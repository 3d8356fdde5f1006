/*
 * Builds the XML of one chart save as a tree of nodes and turns it into bytes at the end. Elements
 * are created loose, given attributes and content, and then appended; what is never attached under
 * the chart element is not written. Styles are registered as info records, the ones depended on
 * first, because each dependent record is built from the ids of the others. The record counter and
 * the position numbers are state shared by the whole save, so the order of calls decides which
 * number a record gets.
 */
#include "storage/xml/infos/CXmlWriteContext.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <string>

#include "platform/text/CodePages.h"
#include "storage/xml/CAscii85.h"
#include "styles/CBoxStyle.h"
#include "styles/CLineStyle.h"
#include "styles/CShadowStyle.h"
#include "styles/CTextStyle.h"
#include "styles/IPUPicture.h"
#include "util/IQvImage.h"

namespace QV4 {

namespace {

// Has to agree with the "xmlns:qvml" attribute set on the chart element, or the names built from
// it belong to no declared namespace.
constexpr std::string_view kPrefix = "qvml:";
constexpr int kBinaryPlainLimit = 80;
constexpr int kBinaryPiece = 72;
// Five characters long, the factor SetA85Binary uses when it reserves space.
constexpr std::string_view kBinaryBreak = "\n    ";

std::string FullName(std::string_view localName)
{
    std::string name;
    name.reserve(kPrefix.size() + localName.size());
    name.append(kPrefix);
    name.append(localName);
    return name;
}

// Null both when the background holds no picture and when its picture is of another class, as
// dynamic_cast yields null in either case.
IQvImage* ImageOfBackground(const ywx::CBackgroundValue& background)
{
    auto* picture = dynamic_cast<ywxpu::IPUPicture*>(background.picture.Get());
    return picture != nullptr ? picture->GetImage() : nullptr;
}

}  // namespace

// The chart element is made here, so sections can be appended as soon as the context exists. It is
// also the root that Serialize starts from.
CXmlWriteContext::CXmlWriteContext(ywx::CProject* project) : m_project(project)
{
    m_chart = m_tree.CreateElement(FullName("chart"));
    m_tree.SetAttribute(m_chart, "xmlns:xsi", u"http://www.w3.org/2001/XMLSchema-instance");
    m_tree.SetAttribute(m_chart, "xsi:schemaLocation", u"urn:yarrowmede:qvml QVML.xsd");
    m_tree.SetAttribute(m_chart, "xmlns:qvml", u"urn:yarrowmede:qvml");
}

CXmlWriteContext::~CXmlWriteContext() = default;

// The declared encoding must stay windows-1252 as long as the tree writes its bytes in that code
// page; changing one without the other garbles every character above 0x7F.
QByteArray CXmlWriteContext::Serialize() const
{
    QByteArray out("<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n");
    m_tree.Serialize(m_chart, out);
    out.append('\n');
    return out;
}

CXmlWriteContext::Element CXmlWriteContext::CreateElement(std::string_view localName)
{
    std::array<char, 64> buffer{};
    // The prefix takes 5 of the 64 places, so local names of up to 59 characters are joined on the
    // stack. The buffer may end with this call because the tree stores its own copy of the name.
    if (kPrefix.size() + localName.size() <= buffer.size()) {
        kPrefix.copy(buffer.data(), kPrefix.size());
        localName.copy(buffer.data() + kPrefix.size(), localName.size());
        return m_tree.CreateElement(
            std::string_view(buffer.data(), kPrefix.size() + localName.size()));
    }
    return m_tree.CreateElement(FullName(localName));
}

void CXmlWriteContext::AppendText(Element parent, QStringView indent)
{
    std::array<char16_t, 32> buffer{};
    // The line break takes one place, so an indent of up to 31 characters fits and a longer one
    // goes through a QString.
    if (static_cast<size_t>(indent.size()) < buffer.size()) {
        buffer[0] = u'\n';
        for (qsizetype i = 0; i < indent.size(); ++i) {
            buffer[static_cast<size_t>(i) + 1] = indent[i].unicode();
        }
        m_tree.AppendChild(parent,
                           m_tree.CreateText(QStringView(buffer.data(), indent.size() + 1)));
        return;
    }
    QString text(u'\n');
    text += indent;
    m_tree.AppendChild(parent, m_tree.CreateText(text));
}

// The child must not have a parent yet: the tree ignores a child that is already placed, and by
// then the line break has been added.
void CXmlWriteContext::AppendChild(Element parent, Element child, QStringView indent)
{
    AppendText(parent, indent);
    m_tree.AppendChild(parent, child);
}

void CXmlWriteContext::AppendDirect(Element parent, Element child)
{
    m_tree.AppendChild(parent, child);
}

CXmlWriteContext::Element CXmlWriteContext::SetColorAttribute(std::string_view localName,
                                                              uint32_t colour)
{
    const Element element = CreateElement(localName);
    std::array<char, 16> text{};
    // The format pads but does not cut: 0xFF gives "0000FF", while a value above 0xFFFFFF gives
    // seven or eight digits, which still fit the buffer.
    const int n = std::snprintf(text.data(), text.size(), "%06X", colour);
    m_tree.SetAttributeAscii(element, "colorref",
                             std::string_view(text.data(), static_cast<size_t>(n)));
    return element;
}

CXmlWriteContext::Element CXmlWriteContext::CreateCDataSection()
{
    return m_tree.CreateCData();
}

void CXmlWriteContext::AppendCData(Element section, std::string_view text)
{
    m_tree.AppendCData(section, text);
}

// Adds a text node after the content already there, so a second call extends the text instead of
// replacing it.
void CXmlWriteContext::SetText(Element element, QStringView text)
{
    m_tree.AppendChild(element, m_tree.CreateText(text));
}

void CXmlWriteContext::SetAttribute(Element element, std::string_view name, QStringView value)
{
    m_tree.SetAttribute(element, name, value);
}

void CXmlWriteContext::SetIntAttribute(Element element, std::string_view name, int32_t value)
{
    std::array<char, 16> text{};
    // The longest value, -2147483648, takes 11 characters, so the conversion cannot run out of
    // room.
    const auto result = std::to_chars(text.data(), text.data() + text.size(), value);
    m_tree.SetAttributeAscii(
        element, name,
        std::string_view(text.data(), static_cast<size_t>(result.ptr - text.data())));
}

void CXmlWriteContext::SetRealAttribute(Element element, std::string_view name, double value)
{
    // The C locale's shortest text of the single-precision value.
    std::array<char, 48> text{};
    // Narrowing comes first because a float 0.1 held in a double would otherwise be written as
    // 0.10000000149011612 instead of 0.1.
    const auto result =
        std::to_chars(text.data(), text.data() + text.size(), static_cast<float>(value));
    m_tree.SetAttributeAscii(
        element, name,
        std::string_view(text.data(), static_cast<size_t>(result.ptr - text.data())));
}

void CXmlWriteContext::SetDoubleAttribute(Element element, std::string_view name, double value)
{
    std::array<char, 48> text{};
    const auto result = std::to_chars(text.data(), text.data() + text.size(), value);
    m_tree.SetAttributeAscii(
        element, name,
        std::string_view(text.data(), static_cast<size_t>(result.ptr - text.data())));
}

void CXmlWriteContext::SetBoolAttribute(Element element, std::string_view name, bool value)
{
    m_tree.SetAttribute(element, name, value ? QStringView(u"true") : QStringView(u"false"));
}

// Ascii85 text can contain both "]" and ">", so an unbroken "]]>" would end the CDATA section
// early. AppendCData splits pairs too, but finds none left in this result and adds no further
// blanks.
QByteArray CXmlWriteContext::EncodeA85(const QByteArray& bytes)
{
    QByteArray text = CAscii85::Encode(reinterpret_cast<const uint8_t*>(bytes.constData()),
                                       static_cast<size_t>(bytes.size()));
    // Scanning from the left without overlap, so "]]]" becomes "] ] ]".
    text.replace("]]", "] ] ");
    return text;
}

void CXmlWriteContext::SetA85Text(Element element, QStringView text, int codePage)
{
    // Returning here leaves the element without "filter" as well as without content, so it does
    // not announce an encoding it lacks.
    if (text.isEmpty()) {
        return;
    }
    SetA85Bytes(element, qvplatform::TextToBytes(text, codePage));
}

// The section is filled before it is attached; the attribute marks the element's content as
// encoded.
void CXmlWriteContext::SetA85Bytes(Element element, const QByteArray& bytes)
{
    if (bytes.isEmpty()) {
        return;
    }
    const QByteArray encoded = EncodeA85(bytes);
    const Element section = CreateCDataSection();
    AppendCData(section,
                std::string_view(encoded.constData(), static_cast<size_t>(encoded.size())));
    m_tree.AppendChild(element, section);
    m_tree.SetAttribute(element, "filter", u"A85");
}

// Unlike the text form, this has no early return for empty input: the section and "filter" are
// added in every case.
void CXmlWriteContext::SetA85Binary(Element element, const QByteArray& bytes)
{
    const QByteArray once = CAscii85::Encode(reinterpret_cast<const uint8_t*>(bytes.constData()),
                                             static_cast<size_t>(bytes.size()));
    // Only the outer pass has its brackets broken up. The inner text is itself data to the outer
    // encoding and must stay exactly as encoded.
    const QByteArray twice = EncodeA85(once);
    QByteArray content;
    if (twice.size() <= kBinaryPlainLimit) {
        content = twice;
    } else {
        // Room for a break before each piece and one at the end. With 100 characters there are
        // pieces of 72 and 28 and three breaks of 5, so 115 in all, which is also 100 + (1 + 2) *
        // 5.
        content.reserve(twice.size() + (twice.size() / kBinaryPiece + 2) * 5);
        // Cutting after the brackets are separated is harmless, as a break only adds white space,
        // which carries no data in Ascii85.
        for (qsizetype at = 0; at < twice.size(); at += kBinaryPiece) {
            content.append(kBinaryBreak.data(), static_cast<qsizetype>(kBinaryBreak.size()));
            content.append(twice.mid(at, kBinaryPiece));
        }
        content.append(kBinaryBreak.data(), static_cast<qsizetype>(kBinaryBreak.size()));
    }
    const Element section = CreateCDataSection();
    AppendCData(section,
                std::string_view(content.constData(), static_cast<size_t>(content.size())));
    m_tree.AppendChild(element, section);
    m_tree.SetAttribute(element, "filter", u"A85");
}

// The text info is built from the ids of the font and shadow infos and the font's character set,
// so both must be registered before it.
const QV4_WRITE::ChCqvTextInfo& CXmlWriteContext::AddTextInfo(const ywx::CTextStyle& text,
                                                              const ywx::CShadowStyle& shadow,
                                                              bool showLabel)
{
    const QV4_WRITE::ChCqvFontInfo& font = m_fonts.FindOrAdd(QV4_WRITE::ChCqvFontInfo(text));
    const QV4_WRITE::ChCqvShadowInfo& shadowInfo =
        m_shadows.FindOrAdd(QV4_WRITE::ChCqvShadowInfo(shadow));
    return m_texts.FindOrAdd(
        QV4_WRITE::ChCqvTextInfo(text, font.Id(), shadowInfo.Id(), font.charset, showLabel));
}

// Works from the inside out: shadow and file first, then the background that names the file, then
// the box that names background and shadow.
const QV4_WRITE::ChCqvBoxInfo& CXmlWriteContext::AddBoxInfo(const ywx::CBoxStyle& box,
                                                            const ywx::CShadowStyle& shadow)
{
    const QV4_WRITE::ChCqvShadowInfo& shadowInfo =
        m_shadows.FindOrAdd(QV4_WRITE::ChCqvShadowInfo(shadow));
    const ywx::CBackgroundValue& background = box.background;
    QString textureRef;
    QString pictureRef;
    // Only the masked bits select texture or picture; the background info below still receives the
    // background with its kind unchanged.
    const uint32_t kind = background.kind & QV4_WRITE::ChCqvBackgroundInfo::kKindMask;
    if (kind == ywx::CBackgroundValue::kTexture || kind == ywx::CBackgroundValue::kPicture) {
        // Without an image both references stay empty, and the background and box infos are
        // registered all the same.
        if (IQvImage* image = ImageOfBackground(background)) {
            const bool texture = kind == ywx::CBackgroundValue::kTexture;
            const QV4_WRITE::ChCqvFileInfo& file = m_files.FindOrAdd(
                QV4_WRITE::ChCqvFileInfo(image, texture ? QV4_WRITE::ChCqvFileInfo::kTexture
                                                        : QV4_WRITE::ChCqvFileInfo::kPicture));
            (texture ? textureRef : pictureRef) = file.Id();
        }
    }
    const QV4_WRITE::ChCqvBackgroundInfo& backgroundInfo =
        m_backgrounds.FindOrAdd(QV4_WRITE::ChCqvBackgroundInfo(background, textureRef, pictureRef));
    return m_boxes.FindOrAdd(QV4_WRITE::ChCqvBoxInfo(box, backgroundInfo.Id(), shadowInfo.Id()));
}

const QV4_WRITE::ChCqvLineInfo& CXmlWriteContext::AddLineInfo(const ywx::CLineStyle& line,
                                                              const ywx::CShadowStyle& shadow)
{
    const QV4_WRITE::ChCqvShadowInfo& shadowInfo =
        m_shadows.FindOrAdd(QV4_WRITE::ChCqvShadowInfo(shadow));
    QString startRef;
    QString endRef;
    // An arrow of kind kArrowNone is not registered and leaves its reference empty. The id is
    // copied into a string, so adding the end arrow to the same list cannot affect it.
    if (line.startArrow.kind != ywx::CArrowFormat::kArrowNone) {
        startRef = m_arrows.FindOrAdd(QV4_WRITE::ChCqvArrowInfo(line.startArrow)).Id();
    }
    if (line.endArrow.kind != ywx::CArrowFormat::kArrowNone) {
        endRef = m_arrows.FindOrAdd(QV4_WRITE::ChCqvArrowInfo(line.endArrow)).Id();
    }
    return m_lines.FindOrAdd(QV4_WRITE::ChCqvLineInfo(line, shadowInfo.Id(), startRef, endRef));
}

// A linear search in which the first list of that name wins.
CXmlWriteContext::Element CXmlWriteContext::StyleList(std::string_view localName) const
{
    for (const auto& [name, element] : m_sections.lists) {
        if (name == localName) {
            return element;
        }
    }
    return kNoElement;
}

// The first call on a new context gives "Record_1" and leaves the counter at 2. A caller that
// needs the number must read RecordCounter before this call.
void CXmlWriteContext::SetRecordId(Element element)
{
    SetAttribute(element, "id", QStringLiteral("Record_") + QString::number(m_recordCounter));
    ++m_recordCounter;
}

// Each section brings a line break on both sides, so two sections in a row are parted by an empty
// line.
void CXmlWriteContext::AppendSection(Element element)
{
    AppendChild(m_chart, element);
    AppendText(m_chart);
}

// A second call for the same position replaces its earlier number.
void CXmlWriteContext::SetPositionRecordNumber(int32_t positionId, int32_t number)
{
    m_positionNumbers[positionId] = number;
}

// On failure the caller's number is left untouched, so test the result before using it.
bool CXmlWriteContext::FindPositionRecordNumber(int32_t positionId, int32_t& number) const
{
    const auto found = m_positionNumbers.find(positionId);
    if (found == m_positionNumbers.end()) {
        return false;
    }
    number = found->second;
    return true;
}

}  // namespace QV4
