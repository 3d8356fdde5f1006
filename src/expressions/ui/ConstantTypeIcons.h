#pragma once

#include <QIcon>
#include <QList>

namespace ywx {

// The eight 16 x 16 pictures of the constants grid's first column: 0 an unknown type, 1 a
// number, 5 a text, 6 a date, 7 a percentage; the others are spare frames.
QList<QIcon> ConstantTypeIcons();

}  // namespace ywx
