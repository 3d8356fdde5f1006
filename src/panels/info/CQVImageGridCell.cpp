/*
 * Places and draws the picture of one grid cell. SetPicture does the measuring once and stores
 * pixel sizes, and Measure, PictureRect and Paint then only read them. SetPicture therefore has to
 * run again when the row's picture or styles change.
 */
#include "panels/info/CQVImageGridCell.h"

#include <QPainter>
#include <algorithm>

#include "boxes/content/PictureItemPainter.h"
#include "definitions/XChFieldDef.h"
#include "entities/XChField.h"
#include "panels/common/ModelAccess.h"
#include "panels/info/ProfileRow.h"
#include "styles/IPUPicture.h"
#include "util/CSysInfo.h"
#include "util/IQvImage.h"

namespace ywx {

namespace {

// Bits 1-2 of the image style's alignment byte.
constexpr int kAlignShift = 1;
constexpr int kAlignBits = 0x3;
constexpr int kAlignLeft = 0;
constexpr int kAlignRight = 2;

int RoundExtent(double value)
{
    // Adding a half before the cast rounds an extent: 30.4 gives 30 and 30.5 gives 31.
    return static_cast<int>(value + 0.5);
}

}  // namespace

CQVImageGridCell::CQVImageGridCell() = default;

void CQVImageGridCell::SetPicture(const ProfileRow& row)
{
    // Everything is reset first, so that each early return leaves an empty cell and nothing of the
    // previous row.
    m_picture.ResetObjectPtr();
    m_cellSize = QSizeF(kEmptyCellExtent, kEmptyCellExtent);
    m_drawSize = QSizeF();
    m_drawOffset = QPointF();
    if (!row.fieldDef || !row.element) {
        return;
    }
    const XPtr<XChField> value = ElementFieldOf(row.element.Get(), row.fieldDef->GetId());
    XPtr<ywxpu::IPUPicture> picture;
    if (!value || !GetLinkedPicture(value.Get(), picture) || !picture) {
        return;
    }
    IQvImage* image = picture->GetImage();
    if (!image) {
        return;
    }
    m_picture = picture;
    m_imageStyle = row.imageStyle;
    m_shadowStyle = row.shadowStyle;
    CDPoint total;
    CDPoint drawn;
    CDPoint offset;
    MeasurePictureItem(picture.Get(), m_imageStyle, &m_shadowStyle, total, drawn, offset);
    const CSysInfo& screen = GetSysInfo();
    const double dpiX = screen.pixelsPerInchX;
    const double dpiY = screen.pixelsPerInchY;
    // Scaling by pixels per inch turns an extent of 0.5 at 96 pixels per inch into 48 pixels.
    m_cellSize = QSizeF(total.x * dpiX, total.y * dpiY);
    m_drawSize = QSizeF(drawn.x * dpiX, drawn.y * dpiY);
    m_drawOffset = QPointF(offset.x * dpiX, offset.y * dpiY);
}

QSize CQVImageGridCell::Measure() const
{
    return {RoundExtent(m_cellSize.width()), RoundExtent(m_cellSize.height())};
}

QRect CQVImageGridCell::PictureRect(const QRect& cell) const
{
    const double roomX = cell.width() - m_cellSize.width();
    double slackX = roomX / 2;
    // An align byte of 4 is shifted to 2 and means right; 1 and 3 match neither case and stay
    // centred.
    const int align = (m_imageStyle.align >> kAlignShift) & kAlignBits;
    if (align == kAlignLeft) {
        slackX = 0;
    } else if (align == kAlignRight) {
        slackX = roomX;
    }
    const double slackY = (cell.height() - m_cellSize.height()) / 2;
    // A picture wider than the cell starts at its left edge: a 20 pixel cell and a 30 pixel
    // picture give a slack of -5, taken as 0.
    const double left = cell.left() + std::max(slackX, 0.0) + m_drawOffset.x();
    const double top = cell.top() + std::max(slackY, 0.0) + m_drawOffset.y();
    const QRect picture(static_cast<int>(left), static_cast<int>(top),
                        RoundExtent(m_drawSize.width()), RoundExtent(m_drawSize.height()));
    return picture.adjusted(1, 1, -1, -1);
}

void CQVImageGridCell::Paint(QPainter& painter, const QRect& cell) const
{
    if (!m_picture || !m_picture->GetImage()) {
        return;
    }
    DrawPictureItemOnDC(painter, PictureRect(cell), m_picture.Get(), m_imageStyle, &m_shadowStyle);
}

}  // namespace ywx
