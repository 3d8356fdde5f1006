#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace ywx {
class CLayoutInfo;
}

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
    CFormSizer(IForm* form, IBox* box, ywx::CLayoutInfo* info);
    ~CFormSizer();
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

    // Terms of a cell that are asked of the cell each time instead of being kept.
    static constexpr size_t kTermsNotKept = static_cast<size_t>(-1);

    // What the sizer reads of one cell, once per arrangement.
    struct SCellInfo {
        ICell* cell = nullptr;
        int32_t columnSpan = 0;
        int32_t rowSpan = 0;
        int32_t termCount = 0;
        size_t firstTerm = kTermsNotKept;
        bool vacant = true;
    };

    // Band codes of the strips' halves.
    enum EBand : int32_t {
        kStrip1Left = -4,
        kStrip1Right = -3,
        kStrip0Left = -2,
        kStrip0Right = -1,
    };

    // The sizer's arrays. Their room is kept by the thread between sizers: a chart sizes every
    // box's content, and asking the heap for the same small arrays each time costs more than
    // the sizing of most boxes. Sizers may nest (a sub-box inside a box), so several sets wait.
    struct SRoom {
        // The grid's cells row by row, then the rows of each strip half in band order.
        std::vector<SCellInfo> cells;
        std::vector<ITerm*> terms;
        std::vector<SCellAt> columnSpanning;
        std::vector<SCellAt> rowSpanning;
        std::vector<double> presetWidths;
        // Scratch space of ArrangeCell.
        std::vector<ITerm*> cellItems;
        std::vector<double> cellWidths;
        std::vector<double> cellPlaced;
        std::vector<char> cellFixed;
    };
    static std::vector<SRoom>& SpareRooms();
    void TakeSpareRoom();
    void GiveBackRoom();

    void ReadCell(int32_t row, int32_t band, SCellInfo& info);
    int32_t RowsOf(int32_t band) const;
    // An empty cell for a position outside the form.
    const SCellInfo& CellAt(int32_t row, int32_t band) const;
    ITerm* TermOf(const SCellInfo& cell, int32_t index) const;
    // A span clamped to the lines that remain from first on.
    static int32_t ClampSpan(int32_t span, int32_t first, int32_t count);

    double StripHalfGap(bool strip1);
    double TotalColumnGaps();
    double TotalRowGaps();

    double ItemWidth(ITerm* item, double available);
    double CellWidth(const SCellInfo& cell, double available);
    double CellHeight(const SCellInfo& cell) const;
    double SizeColumn(int32_t band, double minimum);
    void SizeRow(int32_t row);
    void WidenForColumnSpans();
    void WidenForRowSpans();
    double SpannedWidth(int32_t column, int32_t span) const;
    double SpannedHeight(int32_t row, int32_t span) const;

    void ColumnPass(double width);
    void FinishColumns(double width);
    void ArrangeBand(int32_t band, double width);
    void ArrangeCell(const SCellInfo& cell, double width);

    void RowPass(double height);
    // Sizes row k of a strip to its taller half and gives both halves' items that height.
    double SizeStripRow(int32_t row, bool strip1, const SCellInfo& left, const SCellInfo& right);
    void FinishRows(double height);
    void SetCellItemHeights(const SCellInfo& cell, double height);

    ywx::CLayoutInfo* m_info;
    IForm* m_form;
    IBox* m_box;
    int32_t m_columns = 0;
    int32_t m_rows = 0;
    // Rows of the strip halves, by band code + 4.
    std::array<int32_t, 4> m_stripRows{};
    SRoom m_room;
    std::array<size_t, 4> m_stripFirst{};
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
