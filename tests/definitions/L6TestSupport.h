#pragma once

// Named field definitions and a writer that keeps what it is given, for the layout tests.

#include <map>
#include <vector>

#include "core/ProjectFixture.h"
#include "undo/XAction.h"

namespace qvtest {

// A field definition whose name is "F" and its id.
class CNamedFieldDef final : public CFakeEntity<XChFieldDef> {
public:
    using CFakeEntity::CFakeEntity;
    XChFieldDef* AsFieldDef() override { return this; }
    uint32_t GetTypeWord() override { return 0; }
    int32_t GetBaseType() override { return 0; }
    int32_t GetKind() override { return kFieldDefKindPerson; }
    bool HasName() override { return true; }
    void GetDisplayName(QString& out) override { out = QStringLiteral("F%1").arg(GetId()); }
};

// One written property: its id, its numbers (or a text) and nothing else.
struct SWrittenProperty {
    int32_t id;
    std::vector<int32_t> numbers;
    QString text;
};

class CKeepingWriter : public XAction {
public:
    // Properties whose value is a counted text, and the one that is an id array.
    static constexpr int32_t kTextId = 131;
    static constexpr int32_t kArrayId = 21;

    explicit CKeepingWriter(const int32_t* version = nullptr) : m_version(version) {}

    void OnReference(CDataUnknown* object) override { m_references.push_back(object); }
    void OnProperty(int32_t id, const void* value, int32_t length) override
    {
        SWrittenProperty written{id, {}, {}};
        if (id == kTextId) {
            written.text = QString::fromUtf16(static_cast<const char16_t*>(value), length);
        } else if (id == kArrayId) {
            const auto* numbers = static_cast<const int32_t*>(value);
            written.numbers.assign(numbers, numbers + length);
        } else if (value && (id & 0xF) >= 6 && (id & 0xF) <= 9) {
            written.numbers.push_back(-1000);  // a double: only its presence matters here
        } else if (value) {
            written.numbers.push_back(*static_cast<const int32_t*>(value));
        }
        m_properties.push_back(written);
    }
    void OnChild(CDataUnknown* object) override { m_children.push_back(object); }
    const int32_t* GetFormatVersion() override { return m_version; }
    bool FindLegacyLayout(int32_t layoutId, int32_t& legacyId) override
    {
        auto it = m_legacy.find(layoutId);
        if (it == m_legacy.end()) {
            return false;
        }
        legacyId = it->second;
        return true;
    }
    void AddLegacyLayout(int32_t layoutId, int32_t legacyId) override
    {
        m_legacy[layoutId] = legacyId;
    }

    std::vector<int32_t> Ids() const
    {
        std::vector<int32_t> ids;
        for (const SWrittenProperty& p : m_properties) {
            ids.push_back(p.id);
        }
        return ids;
    }
    const SWrittenProperty* Find(int32_t id) const
    {
        for (const SWrittenProperty& p : m_properties) {
            if (p.id == id) {
                return &p;
            }
        }
        return nullptr;
    }
    // The value of the last property of the id; -99 when it was not written.
    int32_t Last(int32_t id) const
    {
        for (auto it = m_properties.rbegin(); it != m_properties.rend(); ++it) {
            if (it->id == id) {
                return it->numbers.empty() ? -98 : it->numbers.front();
            }
        }
        return -99;
    }

    const int32_t* m_version;
    std::vector<SWrittenProperty> m_properties;
    std::vector<CDataUnknown*> m_references;
    std::vector<CDataUnknown*> m_children;
    std::map<int32_t, int32_t> m_legacy;
};

}  // namespace qvtest
