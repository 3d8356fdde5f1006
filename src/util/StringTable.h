#pragma once

#include <QString>

namespace ywx {

// The program's texts by resource id: English texts passed through Qt's translation, so that a
// translation file can give them in the user's language. An id without a text gives an empty
// text.
QString LoadResString(int id);

}  // namespace ywx
