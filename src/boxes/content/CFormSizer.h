#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

class CLayoutInfo;

namespace nsLayoutBox {

class ICell;
class IForm;
class IBox;
class ITerm;

// Sizes the columns and rows of a box's content form the way a table layout does: single-span
// cells set the minimum of their column or row, spanning cells widen what they cover in
// proportion, preset widths act as minimums, spare width is spread over the columns, and the
// items of each cell are placed side by side. The sizes live in the box; the sizer serves one
// arrangement (construct, SizeWidth, SizeHeight, discard).
class CFormSizer {
public:
    CFormSizer(IForm* form, IBox* box, CLayoutInfo* info);
    CFormSizer(const CFormSizer&) = delete;
    CFormSizer& operator=(const CFormSizer&) = delete;

    // Runs the column pass when the box is narrower than the width.
    void SizeWidth(double width);
    // Runs the row pass when the box is lower than the height.
    void SizeHeight(double height);

private:
    struct SCellAt {
        int32_t column;
        int32_t row;
    };

    // Band codes of the strips' halves.
    enum EBand : int32_t {
        kStrip1Left = -4,
        kStrip1Right = -3,
        kStrip0Left = -2,
        kStrip0Right = -1,
    };

    int32_t RowsOf(int32_t band) const;
    ICell* CellAt(int32_t row, int32_t column) const;
    static void SpansOf(ICell* cell, int32_t& columnSpan, int32_t& rowSpan);
    // A span clamped to the lines that remain from first on.
    static int32_t ClampSpan(int32_t span, int32_t first, int32_t count);

    double StripHalfGap(bool strip1);
    double TotalColumnGaps();
    double TotalRowGaps();

    double ItemWidth(ITerm* item, double available);
    double CellWidth(ICell* cell, double available);
    double CellHeight(ICell* cell) const;
    double SizeColumn(int32_t band, double minimum);
    void SizeRow(int32_t row);
    void WidenForColumnSpans();
    void WidenForRowSpans();
    double SpannedWidth(int32_t column, int32_t span) const;
    double SpannedHeight(int32_t row, int32_t span) const;

    void ColumnPass(double width);
    void FinishColumns(double width);
    void ArrangeBand(int32_t band, double width);
    void ArrangeCell(ICell* cell, double width);

    void RowPass(double height);
    // Sizes row k of a strip to its taller half and gives both halves' items that height.
    double SizeStripRow(int32_t row, bool strip1, ICell* left, ICell* right);
    void FinishRows(double height);
    void SetCellItemHeights(ICell* cell, double height);

    CLayoutInfo* m_info;
    IForm* m_form;
    IBox* m_box;
    int32_t m_columns = 0;
    int32_t m_rows = 0;
    // Rows of the strip halves, by band code + 4.
    std::array<int32_t, 4> m_stripRows{};
    std::vector<SCellAt> m_columnSpanning;
    std::vector<SCellAt> m_rowSpanning;
    std::vector<double> m_presetWidths;
    bool m_widthMode0 = false;
    bool m_widthMode1 = false;
    bool m_changed = false;
    // Read from the box at first use.
    std::optional<double> m_strip1HalfGap;
    std::optional<double> m_strip0HalfGap;
    std::optional<double> m_totalColumnGaps;
    std::optional<double> m_totalRowGaps;
};

}  // namespace nsLayoutBox
