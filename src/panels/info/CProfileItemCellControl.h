#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRect>
#include <QSize>

namespace ywx {

struct ProfileRow;

namespace ProfilePanel {

class CProfileCtl;

// The value cell of a text line: the value's text between an optional leading and trailing
// picture. The pictures and their sizes in pixels are fetched once, when the row is bound.
class CProfileItemCellControl {
public:
    CProfileItemCellControl() = default;
    CProfileItemCellControl(const CProfileItemCellControl&) = default;
    CProfileItemCellControl& operator=(const CProfileItemCellControl&) = default;

    // Binds the cell to its grid and row and loads the row's pictures.
    void SetRow(CProfileCtl* grid, const ProfileRow* row);
    // The size the cell wants in the font: the text, as high as the taller picture, wrapped
    // at wrapWidth (the room left by the pictures) when the value's style wraps, plus 2 pixels
    // of width. wrapWidth -1: the text's own width.
    QSize Measure(const QFont& font, int wrapWidth) const;
    void Paint(QPainter& painter, const QRect& cell, const QFont& font, QColor text) const;

    const QImage& LeadingPicture() const { return m_leadingPicture; }
    const QImage& TrailingPicture() const { return m_trailingPicture; }
    QSize LeadingSize() const { return m_leadingSize; }
    QSize TrailingSize() const { return m_trailingSize; }
    CProfileCtl* Grid() const { return m_grid; }
    const ProfileRow* Row() const { return m_row; }

private:
    CProfileCtl* m_grid = nullptr;
    const ProfileRow* m_row = nullptr;
    QImage m_leadingPicture;
    QImage m_trailingPicture;
    QSize m_leadingSize;
    QSize m_trailingSize;
    bool m_leadingFromField = false;
    bool m_trailingFromField = false;
};

}  // namespace ProfilePanel
}  // namespace ywx
