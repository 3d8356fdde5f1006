#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "boxes/ls/CLSItem.h"
#include "boxes/ls/LSGridIds.h"
#include "core/CDataUnknown.h"
#include "styles/ILSItemsRow.h"

namespace ywx {

// Property ids of an items row.
enum ELSItemsRowProperty : int32_t {
    kLSRowPropWeighted = 16,
};

// A row of the older box layout (type -62) that holds labels and fields side by side. A weighted
// row keeps one weight per item. Every row has a hidden field of its own (id 0x7FFF) that an
// empty row of an editable layout shows.
class CItemsRow final : public CDataUnknown, public ywxls::ILSItemsRow {
public:
    // A new empty row, not yet attached.
    static XPtr<CItemsRow> Make(CDataUnknown* owner, int32_t id);
    static bool Creator(CDataUnknown* owner, int32_t id, XPtr<CDataUnknown>& out);

    // ILSInfo
    int32_t GetInfoKind() override { return kInfoRow; }
    bool IsEqual(ywxls::ILSInfo* other) override;
    bool AssignFrom(ywxls::ILSInfo* other) override;
    // ILSRow
    int32_t GetRowKind() override { return kRowItems; }
    // ILSItemsRow
    bool IsWeighted() override { return m_weighted; }
    int32_t GetItemWeight(int32_t index) override;
    int32_t GetItemCount() override;
    bool GetItem(int32_t index, XPtr<ywxls::ILSItem>* out) override;
    bool InsertItem(int32_t index, int32_t kind, XPtr<ywxls::ILSItem>* out) override;
    int32_t RemoveItem(int32_t index) override;
    bool IsEmpty() override { return m_items.empty(); }

    // Data object
    int32_t GetTypeCode() override { return kTypeItemsRow; }
    bool HasName() override { return false; }
    void GetDisplayName(QString& out) override { out = QStringLiteral("--CItemsRow--"); }
    bool AttachChild(CDataUnknown* child) override;
    void DetachChild(CDataUnknown* child) override;
    bool FindObject(int32_t typeCode, int32_t id, XPtr<CDataUnknown>& out) override;
    using CDataUnknown::FindObject;
    int32_t SetPropertyById(int32_t propertyId, const void* value, int32_t extra) override;
    void AcceptAction(XAction& action) override;
    void OnFinalRelease() override;

    int32_t Count() const { return static_cast<int32_t>(m_items.size()); }
    CLSItem* ItemAt(int32_t index) const
    {
        return index >= 0 && index < Count() ? m_items[static_cast<size_t>(index)].Get() : nullptr;
    }
    const std::vector<int32_t>& Weights() const { return m_weights; }
    // Stores a weight at the index of a weighted row; false when the row holds none there.
    bool SetWeightAt(int32_t index, int32_t weight);
    bool IsPlaceholder() { return GetId() == ywxls::kPlaceholderId; }
    // The hidden field the row shows while it is empty; made on first use.
    CDataUnknown* EnsurePlaceholder();
    // Makes an item of the kind (0 field, 1 label) at the index, clamped into the row, without
    // the placeholder row's hand-over to its cell.
    CLSItem* MakeItem(int32_t index, int32_t kind);
    // Whether the row belongs to a frozen box layout.
    bool IsFrozen() const;
    // IsEqual and AssignFrom with a row known to be an items row.
    bool SameRow(CItemsRow& other);
    bool CopyRow(CItemsRow& other);

private:
    CItemsRow(CDataUnknown* owner, int32_t id);
    ~CItemsRow() override = default;

    void Renumber(size_t from);
    void ClearItems();
    void SetWeighted(bool weighted);
    // The weight a new item of a weighted row takes.
    int32_t NewItemWeight() const;

    std::vector<int32_t> m_weights;
    int64_t m_weightSum = 0;
    bool m_weighted = false;
    std::vector<XPtr<CLSItem>> m_items;
    XPtr<CDataUnknown> m_placeholder;
};

}  // namespace ywx
