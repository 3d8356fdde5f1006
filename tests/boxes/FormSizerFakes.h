/*
 * Supplies a form with its cells and items, and a layout manager that stores sizes in arrays, for
 * running form sizing without real content. A test fills the form with Add and then makes a
 * CFakeBox from it; the form answers counts and cells, while the box measures items and receives
 * widths, heights and places. The box copies the form's counts once, when it is made, so the form
 * needs its final counts by then. The resulting state of an item is kept in a CFakeTerm, which the
 * box finds through Term.
 */
#pragma once

#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "boxes/content/IBox.h"
#include "core/XObj.h"
#include "styles/IL6BoxLayout.h"
#include "styles/ILayoutCell.h"
#include "styles/ILayoutTerm.h"

namespace qvtest {

// An item with a natural size; records where the layout manager put it.
class CFakeTerm final : public ywx::CAutoObj, public nsLayoutBox::ITerm {
public:
    CFakeTerm(double width, double height, bool fixed = false, int32_t alignment = 0)
        : naturalWidth(width), naturalHeight(height), fixedWidth(fixed), alignment(alignment)
    {
    }
    ywxl6::ILSItem* GetInfo() override { return nullptr; }

    double naturalWidth;
    double naturalHeight;
    bool fixedWidth;
    int32_t alignment;
    // Makes MeasureItem raise the caller's change flag for this item.
    bool reportsChange = false;
    // What the layout manager holds for the item.
    double width = 0;
    double height = 0;
    // Starts at -1 so that an item placed at 0 differs from one not placed yet.
    double x = -1;
    int placements = 0;
};

// A cell that borrows its items, since the form owns them. By default it spans one row and one
// column.
class CFakeCell final : public ywx::CAutoObj, public nsLayoutBox::ICell {
public:
    void GetSpan(int32_t* rowSpan, int32_t* columnSpan) override
    {
        *rowSpan = rows;
        *columnSpan = columns;
    }
    int32_t GetTermCount() override
    {
        // A reportedTerms of 0 or more replaces the real count. Reporting 3 with one item stored
        // makes GetTerm answer null for 1 and 2, which lets a test try missing items.
        return reportedTerms >= 0 ? reportedTerms : int32_t(items.size());
    }
    nsLayoutBox::ITerm* GetTerm(int32_t i) override
    {
        return i >= 0 && i < int32_t(items.size()) ? items[size_t(i)] : nullptr;
    }
    // Looks at the stored items and not at reportedTerms, so the two can be made to disagree.
    bool IsVacant() override { return items.empty(); }
    ywxl6::ILSCell* GetLayoutInfo() override { return nullptr; }

    int32_t columns = 1;
    int32_t rows = 1;
    int32_t reportedTerms = -1;
    std::vector<nsLayoutBox::ITerm*> items;
};

// A form of body columns and rows and four strip halves; cells are made on demand and own
// their items.
class CFakeForm final : public ywx::CAutoObj, public nsLayoutBox::IForm {
public:
    CFakeForm(int32_t bodyRows, int32_t bodyColumns, int32_t strip1Rows = 0, int32_t strip0Rows = 0)
        : rowCount(bodyRows), columnCount(bodyColumns), strip1(strip1Rows), strip0(strip0Rows)
    {
    }

    int32_t GetCount(int32_t code, bool rows) override
    {
        if (code == 0) {
            return rows ? rowCount : columnCount;
        }
        // Codes -4 and -3 share the strip1 count, -2 and -1 share strip0, and another nonzero code
        // gives 0.
        const int32_t n = code == -4 || code == -3 ? strip1 : code == -2 || code == -1 ? strip0 : 0;
        // A strip half has one column as soon as it has a row: a count of 2 answers 2 rows and 1
        // column, and a count of 0 answers 0 for both.
        return rows ? n : (n > 0 ? 1 : 0);
    }
    nsLayoutBox::ICell* GetCell(int32_t row, int32_t column) override
    {
        // Counts requests for missing cells too, so a test can limit how often the form is
        // searched.
        ++cellRequests;
        // Uses find because indexing the map would add an entry for a cell that was merely asked
        // about.
        const auto it = cells.find({row, column});
        return it == cells.end() ? nullptr : it->second.get();
    }
    bool GetColumnWidths(double* widths, bool* flag) override
    {
        widthsAsked = true;
        widthsGiven = widths != nullptr;
        // The buffer may be null; otherwise it needs room for columnCount values. Columns past the
        // presets get -1: three columns with the single preset 1.5 give 1.5, -1, -1.
        for (size_t i = 0; widths && i < size_t(columnCount); ++i) {
            widths[i] = i < presets.size() ? presets[i] : -1.0;
        }
        *flag = widthMode == 1;
        // Mode 0 returns true with the flag off, mode 1 returns false with the flag on, and the
        // default 2 gives false for both.
        return widthMode == 0;
    }
    ywxl6::ILSBoxLayout* GetLayout() override { return nullptr; }

    // The cell at (row, column), made when missing.
    CFakeCell& Cell(int32_t row, int32_t column)
    {
        // Indexing adds an empty entry for a new key, which is filled just below. The cell is
        // allocated separately, so the returned reference stays valid as more cells are added.
        auto& cell = cells[{row, column}];
        if (!cell) {
            cell = std::make_unique<CFakeCell>();
        }
        return *cell;
    }
    CFakeTerm* Add(int32_t row, int32_t column, double width, double height, bool fixed = false,
                   int32_t alignment = 0)
    {
        // The form owns the item and the cell gets a plain pointer. That pointer survives growth
        // of the vector, because the items themselves do not move.
        terms.push_back(std::make_unique<CFakeTerm>(width, height, fixed, alignment));
        Cell(row, column).items.push_back(terms.back().get());
        return terms.back().get();
    }

    int32_t rowCount;
    int32_t columnCount;
    int32_t strip1;
    int32_t strip0;
    int32_t widthMode = 2;
    std::vector<double> presets;
    bool widthsAsked = false;
    bool widthsGiven = false;
    long cellRequests = 0;
    std::map<std::pair<int32_t, int32_t>, std::unique_ptr<CFakeCell>> cells;
    std::vector<std::unique_ptr<CFakeTerm>> terms;
};

// A layout manager that keeps the sizes in plain arrays, with gaps a test chooses; items are
// measured at their natural size.
class CFakeBox final : public nsLayoutBox::IBox {
public:
    CFakeBox(const CFakeForm& form, double columnGap = 0.0, double rowGap = 0.0)
        : CFakeBox(form.rowCount, form.columnCount, form.strip1, form.strip0, columnGap, rowGap)
    {
    }
    // Negative counts become 0. There is one gap fewer than columns or rows: three columns with a
    // gap of 0.1 get two entries, and one column or none gets no entry.
    CFakeBox(int32_t bodyRows, int32_t bodyColumns, int32_t strip1Count, int32_t strip0Count,
             double columnGap, double rowGap)
        : columns(size_t(std::max(bodyColumns, 0)), 0.0),
          rows(size_t(std::max(bodyRows, 0)), 0.0),
          columnGaps(columns.size() > 1 ? columns.size() - 1 : 0, columnGap),
          rowGaps(rows.size() > 1 ? rows.size() - 1 : 0, rowGap),
          strip1Rows(size_t(std::max(strip1Count, 0)), 0.0),
          strip0Rows(size_t(std::max(strip0Count, 0)), 0.0)
    {
    }

    // The state of an item: the item itself for the fakes above; for the terms of a real form
    // a stand-in of the natural size given in naturalSizes (1 x 0.2 inches when not given).
    CFakeTerm* Term(nsLayoutBox::ITerm* item)
    {
        // The cast is unchecked, so realTerms must be set before the box meets an item that is not
        // a CFakeTerm.
        if (!realTerms) {
            return static_cast<CFakeTerm*>(item);
        }
        // The state is made on first use and then reused, so a width set by PlaceItem is what
        // GetItemWidth later returns. A change to naturalSizes after that first use has no effect.
        auto& state = states[item];
        if (!state) {
            const auto it = naturalSizes.find(item);
            const ywx::CDSize size = it == naturalSizes.end() ? ywx::CDSize(1.0, 0.2) : it->second;
            state = std::make_unique<CFakeTerm>(size.cx, size.cy);
        }
        return state.get();
    }

    // Puts the item back to its natural size, undoing an earlier PlaceItem width or SetItemHeight.
    // The change flag is raised but not lowered, so one flag can gather the changes of a whole run
    // of items.
    void MeasureItem(double* w, double* h, nsLayoutBox::ITerm* item, bool* changed, double,
                     ywx::CLayoutInfo*) override
    {
        ++measures;
        CFakeTerm* t = Term(item);
        t->width = t->naturalWidth;
        t->height = t->naturalHeight;
        *w = t->width;
        *h = t->height;
        *changed = *changed || t->reportsChange;
    }
    double GetItemWidth(nsLayoutBox::ITerm* item) override { return Term(item)->width; }
    double GetItemHeight(nsLayoutBox::ITerm* item) override { return Term(item)->height; }
    // Stores the width and x and counts the call; the height is left as it was.
    void PlaceItem(nsLayoutBox::ITerm* item, double w, double x, double, ywx::CLayoutInfo*) override
    {
        CFakeTerm* t = Term(item);
        t->width = w;
        t->x = x;
        ++t->placements;
    }
    void SetItemHeight(nsLayoutBox::ITerm* item, double h) override { Term(item)->height = h; }
    bool IsItemFixedWidth(nsLayoutBox::ITerm* item) override { return Term(item)->fixedWidth; }

    double GetWidth() override { return width; }
    void SetWidth(double w) override { width = w; }
    double GetHeight() override { return height; }
    void SetHeight(double h) override { height = h; }
    void SetChanged(bool c) override { changed = c; }
    bool IsChanged() override { return changed; }

    // An index outside the array is ignored when writing and answers 0 when reading, so a wrong
    // index shows up as a missing value and not as a crash.
    void SetColumnWidth(int32_t i, double w) override { Set(columns, i, w); }
    double GetColumnWidth(int32_t i) override { return Get(columns, i, 0.0); }
    void SetRowHeight(int32_t i, double h) override { Set(rows, i, h); }
    double GetRowHeight(int32_t i) override { return Get(rows, i, 0.0); }
    void SetStripRowHeight(int32_t row, bool strip, double h) override
    {
        // A true strip selects strip1Rows and a false one strip0Rows.
        Set(strip ? strip1Rows : strip0Rows, row, h);
    }
    // Records the totals and extents as given, without comparing them with the stored strip row
    // heights.
    void SetStripExtents(double t1, double t0, const nsLayoutBox::SStripExtent& e1,
                         const nsLayoutBox::SStripExtent& e0) override
    {
        total1 = t1;
        total0 = t0;
        extent1 = e1;
        extent0 = e0;
    }
    double GetStripHalfGap(bool) override { return halfGap; }
    void SetVerticalOffset(double o) override { verticalOffset = o; }
    double GetStrip0Padding() override { return strip0Padding; }
    double GetStrip1Padding() override { return strip1Padding; }

    // Added up on request, so a test that edits one entry of columnGaps changes the total as well.
    double GetTotalColumnGaps() override { return Sum(columnGaps); }
    double GetTotalRowGaps() override { return Sum(rowGaps); }
    double GetColumnGap(int32_t i) override { return Get(columnGaps, i, 0.0); }
    double GetRowGap(int32_t i) override { return Get(rowGaps, i, 0.0); }

    void SetPresetWidthsMode(bool on) override { presetMode = on; }
    bool IsPresetWidthsMode() override { return presetMode; }
    // Answers -1 for a column without a preset, which keeps it apart from a preset width of 0.
    double GetPresetColumnWidth(int32_t i) override { return Get(presetWidths, i, -1.0); }
    bool IsScaleLocked() override { return scaleLocked; }
    bool IsScaleForced() override { return scaleForced; }

    void GetDecorationSize(ywx::CDSize* size, double, double* extra) override
    {
        *size = decoration;
        *extra = decorationExtra;
    }
    bool IsDecorationHorizontal() override { return decorationHorizontal; }
    void GetMinimumSize(ywx::CDSize* size) override { *size = minimumSize; }
    int32_t GetVerticalAlignment() override { return verticalAlignment; }
    bool IsJustified() override { return justified; }
    int32_t GetItemAlignment(nsLayoutBox::ITerm* item) override { return Term(item)->alignment; }

    // The columns and rows must stay declared before their gap arrays: members are initialized in
    // declaration order, and the constructor sizes the gaps from them.
    std::vector<double> columns;
    std::vector<double> rows;
    std::vector<double> columnGaps;
    std::vector<double> rowGaps;
    std::vector<double> strip1Rows;
    std::vector<double> strip0Rows;
    std::vector<double> presetWidths;
    // The width and height start at -1, so a test can see whether they were set.
    double width = -1;
    double height = -1;
    bool changed = false;
    double total1 = 0;
    double total0 = 0;
    nsLayoutBox::SStripExtent extent1;
    nsLayoutBox::SStripExtent extent0;
    double halfGap = 0;
    // The 4.0 keeps the division in floating point; with whole numbers 4 / 72 would be 0.
    double strip0Padding = 4.0 / 72;
    double strip1Padding = 1.0 / 72;
    double verticalOffset = 0;
    bool presetMode = false;
    bool scaleLocked = false;
    bool scaleForced = false;
    ywx::CDSize decoration;
    double decorationExtra = 0;
    bool decorationHorizontal = true;
    ywx::CDSize minimumSize;
    int32_t verticalAlignment = 24;
    bool justified = false;
    int measures = 0;
    bool realTerms = false;
    std::map<nsLayoutBox::ITerm*, ywx::CDSize> naturalSizes;
    // Keyed by the item's address, so the items must stay alive as long as the box is used with
    // them.
    std::map<nsLayoutBox::ITerm*, std::unique_ptr<CFakeTerm>> states;

private:
    static void Set(std::vector<double>& v, int32_t i, double value)
    {
        // The sign is tested before the cast, because a negative index would turn into a huge
        // unsigned one.
        if (i >= 0 && size_t(i) < v.size()) {
            v[size_t(i)] = value;
        }
    }
    static double Get(const std::vector<double>& v, int32_t i, double none)
    {
        return i >= 0 && size_t(i) < v.size() ? v[size_t(i)] : none;
    }
    static double Sum(const std::vector<double>& v)
    {
        double s = 0;
        for (const double d : v) {
            s += d;
        }
        return s;
    }
};

}  // namespace qvtest
