#pragma once

#include <QStringView>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <unordered_map>
#include <vector>

#include "storage/xml/infos/ChCqv.h"

namespace QV4_WRITE {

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
