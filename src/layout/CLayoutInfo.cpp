/*
 * Collects the box sizes of one layout pass: the widest and tallest automatic boxes per level,
 * plus one size shared by boxes that use the uniform chart size. ResetLevels has to run first,
 * since until then the arrays are empty and level values are dropped as out of range. The
 * accumulate methods then take in measured boxes, and the size getters answer -1.0 where nothing
 * was recorded. A level's width also covers the deeper levels, while its height and flag stand for
 * that level alone.
 */
#include "layout/CLayoutInfo.h"

#include <algorithm>

#include "boxes/CQVBox.h"

namespace ywx {

namespace {

constexpr double kUnset = -1.0;
constexpr double kWidthTolerance = 1e-6;

}  // namespace

void CLayoutInfo::ResetLevels(int32_t levelCount)
{
    if (m_levelCount > 0) {
        m_levelWidthTree.clear();
        m_levelHeights.clear();
        m_levelFlags.clear();
    }
    m_levelCount = levelCount;
    // The extra entry leaves room for a shifted box on the deepest level: 3 levels give 4 entries,
    // and a shifted level 3 box lands at index 3. A negative count gives empty arrays.
    const size_t entries = levelCount >= 0 ? static_cast<size_t>(levelCount) + 1 : 0;
    m_levelWidthTree.assign(entries, kUnset);
    m_levelHeights.assign(entries, kUnset);
    m_levelFlags.assign(entries, false);
    m_uniformSize = CDSize(kUnset, kUnset);
}

// The tree keeps, for reversed index j = n - 1 - i, the maximum over a run of reversed indexes
// ending at j (a Fenwick tree over maxima). Level widths only grow, which such a tree allows.
void CLayoutInfo::RaiseLevelWidth(int index, double width)
{
    const int n = static_cast<int>(m_levelWidthTree.size());
    if (index < 0 || index >= n) {
        return;
    }
    // j counts from 1, and j & -j is its lowest set bit. With 4 entries, index 2 raises j = 2 and
    // then j = 4, the runs that contain it.
    for (int j = n - index; j <= n; j += j & -j) {
        double& slot = m_levelWidthTree[static_cast<size_t>(j - 1)];
        slot = std::max(slot, width);
    }
}

double CLayoutInfo::GetLevelWidth(int index) const
{
    const int n = static_cast<int>(m_levelWidthTree.size());
    if (index < 0 || index >= n) {
        return kUnset;
    }
    // The maximum over levels index..n-1: reversed indexes 0..n-1-index.
    double result = kUnset;
    // With 4 entries and only index 2 raised, to 50, index 1 reads j = 3 (-1) and j = 2 (50) and
    // gives 50; index 3 reads just j = 1 and stays at -1.
    for (int j = n - index; j > 0; j -= j & -j) {
        result = std::max(result, m_levelWidthTree[static_cast<size_t>(j - 1)]);
    }
    return result;
}

std::vector<double> CLayoutInfo::GetLevelWidths() const
{
    std::vector<double> widths(m_levelWidthTree.size(), kUnset);
    for (size_t i = 0; i < widths.size(); ++i) {
        widths[i] = GetLevelWidth(static_cast<int>(i));
    }
    return widths;
}

double CLayoutInfo::GetLevelHeight(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_levelHeights.size()) {
        return kUnset;
    }
    return m_levelHeights[static_cast<size_t>(index)];
}

bool CLayoutInfo::GetLevelFlag(int index) const
{
    return index >= 0 && static_cast<size_t>(index) < m_levelFlags.size() &&
           m_levelFlags[static_cast<size_t>(index)];
}

void CLayoutInfo::RaiseUniformHeight(double height)
{
    m_uniformSize.cy = std::max(m_uniformSize.cy, height);
}

void CLayoutInfo::RaiseLevelHeight(int index, double height)
{
    if (index < 0 || static_cast<size_t>(index) >= m_levelHeights.size()) {
        return;
    }
    double& stored = m_levelHeights[static_cast<size_t>(index)];
    stored = std::max(stored, height);
}

void CLayoutInfo::AccumulateBoxSize(CQVBox* box)
{
    if (!box) {
        return;
    }
    const CDSize size = nsLayout::GetContourSize(*box);
    // A box wider than the chart's limit on uniform boxes is cut to it.
    if (box->UsesUniformChartSize() && box->HasChartWidthLimit()) {
        const double limit = box->GetChartWidthLimit();
        if (limit + kWidthTolerance < size.cx) {
            box->SetSize(CDSize(limit, size.cy));
        }
    }
    // size still holds the uncut width here; AccumulateSize applies the limit again to its own
    // copy.
    AccumulateSize(*box, size);
}

void CLayoutInfo::AccumulateSize(const CQVBox& box, const CDSize& size)
{
    double w = size.cx;
    const double h = size.cy;
    int level = box.GetLevel();
    if (box.IsLevelShifted()) {
        ++level;
    }
    const int index = level - 1;
    // Levels count from 1, so level 0 or less has no entry; testing that first keeps a negative
    // index out of the cast.
    const bool inRange = level > 0 && static_cast<size_t>(index) < m_levelHeights.size();
    if (box.UsesUniformChartSize()) {
        if (box.HasChartWidthLimit()) {
            const double limit = box.GetChartWidthLimit();
            if (limit + kWidthTolerance < w) {
                w = limit;
            }
        }
        m_uniformSize.cx = std::max(m_uniformSize.cx, w);
        m_uniformSize.cy = std::max(m_uniformSize.cy, h);
    } else if (inRange) {
        if (box.IsAutoWidth()) {
            RaiseLevelWidth(index, w);
        }
        if (box.IsAutoHeight() && !box.IsMultiRecord()) {
            double& stored = m_levelHeights[static_cast<size_t>(index)];
            stored = std::max(stored, h);
        }
    }
    // Uniform boxes reach this too, although they leave the level's width and height alone.
    if (inRange && box.NeedsRoomBelow(false)) {
        m_levelFlags[static_cast<size_t>(index)] = true;
    }
}

}  // namespace ywx
