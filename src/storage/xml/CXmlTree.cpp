#include "storage/xml/CXmlTree.h"

#include <algorithm>
#include <cstring>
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

// What an empty text points at: never null, as an empty text of the document is not absent.
constexpr char kEmptyText[1] = "";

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

const CXmlTree::SAttribute* CXmlTree::FindAttribute(NodeIndex element, NameId name) const
{
    const SNode& node = m_nodes[element];
    if (node.name == kTextName || name == kNoName) {
        return nullptr;
    }
    for (uint32_t i = 0; i < node.count; ++i) {
        const SAttribute& attribute = m_attributes[node.first + i];
        if (attribute.name == name) {
            return &attribute;
        }
    }
    return nullptr;
}

bool CXmlTree::Attribute(NodeIndex element, NameId name, QString& out) const
{
    const SAttribute* attribute = FindAttribute(element, name);
    if (!attribute) {
        return false;
    }
    out = TextAt(attribute->offset, attribute->length);
    return true;
}

bool CXmlTree::HasAttribute(NodeIndex element, NameId name) const
{
    return FindAttribute(element, name) != nullptr;
}

std::string_view CXmlTree::AttributeBytes(NodeIndex element, NameId name) const
{
    std::string_view out;
    AttributeBytes(element, name, out);
    return out;
}

bool CXmlTree::AttributeBytes(NodeIndex element, NameId name, std::string_view& out) const
{
    const SAttribute* attribute = FindAttribute(element, name);
    if (!attribute) {
        out = {};
        return false;
    }
    out = BytesAt(attribute->offset, attribute->length);
    return true;
}

QString CXmlTree::Text(NodeIndex node) const
{
    if (node == kNoNode) {
        return {};
    }
    std::string scratch;
    const std::string_view bytes = TextBytes(node, scratch);
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::string_view CXmlTree::TextBytes(NodeIndex node, std::string& scratch) const
{
    if (node == kNoNode) {
        return {};
    }
    if (m_nodes[node].name == kTextName) {
        return BytesAt(m_nodes[node].first, m_nodes[node].count);
    }
    // Most elements hold one text or none: no walk and no copy for them.
    const NodeIndex only = m_nodes[node].firstChild;
    if (only == kNoNode) {
        return std::string_view(kEmptyText, 0);
    }
    if (m_nodes[only].name == kTextName && m_nodes[only].nextSibling == kNoNode) {
        return BytesAt(m_nodes[only].first, m_nodes[only].count);
    }
    // Depth-first over the subtree with a stack of our own: documents may nest deeply.
    scratch.clear();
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
            scratch.append(BytesAt(n.first, n.count));
            current = n.nextSibling;
        } else if (n.firstChild != kNoNode) {
            stack.push_back(current);
            current = n.firstChild;
        } else {
            current = n.nextSibling;
        }
    }
    return scratch;
}

size_t CXmlTree::MemoryBytes() const
{
    size_t names = 0;
    for (const auto& [key, id] : m_names) {
        names += key.capacity() + sizeof(id) + 2 * sizeof(void*);
    }
    for (const auto& [uri, local] : m_nameParts) {
        names += sizeof(uri) + sizeof(local) + uri.capacity() + local.capacity();
    }
    return m_nodes.MemoryBytes() + m_attributes.MemoryBytes() + m_text.MemoryBytes() + names;
}

std::string_view CXmlTree::BytesAt(uint32_t offset, uint32_t length) const
{
    if (length == 0) {
        return std::string_view(kEmptyText, 0);
    }
    return std::string_view(m_text.At(offset), length);
}

QString CXmlTree::TextAt(uint32_t offset, uint32_t length) const
{
    const std::string_view bytes = BytesAt(offset, length);
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

CXmlTree::CBuilder::CBuilder(CXmlTree& tree, size_t /*expectedTextBytes*/, bool keepBlankTexts)
    : m_tree(tree), m_keepBlankTexts(keepBlankTexts)
{
}

CXmlTree::NameId CXmlTree::CBuilder::Intern(std::string_view uri, std::string_view local)
{
    const auto uriAddress = reinterpret_cast<uintptr_t>(uri.data());
    const auto localAddress = reinterpret_cast<uintptr_t>(local.data());
    // The parser's dictionary packs its strings one after the other, so names a few bytes
    // apart are common: every bit of both addresses is mixed in.
    constexpr uint64_t kMix = 0x9E3779B97F4A7C15;
    const uint64_t mixed =
        (static_cast<uint64_t>(uriAddress) ^ static_cast<uint64_t>(localAddress) * kMix) * kMix;
    const size_t slot = static_cast<size_t>(mixed >> 32) % kRecentNames;
    SRecentName& recent = m_recent[slot];
    if (recent.id != kNoName && recent.uriData == uri.data() && recent.localData == local.data()) {
        const auto& [knownUri, knownLocal] = m_tree.m_nameParts[recent.id];
        if (knownUri == uri && knownLocal == local) {
            return recent.id;
        }
    }
    const NameId id = InternSlow(uri, local);
    recent = SRecentName{uri.data(), local.data(), id};
    return id;
}

CXmlTree::NameId CXmlTree::CBuilder::InternSlow(std::string_view uri, std::string_view local)
{
    MakeKey(m_key, uri, local);
    const auto it = m_tree.m_names.find(m_key);
    if (it != m_tree.m_names.end()) {
        return it->second;
    }
    const NameId id = CheckedSize(m_tree.m_names.size());
    m_tree.m_names.emplace(m_key, id);
    m_tree.m_nameParts.emplace_back(std::string(uri), std::string(local));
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
    bool blank = !m_keepBlankTexts;
    for (size_t i = 0; blank && i < m_pending.size(); ++i) {
        blank = IsXmlSpace(m_pending[i]);
    }
    if (!blank && !m_open.empty()) {
        const uint32_t length = CheckedSize(m_pending.size());
        const uint32_t offset = m_tree.m_text.Append(m_pending);
        Append(SNode{kTextName, kNoNode, kNoNode, offset, length, 0});
    }
    m_pending.clear();
}

void CXmlTree::CBuilder::StartElement(std::string_view uri, std::string_view local, uint32_t line)
{
    FlushText();
    const NameId name = Intern(uri, local);
    const uint32_t firstAttribute = CheckedSize(m_tree.m_attributes.size());
    const NodeIndex index = Append(SNode{name, kNoNode, kNoNode, firstAttribute, 0, line});
    m_open.push_back(SOpen{index, kNoNode});
}

void CXmlTree::CBuilder::AddAttribute(std::string_view uri, std::string_view local,
                                      std::string_view value)
{
    if (m_open.empty()) {
        return;
    }
    const NameId name = Intern(uri, local);
    const uint32_t length = CheckedSize(value.size());
    const uint32_t offset = m_tree.m_text.Append(value);
    m_tree.m_attributes.push_back(SAttribute{name, offset, length});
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
