#pragma once

#include <QPointF>
#include <QRect>
#include <QSize>
#include <QSizeF>

#include "core/XPtr.h"
#include "styles/CQvImageStyle.h"
#include "styles/CShadowStyle.h"
#include "styles/IPUPicture.h"

class QPainter;

namespace ywx {

struct ProfileRow;

// The value cell of a picture line: the element's picture placed by the line's image style,
// with its shadow. Sizes are in pixels, computed once when the picture is set.
class CQVImageGridCell {
public:
    // The size of a cell without a picture.
    static constexpr double kEmptyCellExtent = 30.0;

    CQVImageGridCell();
    CQVImageGridCell(const CQVImageGridCell&) = default;
    CQVImageGridCell& operator=(const CQVImageGridCell&) = default;

    // Loads the picture of the row's field for the row's element; leaves the cell empty when
    // either is missing or the value holds no picture with an image.
    void SetPicture(const ProfileRow& row);
    // cellSize, each extent rounded.
    QSize Measure() const;
    void Paint(QPainter& painter, const QRect& cell) const;

    bool HasPicture() const { return m_picture.Get() != nullptr; }
    QSizeF CellSize() const { return m_cellSize; }
    QSizeF DrawSize() const { return m_drawSize; }
    QPointF DrawOffset() const { return m_drawOffset; }
    // The rectangle Paint draws the picture into.
    QRect PictureRect(const QRect& cell) const;

private:
    XPtr<ywxpu::IPUPicture> m_picture;
    CShadowStyle m_shadowStyle{0};
    CQvImageStyle m_imageStyle{0};
    QSizeF m_cellSize{kEmptyCellExtent, kEmptyCellExtent};
    QSizeF m_drawSize;
    QPointF m_drawOffset;
};

}  // namespace ywx
