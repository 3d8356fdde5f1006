#include "boxes/CL6Root.h"

namespace ywx {

namespace {

// The item kind of a nested layout.
constexpr int32_t kWalkSubBoxKind = -2;

// The lines of a band row: the header band's for its two codes, the footer band's for its.
int32_t BandRowCells(const CL6Root& layout, int32_t row)
{
    if (row == ywxl6::kBandHeaderFirst || row == ywxl6::kBandHeaderSecond) {
        return layout.HeaderRows();
    }
    return layout.FooterRows();
}

}  // namespace

ywxl6::ILSItem* CL6Root::NextGridItem(int32_t& row, int32_t& cell, int32_t& item)
{
    while (row < m_bodyRows) {
        const int32_t cells = row < 0 ? BandRowCells(*this, row) : m_bodyColumns;
        while (cell < cells) {
            // A band row's cells lie down its band's lines.
            auto* holder = static_cast<CL6Cell*>(row < 0 ? CellAt(cell, row) : CellAt(row, cell));
            if (holder != nullptr && item < holder->ItemCount()) {
                XPtr<ywxl6::ILSItem> found;
                const int32_t index = item++;
                if (holder->GetItem(index, &found) && found) {
                    // The cell holds the item.
                    return found.Get();
                }
                continue;
            }
            ++cell;
            item = 0;
        }
        ++row;
        cell = 0;
        item = 0;
    }
    return nullptr;
}

ywxl6::ILSItem* CL6Root::NextLayoutItem(SItemWalk& walk)
{
    if (walk.nested != nullptr) {
        if (ywxl6::ILSItem* inner =
                walk.nested->NextGridItem(walk.nestedRow, walk.nestedCell, walk.nestedItem)) {
            return inner;
        }
        walk.nested = nullptr;
    }
    ywxl6::ILSItem* found = NextGridItem(walk.row, walk.cell, walk.item);
    if (found != nullptr && found->GetItemKind() == kWalkSubBoxKind) {
        // Only one level: a nested layout holds no layout of its own.
        auto* nested = dynamic_cast<CL6Root*>(found);
        if (nested != nullptr && nested != this && nested->IsTopLayout() == false) {
            walk.nested = nested;
            walk.nestedRow = ywxl6::kBandHeaderFirst;
            walk.nestedCell = 0;
            walk.nestedItem = 0;
        }
    }
    return found;
}

}  // namespace ywx
