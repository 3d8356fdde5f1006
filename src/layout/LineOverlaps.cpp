#include "scene/CQVChart.h"

namespace ywx {

// Marks come with the overlap check; until then the chart has none.
void CQVChart::RebuildLineOverlaps()
{
    m_lineOverlaps.clear();
}

void CQVChart::CollectAuxLineCrossings() {}

}  // namespace ywx
