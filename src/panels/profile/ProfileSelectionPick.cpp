/*
 * Chooses the one box of a multiple selection that a profile is shown for.
 * PickSelectedProfileElement gathers the selected boxes from the active view, and
 * PickTopmostSelected reduces them to one, taking the result of CountBranchMembers as the level.
 */
#include "panels/profile/ProfileSelectionPick.h"

#include <stdexcept>

#include "core/XChartApp.h"
#include "model/PositionLevel.h"
#include "model/XChPosition.h"
#include "panels/common/ModelAccess.h"
#include "scene/CQVSelection.h"
#include "view/CQVView.h"

namespace ywx {

XPtr<XChPosition> PickTopmostSelected(const std::vector<XObj*>& positions)
{
    XPtr<XChPosition> kept;
    int32_t keptLevel = 0;
    for (XObj* object : positions) {
        XPtr<XChPosition> position = XPtr<XChPosition>::Cast(object);
        if (!IsKindCode2To4(position.Get())) {
            continue;
        }
        const int32_t level = CountBranchMembers(position.Get());
        // Levels 3, 2, 2 keep the second box; the third replaces it only if the second is kind 3
        // and the third is not.
        if (!kept || level < keptLevel ||
            (level == keptLevel && IsKindCode3(kept.Get()) && !IsKindCode3(position.Get()))) {
            kept = position;
            keptLevel = level;
        }
    }
    return kept;
}

XPtr<XChPosition> PickSelectedProfileElement(XChartApp* app)
{
    if (!app) {
        throw std::invalid_argument("pApp is null");
    }
    CQVView* view = app->GetActiveChartView();
    CQVSelection* selection = view ? view->GetSelection() : nullptr;
    if (!selection) {
        return {};
    }
    std::vector<XObj*> positions;
    selection->GetSelectedPositions(positions, false);
    return PickTopmostSelected(positions);
}

}  // namespace ywx
