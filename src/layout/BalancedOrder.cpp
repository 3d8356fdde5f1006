#include "layout/BalancedOrder.h"

#include <algorithm>

#include "boxes/CQVGroupBox.h"
#include "core/CDataUnknown.h"
#include "core/CProject.h"
#include "core/TypeCodes.h"
#include "core/XCommand.h"
#include "core/XIterator.h"
#include "model/ChartHelpers.h"
#include "model/XChPosition.h"

namespace ywx {

StOptimizeLayoutCompare::StOptimizeLayoutCompare(const CQVGroupBox& box)
{
    std::vector<CQVGroupBox*> sorted = box.GetChildren();
    // Stable, so that children with equal counts keep their order and a saved chart comes out
    // the same from run to run.
    std::stable_sort(sorted.begin(), sorted.end(), [](const CQVGroupBox* a, const CQVGroupBox* b) {
        return a->GetChildren().size() < b->GetChildren().size();
    });
    const std::vector<size_t> places = BalancedPlaces(sorted.size());
    m_ranks.reserve(sorted.size());
    for (size_t j = 0; j < places.size(); ++j) {
        XChPosition* position = sorted[places[j]]->GetPosition();
        if (position != nullptr) {
            m_ranks[static_cast<XObj*>(position)] = static_cast<int32_t>(j);
        }
    }
}

std::vector<size_t> StOptimizeLayoutCompare::BalancedPlaces(size_t n)
{
    std::vector<size_t> result(n);
    if (n == 0) {
        return result;
    }
    size_t front = 0;
    size_t back = n - 1;
    size_t low = 0;
    size_t high = n - 1;
    size_t remaining = n;
    // Four steps a round: low to the front, high to the front, low to the back, high to the
    // back; every step takes one element, so the counts stay in range.
    for (int step = 0; remaining > 0; step = (step + 1) % 4, --remaining) {
        switch (step) {
            case 0:
                result[front++] = low++;
                break;
            case 1:
                result[front++] = high--;
                break;
            case 2:
                result[back--] = low++;
                break;
            default:
                result[back--] = high--;
                break;
        }
    }
    return result;
}

int32_t StOptimizeLayoutCompare::GetComparedType()
{
    return kTypePosition;
}

int32_t StOptimizeLayoutCompare::GetRank(XObj* position) const
{
    auto found = position != nullptr ? m_ranks.find(position) : m_ranks.end();
    return found == m_ranks.end() ? 0 : found->second;
}

int32_t StOptimizeLayoutCompare::Compare(XObj* first, XObj* second)
{
    const int32_t a = GetRank(first);
    const int32_t b = GetRank(second);
    return a < b ? -1 : (a > b ? 1 : 0);
}

void SortChildrenBalanced(CQVGroupBox& box)
{
    XChPosition* position = box.GetPosition();
    CDataUnknown* data = position != nullptr ? position->AsDataObject() : nullptr;
    CProject* project = data != nullptr ? GetOwningProject(data) : nullptr;
    if (project == nullptr) {
        return;
    }
    XPtr<StOptimizeLayoutCompare> compare(new StOptimizeLayoutCompare(box));
    // The children as the position reports them; the position itself when it reports none.
    XPtr<XIterator> children;
    position->GetChildren(children);
    XObj* target = children ? static_cast<XObj*>(children.Get()) : static_cast<XObj*>(position);
    project->ExecuteCommand(XCommand::InitKind10Sort(compare.Get(), target));
}

}  // namespace ywx
