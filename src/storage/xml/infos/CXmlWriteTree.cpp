/*
 * Holds an XML document in flat arrays and writes it out as windows-1252 bytes. Nodes are linked
 * by index, with names in one shared table and all text and attribute values in one character
 * buffer, where each owner keeps an offset and a length. A node is created loose, then placed
 * under one parent; bad handles and second placements are ignored without a report. Serializing
 * walks the links from a given element and escapes text according to where it stands.
 */
#include "storage/xml/infos/CXmlWriteTree.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace QV4 {

namespace {

// The characters windows-1252 places at 0x80 to 0x9F; 0 where it has none.
constexpr std::array<char16_t, 32> kHighControls{
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
// Below 0x80 and from 0xA0 to 0xFF the code page byte equals the Unicode value; the range between
// goes through the table.
constexpr uint32_t kFirstHigh = 0x80;
constexpr uint32_t kLastLatin1 = 0xFF;
constexpr uint32_t kFirstHighAfter = 0xA0;

// The windows-1252 byte of a character; -1 when the code page lacks it.
int Western(uint32_t c)
{
    if (c < kFirstHigh || (c >= kFirstHighAfter && c <= kLastLatin1)) {
        return static_cast<int>(c);
    }
    // The position in the table gives the byte: U+20AC is entry 0 and becomes 0x80, U+2014 is
    // entry 23 and becomes 0x97. Zero entries are skipped, so U+0081 has no byte and yields -1.
    for (size_t i = 0; i < kHighControls.size(); ++i) {
        if (kHighControls[i] != 0 && kHighControls[i] == c) {
            return static_cast<int>(kFirstHigh + i);
        }
    }
    return -1;
}

// Whether XML 1.0 can carry the character at all.
bool IsXmlChar(uint32_t c)
{
    // Leaves out most control characters, the surrogates 0xD800 to 0xDFFF, and 0xFFFE and 0xFFFF.
    // A numeric reference to these is not allowed either, so they cannot be saved by escaping.
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// Where the text stands decides its escaping: references work in text and attributes but are plain
// characters inside CDATA.
enum class EEscape { kText, kAttribute, kCData };

void AppendReference(QByteArray& out, uint32_t c)
{
    out.append("&#");
    out.append(QByteArray::number(c));
    out.append(';');
}

// Each character passes three steps: surrogate pairs are joined, characters XML cannot carry are
// dropped, and the rest is written as an entity, a code page byte or a numeric reference. The
// "continue" statements inside the switch move on to the next character, while "break" falls
// through to the code page step.
void AppendEscaped(QByteArray& out, QStringView text, EEscape mode)
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        uint32_t c = text[i].unicode();
        // The pair 0xD83D 0xDE00 becomes 0x1F600 and is later written as "&#128512;". A surrogate
        // without its partner stays as it is and is dropped by the check below.
        if (QChar::isHighSurrogate(c) && i + 1 < n &&
            QChar::isLowSurrogate(text[i + 1].unicode())) {
            c = QChar::surrogateToUcs4(static_cast<char16_t>(c), text[i + 1].unicode());
            ++i;
        }
        if (!IsXmlChar(c)) {
            continue;
        }
        if (mode != EEscape::kCData) {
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
                case '"':
                    if (mode == EEscape::kAttribute) {
                        out.append("&quot;");
                        continue;
                    }
                    break;
                // A parser turns a raw tab or line break in an attribute into a blank, so it is
                // written as a reference, such as "&#10;", to survive reading. In element text it
                // can stand as it is.
                case '\t':
                case '\n':
                case '\r':
                    if (mode == EEscape::kAttribute) {
                        AppendReference(out, c);
                        continue;
                    }
                    break;
                default:
                    break;
            }
        }
        const int byte = Western(c);
        if (byte >= 0) {
            // In CDATA a character without a byte in the code page is left out, as a reference
            // there would be read as literal text.
            out.push_back(static_cast<char>(byte));
        } else if (mode != EEscape::kCData) {
            AppendReference(out, c);
        }
    }
}

}  // namespace

CXmlWriteTree::CXmlWriteTree()
{
    m_nodes.reserve(64);
}

// Gives equal names the same index, so SetAttribute can compare numbers instead of strings. The
// proposed index is the table's size before the push, which is where a new name then lands; for a
// known name the stored index is returned and the table stays as it is.
uint32_t CXmlWriteTree::NameIndex(std::string_view name)
{
    const std::string key(name);
    const auto [it, added] = m_nameIndex.try_emplace(key, static_cast<uint32_t>(m_names.size()));
    if (added) {
        m_names.push_back(key);
    }
    return it->second;
}

// Returns an offset rather than a pointer because the buffer may move as it grows.
uint32_t CXmlWriteTree::Store(QStringView text)
{
    const auto offset = static_cast<uint32_t>(m_chars.size());
    m_chars.append(reinterpret_cast<const char16_t*>(text.utf16()),
                   static_cast<size_t>(text.size()));
    return offset;
}

CXmlWriteTree::Node CXmlWriteTree::CreateElement(std::string_view name)
{
    SNode node{EKind::kElement};
    node.name = NameIndex(name);
    m_nodes.push_back(node);
    // The handle is the node's position in the array, so it stays good when later nodes make the
    // array move.
    return static_cast<Node>(m_nodes.size() - 1);
}

CXmlWriteTree::Node CXmlWriteTree::CreateText(QStringView text)
{
    SNode node{EKind::kText};
    node.textOffset = Store(text);
    node.textLength = static_cast<uint32_t>(text.size());
    m_nodes.push_back(node);
    return static_cast<Node>(m_nodes.size() - 1);
}

CXmlWriteTree::Node CXmlWriteTree::CreateCData()
{
    SNode node{EKind::kCData};
    // Starts at the current end of the buffer, so text appended before anything else is stored
    // needs no move.
    node.textOffset = static_cast<uint32_t>(m_chars.size());
    m_nodes.push_back(node);
    return static_cast<Node>(m_nodes.size() - 1);
}

void CXmlWriteTree::AppendCData(Node section, std::string_view text)
{
    if (section >= m_nodes.size() || m_nodes[section].kind != EKind::kCData || text.empty()) {
        return;
    }
    // The section's text must stay in one run: move it to the end when something came after.
    SNode& node = m_nodes[section];
    // With 2 characters at offset 10 and a buffer now 17 long, 12 differs from 17, so the two are
    // copied to offset 17 and the new text follows them. The old copy stays in the buffer unused.
    if (node.textOffset + node.textLength != m_chars.size()) {
        const std::u16string kept = m_chars.substr(node.textOffset, node.textLength);
        node.textOffset = static_cast<uint32_t>(m_chars.size());
        m_chars.append(kept);
    }
    // A "]" that ends the text so far may pair with a "]" that starts the new text.
    bool lastBracket = node.textLength > 0 && m_chars.back() == u']';
    for (const char c : text) {
        // The first bracket is already stored, so adding " ] " makes "] ] ". The run now ends in a
        // blank, hence the reset: a third bracket is stored plainly and gives "] ] ]". Appending
        // "a]" and then "]b" gives "a] ] b", the same as in one call.
        if (c == ']' && lastBracket) {
            m_chars.append(u" ] ");
            node.textLength += 3;
            lastBracket = false;
            continue;
        }
        // Going through unsigned char keeps a byte such as 0xE9 at 0x00E9; a signed char would
        // widen to 0xFFE9.
        m_chars.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
        ++node.textLength;
        lastBracket = c == ']';
    }
}

// Links the child in after the parent's last one in constant time. The "placed" mark keeps a node
// under a single parent, which matters because its one "next" link can belong to only one list of
// siblings.
void CXmlWriteTree::AppendChild(Node parent, Node child)
{
    if (parent >= m_nodes.size() || child >= m_nodes.size() || parent == child ||
        m_nodes[parent].kind != EKind::kElement || m_nodes[child].placed) {
        return;
    }
    SNode& p = m_nodes[parent];
    if (p.lastChild == kNoNode) {
        p.firstChild = child;
    } else {
        m_nodes[p.lastChild].next = child;
    }
    p.lastChild = child;
    m_nodes[child].placed = true;
}

void CXmlWriteTree::SetAttribute(Node element, std::string_view name, QStringView value)
{
    if (element >= m_nodes.size() || m_nodes[element].kind != EKind::kElement) {
        return;
    }
    const uint32_t nameIndex = NameIndex(name);
    // This reference stays valid below because NameIndex, Store and the push into the attribute
    // array do not resize the node array.
    SNode& node = m_nodes[element];
    for (uint32_t a = node.firstAttribute; a != UINT32_MAX; a = m_attributes[a].next) {
        // Setting a name again keeps the attribute's place in the output and points it at the new
        // value; the old characters stay in the buffer.
        if (m_attributes[a].name == nameIndex) {
            m_attributes[a].valueOffset = Store(value);
            m_attributes[a].valueLength = static_cast<uint32_t>(value.size());
            return;
        }
    }
    SAttribute attribute{nameIndex, Store(value), static_cast<uint32_t>(value.size())};
    m_attributes.push_back(attribute);
    const auto index = static_cast<uint32_t>(m_attributes.size() - 1);
    // Attributes form a list in the order they were first set, and the writer keeps that order.
    // UINT32_MAX stands for no attribute.
    if (node.lastAttribute == UINT32_MAX) {
        node.firstAttribute = index;
    } else {
        m_attributes[node.lastAttribute].next = index;
    }
    node.lastAttribute = index;
}

void CXmlWriteTree::SetAttributeAscii(Node element, std::string_view name, std::string_view value)
{
    std::array<char16_t, 64> buffer{};
    // Short values are widened on the stack; SetAttribute copies them, so the buffer need not
    // outlive the call. Both paths map each byte to the character of the same value.
    if (value.size() <= buffer.size()) {
        for (size_t i = 0; i < value.size(); ++i) {
            buffer[i] = static_cast<char16_t>(static_cast<unsigned char>(value[i]));
        }
        SetAttribute(element, name,
                     QStringView(buffer.data(), static_cast<qsizetype>(value.size())));
        return;
    }
    SetAttribute(element, name,
                 QString::fromLatin1(value.data(), static_cast<qsizetype>(value.size())));
}

bool CXmlWriteTree::IsElement(Node node) const
{
    return node < m_nodes.size() && m_nodes[node].kind == EKind::kElement;
}

QString CXmlWriteTree::Name(Node node) const
{
    if (!IsElement(node)) {
        return {};
    }
    return QString::fromStdString(m_names[m_nodes[node].name]);
}

QString CXmlWriteTree::Attribute(Node element, std::string_view name) const
{
    if (!IsElement(element)) {
        return {};
    }
    for (uint32_t a = m_nodes[element].firstAttribute; a != UINT32_MAX; a = m_attributes[a].next) {
        // Compares the strings rather than calling NameIndex, which would add an unknown name to
        // the table.
        if (m_names[m_attributes[a].name] == name) {
            const SAttribute& attribute = m_attributes[a];
            QString value = Chars(attribute.valueOffset, attribute.valueLength).toString();
            if (value.isNull()) {
                value = QStringLiteral("");
            }
            return value;
        }
    }
    return {};
}

std::vector<std::string> CXmlWriteTree::AttributeNames(Node element) const
{
    std::vector<std::string> names;
    if (!IsElement(element)) {
        return names;
    }
    for (uint32_t a = m_nodes[element].firstAttribute; a != UINT32_MAX; a = m_attributes[a].next) {
        names.push_back(m_names[m_attributes[a].name]);
    }
    return names;
}

// For an element, joins the text and CDATA directly beneath it and skips nested elements along
// with their text. For a text or CDATA node, gives its own characters.
QString CXmlWriteTree::Text(Node node) const
{
    if (node >= m_nodes.size()) {
        return {};
    }
    const SNode& n = m_nodes[node];
    if (n.kind != EKind::kElement) {
        return Chars(n.textOffset, n.textLength).toString();
    }
    QString text;
    for (Node c = n.firstChild; c != kNoNode; c = m_nodes[c].next) {
        if (m_nodes[c].kind != EKind::kElement) {
            text += Chars(m_nodes[c].textOffset, m_nodes[c].textLength);
        }
    }
    return text;
}

// Appends to the buffer, so what the caller put there, such as the XML declaration, stays in
// front. A handle that is no element adds nothing.
void CXmlWriteTree::Serialize(Node element, QByteArray& out) const
{
    if (!IsElement(element)) {
        return;
    }
    // Depth is the writer's, not a file's, but an explicit stack costs nothing here.
    std::vector<Node> stack;
    SerializeNode(element, out, stack);
}

void CXmlWriteTree::SerializeNode(Node root, QByteArray& out, std::vector<Node>& stack) const
{
    // A stack entry is a node to open; kNoNode marks where its parent's end tag goes, with the
    // parent beneath it.
    stack.push_back(root);
    while (!stack.empty()) {
        const Node node = stack.back();
        stack.pop_back();
        // By the time the marker comes up, all descendants have been written, and the node beneath
        // it is the element to close.
        if (node == kNoNode) {
            const Node closed = stack.back();
            stack.pop_back();
            out.append("</");
            out.append(m_names[m_nodes[closed].name]);
            out.append('>');
            continue;
        }
        const SNode& n = m_nodes[node];
        if (n.kind == EKind::kText) {
            AppendEscaped(out, Chars(n.textOffset, n.textLength), EEscape::kText);
        } else if (n.kind == EKind::kCData) {
            out.append("<![CDATA[");
            AppendEscaped(out, Chars(n.textOffset, n.textLength), EEscape::kCData);
            out.append("]]>");
        } else {
            const std::string& name = m_names[n.name];
            out.append('<');
            out.append(name);
            for (uint32_t a = n.firstAttribute; a != UINT32_MAX; a = m_attributes[a].next) {
                const SAttribute& attribute = m_attributes[a];
                out.append(' ');
                out.append(m_names[attribute.name]);
                out.append("=\"");
                // Values are escaped only now; the tree keeps them as given, which is why the
                // reading methods return plain text.
                AppendEscaped(out, Chars(attribute.valueOffset, attribute.valueLength),
                              EEscape::kAttribute);
                out.append('"');
            }
            // Decided by the presence of a child node, not of text: an element holding one empty
            // text node is still written with a start and an end tag.
            if (n.firstChild == kNoNode) {
                out.append("/>");
                continue;
            }
            out.append('>');
            // For an element "a" with children "b" and "c" the stack becomes a, marker, c, b. So
            // "b" is written first, then "c", and then the marker closes "a".
            stack.push_back(node);
            stack.push_back(kNoNode);
            // Children go on in reverse so that the first is opened first.
            const size_t mark = stack.size();
            for (Node c = n.firstChild; c != kNoNode; c = m_nodes[c].next) {
                stack.push_back(c);
            }
            std::reverse(stack.begin() + static_cast<std::ptrdiff_t>(mark), stack.end());
        }
    }
}

}  // namespace QV4
