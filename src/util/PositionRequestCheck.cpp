/*
 * Decides whether a position search may start, and on the way clears the start objects in the
 * modes that run without them.
 */
#include "util/PositionRequestCheck.h"

#include "expressions/PosSearchRequest.h"

namespace ywx {

bool IsPositionRequestReady(PosSearchRequest& request)
{
    // Without a first list nothing could receive the positions.
    if (!request.scope || request.results == nullptr) {
        return false;
    }
    switch (request.mode) {
        case PosSearchRequest::kCandidates:
            if (!request.start) {
                return false;
            }
            break;
        case PosSearchRequest::kPersons:
            if (request.secondList == nullptr) {
                return false;
            }
            break;
        case PosSearchRequest::kChartThenPersons:
            if (request.secondList == nullptr) {
                return false;
            }
            request.start = nullptr;
            break;
        case PosSearchRequest::kWholeChart:
            request.start = nullptr;
            break;
        default:
            break;
    }
    // Filled lists are refused so that old positions cannot mix with new ones. This test follows
    // the switch, so a request refused here may already have lost its start objects.
    return request.results->empty() &&
           (request.secondList == nullptr || request.secondList->empty());
}

}  // namespace ywx
