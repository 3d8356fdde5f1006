#pragma once

#include <QString>
#include <QStringView>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "storage/xml/CBlockArena.h"

namespace QVML {

// A parsed document kept compactly for the section readers: elements, their attributes and the
// text between them, with every name interned and every text in one UTF-8 arena. A DOM of the
// XML library costs about ten times the file; this costs a fraction of it. Read-only once built.
class CXmlTree {
public:
    using NodeIndex = uint32_t;
    using NameId = uint32_t;
    static constexpr NodeIndex kNoNode = UINT32_MAX;
    static constexpr NameId kNoName = UINT32_MAX;

    CXmlTree() = default;
    CXmlTree(const CXmlTree&) = delete;
    CXmlTree& operator=(const CXmlTree&) = delete;
    CXmlTree(CXmlTree&&) = default;
    CXmlTree& operator=(CXmlTree&&) = default;

    // The document element; kNoNode for an empty tree.
    NodeIndex Root() const { return m_nodes.empty() ? kNoNode : 0; }
    // The id of a name (namespace URI, local name); kNoName when the document never uses it.
    NameId FindName(std::string_view uri, std::string_view local) const;

    bool IsElement(NodeIndex node) const { return m_nodes[node].name != kTextName; }
    NameId NameOf(NodeIndex node) const { return m_nodes[node].name; }
    NodeIndex FirstChild(NodeIndex node) const { return m_nodes[node].firstChild; }
    NodeIndex NextSibling(NodeIndex node) const { return m_nodes[node].nextSibling; }
    // The line of the document the element starts on (0 when not known), for messages.
    uint32_t LineOf(NodeIndex node) const
    {
        return node < m_nodes.size() && m_nodes.Holds(node) ? m_nodes[node].line : 0;
    }
    // The first element child with the name, or the next element sibling with it.
    NodeIndex FirstChildNamed(NodeIndex node, NameId name) const;
    NodeIndex NextSiblingNamed(NodeIndex node, NameId name) const;

    // The attribute's value; false when the element has no such attribute.
    bool Attribute(NodeIndex element, NameId name, QString& out) const;
    bool HasAttribute(NodeIndex element, NameId name) const;
    // The attribute's value as the document's UTF-8 bytes, held by the tree; empty when the
    // element has no such attribute.
    std::string_view AttributeBytes(NodeIndex element, NameId name) const;
    // The same, telling an absent attribute from an empty one.
    bool AttributeBytes(NodeIndex element, NameId name, std::string_view& out) const;
    // Calls f(name, value) with each attribute of the element, its value as the document's
    // UTF-8 bytes held by the tree, in document order.
    template <class F>
    void ForEachAttribute(NodeIndex element, F&& f) const
    {
        const SNode& node = m_nodes[element];
        if (node.name == kTextName) {
            return;
        }
        for (uint32_t i = 0; i < node.count; ++i) {
            const SAttribute& attribute = m_attributes[node.first + i];
            f(attribute.name, BytesAt(attribute.offset, attribute.length));
        }
    }
    // The text of the node and of all its descendants, in document order.
    QString Text(NodeIndex node) const;
    // The same as the document's UTF-8 bytes: held by the tree when the node holds one text or
    // none, else gathered into scratch.
    std::string_view TextBytes(NodeIndex node, std::string& scratch) const;

    // The parts of a name the document uses; empty for kNoName or an id the tree never gave.
    std::string_view LocalName(NameId name) const
    {
        return name < m_nameParts.size() ? std::string_view(m_nameParts[name].second)
                                         : std::string_view();
    }
    std::string_view NamespaceOf(NameId name) const
    {
        return name < m_nameParts.size() ? std::string_view(m_nameParts[name].first)
                                         : std::string_view();
    }

    // Gives back the texts of the element and of everything below it (its attribute values
    // and element texts), for a reader that has taken all it needs from that part of the
    // document. The elements stay where they are; their texts read as empty from then on.
    void ReleaseTexts(NodeIndex element);
    // The same, and the elements below it go too: the element reads as an empty one from then
    // on. For a part of the document that no later reader walks into, nor holds a node of
    // (other than for its line, which reads as 0).
    void ReleaseContent(NodeIndex element);

    size_t NodeCount() const { return m_nodes.size(); }
    // Bytes held by the tree.
    size_t MemoryBytes() const;

    // Building, in document order; used by the parser.
    class CBuilder;

private:
    static constexpr NameId kTextName = UINT32_MAX - 1;

    // An element (first attribute and count) or a text (offset and length in the arena).
    struct SNode {
        NameId name;
        NodeIndex firstChild;
        NodeIndex nextSibling;
        uint32_t first;
        uint32_t count;
        uint32_t line;
    };
    struct SAttribute {
        NameId name;
        uint32_t offset;
        uint32_t length;
    };

    // A list kept in fixed blocks taken from the heap one after the other, for the reasons
    // CBlockArena gives for the texts; and a growing list is never copied.
    template <class T, unsigned Shift>
    class CBlockList {
    public:
        static constexpr size_t kPerBlock = size_t{1} << Shift;

        CBlockList() = default;
        CBlockList(CBlockList&& other) noexcept
            : m_blocks(std::move(other.m_blocks)), m_size(std::exchange(other.m_size, 0))
        {
        }
        CBlockList& operator=(CBlockList&& other) noexcept
        {
            m_blocks = std::move(other.m_blocks);
            other.m_blocks.clear();
            m_size = std::exchange(other.m_size, 0);
            return *this;
        }

        T& operator[](uint32_t index) { return m_blocks[index >> Shift][index & (kPerBlock - 1)]; }
        const T& operator[](uint32_t index) const
        {
            return m_blocks[index >> Shift][index & (kPerBlock - 1)];
        }
        size_t size() const { return m_size; }
        bool empty() const { return m_size == 0; }
        // Whether the block of the index is still held (see Release).
        bool Holds(uint32_t index) const { return m_blocks[index >> Shift] != nullptr; }
        // Gives back every block whose entries all lie within [begin, end), the last block
        // aside, which later entries fill.
        void Release(uint32_t begin, uint32_t end)
        {
            for (size_t block = (begin + kPerBlock - 1) >> Shift;
                 block + 1 < m_blocks.size() && ((block + 1) << Shift) <= end; ++block) {
                m_blocks[block].reset();
            }
        }
        void push_back(const T& value)
        {
            if ((m_size & (kPerBlock - 1)) == 0) {
                // Filled in order, so a block is written before it is read: no need to clear it.
                m_blocks.emplace_back(new T[kPerBlock]);
            }
            m_blocks.back()[m_size & (kPerBlock - 1)] = value;
            ++m_size;
        }
        size_t MemoryBytes() const
        {
            size_t held = 0;
            for (const auto& block : m_blocks) {
                held += block ? 1 : 0;
            }
            return held * kPerBlock * sizeof(T) + m_blocks.capacity() * sizeof(void*);
        }

    private:
        std::vector<std::unique_ptr<T[]>> m_blocks;
        size_t m_size = 0;
    };

    static constexpr unsigned kNodeBlockShift = 12;       // 96 KB of nodes
    static constexpr unsigned kAttributeBlockShift = 13;  // 96 KB of attributes

    QString TextAt(uint32_t offset, uint32_t length) const;
    std::string_view BytesAt(uint32_t offset, uint32_t length) const;
    const SAttribute* FindAttribute(NodeIndex element, NameId name) const;
    // The last node of the element's subtree.
    NodeIndex LastOfSubtree(NodeIndex element) const;

    CBlockList<SNode, kNodeBlockShift> m_nodes;
    CBlockList<SAttribute, kAttributeBlockShift> m_attributes;
    // The texts of the document: attribute values and element texts.
    CBlockArena<16> m_text;
    std::unordered_map<std::string, NameId> m_names;
    // The namespace URI and local name of each name, by its id.
    std::vector<std::pair<std::string, std::string>> m_nameParts;
};

// Fills a tree element by element. Texts of only white space are not kept, as the documents
// are read without insignificant white space, unless the builder is told to keep them.
class CXmlTree::CBuilder {
public:
    explicit CBuilder(CXmlTree& tree, size_t expectedTextBytes, bool keepBlankTexts = false);

    // line: where the element starts in the document, 0 when not known.
    void StartElement(std::string_view uri, std::string_view local, uint32_t line = 0);
    void AddAttribute(std::string_view uri, std::string_view local, std::string_view value);
    void EndElement();
    void AddText(std::string_view text);
    // The number of elements open now.
    size_t Depth() const { return m_open.size(); }

private:
    NameId Intern(std::string_view uri, std::string_view local);
    NameId InternSlow(std::string_view uri, std::string_view local);
    NodeIndex Append(const SNode& node);
    void FlushText();

    CXmlTree& m_tree;
    bool m_keepBlankTexts;
    // For each open element its index and its last child so far.
    struct SOpen {
        NodeIndex element;
        NodeIndex lastChild;
    };
    std::vector<SOpen> m_open;
    std::string m_pending;
    std::string m_key;
    // The parser hands the same few names over and over, each from its own dictionary at a
    // fixed address: a name is first looked for by the addresses it came at, and taken only
    // when its text is the same.
    struct SRecentName {
        const char* uriData = nullptr;
        const char* localData = nullptr;
        NameId id = kNoName;
    };
    static constexpr size_t kRecentNames = 256;
    std::vector<SRecentName> m_recent = std::vector<SRecentName>(kRecentNames);
};

}  // namespace QVML
