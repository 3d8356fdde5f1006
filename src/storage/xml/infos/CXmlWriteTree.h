#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace QV4 {

// The document a chart writer builds: elements with their attributes in the order they were
// set, text and CDATA sections, held in flat arrays and serialised once. A chart of 100,000
// people makes millions of nodes; a node costs a few words and no allocation of its own, where a
// general document object model costs ten times the file.
class CXmlWriteTree {
public:
    using Node = uint32_t;
    static constexpr Node kNoNode = UINT32_MAX;

    CXmlWriteTree();

    // A new element of that full name ("qvml:fontInfo"), not yet placed anywhere.
    Node CreateElement(std::string_view name);
    // A text node and an empty CDATA section, not yet placed.
    Node CreateText(QStringView text);
    Node CreateCData();
    // Adds text to a CDATA section. Every "]]" becomes "] ] " first, so that the section can
    // never be closed early; characters a CDATA section cannot carry in windows-1252 are left out
    // when the document is serialised.
    void AppendCData(Node section, std::string_view text);
    // Places a node that is not yet placed as the last child of an element.
    void AppendChild(Node parent, Node child);
    // Sets an attribute; a name set before keeps its place and takes the new value.
    void SetAttribute(Node element, std::string_view name, QStringView value);
    void SetAttributeAscii(Node element, std::string_view name, std::string_view value);

    // What a test or a section writer looks at: names, attributes and children.
    bool IsElement(Node node) const;
    QString Name(Node node) const;
    // The attribute's value; a null string when the element has none of that name.
    QString Attribute(Node element, std::string_view name) const;
    // The attribute names of an element in their order.
    std::vector<std::string> AttributeNames(Node element) const;
    Node FirstChild(Node node) const { return m_nodes[node].firstChild; }
    Node NextSibling(Node node) const { return m_nodes[node].next; }
    // The text of a text node or CDATA section, or the text of all text children of an element.
    QString Text(Node node) const;

    // The element and everything under it as windows-1252 markup. Characters windows-1252 lacks
    // become character references, and so do CR, LF and TAB inside attribute values, where a
    // parser would otherwise turn them into blanks; characters XML 1.0 cannot carry at all are
    // left out, so that every document parses.
    void Serialize(Node element, QByteArray& out) const;
    // Nodes held, for the memory a document costs.
    size_t NodeCount() const { return m_nodes.size(); }

private:
    enum class EKind : uint8_t { kElement, kText, kCData };
    struct SNode {
        EKind kind;
        bool placed = false;
        // Element: the name's index; text and CDATA: the text's range in m_chars.
        uint32_t name = 0;
        uint32_t textOffset = 0;
        uint32_t textLength = 0;
        uint32_t firstAttribute = UINT32_MAX;
        uint32_t lastAttribute = UINT32_MAX;
        Node firstChild = kNoNode;
        Node lastChild = kNoNode;
        Node next = kNoNode;
    };
    struct SAttribute {
        uint32_t name;
        uint32_t valueOffset;
        uint32_t valueLength;
        uint32_t next = UINT32_MAX;
    };

    uint32_t NameIndex(std::string_view name);
    uint32_t Store(QStringView text);
    QStringView Chars(uint32_t offset, uint32_t length) const
    {
        return QStringView(m_chars.data() + offset, static_cast<qsizetype>(length));
    }
    void SerializeNode(Node node, QByteArray& out, std::vector<Node>& stack) const;

    std::vector<SNode> m_nodes;
    std::vector<SAttribute> m_attributes;
    std::vector<std::string> m_names;
    std::unordered_map<std::string, uint32_t> m_nameIndex;
    // Every text and attribute value, one after the other.
    std::u16string m_chars;
};

}  // namespace QV4
