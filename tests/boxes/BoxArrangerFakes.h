#pragma once

#include <algorithm>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "boxes/content/CQVBoxLayoutInfo.h"
#include "boxes/content/CQVSubBox.h"
#include "boxes/content/IContentArranger.h"
#include "core/XObj.h"
#include "core/XVariant.h"
#include "definitions/XChFieldDef.h"
#include "styles/CBackgroundValue.h"
#include "styles/CBoxStyle.h"
#include "styles/CQvImageStyle.h"
#include "styles/CShadowStyle.h"
#include "styles/IL6BoxLayout.h"
#include "styles/ILSItem.h"
#include "styles/ILayoutCell.h"
#include "styles/ILayoutTerm.h"

namespace qvtest {

// The answers of a layout item that a test does not look at.
template <class Base>
class CQuietItem : public Base {
public:
    int32_t GetInfoKind() override { return 0; }
    bool IsEmpty() override { return false; }
    bool IsEditable() override { return false; }
    // Equality is identity: two blocks of the same size still count as different.
    bool IsEqual(ywxl6::ILSInfo* other) override { return other == this; }
    bool AssignFrom(ywxl6::ILSInfo*) override { return false; }
    bool GetStyle(ywx::CStyle&) override { return false; }
    bool SetStyle(const ywx::CStyle&) override { return false; }
    ywxl6::ILSInfo* GetParent() override { return nullptr; }
    // Clears the caller's pointer, if one was passed, so that no earlier value survives next to
    // the -1 answer.
    int32_t GetFieldDef(ywx::XPtr<ywx::XChFieldDef>* out) override
    {
        if (out) out->ResetObjectPtr();
        return -1;
    }
    int32_t GetProfile(ywx::XPtr<ywx::XObj>* out) override
    {
        if (out) out->ResetObjectPtr();
        return -1;
    }
    // A zero mask marks no part of the style as set; the other members keep whatever the caller
    // had in them.
    void GetPictureShadow(ywx::CShadowStyle& style) override { style.mask = 0; }
    void SetPictureShadow(const ywx::CShadowStyle&) override {}
    void GetImageStyle(ywx::CQvImageStyle&) override {}
    void SetImageStyle(const ywx::CQvImageStyle&) override {}
    void GetBorder(int32_t, ywx::CBoxStyle& style) override { style.mask = 0; }
    void SetBorder(int32_t, const ywx::CBoxStyle&) override {}
    bool GetBackground(ywx::CBackgroundValue&) override { return false; }
    void SetBackground(const ywx::CBackgroundValue&) override {}
    void GetBoxShadow(ywx::CShadowStyle& style) override { style.mask = 0; }
    void SetBoxShadow(const ywx::CShadowStyle&) override {}
    int32_t GetIndexInCell() override { return -1; }
    bool RemoveFromCell() override { return false; }
    void GetDisplayText(ywx::XVariant& out) override { out = ywx::XVariant(); }
};

// A nested-layout item of a natural size, with a frame type on any of its four sides.
class CBlockItem final : public ywx::CAutoObj,
                         public CQuietItem<ywxl6::ILSItem>,
                         public nsLayoutBox::ITerm {
public:
    CBlockItem(double width, double height) : size(width, height) {}
    int32_t GetItemKind() override { return kind; }
    ywxl6::ILSItem* GetInfo() override { return this; }
    // Replaces the quiet answer. For a side listed in the map the mask announces the frame style
    // alone; for others both values are 0. With borders {{1, 3}}, side 1 reports frame style 3 and
    // side 2 reports nothing set.
    void GetBorder(int32_t side, ywx::CBoxStyle& style) override
    {
        const auto it = borders.find(side);
        style.mask = it == borders.end() ? 0 : uint32_t(ywx::CBoxStyle::kMaskFrameStyle);
        style.frameStyle = it == borders.end() ? 0 : it->second;
    }

    ywx::CDPoint size;
    int32_t kind = -2;
    // Maps a side number to its frame type. A side without an entry has no frame of its own.
    std::map<int32_t, int32_t> borders;
};

// A grid cell that refers to its items without owning them; the form that created the items must
// outlive their use here.
class CBlockCell final : public ywx::CAutoObj, public nsLayoutBox::ICell {
public:
    void GetSpan(int32_t* rowSpan, int32_t* columnSpan) override
    {
        *rowSpan = rows;
        *columnSpan = columns;
    }
    int32_t GetTermCount() override { return int32_t(items.size()); }
    nsLayoutBox::ITerm* GetTerm(int32_t i) override
    {
        // Tolerates indexes outside the list, negative ones included, by answering null.
        return i >= 0 && i < int32_t(items.size()) ? items[size_t(i)] : nullptr;
    }
    bool IsVacant() override { return items.empty(); }
    ywxl6::ILSCell* GetLayoutInfo() override { return nullptr; }

    // The cell covers a single grid place unless a test widens it.
    int32_t rows = 1;
    int32_t columns = 1;
    std::vector<nsLayoutBox::ITerm*> items;
};

// A box content layout of body rows and columns and two strips, whose items are blocks.
class CBlockForm final : public ywx::CAutoObj,
                         public CQuietItem<ywxl6::ILSBoxLayout>,
                         public nsLayoutBox::IForm {
public:
    CBlockForm(int32_t bodyRows, int32_t bodyColumns, int32_t strip1Rows = 0,
               int32_t strip0Rows = 0)
        : rowCount(bodyRows), columnCount(bodyColumns), strip1(strip1Rows), strip0(strip0Rows)
    {
    }
    using ywxl6::ILSBoxLayout::GetCell;
    int32_t GetItemKind() override { return -2; }
    // Code 0 asks for the body, -4 and -3 for the first strip, -2 and -1 for the other; further
    // codes count 0. A strip has one column if it has rows, else none. For CBlockForm(2, 3, 1),
    // code 0 gives 2 rows and 3 columns, code -3 gives 1 and 1, and code -1 gives 0 and 0.
    int32_t GetCount(int32_t code, bool rows) override
    {
        if (code == 0) {
            return rows ? rowCount : columnCount;
        }
        const int32_t n = code == -4 || code == -3 ? strip1 : code == -2 || code == -1 ? strip0 : 0;
        return rows ? n : (n > 0 ? 1 : 0);
    }
    // Looks up without creating, so a place that was never filled answers null, unlike Cell. The
    // using declaration above keeps the base's other GetCell overloads visible, which this one
    // would hide.
    nsLayoutBox::ICell* GetCell(int32_t row, int32_t column) override
    {
        const auto it = cells.find({row, column});
        return it == cells.end() ? nullptr : it->second.get();
    }
    bool GetColumnWidths(double* widths, bool* flag) override
    {
        // Writes at most 256 entries, however many columns the form has, and none if the caller
        // passes no array. The flag is written unconditionally, so it must not be null.
        for (int32_t i = 0; widths && i < std::min(columnCount, 256); ++i) {
            widths[i] = -1.0;
        }
        *flag = false;
        return false;
    }
    ywxl6::ILSBoxLayout* GetLayout() override { return this; }

    // Creates the cell on first use. Cells live behind pointers, so the returned reference stays
    // valid while more are added.
    CBlockCell& Cell(int32_t row, int32_t column)
    {
        auto& cell = cells[{row, column}];
        if (!cell) {
            cell = std::make_unique<CBlockCell>();
        }
        return *cell;
    }
    // The form owns the new item and the cell merely refers to it. The returned pointer lets a
    // test set borders or kind, and holds for as long as the form lives, even when the list grows.
    CBlockItem* Add(int32_t row, int32_t column, double width, double height)
    {
        items.push_back(std::make_unique<CBlockItem>(width, height));
        Cell(row, column).items.push_back(items.back().get());
        return items.back().get();
    }
    // One item of the size in every body cell.
    void FillBody(double width, double height)
    {
        // Body rows start at 0 and strips are not touched. A form of 2 by 3 gets six items; a
        // second call would add another item to each cell instead of replacing the first.
        for (int32_t r = 0; r < rowCount; ++r) {
            for (int32_t c = 0; c < columnCount; ++c) {
                Add(r, c, width, height);
            }
        }
    }

    int32_t rowCount;
    int32_t columnCount;
    int32_t strip1;
    int32_t strip0;
    std::map<std::pair<int32_t, int32_t>, std::unique_ptr<CBlockCell>> cells;
    std::vector<std::unique_ptr<CBlockItem>> items;
};

// The answers of a content arranger that a test does not look at: one record column, no
// shared or fixed column widths, no layout object, nothing drawn.
class CQuietArranger : public ywx::IContentArranger {
public:
    ywx::XObj* GetLayoutObject() const override { return nullptr; }
    bool AlignsCellEnds() const override { return false; }
    int GetRecordColumns() const override { return 1; }
    bool SharesColumns() const override { return false; }
    ywx::CDPoint GetElementOffset(const ywx::CQVBoxElement&) const override { return {}; }
    std::vector<double> GetColumnWidths() const override { return {}; }
    void SetColumnWidths(const std::vector<double>&) override {}
    void DrawElements(qvplatform::CGraphics&, ywx::ChartDrawContext*) override {}
    // Hands out the member itself, so a caller can change the widths through the reference.
    // SetColumnWidths, by contrast, drops what it is given.
    std::vector<double>& SharedColumnWidths() override { return m_shared; }
    void SetSyncPass(bool) override {}

private:
    std::vector<double> m_shared;
};

// The arranger of a sub-box without elements, rows or strips; what it measures is up to the
// arrangers built on it.
class CEmptySubBoxArranger : public CQuietArranger {
public:
    int GetElementCount() const override { return 0; }
    ywx::CQVBoxElement* GetElement(int) const override { return nullptr; }
    // Ignores its inputs and resets the output, so no stale origin is left for the caller.
    void GetElementOrigin(ywx::CDPoint& out, const ywx::CQVBoxElement*, const ywx::CDPoint&,
                          const ywx::CDPoint&, const ywx::CDSize&) const override
    {
        out = ywx::CDPoint();
    }
    double GetStripTotal(bool) const override { return 0; }
    int GetRowCount() const override { return 0; }
    int GetColumnCount() const override { return 0; }
    double GetRowGap(int) const override { return 0; }
    double GetColumnGap(int) const override { return 0; }
    bool IsSubBoxArranger() const override { return true; }
};

// The arranger of a block: it measures the block's natural size, widened to the room given.
class CBlockArranger final : public CEmptySubBoxArranger {
public:
    explicit CBlockArranger(ywx::CDPoint natural) : m_natural(natural) {}
    ywx::CDPoint GetMeasuredSize() const override { return m_measured; }
    // Width grows to the room offered but never falls below the natural one, and height ignores
    // the room. A block of 40 by 10 measures 100 by 10 in a room 100 wide, and stays 40 by 10 in
    // one 30 wide. GetMeasuredSize has no useful answer before this call.
    void Arrange(ywx::IElementLayoutContext*, ywx::IContentBox*, ywxl6::ILSBoxLayout*,
                 const ywx::CDPoint& available) override
    {
        m_measured = ywx::CDPoint(std::max(m_natural.x, available.x), m_natural.y);
    }

private:
    ywx::CDPoint m_natural;
    ywx::CDPoint m_measured;
};

// While it lives, sub-box elements of blocks measure the blocks' natural sizes.
class CBlockArrangers {
public:
    // Takes effect for the whole process, so the guard must be created before the sub-boxes under
    // test ask for their arrangers.
    CBlockArrangers()
    {
        ywx::RegisterSubArrangerMaker(
            [](ywx::CQVSubBox& owner) -> std::unique_ptr<ywx::IContentArranger> {
                // A sub-box may hold some other kind of item, or none; the cast then gives null
                // and a default size is used.
                auto* block = dynamic_cast<CBlockItem*>(owner.GetItem());
                return std::make_unique<CBlockArranger>(block ? block->size : ywx::CDPoint());
            });
    }
    // Runs the general registration and does not bring back an earlier maker. Guards should
    // therefore not be nested: the end of the inner one would also end the effect of the outer.
    ~CBlockArrangers() { ywx::RegisterContentArrangers(); }
    // A copy would run the destructor a second time and could end the registration while the
    // original still lives.
    CBlockArrangers(const CBlockArrangers&) = delete;
    CBlockArrangers& operator=(const CBlockArrangers&) = delete;
};

}  // namespace qvtest
