/*
 * Converts rectangles from dialog units to pixels by scaling them with the average character width
 * and height of a font.
 */
#include "ui/dialogs/DialogUnits.h"

#include <QFont>
#include <QFontMetrics>
#include <QWidget>
#include <algorithm>
#include <cstdint>

namespace ywx {

namespace {

// value * numerator / denominator rounded half away from zero, without overflow.
int MulDivRound(int value, int numerator, int denominator)
{
    const int64_t product = static_cast<int64_t>(value) * numerator;
    const int64_t half = denominator / 2;
    // Division truncates toward zero, so half is added with the sign of the product: 42 / 4 gives
    // 44 / 4 = 11, and -42 gives -11.
    const int64_t rounded =
        product >= 0 ? (product + half) / denominator : (product - half) / denominator;
    return static_cast<int>(rounded);
}

}  // namespace

CDialogUnitBase GetDialogUnitBase(const QFont& font)
{
    const QFontMetrics metrics(font);
    // At least one pixel each way, so a font without usable metrics can't collapse every rectangle
    // to nothing.
    return {std::max(1, metrics.averageCharWidth()), std::max(1, metrics.height())};
}

CDialogUnitBase GetDialogUnitBase(const QWidget& window)
{
    return GetDialogUnitBase(window.font());
}

QRect MapDialogRect(const CDialogUnitBase& base, const QRect& units)
{
    const int left = MulDivRound(units.left(), base.across, 4);
    const int top = MulDivRound(units.top(), base.down, 8);
    // The far edge is scaled, not the width, so adjoining rectangles still meet. With across 6,
    // left 3 and width 3 give edges 5 and 9, and a neighbour starting at 6 also begins at 9.
    const int right = MulDivRound(units.left() + units.width(), base.across, 4);
    const int bottom = MulDivRound(units.top() + units.height(), base.down, 8);
    return QRect(left, top, right - left, bottom - top);
}

QRect MapDialogRect(const QWidget& window, const QRect& units)
{
    return MapDialogRect(GetDialogUnitBase(window), units);
}

}  // namespace ywx
