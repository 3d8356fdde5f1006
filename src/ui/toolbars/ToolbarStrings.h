#pragma once

#include <QString>

namespace nmQVUI::ToolBar {

// Ids of the texts the bars and their boxes show.
enum EToolbarString : int {
    kStrNotValidMeasurement = 12057,
    kStrNumberRange = 12058,
    kStrFitToWindow = 12066,
    kStrFitToWidth = 12067,
    kStrDisplayMode = 12163,
    kStrCustom = 12472,
};

// The text of the id; empty for an unknown id.
QString ToolbarText(int id);

}  // namespace nmQVUI::ToolBar
