#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "core/ObjectContainers.h"
#include "entities/CDrawingTableItem.h"
#include "entities/XChDrawingTable.h"
#include "undo/CDataHolded.h"

namespace ywx {

// Property ids of a table. They are stored in files and undo records and never change.
enum EDrawingTableProperty : int32_t {
    kTablePropRowCount = 18,
    kTablePropRowHeights = 41,
    kTablePropColumnCount = 50,
    kTablePropColumnWidths = 73,
    kTablePropLineFormat = 90,
    kTablePropOptions = 96,
    // Brackets of a series of cell moves: undo and redo renumber the cells at the bracket.
    kTablePropMovesBegin = -84,
    kTablePropMovesEnd = -100,
};

// The id of the cell in a row and column: the column in the high half.
constexpr int32_t MakeCellId(int32_t row, int32_t column)
{
    return static_cast<int32_t>(((static_cast<uint32_t>(column) & 0xFFFFu) << 16) |
                                (static_cast<uint32_t>(row) & 0xFFFFu));
}

// The grid of a table drawing (type 4003), owned by the drawing and carrying its id: the rows
// and columns with their sizes, an option byte, the grid lines' format and the cells, listed row
// after row. After every complete operation each cell's id is the place it stands at.
class CDrawingTable final : public XChDrawingTable, public CDataHolded {
public:
    // A table of more cells than this is damage, not a drawing.
    static constexpr int64_t kMaxCells = 100000;
    static constexpr double kNewColumnWidth = 0.7;
    static constexpr double kNewRowHeight = 0.3;

    // The maker a shape uses for its hosted table.
    static bool Make(CDataUnknown* drawing, XPtr<CDataUnknown>& out);

    // XChDrawingTable
    bool GetTableStyle(CDrawingTableStyle& style) override;
    bool GetLineStyle(CLineStyle& style) override;
    bool GetCell(int32_t row, int32_t column, XPtr<XChDrawingTableItem>* out) override;
    void MoveColumn(int32_t from, int32_t to) override;
    void MoveRow(int32_t from, int32_t to) override;

    // Object
    bool HasName() override { return false; }
    void GetDisplayName(QString& out) override { out = QStringLiteral("--DrawingTable--"); }

    // Data object
    int32_t GetTypeCode() override { return kTypeDrawingTable; }
    bool GetStyle(XProperty& property, uint8_t flag) override;
    void SetStyle(XProperty& property) override;
    using CDataUnknown::SetStyle;
    void GetObjects(int32_t typeCode, XPtr<XIterator>& out) override;
    bool FindObject(int32_t typeCode, int32_t id, XPtr<CDataUnknown>& out) override;
    using CDataUnknown::FindObject;
    using CDataUnknown::GetObjects;
    int32_t SetPropertyById(int32_t propertyId, const void* value, int32_t extra) override;
    bool Attach() override;
    void unComplete() override;
    bool AttachChild(CDataUnknown* child) override;
    void DetachChild(CDataUnknown* child) override;
    void WriteReferences(XAction& action) override;
    void WriteProperties(XAction& action) override;
    void WriteChildren(XAction& action) override;
    int32_t GetPropIds(const int32_t** kinds) override;

    int32_t RowCount() const { return m_rows; }
    int32_t ColumnCount() const { return m_columns; }
    const std::vector<double>& ColumnWidths() const { return m_widths; }
    const std::vector<double>& RowHeights() const { return m_heights; }
    uint8_t Options() const { return m_options; }
    CDataUnknown* LineFormat() const { return m_lineFormat.Get(); }
    // The cells in list order.
    const std::vector<CDrawingTableItem*>& Cells() const { return m_cells.Items(); }
    CDrawingTableItem* CellAt(int32_t row, int32_t column) const;

private:
    CDrawingTable(CDataUnknown* owner, int32_t id);
    ~CDrawingTable() override;

    int32_t SetRowCount(int32_t count);
    int32_t SetColumnCount(int32_t count);
    int32_t SetSizes(int32_t propertyId, const void* value, int32_t count);
    int32_t SetLineFormat(int32_t id);
    int32_t SetOptions(uint8_t options);
    int32_t MoveCell(int32_t code, const void* value, int32_t extra);
    void RenumberCells();
    // Makes the cell of a place and adds it to the project, which appends it to the list.
    CDrawingTableItem* AddCell(int32_t row, int32_t column);
    void SetSizesArray(int32_t propertyId, const std::vector<double>& sizes);
    bool AcceptsGrid(int64_t rows, int64_t columns);

    XPtr<CDataUnknown> m_lineFormat;
    int32_t m_rows = 0;
    int32_t m_columns = 0;
    std::vector<double> m_widths;
    std::vector<double> m_heights;
    uint8_t m_options = 0;
    CIdList<CDrawingTableItem> m_cells;
};

}  // namespace ywx
