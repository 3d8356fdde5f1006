/*
 * Finds the line label anchored at a group box's data object through an index built on demand, and
 * keeps the largest label size noted per position id, with one map for each line end. A lookup
 * finds only sizes noted since the last clear.
 */
#include <algorithm>

#include "boxes/CQVGroupBox.h"
#include "scene/CQVChart.h"

namespace ywx {

CQVLineLabel* CQVChart::FindLineLabelForBox(const CQVGroupBox* box) const
{
    if (!box || m_lineLabels.IsEmpty()) {
        return nullptr;
    }
    const XObj* position = box->GetData();
    if (!position) {
        return nullptr;
    }
    // Comparing counts catches added or removed labels; a change that keeps the count, such as a
    // new anchor, needs m_lineLabelIndexValid reset.
    if (!m_lineLabelIndexValid || m_lineLabelIndexCount != m_lineLabels.GetCount()) {
        // One pass; the first label of each position wins, as a walk of the list would find.
        m_lineLabelIndex.clear();
        for (CQVLineLabel* label : m_lineLabels) {
            if (const XObj* object = label ? label->GetAnchorObject() : nullptr) {
                m_lineLabelIndex.emplace(object, label);
            }
        }
        m_lineLabelIndexValid = true;
        m_lineLabelIndexCount = m_lineLabels.GetCount();
    }
    const auto it = m_lineLabelIndex.find(position);
    return it == m_lineLabelIndex.end() ? nullptr : it->second;
}

bool CQVChart::LookupAuxLabelSize(bool secondEnd, int32_t positionId, CDPoint* size) const
{
    const auto& map = m_auxLabelSizes[secondEnd ? 1 : 0];
    const auto it = map.find(positionId);
    if (it == map.end()) {
        return false;
    }
    // A null size just tests for presence; on a miss the caller's value stays untouched.
    if (size) {
        *size = it->second;
    }
    return true;
}

void CQVChart::NoteAuxLabelSize(bool secondEnd, int32_t positionId, const CDPoint& size)
{
    m_hasAuxLineLabels = true;
    auto [it, added] = m_auxLabelSizes[secondEnd ? 1 : 0].emplace(positionId, size);
    // Each axis grows on its own: 30 x 10, then 20 x 15, leaves 30 x 15.
    if (!added) {
        it->second.x = std::max(it->second.x, size.x);
        it->second.y = std::max(it->second.y, size.y);
    }
}

void CQVChart::ClearAuxLabelSizes()
{
    m_auxLabelSizes[0].clear();
    m_auxLabelSizes[1].clear();
    m_hasAuxLineLabels = false;
}

}  // namespace ywx
