#pragma once

namespace ywx {

// Registers the expression editor as the Search panel's criteria control: one condition row
// in standard mode, four rows with Match Case and Match Whole Word in advanced mode.
void RegisterSearchCriteriaCtrl();

}  // namespace ywx
