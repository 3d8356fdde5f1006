/*
 * Reads a layout cell's two spans through a style record limited to one field, and climbs parent
 * links to find the top node, its box layout or an item's direct parent cell.
 */
#include "styles/LayoutCellKeys.h"

#include "styles/CL6CellStyle.h"
#include "styles/IL6BoxLayout.h"
#include "styles/ILSCell.h"
#include "styles/ILSItem.h"

namespace ywxl6 {

namespace {

// Layouts nest one level; a longer parent chain is a broken structure, never walked for long.
constexpr int kMaxParentDepth = 16;

int32_t ReadSpan(ILSCell* cell, uint32_t fieldBit)
{
    if (!cell) {
        return 0;
    }
    ywx::CL6CellStyle style(fieldBit);
    // The getter can succeed and still clear the bit, so both are checked; 0 means no span could
    // be read.
    if (!cell->GetStyle(style) || (style.mask & fieldBit) == 0) {
        return 0;
    }
    return fieldBit == ywx::CL6CellStyle::kMaskFirstExtent ? style.firstExtent : style.secondExtent;
}

}  // namespace

int32_t GetCellSpanKind2(ILSCell* cell)
{
    return ReadSpan(cell, ywx::CL6CellStyle::kMaskFirstExtent);
}

int32_t GetCellSpanKind1(ILSCell* cell)
{
    return ReadSpan(cell, ywx::CL6CellStyle::kMaskSecondExtent);
}

ILSInfo* GetTopLayoutNode(ILSInfo* node)
{
    // Examines the node and at most 15 parents, so a cyclic chain ends in null instead of looping
    // forever.
    for (int depth = 0; node && depth < kMaxParentDepth; ++depth) {
        ILSInfo* parent = node->GetParent();
        if (!parent) {
            return node;
        }
        node = parent;
    }
    return nullptr;
}

ILSBoxLayout* GetOwningBoxLayout(ILSInfo* node)
{
    ILSInfo* top = GetTopLayoutNode(node);
    return top ? top->AsBoxLayout() : nullptr;
}

bool ILSItem::GetParentCell(ywx::XPtr<ILSCell>* out)
{
    auto* cell = dynamic_cast<ILSCell*>(GetParent());
    if (out) {
        *out = ywx::XPtr<ILSCell>(cell);
    }
    return cell != nullptr;
}

}  // namespace ywxl6
