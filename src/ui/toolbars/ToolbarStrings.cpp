/*
 * Maps text ids to fixed English strings through a switch; an id without a case gives a null
 * QString.
 */
#include "ui/toolbars/ToolbarStrings.h"

namespace nmQVUI::ToolBar {

QString ToolbarText(int id)
{
    switch (id) {
        case kStrNotValidMeasurement:
            return QStringLiteral("This is not a valid measurement.");
        case kStrNumberRange:
            // NumberRangeText replaces the two marks from left to right, so the minimum must stay
            // first.
            return QStringLiteral("The number must be between %d and %d.");
        case kStrFitToWindow:
            return QStringLiteral("Fit to Window");
        case kStrFitToWidth:
            return QStringLiteral("Fit to Width");
        case kStrDisplayMode:
            return QStringLiteral("Display Mode");
        case kStrCustom:
            return QStringLiteral("Custom...");
        default:
            return {};
    }
}

}  // namespace nmQVUI::ToolBar
