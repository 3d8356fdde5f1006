#include "scene/CQVChart.h"

namespace ywx {

// The layers are tested as the chart's hit test comes; until then nothing is found.
bool CQVChart::HitTest(const CDPoint& /*point*/, CHitTestInfo* /*info*/,
                       CHitTestContext* /*context*/, const int* /*request*/)
{
    return false;
}

bool CQVChart::HitTestHandles(CQVElement* /*element*/, const CDPoint& /*point*/,
                              CHitTestInfo* /*info*/, bool /*anyPart*/,
                              CHitTestContext* /*context*/)
{
    return false;
}

bool CQVChart::HitTestRect(const CDRect& /*rect*/, CHitTestGroupInfo* /*group*/,
                           CHitTestContext* /*context*/, const int* /*request*/)
{
    return false;
}

}  // namespace ywx
