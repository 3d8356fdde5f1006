#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

#include "boxes/ls/CGridLine.h"
#include "boxes/ls/CRowsCell.h"
#include "boxes/ls/LSGridIds.h"
#include "core/CDataCached.h"
#include "styles/ILSBoxLayout.h"
#include "util/CDRect.h"

namespace ywx {

class XIFHolder;

// Property ids of a box layout.
enum ELSBoxLayoutProperty : int32_t {
    kLSLayoutPropTopMargin = 24,
    kLSLayoutPropLeftMargin = 40,
    kLSLayoutPropRightMargin = 56,
    kLSLayoutPropBottomMargin = 72,
    kLSLayoutPropRowCount = 82,
    kLSLayoutPropColumnCount = 98,
    kLSLayoutPropFlag1 = 112,
    kLSLayoutPropFlag2 = 128,
    kLSLayoutPropFlag3 = 144,
};

// The older box content layout (type -19), a shared value of the project's value cache that a
// CL5PosStyle carries: a grid of cells inside four margins, a header and a footer row of two
// cells each, the grid lines between its rows and between its columns, and three flags. A layout
// in the cache is frozen and never edited: editing works on a Clone, which is interned anew.
// Freezing lists the field definitions the layout shows.
class CBoxLayout final : public CDataCached, public ywxls::ILSBoxLayout {
public:
    // Regular cells a file may ask for: a layout that large is damage, not a box's content.
    static constexpr int64_t kMaxRegularCells = 65536;
    static constexpr double kEqualMarginTolerance = 0.0003937;

    // The value cache's maker and its default layout (id 0, a 1 x 1 grid).
    static CDataCached* Create(CDataUnknown* owner, int32_t id);
    static CDataCached* CreateDefault(CDataUnknown* owner, XIFHolder* host);
    // Content hashes of the cache: counts, flags and items; margins are compared after them.
    static uint64_t HashProperty(XProperty& property);
    static uint64_t HashRecord(CDataCached& record);

    // ILSInfo
    int32_t GetInfoKind() override { return kInfoBoxLayout; }
    bool IsEqual(ywxls::ILSInfo* other) override;
    bool AssignFrom(ywxls::ILSInfo* other) override;
    // ILSBoxLayout
    int32_t GetId() override { return CDataUnknown::GetId(); }
    bool GetLayoutStyle(CLSBoxLayoutStyle& style) override;
    bool GetVerticalLine(int32_t index, XPtr<ywxls::ILSLine>* out) override;
    bool GetHorizontalLine(int32_t index, XPtr<ywxls::ILSLine>* out) override;
    bool GetCell(int32_t row, int32_t column, XPtr<ywxls::ILSCell>* out) override;
    bool InsertRow(int32_t index) override;
    bool InsertColumn(int32_t index) override;
    bool DeleteRow(int32_t index) override;
    bool DeleteColumn(int32_t index) override;
    bool CreateLabel(XPtr<ywxls::ILSLabel>* out, const QString& text) override;
    bool CreateField(XPtr<ywxls::ILSField>* out, XObj* fieldDef) override;
    bool CreateSeparator(XPtr<ywxls::ILSHSeparator>* out) override;
    void GetFieldDefinitions(XPtr<XIterator>* out) override;
    bool Clone(XPtr<ywxls::ILSBoxLayout>* out) override;
    bool RemoveFieldDefinition(XObj* fieldDef) override;
    int32_t AddFieldItem(XObj* fieldDef) override;
    int32_t FindFieldAbove(int32_t cellId) override;
    void Freeze() override;

    // Data object
    int32_t GetTypeCode() override { return kTypeBoxLayout; }
    void GetDisplayName(QString& out) override { out = QStringLiteral("--CBoxLayout--"); }
    int32_t GetPropIds(const int32_t** kinds) override;
    bool GetStyle(XProperty& property, uint8_t flag) override;
    void SetStyle(XProperty& property) override;
    using CDataUnknown::SetStyle;
    bool GetName(XVariant& out) override;
    void SetName(const XVariant& value) override;
    bool FindObject(int32_t typeCode, int32_t id, XPtr<CDataUnknown>& out) override;
    using CDataUnknown::FindObject;
    bool Attach() override;
    void unComplete() override;
    bool AttachChild(CDataUnknown* child) override;
    void DetachChild(CDataUnknown* child) override;
    void AcceptAction(XAction& action) override;
    void OnFinalRelease() override;

    // Value record
    bool IsEqualTo(XProperty* property) override;
    void WriteProperties(XAction& action) override;
    void ReadProperty(int32_t propertyId, const void* value, int32_t extra) override;

    bool IsFrozen() const { return m_frozen; }
    int32_t RowCount() const { return m_rowCount; }
    int32_t ColumnCount() const { return m_columnCount; }
    const CDRect& Margins() const { return m_margins; }
    int32_t Flag(int index) const { return m_flags[static_cast<size_t>(index)]; }
    // The cell of a grid position (rows -2 and -1 are the header and the footer row); null
    // outside the grid.
    CRowsCell* CellAt(int32_t row, int32_t column) const;
    size_t HorizontalLineCount() const { return m_horizontalLines.size(); }
    size_t VerticalLineCount() const { return m_verticalLines.size(); }
    // A frozen layout in the cache changed: the cache looks at it anew.
    void NoteContentChanged();

private:
    CBoxLayout(CDataUnknown* owner, int32_t id);
    ~CBoxLayout() override = default;

    // Takes the registered defaults and makes the special cells and cell (0, 0); the layout
    // must be held by a counted reference (its children pin it).
    void Build();
    void FillLayoutStyle(CLSBoxLayoutStyle& style, uint32_t wanted) const;
    void SetRowCount(int32_t count);
    void SetColumnCount(int32_t count);
    // Whether the grid may become rows x columns: both at least 1 and no more regular cells
    // than the bound. Sets the factory's error when not.
    bool AcceptsGrid(int64_t rows, int64_t columns);
    void AddRows(int32_t count);
    void DropRows(int32_t count);
    void AddColumns(int32_t count);
    void DropColumns(int32_t count);
    // Moves the column to the last place, the columns right of it one to the left.
    void MoveColumnToEnd(int32_t column);
    // The rightmost column left of the last one whose regular cells are all empty; -1 for none.
    int32_t RightmostEmptyColumn() const;
    bool RowIsEmpty(int32_t row) const;
    // Rotates the cells of every column between two rows (or of every row between two
    // columns): the cell at from goes to to, the ones between move one place towards from.
    void RotateRows(int32_t from, int32_t to);
    void RotateColumns(int32_t from, int32_t to);
    void PlaceCell(size_t index, int32_t row, int32_t column);
    CRowsCell* MakeCell(int32_t row, int32_t column);
    CGridLine* MakeLine(int32_t row, int32_t column);
    // The place of a cell or line id; false for an id outside the grid.
    XPtr<CRowsCell>* CellPlace(int32_t id);
    XPtr<CGridLine>* LinePlace(int32_t id, bool& placeless);
    void DetachAll();
    // Every cell in the order a walk of the layout reads them: header, footer, regular rows.
    template <class F>
    void ForEachCell(F&& visit) const;
    uint64_t ContentHash() const;

    CDRect m_margins;
    std::array<XPtr<CRowsCell>, 2> m_header;
    std::array<XPtr<CRowsCell>, 2> m_footer;
    int32_t m_rowCount = 0;
    int32_t m_columnCount = 0;
    std::vector<XPtr<CRowsCell>> m_cells;
    std::array<int32_t, 3> m_flags{};
    std::vector<XPtr<CGridLine>> m_horizontalLines;
    std::vector<XPtr<CGridLine>> m_verticalLines;
    bool m_frozen = false;
    std::vector<XPtr<XObj>> m_fieldDefinitions;
};

// The box layout a node of the older layout model belongs to; null outside one.
CBoxLayout* OwningBoxLayout(CDataUnknown* node);
// Whether the node belongs to a frozen box layout.
bool IsInFrozenLayout(CDataUnknown* node);
// A node of a frozen layout changed its content.
void NoteLayoutContentChanged(CDataUnknown* node);

// The box layer's start-up of the older layout model: the value cache makes -19 layouts (with
// the default of id 0) and the creators of its parts are bound.
void StartLegacyBoxLayouts();

}  // namespace ywx
