#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "core/CDataCached.h"
#include "core/XVariant.h"
#include "definitions/CL6Cell.h"
#include "styles/IL6BoxLayout.h"
#include "styles/IL6RootCopy.h"
#include "styles/ILayoutTerm.h"
#include "styles/LayoutCellKeys.h"
#include "util/CDRect.h"

namespace ywx {

class CBackgroundValue;
class CBoxStyle;
class CQvImageStyle;
class CShadowStyle;
class XIFHolder;
class CL6BoxLayoutStyle;
class CStyle;

// A box content layout: the grid of a box design (header, footer and body rows, body columns,
// margins, column widths, merged regions), the cells that hold its items, and the palette of
// the items not placed. A top layout lives in the project's value cache and may hold one nested
// layout, its sub-box (id -2), which has no header or footer rows. A layout stored in the
// project is shared and never edited in place: editing works on a copy.
class CL6Root final : public CDataCached,
                      public ywxl6::ILSBoxLayout,
                      public nsLayoutBox::ITerm,
                      public nsLayoutBox::IForm,
                      public ywxl6::IL6RootCopy {
public:
    // Stored property ids.
    enum EPropertyId : int32_t {
        kPropMargins = 25,
        kPropCounts = 37,
        kPropRowSeparators = 53,
        kPropColumnSeparators = 69,
        kPropMerges = 85,
        kPropWidthMode = 100,
        kPropColumnWidths = 121,
        kPropSubBoxValue = 132,
        kPropArrangeValue = 148,
    };
    // Bounds of what a file may set: rows and columns of each band, separators, widths.
    static constexpr int32_t kMaxCount = 256;
    static constexpr double kDefaultMargin = 1.0 / 36;
    static constexpr int32_t kDefaultWidthMode = 2;
    static constexpr double kNewColumnWidth = 0.4;
    // Format versions that change what is written.
    static constexpr int32_t kCurrentFormatVersion = 0xB00F2;
    static constexpr int32_t kSeparatorsUntil = 0xA00F2;
    static constexpr int32_t kSubBoxValueAfter = 0x710F1;
    static constexpr int32_t kArrangeValueAfter = 0x800F1;

    CL6Root(CDataUnknown* owner, int32_t id);

    // The value cache's maker (a top layout owned by the project) and its default layout.
    static CDataCached* Create(CDataUnknown* owner, int32_t id);
    static CDataCached* CreateDefault(CDataUnknown* owner, XIFHolder* host);

    // XObj
    ywxl6::ILSItem* AsLayoutItem() override { return this; }
    int AddRef() override;
    int Release() override;

    // Data object
    int32_t GetTypeCode() override { return kTypeL6Root; }
    void GetDisplayName(QString& out) override;
    void OnFinalRelease() override;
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
    int32_t GetPropIds(const int32_t** kinds) override;

    // Value record
    bool IsEqualTo(XProperty* property) override;
    void WriteProperties(XAction& action) override;
    void ReadProperty(int32_t propertyId, const void* value, int32_t extra) override;

    // ILSInfo
    int32_t GetInfoKind() override { return 2; }
    bool IsEmpty() override { return false; }
    bool IsEditable() override;
    bool IsEqual(ywxl6::ILSInfo* other) override;
    bool AssignFrom(ywxl6::ILSInfo* other) override;
    bool GetStyle(CStyle& style) override;
    bool SetStyle(const CStyle& style) override;
    ywxl6::ILSInfo* GetParent() override;

    // ILSItem, as a layout answers it
    int32_t GetItemKind() override;
    int32_t GetFieldDef(XPtr<XChFieldDef>* out) override;
    int32_t GetProfile(XPtr<XObj>* out) override;
    void GetPictureShadow(CShadowStyle& style) override;
    void SetPictureShadow(const CShadowStyle& style) override;
    void GetImageStyle(CQvImageStyle& style) override;
    void SetImageStyle(const CQvImageStyle& style) override;
    void GetBorder(int32_t side, CBoxStyle& style) override;
    void SetBorder(int32_t /*side*/, const CBoxStyle& /*style*/) override {}
    bool GetBackground(CBackgroundValue& background) override;
    void SetBackground(const CBackgroundValue& background) override;
    void GetBoxShadow(CShadowStyle& style) override;
    void SetBoxShadow(const CShadowStyle& style) override;
    int32_t GetIndexInCell() override;
    bool RemoveFromCell() override;
    void GetDisplayText(XVariant& out) override;
    // 2 for a sub-box; for a top layout 1 while its sub-box is placed, else 0.
    int32_t GetSubBoxState();

    // ILSBoxLayout
    void RemoveEmptyRowsAndColumns() override;
    void CopyInto(ywxl6::ILSBoxLayout* target, ywxl6::IFieldIdTranslator* translator) override;
    int32_t GetDesignId() override;
    bool CloneForSubBox(XPtr<ywxl6::ILSBoxLayout>* out) override;
    bool CreateDerivedLayout(XPtr<ywxl6::ILSBoxLayout>* out, bool wrapBody) override;
    bool Clone(XPtr<ywxl6::ILSBoxLayout>* out) override;
    bool GetCell(int32_t row, int32_t column, XPtr<ywxl6::ILSCell>* out) override;
    bool InsertRow(int32_t index, int32_t code) override;
    bool RemoveRow(int32_t index, int32_t code) override;
    bool InsertColumn(int32_t index) override;
    bool RemoveColumn(int32_t index) override;
    bool GetPaletteItems(XPtr<XIterator>* out) override;
    bool FindItem(int32_t id, XPtr<ywxl6::ILSItem>* out) override;
    bool GetFieldDefinitions(XPtr<XIterator>* out) override;
    bool RemoveFieldDefinition(XObj* fieldDef, bool deleteCaptions) override;
    bool RemoveItem(ywxl6::ILSItem* item) override;
    bool AddFieldItem(XObj* fieldDef, int32_t* cellKey) override;
    bool RemoveProfileReferences(XObj* profile) override;
    bool RemoveCriteriaReferences(XObj* criteria) override;
    int32_t FindFieldAbove(int32_t cellKey) override;
    void ReleasePalette() override { BuildPalette(false); }
    bool ClearMergeAt(int32_t column, int32_t row) override;
    void AddMergeRect(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    bool GetItemAt(int32_t column, int32_t row, XPtr<XObj>* out) override;

    // nsLayoutBox::ITerm
    ywxl6::ILSItem* GetInfo() override { return this; }

    // nsLayoutBox::IForm
    int32_t GetCount(int32_t code, bool rows) override;
    nsLayoutBox::ICell* GetCell(int32_t row, int32_t column) override;
    bool GetColumnWidths(double* widths, bool* flag) override;
    ywxl6::ILSBoxLayout* GetLayout() override { return this; }

    // IL6RootCopy: a copy into the layout builds its palette while it runs.
    void SetCopyMode(bool on) override { BuildPalette(on); }

    // Builds (true) or empties (false) the palette of a top layout; the layout is editable
    // exactly while its palette is built.
    void BuildPalette(bool build);
    // Turns the separators of older files into borders of the items beside them, in the colour
    // of the box style's frame, and drops the separators.
    void ConvertSeparatorsToBorders(const CBoxStyle* boxStyle) override;

    // Read access for the arranger, the tests and the copies.
    bool IsTopLayout() const;
    bool IsParked() const { return m_parked; }
    const CDRect& Margins() const { return m_margins; }
    int32_t HeaderRows() const { return m_headerRows; }
    int32_t FooterRows() const { return m_footerRows; }
    int32_t BodyRows() const { return m_bodyRows; }
    int32_t BodyColumns() const { return m_bodyColumns; }
    int32_t WidthMode() const { return m_columnWidthMode; }
    const XVariant& ColumnWidths() const { return m_columnWidths; }
    int32_t ArrangeValue() const { return m_arrangeValue; }
    int32_t SubBoxValue() const { return m_subBoxValue; }
    const std::vector<ywxl6::MergeRect>& Merges() const { return m_merges; }
    size_t RowSeparatorCount() const { return m_rowSeparators.size(); }
    size_t ColumnSeparatorCount() const { return m_columnSeparators.size(); }
    size_t PaletteSize() const { return m_palette.size(); }
    size_t CellCount() const { return m_cells.size(); }
    // A walk over the items in layout order: the band rows first (-4 to -1: the two cells of
    // the header band, then those of the footer band, each down its lines), then the rows from
    // 0, each row's cells left to right and each cell's items in order. The nested layout is an
    // item, and its own items follow it.
    struct SItemWalk {
        int32_t row = ywxl6::kBandHeaderFirst;
        int32_t cell = 0;
        int32_t item = 0;
        CL6Root* nested = nullptr;
        int32_t nestedRow = ywxl6::kBandHeaderFirst;
        int32_t nestedCell = 0;
        int32_t nestedItem = 0;
    };
    // The walk's next item; null after the last. The layout must not change during a walk.
    ywxl6::ILSItem* NextLayoutItem(SItemWalk& walk);
    // The nested layout, wherever it is; null when there is none.
    CL6Root* FindSubBox();
    // Whether a copy of this top layout (Clone) with its empty rows and columns removed would
    // hold exactly what this one holds: every item of every cell placed as it is (each field
    // once and known to the project, the nested layout at most once) and no row or column
    // left to remove.
    bool CopiesUnchanged();

private:
    ~CL6Root() override;

    CL6Root* TopLayout();
    // The next item of this layout's own grid in walk order; null after the last.
    ywxl6::ILSItem* NextGridItem(int32_t& row, int32_t& cell, int32_t& item);
    void ApplyLayoutStyle(const CL6BoxLayoutStyle& style);
    void FillLayoutStyle(CL6BoxLayoutStyle& style, uint32_t wanted) const;
    bool ReadCounts(const int32_t* counts, int32_t count);
    bool ReadMerges(const int32_t* values, int32_t count);
    bool ReadSeparators(std::vector<XPtr<CDataCached>>& list, const int32_t* ids, int32_t count);
    void ReadWidths(const double* values, int32_t count);
    void DetachAllCells();
    void ClearSeparators();
    // Whether RemoveEmptyRowsAndColumns would remove a line: header and footer rows count only
    // in a top layout, whose nested layout cannot lose them.
    bool HasEmptyLines(bool top) const;
    // Checks the items of the cells for CopiesUnchanged, gathering field ids and the nested
    // layout.
    bool ItemsCopyUnchanged(bool top, std::vector<int32_t>& fieldIds, CL6Root*& nested);

    // Grid helpers.
    CDataUnknown* CellAt(int32_t row, int32_t column) const;
    bool MakeCell(int32_t row, int32_t column);
    void MoveCell(int32_t fromKey, int32_t toKey);
    void DropCell(int32_t key);
    bool CellIsEmpty(int32_t row, int32_t column) const;
    bool BodyRowIsEmpty(int32_t row) const;
    bool BodyColumnIsEmpty(int32_t column) const;
    // The rows' count and the cell columns of the band a row edit at index touches; false when
    // the layout cannot be edited there. Normalises code to the band's first line.
    bool RowBandOf(int32_t index, int32_t& code, bool inserting, int32_t*& count,
                   std::vector<int32_t>& columns);
    void RemoveEmptiedLines(int32_t row, int32_t column);
    // RemoveEmptyRowsAndColumns for the rows of one band (0, or a header or footer code) and
    // for the body columns: the lines are tested and removed last first with the merges and
    // spans edited as RemoveRow and RemoveColumn edit them, while the cells stay under their
    // keys behind a line map (see SLineMap); the survivors take their new keys once at the end,
    // so a pass is linear in the grid instead of moving every later line per line removed.
    void RemoveEmptyBandRows(int32_t code);
    void RemoveEmptyBodyColumns();
    // Moves the merges anchored past a removed line one line back, as moving the later cells
    // one by one would (only the first merge of an anchor moves).
    void ShiftMergesPastRemovedLine(int32_t line, int32_t oldCount);
    // Gives the cells that the line map keeps under their old keys the keys of their lines.
    void CommitLineMap();
    // Spans as (column span, row span).
    void GetSpans(int32_t row, int32_t column, int32_t& columnSpan, int32_t& rowSpan) const;
    void SetSpans(int32_t row, int32_t column, int32_t columnSpan, int32_t rowSpan);
    bool SetMergeRect(size_t index, int32_t left, int32_t top, int32_t right, int32_t bottom);
    static bool IsTrivialMerge(const ywxl6::MergeRect& rect);
    void EraseTrivialMerges();
    void FixMergesForInsertedRow(int32_t row, int32_t code);
    void FixMergesForRemovedRow(int32_t row, int32_t code);
    void FixMergesForInsertedColumn(int32_t column);
    void FixMergesForRemovedColumn(int32_t column);
    bool AnchorsMerge(int32_t row, int32_t column) const;

    // While empty lines are removed: the line that each current row (or body column) of a band
    // stands for. Lookups of the band's cells go through it; past the current count and below
    // the count it started with there is no cell.
    struct SLineMap {
        bool rows = true;
        // The band's cell columns (rows), or the body rows below this (columns).
        int32_t firstColumn = 0;
        int32_t lastColumn = -1;
        int32_t bodyRows = 0;
        int32_t originalCount = 0;
        std::vector<int32_t> live;
    };
    // Null unless a removal pass runs; CellAt reads it.
    SLineMap* m_lineMap = nullptr;
    // The key a cell has while the line map stands; false for a position without a cell.
    bool MappedCellKey(int32_t row, int32_t column, int32_t& key) const;

    CDRect m_margins;
    int32_t m_headerRows = 0;
    int32_t m_footerRows = 0;
    int32_t m_bodyRows = 0;
    int32_t m_bodyColumns = 0;
    int32_t m_columnWidthMode = 0;
    XVariant m_columnWidths;
    int32_t m_arrangeValue = 1;
    std::map<int32_t, XPtr<CL6Cell>> m_cells;
    std::vector<XPtr<CDataCached>> m_rowSeparators;
    std::vector<XPtr<CDataCached>> m_columnSeparators;
    std::vector<ywxl6::MergeRect> m_merges;
    int32_t m_subBoxValue = 24;
    std::map<int32_t, XPtr<CDataUnknown>> m_palette;
    bool m_editable = false;
    // Release protocol: a top layout whose last holder lets go while its sub-box is still held
    // elsewhere parks (stays alive, count unchanged); the sub-box brings it down when its own
    // outside holders are gone.
    bool m_parked = false;
    CL6Root* m_parkedTop = nullptr;
};

// Makes and attaches nothing: a new top layout of the project (next free id), editable.
bool CreateLayout(CDataUnknown* anyObjectOfProject, XPtr<CL6Root>& out);

}  // namespace ywx
