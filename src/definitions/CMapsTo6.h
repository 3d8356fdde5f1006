#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <map>
#include <vector>

#include "core/XObj.h"
#include "core/XPtr.h"
#include "core/XVariant.h"
#include "definitions/XChFieldDef.h"

namespace ywx {

class CDataUnknown;
class XRefMapper;

// One entry of a value mapping as it is stored and handed out: the source value, the result
// and whether the source is the default key.
struct CValueMapEntry {
    XVariant source;
    XVariant result;
    bool isDefault = false;
};

// Bit 0 of a stored entry's flag byte: the entry's key is the default key.
constexpr uint8_t kValueMapEntryDefault = 0x1;
// Bit 0 of the mapping's own stored flag: keys compare with letter case.
constexpr uint8_t kValueMapCaseSensitive = 0x1;

// The table of the "Map Field for" formula function: results by the text form of a source
// field's values. Keys are made from source values under the source type; every copy of a record
// that carries a mapping takes its own copy.
class CMapsTo6 : public CObj {
public:
    // The owner is the project the mapped objects belong to; it is not held.
    explicit CMapsTo6(CDataUnknown* owner);

    // A copy with the same content.
    virtual XPtr<CMapsTo6> Copy() const;
    // A copy of the source field, the types, the default key and the case flag; with entries
    // also the entries.
    XPtr<CMapsTo6> Clone(bool withEntries) const;

    // After a copy into another project: the mapping belongs to the new owner and every picture
    // among its keys and results is replaced by the mapper's counterpart. Entries whose picture
    // has no counterpart are left out.
    void RemapObjects(XRefMapper& mapper, CDataUnknown* newOwner);

    void SetSourceField(XChFieldDef* field);
    XChFieldDef* GetSourceField() const { return m_sourceField.Get(); }
    int32_t GetKeyType() const { return m_keyType; }
    int32_t GetResultType() const { return m_resultType; }
    // Both convert the stored entries to the new type; false for a type whose values cannot be
    // keys or results (nothing changes then).
    bool SetKeyType(int32_t type);
    // The format holder, when given, shows the results as texts where the new type needs them.
    bool SetResultType(int32_t type, XChFieldDef* format = nullptr);

    // Maps the source value to the result; false when a tag does not match its type or an
    // object belongs to another project.
    bool AddMapping(const XVariant& source, const XVariant& result, bool makeDefault);
    bool Lookup(const XVariant& source, XVariant& out, bool useDefault) const;
    bool IsDefaultKey(const XVariant& source) const;
    // Only while the mapping is empty.
    bool SetCaseSensitive(bool on);
    bool IsCaseSensitive() const { return m_caseSensitive; }
    bool IsEmpty() const { return m_entries.empty(); }
    int32_t GetCount() const { return static_cast<int32_t>(m_entries.size()); }
    // The entries in key order.
    std::vector<CValueMapEntry> GetEntries() const;
    void Clear();

    // The stored form of one entry: a flag byte, then the source and the result, each a tag and
    // its content. Objects are stored by the id of their picture record.
    static QByteArray PackEntry(const CValueMapEntry& entry);
    // Reads one stored entry from (position, end); false for a short or inconsistent one. An
    // object whose picture record the project does not hold comes back empty.
    static bool UnpackEntry(const uint8_t* data, int32_t count, CDataUnknown* project,
                            CValueMapEntry& out);
    // Reads a stored entry and adds it; false, with nothing changed, when it is damaged or does
    // not fit the mapping.
    bool AddPackedEntry(const uint8_t* data, int32_t count);

protected:
    ~CMapsTo6() override = default;

private:
    struct SSlot {
        XVariant source;
        XVariant result;
    };

    // The key text of a source value; false when the value does not fit the source type.
    bool MakeKey(const XVariant& source, QString& key) const;
    bool BelongsHere(const XVariant& value) const;
    const SSlot* Find(const QString& key) const;
    bool SameKey(const QString& a, const QString& b) const;

    CDataUnknown* m_owner;
    XPtr<XChFieldDef> m_sourceField;
    int32_t m_keyType;
    int32_t m_resultType;
    QString m_defaultKey;
    bool m_hasDefault = false;
    bool m_caseSensitive = false;
    std::map<QString, SSlot> m_entries;
    // Keys by their case-folded form, for mappings whose keys ignore letter case (each folded
    // form has one key there).
    std::map<QString, QString> m_folded;
};

}  // namespace ywx
