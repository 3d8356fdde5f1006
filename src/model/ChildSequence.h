#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <type_traits>
#include <unordered_map>

namespace ywx {

// An ordered list of distinct-by-identity values (a box's children) that finds a value, its
// index, the value at an index, and inserts or erases anywhere in O(log n). Moving a child
// before or after another in a long child list (as undo and redo of deleting a manager do, once
// per child) stays near-linear over the whole list. Iterators stay valid until their element is
// erased. A value listed twice is allowed; finding it then falls back to a scan. Most boxes have
// a handful of children: a list finds by scanning until it grows past kIndexedSize, and only
// then keeps a value index, which would otherwise cost a node and a bucket array per child.
template <class T>
class CChildSequence {
    struct SNode {
        explicit SNode(const T& v, uint32_t p) : value(v), priority(p) {}
        T value;
        uint32_t priority;
        // Of the subtree; 32 bits keep the node, one per child, a malloc size class smaller.
        uint32_t size = 1;
        SNode* left = nullptr;
        SNode* right = nullptr;
        SNode* parent = nullptr;
    };

public:
    // Lists longer than this keep an index from value to place.
    static constexpr size_t kIndexedSize = 16;

    template <bool kConst>
    class Iterator {
    public:
        using iterator_category = std::bidirectional_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = std::conditional_t<kConst, const T*, T*>;
        using reference = std::conditional_t<kConst, const T&, T&>;

        Iterator() = default;
        Iterator(const CChildSequence* owner, SNode* node) : m_owner(owner), m_node(node) {}
        // A mutable iterator converts to a constant one.
        template <bool kOther, class = std::enable_if_t<kConst && !kOther>>
        Iterator(const Iterator<kOther>& other) : m_owner(other.m_owner), m_node(other.m_node)
        {
        }

        reference operator*() const { return m_node->value; }
        pointer operator->() const { return &m_node->value; }
        Iterator& operator++()
        {
            m_node = Next(m_node);
            return *this;
        }
        Iterator operator++(int)
        {
            Iterator old = *this;
            ++*this;
            return old;
        }
        Iterator& operator--()
        {
            m_node = m_node ? Previous(m_node) : Last(m_owner->m_root);
            return *this;
        }
        Iterator operator--(int)
        {
            Iterator old = *this;
            --*this;
            return old;
        }
        bool operator==(const Iterator& other) const { return m_node == other.m_node; }
        bool operator!=(const Iterator& other) const { return m_node != other.m_node; }

    private:
        friend class CChildSequence;
        template <bool>
        friend class Iterator;
        const CChildSequence* m_owner = nullptr;
        SNode* m_node = nullptr;  // null at the end
    };
    using iterator = Iterator<false>;
    using const_iterator = Iterator<true>;
    using value_type = T;
    using size_type = size_t;

    CChildSequence() = default;
    CChildSequence(std::initializer_list<T> values)
    {
        for (const T& value : values) {
            push_back(value);
        }
    }
    CChildSequence(const CChildSequence&) = delete;
    CChildSequence& operator=(const CChildSequence&) = delete;
    ~CChildSequence() { clear(); }

    size_t size() const { return Size(m_root); }
    bool empty() const { return m_root == nullptr; }

    iterator begin() { return iterator(this, First(m_root)); }
    iterator end() { return iterator(this, nullptr); }
    const_iterator begin() const { return const_iterator(this, First(m_root)); }
    const_iterator end() const { return const_iterator(this, nullptr); }

    T& front() { return First(m_root)->value; }
    const T& front() const { return First(m_root)->value; }
    T& back() { return Last(m_root)->value; }
    const T& back() const { return Last(m_root)->value; }
    T& operator[](size_t index) { return At(index)->value; }
    const T& operator[](size_t index) const { return At(index)->value; }

    void push_back(const T& value) { InsertAt(size(), value); }
    void emplace_back(const T& value) { InsertAt(size(), value); }
    void push_front(const T& value) { InsertAt(0, value); }
    void pop_back() { Erase(Last(m_root)); }
    void pop_front() { Erase(First(m_root)); }

    // Inserts before the position; answers the new element.
    iterator insert(const_iterator position, const T& value)
    {
        return iterator(this, InsertAt(IndexOf(position.m_node), value));
    }
    // Erases the element; answers the one after it.
    iterator erase(const_iterator position)
    {
        SNode* next = Next(position.m_node);
        Erase(position.m_node);
        return iterator(this, next);
    }
    void clear()
    {
        // Nodes are freed without recursion: a damaged tree cannot be deeper than its size,
        // and the size is bounded by memory, not by the call stack.
        SNode* node = m_root;
        while (node) {
            if (node->left) {
                SNode* left = node->left;
                node->left = left->right;
                left->right = node;
                node = left;
            } else {
                SNode* right = node->right;
                delete node;
                node = right;
            }
        }
        m_root = nullptr;
        m_where.reset();
        m_duplicates = 0;
    }

    // The first place of the value; end when it is not listed.
    iterator find(const T& value) { return iterator(this, Find(value)); }
    const_iterator find(const T& value) const { return const_iterator(this, Find(value)); }
    // The index of the element (size() for the end).
    size_t index_of(const_iterator position) const { return IndexOf(position.m_node); }

private:
    static size_t Size(const SNode* node) { return node ? node->size : 0; }
    static void Update(SNode* node)
    {
        node->size = static_cast<uint32_t>(1 + Size(node->left) + Size(node->right));
        if (node->left) {
            node->left->parent = node;
        }
        if (node->right) {
            node->right->parent = node;
        }
    }
    static SNode* First(SNode* node)
    {
        while (node && node->left) {
            node = node->left;
        }
        return node;
    }
    static SNode* Last(SNode* node)
    {
        while (node && node->right) {
            node = node->right;
        }
        return node;
    }
    static SNode* Next(SNode* node)
    {
        if (node->right) {
            return First(node->right);
        }
        while (node->parent && node->parent->right == node) {
            node = node->parent;
        }
        return node->parent;
    }
    static SNode* Previous(SNode* node)
    {
        if (node->left) {
            return Last(node->left);
        }
        while (node->parent && node->parent->left == node) {
            node = node->parent;
        }
        return node->parent;
    }

    size_t IndexOf(const SNode* node) const
    {
        if (!node) {
            return size();
        }
        size_t index = Size(node->left);
        while (node->parent) {
            if (node->parent->right == node) {
                index += Size(node->parent->left) + 1;
            }
            node = node->parent;
        }
        return index;
    }
    SNode* At(size_t index) const
    {
        assert(index < size());
        SNode* node = m_root;
        while (node) {
            const size_t left = Size(node->left);
            if (index < left) {
                node = node->left;
            } else if (index == left) {
                return node;
            } else {
                index -= left + 1;
                node = node->right;
            }
        }
        return nullptr;
    }

    // Splits the tree into the first count elements and the rest. Iterative, so that the depth
    // of the tree never reaches the call stack; every node the walk passes ends on the right
    // spine of the left tree or the left spine of the right one, whose sizes are made again
    // bottom-up.
    static void Split(SNode* node, size_t count, SNode*& left, SNode*& right)
    {
        SNode** leftSlot = &left;
        SNode** rightSlot = &right;
        SNode* leftEnd = nullptr;
        SNode* rightEnd = nullptr;
        while (node) {
            if (Size(node->left) < count) {
                count -= Size(node->left) + 1;
                *leftSlot = node;
                node->parent = leftEnd;
                leftEnd = node;
                leftSlot = &node->right;
                node = node->right;
            } else {
                *rightSlot = node;
                node->parent = rightEnd;
                rightEnd = node;
                rightSlot = &node->left;
                node = node->left;
            }
        }
        *leftSlot = nullptr;
        *rightSlot = nullptr;
        FixSpine(leftEnd);
        FixSpine(rightEnd);
    }
    // Sizes again from the node up to its root, which loses its parent.
    static void FixSpine(SNode* node)
    {
        SNode* top = nullptr;
        for (; node; node = node->parent) {
            Update(node);
            top = node;
        }
        if (top) {
            top->parent = nullptr;
        }
    }

    // Joins two trees, every element of left before every element of right.
    static SNode* Merge(SNode* left, SNode* right)
    {
        SNode* root = nullptr;
        SNode** slot = &root;
        SNode* parent = nullptr;
        while (left && right) {
            SNode* taken = nullptr;
            if (left->priority > right->priority) {
                taken = left;
                left = left->right;
                *slot = taken;
                slot = &taken->right;
            } else {
                taken = right;
                right = right->left;
                *slot = taken;
                slot = &taken->left;
            }
            taken->parent = parent;
            parent = taken;
        }
        *slot = left ? left : right;
        if (*slot) {
            (*slot)->parent = parent;
        }
        if (parent) {
            FixSpine(parent);
        } else if (root) {
            root->parent = nullptr;
        }
        return root;
    }

    uint32_t NextPriority()
    {
        // xorshift: cheap and well spread; the order of equal priorities does not matter.
        m_seed ^= m_seed << 13;
        m_seed ^= m_seed >> 17;
        m_seed ^= m_seed << 5;
        return m_seed;
    }

    SNode* InsertAt(size_t index, const T& value)
    {
        auto* node = new SNode(value, NextPriority());
        SNode* left = nullptr;
        SNode* right = nullptr;
        Split(m_root, index, left, right);
        m_root = Merge(Merge(left, node), right);
        if (m_where) {
            Index(node);
        } else if (Size(m_root) > kIndexedSize) {
            // The index is made from the list in order; which copy of a value it names does
            // not matter, since copies make finding scan.
            m_where = std::make_unique<std::unordered_map<T, SNode*>>();
            m_where->reserve(Size(m_root));
            for (SNode* listed = First(m_root); listed; listed = Next(listed)) {
                Index(listed);
            }
        }
        return node;
    }

    void Erase(SNode* node)
    {
        const size_t index = IndexOf(node);
        SNode* left = nullptr;
        SNode* middle = nullptr;
        SNode* right = nullptr;
        Split(m_root, index, left, middle);
        Split(middle, 1, middle, right);
        assert(middle == node);
        m_root = Merge(left, right);
        const T value = node->value;
        if (!m_where) {
            delete node;
            return;
        }
        auto where = m_where->find(value);
        const bool listedHere = where != m_where->end() && where->second == node;
        delete node;
        if (listedHere) {
            m_where->erase(where);
            if (m_duplicates > 0) {
                // Another copy takes the entry over.
                for (SNode* other = First(m_root); other; other = Next(other)) {
                    if (other->value == value) {
                        m_where->emplace(value, other);
                        --m_duplicates;
                        break;
                    }
                }
            }
        } else if (m_duplicates > 0) {
            --m_duplicates;
        }
    }

    void Index(SNode* node)
    {
        if (!m_where->emplace(node->value, node).second) {
            ++m_duplicates;
        }
    }

    SNode* Find(const T& value) const
    {
        if (!m_where) {
            for (SNode* node = First(m_root); node; node = Next(node)) {
                if (node->value == value) {
                    return node;
                }
            }
            return nullptr;
        }
        auto where = m_where->find(value);
        if (where == m_where->end()) {
            return nullptr;
        }
        if (m_duplicates == 0) {
            return where->second;
        }
        // With copies about, the first place is the one asked for.
        for (SNode* node = First(m_root); node; node = Next(node)) {
            if (node->value == value) {
                return node;
            }
        }
        return nullptr;
    }

    SNode* m_root = nullptr;
    // Null until the list first grows past kIndexedSize; m_duplicates counts only while it is
    // there.
    std::unique_ptr<std::unordered_map<T, SNode*>> m_where;
    size_t m_duplicates = 0;
    uint32_t m_seed = 0x9E3779B9u;
};

}  // namespace ywx
