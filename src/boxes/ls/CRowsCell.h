#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "boxes/ls/LSGridIds.h"
#include "core/CDataUnknown.h"
#include "styles/ILSLegacyCell.h"

namespace ywx {

class CItemsRow;
class CSeparator;

// A cell of the older box layout (type -63): a column of items rows and separators. Every cell
// has a hidden items row of its own (id 0x7FFF) that an empty cell of an editable layout shows.
class CRowsCell final : public CDataUnknown, public ywxls::ILSCell {
public:
    // A new empty cell, not yet attached.
    static XPtr<CRowsCell> Make(CDataUnknown* owner, int32_t id);
    static bool Creator(CDataUnknown* owner, int32_t id, XPtr<CDataUnknown>& out);

    // ILSInfo
    int32_t GetInfoKind() override { return kInfoCell; }
    bool IsEqual(ywxls::ILSInfo* other) override;
    bool AssignFrom(ywxls::ILSInfo* other) override;
    // ILSCell
    int32_t GetRowCount() override;
    bool IsEmpty() override { return m_rows.empty(); }
    bool GetRow(int32_t index, XPtr<ywxls::ILSRow>* out) override;
    bool InsertRow(int32_t index, int32_t kind, XPtr<ywxls::ILSRow>* out) override;
    int32_t RemoveRow(int32_t index) override;

    // Data object
    int32_t GetTypeCode() override { return kTypeRowsCell; }
    bool HasName() override { return false; }
    void GetDisplayName(QString& out) override { out = QStringLiteral("--CRowsCell--"); }
    bool AttachChild(CDataUnknown* child) override;
    void DetachChild(CDataUnknown* child) override;
    bool FindObject(int32_t typeCode, int32_t id, XPtr<CDataUnknown>& out) override;
    using CDataUnknown::FindObject;
    void AcceptAction(XAction& action) override;
    void OnFinalRelease() override;

    int32_t Count() const { return static_cast<int32_t>(m_rows.size()); }
    CDataUnknown* RowAt(int32_t index) const
    {
        return index >= 0 && index < Count() ? m_rows[static_cast<size_t>(index)].Get() : nullptr;
    }
    // The row at the index as an items row or a separator; null when it is the other kind.
    CItemsRow* ItemsRowAt(int32_t index) const;
    CSeparator* SeparatorAt(int32_t index) const;
    // The hidden items row the cell shows while it is empty; made on first use.
    CDataUnknown* EnsurePlaceholder();
    // Makes a row of the kind (1 items row, 0 separator) at the index, clamped into the cell;
    // null for another kind.
    CDataUnknown* MakeRow(int32_t index, int32_t kind);
    bool IsFrozen() const;
    // IsEqual and AssignFrom with a cell known to be one.
    bool SameCell(CRowsCell& other);
    bool CopyCell(CRowsCell& other);

private:
    CRowsCell(CDataUnknown* owner, int32_t id);
    ~CRowsCell() override = default;

    void Renumber(size_t from);
    void ClearRows();

    std::vector<XPtr<CDataUnknown>> m_rows;
    XPtr<CDataUnknown> m_placeholder;
};

}  // namespace ywx
