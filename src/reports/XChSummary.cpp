/*
 * Answers a style query with no fields and false.
 */
#include "reports/XChSummary.h"

#include "styles/CSummaryStyle.h"

namespace ywx {

bool XChSummary::GetSummaryStyle(CSummaryStyle& style)
{
    style.mask = 0;
    return false;
}

}  // namespace ywx
