#pragma once

#include <cstdint>
#include <vector>

#include "core/CDataUnknown.h"
#include "styles/ILSCell.h"
#include "styles/ILayoutCell.h"

namespace ywxl6 {
class IFieldIdTranslator;
class ILSBoxLayout;
class ILSItem;
}  // namespace ywxl6

namespace ywx {

class CL6Item;

// Property ids of a box content layout cell. They are stored in files and undo records.
enum EL6CellProperty : int32_t {
    kL6CellPropItems = 21,       // the ids of the items, in order
    kL6CellPropColumnSpan = 36,  // columns the cell covers
    kL6CellPropRowSpan = 52,     // rows the cell covers
};

// One cell of a box content layout (type 4011): an ordered list of items, each item's id its
// position. Its id is its cell key (row in the high half, column or band code in the low
// half). A cell of a header or footer band spans rows only.
class CL6Cell : public CDataUnknown, public ywxl6::ILSCell, public nsLayoutBox::ICell {
public:
    // The most items a cell takes from a file.
    static constexpr int32_t kMaxStoredItems = 4096;

    // A new cell of the layout, not attached: the layout attaches it.
    static XPtr<CL6Cell> Create(CDataUnknown* layout, int32_t key);

    int32_t Row() const;
    int32_t Column() const;
    int32_t ItemCount() const { return static_cast<int32_t>(m_items.size()); }
    // The item GetItem answers, lent: the cell holds it for as long as it keeps it.
    ywxl6::ILSItem* ItemAt(int32_t position);
    void GetCellSpans(int32_t& rowSpan, int32_t& columnSpan) const;
    // A zero span empties the cell first.
    void SetCellSpans(int32_t rowSpan, int32_t columnSpan);
    bool IsMergedCell() const;
    // Makes the target cell (possibly of another project's layout) show what this cell shows.
    void CopyCellContent(CL6Cell* target, ywxl6::IFieldIdTranslator* translator);
    // Sets a box-layout object's style record, the twin of reading one through its GetStyle.
    static bool ApplyLayoutStyle(XObj* object, const CStyle& style);

    // XObj
    CDataUnknown* AsDataObject() override { return this; }
    int AddRef() override { return CDataUnknown::AddRef(); }
    int Release() override { return CDataUnknown::Release(); }

    // ILSInfo
    int32_t GetInfoKind() override { return 1; }
    bool IsEmpty() override { return m_items.empty(); }
    bool IsEditable() override;
    bool IsEqual(ywxl6::ILSInfo* other) override;
    bool AssignFrom(ywxl6::ILSInfo* other) override;
    bool GetStyle(CStyle& style) override;
    bool SetStyle(const CStyle& style) override;
    ywxl6::ILSInfo* GetParent() override;

    // ILSCell
    bool GetItem(int32_t position, XPtr<ywxl6::ILSItem>* out) override;
    bool InsertItem(int32_t position, ywxl6::ILSItem* item, XPtr<ywxl6::ILSItem>* out) override;
    bool RemoveItem(int32_t position) override;
    ywxl6::ILSInfo* GetCellPosition(int32_t* row, int32_t* column) override;

    // ICell
    void GetSpan(int32_t* rowSpan, int32_t* columnSpan) override;
    int32_t GetTermCount() override;
    nsLayoutBox::ITerm* GetTerm(int32_t position) override;
    bool IsVacant() override { return IsEmpty(); }
    ywxl6::ILSCell* GetLayoutInfo() override { return this; }

    // Data object
    int32_t GetTypeCode() override { return kTypeL6Cell; }
    void OnFinalRelease() override;
    bool GetStyle(XProperty& property, uint8_t flag) override;
    void SetStyle(XProperty& property) override;
    using CDataUnknown::FindObject;
    using CDataUnknown::SetStyle;
    bool FindObject(int32_t typeCode, int32_t id, XPtr<CDataUnknown>& out) override;
    int32_t SetPropertyById(int32_t propertyId, const void* value, int32_t extra) override;
    bool Attach() override;
    void unComplete() override;
    bool AttachChild(CDataUnknown* child) override;
    void DetachChild(CDataUnknown* child) override;
    void AcceptAction(XAction& action) override;
    int32_t GetPropIds(const int32_t** kinds) override;
    bool HasName() override { return false; }
    void GetDisplayName(QString& out) override { out = QStringLiteral("--CL6Cell--"); }

protected:
    CL6Cell(CDataUnknown* layout, int32_t key);
    ~CL6Cell() override = default;

private:
    bool IsBandCell() const { return Column() < 0; }
    ywxl6::ILSBoxLayout* Layout() const;
    // The layout's item with the id, or null.
    XPtr<ywxl6::ILSItem> FindLayoutItem(int32_t id);
    void Renumber();
    // Takes the item at the position out without asking whether the cell is live: field items
    // and nested layouts go back to the layout's catalogue, static items are dropped.
    void RemoveAt(int32_t position);
    void RemoveAllItems();
    void PlaceStoredItems(const int32_t* ids, int32_t count);

    std::vector<XPtr<ywxl6::ILSItem>> m_items;
    XPtr<CL6Item> m_placeholder;
    int32_t m_rowSpan = 0;
    int32_t m_columnSpan = 0;
};

}  // namespace ywx
