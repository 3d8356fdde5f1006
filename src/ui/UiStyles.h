#pragma once

#include <QPalette>
#include <QString>

namespace ywx {

// The six colour schemes of the program, keyed by the stored style number: 0 silver, 1 blue,
// 2 black (the newer look), 3 silver, 4 blue, 5 black (the older look). Any other number is 0.
int NormalizeUiStyle(int style);
QPalette PaletteForUiStyle(int style);
// The scheme's name as the Options sheet lists it; empty for a number outside 0 to 5.
QString UiStyleName(int style);

// Installs the scheme in the running widget application; without force nothing happens when it
// is the one installed. False when no widget application runs.
bool ApplyUiStyle(int style, bool force);
// The scheme installed last; -1 before the first.
int GetAppliedUiStyle();

}  // namespace ywx
