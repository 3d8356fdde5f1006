#pragma once

#include <QString>
#include <QStringView>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "storage/xml/CBlockArena.h"

namespace QVML {

// A parsed document kept compactly for the section readers: elements, their attributes and the
// text between them, with every name interned and every text in one UTF-8 arena. A DOM of the
// XML library costs about ten times the file; this costs a fraction of it. Read-only once built.
//
// A tree may also be read while it is built (see BeginStreaming): the builder runs on another
// thread, and a reader that walks to a part not yet built waits until it is. What the reader
// sees of an element's children and siblings is final once seen: the builder marks the links it
// has not set yet as pending, and sets each link once.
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

    // The document element; kNoNode for an empty tree. A tree read while it is built has one
    // once WaitUntilReadable said so.
    NodeIndex Root() const { return m_nodes.empty() ? kNoNode : 0; }
    // The id of a name (namespace URI, local name); kNoName when the document never uses it.
    // While the tree is built the document may still come to use any name: the name is then
    // given an id at once, which no node has until the document uses it.
    NameId FindName(std::string_view uri, std::string_view local) const;

    bool IsElement(NodeIndex node) const { return m_nodes[node].name != kTextName; }
    NameId NameOf(NodeIndex node) const { return m_nodes[node].name; }
    NodeIndex FirstChild(NodeIndex node) const { return Link(m_nodes[node].firstChild); }
    NodeIndex NextSibling(NodeIndex node) const { return Link(m_nodes[node].nextSibling); }
    // The next sibling, or first child, without waiting: false while the builder has not set
    // it yet.
    bool TryNextSibling(NodeIndex node, NodeIndex& next) const
    {
        next = LoadLink(m_nodes[node].nextSibling);
        return next != kPending;
    }
    bool TryFirstChild(NodeIndex node, NodeIndex& child) const
    {
        child = LoadLink(m_nodes[node].firstChild);
        return child != kPending;
    }
    // The line of the document the element starts on (0 when not known), for messages. For a
    // node of the tail (see PlanTail), waits until the tail is joined or given up.
    uint32_t LineOf(NodeIndex node) const
    {
        if (!m_nodes.Contains(node) || !m_nodes.Holds(node)) {
            return 0;
        }
        return node < m_nodes.TailBase() ? m_nodes[node].line : TailLine(m_nodes[node].line);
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
        const SNameParts* parts = PartsOf(name);
        return parts ? std::string_view(parts->second) : std::string_view();
    }
    std::string_view NamespaceOf(NameId name) const
    {
        const SNameParts* parts = PartsOf(name);
        return parts ? std::string_view(parts->first) : std::string_view();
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
    // Bytes held by the tree; not while it is built on another thread.
    size_t MemoryBytes() const;

    // Reading while the tree is built. BeginStreaming, on an empty tree before its builder is
    // made, lets a reader walk it while the builder fills it on another thread; the builder's
    // thread calls EndStreaming once it has added all it will add, whether the document ended
    // whole or not. A reader that reaches what is not built yet waits; once the streaming has
    // ended, what was never built reads as absent.
    void BeginStreaming();
    bool IsStreaming() const { return m_stream != nullptr; }
    // whole: the document was read to its end and found to be a chart.
    void EndStreaming(bool whole);
    // Waits until the document element was seen and judged: true when it may be read, false
    // when the document ended without one that may be.
    bool WaitUntilReadable() const;
    // Waits up to the time for the streaming to end; true once it has ended.
    bool WaitForEnd(std::chrono::milliseconds time) const;
    // Whether the streaming has ended with the whole document read (always, for a tree that
    // is not streamed).
    bool EndedWhole() const;

    // A streamed tree may be built by two builders at once: one for the whole document, and
    // one for its tail, the part after some section right below the document element, parsed
    // as a document of its own (its document element standing in for the real one). The tail
    // is built in a part of the tree of its own, and its nodes are reached from its own
    // document element (TailRoot) until the builder of the whole document reaches the point
    // where the tail starts: it then joins the tail's sections to those it built (see
    // CBuilder::JoinTail) and builds nothing more, or gives the tail up and builds on.
    //
    // PlanTail, after BeginStreaming and before either builder is made, sets the room for a
    // document of the size; false, with no tail planned, when the tree's numbering cannot hold
    // both parts. The tail builder's thread calls EndTail once it has added all it will,
    // whether its parse found it whole or not (and also when it found no tail to parse).
    bool PlanTail(size_t expectedTextBytes);
    bool TailPlanned() const { return m_nodes.TailBase() != SIZE_MAX; }
    void EndTail(bool whole);
    // Waits until the tail has ended; whether it was parsed whole.
    bool WaitForTail() const;
    // The tail's document element, waiting until its builder has made it; kNoNode when no tail
    // was planned or made, or once the tail is given up.
    NodeIndex TailRoot() const;
    bool InTail(NodeIndex node) const { return node >= m_nodes.TailBase(); }
    // Waits until the tail is joined or given up (at the latest when the streaming ends);
    // whether it was joined.
    bool TailJoined() const;
    // Gives the tail up, unless it was joined already: the whole document's builder goes on.
    void GiveUpTail();

    // Building, in document order; used by the parser.
    class CBuilder;

private:
    static constexpr NameId kTextName = UINT32_MAX - 1;
    // A link the builder has not set yet; never an index, as indexes stay below it.
    static constexpr NodeIndex kPending = UINT32_MAX - 1;
    static constexpr size_t kCacheLine = 64;
    using SNameParts = std::pair<std::string, std::string>;

    // What a builder on another thread and the reader share.
    struct SStream {
        std::mutex mutex;
        std::condition_variable changed;
        bool decided = false;
        bool readable = false;
        bool ended = false;
        bool whole = false;
        // The tail (see PlanTail): its document element once made, whether its builder has
        // ended and found it whole, and whether it was joined or given up, with what its lines
        // are moved by when joined.
        NodeIndex tailRoot = kNoNode;
        bool tailEnded = false;
        bool tailWhole = false;
        bool tailDecided = false;
        bool tailJoined = false;
        int64_t tailLineShift = 0;
    };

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
        ~CBlockList() { GiveAll(); }
        CBlockList(const CBlockList&) = delete;
        CBlockList& operator=(const CBlockList&) = delete;
        CBlockList(CBlockList&& other) noexcept { *this = std::move(other); }
        CBlockList& operator=(CBlockList&& other) noexcept
        {
            GiveAll();
            m_blocks = std::exchange(other.m_blocks, {});
            m_capacity = std::exchange(other.m_capacity, 0);
            m_headBlocks = std::exchange(other.m_headBlocks, 0);
            m_fixed = std::exchange(other.m_fixed, false);
            m_regions = std::move(other.m_regions);
            m_tailRegions = std::move(other.m_tailRegions);
            m_tailBase = std::exchange(other.m_tailBase, kNoTail);
            m_size.store(other.m_size.exchange(0, std::memory_order_relaxed),
                         std::memory_order_relaxed);
            m_tailSize.store(other.m_tailSize.exchange(0, std::memory_order_relaxed),
                             std::memory_order_relaxed);
            return *this;
        }

        // Sets the number of entries the list may ever hold, before any is added: its list of
        // blocks then never moves, so that another thread may read the entries already added
        // while more are added. Adding beyond the room is refused as too large. Its blocks are
        // then cut from regions of their own (see CBlockRegions). With tailEntries, a second
        // part of the list follows the first at TailBase, filled by PushTail (on a thread of
        // its own if need be) from regions of its own.
        void FixRoom(size_t entries, size_t tailEntries = 0)
        {
            m_headBlocks = (entries >> Shift) + 1;
            const size_t tailBlocks = tailEntries > 0 ? (tailEntries >> Shift) + 1 : 0;
            m_capacity = m_headBlocks + tailBlocks;
            m_blocks.reset(new T*[m_capacity]());
            m_fixed = true;
            m_regions = std::make_unique<CBlockRegions>(kRegionBytes);
            if (tailBlocks > 0) {
                m_tailRegions = std::make_unique<CBlockRegions>(kRegionBytes);
                m_tailBase = m_headBlocks << Shift;
            }
        }
        bool Fixed() const { return m_fixed; }

        // Unmaps the region mapped ahead for more blocks: none will be added.
        void DropSpare()
        {
            if (m_regions) {
                m_regions->DropSpare();
            }
        }
        // The same for the second part.
        void DropTailSpare()
        {
            if (m_tailRegions) {
                m_tailRegions->DropSpare();
            }
        }

        T& operator[](uint32_t index) { return m_blocks[index >> Shift][index & (kPerBlock - 1)]; }
        const T& operator[](uint32_t index) const
        {
            return m_blocks[index >> Shift][index & (kPerBlock - 1)];
        }
        // The entries of the first part.
        size_t size() const { return m_size.load(std::memory_order_relaxed); }
        bool empty() const { return size() == 0; }
        // Where the second part starts; beyond every index without one.
        size_t TailBase() const { return m_tailBase; }
        size_t TailSize() const { return m_tailSize.load(std::memory_order_relaxed); }
        // Whether the index names an entry added to either part.
        bool Contains(size_t index) const
        {
            return index < size() || (index >= m_tailBase && index - m_tailBase < TailSize());
        }
        // Whether the block of the index is still held (see Release).
        bool Holds(uint32_t index) const { return m_blocks[index >> Shift] != nullptr; }
        // Gives back every block whose entries all lie within [begin, end), a range within one
        // part that ends at most at its size: such a block is full, and later entries go to
        // blocks after it.
        void Release(uint32_t begin, uint32_t end)
        {
            for (size_t block = (size_t{begin} + kPerBlock - 1) >> Shift;
                 ((block + 1) << Shift) <= end; ++block) {
                Give(block);
                m_blocks[block] = nullptr;
            }
        }
        // Adds to the first part; answers the entry's index.
        size_t push_back(const T& value)
        {
            const size_t size = m_size.load(std::memory_order_relaxed);
            const size_t block = size >> Shift;
            if ((size & (kPerBlock - 1)) == 0) {
                Reserve(block + 1);
                // Filled in order, so a block is written before it is read: no need to clear it.
                m_blocks[block] =
                    reinterpret_cast<T*>(TakeBlockMemory(m_regions.get(), kBlockBytes));
            }
            m_blocks[block][size & (kPerBlock - 1)] = value;
            m_size.store(size + 1, std::memory_order_relaxed);
            return size;
        }
        // Adds to the second part; answers the entry's index.
        size_t PushTail(const T& value)
        {
            const size_t size = m_tailSize.load(std::memory_order_relaxed);
            const size_t index = m_tailBase + size;
            const size_t block = index >> Shift;
            if ((index & (kPerBlock - 1)) == 0) {
                if (block >= m_capacity) {
                    throw std::length_error("document too large");
                }
                m_blocks[block] =
                    reinterpret_cast<T*>(TakeBlockMemory(m_tailRegions.get(), kBlockBytes));
            }
            m_blocks[block][index & (kPerBlock - 1)] = value;
            m_tailSize.store(size + 1, std::memory_order_relaxed);
            return index;
        }
        // The index the next entry of the part gets.
        size_t NextIndex(bool tail) const { return tail ? m_tailBase + TailSize() : size(); }
        size_t MemoryBytes() const
        {
            size_t held = 0;
            const size_t blocks = (size() + kPerBlock - 1) >> Shift;
            for (size_t block = 0; block < blocks; ++block) {
                held += m_blocks[block] ? 1 : 0;
            }
            if (m_tailBase != kNoTail) {
                const size_t end = (m_tailBase + TailSize() + kPerBlock - 1) >> Shift;
                for (size_t block = m_tailBase >> Shift; block < end; ++block) {
                    held += m_blocks[block] ? 1 : 0;
                }
            }
            return held * kPerBlock * sizeof(T) + m_capacity * sizeof(void*);
        }

    private:
        static constexpr size_t kNoTail = SIZE_MAX;

        void Reserve(size_t blocks)
        {
            if (m_fixed) {
                if (blocks > m_headBlocks) {
                    throw std::length_error("document too large");
                }
                return;
            }
            GrowBlockList(m_blocks, m_capacity, m_capacity, blocks, false);
            m_headBlocks = m_capacity;
        }

        static constexpr size_t kBlockBytes = kPerBlock * sizeof(T);
        // Three huge pages: a whole number of the blocks of nodes and of attributes.
        static constexpr size_t kRegionBytes = size_t{6} << 20;
        static_assert(kRegionBytes % kBlockBytes == 0);
        static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

        void Give(size_t block) noexcept
        {
            CBlockRegions* regions =
                m_tailRegions && block >= m_headBlocks ? m_tailRegions.get() : m_regions.get();
            GiveBlockMemory(regions, reinterpret_cast<char*>(m_blocks[block]));
        }
        void GiveAll() noexcept
        {
            for (size_t i = 0; i < m_capacity; ++i) {
                Give(i);
            }
            m_blocks.reset();
            m_capacity = 0;
            m_headBlocks = 0;
        }

        // Read with every entry, by the builder's thread and a reader's alike.
        std::unique_ptr<T*[]> m_blocks;
        size_t m_capacity = 0;
        // The blocks of the first part.
        size_t m_headBlocks = 0;
        bool m_fixed = false;
        std::unique_ptr<CBlockRegions> m_regions;
        std::unique_ptr<CBlockRegions> m_tailRegions;
        size_t m_tailBase = kNoTail;
        // Written with every entry added, so kept on a cache line of its own: sharing one with
        // the blocks would have a reader on another thread fetch it back at every entry it
        // reads. Read by such a reader only for bounds.
        alignas(kCacheLine) std::atomic<size_t> m_size{0};
        alignas(kCacheLine) std::atomic<size_t> m_tailSize{0};
    };

    static constexpr unsigned kNodeBlockShift = 12;       // 96 KB of nodes
    static constexpr unsigned kAttributeBlockShift = 13;  // 96 KB of attributes

    // A link as the builder has set it, waiting for it while the builder has not.
    NodeIndex Link(const NodeIndex& link) const
    {
        const NodeIndex value = LoadLink(link);
        return value != kPending ? value : WaitForLink(link);
    }
    static NodeIndex LoadLink(const NodeIndex& link)
    {
        return std::atomic_ref<NodeIndex>(const_cast<NodeIndex&>(link))
            .load(std::memory_order_acquire);
    }
    static void StoreLink(NodeIndex& link, NodeIndex value)
    {
        std::atomic_ref<NodeIndex>(link).store(value, std::memory_order_release);
    }
    NodeIndex WaitForLink(const NodeIndex& link) const;
    // The line of the document a line of the tail's own document is.
    uint32_t TailLine(uint32_t line) const;
    // Sets the tail joined or given up, once.
    void DecideTail(bool joined, int64_t lineShift);
    // The parts of a name; null for an id the tree never gave.
    const SNameParts* PartsOf(NameId name) const;
    // Gives the name an id, or answers the one it has (under the stream's lock when streamed).
    NameId Intern(std::string_view uri, std::string_view local, std::string& key) const;

    QString TextAt(uint32_t offset, uint32_t length) const;
    std::string_view BytesAt(uint32_t offset, uint32_t length) const;
    const SAttribute* FindAttribute(NodeIndex element, NameId name) const;
    // The last node of the element's subtree.
    NodeIndex LastOfSubtree(NodeIndex element) const;

    static constexpr unsigned kTextBlockShift = 16;

    CBlockList<SNode, kNodeBlockShift> m_nodes;
    CBlockList<SAttribute, kAttributeBlockShift> m_attributes;
    // The texts of the document: attribute values and element texts.
    CBlockArena<kTextBlockShift> m_text;
    // The names, which a reader of a streamed tree may add to (see FindName), under the
    // stream's lock. The parts of a name stay where they are once added.
    mutable std::unordered_map<std::string, NameId> m_names;
    // The namespace URI and local name of each name, by its id.
    mutable std::deque<SNameParts> m_nameParts;
    std::unique_ptr<SStream> m_stream;
};

// Fills a tree element by element. Texts of only white space are not kept, as the documents
// are read without insignificant white space, unless the builder is told to keep them.
class CXmlTree::CBuilder {
public:
    // tail: the builder of the tree's tail (see PlanTail), on a thread of its own.
    explicit CBuilder(CXmlTree& tree, size_t expectedTextBytes, bool keepBlankTexts = false,
                      bool tail = false);

    // Ends the links still open: a document cut short reads as if its open elements ended
    // where it did.
    ~CBuilder();
    CBuilder(const CBuilder&) = delete;
    CBuilder& operator=(const CBuilder&) = delete;

    // line: where the element starts in the document, 0 when not known. Its attributes follow
    // at once; a reader on another thread sees the element with all of them.
    void StartElement(std::string_view uri, std::string_view local, uint32_t line = 0);
    void AddAttribute(std::string_view uri, std::string_view local, std::string_view value);
    void EndElement();
    void AddText(std::string_view text);
    // The number of elements open now.
    size_t Depth() const { return m_open.size(); }
    // For a streamed tree: shows a waiting reader what was added so far; readable is -1 while
    // the document element is not judged yet, else whether it may be read.
    void Publish(int readable = -1);
    // For the builder of the whole document, right after the section after which the tail
    // starts has ended, once the tail ended whole: the tail's sections follow that section,
    // and this builder adds nothing more. lineShift: what a line of the tail's own document
    // is to be moved by to be the line of the document. False, with nothing joined, when this
    // builder is not at the document element's level or the tail has no document element:
    // the builder then builds on.
    bool JoinTail(int64_t lineShift);

private:
    NameId Intern(std::string_view uri, std::string_view local);
    // Appends the node as the last child of the open element; an element's link is set only
    // once its attributes are in (LinkPending).
    NodeIndex Append(const SNode& node, bool linkNow);
    void LinkPending();
    // Sets the links an ending element leaves: its first child when it has none, the next
    // sibling of its last child.
    void CloseLinks(NodeIndex element, NodeIndex lastChild);
    void FlushText();

    CXmlTree& m_tree;
    bool m_keepBlankTexts;
    bool m_tail;
    // For each open element its index and its last child so far.
    struct SOpen {
        NodeIndex element;
        NodeIndex lastChild;
    };
    std::vector<SOpen> m_open;
    // The link to the element started last, set once its attributes are in.
    NodeIndex* m_unlinked = nullptr;
    NodeIndex m_unlinkedIndex = kNoNode;
    std::string m_pending;
    std::string m_key;
    // The parser hands the same few names over and over, each from its own dictionary at a
    // fixed address: a name is first looked for by the addresses it came at, and taken only
    // when its text is the same.
    struct SRecentName {
        const char* uriData = nullptr;
        const char* localData = nullptr;
        NameId id = kNoName;
        const SNameParts* parts = nullptr;
    };
    static constexpr size_t kRecentNames = 256;
    std::vector<SRecentName> m_recent = std::vector<SRecentName>(kRecentNames);
};

}  // namespace QVML
