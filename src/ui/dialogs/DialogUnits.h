#pragma once

#include <QRect>

class QFont;
class QWidget;

namespace ywx {

// Dialog units as dialog templates measure them: a quarter of the dialog font's average
// character width across and an eighth of its height down.
struct CDialogUnitBase {
    int across = 0;
    int down = 0;
};

CDialogUnitBase GetDialogUnitBase(const QFont& font);
// The base of a window's own font.
CDialogUnitBase GetDialogUnitBase(const QWidget& window);

// A rectangle in dialog units converted to pixels, each edge rounded to the nearest pixel.
QRect MapDialogRect(const CDialogUnitBase& base, const QRect& units);
QRect MapDialogRect(const QWidget& window, const QRect& units);

}  // namespace ywx
