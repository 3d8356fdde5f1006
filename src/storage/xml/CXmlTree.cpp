#include "storage/xml/CXmlTree.h"

#include <stdexcept>

namespace QVML {

namespace {

// Names are interned under "uri" + separator + "local"; the separator cannot occur in either.
constexpr char kNameSeparator = '\x01';

void MakeKey(std::string& key, std::string_view uri, std::string_view local)
{
    key.assign(uri);
    key.push_back(kNameSeparator);
    key.append(local);
}

bool IsXmlSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

uint32_t CheckedSize(size_t size)
{
    // Sources are capped far below this; a tree that outgrows 32-bit offsets is refused.
    if (size >= UINT32_MAX - 2) {
        throw std::length_error("document too large");
    }
    return static_cast<uint32_t>(size);
}

}  // namespace

CXmlTree::NameId CXmlTree::FindName(std::string_view uri, std::string_view local) const
{
    std::string key;
    MakeKey(key, uri, local);
    const auto it = m_names.find(key);
    return it == m_names.end() ? kNoName : it->second;
}

CXmlTree::NodeIndex CXmlTree::FirstChildNamed(NodeIndex node, NameId name) const
{
    NodeIndex child = m_nodes[node].firstChild;
    while (child != kNoNode && m_nodes[child].name != name) {
        child = m_nodes[child].nextSibling;
    }
    return child;
}

CXmlTree::NodeIndex CXmlTree::NextSiblingNamed(NodeIndex node, NameId name) const
{
    NodeIndex next = m_nodes[node].nextSibling;
    while (next != kNoNode && m_nodes[next].name != name) {
        next = m_nodes[next].nextSibling;
    }
    return next;
}

bool CXmlTree::Attribute(NodeIndex element, NameId name, QString& out) const
{
    const SNode& node = m_nodes[element];
    if (node.name == kTextName || name == kNoName) {
        return false;
    }
    for (uint32_t i = 0; i < node.count; ++i) {
        const SAttribute& attribute = m_attributes[node.first + i];
        if (attribute.name == name) {
            out = TextAt(attribute.offset, attribute.length);
            return true;
        }
    }
    return false;
}

bool CXmlTree::HasAttribute(NodeIndex element, NameId name) const
{
    const SNode& node = m_nodes[element];
    if (node.name == kTextName || name == kNoName) {
        return false;
    }
    for (uint32_t i = 0; i < node.count; ++i) {
        if (m_attributes[node.first + i].name == name) {
            return true;
        }
    }
    return false;
}

QString CXmlTree::Text(NodeIndex node) const
{
    if (node == kNoNode) {
        return {};
    }
    if (m_nodes[node].name == kTextName) {
        return TextAt(m_nodes[node].first, m_nodes[node].count);
    }
    // Depth-first over the subtree with a stack of our own: documents may nest deeply.
    std::string bytes;
    std::vector<NodeIndex> stack;
    NodeIndex current = m_nodes[node].firstChild;
    while (current != kNoNode || !stack.empty()) {
        if (current == kNoNode) {
            current = m_nodes[stack.back()].nextSibling;
            stack.pop_back();
            continue;
        }
        const SNode& n = m_nodes[current];
        if (n.name == kTextName) {
            bytes.append(m_text, n.first, n.count);
            current = n.nextSibling;
        } else if (n.firstChild != kNoNode) {
            stack.push_back(current);
            current = n.firstChild;
        } else {
            current = n.nextSibling;
        }
    }
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

size_t CXmlTree::MemoryBytes() const
{
    size_t names = 0;
    for (const auto& [key, id] : m_names) {
        names += key.capacity() + sizeof(id) + 2 * sizeof(void*);
    }
    return m_nodes.capacity() * sizeof(SNode) + m_attributes.capacity() * sizeof(SAttribute) +
           m_text.capacity() + names;
}

QString CXmlTree::TextAt(uint32_t offset, uint32_t length) const
{
    return QString::fromUtf8(m_text.data() + offset, static_cast<qsizetype>(length));
}

CXmlTree::CBuilder::CBuilder(CXmlTree& tree, size_t expectedTextBytes) : m_tree(tree)
{
    m_tree.m_text.reserve(expectedTextBytes);
}

CXmlTree::NameId CXmlTree::CBuilder::Intern(std::string_view uri, std::string_view local)
{
    MakeKey(m_key, uri, local);
    const auto it = m_tree.m_names.find(m_key);
    if (it != m_tree.m_names.end()) {
        return it->second;
    }
    const NameId id = CheckedSize(m_tree.m_names.size());
    m_tree.m_names.emplace(m_key, id);
    return id;
}

CXmlTree::NodeIndex CXmlTree::CBuilder::Append(const SNode& node)
{
    const NodeIndex index = CheckedSize(m_tree.m_nodes.size());
    m_tree.m_nodes.push_back(node);
    if (!m_open.empty()) {
        SOpen& parent = m_open.back();
        if (parent.lastChild == kNoNode) {
            m_tree.m_nodes[parent.element].firstChild = index;
        } else {
            m_tree.m_nodes[parent.lastChild].nextSibling = index;
        }
        parent.lastChild = index;
    }
    return index;
}

void CXmlTree::CBuilder::FlushText()
{
    if (m_pending.empty()) {
        return;
    }
    bool blank = true;
    for (const char c : m_pending) {
        if (!IsXmlSpace(c)) {
            blank = false;
            break;
        }
    }
    if (!blank && !m_open.empty()) {
        const uint32_t offset = CheckedSize(m_tree.m_text.size());
        m_tree.m_text.append(m_pending);
        CheckedSize(m_tree.m_text.size());
        Append(SNode{kTextName, kNoNode, kNoNode, offset, CheckedSize(m_pending.size())});
    }
    m_pending.clear();
}

void CXmlTree::CBuilder::StartElement(std::string_view uri, std::string_view local)
{
    FlushText();
    const NameId name = Intern(uri, local);
    const uint32_t firstAttribute = CheckedSize(m_tree.m_attributes.size());
    const NodeIndex index = Append(SNode{name, kNoNode, kNoNode, firstAttribute, 0});
    m_open.push_back(SOpen{index, kNoNode});
}

void CXmlTree::CBuilder::AddAttribute(std::string_view uri, std::string_view local,
                                      std::string_view value)
{
    if (m_open.empty()) {
        return;
    }
    const NameId name = Intern(uri, local);
    const uint32_t offset = CheckedSize(m_tree.m_text.size());
    m_tree.m_text.append(value);
    CheckedSize(m_tree.m_text.size());
    m_tree.m_attributes.push_back(SAttribute{name, offset, CheckedSize(value.size())});
    ++m_tree.m_nodes[m_open.back().element].count;
}

void CXmlTree::CBuilder::EndElement()
{
    FlushText();
    if (!m_open.empty()) {
        m_open.pop_back();
    }
}

void CXmlTree::CBuilder::AddText(std::string_view text)
{
    if (!m_open.empty()) {
        m_pending.append(text);
    }
}

}  // namespace QVML
