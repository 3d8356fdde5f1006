#pragma once

#include <QString>

#include "core/XPtr.h"

namespace ywx {

class CCommentControlNew;
class XChDrawing;

// The Comment cell of a row: the comment's formatted text, which the grid draws and measures,
// beside the plain text that the grid's cell holds for copying and sorting.
class CExtGridCellRichEdit {
public:
    CExtGridCellRichEdit() = default;
    CExtGridCellRichEdit(const CExtGridCellRichEdit&) = default;
    CExtGridCellRichEdit& operator=(const CExtGridCellRichEdit&) = default;

    // Keeps the row, grid and comment, reads the formatted text and puts the plain text in the
    // grid's cell at (3, row).
    void Init(int row, CCommentControlNew* grid, XChDrawing* drawing);
    // The ordinal, case-sensitive order of the two comments' plain texts, read afresh; -1 when
    // there is no other cell.
    int Compare(const CExtGridCellRichEdit* other) const;

    XChDrawing* GetDrawing() const { return m_drawing.Get(); }
    CCommentControlNew* GetGrid() const { return m_grid; }
    const QString& GetRichText() const { return m_richText; }
    int GetRow() const { return m_row; }

private:
    XPtr<XChDrawing> m_drawing;
    CCommentControlNew* m_grid = nullptr;
    QString m_richText;
    int m_row = -1;
};

}  // namespace ywx
