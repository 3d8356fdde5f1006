#pragma once

#include <QPixmap>
#include <QSize>

namespace ywx {

// A sheet of paper upright or on its side, for the orientation choice.
QPixmap OrientationPicture(bool landscape, const QSize& size);
// Four numbered sheets in the order they print: down the columns first, or across the rows.
QPixmap PageOrderPicture(bool overThenDown, const QSize& size);

}  // namespace ywx
