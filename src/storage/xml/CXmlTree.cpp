#include "storage/xml/CXmlTree.h"

#include <QStringDecoder>
#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <vector>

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

// The number of UTF-16 units of well-formed UTF-8 (no overlong forms, surrogates or values past
// U+10FFFF); -1 for anything else.
qsizetype Utf16Length(std::string_view bytes)
{
    qsizetype units = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    while (p < end) {
        const unsigned char lead = *p;
        if (lead < 0x80) {
            ++p;
            ++units;
            continue;
        }
        int follow = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            follow = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            follow = 2;
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            follow = 3;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        } else {
            return -1;
        }
        if (end - p <= follow || p[1] < low || p[1] > high) {
            return -1;
        }
        for (int i = 2; i <= follow; ++i) {
            if (p[i] < 0x80 || p[i] > 0xBF) {
                return -1;
            }
        }
        p += follow + 1;
        units += follow == 3 ? 2 : 1;
    }
    return units;
}

// The text of UTF-8 bytes in a string of exactly its size: values keep a text that fills its
// block as it is, where one with room to spare (what a decoding sized for the bytes leaves for
// any text beyond Ascii) is copied once more.
QString ExactUtf8Text(std::string_view bytes)
{
    const qsizetype units = Utf16Length(bytes);
    if (units < 0 || units == static_cast<qsizetype>(bytes.size())) {
        return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    }
    // Decoded into room the decoder may fill, then taken at its size.
    static thread_local std::vector<QChar> scratch;
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QByteArrayView view(bytes.data(), static_cast<qsizetype>(bytes.size()));
    scratch.resize(static_cast<size_t>(decoder.requiredSpace(view.size())));
    const QChar* written = decoder.appendToBuffer(scratch.data(), view);
    const qsizetype size = written - scratch.data();
    if (size == 0) {
        return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    }
    return QString(scratch.data(), size);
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
    if (m_stream) {
        return Intern(uri, local, key);
    }
    MakeKey(key, uri, local);
    const auto it = m_names.find(key);
    return it == m_names.end() ? kNoName : it->second;
}

CXmlTree::NameId CXmlTree::Intern(std::string_view uri, std::string_view local,
                                  std::string& key) const
{
    std::unique_lock<std::mutex> lock;
    if (m_stream) {
        lock = std::unique_lock<std::mutex>(m_stream->mutex);
    }
    MakeKey(key, uri, local);
    const auto it = m_names.find(key);
    if (it != m_names.end()) {
        return it->second;
    }
    const NameId id = CheckedSize(m_names.size());
    m_names.emplace(key, id);
    m_nameParts.emplace_back(std::string(uri), std::string(local));
    return id;
}

const CXmlTree::SNameParts* CXmlTree::PartsOf(NameId name) const
{
    std::unique_lock<std::mutex> lock;
    if (m_stream) {
        lock = std::unique_lock<std::mutex>(m_stream->mutex);
    }
    return name < m_nameParts.size() ? &m_nameParts[name] : nullptr;
}

CXmlTree::NodeIndex CXmlTree::FirstChildNamed(NodeIndex node, NameId name) const
{
    NodeIndex child = FirstChild(node);
    while (child != kNoNode && m_nodes[child].name != name) {
        child = NextSibling(child);
    }
    return child;
}

CXmlTree::NodeIndex CXmlTree::NextSiblingNamed(NodeIndex node, NameId name) const
{
    NodeIndex next = NextSibling(node);
    while (next != kNoNode && m_nodes[next].name != name) {
        next = NextSibling(next);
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
    return ExactUtf8Text(TextBytes(node, scratch));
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
    const NodeIndex only = FirstChild(node);
    if (only == kNoNode) {
        return std::string_view(kEmptyText, 0);
    }
    if (m_nodes[only].name == kTextName && NextSibling(only) == kNoNode) {
        return BytesAt(m_nodes[only].first, m_nodes[only].count);
    }
    // Depth-first over the subtree with a stack of our own: documents may nest deeply.
    scratch.clear();
    std::vector<NodeIndex> stack;
    NodeIndex current = only;
    while (current != kNoNode || !stack.empty()) {
        if (current == kNoNode) {
            current = NextSibling(stack.back());
            stack.pop_back();
            continue;
        }
        const SNode& n = m_nodes[current];
        if (n.name == kTextName) {
            scratch.append(BytesAt(n.first, n.count));
            current = NextSibling(current);
        } else if (const NodeIndex child = FirstChild(current); child != kNoNode) {
            stack.push_back(current);
            current = child;
        } else {
            current = NextSibling(current);
        }
    }
    return scratch;
}

void CXmlTree::ReleaseTexts(NodeIndex element)
{
    if (!m_nodes.Contains(element)) {
        return;
    }
    const NodeIndex last = LastOfSubtree(element);
    // The nodes of a subtree are one stretch only within one part of the tree: the document
    // element of a tree whose tail was joined is the one element that spans both.
    if (InTail(element) != InTail(last)) {
        return;
    }
    // Texts were added in document order too, so the subtree's are one stretch of the arena.
    uint64_t begin = UINT64_MAX;
    uint64_t end = 0;
    const auto take = [&begin, &end](uint32_t offset, uint32_t& length) {
        if (length == 0) {
            return;
        }
        begin = std::min<uint64_t>(begin, offset);
        end = std::max<uint64_t>(end, uint64_t{offset} + length);
        length = 0;
    };
    for (NodeIndex index = element; index <= last; ++index) {
        SNode& node = m_nodes[index];
        if (node.name == kTextName) {
            take(node.first, node.count);
            continue;
        }
        for (uint32_t i = 0; i < node.count; ++i) {
            SAttribute& attribute = m_attributes[node.first + i];
            take(attribute.offset, attribute.length);
        }
    }
    if (begin < end) {
        m_text.Release(static_cast<uint32_t>(begin), static_cast<uint32_t>(end));
    }
}

CXmlTree::NodeIndex CXmlTree::LastOfSubtree(NodeIndex element) const
{
    // The nodes below an element follow it in document order: the subtree ends after its last
    // descendant, found down the chain of last children.
    NodeIndex last = element;
    for (NodeIndex child = FirstChild(last); child != kNoNode; child = FirstChild(last)) {
        for (NodeIndex next = NextSibling(child); next != kNoNode; next = NextSibling(child)) {
            child = next;
        }
        last = child;
    }
    return last;
}

void CXmlTree::ReleaseContent(NodeIndex element)
{
    if (!m_nodes.Contains(element) || m_nodes[element].name == kTextName ||
        FirstChild(element) == kNoNode) {
        ReleaseTexts(element);
        return;
    }
    const NodeIndex last = LastOfSubtree(element);
    if (InTail(element) != InTail(last)) {
        return;
    }
    // The attributes of the elements below, which also follow in document order.
    uint32_t attributesBegin = UINT32_MAX;
    uint32_t attributesEnd = 0;
    for (NodeIndex index = element + 1; index <= last; ++index) {
        const SNode& node = m_nodes[index];
        if (node.name != kTextName && node.count > 0) {
            attributesBegin = std::min(attributesBegin, node.first);
            attributesEnd = std::max(attributesEnd, node.first + node.count);
        }
    }
    ReleaseTexts(element);
    StoreLink(m_nodes[element].firstChild, kNoNode);
    m_nodes.Release(element + 1, last + 1);
    if (attributesBegin < attributesEnd) {
        m_attributes.Release(attributesBegin, attributesEnd);
    }
}

size_t CXmlTree::MemoryBytes() const
{
    size_t names = 0;
    for (const auto& [key, id] : m_names) {
        names += key.capacity() + sizeof(id) + 2 * sizeof(void*);
    }
    std::unique_lock<std::mutex> lock;
    if (m_stream) {
        lock = std::unique_lock<std::mutex>(m_stream->mutex);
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
    return ExactUtf8Text(BytesAt(offset, length));
}

void CXmlTree::BeginStreaming()
{
    m_stream = std::make_unique<SStream>();
}

void CXmlTree::EndStreaming(bool whole)
{
    if (!m_stream) {
        return;
    }
    // Nothing more is added: the regions mapped ahead for more would only hold memory.
    m_nodes.DropSpare();
    m_attributes.DropSpare();
    m_text.DropSpare();
    {
        const std::lock_guard<std::mutex> lock(m_stream->mutex);
        m_stream->ended = true;
        m_stream->whole = whole;
        // A tail the whole document's builder never joined is not part of the tree.
        m_stream->tailDecided = true;
    }
    m_stream->changed.notify_all();
}

bool CXmlTree::PlanTail(size_t expectedTextBytes)
{
    if (!m_stream || m_nodes.Fixed()) {
        return false;
    }
    // Each part is given the room of the whole document (a tail is at most that), the tail's
    // numbered after the first part's: both must stay below the tree's 32-bit numbers.
    const size_t bytes = expectedTextBytes;
    const size_t textBlocks = ((6 * bytes) >> kTextBlockShift) + 4;
    constexpr size_t kNumberRoom = UINT32_MAX - 2;
    if (2 * (textBlocks << kTextBlockShift) >= kNumberRoom ||
        2 * ((((bytes + 2) >> kNodeBlockShift) + 1) << kNodeBlockShift) >= kNumberRoom) {
        return false;
    }
    m_nodes.FixRoom(bytes + 2, bytes + 2);
    m_attributes.FixRoom(bytes / 4 + 2, bytes / 4 + 2);
    m_text.FixRoom(textBlocks, textBlocks);
    return true;
}

void CXmlTree::EndTail(bool whole)
{
    if (!m_stream) {
        return;
    }
    m_nodes.DropTailSpare();
    m_attributes.DropTailSpare();
    m_text.DropTailSpare();
    {
        const std::lock_guard<std::mutex> lock(m_stream->mutex);
        m_stream->tailEnded = true;
        m_stream->tailWhole = whole;
    }
    m_stream->changed.notify_all();
}

bool CXmlTree::WaitForTail() const
{
    if (!m_stream || !TailPlanned()) {
        return false;
    }
    std::unique_lock<std::mutex> lock(m_stream->mutex);
    m_stream->changed.wait(lock, [this] { return m_stream->tailEnded; });
    return m_stream->tailWhole;
}

CXmlTree::NodeIndex CXmlTree::TailRoot() const
{
    if (!m_stream || !TailPlanned()) {
        return kNoNode;
    }
    std::unique_lock<std::mutex> lock(m_stream->mutex);
    m_stream->changed.wait(lock, [this] {
        return m_stream->tailRoot != kNoNode || m_stream->tailEnded || m_stream->tailDecided;
    });
    return m_stream->tailDecided && !m_stream->tailJoined ? kNoNode : m_stream->tailRoot;
}

bool CXmlTree::TailJoined() const
{
    if (!m_stream || !TailPlanned()) {
        return false;
    }
    std::unique_lock<std::mutex> lock(m_stream->mutex);
    m_stream->changed.wait(lock, [this] { return m_stream->tailDecided; });
    return m_stream->tailJoined;
}

uint32_t CXmlTree::TailLine(uint32_t line) const
{
    if (line == 0 || !TailJoined()) {
        return 0;
    }
    const int64_t shifted = int64_t{line} + m_stream->tailLineShift;
    return shifted > 0 && shifted < int64_t{UINT32_MAX} ? static_cast<uint32_t>(shifted) : 0;
}

void CXmlTree::GiveUpTail()
{
    if (m_stream && TailPlanned()) {
        DecideTail(false, 0);
    }
}

void CXmlTree::DecideTail(bool joined, int64_t lineShift)
{
    {
        const std::lock_guard<std::mutex> lock(m_stream->mutex);
        if (m_stream->tailDecided) {
            return;
        }
        m_stream->tailDecided = true;
        m_stream->tailJoined = joined;
        m_stream->tailLineShift = lineShift;
    }
    m_stream->changed.notify_all();
}

bool CXmlTree::WaitUntilReadable() const
{
    if (!m_stream) {
        return !m_nodes.empty();
    }
    std::unique_lock<std::mutex> lock(m_stream->mutex);
    m_stream->changed.wait(lock, [this] { return m_stream->decided || m_stream->ended; });
    return m_stream->decided && m_stream->readable;
}

bool CXmlTree::WaitForEnd(std::chrono::milliseconds time) const
{
    if (!m_stream) {
        return true;
    }
    std::unique_lock<std::mutex> lock(m_stream->mutex);
    return m_stream->changed.wait_for(lock, time, [this] { return m_stream->ended; });
}

bool CXmlTree::EndedWhole() const
{
    if (!m_stream) {
        return true;
    }
    const std::lock_guard<std::mutex> lock(m_stream->mutex);
    return m_stream->ended && m_stream->whole;
}

CXmlTree::NodeIndex CXmlTree::WaitForLink(const NodeIndex& link) const
{
    // Only a streamed tree has links still pending: the builder ends every one it leaves.
    if (!m_stream) {
        return kNoNode;
    }
    std::unique_lock<std::mutex> lock(m_stream->mutex);
    // The builder sets the link, then takes the lock to tell: either the link is seen here, or
    // the telling comes after this wait began.
    m_stream->changed.wait(lock,
                           [this, &link] { return LoadLink(link) != kPending || m_stream->ended; });
    const NodeIndex value = LoadLink(link);
    return value == kPending ? kNoNode : value;
}

CXmlTree::CBuilder::CBuilder(CXmlTree& tree, size_t expectedTextBytes, bool keepBlankTexts,
                             bool tail)
    : m_tree(tree), m_keepBlankTexts(keepBlankTexts), m_tail(tail && tree.TailPlanned())
{
    if (tail && !m_tail) {
        throw std::logic_error("no tail planned");
    }
    // A tree with a tail planned has its room set already.
    if (m_tree.m_stream && !m_tree.m_nodes.Fixed()) {
        // A reader may walk the tree while it grows: its lists of blocks are made once, for
        // the most a document of this size can hold. An element takes three characters or
        // more and brings at most two texts (before its end and after it), and an attribute
        // four or more (a=""); a character of any encoding is a byte or more, and no more than
        // three bytes as UTF-8 unless it took four. A text block is at least half filled, or
        // holds a run of more than a block.
        const size_t bytes = expectedTextBytes;
        m_tree.m_nodes.FixRoom(bytes + 2);
        m_tree.m_attributes.FixRoom(bytes / 4 + 2);
        m_tree.m_text.FixRoom(((6 * bytes) >> kTextBlockShift) + 4);
    }
}

CXmlTree::CBuilder::~CBuilder()
{
    LinkPending();
    while (!m_open.empty()) {
        CloseLinks(m_open.back().element, m_open.back().lastChild);
        m_open.pop_back();
    }
}

void CXmlTree::CBuilder::Publish(int readable)
{
    LinkPending();
    if (!m_tree.m_stream) {
        return;
    }
    SStream& stream = *m_tree.m_stream;
    {
        const std::lock_guard<std::mutex> lock(stream.mutex);
        if (readable >= 0 && !stream.decided) {
            stream.decided = true;
            stream.readable = readable > 0;
        }
    }
    stream.changed.notify_all();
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
    if (recent.parts && recent.uriData == uri.data() && recent.localData == local.data() &&
        recent.parts->first == uri && recent.parts->second == local) {
        return recent.id;
    }
    const NameId id = m_tree.Intern(uri, local, m_key);
    recent = SRecentName{uri.data(), local.data(), id, m_tree.PartsOf(id)};
    return id;
}

CXmlTree::NodeIndex CXmlTree::CBuilder::Append(const SNode& node, bool linkNow)
{
    const NodeIndex index =
        CheckedSize(m_tail ? m_tree.m_nodes.PushTail(node) : m_tree.m_nodes.push_back(node));
    if (!m_open.empty()) {
        SOpen& parent = m_open.back();
        NodeIndex& link = parent.lastChild == kNoNode
                              ? m_tree.m_nodes[parent.element].firstChild
                              : m_tree.m_nodes[parent.lastChild].nextSibling;
        parent.lastChild = index;
        if (linkNow) {
            StoreLink(link, index);
        } else {
            m_unlinked = &link;
            m_unlinkedIndex = index;
        }
    }
    return index;
}

void CXmlTree::CBuilder::LinkPending()
{
    if (m_unlinked) {
        StoreLink(*m_unlinked, m_unlinkedIndex);
        m_unlinked = nullptr;
    }
}

void CXmlTree::CBuilder::CloseLinks(NodeIndex element, NodeIndex lastChild)
{
    if (lastChild == kNoNode) {
        StoreLink(m_tree.m_nodes[element].firstChild, kNoNode);
    } else {
        StoreLink(m_tree.m_nodes[lastChild].nextSibling, kNoNode);
    }
    // An element outside any other (the document element) has no sibling to wait for.
    if (m_open.size() == 1) {
        StoreLink(m_tree.m_nodes[element].nextSibling, kNoNode);
    }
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
        const uint32_t offset =
            m_tail ? m_tree.m_text.AppendTail(m_pending) : m_tree.m_text.Append(m_pending);
        Append(SNode{kTextName, kNoNode, kPending, offset, length, 0}, true);
    }
    m_pending.clear();
}

void CXmlTree::CBuilder::StartElement(std::string_view uri, std::string_view local, uint32_t line)
{
    LinkPending();
    FlushText();
    const NameId name = Intern(uri, local);
    const uint32_t firstAttribute = CheckedSize(m_tree.m_attributes.NextIndex(m_tail));
    const bool root = m_open.empty();
    const NodeIndex index = Append(SNode{name, kPending, kPending, firstAttribute, 0, line}, false);
    m_open.push_back(SOpen{index, kNoNode});
    if (m_tail && root && m_tree.m_stream) {
        {
            const std::lock_guard<std::mutex> lock(m_tree.m_stream->mutex);
            if (m_tree.m_stream->tailRoot == kNoNode) {
                m_tree.m_stream->tailRoot = index;
            }
        }
        m_tree.m_stream->changed.notify_all();
    }
}

bool CXmlTree::CBuilder::JoinTail(int64_t lineShift)
{
    LinkPending();
    FlushText();
    if (m_tail || m_open.size() != 1 || !m_tree.m_stream) {
        return false;
    }
    NodeIndex tailRoot = kNoNode;
    {
        const std::lock_guard<std::mutex> lock(m_tree.m_stream->mutex);
        tailRoot = m_tree.m_stream->tailRoot;
    }
    if (tailRoot == kNoNode) {
        return false;
    }
    // The tail's builder has ended: its links are all set.
    const NodeIndex first = LoadLink(m_tree.m_nodes[tailRoot].firstChild);
    const SOpen root = m_open.back();
    m_open.clear();
    if (root.lastChild == kNoNode) {
        StoreLink(m_tree.m_nodes[root.element].firstChild, first);
    } else {
        StoreLink(m_tree.m_nodes[root.lastChild].nextSibling, first);
    }
    StoreLink(m_tree.m_nodes[root.element].nextSibling, kNoNode);
    m_tree.DecideTail(true, lineShift);
    return true;
}

void CXmlTree::CBuilder::AddAttribute(std::string_view uri, std::string_view local,
                                      std::string_view value)
{
    if (m_open.empty()) {
        return;
    }
    const NameId name = Intern(uri, local);
    const uint32_t length = CheckedSize(value.size());
    if (m_tail) {
        const uint32_t offset = m_tree.m_text.AppendTail(value);
        m_tree.m_attributes.PushTail(SAttribute{name, offset, length});
    } else {
        const uint32_t offset = m_tree.m_text.Append(value);
        m_tree.m_attributes.push_back(SAttribute{name, offset, length});
    }
    ++m_tree.m_nodes[m_open.back().element].count;
}

void CXmlTree::CBuilder::EndElement()
{
    LinkPending();
    FlushText();
    if (!m_open.empty()) {
        CloseLinks(m_open.back().element, m_open.back().lastChild);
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
