/*
 * Checks how box content is arranged: layouts of fake items with fixed sizes go through
 * CQVBoxLayoutInfo, and the resulting widths, heights, gaps, strips and element origins are
 * compared with sums worked out by hand. Most tests fill a CBlockForm, build an arranger from it,
 * then look elements up by the item they stand for. Later tests go through a CQVBox or a sub-box
 * arranger, and the last ones check when an earlier build, a memo of cell looks or a design
 * already read may stand in for fresh work. Those depend on state shared beyond one arranger, such
 * as the model change stamp, the open measure pass and the registered sub-box arranger maker, so
 * the order of steps in them matters.
 */
#include <gtest/gtest.h>

#include <array>

#include "BoxArrangerFakes.h"
#include "BoxContentFakes.h"
#include "BoxOutlineFakes.h"
#include "BoxTreeFakes.h"
#include "boxes/CQVBox.h"
#include "boxes/content/CQVBoxLayoutInfo.h"
#include "boxes/content/CQVLabel.h"
#include "boxes/content/CQVSubBox.h"
#include "boxes/style/CQVBoxStyle.h"
#include "core/CProject.h"
#include "core/ChangeStamp.h"
#include "core/ProjectFixture.h"
#include "layout/CLayoutInfo.h"
#include "platform/text/TestGuiApp.h"
#include "styles/CL6PosStyle.h"
#include "styles/CTextStyle.h"

namespace {

using namespace ywx;
using qvtest::CBlockArrangers;
using qvtest::CBlockForm;
using qvtest::CBlockItem;

// One point in inches. Lengths in these tests are inches, so a gap of 4 * kPt is about 0.0556.
constexpr double kPt = 1.0 / 72;

// Arranges a form for a box of no size of its own at a requested width.
void ArrangeForm(CQVBoxLayoutInfo& arranger, CBlockForm& form, double width = 0,
                 IContentBox* box = nullptr)
{
    // A width of 0 leaves the grid at the width its items need; a larger one is spread over the
    // columns.
    CDPoint size(width, 0);
    arranger.BuildArrangement(nullptr, box, &form, size);
}

// The item must already be in the arrangement, since its element is looked up first. Grid cells
// are placed from content, while strip cells are placed from origin and boxSize.
CDPoint OriginOf(const CQVBoxLayoutInfo& arranger, const CBlockItem* item, const CDPoint& origin,
                 const CDPoint& content, const CDSize& boxSize)
{
    CDPoint out;
    arranger.GetElementOrigin(out, arranger.FindElementByItem(item), origin, content, boxSize);
    return out;
}

// Paddings and half gaps are answered before any build, while gaps between cells follow from the
// row and column counts of a build.
TEST(BoxArranger, MetricsBeforeAndWithoutGaps)
{
    CQVBoxLayoutInfo empty;
    EXPECT_EQ(empty.GetVerticalAlignment(), 24);
    // -1 stands for no preset width, because 0 could be mistaken for a real one.
    EXPECT_EQ(empty.GetPresetColumnWidth(0), -1);
    EXPECT_EQ(empty.GetStripHalfGap(true), 5 * kPt);
    EXPECT_EQ(empty.GetStripHalfGap(false), 5 * kPt);
    EXPECT_EQ(empty.GetStrip0Padding(), 4 * kPt);
    EXPECT_EQ(empty.GetStrip1Padding(), 1 * kPt);
    EXPECT_EQ(empty.GetElement(0), nullptr);
    EXPECT_FALSE(empty.IsBuilt());

    CBlockArrangers blocks;
    // The form takes rows, columns and then the row counts of the upper and lower strip; Add takes
    // row, column, width and height.
    CBlockForm oneColumn(2, 1);
    oneColumn.Add(0, 0, 1, 0.2);
    CQVBoxLayoutInfo arranger;
    ArrangeForm(arranger, oneColumn);
    EXPECT_TRUE(arranger.IsBuilt());
    // Gaps lie only between neighbours: a single column has none, and two rows have one gap after
    // row 0 and none after row 1.
    EXPECT_EQ(arranger.GetTotalColumnGaps(), 0);
    EXPECT_EQ(arranger.GetColumnGap(0), 0);
    EXPECT_DOUBLE_EQ(arranger.GetRowGap(0), 2 * kPt);
    EXPECT_EQ(arranger.GetRowGap(1), 0);
    // An index at the count is ignored.
    arranger.SetColumnWidth(1, 5);
    EXPECT_EQ(arranger.GetColumnWidth(1), 0);
    arranger.SetRowHeight(2, 5);
    EXPECT_EQ(arranger.GetRowHeight(2), 0);
    arranger.SetPresetColumnWidths({0.5});
    EXPECT_EQ(arranger.GetPresetColumnWidth(0), 0.5);
    EXPECT_EQ(arranger.GetPresetColumnWidth(1), -1);

    // No items are added: the gaps come from the counts alone, two column gaps of 4 points and one
    // row gap of 2 points.
    CBlockForm grid(2, 3);
    CQVBoxLayoutInfo three;
    ArrangeForm(three, grid);
    EXPECT_DOUBLE_EQ(three.GetColumnGap(0), 4 * kPt);
    EXPECT_DOUBLE_EQ(three.GetColumnGap(1), 4 * kPt);
    EXPECT_EQ(three.GetColumnGap(2), 0);
    EXPECT_DOUBLE_EQ(three.GetTotalColumnGaps(), 8 * kPt);
    EXPECT_DOUBLE_EQ(three.GetTotalRowGaps(), 2 * kPt);
}

// Works one layout through by hand: column widths with a span, row heights, strip totals, origins,
// cell sizes and a second, wider build.
TEST(BoxArranger, ArrangesGridStripsAndSpanningCell)
{
    CBlockArrangers blocks;
    CBlockForm form(2, 3, 1, 1);
    CBlockItem* a = form.Add(0, 0, 1.0, 0.5);
    CBlockItem* b = form.Add(0, 1, 0.5, 0.25);
    CBlockItem* c = form.Add(0, 2, 0.75, 0.25);
    CBlockItem* wide = form.Add(1, 0, 2.0, 0.4);
    // The cell in row 1 now covers columns 0 and 1, so the next free column of that row is 2.
    form.Cell(1, 0).columns = 2;
    CBlockItem* d = form.Add(1, 2, 0.75, 0.3);
    // Negative columns address the strips: -4 is the left half of the upper strip, and -1 the
    // right half of the lower one.
    CBlockItem* top = form.Add(0, -4, 0.6, 0.2);
    CBlockItem* bottom = form.Add(0, -1, 0.4, 0.1);

    CQVBoxLayoutInfo arranger;
    ArrangeForm(arranger, form);
    ASSERT_EQ(arranger.GetElementCount(), 7);
    // Strip items come first, then the grid column by column.
    EXPECT_EQ(arranger.GetElement(0), arranger.FindElementByItem(top));
    EXPECT_EQ(arranger.GetElement(1), arranger.FindElementByItem(bottom));
    EXPECT_EQ(arranger.GetElement(2), arranger.FindElementByItem(a));
    // The spanning cell starts in column 0, so it comes before the items of column 1 although it
    // lies in a lower row.
    EXPECT_EQ(arranger.GetElement(3), arranger.FindElementByItem(wide));
    EXPECT_TRUE(arranger.HasSpans());
    EXPECT_TRUE(arranger.FindElementByItem(wide)->spansCells);
    EXPECT_FALSE(arranger.FindElementByItem(a)->spansCells);

    // The spanning cell widens the two columns it covers in proportion, to exactly its width.
    const double c0 = arranger.GetColumnWidth(0);
    const double c1 = arranger.GetColumnWidth(1);
    // On their own the columns are 1.0 and 0.5 wide, which with the gap of 0.0556 makes 1.5556.
    // The span needs 2.0, so the columns share 1.9444 in the ratio 2 to 1, giving about 1.2963 and
    // 0.6481.
    EXPECT_NEAR(c0 + 4 * kPt + c1, 2.0, 1e-9);
    EXPECT_NEAR(c0 / c1, 2.0, 1e-9);
    EXPECT_DOUBLE_EQ(arranger.GetColumnWidth(2), 0.75);
    // A row is as high as its tallest item: 0.5 from the first cell in row 0, and 0.4 from the
    // spanning cell in row 1 rather than 0.3.
    EXPECT_DOUBLE_EQ(arranger.GetRowHeight(0), 0.5);
    EXPECT_DOUBLE_EQ(arranger.GetRowHeight(1), 0.4);
    EXPECT_DOUBLE_EQ(arranger.GetStripRowHeight(0, true), 0.2);
    EXPECT_DOUBLE_EQ(arranger.GetStripRowHeight(0, false), 0.1);
    // A strip total is its row heights plus one padding, 1 point for the upper strip and 4 points
    // for the lower, so about 0.2139 and 0.1556.
    EXPECT_NEAR(arranger.GetStripTotal(true), 0.2 + 1 * kPt, 1e-9);
    EXPECT_NEAR(arranger.GetStripTotal(false), 0.1 + 4 * kPt, 1e-9);
    const CDPoint size = arranger.GetArrangedSize();
    // The arranged size covers the grid only. The strips are left out: the height is 0.5 + 0.4 and
    // one row gap.
    EXPECT_NEAR(size.x, 2.0 + 4 * kPt + 0.75, 1e-9);
    EXPECT_NEAR(size.y, 0.9 + 2 * kPt, 1e-9);

    // Grid cells from the content origin; strips from the box's own edges.
    const CDPoint origin(10, 20);
    // The content origin differs from the box origin in both directions, so a cell placed from the
    // wrong one fails the checks.
    const CDPoint content(10.1, 20.3);
    const CDSize boxSize(4, 2);
    CDPoint p = OriginOf(arranger, a, origin, content, boxSize);
    EXPECT_NEAR(p.x, 10.1, 1e-9);
    EXPECT_NEAR(p.y, 20.3, 1e-9);
    p = OriginOf(arranger, c, origin, content, boxSize);
    // Column 2 begins after two columns and two gaps: 10.1 + 1.9444 + 0.1111, about 12.1556. The
    // span in row 1 must not shift it, so the item below has the same x.
    EXPECT_NEAR(p.x, 10.1 + c0 + c1 + 8 * kPt, 1e-9);
    p = OriginOf(arranger, d, origin, content, boxSize);
    EXPECT_NEAR(p.x, 10.1 + c0 + c1 + 8 * kPt, 1e-9);
    EXPECT_NEAR(p.y, 20.3 + 0.5 + 2 * kPt, 1e-9);
    p = OriginOf(arranger, b, origin, content, boxSize);
    EXPECT_NEAR(p.x, 10.1 + c0 + 4 * kPt, 1e-9);
    p = OriginOf(arranger, top, origin, content, boxSize);
    EXPECT_NEAR(p.x, 10, 1e-9);
    EXPECT_NEAR(p.y, 20, 1e-9);
    p = OriginOf(arranger, bottom, origin, content, boxSize);
    // The right half of a strip begins at half the box width, 10 + 4 / 2.
    EXPECT_NEAR(p.x, 12, 1e-9);
    // The lower strip is measured up from the box's bottom edge at 22, and its padding lies above
    // the row. The row begins at 22 - 0.1556 + 0.0556 = 21.9 and, being 0.1 high, ends on the
    // edge.
    EXPECT_NEAR(p.y, 22 - arranger.GetStripTotal(false) + 4 * kPt, 1e-9);

    // Cell sizes: a span covers its columns and the gap between them.
    CDPoint cell;
    arranger.GetCellSize(cell, *arranger.FindElementByItem(wide), boxSize);
    EXPECT_NEAR(cell.x, 2.0, 1e-9);
    EXPECT_NEAR(cell.y, 0.4, 1e-9);
    arranger.GetCellSize(cell, *arranger.FindElementByItem(a), boxSize);
    // A cell above another row also takes in the row gap below it. The spanning cell is in the
    // last row and has no such gap.
    EXPECT_NEAR(cell.y, 0.5 + 2 * kPt, 1e-9);
    arranger.GetCellSize(cell, *arranger.FindElementByItem(top), boxSize);
    // A strip cell is half the box width and as high as its row, without the strip's padding.
    EXPECT_EQ(cell.x, 2);
    EXPECT_EQ(cell.y, 0.2);

    // A wider request spreads the spare width over the columns.
    CDPoint wider(5, 0);
    arranger.BuildArrangement(nullptr, nullptr, &form, wider);
    EXPECT_NEAR(arranger.GetArrangedSize().x, 5, 1e-9);
    // A second build on the same arranger must not add another set of elements to the seven.
    EXPECT_EQ(arranger.GetElementCount(), 7);
}

// A cell border needs room. Between cells it widens the gap, on the grid's outer edge it raises
// the box margin, and an item may also get a line inset of its own.
TEST(BoxArranger, CellBordersWidenGapsOrSetInsetsAndMargins)
{
    CBlockArrangers blocks;
    const int32_t doubleFrame = CBoxStyle::kFrameSingleSingle;
    const double extent = FrameExtentOfType(doubleFrame);
    // Pins the extent of this frame type at 7 points, which the sums below rely on.
    EXPECT_NEAR(extent + 4 * kPt, 11 * kPt, 1e-9);

    CBlockForm form(2, 2);
    CBlockItem* first = form.Add(0, 0, 1, 0.2);
    CBlockItem* right = form.Add(0, 1, 1, 0.2);
    CBlockItem* second = form.Add(0, 1, 1, 0.2);
    CBlockItem* lower = form.Add(1, 0, 1, 0.2);
    first->borders[1] = doubleFrame;   // left edge of the grid
    right->borders[1] = doubleFrame;   // between the columns, first in its cell
    second->borders[1] = doubleFrame;  // between the columns, not first in its cell
    lower->borders[2] = doubleFrame;   // between the rows

    // The build writes to the box as well: it raises the margins and notes that there are cell
    // borders, so a real box is passed here instead of null.
    CQVBox box(nullptr, nullptr, nullptr, 1);
    CQVBoxLayoutInfo arranger;
    ArrangeForm(arranger, form, 0, &box);
    // The plain gap of 4 points grows by the border's 7.
    EXPECT_NEAR(arranger.GetColumnGap(0), 11 * kPt, 1e-9);
    // The row gap grows in the same way, from 2 points to 9.
    EXPECT_NEAR(arranger.GetRowGap(0), extent + 2 * kPt, 1e-9);
    EXPECT_TRUE(arranger.AreGapsWidened());
    EXPECT_TRUE(box.HasCellBorders());
    EXPECT_TRUE(arranger.FindElementByItem(first)->spansCells == false);
    // Column 0 has no gap to its left, so the item itself is inset by the extent of 7 points.
    EXPECT_NEAR(arranger.FindElementByItem(first)->GetLineWidth(CQVBoxElement::kLineLeft), extent,
                1e-6);
    // An item further down its cell is inset by the extent and 2 points more, 9 in all, although
    // the gap was widened too.
    EXPECT_NEAR(arranger.FindElementByItem(second)->GetLineWidth(CQVBoxElement::kLineLeft),
                extent + 2 * kPt, 1e-6);
    // The first item of the cell needs no inset, because the widened gap already holds its border.
    EXPECT_EQ(arranger.FindElementByItem(right)->GetLineWidth(CQVBoxElement::kLineLeft), 0);
    // The margin rises to the frame's thickness of 4 points, not to its extent of 7.
    EXPECT_NEAR(box.GetMargins().left, FrameThicknessOfType(doubleFrame), 1e-9);
    EXPECT_NEAR(box.GetMargins().left, 4 * kPt, 1e-9);

    // Only a column-0 border: no gap grows.
    CBlockForm edge(1, 2);
    // A left border in column 0 lies on the grid's edge, so the gap between the columns keeps its
    // 4 points.
    edge.Add(0, 0, 1, 0.2)->borders[1] = doubleFrame;
    edge.Add(0, 1, 1, 0.2);
    CQVBoxLayoutInfo plain;
    ArrangeForm(plain, edge);
    EXPECT_DOUBLE_EQ(plain.GetColumnGap(0), 4 * kPt);
    EXPECT_FALSE(plain.AreGapsWidened());
}

// Counts come from the layout and may be absurd. Each is brought into the range 0 to 256 before
// arrays are sized by it; a million rows by a million columns would otherwise mean 10^12 cells to
// walk.
TEST(BoxArranger, HostileCountsAreClamped)
{
    CBlockArrangers blocks;
    CBlockForm form(1'000'000, 1'000'000, 1'000'000, -5);
    CQVBoxLayoutInfo arranger;
    ArrangeForm(arranger, form);
    EXPECT_EQ(arranger.GetColumnCount(), 256);
    EXPECT_EQ(arranger.GetRowCount(), 256);
    EXPECT_EQ(arranger.GetStripRowCount(true), 256);
    EXPECT_EQ(arranger.GetStripRowCount(false), 0);
    EXPECT_EQ(arranger.GetColumnWidths().size(), 256u);
    // The gap after the last column is 0 by the clamped count, so index 255 counts as the last.
    EXPECT_EQ(arranger.GetColumnGap(255), 0);
}

TEST(BoxArranger, ItemsAreFoundThroughTheirElements)
{
    // Searched directly and through the index; in walk order, backwards and every third one
    // (a search goes on from where the last one found its element).
    for (const int32_t rows : {8, 200}) {
        CBlockArrangers blocks;
        // One item for each cell, so 40 items for 8 rows and 1000 for 200.
        CBlockForm form(rows, 5);
        form.FillBody(0.1, 0.1);
        CQVBoxLayoutInfo arranger;
        ArrangeForm(arranger, form);
        const size_t count = form.items.size();
        ASSERT_EQ(arranger.GetElementCount(), static_cast<int>(count));
        // Taken modulo the count, a step of count - 1 goes one item back: with 40 items it visits
        // 0, 39, 38 and so on. A step of 3 still reaches each item, since neither 40 nor 1000 is
        // divisible by 3.
        for (const size_t step : {size_t(1), count - 1, size_t(3)}) {
            for (size_t k = 0, i = 0; k < count; ++k, i = (i + step) % count) {
                const CBlockItem* item = form.items[i].get();
                CQVBoxElement* element = arranger.FindElementByItem(item);
                ASSERT_NE(element, nullptr) << rows << " " << step << " " << i;
                EXPECT_EQ(element->GetItem(), item);
            }
        }
        // An item that was never part of the form must be answered with null, not with the element
        // the last search ended on.
        CBlockItem stranger(1, 1);
        EXPECT_EQ(arranger.FindElementByItem(&stranger), nullptr);
    }
    CBlockArrangers blocks;
    CBlockForm form(200, 5);
    for (int32_t r = 0; r < 200; ++r) {
        for (int32_t c = 0; c < 5; ++c) {
            // Widths grow with the column, from 0.1 to 0.5, so the width of column 4 can be told
            // from the others below.
            form.Add(r, c, 0.1 * (c + 1), 0.1);
        }
    }
    CQVBoxLayoutInfo arranger;
    ArrangeForm(arranger, form);
    ASSERT_EQ(arranger.GetElementCount(), 1000);
    CBlockItem stranger(1, 1);
    EXPECT_EQ(arranger.FindElementByItem(&stranger), nullptr);
    EXPECT_EQ(arranger.GetItemWidth(&stranger), 0);
    EXPECT_EQ(arranger.GetItemHeight(&stranger), 0);
    EXPECT_EQ(arranger.GetItemAlignment(&stranger), 0);
    // Starting from 7 shows that measuring an unknown item really writes zeros and does not just
    // leave the outputs alone.
    double w = 7;
    double h = 7;
    bool changed = false;
    arranger.MeasureItem(&w, &h, &stranger, &changed, 1, nullptr);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    arranger.PlaceItem(&stranger, 1, 0, 0, nullptr);
    // Placing an unknown item must leave the columns as they were: column 4 keeps the 0.1 * 5 of
    // its own items.
    EXPECT_DOUBLE_EQ(arranger.GetColumnWidth(4), 0.5);
    EXPECT_NE(arranger.FindFirstSubBox(), nullptr);

    // Releasing the arrays puts the arranger back to its state before a build, with no elements.
    arranger.ReleaseArrays(true);
    EXPECT_EQ(arranger.GetElementCount(), 0);
    EXPECT_FALSE(arranger.IsBuilt());
}

TEST(BoxArranger, AnItemInSeveralCellsIsShownOnceWhereTheWalkMeetsItFirst)
{
    // A small layout and one past the direct comparison of its items.
    for (const int32_t rows : {2, 12}) {
        CBlockArrangers blocks;
        CBlockForm form(rows, 2);
        form.FillBody(0.1, 0.1);
        // The walk goes down each column: the repeats in column 1 and lower in column 0 come
        // after the first place of their items.
        CBlockItem* repeated = form.items[2].get();  // row 1, column 0
        // The same item now also stands in column 1 of row 0. Column 0 is walked first, so its
        // place in row 1 wins although row 0 is higher up.
        form.Cell(0, 1).items.push_back(repeated);
        form.Cell(rows - 1, 0).items.push_back(form.items[0].get());
        CQVBoxLayoutInfo arranger;
        ArrangeForm(arranger, form);
        // The two repeats add no elements: 4 for 2 rows and 24 for 12.
        ASSERT_EQ(arranger.GetElementCount(), 2 * rows) << rows;
        CQVBoxElement* element = arranger.FindElementByItem(repeated);
        ASSERT_NE(element, nullptr);
        EXPECT_EQ(element->row, 1);
        EXPECT_EQ(element->column, 0);
        EXPECT_EQ(arranger.FindElementByItem(form.items[0].get())->row, 0);
        // Elements keep the walk's order.
        for (int i = 1; i < arranger.GetElementCount(); ++i) {
            const CQVBoxElement* before = arranger.GetElement(i - 1);
            const CQVBoxElement* after = arranger.GetElement(i);
            // Pairs compare by column first and then by row. The strict comparison also shows that
            // no two elements share a cell here.
            EXPECT_LT(std::make_pair(before->column, before->row),
                      std::make_pair(after->column, after->row));
        }
    }
}

TEST(BoxArranger, SubBoxArrangerGoesOnNumberingLabels)
{
    // Labels measure their text.
    qvtest::EnsureGuiApp();
    CBlockArrangers blocks;
    CBlockForm form(1, 2);
    CBlockItem* label = form.Add(0, 0, 1, 0.2);
    // Kind -1 makes the item a label, which gets a sequence number; an item left at its default
    // kind becomes a sub-box.
    label->kind = -1;
    form.Add(0, 1, 1, 0.2);  // a sub-box
    // The outer and the nested build are given the same box, and the nested labels go on from the
    // numbers of the outer ones.
    qvtest::CFakeContentBox box;
    CQVBoxLayoutInfo arranger;
    ArrangeForm(arranger, form, 0, &box);
    auto* subBox = arranger.FindFirstSubBox();
    ASSERT_NE(subBox, nullptr);
    EXPECT_EQ(dynamic_cast<CQVLabel*>(arranger.FindElementByItem(label))->sequence, 0);

    CBlockForm nested(1, 1);
    CBlockItem* inner = nested.Add(0, 0, 1, 0.2);
    inner->kind = -1;
    CQVSubBoxLayoutInfo sub(*subBox);
    EXPECT_TRUE(sub.IsSubBoxArranger());
    EXPECT_TRUE(sub.IsScaleLocked());
    CDPoint size(0, 0);
    sub.BuildArrangement(nullptr, &box, &nested, size);
    // The outer label took number 0, so the first nested label gets 1.
    EXPECT_EQ(dynamic_cast<CQVLabel*>(sub.FindElementByItem(inner))->sequence, 1);
    // A new box arrangement starts again.
    CQVBoxLayoutInfo again;
    ArrangeForm(again, form, 0, &box);
    EXPECT_EQ(dynamic_cast<CQVLabel*>(again.FindElementByItem(label))->sequence, 0);

    // Nested cells lie where the sub-box lies in the box.
    subBox->Place(CDRect(0.5, 0.25, 1.5, 0.45));
    CDPoint p;
    // The origins of 9 are deliberately wrong: a nested arranger ignores them and starts from the
    // rectangle of its sub-box.
    sub.GetElementOrigin(p, sub.FindElementByItem(inner), CDPoint(9, 9), CDPoint(9, 9),
                         CDSize(1, 1));
    CDRect where;
    subBox->GetEditRect(where);
    EXPECT_NEAR(p.x, where.left, 1e-9);
    EXPECT_NEAR(p.y, where.top, 1e-9);
}

// Drives the arranger through the box, which keeps both the arranger and the layout last given to
// it for later calls.
TEST(BoxArranger, BoxArrangesItsOwnContent)
{
    CBlockArrangers blocks;
    CBlockForm form(1, 2);
    form.Add(0, 0, 1, 0.2);
    form.Add(0, 1, 0.5, 0.3);
    CQVBox box(nullptr, nullptr, nullptr, 1);
    // Without a layout given there is nothing to arrange again.
    EXPECT_EQ(box.ArrangeContent(nullptr, CDPoint(1, 1), {}).x, 0);
    const CDPoint size = box.ArrangeContentLayout(nullptr, &form, CDPoint(0, 0));
    // The two widths and one column gap, 1 + 0.5 + 0.0556; the height is that of the taller item.
    EXPECT_NEAR(size.x, 1.5 + 4 * kPt, 1e-9);
    EXPECT_NEAR(size.y, 0.3, 1e-9);
    ASSERT_NE(box.GetArranger(), nullptr);
    EXPECT_EQ(box.GetLayoutManager()->GetElementCount(), 2);
    // Strips begin inside the box's frame line; the grid at the content origin.
    CBlockForm stripped(1, 1, 1, 0);
    // Column -3 is the right half of the upper strip.
    CBlockItem* head = stripped.Add(0, -3, 0.5, 0.2);
    CBlockItem* body = stripped.Add(0, 0, 0.5, 0.2);
    XPtr<qvtest::CTreePosition> framed(new qvtest::CTreePosition());
    framed->boxStyle.mask = CBoxStyle::kAllFieldsMask;
    framed->boxStyle.frameStyle = CBoxStyle::kFrameSingleSingle;
    CQVBox framedBox(nullptr, nullptr, framed.Get(), 1);
    framedBox.SetRect(1, 2, 5, 4);
    framedBox.ArrangeContentLayout(nullptr, &stripped, CDPoint(0, 0));
    auto* arranger = dynamic_cast<CQVBoxLayoutInfo*>(framedBox.GetArranger());
    ASSERT_NE(arranger, nullptr);
    const CDPoint headAt = arranger->GetElementOffset(*arranger->FindElementByItem(head));
    // The box runs from 1 to 5, so half its width is 2. With the frame's 4 points the right half
    // begins at about 3.0556, while the top stays at 2 without any shift for the frame.
    EXPECT_NEAR(headAt.x, 1 + 4 * kPt + 2, 1e-9);
    EXPECT_NEAR(headAt.y, 2, 1e-9);
    CDRect content;
    framedBox.GetContentRect(content);
    const CDPoint bodyAt = arranger->GetElementOffset(*arranger->FindElementByItem(body));
    EXPECT_NEAR(bodyAt.x, content.left, 1e-9);
    EXPECT_NEAR(bodyAt.y, content.top, 1e-9);

    // Arranging again reuses the layout and its elements.
    CQVBoxElement* first = box.GetLayoutManager()->GetElement(0);
    const CDPoint again = box.ArrangeContent(nullptr, CDPoint(3, 0), {});
    // No layout is passed this time: the one from the earlier call is arranged again, and its
    // natural 1.5556 is stretched to the requested 3.
    EXPECT_NEAR(again.x, 3, 1e-9);
    EXPECT_EQ(box.GetLayoutManager()->GetElement(0), first);
}

// A fixed font, so that two styles differ only in whether they wrap. In a LOGFONT a negative
// height gives the character height rather than the cell height.
CTextStyle ArialStyle(bool wraps)
{
    CTextStyle style(CTextStyle::kAllFieldsMask);
    style.SetFaceName(u"Arial");
    style.logFont.lfHeight = -13;
    style.logFont.lfWeight = 400;
    style.wordWrap = wraps ? 1 : 0;
    return style;
}

TEST(BoxArranger, CellTextsArePaddedAndWrapAtTheirWidestWord)
{
    qvtest::EnsureGuiApp();
    const CTextStyle line = ArialStyle(false);
    const CTextStyle wrapping = ArialStyle(true);
    CDSize one;
    CDSize two;
    CQVBoxLayoutInfo::MeasureCellText(one, u"0", 0, line);
    CQVBoxLayoutInfo::MeasureCellText(two, u"00", 0, line);
    // One line: the text and 0.4 of a "0" across, whatever the width.
    const double zero = two.cx - one.cx;
    ASSERT_GT(zero, 0);
    // One digit and the padding of 0.4 digits make 1.4. The tolerance is 2 percent of a digit.
    EXPECT_NEAR(one.cx, 1.4 * zero, 0.02 * zero);
    CDSize wide;
    CQVBoxLayoutInfo::MeasureCellText(wide, u"00", 5, line);
    EXPECT_DOUBLE_EQ(wide.cx, two.cx);
    // An empty text is as tall as a "0" and as wide as the padding.
    CDSize empty;
    CQVBoxLayoutInfo::MeasureCellText(empty, u"", 0, line);
    EXPECT_DOUBLE_EQ(empty.cy, one.cy);
    EXPECT_NEAR(empty.cx, 0.4 * zero, 0.02 * zero);

    // Wrapping: laid out at the widest word and the padding, in more lines; a wider width given
    // holds the text on one line.
    const QString text = u"0000 00 0000"_qs;
    CDSize oneLine;
    CDSize narrow;
    CDSize roomy;
    CQVBoxLayoutInfo::MeasureCellText(oneLine, text, 0, line);
    CQVBoxLayoutInfo::MeasureCellText(narrow, text, 0, wrapping);
    CQVBoxLayoutInfo::MeasureCellText(roomy, text, oneLine.cx + 1, wrapping);
    // The widest word has four zeros, so the narrow layout is about 4.4 digits wide, padding
    // included. The single line holds ten zeros, two spaces and the padding, so half of it is more
    // than 5.2 digits.
    EXPECT_LT(narrow.cx, oneLine.cx / 2);
    EXPECT_GE(narrow.cx, 4 * zero);
    // More than one and a half line heights means that the text really broke into at least two
    // lines.
    EXPECT_GT(narrow.cy, 1.5 * one.cy);
    EXPECT_NEAR(roomy.cy, one.cy, 1e-9);
    EXPECT_LE(roomy.cx, oneLine.cx + 1 + 1e-9);
}

// A box with a drill mark needs room for the mark and its caption. The arranger reports that room
// and also raises the box's drill mark extent.
TEST(BoxArranger, DrillBoxesReserveRoomForTheirCaptions)
{
    qvtest::EnsureGuiApp();
    CBlockArrangers blocks;
    CBlockForm form(1, 1);
    form.Add(0, 0, 0.1, 0.2);
    XPtr<qvtest::COutlineChart> model(new qvtest::COutlineChart());
    model->text = ArialStyle(false);
    CQVChart chart(model.Get());
    chart.SetDrillMarkSize(CDSize(0.25, 0.22));
    XPtr<qvtest::COutlinePosition> position(new qvtest::COutlinePosition());
    CQVBox box(&chart, nullptr, position.Get(), 1);
    // Arranging once gives the box its arranger, which is asked directly from here on.
    box.ArrangeContentLayout(nullptr, &form, CDPoint(0, 0));
    auto* arranger = dynamic_cast<CQVBoxLayoutInfo*>(box.GetArranger());
    ASSERT_NE(arranger, nullptr);
    // Starting values of 1 make the reset to zero visible.
    CDSize size(1, 1);
    double extra = 1;
    // A box without a drill mark takes no room for one.
    arranger->GetDecorationSize(&size, 0, &extra);
    EXPECT_EQ(size, CDSize());
    EXPECT_EQ(extra, 0);
    EXPECT_EQ(box.GetDrillMarkExtent(), 0);

    // The caption (here an empty one: the chart names no linked chart) measured in the chart's
    // text style; the mark's breadth as extra; the extent reaches past the stub by the caption's
    // depth along the flow.
    CDSize caption;
    CQVBoxLayoutInfo::MeasureCellText(caption, u"", 0, ArialStyle(false));
    const double stub = 4.0 / 72;
    // One chart orientation with the kind of drill mark, and the extent expected for it.
    struct SCase {
        int orientation;
        bool drillDown;
        bool horizontal;
        double reach;
    };
    // In orientations 0 and 3 the extent uses the caption's height, in 1 and 2 its width. The stub
    // is added for a drill-down box in 0 and 1 and for a marked box in 3; the other two cases take
    // the caption alone.
    const SCase cases[] = {
        {0, true, true, caption.cy + stub},  {0, false, true, caption.cy},
        {3, false, true, caption.cy + stub}, {1, true, false, caption.cx + stub},
        {2, true, false, caption.cx},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "orientation " << c.orientation);
        // The orientation travels in chartValue1, and the mask marks that field as set.
        model->style.mask = CChartStyle::kMaskChartValue1;
        model->style.chartValue1 = c.orientation;
        box.SetDrillDown(c.drillDown);
        box.SetDrillMarked(!c.drillDown);
        // The extent only grows, so the 3 set at the end of the previous round would otherwise
        // hide this round's value.
        box.SetDrillMarkExtent(0);
        arranger->GetDecorationSize(&size, 0, &extra);
        EXPECT_NEAR(size.cx, caption.cx, 1e-12);
        EXPECT_NEAR(size.cy, caption.cy, 1e-12);
        // The extra is the mark's first dimension, 0.25, in each orientation.
        EXPECT_EQ(extra, 0.25);
        EXPECT_EQ(arranger->IsDecorationHorizontal(), c.horizontal);
        EXPECT_NEAR(box.GetDrillMarkExtent(), c.reach, 1e-12);
        // A larger extent stands.
        box.SetDrillMarkExtent(3);
        arranger->GetDecorationSize(&size, 0, &extra);
        EXPECT_EQ(box.GetDrillMarkExtent(), 3);
    }

    // Arranged again, a top-down drill-down box is wide enough for a caption each side of its
    // mark.
    model->style.chartValue1 = 0;
    box.SetDrillDown(true);
    box.SetDrillMarked(false);
    const CDPoint arranged = box.ArrangeContentLayout(nullptr, &form, CDPoint(0, 0));
    // The only item is 0.1 wide, so the mark's 0.25 and the two captions decide the width.
    EXPECT_GE(arranged.x, 2 * caption.cx + 0.25 - 1e-9);
}

// Fixture for the tests that make a project to move the model change stamp; their labels measure
// text, which needs the GUI application.
class BoxArrangerReuse : public qvtest::CProjectTest {
protected:
    void SetUp() override { qvtest::EnsureGuiApp(); }
};

// A build may stand in for a new one only with the same box, layout and width, an unchanged model,
// no label being edited and no nested layout. Each condition is broken in turn.
TEST_F(BoxArrangerReuse, SameInputsStandForABuildUntilTheModelChanges)
{
    const int32_t doubleFrame = CBoxStyle::kFrameSingleSingle;
    CBlockForm form(1, 1);
    CBlockItem* label = form.Add(0, 0, 1, 0.2);
    label->kind = -1;
    label->borders[1] = doubleFrame;
    CQVBox box(nullptr, nullptr, nullptr, 1);
    CQVBoxLayoutInfo arranger;
    CDPoint size(2, 0);
    arranger.BuildArrangement(nullptr, &box, &form, size);
    const CDPoint arranged = arranger.GetArrangedSize();
    // Repeats the width that was asked for; reuse compares the request, so 3 instead of 2 is
    // refused below.
    const CDPoint at(2, 0);

    EXPECT_FALSE(arranger.ReuseBuild(nullptr, &box, &form, CDPoint(3, 0)));
    CQVBox other(nullptr, nullptr, nullptr, 1);
    EXPECT_FALSE(arranger.ReuseBuild(nullptr, &other, &form, at));
    // The margins the cell border raised are raised again after the box reads its own.
    box.InvalidateMargins();
    ASSERT_TRUE(arranger.ReuseBuild(nullptr, &box, &form, at));
    EXPECT_NEAR(box.GetMargins().left, FrameThicknessOfType(doubleFrame), 1e-9);
    EXPECT_EQ(arranger.GetArrangedSize(), arranged);

    // Not while a label is edited.
    auto* element = dynamic_cast<CQVLabel*>(arranger.GetElement(0));
    ASSERT_NE(element, nullptr);
    element->SetEditedItem(label);
    EXPECT_FALSE(arranger.ReuseBuild(nullptr, &box, &form, at));
    element->SetEditedItem(nullptr);
    EXPECT_TRUE(arranger.ReuseBuild(nullptr, &box, &form, at));

    // Any change of the model: built again, and reusable after that.
    const uint64_t before = GetModelChangeStamp();
    // The new project has nothing to do with the form. The change stamp is global, so any change
    // to a model ends reuse, and the assertion makes sure that it moved.
    XPtr<CProject> project = MakeProject();
    ASSERT_NE(GetModelChangeStamp(), before);
    EXPECT_FALSE(arranger.ReuseBuild(nullptr, &box, &form, at));
    arranger.BuildArrangement(nullptr, &box, &form, size);
    EXPECT_TRUE(arranger.ReuseBuild(nullptr, &box, &form, at));

    // Nested layouts measure what the model does not hold.
    CBlockArrangers blocks;
    CBlockForm nested(1, 1);
    nested.Add(0, 0, 1, 0.2);
    CQVBoxLayoutInfo withSubBox;
    withSubBox.BuildArrangement(nullptr, &box, &nested, size);
    // Refused although the inputs are those of the build just made, because the layout holds a
    // sub-box.
    EXPECT_FALSE(withSubBox.ReuseBuild(nullptr, &box, &nested, at));
}

// The thickest cell border of a side raises its margin again, whichever comes first.
TEST_F(BoxArrangerReuse, TheThickestBorderOfASideRaisesItsMarginAgain)
{
    const int32_t thin = CBoxStyle::kFrameSingle;
    const int32_t thick = CBoxStyle::kFrameSingleSingle;
    // The test can only tell the two orders apart if the frames differ in thickness.
    ASSERT_LT(FrameThicknessOfType(thin), FrameThicknessOfType(thick));
    for (const std::array<int32_t, 2>& order : {std::array{thin, thick}, std::array{thick, thin}}) {
        SCOPED_TRACE(order[0]);
        CBlockForm form(1, 1);
        for (const int32_t frame : order) {
            // Both labels go into the same cell, one below the other, so both borders ask for the
            // same left margin.
            CBlockItem* label = form.Add(0, 0, 1, 0.2);
            label->kind = -1;
            label->borders[1] = frame;
        }
        CQVBox box(nullptr, nullptr, nullptr, 1);
        CQVBoxLayoutInfo arranger;
        CDPoint size(2, 0);
        arranger.BuildArrangement(nullptr, &box, &form, size);
        EXPECT_NEAR(box.GetMargins().left, FrameThicknessOfType(thick), 1e-12);
        // Dropping the margins forces the reuse to raise them from what the build kept, where the
        // thicker border must win again.
        box.InvalidateMargins();
        ASSERT_TRUE(arranger.ReuseBuild(nullptr, &box, &form, CDPoint(2, 0)));
        EXPECT_NEAR(box.GetMargins().left, FrameThicknessOfType(thick), 1e-12);
    }
}

// Cell looks may be kept while a measure pass is open, but only as long as the model stays the
// same and never beyond the pass.
TEST_F(BoxArrangerReuse, CellLooksKeptForAPassFollowTheModelAndEndWithIt)
{
    const int32_t doubleFrame = CBoxStyle::kFrameSingleSingle;
    const double extent = FrameExtentOfType(doubleFrame);
    CBlockForm form(1, 1);
    CBlockItem* label = form.Add(0, 0, 1, 0.2);
    label->kind = -1;
    label->borders[1] = doubleFrame;
    CQVBox box(nullptr, nullptr, nullptr, 1);
    // Builds with the given arranger and returns the left inset of the label, which shows whether
    // its border was read afresh.
    const auto leftLine = [&](CQVBoxLayoutInfo& arranger) {
        CDPoint size(2, 0);
        arranger.BuildArrangement(nullptr, &box, &form, size);
        return arranger.FindElementByItem(label)->GetLineWidth(CQVBoxElement::kLineLeft);
    };

    CQVLabel::OpenMeasureMemo();
    CQVBoxLayoutInfo first;
    EXPECT_NEAR(leftLine(first), extent, 1e-6);
    // A changed model is read afresh within the pass.
    label->borders.clear();
    // Clearing the fake item's borders moves no change stamp by itself; making a project does, and
    // that makes the kept look out of date.
    XPtr<CProject> project = MakeProject();
    CQVBoxLayoutInfo changed;
    EXPECT_EQ(leftLine(changed), 0);
    CQVLabel::CloseMeasureMemo();

    // Nothing kept outlives its pass.
    label->borders[1] = doubleFrame;
    CQVBoxLayoutInfo after;
    // Built with no pass open. The 0 read in the closed pass must not come back, either here or in
    // the pass opened next.
    EXPECT_NEAR(leftLine(after), extent, 1e-6);
    CQVLabel::OpenMeasureMemo();
    CQVBoxLayoutInfo next;
    EXPECT_NEAR(leftLine(next), extent, 1e-6);
    CQVLabel::CloseMeasureMemo();
}

// While a read scope is open, a box keeps the layout it first read from its position. Closing the
// scope ends that.
TEST(BoxArranger, TheDesignReadInAScopeEndsWithIt)
{
    qvtest::EnsureGuiApp();
    CBlockForm first(1, 1);
    first.Add(0, 0, 1, 0.2)->kind = -1;
    CBlockForm second(1, 1);
    second.Add(0, 0, 1, 0.2)->kind = -1;
    XPtr<qvtest::CTreePosition> position(new qvtest::CTreePosition());
    // Points the position at a form and marks the layout field as set, which stands for a change
    // of design.
    const auto show = [&](CBlockForm& form) {
        position->l6.mask = CL6PosStyle::kMaskBoxLayout;
        position->l6.boxLayout = XPtr<ywxl6::ILSBoxLayout>(&form);
    };
    CQVBox box(nullptr, nullptr, position.Get(), 1);
    // Measures the box and returns the layout its manager was built from, or null if it has no
    // manager.
    const auto shown = [&box]() {
        CLayoutInfo info;
        box.Measure(&info);
        return box.GetLayoutManager() != nullptr ? box.GetLayoutManager()->GetLayoutObject()
                                                 : nullptr;
    };

    show(first);
    {
        const CQVGroupBox::CReadScope scope;
        EXPECT_EQ(shown(), static_cast<XObj*>(&first));
        // The model does not change while a scope is open: the design read stands for it.
        show(second);
        EXPECT_EQ(shown(), static_cast<XObj*>(&first));
    }
    // With the scope closed, the second form shown inside it is read at last.
    EXPECT_EQ(shown(), static_cast<XObj*>(&second));
    show(first);
    {
        // A new scope reads the design anew rather than keeping the second form, which was the
        // last one measured.
        const CQVGroupBox::CReadScope scope;
        EXPECT_EQ(shown(), static_cast<XObj*>(&first));
    }
    // Ends the position's hold on the form, which lives on this test's stack, before either is
    // destroyed.
    position->l6.boxLayout = nullptr;
}

// The contexts sub-box arrangers were arranged with. Each one first builds a nested
// arrangement with a context of its own, as a sub-box of a sub-box does.
std::vector<const IElementLayoutContext*> g_contextsArrangedWith;
// A separate object, so its address in the list would show that a nested build's context had
// leaked into the outer build.
qvtest::CFakeLayoutContext g_nestedBuildContext;

// Stands in for the arranger of a sub-box. The nested build runs to its end before the context is
// noted, so a build that kept its context in a shared place would have it replaced by then for the
// elements that follow.
class CContextNotingArranger final : public qvtest::CEmptySubBoxArranger {
public:
    CDPoint GetMeasuredSize() const override { return CDPoint(1, 0.2); }
    void Arrange(IElementLayoutContext* context, IContentBox*, ywxl6::ILSBoxLayout*,
                 const CDPoint&) override
    {
        // The nested form is empty, so the nested build makes no sub-boxes and cannot recurse.
        CBlockForm nestedForm(1, 1);
        CQVBoxLayoutInfo nested;
        CDPoint size(1, 0);
        nested.BuildArrangement(&g_nestedBuildContext, nullptr, &nestedForm, size);
        g_contextsArrangedWith.push_back(context);
    }
};

// Builds nest: every element of a build is measured with that build's own context, also
// after an element's nested build used another one.
TEST(BoxArranger, EveryElementIsMeasuredWithItsOwnBuildsContext)
{
    // The maker is global, so each sub-box built from here on gets the noting arranger.
    RegisterSubArrangerMaker([](CQVSubBox&) -> std::unique_ptr<IContentArranger> {
        return std::make_unique<CContextNotingArranger>();
    });
    // The list is global too, and entries from an earlier run of this test would spoil the count.
    g_contextsArrangedWith.clear();
    CBlockForm form(1, 2);
    form.Add(0, 0, 1, 0.2);
    form.Add(0, 1, 1, 0.2);
    qvtest::CFakeLayoutContext outer;
    CQVBoxLayoutInfo arranger;
    CDPoint size(0, 0);
    arranger.BuildArrangement(&outer, nullptr, &form, size);
    // Registers the regular arrangers again before the first ASSERT, which may leave the test
    // early and would otherwise pass the noting maker on to later tests.
    RegisterContentArrangers();
    // Both sub-boxes, each measured at least once.
    ASSERT_GE(g_contextsArrangedWith.size(), 2u);
    for (const IElementLayoutContext* context : g_contextsArrangedWith) {
        EXPECT_EQ(context, &outer);
    }
}

}  // namespace
