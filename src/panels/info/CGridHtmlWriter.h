#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

#include "panels/info/IGridTextStyleHolder.h"

namespace ywx {
class CQVGridWnd;
}

namespace Report {

// Turns a rectangle of grid cells into one HTML document in the clipboard's "HTML Format"
// layout (a header of byte offsets, then the HTML), with a CSS class per distinct cell text
// style, and on request a plain-text copy of the same cells (tabs between columns, CR LF between
// rows). Row 1 of the grid holds the column headers and is written from the header texts.
class CGridHtmlWriter {
public:
    // The inclusive range of inner grid indexes to write.
    struct SCellRange {
        int32_t topRow = 0;
        int32_t leftColumn = 0;
        int32_t bottomRow = 0;
        int32_t rightColumn = 0;
    };

    // Both are required; the range starts as every data row and column (from 1).
    CGridHtmlWriter(const ywx::CQVGridWnd* grid, IGridTextStyleHolder* holder);

    // The range becomes the grid's selection rectangle, or the whole grid when a single cell
    // is selected; false, the range unchanged, without grid, holder or selection.
    bool TakeSelection();
    // The caller may narrow the range between TakeSelection and BuildHtml.
    SCellRange& Range() { return m_range; }

    // The document of the range, each bound clamped into the grid first; with header, the
    // offsets header first (and cells are marked as text for spreadsheets). With plainText the
    // plain text holds the cells' text afterwards.
    void BuildHtml(QByteArray& out, bool withHeader, bool withPlainText);
    const QString& GetPlainText() const { return m_plainText; }

private:
    void WriteTable(bool forceText, bool withPlainText);

    const ywx::CQVGridWnd* m_grid;
    IGridTextStyleHolder* m_holder;
    QString m_plainText;
    QByteArray m_table;
    QByteArray m_classRules;
    SCellRange m_range;
};

}  // namespace Report
