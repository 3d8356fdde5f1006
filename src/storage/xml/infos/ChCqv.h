#pragma once

#include <QHash>
#include <QString>
#include <QStringView>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <unordered_map>
#include <vector>

#include "storage/xml/infos/CXmlWriteTree.h"

namespace QV4 {
class CXmlWriteContext;
}

namespace QV4_WRITE {

using Element = QV4::CXmlWriteTree::Node;

// An info record of the chart writer: a value that holds exactly the style values the format
// stores for one kind, numbered by its place in its kind's list. Elsewhere the document refers
// to it by its id, the kind's prefix and the number.
class ChCqv {
public:
    virtual ~ChCqv() = default;

    // True when the other record is of the same kind and its values are equal by the kind's
    // rules; number, id and indent never count.
    virtual bool IsSameAs(const ChCqv& other) const = 0;
    // Writes the record's element under the parent; false when it could not.
    virtual bool Write(QV4::CXmlWriteContext& writer, Element parent, QStringView indent) = 0;
    virtual QString GetIdPrefix() const = 0;

    void SetNumber(int32_t n);
    int32_t GetNumber() const { return m_number; }
    QString GetId() const { return m_id; }
    const QString& Id() const { return m_id; }
    // The extra indentation of the children a record writes on lines of their own.
    QStringView OwnIndent() const { return m_indent; }

protected:
    ChCqv() = default;
    ChCqv(const ChCqv&) = default;
    ChCqv& operator=(const ChCqv&) = default;

    // Creates the kind's element and places it under the parent after a line break and the
    // indent, with the id as its first attribute.
    Element BeginElement(QV4::CXmlWriteContext& writer, std::string_view name, Element parent,
                         QStringView indent) const;

private:
    int32_t m_number = 0;
    QString m_id;
    QString m_indent = QStringLiteral("  ");
};

// Hash helpers for the fields a record compares exactly.
inline void HashCombine(size_t& seed, size_t value)
{
    seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}
inline void HashInt(size_t& seed, int64_t value)
{
    HashCombine(seed, std::hash<int64_t>()(value));
}
inline void HashText(size_t& seed, QStringView text)
{
    HashCombine(seed, qHash(text));
}

// The de-duplicating list of one kind. Records keep the number of their first appearance, so
// ids follow the order in which styles are first met. A lookup hashes the fields that the kind
// compares exactly (Kind::ExactHash) and compares the rest, such as reals that are equal within
// a tolerance, only among the records of the same hash, in registration order: the first equal
// record wins, as a scan from the start would find it.
template <class Kind>
class InfoList {
public:
    // The stored record equal to the candidate, a copy of the candidate appended and numbered
    // when there is none. The reference stays valid while the list lives.
    Kind& FindOrAdd(const Kind& candidate)
    {
        const size_t hash = candidate.ExactHash();
        const auto found = m_chains.find(hash);
        if (found != m_chains.end()) {
            for (uint32_t i = found->second.first; i != kEnd; i = m_next[i]) {
                if (m_records[i].SameValues(candidate)) {
                    return m_records[i];
                }
            }
        }
        m_records.push_back(candidate);
        m_next.push_back(kEnd);
        const auto index = static_cast<uint32_t>(m_records.size() - 1);
        if (found == m_chains.end()) {
            m_chains.emplace(hash, SChain{index, index});
        } else {
            m_next[found->second.last] = index;
            found->second.last = index;
        }
        Kind& added = m_records.back();
        added.SetNumber(static_cast<int32_t>(m_records.size()));
        return added;
    }

    // Writes the records in list order; false at the first that fails. A record's Write may add
    // records to other lists, never to its own.
    bool WriteAll(QV4::CXmlWriteContext& writer, Element group, QStringView indent)
    {
        for (size_t i = 0; i < m_records.size(); ++i) {
            if (!m_records[i].Write(writer, group, indent)) {
                return false;
            }
        }
        return true;
    }

    size_t Size() const { return m_records.size(); }
    const Kind& At(size_t i) const { return m_records[i]; }

private:
    static constexpr uint32_t kEnd = UINT32_MAX;
    struct SChain {
        uint32_t first;
        uint32_t last;
    };
    // A deque: appending never moves the records that callers hold references to.
    std::deque<Kind> m_records;
    // The next record of the same hash, in registration order.
    std::vector<uint32_t> m_next;
    std::unordered_map<size_t, SChain> m_chains;
};

}  // namespace QV4_WRITE
