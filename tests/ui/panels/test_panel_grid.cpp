/*
 * Checks the colours of a CQVPanelGridWnd in two ways: by sampling pixels from grabbed images of
 * the cells and header, and by asking OnQueryCellBackground directly. SPanelGridRig builds the
 * grid both tests use. Cell text is left empty so that no letters fall on the sampled points.
 */
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QImage>

#include "PaletteHostFakes.h"
#include "ui/panels/CQVPanelGridWnd.h"

using ywx::CQVGridWnd;
using ywx::CQVPanelGridWnd;

namespace {

// A panel grid of three rows and two columns under a header row, shown.
struct SPanelGridRig {
    SPanelGridRig()
    {
        qvtest::EnsureHostTestApp();
        grid = std::make_unique<CQVPanelGridWnd>();
        grid->SetColumnHeaderText(0, QStringLiteral("H0"));
        grid->SetColumnHeaderText(1, QStringLiteral("H1"));
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 2; ++column) {
                // The grid's own calls take column before row, while model indexes, as in Select,
                // take row before column.
                grid->SetCellText(column, row, QString());
            }
        }
        grid->SetColumnWidths(0, 1, 80);
        grid->resize(300, 200);
        grid->show();
    }
    QColor Query(int column, int row, uint32_t paintFlags = 0,
                 int32_t rowType = CQVGridWnd::kTypeData) const
    {
        // Fills in just the fields the query needs, so print flags and header rows can be tried
        // without painting.
        ywx::SGridCellPaint paint;
        paint.column = column;
        paint.row = row;
        paint.rowType = rowType;
        paint.paintFlags = paintFlags;
        return grid->OnQueryCellBackground(paint);
    }
    void Select(int column, int row) const
    {
        // ClearAndSelect drops the earlier selection, leaving this one cell selected.
        grid->selectionModel()->select(grid->model()->index(row, column),
                                       QItemSelectionModel::ClearAndSelect);
    }
    std::unique_ptr<CQVPanelGridWnd> grid;
};

QColor PixelAt(const QImage& image, QPoint point)
{
    return QColor(image.pixel(point)).toRgb();
}

}  // namespace

TEST(PanelGridTest, PaintsStripedRowsSelectionHeadersAndGridLines)
{
    SPanelGridRig rig;
    rig.Select(1, 1);
    // The points below are widget coordinates used as image pixels, which match at a device pixel
    // ratio of 1.
    const QImage cells = rig.grid->viewport()->grab().toImage();
    auto centre = [&](int column, int row) {
        const QRect rect = rig.grid->visualRect(rig.grid->model()->index(row, column));
        // A quarter of the width to the right of the middle: 20 pixels in a column 80 wide, well
        // away from the grid lines.
        return rect.center() + QPoint(rect.width() / 4, 0);
    };
    EXPECT_EQ(PixelAt(cells, centre(1, 0)), QColor(255, 255, 255));
    // Row 1 has the darker stripe, rows 0 and 2 are white. The selection colours cell (1, 1)
    // alone; its neighbour here keeps the stripe.
    EXPECT_EQ(PixelAt(cells, centre(0, 1)), QColor(250, 250, 250));
    EXPECT_EQ(PixelAt(cells, centre(1, 1)), QColor(248, 241, 200));
    EXPECT_EQ(PixelAt(cells, centre(1, 2)), QColor(255, 255, 255));
    const QRect lower = rig.grid->visualRect(rig.grid->model()->index(2, 1));
    // The grid line runs along the right edge of the cell, so the last pixel of its rectangle has
    // the line's colour.
    EXPECT_EQ(PixelAt(cells, QPoint(lower.right(), lower.center().y())), QColor(192, 202, 207));

    const QImage header = rig.grid->horizontalHeader()->grab().toImage();
    const int sectionMiddle = rig.grid->horizontalHeader()->sectionViewportPosition(1) + 60;
    EXPECT_EQ(PixelAt(header, QPoint(sectionMiddle, header.height() / 2)), QColor(219, 230, 236));
}

TEST(PanelGridTest, ColoursOfMinusOneFallBackToTheViewsOwn)
{
    SPanelGridRig rig;
    rig.Select(0, 2);
    EXPECT_EQ(rig.grid->GetGridLinesColor(), CQVPanelGridWnd::kPanelGridLinesColor);
    EXPECT_EQ(rig.Query(0, 2), QColor(248, 241, 200));
    // kDefaultColor removes the panel's own colour, and the query then answers from the widget's
    // palette: Highlight for selection, Button for headers, Mid for lines.
    rig.grid->SetSelectedCellBackground(CQVGridWnd::kDefaultColor);
    EXPECT_EQ(rig.Query(0, 2), rig.grid->palette().color(QPalette::Highlight));
    rig.grid->SetHeaderBackground(CQVGridWnd::kDefaultColor);
    EXPECT_EQ(rig.Query(0, 0, 0, CQVGridWnd::kTypeHeader),
              rig.grid->palette().color(QPalette::Button));
    rig.grid->SetGridLinesColor(CQVGridWnd::kDefaultColor);
    EXPECT_EQ(rig.grid->GridLinesColor(), rig.grid->palette().color(QPalette::Mid));

    // On paper a selected row keeps its stripe.
    EXPECT_EQ(rig.Query(0, 2, CQVGridWnd::kPaintPrinter), QColor(255, 255, 255));
    // Row 1 is not selected; it shows that the preview keeps the darker stripe too.
    EXPECT_EQ(rig.Query(0, 1, CQVGridWnd::kPaintPrintPreview), QColor(250, 250, 250));
}
