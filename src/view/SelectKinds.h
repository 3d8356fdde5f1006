/*
 * Gives each selection rule a fixed number. The values have gaps, so code must not loop over them
 * as a continuous range, and a new rule needs a number not yet taken.
 */
#pragma once

namespace ywx {

// The rules of the Select commands (CQVView::SelectByKind).
enum ESelectKind : int {
    kSelectAll = 0,
    kSelectPeers = 1,
    kSelectFreeFloating = 7,
    kSelectAssistants = 9,
    kSelectCoManagers = 10,
    kSelectManagers = 11,
    kSelectNonManagers = 12,
    kSelectHidden = 13,
    kSelectDirectReports = 14,
    kSelectAnchored = 15,
    kSelectBranch = 17,
    kSelectConnectingLines = 18,
    kSelectHiddenConnectingLines = 19,
    kSelectLowestLevel = 20,
    kSelectLocked = 22,
    kSelectMultiRecord = 23,
    kSelectSingleRecord = 24,
    kSelectLabels = 25,
};

}  // namespace ywx
