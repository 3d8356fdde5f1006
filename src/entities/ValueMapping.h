#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/XVariant.h"
#include "entities/ValueBuffer.h"

namespace ywx {
class XChFieldDef;
}

namespace nsField {

// Tells which value kind a field's values take and turns a value into the field's text.
class ITypeConverter {
public:
    virtual ~ITypeConverter() = default;
    virtual int GetValueKind() = 0;
    virtual void Convert(ywx::XVariant& value) = 0;
};

// A converter over a field definition, which it does not keep alive.
class CTypeFieldDefConverter final : public ITypeConverter {
public:
    explicit CTypeFieldDefConverter(ywx::XChFieldDef* fieldDef) : m_fieldDef(fieldDef) {}
    int GetValueKind() override;
    void Convert(ywx::XVariant& value) override;

private:
    ywx::XChFieldDef* m_fieldDef;
};

// Version word of the packed form of a value mapping.
constexpr int32_t kScoreVersion = 256;

// One pair of an edited value list: the value before the first edit and the value now.
class ScoreItem {
public:
    ScoreItem() = default;
    explicit ScoreItem(const ywx::XVariant& value) : m_newValue(value) {}

    // False, out untouched, for a pair added to the list (no old value).
    bool GetOldValue(ywx::XVariant& out) const;
    void GetNewValue(ywx::XVariant& out) const { out = m_newValue; }
    // The first value a pair had stays its old value.
    void SetNewValue(const ywx::XVariant& value);
    void ApplyConverter(ITypeConverter* converter);
    std::shared_ptr<ScoreItem> Clone(bool withHistory) const;
    bool Matches(const ScoreItem& other) const;
    int Write(uint8_t** cursor, bool withHistory) const;
    // False when the buffer ends before the pair does.
    bool Read(CBufCursor& cursor);

    const ywx::XVariant& OldValue() const { return m_oldValue; }
    const ywx::XVariant& NewValue() const { return m_newValue; }

private:
    ywx::XVariant m_oldValue;
    ywx::XVariant m_newValue;
};

using ScoreItemPtr = std::shared_ptr<ScoreItem>;

// A value mapping: the pairs of an edited list of a field's values, and the pairs taken out.
class Score {
public:
    explicit Score(int kind = ywx::kVarEmpty) : m_kind(kind) {}
    // Reads the packed form. A buffer that ends before its counts say is damaged: the mapping
    // then stays empty, of kind 0, and IsDamaged answers true. A null buffer is an empty
    // mapping.
    Score(const uint8_t* data, size_t size);

    int GetCount() const { return static_cast<int>(m_items.size()); }
    ScoreItemPtr GetItem(int index) const;
    ScoreItemPtr AddItem(int index);
    void RemoveItem(int index);
    void ApplyConverter(ITypeConverter* converter);
    std::shared_ptr<Score> Clone(bool withHistory) const;
    // With a null buffer only measures.
    int Write(uint8_t* buffer, bool withHistory) const;

    int GetKind() const { return m_kind; }
    bool IsDamaged() const { return m_damaged; }
    const std::vector<ScoreItemPtr>& Items() const { return m_items; }
    const std::vector<ScoreItemPtr>& Removed() const { return m_removed; }

private:
    std::vector<ScoreItemPtr> m_items;
    std::vector<ScoreItemPtr> m_removed;
    int m_kind = ywx::kVarEmpty;
    bool m_damaged = false;
};

// One value in the packed form: a tag byte and its payload.
int WriteValue(uint8_t** cursor, const ywx::XVariant& value);
bool ReadValue(CBufCursor& cursor, ywx::XVariant& out);

}  // namespace nsField
