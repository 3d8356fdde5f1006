#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "core/CDataCached.h"
#include "definitions/CDataTNamed.h"
#include "definitions/XChDesignItem.h"
#include "styles/XProperty.h"

namespace ywx {

class CChart;
class CDesignItemStyle;
class XStyleDefaultsSource;

// Property ids of a design item. They are stored in files and undo records.
enum EDesignItemProperty : int32_t {
    kItemPropKind = 26,       // the kind of the held style (-1: none)
    kItemPropFieldMask = 36,  // the fields of the held style that are set
    kItemPropFirstRecord = 58,
    kItemPropSecondRecord = 74,
    kItemPropThirdRecord = 90,
};

// Change flag a design item's kind operations answer when something changed.
constexpr int32_t kItemChanged = 4;

// The leaf of every design (type -51): one style property of one kind, kept by a design list
// under that kind, and up to three shared format records that carry the style's values in
// files and undo records. What is particular to a kind is done by the handlers registered for
// it (DesignItemKinds.h).
class CDesignItem : public XChDesignItem, public CDataTNamed {
public:
    static constexpr int32_t kNoKind = -1;
    static constexpr int kRecordCount = 3;

    // Made by their owners (design lists), never through the creator registry.
    static XPtr<CDesignItem> Make(CDataUnknown* owner, int32_t id);

    CDesignItem(CDataUnknown* owner, int32_t id);

    // XChDesignItem
    // The item's kind (-1 for none) and the field mask of its style (0 for none) as fields 0x1
    // and 0x2 of the record.
    bool GetDesignItemStyle(CDesignItemStyle& style) override;

    // Data object
    int32_t GetTypeCode() override { return kTypeDesignItem; }
    bool GetStyle(XProperty& property, uint8_t flag) override;
    void SetStyle(XProperty& property) override;
    using CDataUnknown::SetStyle;
    int32_t SetPropertyById(int32_t propertyId, const void* value, int32_t extra) override;
    bool Attach() override;
    void unComplete() override;
    bool AttachChild(CDataUnknown* /*child*/) override { return false; }
    void RemapReferences(XRefMapper& mapper) override;
    void WriteReferences(XAction& action) override;
    void WriteProperties(XAction& action) override;

    // The kind of the held style; -1 while the item holds none.
    int32_t Kind() const;
    // The held style for reading and changing it: who asks for it may change it, so the asking
    // counts as a change of the style.
    XProperty* Held() const
    {
        TouchStyle();
        return m_held.Get();
    }
    void SetHeld(XPtr<XProperty> property)
    {
        TouchStyle();
        m_held = std::move(property);
    }
    // A stamp that no other item shares and that changes with every change (or possible change)
    // of the held style: what GetStyle answers can be kept under the item and its stamp.
    // Threads that measure boxes read the stamp while others touch it.
    uint64_t StyleStamp() const
    {
        return std::atomic_ref<uint64_t>(m_styleStamp).load(std::memory_order_relaxed);
    }
    // The record reference of index 0, 1 or 2 (properties 58, 74, 90).
    XPtr<CDataCached>& Record(int index) { return m_records[static_cast<size_t>(index)]; }
    void ReleaseRecords();

    // Runs the kind's preparation again after a design put a property into the item.
    void ReinitialiseFromKind();
    // Reports a change of the item's style of the kind to whoever shows it.
    void NotifyDesignItemChanged(int32_t kind);
    // The project as the source of style defaults; null outside a project.
    XStyleDefaultsSource* DefaultsSource() const;
    // Whether the item's list makes items that keep only the fields they are given.
    bool KeepsGivenFieldsOnly();
    // The owner two levels up: the design map of the item's list; null for none.
    CDataUnknown* DesignMap() const;

protected:
    ~CDesignItem() override = default;

private:
    void SetKind(int32_t kind);
    void SetFieldMask(uint32_t value);
    // Records every kind property and the three references as old values, so that undo can
    // restore the item after its kind or field mask changes.
    void RecordAll();
    void TouchStyle() const;

    XPtr<XProperty> m_held;
    mutable uint64_t m_styleStamp;
    std::array<XPtr<CDataCached>, kRecordCount> m_records;
};

// The first owner (the object itself first) that is a chart; null when there is none. out,
// when given, receives it too.
CChart* FindOwningChart(CDataUnknown* object, XPtr<CDataUnknown>* out = nullptr);
// The first owner (the object itself first) that is a restriction item; null for none.
CDataUnknown* FindOwningClampingItem(CDataUnknown* object, XPtr<CDataUnknown>* out = nullptr);
// False only when the text is exactly one character long and that character is ch.
bool IsNotSingleChar(const QString& text, QChar ch);

}  // namespace ywx
