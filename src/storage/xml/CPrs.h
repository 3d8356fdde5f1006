#pragma once

#include <QString>
#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/XObj.h"
#include "core/XPtr.h"
#include "model/XChPerson.h"
#include "storage/xml/CXml.h"

namespace QV4 {

// Values by field definition id, the later one of an id winning. A person carries a few: one
// vector costs one allocation where a map costs one per entry. Entries are added in file order
// and put in id order once the person is read (Finish), in n log n however many a file gives.
template <class T>
class CFieldList {
public:
    using SEntry = std::pair<int32_t, T>;

    void Set(int32_t fieldId, T value) { m_entries.emplace_back(fieldId, std::move(value)); }
    void Reserve(size_t count) { m_entries.reserve(count); }
    void Finish()
    {
        const auto before = [](const SEntry& a, const SEntry& b) { return a.first < b.first; };
        // A person's few texts sort in place; the merge sort would take a buffer from the heap
        // for each of them.
        constexpr size_t kSortInPlace = 16;
        if (m_entries.size() <= kSortInPlace) {
            for (size_t i = 1; i < m_entries.size(); ++i) {
                for (size_t j = i; j > 0 && before(m_entries[j], m_entries[j - 1]); --j) {
                    std::swap(m_entries[j], m_entries[j - 1]);
                }
            }
        } else {
            std::stable_sort(m_entries.begin(), m_entries.end(), before);
        }
        size_t kept = 0;
        for (size_t index = 0; index < m_entries.size(); ++index) {
            if (index + 1 < m_entries.size() &&
                m_entries[index + 1].first == m_entries[index].first) {
                continue;
            }
            if (kept != index) {
                m_entries[kept] = std::move(m_entries[index]);
            }
            ++kept;
        }
        m_entries.resize(kept);
    }
    // The value of the field, nullptr without one; valid once Finish ran.
    const T* Find(int32_t fieldId) const
    {
        const auto found =
            std::lower_bound(m_entries.begin(), m_entries.end(), fieldId,
                             [](const SEntry& entry, int32_t id) { return entry.first < id; });
        return found != m_entries.end() && found->first == fieldId ? &found->second : nullptr;
    }
    typename std::vector<SEntry>::const_iterator begin() const { return m_entries.begin(); }
    typename std::vector<SEntry>::const_iterator end() const { return m_entries.end(); }

private:
    std::vector<SEntry> m_entries;
};

using CFieldTexts = CFieldList<QString>;

// A person of the people section: the person made in the read's scenario, and what its boxes
// take over from it when the hierarchy is built.
class CPrs final : public CXml, public ywx::CObj {
public:
    explicit CPrs(Node node) : CXml(node) {}

    ywx::XPtr<ywx::XChPerson> person;
    // Values of fields that the box holds rather than the person, by field definition id;
    // the later element of a field wins.
    CFieldTexts pendingValues;
    // The "@valueInfoRef" of each field's value, by field definition id, as the number of its
    // text in the read (CXmlReadContext::RefText): a person has a value style for every value,
    // nearly all of them the same few texts.
    CFieldList<uint32_t> valueStyles;
};

}  // namespace QV4
