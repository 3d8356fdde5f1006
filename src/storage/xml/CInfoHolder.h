#pragma once

#include <QHash>
#include <QString>
#include <algorithm>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/XPtr.h"
#include "storage/xml/CXml.h"

namespace QVML {

// One list of infos of a read: the infos by their id text (the first of an id wins) and the
// list's default, which references fall back to where a reader allows it.
class CInfoHolder {
public:
    bool Contains(const QString& id) const { return m_entries.count(id) != 0; }
    // Enters the info; false, entering nothing, for an empty id or one already taken.
    bool Insert(const QString& id, QV4::CXml* info);
    // The info under the id; when there is none, the default if useDefault is set, else null.
    QV4::CXml* Lookup(const QString& id, bool useDefault) const;
    QV4::CXml* GetDefault() const { return m_default.Get(); }
    void SetDefault(QV4::CXml* info) { m_default = ywx::XPtr<QV4::CXml>(info); }
    size_t Size() const { return m_entries.size(); }

    // Calls f(id, info) in id order.
    template <class F>
    void ForEach(F f) const
    {
        std::vector<const Entries::value_type*> sorted;
        sorted.reserve(m_entries.size());
        for (const auto& entry : m_entries) {
            sorted.push_back(&entry);
        }
        std::sort(sorted.begin(), sorted.end(),
                  [](const auto* a, const auto* b) { return a->first < b->first; });
        for (const auto* entry : sorted) {
            f(entry->first, entry->second.Get());
        }
    }

private:
    struct SHash {
        size_t operator()(const QString& id) const { return qHash(id); }
    };
    // Hashed: a chart's lists hold an info per person and per box, each looked up by its id
    // text while the file is read; only the rare walk over a whole list needs the id order.
    using Entries = std::unordered_map<QString, ywx::XPtr<QV4::CXml>, SHash>;
    Entries m_entries;
    ywx::XPtr<QV4::CXml> m_default;
};

}  // namespace QVML
