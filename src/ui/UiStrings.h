#pragma once

#include <QString>

namespace ywx {

// Ids of the shell's own texts; settings and callers refer to them by number.
enum EUiString : int {
    kStrOleInitFailed = 100,
    kStrReadOnlyQuestion = 109,
    kStrOpenTitle = 110,
    kStrOptionsCaption = 114,
    kStrWrongCommandLine = 134,
    kStrPasswordEmpty = 12387,
    kStrPasswordInvalid = 12388,
    kStrUserPasswordInvalid = 12389,
    kStrStyleOffice2007Silver = 12459,
    kStrStyleOffice2007Black = 12460,
    kStrStyleOffice2007Blue = 12461,
    kStrStyleOffice2010Silver = 12467,
    kStrStyleOffice2010Black = 12468,
    kStrStyleOffice2010Blue = 12469,
};

// The text of an id, through the translation of the user's language; empty for an unknown id.
QString UiString(int id);

}  // namespace ywx
